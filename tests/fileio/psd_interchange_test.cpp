// PSD files between us and other programs: the folder blocks and the merged image's transparency in the
// forms other programs write and read. Files of both forms are read by our reader; ours are read back with
// psd-tools and ImageMagick where they are installed.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/blend/blend_mode.h"
#include "document/document.h"
#include "document/layer.h"
#include "fileio/psd_reader.h"
#include "fileio/psd_writer.h"
#include "render/base/composite_hooks.h"
#include "render/base/composite_options.h"
#include "render/compositor.h"
#include "tests/core/temp_dir_test.h"
#include "tests/fileio/outside_readers.h"
#include "tests/fileio/psd_hand_file.h"
#include "tests/fileio/psd_fixture.h"

namespace {

// One record of a 1 x 1 file: a pixel layer (section 0) or a folder part with its "lsct" block of 4 or 12
// bytes.
struct TPsdTestRecord {
    const char* key;
    uint32_t pixel;  // 0xAARRGGBB of a pixel layer
    int section;     // 1 open folder, 3 divider
    int lsctLength;
    const char* lsctKey;
};

// A file of 1 x 1 pixel with the records, the layer count negative when asked, and the merged pixel.
QByteArray PsdTestFile(const std::vector<TPsdTestRecord>& records, bool negativeCount, uint32_t merged)
{
    std::vector<psd_hand::TRecord> full;
    for (const TPsdTestRecord& r : records)
        full.push_back({r.section == 0 ? std::vector<uint32_t>{r.pixel} : std::vector<uint32_t>(), r.key, 0,
                        r.section, r.lsctLength, r.lsctKey});
    return psd_hand::File(1, 1, full, negativeCount, {merged});
}

// The largest difference of two pixels' colour channels, and of their alphas.
int PsdColourDistance(uint32_t a, uint32_t b)
{
    int most = 0;
    for (int s = 0; s < 24; s += 8)
        most = std::max(most, std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)));
    return most;
}
int PsdAlphaDistance(uint32_t a, uint32_t b) { return std::abs(int(a >> 24) - int(b >> 24)); }

class PsdInterchangeTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        InstallCompositor();
    }

    // The document saved as a layered PSD; its path.
    QString Save(const QString& name)
    {
        const QString path = PathOf(name);
        TPsdSaveOptions options;
        options.compress = 1;
        EXPECT_TRUE(WritePsdLayered(path, source, options, nullptr, nullptr, nullptr));
        return path;
    }

    static QImage ReadPng(const QString& path) { return QImage(path).convertToFormat(QImage::Format_ARGB32); }

    TDocumentContext context;
    CDocument source{context};
    TDocumentContext readContext;
    CDocument read{readContext};
};

}  // namespace

