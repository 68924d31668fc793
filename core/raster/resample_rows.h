#pragma once
// The shared part of every stretch: the clipped destination rectangle, the 16.16 steps, the row samplers
// of each kind (bicubic in two passes, resample_bicubic.h) and the row walk over a plain or a tiled
// destination. A destination's kRowAlign tells which rows may be written at once: those of distinct
// bands of that many rows.
//
// A row sampler fills out[0 .. n - 1] with destination columns x .. x + n - 1 of row y; a sampler that has
// no sample for a pixel leaves it as it is. Positions are formed in 64 bits, so sources of any size work.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "core/image/image_sample.h"
#include "core/image/rect.h"
#include "core/raster/resample_area.h"
#include "core/raster/resample_bicubic.h"
#include "core/tile/tiled_image.h"
#include "core/util/progress.h"

namespace koru {
namespace resample_detail {

// ---- Rectangle and steps ----

// The rectangle cut to 0 .. dw, 0 .. dh; false when nothing is left.
inline bool ClipStretchRect(int dw, int dh, int x, int y, int w, int h, TRect& out)
{
    int64_t x0 = x, y0 = y, w0 = w, h0 = h;
    if (x0 < 0) {
        w0 += x0;
        x0 = 0;
    }
    if (y0 < 0) {
        h0 += y0;
        y0 = 0;
    }
    if (x0 + w0 > dw)
        w0 = dw - x0;
    if (y0 + h0 > dh)
        h0 = dh - y0;
    if (w0 <= 0 || h0 <= 0)
        return false;
    out = TRect(int(x0), int(y0), int(w0), int(h0));
    return true;
}

// trunc(ratio x 65536) within 0 .. INT32_MAX.
inline int StepOf(double ratio)
{
    const double s = std::trunc(ratio * 65536.0);
    if (!(s > 0.0))
        return 0;
    return s >= double(INT32_MAX) ? INT32_MAX : int(s);
}

struct TStretchSteps {
    int kind;
    int stepX, stepY;
};

// Whole multiples (equal size included) become nearest copies at sw / dw; nearest and area use sw / dw,
// bilinear and bicubic the corner-aligned (sw - 1) / (dw - 1), so that the first and last destination
// pixels sample the first and last source pixels. Sizes are at least 1.
inline TStretchSteps StretchSteps(int sw, int sh, int dw, int dh, int kind)
{
    double rx = dw >= 2 ? double(sw - 1) / double(dw - 1) : 0.0;
    double ry = dh >= 2 ? double(sh - 1) / double(dh - 1) : 0.0;
    const bool multiple = dw % sw == 0 && dh % sh == 0;
    if (multiple)
        kind = 0;
    if (multiple || kind == 0 || kind == 3) {
        rx = double(sw) / double(dw);
        ry = double(sh) / double(dh);
    }
    return TStretchSteps{kind, StepOf(rx), StepOf(ry)};
}

// ---- Readers ----

// A reader seen from (ox, oy): the bilinear template then gets only the fraction of a 64-bit
// position, which always fits its 32-bit form. ox and oy lie inside the image.
template <class TReader>
class TOffsetReader {
public:
    using Value = typename TReader::Value;

    TOffsetReader(const TReader& r, int ox, int oy) : m_r(r), m_ox(ox), m_oy(oy) {}
    int Width() const { return m_r.Width() - m_ox; }
    int Height() const { return m_r.Height() - m_oy; }
    Value At(int x, int y) const { return m_r.At(x + m_ox, y + m_oy); }
    Value AtChecked(int x, int y) const { return m_r.AtChecked(x + m_ox, y + m_oy); }
    void Get2x2(int x, int y, Value p[4]) const { m_r.Get2x2(x + m_ox, y + m_oy, p); }

private:
    const TReader& m_r;
    int m_ox, m_oy;
};

// ---- Row samplers ----

struct TSameValue {
    template <class T>
    T operator()(T v) const
    {
        return v;
    }
};

// A bit as 8-bit coverage.
struct TBitToByte {
    uint8_t operator()(uint8_t bit) const { return bit ? 255 : 0; }
};

// The source pixel under the centre of the destination pixel: (c sx + sx / 2, r sy + sy / 2). With the
// steps of sw / dw (or less) it always lies inside the source.
template <class TReader, class TMap = TSameValue>
struct TNearestRows {
    const TReader& src;
    int64_t stepX, stepY;
    TMap map{};

