/*
 * Exercises the PSD code from the bottom up: first the PackBits row coder, then blend keys and
 * Pascal names, then whole documents written to a temporary directory and read back. The
 * whole-file tests mostly build a source document, save it layered, flat or as CMYK, and compare
 * what ReadPsd puts into a second document, or what ReadPsdMergedImage gives, with the source or
 * the compositor's output. Other tests work on the bytes themselves, cutting, flipping or patching
 * a saved file before it is read. Both documents live for a whole test, so loops that read
 * repeatedly either reset the read document or rely on ReadPsd replacing its contents.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "core/image/image_import.h"
#include "core/util/file_stream.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/layer_mask.h"
#include "fileio/base/color_manager.h"
#include "fileio/image_readers.h"
#include "fileio/psd_format.h"
#include "fileio/psd_reader.h"
#include "fileio/psd_writer.h"
#include "render/base/composite_hooks.h"
#include "render/base/composite_options.h"
#include "render/compositor.h"
#include "tests/core/temp_dir_test.h"
#include "tests/fileio/icc_test_profiles.h"
#include "tests/fileio/psd_fixture.h"

namespace {

using koru::CImage32;
using koru::CImageTile32;

// Takes ints so that the tables below can list bytes without a cast on each; a value above 255
// would be narrowed silently to its low eight bits.
std::vector<uint8_t> PsdTestBytes(std::initializer_list<int> bytes)
{
    std::vector<uint8_t> v;
    for (int b : bytes)
        v.push_back(uint8_t(b));
    return v;
}

// The buffer is first sized to PackBitsBound, the most a row of this length may take, because the
// encoder writes through a bare pointer. It is then shrunk to the byte count the encoder returns,
// so that comparing vectors also compares the coded length.
std::vector<uint8_t> PsdTestEncode(const std::vector<uint8_t>& row)
{
    std::vector<uint8_t> out(PackBitsBound(row.size()));
    out.resize(PackBitsEncodeRow(row.data(), row.size(), out.data()));
    return out;
}

TEST(PsdPackBits, EncoderPacketsAndUniformRule)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> row;
        std::vector<uint8_t> coded;
    };
    // A header above 0x80 repeats the next byte 257 - header times, and one below 0x80 is followed
    // by header + 1 literal bytes. The encoder ends a run at 125: 0x84 is 132, so 257 - 132 = 125,
    // and 0xCF gives 50, which makes 125 + 125 + 50 = 300.
    std::vector<uint8_t> equal300(300, 7);
    std::vector<uint8_t> literal20, literal20Coded{0x13};
    for (int i = 0; i < 20; ++i)
        literal20.push_back(uint8_t(i));
    // The row is 0 to 19 followed by a second 19. Header 0x13 covers 20 literals, including the
    // first byte of the equal pair, and the second 19 is left to a packet of its own.
    literal20Coded.insert(literal20Coded.end(), literal20.begin(), literal20.end());
    literal20.push_back(19);
    literal20Coded.insert(literal20Coded.end(), {0x00, 19});
    std::vector<uint8_t> run40(40, 5);
    run40.push_back(6);
    // Where bytes repeat after a literal, the literal takes the first byte of the pair and the
    // next packet starts at the second. So 41 42 42 42 becomes literal 41 42 and then 0xFF 42, two
    // copies, and not one literal and a run of three. An exact match of the bytes is wanted here,
    // since other codings would decode to the same row.
    const Case cases[] = {
        {"empty", {}, {}},
        {"single byte", PsdTestBytes({0x33}), PsdTestBytes({0x00, 0x33})},
        {"literal ends before an equal pair", PsdTestBytes({0x41, 0x42, 0x42, 0x42}),
         PsdTestBytes({0x01, 0x41, 0x42, 0xFF, 0x42})},
        {"300 equal bytes", equal300, PsdTestBytes({0x84, 7, 0x84, 7, 0xCF, 7})},
        {"pair at the end", PsdTestBytes({1, 2, 3, 3}), PsdTestBytes({0x02, 1, 2, 3, 0x00, 3})},
        {"long literal ends before an equal pair", literal20, literal20Coded},
        {"long run then another byte", run40, PsdTestBytes({0xD9, 5, 0x00, 6})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PsdTestEncode(c.row), c.coded) << c.what;

    // A run of one value has its own encoder with its own packet limit of 120, not 125: 0x89 is
    // 137 and 257 - 137 = 120, while 0xC5 gives the last 60 of 300. With 121 bytes a single one
    // remains and goes out as the literal 0x00 9. A count of zero writes nothing.
    struct RunCase {
        size_t n;
        std::vector<uint8_t> coded;
    };
    const RunCase runs[] = {
        {300, PsdTestBytes({0x89, 9, 0x89, 9, 0xC5, 9})},
        {121, PsdTestBytes({0x89, 9, 0x00, 9})},
        {120, PsdTestBytes({0x89, 9})},
        {0, {}},
    };
    for (const RunCase& r : runs) {
        std::vector<uint8_t> out(PackBitsBound(r.n) + 4);
        out.resize(PackBitsEncodeRun(9, r.n, out.data()));
        EXPECT_EQ(out, r.coded) << r.n;
    }
}

TEST(PsdPackBits, RoundTripAndTheDecoderStaysInsideItsRow)
{
    // Rows of runs, literals, every packet boundary near 125, and the worst case of split pairs.
    for (int n : {1, 2, 3, 124, 125, 126, 127, 128, 250, 251, 1000, -7, -1001}) {
        // A negative length selects the split-pair row of that size: -7 gives 0 1 1 2 2 3 3. Since
        // a literal stops after the first byte of each pair, such a row breaks into packets of two
        // values, three coded bytes for every two, which tests PackBitsBound hardest.
        const bool pairs = n < 0;
        n = pairs ? -n : n;
        std::vector<uint8_t> row(static_cast<size_t>(n));
        // The other rows hold three zeros at the start of each fifteen pixels, for runs, and
        // pattern pixels between them.
        for (int i = 0; i < n; ++i)
            row[size_t(i)] = pairs ? uint8_t((i + 1) / 2)
                                   : uint8_t((i / 3) % 5 == 0 ? 0 : psd_test::PatternPixel(i, n, 0));
        const std::vector<uint8_t> coded = PsdTestEncode(row);
        ASSERT_LE(coded.size(), PackBitsBound(row.size()));
        // The eight bytes of 0xEE past the row are guards: the decoder is told the width n only,
        // so a packet that runs over the end would show as a changed guard.
        std::vector<uint8_t> back(size_t(n) + 8, 0xEE);
        EXPECT_TRUE(PackBitsDecodeRow(coded.data(), coded.size(), back.data(), size_t(n))) << n;
        EXPECT_TRUE(std::equal(row.begin(), row.end(), back.begin())) << n;
        for (size_t i = size_t(n); i < back.size(); ++i)
            ASSERT_EQ(back[i], 0xEE) << n;
    }
    struct Case {
        const char* what;
        std::vector<uint8_t> coded;
        size_t width;
        bool valid;
    };
    // The return value tells whether the row was filled from the bytes given. 0x81 asks for 128
    // copies, of which 4 fit, and that still counts as valid. 0x05 announces six literals but two
    // follow, 0xFE has no byte to repeat, and 0x00 1 fills one pixel of four, so these fail. 0x80
    // is skipped without output and the literal after it fills the row.
    const Case cases[] = {
        {"run longer than the row is cut", PsdTestBytes({0x81, 5}), 4, true},
        {"literal cut by the count", PsdTestBytes({0x05, 1, 2}), 4, false},
        {"run without its byte", PsdTestBytes({0xFE}), 3, false},
        {"too short for the row", PsdTestBytes({0x00, 1}), 4, false},
        {"no-op header", PsdTestBytes({0x80, 0x01, 1, 2}), 2, true},
    };
    for (const Case& c : cases) {
        // Four guard bytes follow the row here too, and they are checked for the failing inputs as
        // well as for the valid ones.
        std::vector<uint8_t> dst(c.width + 4, 0xEE);
        EXPECT_EQ(PackBitsDecodeRow(c.coded.data(), c.coded.size(), dst.data(), c.width), c.valid) << c.what;
        for (size_t i = c.width; i < dst.size(); ++i)
            EXPECT_EQ(dst[i], 0xEE) << c.what;
    }
}

TEST(PsdLayout, BlendKeysBothWays)
{
    // Inverse has no key of the format; linear dodge is the format's "lddg", which reads as add.
    for (int mode = 0; mode < kBlendModeCount; ++mode) {
        // Each mode goes to its key and back. Normal and inverse both give "norm", for which the
        // reverse lookup returns -1 and not a mode, so a caller has to treat -1 as normal itself.
        const char* key = PsdBlendKey(mode);
        const bool normal = mode == kBlendNormal || mode == kBlendInverse;
        EXPECT_EQ(std::memcmp(key, "norm", 4) == 0, normal) << mode;
        EXPECT_EQ(PsdBlendModeFromKey(key), normal ? -1 : mode == kBlendLinearDodge ? kBlendAdd : mode) << mode;
    }
    EXPECT_EQ(std::memcmp(PsdBlendKey(kBlendLinearDodge), "lddg", 4), 0);
    // A mode without a key of its own, a negative one included, falls back to "norm" and does not
    // return null, so four bytes can be compared or written in each case.
    EXPECT_EQ(std::memcmp(PsdBlendKey(23), "norm", 4), 0);
    EXPECT_EQ(std::memcmp(PsdBlendKey(-1), "norm", 4), 0);
    EXPECT_EQ(PsdBlendModeFromKey("MUL "), -1);  // case-sensitive
    EXPECT_EQ(PsdBlendModeFromKey("mul_"), -1);
}

TEST(PsdLayout, PascalNameIsShiftJisCutTo255AndPaddedTo4)
{
    // The total counts the length byte, the name and the padding to a multiple of four. "abc"
    // takes 1 + 3 = 4 and needs no padding, "abcd" takes 5 and is padded to 8, and an empty name
    // still takes 4.
    struct Case {
        QString name;
        int lengthByte;
        size_t total;
    };
    // Each of these characters is two bytes in Shift-JIS, so the name would take 600. The cut is
    // made by bytes and not by characters: 255 holds 127 whole characters and one byte of the
    // next, and with the length byte the total is exactly 256.
    QString hiragana300;
    for (int i = 0; i < 300; ++i)
        hiragana300 += QChar(0x3042);
    const Case cases[] = {
        {QString(), 0, 4},
        {QStringLiteral("abc"), 3, 4},
        {QStringLiteral("abcd"), 4, 8},
        {QString::fromUtf8("線画"), 4, 8},
        {hiragana300, 255, 256},
    };
    for (const Case& c : cases) {
        CByteBuffer b;
        PsdAppendPascalName(b, c.name);
        ASSERT_GE(b.GetLength(), 1u);
        EXPECT_EQ(b.GetData()[0], c.lengthByte) << c.name.toStdString();
        EXPECT_EQ(b.GetLength(), c.total) << c.name.toStdString();
    }
    // Decoding starts after the length byte and is given the four bytes of the two characters,
    // without the padding.
    CByteBuffer sjis;
    PsdAppendPascalName(sjis, QString::fromUtf8("線画"));
    EXPECT_EQ(PsdDecodeShiftJis(sjis.GetData() + 1, 4), QString::fromUtf8("線画"));
}

// The largest difference of two pixels' colour channels; both alphas must be equal, else 256.
uint32_t PsdColourOffBy(uint32_t a, uint32_t b)
{
    // 256 is more than two channels can differ by, so an alpha mismatch exceeds each tolerance the
    // tests use.
    if ((a >> 24) != (b >> 24))
        return 256;
    // Both pixels are fully transparent at this point, so their colour bytes show nowhere and
    // count as equal.
    if ((a >> 24) == 0)
        return 0;
    uint32_t most = 0;
    for (int s = 0; s < 24; s += 8)
        most = std::max<uint32_t>(most, uint32_t(std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF))));
    return most;
}

// Pixels compared as seen: a fully transparent pixel counts as 0 whatever its colour bytes.
uint32_t PsdSeen(uint32_t v)
{
    return (v >> 24) == 0 ? 0u : v;
}

// Gives each test a temporary directory and two documents, one to save from and one to read into.
// They have separate contexts, so nothing that ReadPsd sets can reach the source it is compared
// with.
class PsdFileTest : public TempDirTest {
protected:
    // The base class goes first, as it provides the directory that PathOf and WriteFile use. The
    // compositor is needed for merged images and the image readers for loading by extension. The
    // display profile path is set empty so that one left by an earlier test has no effect on the
    // colours.
    void SetUp() override
    {
        TempDirTest::SetUp();
        InstallCompositor();
        InstallImageReaders();
        SetDisplayProfilePath(QString());
    }

    // The canvas pixel a layer of the source shows after reading (8 bits a channel, offset applied).
    static uint32_t Expected(const CLayer& l, int x, int y)
    {
        // Canvas coordinates are turned into the layer's own. A pixel outside the layer's area is
        // expected to be transparent: with offset 5, canvas x 3 gives -2 and returns 0.
        const int lx = x - l.GetOffsetX(), ly = y - l.GetOffsetY();
        if (lx < 0 || ly < 0 || lx >= l.GetWidth() || ly >= l.GetHeight())
            return 0;
        // An 8-bit layer stores coverage only: the coverage becomes the alpha, and the colour
        // comes from the layer. Zero coverage gives a plain 0, without the layer's colour.
        if (l.IsLayer8Bit()) {
            uint8_t c = 0;
            l.GetTiles8().GetPixel(&c, lx, ly);
            return c ? (l.GetColor() & 0xFFFFFFu) | uint32_t(c) << 24 : 0u;
        }
        // A set bit is a fully opaque pixel in the layer's colour, whatever alpha that colour
        // carries.
        if (l.Is1bpp()) {
            uint8_t bit = 0;
            l.GetTiles1().GetPixel(&bit, lx, ly);
            return bit ? l.GetColor() | 0xFF000000u : 0u;
        }
        // Four channels of 16 bits, alpha highest, each reduced to its upper byte: a channel of
        // 0x80FF becomes 0x80, cut and not rounded.
        if (l.Is64bpp()) {
            uint64_t v = 0;
            l.GetTiles64().GetPixel(&v, lx, ly);
            return uint32_t(v >> 56) << 24 | uint32_t((v >> 40) & 0xFF) << 16 | uint32_t((v >> 24) & 0xFF) << 8 |
                   uint32_t((v >> 8) & 0xFF);
        }
        if (l.IsFolder())
            return 0;
        uint32_t v = 0;
        l.GetTiles32().GetPixel(&v, lx, ly);
        return v;
    }

    // Walks the read layer, taking its pixel positions as canvas positions, so it holds only when
    // that layer has no offset and keeps 32-bit tiles. Source pixels outside the read layer's size
    // are not looked at. The result is a number of pixels, not a size of error.
    static int64_t CountLayerDifferences(const CLayer& source, const CLayer& read)
    {
        int64_t diff = 0;
        for (int y = 0; y < read.GetHeight(); ++y)
            for (int x = 0; x < read.GetWidth(); ++x) {
                uint32_t v = 0;
                read.GetTiles32().GetPixel(&v, x, y);
                diff += PsdSeen(v) != PsdSeen(Expected(source, x, y));
            }
        return diff;
    }

    // Saves without a thumbnail and returns the bytes of the file, which stays in the directory
    // for the readers. A failed save is reported with EXPECT, since an ASSERT cannot be used in a
    // function that returns a value.
    QByteArray SaveBytes(CDocument& doc, const TPsdSaveOptions& options, const QString& name)
    {
        const QString path = PathOf(name);
        EXPECT_TRUE(WritePsdLayered(path, doc, options, nullptr, nullptr, nullptr));
        return ReadAll(path);
    }

    // Each context is declared before its document, because the document is constructed from it
    // and members are destroyed in reverse order.
    TDocumentContext context;
    CDocument source{context};
    TDocumentContext readContext;
    CDocument read{readContext};
};

TEST_F(PsdFileTest, LayeredRoundTripKeepsLayersFoldersMasksNamesAndSettings)
{
    psd_test::BuildLayeredDocument(source, 140, 80);
    const QByteArray srgb = icc_test::SrgbProfile();
    ASSERT_TRUE(source.GetColorManager()->LoadRgbProfile(srgb.constData(), srgb.size()));
    for (const uint8_t compress : {uint8_t(0), uint8_t(1)}) {
        SCOPED_TRACE(compress ? "PackBits" : "raw");
        TPsdSaveOptions options;
        options.compress = compress;
        CImage32 thumbnail;
        ASSERT_TRUE(FlattenPsdThumbnail(source, thumbnail));
        // The 140 x 80 canvas is scaled by 0.8 on both sides: 112 x 64 keeps its proportions.
        EXPECT_EQ(thumbnail.Width(), 112);
        EXPECT_EQ(thumbnail.Height(), 64);
        const QString path = PathOf(QStringLiteral("layered.psd"));
        ASSERT_TRUE(WritePsdLayered(path, source, options, &thumbnail, &WritePsdThumbnailJpeg, nullptr));
        EXPECT_EQ(source.GetLayerCount(), 9);  // left as it was

        TPsdLoadResult result;
        EXPECT_TRUE(ReadPsd(path, read, result, nullptr));
        EXPECT_EQ(result.valid, 1);
        ASSERT_EQ(read.GetLayerCount(), source.GetLayerCount());
        EXPECT_EQ(read.GetWidth(), 140);
        EXPECT_EQ(read.GetDpi(), 300);
        ASSERT_EQ(read.GetGuides().size(), 2u);
        EXPECT_EQ(read.GetGuides()[1].dir, 1);
        EXPECT_DOUBLE_EQ(read.GetGuides()[1].pos, 33.25);
        EXPECT_EQ(read.GetCurrentLayerIndex(), 2);
        EXPECT_TRUE(read.GetColorManager()->HasRgbProfile());
        EXPECT_EQ(read.GetColorManager()->GetRgbProfileBytes(), srgb);
        EXPECT_TRUE(read.GetColorManager()->IsEnabled());

        for (int i = 0; i < source.GetLayerCount(); ++i) {
            const CLayer& s = *source.GetLayer(i);
            const CLayer& r = *read.GetLayer(i);
            SCOPED_TRACE(i);
            EXPECT_EQ(r.GetNameRef(), s.GetNameRef());
            EXPECT_EQ(r.IsFolder(), s.IsFolder());
            // Two modes do not survive the format: inverse is written as normal, and linear dodge
            // shares its key with add and reads back as add. All others must come back unchanged.
            const int mode = s.GetBlendMode() == kBlendInverse      ? kBlendNormal
                             : s.GetBlendMode() == kBlendLinearDodge ? kBlendAdd
                                                                      : s.GetBlendMode();
            EXPECT_EQ(r.GetBlendMode(), mode);
            EXPECT_EQ(r.GetOpacity(), s.GetOpacity());
            EXPECT_EQ(r.IsClipping(), s.IsClipping());
            EXPECT_EQ(r.IsVisible(), s.IsVisible());
            EXPECT_EQ(r.IsProtectAlpha(), s.IsProtectAlpha());
            // The offset is worked into the position of the pixels on reading, which is what lets
            // CountLayerDifferences use canvas coordinates for the read layer.
            EXPECT_TRUE(r.HasNoOffset());
            // Parents are compared by their index in the layer list, because an id has meaning
            // only within its own document.
            const int sourceParent = source.FindLayerIndexById(s.GetParentId());
            EXPECT_EQ(read.FindLayerIndexById(r.GetParentId()), sourceParent);
            if (s.IsFolder()) {
                EXPECT_EQ(r.IsFolderOpen(), s.IsFolderOpen());
            }
            EXPECT_EQ(CountLayerDifferences(s, r), 0);
            ASSERT_EQ(r.HasMask(), s.HasMask());
            if (s.HasMask()) {
                EXPECT_EQ(r.GetMask()->IsEnabled(), s.GetMask()->IsEnabled());
                int64_t maskDiff = 0;
                for (int y = 0; y < 80; ++y)
                    for (int x = 0; x < 140; ++x) {
                        uint16_t a = 0, b = 0;
                        s.GetMask()->GetImage().GetPixel(&a, x, y);
                        r.GetMask()->GetImage().GetPixel(&b, x, y);
                        maskDiff += a != b;
                    }
                EXPECT_EQ(maskDiff, 0);
            }
        }
        // Clears the read document, so that the second pass, with the other compression, cannot
        // succeed on layers left by the first.
        read.Reset(1, 1);
    }
}

TEST_F(PsdFileTest, MergedImageIsTheCompositorsOutput)
{
    psd_test::BuildLayeredDocument(source, 140, 80);
    CImageTile32 composite;
    ASSERT_TRUE(composite.Resize(140, 80));
    TCompositeOptions options;
    // The composite must be made with the same kind of background that the writer uses for a
    // document on the checkerboard, so that its alpha is comparable with the file's fourth plane.
    options.background = DocumentBackground(true, 0);
    CompositeDocumentToTiles(*source.GetCompositor(), composite, options);
    for (const uint8_t compress : {uint8_t(0), uint8_t(1)}) {
        TPsdSaveOptions save;
        save.compress = compress;
        const QString path = PathOf(QStringLiteral("merged.psd"));
        ASSERT_TRUE(WritePsdLayered(path, source, save, nullptr, nullptr, nullptr));
        CImage32 merged;
        ASSERT_TRUE(ReadPsdMergedImage(path, merged));
        ASSERT_EQ(merged.Width(), 140);
        // The colours come back off white: exact where opaque, within the rounding of the alpha elsewhere.
        int64_t diff = 0, partial = 0;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 140; ++x) {
                uint32_t want = 0;
                composite.GetPixel(&want, x, y);
                const uint32_t got = *merged.PixelAt(x, y), a = want >> 24;
                partial += a != 0 && a != 255;
                // The file keeps colours laid on white and rounded to a byte, and undoing that
                // divides the rounding error by the alpha. So the tolerance is 128 / alpha + 1: 3
                // at alpha 64, and 129 at alpha 1. Even that is below the 256 returned for unequal
                // alphas, so the alpha itself must match exactly. The max keeps alpha 0 from
                // dividing by zero.
                diff += PsdColourOffBy(got, want) > (a == 255 ? 0 : 128 / std::max(a, 1u) + 1);
            }
        EXPECT_EQ(diff, 0) << int(compress);
        // Makes sure that the composite really has many half transparent pixels; with opaque ones
        // alone the un-whitening would go untested.
        EXPECT_GT(partial, 1000);
        // The image import reaches the same reader by extension.
        CImage32 imported;
        int resolution = 0, bits = 0;
        ASSERT_TRUE(imported.LoadFromFile(path, QStringLiteral(".psd"), resolution, bits));
        EXPECT_EQ(*imported.PixelAt(70, 2), *merged.PixelAt(70, 2));
    }
}

// A file cut inside its merged image: colour planes are needed, the alpha plane is not.
TEST_F(PsdFileTest, MergedImageOfACutFileKeepsWhatItsPlanesGive)
{
    psd_test::BuildLayeredDocument(source, 140, 80);
    for (const uint8_t compress : {uint8_t(0), uint8_t(1)}) {
        TPsdSaveOptions save;
        save.compress = compress;
        const QByteArray good = SaveBytes(source, save, QStringLiteral("whole.psd"));
        CImage32 whole;
        ASSERT_TRUE(ReadPsdMergedImage(PathOf(QStringLiteral("whole.psd")), whole));
        const uint8_t* d = reinterpret_cast<const uint8_t*>(good.constData());
        // Reads n bytes at a position as one big-endian number, the byte order of the PSD format.
        // It does not check the end of the file.
        auto be = [d](int64_t at, int n) {
            int64_t v = 0;
            for (int i = 0; i < n; ++i)
                v = v << 8 | d[at + i];
            return v;
        };
        // After the fixed header come three sections, each a four-byte length and that many bytes:
        // colour mode data, resources, then layers and masks. Stepping over them leads to the
        // two-byte compression code of the merged image.
        int64_t at = kPsdHeaderBytes;
        for (int section = 0; section < 3; ++section)
            at += 4 + be(at, 4);
        ASSERT_EQ(be(at, 2), compress);
        // With PackBits, a table of two-byte row lengths comes before the data, one for each of
        // the 80 rows of 4 planes, 640 bytes in all. Raw data has no table, so the first plane
        // starts right after the compression code.
        const int64_t counts = at + 2, rows = compress ? 4 * 80 : 0;
        int64_t planeStart[5] = {counts + rows * 2};
        for (int p = 0; p < 4; ++p) {
            int64_t n = 140 * 80;
            if (compress) {
                // A packed plane is as long as the sum of its own 80 row lengths; a raw one is 140
                // x 80 = 11200 bytes.
                n = 0;
                for (int y = 0; y < 80; ++y)
                    n += be(counts + 2 * (p * 80 + y), 2);
            }
            planeStart[p + 1] = planeStart[p] + n;
        }
        // The last plane has to end where the file ends. This proves the computed offsets before
        // the cuts are placed by them.
        ASSERT_EQ(planeStart[4], good.size());
        struct Case { int64_t cut; bool ok; };
        // The first cut leaves no pixel data, and with PackBits only half of the length table. The
        // next two end early in the second plane and one byte short of the third. From
        // planeStart[3] on, the three colour planes are whole and the read has to succeed, whether
        // the alpha plane is absent or begun.
        const Case cases[] = {{counts + rows, false},
                              {planeStart[1] + 7, false},
                              {planeStart[3] - 1, false},
                              {planeStart[3], true},
                              {planeStart[3] + 9, true}};
        for (const Case& c : cases) {
            WriteFile(QStringLiteral("cut.psd"), good.left(int(c.cut)));
            CImage32 merged;
            ASSERT_EQ(ReadPsdMergedImage(PathOf(QStringLiteral("cut.psd")), merged), c.ok) << c.cut;
            if (!c.ok)
                continue;
            // Without the alpha plane the colours are the composite on white, as the file holds them.
            int64_t diff = 0;
            for (int y = 0; y < 80; ++y)
                for (int x = 0; x < 140; ++x) {
                    const uint32_t v = *whole.PixelAt(x, y), a = v >> 24;
                    uint32_t onWhite = 0xFF000000u;
                    // Lays the whole file's pixel on white again with rounding. A channel of 0 at
                    // alpha 128 gives (0 + 255 x 127 + 127) / 255 = 127, and alpha 0 gives white.
                    // The result must equal the cut file's pixel exactly.
                    for (int s = 0; s < 24; s += 8)
                        onWhite |= (a ? (((v >> s) & 0xFF) * a + 255 * (255 - a) + 127) / 255 : 255) << s;
                    diff += *merged.PixelAt(x, y) != onWhite;
                }
            EXPECT_EQ(diff, 0) << c.cut;
        }
    }
}

TEST_F(PsdFileTest, FlatOrLayeredDecision)
{
    enum Kind { kOpaque32, kTransparent32, kVector, kDeep16, kDeep64, kFolderOnly, kMasked, kOffset, kSmall,
                kTwoLayers, kGrey8, kBits1, kWhiteBackground };
    struct Case {
        Kind kind;
        bool layered;
        int channels, depth, mode;  // header of the written file
    };
    // A flat file is expected for a single opaque 32-bit layer, a single 8-bit layer and a single
    // 1-bit layer, each filling the canvas. The last two are written as one channel with their own
    // depth and mode. Each other case breaks one condition and must be written layered, as four
    // channels of 8 bits.
    const Case cases[] = {
        {kOpaque32, false, 4, 8, 3}, {kTransparent32, true, 4, 8, 3}, {kVector, true, 4, 8, 3},
        {kDeep16, true, 4, 8, 3},    {kDeep64, true, 4, 8, 3},        {kFolderOnly, true, 4, 8, 3},
        {kMasked, true, 4, 8, 3},    {kOffset, true, 4, 8, 3},        {kSmall, true, 4, 8, 3},
        {kTwoLayers, true, 4, 8, 3}, {kGrey8, false, 1, 8, 1},        {kBits1, false, 1, 1, 0},
        {kWhiteBackground, true, 4, 8, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        source.Reset(20, 10);
        source.SetCheckerBg(c.kind != kWhiteBackground);
        source.SetBgColor(0xFFFFFFFFu);
        const int kind = c.kind == kVector ? kLayerVector : c.kind == kDeep16 ? kLayer16bpp
                         : c.kind == kDeep64 ? kLayer64bpp : c.kind == kFolderOnly ? kLayerFolder
                         : c.kind == kGrey8 ? kLayer8bpp : c.kind == kBits1 ? kLayer1bpp : kLayer32bpp;
        CLayer* l = psd_test::AppendLayer(source, kind);
        // The 32-bit cases are all painted opaque except kTransparent32, so a mask, an offset, a
        // smaller size, a second layer or a background is the only thing that can make those files
        // layered.
        if (kind == kLayer32bpp)
            psd_test::Paint32(l->GetTiles32(), 0, 0, 20, 10, 3, c.kind != kTransparent32);
        if (c.kind == kMasked)
            l->CreateMask();
        if (c.kind == kOffset)
            l->SetOffset(1, 0);
        if (c.kind == kSmall)
            l->ResizeAllImages(19, 10);
        if (c.kind == kTwoLayers)
            psd_test::AppendLayer(source, kLayer32bpp);
        source.SetCurrentLayer(0);
        if (c.kind != kWhiteBackground) {
            EXPECT_EQ(NeedsLayeredPsd(source), c.layered);
        }
        const QByteArray bytes = SaveBytes(source, TPsdSaveOptions(), QStringLiteral("decide.psd"));
        ASSERT_GE(bytes.size(), 26);
        const uint8_t* h = reinterpret_cast<const uint8_t*>(bytes.constData());
        // The header is big-endian: channels at bytes 12 and 13, depth at 22 and 23, mode at 24
        // and 25.
        EXPECT_EQ(h[12] << 8 | h[13], c.channels);
        EXPECT_EQ(h[22] << 8 | h[23], c.depth);
        EXPECT_EQ(h[24] << 8 | h[25], c.mode);
        TPsdLoadResult result;
        ReadPsd(PathOf(QStringLiteral("decide.psd")), read, result, nullptr);
        EXPECT_EQ(result.valid, 1);
        // The background that is written as a layer must not stay behind in the source document.
        EXPECT_EQ(source.GetLayerCount(), c.kind == kTwoLayers ? 2 : 1);
        if (c.kind == kWhiteBackground) {
            // The background colour comes back as an extra lowest layer named BG. The pixel at 19,
            // 9 is the last of the 20 x 10 canvas, which shows that the colour reaches the far
            // corner.
            ASSERT_EQ(read.GetLayerCount(), 2);
            EXPECT_EQ(read.GetLayer(0)->GetNameRef(), QStringLiteral("BG"));
            uint32_t v = 0;
            read.GetLayer(0)->GetTiles32().GetPixel(&v, 19, 9);
            EXPECT_EQ(v, 0xFFFFFFFFu);
        }
        if (c.kind == kGrey8 || c.kind == kBits1) {
            ASSERT_EQ(read.GetLayerCount(), 1);
            EXPECT_EQ(read.GetLayer(0)->GetKind(), kind);
        }
    }
    // The no-alpha option drops the fourth plane of a flat file only.
    source.Reset(20, 10);
    source.SetCheckerBg(true);
    psd_test::Paint32(psd_test::AppendLayer(source, kLayer32bpp)->GetTiles32(), 0, 0, 20, 10, 3, true);
    TPsdSaveOptions noAlpha;
    noAlpha.noAlpha = 1;
    noAlpha.compress = 1;
    const QByteArray flat = SaveBytes(source, noAlpha, QStringLiteral("flat.psd"));
    EXPECT_EQ(uint8_t(flat[13]), 3);
    TPsdLoadResult result;
    ReadPsd(PathOf(QStringLiteral("flat.psd")), read, result, nullptr);
    EXPECT_EQ(result.valid, 1);
    ASSERT_EQ(read.GetLayerCount(), 1);
    EXPECT_EQ(CountLayerDifferences(*source.GetLayer(0), *read.GetLayer(0)), 0);
}

TEST_F(PsdFileTest, FlatGreyAndBitmapFilesReadBack)
{
    source.Reset(21, 5);
    source.SetCheckerBg(true);
    CLayer* grey = psd_test::AppendLayer(source, kLayer8bpp);
    // One row of coverage rises by 12 a pixel, up to 20 x 12 = 240 in the last column, the value
    // checked below.
    for (int x = 0; x < 21; ++x)
        grey->GetTiles8().SetPixel(x, 2, uint8_t(x * 12));
    for (const uint8_t compress : {uint8_t(0), uint8_t(1)}) {
        TPsdSaveOptions o;
        o.compress = compress;
        SaveBytes(source, o, QStringLiteral("grey.psd"));
        TPsdLoadResult result;
        ReadPsd(PathOf(QStringLiteral("grey.psd")), read, result, nullptr);
        EXPECT_EQ(result.valid, 1);
        ASSERT_EQ(read.GetLayerCount(), 1);
        ASSERT_TRUE(read.GetLayer(0)->IsLayer8Bit());
        uint8_t v = 0;
        read.GetLayer(0)->GetTiles8().GetPixel(&v, 20, 2);
        EXPECT_EQ(v, 240);
        CImage32 merged;
        ASSERT_TRUE(ReadPsdMergedImage(PathOf(QStringLiteral("grey.psd")), merged));
        EXPECT_EQ(*merged.PixelAt(20, 2), 0xFF0F0F0Fu);  // 255 - coverage as grey
    }
    source.Reset(21, 5);
    CLayer* bits = psd_test::AppendLayer(source, kLayer1bpp);
    // A width of 21 takes three bytes a row with three bits unused. The set pixels lie in the
    // first, second and third byte, the last one in the final column, so a wrong bit order or row
    // length would move at least one of them.
    bits->GetTiles1().SetPixel(0, 0, 1);
    bits->GetTiles1().SetPixel(9, 4, 1);
    bits->GetTiles1().SetPixel(20, 4, 1);
    SaveBytes(source, TPsdSaveOptions(), QStringLiteral("bits.psd"));
    TPsdLoadResult result;
    ReadPsd(PathOf(QStringLiteral("bits.psd")), read, result, nullptr);
    EXPECT_EQ(result.valid, 1);
    ASSERT_TRUE(read.GetLayer(0)->Is1bpp());
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 21; ++x) {
            uint8_t a = 0, b = 0;
            source.GetLayer(0)->GetTiles1().GetPixel(&a, x, y);
            read.GetLayer(0)->GetTiles1().GetPixel(&b, x, y);
            ASSERT_EQ(a, b) << x << "," << y;
        }
}

TEST_F(PsdFileTest, MaskingLayersWriteNoRecordAndTheirFolderStays)
{
    source.Reset(16, 16);
    source.SetCheckerBg(true);
    CLayer* member = psd_test::AppendLayer(source, kLayer32bpp);
    CLayer* stencil = psd_test::AppendLayer(source, kLayer8bpp);
    stencil->SetMasking(true);
    CLayer* folder = psd_test::AppendLayer(source, kLayerFolder);
    // The folder is appended after its members, above them, and they are then linked to it by id.
    // The masking layer gives no record, so the file reads back as the member at index 0 and the
    // folder at index 1.
    member->SetParentId(folder->GetId());
    stencil->SetParentId(folder->GetId());
    SaveBytes(source, TPsdSaveOptions(), QStringLiteral("stencil.psd"));
    TPsdLoadResult result;
    ReadPsd(PathOf(QStringLiteral("stencil.psd")), read, result, nullptr);
    EXPECT_EQ(result.valid, 1);
    ASSERT_EQ(read.GetLayerCount(), 2);
    EXPECT_TRUE(read.GetLayer(1)->IsFolder());
    EXPECT_EQ(read.GetLayer(0)->GetParentId(), read.GetLayer(1)->GetId());
}

// Which mask and stencil layers become the layer mask of the one layer they mask, and what else a layered
// file leaves out; the file holds exactly the masks carried over.
TEST_F(PsdFileTest, MaskingLayersBecomeTheLayerMaskOfTheOneLayerTheyMask)
{
    // Layers are appended from the bottom up, so the order of the calls in a case is the stacking
    // order: base(d), masking(d, 0) puts the mask above the base, and the reverse leaves it with
    // nothing below.
    auto add = [](CDocument& d, int kind) { return psd_test::AppendLayer(d, kind); };
    auto masking = [](CDocument& d, int type) { return psd_test::AppendMasking(d, type, 2, 2, 8, 8); };
    auto base = [](CDocument& d) {
        CLayer* l = psd_test::AppendLayer(d, kLayer32bpp);
        l->SetName(QStringLiteral("Base"));
        psd_test::Paint32(l->GetTiles32(), 0, 0, 16, 16, 1, true);
        return l;
    };
    struct Case {
        const char* what;
        bool checker;
        std::function<void(CDocument&)> build;
        uint32_t leftOut;
        const char* masked;  // the layer read back with a mask, or null
    };
    // A masking layer is carried over when it masks exactly one layer that can take its mask. A
    // clipped layer in between, a second masking layer, a mask the layer already has, a halftone,
    // or nothing below it in its folder each set kPsdWriteLeftOutMasking instead. In the case with
    // its own mask, Base still reads back masked, by that mask.
    const Case cases[] = {
        {"a mask over a layer", true, [&](CDocument& d) { base(d), masking(d, 0); }, 0, "Base"},
        {"a stencil over a layer", true, [&](CDocument& d) { base(d), masking(d, 1); }, 0, "Base"},
        {"a hidden mask at half opacity", true,
         [&](CDocument& d) {
             base(d);
             CLayer* m = masking(d, 0);
             m->SetVisible(false);
             m->SetOpacity(128);
         },
         0, "Base"},
        {"a mask inside a folder", true,
         [&](CDocument& d) {
             CLayer* b = base(d);
             CLayer* m = masking(d, 0);
             CLayer* f = add(d, kLayerFolder);
             b->SetParentId(f->GetId());
             m->SetParentId(f->GetId());
         },
         0, "Base"},
        {"a mask over a layer and its clipped layer", true,
         [&](CDocument& d) {
             base(d);
             add(d, kLayer32bpp)->SetClipping(true);
             masking(d, 0);
         },
         kPsdWriteLeftOutMasking, nullptr},
        {"a mask and a stencil on one layer", true, [&](CDocument& d) { base(d), masking(d, 0), masking(d, 1); },
         kPsdWriteLeftOutMasking, nullptr},
        {"a mask over a layer with its own mask", true, [&](CDocument& d) {
             base(d)->CreateMask()->GetImage().SetPixel(1, 1, 0xFFFF);
             masking(d, 0);
         },
         kPsdWriteLeftOutMasking, "Base"},
        {"a halftoned mask", true, [&](CDocument& d) { base(d), masking(d, 0)->SetHalftone(1, 60, true); },
         kPsdWriteLeftOutMasking, nullptr},
        {"a mask as the lowest member of a folder", true,
         [&](CDocument& d) {
             base(d);
             CLayer* m = masking(d, 0);
             m->SetParentId(add(d, kLayerFolder)->GetId());
         },
         kPsdWriteLeftOutMasking, nullptr},
        {"a mask over a 16-bit layer", true, [&](CDocument& d) { add(d, kLayer16bpp), masking(d, 0); },
         kPsdWriteLeftOutMasking | kPsdWriteLeftOut16Bit, nullptr},
        {"a mask with nothing below, on the checkerboard", true, [&](CDocument& d) { masking(d, 0), base(d); },
         kPsdWriteLeftOutMasking, nullptr},
        {"a mask with nothing below, on a background colour", false, [&](CDocument& d) { masking(d, 0), base(d); }, 0,
         "BG"},
        {"layers kept in another form", true,
         [&](CDocument& d) {
             // Each of these kinds, and the edge effect on a plain layer, sets a flag of its own.
             // The expected value is all of them together, so a missing flag and one too many both
             // fail.
             for (int kind : {kLayer64bpp, kLayerAdjust, kLayerVector, kLayerPen, kLayerText})
                 add(d, kind);
             add(d, kLayer32bpp)->GetEdgeEffect().SetKind(1);
         },
         kPsdWriteLeftOut64Bit | kPsdWriteLeftOutAdjust | kPsdWriteLeftOutVector | kPsdWriteLeftOutPen | kPsdWriteLeftOutText |
             kPsdWriteLeftOutEdge,
         nullptr},
        {"plain layers and a folder", true,
         [&](CDocument& d) {
             base(d);
             add(d, kLayer8bpp);
             add(d, kLayerFolder);
         },
         0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        source.Reset(16, 16);
        source.SetCheckerBg(c.checker);
        source.SetBgColor(0xFFFFFFFFu);
        c.build(source);
        EXPECT_EQ(PsdLeftOut(source), c.leftOut);
        // Expects one layer for each that is not masking, plus one when the background colour is
        // written as the lowest layer. A mask within a folder, for example, gives 2: the base and
        // the folder.
        int records = c.checker ? 0 : 1;
        for (int i = 0; i < source.GetLayerCount(); ++i)
            records += source.GetLayer(i)->IsMasking() ? 0 : 1;
        TPsdSaveOptions options;
        options.compress = 1;
        SaveBytes(source, options, QStringLiteral("masking.psd"));
        TPsdLoadResult result;
        EXPECT_TRUE(ReadPsd(PathOf(QStringLiteral("masking.psd")), read, result, nullptr));
        ASSERT_EQ(read.GetLayerCount(), records);
        for (int i = 0; i < read.GetLayerCount(); ++i) {
            const CLayer& r = *read.GetLayer(i);
            // With a null name no layer may have a mask; otherwise the named one must have it and
            // the others must not.
            EXPECT_EQ(r.HasMask(), c.masked && r.GetNameRef() == QLatin1String(c.masked)) << i;
        }
        read.Reset(1, 1);
    }
}

// A mask layer carried over keeps the erase of each pixel, its place and its state: the reopened layer has
// that mask, and the document shows what it showed, as the merged image does.
TEST_F(PsdFileTest, ACarriedMaskReadsBackAsTheLayerMask)
{
    for (const bool hidden : {false, true}) {
        SCOPED_TRACE(hidden ? "hidden" : "shown");
        source.Reset(24, 16);
        source.SetCheckerBg(true);
        psd_test::Paint32(psd_test::AppendLayer(source, kLayer32bpp)->GetTiles32(), 0, 0, 24, 16, 1, true);
        CLayer* m = psd_test::AppendMasking(source, 0, 2, 3, 12, 6);
        m->SetOpacity(128);
        // The opacity and the offset have no field in a layer mask, so both must show up in the
        // mask's pixels; the visibility becomes the mask's enabled state.
        m->SetOffset(5, 4);
        m->SetVisible(!hidden);
        const QString path = PathOf(QStringLiteral("mask.psd"));
        TPsdSaveOptions options;
        options.compress = 1;
        ASSERT_TRUE(WritePsdLayered(path, source, options, nullptr, nullptr, nullptr));
        TPsdLoadResult result;
        ASSERT_TRUE(ReadPsd(path, read, result, nullptr));
        ASSERT_EQ(read.GetLayerCount(), 1);
        const CLayer& r = *read.GetLayer(0);
        ASSERT_TRUE(r.HasMask());
        EXPECT_EQ(r.GetMask()->IsEnabled(), !hidden);
        int64_t off = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 24; ++x) {
                uint8_t c = 0;
                // Left of x 5 and above y 4 the moved mask layer has no pixels, so the coverage
                // stays 0 and the read mask must be 0 there too, within one step.
                if (x >= 5 && y >= 4)
                    m->GetTiles8().GetPixel(&c, x - 5, y - 4);
                uint16_t v = 0;
                r.GetMask()->GetImage().GetPixel(&v, x, y);
                // The mask's 16 bits are compared by their upper byte with the coverage times the
                // opacity: full coverage at 128 gives (255 x 128 + 127) / 255 = 128. A difference
                // of one step is allowed for rounding.
                off += std::abs(int(v >> 8) - (c * 128 + 127) / 255) > 1;
            }
        EXPECT_EQ(off, 0);

        CImageTile32 saved, reopened;
        ASSERT_TRUE(saved.Resize(24, 16));
        ASSERT_TRUE(reopened.Resize(24, 16));
        TCompositeOptions composite;
        composite.background = DocumentBackground(true, 0);
        CompositeDocumentToTiles(*source.GetCompositor(), saved, composite);
        CompositeDocumentToTiles(*read.GetCompositor(), reopened, composite);
        CImage32 merged;
        ASSERT_TRUE(ReadPsdMergedImage(path, merged));
        int64_t differ = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 24; ++x) {
                uint32_t a = 0, b = 0;
                saved.GetPixel(&a, x, y);
                reopened.GetPixel(&b, x, y);
                // Two comparisons share the counter: the reopened document against the source by
                // alpha, and the merged image against the source by colour, with a tolerance that
                // widens as the alpha falls.
                differ += std::abs(int(a >> 24) - int(b >> 24)) > 1;
                differ += PsdColourOffBy(*merged.PixelAt(x, y), a) > ((a >> 24) == 255 ? 0 : 128 / std::max(a >> 24, 1u) + 1);
            }
        EXPECT_EQ(differ, 0);
        read.Reset(1, 1);
    }
}

// A hook that makes each write step fail and lets the other steps of a file operation go on.
bool PsdFailEveryWrite(int step)
{
    return step == kFaultWrite;
}

TEST_F(PsdFileTest, FailedWriteLeavesThePreviousFile)
{
    psd_test::BuildLayeredDocument(source, 140, 80);
    const QString path = PathOf(QStringLiteral("keep.psd"));
    ASSERT_TRUE(WritePsdLayered(path, source, TPsdSaveOptions(), nullptr, nullptr, nullptr));
    const QByteArray before = ReadAll(path);
    // Changes the document after the first save, so that a file replaced in spite of the failure
    // would differ from the bytes kept in before.
    source.GetLayer(0)->GetTiles32().SetPixel(50, 50, 0xFF123456u);
    SetFileFaultHook(PsdFailEveryWrite);
    const bool layered = WritePsdLayered(path, source, TPsdSaveOptions(), nullptr, nullptr, nullptr);
    const bool cmyk = WritePsdCmyk(path, source, nullptr, nullptr, nullptr);
    // The hook is global, so it is taken out before the checks; left in place, it would make the
    // writes of later tests fail as well.
    SetFileFaultHook(nullptr);
    EXPECT_FALSE(layered);
    EXPECT_FALSE(cmyk);
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_EQ(source.GetLayerCount(), 9);
}

TEST_F(PsdFileTest, DamagedFilesGiveTheMessageAndNoCrash)
{
    psd_test::BuildLayeredDocument(source, 140, 80);
    TPsdSaveOptions o;
    o.compress = 1;
    const QByteArray good = SaveBytes(source, o, QStringLiteral("good.psd"));
    ASSERT_GT(good.size(), 1000);
    const QString path = PathOf(QStringLiteral("bad.psd"));
    // Gives the same bytes to both readers. The merged image's result is ignored, because a file
    // cut in its alpha plane may still give one while ReadPsd reports it as not valid.
    auto readBack = [&](const QByteArray& bytes, TPsdLoadResult& result) {
        WriteFile(QStringLiteral("bad.psd"), bytes);
        CImage32 merged;
        ReadPsdMergedImage(path, merged);
        return ReadPsd(path, read, result, nullptr);
    };
    // The step spreads about 210 cuts over the file, from an empty one up to just short of the
    // end. The whole file is not among them, so each cut must be reported as not valid.
    for (int cut = 0; cut < good.size(); cut += 1 + good.size() / 211) {
        TPsdLoadResult result;
        readBack(good.left(cut), result);
        EXPECT_EQ(result.valid, 0) << cut;
    }
    // XOR with a nonzero value changes the byte each time. No result is expected, since a flipped
    // byte may be a pixel or a letter of a name and leave the file readable; what counts is that
    // both readers return.
    for (int at = 0; at < good.size(); at += 1 + good.size() / 307) {
        QByteArray flipped = good;
        flipped[at] = char(flipped[at] ^ 0x5A);
        TPsdLoadResult result;
        readBack(flipped, result);
    }
    // Trailing bytes: the file is whole, the bytes after its end counted.
    TPsdLoadResult trailing;
    EXPECT_TRUE(readBack(good + QByteArray("xyz"), trailing));
    EXPECT_EQ(trailing.valid, 1);
    EXPECT_EQ(trailing.extraBytes, 3);
    EXPECT_TRUE(trailing.reason.IsEmpty());
}

TEST_F(PsdFileTest, OtherDepthsAndModesLeaveOneEmptyLayer)
{
    source.Reset(12, 7);
    source.SetCheckerBg(true);
    psd_test::Paint32(psd_test::AppendLayer(source, kLayer32bpp)->GetTiles32(), 0, 0, 12, 7, 1, true);
    const QByteArray good = SaveBytes(source, TPsdSaveOptions(), QStringLiteral("d.psd"));
    struct Case {
        int depth, mode;
    };
    // Only the depth and mode in the header are overwritten, so the rest is still a well-formed
    // 8-bit file. ReadPsd has to refuse it by these fields, yet leave a document of the file's
    // size with one empty layer in place of what was read before.
    for (const Case c : {Case{16, 3}, Case{32, 3}, Case{1, 3}, Case{8, 9}, Case{8, 8}}) {
        QByteArray bytes = good;
        bytes[22] = char(c.depth >> 8);
        bytes[23] = char(c.depth);
        bytes[24] = char(c.mode >> 8);
        bytes[25] = char(c.mode);
        const QString path = WriteFile(QStringLiteral("e.psd"), bytes);
        TPsdLoadResult result;
        EXPECT_FALSE(ReadPsd(path, read, result, nullptr)) << c.depth << " " << c.mode;
        EXPECT_EQ(result.valid, 0);
        ASSERT_EQ(read.GetLayerCount(), 1);
        EXPECT_EQ(read.GetWidth(), 12);
        EXPECT_FALSE(read.GetLayer(0)->GetTiles32().IsNotEmpty());
        CImage32 merged;
        EXPECT_FALSE(ReadPsdMergedImage(path, merged));
    }
}

TEST_F(PsdFileTest, ForeignResourceSignatureEndsTheResourcesOnly)
{
    psd_test::BuildLayeredDocument(source, 140, 80);
    QByteArray bytes = SaveBytes(source, TPsdSaveOptions(), QStringLiteral("res.psd"));
    // Offset 34 is the 26-byte header, the four-byte length of an empty colour mode section and
    // the four-byte length of the resources.
    ASSERT_EQ(bytes.mid(34, 4), QByteArray("8BIM"));  // the first block, the resolution
    // The new signature has the same length, so the positions after it hold. The reader gives up
    // on the resources, losing the resolution and guides, but finds the layers through the length
    // of the section.
    bytes.replace(34, 4, "MIB8");
    const QString path = WriteFile(QStringLiteral("res2.psd"), bytes);
    TPsdLoadResult result;
    EXPECT_TRUE(ReadPsd(path, read, result, nullptr));
    EXPECT_EQ(result.valid, 1);
    EXPECT_EQ(read.GetLayerCount(), source.GetLayerCount());
    EXPECT_TRUE(read.GetGuides().empty());
    EXPECT_NE(read.GetDpi(), 300);
}

TEST_F(PsdFileTest, TextLayersMoveByTheirTextOffsetAndLineArtDropsLightPixels)
{
    source.Reset(40, 20);
    source.SetCheckerBg(true);
    CLayer* text = psd_test::AppendLayer(source, kLayerText);
    text->GetTiles32().SetPixel(5, 5, 0xFF000000u);  // black
    text->GetTiles32().SetPixel(6, 5, 0xFFFFFFFFu);  // white
    text->GetTiles32().SetPixel(7, 5, 0xFF808080u);
    // The pixels stay where they are in the tiles and are moved on saving: 5, 5 is expected at 5 +
    // 10 = 15 and 5 + 4 = 9.
    text->GetText().SetTextOffset(10, 4);
    psd_test::AppendLayer(source, kLayer32bpp);
    SaveBytes(source, TPsdSaveOptions(), QStringLiteral("text.psd"));
    struct Case {
        bool lineArt;
        uint32_t black, white;
    };
    for (const Case c : {Case{false, 0xFF000000u, 0xFFFFFFFFu}, Case{true, 0xFF000000u, 0u}}) {
        TPsdLoadResult result;
        // lineArt is an input although it sits in the result structure, so it must be set before
        // ReadPsd is called.
        result.lineArt = c.lineArt;
        ReadPsd(PathOf(QStringLiteral("text.psd")), read, result, nullptr);
        EXPECT_EQ(result.valid, 1);
        ASSERT_EQ(read.GetLayerCount(), 2);
        // before starts at 1, so the check for 0 at the old place of the black pixel cannot pass
        // on a value that was never written.
        uint32_t black = 1, white = 1, grey = 0, before = 1;
        read.GetLayer(0)->GetTiles32().GetPixel(&black, 15, 9);
        read.GetLayer(0)->GetTiles32().GetPixel(&white, 16, 9);
        read.GetLayer(0)->GetTiles32().GetPixel(&grey, 17, 9);
        read.GetLayer(0)->GetTiles32().GetPixel(&before, 5, 5);
        EXPECT_EQ(black, c.black);
        EXPECT_EQ(PsdSeen(white), c.white);
        EXPECT_EQ(before, 0u);
        EXPECT_EQ(grey, c.lineArt ? 0x7F000000u : 0xFF808080u);  // alpha x (255 - luma 128) / 255
    }
}

TEST_F(PsdFileTest, CmykWithoutProfileConvertsByTheFormula)
{
    // 3 x 1, raw planes C, M, Y, K of stored values (255 = no ink): no ink, full cyan, full black.
    const uint8_t file[] = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0, 3, 0, 8, 0, 4,
                            0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                            255, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 0};
    // The array is a complete file of 52 bytes: 26 of header, three section lengths of zero, two
    // bytes of compression for raw data, and four planes of three pixels.
    const QString path =
        WriteFile(QStringLiteral("formula.psd"), QByteArray(reinterpret_cast<const char*>(file), sizeof(file)));
    TPsdLoadResult result;
    EXPECT_TRUE(ReadPsd(path, read, result, nullptr));
    EXPECT_EQ(result.valid, 1);
    EXPECT_EQ(result.cmykFlags, kPsdCmykNoProfile);
    ASSERT_EQ(read.GetLayerCount(), 1);
    // Stored values run opposite to ink. The second pixel has 0 in the C plane alone, which takes
    // away all red and gives 00FFFF; the third has 0 in the K plane alone, which makes all three
    // channels 0.
    const uint32_t want[3] = {0xFFFFFFFFu, 0xFF00FFFFu, 0xFF000000u};
    for (int x = 0; x < 3; ++x) {
        uint32_t v = 0;
        read.GetLayer(0)->GetTiles32().GetPixel(&v, x, 0);
        EXPECT_EQ(v, want[x]) << x;
    }
}

TEST_F(PsdFileTest, CmykExportFlattensOntoWhiteAndReadsBack)
{
    source.Reset(30, 20);
    source.SetCheckerBg(true);
    CLayer* l = psd_test::AppendLayer(source, kLayer32bpp);
    // A red 5 x 5 square on an otherwise transparent canvas, so that one export shows both a
    // painted colour and what becomes of empty pixels.
    for (int y = 5; y < 10; ++y)
        for (int x = 5; x < 10; ++x)
            l->GetTiles32().SetPixel(x, y, 0xFFFF0000u);
    CColorManager& cm = *source.GetColorManager();
    const QByteArray srgb = icc_test::SrgbProfile(), cmykProfile = icc_test::CmykProfile();
    ASSERT_TRUE(cm.LoadRgbProfile(srgb.constData(), srgb.size()));
    ASSERT_TRUE(cm.LoadCmykProfile(cmykProfile.constData(), cmykProfile.size()));
    cm.SetEnabled(true);
    cm.SetCmykView(true);
    const QString path = PathOf(QStringLiteral("cmyk.psd"));
    ASSERT_TRUE(WritePsdCmyk(path, source, nullptr, nullptr, nullptr));
    const QByteArray bytes = ReadAll(path);
    EXPECT_EQ(bytes.left(4), QByteArray("8BPS"));
    EXPECT_EQ(uint8_t(bytes[25]), 4);
    // The planes are the file's last 4 x 600 bytes; compare two pixels with the conversion itself.
    const uint8_t rgb[6] = {255, 255, 255, 255, 0, 0};
    // Four 16-bit inks for each of two pixels: white in 0 to 3, red in 4 to 7.
    uint16_t ink[8] = {};
    cm.TransformRgbToCmyk(rgb, ink, 2);
    // The planes are counted back from the end of the file, so the length of the embedded profile
    // does not matter. Within a plane, pixel 7, 7 lies at 7 x 30 + 7 = 217. A stored byte is 255
    // minus the upper byte of the ink.
    const uint8_t* planes = reinterpret_cast<const uint8_t*>(bytes.constData()) + bytes.size() - 4 * 600;
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(planes[c * 600 + 0], 255 - (ink[c] >> 8)) << c;             // white, not black
        EXPECT_EQ(planes[c * 600 + 7 * 30 + 7], 255 - (ink[4 + c] >> 8)) << c;  // red
    }
    // Read back through the embedded profile into sRGB: near white and near red.
    TPsdLoadResult result;
    EXPECT_TRUE(ReadPsd(path, read, result, nullptr));
    EXPECT_EQ(result.valid, 1);
    EXPECT_EQ(result.cmykFlags, kPsdCmykToBuiltInSrgb);
    EXPECT_TRUE(read.GetColorManager()->HasCmykProfile());
    uint32_t white = 0, red = 0;
    read.GetLayer(0)->GetTiles32().GetPixel(&white, 0, 0);
    read.GetLayer(0)->GetTiles32().GetPixel(&red, 7, 7);
    // The limits are wide because going through two profiles and 8-bit inks does not give the
    // exact colours back; they only tell white from red and catch inverted or swapped planes.
    EXPECT_GT(white & 0xFF, 200u);
    EXPECT_GT((red >> 16) & 0xFF, 150u);
    EXPECT_LT(red & 0xFF, 100u);
    CImage32 merged;
    // The merged image reader turns down a CMYK file, even one that ReadPsd has just converted.
    EXPECT_FALSE(ReadPsdMergedImage(path, merged));
}

}  // namespace
