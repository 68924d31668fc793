// The pointer and its keys on the shown main window's canvas, sent as a person's mouse, wheel and keys make
// them: Escape after a move, the wheel and the zoom click beside the canvas, Shift held at a line drag, a
// switch to another window in the middle of a press, and the filter of a transform the move tool commits.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QtTest/QTest>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "brush/base/paint_context.h"
#include "canvas/base/tablet_state.h"
#include "canvas/base/tool_state.h"
#include "canvas/base/view_options.h"
#include "canvas/base/overlay_draw_list.h"
#include "canvas/screen_view.h"
#include "document/layer.h"
#include "objects/base/object_tool.h"
#include "tools/transform_tool.h"
#include "in_use_window.h"

namespace {

constexpr uint32_t kSquareRed = 0xFFFF0000u;
constexpr uint32_t kPageWhite = 0xFFFFFFFFu;

// The window with one canvas: white, a red square at (30, 30) of 40 pixels, shown at zoom 1.
struct PointerWindow : InUseWindow {
    PointerWindow()
    {
        // The docks are closed: on the small screen of the tests they leave the canvas too narrow.
        for (QDockWidget* dock : window->findChildren<QDockWidget*>())
            dock->hide();
        canvas = new WidgetCanvas(CAppCore::Get());
        window->addCanvasWindow(canvas, QStringLiteral("Canvas"));
        koru::CImage32 image = InUseWhite();
        image.FillRect(30, 30, 40, 40, kSquareRed);
        canvas->setDocumentImage32(image);
        Settle();
        WaitForEvents([this] { return canvas->width() > 500; }, 1000);
        View().GetTransform().SetZoom(1.0);
        canvas->layoutCanvas();
        SettleEvents(100);
    }
    void Send(QEvent::Type type, const QPointF& at, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QMouseEvent event(type, at, canvas->mapToGlobal(at.toPoint()),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, modifiers);
        QApplication::sendEvent(canvas, &event);
        QCoreApplication::processEvents();
    }
    // A left-button press at one canvas point and moves to the other, released when asked.
    void Press(const TPointD& from, const TPointD& to, bool release, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const TPointD a = View().CanvasToWindow(from), b = View().CanvasToWindow(to);
        const QPointF start(a.x, a.y), end(b.x, b.y);
        Send(QEvent::MouseMove, start, Qt::NoButton, modifiers);
        Send(QEvent::MouseButtonPress, start, Qt::LeftButton, modifiers);
        for (int i = 1; i <= 12; ++i)
            Send(QEvent::MouseMove, start + (end - start) * (i / 12.0), Qt::LeftButton, modifiers);
        if (release)
            Send(QEvent::MouseButtonRelease, end, Qt::NoButton, modifiers);
        WaitForEvents([this] { return !canvas->GetInputThread().IsBusy(); }, 3000);
        SettleEvents(100);
    }
    CLayer* Layer() const { return Doc()->GetCurrentLayer(); }
    CTransformTool& TransformTool() const { return dynamic_cast<CScreenView&>(View()).GetTransformTool(); }
    // Pixels of the current layer that are neither red, white nor clear: what a smoothing filter leaves.
    int BlendedPixels() const
    {
        int blended = 0;
        for (int y = 0; y < Doc()->GetHeight(); ++y)
            for (int x = 0; x < Doc()->GetWidth(); ++x) {
                const uint32_t v = LayerPixel(Doc()->GetCurrentLayerIndex(), x, y);
                const uint32_t a = v >> 24;
                if ((a != 0 && a != 255) || (a == 255 && v != kSquareRed && v != kPageWhite))
                    ++blended;
            }
        return blended;
    }
};

}  // namespace

