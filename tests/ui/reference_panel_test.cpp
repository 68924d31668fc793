#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QSettings>
#include <QUrl>

#include <cmath>
#include <memory>

#include "app/qt_clipboard.h"
#include "brush/base/paint_context.h"
#include "canvas/app_core.h"
#include "canvas/base/app_context.h"
#include "canvas/base/canvas_view.h"
#include "canvas/base/ini_guard.h"
#include "canvas/base/tool_state.h"
#include "canvas/base/view_options.h"
#include "canvas/canvas_controller.h"
#include "core/image/image.h"
#include "core/util/system_clipboard.h"
#include "document/document.h"
#include "fileio/packed_document.h"
#include "render/compositor.h"
#include "ui/main_window.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/panels/reference_settings.h"
#include "ui/panels/widget_reference.h"
#include "settings_child.h"
#include "ui_application.h"
#include "when_modal.h"

namespace {

// A main window with one canvas, a fresh data folder, and the reference panel shown at 200 x 150.
struct ReferenceWindow : TestDataHome {
    std::unique_ptr<MainWindow> window;
    WidgetCanvas* canvas = nullptr;
    QString savedFolder = AppContext().dataFolder();
    bool savedSync = AppContext().referenceSync;

    ReferenceWindow()
    {
        InstallCompositor();
        QDir().mkpath(DataFolder());
        AppContext().SetDataFolder(DataFolder());
        window = std::make_unique<MainWindow>();
        canvas = new WidgetCanvas(CAppCore::Get());
        window->addCanvasWindow(canvas, QStringLiteral("Untitled"));
        canvas->GetController()->ResetCanvas(64, 64, kLayer32bpp, 350);
    }
    ~ReferenceWindow()
    {
        window.reset();
        AppContext().SetDataFolder(savedFolder);
        AppContext().referenceSync = savedSync;
    }
    QString Path(const char* name) const { return dir.path() + QLatin1Char('/') + QLatin1String(name); }
    // A w x h picture: red on the left half, half-transparent blue on the right half.
    QString WritePicture(const char* name, int w, int h) const
    {
        QImage picture(w, h, QImage::Format_ARGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                picture.setPixel(x, y, x < w / 2 ? 0xFFFF0000u : 0x800000FFu);
        const QString path = Path(name);
        EXPECT_TRUE(picture.save(path, "PNG"));
        return path;
    }
};

// A standalone panel in the window's data folder, shown so that its first show reads the settings.
struct ShownPanel {
    WidgetReference panel;
    ShownPanel()
    {
        panel.resize(200, 170);
        panel.show();
        QApplication::processEvents();
    }
    WidgetReferenceMain* Main() { return panel.referenceMain(); }
    WidgetReferencePanel* Bar() { return panel.referencePanel(); }
    CCanvasController* Controller() { return Main()->state().Controller(); }
    CDocument* Doc() { return Controller()->GetDocument(); }
    CCanvasView* View() { return Controller()->GetView(); }
    void Mouse(QEvent::Type type, Qt::MouseButton button, QPointF at)
    {
        QMouseEvent event(type, at, button, type == QEvent::MouseButtonRelease ? Qt::NoButton : button,
                          Qt::NoModifier);
        QApplication::sendEvent(Main(), &event);
    }
    QPointF WindowOf(double cx, double cy)
    {
        double x = 0, y = 0;
        View()->CanvasToWindow(cx, cy, x, y);
        return QPointF(x, y);
    }
};

QString SettingsPath() { return WidgetReferenceMain::settingsPath(); }

}  // namespace

// The load table: a picture and a native document show, a damaged file and an unknown kind warn and remove the
// reference, a missing file changes nothing.
TEST(ReferencePanel, LoadTable)
{
    ReferenceWindow w;
    const QString picture = w.WritePicture("picture.png", 40, 30);
    CDocument* source = w.canvas->GetController()->GetDocument();
    source->InitSingleLayer(72, 50, kLayer32bpp);
    const QString native = w.Path("page.kvp");
    ASSERT_TRUE(SaveDocumentToTarget(*source, native, false));
    const QString damaged = w.Path("damaged.png");
    WriteBytes(damaged, QByteArray("\x89PNG\r\n\x1a\n not really", 20));
    const QString text = w.Path("notes.txt");
    WriteBytes(text, QByteArray("hello"));

    struct Case {
        QString path;
        bool warns;
        int width, height;  // the document shown
        bool shown;
    } cases[] = {
        {picture, false, 40, 30, true},
        {native, false, 72, 50, true},
        {damaged, true, 100, 100, false},
        {text, true, 100, 100, false},
        {w.Path("missing.png"), false, 100, 100, false},
    };
    for (const Case& c : cases) {
        ShownPanel p;
        bool warned = false;
        WhenModal<QMessageBox>(
            [](QMessageBox* box) {
                EXPECT_EQ(box->text(), QStringLiteral("Open failed"));
                box->accept();
            },
            TModalNeed::kOptional, &warned);
        p.Main()->openReference(c.path);
        QApplication::processEvents();
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(warned, c.warns);
        EXPECT_EQ(p.Doc()->GetWidth(), c.width);
        EXPECT_EQ(p.Doc()->GetHeight(), c.height);
        EXPECT_EQ(p.Main()->state().IsShown(), c.shown);
        EXPECT_EQ(p.Bar()->action(WidgetReferencePanel::kActionZoomIn)->isEnabled(), c.shown);
        EXPECT_TRUE(p.Bar()->action(WidgetReferencePanel::kActionAdd)->isEnabled());
        EXPECT_EQ(QFile::exists(SettingsPath()), c.shown);
        if (c.shown) {
            TReferenceSlots stored;
            ASSERT_TRUE(readReferenceSettings(SettingsPath(), stored));
            EXPECT_EQ(stored[0], c.path);
        }
        // The document on the panel's own core, never the canvas's.
        EXPECT_NE(p.Main()->state().Core(), CAppCore::Get());
        EXPECT_EQ(source->GetWidth(), 72);
        p.Bar()->onRemove();
        EXPECT_FALSE(QFile::exists(SettingsPath()));
    }
}

// The path survives a restart and is read at the first show; the other slots are carried; a missing file
// leaves the slot and deletes the settings file until the next open or remove.
TEST(ReferencePanel, SettingsAcrossRestart)
{
    ReferenceWindow w;
    const QString picture = w.WritePicture("picture.png", 40, 30);
    {
        ShownPanel p;
        p.Main()->openReference(picture);
        p.Main()->state().paths[4] = QStringLiteral("/elsewhere/five.png");
        p.Main()->saveSettings();
    }
    {
        QSettings raw(SettingsPath(), QSettings::IniFormat);
        EXPECT_EQ(raw.value(QStringLiteral("path")).toString(), picture);
        EXPECT_EQ(raw.value(QStringLiteral("path5")).toString(), QStringLiteral("/elsewhere/five.png"));
        EXPECT_FALSE(raw.contains(QStringLiteral("path2")));
    }
    {
        WidgetReference hidden;
        EXPECT_FALSE(hidden.referenceMain()->state().IsShown());  // not read before the first show
        ShownPanel p;
        EXPECT_EQ(p.Main()->state().paths[0], picture);
        EXPECT_EQ(p.Main()->state().paths[4], QStringLiteral("/elsewhere/five.png"));
        EXPECT_EQ(p.Doc()->GetWidth(), 40);
        EXPECT_TRUE(QFile::exists(SettingsPath()));
        // Fitted while the docks settle: a resize within the first seconds fits again.
        p.panel.resize(400, 330);
        QApplication::processEvents();
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        p.View()->CanvasToWindow(0, 0, x0, y0);
        p.View()->CanvasToWindow(40, 30, x1, y1);
        EXPECT_GT(x1 - x0, 300);
    }
    QFile::remove(picture);
    {
        ShownPanel p;
        EXPECT_EQ(p.Main()->state().paths[0], picture);
        EXPECT_EQ(p.Doc()->GetWidth(), 100);
        EXPECT_FALSE(QFile::exists(SettingsPath()));
    }
}

// A value whose decoding overflows Qt's reader: reading sets the file aside unread, and a write over one
// keeps it aside too, whether it writes paths or would remove the file.
TEST(ReferenceSettings, ARefusedFileIsSetAsideAndReplaced)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Reference.ini"));
    const QByteArray refused = "path=/a.png\n" + NestedVariantLine("path2");
    ExpectInChildProcess([&]() -> std::string {
        struct Case {
            const char* name;
            bool readFirst;
            const char* written;  // slot 0; empty: every slot empty
        } cases[] = {{"read, then written", true, "/b.png"}, {"written over", false, "/c.png"}, {"emptied", false, ""}};
        for (const Case& c : cases) {
            const std::string name = c.name;
            WriteBytes(path, refused);
            QFile::remove(RefusedIniFilePath(path));
            if (c.readFirst) {
                TReferenceSlots paths;
                paths[1] = QStringLiteral("/kept.png");
                if (readReferenceSettings(path, paths) || !paths[0].isEmpty() || paths[1] != QStringLiteral("/kept.png"))
                    return name + ": the refused file was read";
                if (QFile::exists(path))
                    return name + ": the refused file stayed in place";
            }
            TReferenceSlots written;
            written[0] = QString::fromLatin1(c.written);
            writeReferenceSettings(path, written);
            if (ReadBytes(RefusedIniFilePath(path)) != refused)
                return name + ": the refused file was not kept aside";
            TReferenceSlots back;
            const bool present = readReferenceSettings(path, back);
            if (present != !written[0].isEmpty() || back != written)
                return name + ": the written file does not read back";
        }
        return {};
    });
}

