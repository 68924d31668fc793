// Mirrors and top-bottom flips of rectangles of tiled images, and the flip of a masked part.
//
// The rectangle flips work row by row on two full-width buffers of their own: a row (or the two rows
// of a pair) is read with GetRow, changed within the rectangle and stored chunk by chunk. A chunk over
// an unallocated tile is stored only when it differs from the tile's uniform value, so uniform areas
// keep their tiles unallocated. Every row is read before it is written and written once.

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "core/blend/blend_mode.h"
#include "core/tile/tiled_blit.h"
#include "core/tile/tiled_image.h"
#include "core/util/memory.h"
#include "core/util/progress.h"

namespace koru {
namespace {

// Selects in ChunkReads how a uniform value is compared: as one bit spread over a byte, or as a
// whole element.
template <class TImage>
constexpr bool kTiledFlipIsBits = std::is_same_v<TImage, CImage1>;

// ---- Changes within [x, x + w) of full-width row buffers ----

template <class TImage, class Value>
struct TFlipRows {
    // The second buffer is not needed here; the parameter is there so that MirrorRect can call
    // every format alike.
    static void Reverse(Value* row, Value*, int x, int w) { std::reverse(row + x, row + x + w); }
    static void SwapRange(Value* a, Value* b, int x, int w) { std::swap_ranges(a + x, a + x + w, b + x); }
};

// Packed bits, least significant first.
template <>
struct TFlipRows<CImage1, uint8_t> {
    // Pixel 10, for example, is bit 2 of byte 1.
    static int Bit(const uint8_t* row, int i) { return (row[i >> 3] >> (i & 7)) & 1; }

    // Reverses w pixels from x, with w at least 1. Source bits come from the scratch copy, because
    // writing in place would overwrite bits still to be read. For x = 3 and w = 10, bytes 0 and 1
    // are copied and pixel 3 goes to pixel 12, which is bit 4 of byte 1. Each step changes a
    // single bit, so the neighbours of the range within the edge bytes keep their values.
    static void Reverse(uint8_t* row, uint8_t* scratch, int x, int w)
    {
        const int b0 = x >> 3, b1 = (x + w - 1) >> 3;
        std::memcpy(scratch + b0, row + b0, size_t(b1 - b0 + 1));
        for (int j = 0; j < w; ++j) {
            const int d = x + w - 1 - j;
            const uint8_t mask = uint8_t(1u << (d & 7));
            if (Bit(scratch, x + j))
                row[d >> 3] = uint8_t(row[d >> 3] | mask);
            else
                row[d >> 3] = uint8_t(row[d >> 3] & ~mask);
        }
    }

