#pragma once
// Plain in-memory images of the five pixel formats: 1, 8, 16, 32 and 64 bits per pixel.
//
// Each image owns one top-down block of pixels from AllocPixels. A failed resize leaves a valid
// 1 x 1 image on the inline buffer; an image constructed as 0 x 0 stays so until resized.
//
// Pixel operations (pixel_ops.cpp): readers write 0 through their out-parameter outside the image, writers do
// nothing outside, and the Unchecked forms do no test. The 32- and 64-bit operations reach pixels through the
// virtual PixelAddress forms, so they work on display images too; those that use the pixel pointer directly
// say so and need a contiguous image.

#include <cstddef>
#include <cstdint>

#include "core/image/rect.h"
#include "core/util/progress.h"

template <typename T>
struct TBlendContext;
class QString;
struct TReason;

namespace koru {

template <class TImage, int kTileSide>
class CImageTile;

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
    uint8_t* BytePtr(int x, int y) { return ByteAddress(x, y); }
    const uint8_t* BytePtr(int x, int y) const { return ByteAddress(x, y); }
    uint8_t* RowAddress(int y);
    const uint8_t* RowAddress(int y) const;

    // ---- Single pixels (0 or 1; writers use bit 0 of the value) ----
    void GetPixel(uint8_t* out, int x, int y) const;
    void SetPixel(int x, int y, uint8_t bit);
    void SetPixelUnchecked(int x, int y, uint8_t bit);
    // The whole byte holding pixel x: 8 pixels at once.
    void GetByte(uint8_t* out, int x, int y) const;
    void SetByte(int x, int y, uint8_t byte);
    // Sets the pixel when bit 0 of bit is 1.
    void OrPixel(int x, int y, uint8_t bit);
    // Clears the pixel when bit 0 of bit is 0.
    void AndPixel(int x, int y, uint8_t bit);
    void SetBitIfSet(int x, int y, uint8_t bit) { OrPixel(x, y, bit); }
    void ClearBitIfClear(int x, int y, uint8_t bit) { AndPixel(x, y, bit); }
    // SetPixel when the coverage is 128 or more.
    void SetPixelIfCovered(int x, int y, uint8_t bit, uint8_t coverage);

    // ---- Wrapped and neighbourhood reads ----
    // The pixel at (x, y) folded into the image by positive remainders.
    void GetPixelWrap(uint8_t* out, int x, int y) const;
    // 8-bit coverage of the 2 x 2 block at even x: 64 per set bit, all four set gives 255. A row outside the
    // image counts as clear.
    void SampleCoverage2x2(uint8_t* out, int x, int y) const;
    void Coverage2x2(uint8_t* out, int x, int y) const { SampleCoverage2x2(out, x, y); }
    void SampleCoverage2x2Unchecked(uint8_t* out, int x, int y) const;

    // ---- Whole image; row padding bits included ----
    // out = pixel (0, 0); true when every byte of the buffer is 0x00 (bit 0) or 0xFF (bit 1).
    bool IsUniform(uint8_t* bit) const;
    // Every byte of the buffer = 0x00 or 0xFF by bit 0 of bit.
    void Fill(uint8_t bit);

    // ---- Rectangle copies, fills and lines (rect_ops.cpp, rect_fill.cpp) ----
    // Clipped against both images; false when nothing is left, true otherwise. Context blits write curX and
    // curY before each row and grow the context's dirty rectangle after it. One image as source and
    // destination gives the result of a copy from an untouched source.
    bool BltRect(TBlendContext<uint8_t>* ctx, int dstX, int dstY, const CImage1& src, int srcX, int srcY, int w,
                 int h);
    // Op 0 copies of the whole source at (x, y) and of rect of src onto the same place.
    bool CopyImage(int x, int y, const CImage1& src);
    bool CopyRect(const CImage1& src, const TRect& rect);
    // Sets the rectangle's bits; they become 1 only when bit is exactly 1.
    bool FillRect(int x, int y, int w, int h, int bit);

