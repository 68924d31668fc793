/*
 * Checks what ReadTiff makes of small TIFF files: the kind it reports, the pixels it stores in one
 * of three target images, the resolution, and which files it refuses. CTiffFixture builds the
 * bytes in memory, a test may then patch, swap or cut them, and the fixture's Read writes them to
 * a temporary file and passes its path to ReadTiff. The one-argument Read fills images that belong
 * to the fixture and last for the whole test, so a check that a target was left alone has to fill
 * it before the read. Tests that locate directory entries by byte position depend on the fixture's
 * ascending tag order.
 */
#include "fileio/tiff_reader.h"

#include <gtest/gtest.h>

#include <QFile>

#include <climits>
#include <functional>
#include <string>

#include "tests/core/temp_dir_test.h"
#include "tests/fileio/tiff_fixture.h"

namespace {

using koru::CImage1;
using koru::CImage32;
using koru::CImage8;

class TiffReaderTest : public TempDirTest {
protected:
    // The values ReadTiff starts from as well as its results. A bits of -1 shows that no kind was
    // reported, which differs from a reported kind of 0, and 600 is what remains when the file
    // gives no usable resolution.
    struct TRead {
        bool ok = false;
        int bits = -1;
        int resolution = 600;
    };

    // Any target may be null, which is how the tests leave out the one a file needs.
    TRead Read(const QByteArray& bytes, CImage32* i32, CImage8* i8, CImage1* i1)
    {
        // Rewritten in place rather than truncated first: freeing its block costs a disk discard each time.
        const QString path = PathOf(QStringLiteral("in.tif"));
        QFile f(path);
        // ReadWrite keeps the old contents, so the resize has to follow the write: without it a
        // file shorter than the one before would still end in the old bytes, and the cut files
        // would not really be cut.
        EXPECT_TRUE(f.open(QIODevice::ReadWrite) && f.write(bytes) == bytes.size() && f.resize(bytes.size()));
        f.close();
        TRead r;
        r.ok = ReadTiff(i32, i8, i1, r.resolution, r.bits, path, nullptr);
        return r;
    }
    TRead Read(const QByteArray& bytes) { return Read(bytes, &image32, &image8, &image1); }

    // One pixel each, so that a width still at 1 shows that a refused or passed-over file did not
    // resize its target.
    CImage32 image32{1, 1};
    CImage8 image8{1, 1};
    CImage1 image1{1, 1};
};

// Two rows of three pixels.
const QByteArray kTiffRgbRows("\x10\x20\x30\x40\x50\x60\x70\x80\x90"
                              "\xA0\xB0\xC0\xD0\xE0\xF0\x01\x02\x03",
                              18);

TEST_F(TiffReaderTest, ReadsRgbGreyAndBilevelIntoTheirTargets)
{
    TRead r = Read(CTiffFixture::Rgb(3, 2, kTiffRgbRows).Bytes());
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.bits, kTiffKindRgb);
    ASSERT_EQ(image32.Width(), 3);
    ASSERT_EQ(image32.Height(), 2);
    // The file's bytes are red, green, blue; the image holds them as 0xAARRGGBB with alpha set to
    // 255. Pixel (2, 1) starts at byte (1 * 3 + 2) * 3 = 15, giving 01 02 03.
    EXPECT_EQ(*image32.PixelAt(0, 0), 0xFF102030u);
    EXPECT_EQ(*image32.PixelAt(2, 0), 0xFF708090u);
    EXPECT_EQ(*image32.PixelAt(2, 1), 0xFF010203u);
    EXPECT_EQ(r.resolution, 600);  // no resolution entries

