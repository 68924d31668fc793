#pragma once
// The colour-balance dialog's texts, ids 200..207; any other id gives an empty text.

#include <QString>

QString trColorBalance(int id);
