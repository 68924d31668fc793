#pragma once
// Swirl: the whole image twisted about its centre inside the inscribed ellipse.
//
// With centre (cx, cy) = (W / 2, H / 2) and the ellipse's radius re(theta) = cx cy / sqrt(cx^2 sin^2 theta +
// cy^2 cos^2 theta), a pixel at distance r and polar angle theta with t = r / re(theta) < 1 takes the
// bilinear sample (16.16, truncated) of the source at relative size t along the ellipse at angle
// theta + (1 - t) angle; pixels on or outside the ellipse keep their value. The area's selection, bounds
// and progress are not used.

#include "core/tile/filter_area.h"
#include "core/tile/tiled_image.h"

// Swirls the target in place, as copying it, clearing it and swirling the copy back; unchanged when a
// temporary or a tile cannot be had.
void Swirl32(const TFilterArea& area, koru::CImageTile32& target, double angle);
// Writes every pixel of target inside both images from source; a tile is created only where the value
// differs from what the unallocated tile reads.
void SwirlFrom32(const TFilterArea& area, const koru::CImageTile32& source, koru::CImageTile32& target, double angle);
// 8-bit layers are not swirled: nothing changes and nothing is copied.
void Swirl8(const TFilterArea& area, koru::CImageTile8& target, double angle);