// The eyedropper takes the picture's pixel blended on white into the main foreground colour; a click outside
// the picture changes nothing; a right drag scrolls and picks nothing.
TEST(ReferencePanel, EyedropperAndRightDrag)
{
    ReferenceWindow w;
    ShownPanel p;
    p.Main()->openReference(w.WritePicture("picture.png", 40, 30));
    CPaintContext& paint = CAppCore::Get()->GetPaintContext();
    const uint32_t before = paint.ForeColor();
    p.Bar()->action(WidgetReferencePanel::kActionEyedropper)->setChecked(true);
    const QPointF blue = p.WindowOf(30.5, 15.5);
    p.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, blue);
    p.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, blue);
    const uint32_t picked = paint.ForeColor();
    EXPECT_EQ(picked >> 24, 0xFFu);
    EXPECT_NEAR(int((picked >> 16) & 0xFF), 127, 1);
    EXPECT_NEAR(int((picked >> 8) & 0xFF), 127, 1);
    EXPECT_EQ(picked & 0xFF, 0xFFu);
    EXPECT_NE(picked, before);

    paint.SetForeColor(0xFF00FF00u);
    const QPointF outside = p.WindowOf(-5, -5);
    p.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, outside);
    p.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, outside);
    EXPECT_EQ(paint.ForeColor(), 0xFF00FF00u);

    const QPointF start = p.WindowOf(10, 10);
    p.Mouse(QEvent::MouseButtonPress, Qt::RightButton, start);
    EXPECT_TRUE(p.Main()->rightDrag());
    p.Mouse(QEvent::MouseMove, Qt::RightButton, start + QPointF(25, 10));
    p.Mouse(QEvent::MouseButtonRelease, Qt::RightButton, start + QPointF(25, 10));
    EXPECT_FALSE(p.Main()->rightDrag());
    EXPECT_EQ(paint.ForeColor(), 0xFF00FF00u);
    const QPointF moved = p.WindowOf(10, 10);
    EXPECT_NEAR(moved.x() - start.x(), 25, 1.0);
    EXPECT_NEAR(moved.y() - start.y(), 10, 1.0);
    paint.SetForeColor(before);
}