    // Photometric 1 (black is zero) inverts grey samples; 0 keeps them.
    for (int photometric : {0, 1}) {
        r = Read(CTiffFixture::Grey(2, 2, QByteArray("\x00\x40\xFF\x10", 4), photometric).Bytes());
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.bits, kTiffKindGrey);
        ASSERT_EQ(image8.Width(), 2);
        const uint8_t v = *image8.PixelAt(1, 0), w = *image8.PixelAt(0, 1);
        EXPECT_EQ(v, photometric ? 255 - 0x40 : 0x40);
        EXPECT_EQ(w, photometric ? 0 : 255);
    }

    // 10 pixels wide: two bytes a row, most significant bit first in the file, first pixel in bit 0 of the
    // image; the 6 padding bits of the second byte land in the row's padding.
    r = Read(CTiffFixture::Bilevel(10, 1, QByteArray("\x80\xC0", 2), 0).Bytes());
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.bits, kTiffKindBilevel);
    ASSERT_EQ(image1.Width(), 10);
    // The bits of each byte are reversed: 0x80 becomes 0x01, and 0xC0 becomes 0x03, which is
    // pixels 8 and 9.
    EXPECT_EQ(*image1.RowAddress(0), 0x01);
    EXPECT_EQ(image1.RowAddress(0)[1], 0x03);
    r = Read(CTiffFixture::Bilevel(10, 1, QByteArray("\x80\xC0", 2), 1).Bytes());
    ASSERT_TRUE(r.ok);
    // Photometric 1 gives the complement of the whole bytes, padding included: 0x01 becomes 0xFE
    // and 0x03 becomes 0xFC.
    EXPECT_EQ(*image1.RowAddress(0), 0xFE);
    EXPECT_EQ(image1.RowAddress(0)[1], 0xFC);
}

TEST_F(TiffReaderTest, ReadsRowsAcrossReadBlocksAndWithoutACompressionEntry)
{
    // 400 rows of 3,000 bytes: more than one block of about 1 MiB.
    const int w = 1000, h = 400;
    QByteArray rows(w * h * 3, '\0');
    // The same column one row down differs by 3000 * 7 + 1 = 21001, which is 9 modulo 256, so a
    // row read from its neighbour's place would show.
    for (int i = 0; i < rows.size(); ++i)
        rows[i] = char((i * 7 + i / 3000) & 0xFF);
    const TRead r = Read(CTiffFixture::Rgb(w, h, rows).Remove(CTiffFixture::kCompression).Bytes());
    ASSERT_TRUE(r.ok);
    // 1 MiB is about 349.5 rows of 3,000 bytes, so row 349 straddles that mark and row 350 lies
    // wholly behind it.
    for (int y : {0, 349, 350, 399})
        for (int x : {0, 999}) {
            const int i = (y * w + x) * 3;
            const uint32_t expected = 0xFF000000u | uint32_t(uint8_t(rows[i])) << 16 |
                                      uint32_t(uint8_t(rows[i + 1])) << 8 | uint8_t(rows[i + 2]);
            EXPECT_EQ(*image32.PixelAt(x, y), expected) << x << ", " << y;
        }
}

TEST_F(TiffReaderTest, OtherLayoutsAreReportedAsKindZeroAndReadNothing)
{
    QByteArray bits8816;
    CTiffFixture::Le(bits8816, 8, 2);
    CTiffFixture::Le(bits8816, 8, 2);
    CTiffFixture::Le(bits8816, 16, 2);
    QByteArray rgba;
    for (int i = 0; i < 4; ++i)
        CTiffFixture::Le(rgba, 8, 2);
    // Each case changes one property of a file that is otherwise readable. Such a file is no
    // error: the read succeeds, reports kind 0 and leaves the targets alone.
    const struct {
        const char* what;
        CTiffFixture file;
    } cases[] = {
        {"8, 8, 16 bits", CTiffFixture::Rgb(3, 2, kTiffRgbRows).SetData(CTiffFixture::kBitsPerSample, 3, 3, bits8816)},
        {"RGBA", CTiffFixture::Rgb(3, 2, kTiffRgbRows)
                     .SetData(CTiffFixture::kBitsPerSample, 3, 4, rgba)
                     .Set(CTiffFixture::kSamplesPerPixel, 3, 1, 4)},
        {"16-bit grey", CTiffFixture::Grey(3, 2, kTiffRgbRows, 0).Set(CTiffFixture::kBitsPerSample, 3, 1, 16)},
        {"4-bit grey", CTiffFixture::Grey(3, 2, kTiffRgbRows, 0).Set(CTiffFixture::kBitsPerSample, 3, 1, 4)},
        {"no samples per pixel", CTiffFixture::Grey(3, 2, kTiffRgbRows, 0).Remove(CTiffFixture::kSamplesPerPixel)},
    };
    for (const auto& c : cases) {
        image32.Fill(0x12345678u);
        image8.Fill(7);
        const TRead r = Read(c.file.Bytes());
        EXPECT_TRUE(r.ok) << c.what;
        EXPECT_EQ(r.bits, kTiffKindNone) << c.what;
        EXPECT_EQ(image32.Width(), 1) << c.what;
        EXPECT_EQ(*image32.PixelAt(0, 0), 0x12345678u) << c.what;
        EXPECT_EQ(*image8.PixelAt(0, 0), 7) << c.what;
    }

    // The strip entry before the bits entry (entries 5 and 2 swapped): it is passed over as of kind 0, and
    // the kind reported stays the one it was read as.
    QByteArray swapped = CTiffFixture::Rgb(3, 2, kTiffRgbRows).Bytes();
    // Entry n starts at 10 + 12 * n, behind the 8-byte header and the 2-byte count. In tag order
    // BitsPerSample is entry 2, at byte 34, and StripOffsets is entry 5, at byte 70. Both hold
    // absolute file offsets, so they still point to their data after the swap.
    const QByteArray bitsEntry = swapped.mid(10 + 12 * 2, 12), stripEntry = swapped.mid(10 + 12 * 5, 12);
    // The low byte of the tag comes first; this fails if a change to the fixture's entries moves
    // the strip entry.
    ASSERT_EQ(uint8_t(stripEntry[0]), 273 & 0xFF);
    swapped.replace(10 + 12 * 2, 12, stripEntry);
    swapped.replace(10 + 12 * 5, 12, bitsEntry);
    const TRead r = Read(swapped);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.bits, kTiffKindNone);
    EXPECT_EQ(*image32.PixelAt(0, 0), 0x12345678u);
}

