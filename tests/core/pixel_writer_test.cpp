/*
 * Checks the per-pixel writers of TWarpParams, which mix one sample into a target pixel under a
 * coverage argument and the opacity held in the object. The tests are tables of cases: a runner
 * copies a case's opacity into the parameters, a helper prepares a small image, calls the writer
 * through a member pointer and reads the pixel back, and the runner compares it with the expected
 * value. The helpers also check what must not change, namely neighbouring pixels and tiles that
 * need no allocation. Expected values are exact integers, so a change in rounding or in the order
 * of divisions can fail a case.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/tile/pixel_writer.h"

using namespace koru;

namespace {

// The arguments are target, x, y, sample and coverage. Opacity is not among them, which is why the
// runners set it on the object before each call.
template <class TTarget, class TSample>
using TWriterFn = void (TWarpParams::*)(TTarget&, int, int, TSample, int) const;

// One table row. TV is the pixel type of the target and TS the sample type, and they differ when a
// writer converts between depths.
template <class TV, class TS>
struct TCase {
    TV dst;  // the target pixel before the write
    TS sample;
    int coverage;
    int opacity;
    // When this equals dst, the row also demands that a tiled target stays unallocated.
    TV expected;
};

// TV appears only in the return type and cannot be deduced, so callers spell out both template
// arguments. Inside a gtest macro such a call needs its own parentheses, or the comma between the
// arguments would split the macro's parameters.
template <class TImg, class TV>
TV PixelWriterAt(const TImg& img, int x, int y)
{
    TV v;
    img.GetPixel(&v, x, y);
    return v;
}

// Writes at (128, 128) of a 130 x 130 tiled image whose tile (1, 1) reads dst: once with the tile allocated,
// once unallocated. Both must agree, only that pixel may change, and the unallocated tile must be created
// exactly when the pixel changes.
template <class TT, class TS>
typename TT::Value WriteOnTile(const TWarpParams& w, TWriterFn<TT, TS> put, typename TT::Value dst, TS sample,
                               int coverage)
{
    using TV = typename TT::Value;
    TT alloc, lazy;
    // EXPECT rather than ASSERT, because a fatal gtest assertion can only be used in a function
    // returning void.
    EXPECT_TRUE(alloc.Resize(130, 130));
    EXPECT_TRUE(lazy.Resize(130, 130));
    // The tile value is set before TileAlloc, and the checks at 129 below require the allocated
    // tile to still read dst around the written pixel.
    alloc.SetTileValue(1, 1, dst);
    EXPECT_NE(alloc.TileAlloc(1, 1), nullptr);
    lazy.SetTileValue(1, 1, dst);
    (w.*put)(alloc, 128, 128, sample, coverage);
    (w.*put)(lazy, 128, 128, sample, coverage);
    const TV out = PixelWriterAt<TT, TV>(alloc, 128, 128);
    // The pixel must not depend on whether storage existed beforehand, so a writer has to blend
    // with the tile's value when it creates the tile.
    EXPECT_EQ((PixelWriterAt<TT, TV>(lazy, 128, 128)), out);
    EXPECT_EQ((PixelWriterAt<TT, TV>(alloc, 129, 129)), dst);
    EXPECT_EQ((PixelWriterAt<TT, TV>(alloc, 129, 128)), dst);
    // For example, a row with coverage 0 gives out == dst, and GetTile must then still return
    // null.
    EXPECT_EQ(lazy.GetTile(1, 1) != nullptr, out != dst);
    // Tile (0, 0) was never given a value or storage, so a tile here would mean the writer picked
    // the wrong one.
    EXPECT_FALSE(alloc.GetTile(0, 0) || lazy.GetTile(0, 0));
    return out;
}

// Writes at (1, 1) of a 2 x 2 plain image filled with dst; the other pixels must stay.
template <class TImg, class TV, class TS>
TV WriteOnImage(const TWarpParams& w, TWriterFn<TImg, TS> put, TV dst, TS sample, int coverage)
{
    TImg img(2, 2);
    img.Fill(dst);
    (w.*put)(img, 1, 1, sample, coverage);
    EXPECT_EQ((PixelWriterAt<TImg, TV>(img, 0, 1)), dst);
    EXPECT_EQ((PixelWriterAt<TImg, TV>(img, 1, 0)), dst);
    return PixelWriterAt<TImg, TV>(img, 1, 1);
}

// The parameters come by value, so changing opacity per row leaves the caller's object alone,
// while settings such as colour and maxMode carry over to all rows.
template <class TT, class TS>
void RunOnTile(TWarpParams w, TWriterFn<TT, TS> put, const std::vector<TCase<typename TT::Value, TS>>& cases)
{
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        // Rows are identified in failure output by their zero-based index in the table.
        SCOPED_TRACE(testing::Message() << "case " << i);
        w.opacity = c.opacity;
        EXPECT_EQ(WriteOnTile(w, put, c.dst, c.sample, c.coverage), c.expected);
    }
}

// One table through the tiled and the plain form of a writer.
template <class TT, class TImg, class TS>
void RunOnBoth(TWarpParams w, TWriterFn<TT, TS> onTile, TWriterFn<TImg, TS> onImage,
               const std::vector<TCase<typename TT::Value, TS>>& cases)
{
    RunOnTile(w, onTile, cases);
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(testing::Message() << "plain case " << i);
        w.opacity = c.opacity;
        EXPECT_EQ(WriteOnImage(w, onImage, c.dst, c.sample, c.coverage), c.expected);
    }
}

}  // namespace

// Mul8 divides the product by 255 and truncates. Alpha16 keeps the plain product, 255 x 254 =
// 64770, except that two full inputs give 65535 instead of 65025, so that full strength can be
// told apart.
TEST(PixelWriter, OpacityArithmetic)
{
    EXPECT_EQ(TWarpParams::Mul8(255, 255), 255u);
    EXPECT_EQ(TWarpParams::Mul8(128, 255), 128u);
    EXPECT_EQ(TWarpParams::Mul8(0, 255), 0u);
    EXPECT_EQ(TWarpParams::Mul8(200, 150), 117u);  // 30000 / 255 = 117.6, truncated
    EXPECT_EQ(TWarpParams::Alpha16(255, 255), 65535u);
    EXPECT_EQ(TWarpParams::Alpha16(255, 254), 64770u);
    EXPECT_EQ(TWarpParams::Alpha16(128, 255), 32640u);
}

TEST(PixelWriter, SixteenBitLerps)
{
    using C = TCase<uint16_t, uint16_t>;
    // The weights are alpha and 65535 - alpha, while the shift divides by 65536. In the last row
    // alpha is 255 x 128 = 32640, so 65535 x 32895 >> 16 gives 32894. The same mix at alpha 65535
    // would turn 40000 into 39999, hence the exact copy at full strength.
    RunOnBoth(TWarpParams{}, &TWarpParams::Put16ToTile16, &TWarpParams::Put16ToImage16,
              std::vector<C>{
                  {0, 40000, 255, 255, 40000},  // full strength copies
                  {1234, 40000, 0, 255, 1234},
                  {1234, 40000, 255, 0, 1234},
                  {0, 65535, 128, 255, 32639},  // alpha 32640, mix shifted by 16
                  {65535, 0, 255, 128, 32894},
              });
}

TEST(PixelWriter, EightBitSamplesOntoSixteenBits)
{
    using C = TCase<uint16_t, uint8_t>;
    TWarpParams w;
    // In this mode the result is the larger of the old pixel and sample x coverage: 100 x 255 =
    // 25500 replaces 20000 but leaves 30000 alone.
    w.maxMode = true;
    RunOnTile(w, &TWarpParams::Put8ToTile16,
              std::vector<C>{
                  {0, 255, 255, 255, 65025},  // sample x coverage, not widened to 65535
                  {0, 200, 100, 0, 20000},    // the opacity is not used
                  {30000, 100, 255, 255, 30000},
                  {25500, 100, 255, 255, 25500},
                  {20000, 100, 255, 255, 25500},
              });
    // Without maxMode the sample is shifted left by 8 and mixed by alpha. For the last row, (65280
    // x 32640 + 1000 x 32895) >> 16 = 33014; shifting the two products separately would lose one
    // and give 33013.
    w.maxMode = false;
    RunOnTile(w, &TWarpParams::Put8ToTile16,
              std::vector<C>{
                  {0, 255, 255, 255, 65280},  // alpha 65535: the sample << 8
                  {4321, 255, 255, 0, 4321},
                  {1000, 255, 128, 255, 33014},
              });
}

TEST(PixelWriter, BitsAreSetNeverCleared)
{
    using C = TCase<uint8_t, uint8_t>;
    // Coverage acts as a threshold here: 127 writes nothing and 128 sets the bit.
    RunOnBoth(TWarpParams{}, &TWarpParams::Put1ToTile1, &TWarpParams::Put1ToImage1,
              std::vector<C>{
                  {0, 1, 127, 255, 0},
                  {0, 1, 128, 255, 1},
                  {0, 0, 128, 255, 0},
                  {1, 0, 255, 255, 1},  // a clear sample bit leaves a set pixel
                  {0, 3, 200, 0, 1},    // bit 0 only; the opacity is not used
                  {0, 2, 255, 255, 0},
              });
}

TEST(PixelWriter, ColourSamplesOntoThirtyTwoBits)
{
    using C = TCase<uint32_t, uint32_t>;
    // Coverage and opacity scale the sample's alpha. On an empty pixel the colour channels are
    // taken unchanged and only alpha shrinks, so 0xFF at coverage 128 becomes 0x80. In the last
    // row alpha becomes 128 + 128 x 127 / 255 = 191, which is 0xBF.
    RunOnBoth(TWarpParams{}, &TWarpParams::Put32ToTile32, &TWarpParams::Put32ToImage32,
              std::vector<C>{
                  {0, 0x80336699u, 255, 255, 0x80336699u},
                  {0, 0xFF336699u, 255, 128, 0x80336699u},
                  {0, 0xFF336699u, 128, 255, 0x80336699u},
                  {0xFF000000u, 0xFFFFFFFFu, 128, 255, 0xFF808080u},
                  {0xFF123456u, 0xFF336699u, 0, 255, 0xFF123456u},
                  {0xFF123456u, 0xFF336699u, 255, 255, 0xFF336699u},
                  {0x80FF0000u, 0x80FF0000u, 255, 255, 0xBFFF0000u},  // over itself: alpha rises
              });

    using C64 = TCase<uint32_t, uint64_t>;
    RunOnTile(TWarpParams{}, &TWarpParams::Put64ToTile32,
              std::vector<C64>{
                  {0, 0xFFFF80FF33006601ull, 255, 255, 0xFF803366u},  // high bytes, not rounded
                  {0xFF000000u, 0xFFFFFFFFFFFFFFFFull, 128, 255, 0xFF808080u},
                  {0xFF000000u, 0xFFFFFFFFFFFFFFFFull, 0, 255, 0xFF000000u},
              });
}

TEST(PixelWriter, AlphaAndBitSamplesPaintTheWriterColour)
{
    TWarpParams w;
    w.colour = 0x2000FF00u;  // its own alpha is replaced

    // The sample serves as alpha for the writer's colour, reduced to its high byte, so 0x80FF
    // gives 0x80.
    RunOnTile(w, &TWarpParams::Put16ToTile32,
              std::vector<TCase<uint32_t, uint16_t>>{
                  {0, 0xFFFF, 255, 255, 0xFF00FF00u},
                  {0, 0x80FF, 255, 255, 0x8000FF00u},
                  {0xFF000000u, 0x8000, 255, 255, 0xFF008000u},
                  {0xFF000000u, 0xFFFF, 255, 0, 0xFF000000u},
              });

    RunOnTile(w, &TWarpParams::Put8ToTile32,
              std::vector<TCase<uint32_t, uint8_t>>{
                  {0, 0x80, 255, 255, 0x8000FF00u},
                  {0, 0xFF, 255, 128, 0x8000FF00u},
                  {0xFF000000u, 0xFF, 0, 255, 0xFF000000u},
              });

    // Coverage is used twice: below 128 nothing is written, and from 128 up it also scales the
    // alpha of a set bit, so 128 gives 0x80. The last row changes the pixel although its alpha
    // stays 0, so the tile must be allocated there too.
    RunOnTile(w, &TWarpParams::Put1ToTile32,
              std::vector<TCase<uint32_t, uint8_t>>{
                  {0xFF000000u, 1, 127, 255, 0xFF000000u},
                  {0, 1, 128, 255, 0x8000FF00u},
                  {0, 1, 255, 255, 0xFF00FF00u},
                  {0xFF000000u, 0, 200, 255, 0xFF000000u},  // alpha 0: no change
                  {0x80000000u, 0, 200, 255, 0x80000000u},
                  {0, 0, 200, 255, 0x0000FF00u},  // an empty pixel takes the colour at alpha 0
              });
}

TEST(PixelWriter, ColourSamplesOntoSixtyFourBits)
{
    using C = TCase<uint64_t, uint64_t>;
    // Coverage 128 gives alpha 128 x 255 = 32640, or 0x7F80. White over opaque black lands on
    // exactly 0x7F80, where the 16-bit writer's shift would give 0x7F7F.
    RunOnBoth(TWarpParams{}, &TWarpParams::Put64ToTile64, &TWarpParams::Put64ToImage64,
              std::vector<C>{
                  {0, 0xFFFF123456789ABCull, 255, 255, 0xFFFF123456789ABCull},  // 255 x 255 is 65535
                  {0, 0xFFFF123456789ABCull, 128, 255, 0x7F80123456789ABCull},
                  {0, 0xFFFF123456789ABCull, 255, 128, 0x7F80123456789ABCull},
                  {0xFFFF000000000000ull, 0xFFFFFFFFFFFFFFFFull, 128, 255, 0xFFFF7F807F807F80ull},
                  {0xFFFF000000000000ull, 0xFFFFFFFFFFFFFFFFull, 0, 255, 0xFFFF000000000000ull},
              });

    using C32 = TCase<uint64_t, uint32_t>;
    RunOnTile(TWarpParams{}, &TWarpParams::Put32ToTile64,
              std::vector<C32>{
                  {0, 0xFF336699u, 255, 255, 0xFFFF333366669999ull},  // x 257
                  {0xFFFF000000000000ull, 0xFFFFFFFFu, 128, 255, 0xFFFF7F807F807F80ull},
              });
}

TEST(PixelWriter, EightBitSamplesPaintFullValue)
{
    using C = TCase<uint8_t, uint8_t>;
    // The sample is a strength towards 255, not a value to copy: 100 over 50 gives 50 + 205 x 100
    // / 255 = 130, so a zero sample changes nothing. With coverage 200 and opacity 100, 150
    // shrinks to 117 and then to 45.
    RunOnBoth(TWarpParams{}, &TWarpParams::Put8ToTile8, &TWarpParams::Put8ToImage8,
              std::vector<C>{
                  {0, 100, 255, 255, 100},  // opacity equal to the sample
                  {50, 100, 255, 255, 130},
                  {0, 255, 255, 128, 128},
                  {0, 200, 128, 255, 100},
                  {0, 150, 200, 100, 45},   // both scale the sample
                  {77, 255, 255, 255, 255},
                  {77, 0, 255, 255, 77},
              });
}

TEST(PixelWriter, PositionsOutsideTheTargetAreIgnored)
{
    TWarpParams w;
    w.colour = 0xFF336699u;
    // One coordinate is outside at a time, just below 0 or exactly at the size, so each of the
    // four bounds is tested alone.
    const int xs[] = {-1, 130, 0, 0}, ys[] = {0, 0, -1, 130};

    CImageTile1 t1;
    CImageTile8 t8;
    CImageTile16 t16;
    CImageTile32 t32;
    CImageTile64 t64;
    ASSERT_TRUE(t1.Resize(130, 130) && t8.Resize(130, 130) && t16.Resize(130, 130) && t32.Resize(130, 130) &&
                t64.Resize(130, 130));
    CImage1 p1(2, 2);
    CImage8 p8(2, 2);
    CImage16 p16(2, 2);
    CImage32 p32(2, 2);
    CImage64 p64(2, 2);
    p1.Fill(0);
    p8.Fill(0);
    p16.Fill(0);
    p32.Fill(0);
    p64.Fill(0);
    // Put8ToTile16 takes a different path in each mode, and both must reject the position.
    for (bool maxMode : {false, true}) {
        w.maxMode = maxMode;
        for (int i = 0; i < 4; ++i) {
            const int x = xs[i], y = ys[i];
            // Maps the same four cases to the 2 x 2 images: -1 stays, 130 becomes 2, the first
            // index past the edge, and 0 stays.
            const int px = x < 0 ? -1 : x > 0 ? 2 : 0, py = y < 0 ? -1 : y > 0 ? 2 : 0;
            w.Put16ToTile16(t16, x, y, 0xFFFF, 255);
            w.Put8ToTile16(t16, x, y, 255, 255);
            w.Put1ToTile1(t1, x, y, 1, 255);
            w.Put16ToTile32(t32, x, y, 0xFFFF, 255);
            w.Put1ToTile32(t32, x, y, 1, 255);
            w.Put8ToTile32(t32, x, y, 255, 255);
            w.Put32ToTile32(t32, x, y, 0xFFFFFFFFu, 255);
            w.Put64ToTile32(t32, x, y, ~0ull, 255);
            w.Put32ToTile64(t64, x, y, 0xFFFFFFFFu, 255);
            w.Put64ToTile64(t64, x, y, ~0ull, 255);
            w.Put8ToTile8(t8, x, y, 255, 255);
            w.Put16ToImage16(p16, px, py, 0xFFFF, 255);
            w.Put1ToImage1(p1, px, py, 1, 255);
            w.Put32ToImage32(p32, px, py, 0xFFFFFFFFu, 255);
            w.Put64ToImage64(p64, px, py, ~0ull, 255);
            w.Put8ToImage8(p8, px, py, 255, 255);
        }
    }
    // No tile was allocated after Resize, so one existing now would mean a rejected write still
    // reached storage.
    EXPECT_FALSE(t1.HasTiles() || t8.HasTiles() || t16.HasTiles() || t32.HasTiles() || t64.HasTiles());
    uint8_t b;
    uint16_t v16;
    uint32_t v32;
    uint64_t v64;
    // The variable starts uninitialised, so it is read only after IsUniform has returned true.
    EXPECT_TRUE(p1.IsUniform(&b) && b == 0);
    EXPECT_TRUE(p8.IsAll(0));
    EXPECT_TRUE(p16.IsUniform(&v16) && v16 == 0);
    EXPECT_TRUE(p32.IsUniform(&v32) && v32 == 0);
    EXPECT_TRUE(p64.IsUniform(&v64) && v64 == 0);
}
