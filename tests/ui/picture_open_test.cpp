// Pictures opened through the shown main window: a refused one shows one box naming its reason; one whose
// file ends early opens (as a document or as a layer) with the rows it does not hold transparent and one box
// saying so.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cstdint>
#include <vector>

#include "canvas/canvas_controller.h"
#include "document/document.h"
#include "document/layer.h"
#include "tests/fileio/bmp_fixture.h"
#include "tests/fileio/gif_fixture.h"
#include "tests/fileio/png_chunk_builder.h"
#include "tests/fileio/psd_file_builder.h"
#include "ui/canvas/canvas_prompts.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/main_window.h"
#include "window_scenario.h"

namespace {

// The assertions in this helper end only the helper, so after a failed write the calling test goes
// on with the failure recorded. The file closes when the function returns, so its bytes are on
// disk before a window opens it.
void WritePictureBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Encodes a 40 x 30 colour pattern to PNG in memory. If the encoder wrote nothing, the result is
// empty, which the caller asserts against before cutting it.
QByteArray SmallPng()
{
    QImage image(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            image.setPixel(x, y, qRgb(x * 6, y * 8, (x ^ y) * 4));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

}  // namespace

TEST(FileOpen, RefusedPicturesNameTheirReasonInOneBox)
{
    FreshData data;
    QTemporaryDir files;
    const QString d = files.path() + "/";
    const QByteArray png = SmallPng();
    ASSERT_FALSE(png.isEmpty());
    std::vector<uint8_t> huge;
    {
        CPngTestBuilder b;
        // The header claims 30000 x 30000, or 900,000,000 pixels, while the data unpacks to only
        // 64 bytes. The expected reason is the size and not the missing data, so the size has to
        // be judged first.
        b.Ihdr(30000, 30000, 0).Idat(PngTestDeflate(std::vector<uint8_t>(64, 0))).Iend();
        huge = b.bytes;
    }
    psd_test::TPsdFileBytes psb;
    psb.version = 2;
    const QString cannot = "The picture cannot be read: ";
    // The second row keeps two thirds of a valid PNG. The last two rows hold PSD and PSB bytes
    // under a .png name, so their reason must come from the content and not from the extension.
    const struct {
        const char* file;
        QByteArray bytes;
        QString reason;
    } cases[] = {
        {"zero.png", QByteArray(), cannot + "the file is empty"},
        {"cut.png", png.left(png.size() * 2 / 3), cannot + "the file ends early"},
        {"huge.png", QByteArray(reinterpret_cast<const char*>(huge.data()), int(huge.size())),
         "The picture is too large: 30000 x 30000 pixels, more than 268,435,456 pixels in all"},
        {"layers.png", psd_test::PsdFileBytes(psd_test::TPsdFileBytes()), "This is a PSD file, not a PNG"},
        {"large.png", psd_test::PsdFileBytes(psb), "This is a PSB file, not a PNG"},
    };
    for (const auto& c : cases)
        WritePictureBytes(d + c.file, c.bytes);

    MainWindow window;
    window.setCommandLineFiles({});
    window.show();
    // One window takes all the files in turn, so a refusal must also leave it able to handle the
    // next one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ModalAnswers modal;
        EXPECT_EQ(window.openDocumentFile(d + c.file, true), nullptr);
        // Comparing with a list of one text fails on a missing box as well as on a second one.
        EXPECT_EQ(modal.texts, QStringList{"Failed to open\n\n" + QDir::toNativeSeparators(d + c.file) + "\n\n" +
                                           c.reason});
        EXPECT_TRUE(window.canvasList().empty());
    }
}

TEST(FileOpen, PictureCutShortOpensWithTheRowsItHoldsAndOneBox)
{
    FreshData data;
    QTemporaryDir files;
    const QString d = files.path() + "/";
    // 1 bit, 20 x 64, bottom-up; the file holds its 13 bottom rows.
    const int w = 20, h = 64, held = 13, stride = 4;
    // Indices run from the top row down, with pixel (x, y) at y * w + x, although the file stores
    // its rows bottom first. The index is 1 where x + y is a multiple of 3.
    std::vector<uint32_t> indices;
    for (int i = 0; i < w * h; ++i)
        indices.push_back(uint32_t((i % w + i / w) % 3 == 0));
    const QByteArray bmp = CountedPaletteBmpFile(1, w, h, {0x204060, 0xF0E0D0}, indices);
    WritePictureBytes(d + "whole.bmp", bmp);
    // Twenty 1-bit pixels take 3 bytes, padded to 4 per row. Cutting 4 * (64 - 13) = 204 of the
    // 256 pixel bytes leaves 52, the 13 rows stored first, which are the bottom ones.
    WritePictureBytes(d + "short.bmp", bmp.left(bmp.size() - stride * (h - held)));

    MainWindow window;
    window.setCommandLineFiles({});
    window.show();
    // The whole file goes first as the control: it must show no box and have every pixel coloured.
    for (const bool cut : {false, true}) {
        const QString file = cut ? "short.bmp" : "whole.bmp";
        SCOPED_TRACE(file.toStdString());
        ModalAnswers modal;
        WidgetCanvas* canvas = window.openDocumentFile(d + file, true);
        ASSERT_NE(canvas, nullptr);
        EXPECT_EQ(window.currentCanvas(), canvas);
        EXPECT_EQ(modal.texts, cut ? QStringList{"The file ends early: the rows it does not hold are left "
                                                 "transparent.\n\n" + QDir::toNativeSeparators(d + file)}
                                   : QStringList());
        CDocument& doc = *canvas->GetController()->GetDocument();
        ASSERT_EQ(doc.GetLayerCount(), 1);
        int wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Starts at a value that is neither transparent nor one of the two palette
                // colours, so a read that leaves it untouched counts as wrong.
                uint32_t v = 1;
                doc.GetLayer(0)->GetTiles32().GetPixel(&v, x, y);
                const uint32_t colour = 0xFF000000u | (indices[size_t(y * w + x)] ? 0xF0E0D0u : 0x204060u);
                // Rows 0 to 50 are missing from the short file and must read 0; rows 51 to 63 must
                // match the palette. Mismatches are summed so that a bad picture gives one failure
                // instead of up to 1280.
                wrong += v != (cut && y < h - held ? 0u : colour);
            }
        EXPECT_EQ(wrong, 0);
    }
}

