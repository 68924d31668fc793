/*
 * Checks how a layer's derived images (pyramid levels, halftone bits, thumbnails and histograms)
 * follow its tiles, and how its memory count and pen rendering behave. The tests write pixels or
 * whole-tile values, mostly through WithImage, which picks the typed image and pyramid for a pixel
 * kind, then run a refresh or update and read the result back. Expected pyramid levels come from a
 * plain reference built here: GridPixels copies level 0, and ReduceLevel halves it again and again
 * through Reduce. Other tests give several layers the same seeded content and compare different
 * refresh calls, or check numbers worked out by hand. An edit has to come before the refresh that
 * is meant to show it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "canvas/base/perf_counters.h"
#include "core/blend/channel_math.h"
#include "core/util/parallel_for.h"
#include "document/document.h"
#include "document/layer.h"

using namespace koru;

namespace {

// WithImage has a case for each of these kinds. Other kinds used below, such as kLayerPen, are
// named by the tests that need them.
constexpr int kLayerRefreshPixelKinds[] = {kLayer1bpp, kLayer8bpp, kLayer16bpp, kLayer32bpp, kLayer64bpp};

// A linear congruential generator, so one seed gives the same pixels in each run and in each layer
// filled from it. The state wraps modulo 2^32, which unsigned arithmetic defines.
struct TRng {
    uint32_t state;
    uint32_t Next()
    {
        state = state * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after very few steps (bit 0 merely alternates),
        // so they are dropped. A draw therefore holds 24 bits, enough for one 32-bit pixel's
        // colour but not for a 64-bit pixel.
        return state >> 8;
    }
};

uint64_t RandomValue(int kind, TRng& rng)
{
    switch (kind) {
    case kLayer1bpp:
        return rng.Next() & 1;
    case kLayer8bpp:
        return rng.Next() & 255;
    case kLayer16bpp:
        return rng.Next() & 0xFFFF;
    case kLayer32bpp: {
        // A third of the pixels transparent, a third opaque, the rest of any alpha.
        const uint32_t c = (rng.Next() & 0xFFFFFF);
        // The transparent third keeps its random colour under alpha 0. That is deliberate input: a
        // reduction that let such colours leak into visible neighbours would differ from the
        // reference.
        const uint32_t pick = rng.Next() % 3;
        const uint32_t a = pick == 0 ? 0 : pick == 1 ? 255 : (rng.Next() & 255);
        return (a << 24) | c;
    }
    default: {
        // Three draws, since one has 24 bits and the three colour channels need 48. Alpha goes
        // into the top 16 bits, with the same split as for 32-bit pixels.
        const uint64_t c = (uint64_t(rng.Next() & 0xFFFF) << 32) | (uint64_t(rng.Next() & 0xFFFF) << 16) |
                           (rng.Next() & 0xFFFF);
        const uint32_t pick = rng.Next() % 3;
        const uint64_t a = pick == 0 ? 0 : pick == 1 ? 0xFFFF : (rng.Next() & 0xFFFF);
        return (a << 48) | c;
    }
    }
}

// A non-zero uniform tile value of the kind.
uint64_t UniformValueOf(int kind)
{
    switch (kind) {
    case kLayer1bpp:
        return 1;
    case kLayer8bpp:
        return 77;
    case kLayer16bpp:
        return 4321;
    case kLayer32bpp:
        // Half alpha, so a level that lost or scaled the alpha would show. Averaging four equal
        // pixels must give the value back, which WholeRefreshFreesUniformLevelTiles relies on.
        return 0x80FF4020;
    default:
        return 0x8000FFFF40002000ull;
    }
}

// Calls f with the layer's image and pyramid of the kind.
template <class F>
void WithImage(CLayer& layer, int kind, F&& f)
{
    // The callers pass generic lambdas, which are compiled for all five image types although one
    // branch runs. Their bodies must therefore be valid for each type, which is why they cast
    // 64-bit values to the image's own Value. A kind not listed ends up with the 64-bit image.
    switch (kind) {
    case kLayer1bpp:
        f(layer.GetTiles1(), layer.GetPyramid1());
        break;
    case kLayer8bpp:
        f(layer.GetTiles8(), layer.GetPyramid8());
        break;
    case kLayer16bpp:
        f(layer.GetTiles16(), layer.GetPyramid16());
        break;
    case kLayer32bpp:
        f(layer.GetTiles32(), layer.GetPyramid32());
        break;
    default:
        f(layer.GetTiles64(), layer.GetPyramid64());
        break;
    }
}

// A pixel; a transparent 32-bit pixel reads 0, whatever colour it keeps (compaction clears such colours).
template <class TTiles>
uint64_t LayerRefreshAt(const TTiles& image, int x, int y)
{
    typename TTiles::Value v = 0;
    image.GetPixel(&v, x, y);
    // The choice goes by the image type, not the layer kind. 64-bit pixels are compared as they
    // are, including any colour under alpha 0.
    if constexpr (std::is_same_v<TTiles, CImageTile32>)
        return (v >> 24) ? v : 0;
    return uint64_t(v);
}

// Random pixels over r, as SetPixel writes them.
void FillRandom(CLayer& layer, int kind, const TRect& r, uint32_t seed)
{
    TRng rng{seed};
    // A value is drawn for each position of r, even one outside the image, so the sequence depends
    // on the seed, the kind and r alone. Two layers of one kind filled with the same arguments
    // thus get equal pixels.
    WithImage(layer, kind, [&](auto& image, auto&) {
        using Value = typename std::remove_reference_t<decltype(image)>::Value;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x)
                image.SetPixel(x, y, Value(RandomValue(kind, rng)));
    });
}

// One level of a pyramid computed here from the level above: plain values, 0 outside.
struct TLevelRef {
    int w = 0, h = 0;
    std::vector<uint64_t> px;

    uint64_t At(int x, int y) const
    {
        // The cast turns a negative coordinate into a huge unsigned one, so a single comparison
        // covers both ends of the range.
        return unsigned(x) < unsigned(w) && unsigned(y) < unsigned(h) ? px[size_t(y) * w + x] : 0;
    }
    // As the pyramid's pixels are compared: transparent 32-bit pixels as 0.
    uint64_t Seen(int kind, int x, int y) const
    {
        const uint64_t v = At(x, y);
        // Applied at comparison time only. ReduceLevel goes on from the raw values through At, so
        // this masking never feeds into the next level.
        return kind == kLayer32bpp && (v >> 24) == 0 ? 0 : v;
    }
};

// Level 0 over the whole tile grid: the pixels the tiles hold past the image edge take part in the
// reductions at an odd edge.
template <class TTiles>
TLevelRef GridPixels(const TTiles& image)
{
    TLevelRef ref;
    // Tiles are 128 pixels square. A 300 x 200 image has 3 x 2 tiles, so its reference is 384 x
    // 256 and includes 84 columns and 56 rows past the image edge.
    ref.w = image.TilesX() * 128;
    ref.h = image.TilesY() * 128;
    ref.px.resize(size_t(ref.w) * ref.h);
    for (int y = 0; y < ref.h; ++y)
        for (int x = 0; x < ref.w; ++x) {
            const auto* tile = image.GetTile(x >> 7, y >> 7);
            // A tile position without an allocated tile stands for one value throughout, so v
            // starts as that value and is overwritten when there is a tile to read.
            typename TTiles::Value v = image.UniformValue(x >> 7, y >> 7);
            if (tile)
                tile->GetPixel(&v, x & 127, y & 127);
            else if constexpr (std::is_same_v<TTiles, CImageTile1>)
                v &= 1;
            ref.px[size_t(y) * ref.w + x] = v;
        }
    return ref;
}

// The four pixels come row by row: top left, top right, bottom left, bottom right. The level
// matters for the 1-bit kind alone, whose first level turns bits into 8-bit coverage.
uint64_t Reduce(int kind, int level, const uint64_t p[4])
{
    if (kind == kLayer1bpp && level == 1) {
        const int n = int(p[0] + p[1] + p[2] + p[3]);
        // Each set bit is worth 64, so three give 192. Four would give 256, which does not fit in
        // a byte, hence 255. From level 2 on these bytes are averaged like 8-bit pixels at the end
        // of the function.
        return n == 4 ? 255 : uint64_t(n * 64);
    }
    if (kind == kLayer32bpp) {
        const uint32_t q[4] = {uint32_t(p[0]), uint32_t(p[1]), uint32_t(p[2]), uint32_t(p[3])};
        // The alpha-weighted averages come from the blend library itself, so for these pixels the
        // test checks which four are combined and where the result lands, not the averaging
        // formula.
        return Average2x2Alpha32(q, 2);
    }
    if (kind == kLayer64bpp) {
        const uint64_t a = p[0] >> 48;
        // With four equal alphas, weighting has no effect and a plain mean per channel is
        // expected, rounded down. Only mixed alphas go to the weighted average.
        if (a != (p[1] >> 48) || a != (p[2] >> 48) || a != (p[3] >> 48))
            return Average2x2Alpha64(p, 2);
        if (a == 0)
            return 0;
        uint64_t out = a << 48;
        for (int s = 0; s < 48; s += 16) {
            // A sum of four 16-bit values is at most 4 * 65535, so after the shift by 2 it fits in
            // 16 bits again and cannot spill into the next channel. Four channels of 3, 3, 3 and 2
            // sum to 11 and give 2.
            const uint64_t sum = ((p[0] >> s) & 0xFFFF) + ((p[1] >> s) & 0xFFFF) + ((p[2] >> s) & 0xFFFF) +
                                 ((p[3] >> s) & 0xFFFF);
            out |= (sum >> 2) << s;
        }
        return out;
    }
    // Rounded down as well: 255, 255, 255 and 0 sum to 765 and give 191. The sum is taken in 64
    // bits, so 16-bit pixels cannot overflow it.
    return (p[0] + p[1] + p[2] + p[3]) >> 2;
}

TLevelRef ReduceLevel(int kind, int level, const TLevelRef& above)
{
    TLevelRef ref;
    // Rounding up keeps an odd last column or row, whose missing partners At reads as 0. A width
    // of 384 goes 192, 96, 48, 24, 12, 6, 3, 2, 1, 1 over ten levels. A level of 1 x 1 stays that
    // size, but its value is averaged with three zeros each time.
    ref.w = (above.w + 1) / 2;
    ref.h = (above.h + 1) / 2;
    ref.px.resize(size_t(ref.w) * ref.h);
    for (int y = 0; y < ref.h; ++y)
        for (int x = 0; x < ref.w; ++x) {
            const uint64_t p[4] = {above.At(2 * x, 2 * y), above.At(2 * x + 1, 2 * y), above.At(2 * x, 2 * y + 1),
                                   above.At(2 * x + 1, 2 * y + 1)};
            ref.px[size_t(y) * ref.w + x] = Reduce(kind, level, p);
        }
    return ref;
}

// gtest builds a new fixture for each test, so view options changed in the context do not carry
// over. The context is declared before the document because the document is constructed from it
// and has to be destroyed first.
struct LayerRefreshTest : ::testing::Test {
    TDocumentContext context;
    CDocument doc{context};

    void SetUp() override { SetMultiThreadEnabled(true); }
    // The threading switch lives outside the fixture, and a failed ASSERT can leave a test while
    // it is off. Setting it here keeps that from reaching the next test.
    void TearDown() override { SetMultiThreadEnabled(true); }

    CLayer& Make(CLayer& layer, int kind, int w, int h)
    {
        layer.Create(kind, w, h, &doc);
        return layer;
    }
};

// Pixels that differ between two plain images of one size; -1 for different sizes.
template <class TImage>
int DiffPixels(const TImage& a, const TImage& b)
{
    // The -1 makes a size mismatch fail an expectation of 0 differences, and keeps the loop from
    // reading one image with the other's bounds.
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return -1;
    int bad = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            typename TImage::Pixel p = 0, q = 0;
            a.GetPixel(&p, x, y);
            b.GetPixel(&q, x, y);
            // Unlike LayerRefreshAt, this compares raw values, so thumbnails must agree even in
            // the colour of transparent pixels.
            bad += p != q;
        }
    return bad;
}

// Every pixel of levels 1..10 of both layers' pyramids (and of an 8-bit layer's halftone image and its
// pyramid) inside each level's size.
void ExpectSameLevels(CLayer& a, CLayer& b, int kind, const char* what)
{
    WithImage(a, kind, [&](auto&, auto& pa) {
        WithImage(b, kind, [&](auto&, auto& pb) {
            for (int k = 1; k <= 10; ++k) {
                const auto* la = pa.GetLevel(k);
                const auto* lb = pb.GetLevel(k);
                // An ASSERT inside a lambda returns from that lambda alone. After a failure here
                // the halftone comparison below still runs, and so does the calling test.
                ASSERT_TRUE(la && lb);
                ASSERT_EQ(la->Width(), lb->Width());
                int bad = 0;
                for (int y = 0; y < la->Height(); ++y)
                    for (int x = 0; x < la->Width(); ++x)
                        bad += LayerRefreshAt(*la, x, y) != LayerRefreshAt(*lb, x, y);
                EXPECT_EQ(bad, 0) << what << " kind " << kind << " level " << k;
            }
        });
    });
    // The halftone of an 8-bit layer sits in its 1-bit image and pyramid, which WithImage does not
    // hand out for this kind, so they are compared separately.
    if (kind == kLayer8bpp) {
        int bad = 0;
        for (int y = 0; y < a.GetTiles1().Height(); ++y)
            for (int x = 0; x < a.GetTiles1().Width(); ++x)
                bad += LayerRefreshAt(a.GetTiles1(), x, y) != LayerRefreshAt(b.GetTiles1(), x, y);
        EXPECT_EQ(bad, 0) << what << " halftone";
        for (int k = 1; k <= 10; ++k) {
            const auto* la = a.GetPyramid1().GetLevel(k);
            const auto* lb = b.GetPyramid1().GetLevel(k);
            int diff = 0;
            for (int y = 0; y < la->Height(); ++y)
                for (int x = 0; x < la->Width(); ++x)
                    diff += LayerRefreshAt(*la, x, y) != LayerRefreshAt(*lb, x, y);
            EXPECT_EQ(diff, 0) << what << " halftone level " << k;
        }
    }
}

}  // namespace

// ---- Pyramids ----

TEST_F(LayerRefreshTest, PyramidLevelsEqualADirectReduction)
{
    for (int kind : kLayerRefreshPixelKinds) {
        // The reference does not depend on threading, so both settings must match the same values.
        for (bool threads : {false, true}) {
            SetMultiThreadEnabled(threads);
            CLayer layer;
            Make(layer, kind, 300, 200);
            // Random tiles, a uniform tile inside and one on the right edge (whose pixels past the edge are
            // that value), an empty tile and a sparse one.
            FillRandom(layer, kind, TRect(0, 0, 128, 128), 1u + kind);
            // The last tile column starts at 256, so 44 pixels remain inside the 300 wide image.
            // The part of this tile past the edge is not written, while the uniform tile below it
            // holds its value there too.
            FillRandom(layer, kind, TRect(256, 0, 44, 128), 2u + kind);
            WithImage(layer, kind, [&](auto& image, auto&) {
                using Value = typename std::remove_reference_t<decltype(image)>::Value;
                image.SetTileValue(1, 0, Value(UniformValueOf(kind)));
                image.SetTileValue(2, 1, Value(UniformValueOf(kind)));
                TRng rng{9u};
                // Tile (1, 1) runs to row 255 but the image ends at 199, so 72 rows keep these
                // writes inside the image. Tile (0, 1) gets nothing and is the empty one.
                for (int i = 0; i < 40; ++i)
                    image.SetPixel(128 + int(rng.Next() % 128), 128 + int(rng.Next() % 72),
                                   Value(RandomValue(kind, rng)));
            });
            layer.RefreshAll();

            WithImage(layer, kind, [&](auto& image, auto& pyramid) {
                // Level 0 is read after the refresh, so the reference starts from the tiles as
                // RefreshAll left them.
                TLevelRef ref = GridPixels(image);
                for (int k = 1; k <= 10; ++k) {
                    ref = ReduceLevel(kind, k, ref);
                    const auto* level = pyramid.GetLevel(k);
                    ASSERT_NE(level, nullptr);
                    const TSize size = std::remove_reference_t<decltype(pyramid)>::LevelSize(300, 200, k);
                    ASSERT_EQ(level->Width(), size.width) << kind << " level " << k;
                    ASSERT_EQ(level->Height(), size.height) << kind << " level " << k;
                    int bad = 0;
                    // The reference covers the whole tile grid and is wider than the level, so
                    // only the pixels inside the level's own size are compared.
                    for (int y = 0; y < size.height; ++y)
                        for (int x = 0; x < size.width; ++x)
                            bad += LayerRefreshAt(*level, x, y) != ref.Seen(kind, x, y);
                    EXPECT_EQ(bad, 0) << "kind " << kind << " level " << k << " threads " << threads;
                }
            });
        }
    }
}

// A 1024 pixel side is 8 tiles, and levels 1, 2 and 3 are 4, 2 and 1 tiles wide. Level 4 has 64
// pixels and would not fill its tile, so the check stops at level 3.
TEST_F(LayerRefreshTest, WholeRefreshFreesUniformLevelTiles)
{
    for (int kind : kLayerRefreshPixelKinds) {
        CLayer layer;
        Make(layer, kind, 1024, 1024);
        const uint64_t v = UniformValueOf(kind);
        WithImage(layer, kind, [&](auto& image, auto& pyramid) {
            using Value = typename std::remove_reference_t<decltype(image)>::Value;
            // Every tile written pixel by pixel, so level 0 holds allocated tiles of one value.
            for (int y = 0; y < 1024; ++y)
                for (int x = 0; x < 1024; ++x)
                    image.SetPixel(x, y, Value(v));
            layer.RefreshAll();
            // Levels 1..3 lie wholly inside the image: every tile is uniform and freed.
            for (int k = 1; k <= 3; ++k) {
                const auto* level = pyramid.GetLevel(k);
                EXPECT_FALSE(level->HasTiles()) << kind << " level " << k;
                // Four set bits reduce to 255 at level 1, and the mean of four 255s stays 255 on
                // the levels after it.
                const uint64_t expect = kind == kLayer1bpp ? 255 : v;
                // With no tiles left, this read has to come from the value kept for the freed
                // tile, which shows that freeing did not lose the content.
                EXPECT_EQ(LayerRefreshAt(*level, 5, 7), expect) << kind << " level " << k;
            }
        });
    }
}

// Three layers hold the same pixels and differ in how they are refreshed: as a whole, by
// rectangle, and by the form used during a stroke. The rectangles build on each other, so a stale
// pixel left by one step can still be caught in a later one.
TEST_F(LayerRefreshTest, RectangleRefreshEqualsTheWholeRefresh)
{
    // Small rectangles take the pixel path, larger ones whole tiles; some cross tile edges or the image edge.
    const TRect rects[] = {TRect(5, 7, 3, 2),     TRect(120, 60, 140, 9),  TRect(0, 0, 1, 1),
                           TRect(-40, 300, 90, 90), TRect(600, 440, 200, 200), TRect(100, 50, 500, 400)};
    for (int kind : kLayerRefreshPixelKinds) {
        CLayer whole, rect, stroke;
        for (CLayer* layer : {&whole, &rect, &stroke}) {
            Make(*layer, kind, 700, 500);
            if (kind == kLayer8bpp)
                layer->SetHalftone(3, 75, true);
            FillRandom(*layer, kind, TRect(0, 0, 700, 500), 17u);
            layer->RefreshAll();
        }
        uint32_t seed = 100;
        for (const TRect& r : rects) {
            // One seed for all three layers keeps their level 0 equal. It changes with each
            // rectangle, so the new pixels differ from the old ones and a skipped refresh shows.
            for (CLayer* layer : {&whole, &rect, &stroke})
                FillRandom(*layer, kind, r, seed);
            ++seed;
            whole.RefreshAll();
            rect.RefreshRect(r);
            stroke.UpdatePyramidsRect(r);
            ExpectSameLevels(whole, rect, kind, "rect");
            EXPECT_TRUE(whole.GetBoundsCache() == rect.GetBoundsCache());
            // The stroke-time form leaves the halftone to the end of the stroke.
            WithImage(whole, kind, [&](auto&, auto& pw) {
                WithImage(stroke, kind, [&](auto&, auto& ps) {
                    for (int k = 1; k <= 10; ++k) {
                        int bad = 0;
                        for (int y = 0; y < pw.GetLevel(k)->Height(); ++y)
                            for (int x = 0; x < pw.GetLevel(k)->Width(); ++x)
                                bad += LayerRefreshAt(*pw.GetLevel(k), x, y) != LayerRefreshAt(*ps.GetLevel(k), x, y);
                        EXPECT_EQ(bad, 0) << "stroke kind " << kind << " level " << k;
                    }
                });
            });
        }
        // Compared once, after the last rectangle. The stroke layer is left out, as it only had
        // its pyramids updated since the first refresh.
        EXPECT_EQ(DiffPixels(whole.GetThumb64(), rect.GetThumb64()), 0) << kind;
        EXPECT_EQ(DiffPixels(whole.GetThumb32(), rect.GetThumb32()), 0) << kind;
        EXPECT_EQ(DiffPixels(whole.GetThumb16(), rect.GetThumb16()), 0) << kind;
        EXPECT_EQ(DiffPixels(whole.GetThumb8(), rect.GetThumb8()), 0) << kind;
    }
}

TEST_F(LayerRefreshTest, ClearDerivedImagesClearsTheEditTarget)
{
    CLayer layer;
    Make(layer, kLayer32bpp, 300, 200);
    layer.GetTiles32().SetTileValue(0, 0, 0xFF102030);
    // No edit target is set before the first clear, so the test counts on the new mask being the
    // target. SetMaskEditTarget(0) further down hands that role back to the layer.
    CLayerMask* mask = layer.GetOrCreateMask(1);
    ASSERT_NE(mask, nullptr);
    mask->GetImage().SetTileValue(0, 0, 0xFFFF);
    mask->RebuildMipmaps();
    layer.RefreshAll();
    // Makes sure the level holds content first. Otherwise the zero expected after the second clear
    // would prove nothing.
    ASSERT_EQ(LayerRefreshAt(*layer.GetPyramid32().GetLevel(1), 3, 3), 0xFF102030u);

    // The mask is edited: only its levels and thumbnail go.
    layer.ClearDerivedImages();
    EXPECT_EQ(LayerRefreshAt(*mask->GetPyramid().GetLevel(1), 3, 3), 0u);
    EXPECT_EQ(LayerRefreshAt(*layer.GetPyramid32().GetLevel(1), 3, 3), 0xFF102030u);
    uint32_t t = 0;
    // The thumbnail is 36 pixels wide for 300, so pixel (1, 1) covers roughly columns 8 to 16,
    // well inside the filled tile.
    layer.GetThumb32().GetPixel(&t, 1, 1);
    EXPECT_NE(t, 0u);

    layer.SetMaskEditTarget(0);
    layer.ClearDerivedImages();
    EXPECT_EQ(LayerRefreshAt(*layer.GetPyramid32().GetLevel(1), 3, 3), 0u);
    // Zero bytes means that the levels gave up their tiles and were not just overwritten with
    // zeros.
    EXPECT_EQ(layer.GetPyramid32().GetBytes(), 0);
    layer.GetThumb32().GetPixel(&t, 1, 1);
    EXPECT_EQ(t, 0u);
}

// ---- Halftone ----

TEST_F(LayerRefreshTest, HalftonePatternKeepsToTheCanvasGrid)
{
    // Cells of 8 pixels (16 for round dots, whose cells alternate): a layer at offset -3 draws the pattern
    // shifted by 5 (13), positive or whole-cell offsets by nothing.
    struct Case {
        int type, lines, ofsx, ofsy, phaseX, phaseY;
    };
    // At offset -3, layer pixel x lies at canvas x - 3, which has the same place in an 8 pixel
    // cell as x + 5. With the 16 pixel period of type 1 it is x + 13. An offset of -16 is two
    // whole cells and shifts nothing.
    const Case cases[] = {{3, 75, -3, 0, 5, 0}, {3, 75, 0, 0, 0, 0}, {3, 75, 3, 0, 0, 0},
                          {1, 53, -3, 0, 13, 0}, {2, 75, 0, -3, 0, 5}, {3, 75, -16, 0, 0, 0}};
    for (const Case& c : cases) {
        CLayer base, moved;
        for (CLayer* layer : {&base, &moved}) {
            Make(*layer, kLayer8bpp, 300, 200);
            for (int row = 0; row < 2; ++row)
                for (int col = 0; col < 3; ++col)
                    layer->GetTiles8().SetTileValue(col, row, 100);
            layer->SetHalftone(c.type, c.lines, true);
            ASSERT_EQ(layer->GetHalftonePatterns()->GetCellWidth(), 8);
        }
        moved.SetOffset(c.ofsx, c.ofsy);
        base.RenderHalftone();
        moved.RenderHalftone();
        int bad = 0, set = 0;
        // Stopping at 250 x 150 leaves room for the largest shifts: x + 13 reaches 262 and y + 5
        // reaches 154, both inside the 300 x 200 layer.
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 250; ++x) {
                bad += LayerRefreshAt(moved.GetTiles1(), x, y) != LayerRefreshAt(base.GetTiles1(), x + c.phaseX, y + c.phaseY);
                set += int(LayerRefreshAt(base.GetTiles1(), x, y));
            }
        EXPECT_EQ(bad, 0) << c.type << " " << c.ofsx << " " << c.ofsy;
        // An image of all zeros or all ones would match itself under any shift, so the pattern
        // must have both set and clear pixels for the comparison to mean something.
        EXPECT_GT(set, 0);
        EXPECT_LT(set, 250 * 150);
    }
}

TEST_F(LayerRefreshTest, HalftoneFollowsTheTypeAndTheContent)
{
    CLayer layer;
    Make(layer, kLayer8bpp, 300, 200);
    layer.GetTiles8().SetTileValue(0, 0, 255);
    layer.SetHalftone(2, 75, true);
    layer.RefreshAll();
    EXPECT_EQ(LayerRefreshAt(layer.GetTiles1(), 10, 10), 1u);
    // Level 1 pixel (5, 5) covers bits (10, 10) to (11, 11). All four are set, so it reads 255.
    EXPECT_EQ(LayerRefreshAt(*layer.GetPyramid1().GetLevel(1), 5, 5), 255u);
    // Content removed from a tile: its 1-bit tile goes with it.
    layer.GetTiles8().FreeTile(0, 0);
    // The rectangle ends at pixel 9, yet the checks read (10, 10). They hold only if the refresh
    // treats the whole tile that the rectangle touches.
    layer.RefreshRect(0, 0, 10, 10);
    EXPECT_EQ(layer.GetTiles1().GetTile(0, 0), nullptr);
    EXPECT_EQ(LayerRefreshAt(layer.GetTiles1(), 10, 10), 0u);
    EXPECT_EQ(LayerRefreshAt(*layer.GetPyramid1().GetLevel(1), 5, 5), 0u);

    // Type 0: the rectangle refresh leaves the halftone image alone, the whole refresh clears it.
    layer.GetTiles8().SetTileValue(0, 0, 255);
    layer.RefreshAll();
    layer.SetHalftone(0, 75, false);
    layer.RefreshRect(0, 0, 10, 10);
    EXPECT_EQ(LayerRefreshAt(layer.GetTiles1(), 10, 10), 1u);
    layer.RefreshAll();
    EXPECT_EQ(LayerRefreshAt(layer.GetTiles1(), 10, 10), 0u);
    EXPECT_FALSE(layer.GetTiles1().HasTiles());
}

// ---- Thumbnails ----

TEST_F(LayerRefreshTest, ThumbnailSizes)
{
    struct Case {
        int kind, w, h;
        bool crop;
        int tw, th;
    };
    // The longer side becomes 36 and the other follows: 200 * 36 / 300 = 24. For 10000 x 1 the
    // short side would round to 0 and is held at 1, while a 1 x 1 layer is enlarged to the full 36
    // x 36.
    const Case cases[] = {
        {kLayer32bpp, 300, 200, false, 36, 24}, {kLayer32bpp, 200, 300, false, 24, 36},
        {kLayer32bpp, 10000, 1, false, 36, 1},  {kLayer8bpp, 1, 1, false, 36, 36},
        {kLayerAdjust, 300, 200, false, 1, 1},  {kLayerFolder, 300, 200, false, 36, 24},
        {kLayerPen, 100, 400, false, 9, 36},    {kLayer1bpp, 300, 200, true, 36, 24},  // nothing used: no crop
    };
    for (const Case& c : cases) {
        context.viewOptions.cropThumbnails = c.crop;
        CLayer layer;
        Make(layer, c.kind, c.w, c.h);
        layer.UpdateThumbnail();
        EXPECT_EQ(layer.GetThumb64().Width(), c.tw) << c.kind << " " << c.w;
        EXPECT_EQ(layer.GetThumb32().Width(), c.tw) << c.kind << " " << c.w;
        EXPECT_EQ(layer.GetThumb16().Height(), c.th) << c.kind << " " << c.w;
        EXPECT_EQ(layer.GetThumb8().Height(), c.th) << c.kind << " " << c.w;
    }
    // The view's size, and the crop to the used tiles.
    context.viewOptions.layerThumbnailSize = 48;
    context.viewOptions.cropThumbnails = true;
    CLayer layer;
    Make(layer, kLayer32bpp, 1000, 700);
    // The two pixels fall in tiles (2, 1) and (3, 1), so the crop is 256 x 128 and a 48 pixel
    // thumbnail is 24 high. Without the crop, 1000 x 700 would give a height of about 34.
    layer.GetTiles32().SetPixel(300, 150, 0xFF000000);
    layer.GetTiles32().SetPixel(400, 150, 0xFF000000);
    layer.UpdateThumbnail();
    EXPECT_EQ(layer.GetThumb32().Width(), 48);
    EXPECT_EQ(layer.GetThumb32().Height(), 24);
}

TEST_F(LayerRefreshTest, ThumbnailShowsTheContent)
{
    // A 288 x 288 layer whose left half is full: the 72 x 72 level halves onto 36 x 36.
    struct Case {
        int kind;
        uint64_t value, expect;
    };
    const Case cases[] = {{kLayer1bpp, 1, 255},
                          {kLayer8bpp, 200, 200},
                          {kLayer16bpp, 40000, 40000},
                          {kLayer32bpp, 0xFFFF0000, 0xFFFF0000},
                          {kLayer64bpp, 0xFFFF123456789ABCull, 0xFFFF123456789ABCull}};
    for (const Case& c : cases) {
        CLayer layer;
        Make(layer, c.kind, 288, 288);
        WithImage(layer, c.kind, [&](auto& image, auto&) {
            using Value = typename std::remove_reference_t<decltype(image)>::Value;
            for (int y = 0; y < 288; ++y)
                for (int x = 0; x < 144; ++x)
                    image.SetPixel(x, y, Value(c.value));
        });
        layer.RefreshAll();
        int bad = 0;
        for (int y = 0; y < 36; ++y)
            for (int x = 0; x < 36; ++x) {
                uint64_t v = 0;
                // Thumbnails of 1-bit layers are 8-bit coverage, which is why a set bit is
                // expected as 255.
                if (c.kind == kLayer1bpp || c.kind == kLayer8bpp) {
                    uint8_t p;
                    layer.GetThumb8().GetPixel(&p, x, y);
                    v = p;
                } else if (c.kind == kLayer16bpp) {
                    uint16_t p;
                    layer.GetThumb16().GetPixel(&p, x, y);
                    v = p;
                } else if (c.kind == kLayer32bpp) {
                    uint32_t p;
                    layer.GetThumb32().GetPixel(&p, x, y);
                    v = p;
                } else {
                    layer.GetThumb64().GetPixel(&v, x, y);
                }
                // Column 17 takes a trace of its right neighbour (the area sampler's least border weight).
                if (x != 17)
                    bad += v != (x < 17 ? c.expect : 0);
            }
        EXPECT_EQ(bad, 0) << c.kind;
    }

    // A small 1-bit layer is resampled from its bits.
    CLayer mono;
    Make(mono, kLayer1bpp, 30, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            mono.GetTiles1().SetPixel(x, y, 1);
    mono.RefreshAll();
    uint8_t p = 0;
    mono.GetThumb8().GetPixel(&p, 17, 11);
    EXPECT_EQ(mono.GetThumb8().Width(), 36);
    EXPECT_EQ(p, 255);
}

TEST_F(LayerRefreshTest, CroppedThumbnailShowsTheUsedTiles)
{
    context.viewOptions.cropThumbnails = true;
    CLayer layer;
    Make(layer, kLayer32bpp, 1000, 700);
    // The left half of tile (2, 1) red.
    for (int y = 128; y < 256; ++y)
        for (int x = 256; x < 320; ++x)
            layer.GetTiles32().SetPixel(x, y, 0xFFFF0000);
    layer.RefreshAll();
    // The crop is the single used tile of 128 x 128, hence a square thumbnail. Column 8 maps to
    // about column 28 of the tile, in its red half, and column 28 to about 100, in the empty half.
    const CImage32& thumb = layer.GetThumb32();
    ASSERT_EQ(thumb.Width(), 36);
    ASSERT_EQ(thumb.Height(), 36);
    uint32_t left = 0, right = 0;
    thumb.GetPixel(&left, 8, 18);
    thumb.GetPixel(&right, 28, 18);
    EXPECT_EQ(left, 0xFFFF0000u);
    EXPECT_EQ(right, 0u);

    // The images of the layer rotate dialog's own; a missing image of the layer's format draws nothing.
    CImage64 t64;
    CImage32 t32;
    CImage16 t16;
    CImage8 t8(7, 7);
    // The layer is 32-bit and its 32-bit target is null, so even the 8-bit image that was passed
    // keeps its size of 7.
    layer.RenderThumbnail(&t64, nullptr, &t16, &t8);
    EXPECT_EQ(t8.Width(), 7);
    // With the layer's own format present, the other image passed is sized as well, and the two
    // null ones are simply left out.
    layer.RenderThumbnail(&t64, &t32, nullptr, nullptr);
    EXPECT_EQ(t32.Width(), 36);
    EXPECT_EQ(t64.Width(), 36);
}

// ---- Histograms ----

TEST_F(LayerRefreshTest, HistogramsCountTheLevelNearest768)
{
    struct Case {
        int kind, w, h;
        uint64_t value;
        uint64_t count;  // pixels of the counted level
    };
    // Going by these cases, a level is halved further only while its width stays above 768: 2000
    // goes to 1000 and stops before 500, and 1600 goes to 800. A width of 1536 would land exactly
    // on 768, so level 0 is counted.
    const Case cases[] = {
        {kLayer8bpp, 2000, 1000, 100, 1000 * 500},  // level 1
        {kLayer8bpp, 1536, 700, 100, 1536 * 700},   // 768 after one halving: level 0
        {kLayer32bpp, 1600, 1600, 0xFF0A141E, 800 * 800},
        {kLayer64bpp, 300, 200, 0x00FF0AFF14FF1EFFull, 300 * 200},
    };
    for (const Case& c : cases) {
        CLayer layer;
        Make(layer, c.kind, c.w, c.h);
        WithImage(layer, c.kind, [&](auto& image, auto&) {
            using Value = typename std::remove_reference_t<decltype(image)>::Value;
            for (int row = 0; row < image.TilesY(); ++row)
                for (int col = 0; col < image.TilesX(); ++col)
                    image.SetTileValue(col, row, Value(c.value));
        });
        layer.RefreshAll();
        layer.Touch();
        layer.UpdateHistograms();
        EXPECT_FALSE(layer.IsHistogramStale());
        const THistogramSet& set = layer.GetHistograms();
        if (c.kind == kLayer8bpp) {
            EXPECT_EQ(set.all[100], c.count) << c.w;
        } else {
            // Red, green and blue into the combined table, one count each into the channel tables.
            EXPECT_EQ(set.all[0x0A], c.count) << c.kind;
            EXPECT_EQ(set.all[0x14], c.count) << c.kind;
            EXPECT_EQ(set.all[0x1E], c.count) << c.kind;
            EXPECT_EQ(set.red[0x0A], c.count) << c.kind;
            EXPECT_EQ(set.green[0x14], c.count) << c.kind;
            EXPECT_EQ(set.blue[0x1E], c.count) << c.kind;
        }
    }

    // Transparent pixels are not counted; any other alpha is.
    CLayer colour;
    Make(colour, kLayer32bpp, 300, 200);
    colour.GetTiles32().SetPixel(0, 0, 0x00808080);
    colour.GetTiles32().SetPixel(1, 0, 0x01404040);
    colour.UpdateHistograms();
    EXPECT_EQ(colour.GetHistograms().all[0x80], 0u);
    // One pixel adds its three equal channels to the combined table, hence 3 there and 1 in the
    // red table. Alpha 1 counts in full, not weighted.
    EXPECT_EQ(colour.GetHistograms().all[0x40], 3u);
    EXPECT_EQ(colour.GetHistograms().red[0x40], 1u);

    // Kinds without a colour or grey histogram only clear theirs.
    for (int kind : {kLayer1bpp, kLayer16bpp, kLayerPen}) {
        CLayer other;
        Make(other, kind, 300, 200);
        // The 1-bit image gets content for all three kinds, so an empty table is not just the
        // result of an empty layer.
        other.GetTiles1().SetTileValue(0, 0, 1);
        other.Touch();
        other.UpdateHistograms();
        EXPECT_FALSE(other.IsHistogramStale());
        uint64_t sum = 0;
        for (uint64_t n : other.GetHistograms().all)
            sum += n;
        EXPECT_EQ(sum, 0u) << kind;
    }
}

// ---- Memory and pen replay ----

TEST_F(LayerRefreshTest, MemorySizeCountsTilesAndBuffers)
{
    CLayer layer;
    Make(layer, kLayer8bpp, 300, 200);
    EXPECT_EQ(layer.GetMemorySize(), 0);
    layer.GetTiles8().SetPixel(1, 1, 9);
    // The first pixel written allocates a whole tile: 128 * 128 pixels take 16384 bytes at 8 bits,
    // 65536 at 32 bits, 32768 for the 16-bit mask and 2048 at 1 bit.
    EXPECT_EQ(layer.GetMemorySize(), 16384);
    layer.GetWork32().SetPixel(1, 1, 0xFF000000);
    layer.GetTiles1().SetPixel(1, 1, 1);
    EXPECT_EQ(layer.GetMemorySize(), 16384 + 65536 + 2048);
    layer.GetOrCreateMask(1)->GetImage().SetPixel(1, 1, 7);
    EXPECT_EQ(layer.GetMemorySize(), 16384 + 65536 + 2048 + 32768);
    layer.GetPyramid8().GetLevel(1)->SetPixel(0, 0, 3);
    EXPECT_EQ(layer.GetMemorySize(), 16384 + 65536 + 2048 + 32768 + 16384);
    CImage32* slot = layer.GetFolderBuffer(3);
    ASSERT_NE(slot, nullptr);
    const int64_t before = layer.GetMemorySize();
    ASSERT_TRUE(slot->Resize(100, 10));
    // The slot already counted 4 bytes, one 32-bit pixel, when before was taken. The resize
    // replaces them with 4000, so the total grows by 3996.
    EXPECT_EQ(layer.GetMemorySize(), before + 100 * 10 * 4 - 4);
}

TEST_F(LayerRefreshTest, PenRebuildRendersEveryTileAndRefreshesIt)
{
    CLayer pen;
    Make(pen, kLayerPen, 300, 200);
    pen.GetPenStrokes().Strokes().push_back(TPenStroke::FromPoints({TPointD(1, 1), TPointD(50, 40)}, 2.0));
    pen.GetTiles32().SetPixel(10, 10, 0xFF00FF00);
    CImageTile32 work;
    ASSERT_TRUE(work.Resize(300, 200));
    work.SetPixel(200, 150, 0xFF0000FF);
    // Both outputs start with the opposite of what is expected, so the checks show that the call
    // really sets them.
    TRect changed(1, 2, 3, 4);
    bool done = true;
    pen.ContinuePenRender(work, 100, changed, done);
    // Nothing has been queued yet, so done stays false: it reports that a pass has completed a
    // render, not that there is no work left.
    EXPECT_FALSE(done);
    EXPECT_TRUE(changed.IsEmpty());

    // Without the stroke engine's replay every pending tile renders transparent, in the layer and the work
    // image alike, and the pyramid follows.
    pen.RedrawAllPenStrokes();
    EXPECT_TRUE(pen.IsPenRendering());
    // The suffix stays empty while tiles are pending and shows the time once the render has
    // finished, as checked at the end of the pass.
    EXPECT_EQ(PenRenderTimeSuffix(pen.GetPenStrokes()), "");
    // The pass and the refresh after it are timed in their profiling slots. The budget is one no loaded or
    // sanitized run exceeds, so the one pass renders everything.
    CPerfCounters& perf = GetPerfCounters();
    // The counters are shared beyond this test, so they are reset before the pass and again after
    // reading. They are enabled around the one call, so the ticks belong to it.
    perf.ResetAll();
    perf.SetEnabled(true);
    pen.ContinuePenRender(work, 600000, changed, done);
    perf.SetEnabled(false);
    EXPECT_GT(perf.GetTicks(kPerfPenPass), 0);
    EXPECT_GT(perf.GetTicks(kPerfPenRefresh), 0);
    perf.ResetAll();
    EXPECT_TRUE(done);
    EXPECT_FALSE(pen.IsPenRendering());
    // The changed area is the image size, not the 384 x 256 of the tile grid.
    EXPECT_TRUE(changed == TRect(0, 0, 300, 200));
    EXPECT_TRUE(pen.GetPenStrokes().RenderedTiles().IsClean());
    // Starts at 1 so that the 0 expected next has to come from the pixel read. The green pixel set
    // earlier must have been replaced by the render.
    uint32_t v = 1;
    pen.GetTiles32().GetPixel(&v, 10, 10);
    EXPECT_EQ(v, 0u);
    work.GetPixel(&v, 200, 150);
    EXPECT_EQ(v, 0u);
    EXPECT_EQ(LayerRefreshAt(*pen.GetPyramid32().GetLevel(1), 5, 5), 0u);
    const std::string suffix = PenRenderTimeSuffix(pen.GetPenStrokes());
    EXPECT_EQ(suffix, " [" + std::to_string(pen.GetPenStrokes().GetRenderTime()) + " ms]");

    // Without a document there is nothing to render with.
    CLayer loose;
    loose.Create(kLayerPen, 300, 200, nullptr);
    loose.RedrawAllPenStrokes();
    EXPECT_FALSE(loose.IsPenRendering());
}
