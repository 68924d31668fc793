#pragma once
// Plain in-memory images of the five pixel formats: 1, 8, 16, 32 and 64 bits per pixel.
//
// Each image owns one top-down block of pixels from AllocPixels. A failed resize leaves a valid
// 1 x 1 image on the inline buffer; an image constructed as 0 x 0 stays so until resized.

#include <cstddef>
#include <cstdint>

#include "core/image/rect.h"

namespace koru {

class CImageBase {
public:
    virtual ~CImageBase() = default;

    // True when all rows lie stride bytes apart in one block starting at Pixels().
    virtual bool IsContiguous() const = 0;

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Stride() const { return m_stride; }
    bool IsPow2() const { return m_pow2; }
    TSize Size() const { return TSize{m_width, m_height}; }
    uint8_t* Pixels() { return m_pixels; }
    const uint8_t* Pixels() const { return m_pixels; }
    bool IsOnInlineBuffer() const { return m_pixels == m_inline; }

    // Sets width, height, stride = ceil(w x bytesPerPixel) and the power-of-two flag; allocates nothing.
    void SetGeometry(int w, int h, double bytesPerPixel);
    static void ClampSize(int& w, int& h);
    // True when the rectangle, clipped to the image, is not empty.
    bool IntersectsRect(int x, int y, int w, int h) const;

    CImageBase(const CImageBase&) = delete;
    CImageBase& operator=(const CImageBase&) = delete;

protected:
    CImageBase() = default;

    // Frees an owned heap buffer; the pixel pointer is then null.
    void FreeBuffer();
    // Steps 3 to 6 of a resize after the old buffer is gone: clamp, allocate, set the geometry, or fall back
    // to 1 x 1 on the inline buffer.
    bool AllocBuffer(int w, int h, int bitsPerPixel);

    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_stride = 0;
    bool m_pow2 = false;
    uint8_t* m_pixels = m_inline;
    alignas(8) uint8_t m_inline[8] = {};
};

// 1 bit per pixel; pixel x of a row is bit (x mod 8) of byte x / 8, rows padded to whole bytes.
class CImage1 : public CImageBase {
public:
    CImage1();
    CImage1(int w, int h);
    CImage1(const CImage1& src);
    CImage1& operator=(const CImage1& src);
    ~CImage1() override;

    bool IsContiguous() const override { return true; }
    bool Resize(int w, int h);
    void Copy(const CImage1& src);

    uint8_t* ByteAddress(int x, int y);
    const uint8_t* ByteAddress(int x, int y) const;
    uint8_t* RowAddress(int y);
    const uint8_t* RowAddress(int y) const;
};

// Common part of the 8-, 16-, 32- and 64-bit images: element y x width + x from the start of the buffer.
template <typename TPixel, int kBits>
class CImagePlain : public CImageBase {
public:
    using Pixel = TPixel;
    static constexpr int kBitsPerPixel = kBits;

    // Pixel (x, y), or null outside the image.
    TPixel* PixelAt(int x, int y)
    {
        return (unsigned(x) < unsigned(m_width) && unsigned(y) < unsigned(m_height)) ? PixelAtUnchecked(x, y)
                                                                                      : nullptr;
    }
    const TPixel* PixelAt(int x, int y) const { return const_cast<CImagePlain*>(this)->PixelAt(x, y); }
    TPixel* PixelAtUnchecked(int x, int y)
    {
        return reinterpret_cast<TPixel*>(m_pixels) + (ptrdiff_t(y) * m_width + x);
    }
    const TPixel* PixelAtUnchecked(int x, int y) const
    {
        return reinterpret_cast<const TPixel*>(m_pixels) + (ptrdiff_t(y) * m_width + x);
    }
    TPixel* Data() { return reinterpret_cast<TPixel*>(m_pixels); }
    const TPixel* Data() const { return reinterpret_cast<const TPixel*>(m_pixels); }

protected:
    // x folded into 0..n-1: a mask when the sizes are powers of two, else the positive remainder.
    int WrapCoord(int v, int n) const
    {
        if (m_pow2)
            return v & (n - 1);
        const int r = v % n;
        return r < 0 ? r + n : r;
    }
    bool ResizePlain(int w, int h)
    {
        if (w == m_width && h == m_height)
            return true;
        FreeBuffer();
        return AllocBuffer(w, h, kBits);
    }
    // Copies the overlap of src at (0, 0) row by row.
    void CopyPixelsFrom(const CImagePlain& src);
};

// One 8-bit channel: masks, coverage, selections, grey.
class CImage8 : public CImagePlain<uint8_t, 8> {
public:
    CImage8();
    CImage8(int w, int h);
    CImage8(const CImage8& src);
    CImage8& operator=(const CImage8& src);
    ~CImage8() override;

