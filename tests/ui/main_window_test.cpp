/*
 * These tests build real main windows and check start-up, closing, event routing and the per-user
 * files they leave behind. A temporary data home is set up before each window that reads or writes
 * such files, and links the window opens are recorded instead of launched. The window publishes
 * itself through a global pointer and a host record, so construction and destruction are checked
 * along with behaviour. Start-up finishes in a tick that needs a shown window and running events,
 * which is why some tests pump the event loop and others deliberately do not.
 */
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMimeData>
#include <QProgressBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>
#include <vector>

#include "canvas/app_core.h"
#include "canvas/base/app_context.h"
#include "canvas/base/app_services.h"
#include "canvas/base/key_history.h"
#include "canvas/base/main_window_host.h"
#include "canvas/canvas_controller.h"
#include "canvas/tool_controller.h"
#include "fileio/gradient_file.h"
#include "fileio/gradient_presets.h"
#include "ui/main_window.h"
#include "ui/main_window_global.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/widget_central.h"
#include "ui/widget_processing.h"
#include "ui_application.h"

// Counts the URLs handed to the system browser, so that nothing is launched.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    // In order of arrival and with repeats kept, so the size is the number of open requests.
    QList<QUrl> urls;
public slots:
    // QDesktopServices calls this by the name given to setUrlHandler, so it has to stay a slot
    // called "open" that takes one QUrl; the moc include at the end of the file supplies the
    // meta-object it is looked up in.
    void open(const QUrl& url) { urls.push_back(url); }
};

namespace {

// A fresh per-user data folder (XDG_DATA_HOME) and URL handlers for every scheme the window may open.
struct FreshDataHome : TestDataHome {
    UrlRecorder urls;