// Open as Layer of pictures whose files end early adds each as a layer with the rows it does not hold
// transparent and shows one box per file, after the layer is in; a whole picture shows none.
TEST(FileOpen, OpenAsLayerOfAPictureCutShortSaysSoInOneBox)
{
    FreshData data;
    QTemporaryDir files;
    const QString d = files.path() + "/";
    const int w = 16, h = 12;
    std::vector<uint32_t> indices;
    for (int i = 0; i < w * h; ++i)
        indices.push_back(uint32_t((i % w + i / w) % 2));
    const QByteArray bmp = CountedPaletteBmpFile(8, w, h, {0x204060, 0xF0E0D0}, indices);
    // The same checkerboard narrowed to bytes for the GIF, so one table of indices checks both
    // formats.
    std::vector<uint8_t> pixels(indices.begin(), indices.end());
    const TGifFixture gif = FourColourGif(w, h, {0x204060, 0xF0E0D0}, pixels, false);
    // The BMP holds its 5 bottom rows (rows of 16 bytes, bottom-up), the GIF its 5 top rows (9 bytes each).
    const struct {
        const char* file;
        QByteArray bytes;
        bool cut;
        // Both ends are inclusive. The short BMP loses 16 * 7 = 112 bytes and keeps rows 7 to 11;
        // the short GIF keeps 45 bytes of data and so rows 0 to 4.
        int firstHeld, lastHeld;
    } cases[] = {
        {"whole.bmp", bmp, false, 0, h - 1},
        {"short.bmp", bmp.left(bmp.size() - 16 * (h - 5)), true, h - 5, h - 1},
        {"short.gif", gif.bytes.left(gif.dataAt + 9 * 5), true, 0, 4},
    };
    for (const auto& c : cases)
        WritePictureBytes(d + c.file, c.bytes);

    MainWindow window;
    window.setCommandLineFiles({});
    window.show();
    WidgetCanvas* canvas = window.openDocumentFile(d + "whole.bmp", true);
    ASSERT_NE(canvas, nullptr);
    CDocument& doc = *canvas->GetController()->GetDocument();
    // A copy of all the prompts, put back after each case. The file prompt set below refers to the
    // loop's own variable and must not outlive its pass.
    const TCanvasPrompts saved = CanvasPrompts();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const int layers = doc.GetLayerCount();
        // Stays -1 when no box appears, which is what the whole picture expects.
        int layersWhenShown = -1;
        ModalAnswers modal;
        // Notes the layer count at the moment the box is up, then presses OK. A count of layers +
        // 1 shows that the layer was added before the message came.
        modal.answers.push_back([&](QWidget* box) {
            layersWhenShown = doc.GetLayerCount();
            ModalAnswers::Button(QMessageBox::Ok)(box);
        });
        // Stands in for the file chooser and returns just this case's path.
        CanvasPrompts().openFiles = [&](QWidget*, const QString&, const QString&, const QString&) {
            return QStringList{d + c.file};
        };
        canvas->openAsLayer();
        CanvasPrompts() = saved;
        EXPECT_EQ(modal.texts, c.cut ? QStringList{"The file ends early: the rows it does not hold are left "
                                                   "transparent.\n\n" + d + c.file}
                                     : QStringList());
        EXPECT_EQ(layersWhenShown, c.cut ? layers + 1 : -1);
        // The cases pile up in one document, so the count is compared with the one taken at the
        // start of the pass.
        ASSERT_EQ(doc.GetLayerCount(), layers + 1);
        // The added layer is expected to be the current one, so it is found without knowing its
        // position in the stack.
        const CLayer* layer = doc.GetCurrentLayer();
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->GetNameRef(), QString::fromLatin1(c.file));
        int wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint32_t v = 1;
                layer->GetTiles32().GetPixel(&v, x, y);
                const uint32_t colour = 0xFF000000u | (indices[size_t(y * w + x)] ? 0xF0E0D0u : 0x204060u);
                wrong += v != (y >= c.firstHeld && y <= c.lastHeld ? colour : 0u);
            }
        EXPECT_EQ(wrong, 0);
    }
}
