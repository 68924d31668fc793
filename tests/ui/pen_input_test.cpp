#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QMdiArea>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include <functional>
#include <string>
#include <vector>

#include "app/pen_input.h"
#include "app/windows_tablet_handler.h"
#include "brush/base/brush_info.h"
#include "brush/base/paint_context.h"
#include "canvas/app_core.h"
#include "canvas/base/app_context.h"
#include "canvas/base/document_holder.h"
#include "canvas/base/main_window_host.h"
#include "canvas/base/tablet_state.h"
#include "canvas/base/tool_state.h"
#include "canvas/base/view_options.h"
#include "canvas/canvas_controller.h"
#include "canvas/tool_controller.h"
#include "document/layer_props.h"
#include "document/undo/undo_manager.h"
#include "tools/base/snap.h"
#include "ui/dialogs/developer/dialog_debug.h"
#include "ui/dialog_tablet_api.h"
#include "ui/main_window.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/widget_central.h"
#include "ui_application.h"
#include "when_modal.h"

// Takes the folders and pages the main window opens, so that nothing is launched.
class PenUrlSink : public QObject {
    Q_OBJECT
public slots:
    void open(const QUrl&) {}
};

namespace {

// A canvas and window that write down what the handler asks of them.
struct RecordingCanvas : CPenInputCanvas {
    std::vector<std::string> calls;
    bool inProximity = false;
    QPointF lastPos;

    void Call(const char* name, double pressure = -1.0)
    {
        std::string text = name;
        if (pressure >= 0.0)
            text += " " + QString::number(pressure).toStdString();
        calls.push_back(text);
    }
    QPointF mapFromScreen(const QPoint& screen) const override { return QPointF(screen - QPoint(100, 50)); }
    void pointerDown(double, double, double p, int, int source) override { Call(source == 1 ? "down" : "?", p); }
    void pointerMove(double, double, double p, int, int source) override { Call(source == 1 ? "move" : "?", p); }
    void pointerUp(double, double, double p, int, int source) override { Call(source == 1 ? "up" : "?", p); }
    void setPointerPos(double x, double y) override { lastPos = QPointF(x, y); }
    void repaintDirty() override {}
    void updateBrushCursor() override {}
    void updateCursor() override { Call("cursor"); }
    bool isPenInProximity() const override { return inProximity; }
    void setPenPressed(bool pressed) override { Call(pressed ? "pressed" : "released"); }
    void clearPenUpdated() override {}
    void keyDown(int key) override { Call(key == 0x20 ? "space down" : "key down"); }
    void keyUp(int key) override { Call(key == 0x20 ? "space up" : "key up"); }
};

struct RecordingWindow : CPenInputWindow {
    RecordingCanvas canvas;
    bool hasCanvas = true;
    bool active = false;
    bool touching = false;
    QStringList log;
    CViewOptions options;
    CPaintContext paint;
    CTabletState tablet;

    CPenInputCanvas* currentCanvas() override { return hasCanvas ? &canvas : nullptr; }
    void setPointerPenActive(bool on) override { active = on; }
    void setPointerPenTouching(bool on) override { touching = on; }
    void addWmLog(const QString& text) override { log << text; }
    const CViewOptions& viewOptions() const override { return options; }
    CPaintContext& paintContext() override { return paint; }
    CTabletState& tabletState() override { return tablet; }
};

TPointerRecord Pen(uint32_t message, uint32_t pressure, bool barrel = false)
{
    TPointerRecord r;
    r.message = message;
    r.type = kPointerTypePen;
    r.id = 0x10007;  // the id is its low 16 bits
    r.screenPos = QPoint(130, 90);
    r.pressure = pressure;
    r.barrel = barrel;
    return r;
}

TPointerRecord Touch(uint32_t message)
{
    TPointerRecord r = Pen(message, 0);
    r.type = kPointerTypeTouch;
    return r;
}

std::string Join(const std::vector<std::string>& calls)
{
    std::string text;
    for (const std::string& call : calls)
        text += (text.empty() ? "" : ", ") + call;
    return text;
}

constexpr uint32_t kUpdate = kPointerMessageUpdate, kDown = kPointerMessageDown, kLeave = kPointerMessageLeave;

}  // namespace