    // ---- Resampling (core/raster/resample*.cpp) ----
    // The covered fraction of set bits, 0..255, in the box of destination pixel (col, row) for 16.16 steps,
    // cut at the right and bottom edge; 0 when no set bit is touched.
    void SampleAreaCoverage(int stepX, int stepY, int col, int row, uint8_t* out) const;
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
    uint8_t* PixelPtr(int x, int y) { return PixelAt(x, y); }
    const uint8_t* PixelPtr(int x, int y) const { return PixelAt(x, y); }
    uint8_t* RowAddress(int y) { return m_width ? PixelAt(0, y) : nullptr; }
    const uint8_t* RowAddress(int y) const { return m_width ? PixelAt(0, y) : nullptr; }

    // ---- Single pixels ----
    void GetPixel(uint8_t* out, int x, int y) const;
    // Nothing also when the image has no pixel buffer.
    void SetPixel(int x, int y, uint8_t v);
    void SetPixelUnchecked(int x, int y, uint8_t v);
    // MaxPixel and MinPixel under the names the brush code uses.
    void SetPixelMax(int x, int y, uint8_t v) { MaxPixel(x, y, v); }
    void SetPixelMin(int x, int y, uint8_t v) { MinPixel(x, y, v); }

    // ---- Single-pixel blends ----
    // opacity 255: pixel = v; else ((255 - opacity) x pixel + v x opacity) / 255, truncated.
    void BlendPixel(int x, int y, uint8_t v, uint8_t opacity);
    void LerpPixel(int x, int y, uint8_t v, uint8_t a);
    // Stores v when v >= pixel.
    void MaxPixel(int x, int y, uint8_t v);
    // Stores R8(v x a) when it is >= pixel.
    void MaxPixelScaled(int x, int y, uint8_t v, uint8_t a);
    // Stores v when v <= pixel.
    void MinPixel(int x, int y, uint8_t v);

    // ---- Wrapped and neighbourhood reads ----
    // The pixel at (x, y) wrapped into the image: bit masks for power-of-two sizes, else modulo.
    void GetPixelWrap(uint8_t* out, int x, int y) const
    {
        *out = *PixelAtUnchecked(WrapCoord(x, m_width), WrapCoord(y, m_height));
    }
    // (x, y), (x + 1, y), (x, y + 1), (x + 1, y + 1); pixels outside read 0.
    void Get2x2(int x, int y, uint8_t* p00, uint8_t* p10, uint8_t* p01, uint8_t* p11) const;
    // Mean of the 2 x 2 block at (x, y), or 0 when the block leaves the image.
    void Average2x2(uint8_t* out, int x, int y) const;
    void Average2x2Unchecked(uint8_t* out, int x, int y) const;
    // 0 for negative x or y; at the bottom row or right column the nearest single pixel; else the mean.
    void Average2x2Clamped(uint8_t* out, int x, int y) const;
    // Bicubic sample at 16.16 fx, fy (image_sample.cpp); outside pixels read 0 unless wrapped. Always true.
    bool SampleBicubic(int fx, int fy, uint8_t* out, bool wrap) const;

    // ---- Whole image ----
    // out = pixel (0, 0); true when every pixel equals it.
    bool IsUniform(uint8_t* value) const;
    bool IsAll(uint8_t value) const;
    void Fill(uint8_t value);
    // Kinds 0 AND, 1 OR, 2 XOR with the low byte of value, 3 NOT, 4 binarise at 128; other kinds change
    // nothing. False when the rectangle misses the image.
    bool BitOpRect(int x, int y, int w, int h, int kind, uint32_t value);
    void BitOpAll(int kind, uint32_t value);
    // Every pixel mapped through a 256-entry table (brightness_contrast.cpp).
    void ApplyLut(const uint8_t* table);
    // Every pixel mapped through the brightness and contrast table of (b, c) (MakeBrightnessContrastLut8).
    void BrightnessContrast(int b, int c);

    // ---- Rectangle copies, fills and lines (rect_ops.cpp, rect_fill.cpp); results as in CImage1 ----
    bool BltRect(TBlendContext<uint8_t>* ctx, int dstX, int dstY, const CImage8& src, int srcX, int srcY, int w,
                 int h);
    bool CopyImage(int x, int y, const CImage8& src);
    bool CopyRect(const CImage8& src, const TRect& rect);
    // FillSpan8 with the context over the rectangle or the whole image.
    bool FillSpanRect(TBlendContext<uint8_t>* ctx, int x, int y, int w, int h);
    bool FillAll(TBlendContext<uint8_t>* ctx);
    bool FillRect(int x, int y, int w, int h, uint8_t value);
    // Columns x0..x1 of row y (either order) moved toward value by the opacity; false when the run misses.
    bool DrawHLine(int x0, int x1, int y, uint8_t value, uint8_t opacity);
    // The run from x0 to x1 with its end pixels weighted by their covered fraction.
    bool DrawHLineAA(double x0, double x1, int y, uint8_t value, uint8_t opacity);

