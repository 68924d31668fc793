#pragma once
// Unsharp mask: every colour channel pushed away from a Gaussian-blurred copy of the image.
//
// The copy is blurred on the same area (GaussBlur32/64/8), so a selection acts through the copy: an
// unselected pixel equals its copy and stays, a partly selected one is sharpened in proportion. Then each
// tile of the bounds' tile span (TRect::ToTileSpan) that is allocated or has a non-zero uniform value is
// sharpened: a channel O against its blurred B becomes O + amount (O - B) / 100, truncated toward zero and
// clamped; alpha never changes. B is 0 outside the image.

#include "core/tile/filter_area.h"
#include "core/tile/tiled_image.h"

// 32 and 64 bits: without a mask the sharpening runs in the blur's last pass (GaussBlurCombine32/64, no copy
// needed), tile columns in batches on the parallel-for; with one, one task per tile after the blur of the
// copy. Tiles are allocated on the calling thread first. A false answer of the area's progress callback
// stops the run between batches (what is done stays sharpened). Nothing changes when the copy or the
// blur's temporaries cannot be had.
void UnsharpMask32(const TFilterArea& area, koru::CImageTile32& image, double radius, int amount);
void UnsharpMask64(const TFilterArea& area, koru::CImageTile64& image, double radius, int amount);
// 8 bits, on the calling thread: a uniform tile of value 0 is passed over (sharpening 0 gives 0); another
// uniform tile is allocated, sharpened and compacted again.
void UnsharpMask8(const TFilterArea& area, koru::CImageTile8& image, double radius, int amount);