TEST_F(TiffReaderTest, RefusesFilesOutsideTheBaselineAndDamagedOnes)
{
    const QByteArray good = CTiffFixture::Rgb(3, 2, kTiffRgbRows).Bytes();
    // Overwrites bytes of the good file in place, keeping its length, so that only the patched
    // field is wrong.
    const auto patched = [&](int at, const QByteArray& bytes) {
        QByteArray b = good;
        b.replace(at, bytes.size(), bytes);
        return b;
    };
    // The good file is 146 bytes: the directory ends at 122, then come 6 bytes of bit depths and
    // 18 of pixels. A cut at 40 therefore falls inside the third entry. Three SHORTs do not fit
    // the 4-byte value field, so the value set for BitsPerSample is taken as an offset. 32760 *
    // 8200 is 268,632,000, just above 2^28 = 268,435,456.
    const struct {
        const char* what;
        QByteArray file;
    } cases[] = {
        {"big-endian", patched(0, "MM")},
        {"magic 43", patched(2, QByteArray("\x2B\x00", 2))},
        {"directory at 16", patched(4, QByteArray("\x10\x00\x00\x00", 4))},
        {"short header", good.left(6)},
        {"directory cut by the end", good.left(40)},
        {"pixel data cut short", good.left(good.size() - 1)},
        {"PackBits", CTiffFixture::Rgb(3, 2, kTiffRgbRows).Set(CTiffFixture::kCompression, 3, 1, 32773).Bytes()},
        {"LZW", CTiffFixture::Rgb(3, 2, kTiffRgbRows).Set(CTiffFixture::kCompression, 3, 1, 5).Bytes()},
        {"no strip", CTiffFixture::Rgb(3, 2, kTiffRgbRows).Remove(CTiffFixture::kStripOffsets).Bytes()},
        {"two strips", CTiffFixture::Rgb(3, 2, kTiffRgbRows).Set(CTiffFixture::kStripOffsets, 4, 2, 8).Bytes()},
        {"strip past the end", CTiffFixture::Rgb(3, 2, kTiffRgbRows).Set(CTiffFixture::kStripOffsets, 4, 1, 1u << 31).Bytes()},
        {"width 0", CTiffFixture::Rgb(3, 2, kTiffRgbRows).Set(CTiffFixture::kWidth, 4, 1, 0).Bytes()},
        {"negative height", CTiffFixture::Rgb(3, 2, kTiffRgbRows).Set(CTiffFixture::kLength, 4, 1, 0xFFFFFFFFu).Bytes()},
        {"width 32761", CTiffFixture::Rgb(3, 2, kTiffRgbRows).Set(CTiffFixture::kWidth, 4, 1, 32761).Bytes()},
        {"2^28 + pixels", CTiffFixture::Rgb(3, 2, kTiffRgbRows)
                              .Set(CTiffFixture::kWidth, 4, 1, 32760)
                              .Set(CTiffFixture::kLength, 4, 1, 8200)
                              .Bytes()},
        {"bits offset past the end",
         CTiffFixture::Rgb(3, 2, kTiffRgbRows).Set(CTiffFixture::kBitsPerSample, 3, 3, 0xFFFFFFF0u).Bytes()},
        {"resolution past the end",
         CTiffFixture::Rgb(3, 2, kTiffRgbRows).Set(CTiffFixture::kXResolution, 5, 1, 0xFFFFFFF0u).Bytes()},
    };
    for (const auto& c : cases) {
        image32.Fill(0x12345678u);
        const TRead r = Read(c.file);
        EXPECT_FALSE(r.ok) << c.what;
        // Refused before the target is sized: it keeps what it held.
        EXPECT_EQ(image32.Width(), 1) << c.what;
        EXPECT_EQ(*image32.PixelAt(0, 0), 0x12345678u) << c.what;
    }
    TRead r;
    EXPECT_FALSE(ReadTiff(&image32, &image8, &image1, r.resolution, r.bits, PathOf("missing.tif"), nullptr));

    // The target of the file's kind is missing.
    EXPECT_FALSE(Read(good, nullptr, &image8, &image1).ok);
    // The kind is reported even though the read fails for want of its target.
    r = Read(CTiffFixture::Grey(2, 2, QByteArray("\x00\x40\xFF\x10", 4), 0).Bytes(), &image32, nullptr, &image1);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.bits, kTiffKindGrey);
}

