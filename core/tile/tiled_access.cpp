// Row, pixel, extent and run access of the tiled images.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

#include "core/blend/blend_context.h"
#include "core/blend/blend_kernels.h"
#include "core/blend/blend_mode.h"
#include "core/blend/channel_math.h"
#include "core/image/bit_runs.h"
#include "core/span/fill_span.h"
#include "core/span/fill_span32.h"
#include "core/tile/tiled_image.h"
#include "core/util/parallel_for.h"

namespace koru {
namespace {

// Reads, writes, measures and draws on images held as a grid of square tiles, where an absent tile
// stands for one uniform value kept in a second table. Row calls copy tile-wide chunks between the
// tiles and a buffer laid out like the full image row, so a run is drawn by GetRow, a span fill on
// the buffer, then SetRow over the same range. Single-pixel writes put their arithmetic in a small
// op and pass it to WritePixel, which tries the op on the uniform value before creating a tile.
// Extent calls walk both tables, and the content scan also looks into the tiles. When a tile
// cannot be created, its part of a write is left undone.
template <class T>
constexpr bool kIsBits = std::is_same_v<T, CImage1>;

// Fills one tile-wide chunk of a row with a uniform value. For 1-bit images the elements are bytes
// of eight pixels, so the low bit of v is spread to 0x00 or 0xFF; storing v itself would set one
// pixel in eight.
template <class TImage, class Value>
inline void FillChunk(Value* dst, Value v)
{
    constexpr int n = TTileFormat<TImage>::kChunkElems;
    if constexpr (kIsBits<TImage>) {
        std::memset(dst, (v & 1) ? 0xFF : 0x00, n);
    } else {
        if (v == 0)
            std::memset(dst, 0, n * sizeof(Value));
        else
            std::fill_n(dst, n, v);
    }
}

// ORs the whole chunk together and tests once at the end, with no early exit. The words are loaded
// through memcpy because the pointer comes from a caller's buffer and need not be aligned for
// uint64_t.
template <size_t kBytes>
inline bool IsZeroChunk(const void* chunk)
{
    static_assert(kBytes % sizeof(uint64_t) == 0, "chunks are whole words");
    const auto* p = static_cast<const uint8_t*>(chunk);
    uint64_t any = 0;
    for (size_t i = 0; i < kBytes; i += sizeof(uint64_t)) {
        uint64_t w;
        std::memcpy(&w, p + i, sizeof w);
        any |= w;
    }
    return any == 0;
}

// ---- Single-pixel operations on a pixel value (a bit, 0 or 1, for 1-bit images) ----
// Apply gives the new pixel; Skips tells whether an unallocated tile reading u would keep its value.
// They are the plain images' single-pixel operations, computed on a value so that an unallocated
// tile can be tested without creating it.

template <class V>
struct TSetOp {
    V v;
    V Apply(V) const { return v; }
    bool Skips(V u) const { return Apply(u) == u; }
};

// Coverage acts as a threshold, since a bit cannot be partly blended: at 127 the pixel stays as it
// is, at 128 it takes the new bit, whether that sets or clears it. Below the threshold Skips is
// therefore true for either uniform value, and no tile is created.
struct TBlendBitOp {
    uint8_t bit;
    uint8_t coverage;
    uint8_t Apply(uint8_t p) const { return coverage >= 128 ? uint8_t(bit & 1) : p; }
    bool Skips(uint8_t u) const { return Apply(u) == u; }
};

struct TBlend8Op {
    uint8_t v;
    uint8_t o;
    uint8_t Apply(uint8_t p) const { return BlendPixelValue8(p, v, o); }
    bool Skips(uint8_t u) const { return Apply(u) == u; }
};

struct TBlend32Op {
    uint32_t v;
    uint8_t o;
    uint32_t Apply(uint32_t p) const { return BlendPixelPaint32(p, v, o); }
    bool Skips(uint32_t u) const { return Apply(u) == u; }
};

struct TBlend64Op {
    uint64_t v;
    uint16_t o;
    // p is a private copy, so the in-place blend changes neither a tile nor the uniform value.
    // Skips relies on this to try the blend without side effects.
    uint64_t Apply(uint64_t p) const
    {
        BlendPixelOver64(&p, &v, o);
        return p;
    }
    bool Skips(uint64_t u) const { return Apply(u) == u; }
};

// Lerping toward the uniform value itself creates nothing, as for every value-preserving write.
struct TLerp8Op {
    uint8_t v;
    uint8_t a;
    uint8_t Apply(uint8_t p) const
    {
        LerpPixel8(&p, &v, a);
        return p;
    }
    // The v == u test comes first, so the answer for an equal value does not depend on how the
    // lerp rounds. The second test catches weights too small to move the value, such as an alpha
    // whose effect rounds away.
    bool Skips(uint8_t u) const { return v == u || Apply(u) == u; }
};

struct TLerp16Op {
    uint16_t v;
    uint16_t a;
    uint16_t Apply(uint16_t p) const
    {
        LerpPixel16(&p, &v, a);
        return p;
    }
    bool Skips(uint16_t u) const { return v == u || Apply(u) == u; }
};

// Painting the uniform colour itself creates nothing.
template <class V, class O>
struct TBlendLockedOp {
    V v;
    O o;
    V Apply(V p) const
    {
        // The pixel size picks the kernel: four bytes for 32-bit pixels, otherwise the 64-bit
        // form. BlendPixelAlphaLocked is what pairs each size with its opacity type.
        if constexpr (sizeof(V) == 4)
            BlendPixelAlphaLocked32(&p, &v, o);
        else
            BlendPixelAlphaLocked64(&p, &v, o);
        return p;
    }
    bool Skips(V u) const { return v == u || Apply(u) == u; }
};

struct TMax16Op {
    uint16_t v;
    uint16_t Apply(uint16_t p) const { return v >= p ? v : p; }
    bool Skips(uint16_t u) const { return Apply(u) == u; }
};

// False, but dependent on a template argument, so a static_assert in the last branch of an if
// constexpr fires when a format without that operation is instantiated, not when the template is
// merely parsed.
template <class>
constexpr bool kNoSuchOp = false;

// ---- Constant-value runs per format ----
template <class TImage>
struct TRunOps;

// There is no FillAA here because DrawHLineAA handles 1-bit images in a branch of its own, through
// FillBitRun.
template <>
struct TRunOps<CImage1> {
    using Ctx = TBlendContextBits;
    static Ctx Make(int op, uint8_t v, int opacity)
    {
        Ctx c;
        c.Init(op);
        c.colour = v;
        c.opacity = uint8_t(opacity);
        return c;
    }
    static void Fill(const Ctx* c, uint8_t* row, int x, int n) { FillSpanBits(c, row, x, n); }
};

template <>
struct TRunOps<CImage8> {
    using Ctx = TBlendContext8;
    static Ctx Make(int op, uint8_t v, int opacity)
    {
        Ctx c = InitBlendParams8(op);
        c.colour = v;
        c.opacity = uint8_t(opacity);
        return c;
    }
    static void Fill(const Ctx* c, uint8_t* row, int x, int n) { FillSpan8(c, row, x, n); }
    static void FillAA(const Ctx* c, uint8_t* row, int w, double x0, double x1) { FillSpanAA8(c, row, w, x0, x1); }
};

// Shared body for the formats whose context has Init, Pixel and Opacity. The fill functions are
// template arguments, so a format is bound to its own pair at compile time. Opacity is converted
// to the context's own type without a clamp, so it must already be in that type's range.
template <class TCtx, void (*kFill)(const TCtx*, typename TCtx::Pixel*, int, int),
          void (*kFillAA)(const TCtx*, typename TCtx::Pixel*, int, double, double)>
struct TRunOpsOf {
    using Ctx = TCtx;
    static Ctx Make(int op, typename Ctx::Pixel v, int opacity)
    {
        Ctx c;
        c.Init(op);
        c.colour = v;
        c.opacity = typename Ctx::Opacity(opacity);
        return c;
    }
    static void Fill(const Ctx* c, typename Ctx::Pixel* row, int x, int n) { kFill(c, row, x, n); }
    static void FillAA(const Ctx* c, typename Ctx::Pixel* row, int w, double x0, double x1)
    {
        kFillAA(c, row, w, x0, x1);
    }
};

template <>
struct TRunOps<CImage16> : TRunOpsOf<TBlendContext16, FillSpan16, FillSpanAA16> {};
template <>
struct TRunOps<CImage32> : TRunOpsOf<TBlendContext32, FillSpan32, FillSpanAA32> {};
template <>
struct TRunOps<CImage64> : TRunOpsOf<TBlendContext64, FillSpan64, FillSpanAA64> {};

// Far-off run ends are brought this close before they become integers; every image is narrower.
constexpr double kFarEnd = 4.0e9;

}  // namespace

// ---- Rows ----

template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::RowChunks(int x, int y, int w, int& first, int& last) const
{
    if (unsigned(y) >= unsigned(m_height))
        return false;
    // The sums are done in 64 bits so that a large x plus a large w cannot overflow int before the
    // cut to the image width.
    int64_t x0 = x, n = w;
    if (x0 < 0) {
        n += x0;
        if (n <= 0)
            return false;
        x0 = 0;
    }
    if (x0 + n >= m_width)
        n = m_width - x0;
    const int64_t lastCol = m_tilesX - 1;
    first = int(std::clamp<int64_t>(x0 / kSide, 0, lastCol));
    // The end used here is one past the run, so a run ending exactly on a tile border takes in the
    // next column too. If kSide were 256, x = 250 and w = 6 would give columns 0 and 1, because
    // 256 / 256 is 1. The clamp keeps a run that reaches the image's right edge on the last
    // column.
    last = int(std::clamp<int64_t>((x0 + n) / kSide, 0, lastCol));
    return true;
}

// Copies whole chunks, not just the w pixels asked for, and places each at its column's own
// offset. Pixel x thus sits at element x of the buffer (bit x for 1-bit images), whatever the
// run's start, and the buffer must have room for a chunk in each tile column up to the last one
// touched. Null means that nothing was written to it.
template <class TImage, int kTileSide>
typename CImageTile<TImage, kTileSide>::Value* CImageTile<TImage, kTileSide>::GetRow(Value* buffer, int x, int y,
                                                                                    int w) const
{
    int first, last;
    if (!buffer || !RowChunks(x, y, w, first, last))
        return nullptr;
    const ptrdiff_t base = ptrdiff_t(y >> kShift) * m_tilesX;
    const size_t offset = size_t(y & (kSide - 1)) * kChunkBytes;
    for (int i = first; i <= last; ++i) {
        Value* dst = buffer + ptrdiff_t(i) * kChunkElems;
        if (const TImage* tile = TileTable()[base + i])
            std::memcpy(dst, tile->Pixels() + offset, kChunkBytes);
        else
            FillChunk<TImage>(dst, UniformTable()[base + i]);
    }
    return buffer;
}

// Stores whole chunks, so the buffer must hold valid pixels out to the tile borders around the
// run, not just inside it. Callers get that by filling the buffer with GetRow over the same x, y
// and w first; otherwise stale buffer contents would overwrite the neighbouring pixels. True means
// that at least one chunk was stored, not that the whole run was.
template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::SetRow(const Value* buffer, int x, int y, int w)
{
    int first, last;
    if (!buffer || !RowChunks(x, y, w, first, last))
        return false;
    const ptrdiff_t base = ptrdiff_t(y >> kShift) * m_tilesX;
    const size_t offset = size_t(y & (kSide - 1)) * kChunkBytes;
    bool wrote = false;
    for (int i = first; i <= last; ++i) {
        const Value* src = buffer + ptrdiff_t(i) * kChunkElems;
        TImage* tile = TileTable()[base + i];
        if (!tile) {
            // Zeros over a tile that reads 0 change nothing.
            if (Format::Reads(UniformTable()[base + i]) == 0 && IsZeroChunk<kChunkBytes>(src))
                continue;
            tile = CreateTile(base + i, true);
            // A tile that cannot be created loses its own chunk; the loop goes on, so the other
            // columns of the run are still stored.
            if (!tile)
                continue;
        }
        std::memcpy(tile->Pixels() + offset, src, kChunkBytes);
        wrote = true;
    }
    return wrote;
}

// Answers by whole tiles: true can come from a tile that the run touches but whose content lies
// outside the run or on another row. As in RowChunks, a run ending on a tile border also tests the
// next tile. Use it to pass over empty stretches, not to prove that a pixel is set.
template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::RowHasContent(int x, int y, int w) const
{
    if (x == 0 && w == m_width)
        return RowHasContentFull(y);
    if (unsigned(y) >= unsigned(m_height))
        return false;
    const int64_t first = std::max<int64_t>(0, x / kSide);
    const int64_t last = std::min<int64_t>((int64_t(x) + w) / kSide, m_tilesX - 1);
    const ptrdiff_t base = ptrdiff_t(y >> kShift) * m_tilesX;
    for (int64_t i = first; i <= last; ++i)
        if (!IsEmptyAt(base + i))
            return true;
    return false;
}

template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::RowHasContentFull(int y) const
{
    if (unsigned(y) >= unsigned(m_height))
        return false;
    const ptrdiff_t base = ptrdiff_t(y >> kShift) * m_tilesX;
    for (int i = 0; i < m_tilesX; ++i)
        if (!IsEmptyAt(base + i))
            return true;
    return false;
}

// ---- Pixels ----

template <class TImage, int kTileSide>
void CImageTile<TImage, kTileSide>::GetPixel(Value* out, int x, int y) const
{
    // As unsigned, a negative coordinate becomes a very large one, so a single comparison rejects
    // both sides. Positions outside the image read as 0.
    if (unsigned(x) >= unsigned(m_width) || unsigned(y) >= unsigned(m_height)) {
        *out = 0;
        return;
    }
    const ptrdiff_t i = Index(x >> kShift, y >> kShift);
    const TImage* tile = TileTable()[i];
    if (!tile) {
        *out = Format::Reads(UniformTable()[i]);
        return;
    }
    const int c = x & (kSide - 1);
    const uint8_t* row = tile->Pixels() + size_t(y & (kSide - 1)) * kChunkBytes;
    // Bits are stored lowest first: column 13 of a tile is bit 5 of byte 1. WritePixel and the
    // content scan use the same order.
    if constexpr (kIsBits<TImage>)
        *out = Value((row[c >> 3] >> (c & 7)) & 1);
    else
        *out = reinterpret_cast<const Value*>(row)[c];
}

// Common path of the single-pixel writes. The op is tried on the uniform value before CreateTile,
// so a write that would change nothing, such as setting 0 where an absent tile reads 0, costs no
// memory. Positions outside the image are ignored, and a failed tile creation drops the write
// without telling the caller.
template <class TImage, int kTileSide>
template <class TOp>
void CImageTile<TImage, kTileSide>::WritePixel(int x, int y, const TOp& op)
{
    if (unsigned(x) >= unsigned(m_width) || unsigned(y) >= unsigned(m_height))
        return;
    const ptrdiff_t i = Index(x >> kShift, y >> kShift);
    TImage* tile = TileTable()[i];
    if (!tile) {
        if (op.Skips(Format::Reads(UniformTable()[i])))
            return;
        tile = CreateTile(i, true);
        if (!tile)
            return;
    }
    const int c = x & (kSide - 1);
    uint8_t* row = tile->Pixels() + size_t(y & (kSide - 1)) * kChunkBytes;
    if constexpr (kIsBits<TImage>) {
        uint8_t& b = row[c >> 3];
        const uint8_t mask = uint8_t(1u << (c & 7));
        const uint8_t bit = op.Apply((b & mask) ? 1 : 0);
        b = bit ? uint8_t(b | mask) : uint8_t(b & ~mask);
    } else {
        Value& p = reinterpret_cast<Value*>(row)[c];
        p = op.Apply(p);
    }
}

template <class TImage, int kTileSide>
void CImageTile<TImage, kTileSide>::SetPixel(int x, int y, Value value)
{
    // The mask must come before the op is built, because Skips compares the value with a uniform
    // bit of 0 or 1. Unmasked, a 3 over a tile reading 1 would look like a change and create a
    // tile for nothing.
    if constexpr (kIsBits<TImage>)
        WritePixel(x, y, TSetOp<Value>{Value(value & 1)});
    else
        WritePixel(x, y, TSetOp<Value>{value});
}

// The opacity is narrowed by a cast, not clamped, so it must be within 0..255, or 0..65535 for
// 64-bit images; 256 on a 32-bit image would wrap to 0 and paint nothing at full strength.
// BlendPixelAlphaLocked clamps instead.
template <class TImage, int kTileSide>
void CImageTile<TImage, kTileSide>::BlendPixel(int x, int y, Value value, int opacity)
{
    if constexpr (kIsBits<TImage>)
        WritePixel(x, y, TBlendBitOp{value, uint8_t(opacity)});
    else if constexpr (std::is_same_v<TImage, CImage8>)
        WritePixel(x, y, TBlend8Op{value, uint8_t(opacity)});
    else if constexpr (std::is_same_v<TImage, CImage32>)
        WritePixel(x, y, TBlend32Op{value, uint8_t(opacity)});
    else if constexpr (std::is_same_v<TImage, CImage64>)
        WritePixel(x, y, TBlend64Op{value, uint16_t(opacity)});
    else
        static_assert(kNoSuchOp<TImage>, "no single-pixel blend for this format");
}

// The weight follows the format's depth: 0..255 for 8-bit images, 0..65535 for 16-bit ones. It is
// cast without a clamp, so larger values wrap.
template <class TImage, int kTileSide>
void CImageTile<TImage, kTileSide>::LerpPixel(int x, int y, Value value, int alpha)
{
    if constexpr (std::is_same_v<TImage, CImage8>)
        WritePixel(x, y, TLerp8Op{value, uint8_t(alpha)});
    else if constexpr (std::is_same_v<TImage, CImage16>)
        WritePixel(x, y, TLerp16Op{value, uint16_t(alpha)});
    else
        static_assert(kNoSuchOp<TImage>, "no lerp for this format");
}

template <class TImage, int kTileSide>
void CImageTile<TImage, kTileSide>::MaxPixel(int x, int y, Value value)
{
    static_assert(std::is_same_v<TImage, CImage16>, "MaxPixel is for 16-bit images");
    WritePixel(x, y, TMax16Op{value});
}

template <class TImage, int kTileSide>
void CImageTile<TImage, kTileSide>::BlendPixelAlphaLocked(int x, int y, Value colour, int opacity)
{
    if constexpr (std::is_same_v<TImage, CImage32>)
        WritePixel(x, y, TBlendLockedOp<uint32_t, uint8_t>{colour, uint8_t(std::clamp(opacity, 0, 255))});
    else if constexpr (std::is_same_v<TImage, CImage64>)
        WritePixel(x, y, TBlendLockedOp<uint64_t, uint16_t>{colour, uint16_t(std::clamp(opacity, 0, 0xFFFF))});
    else
        static_assert(kNoSuchOp<TImage>, "BlendPixelAlphaLocked is for 32- and 64-bit images");
}

// ---- Extent ----

template <class TImage, int kTileSide>
TRect CImageTile<TImage, kTileSide>::GetUsedRect() const
{
    int c0 = INT_MAX, c1 = -1, r0 = INT_MAX, r1 = -1;
    for (int row = 0; row < m_tilesY; ++row)
        for (int col = 0; col < m_tilesX; ++col) {
            const ptrdiff_t i = Index(col, row);
            if (!TileTable()[i] && UniformTable()[i] == 0)
                continue;
            c0 = std::min(c0, col);
            c1 = std::max(c1, col);
            r0 = std::min(r0, row);
            r1 = std::max(r1, row);
        }
    if (c1 < 0)
        return TRect();
    const int64_t x0 = int64_t(c0) * kSide, y0 = int64_t(r0) * kSide;
    // The last column and row of tiles may stick out past the image, so the far edges are cut to
    // its size. With a side of 256 and a width of 600, used columns 1 to 2 give x from 256 to
    // min(768, 600), a width of 344.
    const int64_t x1 = std::min<int64_t>((int64_t(c1) + 1) * kSide, m_width);
    const int64_t y1 = std::min<int64_t>((int64_t(r1) + 1) * kSide, m_height);
    return TRect(int(x0), int(y0), int(x1 - x0), int(y1 - y0));
}

namespace {

// The bounds of content found so far, inclusive; empty while maxX < 0.
struct TContentBox {
    // The starting values make the first Unite take its arguments unchanged, and they make the
    // test for a tile already inside the box fail while nothing has been found.
    int64_t minX = INT64_MAX, minY = INT64_MAX, maxX = -1, maxY = -1;

