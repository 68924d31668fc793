/*
 * Checks the operations that work on whole layers: masked blits and copies between tiled and plain
 * images, the exchange of tiles between two images, and the tone and warp jobs that run one tile
 * at a time on a thread pool. Fixtures come from a fixed hash, so every run sees the same pixels,
 * and their tiles mix empty, uniform, patterned and zero-filled ones. Most tests compute the
 * expected pixels with a plain per-pixel model and compare the whole image, so a stray write shows
 * up too. The job tests also compare the pool's result with the same tasks run one by one, byte
 * for byte.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "core/blend/blend_mode.h"
#include "core/image/rect_ops.h"
#include "core/span/span16.h"
#include "core/span/span_bits.h"
#include "core/tile/tiled_blit.h"
#include "core/tile/tiled_layer.h"
#include "core/util/parallel_for.h"

using namespace koru;

namespace {

// ---- Images of every kind through one set of helpers ----

template <class I>
struct TPix {
    using T = typename I::Pixel;
};
// A bit has no addressable type of its own, so the helpers carry a 1-bit pixel in a whole byte
// that is 0 or 1.
template <>
struct TPix<CImage1> {
    using T = uint8_t;
};
template <class TI>
struct TPix<CImageTile<TI, 128>> {
    using T = typename CImageTile<TI, 128>::Value;
};
template <class I>
using Pix = typename TPix<I>::T;

template <class I>
constexpr bool kTiled = false;
template <class TI>
constexpr bool kTiled<CImageTile<TI, 128>> = true;
template <class I>
constexpr bool kTiledLayerBits = std::is_same_v<I, CImage1> || std::is_same_v<I, CImageTile1>;

template <class I>
Pix<I> TiledLayerGet(const I& img, int x, int y)
{
    Pix<I> v;
    img.GetPixel(&v, x, y);
    return v;
}

// One step of the SplitMix64 generator. Inputs that differ in a single bit, such as neighbouring
// pixels, give unrelated results, and the same input gives the same value in every run.
uint64_t TiledLayerMix(uint64_t v)
{
    v += 0x9E3779B97F4A7C15ull;
    v = (v ^ (v >> 30)) * 0xBF58476D1CE4E5B9ull;
    v = (v ^ (v >> 27)) * 0x94D049BB133111EBull;
    return v ^ (v >> 31);
}

// A value of the format from a hash: a zero in about four; colours are 0 or have a non-zero alpha.
template <class I>
Pix<I> TiledLayerSample(uint64_t h, bool nonZero = false)
{
    using T = Pix<I>;
    // Bits ignore the one-in-four rule below. They take bit 17 of the hash, so about half of them
    // are set.
    if constexpr (kTiledLayerBits<I>)
        return nonZero ? 1 : T((h >> 17) & 1);
    if (!nonZero && (h & 3) == 0)
        return 0;
    T v = T(h >> 5);
    // A colour whose alpha came out as 0 is made fully opaque. Otherwise it could be non-zero as a
    // number and still be transparent, which blends and Optimize treat differently from a visible
    // colour.
    if constexpr (sizeof(T) == 4) {
        if ((v >> 24) == 0)
            v |= 0xFF000000u;
    } else if constexpr (sizeof(T) == 8) {
        if ((v >> 48) == 0)
            v |= 0xFFFF000000000000ull;
    }
    // The shift and the cast can still leave 0, for example in an 8-bit format when bits 5 to 12
    // of the hash are 0. Returning 1 then keeps the promise of nonZero.
    return v ? v : T(1);
}

// Tiled: tiles in turn empty, uniform with a non-zero value, patterned and allocated with zeros.
// Plain: patterned everywhere.
template <class I>
void MakeImage(I& img, int w, int h, uint64_t seed)
{
    // The ASSERT macros need a function that returns void, and a failure leaves only this helper.
    // The calling test goes on with whatever the image holds.
    ASSERT_TRUE(img.Resize(w, h));
    if constexpr (kTiled<I>) {
        for (int r = 0; r < img.TilesY(); ++r)
            for (int c = 0; c < img.TilesX(); ++c) {
                // The seed shifts the sequence of kinds. With seed 1 on a 3 x 2 grid, row 0 is
                // uniform, patterned, zeros and row 1 is zeros, empty, uniform. Images made with
                // different seeds therefore put different kinds at the same position.
                switch ((c + 2 * r + seed) % 4) {
                case 0:
                    break;
                case 1:
                    img.SetTileValue(c, r, TiledLayerSample<I>(TiledLayerMix(seed * 131 + c * 7 + r), true));
                    break;
                case 2:
                    ASSERT_NE(img.TileAlloc(c, r), nullptr);
                    // The pattern stops at the image edge. The pixels of the tile beyond it keep
                    // the 0 they got when the tile was created.
                    for (int y = r * 128; y < std::min(h, r * 128 + 128); ++y)
                        for (int x = c * 128; x < std::min(w, c * 128 + 128); ++x)
                            img.SetPixel(x, y, TiledLayerSample<I>(TiledLayerMix(seed ^ (uint64_t(y) << 20) ^ uint64_t(x))));
                    break;
                default:
                    ASSERT_NE(img.TileAlloc(c, r), nullptr);
                    break;
                }
            }
    } else {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                img.SetPixel(x, y, TiledLayerSample<I>(TiledLayerMix(seed ^ (uint64_t(y) << 20) ^ uint64_t(x))));
    }
}

// Every pixel of an image, row by row.
template <class I>
std::vector<uint64_t> TiledLayerPixels(const I& img)
{
    // All formats are widened to 64 bits, so images of any kind can be compared and updated
    // through one type.
    std::vector<uint64_t> out;
    out.reserve(size_t(img.Width()) * img.Height());
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x)
            out.push_back(TiledLayerGet(img, x, y));
    return out;
}

// Every byte of every tile (uniform tiles as 0), for comparing whole tiles including their pixels past the
// image edge.
template <class TI>
std::vector<uint8_t> TileBytes(const CImageTile<TI, 128>& img)
{
    using TTiled = CImageTile<TI, 128>;
    std::vector<uint8_t> out;
    for (int i = 0; i < img.TileCount(); ++i) {
        const TI* tile = img.Tiles()[i];
        const size_t at = out.size();
        // resize fills the new bytes with 0, which is what an unallocated tile contributes. Its
        // uniform value does not appear here, so a test that cares about that value has to check
        // it separately.
        out.resize(at + TTiled::kTileBytes);
        if (tile)
            std::memcpy(out.data() + at, tile->Pixels(), TTiled::kTileBytes);
    }
    return out;
}

// A 16-bit mask with the fixture's tile kinds, whose uniform tiles are 0x8000 and 0xFFFF.
void TiledLayerMakeMask(CImageTile16& mask, int w, int h)
{
    // With seed 5 the tiles (0, 0) and (2, 1) are the uniform ones, so the two calls below replace
    // sampled values and do not discard a pattern.
    MakeImage(mask, w, h, 5);
    mask.SetTileValue(0, 0, 0x8000);
    mask.SetTileValue(2, 1, 0xFFFF);
}

// How a mask acts on a source pixel: not at all, by scaling a 16-bit value down, or by clearing a
// bit.
enum TiledLayerEMask { kLayerNoMask, kLayerValue16, kLayerBit };

// Source value p lowered by one mask value m.
template <TiledLayerEMask kMask, class T>
T TiledLayerLower(T p, uint32_t m)
{
    if constexpr (kMask == kLayerValue16) {
        // Adding 1 and folding the high half back in divides p x m by 65535, rounding down,
        // without a division. For p = 0xFFFF and m = 0x8000 the quotient is 0x8000, which leaves
        // 0x7FFF. A full mask of 0xFFFF gives back p itself and so leaves exactly 0.
        const uint64_t t = uint64_t(p) * m + 1;
        return T(p - (((t >> 16) + t) >> 16));
    } else if constexpr (kMask == kLayerBit) {
        // A bit cannot be lowered by degrees, so the mask either clears it, from 0x8000 up, or
        // leaves it alone.
        return m >= 0x8000 ? T(0) : p;
    } else {
        return p;
    }
}

// ---- The new blits, each with its one-pixel span ----

#define LAYER_BLIT(Name, TSrc, TDst, TCtx, MaskKind, PixelExpr, BlitExpr)                                         \
    struct Name {                                                                                                  \
        using Src = TSrc;                                                                                          \
        using Dst = TDst;                                                                                          \
        using Ctx = TCtx;                                                                                          \
        static constexpr TiledLayerEMask kMask = MaskKind;                                                                   \
        static Pix<Dst> Pixel(const Ctx* c, Pix<Dst> d, Pix<Src> s) { return PixelExpr; }                          \
        static bool Blit(Ctx* ctx, Dst& dst, int dstX, int dstY, const Src& src, int srcX, int srcY, int w, int h, \
                         const TMaskList* masks)                                                                   \
        {                                                                                                          \
            (void)masks;                                                                                           \
            return BlitExpr;                                                                                       \
        }                                                                                                          \
    };

// The bit span works on packed bytes, so the two pixels are placed in bit 0 of separate bytes and
// the span runs over one bit. The final mask drops the other seven bits of the byte.
uint8_t BitsPixel(const TBlendContextBits* c, uint8_t d, uint8_t s)
{
    uint8_t db = d & 1, sb = s & 1;
    GetSpanFuncBitsToBits(c)(c, &db, 0, &sb, 0, 1);
    return db & 1;
}

// Expands to parameter names of Blit in the macro above, so it only means something inside a
// BlitExpr. A PixelExpr uses c, d and s, the parameters of Pixel.
#define ARGS ctx, dst, dstX, dstY, src, srcX, srcY, w, h
// The mask kind follows the source format and not the target: this pair writes bits, but its mask
// scales the 16-bit source before the span turns it into a bit.
LAYER_BLIT(PTile16ToTile1, CImageTile16, CImageTile1, TBlendContextBits, kLayerValue16,
           SpanPixelToBits(c, GetSpanFunc16ToBits(c), d, s), BltRectTile16ToTile1(ARGS, masks))
LAYER_BLIT(PTile16ToTile32, CImageTile16, CImageTile32, TBlendContext32, kLayerValue16,
           SpanPixel(c, GetSpanFunc16To32(c), d, s), BltRectTile16ToTile32(ARGS, masks))
LAYER_BLIT(PTile16ToTile64, CImageTile16, CImageTile64, TBlendContext64, kLayerValue16,
           SpanPixel(c, GetSpanFunc16To64(c), d, s), BltRectTile16ToTile64(ARGS, masks))
LAYER_BLIT(PTile16ToImage16, CImageTile16, CImage16, TBlendContext16, kLayerValue16,
           SpanPixel(c, GetSpanFunc16To16(c), d, s), BltRectTile16ToImage16(ARGS, masks))
LAYER_BLIT(PTile1ToImage1, CImageTile1, CImage1, TBlendContextBits, kLayerBit, BitsPixel(c, d, s),
           BltRectTile1ToImage1(ARGS, masks))
LAYER_BLIT(PImage16ToImage32, CImage16, CImage32, TBlendContext32, kLayerNoMask, SpanPixel(c, GetSpanFunc16To32(c), d, s),
           BltRectImage16ToImage32(ARGS))
#undef ARGS
#undef LAYER_BLIT

template <class P>
class LayerBlits : public testing::Test {};
using TLayerBlits = testing::Types<PTile16ToTile1, PTile16ToTile32, PTile16ToTile64, PTile16ToImage16,
                                   PTile1ToImage1, PImage16ToImage32>;
TYPED_TEST_SUITE(LayerBlits, TLayerBlits);

// ---- Tone and warp helpers ----

struct TToneLayer {
    int bias = 0;
};

// Threshold: bit set where value + bias >= param1; param2 != 0 flips the bits where (7x + y) mod 3 is 0.
void ThresholdRow(const void* layer, const uint8_t* values, uint8_t* bits, int count, int x, int y, int param1,
                  int param2)
{
    // The layer arrives as an untyped pointer, and the jobs pass it through unchanged. It has to
    // point to a TToneLayer whenever this function is the row conversion.
    const int bias = static_cast<const TToneLayer*>(layer)->bias;
    // The loop below only sets bits, so the row is cleared first. Pixel k is bit k & 7 of byte k
    // >> 3, lowest bit first: pixel 10 is bit 2 of byte 1.
    std::memset(bits, 0, size_t(count + 7) / 8);
    for (int k = 0; k < count; ++k) {
        bool on = values[k] + bias >= param1;
        // Using x + k and y makes the result depend on the image position. A job that passed
        // coordinates relative to its tile would then give wrong bits in the other tiles, as 128
        // is not a multiple of 3.
        if (param2 && (7 * (x + k) + y) % 3 == 0)
            on = !on;
        if (on)
            bits[k >> 3] = uint8_t(bits[k >> 3] | (1u << (k & 7)));
    }
}

// The same rule as ThresholdRow for a single pixel, kept apart from the bit packing so that it can
// serve as the expected result.
bool ThresholdBit(const TToneLayer& layer, uint8_t v, int x, int y, int param1, int param2)
{
    bool on = v + layer.bias >= param1;
    return (param2 && (7 * x + y) % 3 == 0) ? !on : on;
}

// A destination with every tile allocated and filled with value.
template <class TI>
void MakeAllocated(CImageTile<TI, 128>& img, int w, int h, typename CImageTile<TI, 128>::Value value)
{
    // The values are set before the tiles are created, because a new tile is filled with its
    // uniform value. In the other order SetTileValue would free the tiles again.
    ASSERT_TRUE(img.Resize(w, h));
    for (int r = 0; r < img.TilesY(); ++r)
        for (int c = 0; c < img.TilesX(); ++c)
            img.SetTileValue(c, r, value);
    img.AllocTilesInRect(0, 0, w, h);
}

std::vector<ToneTileJob> ToneJobs(const TToneLayer& layer, CImageTile1& dst, const CImageTile8& src, int param1,
                                  int param2)
{
    // Makes one job for each position of the source grid, so dst needs a grid of the same size.
    // The jobs hold plain pointers to the layer, the images and the source tiles, and all of these
    // must outlive the run.
    std::vector<ToneTileJob> jobs;
    for (int r = 0; r < src.TilesY(); ++r)
        for (int c = 0; c < src.TilesX(); ++c) {
            ToneTileJob job;
            job.layer = &layer;
            job.dst = &dst;
            // Null where the source tile is not allocated. The job then converts the uniform value
            // stored next to it.
            job.src = src.GetTile(c, r);
            job.value = src.UniformValue(c, r);
            job.col = c;
            job.row = r;
            job.param1 = param1;
            job.param2 = param2;
            job.convertRow = ThresholdRow;
            jobs.push_back(job);
        }
    return jobs;
}

// The jobs one after another on this thread.
template <class TJob>
void RunSerially(const std::vector<TJob>& jobs, TParallelTaskFunc task)
{
    // Runs the same task function as the pool, with a parameter block of its own for each job.
    // This gives a reference result in which no two tasks overlap. The const_cast is there because
    // the block holds a pointer that is not const.
    for (size_t i = 0; i < jobs.size(); ++i) {
        TParallelFuncParam p{0, 1, int32_t(2000000 + i), const_cast<TJob*>(&jobs[i])};
        task(&p);
    }
}

uint64_t Displacement(int32_t dx, int32_t dy)
{
    // dx goes into the low 32 bits and dy into the high 32. Each passes through uint32_t first, or
    // the sign bits of a negative dx would overwrite dy. With dx = -0x18000 and dy = 0x20000 the
    // result is 0x00020000FFFE8000.
    return uint64_t(uint32_t(dx)) | (uint64_t(uint32_t(dy)) << 32);
}

template <class TI>
std::vector<WarpTileJob<TI>> MakeWarpJobs(CImageTile<TI, 128>& dst, const CImageTile<TI, 128>& src,
                                      const std::vector<CImage64>* disp, int originX, int originY, int kind)
{
    std::vector<WarpTileJob<TI>> jobs;
    for (int r = 0; r < dst.TilesY(); ++r)
        for (int c = 0; c < dst.TilesX(); ++c) {
            WarpTileJob<TI> job;
            // There is one displacement image per tile, in row order, so the vector needs at least
            // as many entries as dst has tiles. Null means no displacement.
            job.displacement = disp ? &(*disp)[size_t(c + r * dst.TilesX())] : nullptr;
            job.col = c;
            job.row = r;
            job.originX = originX;
            job.originY = originY;
            job.kind = kind;
            job.source = &src;
            // The task writes straight into this tile. The target has to be allocated beforehand,
            // as by MakeAllocated, since a job whose tile is null does nothing.
            job.tile = dst.GetTile(c, r);
            jobs.push_back(job);
        }
    return jobs;
}

// Ties each format to its pool function and its task, so that the typed tests can run both. The
// general template has no body, so a format without warp functions fails to compile.
template <class TI>
struct TWarpRunner;
template <>
struct TWarpRunner<CImage1> {
    static void Run(const std::vector<WarpTileJob<CImage1>>& j) { RunWarpTileJobs1(j); }
    static constexpr TParallelTaskFunc kTask = WarpTileTask1;
};
template <>
struct TWarpRunner<CImage8> {
    static void Run(const std::vector<WarpTileJob<CImage8>>& j) { RunWarpTileJobs8(j); }
    static constexpr TParallelTaskFunc kTask = WarpTileTask8;
};
template <>
struct TWarpRunner<CImage32> {
    static void Run(const std::vector<WarpTileJob<CImage32>>& j) { RunWarpTileJobs32(j); }
    static constexpr TParallelTaskFunc kTask = WarpTileTask32;
};

template <class TI>
class WarpJobs : public testing::Test {};
using TWarpFormats = testing::Types<CImage1, CImage8, CImage32>;
TYPED_TEST_SUITE(WarpJobs, TWarpFormats);

template <class TI>
class SwapTiles : public testing::Test {};
using TAllFormats = testing::Types<CImage1, CImage8, CImage16, CImage32, CImage64>;
TYPED_TEST_SUITE(SwapTiles, TAllFormats);

}  // namespace

// ---- Blits ----

// Fixtures of 300 x 200 and 129 x 129 in both roles; rectangles inside, across tile edges, at negative
// offsets, past the edges and wholly outside; op 0 (never skips) and op 27 (skips rows of empty tiles) at
// partial opacity; with no mask list and with a three-entry one. Each pixel of the clipped area must be the
// pair's span of the masked source pixel; the rest and, for a refused blit, everything stays.
TYPED_TEST(LayerBlits, WritesTheSpanOfEveryClippedRow)
{
    using P = TypeParam;
    using Src = typename P::Src;
    using Dst = typename P::Dst;
    struct Area {
        int srcX, srcY, w, h, dstX, dstY;
    };
    // Traced for a 300 x 200 source and a 129 x 129 target: the offset (-37, -20) moves the source
    // start to (37, 20) and leaves 129 x 129 pixels. The source start (-50, -10) moves the target
    // start from (5, 7) to (55, 17) and leaves 74 x 112. The area at (130, 130) lies wholly
    // outside the source once that is the 129 x 129 image.
    const Area areas[] = {
        {0, 0, 1000, 1000, 0, 0},  {100, 90, 60, 50, 110, 70}, {0, 0, 300, 200, -37, -20}, {-50, -10, 200, 150, 5, 7},
        {127, 127, 3, 3, 127, 127}, {0, 0, 50, 50, -60, 0},    {0, 0, 50, 50, 0, 5000},    {130, 130, 100, 60, 0, 0},
    };
    struct Sizes {
        int sw, sh, dw, dh;
    };
    const Sizes sizes[] = {{300, 200, 129, 129}, {129, 129, 300, 200}};

    CImageTile16 mask;
    TiledLayerMakeMask(mask, 300, 200);
    // The entry in the middle has no mask and must be passed over without ending the list. The
    // offsets are added to source coordinates, so source pixel (sx, sy) reads the first mask at
    // (sx + 3, sy - 2).
    const TMaskList maskList = {{&mask, 3, -2}, {nullptr, 0, 0}, {&mask, -140, 30}};

    for (const Sizes& sz : sizes)
        for (const Area& a : areas)
            for (const int op : {int(kOpCopy), int(kOpNormal)})
                for (const TMaskList* masks : {static_cast<const TMaskList*>(nullptr), &maskList}) {
                    SCOPED_TRACE(testing::Message() << "size " << sz.sw << "x" << sz.sh << " area " << a.srcX << ","
                                                    << a.srcY << " " << a.w << "x" << a.h << " -> " << a.dstX << ","
                                                    << a.dstY << " op " << op << " masks " << (masks != nullptr));
                    Src src;
                    Dst dst;
                    MakeImage(src, sz.sw, sz.sh, 1);
                    MakeImage(dst, sz.dw, sz.dh, 2);
                    std::vector<uint64_t> expected = TiledLayerPixels(dst);

                    typename P::Ctx ctx;
                    ctx.Init(op);
                    ctx.opacity = typename P::Ctx::Opacity(ctx.kFullOpacity / 3 * 2);
                    ctx.slot = 3;
                    // Copied before the blit runs, because the blit records its dirty area in ctx.
                    // The model then works with the same operation and opacity that the blit
                    // started with.
                    const typename P::Ctx ref = ctx;

                    TBlitRect r;
                    const bool clipped =
                        ClipBlit(r, src.Size(), dst.Size(), a.srcX, a.srcY, a.w, a.h, a.dstX, a.dstY);
                    TRect dirty;
                    // r only holds a usable rectangle if ClipBlit succeeded, so the loop tests
                    // clipped first. For a refused blit the expected pixels and the dirty area
                    // stay as they were.
                    for (int i = 0; clipped && i < r.h; ++i) {
                        const int sy = r.srcY + i, y = r.dstY + i;
                        // Only tiled sources can tell that a row is empty. A row that is skipped
                        // changes no pixel and does not add to the dirty area either, so the model
                        // leaves it before both.
                        if constexpr (kTiled<Src>) {
                            if (OpSkipsEmptySource(op) && !src.RowHasContent(r.srcX, sy, r.w))
                                continue;
                        }
                        for (int k = 0; k < r.w; ++k) {
                            // The masks are applied to the source value in list order, before the
                            // span blends it. A mask value of 0 would leave the source unchanged,
                            // so it is passed over.
                            Pix<Src> s = TiledLayerGet(src, r.srcX + k, sy);
                            if (masks && P::kMask != kLayerNoMask)
                                for (const TMaskRef& e : *masks)
                                    if (e.mask)
                                        if (const uint32_t m = TiledLayerGet(*e.mask, r.srcX + k + e.offsetX, sy + e.offsetY))
                                            s = TiledLayerLower<P::kMask>(s, m);
                            uint64_t& d = expected[size_t(y) * sz.dw + r.dstX + k];
                            d = P::Pixel(&ref, Pix<Dst>(d), s);
                        }
                        // Each written row extends the dirty area from dstX to dstX + w + 1. The
                        // comparison below is exact, so a change to the extent that the blits
                        // report has to be made here as well.
                        dirty.UnionPoint(r.dstX, y);
                        dirty.UnionPoint(r.dstX + r.w + 1, y);
                    }

                    EXPECT_EQ(P::Blit(&ctx, dst, a.dstX, a.dstY, src, a.srcX, a.srcY, a.w, a.h, masks), clipped);
                    EXPECT_EQ(ctx.dirty, dirty);
                    ASSERT_EQ(TiledLayerPixels(dst), expected);
                }
}

// One mask entry after another lowers a 16-bit source by v - R16(v x m).
TEST(LayerBlitMasks, LowerSixteenBitSourcesInTurn)
{
    struct Case {
        uint16_t source;
        std::vector<uint16_t> masks;
        int offsetX;
        uint16_t expected;
    };
    // In the case with two masks of 0x8000 the first leaves 0x7FFF. Of that, 0x7FFF x 0x8000 /
    // 65535 = 0x3FFF is then taken away, which leaves 0x4000. With the offsets 1000 and -200 every
    // source pixel falls outside the mask, so nothing is taken away.
    const Case cases[] = {
        {0xFFFF, {0xFFFF}, 0, 0},          {0x1234, {0xFFFF}, 0, 0},          {1, {0xFFFF}, 0, 0},
        {0xFFFF, {0}, 0, 0xFFFF},          {0xFFFF, {0x8000}, 0, 0x7FFF},     {0xFFFF, {0x8000, 0x8000}, 0, 0x4000},
        {0xFFFF, {0xFFFF}, 1000, 0xFFFF},  {0xFFFF, {0xFFFF}, -200, 0xFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "source " << c.source << " masks " << c.masks.size() << " offset "
                                        << c.offsetX);
        CImageTile16 src;
        ASSERT_TRUE(src.Resize(64, 8));
        src.SetTileValue(0, 0, c.source);
        // The vector gets its full size at once. The list stores pointers to its elements, and
        // growing the vector later would leave them dangling.
        std::vector<CImageTile16> maskImages(c.masks.size());
        TMaskList list;
        for (size_t i = 0; i < c.masks.size(); ++i) {
            ASSERT_TRUE(maskImages[i].Resize(64, 8));
            maskImages[i].SetTileValue(0, 0, c.masks[i]);
            list.push_back({&maskImages[i], c.offsetX, 0});
        }
        CImage16 dst(64, 8);
        // A fill that none of the cases expects, so a pixel the blit fails to write cannot pass by
        // chance.
        dst.Fill(0x5555);
        TBlendContext16 ctx;
        ctx.Init(kOpCopy);
        ASSERT_TRUE(BltRectTile16ToImage16(&ctx, dst, 0, 0, src, 0, 0, 64, 8, &list));
        EXPECT_EQ(TiledLayerGet(dst, 0, 0), c.expected);
        EXPECT_EQ(TiledLayerGet(dst, 63, 7), c.expected);
    }
}

// A 1-bit source loses its bit where the mask is 0x8000 or more.
TEST(LayerBlitMasks, ClearBitsFromHalfStrength)
{
    struct Case {
        uint16_t mask;
        uint8_t expected;
    };
    for (const Case& c : {Case{0x7FFF, 1}, Case{0x8000, 0}, Case{0xFFFF, 0}, Case{0, 1}}) {
        CImageTile1 src;
        ASSERT_TRUE(src.Resize(40, 3));
        src.SetTileValue(0, 0, 1);
        CImageTile16 mask;
        ASSERT_TRUE(mask.Resize(40, 3));
        mask.SetTileValue(0, 0, c.mask);
        const TMaskList list = {{&mask, 0, 0}};
        CImage1 dst(40, 3);
        // Every target bit starts as the opposite of the expected one, so the test also fails if
        // the blit writes nothing.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 40; ++x)
                dst.SetPixel(x, y, uint8_t(1 - c.expected));
        TBlendContextBits ctx;
        ctx.Init(kOpCopy);
        ASSERT_TRUE(BltRectTile1ToImage1(&ctx, dst, 0, 0, src, 0, 0, 40, 3, &list));
        // The first and last pixel of the row and one inside it. 17 is not at a byte border, so
        // the packing within a byte is covered too.
        for (int x : {0, 17, 39})
            EXPECT_EQ(TiledLayerGet(dst, x, 1), c.expected) << "mask " << c.mask << " x " << x;
    }
}

// ---- Whole-image copies ----

// The whole source at an offset, clipped, by op 0 at full opacity: pixels as the masks leave them.
TEST(LayerCopies, CopyTheMaskedSourceAtTheOffset)
{
    CImageTile16 mask;
    TiledLayerMakeMask(mask, 300, 200);
    const TMaskList masks = {{&mask, 2, 1}};
    // Target pixel (dx, dy) takes source pixel (dx + 5, dy - 7). The first 7 rows have no source
    // and must keep their fill, while the target's right edge at dx = 128 reads source column 133,
    // in the second tile.
    const int x = -5, y = 7;

    CImageTile16 src16;
    MakeImage(src16, 300, 200, 3);
    CImage16 dst16(129, 129);
    dst16.Fill(0x1111);
    EXPECT_TRUE(CopyTile16ToImage16(dst16, x, y, src16, &masks));

    CImageTile1 src1;
    MakeImage(src1, 300, 200, 4);
    CImage1 dst1(129, 129);
    CImageTile64 src64;
    MakeImage(src64, 300, 200, 6);
    CImage64 dst64(129, 129);
    dst64.Fill(0x1111222233334444ull);
    EXPECT_TRUE(CopyTile1ToImage1(dst1, x, y, src1, &masks));
    EXPECT_TRUE(CopyTile64ToImage64(dst64, x, y, src64, &masks));

    for (int dy = 0; dy < 129; ++dy)
        for (int dx = 0; dx < 129; ++dx) {
            const int sx = dx - x, sy = dy - y;
            const uint32_t m = TiledLayerGet(mask, sx + 2, sy + 1);
            if (sy < 0) {
                ASSERT_EQ(TiledLayerGet(dst16, dx, dy), 0x1111);
                ASSERT_EQ(TiledLayerGet(dst64, dx, dy), 0x1111222233334444ull);
                continue;
            }
            ASSERT_EQ(TiledLayerGet(dst16, dx, dy), TiledLayerLower<kLayerValue16>(TiledLayerGet(src16, sx, sy), m)) << dx << "," << dy;
            ASSERT_EQ(TiledLayerGet(dst1, dx, dy), TiledLayerLower<kLayerBit>(TiledLayerGet(src1, sx, sy), m)) << dx << "," << dy;
            const uint64_t p = TiledLayerGet(src64, sx, sy);
            // For 64-bit colours the mask lowers only the alpha in the top 16 bits. The 48 colour
            // bits below it are copied as they are.
            const uint64_t alpha = TiledLayerLower<kLayerValue16>(uint16_t(p >> 48), m);
            ASSERT_EQ(TiledLayerGet(dst64, dx, dy), (p & 0xFFFFFFFFFFFFull) | (alpha << 48)) << dx << "," << dy;
        }
    // x = 200 is past the 129-pixel target, so nothing is left after clipping. The null list
    // stands for no masks.
    EXPECT_FALSE(CopyTile16ToImage16(dst16, 200, 0, src16, nullptr));
}

// 8-bit values become the alpha of black; what lies outside the source's place stays.
TEST(LayerCopies, EightBitValuesBecomeAlphaOfBlack)
{
    CImage8 src(4, 1);
    const uint8_t values[4] = {0, 255, 0x80, 1};
    for (int i = 0; i < 4; ++i)
        src.SetPixel(i, 0, values[i]);
    CImage32 dst(5, 3);
    dst.Fill(0x12345678u);
    EXPECT_TRUE(CopyImage8ToImage32(dst, 2, 1, src));
    // The source starts at x = 2, so its first three values land at x = 2 to 4 and the fourth is
    // clipped. The value 0 replaces the old pixel with 0, which shows that this is a copy and not
    // a blend.
    const uint32_t expectedRow[5] = {0x12345678u, 0x12345678u, 0x00000000u, 0xFF000000u, 0x80000000u};
    for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(TiledLayerGet(dst, x, 1), expectedRow[x]) << x;
        EXPECT_EQ(TiledLayerGet(dst, x, 0), 0x12345678u);
        EXPECT_EQ(TiledLayerGet(dst, x, 2), 0x12345678u);
    }
    EXPECT_FALSE(CopyImage8ToImage32(dst, 5, 0, src));
}

// ---- Tile exchange ----

// Every position trades its content, where either side or both hold some (unallocated uniform tiles
// included); swapping back restores both.
TYPED_TEST(SwapTiles, ExchangeEveryPosition)
{
    using TTiled = CImageTile<TypeParam, 128>;
    for (const TSize size : {TSize{300, 200}, TSize{129, 129}}) {
        TTiled a, b;
        // Seeds 0 and 1 pair different tile kinds. At (0, 0) an empty tile meets a uniform one, at
        // (1, 0) a uniform one meets a pattern, and at (2, 0) a pattern meets a tile of zeros.
        MakeImage(a, size.width, size.height, 0);
        MakeImage(b, size.width, size.height, 1);
        a.SetTileValue(1, 1, TiledLayerSample<TTiled>(77, true));  // uniform on both sides at one position
        b.SetTileValue(1, 1, TiledLayerSample<TTiled>(78, true));
        const auto pixelsA = TiledLayerPixels(a), pixelsB = TiledLayerPixels(b);
        // Comparing pixels cannot tell an allocated tile of zeros from an empty one. The content
        // lists can, so they show that the tiles themselves changed sides.
        std::vector<TTilePos> contentA, contentB;
        a.ListContentTiles(contentA);
        b.ListContentTiles(contentB);

        ASSERT_TRUE(a.SwapContentTiles(b));
        EXPECT_EQ(TiledLayerPixels(a), pixelsB);
        EXPECT_EQ(TiledLayerPixels(b), pixelsA);
        std::vector<TTilePos> now;
        EXPECT_EQ(a.ListContentTiles(now), contentB);
        EXPECT_EQ(b.ListContentTiles(now), contentA);

        ASSERT_TRUE(a.SwapContentTiles(b));
        EXPECT_EQ(TiledLayerPixels(a), pixelsA);
        EXPECT_EQ(TiledLayerPixels(b), pixelsB);

        // Row operations still work on the exchanged tiles.
        a.SetPixel(100, 5, TiledLayerSample<TTiled>(99, true));
        EXPECT_EQ(TiledLayerGet(a, 100, 5), TiledLayerSample<TTiled>(99, true));
        EXPECT_EQ(TiledLayerPixels(b), pixelsB);
    }
}

TYPED_TEST(SwapTiles, RefuseAnotherSizeAndIgnoreItself)
{
    using TTiled = CImageTile<TypeParam, 128>;
    TTiled a, b;
    MakeImage(a, 300, 200, 0);
    // 200 and 129 rows both need two rows of tiles, so the grids are equal. The swap has to
    // compare the sizes in pixels to refuse this.
    MakeImage(b, 300, 129, 1);
    const auto pixelsA = TiledLayerPixels(a), pixelsB = TiledLayerPixels(b);
    EXPECT_FALSE(a.SwapContentTiles(b));
    EXPECT_TRUE(a.SwapContentTiles(a));
    EXPECT_EQ(TiledLayerPixels(a), pixelsA);
    EXPECT_EQ(TiledLayerPixels(b), pixelsB);
}

// ---- Tone jobs ----

// Every tile of the image converted through the layer's row conversion, from its source tile or its
// uniform value; the pool gives the same tiles as the tasks run one by one.
TEST(ToneTileJobs, ConvertEveryTileAsTheTasksDoSerially)
{
    const TToneLayer layer{5};
    for (const TSize size : {TSize{300, 200}, TSize{129, 129}})
        for (const int param2 : {0, 1}) {
            CImageTile8 src;
            MakeImage(src, size.width, size.height, 1);
            // The layer's bias of 5 and the threshold of 100 set every bit whose value is at least
            // 95. Tile (0, 0) has no allocated tile, so its 200 takes the path through the uniform
            // value.
            src.SetTileValue(0, 0, 200);  // uniform above the threshold
            CImageTile1 parallel, serial;
            // The two targets start with opposite contents. If a conversion left any bit of a tile
            // unwritten, even past the image edge, the byte comparison below would find a
            // difference.
            MakeAllocated(parallel, size.width, size.height, 1);
            MakeAllocated(serial, size.width, size.height, 0);

            RunToneTileJobs(ToneJobs(layer, parallel, src, 100, param2));
            RunSerially(ToneJobs(layer, serial, src, 100, param2), ToneTileTask);
            EXPECT_EQ(TileBytes(parallel), TileBytes(serial));

            for (int y = 0; y < size.height; ++y)
                for (int x = 0; x < size.width; ++x)
                    ASSERT_EQ(TiledLayerGet(parallel, x, y), ThresholdBit(layer, TiledLayerGet(src, x, y), x, y, 100, param2) ? 1 : 0)
                        << x << "," << y;
        }
}

// An unallocated destination tile, a position outside the grid and a job without conversion change nothing.
TEST(ToneTileJobs, LeaveWhatTheyCannotWrite)
{
    // The bias is 0, so with value 255 and threshold 0 a conversion would set every bit. The
    // allocated tile starts as zeros, so any write by the calls below would show.
    const TToneLayer layer;
    CImageTile1 dst;
    ASSERT_TRUE(dst.Resize(200, 130));
    ASSERT_NE(dst.TileAlloc(0, 0), nullptr);
    dst.SetTileValue(1, 0, 1);
    const auto before = TileBytes(dst);
    ConvertTileToBits(&layer, &dst, nullptr, 255, 1, 0, 0, 0, ThresholdRow);  // unallocated
    ConvertTileToBits(&layer, &dst, nullptr, 255, 2, 0, 0, 0, ThresholdRow);  // outside
    ConvertTileToBits(&layer, &dst, nullptr, 255, 0, -1, 0, 0, ThresholdRow);
    ConvertTileToBits(&layer, &dst, nullptr, 255, 0, 0, 0, 0, nullptr);
    EXPECT_EQ(TileBytes(dst), before);
    EXPECT_EQ(dst.GetTile(1, 0), nullptr);
    // TileBytes counts an unallocated tile as zeros whatever its value is, so the uniform value
    // has to be checked by itself.
    EXPECT_EQ(dst.UniformValue(1, 0), 1);

    // The same call with a valid position and a conversion does fill the tile. This shows that the
    // calls above changed nothing because of their arguments and not because the setup was wrong.
    ConvertTileToBits(&layer, &dst, nullptr, 255, 0, 0, 0, 0, ThresholdRow);
    EXPECT_EQ(TiledLayerGet(dst, 127, 127), 1);
}

// ---- Warp jobs ----

// Without displacement every kind copies the source block at (col x 128 - originX, row x 128 - originY),
// with 0 outside the source; the 1-bit job reads bits whatever its kind.
TYPED_TEST(WarpJobs, CopyTheSourceBlockWithoutDisplacement)
{
    using TTiled = CImageTile<TypeParam, 128>;
    TTiled src, dst;
    MakeImage(src, 300, 200, 2);
    // The target starts with a value other than 0, so the positions outside the source pass only
    // if the job writes the 0 there. In tile (0, 0) these include the first 37 columns, since
    // column 0 reads source x = -37.
    MakeAllocated(dst, 300, 200, TiledLayerSample<TTiled>(5, true));
    const int originX = 37, originY = -20;
    for (const int kind : {0, 1, 2}) {
        SCOPED_TRACE(kind);
        TWarpRunner<TypeParam>::Run(MakeWarpJobs(dst, src, nullptr, originX, originY, kind));
        for (int r = 0; r < dst.TilesY(); ++r)
            for (int c = 0; c < dst.TilesX(); ++c) {
                const TypeParam* tile = dst.GetTile(c, r);
                for (int i = 0; i < 128; ++i)
                    for (int j = 0; j < 128; ++j)
                        ASSERT_EQ(TiledLayerGet(*tile, j, i), TiledLayerGet(src, c * 128 - originX + j, r * 128 - originY + i))
                            << c << "," << r << " " << j << "," << i;
            }
    }
}

// Displaced pools equal serial runs, on fixtures that cross tile edges, for every kind.
TYPED_TEST(WarpJobs, PoolEqualsSerialRun)
{
    using TTiled = CImageTile<TypeParam, 128>;
    for (const TSize size : {TSize{300, 200}, TSize{129, 129}}) {
        TTiled src;
        MakeImage(src, size.width, size.height, 3);
        std::vector<CImage64> disp(size_t(src.TileCount()));
        for (size_t t = 0; t < disp.size(); ++t) {
            ASSERT_TRUE(disp[t].Resize(128, 128));
            for (int i = 0; i < 128; ++i)
                for (int j = 0; j < 128; ++j) {
                    // The factor for t keeps the hash inputs of different tiles apart, since i x
                    // 128 + j stays below 16384. dx comes from the low part of the hash and dy
                    // from its upper half.
                    const uint64_t h = TiledLayerMix(t * 1000003 + uint64_t(i) * 128 + j);
                    // Taken as 16.16 fixed point, the offsets run from -3 pixels to just under +3,
                    // so pixels near a tile edge read from the neighbouring tiles.
                    disp[t].SetPixel(j, i, Displacement(int32_t(h % 0x60000) - 0x30000,
                                                        int32_t((h >> 32) % 0x60000) - 0x30000));
                }
        }
        for (const int kind : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << " kind " << kind);
            TTiled parallel, serial;
            MakeAllocated(parallel, size.width, size.height, 0);
            MakeAllocated(serial, size.width, size.height, 0);
            TWarpRunner<TypeParam>::Run(MakeWarpJobs(parallel, src, &disp, 3, -4, kind));
            RunSerially(MakeWarpJobs(serial, src, &disp, 3, -4, kind), TWarpRunner<TypeParam>::kTask);
            EXPECT_EQ(TileBytes(parallel), TileBytes(serial));
        }
    }
}

// dx = -1.5 pixels: bilinear halfway between the pixels 2 and 1 to the left (weights 127 and 128), nearest
// the whole-pixel part -2; dy's whole part moves rows; positions left of the source read 0.
TEST(WarpTileTask, OffsetsOfOneAndAHalfPixels)
{
    CImageTile8 src;
    ASSERT_TRUE(src.Resize(300, 200));
    // The value changes by 5 per column and 3 per row, so reading a neighbouring pixel by mistake
    // gives a different number.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            src.SetPixel(x, y, uint8_t((x * 5 + y * 3) & 0xFF));
    const auto at = [&](int x, int y) { return uint32_t(TiledLayerGet(src, x, y)); };
    // Divides by 255, the sum of the two weights, and rounds down. For the first pixel with dy =
    // 0, at(126, 0) = 118 and at(127, 0) = 123. So 127 x 118 + 128 x 123 = 30730, which gives 120,
    // while the nearest kind gives 118.
    const auto r8 = [](uint32_t v) { return ((v + 1 + ((v + 1) >> 8)) >> 8); };

    struct Case {
        int kind;
        int32_t dy;
    };
    for (const Case c : {Case{0, 0}, Case{1, 0}, Case{0, 0x20000}, Case{1, 0x20000}, Case{0, -0x10000}}) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " dy " << c.dy);
        CImage64 disp(128, 128);
        disp.Fill(Displacement(-0x18000, c.dy));
        CImage8 tile(128, 128);
        tile.Fill(0xAA);
        WarpTileJob<CImage8> job;
        job.displacement = &disp;
        job.col = 1;
        job.row = 0;
        job.kind = c.kind;
        job.source = &src;
        job.tile = &tile;
        std::vector<WarpTileJob<CImage8>> jobs{job};
        RunWarpTileJobs8(jobs);
        // The shift rounds toward minus infinity, so -0x10000 gives -1. The same rounding turns
        // the dx of -1.5 into a whole part of -2 and a fraction of one half.
        const int dyWhole = c.dy >> 16;
        for (int i : {0, 1, 60, 127})
            for (int j : {0, 1, 2, 77, 127}) {
                const int x = 128 + j, y = i + dyWhole;
                uint32_t expected;
                if (y < 0)
                    expected = 0;
                else if (c.kind == 0)
                    expected = at(x - 2, y);
                else
                    expected = r8(127 * at(x - 2, y) + 128 * at(x - 1, y));
                ASSERT_EQ(TiledLayerGet(tile, j, i), expected) << j << "," << i;
            }

        job.col = 0;
        tile.Fill(0xAA);
        // The vector holds a copy of the job, so the new column only takes effect once the vector
        // is built again.
        jobs = {job};
        RunWarpTileJobs8(jobs);
        // With dy = -1 row 0 would read source row -1 and give 0 for that reason alone. Starting
        // at row 5 keeps the source row inside the image, so only the left edge decides the
        // result.
        const int i = c.dy < 0 ? 5 : 0;
        const int y = i + dyWhole;
        EXPECT_EQ(TiledLayerGet(tile, 0, i), 0u);  // x = -2: outside, or below -1 for the sampler
        EXPECT_EQ(TiledLayerGet(tile, 1, i), c.kind == 0 ? 0u : r8(128 * at(0, y)));  // x = -1, or between -1 and 0
        EXPECT_EQ(TiledLayerGet(tile, 2, i), c.kind == 0 ? at(0, y) : r8(127 * at(0, y) + 128 * at(1, y)));
    }
}

// A kind other than 0, 1 and 2 writes 0 everywhere; jobs without source or tile do nothing.
TEST(WarpTileTask, UnknownKindWritesZero)
{
    CImageTile32 src;
    MakeImage(src, 200, 200, 4);
    // Seed 4 leaves tile (0, 0) empty. It gets a visible colour so that a job that copied the
    // source would not also give 0.
    src.SetTileValue(0, 0, 0xFF123456u);
    CImage32 tile(128, 128);
    tile.Fill(0xFFFFFFFFu);
    WarpTileJob<CImage32> job;
    job.kind = 7;
    job.source = &src;
    job.tile = &tile;
    RunWarpTileJobs32({job});
    EXPECT_EQ(TiledLayerGet(tile, 0, 0), 0u);
    EXPECT_EQ(TiledLayerGet(tile, 127, 127), 0u);

    // Refilled with another colour, because the run before left zeros and further zeros written by
    // the next jobs would go unnoticed.
    tile.Fill(0x01020304u);
    job.source = nullptr;
    RunWarpTileJobs32({job});
    // The source is put back so that the missing tile is the only reason for this job to do
    // nothing.
    job.source = &src;
    job.tile = nullptr;
    RunWarpTileJobs32({job});
    EXPECT_EQ(TiledLayerGet(tile, 64, 64), 0x01020304u);
}
