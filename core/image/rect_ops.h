#pragma once
// Clipping shared by the rectangle copies, fills and patterns of the plain images: the rules of
// ClipBltArea and ClipRectToSize, with the area given field by field.

#include "core/image/rect.h"

namespace koru {

// TBlitRect::Set(srcX, srcY, w, h, dstX, dstY) and ClipBltArea(src, dst); false when nothing is left.
bool ClipBlit(TBlitRect& r, const TSize& src, const TSize& dst, int srcX, int srcY, int w, int h, int dstX,
              int dstY);
// ClipRectToSize of {x, y, w, h}; false when nothing is left.
bool ClipRect(TRect& r, const TSize& size, int x, int y, int w, int h);

}  // namespace koru

#include "core/blend/blend_context.h"

namespace koru {
class CImage16;
class CImage32;

// The 16-bit coverage of src's rectangle in the context's colour through the context's op onto dst at
// (x, y), clipped to both images; false when nothing is left.
bool BltCoverage16To32(TBlendContext32* ctx, CImage32& dst, int x, int y, const CImage16& src, const TRect& srcRect);

}  // namespace koru
