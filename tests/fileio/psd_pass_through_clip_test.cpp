// A PSD file as other programs write it, with a layer clipped onto a pass-through folder: read and composed, it
// shows the layer over the folder's pixels only, as psd-tools composes the file's layers.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/image/image.h"
#include "document/document.h"
#include "fileio/psd_reader.h"
#include "render/compositor.h"
#include "tests/core/temp_dir_test.h"
#include "tests/fileio/outside_readers.h"

namespace {

constexpr int kW = 16, kH = 8;

void Be(QByteArray& b, uint32_t v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

// One layer record over the whole canvas: its pixels (0xAARRGGBB, row-major; none for a folder part), its
// blend key, clipping byte and folder section (0 pixels, 1 open folder, 3 divider).
struct TRecord {
    std::vector<uint32_t> pixels;
    const char* key = "norm";
    int clipping = 0;
    int section = 0;
};

// An RGB file of kW x kH, no resources, raw channels, records bottom first, an opaque white merged image.
QByteArray PsdFile(const std::vector<TRecord>& records)
{
    QByteArray f("8BPS");
    Be(f, 1, 2);
    f.append(QByteArray(6, '\0'));
    Be(f, 4, 2);
    Be(f, kH, 4);
    Be(f, kW, 4);
    Be(f, 8, 2);
    Be(f, 3, 2);
    Be(f, 0, 4);
    Be(f, 0, 4);
    QByteArray info, channels;
    Be(info, uint32_t(records.size()), 2);
    const int ids[4] = {-1, 0, 1, 2}, shifts[4] = {24, 16, 8, 0};
    for (const TRecord& r : records) {
        const bool pixels = !r.pixels.empty();
        Be(info, 0, 4);
        Be(info, 0, 4);
        Be(info, pixels ? kH : 0, 4);
        Be(info, pixels ? kW : 0, 4);
        Be(info, 4, 2);
        for (int c = 0; c < 4; ++c) {
            Be(info, uint32_t(uint16_t(int16_t(ids[c]))), 2);
            Be(info, pixels ? 2 + kW * kH : 2, 4);
            Be(channels, 0, 2);
            for (const uint32_t p : r.pixels)
                channels.append(char((p >> shifts[c]) & 0xFF));
        }
        info.append("8BIM");
        info.append(r.key, 4);
        info.append(char(0xFF));  // opacity
        info.append(char(r.clipping));
        info.append(char(r.section == 3 ? 0x0A : 0x08));  // a divider is hidden
        info.append('\0');
        QByteArray extra;
        Be(extra, 0, 4);  // no mask
        Be(extra, 0, 4);  // no blending ranges
        Be(extra, 0, 4);  // an empty name, padded
        if (r.section) {
            extra.append("8BIMlsct");
            Be(extra, 12, 4);
            Be(extra, uint32_t(r.section), 4);
            extra.append("8BIM");
            extra.append(r.key, 4);
        }
        Be(info, uint32_t(extra.size()), 4);
        info.append(extra);
    }
    info.append(channels);
    if (info.size() & 1)
        info.append('\0');
    Be(f, uint32_t(4 + info.size() + 4), 4);
    Be(f, uint32_t(info.size()), 4);
    f.append(info);
    Be(f, 0, 4);  // global layer mask info
    Be(f, 0, 2);  // raw merged image
    f.append(QByteArray(4 * kW * kH, char(0xFF)));
    return f;
}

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
    const std::vector<TRecord> records = {
        {Rect(0, 0, kW, kH, 0xFF0000FFu)},
        {{}, "norm", 0, 3},
        {Rect(7, 0, 1, kH, 0x80FF0000u, Rect(1, 0, 6, kH, 0xFFFF0000u))},
        {Rect(10, 2, 3, 4, 0xFF00FF00u)},
        {{}, "pass", 0, 1},
        {Rect(0, 3, kW, 2, 0xFFFFFFFFu), "norm", 1},
    };
    const QString psd = WriteFile(QStringLiteral("clip.psd"), PsdFile(records));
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
