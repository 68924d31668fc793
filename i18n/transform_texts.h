#pragma once
// The texts of the transform option bars (trTransform) and of the rotate dialog, whose id 2 is also the
// unit word after an angle (trRotate). trTransform gives a null text for an id it lacks, trRotate an empty one.

#include <QString>

QString trTransform(int id);
QString trRotate(int id);