    // Swaps byte by byte under a mask that limits the first and last byte to the range. For x = 3
    // and w = 10, byte 0 gets mask 0xF8 (bits 3 to 7) and byte 1 gets 0x1F (bits 0 to 4); bytes in
    // between get 0xFF.
    static void SwapRange(uint8_t* a, uint8_t* b, int x, int w)
    {
        const int end = x + w;
        for (int i = x >> 3; i <= (end - 1) >> 3; ++i) {
            const int lo = std::max(x - i * 8, 0), hi = std::min(end - i * 8, 8);
            const uint8_t mask = uint8_t(((1u << hi) - 1u) & ~((1u << lo) - 1u));
            // t marks the bits that differ inside the mask; flipping exactly those in both bytes
            // exchanges them and leaves the rest alone.
            const uint8_t t = uint8_t((a[i] ^ b[i]) & mask);
            a[i] = uint8_t(a[i] ^ t);
            b[i] = uint8_t(b[i] ^ t);
        }
    }
};

// Whether every element of a chunk equals the value an unallocated tile of uniform value u reads as.
template <class TTiled>
bool ChunkReads(const typename TTiled::Value* chunk, typename TTiled::Value u)
{
    using Value = typename TTiled::Value;
    // A packed chunk is compared byte by byte, so the single bit of the uniform value is first
    // widened to 0xFF or 0x00; only bit 0 of u counts.
    if constexpr (kTiledFlipIsBits<typename TTiled::Image>) {
        const uint8_t fill = (u & 1) ? 0xFF : 0x00;
        for (int i = 0; i < TTiled::kChunkElems; ++i)
            if (chunk[i] != fill)
                return false;
        return true;
    } else {
        // Differences are gathered over the whole chunk and tested once at the end, so the loop
        // has no early exit.
        Value diff = 0;
        for (int i = 0; i < TTiled::kChunkElems; ++i)
            diff |= Value(chunk[i] ^ u);
        return diff == 0;
    }
}

// Stores chunks first .. last of the buffer into row y.
template <class TTiled>
void StoreChunks(TTiled& img, const typename TTiled::Value* buffer, int y, int first, int last)
{
    const int row = y >> TTiled::kShift;
    const size_t offset = size_t(y & (TTiled::kSide - 1)) * TTiled::kChunkBytes;
    for (int col = first; col <= last; ++col) {
        const typename TTiled::Value* src = buffer + ptrdiff_t(col) * TTiled::kChunkElems;
        typename TTiled::Image* tile = img.GetTile(col, row);
        if (!tile) {
            // The test comes before TileAllocChecked, since a tile once allocated would stay even
            // if its content matched the uniform value.
            if (ChunkReads<TTiled>(src, img.UniformValue(col, row)))
                continue;
            tile = img.TileAllocChecked(col, row);
            if (!tile)
                continue;
        }
        std::memcpy(tile->Pixels() + offset, src, TTiled::kChunkBytes);
    }
}

// The two row buffers of one flip.
template <class TTiled>
class CFlipBuffers {
public:
    explicit CFlipBuffers(const TTiled& img)
    {
        // Room for one chunk per tile column, which covers the padding of the last tile as well as
        // the image width.
        const size_t bytes = size_t(img.TilesX()) * TTiled::kChunkBytes;
        m_a = static_cast<typename TTiled::Value*>(AllocPixels(bytes));
        // The second buffer is only asked for once the first exists, so Ok() is false after either
        // failure; it has to be checked before A() or B() is used.
        m_b = m_a ? static_cast<typename TTiled::Value*>(AllocPixels(bytes)) : nullptr;
    }
    ~CFlipBuffers()
    {
        FreePixels(m_a);
        FreePixels(m_b);
    }
    // The destructor frees both pointers, so a copied object would free them a second time.
    CFlipBuffers(const CFlipBuffers&) = delete;
    CFlipBuffers& operator=(const CFlipBuffers&) = delete;
    bool Ok() const { return m_a && m_b; }
    typename TTiled::Value* A() const { return m_a; }
    typename TTiled::Value* B() const { return m_b; }

private:
    typename TTiled::Value* m_a = nullptr;
    typename TTiled::Value* m_b = nullptr;
};

// Per tile row of the clipped rectangle: whether its tiles over the rectangle's columns are all
// unallocated and read one value, and that value. Such a tile row's rows read one value throughout the
// rectangle until the flip writes them.
template <class TTiled>
struct TFlatRows {
    std::vector<uint8_t> flat;
    std::vector<typename TTiled::Value> value;
    int firstRow = 0;

