#pragma once
// Monochrome and line extraction: walks of the tiles of a filter area on the calling thread, over the
// tiles that are allocated or of a non-zero uniform value (created first; they stay allocated).

#include "core/tile/filter_area.h"
#include "core/tile/tiled_image.h"
#include "filters/tone.h"

// Every visible pixel turned grey: by the mean (R + G + B) / 3 or by the luma (GetLuma32, GetLuma64);
// alpha stays. Under a selection the grey is mixed in by the coverage (8 bits: R8(grey m + old (255 - m));
// 16 bits: the exact rounded mix). Progress before each tile, never obeyed.
void MonoRgb32(const TFilterArea& area, koru::CImageTile32& image);
void MonoRgb64(const TFilterArea& area, koru::CImageTile64& image);
void MonoY32(const TFilterArea& area, koru::CImageTile32& image);
void MonoY64(const TFilterArea& area, koru::CImageTile64& image);
// The same on every pixel of a plain image, without a selection.
void MonoRgb(koru::CImage32& image);
void MonoRgb(koru::CImage64& image);
void MonoY(koru::CImage32& image);
void MonoY(koru::CImage64& image);

// Line art on a light ground to black lines on transparency: each opaque pixel's colour goes through the
// levels table of params, then the pixel becomes black with alpha 255 minus the luma of that colour.
// Pixels that are not opaque stay; a selection is a threshold (coverage 128 or more), not an opacity.
void LineExtract32(const TFilterArea& area, const TLevelParams& params, koru::CImageTile32& image);