    // URL handlers are process-wide, so from here to the destructor a link opened anywhere in the
    // process lands in `urls`.
    FreshDataHome()
    {
        for (const char* scheme : {"http", "https", "file"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), &urls, "open");
    }
    // The handlers hold a pointer to `urls`. The destructor body runs before members are
    // destroyed, so they are unset while the recorder still exists.
    ~FreshDataHome()
    {
        for (const char* scheme : {"http", "https", "file"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }
    // Ends in a slash, so file names are appended directly; the window's own dataFolder() is
    // compared with this exact string.
    QString DataFolder() const { return dir.path() + QStringLiteral("/Inkthistle/Inkthistle/"); }
};

// A canvas window whose close can be refused, as one whose user cancelled the save question.
class KeptCanvas : public WidgetCanvas {
public:
    using WidgetCanvas::WidgetCanvas;
    // Refuses until a test clears it, so a canvas that is expected to close needs this set to
    // false first.
    bool refuseClose = true;

protected:
    // Ignoring the event makes QWidget::close() return false. WidgetCanvas's own close handling is
    // bypassed in both cases, so the flag alone decides.
    void closeEvent(QCloseEvent* event) override
    {
        if (refuseClose)
            event->ignore();
        else
            event->accept();
    }
};

// Runs pending events in slices of at most 20 ms until the condition holds or `ms` has passed. The
// condition is tested before the first slice, so one that already holds returns without processing
// anything.
bool WaitFor(const std::function<bool()>& done, int ms = 3000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked once more, because the last slice may have fulfilled the condition just as the time
    // ran out.
    return done();
}

// Creates an empty file, or empties an existing one; the folder has to exist. A failed ASSERT only
// leaves this helper, and the calling test runs on.
void Touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// A missing or non-numeric index reads as 0, while numbers outside the language range come back
// unchanged, so callers of ReadLanguageIndex have to do the range check themselves.
TEST(MainWindowLanguage, StoredIndexFromLanguageIni)
{
    QTemporaryDir dir;
    struct Case {
        const char* text;  // the file's content
        int index;
    };
    const Case cases[] = {
        {"", 0},
        {"[language]\nindex=5\n", 5},
        {"[language]\nindex=14\n", 14},
        // Kept as read; the language choice treats it as English.
        {"[language]\nindex=15\n", 15},
        {"[language]\nindex=-2\n", -2},
        {"[language]\nindex=abc\n", 0},
        {"\x01\x02garbage", 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A new name per case (Language0.ini, Language1.ini and so on) keeps one case's content
        // from being read in another.
        const QString path = dir.path() + QStringLiteral("/Language%1.ini").arg(n++);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.text);
        // Closing flushes the text to disk before QSettings opens the same path.
        file.close();
        QSettings settings(path, QSettings::IniFormat);
        EXPECT_EQ(ReadLanguageIndex(settings), c.index) << c.text;
    }
}

TEST(MainWindow, InterfacePicturesAndStyleSheetsAreCompiledIn)
{
    FreshDataHome home;
    MainWindow window;
    struct Case {
        const char* path;
        // 0 skips the size check, so only the picture's presence is tested.
        int width;
        int height;
    };
    const Case cases[] = {
        {":/images/tool_brush.png", 24, 24},       {":/images/tool_brush_x2.png", 48, 48},
        {":/images/tool_liquify_left.png", 24, 24}, {":/images/snap_setting_x2.png", 48, 48},
        {":/images/select_and.png", 24, 24},       {":/images/move_right.png", 24, 24},
        {":/images/icon_redo_x2.png", 48, 48},     {":/images/gear_12.png", 12, 12},
        {":/images/api_touch_wintab.png", 160, 120}, {":/images/api_wintab.png", 160, 120},
        {":/images/api_tabletpc.png", 160, 120},   {":/images/shortcut_image.png", 240, 120},
        {":/images/app_icon_24.png", 24, 24},      {":/images/app_icon_128.png", 128, 128},
        {":/images/curve_close.png", 0, 0},  // the canvas overlay's, beside them
    };
    for (const Case& c : cases) {
        // A resource path that is not compiled in gives a null image. The _x2 pictures are
        // expected at twice the plain size, such as 24 and 48 for the brush.
        const QImage image(QLatin1String(c.path));
        ASSERT_FALSE(image.isNull()) << c.path;
        if (c.width) {
            EXPECT_EQ(image.size(), QSize(c.width, c.height)) << c.path;
        }
    }
    for (const char* sheet : {":/stylesheet/default.css", ":/stylesheet/default2.css"}) {
        QFile file{QString::fromLatin1(sheet)};
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << sheet;
        EXPECT_TRUE(file.readAll().contains("QToolButton")) << sheet;
    }
    EXPECT_FALSE(window.windowIcon().isNull());
}

TEST(MainWindow, BuiltTwiceRegistriesFollowTheNewestAndClearInBetween)
{
    FreshDataHome home;
    for (int round = 0; round < 2; ++round) {
        // Held by pointer so that the window can be destroyed in mid-test and the cleared globals
        // looked at afterwards.
        auto window = std::make_unique<MainWindow>();
        EXPECT_EQ(mainWindow, window.get());
        EXPECT_EQ(window->objectName(), QStringLiteral("MainWindow"));
        EXPECT_EQ(window->dataFolder(), home.DataFolder());
        EXPECT_EQ(AppContext().dataFolder(), home.DataFolder());
        EXPECT_TRUE(QDir(home.DataFolder() + QStringLiteral("autosave")).exists());
        EXPECT_TRUE(QDir(home.DataFolder() + QStringLiteral("brush_bitmap")).exists());
        EXPECT_EQ(window->brushBitmapFolder(), home.DataFolder() + QStringLiteral("brush_bitmap/"));
        ASSERT_TRUE(MainWindowHost().currentCanvas);
        EXPECT_EQ(MainWindowHost().CurrentCanvas(), nullptr);
        EXPECT_TRUE(MainWindowHost().mangaUpdate);
        EXPECT_TRUE(window->widgetCentral()->mdiArea()->viewMode() == QMdiArea::TabbedView);

        // A canvas put into the area is the current one, through the host record too.
        auto* canvas = new WidgetCanvas(CAppCore::Get());
        ASSERT_TRUE(canvas->IsReady());
        window->addCanvasWindow(canvas, QStringLiteral("Untitled"));
        EXPECT_EQ(window->currentCanvas(), canvas);
        EXPECT_EQ(window->canvasList(), std::vector<WidgetCanvas*>{canvas});
        EXPECT_EQ(MainWindowHost().CurrentCanvas(), &canvas->GetRecord());

        // The settings store is Config.ini's while the window lives.
        AppSettings().SetInt("test/round", round);
        // From here the global pointer has to be null and the host's callbacks empty; a callback
        // left behind would still refer to the destroyed window.
        window.reset();
        EXPECT_EQ(mainWindow, nullptr);
        EXPECT_FALSE(MainWindowHost().currentCanvas);
        EXPECT_FALSE(MainWindowHost().mangaUpdate);
        EXPECT_FALSE(WidgetCentral::isProcessing());
        // Read through a separate QSettings on the same path, so the value has to have reached
        // Config.ini. Both rounds share one data folder, so the second has to replace the 0
        // written by the first.
        QSettings config(home.DataFolder() + QStringLiteral("Config.ini"), QSettings::IniFormat);
        EXPECT_EQ(config.value(QStringLiteral("test/round")).toInt(), round);
    }
}

// The Initialize file serves as the witness: a completed close removes it, so its presence after a
// refused close shows that the sequence did not run.
TEST(MainWindow, CloseIsRefusedWhileProcessingOrWhileACanvasStaysOpen)
{
    FreshDataHome home;
    MainWindow window;
    const QString initialize = window.initializeIniPath();
    Touch(initialize);
    auto* canvas = new KeptCanvas(CAppCore::Get());
    window.addCanvasWindow(canvas, QStringLiteral("Untitled"));
    // The canvas would agree to close here, so the refusal that follows can only come from the
    // processing state.
    canvas->refuseClose = false;

    // Busy: nothing is closed and nothing written.
    beginProcessing();
    EXPECT_FALSE(window.close());
    endProcessing();
    EXPECT_EQ(window.canvasList().size(), 1u);
    EXPECT_FALSE(AppContext().closing);
    EXPECT_TRUE(QFile::exists(initialize));

    // The canvas refuses: the window stays and writes nothing; closing stays unset.
    canvas->refuseClose = true;
    EXPECT_FALSE(window.close());
    EXPECT_EQ(window.canvasList().size(), 1u);
    EXPECT_FALSE(AppContext().closing);
    EXPECT_TRUE(QFile::exists(initialize));

    // A later close runs the whole sequence.
    canvas->refuseClose = false;
    EXPECT_TRUE(window.close());
    // Deferred deletions wait for an event loop, and this test runs none. Delivering them by hand
    // lets objects released with deleteLater() go before the list is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.canvasList().empty());
    EXPECT_TRUE(AppContext().closing);
    EXPECT_FALSE(QFile::exists(initialize));
}

// The marker exists from construction until the start tick. Finding one already there at
// construction means that the previous run ended before its tick, and the window then opens the
// data folder.
TEST(MainWindow, StartUpMarkerAcrossACleanAndAnUncleanRun)
{
    FreshDataHome home;
    const QString marker = home.DataFolder() + QStringLiteral("_Abort.dat");
    {
        // Clean run: the marker is made at construction and removed by the start tick; no data folder
        // is opened.
        MainWindow window;
        EXPECT_TRUE(QFile::exists(marker));
        window.show();
        // The tick needs events to run, so the wait drives it as well as watching for its result.
        EXPECT_TRUE(WaitFor([&] { return !QFile::exists(marker); }));
        EXPECT_TRUE(window.close());
    }
    EXPECT_FALSE(QFile::exists(marker));
    EXPECT_FALSE(QFile::exists(home.DataFolder() + QStringLiteral("Initialize.ini")));
    EXPECT_TRUE(home.urls.urls.isEmpty());

    // Unclean run: the marker left behind opens the data folder once and the start goes on.
    Touch(marker);
    {
        MainWindow window;
        // ASSERT, because the next line indexes the first entry.
        ASSERT_EQ(home.urls.urls.size(), 1);
        EXPECT_EQ(home.urls.urls[0], QUrl::fromLocalFile(home.DataFolder()));
        EXPECT_TRUE(QFile::exists(marker));
        EXPECT_EQ(window.dataFolder(), home.DataFolder());
    }
    // Killed before its start tick: the next start opens the folder again, once.
    {
        // The window before was destroyed without its tick and left the marker, so the count goes
        // from 1 to 2.
        MainWindow window;
        EXPECT_EQ(home.urls.urls.size(), 2);
    }
}

TEST(MainWindow, KeysReachTheCurrentCanvasRingOnceAndRepeatsAreSwallowed)
{
    FreshDataHome home;
    MainWindow window;
    QKeyEvent loose(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &loose);  // no canvas: nothing happens
    auto* canvas = new WidgetCanvas(CAppCore::Get());
    window.addCanvasWindow(canvas, QStringLiteral("Untitled"));
    const CKeyStateHistory& ring = canvas->GetController()->GetToolController()->GetKeyHistory();
    EXPECT_TRUE(ring.isNoKeyHeld());

    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &press);
    // 0x41 is the code of the letter A, the same number as Qt::Key_A.
    EXPECT_TRUE(ring.isOnlyKeyHeld(0x41));
    // The last argument marks the event as an auto-repeat.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QString(), true);
    // A true result means the event was consumed. The release below then has to leave the ring
    // empty, so the repeat may not count as a second held key.
    EXPECT_TRUE(QCoreApplication::sendEvent(&window, &repeat));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &release);
    EXPECT_TRUE(ring.isNoKeyHeld());
}

TEST(MainWindow, GradientSetFromGradXmlOrTheBuiltInPresets)
{
    std::vector<CGradient> builtin;
    builtinGradients(builtin);
    ASSERT_FALSE(builtin.empty());
    // No grad.xml, an empty one, one without gradients, one that is no XML: the built-in presets.
    const char* const contents[] = {nullptr, "", "<Root><Gradients/></Root>", "\x01not xml"};
    for (const char* content : contents) {
        // A new home for each content, so no grad.xml is left over from the turn before.
        FreshDataHome home;
        if (content) {
            // No window has run in this home yet, so the folder has to be made before the file can
            // be opened for writing.
            QDir().mkpath(home.DataFolder());
            QFile file(home.DataFolder() + QStringLiteral("grad.xml"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        MainWindow window;
        EXPECT_EQ(window.gradientList().size(), builtin.size()) << (content ? content : "none");
    }
    // A saved set is read as it is.
    FreshDataHome home;
    QDir().mkpath(home.DataFolder());
    std::vector<CGradient> two(builtin.begin(), builtin.begin() + 2);
    // Written with the real saver, so this checks that what SaveGradientSet produces is what the
    // window loads.
    ASSERT_TRUE(SaveGradientSet(home.DataFolder() + QStringLiteral("grad.xml"), two));
    MainWindow window;
    EXPECT_EQ(window.gradientList().size(), 2u);
}

TEST(MainWindow, TabletProximityClearsThePenFlagAndReachesTheCurrentCanvas)
{
    FreshDataHome home;
    MainWindow window;
    QEvent enter(QEvent::TabletEnterProximity);
    QEvent leave(QEvent::TabletLeaveProximity);
    window.pointerPenActive = true;
    window.tabletProximity(&enter);  // no canvas: only the flag
    EXPECT_FALSE(window.pointerPenActive);

    // The canvas gets this host record as an argument, so its debug lines land in `lines`, where
    // the test can read them.
    TMainWindowHost canvasHost;
    QStringList lines;
    canvasHost.addDebugLogLines = [&](const QStringList& more) { lines += more; };
    auto* canvas = new WidgetCanvas(CAppCore::Get(), &canvasHost);
    window.addCanvasWindow(canvas, QStringLiteral("Untitled"));
    window.pointerPenActive = true;
    window.tabletProximity(&enter);
    window.tabletProximity(&leave);
    EXPECT_FALSE(window.pointerPenActive);
    // One line per event in order of arrival; the enter event sent before the canvas existed is
    // not among them.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("QEvent::TabletEnterProximity"),
                                  QStringLiteral("QEvent::TabletLeaveProximity")}));
}

TEST(MainWindow, StartTickWaitsWhileProcessing)
{
    FreshDataHome home;
    MainWindow window;
    beginProcessing();
    window.show();
    // A condition that never holds turns the wait into 800 ms of plain event processing, long
    // enough for the tick to come due while processing blocks it.
    WaitFor([] { return false; }, 800);
    EXPECT_TRUE(QFile::exists(window.abortMarkerPath()));
    endProcessing();
    EXPECT_TRUE(WaitFor([&] { return !QFile::exists(window.abortMarkerPath()); }));
}

}  // namespace

#include "main_window_test.moc"