    // ---- Resampling (core/raster/resample*.cpp) ----
    // The whole of src mapped onto the whole of this image; only the pixels of (x, y, w, h), clipped to this
    // image, are computed. Kind 0 nearest, 1 bilinear, 2 bicubic, 3 area average; a destination that is a
    // whole multiple of the source in both directions (equal size included) is drawn as nearest; other
    // kinds draw nothing. Progress is reported after each row and cannot stop the drawing. A source
    // without pixels draws nothing. Always true.
    bool StretchFrom(const CImage8& src, int x, int y, int w, int h, int kind, TProgressFunc progress);
    bool StretchFromTiled(const CImageTile<CImage8, 128>& src, int x, int y, int w, int h, int kind,
                          TProgressFunc progress);
    // 1-bit sources as 8-bit coverage: kind 3 the covered fraction of set bits, every other kind of 0..3
    // nearest with 255 for a set bit and 0 for a clear one.
    bool StretchFromImage1(const CImage1& src, int x, int y, int w, int h, int kind, TProgressFunc progress);
    bool StretchFromTile1(const CImageTile<CImage1, 128>& src, int x, int y, int w, int h, int kind,
                          TProgressFunc progress);
    // Bilinear sample at 16.16 fx, fy (image_sample.cpp); neighbours outside read 0. False, out 0, when the
    // pixel is below -1 or at or past the width or height. Four equal neighbours are given back as they are.
    bool SampleBilinear(int fx, int fy, uint8_t* out) const;
    // Resamples src rotated by angle and scaled into the rectangle (x, y, w, h) of this image (a negative w
    // or h is folded; clipped to the image), in 16.16 steps: destination pixel (px, py) reads source
    // (srcCx + 0.5, srcCy + 0.5) + R shift + k R (kx (px - W / 2), ky (py - H / 2)) with k = 1 / scale, R the
    // rotation, W, H this image's size (halves in integer division) and (kx, ky) perAxisScale or (1, 1).
    // The sample replaces the pixel: kind 0 nearest (pixels off the source unchanged), 1 bilinear (pixels
    // whose sample is refused unchanged), 2 bicubic without wrap; other kinds, a scale of 0 and non-finite
    // arguments change nothing. src may be this image. (core/raster/sample_rotated.cpp)
    void SampleRotated(const CImage8& src, double angle, double scale, int kind, const double* perAxisScale, int x,
                       int y, int w, int h, double srcCx, double srcCy, double shiftX, double shiftY);
    // Area average of the box of destination pixel (col, row) for 16.16 steps, cut at the right and bottom
    // edge; a box of one value gives it exactly.
    void SampleArea(int stepX, int stepY, int col, int row, uint8_t* out) const;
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
    uint16_t* PixelPtr(int x, int y) { return PixelAt(x, y); }
    const uint16_t* PixelPtr(int x, int y) const { return PixelAt(x, y); }
    uint16_t* RowAddress(int y) { return m_width ? PixelAt(0, y) : nullptr; }
    const uint16_t* RowAddress(int y) const { return m_width ? PixelAt(0, y) : nullptr; }

    // ---- Single pixels ----
    void GetPixel(uint16_t* out, int x, int y) const;
    void SetPixel(int x, int y, uint16_t v);

    // ---- Single-pixel blends ----
    void LerpPixel(int x, int y, uint16_t v, uint16_t a);
    // Stores v when v >= pixel.
    void MaxPixel(int x, int y, uint16_t v);
    // Stores R16(v x a) when it is >= pixel.
    void MaxPixelScaled(int x, int y, uint16_t v, uint16_t a);

    // ---- Neighbourhood reads ----
    // Mean of the 2 x 2 block at (x, y), or 0 when the block leaves the image.
    void Average2x2(uint16_t* out, int x, int y) const;
    void Average2x2Unchecked(uint16_t* out, int x, int y) const;

