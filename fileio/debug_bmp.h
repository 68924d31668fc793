#pragma once
// The debug dumps: images written as Windows BMP files (bottom-up rows padded to 4 bytes, 600 dpi) under
// running names in a dump folder, only while dumping is on and a folder is set. Nothing in the program turns
// dumping on; the writers work on their own.

#include <QString>

#include <cstdint>

#include "core/tile/tiled_image.h"
#include "core/util/progress.h"

class CDirtyGrid;
namespace koru {
class CImage32;
}

// 1 bit, palette 0x000000 and 0xFFFFFF, data at 62, bits inverted (a set pixel is black).
bool writeBmp1(const QString& path, const koru::CImageTile1& image, TProgressFunc progress = nullptr);
// 8 bits, grey palette (i, i, i), data at 1078, values inverted (255 - v).
bool writeBmp8(const QString& path, const koru::CImageTile8& image, TProgressFunc progress = nullptr);
// 32 bits, data at 54, the native BGRA rows.
bool writeBmp32Tiled(const QString& path, const koru::CImageTile32& image, TProgressFunc progress = nullptr);
bool writeBmp32(const QString& path, const koru::CImage32& image, TProgressFunc progress = nullptr);
// Each writer reports the rows written through progress when one is given; false when the image is empty,
// the file would not fit the 32-bit size field, or it cannot be written (an existing file is then kept).

// The dump switch and folder (the folder ends in a separator, or gets one).
void SetDebugDump(bool on, const QString& folder);
bool IsDebugDumpOn();
// folder + the running number with at least four digits + ("_" + name unless empty) + ".bmp"; every call
// takes the next number.
QString debugDumpName(const QString& name);
// Back to the first number.
void ResetDebugDumpCounter();

// Each writes one file when dumping is on and a folder is set; false when nothing was written (an empty
// image takes no number).
bool dumpImage1(const koru::CImageTile1& image, const QString& name);
bool dumpImage8(const koru::CImageTile8& image, const QString& name);
bool dumpImage32(const koru::CImageTile32& image, const QString& name);
// A 64-bit image reduced to 32 bits first.
bool dumpImage32Converted(const koru::CImageTile64& image, const QString& name);
// The grid drawn into a black image of cols x 128 by rows x 128 pixels with a white 124 x 124 square at
// (128 col + 2, 128 row + 2) for every dirty cell.
bool dumpDirtyGrid(const CDirtyGrid& grid, const QString& name);
// That picture alone; false when it cannot be allocated.
bool drawDirtyGridImage(const CDirtyGrid& grid, koru::CImage32& image);