TEST(WindowsTabletHandler, PointerSequencesThroughTheModes)
{
    struct Step {
        TPointerRecord record;
        const char* calls;  // the handler's calls on the canvas, in order
        bool touching;
        bool active;
    };
    struct Case {
        const char* name;
        int mode;
        bool inProximity;
        std::vector<Step> steps;
        int logLines;
    };
    const Case cases[] = {
        {"down at zero pressure, press at the first pressure, lift by pressure, hover, leave",
         0,
         false,
         {
             {Pen(kDown, 0), "", false, true},
             {Pen(kUpdate, 512), "down 0.5, pressed, cursor", true, true},
             {Pen(kUpdate, 1024), "move 1, cursor", true, true},
             {Pen(kUpdate, 1025), "up 0, released, cursor", false, true},  // out of range: no pressure
             {Pen(kUpdate, 0), "move 0, cursor", false, true},
             {Pen(kLeave, 0), "up 0, released, cursor", false, false},
         },
         6},
        {"a down with pressure presses at 0, the update brings the pressure", 2, false,
         {
             {Pen(kDown, 300), "down 0, pressed", true, true},
             {Pen(kUpdate, 256), "move 0.25, cursor", true, true},
             {Pen(kLeave, 256), "up 0, released, cursor", false, false},
             // A leave without contact still sends an up.
             {Pen(kLeave, 0), "up 0, released, cursor", false, false},
         },
         4},
        {"mode 1 ignores every message", 1, false,
         {{Pen(kDown, 300), "", false, false}, {Pen(kUpdate, 512), "", false, false},
          {Pen(kLeave, 0), "", false, false}, {Touch(kDown), "", false, false}},
         0},
        {"a tablet pen in proximity cancels", 0, true,
         {{Pen(kDown, 300), "", false, false}, {Pen(kUpdate, 512), "", false, false}},
         2},
        {"touch: position, cursor and log only (the canvas delivers the touch itself)", 0, false,
         {{Touch(kDown), "", false, false}, {Touch(kUpdate), "cursor", false, false},
          {Touch(kLeave), "cursor", false, false}},
         3},
        {"other messages and types", 0, false,
         {{Pen(kPointerMessageUp, 512), "", false, false},
          {[] { TPointerRecord r = Pen(kUpdate, 512); r.type = kPointerTypeMouse; return r; }(), "cursor", false,
           false},
          {[] { TPointerRecord r = Pen(kDown, 512); r.type = kPointerTypeGeneric; return r; }(), "", false, false}},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingWindow window;
        window.options.SetTabletMode(c.mode);
        window.canvas.inProximity = c.inProximity;
        CWindowsTabletHandler handler;
        handler.setWindow(&window);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            window.canvas.calls.clear();
            handler.handlePointerMessage(c.steps[i].record);
            EXPECT_EQ(Join(window.canvas.calls), c.steps[i].calls);
            EXPECT_EQ(window.touching, c.steps[i].touching);
            EXPECT_EQ(window.active, c.steps[i].active);
        }
        EXPECT_EQ(window.log.size(), c.logLines) << window.log.join(QLatin1Char('\n')).toStdString();
    }
}

TEST(WindowsTabletHandler, FlagsPositionsAndLogLines)
{
    RecordingWindow window;
    CWindowsTabletHandler handler;
    handler.setWindow(&window);
    handler.handlePointerMessage(Pen(kUpdate, 512, true));
    EXPECT_TRUE(window.paint.pointerPenInput);
    EXPECT_TRUE(window.paint.barrelButtonDown);
    EXPECT_EQ(window.canvas.lastPos, QPointF(30, 40));
    handler.handlePointerMessage(Pen(kUpdate, 600, false));
    EXPECT_FALSE(window.paint.barrelButtonDown);
    handler.handlePointerMessage(Pen(kDown, 600));
    handler.handlePointerMessage(Pen(kLeave, 0));
    handler.handlePointerMessage(Touch(kDown));
    handler.handlePointerMessage(Touch(kUpdate));
    handler.handlePointerMessage(Touch(kLeave));
    EXPECT_EQ(window.log, QStringList({
                              "WM_POINTERUPDATE (PT_PEN) -> Id: 7 / XYP: 130, 90, 512",
                              "WM_POINTERUPDATE (PT_PEN) -> Id: 7 / XYP: 130, 90, 600",
                              "WM_POINTERDOWN (PT_PEN) -> Id: 7 / XYP: 130, 90, 600",
                              "WM_POINTERLEAVE (PT_PEN) -> Id: 7 / XYP: 130, 90, 0",
                              "WM_POINTERDOWN (PT_TOUCH) -> Id: 7 / XY: 130, 90",
                              "WM_POINTERUPDATE (PT_TOUCH) -> Id: 7 / XY: 130, 90",
                              "WM_POINTERLEAVE (PT_TOUCH) -> Id: 7",
                          }));
    window.canvas.inProximity = true;
    handler.handlePointerMessage(Pen(kUpdate, 512));
    EXPECT_EQ(window.log.back(), QStringLiteral("WM_POINTER Canceled"));
    // Without a canvas or a window nothing happens.
    window.hasCanvas = false;
    const int lines = window.log.size();
    handler.handlePointerMessage(Pen(kUpdate, 512));
    EXPECT_EQ(window.log.size(), lines);
    handler.setWindow(nullptr);
    handler.handlePointerMessage(Pen(kUpdate, 512));

    const std::pair<uint32_t, double> pressures[] = {{0, 0.0}, {1, 1.0 / 1024}, {512, 0.5}, {1024, 1.0}, {1025, 0.0},
                                                     {0xFFFFFFFFu, 0.0}};
    for (const auto& p : pressures)
        EXPECT_EQ(PointerPenPressure(p.first), p.second) << p.first;
}