// A folder's mode comes from its record's key, and from its "lsct" block when the block has 12 bytes; a
// divider's block of 4 bytes, as every reader writes it, stays readable.
TEST_F(PsdInterchangeTest, FolderBlocksOfBothLengthsGiveTheFolderItsMode)
{
    struct Case {
        const char* what;
        const char* recordKey;
        int lsctLength;
        const char* lsctKey;
        int mode;
    };
    const Case cases[] = {
        {"4-byte block, the record's screen", "scrn", 4, "", kBlendScreen},
        {"12-byte block, multiply over the record's normal", "norm", 12, "mul ", kBlendMul},
        {"12-byte block, pass-through", "pass", 12, "pass", kBlendThrough},
        {"12-byte block of normal keeps the record's screen", "scrn", 12, "norm", kBlendScreen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray bytes = PsdTestFile({{"norm", 0, 3, 4, ""},
                                              {"mul ", 0xFF102030u, 0, 0, ""},
                                              {c.recordKey, 0, 1, c.lsctLength, c.lsctKey}},
                                             false, 0xFFFFFFFFu);
        WriteFile(QStringLiteral("folder.psd"), bytes);
        TPsdLoadResult result;
        EXPECT_TRUE(ReadPsd(PathOf(QStringLiteral("folder.psd")), read, result, nullptr));
        EXPECT_EQ(result.valid, 1);
        ASSERT_EQ(read.GetLayerCount(), 2);
        const CLayer& member = *read.GetLayer(0);
        const CLayer& folder = *read.GetLayer(1);
        ASSERT_TRUE(folder.IsFolder());
        EXPECT_EQ(member.GetParentId(), folder.GetId());
        EXPECT_EQ(member.GetBlendMode(), kBlendMul);
        EXPECT_EQ(folder.GetBlendMode(), c.mode);
        read.Reset(1, 1);
    }
}

// The merged image of a file with a negative layer count lies on white and comes back off it; with a
// positive count its colours are taken as they are.
TEST_F(PsdInterchangeTest, MergedImageOfBothFormsReadsItsTransparency)
{
    struct Case {
        bool negativeCount;
        uint32_t stored, read;
    };
    const Case cases[] = {
        {false, 0x80C8280Au, 0x80C8280Au},
        {true, 0x80E39384u, 0x80C7280Au},  // (200, 40, 10) at alpha 128 onto white, and back within rounding
        {true, 0xFF0A141Eu, 0xFF0A141Eu},
        {true, 0x00FFFFFFu, 0x00FFFFFFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.stored << (c.negativeCount ? " negative" : " positive"));
        WriteFile(QStringLiteral("merged.psd"), PsdTestFile({{"norm", c.read, 0, 0, ""}}, c.negativeCount, c.stored));
        CImage32 merged;
        ASSERT_TRUE(ReadPsdMergedImage(PathOf(QStringLiteral("merged.psd")), merged));
        ASSERT_EQ(merged.Width(), 1);
        EXPECT_EQ(*merged.PixelAt(0, 0), c.read);
    }
}

// Pass-through and screen folders composite in psd-tools as in the program: a multiply member of a
// pass-through folder darkens what lies below the folder, one of a screen folder is multiplied alone and
// the result screened on.
TEST_F(PsdInterchangeTest, PsdToolsCompositesFoldersByTheirModes)
{
    if (PsdToolsPython().isEmpty())
        GTEST_SKIP() << "psd-tools is not installed";
    struct Case {
        int folderMode;
        uint32_t expected;
    };
    const Case cases[] = {{kBlendThrough, 0xFF102060u}, {kBlendScreen, 0xFF90A0FFu}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folderMode);
        source.Reset(8, 8);
        source.SetCheckerBg(true);
        CLayer* bottom = psd_test::AppendLayer(source, kLayer32bpp);
        bottom->GetTiles32().FillRect(0, 0, 8, 8, 0xFF204060u);
        CLayer* member = psd_test::AppendLayer(source, kLayer32bpp);
        member->GetTiles32().FillRect(0, 0, 8, 8, 0xFF8080FFu);
        member->SetBlendMode(kBlendMul);
        CLayer* folder = psd_test::AppendLayer(source, kLayerFolder);
        folder->SetBlendMode(c.folderMode);
        folder->SetFolderOpen(true);
        member->SetParentId(folder->GetId());
        const QString psd = Save(QStringLiteral("folders.psd"));
        const QString merged = PathOf(QStringLiteral("merged.png")), layers = PathOf(QStringLiteral("layers.png"));
        QByteArray log;
        ASSERT_TRUE(PsdToolsComposites(psd, merged, layers, &log)) << log.toStdString();
        for (const QString& png : {layers, merged}) {
            SCOPED_TRACE(png.toStdString());
            const QImage image = ReadPng(png);
            ASSERT_EQ(image.size(), QSize(8, 8));
            const uint32_t got = image.pixel(4, 4);
            EXPECT_LE(PsdColourDistance(got, c.expected), 2) << std::hex << got;
            EXPECT_EQ(got >> 24, 0xFFu);
        }
    }
}

