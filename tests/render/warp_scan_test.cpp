// The row loops of the warp scan against a plain model of it: every pixel of every span sampled by the
// checked samplers and written one by one. Sources mix opaque, transparent and translucent pixels, runs of
// equal ones and a tile left at its uniform value; quads reach past the source's edges, turn, flip and
// stretch, and one steps so far that the 16.16 positions wrap.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <type_traits>
#include <vector>

#include "core/image/image.h"
#include "core/tile/tiled_image.h"
#include "render/warp_geometry.h"
#include "render/warp_quad.h"
#include "render/warp_scan.h"

namespace {

using namespace koru;

// With tiles of 128 pixels, neither source side is a whole number of tiles, and the destination's
// 257 columns are two full tiles plus a single column. Spans therefore end inside a tile as well
// as one pixel past a tile edge.
constexpr int kScanSrcW = 300, kScanSrcH = 200, kScanDst = 257;

// A pixel value of each source kind: x alternates opaque, transparent (with colour), translucent, and
// repeats of the previous value.
struct TScanValues {
    std::mt19937 rng;
    // Kept between calls so that a repeat returns exactly the previous value. It starts at 0, so a
    // repeat drawn first gives 0.
    uint64_t last = 0;
    explicit TScanValues(unsigned seed) : rng(seed) {}

    uint64_t Next(int bits)
    {
        // Of the six kinds, 0 is opaque, 1 transparent, 2 and 3 get a random alpha, and 4 and 5
        // repeat. Repeats make up about a third of the values, which gives runs of equal
        // neighbours.
        const uint32_t kind = rng() % 6;
        if (kind >= 4)
            return last;
        // Four channels of this width have to fit into 64 bits, so bits may be at most 16. For 8
        // bits the largest channel value is 255 and the alpha sits at bit 24.
        const uint64_t maxChannel = (uint64_t(1) << bits) - 1;
        uint64_t v = 0;
        for (int c = 0; c < 3; ++c)
            v |= (uint64_t(rng()) & maxChannel) << (c * bits);
        const uint64_t a = kind == 0 ? maxChannel : kind == 1 ? 0 : (uint64_t(rng()) & maxChannel);
        last = v | (a << (3 * bits));
        return last;
    }
};

template <class TTiled>
void FillScanSource(TTiled& img, unsigned seed)
{
    ASSERT_TRUE(img.Resize(kScanSrcW, kScanSrcH));
    TScanValues values(seed);
    using Value = typename TTiled::Value;
    // The four-channel formats take a whole value. One-channel formats cut it down to the lowest
    // channel, and the 1-bit image is picked out by its type because it needs a single bit, not a
    // full channel.
    for (int y = 0; y < kScanSrcH; ++y)
        for (int x = 0; x < kScanSrcW; ++x) {
            // The tile at (2, 1) stays unallocated.
            if (x >= 256 && y >= 128)
                continue;
            Value v;
            if constexpr (sizeof(Value) == 8)
                v = Value(values.Next(16));
            else if constexpr (sizeof(Value) == 4)
                v = Value(values.Next(8));
            else if constexpr (std::is_same_v<TTiled, CImageTile1>)
                v = Value(values.Next(8) & 1u);
            else
                v = Value(values.Next(sizeof(Value) * 8));
            img.SetPixel(x, y, v);
        }
}

// A destination half drawn on (rows above 128 left empty, so some tiles are unallocated).
void FillScanDestination(CImageTile32& dst, int w, int h)
{
    // The seed is fixed, so each case and mode starts from an identical destination of the same
    // size.
    ASSERT_TRUE(dst.Resize(w, h));
    TScanValues values(99);
    for (int y = 128; y < h; ++y)
        for (int x = 0; x < w; ++x)
            dst.SetPixel(x, y, uint32_t(values.Next(8)));
}

template <class TSrc, int kMode>
auto ScanModelSample(const TSrc& src, int u, int v, bool wrap)
{
    // A new reader for each sample means that nothing is carried over from the pixel before,
    // unlike in a loop that works on whole rows.
    const typename warp::TSourceOf<TSrc>::Reader reader(src);
    return warp::Sample<TSrc, kMode>(reader, u, v, wrap);
}

// The loop as a model: QuadRows, ScanRow, then each pixel sampled and written alone.
template <class TSrc, class TWrite, class TValue>
void ScanModel(const TWarpParams& p, std::vector<TValue>& dst, int w, int h, const TSrc& src, const TQuad& quad)
{
    int first, last;
    // With no source or no rows inside the destination nothing is written, so the expected image
    // stays as it was.
    if (src.Width() <= 0 || !warp::QuadRows(quad, h, first, last))
        return;
    const TQuadEdges edges = warp::QuadEdges(quad);
    // The last row is included, while the end of a span, x1, is not.
    for (int y = first; y <= last; ++y) {
        warp::TRowSpan s;
        if (!warp::ScanRow(edges, y, w, p.filter != 0, s))
            continue;
        // Positions are 16.16 fixed point and may leave the int range along a row. Adding as
        // unsigned wraps by definition, where signed overflow would be undefined; the cast back to
        // int hands the sampler the wrapped position.
        uint32_t u = uint32_t(s.u), v = uint32_t(s.v);
        for (int x = s.x0; x < s.x1; ++x, u += uint32_t(s.du), v += uint32_t(s.dv)) {
            TValue* row = &dst[size_t(y) * size_t(w)];
            // The mode is a template argument of the sampler, so the runtime filter has to be
            // turned into a constant here.
            if (p.filter == 1)
                TWrite::Put(p, row, x, ScanModelSample<TSrc, 1>(src, int(u), int(v), p.wrap), 255u);
            else if (p.filter == 2)
                TWrite::Put(p, row, x, ScanModelSample<TSrc, 2>(src, int(u), int(v), p.wrap), 255u);
            else
                TWrite::Put(p, row, x, ScanModelSample<TSrc, 0>(src, int(u), int(v), p.wrap), 255u);
        }
    }
}

std::vector<uint32_t> ScanPixelsOf(const CImageTile32& img)
{
    // Stored row by row at the image's own width, the same layout that ScanModel indexes, so the
    // two can be compared element by element.
    std::vector<uint32_t> out(size_t(img.Width()) * size_t(img.Height()));
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x)
            img.GetPixel(&out[size_t(y) * size_t(img.Width()) + size_t(x)], x, y);
    return out;
}