// Rotation steps, the clear action's state, and the mirror that follows a mirrored canvas.
TEST(ReferencePanel, RotationAndMirrorSync)
{
    ReferenceWindow w;
    ShownPanel p;
    p.Main()->openReference(w.WritePicture("picture.png", 40, 30));
    EXPECT_FALSE(p.Bar()->action(WidgetReferencePanel::kActionNorot)->isEnabled());
    for (int i = 0; i < 3; ++i)
        p.Bar()->onLeft();
    p.Bar()->onRight();
    EXPECT_NEAR(p.View()->GetTransform().GetAngle(), 30 * M_PI / 180, 1e-9);
    EXPECT_TRUE(p.Bar()->action(WidgetReferencePanel::kActionNorot)->isEnabled());
    p.Bar()->onNorot();
    EXPECT_EQ(p.View()->GetTransform().GetAngle(), 0.0);
    EXPECT_FALSE(p.Bar()->action(WidgetReferencePanel::kActionNorot)->isEnabled());

    struct Case {
        bool sync, canvasMirrored, flip, shown;
    } cases[] = {
        {true, false, false, false}, {true, true, false, true}, {true, true, true, false},
        {false, true, false, false}, {false, false, true, true},
    };
    CViewTransform& canvasView = w.canvas->GetController()->GetView()->GetTransform();
    for (const Case& c : cases) {
        AppContext().referenceSync = c.sync;
        canvasView.SetMirror(c.canvasMirrored);
        p.Bar()->action(WidgetReferencePanel::kActionFlip)->setChecked(c.flip);
        p.Main()->repaint();
        EXPECT_EQ(p.View()->GetTransform().IsMirroredX(), c.shown)
            << c.sync << c.canvasMirrored << c.flip;
    }
    canvasView.SetMirror(false);
}

