/*
 * Checks icon loading and theming, the save dialog's proposed name, saving and restoring the
 * window layout, tool-bar icon sizes and a few small widgets, all against real Qt objects. The
 * icon tests write solid PNG files into a temporary folder and read one pixel back from the
 * action, so the colour tells which file was taken. The layout tests save one DockWindow to an INI
 * file, restore it into another and run the event loop until the second pass is over. The display
 * scale outlives a single test, so it is changed through ScaleScope, which puts it back when its
 * block ends.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QEventLoop>
#include <QImage>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>

#include "core/image/image.h"
#include "core/util/display_scale.h"
#include "ui/file_dialogs.h"
#include "ui/gradient_editor.h"
#include "ui/icon_manager.h"
#include "ui/main_window.h"
#include "ui/small_widgets.h"
#include "ui/widget_grad.h"
#include "ui/window_state_manager.h"
#include "ui_application.h"

namespace {

// A solid 4 x 4 picture of the colour at path (folders made).
void WriteIcon(const QString& path, QRgb colour)
{
    // QImage::save makes no folders, so a path such as icons/+dark/tool.png needs its parents
    // first; mkpath also succeeds when they exist.
    QDir().mkpath(QFileInfo(path).path());
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(colour);
    // A fatal assertion returns from this helper only, and the calling test runs on; it also
    // requires the helper to return void.
    ASSERT_TRUE(image.save(path, "PNG"));
}

// The zero start keeps the result defined should GetPixel write nothing.
uint32_t Px(const koru::CImage32& image, int x, int y)
{
    uint32_t v = 0;
    image.GetPixel(&v, x, y);
    return v;
}

// An icon without a picture gives 0, which no qRgb colour equals, since qRgb sets the alpha to
// 255.
QRgb IconColour(const QAction* action)
{
    const QImage image = action->icon().pixmap(4, 4).toImage();
    return image.isNull() ? 0u : image.pixel(1, 1);
}

// The display scale set for one test.
struct ScaleScope {
    // Member initialisers run before the constructor's body, so this holds the scale from before
    // the change.
    double previous = GetDpiScale();
    explicit ScaleScope(double scale) { SetDpiScale(scale); }
    ~ScaleScope() { SetDpiScale(previous); }
};

// Runs the event loop until the manager has finished its restore (5 s at most, a guard only).
void WaitForRestore(WindowStateManager& manager)
{
    // Once the restore is over its signal has already gone out, and waiting for it would last the
    // full 5 s.
    if (!manager.isSettling())
        return;
    QEventLoop loop;
    // The loop is the receiver here and for the timer below, so both connections end with it and a
    // late signal or timeout reaches nothing.
    QObject::connect(&manager, &WindowStateManager::restoreFinished, &loop, &QEventLoop::quit);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
}

// A window with one dock, the layout the state keys describe.
struct DockWindow {
    QMainWindow window;
    // Made without a parent; addDockWidget hands it to the window, which deletes it.
    QDockWidget* dock = new QDockWidget(QStringLiteral("Layer"));
    DockWindow()
    {
        // QMainWindow matches docks to a saved state by object name, so the saving and the
        // restoring window must use the same one.
        dock->setObjectName(QStringLiteral("DockLayer"));
        window.addDockWidget(Qt::RightDockWidgetArea, dock);
    }
};

}  // namespace

// ---- Icons ----

TEST(IconManager, ThemeSwitchSetsEveryRecordedIconAgain)
{
    UiTestApplication();
    QTemporaryDir dir;
    // The name carries no extension: the manager adds ".png", and for the theme "dark" it looks in
    // a "+dark" folder beside the file.
    const QString name = dir.path() + QStringLiteral("/icons/tool");
    WriteIcon(name + QStringLiteral(".png"), qRgb(255, 0, 0));
    WriteIcon(dir.path() + QStringLiteral("/icons/+dark/tool.png"), qRgb(0, 0, 255));
    UIIconManager manager;
    QAction action(QStringLiteral("Tool"), nullptr);
    manager.registerAction(&action, name);
    EXPECT_EQ(IconColour(&action), qRgb(255, 0, 0));

    manager.updateIcons(QStringLiteral("dark"));
    EXPECT_EQ(IconColour(&action), qRgb(0, 0, 255));
    // A theme without its folder gives the plain icons again.
    manager.updateIcons(QStringLiteral("light"));
    EXPECT_EQ(IconColour(&action), qRgb(255, 0, 0));
    // A second registration replaces the first; a missing file gives an empty icon.
    manager.registerAction(&action, dir.path() + QStringLiteral("/none"));
    // Still 1 after two registrations, as the action is what is counted and not the file name.
    EXPECT_EQ(manager.registeredCount(), 1);
    EXPECT_TRUE(action.icon().pixmap(4, 4).isNull());
}

// Neither action has a parent, so the test decides when each dies. The count falls from 2 to 1 to
// 0, and the theme switch in between must not reach the deleted action. There is no "+dark" folder
// here, so the kept action stays green.
TEST(IconManager, DestroyedActionsAreForgotten)
{
    UiTestApplication();
    QTemporaryDir dir;
    const QString name = dir.path() + QStringLiteral("/a");
    WriteIcon(name + QStringLiteral(".png"), qRgb(0, 255, 0));
    UIIconManager manager;
    auto* kept = new QAction(nullptr);
    auto* gone = new QAction(nullptr);
    manager.registerAction(kept, name);
    manager.registerAction(gone, name);
    delete gone;
    EXPECT_EQ(manager.registeredCount(), 1);
    manager.updateIcons(QStringLiteral("dark"));
    EXPECT_EQ(IconColour(kept), qRgb(0, 255, 0));
    delete kept;
    EXPECT_EQ(manager.registeredCount(), 0);
}

TEST(IconManager, NewIconActionTakesTheDoubleIconOnlyFromScaleTwo)
{
    UiTestApplication();
    QTemporaryDir dir;
    const QString name = dir.path() + QStringLiteral("/b");
    WriteIcon(name + QStringLiteral(".png"), qRgb(255, 0, 0));
    WriteIcon(name + QStringLiteral("_x2.png"), qRgb(0, 0, 255));
    // The "_x2" file needs both a scale of at least 2 and the caller's consent: 1.5 still takes
    // the red plain icon, and so does 2.0 with allowDouble false.
    struct Case {
        double scale;
        bool allowDouble;
        QRgb colour;
    } cases[] = {
        {1.0, true, qRgb(255, 0, 0)},
        {1.5, true, qRgb(255, 0, 0)},
        {2.0, true, qRgb(0, 0, 255)},
        {2.0, false, qRgb(255, 0, 0)},
    };
    for (const Case& c : cases) {
        ScaleScope scale(c.scale);
        // Declared after the scale scope and so destroyed before it, taking the action along in
        // each pass; the count of 0 after the loop depends on that.
        QObject parent;
        QAction* action = newIconAction(name, QStringLiteral("B"), &parent, c.allowDouble);
        EXPECT_EQ(action->text(), QStringLiteral("B"));
        EXPECT_EQ(action->parent(), &parent);
        EXPECT_EQ(IconColour(action), c.colour) << c.scale << " " << c.allowDouble;
        // loadIcon is given no such flag and follows the scale alone, so in the last case it gives
        // blue while the action is red.
        EXPECT_EQ(loadIcon(name).pixmap(4, 4).toImage().pixel(1, 1), c.scale >= 2.0 ? qRgb(0, 0, 255) : qRgb(255, 0, 0));
    }
    // The actions went with their parents.
    EXPECT_EQ(uiIconManager().registeredCount(), 0);
}

// The tint replaces the three colour bytes and leaves the top byte: 0x80FFFFFF becomes 0x80DCDCDC
// when dark is true. Fully transparent pixels get the grey too, so 0x00000000 becomes 0x00808080
// when it is false.
TEST(IconManager, TintKeepsAlpha)
{
    koru::CImage32 image(3, 1);
    image.SetPixel(0, 0, 0xFF102030u);
    image.SetPixel(1, 0, 0x80FFFFFFu);
    image.SetPixel(2, 0, 0x00000000u);
    struct Case {
        bool dark;
        uint32_t grey;
    } cases[] = {{false, 0x808080u}, {true, 0xDCDCDCu}};
    for (const Case& c : cases) {
        // tintIcon changes its argument in place, so each case starts from a fresh copy.
        koru::CImage32 tinted(image);
        tintIcon(tinted, c.dark);
        EXPECT_EQ(Px(tinted, 0, 0), 0xFF000000u | c.grey);
        EXPECT_EQ(Px(tinted, 1, 0), 0x80000000u | c.grey);
        EXPECT_EQ(Px(tinted, 2, 0), c.grey);
    }
}

// ---- File dialogs ----

TEST(FileDialogs, SaveProposalDropsOnlyTheFileNamesExtension)
{
    // Only a dot after the last separator counts, with both slash and backslash as separators, so
    // "a.b" and "data.d" stay whole. One extension goes at most ("picture.tar.gz" keeps ".tar"), a
    // bare final dot goes too, and a name that begins with its only dot, as ".config", is kept.
    struct Case {
        const char* path;
        const char* proposal;
    } cases[] = {
        {"/home/a/picture.kvp", "/home/a/picture"},
        {"/home/a/picture.tar.gz", "/home/a/picture.tar"},
        {"/home/a.b/picture", "/home/a.b/picture"},
        {"C:\\data.d\\picture", "C:\\data.d\\picture"},
        {"C:\\data\\picture.png", "C:\\data\\picture"},
        {"/home/a/.config", "/home/a/.config"},
        {"picture", "picture"},
        {"picture.", "picture"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(saveFileDialogProposal(QString::fromUtf8(c.path)), QString::fromUtf8(c.proposal)) << c.path;
    // A folder proposed alone (the time-lapse dialog starts in the save folder) keeps its dot.
    QTemporaryDir dir;
    // By its text this would lose ".Ab12" like a file name, so the folder has to exist on disk for
    // the proposal to stay whole.
    const QString folder = dir.filePath(QStringLiteral("tmp.Ab12"));
    ASSERT_TRUE(QDir().mkdir(folder));
    EXPECT_EQ(saveFileDialogProposal(folder), folder);
}

// ---- Window state ----

TEST(WindowStateManager, SettlesWithoutAMoveOrResize)
{
    UiTestApplication();
    QTemporaryDir dir;
    QSettings settings(dir.path() + QStringLiteral("/Config.ini"), QSettings::IniFormat);
    {
        // The saved layout differs from the target's in both parts, size and hidden dock, so each
        // can be seen to arrive.
        DockWindow saved;
        saved.window.resize(640, 480);
        saved.dock->hide();
        WindowStateManager(&settings, &saved.window).save();
    }
    EXPECT_TRUE(settings.contains(QStringLiteral("main/geometry2")));
    EXPECT_TRUE(settings.contains(QStringLiteral("main/windowState2")));

    DockWindow target;
    target.window.resize(300, 200);
    auto* manager = new WindowStateManager(&settings, &target.window);
    int finished = 0;
    // A count instead of a flag, so that a repeated signal would show.
    QObject::connect(manager, &WindowStateManager::restoreFinished, [&] { ++finished; });
    manager->restore();
    // First pass: geometry and state.
    EXPECT_EQ(target.window.size(), QSize(640, 480));
    EXPECT_TRUE(target.dock->isHidden());
    EXPECT_TRUE(manager->isSettling());
    EXPECT_EQ(finished, 0);
    // Undoes what the first pass did to the dock; only a second application of the state can hide
    // it again.
    target.dock->show();
    WaitForRestore(*manager);
    // Second pass: the state again, never the geometry; one signal.
    EXPECT_FALSE(manager->isSettling());
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(target.dock->isHidden());
    // Gives a stray second signal the chance to arrive before the count is read again.
    QCoreApplication::processEvents();
    EXPECT_EQ(finished, 1);
}

TEST(WindowStateManager, ResizesPostponeTheSecondPassAndRestoreDoesNotNest)
{
    UiTestApplication();
    QTemporaryDir dir;
    QSettings settings(dir.path() + QStringLiteral("/Config.ini"), QSettings::IniFormat);
    {
        DockWindow saved;
        saved.window.resize(640, 480);
        WindowStateManager(&settings, &saved.window).save();
    }
    DockWindow target;
    auto* manager = new WindowStateManager(&settings, &target.window);
    int finished = 0;
    QObject::connect(manager, &WindowStateManager::restoreFinished, [&] { ++finished; });
    manager->restore();
    // The saved state has the dock visible, so this change must be reverted by the second pass.
    target.dock->hide();
    for (int i = 0; i < 5; ++i) {
        // Each resize restarts the timer; the event loop never ran, so no pass can have come yet.
        target.window.resize(500 + i * 10, 400);
        // Qt holds back the resize event of a window that is not shown, so the test sends it by
        // hand.
        QResizeEvent resize(target.window.size(), QSize());
        QCoreApplication::sendEvent(&target.window, &resize);
        // A call while settling must not begin a new first pass: that would set 640 x 480 again
        // and could add a second signal. The last size from the loop, 500 + 4 * 10 = 540 wide, is
        // checked below.
        manager->restore();
        EXPECT_TRUE(manager->isSettling());
    }
    EXPECT_EQ(finished, 0);
    WaitForRestore(*manager);
    EXPECT_EQ(finished, 1);
    // The second pass restored the dock the user hid meanwhile, and kept the resized geometry.
    EXPECT_FALSE(target.dock->isHidden());
    EXPECT_EQ(target.window.size(), QSize(540, 400));
    // A later resize starts nothing.
    target.window.resize(600, 400);
    QCoreApplication::processEvents();
    EXPECT_EQ(finished, 1);
}

TEST(WindowStateManager, MissingKeysApplyNothingButStillFinish)
{
    UiTestApplication();
    QTemporaryDir dir;
    QSettings settings(dir.path() + QStringLiteral("/Config.ini"), QSettings::IniFormat);
    DockWindow saved;
    saved.window.resize(640, 480);
    // Written directly and not through save(), so that the geometry is present while the state key
    // is missing. One key alone applies nothing, and the target keeps 300 x 200.
    settings.setValue(QStringLiteral("main/geometry2"), saved.window.saveGeometry());
    DockWindow target;
    target.window.resize(300, 200);
    auto* manager = new WindowStateManager(&settings, &target.window);
    int finished = 0;
    QObject::connect(manager, &WindowStateManager::restoreFinished, [&] { ++finished; });
    manager->restore();
    EXPECT_EQ(target.window.size(), QSize(300, 200));
    WaitForRestore(*manager);
    EXPECT_EQ(finished, 1);
    // Hand-edited values apply nothing; a new restore after the last one settles again.
    settings.setValue(QStringLiteral("main/geometry2"), QStringLiteral("not a geometry"));
    // The length is given because the first byte is zero; taken as a C string the array would be
    // empty.
    settings.setValue(QStringLiteral("main/windowState2"), QByteArray("\x00\xff\x00", 3));
    manager->restore();
    EXPECT_TRUE(manager->isSettling());
    EXPECT_EQ(target.window.size(), QSize(300, 200));
    EXPECT_FALSE(target.dock->isHidden());
    WaitForRestore(*manager);
    EXPECT_EQ(finished, 2);
}

TEST(WindowStateManager, TheSavedFrameSizeIsReadFromTheGeometryBytes)
{
    UiTestApplication();
    QWidget normal;
    normal.resize(320, 240);
    QWidget maximized;
    maximized.resize(330, 250);
    maximized.setWindowState(Qt::WindowMaximized);
    // The maximized widget shows that the size read is the frame's own, whatever window state is
    // stored beside it.
    for (QWidget* w : {&normal, &maximized})
        EXPECT_EQ(WindowStateManager::savedFrameSize(w->saveGeometry()), w->frameGeometry().size());
    const QByteArray bytes = normal.saveGeometry();
    // Empty, cut off after 20 bytes, and text that is longer than 20 bytes, so length alone does
    // not make the bytes acceptable. Each gives an invalid size.
    for (const QByteArray& bad : {QByteArray(), bytes.left(20), QByteArray("not a geometry at all, none")})
        EXPECT_FALSE(WindowStateManager::savedFrameSize(bad).isValid()) << bad.toHex().toStdString();
}

// ---- Tool-bar icon sizes ----

TEST(MainWindowIcons, SmallIconsFollowTheRecordedSizes)
{
    UiTestApplication();
    QTemporaryDir home;
    const QByteArray previous = qgetenv("XDG_DATA_HOME");
    // Set before the window is built, since Qt's data paths on Linux follow this variable. The
    // inner block ends the window before the variable is set back.
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    {
        MainWindow window;
        auto* large = window.addToolBar(QStringLiteral("Large"));
        auto* tiny = window.addToolBar(QStringLiteral("Tiny"));
        large->setIconSize(QSize(32, 30));
        tiny->setIconSize(QSize(20, 20));

        // Off: nothing changes.
        window.setSmallIcon(true);
        // Without setAdjustIconSize(true) the request is dropped, and the flag itself stays false.
        EXPECT_FALSE(window.smallIcons());
        EXPECT_EQ(large->iconSize(), QSize(32, 30));

        window.setAdjustIconSize(true);
        window.setSmallIcon(true);
        EXPECT_TRUE(window.smallIcons());
        // The results fit three quarters of the recorded size with a floor of 18: 32 gives 24, 30
        // gives 22.5 and so 23, and 20 gives 15, raised to 18.
        EXPECT_EQ(large->iconSize(), QSize(24, 23));
        EXPECT_EQ(tiny->iconSize(), QSize(18, 18));
        // The same state again changes nothing; a bar made after the first adjustment has no recorded size.
        auto* later = window.addToolBar(QStringLiteral("Later"));
        later->setIconSize(QSize(40, 40));
        window.setSmallIcon(true);
        EXPECT_EQ(later->iconSize(), QSize(40, 40));
        window.setSmallIcon(false);
        EXPECT_EQ(large->iconSize(), QSize(32, 30));
        EXPECT_EQ(tiny->iconSize(), QSize(20, 20));
        // With no recorded size to return to, the bar gets 18 x 18 and not its own 40 x 40.
        EXPECT_EQ(later->iconSize(), QSize(18, 18));

        // The resize handler: below 800 pixels of height is small.
        window.resize(1000, 700);
        window.show();
        QCoreApplication::processEvents();
        // Compared with the height the window really has, as the window system or a minimum size
        // may not grant the 700 asked for.
        EXPECT_EQ(window.smallIcons(), window.height() < 800);
        window.hide();
    }
    qputenv("XDG_DATA_HOME", previous);
}

// ---- Small widgets ----

TEST(SmallWidgets, LabelPressAndSizeHints)
{
    UiTestApplication();
    ClickableLabel label;
    EXPECT_EQ(label.cursor().shape(), Qt::PointingHandCursor);
    int clicks = 0;
    QObject::connect(&label, &ClickableLabel::clicked, [&] { ++clicks; });
    // Only presses are sent, with no release, so the signal comes from the press itself and for
    // either button.
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), button, button, Qt::NoModifier);
        QCoreApplication::sendEvent(&label, &press);
    }
    EXPECT_EQ(clicks, 2);

    for (double scale : {1.0, 1.5}) {
        // Opened before the widgets are built, so they see this pass's scale from construction on.
        ScaleScope scope(scale);
        QSliderAlpha slider;
        EXPECT_EQ(slider.sizeHint(), QSize(ScaleByDpiCeil(100), ScaleByDpiCeil(12)));
        EXPECT_EQ(slider.sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
        WidgetGrad grad;
        EXPECT_EQ(grad.sizeHint(), QSize(ScaleByDpiCeil(120), ScaleByDpiCeil(24)));
        EXPECT_EQ(grad.sizePolicy().verticalPolicy(), QSizePolicy::Maximum);
    }
}

TEST(SmallWidgets, GradientPreviewDrawsTheGearAtTheRightCentre)
{
    UiTestApplication();
    WidgetGrad grad;
    const koru::CImage32& gear = grad.gear();
    ASSERT_GT(gear.Width(), 0);
    koru::CImage32 image(60, 25);
    image.Fill(0xFFFFFFFFu);
    renderGradientPreview(image, gear);
    // The gear touches the right edge and is centred with whole-number halves: 25 / 2 is 12, so a
    // gear 16 high would start at row 4.
    const int left = 60 - gear.Width(), top = 25 / 2 - gear.Height() / 2;
    // One changed pixel is enough, because a gear picture may leave parts of its box untouched;
    // outside the box every pixel must stay white.
    bool changedInside = false;
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 60; ++x) {
            const bool inside = x >= left && y >= top && y < top + gear.Height();
            if (!inside)
                EXPECT_EQ(Px(image, x, y), 0xFFFFFFFFu) << x << "," << y;
            else if (Px(image, x, y) != 0xFFFFFFFFu)
                changedInside = true;
        }
    EXPECT_TRUE(changedInside);

    // Painted through the widget; any press opens the editor.
    grad.resize(60, 25);
    // grab() paints the widget without showing it.
    const QImage shot = grad.grab().toImage();
    EXPECT_EQ(shot.pixel(0, 0), qRgb(255, 255, 255));
    // The editor edits the main window's set: it opens once there is one.
    TestDataHome home;
    MainWindow window;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&grad, &press);
    EXPECT_TRUE(GradientEditor::isShown());
    // Closed while the main window, whose set it edits, still exists.
    hideGradientEditor();
}