struct TScanCase {
    const char* name;
    TQuad quad;
    bool wrap;
    // Cases that give no size use the 257 x 257 destination. The 16-bit test relies on this to
    // pick the cases that fit its image.
    int dstW = kScanDst, dstH = kScanDst;
};

TQuad ScanPlaced(double cx, double cy, double angle, double sx, double sy, bool flip)
{
    TQuad q;
    // Places the whole 300 x 200 source with its centre at (cx, cy), the angle in radians.
    TransformQuadVertices(TTransformPlacement{cx, cy, angle, sx, sy, uint8_t(flip ? 1 : 0)}, 0, 0, kScanSrcW, kScanSrcH, q);
    return q;
}

// A quad whose source rectangle reaches past the source on every side.
TQuad ScanOverhanging()
{
    TQuad q;
    // Source x runs from -44 to 341 on a width of 300 and source y from -21.25 to 229.5 on a
    // height of 200. The four overhangs differ, so the source rectangle is slightly skewed too.
    q.AddVertex(10.3, 5.7, -37.5, -21.25);
    q.AddVertex(240.6, 20.2, kScanSrcW + 41.0, -15.0);
    q.AddVertex(230.1, 250.9, kScanSrcW + 33.0, kScanSrcH + 29.5);
    q.AddVertex(3.2, 236.4, -44.0, kScanSrcH + 17.0);
    return q;
}

// Source steps near the limit of 1000 pixels per pixel: the positions leave the int range along a row.
TQuad ScanFarSteps()
{
    TQuad q;
    // Along a row u steps by 253000 / 257, about 984 source pixels. A 16.16 int ends at 32768
    // pixels, so starting from -3000 it is passed at about the 37th pixel.
    q.AddVertex(0.0, 0.0, -3000.0, 0.0);
    q.AddVertex(kScanDst, 0.0, 250000.0, 90000.0);
    q.AddVertex(kScanDst, kScanDst, 250000.0, 90300.0);
    q.AddVertex(0.0, kScanDst, -3000.0, 300.0);
    return q;
}

std::vector<TScanCase> ScanCases()
{
    // The moves have whole-pixel offsets: a centre of (140, 110) puts the source's corner at (-10,
    // 10), which also cuts it off at the left and the right. The two overhanging cases share one
    // quad and differ only in wrap, so they compare both ways of treating positions outside the
    // source.
    return {
        {"shrink, turned", ScanPlaced(128.5, 120.25, 0.5235987755982988, 0.7, 0.8, false), false},
        {"enlarge, turned back, flipped", ScanPlaced(120.0, 131.0, -1.1, 1.9, 1.6, true), false},
        {"a move (straight copy)", ScanPlaced(140.0, 110.0, 0.0, 1.0, 1.0, false), false},
        {"a move, flipped", ScanPlaced(127.0, 101.0, 0.0, 1.0, 1.0, true), false},
        {"half a turn", ScanPlaced(129.3, 127.9, 3.14159265358979, 0.9, 1.1, false), false},
        {"overhanging", ScanOverhanging(), false},
        {"overhanging, wrapped", ScanOverhanging(), true},
        {"far steps", ScanFarSteps(), false},
        // A destination many tiles across.
        {"wide, turned", ScanPlaced(560.0, 190.0, 0.3, 2.4, 1.3, false), false, 1100, 380},
        {"wide, overhanging, wrapped", ScanPlaced(540.0, 170.0, -0.2, 3.1, 1.2, true), true, 1100, 380},
    };
}