    // Takes its snapshot before the flip writes anything. r must be clipped and not empty, since
    // its last row and the tile columns index the tables directly.
    TFlatRows(const TTiled& img, const TRect& r, int firstCol, int lastCol)
    {
        using Format = typename TTiled::Format;
        firstRow = r.y >> TTiled::kShift;
        const int lastRow = (r.y + r.h - 1) >> TTiled::kShift;
        flat.assign(size_t(lastRow - firstRow + 1), 0);
        value.assign(flat.size(), 0);
        for (int row = firstRow; row <= lastRow; ++row) {
            // Values are compared as they read, not as they are stored, so two different table
            // entries that read alike still count as one value.
            const typename TTiled::Value v = Format::Reads(img.UniformValue(firstCol, row));
            bool same = true;
            for (int col = firstCol; col <= lastCol && same; ++col)
                same = !img.GetTile(col, row) && Format::Reads(img.UniformValue(col, row)) == v;
            flat[size_t(row - firstRow)] = same;
            // Stored for every tile row, flat or not; ValueAt means something only where Flat is
            // true.
            value[size_t(row - firstRow)] = v;
        }
    }
    // y is an image row inside the rectangle given to the constructor; firstRow turns its tile row
    // into an index from 0.
    bool Flat(int y) const { return flat[size_t((y >> TTiled::kShift) - firstRow)] != 0; }
    typename TTiled::Value ValueAt(int y) const { return value[size_t((y >> TTiled::kShift) - firstRow)]; }
};

}  // namespace

// Mirrors within the clipped rectangle, so the axis is the middle of the visible part and not of
// the one asked for: x = -10 with w = 30 is cut to columns 0 to 19, and column 0 changes places
// with column 19. False if nothing is left after clipping or the buffers cannot be had.
template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::MirrorRect(int x, int y, int w, int h, TProgressFunc progress)
{
    TRect r(x, y, w, h);
    if (!ClipRectToSize(Size(), r))
        return false;
    CFlipBuffers<CImageTile> buffers(*this);
    if (!buffers.Ok())
        return false;
    using Rows = TFlipRows<TImage, Value>;
    const int first = r.x >> kShift, last = (r.x + r.w - 1) >> kShift;
    const TFlatRows<CImageTile> flatRows(*this, r, first, last);
    for (int v = r.y; v < r.y + r.h; ++v) {
        // A row of one value is its own mirror image, so flat rows are neither read nor stored.
        if (!flatRows.Flat(v) && GetRow(buffers.A(), r.x, v, r.w)) {
            Rows::Reverse(buffers.A(), buffers.B(), r.x, r.w);
            StoreChunks(*this, buffers.A(), v, first, last);
        }
        // Reported for skipped rows too, so progress runs evenly over the height.
        ReportProgressStep(progress, v - r.y, r.h);
    }
    return true;
}

template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::FlipRectVertical(int x, int y, int w, int h, TProgressFunc progress)
{
    TRect r(x, y, w, h);
    if (!ClipRectToSize(Size(), r))
        return false;
    CFlipBuffers<CImageTile> buffers(*this);
    if (!buffers.Ok())
        return false;
    using Rows = TFlipRows<TImage, Value>;
    const int first = r.x >> kShift, last = (r.x + r.w - 1) >> kShift;
    const TFlatRows<CImageTile> flatRows(*this, r, first, last);
    // An odd height leaves the middle row where it is: with h = 5, rows 0 and 4 and rows 1 and 3
    // are exchanged and row 2 is not visited. A height of 1 gives no pairs and returns true
    // unchanged.
    const int pairs = r.h / 2;
    for (int k = 0; k < pairs; ++k) {
        const int ya = r.y + k, yb = r.y + r.h - 1 - k;
        // Both rows being flat is not enough: two flat rows of different values still have to
        // change places.
        const bool same = flatRows.Flat(ya) && flatRows.Flat(yb) && flatRows.ValueAt(ya) == flatRows.ValueAt(yb);
        // Both rows must be in their buffers before either is stored, or the first store would
        // destroy what the second row needs.
        if (!same && GetRow(buffers.A(), r.x, ya, r.w) && GetRow(buffers.B(), r.x, yb, r.w)) {
            Rows::SwapRange(buffers.A(), buffers.B(), r.x, r.w);
            StoreChunks(*this, buffers.A(), ya, first, last);
            StoreChunks(*this, buffers.B(), yb, first, last);
        }
        ReportProgressStep(progress, k, pairs);
    }
    return true;
}

// ---- The flip of a masked part ----

namespace {

// The blits of one format: the two mask ops of the image and its copy, and the merge.
template <class TImage>
struct TMaskedFlipOps;

// The primary template has no body, so FlipMaskedRect compiles only for the formats with a case
// here. kErase is applied to the image and kKeep to the copy; the two must stay complementary, so
// that each masked pixel leaves the image and survives in the copy.
template <>
struct TMaskedFlipOps<CImage1> {
    static constexpr int kErase = kOpSubLocked;
    static constexpr int kKeep = kOpSubtractOutside;
    // r is in image coordinates while srcX and srcY are the matching point in the mask.
    static bool Mask(CImageTile1& img, int op, const CImageTile8& mask, const TRect& r, int srcX, int srcY)
    {
        TBlendContextBits ctx;
        ctx.Init(op);
        return PaintMasked1(&ctx, img, r.x, r.y, mask, srcX, srcY, r.w, r.h, nullptr);
    }
    // The part has the size of the image, so the same r.x and r.y serve as source and destination.
    static bool Merge(CImageTile1& img, const CImageTile1& part, const TRect& r)
    {
        TBlendContextBits ctx;
        ctx.Init(kOpOr);
        return BltRectTile1ToTile1(&ctx, img, r.x, r.y, part, r.x, r.y, r.w, r.h, nullptr);
    }
};

template <>
struct TMaskedFlipOps<CImage8> {
    static constexpr int kErase = kOpSubLocked;
    static constexpr int kKeep = kOpSubtractOutside;
    static bool Mask(CImageTile8& img, int op, const CImageTile8& mask, const TRect& r, int srcX, int srcY)
    {
        // The 8-bit context is built by InitBlendParams8 instead of Init; the roles of the
        // operations are those of the 1-bit case.
        TBlendContext8 ctx = InitBlendParams8(op);
        return img.BltRect(&ctx, r.x, r.y, mask, srcX, srcY, r.w, r.h, nullptr);
    }
    static bool Merge(CImageTile8& img, const CImageTile8& part, const TRect& r)
    {
        TBlendContext8 ctx = InitBlendParams8(kOpOr);
        return img.BltRect(&ctx, r.x, r.y, part, r.x, r.y, r.w, r.h, nullptr);
    }
};

template <>
struct TMaskedFlipOps<CImage32> {
    static constexpr int kErase = kOpErase;
    static constexpr int kKeep = kOpEraseOutside;
    static bool Mask(CImageTile32& img, int op, const CImageTile8& mask, const TRect& r, int srcX, int srcY)
    {
        TBlendContext32 ctx;
        ctx.Init(op);
        return PaintMasked32(&ctx, img, r.x, r.y, mask, srcX, srcY, r.w, r.h, nullptr);
    }
    // Colours are merged with the normal blend rather than ORed, which would mix the bits of two
    // colours wherever the flipped part lands on pixels the mask did not erase.
    static bool Merge(CImageTile32& img, const CImageTile32& part, const TRect& r)
    {
        TBlendContext32 ctx;
        ctx.Init(kOpNormal);
        return BltRectTile32ToTile32(&ctx, img, r.x, r.y, part, r.x, r.y, r.w, r.h, nullptr);
    }
};

template <>
struct TMaskedFlipOps<CImage64> {
    static constexpr int kErase = kOpErase;
    static constexpr int kKeep = kOpEraseOutside;
    static bool Mask(CImageTile64& img, int op, const CImageTile8& mask, const TRect& r, int srcX, int srcY)
    {
        TBlendContext64 ctx;
        ctx.Init(op);
        return PaintMasked64(&ctx, img, r.x, r.y, mask, srcX, srcY, r.w, r.h, nullptr);
    }
    static bool Merge(CImageTile64& img, const CImageTile64& part, const TRect& r)
    {
        TBlendContext64 ctx;
        ctx.Init(kOpNormal);
        return BltRectTile64ToTile64(&ctx, img, r.x, r.y, part, r.x, r.y, r.w, r.h, nullptr);
    }
};

}  // namespace

// Lifts the masked pixels into a copy, flips the copy and lays it back over the image. rect is
// given in mask coordinates, and the flip turns within the part of it that lies in both the mask
// and the image.
template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::FlipMaskedRect(const CImageTile<CImage8, 128>& mask, const TRect& rect,
                                                   int maskX, int maskY, bool horizontal)
{
    using Ops = TMaskedFlipOps<TImage>;
    // The area in image coordinates: the rectangle moved by the mask position, cut to the image and to
    // where the mask lies.
    const auto clampInt = [](int64_t v) { return int(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); };
    // The sums are made in 64 bits and clamped, so a far-off position cannot overflow int.
    TRect r(clampInt(int64_t(rect.x) + maskX), clampInt(int64_t(rect.y) + maskY), rect.w, rect.h);
    TRect placed(maskX, maskY, mask.Width(), mask.Height());
    if (!ClipRectToSize(Size(), r) || !ClipRectToSize(Size(), placed))
        return false;
    // Right and bottom ends are exclusive. With r over columns 60 to 100 and the mask over 50 to
    // 90, the area becomes 60 to 90.
    const int x0 = std::max(r.x, placed.x), x1 = std::min(r.Right(), placed.Right());
    const int y0 = std::max(r.y, placed.y), y1 = std::min(r.Bottom(), placed.Bottom());
    if (x0 >= x1 || y0 >= y1)
        return false;
    r.Set(x0, y0, x1 - x0, y1 - y0);

    // The copy holds the area's tiles; every other tile of it stays unused.
    CImageTile part;
    // Giving the copy the full image size lets it share pixel and tile coordinates with the image.
    if (!part.Resize(m_width, m_height))
        return false;
    const int c0 = r.x >> kShift, c1 = (r.x + r.w - 1) >> kShift;
    const int r0 = r.y >> kShift, r1 = (r.y + r.h - 1) >> kShift;
    // The copy is complete before the image is altered, so a failure up to here leaves the image
    // as it was.
    for (int row = r0; row <= r1; ++row)
        for (int col = c0; col <= c1; ++col)
            if (!part.CopyTile(col, row, *this))
                return false;

    // Back to mask coordinates. A mask at maskX = -20 whose area starts at image column 0 is read
    // from its column 20; the result is never negative, because the area starts no further left
    // than the mask.
    const int srcX = r.x - maskX, srcY = r.y - maskY;
    Ops::Mask(*this, Ops::kErase, mask, r, srcX, srcY);
    // The mask describes the pixels in their old place, so the copy has to be cut before it is
    // flipped.
    Ops::Mask(part, Ops::kKeep, mask, r, srcX, srcY);
    if (horizontal)
        part.MirrorRect(r.x, r.y, r.w, r.h, nullptr);
    else
        part.FlipRectVertical(r.x, r.y, r.w, r.h, nullptr);
    // Only r is merged: the copied edge tiles can still hold pixels outside it that no mask was
    // applied to.
    Ops::Merge(*this, part, r);
    return true;
}

// ---- The per-format names ----

#define KORU_FLIP_MEMBERS(Bits)                                                                                  \
    template <class TImage, int kTileSide>                                                                      \
    bool CImageTile<TImage, kTileSide>::MirrorRect##Bits(int x, int y, int w, int h, TProgressFunc progress)     \
    {                                                                                                           \
        return MirrorRect(x, y, w, h, progress);                                                                \
    }                                                                                                           \
    template <class TImage, int kTileSide>                                                                      \
    bool CImageTile<TImage, kTileSide>::FlipRectVertical##Bits(int x, int y, int w, int h,                       \
                                                               TProgressFunc progress)                          \
    {                                                                                                           \
        return FlipRectVertical(x, y, w, h, progress);                                                          \
    }                                                                                                           \
    template <class TImage, int kTileSide>                                                                      \
    bool CImageTile<TImage, kTileSide>::FlipMaskedRect##Bits(const CImageTile<CImage8, 128>& mask,               \
                                                             const TRect& rect, int maskX, int maskY,           \
                                                             bool horizontal)                                   \
    {                                                                                                           \
        return FlipMaskedRect(mask, rect, maskX, maskY, horizontal);                                            \
    }                                                                                                           \
    template bool CImageTile##Bits::MirrorRect(int, int, int, int, TProgressFunc);                              \
    template bool CImageTile##Bits::FlipRectVertical(int, int, int, int, TProgressFunc);                        \
    template bool CImageTile##Bits::FlipMaskedRect(const CImageTile8&, const TRect&, int, int, bool);           \
    template bool CImageTile##Bits::MirrorRect##Bits(int, int, int, int, TProgressFunc);                        \
    template bool CImageTile##Bits::FlipRectVertical##Bits(int, int, int, int, TProgressFunc);                  \
    template bool CImageTile##Bits::FlipMaskedRect##Bits(const CImageTile8&, const TRect&, int, int, bool);

// Each use defines the suffixed members and instantiates them together with the general ones, so
// it has to follow the template bodies above. The suffix is pasted into both the member and the
// CImageTile name.
KORU_FLIP_MEMBERS(1)
KORU_FLIP_MEMBERS(8)
KORU_FLIP_MEMBERS(32)
KORU_FLIP_MEMBERS(64)
#undef KORU_FLIP_MEMBERS

// Layer masks turn with the canvas.
template bool CImageTile16::MirrorRect(int, int, int, int, TProgressFunc);
// The 16-bit format gets the general names only, and no FlipMaskedRect, for which TMaskedFlipOps
// has no case.
template bool CImageTile16::FlipRectVertical(int, int, int, int, TProgressFunc);

}  // namespace koru
