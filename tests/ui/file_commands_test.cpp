/*
 * Drives the main window and its file dialogs as a user would: files are opened, made from the
 * clipboard, rasterized, exported and saved, and the results are read back from the canvas list,
 * the documents and the disk. Most tests make a FreshData first, then a MainWindow, and put their
 * input files in a temporary folder. Modal dialogs are answered from a queue in ModalAnswers,
 * whose texts then tell which boxes came up and in what order. Timer behaviour is tested by
 * running the event loop for a measured time. The core behind CAppCore::Get() is shared by the
 * tests, so several of them put back the options, tool or clipboard they changed.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDoubleSpinBox>
#include <QPointer>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMdiArea>
#include <QMenuBar>
#include <QToolBar>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <deque>
#include <functional>
#include <memory>

#include "app/qt_clipboard.h"
#include "app/web_dialogs.h"
#include "canvas/app_core.h"
#include "canvas/base/main_window_host.h"
#include "core/util/system_clipboard.h"
#include "fileio/packed_document.h"
#include "canvas/base/app_context.h"
#include "brush/base/paint_context.h"
#include "canvas/base/canvas_view.h"
#include "canvas/base/tool_state.h"
#include "canvas/base/view_options.h"
#include "canvas/canvas_controller.h"
#include "canvas/tool_controller.h"
#include "core/util/progress.h"
#include "document/animation.h"
#include "document/document.h"
#include "document/layer.h"
#include "fileio/apng_writer.h"
#include "fileio/psd_writer.h"
#include "fileio/save_options.h"
#include "i18n/save_close_texts.h"
#include "ui/brush/brush_edit_widgets.h"
#include "ui/dialogs/settings/dialog_env.h"
#include "ui/dialogs/settings/dialog_env_brush.h"
#include "ui/dialog_tablet_api.h"
#include "ui/dialogs/export/dialog_raster.h"
#include "ui/dialogs/export/dialog_open_apng.h"
#include "ui/dialogs/canvas/dialog_clip_select.h"
#include "ui/main_window.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/widget_central.h"
#include "ui/panels/widget_navi.h"
#include "ui_application.h"
#include "window_scenario.h"

namespace {

// A file that cannot be opened gives an empty array, so a comparison with expected bytes then
// fails instead of stopping the test.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// With dpi 0 the image keeps the resolution Qt gave it, so cases built on such a file leave the
// resolution unchecked. A failed ASSERT here leaves only this helper; the calling test goes on.
void WriteImage(const QString& path, const char* format, int dpi = 0)
{
    QImage image(12, 8, QImage::Format_ARGB32);
    image.fill(0xff336699u);
    if (dpi > 0) {
        // Qt keeps whole dots per metre, so the value is rounded: 144 dpi is 5669.29 and is stored
        // as 5669. Read back, that is 143.99 dpi, which gives 144 again only if the reader rounds
        // too.
        image.setDotsPerMeterX(int(std::lround(dpi * 39.37007874015748)));
        image.setDotsPerMeterY(int(std::lround(dpi * 39.37007874015748)));
    }
    ASSERT_TRUE(image.save(path, format)) << path.toStdString();
}

void WriteApng(const QString& path, int frames)
{
    koru::CImage32 image(10, 6);
    CApngWriter writer;
    ASSERT_TRUE(writer.Open(path, 10, 0));
    for (int i = 0; i < frames; ++i) {
        // Each frame gets its own blue: 0, 40, 80 and so on. The value stays inside the blue byte
        // up to frame 6 (240); the files here have two or three frames.
        image.Fill(0xff000000u | uint32_t(40 * i));
        ASSERT_TRUE(writer.AddWholeFrame(image, 1));
    }
    ASSERT_TRUE(writer.Close());
}

// A document of the core saved natively and as PSD.
void WriteDocuments(const QString& kvp, const QString& psd)
{
    // A canvas widget without any window is enough to get a document. ResetCanvas gives it 144
    // dpi, which is the number the doc.kvp case expects back.
    WidgetCanvas canvas(CAppCore::Get());
    ASSERT_TRUE(canvas.IsReady());
    canvas.GetController()->ResetCanvas(20, 16, kLayer32bpp, 144);
    CDocument& doc = *canvas.GetController()->GetDocument();
    TSaveOptions options;
    ASSERT_TRUE(doc.SaveKVP(kvp, options));
    TPsdSaveOptions psdOptions;
    ASSERT_TRUE(WritePsdLayered(psd, doc, psdOptions, nullptr, nullptr, nullptr));
}

}  // namespace

// Every suffix the opener knows, with the canvas it makes (or not) and the messages it shows.
TEST(FileOpen, BySuffix)
{
    FreshData data;
    QTemporaryDir files;
    const QString d = files.path() + "/";
    WriteImage(d + "plain.png", "PNG", 144);
    WriteImage(d + "UPPER.PNG", "PNG", 72);
    WriteImage(d + "photo.jpg", "JPEG", 300);
    WriteImage(d + "pic.bmp", "BMP");
    // Qt writes no GIF: a 1 x 1 picture by hand.
    WriteBytes(d + "anim.gif", QByteArray::fromHex("4749463839610100010080000000ff000000002c00000000010001000002024401003b"));
    // An ordinary PNG under the .apng suffix. Its case expects a refusal whose message has the
    // path but no reason.
    WriteImage(d + "still.apng", "PNG");
    // Animated files under the plain .png suffix: plain.png opens without a question while these
    // bring up the APNG dialog, so the content decides and not the suffix.
    WriteApng(d + "moving.png", 3);
    WriteApng(d + "convert.png", 2);
    WriteDocuments(d + "doc.kvp", d + "doc.psd");
    const QByteArray kvp = ReadAll(d + "doc.kvp");
    // A cut file and a file with one byte too many. Both must be refused with the same message, so
    // the check has to cover the end of the file as well as its start.
    WriteBytes(d + "short.kvp", kvp.left(19));
    WriteBytes(d + "long.kvp", kvp + "x");
    WriteBytes(d + "junk.psd", QByteArray(64, 'j'));
    WriteBytes(d + "text.png", "not a picture");

    MainWindow window;
    // An empty list, so that the start tick opens no file and adds nothing to the canvas counts
    // taken below.
    window.setCommandLineFiles({});
    window.show();
    // Picks the canvas button and accepts. The cast relies on the APNG dialog being the first one
    // shown, so this answer has to stand first in the queue of its case.
    const auto openCancel = ModalAnswers::Accept([](QDialog* dialog) {
        static_cast<DialogOpenApng*>(dialog)->canvasButton()->setChecked(true);
    });
    struct Case {
        const char* file;
        std::vector<ModalAnswers::TAnswer> answers;
        int layers;  // 0: no canvas
        // Compared only when above 0; -1 leaves the resolution unchecked.
        int dpi;
        // The expected boxes in the order they appear. A dialog is recorded as its window title in
        // angle brackets, a message box by its text.
        QStringList texts;
    };
    const QString failed = "Failed to open\n\n";
    // The cases share one window and their canvases pile up. plain.png must stay first, since the
    // check for an already open file takes the front of the canvas list as its canvas. A dialog
    // that finds no answer left in the queue is cancelled, as in the second convert.png case.
    const std::vector<Case> cases = {
        {"plain.png", {}, 1, 144, {}},
        {"UPPER.PNG", {}, 1, 72, {}},
        {"photo.jpg", {}, 1, 300, {}},
        {"pic.bmp", {}, 1, -1, {}},
        {"anim.gif", {}, 1, -1, {}},
        {"doc.kvp", {}, 1, 144, {}},
        {"doc.psd", {}, 1, -1, {}},
        // An animated PNG as canvas: one layer per frame, no folders.
        {"moving.png", {openCancel, ModalAnswers::Button(QMessageBox::No)}, 3, -1,
         {"<Loading APNG Files>", "Create a folder?"}},
        // Converted (the conversion's dialog cancelled) or cancelled: no canvas, no failure message.
        {"convert.png", {ModalAnswers::Accept()}, 0, -1, {"<Loading APNG Files>", "<Animated GIF Conversion>"}},
        {"convert.png", {}, 0, -1, {"<Loading APNG Files>"}},
        {"still.apng", {}, 0, -1, {failed + QDir::toNativeSeparators(d + "still.apng")}},
        {"text.png", {}, 0, -1, {failed + QDir::toNativeSeparators(d + "text.png") +
                                 "\n\nThe picture cannot be read: unknown format or damaged header"}},
        {"short.kvp", {}, 0, -1,
         {"Invalid KVP file|" + QDir::toNativeSeparators(d + "short.kvp") +
          " could not be opened because it isn\u2019t a valid KVP file."}},
        {"long.kvp", {}, 0, -1,
         {"Invalid KVP file|" + QDir::toNativeSeparators(d + "long.kvp") +
          " could not be opened because it isn\u2019t a valid KVP file."}},
        {"junk.psd", {}, 0, -1, {failed + QDir::toNativeSeparators(d + "junk.psd") +
                                 "\n\nNot a valid PSD file: the file does not begin as a PSD file"}},
        {"missing.png", {}, 0, -1, {"File does not exist\n\n" + QDir::toNativeSeparators(d + "missing.png")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const size_t recentBefore = AppContext().recentFiles().size();
        const size_t canvasesBefore = window.canvasList().size();
        // A new object for each case, so that unused answers and recorded texts do not carry over
        // into the next one.
        ModalAnswers modal;
        for (const auto& answer : c.answers)
            modal.answers.push_back(answer);
        WidgetCanvas* canvas = window.openDocumentFile(d + c.file, true);
        EXPECT_EQ(modal.texts, c.texts);
        // A refused, cancelled or converted file must leave no trace: a null result, no new canvas
        // and no new entry in the recent files.
        if (c.layers == 0) {
            EXPECT_EQ(canvas, nullptr);
            EXPECT_EQ(window.canvasList().size(), canvasesBefore);
            EXPECT_EQ(AppContext().recentFiles().size(), recentBefore);
            continue;
        }
        ASSERT_NE(canvas, nullptr);
        EXPECT_EQ(window.currentCanvas(), canvas);
        CDocument& doc = *canvas->GetController()->GetDocument();
        EXPECT_EQ(doc.GetLayerCount(), c.layers);
        if (c.dpi > 0)
            EXPECT_EQ(doc.GetDpi(), c.dpi);
        // The document's name is the full path with native separators, not just the file name.
        EXPECT_EQ(doc.GetName(), QDir::toNativeSeparators(d + c.file));
        ASSERT_FALSE(AppContext().recentFiles().empty());
        // The recent list holds the same path with forward slashes, newest first. Where the native
        // separator is a backslash, the two forms must not be compared directly.
        EXPECT_EQ(AppContext().recentFiles().front(), QDir::fromNativeSeparators(d + c.file));
        EXPECT_EQ(window.openFolder(), QDir::toNativeSeparators(files.path()));
    }

    // Already open: Cancel brings the first window to front, OK opens a second canvas.
    WidgetCanvas* first = window.canvasList().front();
    // Eight of the cases above make a canvas, so the list is well filled here and a second
    // plain.png has to show as exactly one more.
    const size_t count = window.canvasList().size();
    {
        ModalAnswers modal;
        modal.answers.push_back(ModalAnswers::Button(QMessageBox::Cancel));
        EXPECT_EQ(window.openDocumentFile(d + "plain.png", true), nullptr);
        EXPECT_EQ(modal.texts, QStringList{"plain.png is already opened, proceed?\n\n" +
                                           QDir::toNativeSeparators(d + "plain.png")});
        EXPECT_EQ(window.currentCanvas(), first);
        EXPECT_EQ(window.canvasList().size(), count);
    }
    {
        ModalAnswers modal;
        modal.answers.push_back(ModalAnswers::Button(QMessageBox::Ok));
        EXPECT_NE(window.openDocumentFile(d + "plain.png", true), nullptr);
        EXPECT_EQ(window.canvasList().size(), count + 1);
    }
    // A filter in progress on the current canvas refuses any file.
    window.currentCanvas()->GetRecord().operationActive = true;
    {
        ModalAnswers modal;
        EXPECT_EQ(window.openDocumentFile(d + "pic.bmp", true), nullptr);
        EXPECT_EQ(modal.texts, QStringList{"Another file cannot be opened while a filter is being processed."});
    }
    // Cleared before the recent-file checks: with a filter active any file is refused, which would
    // hide an index that wrongly opens one.
    window.currentCanvas()->GetRecord().operationActive = false;
    // The recent-file commands: out of range does nothing.
    const size_t before = window.canvasList().size();
    window.onFileMRU(-1);
    window.onFileMRU(8);
    // One past the last valid index, whatever the length of the list is at this point.
    window.onFileMRU(int(AppContext().recentFiles().size()));
    EXPECT_EQ(window.canvasList().size(), before);
}

// Frame numbers are padded to three digits and simply grow beyond that: 42 gives 042.png and 1000
// gives 1000.png. The export returns the number of frames written, and 0 when it stops at an
// existing file or at a folder that is not there.
TEST(FileSerial, NamesAndRefusal)
{
    struct Case {
        int index;
        const char* name;
    };
    for (const Case& c : std::vector<Case>{{0, "/f/000.png"}, {9, "/f/009.png"}, {10, "/f/010.png"}, {42, "/f/042.png"},
                                           {99, "/f/099.png"}, {100, "/f/100.png"}, {1000, "/f/1000.png"}})
        EXPECT_EQ(MainWindow::serialFrameName("/f", c.index), QString(c.name));

    FreshData data;
    MainWindow window;
    QTemporaryDir out;
    auto* canvas = new WidgetCanvas(CAppCore::Get());
    canvas->GetController()->ResetCanvas(8, 8, kLayer32bpp, 72);
    CDocument& doc = *canvas->GetController()->GetDocument();
    // With the checker off, the plain green shows through the empty canvas, so the pixel read back
    // below proves that the frame was laid over the background and not left transparent.
    doc.SetCheckerBg(false);
    doc.SetBgColor(0xff00ff00u);
    window.addCanvasWindow(canvas, "Untitled");
    std::vector<int> frames;
    int base = -1;
    // The base frame is reported apart from the list and is not exported, so the size of the list
    // is the number of files to expect.
    doc.GetAnimation()->GetFramesExceptBase(frames, base);
    ASSERT_GE(frames.size(), 1u);
    {
        ModalAnswers modal;
        EXPECT_EQ(window.exportSerialFrames(doc, out.path()), int(frames.size()));
        EXPECT_TRUE(modal.texts.isEmpty());
    }
    QImage frame(out.path() + "/000.png");
    ASSERT_FALSE(frame.isNull());
    // Over the document's background colour.
    EXPECT_EQ(frame.pixel(3, 3), 0xff00ff00u);
    // A second export finds the files and writes nothing.
    QFile::remove(out.path() + "/000.png");
    // Text in place of a picture, so that an export that overwrites the file shows up in the
    // comparison of the bytes below.
    WriteBytes(out.path() + "/000.png", "keep");
    {
        ModalAnswers modal;
        EXPECT_EQ(window.exportSerialFrames(doc, out.path()), 0);
        EXPECT_EQ(modal.texts, QStringList{"File already exists\n" + out.path() + "/000.png"});
    }
    EXPECT_EQ(ReadAll(out.path() + "/000.png"), QByteArray("keep"));
    // A folder that cannot be written: the first failed frame is named.
    {
        ModalAnswers modal;
        // Neither folder of this path exists. The export stops at frame 0 with a single box
        // instead of one box for each frame.
        EXPECT_EQ(window.exportSerialFrames(doc, out.path() + "/missing/deeper"), 0);
        EXPECT_EQ(modal.texts, QStringList{"Failed to save\n\n" + out.path() + "/missing/deeper/000.png"});
    }
}

TEST(MainWindowTimers, BackgroundIntervalAndEdgeScroll)
{
    struct IntervalCase {
        int64_t ms;
        int interval;
    };
    // The upper bound of each step belongs to it: up to 100 gives 150, up to 200 gives 500, up to
    // 300 gives 1000, and above that it is 1500. The pairs 100/101, 200/201 and 300/301 pin both
    // sides of each bound.
    for (const IntervalCase& c : std::vector<IntervalCase>{
             {0, 150}, {100, 150}, {101, 500}, {200, 500}, {201, 1000}, {300, 1000}, {301, 1500}, {5000, 1500}})
        EXPECT_EQ(MainWindow::backgroundInterval(c.ms), c.interval) << c.ms;

    struct ScrollCase {
        int x, y, dx, dy;
    };
    const int w = 400, h = 300;
    // In a view 400 wide, x 398 scrolls by -30 and 397 does not; on the left, 2 scrolls by 30 and
    // 3 does not. The last case is a corner with y equal to the height, one past the last row, and
    // both axes must step at once.
    for (const ScrollCase& c : std::vector<ScrollCase>{{w - 2, 100, -30, 0}, {w - 3, 100, 0, 0}, {3, 100, 0, 0},
                                                       {2, 100, 30, 0}, {100, h - 2, 0, -30}, {100, 0, 0, 30},
                                                       {0, h, 30, -30}}) {
        // Starting from 7 shows that the function writes both steps itself; a zero expected below
        // cannot come from a value left untouched.
        int dx = 7, dy = 7;
        EXPECT_EQ(MainWindow::edgeScrollStep(c.x, c.y, w, h, dx, dy), c.dx != 0 || c.dy != 0);
        EXPECT_EQ(dx, c.dx) << c.x << "," << c.y;
        EXPECT_EQ(dy, c.dy) << c.x << "," << c.y;
    }

    TToolState tool;
    tool.kind = TToolState::kSelect;
    tool.selectSubKind = 0;
    EXPECT_TRUE(MainWindow::edgeScrollTool(tool, true, true, 0, 0));
    EXPECT_FALSE(MainWindow::edgeScrollTool(tool, false, false, 0, 0));
    // Sub kind 2 is refused with 1 as the fourth argument and accepted with 2, and is refused
    // again when the third argument turns false. Sub kind 0 was accepted above with 0 in that
    // place.
    tool.selectSubKind = 2;
    EXPECT_FALSE(MainWindow::edgeScrollTool(tool, true, true, 1, 0));
    EXPECT_TRUE(MainWindow::edgeScrollTool(tool, true, true, 2, 0));
    EXPECT_FALSE(MainWindow::edgeScrollTool(tool, true, false, 2, 0));
    // Gradation is accepted with both flags false and both numbers 0, the same arguments that were
    // refused for a selection of sub kind 0.
    tool.kind = TToolState::kGradation;
    EXPECT_TRUE(MainWindow::edgeScrollTool(tool, false, false, 0, 0));
    tool.kind = TToolState::kDraw;
    EXPECT_FALSE(MainWindow::edgeScrollTool(tool, true, true, 5, 0));
    EXPECT_TRUE(MainWindow::edgeScrollTool(tool, true, true, 2, 3));
}

// The background tick waits out the interval on the program's clock; a locked canvas stops every tick.
TEST(MainWindowTimers, StartTickOpensCommandLineFilesInOrder)
{
    FreshData data;
    QTemporaryDir files;
    WriteImage(files.path() + "/b.png", "PNG");
    WriteImage(files.path() + "/a.bmp", "BMP");
    MainWindow window;
    // The names run against the alphabet on purpose, so that a sorted list would fail the order
    // check below.
    window.setCommandLineFiles({files.path() + "/b.png", files.path() + "/a.bmp"});
    QFile abort(window.abortMarkerPath());
    // The marker file exists before the start tick has run and must be gone once the files have
    // been opened.
    ASSERT_TRUE(QFile::exists(window.abortMarkerPath()));
    window.resize(800, 600);
    window.show();
    // Nothing before the start tick.
    EXPECT_TRUE(window.canvasList().empty());
    QElapsedTimer timer;
    timer.start();
    // The start tick only fires while events are processed. The loop ends as soon as both canvases
    // are there; the five seconds only keep a failing run from hanging.
    while (window.canvasList().size() < 2 && timer.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    const std::vector<WidgetCanvas*> list = window.canvasList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->GetController()->GetDocument()->GetName(), QDir::toNativeSeparators(files.path() + "/b.png"));
    EXPECT_EQ(list[1]->GetController()->GetDocument()->GetName(), QDir::toNativeSeparators(files.path() + "/a.bmp"));
    EXPECT_FALSE(QFile::exists(window.abortMarkerPath()));
    // A second show starts no second start tick.
    window.hide();
    window.show();
    timer.restart();
    // That nothing happens cannot be waited for, so the loop always runs its full time. A second
    // start tick would open the files again and raise the count above 2.
    while (timer.elapsed() < 700)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(window.canvasList().size(), 2u);
    for (WidgetCanvas* canvas : list)
        canvas->GetRecord().unsaved = false;
}

TEST(FileDialogs, ChoicesAndRaster)
{
    // No FreshData is made in this test, and Qt needs its application object before the first
    // widget is built.
    UiTestApplication();
    DialogClipSelect clip;
    EXPECT_EQ(clip.windowTitle(), QString("Clipboard Selection"));
    EXPECT_EQ(clip.choice(), 0);
    clip.systemButton()->setChecked(true);
    EXPECT_EQ(clip.choice(), 1);
    DialogOpenApng apng;
    EXPECT_EQ(apng.windowTitle(), QString("Loading APNG Files"));
    EXPECT_TRUE(apng.convertToGif());

    // The row of the output list and the output kind are different numbers and even run in
    // opposite order, so a row must not be used as a kind. FileRasterize shows what the rows make:
    // layers of 32, 8 and 1 bit.
    EXPECT_EQ(DialogRaster::outputKind(0), 4);
    EXPECT_EQ(DialogRaster::outputKind(1), 2);
    EXPECT_EQ(DialogRaster::outputKind(2), 1);
    {
        DialogRaster raster;
        // Without a document the area list has two rows, with one it has four. Row 3, chosen
        // below, therefore exists only after the second call.
        raster.fillKinds(nullptr);
        EXPECT_EQ(raster.areaCombo()->count(), 2);
        WidgetCanvas canvas(CAppCore::Get());
        canvas.GetController()->ResetCanvas(8, 8, kLayer32bpp, 72);
        raster.fillKinds(canvas.GetController()->GetDocument());
        EXPECT_EQ(raster.areaCombo()->count(), 4);
        raster.areaCombo()->setCurrentIndex(3);
        raster.outputCombo()->setCurrentIndex(2);
        raster.noHalftoneCheck()->setChecked(true);
        // The choices have to be kept outside the dialog, since this one is destroyed at the end
        // of the block before the next is made.
        raster.rememberChoices();
    }
    // The next dialog starts from the kept choices; an area beyond a shorter list falls back to "Canvas".
    DialogRaster next;
    EXPECT_EQ(next.outputIndex(), 2);
    EXPECT_TRUE(next.noHalftone());
    EXPECT_FALSE(next.forceBlackWhite());
    // Area 3 was kept, but fillKinds was not called with a document for this dialog, so the list
    // has no such row and the choice drops to 0.
    EXPECT_EQ(next.areaIndex(), 0);
    EXPECT_EQ(next.areaCombo()->currentIndex(), 0);
}

// New via Clipboard: the system clipboard's picture, at the resolution of new documents; nothing without one.
TEST(FileNewClip, SystemClipboardPicture)
{
    FreshData data;
    MainWindow window;
    CQtClipboard clipboard;
    // The pointer is to a local object, so it is taken back with a null pointer at the end of the
    // test, before the object goes.
    SetSystemClipboard(&clipboard);
    QApplication::clipboard()->clear();
    window.onFileNewClip();
    EXPECT_TRUE(window.canvasList().empty());

    QImage picture(7, 5, QImage::Format_ARGB32);
    picture.fill(0xff112233u);
    QApplication::clipboard()->setImage(picture);
    // A precondition: with the program's own clipboard filled as well, the command would follow
    // the paste's rule, which the next test covers.
    ASSERT_FALSE(CAppCore::Get()->HasOwnClipboard());
    window.onFileNewClip();
    ASSERT_EQ(window.canvasList().size(), 1u);
    CDocument& doc = *window.canvasList().front()->GetController()->GetDocument();
    EXPECT_EQ(doc.GetWidth(), 7);
    EXPECT_EQ(doc.GetHeight(), 5);
    EXPECT_EQ(doc.GetName(), QString("Untitled"));
    EXPECT_EQ(doc.GetDpi(), CAppCore::Get()->GetViewOptions().GetCopyResolution());
    SetSystemClipboard(nullptr);
}

// New via Clipboard with both clipboards filled takes the paste's rule: a single plain colour layer gives the
// system picture without a question; a masked layer asks, and Cancel makes nothing.
TEST(FileNewClip, BothClipboardsFollowThePasteRule)
{
    FreshData data;
    MainWindow window;
    CQtClipboard clipboard;
    SetSystemClipboard(&clipboard);
    CAppCore* core = CAppCore::Get();
    auto* source = new WidgetCanvas(core, &MainWindowHost());
    source->GetController()->ResetCanvas(16, 12, kLayer32bpp, 72);
    window.addCanvasWindow(source, "Untitled");
    CToolController& tools = *source->GetController()->GetToolController();
    QImage picture(7, 5, QImage::Format_ARGB32);
    picture.fill(0xff112233u);
    // Taken from a dialog made for the moment, so the expected text follows the title actually in
    // use.
    const QString question = DialogClipSelect().windowTitle();
    // One object watches both halves. No answer is queued, so a question that does come up is
    // cancelled and its title stays in texts.
    ModalAnswers modal;

    ASSERT_TRUE(core->CopyToOwnClipboard(tools));
    // In both halves the picture is set after the own copy, so both clipboards are filled when the
    // command runs.
    QApplication::clipboard()->setImage(picture);
    ASSERT_TRUE(core->IsOwnClipboardSingleLayer());
    window.onFileNewClip();
    ASSERT_EQ(window.canvasList().size(), 2u);
    // The picture is 7 wide and the source canvas 16, so the width tells which clipboard was used.
    EXPECT_EQ(window.canvasList().back()->GetController()->GetDocument()->GetWidth(), 7);
    EXPECT_TRUE(modal.texts.isEmpty());

    // The mask alone changes the case: the copy no longer counts as a single plain layer, so the
    // command has to ask.
    tools.AddLayerMask();
    ASSERT_TRUE(core->CopyToOwnClipboard(tools));
    QApplication::clipboard()->setImage(picture);
    ASSERT_FALSE(core->IsOwnClipboardSingleLayer());
    window.onFileNewClip();
    EXPECT_EQ(window.canvasList().size(), 2u);
    EXPECT_EQ(modal.texts, QStringList{"<" + question + ">"});

    QApplication::clipboard()->clear();
    // The core outlives the test, so its own clipboard is emptied here. The pointer is set to null
    // as well, so that later code finds no clipboard content instead of a deleted holder.
    CAppCore::DeleteHolder(core->GetOwnClipboard().holder);
    core->GetOwnClipboard().holder = nullptr;
    SetSystemClipboard(nullptr);
}

// Rasterize: the new canvas holds the output of the chosen depth and the source's resolution.
TEST(FileRasterize, OutputDepths)
{
    FreshData data;
    MainWindow window;
    auto* source = new WidgetCanvas(CAppCore::Get());
    // The resolution of 200 is unlike the 72 used in most tests, so finding it in the new canvas
    // shows that it was taken from the source.
    source->GetController()->ResetCanvas(16, 12, kLayer32bpp, 200);
    window.addCanvasWindow(source, "Untitled");
    struct Case {
        int output;
        int kind;
    };
    for (const Case& c : std::vector<Case>{{0, kLayer32bpp}, {1, kLayer8bpp}, {2, kLayer1bpp}}) {
        DialogRaster dialog;
        dialog.fillKinds(source->GetController()->GetDocument());
        dialog.outputCombo()->setCurrentIndex(c.output);
        // Both lists are set on every pass, because a new dialog starts from the choices kept
        // last, which may come from another test.
        dialog.areaCombo()->setCurrentIndex(0);
        // The source is passed in explicitly, so later passes still work from it although the
        // earlier ones have added canvases to the window.
        WidgetCanvas* made = window.rasterizeInto(*source, dialog);
        ASSERT_NE(made, nullptr);
        CDocument& doc = *made->GetController()->GetDocument();
        EXPECT_EQ(doc.GetWidth(), 16);
        EXPECT_EQ(doc.GetHeight(), 12);
        EXPECT_EQ(doc.GetDpi(), 200);
        ASSERT_EQ(doc.GetLayerCount(), 1);
        EXPECT_EQ(doc.GetLayer(0)->GetKind(), c.kind) << c.output;
        EXPECT_FALSE(doc.GetComicGuide().visible);
    }
}

// Save by the save rule: the record's mark is cleared; a failed write warns and keeps the mark.
TEST(FileSave, SaveRuleAndFailure)
{
    FreshData data;
    QTemporaryDir files;
    MainWindow window;
    auto* canvas = new WidgetCanvas(CAppCore::Get(), &MainWindowHost());
    canvas->GetController()->ResetCanvas(10, 10, kLayer32bpp, 72);
    const QString path = files.path() + "/saved.kvp";
    // The name given here is a full path, and onFileSave writes to exactly that path.
    window.addCanvasWindow(canvas, path);
    canvas->GetRecord().unsaved = true;
    window.onFileSave();
    EXPECT_FALSE(canvas->GetRecord().unsaved);
    EXPECT_TRUE(IsValidKvpFile(path));

    const QString bad = files.path() + "/no/such/folder/x.kvp";
    // Renaming the document redirects the next save. The folder does not exist, so the write must
    // fail.
    canvas->GetController()->GetDocument()->SetName(bad);
    canvas->GetRecord().unsaved = true;
    // Made after the first save, so that texts holds the boxes of the failing save alone.
    ModalAnswers modal;
    window.onFileSave();
    EXPECT_TRUE(canvas->GetRecord().unsaved);
    // One box: the failure with the path, the reason and the writer's code.
    EXPECT_EQ(modal.texts, QStringList{trSaveClose(3) + "\n\n" + bad + "\n\nThe folder does not exist.\n\nError Code = " +
                                       QString::number(kSaveErrorPack)});
    // The failed save must neither create the missing folders nor leave a partial file.
    EXPECT_FALSE(QFile::exists(bad));
    canvas->GetRecord().unsaved = false;
}

// While a long operation runs, or while the current canvas is locked, no tick runs; the start tick waits.
TEST(MainWindowTimers, GatesHoldTheStartTick)
{
    FreshData data;
    QTemporaryDir files;
    WriteImage(files.path() + "/one.png", "PNG");
    MainWindow window;
    window.setCommandLineFiles({files.path() + "/one.png"});
    // Processes events for a fixed time. processEvents returns early when nothing is waiting, so
    // the outer clock sets the length.
    const auto run = [](int ms) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
    };
    // Set before the window is shown, so the start tick has no moment in which it could run.
    beginProcessing();
    window.show();
    run(800);
    EXPECT_TRUE(window.canvasList().empty());
    // The processing ends with a locked canvas current.
    auto* locked = new WidgetCanvas(CAppCore::Get(), &MainWindowHost());
    locked->GetController()->ResetCanvas(8, 8, kLayer32bpp, 72);
    window.addCanvasWindow(locked, "Untitled");
    ASSERT_EQ(window.currentCanvas(), locked);
    // Locked before the processing ends. In the other order there would be a moment with neither
    // gate closed.
    locked->GetController()->GetToolController()->SetEventLocked(true);
    endProcessing();
    run(800);
    // The one canvas is the locked one added above; one.png is still waiting.
    EXPECT_EQ(window.canvasList().size(), 1u);
    locked->GetController()->GetToolController()->SetEventLocked(false);
    run(800);
    // The tick was held back and not dropped: one.png opens once the lock is gone, without the
    // window being shown again.
    EXPECT_EQ(window.canvasList().size(), 2u);
}

namespace {

// Whether the picture holds a pixel near the colour inside the rectangle.
bool HasColour(const QImage& picture, const QRect& area, QRgb colour)
{
    // Cutting the area to the picture keeps pixel() within its range. If nothing is left, the
    // loops do not run and the answer is false.
    const QRect r = area.intersected(picture.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = picture.pixel(x, y);
            // Up to 8 steps of difference are allowed in each channel, so a red of 224 matches 216
            // to 232. Alpha is not compared.
            if (std::abs(qRed(p) - qRed(colour)) <= 8 && std::abs(qGreen(p) - qGreen(colour)) <= 8 &&
                std::abs(qBlue(p) - qBlue(colour)) <= 8)
                return true;
        }
    return false;
}

// More than one colour in the rectangle: something is drawn there.
bool IsDrawn(const QImage& picture, const QRect& area)
{
    const QRect r = area.intersected(picture.rect());
    // An empty area has no first pixel to compare with and counts as not drawn.
    if (r.isEmpty())
        return false;
    const QRgb first = picture.pixel(r.topLeft());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (picture.pixel(x, y) != first)
                return true;
    return false;
}

}  // namespace

// The window as a user sees it: an opened three-colour image in the document area and the menu bar's
// menus drawn. The grab is kept beside the test as main_window_screenshot.png.
TEST(MainWindowScreenshot, OpenedImageAndMenus)
{
    FreshData data;
    QTemporaryDir files;
    QImage stripes(240, 120, QImage::Format_ARGB32);
    const QRgb colours[] = {0xffe01010u, 0xff10c020u, 0xff1030e0u};
    // Integer division splits the width of 240 into three equal stripes: x 0 to 79 gives index 0,
    // 80 to 159 gives 1, and 160 to 239 gives 2.
    for (int y = 0; y < stripes.height(); ++y)
        for (int x = 0; x < stripes.width(); ++x)
            stripes.setPixel(x, y, colours[x * 3 / stripes.width()]);
    ASSERT_TRUE(stripes.save(files.path() + "/stripes.png", "PNG"));

    MainWindow window;
    window.setCommandLineFiles({files.path() + "/stripes.png"});
    window.resize(1024, 768);
    window.show();
    QElapsedTimer timer;
    timer.start();
    // Runs until the image is open and at least 900 ms have passed, so that later start work is
    // done too, but never much longer than five seconds.
    while ((window.canvasList().empty() || timer.elapsed() < 900) && timer.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(window.canvasList().size(), 1u);
    // The window state restored after the start may have sized the window: the fixed size again.
    window.resize(1024, 768);
    timer.restart();
    // The resize is followed by layout and paint events, which have to be processed before the
    // grab.
    while (timer.elapsed() < 300)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    const QImage shot = window.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    shot.save(QDir::current().filePath("main_window_screenshot.png"), "PNG");
    // The grab is measured in device pixels: 1024 x 768 at a ratio of 1, and 2048 x 1536 at a
    // ratio of 2.
    ASSERT_EQ(shot.size(), QSize(1024, 768) * window.devicePixelRatioF());

    // The central widget's place is mapped to the window, because the grab has its origin at the
    // window's top left corner.
    const QRect area(window.widgetCentral()->mapTo(&window, QPoint(0, 0)), window.widgetCentral()->size());
    for (QRgb colour : colours)
        EXPECT_TRUE(HasColour(shot, area, colour)) << std::hex << colour;

    QMenuBar* bar = window.menuBar();
    QStringList titles;
    for (QAction* action : bar->actions())
        if (action->menu() && action->isVisible())
            titles << action->text();
    // A lower bound, so that new menus do not break the test. It also makes sure that the loop
    // below has titles to look at.
    EXPECT_GE(titles.size(), 10);
    EXPECT_TRUE(titles.contains("&File"));
    // Each menu's title is drawn in its place on the bar.
    for (QAction* action : bar->actions()) {
        if (!action->menu() || !action->isVisible())
            continue;
        // actionGeometry is relative to the menu bar, so it is moved by the bar's own place in the
        // window to fit the grab.
        const QRect r = bar->actionGeometry(action).translated(bar->mapTo(&window, QPoint(0, 0)));
        EXPECT_TRUE(IsDrawn(shot, r)) << action->text().toStdString();
    }
    // An icon in every cell of the tool box.
    auto* toolBox = window.findChild<QToolBar*>("ToolBar");
    ASSERT_NE(toolBox, nullptr);
    EXPECT_TRUE(toolBox->isVisible());
    int cells = 0;
    for (QAction* action : toolBox->actions()) {
        if (action->isSeparator())
            continue;
        QWidget* cell = toolBox->widgetForAction(action);
        // The cell's rectangle is read from this widget next, so a null pointer has to stop the
        // test here.
        ASSERT_NE(cell, nullptr);
        const QRect r(cell->mapTo(&window, QPoint(0, 0)), cell->size());
        EXPECT_FALSE(action->icon().isNull()) << action->statusTip().toStdString();
        // Three pixels are taken off each side, so that the edge of the button alone does not
        // count as a drawn icon.
        EXPECT_TRUE(IsDrawn(shot, r.adjusted(3, 3, -3, -3))) << action->statusTip().toStdString();
        ++cells;
    }
    // Without this bound an empty tool box would pass, since the loop would have checked nothing.
    EXPECT_GE(cells, 18);
    window.canvasList().front()->GetRecord().unsaved = false;
}

// The environment commands: OK stores every control into the live settings, Cancel changes nothing.
TEST(FileEnv, StoredOnAcceptOnly)
{
    FreshData data;
    MainWindow window;
    CViewOptions& options = CAppCore::Get()->GetViewOptions();
    // Row 1 of the rotation list stands for 45, so 30 is a start value that tells a stored choice
    // from an untouched one.
    options.rotationStep = 30;
    window.autoSave().SetEnabled(true);
    // Both runs make the same edits and differ only in how the dialog is closed, so a difference
    // in the settings can come only from OK or Cancel.
    const auto edit = [](QDialog* d) {
        auto* env = static_cast<DialogEnv*>(d);
        env->rotateCombo->setCurrentIndex(1);
        env->autoSaveCheck->setChecked(false);
    };
    {
        ModalAnswers modal;
        // The Accept helper ends with OK, so the Cancel run needs its own answer, which edits
        // first and then rejects. An edit that went straight into the live settings would show up
        // here.
        modal.answers.push_back([edit](QWidget* w) {
            edit(static_cast<QDialog*>(w));
            static_cast<QDialog*>(w)->reject();
        });
        window.onFileEnv();
    }
    EXPECT_EQ(options.rotationStep, 30);
    EXPECT_TRUE(window.autoSave().IsEnabled());
    {
        ModalAnswers modal;
        modal.answers.push_back(ModalAnswers::Accept(edit));
        window.onFileEnv();
    }
    EXPECT_EQ(options.rotationStep, 45);
    EXPECT_FALSE(window.autoSave().IsEnabled());
    window.autoSave().SetEnabled(true);

    // Starts from a value other than the one chosen below, so the 2 found afterwards must come
    // from the dialog.
    options.SetTabletMode(0);
    {
        ModalAnswers modal;
        modal.answers.push_back(ModalAnswers::Accept([](QDialog* d) {
            auto* env = static_cast<DialogEnvBrush*>(d);
            env->apiCombo->setCurrentIndex(2);
            env->rightButtonCombo->setCurrentIndex(1);
            env->gammaCurve->setExponent(2.5);
        }));
        window.onFileEnvBrush();
    }
    EXPECT_EQ(options.GetTabletMode(), 2);
    EXPECT_TRUE(options.rightButtonEyedropper);
    EXPECT_DOUBLE_EQ(CAppCore::Get()->GetPaintContext().brushPressureGamma, 2.5);
    // These settings live in the shared core and would otherwise carry over into later tests.
    options.SetTabletMode(0);
    options.rightButtonEyedropper = false;
    CAppCore::Get()->GetPaintContext().brushPressureGamma = 1.0;

    // The values the window holds, and what shows them.
    TEnvValues env = window.envValues();
    // The values are read from the window, changed in two places and applied as a whole, so the
    // other settings keep what they had.
    env.showNaviRot = true;
    env.showPixivButton = false;
    window.applyEnvValues(env);
    EXPECT_TRUE(window.showNaviRot());
    EXPECT_FALSE(window.showPixivButton());
    ASSERT_NE(window.naviPanel(), nullptr);
    EXPECT_TRUE(window.naviPanel()->rotationBarShown());
    TEnvBrushValues brush = window.envBrushValues();
    brush.huion = true;
    brush.brushCoord = 1;
    window.applyEnvBrushValues(brush);
    EXPECT_TRUE(window.huion());
    EXPECT_EQ(window.brushCoord(), 1);
    EXPECT_FALSE(CAppCore::Get()->GetPaintContext().penCoordinates);
    // penCoordinates depends on both values: with brushCoord at 1 it is false while huion is on
    // and turns true once huion is off. brushCoord is still 1 in this second call.
    brush.huion = false;
    window.applyEnvBrushValues(brush);
    EXPECT_TRUE(CAppCore::Get()->GetPaintContext().penCoordinates);
}

// A selection drag held at the view's right edge pans the view by 30 pixels per 80 ms tick; three pixels
// inside it does not.
TEST(MainWindowTimers, EdgeScrollPansTheView)
{
    FreshData data;
    MainWindow window;
    window.setCommandLineFiles({});
    window.resize(900, 700);
    window.show();
    const auto run = [](int ms) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
    };
    // Lets the start of the window pass first, so that it does not disturb the canvas and the view
    // measured below.
    run(600);
    auto* canvas = new WidgetCanvas(CAppCore::Get(), &MainWindowHost());
    // Far larger than the window of 900 x 700, so that at 100 % there is room to pan.
    canvas->GetController()->ResetCanvas(3000, 3000, kLayer32bpp, 72);
    window.addCanvasWindow(canvas, "Untitled");
    // Opened fitted: at 100 % the canvas passes the view's edges.
    canvas->zoom100();
    run(100);
    ASSERT_EQ(window.currentCanvas(), canvas);
    TToolState& tool = CAppCore::Get()->GetToolState();
    // The tool state is shared through the core. A copy is kept here and put back at the end
    // through the reference.
    const TToolState saved = tool;
    tool.SetSelectRect();
    CCanvasView* view = canvas->GetController()->GetView();
    const int w = view->GetViewWidth(), h = view->GetViewHeight();
    // Starts a selection drag in the middle of the view and leaves it held; the scrolling is
    // tested during this drag.
    canvas->pointerDown(w / 2, h / 2, 1.0, 1, kSourceMouse);
    ASSERT_TRUE(canvas->GetController()->IsToolPointerDown());
    // Reads the canvas position at the middle of the view. Only x is used, because the cursor is
    // moved to the left and right edges alone.
    const auto centre = [&] {
        double x = 0, y = 0;
        view->GetViewCenterOnCanvas(x, y);
        return x;
    };
    // x 3 is the first column from the left that does not scroll. The cursor itself is moved, and
    // the canvas gets no pointer call for it.
    QCursor::setPos(canvas->mapToGlobal(QPoint(3, h / 2)));
    double before = centre();
    run(250);
    EXPECT_DOUBLE_EQ(centre(), before);
    // Two pixels from the right edge is inside the scrolling strip, as in the edgeScrollStep cases
    // above.
    QCursor::setPos(canvas->mapToGlobal(QPoint(w - 2, h / 2)));
    before = centre();
    run(250);
    const double moved = centre() - before;
    EXPECT_GT(moved, 0.0);
    // How many ticks fit into 250 ms varies from run to run, so only whole steps are demanded:
    // three ticks of 80 ms would give 90. The view moves on by +30 where edgeScrollStep gives -30,
    // since the canvas slides the other way.
    EXPECT_EQ(std::fmod(moved, 30.0), 0.0) << moved;
    // The drag is ended with the selection tool still set; only then is the saved tool put back.
    canvas->pointerUp(w - 2, h / 2, 1.0, 1, kSourceMouse);
    tool = saved;
    canvas->GetRecord().unsaved = false;
}