// Escape after a move-tool drag drops the pending offset: the layer shows where it was and the next command
// records no move.
TEST(CanvasPointer, EscapeDropsTheMovePendingAfterADrag)
{
    PointerWindow w;
    w.window->setMoveTool();
    ASSERT_FALSE(CAppCore::Get()->GetPaintContext().moveCommitOnRelease);
    w.Press(TPointD(50, 50), TPointD(90, 70), true);
    ASSERT_NEAR(w.Layer()->GetMoveX(), 40.0, 1.0);
    ASSERT_TRUE(w.Tools()->GetPointerTool().IsMovePending());
    const QPoint square = w.Window(TPointD(35, 35));
    ASSERT_NE(w.Shown(square), QColor(Qt::red).rgb());
    const int steps = w.Undo().GetPosition();

    QTest::keyClick(w.canvas, Qt::Key_Escape);
    SettleEvents(100);
    EXPECT_EQ(w.Layer()->GetMoveX(), 0.0);
    EXPECT_EQ(w.Layer()->GetMoveY(), 0.0);
    EXPECT_FALSE(w.Tools()->GetPointerTool().IsMovePending());
    EXPECT_EQ(w.Shown(square), QColor(Qt::red).rgb());
    w.window->endFloating();
    EXPECT_EQ(w.Undo().GetPosition(), steps);
    EXPECT_EQ(w.LayerPixel(0, 35, 35), kSquareRed);
}

