#pragma once
// The list files of the main window: palettes (n/name, n/r, n/g, n/b), the colour history (n/r, n/g, n/b)
// and the brush sizes (n/size), each read from n = 0 up to the first missing entry and rewritten whole.
// Colour channels are stored as 8-bit values and clamped to 0..255 when read; a missing channel reads 0.

#include <QString>

#include <cstddef>
#include <memory>
#include <vector>

#include "fileio/palette_color.h"

class QSettings;

// An INI file opened for reading and writing; null for a file whose variants Qt's reader would trust with
// their sizes (it reads as missing).
std::unique_ptr<QSettings> OpenListFile(const QString& path);
// "n/", the key prefix of entry n.
QString ListEntryPrefix(int n);

// False when the file does not exist (the list is left empty).
bool ReadPaletteFile(const QString& path, std::vector<TPaletteColor>& colors);
bool WritePaletteFile(const QString& path, const std::vector<TPaletteColor>& colors);
// At most maxCount entries are kept.
void ReadColorHistoryFile(const QString& path, std::vector<TPaletteColor>& colors, size_t maxCount);
bool WriteColorHistoryFile(const QString& path, const std::vector<TPaletteColor>& colors);
// Sizes that are not finite or not above 0 are skipped.
void ReadBrushSizeFile(const QString& path, std::vector<double>& sizes);
bool WriteBrushSizeFile(const QString& path, const std::vector<double>& sizes);
// The built-in palette of slot 0: 110 colours named "NONAME".
std::vector<TPaletteColor> BuiltinPalette();
