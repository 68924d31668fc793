#pragma once
// The disc dabs that walk their disc pixel by pixel: the smudge dab (16 bits), the displacement dab
// (64-bit displacement map) and the offset-copy dab (1 and 8 bits). Edge pixels are found by a corner
// test in 1/8 pixel (smudge, displacement) or 1/32 pixel (offset copy) and sub-sampled on the painter's
// grid; a soft painter takes each pixel's strength from the soft-tip table. Each returns false when the
// radius is not positive (or the disc cannot draw) or its rectangle misses the image.

#include "brush/disc_dab_tiles.h"

// Each covered pixel moves toward the source at (anchorX + px - int(x), anchorY + py - int(y)), clamped
// into the source, by the pixel's strength. The source is a snapshot of the target; it is never changed.
bool DrawSmudgeDab16(const TDiscPainter16& painter, koru::CImageTile<koru::CImage16, 128>& target,
                     const TDisc& disc, const TDabMaskTexture* mask,
                     const koru::CImageTile<koru::CImage16, 128>& source, int anchorX, int anchorY);

// Each covered pixel through the displacement operator of the painter's mode on its snapshot
// (displacementSource); without a snapshot nothing is drawn.
bool DrawDisplacementDab64(const TDiscPainter64& painter, koru::CImageTile<koru::CImage64, 128>& target,
                           const TDisc& disc, const TDabMaskTexture* mask);

// Each covered pixel (px, py) takes the value of the same image at (px + dx, py + dy) wrapped into the
// image, at alpha strength x mask (x coverage on edge pixels); pixels are written in row order, so a
// later pixel may read one written earlier in the dab.
bool DrawOffsetCopyDab1(const TDiscPainter8& painter, koru::CImageTile<koru::CImage1, 128>& target,
                        const TDisc& disc, const TDabMaskTexture* mask, int dx, int dy);
bool DrawOffsetCopyDab8(const TDiscPainter8& painter, koru::CImageTile<koru::CImage8, 128>& target,
                        const TDisc& disc, const TDabMaskTexture* mask, int dx, int dy);