// A transparent document's merged image as psd-tools and ImageMagick show it: the transparency of every
// pixel, and the colours of the partly transparent ones (not black, not opaque).
TEST_F(PsdInterchangeTest, OtherReadersShowTheMergedImagesTransparency)
{
    const bool psdTools = !PsdToolsPython().isEmpty(), magick = !ImageMagickConvert().isEmpty();
    if (!psdTools && !magick)
        GTEST_SKIP() << "neither psd-tools nor ImageMagick is installed";
    const uint32_t pixels[] = {0x14FFFFFFu, 0x80C8280Au, 0x00000000u, 0xFF0AC81Eu, 0x403C4650u, 0xC8000000u};
    const int n = int(sizeof pixels / sizeof pixels[0]);
    source.Reset(n, 2);
    source.SetCheckerBg(true);
    CLayer* layer = psd_test::AppendLayer(source, kLayer32bpp);
    for (int x = 0; x < n; ++x)
        layer->GetTiles32().SetPixel(x, 0, pixels[x]);
    const QString psd = Save(QStringLiteral("transparent.psd"));
    for (const bool useMagick : {false, true}) {
        if (useMagick ? !magick : !psdTools)
            continue;
        SCOPED_TRACE(useMagick ? "ImageMagick" : "psd-tools");
        const QString png = PathOf(QStringLiteral("transparent.png"));
        QByteArray log;
        ASSERT_TRUE(useMagick ? ImageMagickMerged(psd, png, &log)
                              : PsdToolsComposites(psd, png, PathOf(QStringLiteral("layers.png")), &log))
            << log.toStdString();
        const QImage image = ReadPng(png);
        ASSERT_EQ(image.size(), QSize(n, 2));
        for (int x = 0; x < n; ++x) {
            const uint32_t got = image.pixel(x, 0), want = pixels[x], a = want >> 24;
            EXPECT_LE(PsdAlphaDistance(got, want), 1) << x << ": " << std::hex << got;
            if (a > 0)
                EXPECT_LE(PsdColourDistance(got, want), int(255 / a) + 2) << x << ": " << std::hex << got;
        }
        EXPECT_EQ(image.pixel(0, 1) >> 24, 0u) << "the empty row";
    }
}

