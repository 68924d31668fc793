#pragma once
// The texts of the transform option bars (trTransform) and the rotation unit (trRotate). English only for
// now; trTransform gives a null text for an id it lacks, trRotate an empty one.

#include <QString>

QString trTransform(int id);
QString trRotate(int id);
