// Animated PNG files of other programs opened through the shown main window: a damaged animation opens the
// frames before the damage and says so; a format the reader once refused opens every frame; an interlaced
// one is refused with its reason.

#include <gtest/gtest.h>

#include <QDir>
#include <QMessageBox>
#include <QRadioButton>
#include <QTemporaryDir>

#include <set>
#include <vector>

#include "canvas/canvas_controller.h"
#include "document/document.h"
#include "document/layer.h"
#include "fileio/apng_reader.h"
#include "tests/fileio/png_chunk_builder.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/dialogs/export/dialog_open_apng.h"
#include "ui/main_window.h"
#include "window_scenario.h"

TEST(FileOpen, ForeignAnimationsOpenTheirCertainFramesOrSayWhy)
{
    FreshData data;
    QTemporaryDir files;
    const QString d = files.path() + "/";
    const uint32_t red = 0xFFFF0000u, green = 0xFF00FF00u;
    const std::vector<uint8_t> redStream = PngTestRgbaStream(std::vector<uint32_t>(6, red), 3);
    const std::vector<uint8_t> greenStream = PngTestRgbaStream(std::vector<uint32_t>(6, green), 3);
    {
        // Frame 2's fdAT carries a skipped sequence number.
        CPngTestBuilder b;
        b.Ihdr(3, 2).Actl(3).Fctl(0, 3, 2, 0, 0).Idat(redStream).Fctl(1, 3, 2, 0, 0).Fdat(2, greenStream);
        b.Fctl(3, 3, 2, 0, 0).Fdat(5, redStream).Iend();
        ASSERT_TRUE(b.WriteTo(d + "damaged.png"));
    }
    {
        // Grey with alpha, 16 bits: two frames, 0x4000 grey then 0xC0FF grey, opaque.
        std::vector<std::vector<uint8_t>> streams;
        for (uint16_t grey : {uint16_t(0x4000), uint16_t(0xC0FF)}) {
            std::vector<uint16_t> samples;
            for (int i = 0; i < 6; ++i)
                samples.insert(samples.end(), {grey, 0xFFFF});
            streams.push_back(PngTestDeflate(PngTestFilterRows(PngTestPackRows(samples, 3, 2, 2, 16), 12, 4, {0})));
        }
        CPngTestBuilder b;
        b.Ihdr(3, 2, 4, 16).Actl(2).Fctl(0, 3, 2, 0, 0).Idat(streams[0]).Fctl(1, 3, 2, 0, 0).Fdat(2, streams[1]);
        b.Iend();
        ASSERT_TRUE(b.WriteTo(d + "grey.png"));
    }
    {
        CPngTestBuilder b;
        b.Ihdr(3, 2, 6, 8, 1).Actl(1).Fctl(0, 3, 2, 0, 0).Idat(redStream).Iend();
        ASSERT_TRUE(b.WriteTo(d + "interlaced.png"));
    }

    MainWindow window;
    window.setCommandLineFiles({});
    window.show();
    const auto asCanvas = ModalAnswers::Accept([](QDialog* dialog) {
        static_cast<DialogOpenApng*>(dialog)->canvasButton()->setChecked(true);
    });
    const QString failed = "Failed to open\n\n";
    struct Case {
        const char* file;
        std::vector<ModalAnswers::TAnswer> answers;
        std::set<uint32_t> layerColours;  // empty: no canvas
        QStringList texts;
    };
    const std::vector<Case> cases = {
        {"damaged.png", {asCanvas, ModalAnswers::Button(QMessageBox::No)}, {red, green},
         {"<Loading APNG Files>", "Create a folder?",
          QString(kApngDamagedText) + "\n\n" + kApngSequenceText}},
        {"grey.png", {asCanvas, ModalAnswers::Button(QMessageBox::No)}, {0xFF404040u, 0xFFC0C0C0u},
         {"<Loading APNG Files>", "Create a folder?"}},
        {"interlaced.png", {asCanvas}, {},
         {"<Loading APNG Files>",
          failed + QDir::toNativeSeparators(d + "interlaced.png") + "\n\n" + kApngInterlacedText}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const size_t canvasesBefore = window.canvasList().size();
        ModalAnswers modal;
        for (const auto& answer : c.answers)
            modal.answers.push_back(answer);
        WidgetCanvas* canvas = window.openDocumentFile(d + c.file, true);
        EXPECT_EQ(modal.texts, c.texts);
        if (c.layerColours.empty()) {
            EXPECT_EQ(canvas, nullptr);
            EXPECT_EQ(window.canvasList().size(), canvasesBefore);
            continue;
        }
        ASSERT_NE(canvas, nullptr);
        EXPECT_EQ(window.currentCanvas(), canvas);
        CDocument& doc = *canvas->GetController()->GetDocument();
        std::set<uint32_t> colours;
        for (int i = 0; i < doc.GetLayerCount(); ++i) {
            uint32_t v = 0;
            doc.GetLayer(i)->GetTiles32().GetPixel(&v, 1, 1);
            colours.insert(v);
        }
        EXPECT_EQ(doc.GetLayerCount(), int(c.layerColours.size()));
        EXPECT_EQ(colours, c.layerColours);
    }
}
