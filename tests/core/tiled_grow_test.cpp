/*
 * Grows and shrinks tiled masks by a square of radius r and compares the result with a slow
 * reference that works from distances. A fixture pairs a plain mask with the list of tiles to
 * store as one uniform value; TiledGrowLoad turns it into a tiled image, TiledGrowApply runs the
 * operation in place, and Read brings it back to a plain mask to set against Reference. Later
 * tests compare threaded with serial runs and check that a stopped or failed operation changes
 * nothing. The thread switch, the clock and the allocation failures are global, so the tests set
 * them back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <deque>
#include <random>
#include <vector>

#include "core/tile/tiled_image.h"
#include "core/util/parallel_for.h"
#include "core/util/progress.h"

using namespace koru;

namespace {

// The order is also the index into kKindNames, so a new kind needs its name at the same place.
enum EKind { kExtend8, kShrink8, kKeepEdge8, kExtend1, kShrink1 };
const char* const kKindNames[] = {"Extend 8", "Shrink 8", "ShrinkKeepEdge 8", "Extend 1", "Shrink 1"};

bool IsBits(EKind k)
{
    return k == kExtend1 || k == kShrink1;
}

// A mask as plain values (0 or 1 for bits).
struct TPlain {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    uint8_t& At(int x, int y) { return px[size_t(y) * w + x]; }
    uint8_t At(int x, int y) const { return px[size_t(y) * w + x]; }
    bool operator==(const TPlain& o) const { return w == o.w && h == o.h && px == o.px; }
};

// The reference by distances: a pixel of the extend is the largest level v such that a pixel of value v or
// more lies within Chebyshev distance r; of a shrink the smallest v with a pixel of v or less within r (the
// outside of the image counting as 0 for the edge-shrinking 8-bit shrink). Distances come from a
// breadth-first walk over the 8 neighbours.
TPlain Reference(const TPlain& m, EKind kind, int r)
{
    const bool extend = kind == kExtend8 || kind == kExtend1;
    const uint8_t full = IsBits(kind) ? 1 : 255;
    // A result is one of the values in the mask, so the distinct values are enough as levels. 0 is
    // added because the 8-bit shrink brings it in from outside the canvas: on a full mask no pixel
    // holds it, and the edges would otherwise stay at 255.
    std::vector<uint8_t> levels(m.px);
    levels.push_back(0);
    levels.push_back(full);
    std::sort(levels.begin(), levels.end());
    levels.erase(std::unique(levels.begin(), levels.end()), levels.end());

    TPlain out = m;
    std::fill(out.px.begin(), out.px.end(), extend ? 0 : full);
    std::vector<int> dist(m.px.size());
    for (uint8_t v : levels) {
        // -1 marks a pixel not reached yet. The pixels of the level all start at distance 0, and
        // as a diagonal step costs the same as a straight one, the steps counted are Chebyshev
        // distances.
        std::fill(dist.begin(), dist.end(), -1);
        std::deque<int> q;
        for (size_t i = 0; i < m.px.size(); ++i)
            if (extend ? m.px[i] >= v : m.px[i] <= v) {
                dist[i] = 0;
                q.push_back(int(i));
            }
        while (!q.empty()) {
            const int i = q.front();
            q.pop_front();
            const int x = i % m.w, y = i / m.w;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= m.w || ny >= m.h || dist[size_t(ny) * m.w + nx] >= 0)
                        continue;
                    dist[size_t(ny) * m.w + nx] = dist[size_t(i)] + 1;
                    q.push_back(ny * m.w + nx);
                }
        }
        for (int y = 0; y < m.h; ++y)
            for (int x = 0; x < m.w; ++x) {
                int d = dist[size_t(y) * m.w + x];
                if (kind == kShrink8) {
                    // Example for a full mask and r = 5, in a middle row: the pixel at x = 4 is 5
                    // steps from the outside and turns 0; the one at x = 5 is 6 steps away and
                    // stays 255.
                    const int edge = std::min({x, y, m.w - 1 - x, m.h - 1 - y}) + 1;  // to the 0 outside
                    d = d < 0 ? edge : std::min(d, edge);
                }
                if (d < 0 || d > r)
                    continue;
                uint8_t& o = out.At(x, y);
                o = extend ? std::max(o, v) : std::min(o, v);
            }
    }
    return out;
}

// Zero pixels are skipped so that empty regions get no tile, which needs Resize to hand back an
// empty image, also when img is used again. The uniform tiles are set last; set earlier, they
// would be written into again by the pixel loop.
template <class TTiled>
void TiledGrowLoad(TTiled& img, const TPlain& m, const std::vector<std::pair<TTilePos, uint8_t>>& uniformTiles)
{
    ASSERT_TRUE(img.Resize(m.w, m.h));
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x)
            if (m.At(x, y))
                img.SetPixel(x, y, m.At(x, y));
    for (const auto& [pos, v] : uniformTiles)
        img.SetTileValue(pos.col, pos.row, v);
}

template <class TTiled>
TPlain Read(const TTiled& img)
{
    TPlain m{img.Width(), img.Height(), std::vector<uint8_t>(size_t(img.Width()) * img.Height())};
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x)
            img.GetPixel(&m.At(x, y), x, y);
    return m;
}

template <class TTiled>
bool TiledGrowApply(TTiled& img, EKind kind, int r, TProgressFunc progress)
{
    switch (kind) {
    case kExtend8:
    case kExtend1:
        return img.ExtendSquare(r, progress);
    // Both shrinks use the same call, but the canvas edge counts as 0 for 8 bits only; a full bit
    // mask stays full.
    case kShrink8:
    case kShrink1:
        return img.ShrinkSquare(r, progress);
    case kKeepEdge8:
        // The condition is settled at compile time, so the 1-bit image type needs no
        // ShrinkSquareKeepEdge and returns false for this kind.
        if constexpr (std::is_same_v<TTiled, CImageTile8>)
            return img.ShrinkSquareKeepEdge(r, progress);
    }
    return false;
}

// The fixture of a kind: values, and the tiles that are to stay unallocated at a uniform value.
struct TTiledGrowFixture {
    TPlain mask;
    std::vector<std::pair<TTilePos, uint8_t>> uniform;
};

// 300 x 270 (no multiple of 128): noise over a band that crosses tile edges, a uniform full tile, a
// uniform tile of 100 (8 bits), lone pixels and an empty corner.
TTiledGrowFixture Mixed(bool bits, uint32_t seed)
{
    // The tile grid is 3 x 3, with a last column of 44 pixels and a last row of 14. The noise
    // covers columns 90 to 289 and rows 100 to 159, across the tile edges at x = 128 and 256 and y
    // = 128.
    std::mt19937 rng(seed);
    const uint8_t full = bits ? 1 : 255;
    const uint8_t levels[] = {0, 60, 200, 255};
    TTiledGrowFixture f;
    f.mask = TPlain{300, 270, std::vector<uint8_t>(300 * 270, 0)};
    for (int y = 100; y < 160; ++y)
        for (int x = 90; x < 290; ++x)
            if (rng() % 3 == 0)
                f.mask.At(x, y) = bits ? uint8_t(1) : levels[rng() % 4];
    f.mask.At(5, 5) = bits ? 1 : 200;
    f.mask.At(6, 5) = full;
    f.mask.At(299, 269) = bits ? 1 : 60;
    // Writes the value to the plain mask and to the tile list together, as the two must agree:
    // otherwise the loaded image would differ from the mask given to Reference. For the same
    // reason the tiles are set after the noise, which overlaps tile (2, 0).
    const auto setTile = [&](int col, int row, uint8_t v) {
        for (int y = row * 128; y < std::min(270, row * 128 + 128); ++y)
            for (int x = col * 128; x < std::min(300, col * 128 + 128); ++x)
                f.mask.At(x, y) = v;
        f.uniform.push_back({TTilePos{col, row}, v});
    };
    setTile(2, 0, full);
    if (!bits)
        setTile(0, 2, 100);
    return f;
}

TTiledGrowFixture Full(int w, int h, bool bits)
{
    TTiledGrowFixture f;
    f.mask = TPlain{w, h, std::vector<uint8_t>(size_t(w) * h, bits ? 1 : 255)};
    for (int row = 0; row < (h + 127) / 128; ++row)
        for (int col = 0; col < (w + 127) / 128; ++col)
            f.uniform.push_back({TTilePos{col, row}, uint8_t(bits ? 1 : 255)});
    return f;
}

// The ASSERT macros leave only this helper, so a calling loop goes on with the next case after a
// failure. int() makes gtest print the values as numbers and not as characters.
template <class TTiled>
void CheckAgainstReference(const TTiledGrowFixture& f, EKind kind, int r)
{
    TTiled img;
    TiledGrowLoad(img, f.mask, f.uniform);
    ASSERT_TRUE(TiledGrowApply(img, kind, r, nullptr)) << kKindNames[kind] << " r " << r;
    const TPlain got = Read(img);
    const TPlain want = Reference(f.mask, kind, r);
    ASSERT_EQ(got.w, want.w);
    for (int y = 0; y < want.h; ++y)
        for (int x = 0; x < want.w; ++x)
            ASSERT_EQ(int(got.At(x, y)), int(want.At(x, y)))
                << kKindNames[kind] << " r " << r << " at " << x << "," << y;
}

void CheckKind(EKind kind, const TTiledGrowFixture& f, int r)
{
    if (IsBits(kind))
        CheckAgainstReference<CImageTile1>(f, kind, r);
    else
        CheckAgainstReference<CImageTile8>(f, kind, r);
}

TEST(SquareGrowShrink, MatchesTheSquareReference)
{
    // Several radii lie around the tile size of 128. From 300 on they exceed the largest distance
    // in the mask, 299, so the square around a pixel covers the whole image.
    const int radii[] = {0, 1, 2, 15, 127, 128, 130, 300, 700};
    for (EKind kind : {kExtend8, kShrink8, kKeepEdge8, kExtend1, kShrink1}) {
        const TTiledGrowFixture f = Mixed(IsBits(kind), 11);
        for (int r : radii)
            CheckKind(kind, f, r);
    }
}

TEST(SquareGrowShrink, FullAndEmptyMasks)
{
    for (EKind kind : {kShrink8, kKeepEdge8, kShrink1}) {
        const TTiledGrowFixture f = Full(300, 270, IsBits(kind));
        CheckKind(kind, f, 5);
    }
    // A full mask keeps every pixel and needs no tile where the canvas edges do not shrink it.
    for (EKind kind : {kKeepEdge8, kShrink1, kExtend8, kExtend1}) {
        const TTiledGrowFixture f = Full(300, 270, IsBits(kind));
        if (IsBits(kind)) {
            CImageTile1 img;
            TiledGrowLoad(img, f.mask, f.uniform);
            ASSERT_TRUE(TiledGrowApply(img, kind, 5, nullptr));
            // Reading pixels would not show whether a uniform tile was allocated, so the image
            // itself is asked.
            EXPECT_FALSE(img.HasTiles()) << kKindNames[kind];
        } else {
            CImageTile8 img;
            TiledGrowLoad(img, f.mask, f.uniform);
            ASSERT_TRUE(TiledGrowApply(img, kind, 5, nullptr));
            EXPECT_FALSE(img.HasTiles()) << kKindNames[kind];
        }
    }
    CImageTile8 empty;
    ASSERT_TRUE(empty.Resize(1000, 600));
    for (int r : {1, 200, 5000}) {
        ASSERT_TRUE(empty.ExtendSquare(r, nullptr));
        EXPECT_FALSE(empty.HasTiles());
        EXPECT_TRUE(empty.GetUsedRect().IsEmpty());
    }
}

TEST(SquareGrowShrink, SmallShapes)
{
    CImageTile8 img;
    ASSERT_TRUE(img.Resize(200, 200));
    img.SetPixel(127, 127, 200);  // across four tiles
    ASSERT_TRUE(img.ExtendSquare(3, nullptr));
    // 2 x 3 + 1 = 7 pixels a side, from 124 to 130. The corner (130, 124) is filled as well, so
    // the shape is a square and not a disc.
    EXPECT_EQ(img.GetContentRect(), TRect(124, 124, 7, 7));
    uint8_t v;
    img.GetPixel(&v, 130, 124);
    EXPECT_EQ(v, 200);

    ASSERT_TRUE(img.Resize(50, 50));
    img.SetPixel(10, 10, 100);
    img.SetPixel(11, 10, 255);
    ASSERT_TRUE(img.ExtendSquare(1, nullptr));
    for (int y = 9; y <= 11; ++y) {
        // Column 9 reaches only the 100; columns 10 to 12 have the 255 within one step, and the
        // larger value wins.
        const uint8_t row[] = {100, 255, 255, 255};
        for (int i = 0; i < 4; ++i) {
            img.GetPixel(&v, 9 + i, y);
            EXPECT_EQ(v, row[i]) << 9 + i << "," << y;
        }
    }

    ASSERT_TRUE(img.Resize(30, 30));
    img.FillRect(10, 10, 3, 3, 255);
    img.SetPixel(11, 11, 100);
    // Only the middle pixel has no 0 within one step; the smallest value in its 3 x 3 square is
    // its own 100.
    ASSERT_TRUE(img.ShrinkSquareKeepEdge(1, nullptr));
    EXPECT_EQ(img.GetContentRect(), TRect(11, 11, 1, 1));
    img.GetPixel(&v, 11, 11);
    EXPECT_EQ(v, 100);
}

// ---- Threads, stops and failures ----

std::atomic<int64_t> g_tiledGrowNow{0};
// Time moves on by 1000 at each reading, so it passes between two readings however fast the code
// runs.
int64_t TiledGrowSteppingClock()
{
    return g_tiledGrowNow += 1000;
}
std::atomic<int> g_tiledGrowCalls{0};
std::atomic<int> g_tiledGrowStopAt{0};
// Returns false, which asks for a stop, at the call numbered g_tiledGrowStopAt and true again
// after it, so the operation itself has to remember the stop. Calls count from 1, so -1 lets a run
// finish.
bool TiledGrowCountingProgress(TProgressInfo*)
{
    return ++g_tiledGrowCalls != g_tiledGrowStopAt;
}

TTiledGrowFixture Noise(int w, int h, uint32_t seed)
{
    std::mt19937 rng(seed);
    TTiledGrowFixture f;
    f.mask = TPlain{w, h, std::vector<uint8_t>(size_t(w) * h)};
    for (auto& p : f.mask.px)
        p = rng() % 2 ? uint8_t(rng()) : 0;
    return f;
}

TEST(SquareGrowShrink, ParallelEqualsSerial)
{
    // 1000 x 700 makes 8 x 6 tiles to share among threads, and the radius 140 reaches past a whole
    // tile.
    const TTiledGrowFixture f = Noise(1000, 700, 5);
    for (EKind kind : {kExtend8, kShrink8, kKeepEdge8}) {
        for (int r : {1, 15, 140}) {
            CImageTile8 a, b;
            TiledGrowLoad(a, f.mask, f.uniform);
            TiledGrowLoad(b, f.mask, f.uniform);
            SetMultiThreadEnabled(true);
            ASSERT_TRUE(TiledGrowApply(a, kind, r, nullptr));
            SetMultiThreadEnabled(false);
            ASSERT_TRUE(TiledGrowApply(b, kind, r, nullptr));
            SetMultiThreadEnabled(true);
            ASSERT_TRUE(Read(a) == Read(b)) << kKindNames[kind] << " r " << r;
        }
    }
    TTiledGrowFixture bits = f;
    // The comparison turns the bytes into 0 and 1. The tile list is empty, so it holds no 8-bit
    // value that would need the same.
    for (auto& p : bits.mask.px)
        p = p > 128;
    for (EKind kind : {kExtend1, kShrink1}) {
        CImageTile1 a, b;
        TiledGrowLoad(a, bits.mask, bits.uniform);
        TiledGrowLoad(b, bits.mask, bits.uniform);
        ASSERT_TRUE(TiledGrowApply(a, kind, 7, nullptr));
        SetMultiThreadEnabled(false);
        ASSERT_TRUE(TiledGrowApply(b, kind, 7, nullptr));
        SetMultiThreadEnabled(true);
        ASSERT_TRUE(Read(a) == Read(b)) << kKindNames[kind];
        ASSERT_TRUE(Read(a) == Reference(bits.mask, kind, 7)) << kKindNames[kind];
    }
}

TEST(SquareGrowShrink, AStoppedPassOrAMissingTileLeavesTheMaskUnchanged)
{
    SetClockSourceForTest(TiledGrowSteppingClock);
    const TTiledGrowFixture f = Mixed(false, 3);
    for (bool threads : {false, true}) {
        SetMultiThreadEnabled(threads);
        for (EKind kind : {kExtend8, kShrink8}) {
            // The number of reports of a complete run, then a stop at each of them.
            CImageTile8 img;
            TiledGrowLoad(img, f.mask, f.uniform);
            g_tiledGrowCalls = 0;
            g_tiledGrowStopAt = -1;
            ASSERT_TRUE(TiledGrowApply(img, kind, 20, TiledGrowCountingProgress));
            const int reports = g_tiledGrowCalls;
            ASSERT_GE(reports, 2) << "a report per batch of each pass";
            for (int stop = 1; stop <= reports; ++stop) {
                // Loaded afresh, since the counting run changed the image. The stop moves through
                // the reports up to the last one, when much of the work is done, and the mask must
                // still read as before.
                TiledGrowLoad(img, f.mask, f.uniform);
                g_tiledGrowCalls = 0;
                g_tiledGrowStopAt = stop;
                EXPECT_FALSE(TiledGrowApply(img, kind, 20, TiledGrowCountingProgress)) << kKindNames[kind] << " stop " << stop;
                ASSERT_TRUE(Read(img) == f.mask) << kKindNames[kind] << " stop " << stop;
            }
        }
    }
    SetMultiThreadEnabled(true);
    SetClockSourceForTest(nullptr);

    for (EKind kind : {kExtend8, kShrink8, kKeepEdge8}) {
        CImageTile8 img;
        TiledGrowLoad(img, f.mask, f.uniform);
        // EXPECT_FALSE and not ASSERT on the next line, so that the reset is reached also when the
        // check fails.
        FailTileAllocationsForTest(1);
        EXPECT_FALSE(TiledGrowApply(img, kind, 4, nullptr)) << kKindNames[kind];
        FailTileAllocationsForTest(0);
        EXPECT_TRUE(Read(img) == f.mask) << kKindNames[kind];
    }
}

}  // namespace