TEST(WindowsTabletHandler, NativeMessagesProximityAndAltSpace)
{
    RecordingWindow window;
    CWindowsTabletHandler handler;
    handler.setWindow(&window);
    const QByteArray type(kNativeMessageType);
    window.tablet.EnterProximity();
    TNativeMessage proximity{kNativeTabletProximity, 0, 0x10001};
    EXPECT_FALSE(handler.nativeEventFilter(type, &proximity, nullptr));
    EXPECT_TRUE(window.tablet.IsInProximity());  // entering: low word not 0
    proximity.lParam = 0x10000;
    EXPECT_FALSE(handler.nativeEventFilter(type, &proximity, nullptr));
    EXPECT_FALSE(window.tablet.IsInProximity());

    CAppContext& context = AppContext();
    const bool altBefore = context.altHeld;
    TNativeMessage space{kNativeSysKeyDown, kNativeKeySpace, 0};
    context.altHeld = false;
    EXPECT_FALSE(handler.nativeEventFilter(type, &space, nullptr));
    context.altHeld = true;
    EXPECT_TRUE(handler.nativeEventFilter(type, &space, nullptr));
    space.message = kNativeSysKeyUp;
    EXPECT_TRUE(handler.nativeEventFilter(type, &space, nullptr));
    EXPECT_EQ(Join(window.canvas.calls), "space down, cursor, space up, cursor");
    // Consumed without a canvas, and nothing else happens.
    window.hasCanvas = false;
    window.canvas.calls.clear();
    EXPECT_TRUE(handler.nativeEventFilter(type, &space, nullptr));
    EXPECT_TRUE(window.canvas.calls.empty());
    // Other event types and keys pass on.
    EXPECT_FALSE(handler.nativeEventFilter(QByteArray("xcb_generic_event_t"), &space, nullptr));
    space.wParam = 0x41;
    EXPECT_FALSE(handler.nativeEventFilter(type, &space, nullptr));
    context.altHeld = altBefore;
}

namespace {

// A fresh per-user data folder for a main window.
struct PenDataHome : TestDataHome {
    PenUrlSink urls;
    PenDataHome()
    {
        for (const char* scheme : {"http", "https", "file"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), &urls, "open");
    }
    ~PenDataHome()
    {
        for (const char* scheme : {"http", "https", "file"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }
    QString DataFolder() const { return dir.path() + QStringLiteral("/Inkthistle/Inkthistle/"); }
};


}  // namespace

TEST(PenInputWindow, TouchReachesTheControllerOnceAndIsLogged)
{
    PenDataHome home;
    MainWindow window;
    CAppCore* core = CAppCore::Get();
    CBrushInfo brush;
    brush.SetKindPen();
    brush.SetSimple(4.0, false, false, 0.0);
    brush.curR = 4.0;
    core->GetPaintContext().SetCurrentBrush(&brush);
    core->GetToolState().SetBrush();
    core->GetSnapRuler().kind = CSnapRuler::kOff;
    core->GetViewOptions().SetTabletMode(0);
    core->GetViewOptions().threadedInput = false;
    core->SetSingleTouchPaint(true);
    auto* canvas = new WidgetCanvas(core, &MainWindowHost());
    ASSERT_TRUE(canvas->IsReady());
    canvas->GetController()->ResetCanvas(200, 160, kLayer32bpp, 350);
    window.resize(800, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::setActiveWindow(&window);
    window.addCanvasWindow(canvas, QStringLiteral("touch"));
    QCoreApplication::processEvents();
    ASSERT_EQ(window.currentCanvas(), canvas);
    hookCanvasWindow(canvas);  // a second hook adds no second filter
    window.showDebugLog();
    window.debugLog()->addWmLogBox()->setChecked(true);
    window.debugLog()->addLogBox()->setChecked(false);

    static QTouchDevice* device = QTest::createTouchDevice();
    const QPoint a = canvas->rect().center() - QPoint(30, 0), b = a + QPoint(20, 0), c = a + QPoint(40, 0);
    QTest::touchEvent(&window, device).press(3, a, static_cast<QWidget*>(canvas));
    QTest::touchEvent(&window, device).move(3, b, static_cast<QWidget*>(canvas));
    QTest::touchEvent(&window, device).move(3, c, static_cast<QWidget*>(canvas));
    QTest::touchEvent(&window, device).release(3, c, static_cast<QWidget*>(canvas));

    CCanvasController& controller = *canvas->GetController();
    // One press and one release: no stroke cancelled by a second press, none left open.
    EXPECT_EQ(controller.GetBrushCancelCount(), 0);
    EXPECT_EQ(controller.GetActiveStrokeCount(), 0);
    EXPECT_FALSE(controller.IsStroking());
    EXPECT_EQ(controller.GetHolder()->undo->GetStepCount(), 1);
    const QString log = window.debugLog()->logText();
    EXPECT_EQ(log.count(QStringLiteral("WM_POINTERDOWN (PT_TOUCH) -> Id: ")), 1) << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("WM_POINTERUPDATE (PT_TOUCH) -> Id: ")), 2) << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("WM_POINTERLEAVE (PT_TOUCH) -> Id: ")), 1) << log.toStdString();
    EXPECT_EQ(canvas->pointerPos(), QPointF(c));

    // Mode 1: the handler takes no part; the canvas still delivers the touch.
    core->GetViewOptions().SetTabletMode(1);
    QTest::touchEvent(&window, device).press(4, a + QPoint(0, 20), static_cast<QWidget*>(canvas));
    QTest::touchEvent(&window, device).move(4, c + QPoint(0, 20), static_cast<QWidget*>(canvas));
    QTest::touchEvent(&window, device).release(4, c + QPoint(0, 20), static_cast<QWidget*>(canvas));
    EXPECT_EQ(window.debugLog()->logText(), log);
    EXPECT_EQ(controller.GetHolder()->undo->GetStepCount(), 2);
    core->GetViewOptions().SetTabletMode(0);
    core->SetSingleTouchPaint(false);
    core->GetPaintContext().SetCurrentBrush(nullptr);
}