    template <class TOut>
    void operator()(int y, int x, int n, TOut* out) const
    {
        const int yi = int((y * stepY + stepY / 2) >> 16);
        int64_t X = x * stepX + stepX / 2;
        for (int i = 0; i < n; ++i, X += stepX)
            out[i] = TOut(map(src.AtChecked(int(X >> 16), yi)));
    }
};

template <class TValue>
constexpr bool kBilinearShortcut = std::is_same_v<TValue, uint8_t> || std::is_same_v<TValue, uint32_t>;

// The bilinear sample at (c sx, r sy); written only where the sampler has one.
template <class TReader>
struct TBilinearRows {
    using Value = typename TReader::Value;
    const TReader& src;
    int64_t stepX, stepY;

    void operator()(int y, int x, int n, Value* out) const
    {
        const int64_t Y = y * stepY;
        const int yi = int(Y >> 16), fy = int(Y & 0xFFFF);
        int64_t X = x * stepX;
        for (int i = 0; i < n; ++i, X += stepX) {
            Value v;
            const TOffsetReader<TReader> at(src, int(X >> 16), yi);
            if (SampleBilinearWith<kBilinearShortcut<Value>>(at, int(X & 0xFFFF), fy, &v))
                out[i] = v;
        }
    }
};

// The area average of the destination pixel's box.
template <class TReader>
struct TAreaRows {
    using Value = typename TReader::Value;
    const TReader& src;
    int stepX, stepY;

    void operator()(int y, int x, int n, Value* out) const { SampleAreaRowWith(src, stepX, stepY, y, x, n, out); }
};

// The covered fraction of set bits in the destination pixel's box.
template <class TBitReader>
struct TAreaCoverageRows {
    const TBitReader& src;
    int stepX, stepY;

    void operator()(int y, int x, int n, uint8_t* out) const
    {
        for (int i = 0; i < n; ++i)
            out[i] = SampleAreaCoverageWith(src, stepX, stepY, x + i, y);
    }
};

// ---- Destinations ----

// A plain image, written in place row by row.
template <class TImage>
struct TPlainTarget {
    static constexpr int kRowAlign = 1;  // rows that may be written at once: any
    TImage& img;

    int Width() const { return img.Width(); }
    int Height() const { return img.Height(); }
    template <class TRows>
    void Row(const TRows& rows, int y, int x, int w)
    {
        if (auto* row = img.RowAddress(y))
            rows(y, x, w, row + x);
    }
};

// An 8- to 64-bit tiled image, written tile chunk by tile chunk as SetPixel would pixel by pixel: an
// unallocated tile is created only when a pixel of the chunk differs from its uniform value; a tile
// that cannot be created drops the chunk.
template <class TTiled>
struct TTiledTarget {
    using Value = typename TTiled::Value;
    static constexpr int kRowAlign = TTiled::kSide;  // rows that may be written at once: whole tile rows
    TTiled& img;

    int Width() const { return img.Width(); }
    int Height() const { return img.Height(); }
    template <class TRows>
    void Row(const TRows& rows, int y, int x, int w)
    {
        constexpr int kSide = TTiled::kSide, kMask = kSide - 1;
        const int row = y >> TTiled::kShift, ty = y & kMask, end = x + w;
        for (int cx = x; cx < end;) {
            const int col = cx >> TTiled::kShift;
            const int n = std::min(kSide - (cx & kMask), end - cx);
            if (auto* tile = img.GetTile(col, row)) {
                rows(y, cx, n, tile->PixelAtUnchecked(cx & kMask, ty));
            } else {
                const Value u = img.UniformValue(col, row);
                Value chunk[kSide];
                std::fill_n(chunk, n, u);
                rows(y, cx, n, chunk);
                if (std::any_of(chunk, chunk + n, [u](Value v) { return v != u; })) {
                    if ((tile = img.TileAlloc(col, row)) != nullptr)
                        std::copy(chunk, chunk + n, tile->PixelAtUnchecked(cx & kMask, ty));
                }
            }
            cx += n;
        }
    }
};

// A 1-bit tiled image, by the same rule; bits travel as bytes of 0 and 1 within a chunk.
struct TTiledBitsTarget {
    static constexpr int kRowAlign = CImageTile1::kSide;
    CImageTile1& img;