    // ---- Whole image ----
    // out = pixel (0, 0); true when every pixel equals it.
    bool IsUniform(uint16_t* value) const;
    void Fill(uint16_t value);

    // ---- Rectangle copies, fills and lines (rect_ops.cpp, rect_fill.cpp); results as in CImage1 ----
    bool BltRect(TBlendContext<uint16_t>* ctx, int dstX, int dstY, const CImage16& src, int srcX, int srcY, int w,
                 int h);
    bool CopyImage(int x, int y, const CImage16& src);
    bool CopyRect(const CImage16& src, const TRect& rect);
    // FillSpan16 with the context over the rectangle or the whole image.
    bool FillSpanRect(TBlendContext<uint16_t>* ctx, int x, int y, int w, int h);
    bool FillAll(TBlendContext<uint16_t>* ctx);
    bool FillRect(int x, int y, int w, int h, uint16_t value);

    // ---- Resampling (core/raster/resample*.cpp) ----
    // As CImage8::StretchFrom and CImage8::StretchFromTiled.
    bool StretchFrom(const CImage16& src, int x, int y, int w, int h, int kind, TProgressFunc progress);
    bool StretchFromTiled(const CImageTile<CImage16, 128>& src, int x, int y, int w, int h, int kind,
                          TProgressFunc progress);
    // Bilinear sample at 16.16 fx, fy (image_sample.cpp); neighbours outside read 0. False, out 0, when the
    // pixel is below -1 or at or past the width or height. The sum is divided by 255 with rounding, so a full
    // value stays full.
    bool SampleBilinear(int fx, int fy, uint16_t* out) const;
    // Bicubic sample at 16.16 fx, fy (image_sample.cpp); outside pixels read 0 unless wrapped. Always true.
    bool SampleBicubic(int fx, int fy, uint16_t* out, bool wrap) const;
    // Area average of the box of destination pixel (col, row) for 16.16 steps, cut at the right and bottom
    // edge; a box of one value gives it exactly.
    void SampleArea(int stepX, int stepY, int col, int row, uint16_t* out) const;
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

    // ---- Picture files (image_import.cpp) ----
    // Loads the file at path, the reader chosen by extension (lower case, with its dot; compared exactly):
    // ".psd" the merged image and ".tif" / ".tiff" RGB files through the file readers' hooks
    // (core/image/image_import.h; refused while none is installed), every other extension through Qt's
    // readers with the size checked before decoding (core/image/picture_file.h). resolution is set to 600
    // and changed only by a TIFF's resolution entries; bits is written only on the TIFF road (the pixel kind
    // read; anything but 24 is refused). False on any failure, with a reason in error when given.
    bool LoadFromFile(const QString& path, const QString& extension, int& resolution, int& bits,
                      QString* error = nullptr);
    // The same with the reason as a record (core/util/reason.h), its English the text above.
    bool LoadFromFile(const QString& path, const QString& extension, int& resolution, int& bits, TReason* error);

    // ---- Single pixels ----
    void GetPixel(uint32_t* out, int x, int y) const;
    void SetPixel(int x, int y, uint32_t colour);
    void SetPixelUnchecked(int x, int y, uint32_t colour);
    // GetPixel, then 0 when the pixel's alpha is 0.
    void GetPixelClearTransparent(uint32_t* out, int x, int y) const;

    // ---- Single-pixel blends ----
    // Source-over: a transparent pixel takes the colour (alpha scaled by the opacity), an opaque one keeps
    // its alpha.
    void BlendPixel(int x, int y, uint32_t colour, uint8_t opacity);
    void BlendPixelAlphaLocked(int x, int y, uint32_t colour, uint8_t opacity);
    // BlendPixelAlphaLocked on pixels whose alpha is not 0.
    void BlendPixelOnVisible(int x, int y, uint32_t colour, uint8_t opacity);
    void BlendPixelAlphaLockedSkipEmpty(int x, int y, uint32_t colour, uint8_t opacity)
    {
        BlendPixelOnVisible(x, y, colour, opacity);
    }
    void AddPixel(int x, int y, uint32_t colour, uint8_t opacity);
    // The filter code's names: the add kernel onto the pixel's colour (alpha kept), and the alpha-locked
    // blend that leaves transparent pixels alone.
    void BlendPixelAdd(int x, int y, uint32_t colour, uint8_t opacity) { AddPixel(x, y, colour, opacity); }
    void BlendPixelAlphaLockedIfVisible(int x, int y, uint32_t colour, uint8_t opacity)
    {
        BlendPixelOnVisible(x, y, colour, opacity);
    }
    // a = R8(colour alpha x opacity); a pixel whose alpha is below a becomes the colour with alpha a.
    void MaxAlphaPixel(int x, int y, uint32_t colour, uint8_t opacity);