// psd-tools reads a mask layer and a stencil layer as the layer masks of the layers they mask: each mask's
// rectangle, value outside it and pixels, and the composite from the layers is the program's.
TEST_F(PsdInterchangeTest, PsdToolsSeesMaskAndStencilLayersAsLayerMasks)
{
    if (PsdToolsPython().isEmpty())
        GTEST_SKIP() << "psd-tools is not installed";
    psd_test::BuildMaskedDocument(source, 24, 16);
    const CLayer& mask = *source.GetLayer(1);
    const CLayer& stencil = *source.GetLayer(3);
    const QString psd = Save(QStringLiteral("masked.psd"));
    const QString stem = PathOf(QStringLiteral("mask")), layers = PathOf(QStringLiteral("layers.png"));
    QByteArray log;
    ASSERT_TRUE(PsdToolsLayerMasks(psd, stem, layers, &log)) << log.toStdString();
    QStringList lines;
    for (const QByteArray& line : log.split('\n'))
        if (line.startsWith("mask:"))
            lines << QString::fromLatin1(line).trimmed();
    // The mask's ramp starts at 0 in column 2, so its content starts in column 3; the stencil, moved off the
    // top left corner, spans the canvas, and erases 200 of 255 where it has no coverage.
    ASSERT_EQ(lines, QStringList({"mask: 0 3 3 14 9 255 0", "mask: 1 0 0 24 16 55 0"})) << log.toStdString();
    struct Check {
        const CLayer* layer;
        int index, left, top;
    };
    for (const Check& c : {Check{&mask, 0, 3, 3}, Check{&stencil, 1, 0, 0}}) {
        SCOPED_TRACE(c.index);
        const QImage pixels(stem + QString::number(c.index) + QStringLiteral(".png"));
        ASSERT_FALSE(pixels.isNull());
        const bool isStencil = c.layer->GetMaskingType() == 1;
        const int o = c.layer->GetOpacity();
        int64_t off = 0;
        for (int y = 0; y < pixels.height(); ++y)
            for (int x = 0; x < pixels.width(); ++x) {
                const int lx = c.left + x - c.layer->GetOffsetX(), ly = c.top + y - c.layer->GetOffsetY();
                const bool inside = lx >= 0 && ly >= 0 && lx < c.layer->GetWidth() && ly < c.layer->GetHeight();
                uint8_t cover = 0;
                if (inside)
                    c.layer->GetTiles8().GetPixel(&cover, lx, ly);
                // What the group keeps of its alpha: all outside the layer's image.
                const int erase = !inside ? 0 : isStencil ? (255 - cover) * o / 255 : cover * o / 255;
                off += std::abs(qGray(pixels.pixel(x, y)) - (255 - erase)) > 1;
            }
        EXPECT_EQ(off, 0);
    }
    koru::CImageTile32 composite;
    ASSERT_TRUE(composite.Resize(24, 16));
    TCompositeOptions options;
    options.background = DocumentBackground(true, 0);
    CompositeDocumentToTiles(*source.GetCompositor(), composite, options);
    const QImage image = ReadPng(layers);
    ASSERT_EQ(image.size(), QSize(24, 16));
    int64_t differ = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x) {
            uint32_t want = 0;
            composite.GetPixel(&want, x, y);
            const uint32_t got = image.pixel(x, y);
            differ += PsdAlphaDistance(got, want) > 2 || ((want >> 24) > 32 && PsdColourDistance(got, want) > 8);
        }
    EXPECT_EQ(differ, 0);
}

namespace {

// A document of one layer under a mask or stencil layer that is carried over as its layer mask: the layer
// 32-bit (opaque or of soft alpha) or 8-bit at an opacity, the masking layer a grey stroke or a ramp at an
// opacity.
struct TCarriedMaskCase {
    const char* what;
    int kind;         // kLayer32bpp or kLayer8bpp
    bool softLayer;   // 32-bit: alpha of the pattern instead of opaque
    int opacity;
    int maskingType;  // 0 mask, 1 stencil
    bool stroke;      // a grey-128 stroke with soft ends, else a ramp from 0 to 255
    int maskOpacity;
};

void BuildCarriedMaskDocument(CDocument& doc, const TCarriedMaskCase& c, int w, int h)
{
    doc.Reset(w, h);
    doc.SetCheckerBg(true);
    CLayer* layer = psd_test::AppendLayer(doc, c.kind);
    if (c.kind == kLayer8bpp) {
        layer->SetColor(0xFF2040A0u);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                layer->GetTiles8().SetPixel(x, y, uint8_t(psd_test::PatternPixel(x, y, 3)));
    } else {
        psd_test::Paint32(layer->GetTiles32(), 0, 0, w, h, 1, !c.softLayer);
    }
    layer->SetOpacity(c.opacity);
    CLayer* m = psd_test::AppendMasking(doc, c.maskingType, 3, 2, w - 6, h - 4);
    if (c.stroke)
        for (int y = 2; y < h - 2; ++y)
            for (int x = 3; x < w - 3; ++x) {
                const int edge = std::min(x - 3, w - 4 - x);
                m->GetTiles8().SetPixel(x, y, uint8_t(edge >= 4 ? 128 : 128 * edge / 4));
            }
    m->SetOpacity(c.maskOpacity);
}

const TCarriedMaskCase kCarriedMaskCases[] = {
    {"opaque layer at 100 %, grey stroke", kLayer32bpp, false, 255, 0, true, 255},
    {"opaque layer at 50 %, grey stroke", kLayer32bpp, false, 128, 0, true, 255},
    {"soft layer at 100 %, soft mask", kLayer32bpp, true, 255, 0, false, 255},
    {"soft layer at 50 %, soft mask at 60 %", kLayer32bpp, true, 128, 0, false, 153},
    {"opaque layer at 70 %, soft stencil at 80 %", kLayer32bpp, false, 179, 1, false, 204},
    {"8-bit layer at 50 %, grey stroke", kLayer8bpp, false, 128, 0, true, 255},
};

}  // namespace