    int Width() const { return img.Width(); }
    int Height() const { return img.Height(); }
    template <class TRows>
    void Row(const TRows& rows, int y, int x, int w)
    {
        constexpr int kSide = CImageTile1::kSide, kMask = kSide - 1;
        const int row = y >> CImageTile1::kShift, end = x + w;
        for (int cx = x; cx < end;) {
            const int col = cx >> CImageTile1::kShift, c0 = cx & kMask;
            const int n = std::min(kSide - c0, end - cx);
            CImage1* tile = img.GetTile(col, row);
            uint8_t chunk[kSide];
            const uint8_t u = uint8_t(img.UniformValue(col, row) & 1u);
            if (tile) {
                const uint8_t* bits = TileRow(tile, y);
                for (int i = 0; i < n; ++i)
                    chunk[i] = (bits[(c0 + i) >> 3] >> ((c0 + i) & 7)) & 1u;
            } else {
                std::fill_n(chunk, n, u);
            }
            rows(y, cx, n, chunk);
            if (!tile && std::any_of(chunk, chunk + n, [u](uint8_t b) { return b != u; }))
                tile = img.TileAlloc(col, row);
            if (tile) {
                uint8_t* bits = TileRow(tile, y);
                for (int i = 0; i < n; ++i) {
                    const int c = c0 + i;
                    const uint8_t mask = uint8_t(1u << (c & 7));
                    bits[c >> 3] = chunk[i] ? uint8_t(bits[c >> 3] | mask) : uint8_t(bits[c >> 3] & ~mask);
                }
            }
            cx += n;
        }
    }

private:
    static uint8_t* TileRow(CImage1* tile, int y)
    {
        return tile->Pixels() + size_t(y & (CImageTile1::kSide - 1)) * CImageTile1::kChunkBytes;
    }
};

// ---- Walks ----

// Every row of r through the row sampler, top to bottom, with a progress report after each row; the
// answer of the callback is not asked for.
template <class TTarget, class TRows>
void WalkRows(TTarget& dst, const TRect& r, const TRows& rows, TProgressFunc progress)
{
    for (int y = r.y; y < r.y + r.h; ++y) {
        dst.Row(rows, y, r.x, r.w);
        ReportProgressStep(progress, y - r.y, r.h);
    }
}

// The rows of r with nothing drawn: progress only.
inline void WalkRowsEmpty(const TRect& r, TProgressFunc progress)
{
    for (int i = 0; i < r.h; ++i)
        ReportProgressStep(progress, i, r.h);
}

// One kind of the four; any other kind draws nothing.
template <class TTarget, class TReader>
void DrawStretched(TTarget& dst, const TReader& src, const TRect& r, const TStretchSteps& s,
                   TProgressFunc progress)
{
    switch (s.kind) {
    case 0: WalkRows(dst, r, TNearestRows<TReader>{src, s.stepX, s.stepY}, progress); break;
    case 1: WalkRows(dst, r, TBilinearRows<TReader>{src, s.stepX, s.stepY}, progress); break;
    case 2: DrawBicubic(dst, src, r, s.stepX, s.stepY, progress); break;
    case 3: WalkRows(dst, r, TAreaRows<TReader>{src, s.stepX, s.stepY}, progress); break;
    default: WalkRowsEmpty(r, progress); break;
    }
}

// The whole of src mapped onto the whole of dst, the pixels of (x, y, w, h) computed. A source without
// pixels draws nothing.
template <class TTarget, class TReader>
void StretchInto(TTarget& dst, const TReader& src, int x, int y, int w, int h, int kind, TProgressFunc progress)
{
    TRect r;
    if (src.Width() <= 0 || src.Height() <= 0 || !ClipStretchRect(dst.Width(), dst.Height(), x, y, w, h, r))
        return;
    DrawStretched(dst, src, r, StretchSteps(src.Width(), src.Height(), dst.Width(), dst.Height(), kind), progress);
}

// Bits into 8-bit coverage: nearest gives 255 for a set bit and 0 for a clear one, area the covered
// fraction; bilinear and bicubic fall back to nearest at the steps of sw / dw.
template <class TTarget, class TBitReader>
void StretchBitsInto(TTarget& dst, const TBitReader& src, int x, int y, int w, int h, int kind,
                     TProgressFunc progress)
{
    TRect r;
    if (src.Width() <= 0 || src.Height() <= 0 || !ClipStretchRect(dst.Width(), dst.Height(), x, y, w, h, r))
        return;
    const int stepKind = kind == 1 || kind == 2 ? 0 : kind;
    const TStretchSteps s = StretchSteps(src.Width(), src.Height(), dst.Width(), dst.Height(), stepKind);
    if (s.kind == 0)
        WalkRows(dst, r, TNearestRows<TBitReader, TBitToByte>{src, s.stepX, s.stepY}, progress);
    else if (s.kind == 3)
        WalkRows(dst, r, TAreaCoverageRows<TBitReader>{src, s.stepX, s.stepY}, progress);
    else
        WalkRowsEmpty(r, progress);
}

}  // namespace resample_detail
}  // namespace koru
