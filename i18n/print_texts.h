#pragma once
// The print dialog's texts (trPrint): title 0, the two sizing choices 1 and 2, the scale label 3. An id
// without a text gives an empty text.

#include <QString>

QString trPrint(int id);