// A mask or stencil layer carried over as the layer mask of a layer below full opacity, of soft alpha or
// under a soft mask: the file reopens showing what the document showed, pixel for pixel.
TEST_F(PsdInterchangeTest, CarriedMaskReopensAsThePictureWasSaved)
{
    constexpr int kW = 40, kH = 24;
    for (const TCarriedMaskCase& c : kCarriedMaskCases) {
        SCOPED_TRACE(c.what);
        BuildCarriedMaskDocument(source, c, kW, kH);
        ASSERT_EQ(PsdLeftOut(source), 0u);
        const QString psd = Save(QStringLiteral("carried.psd"));
        TPsdLoadResult result;
        ASSERT_TRUE(ReadPsd(psd, read, result, nullptr));
        ASSERT_EQ(read.GetLayerCount(), 1);
        ASSERT_TRUE(read.GetLayer(0)->HasMask());
        koru::CImageTile32 saved, reopened;
        ASSERT_TRUE(saved.Resize(kW, kH) && reopened.Resize(kW, kH));
        TCompositeOptions options;
        options.background = DocumentBackground(true, 0);
        CompositeDocumentToTiles(*source.GetCompositor(), saved, options);
        CompositeDocumentToTiles(*read.GetCompositor(), reopened, options);
        int64_t differ = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                uint32_t a = 0, b = 0;
                saved.GetPixel(&a, x, y);
                reopened.GetPixel(&b, x, y);
                differ += (a >> 24 ? a : 0) != (b >> 24 ? b : 0);
            }
        EXPECT_EQ(differ, 0);
        read.Reset(1, 1);
    }
}

// psd-tools composes the same files' layers as the document showed them, within rounding.
TEST_F(PsdInterchangeTest, PsdToolsShowsCarriedMasksAsTheDocumentDid)
{
    if (PsdToolsPython().isEmpty())
        GTEST_SKIP() << "psd-tools is not installed";
    constexpr int kW = 40, kH = 24;
    for (const TCarriedMaskCase& c : kCarriedMaskCases) {
        SCOPED_TRACE(c.what);
        BuildCarriedMaskDocument(source, c, kW, kH);
        const QString psd = Save(QStringLiteral("carried.psd"));
        const QString merged = PathOf(QStringLiteral("merged.png")), layers = PathOf(QStringLiteral("layers.png"));
        QByteArray log;
        ASSERT_TRUE(PsdToolsComposites(psd, merged, layers, &log)) << log.toStdString();
        const QImage image = ReadPng(layers);
        ASSERT_EQ(image.size(), QSize(kW, kH));
        koru::CImageTile32 composite;
        ASSERT_TRUE(composite.Resize(kW, kH));
        TCompositeOptions options;
        options.background = DocumentBackground(true, 0);
        CompositeDocumentToTiles(*source.GetCompositor(), composite, options);
        int64_t differ = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                uint32_t want = 0;
                composite.GetPixel(&want, x, y);
                const uint32_t got = image.pixel(x, y), a = want >> 24;
                const bool off =
                    PsdAlphaDistance(got, want) > 1 || (a > 0 && PsdColourDistance(got, want) > int(255 / a) + 2);
                if (off && differ < 5)
                    ADD_FAILURE() << x << "," << y << ": " << std::hex << got << " for " << want;
                differ += off;
            }
        EXPECT_EQ(differ, 0);
    }
}