    // ---- Wrapped and neighbourhood reads ----
    // The pixel at (x, y) wrapped into the image: bit masks for power-of-two sizes, else modulo. Reads
    // through the pixel pointer: contiguous images only.
    void GetPixelWrap(uint32_t* out, int x, int y) const
    {
        *out = *PixelAtUnchecked(WrapCoord(x, m_width), WrapCoord(y, m_height));
    }
    // (x, y), (x + 1, y), (x, y + 1), (x + 1, y + 1); pixels outside read 0.
    void Get2x2(int x, int y, uint32_t* p00, uint32_t* p10, uint32_t* p01, uint32_t* p11) const;
    // Alpha-weighted mean of the 2 x 2 block at (x, y), or 0 when the block leaves the image.
    void Average2x2(uint32_t* out, int x, int y) const;
    // Through the pixel pointer: contiguous images only.
    void Average2x2Unchecked(uint32_t* out, int x, int y) const;
    // 0 for negative x or y; at the bottom row or right column the nearest single pixel; else the mean.
    void Average2x2Clamped(uint32_t* out, int x, int y) const;
    // Bilinear sample at 16.16 fx, fy with every neighbour wrapped around the image (image_sample.cpp);
    // transparent neighbours add no colour. 0 for an image without pixels.
    void SampleBilinearWrap(int fx, int fy, uint32_t* out) const;

    // ---- Whole image ----
    // out = pixel (0, 0); true when every pixel equals it.
    bool IsUniform(uint32_t* colour) const;
    bool IsAll(uint32_t colour) const;
    // Same size and the same pixels.
    bool Equals(const CImage32& other) const;
    // Bounds of the pixels that differ (empty when none do); the whole image when the sizes differ.
    TRect GetDiffRect(const CImage32& other) const;
    void Fill(uint32_t colour);
    // Pixels of alpha 0 become 0.
    void ClearTransparent();
    // Every row reversed left to right.
    void MirrorHorizontal();
    // Divides R, G and B of every pixel with 0 < alpha < 255 by alpha / 255 (single precision, truncated,
    // at most 255).
    void Unpremultiply();
    // One transform of every pixel in the rectangle, with v = value:
    //   0 p AND v, 1 p OR v, 2 p XOR v, 3 NOT p, 4 alpha to 0 or 255 at 128,
    //   5 p over v's colour by p's alpha, with v's alpha,
    //   6 v's colour with alpha ((255 - luma) x (alpha + 1)) >> 8,
    //   7 grey: R = G = B = luma, 8 v's colour with alpha 255 - (R + G + B) / 3;
    // other kinds change nothing. False when the rectangle misses the image.
    bool BitOpRect(int x, int y, int w, int h, int kind, uint32_t value);
    void BitOpAll(int kind, uint32_t value);

