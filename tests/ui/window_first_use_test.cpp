// The main window as a new user first meets it, shown and driven through its own commands: pictures opened
// from the File menu and the command line, the save and export dialogs' chosen types, the close question
// and the start-up page.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "app/interface_helpers.h"
#include "brush/base/paint_context.h"
#include "canvas/app_core.h"
#include "canvas/base/app_services.h"
#include "canvas/base/canvas_view.h"
#include "canvas/base/main_window_host.h"
#include "canvas/canvas_controller.h"
#include "canvas/tool_controller.h"
#include "core/util/display_scale.h"
#include "document/document.h"
#include "fileio/apng_reader.h"
#include "fileio/packed_document.h"
#include "i18n/save_close_texts.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/dialogs/developer/dialog_debug.h"
#include "ui/main_window.h"
#include "ui/widget_central.h"
#include "ui_application.h"
#include "window_scenario.h"

namespace {

void Settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

bool Near(QRgb p, QRgb c)
{
    return std::abs(qRed(p) - qRed(c)) + std::abs(qGreen(p) - qGreen(c)) + std::abs(qBlue(p) - qBlue(c)) <= 24;
}

int Count(const QImage& shot, const std::function<bool(QRgb)>& test)
{
    int n = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            n += test(shot.pixel(x, y));
    return n;
}

const QRgb kBands[] = {0xffe0c010u, 0xff10c020u, 0xff1030e0u};

// A picture of three upright bands, written in the format.
void WriteBands(const QString& path, int w, int h, const char* format)
{
    QImage picture(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            picture.setPixel(x, y, kBands[x * 3 / w]);
    ASSERT_TRUE(picture.save(path, format, 95)) << path.toStdString();
}

// A shown main window of a fixed size, its start tick run (the files named as on the command line).
std::unique_ptr<MainWindow> ShownWindow(const QStringList& files)
{
    auto window = std::make_unique<MainWindow>();
    window->setCommandLineFiles(files);
    window->resize(1600, 1000);
    window->show();
    QElapsedTimer timer;
    timer.start();
    while ((timer.elapsed() < 600 || int(window->canvasList().size()) < files.size()) && timer.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    // The window state restored after the start may have sized the window: the fixed size again.
    window->resize(1600, 1000);
    Settle(100);
    return window;
}

// The canvas takes the document area's whole room, its view fills it (less the scroll bars), and its grab
// shows every band of the whole picture.
void ExpectLaidOutAndShown(MainWindow& window, WidgetCanvas* canvas, int pictureW, int pictureH)
{
    ASSERT_NE(canvas, nullptr);
    Settle(100);
    const CCanvasView* view = canvas->GetController()->GetView();
    const int bar = ScaleByDpiCeil(20);
    EXPECT_EQ(canvas->size(), window.widgetCentral()->mdiArea()->viewport()->size());
    EXPECT_GT(canvas->width(), 300);
    EXPECT_EQ(view->GetViewWidth(), canvas->width() - bar);
    EXPECT_EQ(view->GetViewHeight(), canvas->height() - bar);
    // One larger than the view opens fitted.
    const double zoom = view->GetTransform().GetZoom();
    EXPECT_LE(zoom * pictureW, view->GetViewWidth());
    EXPECT_LE(zoom * pictureH, view->GetViewHeight());
    const QImage shot = canvas->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int bandArea = int(zoom * pictureW / 3 * zoom * pictureH);
    for (QRgb band : kBands)
        EXPECT_GT(Count(shot, [band](QRgb p) { return Near(p, band); }), bandArea * 8 / 10) << std::hex << band;
}

// A new document of the core in its own tab, named "Untitled" as File > New names it.
WidgetCanvas* AddUntitled(MainWindow& window)
{
    auto* canvas = new WidgetCanvas(CAppCore::Get(), &MainWindowHost());
    canvas->GetController()->ResetCanvas(40, 30, kLayer32bpp, 72);
    window.addCanvasWindow(canvas, QStringLiteral("Untitled"));
    return canvas;
}

// What a file dialog proposed.
struct TProposal {
    QString folder;
    QString name;
};

// Answers a file dialog as a user does: notes the proposed folder and name, picks the type in the type box
// with the keyboard (none: the first), types a name only where none is proposed, and presses Save. A dialog
// that opens elsewhere than the expected folder is cancelled.
ModalAnswers::TAnswer PickType(const QString& expectedFolder, const QString& type, TProposal& seen)
{
    return [expectedFolder, type, &seen](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(name, nullptr);
        ASSERT_NE(types, nullptr);
        seen = {dialog->directory().absolutePath(), name->text()};
        if (seen.folder != QDir(expectedFolder).absolutePath()) {
            dialog->reject();
            return;
        }
        if (!type.isEmpty()) {
            const int target = types->findText(type);
            ASSERT_GE(target, 0) << type.toStdString();
            types->setFocus();
            while (types->currentIndex() != target)
                QTest::keyClick(types, types->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
        }
        if (name->text().isEmpty())
            name->setText(QStringLiteral("Untitled"));
        auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        ASSERT_NE(buttons, nullptr);
        buttons->button(QDialogButtonBox::Save)->click();
    };
}

// Records every DialogAd and pen-input question that is shown.
class ShownDialogs : public QObject {
public:
    int startPages = 0;
    int penQuestions = 0;
    ShownDialogs() { QApplication::instance()->installEventFilter(this); }
    ~ShownDialogs() override { QApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            startPages += qobject_cast<DialogAd*>(watched) != nullptr;
            penQuestions += dynamic_cast<DialogTabletAPI*>(watched) != nullptr;
        }
        return false;
    }
};

}  // namespace

// A PNG or JPEG opened through File > Open (alone, beside another tab, larger than the view) or named on the
// command line is laid out, fitted and painted like any other document, and a stroke there draws.
TEST(WindowOpenPicture, LaidOutFittedAndPainted)
{
    FreshData home;
    QTemporaryDir files;
    const QString d = files.path() + "/";
    WriteBands(d + "small.png", 300, 200, "PNG");
    WriteBands(d + "photo.jpg", 240, 180, "JPEG");
    WriteBands(d + "large.png", 2400, 1600, "PNG");
    WriteBands(d + "second.png", 320, 160, "PNG");

    {
        SCOPED_TRACE("alone");
        auto window = ShownWindow({});
        WidgetCanvas* canvas = window->openDocumentFile(d + "small.png", true);
        ExpectLaidOutAndShown(*window, canvas, 300, 200);
        // A stroke across the picture's middle, as the mouse paints it.
        window->setBrushTool();
        CAppCore::Get()->GetPaintContext().SetForeColor(0xFF000000u);
        const CCanvasView* view = canvas->GetController()->GetView();
        for (int i = 0; i <= 10; ++i) {
            const TPointD p = view->CanvasToWindow(TPointD(50 + 20 * i, 100));
            const QPointF at(p.x, p.y);
            const QEvent::Type type = i == 0    ? QEvent::MouseButtonPress
                                      : i == 10 ? QEvent::MouseButtonRelease
                                                : QEvent::MouseMove;
            QMouseEvent event(type, at, canvas->mapToGlobal(at.toPoint()),
                              type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(canvas, &event);
        }
        Settle(200);
        const QImage shot = canvas->grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_GT(Count(shot, [](QRgb p) { return qGray(p) < 40; }), 100);
        canvas->GetRecord().unsaved = false;
    }
    {
        SCOPED_TRACE("beside another tab, and larger than the view");
        auto window = ShownWindow({});
        ASSERT_NE(window->openDocumentFile(d + "second.png", true), nullptr);
        ExpectLaidOutAndShown(*window, window->openDocumentFile(d + "photo.jpg", true), 240, 180);
        WidgetCanvas* large = window->openDocumentFile(d + "large.png", true);
        ExpectLaidOutAndShown(*window, large, 2400, 1600);
        EXPECT_EQ(window->currentCanvas(), large);
    }
    {
        SCOPED_TRACE("the command line");
        auto window = ShownWindow({d + "small.png"});
        ASSERT_EQ(window->canvasList().size(), 1u);
        ExpectLaidOutAndShown(*window, window->canvasList().front(), 300, 200);
    }
}

// Every save and export dialog of a new document proposes its title in the folder last used; a name kept
// without an extension gets the chosen type's, and the file is written in that type.
TEST(WindowSaveDialog, TheChosenTypeGivesTheExtension)
{
    FreshData home;
    auto window = ShownWindow({});
    const auto accept = ModalAnswers::Accept();
    struct Case {
        const char* command;
        void (MainWindow::*run)();
        const char* type;  // empty: the dialog's first
        bool optionsFirst;  // the command's own dialog comes before the file dialog
        bool options;       // the command has a dialog of its own
        const char* file;
    };
    const Case cases[] = {
        {"Save As, first type", &MainWindow::onFileSaveAs, "", false, false, "Untitled.kvp"},
        {"Save As, PNG", &MainWindow::onFileSaveAs, "PNG (*.png)", false, true, "Untitled.png"},
        {"Save As, JPEG", &MainWindow::onFileSaveAs, "JPEG (*.jpg)", false, true, "Untitled.jpg"},
        {"Save As, Bitmap", &MainWindow::onFileSaveAs, "Bitmap (*.bmp)", false, false, "Untitled.bmp"},
        {"Save As, PSD", &MainWindow::onFileSaveAs, "PSD (*.psd)", false, true, "Untitled.psd"},
        {"Export", &MainWindow::onFileExport, "", true, true, "Untitled.png"},
        {"Animated GIF", &MainWindow::onFileExportAGIF, "", false, true, "Untitled.gif"},
        {"APNG", &MainWindow::onFileExportAPNG, "", false, true, "Untitled.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        QTemporaryDir folder;
        window->setSaveFolder(folder.path());
        AppSettings().SetString("main/exportFolder", folder.path().toStdString());
        WidgetCanvas* canvas = AddUntitled(*window);
        ASSERT_EQ(window->currentCanvas(), canvas);
        TProposal seen;
        ModalAnswers modal;
        if (c.optionsFirst)
            modal.answers.push_back(accept);
        modal.answers.push_back(PickType(folder.path(), c.type, seen));
        if (c.options && !c.optionsFirst)
            modal.answers.push_back(accept);
        (window.get()->*c.run)();
        EXPECT_EQ(seen.folder, QDir(folder.path()).absolutePath());
        EXPECT_EQ(seen.name, "Untitled");
        const QString written = folder.filePath(c.file);
        EXPECT_TRUE(QFile::exists(written)) << written.toStdString();
        EXPECT_FALSE(QFile::exists(folder.filePath("Untitled")));
        for (const QString& text : modal.texts)
            EXPECT_FALSE(text.startsWith(trSaveClose(kSaveCloseFailed))) << text.toStdString();
        const QString suffix = QFileInfo(written).suffix();
        if (suffix == "kvp") {
            EXPECT_TRUE(IsValidKvpFile(written));
        } else if (suffix != "psd" && !IsApng(written)) {
            EXPECT_EQ(QImage(written).size(), QSize(40, 30));
        }
        canvas->GetRecord().unsaved = false;
    }

    // The open dialog of a remembered folder that is gone starts on the desktop and proposes no name.
    QTemporaryDir folder;
    window->setOpenFolder(folder.filePath("gone"));
    TProposal seen;
    {
        ModalAnswers modal;
        modal.answers.push_back([&seen](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(dialog, nullptr);
            seen = {dialog->directory().absolutePath(),
                    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text()};
            dialog->reject();
        });
        window->onFileOpen();
    }
    EXPECT_EQ(seen.folder, QDir(desktopFolderPath()).absolutePath());
    EXPECT_EQ(seen.name, QString());
}

// Closing a changed document asks the save question; the time-lapse question follows only while a
// recording runs. The menu's End Recording keeps its question.
TEST(WindowClose, AsksOnlyWhatApplies)
{
    FreshData home;
    auto window = ShownWindow({});
    QTemporaryDir folder;
    window->setSaveFolder(folder.path());
    const QString save = trSaveClose(0) + "\n\nUntitled";
    const QString lapse = trSaveClose(kSaveCloseTimeLapseConvert);
    struct Case {
        const char* what;
        bool recording;
        QMessageBox::StandardButton answer;
        QStringList texts;
        bool closed;
    };
    const Case cases[] = {
        {"No, nothing recorded", false, QMessageBox::No, {save}, true},
        {"No, while recording", true, QMessageBox::No, {save, lapse}, true},
        {"Cancel", false, QMessageBox::Cancel, {save}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QPointer<WidgetCanvas> canvas = AddUntitled(*window);
        canvas->GetController()->GetToolController()->AddLayer(CToolController::kAdd8bpp);
        TProposal seen;
        if (c.recording) {
            ModalAnswers modal;
            modal.answers.push_back(PickType(folder.path(), QString(), seen));
            window->onFileLapseBegin();
            ASSERT_TRUE(canvas->timeLapse().IsRecording());
        }
        ModalAnswers modal;
        modal.answers.push_back(ModalAnswers::Button(c.answer));
        modal.answers.push_back(ModalAnswers::Button(QMessageBox::No));
        window->onFileClose();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(modal.texts, c.texts);
        EXPECT_EQ(canvas.isNull(), c.closed);
        if (c.recording) {
            EXPECT_TRUE(IsApng(folder.filePath("Untitled.png")));
        }
        if (canvas)
            canvas->GetRecord().unsaved = false;
    }
    ModalAnswers modal;
    modal.answers.push_back(ModalAnswers::Button(QMessageBox::No));
    window->onFileLapseEnd();
    EXPECT_EQ(modal.texts, QStringList{lapse});
}

// Closing the program with three changed "Untitled" canvases asks about each in turn, and each is the current
// tab while its question is up.
TEST(WindowClose, EachQuestionShowsItsCanvas)
{
    FreshData home;
    auto window = ShownWindow({});
    std::vector<QPointer<WidgetCanvas>> canvases;
    for (int i = 0; i < 3; ++i) {
        canvases.emplace_back(AddUntitled(*window));
        canvases.back()->GetController()->GetToolController()->AddLayer(CToolController::kAdd8bpp);
    }
    ASSERT_EQ(window->currentCanvas(), canvases.back());
    const std::vector<WidgetCanvas*> asked{canvases[0], canvases[1], canvases[2]};
    QMdiArea* area = window->widgetCentral()->mdiArea();
    std::vector<WidgetCanvas*> current, shown;
    ModalAnswers modal;
    for (int i = 0; i < 3; ++i)
        modal.answers.push_back([&](QWidget* box) {
            current.push_back(window->currentCanvas());
            // The tab bar's current tab is that canvas's.
            const QList<QMdiSubWindow*> subs = area->subWindowList();
            auto* tabs = area->findChild<QTabBar*>();
            const int tab = tabs ? tabs->currentIndex() : -1;
            shown.push_back(tab >= 0 && tab < subs.size() ? dynamic_cast<WidgetCanvas*>(subs[tab]->widget()) : nullptr);
            ModalAnswers::Button(QMessageBox::No)(box);
        });
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QString question = trSaveClose(0) + "\n\nUntitled";
    EXPECT_EQ(modal.texts, (QStringList{question, question, question}));
    EXPECT_EQ(current, asked);
    EXPECT_EQ(shown, asked);
    for (const QPointer<WidgetCanvas>& canvas : canvases)
        EXPECT_TRUE(canvas.isNull());
}

// The start-up page of a service that does not answer is logged and never shown; the first start's pen-input
// question still comes.
TEST(WindowStartPage, ShownOnlyOnceLoaded)
{
    FreshData home(false);
    ShownDialogs shown;
    MainWindow window;
    window.setCommandLineFiles({});
    window.showDebugLog();
    window.show();
    const auto logged = [&window] { return window.debugLog()->logText().contains("Start page not shown: "); };
    QElapsedTimer timer;
    timer.start();
    while (!logged() && timer.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    Settle(200);
    EXPECT_TRUE(logged());
    EXPECT_TRUE(window.debugLog()->logText().contains("Start page not shown: http://127.0.0.1:9/a2/?"));
    EXPECT_EQ(shown.startPages, 0);
    EXPECT_EQ(shown.penQuestions, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<DialogAd*>(top), nullptr) << "the page that failed is gone";
}

// The blank canvas of a start without files, added as soon as the window is shown (before the window has
// its final size and panels), is fitted to the view the laid-out window gives it, as File > New's is.
TEST(WindowStartCanvas, FittedOnceTheWindowIsLaidOut)
{
    FreshData home;
    auto window = std::make_unique<MainWindow>();
    window->show();
    auto* canvas = new WidgetCanvas(CAppCore::Get(), &MainWindowHost());
    canvas->GetController()->ResetCanvas(1600, 1200, kLayer32bpp, 350);
    window->addCanvasWindow(canvas, QStringLiteral("Untitled"));
    // A second one whose view is changed at once keeps that view.
    auto* zoomed = new WidgetCanvas(CAppCore::Get(), &MainWindowHost());
    zoomed->GetController()->ResetCanvas(1600, 1200, kLayer32bpp, 350);
    window->addCanvasWindow(zoomed, QStringLiteral("Untitled"));
    zoomed->zoom100();
    window->widgetCentral()->mdiArea()->setActiveSubWindow(window->widgetCentral()->mdiArea()->subWindowList().front());
    Settle(1500);
    EXPECT_EQ(zoomed->GetController()->GetView()->GetTransform().GetZoom(), 1.0);
    const CCanvasView* view = canvas->GetController()->GetView();
    ASSERT_EQ(canvas->size(), window->widgetCentral()->mdiArea()->viewport()->size());
    const double opened = view->GetTransform().GetZoom();
    // What a fit of the laid-out view gives, and what File > New gives a document of the same size.
    canvas->zoomFit();
    EXPECT_DOUBLE_EQ(opened, view->GetTransform().GetZoom());
    auto* made = new WidgetCanvas(CAppCore::Get(), &MainWindowHost());
    made->GetController()->ResetCanvas(1600, 1200, kLayer32bpp, 350);
    window->addCanvasWindow(made, QStringLiteral("Untitled"));
    Settle(100);
    EXPECT_DOUBLE_EQ(opened, made->GetController()->GetView()->GetTransform().GetZoom());
    canvas->GetRecord().unsaved = false;
    zoomed->GetRecord().unsaved = false;
    made->GetRecord().unsaved = false;
}
