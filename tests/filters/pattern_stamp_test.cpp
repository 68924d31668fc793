/*
 * Stamps small patterns onto tiled targets of 32, 8 and 1 bits and compares the result with
 * pattern positions worked out by hand. TTextureFillParams turns angle, scale, centre and offset
 * into a fixed-point start and steps; the stamp follows these over the target rectangle, reads the
 * pattern pixel and weakens it by mask and opacity. Each call gets one target and null for the
 * other two, and 1-bit targets can take a screentone that decides the dots. The thread switch,
 * thread count and clock are global, so the tests that change them set them back for the next one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "colour_fixture.h"
#include "core/util/parallel_for.h"
#include "core/util/progress.h"
#include "filters/base/pattern_stamp.h"
#include "render/base/halftone_patterns.h"

using colour_fixture::Pixels;
using koru::CImageTile1;
using koru::CImageTile32;
using koru::CImageTile8;

namespace {

// This is pi, so kHalfTurn / 2 in the cases is a turn of 90 degrees.
constexpr double kHalfTurn = 3.14159265358979323846;

// The % operator keeps the sign of v, so -1 % 3 is -1. Adding n and reducing again gives 2, the
// pattern column left of column 0.
int Mod(int v, int n) { return ((v % n) + n) % n; }

// 3 x 2, opaque, every pixel its own colour.
uint32_t PatternColour(int px, int py) { return 0xFF000000u | uint32_t(px + 1) << 16 | uint32_t(py + 1) << 8; }

// Red holds the column and green the row, both counted from 1, so a failure shows which coordinate
// went wrong and no stamped pixel equals an empty 0.
void MakePattern(CImageTile32& pattern)
{
    pattern.Resize(3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            pattern.SetPixel(x, y, PatternColour(x, y));
}

int64_t g_stampClock = 0;
// Each reading moves the clock on by 1000, so time passes without waiting.
int64_t StampClock() { return g_stampClock += 1000; }
// Returning false asks the run to stop.
bool StopAtOnce(TProgressInfo*) { return false; }

}  // namespace

TEST(PatternStamp, MappingInFixedPoint)
{
    struct Case {
        double angle, scale;
        int64_t startU, startV, stepXu, stepXv, stepYu, stepYv;
    };
    // The start is the pattern's middle in 1/65536 pixel: 1.5 x 65536 = 98304 and 1 x 65536. Scale
    // 2 halves the steps, since two target pixels share one pattern pixel. After the quarter turn
    // a step right in the target goes one row up in the pattern.
    const Case cases[] = {
        {0.0, 1.0, 98304, 65536, 65536, 0, 0, 65536},
        {kHalfTurn / 2, 1.0, 98304, 65536, 0, -65536, 65536, 0},
        {0.0, 2.0, 98304, 65536, 32768, 0, 0, 32768},
    };
    for (const Case& c : cases) {
        TTextureFillParams p;
        p.angle = c.angle;
        p.scale = c.scale;
        int64_t v[8];
        ASSERT_TRUE(p.GetMapping(3, 2, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]));
        const int64_t want[8] = {0, 0, c.startU, c.startV, c.stepXu, c.stepXv, c.stepYu, c.stepYv};
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(v[i], want[i]) << c.angle << " " << c.scale << " " << i;
    }
    // A zero or non-finite scale, or an angle that is not finite, gives no mapping.
    for (double bad : {0.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        TTextureFillParams p;
        p.scale = bad;
        int64_t v[8];
        EXPECT_FALSE(p.GetMapping(3, 2, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]));
        p.scale = 1.0;
        // 0 is a valid angle, so the zero case tries NaN here instead. The scale is back at 1,
        // which leaves the angle as the only reason to refuse.
        p.angle = bad == 0.0 ? std::nan("") : bad;
        EXPECT_FALSE(p.GetMapping(3, 2, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]));
    }
}

TEST(PatternStamp, ColourPatternAcrossTileEdges)
{
    // Which pattern pixel target pixel (X, Y) takes; false where nothing is stamped.
    using Expect = std::function<bool(int, int, int&, int&)>;
    struct Case {
        const char* name;
        double angle, scale;
        bool repeat;
        int offsetX, centreX, centreY;
        Expect expect;
    };
    // The formulas follow from the start at the pattern's middle (1.5, 1), rounded down. Plain
    // gives x + 1.5, hence x + 1; scale 2 gives 1.5 + x / 2 = (x + 3) / 2; centre 10 gives x - 10
    // + 1.5, hence x - 9. In the last case only target pixels (0, 0) and (1, 0) hit the single
    // copy.
    const Case cases[] = {
        {"plain", 0.0, 1.0, true, 0, 0, 0,
         [](int x, int y, int& px, int& py) { return px = Mod(x + 1, 3), py = Mod(y + 1, 2), true; }},
        {"quarter turn", kHalfTurn / 2, 1.0, true, 0, 0, 0,
         [](int x, int y, int& px, int& py) { return px = Mod(y + 1, 3), py = Mod(1 - x, 2), true; }},
        {"scale 2", 0.0, 2.0, true, 0, 0, 0,
         [](int x, int y, int& px, int& py) { return px = Mod((x + 3) / 2, 3), py = Mod((y + 2) / 2, 2), true; }},
        {"offset", 0.0, 1.0, true, 1, 0, 0,
         [](int x, int y, int& px, int& py) { return px = Mod(x + 2, 3), py = Mod(y + 1, 2), true; }},
        {"centre", 0.0, 1.0, true, 0, 10, 20,
         [](int x, int y, int& px, int& py) { return px = Mod(x - 9, 3), py = Mod(y - 19, 2), true; }},
        // A start of (1.5 - 60000) x 65536 needs more than 32 bits.
        {"far centre at half scale", 0.0, 0.5, true, 0, 30000, 0,
         [](int x, int y, int& px, int& py) { return px = Mod(2 * x - 59999, 3), py = Mod(2 * y + 1, 2), true; }},
        {"one copy", 0.0, 1.0, false, 0, 0, 0,
         [](int x, int y, int& px, int& py) { return px = x + 1, py = y + 1, px < 3 && py < 2; }},
    };
    CImageTile32 pattern;
    MakePattern(pattern);
    // Both the threaded and the serial path have to give the same hand-computed picture.
    for (bool threads : {true, false}) {
        SetMultiThreadEnabled(threads);
        for (const Case& c : cases) {
            TTextureFillParams p;
            p.angle = c.angle;
            p.scale = c.scale;
            p.repeat = c.repeat;
            p.offsetX = c.offsetX;
            p.centreX = c.centreX;
            p.centreY = c.centreY;
            CImageTile32 target;
            target.Resize(300, 200);
            // A rectangle reaching past the image stamps the cells inside its grid.
            ASSERT_TRUE(StampTexture32(&target, nullptr, nullptr, TRect(-200, -100, 1000, 1000), nullptr, &pattern, &p,
                                       nullptr))
                << c.name;
            int wrong = 0;
            for (int y = 0; y < 200; ++y)
                for (int x = 0; x < 300; ++x) {
                    int px = 0, py = 0;
                    const uint32_t want = c.expect(x, y, px, py) ? PatternColour(px, py) : 0u;
                    uint32_t got = 0;
                    target.GetPixel(&got, x, y);
                    // At most three pixels are reported per case, while wrong goes on counting
                    // them all.
                    if (got != want && wrong++ < 3)
                        ADD_FAILURE() << c.name << " at " << x << "," << y << ": " << std::hex << got << " not " << want;
                }
            EXPECT_EQ(wrong, 0) << c.name;
        }
    }
    SetMultiThreadEnabled(true);
}

TEST(PatternStamp, SelectionOpacityAndTransparentPixels)
{
    // An 8-bit ink pattern onto an 8-bit target: the value is the mask at (x + 5, y), also 0 past the mask.
    CImageTile8 ink;
    ink.Resize(4, 4);
    // Full ink everywhere, so the stamped value is decided by mask and opacity alone.
    ink.SetTileValue(0, 0, 255);
    CImageTile8 mask;
    mask.Resize(200, 4);
    for (int x = 0; x < 200; ++x)
        for (int y = 0; y < 4; ++y)
            mask.SetPixel(x, y, uint8_t(x));
    TTextureFillParams p;
    p.maskOffsetX = 5;
    CImageTile8 target;
    target.Resize(200, 4);
    StampTexture8(nullptr, &target, nullptr, TRect(0, 0, 200, 4), &mask, &ink, &p, nullptr);
    for (int x = 0; x < 200; ++x) {
        uint8_t v = 0;
        target.GetPixel(&v, x, 2);
        // The last five columns look past the 200-pixel mask and get nothing; x = 194 reads the
        // last mask value, 199.
        EXPECT_EQ(v, x + 5 < 200 ? x + 5 : 0) << x;
    }
    // Half coverage halves the stamp; binarize turns it into all or nothing.
    p.maskOffsetX = 0;
    p.opacity = 128;
    target.Clear();
    StampTexture8(nullptr, &target, nullptr, TRect(0, 0, 200, 4), nullptr, &ink, &p, nullptr);
    uint8_t v = 0;
    target.GetPixel(&v, 3, 3);
    EXPECT_EQ(v, 128);
    p.binarize = true;
    // 127 is just under half of 255, so binarize must drop the stamp. v still holds 128 from the
    // reading above, so the 0 has to come from the target.
    p.opacity = 127;
    target.Clear();
    StampTexture8(nullptr, &target, nullptr, TRect(0, 0, 200, 4), nullptr, &ink, &p, nullptr);
    target.GetPixel(&v, 3, 3);
    EXPECT_EQ(v, 0);

    // A transparent colour pattern pixel leaves every target format alone.
    CImageTile32 clear;
    // Nothing is drawn into this pattern, so its pixels stay at alpha 0.
    clear.Resize(2, 2);
    TTextureFillParams q;
    CImageTile32 t32;
    t32.Resize(8, 8);
    t32.SetTileValue(0, 0, 0x80112233u);
    CImageTile8 t8;
    t8.Resize(8, 8);
    t8.SetTileValue(0, 0, 77);
    CImageTile1 t1;
    t1.Resize(8, 8);
    t1.SetTileValue(0, 0, 1);
    StampTexture32(&t32, nullptr, nullptr, TRect(0, 0, 8, 8), nullptr, &clear, &q, nullptr);
    StampTexture32(nullptr, &t8, nullptr, TRect(0, 0, 8, 8), nullptr, &clear, &q, nullptr);
    StampTexture32(nullptr, nullptr, &t1, TRect(0, 0, 8, 8), nullptr, &clear, &q, nullptr);
    EXPECT_EQ(Pixels(t32), std::vector<uint32_t>(64, 0x80112233u));
    EXPECT_EQ(Pixels(t8), std::vector<uint8_t>(64, 77));
    EXPECT_EQ(Pixels(t1), std::vector<uint8_t>(64, 1));

    // Protect alpha keeps every target alpha, transparent pixels included.
    CImageTile32 pattern;
    MakePattern(pattern);
    q.protectAlpha = true;
    // The check below relies on this emptying the image: leftover pixels with alpha 0x80 would
    // fail it.
    t32.Resize(8, 8);
    t32.SetPixel(1, 1, 0x40FFFFFFu);
    StampTexture32(&t32, nullptr, nullptr, TRect(0, 0, 8, 8), nullptr, &pattern, &q, nullptr);
    for (uint32_t c : Pixels(t32))
        EXPECT_TRUE((c >> 24) == 0 || (c >> 24) == 0x40) << std::hex << c;
    uint32_t c = 0;
    t32.GetPixel(&c, 1, 1);
    // The colour has to change although the alpha stays 0x40; otherwise a stamp that did nothing
    // would pass.
    EXPECT_NE(c, 0x40FFFFFFu);
}

TEST(PatternStamp, OneBitTargetsThroughTheScreentone)
{
    // Colour pixels set or clear the tone's dot for their ink; ink patterns only set.
    CTonePattern tone;
    tone.SetToneMode(2);
    CImageTile32 colour;
    colour.Resize(2, 2);
    colour.SetPixel(0, 0, 0xFF000000u);
    colour.SetPixel(1, 0, 0xFFFFFFFFu);
    colour.SetPixel(0, 1, 0xFF808080u);
    colour.SetPixel(1, 1, 0x00000000u);
    CImageTile8 ink;
    ink.Resize(2, 2);
    ink.SetPixel(0, 0, 255);
    ink.SetPixel(1, 0, 0);
    ink.SetPixel(0, 1, 100);
    ink.SetPixel(1, 1, 200);
    TTextureFillParams p;
    // Both grounds are needed: on 0 a cleared dot looks like an untouched one, and only on 1 does
    // the difference between colour and ink patterns show.
    for (uint8_t ground : {uint8_t(0), uint8_t(1)}) {
        CImageTile1 fromColour, fromInk;
        fromColour.Resize(140, 16);
        fromInk.Resize(140, 16);
        // The target is 140 wide and spans two tiles, so both get the ground value.
        for (int col = 0; col < 2; ++col) {
            fromColour.SetTileValue(col, 0, ground);
            fromInk.SetTileValue(col, 0, ground);
        }
        StampTexture32(nullptr, nullptr, &fromColour, TRect(0, 0, 140, 16), nullptr, &colour, &p, &tone);
        StampTexture8(nullptr, nullptr, &fromInk, TRect(0, 0, 140, 16), nullptr, &ink, &p, &tone);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 140; ++x) {
                // Stamping starts at the middle of the 2 x 2 pattern, so target (0, 0) takes
                // pattern pixel (1, 1).
                const int px = (x + 1) & 1, py = (y + 1) & 1;
                uint32_t cp = 0;
                uint8_t b = 0;
                colour.GetPixel(&cp, px, py);
                ink.GetPixel(&b, px, py);
                // The transparent pixel also ends up with luma 0, but its alpha is tested first,
                // so that value is not used.
                const int luma = cp == 0xFF808080u ? 128 : cp == 0xFFFFFFFFu ? 255 : 0;
                // Dark colours need much ink, hence 255 - luma: black asks for 255, white for 0.
                // An opaque pixel without a dot writes 0 even over a ground of 1.
                const uint8_t wantColour = (cp >> 24) == 0 ? ground : tone.ToneDotAt(x, y, 255 - luma) ? 1 : 0;
                // Ink 0 or a missing dot leaves the ground as it was.
                const uint8_t wantInk = b != 0 && tone.ToneDotAt(x, y, b) ? 1 : ground;
                uint8_t got = 0;
                fromColour.GetPixel(&got, x, y);
                EXPECT_EQ(got, wantColour) << int(ground) << " colour " << x << "," << y;
                fromInk.GetPixel(&got, x, y);
                EXPECT_EQ(got, wantInk) << int(ground) << " ink " << x << "," << y;
            }
    }
}

TEST(PatternStamp, HueShiftOnTheCopyAndPerPixelAgree)
{
    // A small pattern is shifted once into a copy; one of 65,536 pixels or more is shifted per pixel.
    for (int side : {2, 256}) {
        // Side 256 gives exactly 65,536 pixels, the smallest size that takes the per-pixel way.
        CImageTile32 pattern;
        pattern.Resize(side, side);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                pattern.SetPixel(x, y, (x + y) % 2 ? 0xFF808080u : 0xFFFF0000u);
        TTextureFillParams p;
        // Red turned by 120 degrees becomes pure green, while grey has no hue and must come back
        // unchanged.
        p.hueShift = 120.0;
        CImageTile32 target;
        target.Resize(130, 4);
        StampTexture32(&target, nullptr, nullptr, TRect(0, 0, 130, 4), nullptr, &pattern, &p, nullptr);
        for (int x = 0; x < 130; ++x) {
            uint32_t got = 0;
            target.GetPixel(&got, x, 0);
            // The stamp starts at (side / 2, side / 2). Both sides are even, so wrapping round
            // keeps the checkerboard's parity and grey falls on odd x.
            const bool grey = (x + side / 2 + side / 2) % 2 != 0;
            EXPECT_EQ(got, grey ? 0xFF808080u : 0xFF00FF00u) << side << " " << x;
        }
    }
}

TEST(PatternStamp, StoppedRunReportsFalse)
{
    CImageTile32 pattern;
    MakePattern(pattern);
    TTextureFillParams p;
    p.progress = StopAtOnce;
    CImageTile32 target;
    target.Resize(600, 300);
    // Tiles are then stamped one after another, so the first pixel is done and the last is not
    // when the run stops.
    SetMultiThreadEnabled(false);
    SetClockSourceForTest(StampClock);
    const bool done = StampTexture32(&target, nullptr, nullptr, TRect(0, 0, 600, 300), nullptr, &pattern, &p, nullptr);
    // Clock and threading are put back before the checks, so a failure there cannot leave them
    // changed for other tests.
    SetClockSourceForTest(nullptr);
    SetMultiThreadEnabled(true);
    EXPECT_FALSE(done);
    uint32_t first = 0, last = 0;
    target.GetPixel(&first, 0, 0);
    target.GetPixel(&last, 599, 299);
    // What was stamped before the stop remains; the run does not undo it.
    EXPECT_NE(first, 0u);
    EXPECT_EQ(last, 0u) << "later tiles are not stamped";
}

// Records stamped in runs on several workers and several batches give the serial result.
TEST(PatternStamp, ThreadedRunsEqualSerial)
{
    CImageTile32 pattern;
    MakePattern(pattern);
    TTextureFillParams p;
    // The odd angle and bilinear sampling put most samples between pattern pixels, where a
    // different start per run of tiles would show.
    p.angle = 0.4;
    p.bilinear = true;
    CImageTile32 serial, threaded;
    serial.Resize(4096, 1100);
    threaded.Resize(4096, 1100);
    // The edges do not fall on tile borders, so partly covered tiles are compared too.
    const TRect rect(5, 3, 4000, 1090);
    SetMultiThreadEnabled(false);
    ASSERT_TRUE(StampTexture32(&serial, nullptr, nullptr, rect, nullptr, &pattern, &p, nullptr));
    SetMultiThreadEnabled(true);
    for (int threads : {2, 3, 8}) {
        SCOPED_TRACE(threads);
        SetThreadCountOverride(threads);
        // Removes the stamp of the previous thread count, which would otherwise hide tiles that
        // this run missed.
        threaded.Clear();
        ASSERT_TRUE(StampTexture32(&threaded, nullptr, nullptr, rect, nullptr, &pattern, &p, nullptr));
        // 0 lifts the override again.
        SetThreadCountOverride(0);
        int wrong = 0;
        // Only every 7th row and 3rd column is compared to save time. Neither step divides the
        // tile size, so the positions checked shift from tile to tile.
        for (int y = 0; y < 1100; y += 7)
            for (int x = 0; x < 4096; x += 3) {
                uint32_t a = 0, b = 0;
                serial.GetPixel(&a, x, y);
                threaded.GetPixel(&b, x, y);
                wrong += a != b;
            }
        EXPECT_EQ(wrong, 0);
    }
}