    void Unite(int64_t x0, int64_t y0, int64_t x1, int64_t y1)
    {
        minX = std::min(minX, x0);
        minY = std::min(minY, y0);
        maxX = std::max(maxX, x1);
        maxY = std::max(maxY, y1);
    }
};

// Images of at least this many tiles have their tile rows scanned over the parallel-for.
constexpr int64_t kParallelContentTiles = 64;

}  // namespace

// Exact bounds of the nonzero pixels, unlike the tile-sized answer of GetUsedRect. Each tile is
// searched inward from its top and bottom rows, and tiles that cannot widen the box are passed
// over. The tables and pixels are read without a lock here, so the image must not be written
// during the call.
template <class TImage, int kTileSide>
TRect CImageTile<TImage, kTileSide>::GetContentRect() const
{
    // Tiles [col0, col1) of tile rows [row0, row1) into box.
    const auto scanTiles = [this](int col0, int col1, int row0, int row1, TContentBox& box) {
        int64_t& minX = box.minX;
        int64_t& minY = box.minY;
        int64_t& maxX = box.maxX;
        int64_t& maxY = box.maxY;
        const auto unite = [&box](int64_t x0, int64_t y0, int64_t x1, int64_t y1) { box.Unite(x0, y0, x1, y1); };
        for (int row = row0; row < row1; ++row)
            for (int col = col0; col < col1; ++col) {
                const ptrdiff_t i = Index(col, row);
                const int64_t ox = int64_t(col) * kSide, oy = int64_t(row) * kSide;
                // Width and height of the part of this tile that lies inside the image; smaller
                // than kSide only in the last column or row. Pixels stored beyond them must not
                // widen the result.
                const int cw = int(std::min<int64_t>(kSide, m_width - ox));
                const int ch = int(std::min<int64_t>(kSide, m_height - oy));
                const TImage* tile = TileTable()[i];
                if (!tile) {
                    // An absent tile with a nonzero uniform value is content throughout, so its
                    // whole visible part joins the box without a pixel scan.
                    if (UniformTable()[i] != 0)
                        unite(ox, oy, ox + cw - 1, oy + ch - 1);
                    continue;
                }
                // A tile within what is found already cannot widen it.
                if (ox >= minX && oy >= minY && ox + cw - 1 <= maxX && oy + ch - 1 <= maxY)
                    continue;
                // Only the part of the tile inside the image counts. Row r's first and last set pixels.
                const auto extent = [&](int r, int& first, int& lastX) {
                    const uint8_t* p = tile->Pixels() + size_t(r) * kChunkBytes;
                    first = -1;
                    lastX = -1;
                    if constexpr (kIsBits<TImage>) {
                        const int bytes = (cw + 7) >> 3;
                        // Clears the bits past the image edge in the last byte. For cw = 13 there
                        // are 2 bytes and the shift is 16 - 13 = 3, so the mask 0x1F keeps pixels
                        // 8 to 12.
                        const uint8_t tailMask = uint8_t(0xFFu >> ((bytes << 3) - cw));
                        for (int b = 0; b < bytes; ++b) {
                            const unsigned v = b == bytes - 1 ? unsigned(p[b] & tailMask) : p[b];
                            // Zero bytes must be passed over before the bit counts, which are
                            // undefined for 0. For a byte 0x28 at b = 1, the lowest set bit is 3
                            // and the highest is 31 - 26 = 5, giving pixels 11 and 13.
                            if (!v)
                                continue;
                            if (first < 0)
                                first = (b << 3) + __builtin_ctz(v);
                            lastX = (b << 3) + 31 - __builtin_clz(v);
                        }
                    } else {
                        const Value* v = reinterpret_cast<const Value*>(p);
                        // Zero runs eight bytes at a time from either end.
                        constexpr int kPer = int(8 / sizeof(Value));
                        int a = 0;
                        for (uint64_t word = 0; a + kPer <= cw; a += kPer) {
                            std::memcpy(&word, v + a, 8);
                            if (word)
                                break;
                        }
                        // Finishes one pixel at a time: either inside the word that stopped the
                        // loop above, or over the last pixels that do not fill a word. Reaching cw
                        // means that the row is blank and first stays -1.
                        while (a < cw && v[a] == 0)
                            ++a;
                        if (a < cw) {
                            int b = cw;  // one past the last pixel not yet known to be 0
                            // The bound keeps each word wholly to the right of a, the first
                            // nonzero pixel.
                            for (uint64_t word = 0; b - kPer > a; b -= kPer) {
                                std::memcpy(&word, v + b - kPer, 8);
                                if (word)
                                    break;
                            }
                            --b;
                            // Needs no bounds test: v[a] is known to be nonzero and b never starts
                            // below a, so the walk stops there at the latest.
                            while (v[b] == 0)
                                --b;
                            first = a;
                            lastX = b;
                        }
                    }
                    return first >= 0;
                };
                // The first row with content from the top, the last from the bottom, then the rows between
                // until the sides reach the tile's edges.
                int top = 0, first = -1, lastX = -1;
                while (top < ch && !extent(top, first, lastX))
                    ++top;
                // A tile can be allocated and still hold only zeros in its visible part; it then
                // adds nothing to the box.
                if (top == ch)
                    continue;
                // The sides of the top row are saved here because the calls to extent below
                // overwrite first and lastX.
                int left = first, right = lastX, bottom = ch - 1;
                while (bottom > top && !extent(bottom, first, lastX))
                    --bottom;
                // If bottom has come down to top, the tile has one row of content, and first and
                // lastX may hold -1 from the blank row tried last. Merging them would pull left to
                // -1.
                if (bottom > top) {
                    left = std::min(left, first);
                    right = std::max(right, lastX);
                }
                for (int r = top + 1; r < bottom && (left > 0 || right < cw - 1); ++r)
                    if (extent(r, first, lastX)) {
                        left = std::min(left, first);
                        right = std::max(right, lastX);
                    }
                unite(ox + left, oy + top, ox + right, oy + bottom);
            }
    };
    TContentBox box;
    // More than two tiles each way are needed so that the four edges are distinct and an inner
    // block remains between them.
    if (int64_t(m_tilesX) * m_tilesY >= kParallelContentTiles && m_tilesX > 2 && m_tilesY > 2 &&
        IsMultiThreadEnabled()) {
        // The union does not depend on the order. The edge tiles go first, one job each: content that
        // reaches the image's edges makes their box the whole answer, and the inner rows, one job per tile
        // row starting from that box, then skip every tile inside it.
        struct TScanJob {
            const decltype(scanTiles)* scan;
            int col0, col1, row0, row1;
            TContentBox box;
            void Run() { (*scan)(col0, col1, row0, row1, box); }
        };
        const int lastCol = m_tilesX - 1, lastRow = m_tilesY - 1;
        std::vector<TScanJob> edges;
        edges.reserve(size_t(2 * (m_tilesX + m_tilesY)));
        for (int col = 0; col < m_tilesX; ++col) {
            edges.push_back(TScanJob{&scanTiles, col, col + 1, 0, 1, TContentBox()});
            edges.push_back(TScanJob{&scanTiles, col, col + 1, lastRow, m_tilesY, TContentBox()});
        }
        // Starts at row 1 and stops before the last row because the loop above has already taken
        // the corners. A grid of 10 by 8 tiles gives 20 jobs there and 12 here.
        for (int row = 1; row < lastRow; ++row) {
            edges.push_back(TScanJob{&scanTiles, 0, 1, row, row + 1, TContentBox()});
            edges.push_back(TScanJob{&scanTiles, lastCol, m_tilesX, row, row + 1, TContentBox()});
        }
        RunJobsClaimed(edges, 2, 2);
        for (const TScanJob& job : edges)
            if (job.box.maxX >= 0)
                box.Unite(job.box.minX, job.box.minY, job.box.maxX, job.box.maxY);
        std::vector<TScanJob> rows;
        rows.reserve(size_t(m_tilesY));
        // Must follow the merge of the edge boxes, as each job starts with a copy of the result so
        // far and uses it to pass over tiles. For 10 by 8 tiles this makes 6 jobs, each covering
        // columns 1 to 8.
        for (int row = 1; row < lastRow; ++row)
            rows.push_back(TScanJob{&scanTiles, 1, lastCol, row, row + 1, box});
        RunJobsClaimed(rows, 2, 1);
        for (const TScanJob& job : rows)
            if (job.box.maxX >= 0)
                box.Unite(job.box.minX, job.box.minY, job.box.maxX, job.box.maxY);
    } else {
        scanTiles(0, m_tilesX, 0, m_tilesY, box);
    }
    const int64_t minX = box.minX, minY = box.minY, maxX = box.maxX, maxY = box.maxY;
    if (maxX < 0)
        return TRect();
    // The box is inclusive at both ends, hence the + 1: content in a single pixel gives a width
    // and height of 1.
    return TRect(int(minX), int(minY), int(maxX - minX + 1), int(maxY - minY + 1));
}

// ---- Horizontal runs ----

template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::DrawHLine(int x0, int x1, int y, Value value, int opacity)
{
    if (unsigned(y) >= unsigned(m_height))
        return false;
    if (x1 < x0)
        std::swap(x0, x1);
    if (x1 < 0 || x0 >= m_width)
        return false;
    using Ops = TRunOps<TImage>;
    const typename Ops::Ctx ctx = Ops::Make(kOpNormal, value, opacity);
    const int x = std::max(0, x0);
    // For x0 = -5 and x1 = 3, x is 0 and n is 3 - 0 + 1 = 4.
    const int n = std::min(x1, m_width - 1) - x + 1;
    Value* buffer = RowBuffer();
    // The read must come before the fill: the blend needs the old pixels, and SetRow stores whole
    // chunks, including pixels outside the run.
    if (GetRow(buffer, x, y, n)) {
        Ops::Fill(&ctx, buffer, x, n);
        SetRow(buffer, x, y, n);
    }
    return true;
}

// Like DrawHLine, but with fractional ends. False is for a row outside the image or a NaN end; a
// run that covers no pixel of a valid row still returns true. NaN has to be turned away first
// because it would pass through the clamps and has no integer value.
template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::DrawHLineAA(double x0, double x1, int y, Value value, int opacity)
{
    if (unsigned(y) >= unsigned(m_height) || std::isnan(x0) || std::isnan(x1))
        return false;
    if (x0 > x1)
        std::swap(x0, x1);
    // The pixels the row operations move: from trunc(x0), trunc(x1 - x0 + 1) of them, cut to the row.
    const double a = std::clamp(x0, -kFarEnd, kFarEnd), b = std::clamp(x1, -kFarEnd, kFarEnd);
    const int64_t start = int64_t(std::trunc(a));
    // For x0 = 2.5 and x1 = 5.0, start is 2 and the length is trunc(3.5) = 3, so end is 5 and
    // pixels 2 to 4 are loaded.
    const int64_t end = start + int64_t(std::trunc(b - a + 1.0));
    const int64_t lo = std::max<int64_t>(start, 0), hi = std::min<int64_t>(end, m_width);
    if (hi <= lo)
        return true;
    const int x = int(lo), n = int(hi - lo);
    Value* buffer = RowBuffer();
    if (!GetRow(buffer, x, y, n))
        return true;
    if constexpr (kIsBits<TImage>) {
        // Tests the ends again because trunc rounds toward 0: a run from -0.5 to -0.2 gets start 0
        // and length trunc(1.3) = 1, and so passes the check above although it lies left of the
        // image.
        if (!(x1 < 0.0 || x0 >= double(m_width))) {
            const double from = std::max(x0, 0.0), to = std::min(x1, double(m_width - 1));
            // 1-bit images have no partial coverage, so the run becomes whole bits and the opacity
            // is not used. From 2.5 to 5.0 it covers 3 bits starting at bit 2.
            FillBitRun(buffer, int(from), int(to - from + 1.0), value & 1, kBitRunSet);
        }
    } else {
        using Ops = TRunOps<TImage>;
        const typename Ops::Ctx ctx = Ops::Make(0, value, opacity);
        // The fill gets the original ends, not the cut ones, so the fractions at the ends are
        // kept. It may use the full row width because the buffer is addressed by image column.
        Ops::FillAA(&ctx, buffer, m_width, x0, x1);
    }
    SetRow(buffer, x, y, n);
    return true;
}

// ---- Instances ----

#define KORU_TILED_ACCESS(TTiled)                                                                 \
    template TTiled::Value* TTiled::GetRow(TTiled::Value*, int, int, int) const;                \
    template bool TTiled::SetRow(const TTiled::Value*, int, int, int);                          \
    template bool TTiled::RowChunks(int, int, int, int&, int&) const;                           \
    template bool TTiled::RowHasContent(int, int, int) const;                                   \
    template bool TTiled::RowHasContentFull(int) const;                                         \
    template void TTiled::GetPixel(TTiled::Value*, int, int) const;                             \
    template void TTiled::SetPixel(int, int, TTiled::Value);                                    \
    template TRect TTiled::GetUsedRect() const;                                                 \
    template TRect TTiled::GetContentRect() const;                                              \
    template bool TTiled::DrawHLine(int, int, int, TTiled::Value, int);                         \
    template bool TTiled::DrawHLineAA(double, double, int, TTiled::Value, int);

// The templates are defined in this source file, so other files can link only to what is
// instantiated here. The macro covers the members that work for each of the five formats. The
// pixel operations after it are listed one by one, because asking for a missing pairing, such as
// BlendPixel on CImageTile16, would trip its static_assert.
KORU_TILED_ACCESS(CImageTile1)
KORU_TILED_ACCESS(CImageTile8)
KORU_TILED_ACCESS(CImageTile16)
KORU_TILED_ACCESS(CImageTile32)
KORU_TILED_ACCESS(CImageTile64)

template void CImageTile1::BlendPixel(int, int, uint8_t, int);
template void CImageTile8::BlendPixel(int, int, uint8_t, int);
template void CImageTile32::BlendPixel(int, int, uint32_t, int);
template void CImageTile64::BlendPixel(int, int, uint64_t, int);
template void CImageTile8::LerpPixel(int, int, uint8_t, int);
template void CImageTile16::LerpPixel(int, int, uint16_t, int);
template void CImageTile16::MaxPixel(int, int, uint16_t);
template void CImageTile32::BlendPixelAlphaLocked(int, int, uint32_t, int);
template void CImageTile64::BlendPixelAlphaLocked(int, int, uint64_t, int);

#undef KORU_TILED_ACCESS

}  // namespace koru
