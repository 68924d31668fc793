// A PSD file as other programs write it, with a layer clipped onto a pass-through folder: read and composed, it
// shows the layer over the folder's pixels only, as psd-tools composes the file's layers.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/image/image.h"
#include "document/document.h"
#include "fileio/psd_reader.h"
#include "render/compositor.h"
#include "tests/core/temp_dir_test.h"
#include "tests/fileio/outside_readers.h"
#include "tests/fileio/psd_hand_file.h"

namespace {

constexpr int kW = 16, kH = 8;

// The pixels of a rectangle in one colour on an empty canvas.
std::vector<uint32_t> Rect(int x0, int y0, int w, int h, uint32_t colour, std::vector<uint32_t> pixels = {})
{
    pixels.resize(size_t(kW) * kH, 0u);
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            pixels[size_t(y * kW + x)] = colour;
    return pixels;
}

int Distance(uint32_t a, uint32_t b)
{
    int most = 0;
    for (int s = 0; s < 32; s += 8)
        most = std::max(most, std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)));
    return most;
}

class PsdPassThroughClipTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        InstallCompositor();
    }
    TDocumentContext context;
    CDocument doc{context};
};

}  // namespace

TEST_F(PsdPassThroughClipTest, ClippedLayerShowsOverTheFolderPixelsAsInPsdTools)
{
    // Bottom up: opaque blue; a pass-through folder of red (opaque at x 1..6, half transparent at 7) and green
    // (x 10..12, rows 2..5); white over rows 3 and 4, clipped onto the folder.
    const std::vector<psd_hand::TRecord> records = {
        {Rect(0, 0, kW, kH, 0xFF0000FFu)},
        {{}, "norm", 0, 3, 12, "norm"},
        {Rect(7, 0, 1, kH, 0x80FF0000u, Rect(1, 0, 6, kH, 0xFFFF0000u))},
        {Rect(10, 2, 3, 4, 0xFF00FF00u)},
        {{}, "pass", 0, 1, 12, "pass"},
        {Rect(0, 3, kW, 2, 0xFFFFFFFFu), "norm", 1},
    };
    const QString psd = WriteFile(QStringLiteral("clip.psd"),
                                  psd_hand::File(kW, kH, records, false, Rect(0, 0, kW, kH, 0xFFFFFFFFu)));
    TPsdLoadResult result;
    ASSERT_TRUE(ReadPsd(psd, doc, result, nullptr));
    EXPECT_EQ(result.valid, 1);
    ASSERT_EQ(doc.GetLayerCount(), 5);
    ASSERT_TRUE(doc.GetLayer(3)->IsFolder() && doc.GetLayer(3)->IsPassThrough());
    ASSERT_TRUE(doc.GetLayer(4)->IsClipping());

    CImage32 band(kW, kH);
    TCompositeOptions options;
    options.background = 0;
    CompositeLayers(doc, &band, nullptr, options, 0, 0, -1);
    struct Case {
        int x, y;
        uint32_t want;
    };
    for (const Case& c : {Case{3, 3, 0xFFFFFFFFu}, Case{3, 1, 0xFFFF0000u}, Case{0, 3, 0xFF0000FFu},
                          Case{11, 4, 0xFFFFFFFFu}, Case{14, 4, 0xFF0000FFu}, Case{7, 3, 0xFF8080FFu}})
        EXPECT_LE(Distance(*band.PixelAt(c.x, c.y), c.want), 1) << c.x << "," << c.y << ": " << std::hex
                                                                 << *band.PixelAt(c.x, c.y);

    if (PsdToolsPython().isEmpty())
        GTEST_SKIP() << "psd-tools is not installed";
    const QString merged = PathOf(QStringLiteral("merged.png")), layers = PathOf(QStringLiteral("layers.png"));
    QByteArray log;
    ASSERT_TRUE(PsdToolsComposites(psd, merged, layers, &log)) << log.toStdString();
    const QImage image = QImage(layers).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(kW, kH));
    int far = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            far += Distance(uint32_t(image.pixel(x, y)), *band.PixelAt(x, y)) > 2;
    EXPECT_EQ(far, 0);
}

TEST_F(PsdPassThroughClipTest, NonNormalMembersBlendOntoTheBackdropAsInPsdTools)
{
    // Bottom up: opaque grey; a pass-through folder of a multiplying member (opaque at x 1..6, half transparent
    // at 7) and an adding one (x 10..12, rows 2..5); white over rows 3 and 4, clipped onto the folder.
    const std::vector<psd_hand::TRecord> records = {
        {Rect(0, 0, kW, kH, 0xFF808080u)},
        {{}, "norm", 0, 3, 12, "norm"},
        {Rect(7, 0, 1, kH, 0x80C04020u, Rect(1, 0, 6, kH, 0xFFC04020u)), "mul "},
        {Rect(10, 2, 3, 4, 0xFF204060u), "lddg"},
        {{}, "pass", 0, 1, 12, "pass"},
        {Rect(0, 3, kW, 2, 0xFFFFFFFFu), "norm", 1},
    };
    const QString psd = WriteFile(QStringLiteral("modes.psd"),
                                  psd_hand::File(kW, kH, records, false, Rect(0, 0, kW, kH, 0xFFFFFFFFu)));
    TPsdLoadResult result;
    ASSERT_TRUE(ReadPsd(psd, doc, result, nullptr));
    ASSERT_EQ(doc.GetLayerCount(), 5);
    ASSERT_TRUE(doc.GetLayer(3)->IsPassThrough() && doc.GetLayer(4)->IsClipping());

    CImage32 band(kW, kH);
    TCompositeOptions options;
    options.background = 0;
    CompositeLayers(doc, &band, nullptr, options, 0, 0, -1);
    struct Case {
        int x, y;
        uint32_t want;
    };
    // Multiplied and added onto the grey outside the white; the white over the members' pixels only, at the
    // half transparent member's alpha over the grey.
    for (const Case& c : {Case{3, 1, 0xFF602010u}, Case{7, 1, 0xFF705048u}, Case{11, 2, 0xFFA0C0E0u},
                          Case{3, 3, 0xFFFFFFFFu}, Case{11, 4, 0xFFFFFFFFu}, Case{7, 3, 0xFFC0C0C0u},
                          Case{0, 3, 0xFF808080u}, Case{14, 4, 0xFF808080u}})
        EXPECT_LE(Distance(*band.PixelAt(c.x, c.y), c.want), 1) << c.x << "," << c.y << ": " << std::hex
                                                                 << *band.PixelAt(c.x, c.y);

    if (PsdToolsPython().isEmpty())
        GTEST_SKIP() << "psd-tools is not installed";
    const QString merged = PathOf(QStringLiteral("merged.png")), layers = PathOf(QStringLiteral("layers.png"));
    QByteArray log;
    ASSERT_TRUE(PsdToolsComposites(psd, merged, layers, &log)) << log.toStdString();
    const QImage image = QImage(layers).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(kW, kH));
    int far = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (Distance(uint32_t(image.pixel(x, y)), *band.PixelAt(x, y)) > 2 && far++ == 0) {
                firstX = x;
                firstY = y;
            }
    EXPECT_EQ(far, 0) << "the first at " << firstX << "," << firstY;
}
