#pragma once
// TIFF files of a narrow baseline kind: little-endian ("II", 42), one image whose directory follows the
// header at offset 8, uncompressed, one strip, top row first; 1-bit bilevel, 8-bit grey or RGB of 8 bits a
// sample. There is no writer.

#include <QString>

#include "core/image/image.h"
#include "core/util/progress.h"

// The pixel kinds ReadTiff reports in bits.
enum : int { kTiffKindNone = 0, kTiffKindBilevel = 1, kTiffKindGrey = 8, kTiffKindRgb = 24 };

// Reads the file's pixels into the target of its kind: bilevel into image1 (a set bit is black), grey into
// image8 (0 white, 255 black), RGB into image32 (opaque 0xFFRRGGBB). PhotometricInterpretation 1 inverts
// bilevel and grey samples. bits is the kind found (0 for any other layout: nothing is read then, and the
// result is still true). resolution is written only from XResolution and YResolution, in file order, when
// numerator / denominator is positive; the caller sets its default. Progress is reported after every row
// and cannot stop the read.
//
// False when the file cannot be opened, the header is not "II", 42, 8, the directory is cut by the end of the
// file, the compression is not 1 (none), there is no StripOffsets entry, it names more than one strip or
// stands twice, a value offset lies past the end, or, for the kind found: its target is null, a side is
// outside 1..32,760 or the image above 2^28 pixels, the pixel data runs past the end of the file, or memory
// runs out. Every size is checked before anything is allocated; a target that was resized before a failure
// is left 1 x 1 with its pixel 0, so no target ever holds pixels that were not read from the file.
bool ReadTiff(koru::CImage32* image32, koru::CImage8* image8, koru::CImage1* image1, int& resolution, int& bits,
              const QString& path, TProgressFunc progress);