TEST(PenInputWindow, ChoiceDialogAndItsSetting)
{
    PenDataHome home;
    CViewOptions& options = CAppCore::Get()->GetViewOptions();
    {
        MainWindow window;
        EXPECT_EQ(window.tabletApiChoice, -1);
        options.SetTabletMode(0);
        // OK with no radio checked: still unchosen, mode 1.
        WhenModal<DialogTabletAPI>([](DialogTabletAPI* dialog) {
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Select Pen Pressure API"));
            EXPECT_EQ(dialog->value(), -1);
            EXPECT_EQ(dialog->radio(0)->text(), QStringLiteral("Touch PC + Pen Tablet"));
            // Columns left to right: modes 1, 2, 0.
            EXPECT_LT(dialog->radio(1)->mapTo(dialog, QPoint()).x(), dialog->radio(2)->mapTo(dialog, QPoint()).x());
            EXPECT_LT(dialog->radio(2)->mapTo(dialog, QPoint()).x(), dialog->radio(0)->mapTo(dialog, QPoint()).x());
            dialog->accept();
        });
        window.onFileStylusAPI();
        EXPECT_EQ(window.tabletApiChoice, -1);
        EXPECT_EQ(options.GetTabletMode(), 1);
        // Cancel changes nothing.
        WhenModal<DialogTabletAPI>([](DialogTabletAPI* dialog) {
            dialog->radio(2)->setChecked(true);
            dialog->reject();
        });
        window.onFileStylusAPI();
        EXPECT_EQ(window.tabletApiChoice, -1);
        EXPECT_EQ(options.GetTabletMode(), 1);
        window.close();
    }
    // The unmade choice is stored as -1, whatever the mode.
    const QString config = home.DataFolder() + QStringLiteral("Config.ini");
    EXPECT_EQ(QSettings(config, QSettings::IniFormat).value(QStringLiteral("env/tabletAPI3")).toInt(), -1);
    {
        MainWindow window;
        EXPECT_EQ(window.tabletApiChoice, -1);
        WhenModal<DialogTabletAPI>([](DialogTabletAPI* dialog) {
            EXPECT_EQ(dialog->value(), -1);
            dialog->radio(2)->setChecked(true);
            dialog->accept();
        });
        window.onFileStylusAPI();
        EXPECT_EQ(window.tabletApiChoice, 2);
        EXPECT_EQ(options.GetTabletMode(), 2);
        window.close();
    }
    options.SetTabletMode(0);
    {
        MainWindow window;
        EXPECT_EQ(window.tabletApiChoice, 2);
        EXPECT_EQ(options.GetTabletMode(), 2);
        WhenModal<DialogTabletAPI>([](DialogTabletAPI* dialog) {
            EXPECT_EQ(dialog->value(), 2);
            dialog->reject();
        });
        window.onFileStylusAPI();
    }
    options.SetTabletMode(0);
}

#include "pen_input_test.moc"
