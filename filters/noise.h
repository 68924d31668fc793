#pragma once
// Noise: random offsets added to every pixel of the bounds, drawn from the calling thread's generator
// seeded with 0, row by row and left to right, so that one amount always gives the same noise.
//
// Amounts run from 0 to 1 (values outside are clamped, a value that is not finite counts as 0).
// 32 and 8 bits: n = trunc(amount x 255), at least 1, and an offset rand() % n - n / 2 per channel (colour
// kind 0: red, green, blue in that order) or per pixel (monochrome kind 1); a 32-bit pixel of alpha 0
// keeps its value and draws nothing; other kinds change nothing. 16 bits: n = trunc(amount x 65535), the
// offset rand() % n - n / 2 up to n = 32768 and (rand() x n) >> 15 - n / 2 above, one draw per pixel
// either way, so large amounts raise values as often as they lower them. 1 bit: each pixel draws once and
// is inverted when the draw's low byte is below trunc(amount x 255) clamped to 1..128.
//
// Under a selection mask m (0 outside the mask image) the noisy value is mixed with the old one:
// R8(new m + old (255 - m)) per 8-bit channel, alpha included, MixCoverage16 for 16 bits, and for 1 bit
// the bit is written only where m >= 128. Writes that leave an unallocated tile's value create no tile.
//
// The Noise forms filter the image in place from a copy of it; false, with the image unchanged, when the
// copy cannot be made. The NoiseFrom forms read source and write destination (of the same size) and
// return true.

#include "core/tile/filter_area.h"
#include "core/tile/tiled_image.h"

bool Noise32(const TFilterArea& area, koru::CImageTile32& image, double amount, int kind);
bool Noise8(const TFilterArea& area, koru::CImageTile8& image, double amount);
bool Noise16(const TFilterArea& area, koru::CImageTile16& image, double amount);
bool Noise1(const TFilterArea& area, koru::CImageTile1& image, double amount);

bool NoiseFrom32(const TFilterArea& area, const koru::CImageTile32& source, koru::CImageTile32& destination,
                 double amount, int kind);
bool NoiseFrom8(const TFilterArea& area, const koru::CImageTile8& source, koru::CImageTile8& destination,
                double amount);
bool NoiseFrom16(const TFilterArea& area, const koru::CImageTile16& source, koru::CImageTile16& destination,
                 double amount);
bool NoiseFrom1(const TFilterArea& area, const koru::CImageTile1& source, koru::CImageTile1& destination,
                double amount);