template <class TSrc, class TWrite, class TRender>
void ExpectScanMatchesModel(const TSrc& src, TRender render)
{
    for (const TScanCase& c : ScanCases())
        for (int mode = 0; mode < 3; ++mode) {
            TWarpParams p;
            p.filter = mode;
            p.wrap = c.wrap;
            p.colour = 0xFF3377AAu;
            // Mode 1 runs below full opacity and the other two at full, so the writers are tested
            // with and without the extra scaling.
            p.opacity = mode == 1 ? 200 : 255;
            CImageTile32 dst;
            FillScanDestination(dst, c.dstW, c.dstH);
            // Has to be copied before render draws on dst, since both results must start from the
            // same pixels.
            std::vector<uint32_t> expected = ScanPixelsOf(dst);
            ScanModel<TSrc, TWrite>(p, expected, c.dstW, c.dstH, src, c.quad);
            render(p, dst, src, c.quad);
            const std::vector<uint32_t> got = ScanPixelsOf(dst);
            int wrong = 0, firstWrong = -1;
            // The count is raised only on a mismatch, and it is 0 only for the first one, so
            // firstWrong keeps the earliest index. Dividing by the width turns it back into a
            // position: at width 1100, index 2305 is (105, 2).
            for (size_t i = 0; i < got.size(); ++i)
                if (got[i] != expected[i] && wrong++ == 0)
                    firstWrong = int(i);
            EXPECT_EQ(wrong, 0) << c.name << ", mode " << mode << ", first at (" << firstWrong % c.dstW << ", "
                                << firstWrong / c.dstW << ")";
        }
}

TEST(WarpScanRows, EverySourceFormatMatchesThePerPixelModel)
{
    {
        // Each block pairs a source format with the writer for its pixels. The model gets that
        // writer as a template argument, and the lambda calls the public function that has to give
        // the same result without a clip mask.
        CImageTile32 src;
        FillScanSource(src, 1);
        ExpectScanMatchesModel<CImageTile32, warp::TWrite32To32>(
            src, [](auto& p, auto& d, auto& s, auto& q) { WarpQuad32To32(p, d, s, nullptr, q); });
    }
    {
        CImageTile64 src;
        FillScanSource(src, 2);
        ExpectScanMatchesModel<CImageTile64, warp::TWrite64To32>(
            src, [](auto& p, auto& d, auto& s, auto& q) { WarpQuad64To32(p, d, s, nullptr, q); });
    }
    {
        CImageTile8 src;
        FillScanSource(src, 3);
        ExpectScanMatchesModel<CImageTile8, warp::TWrite8To32>(
            src, [](auto& p, auto& d, auto& s, auto& q) { WarpQuad8To32(p, d, s, nullptr, q); });
    }
    {
        CImageTile16 src;
        FillScanSource(src, 4);
        ExpectScanMatchesModel<CImageTile16, warp::TWrite16To32>(
            src, [](auto& p, auto& d, auto& s, auto& q) { WarpQuad16To32(p, d, s, nullptr, q); });
    }
    {
        CImageTile1 src;
        FillScanSource(src, 5);
        ExpectScanMatchesModel<CImageTile1, warp::TWrite1To32>(
            src, [](auto& p, auto& d, auto& s, auto& q) { WarpQuad1To32(p, d, s, nullptr, q); });
    }
}

// The plain 16-bit destination: rows in place, one segment a row.
TEST(WarpScanRows, PlainSixteenBitDestinationMatchesTheModel)
{
    CImageTile16 src;
    FillScanSource(src, 6);
    for (const TScanCase& c : ScanCases())
        for (int mode = 0; mode < 3 && c.dstW == kScanDst; ++mode) {
            TWarpParams p;
            p.filter = mode;
            p.wrap = c.wrap;
            p.opacity = 180;
            CImage16 dst;
            ASSERT_TRUE(dst.Resize(kScanDst, kScanDst));
            for (int y = 0; y < kScanDst; ++y)
                for (int x = 0; x < kScanDst; ++x)
                    *dst.PixelPtr(x, y) = uint16_t(x * 251 + y * 7);
            std::vector<uint16_t> expected(size_t(kScanDst) * kScanDst);
            for (int y = 0; y < kScanDst; ++y)
                for (int x = 0; x < kScanDst; ++x)
                    expected[size_t(y) * kScanDst + size_t(x)] = *dst.PixelPtr(x, y);
            // The model works on the copy taken above and must not see what WarpQuad16To16 draws.
            // With opacity 180 the old value stays part of each result, so a wrong starting pixel
            // would count as a difference.
            ScanModel<CImageTile16, warp::TWrite16To16>(p, expected, kScanDst, kScanDst, src, c.quad);
            WarpQuad16To16(p, dst, src, nullptr, c.quad);
            int wrong = 0;
            for (int y = 0; y < kScanDst; ++y)
                for (int x = 0; x < kScanDst; ++x)
                    wrong += *dst.PixelPtr(x, y) != expected[size_t(y) * kScanDst + size_t(x)];
            EXPECT_EQ(wrong, 0) << c.name << ", mode " << mode;
        }
}

}  // namespace