// Dropped files open in order, so the last one stays; a web link does nothing.
TEST(ReferencePanel, Drops)
{
    ReferenceWindow w;
    ShownPanel p;
    const QString first = w.WritePicture("first.png", 20, 10);
    const QString second = w.WritePicture("second.png", 30, 12);
    auto drop = [&](const QList<QUrl>& urls) { p.Main()->openDroppedUrls(urls); };
    drop({QUrl(QStringLiteral("https://example.com/picture.png"))});
    EXPECT_FALSE(p.Main()->state().IsShown());
    drop({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)});
    EXPECT_EQ(p.Main()->state().paths[0], second);
    EXPECT_EQ(p.Doc()->GetWidth(), 30);
}

// The clipboard's picture is saved beside the settings and shown; without one the import is disabled.
TEST(ReferencePanel, ClipboardImport)
{
    ReferenceWindow w;
    CQtClipboard clipboard;
    SetSystemClipboard(&clipboard);
    ShownPanel p;
    QApplication::clipboard()->clear();
    EXPECT_FALSE(isClipboardImage());
    p.Bar()->onPopClipboard();
    EXPECT_FALSE(p.Main()->state().IsShown());
    EXPECT_FALSE(QFile::exists(WidgetReferenceMain::clipboardPath()));
    QImage picture(24, 16, QImage::Format_ARGB32);
    picture.fill(0xFF336699u);
    QApplication::clipboard()->setImage(picture);
    if (isClipboardImage()) {
        p.Bar()->onPopClipboard();
        EXPECT_EQ(p.Main()->state().paths[0], WidgetReferenceMain::clipboardPath());
        EXPECT_EQ(p.Doc()->GetWidth(), 24);
        EXPECT_EQ(QImage(WidgetReferenceMain::clipboardPath()).pixel(3, 3), 0xFF336699u);
    }
    QApplication::clipboard()->clear();
    SetSystemClipboard(nullptr);
}

// The private core has its own view options and tool state: the hand tool, no grids, and the main ones untouched.
TEST(ReferencePanel, PrivateCoreKeptApart)
{
    ReferenceWindow w;
    ShownPanel p;
    CAppCore* own = p.Main()->state().Core();
    ASSERT_NE(own, CAppCore::Get());
    EXPECT_TRUE(own->GetToolState().IsHandTool());
    EXPECT_FALSE(own->GetViewOptions().grid.visible);
    EXPECT_FALSE(own->GetViewOptions().grid.pixelGrid);
    EXPECT_NE(p.Doc(), w.canvas->GetController()->GetDocument());
    const bool mainGrid = CAppCore::Get()->GetViewOptions().grid.visible;
    own->GetViewOptions().grid.visible = !own->GetViewOptions().grid.visible;
    EXPECT_EQ(CAppCore::Get()->GetViewOptions().grid.visible, mainGrid);
}
