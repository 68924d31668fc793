#pragma once
// Colour swatch files (".aco"), the first (version 1) section only: big-endian 16-bit version 1, a count
// and count records of colour space and four components. A version-2 section behind it is never read and
// never written.

#include <QString>

#include <vector>

#include "fileio/palette_color.h"

// At most this many colours are written: the count field has 16 bits.
constexpr int kAcoMaxColours = 65535;

// Appends the file's RGB and grey records to palette, each named "NONAME" (RGB: the high byte of each
// component, opaque; grey g: 255 - trunc(g / 39.0625) limited to 0..255 on all three channels); records of
// other colour spaces are skipped. False, palette unchanged, when the file cannot be opened, its version is
// not 1 or it ends before its count of records. To replace a palette only on success, import into a fresh
// list and swap it in when the result is true.
bool ImportAcoPalette(const QString& path, std::vector<TPaletteColor>& palette);

// Writes the palette's first kAcoMaxColours colours as RGB records (each 8-bit channel in the high byte of
// its component; alpha and names are not written) by the save rule (core/util/file_system.h): false, an
// existing file unchanged, when it cannot be written in full.
bool ExportAcoPalette(const QString& path, const std::vector<TPaletteColor>& palette);
// The colour menu's names.
inline bool ReadAcoFile(const QString& path, std::vector<TPaletteColor>& palette)
{
    return ImportAcoPalette(path, palette);
}
inline bool WriteAcoFile(const QString& path, const std::vector<TPaletteColor>& palette)
{
    return ExportAcoPalette(path, palette);
}