    // ---- Rectangle copies, fills and lines (rect_ops.cpp, rect_fill.cpp); results as in CImage1 ----
    bool BltRect(TBlendContext<uint32_t>* ctx, int dstX, int dstY, const CImage32& src, int srcX, int srcY, int w,
                 int h);
    bool Blt(TBlendContext<uint32_t>* ctx, int x, int y, const CImage32& src);
    bool BltSameRect(TBlendContext<uint32_t>* ctx, const CImage32& src, const TRect& rect);
    bool CopyImage(int x, int y, const CImage32& src);
    bool CopyRect(const CImage32& src, const TRect& rect);
    bool CopyRectTo(int x, int y, const CImage32& src, int srcX, int srcY, int w, int h);
    bool CopyRectFrom(int x, int y, const CImage32& src, int srcX, int srcY, int w, int h)
    {
        return CopyRectTo(x, y, src, srcX, srcY, w, h);
    }
    // Nearest-neighbour scaled copies through ScaledSpan32To32 (ops 0, 4 and 27; other ops draw nothing but
    // still return true). A scaled copy of an image onto itself is refused: false, nothing drawn.
    bool StretchBltRect(TBlendContext<uint32_t>* ctx, int dstX, int dstY, int dstW, int dstH, const CImage32& src,
                        int srcX, int srcY, int srcW, int srcH);
    bool StretchBlt(TBlendContext<uint32_t>* ctx, int dstX, int dstY, int dstW, int dstH, const CImage32& src);
    bool StretchCopy(int dstX, int dstY, int dstW, int dstH, const CImage32& src);
    bool StretchCopyAll(const CImage32& src);
    bool StretchTo(int dstX, int dstY, int dstW, int dstH, const CImage32& src)
    {
        return StretchCopy(dstX, dstY, dstW, dstH, src);
    }
    bool StretchFill(const CImage32& src) { return StretchCopyAll(src); }
    // The context's constant-colour span over the rectangle.
    bool FillSpanRect(TBlendContext<uint32_t>* ctx, int x, int y, int w, int h);
    bool FillRect(int x, int y, int w, int h, uint32_t colour);
    bool FillRect(const TRect& rect, uint32_t colour);
    // Normal blend (op 27) of the colour at the opacity.
    bool BlendRect(int x, int y, int w, int h, uint32_t colour, uint8_t opacity);
    bool BlendRect(const TRect& rect, uint32_t colour, uint8_t opacity);
    bool BlendAll(uint32_t colour, uint8_t opacity);
    // Normal blend over columns x0..x1 of row y / rows y0..y1 of column x, ends in either order and included;
    // false when the line misses the image.
    bool DrawHLine(int x0, int x1, int y, uint32_t colour, uint8_t opacity);
    bool DrawVLine(int x, int y0, int y1, uint32_t colour, uint8_t opacity);
    // The run from x0 to x1 with its end pixels weighted by their covered fraction.
    bool DrawHLineAA(double x0, double x1, int y, uint32_t colour, uint8_t opacity);
    // ---- Antialiased lines (core/raster/line_aa.cpp) ----
    // From (x0, y0) at opacity0 to (x1, y1) at opacity1: clipped along the major axis, ends truncated to
    // whole pixels, each step's opacity shared between the two pixels across the line by the 16.16 fraction
    // of the minor coordinate. False when an end is not finite or the line misses the image.
    bool DrawLineAA(double x0, double y0, uint8_t opacity0, double x1, double y1, uint8_t opacity1, uint32_t colour);
    // DrawLineAA at one opacity, then again one pixel further across the major axis (below an x-major
    // line, right of a y-major one).
    bool DrawLineAAWide(double x0, double y0, double x1, double y1, uint32_t colour, uint8_t opacity);
    // The one-pixel outline of the whole image, DrawRectOutline (line_clipped.h) of (0, 0, width, height);
    // the pixel mode is its opacity.
    void DrawBorder(uint32_t colour, uint8_t mode);

    // ---- Patterns and flattening (rect_pattern.cpp) ----
    // Checkerboard of square cells of cellSize pixels (a power of two; other sizes above 0 work as well),
    // colourA in the cell at (offsetX, offsetY). A cell size below 1 draws nothing and gives false.
    bool FillCheckerboardRect(int x, int y, int w, int h, uint32_t colourA, uint32_t colourB, int cellSize,
                              int offsetX, int offsetY);
    bool FillCheckerboard(uint32_t colourA, uint32_t colourB, int cellSize);
    bool FillCheckerboardOffset(uint32_t colourA, uint32_t colourB, int cellSize, int offsetX, int offsetY);
    // Every pixel that is not opaque composited over the checkerboard colour of its position or over one
    // colour: transparent pixels become that colour, the others opaque.
    bool FlattenOnCheckerboardRect(int x, int y, int w, int h, uint32_t colourA, uint32_t colourB, int cellSize,
                                   int offsetX, int offsetY);
    bool FlattenOnCheckerboard(uint32_t colourA, uint32_t colourB, int cellSize);
    bool FlattenOnCheckerboardOffset(uint32_t colourA, uint32_t colourB, int cellSize, int offsetX, int offsetY);
    bool FlattenOnColorRect(int x, int y, int w, int h, uint32_t colour);
    bool FlattenOnColor(uint32_t colour);
    // The names the brush previews use: the checkerboard of period (a power of two) under every pixel
    // that is not opaque, and the flattening onto one colour.
    bool DrawCheckerUnder(int x, int y, int w, int h, uint32_t colourA, uint32_t colourB, int period, int offsetX,
                          int offsetY)
    {
        return FlattenOnCheckerboardRect(x, y, w, h, colourA, colourB, period, offsetX, offsetY);
    }
    bool FlattenOntoColor(uint32_t colour) { return FlattenOnColor(colour); }
    bool FlattenOntoColor(int x, int y, int w, int h, uint32_t colour) { return FlattenOnColorRect(x, y, w, h, colour); }
    // Row i becomes colourTop with colourBottom mixed in, alpha-locked, at opacity i x 255 / height.
    void FillVerticalGradient(uint32_t colourTop, uint32_t colourBottom);