TEST_F(TiffReaderTest, TakesPositiveResolutionsTheLaterEntryWinning)
{
    // XResolution (282) comes before YResolution (283) in the directory, so a usable Y replaces X.
    // Quotients are cut to whole numbers: 7/2 gives 3, while 1/3 gives 0, which is not positive
    // and leaves the 150 from -300/-2. INT_MIN/-1 would be 2^31, one more than an int holds, so
    // the 600 passed in stays.
    const struct {
        int32_t xn, xd, yn, yd;
        int expected;
    } cases[] = {
        {72, 1, 300, 1, 300},         {600, 2, 5, 0, 300},  // a denominator of 0 leaves the value
        {-72, 1, 0, 1, 600},          {INT_MIN, -1, 0, 5, 600},  // nothing positive in range
        {INT_MAX, 1, 7, 2, 3},        {-300, -2, 1, 3, 150},
    };
    for (const auto& c : cases) {
        const TRead r = Read(CTiffFixture::Rgb(3, 2, kTiffRgbRows)
                                 .SetRational(CTiffFixture::kXResolution, c.xn, c.xd)
                                 .SetRational(CTiffFixture::kYResolution, c.yn, c.yd)
                                 .Bytes());
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.resolution, c.expected) << c.xn << "/" << c.xd << " " << c.yn << "/" << c.yd;
    }
}

TEST_F(TiffReaderTest, TruncatedAndBitFlippedFilesNeverCrash)
{
    // 36 bytes serve the 4 x 3 RGB file; the grey one takes 5 * 2 = 10 of them, and the bilevel
    // one 6, as 9 pixels need 2 bytes a row.
    QByteArray rows(4 * 3 * 3, '\x55');
    const QByteArray files[] = {CTiffFixture::Rgb(4, 3, rows).SetRational(CTiffFixture::kYResolution, 300, 1).Bytes(),
                                CTiffFixture::Grey(5, 2, rows.left(10), 1).Bytes(),
                                CTiffFixture::Bilevel(9, 3, rows.left(6), 0).Bytes()};
    for (const QByteArray& good : files) {
        ASSERT_TRUE(Read(good).ok);
        // The pixel rows come last in the file, so even a cut of one byte leaves the strip short
        // and has to be refused.
        for (int n = 0; n < good.size(); ++n)
            EXPECT_FALSE(Read(good.left(n)).ok) << n;
        for (int i = 0; i < good.size(); ++i)
            for (int bit = 0; bit < 8; ++bit) {
                // A flipped bit may still leave a readable file, for instance when it lies in a
                // pixel, so neither success nor failure is demanded.
                QByteArray b = good;
                b[i] = char(b[i] ^ (1 << bit));
                const TRead r = Read(b);
                if (r.ok && r.bits == kTiffKindRgb) {
                    // An accepted RGB image needs 3 bytes a pixel from the file, so damaged
                    // dimensions must not yield more pixels than the file could hold. The product
                    // is taken in 64 bits so that it cannot overflow.
                    EXPECT_LE(int64_t(image32.Width()) * image32.Height() * 3, b.size());
                }
            }
    }
}

}  // namespace
