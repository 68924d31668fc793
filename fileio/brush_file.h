#pragma once
// The brush file (.kvb): a bare run of chunks carrying one brush's settings as brush XML and the files the
// settings name (script, tip images, textures), so another installation can put them back.
//
// Chunks: "_Version_" (1), "_Property_" (the brush XML), "_BrushScript_", "_ImageFile_..." per tip,
// "_TextureFile_..." per block, "_BrushFormat_" (12345) last; all stored uncompressed.

#include <QString>

class CBrushInfo;

constexpr int kBrushFileVersion = 1;
constexpr int kBrushFileFormat = 12345;

// Chunk names of tip j of enabled block k and of block k's texture.
QString ImageChunkName(int k, int j);
QString TextureChunkName(int k);

// Writes the brush (not changed) by the save rule: a new file beside path, checked, renamed over it. The
// folders end with "/". True when the file is complete; a named file that is missing or empty only leaves
// its chunk out. False, an existing file at path kept, when any write fails.
bool WriteBrushFile(const QString& path, const CBrushInfo& brush, const QString& tipFolder,
                    const QString& textureFolder);
// Reads a brush file into a freshly constructed brush and puts its embedded files back: the script under a
// free name in the script folder (before the brush XML is read, so its parameters come from it), each tip
// and texture under its stored name unless that holds other bytes (then the next free numbered name; a
// "preset_" name keeps the existing file). The restored names replace the brush's. False when the file
// cannot be opened, is not a brush file ("_BrushFormat_" not 12345 or shorter than 4 bytes, or no readable
// settings: no "_Property_" chunk with a Brush element), or a restore
// fails (that name stays as it was); error, when given, says why.
bool ReadBrushFile(const QString& path, CBrushInfo& brush, const QString& tipFolder, const QString& textureFolder,
                   QString* error = nullptr);