    // ---- Rotated drawing (core/raster/rotate.cpp) ----
    // Draws src rotated by angle (radians) and scaled (destination pixels per source pixel) so that source point
    // (cx, cy) lands on the centre of this image; factors (fx, fy), when not null, multiply the horizontal and
    // vertical destination offsets first (fx = -1 mirrors left-right). Nearest copies the source pixel under each
    // destination pixel centre and leaves the others alone; bilinear mixes the 2 x 2 block around it (clamped
    // to the source's edge) into an opaque pixel, and writes 0 where the source is not under the pixel.
    // Nothing is drawn for scale 0 or a non-finite angle, scale or factor. The rectangle forms draw only the
    // rectangle (negative sizes turned around); the parallel forms split the rows into one band per pool
    // thread and give the same pixels. A source that is this image is read from a copy.
    void DrawRotated(const CImage32& src, double angle, double scale, bool bilinear, const double* factors, int cx,
                     int cy);
    void DrawRotatedRect(const CImage32& src, double angle, double scale, bool bilinear, const double* factors,
                         int x, int y, int w, int h, int cx, int cy);
    void DrawRotatedParallel(const CImage32& src, double angle, double scale, bool bilinear,
                             const double* factors, int cx, int cy);
    void DrawRotatedRectParallel(const CImage32& src, double angle, double scale, bool bilinear,
                                 const double* factors, int x, int y, int w, int h, int cx, int cy);

protected:
    struct TViewInit {};
    // The base initialisation only, with no pixel buffer: for display images.
    explicit CImage32(TViewInit) { InitForView(); }
    void InitForView();

public:
    // ---- Resampling (core/raster/resample*.cpp) ----
    // As CImage8::StretchFrom and CImage8::StretchFromTiled.
    bool StretchFrom(const CImage32& src, int x, int y, int w, int h, int kind, TProgressFunc progress);
    bool StretchFromTiled(const CImageTile<CImage32, 128>& src, int x, int y, int w, int h, int kind,
                          TProgressFunc progress);
    // Bilinear sample at 16.16 fx, fy (image_sample.cpp); neighbours outside read 0. False, out 0, when the
    // pixel is below -1 or at or past the width or height. Transparent neighbours add no colour; four equal
    // ones are given back as they are.
    bool SampleBilinear(int fx, int fy, uint32_t* out) const;
    // As CImage8::SampleRotated.
    void SampleRotated(const CImage32& src, double angle, double scale, int kind, const double* perAxisScale, int x,
                       int y, int w, int h, double srcCx, double srcCy, double shiftX, double shiftY);
    void DrawRotatedSampled(const CImage32& src, double angle, double scale, int sampling, const double* axisScale,
                            int x, int y, int w, int h, double srcCx, double srcCy, double offX, double offY)
    {
        SampleRotated(src, angle, scale, sampling, axisScale, x, y, w, h, srcCx, srcCy, offX, offY);
    }
    // As SampleRotated with the same 16.16 steps (64-bit), but a sample that is not 0 is blended over the
    // pixel at opacity 255 (BlendPixel's source-over) and a sample of 0 leaves it; kind 0 reads the pixel under the
    // position (0 outside). After each row the progress, when given, receives the row within the rectangle.
    void DrawRotatedScaled(const CImage32& src, double angle, double scale, int kind, const double* axisScale,
                           int x, int y, int w, int h, double srcCx, double srcCy, double offX, double offY,
                           TProgressFunc progress = nullptr);
    // Bicubic sample at 16.16 fx, fy (image_sample.cpp); outside pixels read 0 unless wrapped. Always true.
    bool SampleBicubic(int fx, int fy, uint32_t* out, bool wrap) const;
    // Area average of the box of destination pixel (col, row) for 16.16 steps, cut at the right and bottom
    // edge; colours are weighted by alpha, a box of one alpha keeps it.
    void SampleArea(int stepX, int stepY, int col, int row, uint32_t* out) const;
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

