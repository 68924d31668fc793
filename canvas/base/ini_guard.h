#pragma once
// A guard for Qt ini files before QSettings reads them. A value "@Variant(...)" is decoded by Qt's data
// stream, which trusts the sizes it finds: a hand-edited list or string variant can ask for gigabytes and
// end the program. Only the variants of fixed-size scalars (the forms Qt writes for numbers, characters
// and 8-bit values) are let through; a file holding any other is treated as unreadable.

#include <QByteArray>
#include <QString>

// The file's text as Qt's ini reader sees it (UTF-8, backslash escapes decoded): true when every
// "@Variant(" in it names a fixed-size scalar type.
bool IniTextHasOnlyPlainVariants(const QByteArray& text);
// The same for a file; a missing file is safe (it reads as empty), an unreadable one is not.
bool IniFileHasOnlyPlainVariants(const QString& path);
