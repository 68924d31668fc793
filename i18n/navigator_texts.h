#pragma once
// The navigator panel's status tips (trNavigator), in every language; an id without a text gives an empty
// text.

#include <QString>

QString trNavigator(int id);