    // ---- Single pixels ----
    void GetPixel(uint64_t* out, int x, int y) const;
    void SetPixel(int x, int y, uint64_t colour);
    void SetPixelUnchecked(int x, int y, uint64_t colour);
    // GetPixel, then 0 when the pixel's alpha is 0.
    void GetPixelClearTransparent(uint64_t* out, int x, int y) const;

    // ---- Single-pixel blends; opacity 0..65535 ----
    void BlendPixel(int x, int y, uint64_t colour, uint16_t opacity);
    void BlendPixelAlphaLocked(int x, int y, uint64_t colour, uint16_t opacity);
    // Source-over whose alpha moves toward the colour's by the opacity.
    void BlendPixelCoverage(int x, int y, uint64_t colour, uint16_t opacity);
    // Maximum-alpha painting with weight R16(colour alpha x opacity).
    void MaxAlphaBlendPixel(int x, int y, uint64_t colour, uint16_t opacity);

    // ---- Neighbourhood reads ----
    // Alpha-weighted mean of the 2 x 2 block at (x, y), through the pixel pointer: contiguous images only.
    void Average2x2Unchecked(uint64_t* out, int x, int y) const;

    // ---- Whole image ----
    // out = pixel (0, 0); true when every pixel equals it.
    bool IsUniform(uint64_t* colour) const;
    // Largest absolute low and high signed 32-bit halves over all pixels (x and y of 16.16 displacements);
    // 0 for an image without pixels.
    void GetMaxAbsPair(int32_t* maxX, int32_t* maxY) const;
    void Fill(uint64_t colour);
    // Pixels of alpha 0 become 0.
    void ClearTransparent();

    // ---- Rectangle copies, fills and lines (rect_ops.cpp, rect_fill.cpp); results as in CImage1 ----
    bool BltRect(TBlendContext<uint64_t>* ctx, int dstX, int dstY, const CImage64& src, int srcX, int srcY, int w,
                 int h);
    bool Blt(TBlendContext<uint64_t>* ctx, int x, int y, const CImage64& src);
    bool CopyImage(int x, int y, const CImage64& src);
    bool CopyRect(const CImage64& src, const TRect& rect);
    // FillSpan64 with the context over the rectangle or the whole image.
    bool FillSpanRect(TBlendContext<uint64_t>* ctx, int x, int y, int w, int h);
    bool FillAll(TBlendContext<uint64_t>* ctx);
    bool FillRect(int x, int y, int w, int h, uint64_t colour);

    // ---- Resampling (core/raster/resample*.cpp) ----
    // As CImage8::StretchFrom and CImage8::StretchFromTiled.
    bool StretchFrom(const CImage64& src, int x, int y, int w, int h, int kind, TProgressFunc progress);
    bool StretchFromTiled(const CImageTile<CImage64, 128>& src, int x, int y, int w, int h, int kind,
                          TProgressFunc progress);
    // Bilinear sample at 16.16 fx, fy (image_sample.cpp); neighbours outside read 0. False, out 0, when the
    // pixel is below -1 or at or past the width or height. Transparent neighbours add no colour; alpha is
    // divided by 255 with rounding, so opaque stays opaque.
    bool SampleBilinear(int fx, int fy, uint64_t* out) const;
    // Bicubic sample at 16.16 fx, fy (image_sample.cpp); outside pixels read 0 unless wrapped. Always true.
    bool SampleBicubic(int fx, int fy, uint64_t* out, bool wrap) const;
    // Area average of the box of destination pixel (col, row) for 16.16 steps, cut at the right and bottom
    // edge; colours are weighted by alpha, a box of one alpha keeps it.
    void SampleArea(int stepX, int stepY, int col, int row, uint64_t* out) const;
};

// CImage32::SampleBilinearWrap as a function of the image.
inline void SampleBilinearWrap32(const CImage32& image, int fx, int fy, uint32_t* out)
{
    image.SampleBilinearWrap(fx, fy, out);
}

}  // namespace koru