// A wheel step and a Space+Ctrl click with the pointer beside the canvas zoom about the nearest border point,
// which ends under the pointer.
TEST(CanvasPointer, ZoomBesideTheCanvasKeepsTheNearestBorderPointUnderThePointer)
{
    for (bool wheel : {true, false}) {
        SCOPED_TRACE(wheel ? "wheel" : "Space+Ctrl click");
        PointerWindow w;
        const TPointD edge = w.View().CanvasToWindow(TPointD(0, 75));
        ASSERT_GT(edge.x, 60.0);
        const QPointF beside(edge.x - 40, edge.y);
        w.Send(QEvent::MouseMove, beside, Qt::NoButton);
        const double zoom = w.View().GetTransform().GetZoom();
        if (wheel) {
            QWheelEvent event(beside, w.canvas->mapToGlobal(beside.toPoint()), QPoint(), QPoint(0, -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(w.canvas, &event);
        } else {
            QTest::keyPress(w.canvas, Qt::Key_Control, Qt::ControlModifier);
            QTest::keyPress(w.canvas, Qt::Key_Space, Qt::ControlModifier);
            w.Send(QEvent::MouseButtonPress, beside, Qt::LeftButton, Qt::ControlModifier);
            w.Send(QEvent::MouseButtonRelease, beside, Qt::NoButton, Qt::ControlModifier);
            QTest::keyRelease(w.canvas, Qt::Key_Space, Qt::ControlModifier);
            QTest::keyRelease(w.canvas, Qt::Key_Control, Qt::NoModifier);
        }
        SettleEvents(100);
        ASSERT_GT(w.View().GetTransform().GetZoom(), zoom);
        const TPointD after = w.View().CanvasToWindow(TPointD(0, 75));
        EXPECT_NEAR(after.x, beside.x(), 1.0);
        EXPECT_NEAR(after.y, beside.y(), 1.0);
    }
}

// With Shift held from the press, the rubber-band line of the line-drag tools is shown snapped onto 45 degrees
// (a drag at 43 degrees), that of the frame division is not; without Shift the gradation's follows the
// pointer.
TEST(CanvasPointer, ShiftAtThePressSnapsTheLinePreview)
{
    struct Case {
        const char* name;
        void (*choose)(MainWindow&);
        Qt::KeyboardModifiers modifiers;
        bool snapped;
    };
    const Case cases[] = {
        {"gradation with Shift", [](MainWindow& m) { m.setGradTool(); }, Qt::ShiftModifier, true},
        {"gradation", [](MainWindow& m) { m.setGradTool(); }, Qt::NoModifier, false},
        {"brush line with Shift",
         [](MainWindow& m) {
             m.setBrushTool();
             // Chosen on the brush bar: the window's timer writes the bar's shape into the paint context.
             m.toolBars().brushShapeCheck->setChecked(true);
             m.toolBars().brushShapeCombo->setCurrentIndex(0);
             m.applyToolOptions();
         },
         Qt::ShiftModifier, true},
        // Frame division snaps unless Shift is held.
        {"frame division with Shift", [](MainWindow& m) { m.setDivTool(); }, Qt::ShiftModifier, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PointerWindow w;
        c.choose(*w.window);
        // Held as a person holds it: the key goes down before the press.
        if (c.modifiers)
            QTest::keyPress(w.canvas, Qt::Key_Shift, Qt::ShiftModifier);
        const TPointD end(130, 30 + 100 * std::tan(43.0 * M_PI / 180.0));
        w.Press(TPointD(30, 30), end, false, c.modifiers);
        // One more move; its outline is painted at once or at the next paint. Under load the list may still
        // hold an earlier move's outline: the move is sent again until the outline reaches the end.
        const TPointD at = w.View().CanvasToWindow(end);
        const TPointD start = w.View().CanvasToWindow(TPointD(30.5, 30.5));
        std::vector<TOverlayLine> lines;
        std::vector<TOverlayLine>::iterator black;
        for (int tries = 0; tries < 60; ++tries) {
            QMouseEvent move(QEvent::MouseMove, QPointF(at.x, at.y),
                             w.canvas->mapToGlobal(QPoint(int(at.x), int(at.y))), Qt::NoButton, Qt::LeftButton,
                             c.modifiers);
            QApplication::sendEvent(w.canvas, &move);
            lines = GetOverlayDrawList().Snapshot().lines;
            if (lines.empty())
                lines = GetOverlayDrawList().GetCommitted().lines;
            // The black line from the press.
            black = std::find_if(lines.begin(), lines.end(), [&start](const TOverlayLine& l) {
                return l.colour == 0xFF000000u && std::abs(l.x1 - start.x) <= 2 && std::abs(l.y1 - start.y) <= 2;
            });
            if (black != lines.end() && std::abs(black->x2 - black->x1) > 90)
                break;
            SettleEvents(50);
        }
        if (black == lines.end()) {
            ADD_FAILURE() << "no outline from the press";
        } else {
            const int dx = std::abs(black->x2 - black->x1), dy = std::abs(black->y2 - black->y1);
            EXPECT_GT(dx, 90);
            if (c.snapped)
                EXPECT_LE(std::abs(dx - dy), 1) << dx << " x " << dy;
            else
                EXPECT_GT(std::abs(dx - dy), 4) << dx << " x " << dy;
        }
        // Released where the outline ends, so the next case starts with no press held.
        const QPointF released = black == lines.end() ? QPointF(at.x, at.y) : QPointF(black->x2, black->y2);
        w.Send(QEvent::MouseButtonRelease, released, Qt::NoButton, c.modifiers);
        if (c.modifiers)
            QTest::keyRelease(w.canvas, Qt::Key_Shift, Qt::NoModifier);
        w.window->toolBars().brushShapeCheck->setChecked(false);
        w.window->applyToolOptions();
        SettleEvents(100);
    }
}

// Another window made active in the middle of a press drops the canvas's held pointer (a stroke it drew
// ends there and is kept); back in the window, the held pointer is dropped again only while the pen is in
// proximity.
TEST(CanvasPointer, ActivationChangesDropTheHeldPointer)
{
    PointerWindow w;
    CCanvasController& controller = *w.canvas->GetController();
    QWidget other;
    other.resize(200, 100);
    const auto activate = [](QWidget* widget) {
        widget->show();
        widget->activateWindow();
        QApplication::setActiveWindow(widget);
        EXPECT_TRUE(QTest::qWaitForWindowActive(widget));
        SettleEvents(100);
    };
    for (bool brush : {false, true}) {
        SCOPED_TRACE(brush ? "brush stroke" : "hand drag");
        activate(w.window.get());
        if (brush)
            w.window->setBrushTool();
        else
            w.window->setHandTool();
        const int steps = w.Undo().GetPosition();
        w.Press(TPointD(120, 100), TPointD(160, 120), false);
        ASSERT_TRUE(controller.IsToolPointerDown());
        ASSERT_EQ(controller.GetTouchCount(), 1);
        ASSERT_EQ(controller.GetActiveStrokeCount(), 1);
        ASSERT_EQ(controller.IsStroking(), brush);
        activate(&other);
        EXPECT_FALSE(controller.IsToolPointerDown());
        EXPECT_EQ(controller.GetTouchCount(), 0);
        EXPECT_EQ(controller.GetActiveStrokeCount(), 0);
        EXPECT_FALSE(controller.IsStroking());
        EXPECT_EQ(w.Undo().GetPosition(), steps + (brush ? 1 : 0));
        if (brush)
            EXPECT_NE(w.LayerPixel(0, 140, 110), kPageWhite);
        // The release that comes after finds nothing held.
        w.Send(QEvent::MouseButtonRelease, QPointF(w.Window(TPointD(160, 120))), Qt::NoButton);
        EXPECT_EQ(w.Undo().GetPosition(), steps + (brush ? 1 : 0));
    }

    w.window->setHandTool();
    CTabletState& tablet = CAppCore::Get()->GetTabletState();
    for (bool proximity : {false, true}) {
        SCOPED_TRACE(proximity ? "pen in proximity" : "no pen");
        activate(&other);
        w.Press(TPointD(50, 50), TPointD(90, 70), false);
        ASSERT_EQ(controller.GetTouchCount(), 1);
        tablet.SetInProximity(proximity);
        activate(w.window.get());
        EXPECT_EQ(controller.GetTouchCount(), proximity ? 0 : 1);
        EXPECT_EQ(controller.IsToolPointerDown(), !proximity);
        tablet.SetInProximity(false);
        w.Send(QEvent::MouseButtonRelease, QPointF(w.Window(TPointD(90, 70))), Qt::NoButton);
        EXPECT_EQ(controller.GetTouchCount(), 0);
    }
}

// A transform the move tool starts (a drag on the selection) is committed with the free transform bar's filter, by the pointer tool's move commit and when the next command
// ends it: nearest neighbour leaves no blended pixel, bilinear does.
TEST(CanvasPointer, AMoveStartedTransformCommitsWithTheBarsFilter)
{
    for (bool byCommand : {false, true})
        for (int filter : {0, 1}) {
            SCOPED_TRACE(std::string(byCommand ? "ended by a command" : "the move commit") + ", filter " +
                         std::to_string(filter));
            PointerWindow w;
            auto* bar = w.window->findChild<QWidget*>(QStringLiteral("TransformBar"));
            ASSERT_NE(bar, nullptr);
            QComboBox* filters = nullptr;
            for (QComboBox* box : bar->findChildren<QComboBox*>())
                if (box->count() == 3)
                    filters = box;
            ASSERT_NE(filters, nullptr);
            filters->setCurrentIndex(filter);
            emit filters->activated(filter);
            w.Tools()->SelectRect(20, 20, 60, 60, 60, 60, 0);
            w.window->setMoveTool();
            ASSERT_EQ(w.BlendedPixels(), 0);
            w.Press(TPointD(50, 50), TPointD(60, 60), true);
            CTransformTool& transform = w.TransformTool();
            ASSERT_TRUE(transform.IsActive() && transform.IsMoveStarted());
            // A moved box lands on whole pixels, where every filter gives the same pixels: turned, it shows
            // which one drew it.
            transform.SetAngle(0.3);
            if (byCommand)
                w.window->endFloating();
            else
                w.Tools()->GetPointerTool().CommitMove();
            EXPECT_FALSE(transform.IsActive());
            if (filter == 0)
                EXPECT_EQ(w.BlendedPixels(), 0);
            else
                EXPECT_GT(w.BlendedPixels(), 0);
        }
}
