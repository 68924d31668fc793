#pragma once
// A guard for Qt ini files before QSettings reads them. A value "@Variant(...)" is decoded by Qt's data
// stream, which trusts the sizes it finds: a hand-edited list or string variant can ask for gigabytes and
// end the program. Only the variants of fixed-size scalars (the forms Qt writes for numbers, characters
// and 8-bit values) are let through; a file holding any other is treated as unreadable.

#include <QByteArray>
#include <QSettings>
#include <QString>

#include <memory>

// The file's text as Qt's ini reader sees it (UTF-8, backslash escapes decoded): true when every
// "@Variant(" in it names a fixed-size scalar type.
bool IniTextHasOnlyPlainVariants(const QByteArray& text);
// The same for a file; a missing file is safe (it reads as empty), an unreadable one is not.
bool IniFileHasOnlyPlainVariants(const QString& path);

// Where a refused file is kept: its path with ".refused" appended.
QString RefusedIniFilePath(const QString& path);
// A file at path that Qt could read and the guard refuses is moved to RefusedIniFilePath (an older one
// there replaced), so that a plain file can take its place. True when path holds no such file any more
// (none was there, or it was moved); a missing, unreadable or folder path is left as it is.
bool SetAsideRefusedIniFile(const QString& path);
// The ini file at path for Qt's reader and writer (UTF-8), a refused file first set aside, so that what is
// written replaces it; null when a refused file could not be moved.
std::unique_ptr<QSettings> OpenPlainIniFile(const QString& path);
