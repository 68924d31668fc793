/*
 * Allocates, resizes, copies and frees the pixel memory of the image formats. A resize to the
 * current size returns at once; otherwise the old buffer is freed first and AllocBuffer then sets
 * the pixel pointer and the geometry together. The Copy methods ignore the result of the resize
 * and copy only the area both images share, so they stay in bounds when the destination has fallen
 * back to 1 x 1.
 */
#include "core/image/image.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/util/memory.h"

namespace koru {
namespace {

bool HasAtMostOneBit(int v)
{
    // Clearing the lowest set bit leaves 0 for powers of two and for 0 itself: 8 & 7 = 0, but 6 &
    // 5 = 4.
    return (unsigned(v) & (unsigned(v) - 1)) == 0;
}

}  // namespace

void CImageBase::SetGeometry(int w, int h, double bytesPerPixel)
{
    m_width = w;
    m_height = h;
    // Rounding up matters only for 1-bit rows: 9 pixels x 0.125 = 1.125 gives 2 bytes, the same as
    // rowBytes in AllocBuffer.
    m_stride = int32_t(std::ceil(w * bytesPerPixel));
    // Both sides must qualify, because WrapCoord uses this one flag to mask either coordinate with
    // n - 1.
    m_pow2 = HasAtMostOneBit(w) && HasAtMostOneBit(h);
}

void CImageBase::ClampSize(int& w, int& h)
{
    if (w < 1)
        w = 1;
    if (h < 1)
        h = 1;
}

bool CImageBase::IntersectsRect(int x, int y, int w, int h) const
{
    TRect r(x, y, w, h);
    return ClipRectToSize(Size(), r);
}

void CImageBase::FreeBuffer()
{
    // The inline buffer is part of the object and must not reach FreePixels. Width, height and
    // stride keep their old values here.
    if (m_pixels && m_pixels != m_inline)
        FreePixels(m_pixels);
    m_pixels = nullptr;
}

bool CImageBase::AllocBuffer(int w, int h, int bitsPerPixel)
{
    ClampSize(w, h);
    const double bytesPerPixel = bitsPerPixel / 8.0;
    // Sizes in 64 bits throughout: w x h of two large sides does not fit 32 bits.
    const uint64_t rowBytes = bitsPerPixel == 1 ? (uint64_t(w) + 7) / 8 : uint64_t(w) * (bitsPerPixel / 8);
    // This product can wrap only for a rowBytes above INT32_MAX, which the next test refuses
    // first; that limit also keeps the stride within int32_t.
    const uint64_t bytes = rowBytes * uint64_t(h);
    void* p = (rowBytes <= uint64_t(INT32_MAX) && bytes <= uint64_t(PTRDIFF_MAX)) ? AllocPixels(size_t(bytes))
                                                                                  : AllocPixels(0);
    if (p) {
        m_pixels = static_cast<uint8_t*>(p);
        SetGeometry(w, h, bytesPerPixel);
        return true;
    }
    // The 8 inline bytes hold one pixel of even the widest format, 64 bits.
    m_pixels = m_inline;
    SetGeometry(1, 1, bytesPerPixel);
    return false;
}

template class CImagePlain<uint8_t, 8>;
template class CImagePlain<uint16_t, 16>;
template class CImagePlain<uint32_t, 32>;
template class CImagePlain<uint64_t, 64>;

// ---- CImage1 ----

CImage1::CImage1() { Resize(1, 1); }
CImage1::CImage1(int w, int h) { Resize(w, h); }
CImage1::CImage1(const CImage1& src) : CImageBase() { Copy(src); }
CImage1& CImage1::operator=(const CImage1& src)
{
    if (this != &src)
        Copy(src);
    return *this;
}
// The base destructor frees nothing, so each image class does it in its own.
CImage1::~CImage1() { FreeBuffer(); }

bool CImage1::Resize(int w, int h)
{
    // A new image starts as 0 x 0, so a requested 0 x 0 returns here and stays empty; from another
    // size it would be clamped to 1 x 1.
    if (w == m_width && h == m_height)
        return true;
    FreeBuffer();
    return AllocBuffer(w, h, 1);
}

// Whole rows with their padding bits, so that a copy's IsUniform (which counts them) agrees with the source's.
void CImage1::Copy(const CImage1& src)
{
    Resize(src.Width(), src.Height());
    const int h = std::min(m_height, src.Height());
    const int bytes = std::min(m_stride, src.Stride());
    for (int y = 0; y < h; ++y)
        std::memcpy(RowAddress(y), src.RowAddress(y), size_t(bytes));
}

uint8_t* CImage1::ByteAddress(int x, int y)
{
    // As unsigned, a negative coordinate becomes a huge value, so one comparison per axis covers
    // both ends.
    if (unsigned(x) >= unsigned(m_width) || unsigned(y) >= unsigned(m_height))
        return nullptr;
    // Pixel 13 lies in byte 13 >> 3 = 1 of its row. The row offset is widened before multiplying
    // so that large images do not overflow int.
    return m_pixels + ptrdiff_t(y) * m_stride + (x >> 3);
}

const uint8_t* CImage1::ByteAddress(int x, int y) const
{
    return const_cast<CImage1*>(this)->ByteAddress(x, y);
}

uint8_t* CImage1::RowAddress(int y)
{
    if (m_width == 0 || unsigned(y) >= unsigned(m_height))
        return nullptr;
    return m_pixels + ptrdiff_t(y) * m_stride;
}

const uint8_t* CImage1::RowAddress(int y) const
{
    return const_cast<CImage1*>(this)->RowAddress(y);
}

// ---- CImage8, CImage16 ----

CImage8::CImage8() { Resize(1, 1); }
CImage8::CImage8(int w, int h) { Resize(w, h); }
CImage8::CImage8(const CImage8& src) : CImagePlain() { Copy(src); }
CImage8& CImage8::operator=(const CImage8& src)
{
    if (this != &src)
        Copy(src);
    return *this;
}
CImage8::~CImage8() { FreeBuffer(); }
void CImage8::Copy(const CImage8& src)
{
    Resize(src.Width(), src.Height());
    // Rows by memcpy: a block copy whatever the 8-bit copy span compiles to.
    const int w = std::min(m_width, src.Width()), h = std::min(m_height, src.Height());
    for (int y = 0; y < h; ++y)
        std::memcpy(PixelAtUnchecked(0, y), src.PixelAtUnchecked(0, y), size_t(w));
}

CImage16::CImage16() { Resize(1, 1); }
CImage16::CImage16(int w, int h) { Resize(w, h); }
CImage16::CImage16(const CImage16& src) : CImagePlain() { Copy(src); }
CImage16& CImage16::operator=(const CImage16& src)
{
    if (this != &src)
        Copy(src);
    return *this;
}
CImage16::~CImage16() { FreeBuffer(); }
void CImage16::Copy(const CImage16& src)
{
    Resize(src.Width(), src.Height());
    CopyImage(0, 0, src);
}

// ---- CImage32 ----

CImage32::CImage32() { CImage32::Resize(1, 1); }
CImage32::CImage32(int w, int h) { CImage32::Resize(w, h); }
CImage32::CImage32(const CImage32& src) : CImagePlain() { CImage32::Copy(src); }
CImage32& CImage32::operator=(const CImage32& src)
{
    if (this != &src)
        Copy(src);
    return *this;
}
CImage32::~CImage32() { FreeBuffer(); }

void CImage32::InitForView()
{
    // A size of 0 x 0 makes the first real Resize differ from the current size, so it cannot
    // return early without a buffer.
    m_width = m_height = m_stride = 0;
    m_pow2 = false;
    m_pixels = nullptr;
}

void CImage32::ReleaseBuffer()
{
    FreeBuffer();
}

bool CImage32::Resize(int w, int h)
{
    if (w == m_width && h == m_height)
        return true;
    // Must precede AllocBuffer, which overwrites the pixel pointer without freeing what it held.
    ReleaseBuffer();
    return AllocBuffer(w, h, 32);
}

void CImage32::Copy(const CImage32& src)
{
    // Virtual, so a display image as destination resizes its own pixel store.
    Resize(src.Width(), src.Height());
    // Through the row addresses, so display images copy as well as plain ones.
    CopyImage(0, 0, src);
}

// ---- CImage64 ----

CImage64::CImage64() { CImage64::Resize(1, 1); }
CImage64::CImage64(int w, int h) { CImage64::Resize(w, h); }
CImage64::CImage64(const CImage64& src) : CImagePlain() { CImage64::Copy(src); }
CImage64& CImage64::operator=(const CImage64& src)
{
    if (this != &src)
        Copy(src);
    return *this;
}
CImage64::~CImage64() { FreeBuffer(); }

void CImage64::ReleaseBuffer()
{
    FreeBuffer();
}

bool CImage64::Resize(int w, int h)
{
    if (w == m_width && h == m_height)
        return true;
    ReleaseBuffer();
    return AllocBuffer(w, h, 64);
}

void CImage64::Copy(const CImage64& src)
{
    Resize(src.Width(), src.Height());
    CopyImage(0, 0, src);
}

}  // namespace koru
