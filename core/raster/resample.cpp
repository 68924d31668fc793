// Stretching into plain images: from plain images, from tiled images and from 1-bit images.

#include "core/image/image.h"
#include "core/image/plain_pixels.h"
#include "core/raster/resample_rows.h"
#include "core/tile/tiled_image.h"
#include "core/tile/tiled_pixels.h"

namespace koru {

using namespace resample_detail;

namespace {

// Common path of the stretches whose source holds values or colours. The reader type decides how
// source pixels are fetched, so plain and tiled sources share one StretchInto call, and each
// caller pairs dst with a source of the same pixel format. The rectangle and kind are passed on
// untested. The result is true whatever StretchInto did, so it says nothing about how much was
// drawn.
template <class TImage, class TReader>
bool StretchPlain(TImage& dst, const TReader& src, int x, int y, int w, int h, int kind, TProgressFunc progress)
{
    TPlainTarget<TImage> target{dst};
    StretchInto(target, src, x, y, w, h, kind, progress);
    return true;
}

}  // namespace

// ---- From plain images ----

bool CImage8::StretchFrom(const CImage8& src, int x, int y, int w, int h, int kind, TProgressFunc progress)
{
    // The reader is a temporary that lives until StretchPlain has returned, so it covers the whole
    // stretch.
    return StretchPlain(*this, TPlainPixels<CImage8>(src), x, y, w, h, kind, progress);
}

bool CImage16::StretchFrom(const CImage16& src, int x, int y, int w, int h, int kind, TProgressFunc progress)
{
    return StretchPlain(*this, TPlainPixels<CImage16>(src), x, y, w, h, kind, progress);
}

bool CImage32::StretchFrom(const CImage32& src, int x, int y, int w, int h, int kind, TProgressFunc progress)
{
    return StretchPlain(*this, TPlainPixels<CImage32>(src), x, y, w, h, kind, progress);
}

bool CImage64::StretchFrom(const CImage64& src, int x, int y, int w, int h, int kind, TProgressFunc progress)
{
    return StretchPlain(*this, TPlainPixels<CImage64>(src), x, y, w, h, kind, progress);
}

// ---- From tiled images ----

bool CImage8::StretchFromTiled(const CImageTile8& src, int x, int y, int w, int h, int kind,
                               TProgressFunc progress)
{
    // Differs from StretchFrom only in the reader, so a change in StretchPlain reaches both source
    // layouts.
    return StretchPlain(*this, TTiledPixels<CImageTile8>(src), x, y, w, h, kind, progress);
}

bool CImage16::StretchFromTiled(const CImageTile16& src, int x, int y, int w, int h, int kind,
                                TProgressFunc progress)
{
    return StretchPlain(*this, TTiledPixels<CImageTile16>(src), x, y, w, h, kind, progress);
}

bool CImage32::StretchFromTiled(const CImageTile32& src, int x, int y, int w, int h, int kind,
                                TProgressFunc progress)
{
    return StretchPlain(*this, TTiledPixels<CImageTile32>(src), x, y, w, h, kind, progress);
}

bool CImage64::StretchFromTiled(const CImageTile64& src, int x, int y, int w, int h, int kind,
                                TProgressFunc progress)
{
    return StretchPlain(*this, TTiledPixels<CImageTile64>(src), x, y, w, h, kind, progress);
}

// ---- From 1-bit images ----

bool CImage8::StretchFromImage1(const CImage1& src, int x, int y, int w, int h, int kind, TProgressFunc progress)
{
    // Bits are read through a bit reader and go to StretchBitsInto rather than StretchInto, so
    // this bypasses StretchPlain and builds the target itself. The destination is an 8-bit image,
    // not a 1-bit one.
    TPlainTarget<CImage8> target{*this};
    StretchBitsInto(target, TPlainBits(src), x, y, w, h, kind, progress);
    return true;
}

bool CImage8::StretchFromTile1(const CImageTile1& src, int x, int y, int w, int h, int kind,
                               TProgressFunc progress)
{
    // Same steps as StretchFromImage1 with the tiled bit reader; a change to one of the two
    // normally belongs in the other as well.
    TPlainTarget<CImage8> target{*this};
    StretchBitsInto(target, TTiledBits(src), x, y, w, h, kind, progress);
    return true;
}

}  // namespace koru