    bool IsContiguous() const override { return true; }
    bool Resize(int w, int h) { return ResizePlain(w, h); }
    void Copy(const CImage8& src);
    uint8_t* PixelAddress(int x, int y) { return PixelAt(x, y); }
    const uint8_t* PixelAddress(int x, int y) const { return PixelAt(x, y); }
    uint8_t* RowAddress(int y) { return m_width ? PixelAt(0, y) : nullptr; }
    const uint8_t* RowAddress(int y) const { return m_width ? PixelAt(0, y) : nullptr; }

    // The pixel at (x, y) wrapped into the image: bit masks for power-of-two sizes, else modulo.
    void GetPixelWrap(uint8_t* out, int x, int y) const
    {
        *out = *PixelAtUnchecked(WrapCoord(x, m_width), WrapCoord(y, m_height));
    }
};

// One 16-bit channel: layer masks.
class CImage16 : public CImagePlain<uint16_t, 16> {
public:
    CImage16();
    CImage16(int w, int h);
    CImage16(const CImage16& src);
    CImage16& operator=(const CImage16& src);
    ~CImage16() override;

    bool IsContiguous() const override { return true; }
    bool Resize(int w, int h) { return ResizePlain(w, h); }
    void Copy(const CImage16& src);
    uint16_t* PixelAddress(int x, int y) { return PixelAt(x, y); }
    const uint16_t* PixelAddress(int x, int y) const { return PixelAt(x, y); }
    uint16_t* RowAddress(int y) { return m_width ? PixelAt(0, y) : nullptr; }
    const uint16_t* RowAddress(int y) const { return m_width ? PixelAt(0, y) : nullptr; }
};

// 8-bit BGRA held as 0xAARRGGBB, straight alpha. Display images override the buffer and addressing.
class CImage32 : public CImagePlain<uint32_t, 32> {
public:
    CImage32();
    CImage32(int w, int h);
    CImage32(const CImage32& src);
    CImage32& operator=(const CImage32& src);
    ~CImage32() override;

    bool IsContiguous() const override { return true; }
    virtual void ReleaseBuffer();
    virtual bool Resize(int w, int h);
    virtual uint32_t* PixelAddress(int x, int y) { return PixelAt(x, y); }
    virtual const uint32_t* PixelAddress(int x, int y) const { return PixelAt(x, y); }
    virtual uint32_t* PixelAddressUnchecked(int x, int y) { return PixelAtUnchecked(x, y); }
    virtual const uint32_t* PixelAddressUnchecked(int x, int y) const { return PixelAtUnchecked(x, y); }
    uint32_t* RowAddress(int y) { return PixelAddress(0, y); }
    const uint32_t* RowAddress(int y) const { return PixelAddress(0, y); }
    void Copy(const CImage32& src);

protected:
    struct TViewInit {};
    // The base initialisation only, with no pixel buffer: for display images.
    explicit CImage32(TViewInit) { InitForView(); }
    void InitForView();
};

// 16-bit BGRA, A << 48 | R << 32 | G << 16 | B, straight alpha.
class CImage64 : public CImagePlain<uint64_t, 64> {
public:
    CImage64();
    CImage64(int w, int h);
    CImage64(const CImage64& src);
    CImage64& operator=(const CImage64& src);
    ~CImage64() override;

    bool IsContiguous() const override { return true; }
    virtual void ReleaseBuffer();
    virtual bool Resize(int w, int h);
    virtual uint64_t* PixelAddress(int x, int y) { return PixelAt(x, y); }
    virtual const uint64_t* PixelAddress(int x, int y) const { return PixelAt(x, y); }
    virtual uint64_t* PixelAddressUnchecked(int x, int y) { return PixelAtUnchecked(x, y); }
    virtual const uint64_t* PixelAddressUnchecked(int x, int y) const { return PixelAtUnchecked(x, y); }
    uint64_t* RowAddress(int y) { return PixelAddress(0, y); }
    const uint64_t* RowAddress(int y) const { return PixelAddress(0, y); }
    void Copy(const CImage64& src);
};

}  // namespace koru
