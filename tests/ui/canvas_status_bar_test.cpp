// The status bar of the shown main window while the mouse moves over a canvas: the position follows the
// pointer, the eyedropper shows the values under it, a dragged rectangle or ellipse shows its size, and the
// tool's hint for the current layer is there before any press.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QMouseEvent>
#include <QtTest/QTest>

#include <cmath>
#include <string>

#include "brush/base/brush_kind.h"
#include "canvas/status_text.h"
#include "i18n/status_texts.h"
#include "ui/tool_bars.h"
#include "render/compositor.h"
#include "in_use_window.h"

namespace {

struct StatusWindow : InUseWindow {
    // The merged canvas that the eyedropper reads, composed as main sets it up.
    StatusWindow() { InstallCompositor(); }
    // A white 200 x 150 picture with a block of 0xFF336699 from (90, 60) to (110, 80).
    void AddPaintedCanvas()
    {
        koru::CImage32 image = InUseWhite();
        for (int y = 60; y < 80; ++y)
            for (int x = 90; x < 110; ++x)
                image.SetPixel(x, y, 0xFF336699u);
        canvas = new WidgetCanvas(CAppCore::Get());
        window->addCanvasWindow(canvas, QStringLiteral("Canvas"));
        canvas->setDocumentImage32(image);
        Settle();
    }
    // The mouse at the canvas point, with the left button held or not; the canvas point it lands on.
    TPointD Send(QEvent::Type type, const TPointD& at, Qt::MouseButtons buttons,
                 Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPoint p = Window(at);
        SendMouse(type, QPointF(p), buttons, modifiers);
        return View().WindowToCanvas(TPointD(p.x(), p.y()));
    }
    TPointD Hover(const TPointD& at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        return Send(QEvent::MouseMove, at, Qt::NoButton, modifiers);
    }
    bool StatusShows(const QString& text) const
    {
        return WaitForEvents([&] { return Status().contains(text); }, 2000);
    }
};

QString Pair(int x, int y) { return QStringLiteral("( %1, %2 )").arg(x).arg(y); }
// A canvas point on the whole pixel the pointer tool snaps it to.
int Snapped(double v) { return int(std::floor(v + 0.5)); }

}  // namespace

// Hovering with the brush: the position is the pixel under the pointer at every move, with the brush's hint.
TEST(CanvasStatusBar, HoverPositionFollowsThePointer)
{
    StatusWindow w;
    w.AddPictureCanvas();
    for (const TPointD& at : {TPointD(30.5, 40.5), TPointD(120.5, 90.5), TPointD(5.5, 140.5)}) {
        const TPointD p = w.Hover(at);
        const QString position = Pair(int(std::floor(p.x)), int(std::floor(p.y)));
        EXPECT_TRUE(w.StatusShows(position)) << position.toStdString() << " in " << w.Status().toStdString();
    }
    EXPECT_TRUE(w.StatusShows(trStatus(13))) << w.Status().toStdString();
}

// The eyedropper tool, and Alt or Alt+Shift held over the brush, show the colour under the pointer, the
// layer's value there and the eyedropper's hint; away from the block the values follow.
TEST(CanvasStatusBar, EyedropperShowsTheValuesUnderThePointer)
{
    struct Case {
        const char* name;
        bool spoitTool;
        Qt::KeyboardModifiers keys;
    };
    const Case cases[] = {
        {"eyedropper tool", true, Qt::NoModifier},
        {"Alt", false, Qt::AltModifier},
        {"Alt+Shift", false, Qt::AltModifier | Qt::ShiftModifier},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StatusWindow w;
        w.AddPaintedCanvas();
        if (c.spoitTool)
            w.window->setSpoitTool();
        w.Hover(TPointD(20.5, 20.5));
        if (c.keys & Qt::AltModifier)
            QTest::keyPress(w.canvas, Qt::Key_Alt, Qt::AltModifier);
        if (c.keys & Qt::ShiftModifier)
            QTest::keyPress(w.canvas, Qt::Key_Shift, c.keys);
        SettleEvents(50);
        w.Hover(TPointD(100.25, 70.25), c.keys);
        const QString layer = QStringLiteral("   ") + w.Doc()->GetCurrentLayer()->GetNameRef();
        EXPECT_TRUE(w.StatusShows(QStringLiteral("RGB [ 51, 102, 153 ]") + layer +
                                  QStringLiteral(" RGB/A [ 51, 102, 153 / 255 ]  ") + trStatus(35)))
            << w.Status().toStdString();
        EXPECT_TRUE(w.Status().contains(QStringLiteral("( 100, "))) << w.Status().toStdString();
        w.Hover(TPointD(30.25, 70.25), c.keys);
        EXPECT_TRUE(w.StatusShows(QStringLiteral("RGB [ 255, 255, 255 ]") + layer +
                                  QStringLiteral(" RGB/A [ 255, 255, 255 / 255 ]")))
            << w.Status().toStdString();
        EXPECT_TRUE(w.Status().contains(QStringLiteral("( 30, "))) << w.Status().toStdString();
        if (c.keys & Qt::ShiftModifier)
            QTest::keyRelease(w.canvas, Qt::Key_Shift, Qt::AltModifier);
        if (c.keys & Qt::AltModifier)
            QTest::keyRelease(w.canvas, Qt::Key_Alt, Qt::NoModifier);
        SettleEvents(50);
    }
}

// A rectangle or ellipse dragged with the selection or fill tool shows the corners, the size in pixels and
// in centimetres while the button is held.
TEST(CanvasStatusBar, DraggedShapeShowsItsSize)
{
    struct Case {
        const char* name;
        bool select;
        int shape;  // 0 rectangle, 1 ellipse
    };
    const Case cases[] = {
        {"selection rectangle", true, 0},
        {"selection ellipse", true, 1},
        {"fill ellipse", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StatusWindow w;
        w.AddPictureCanvas();
        TToolBars& bars = w.window->toolBars();
        (c.select ? bars.selectShapeCombo : bars.fillShapeCombo)->setCurrentIndex(c.shape);
        if (c.select)
            w.window->setSelectTool();
        else
            w.window->setFillTool();
        ASSERT_EQ(c.select ? CAppCore::Get()->GetToolState().selectSubKind : CAppCore::Get()->GetToolState().fillSubKind,
                  c.shape);
        w.Hover(TPointD(40.25, 30.25));
        const TPointD from = w.Send(QEvent::MouseButtonPress, TPointD(40.25, 30.25), Qt::LeftButton);
        TPointD to;
        for (int i = 1; i <= 10; ++i)
            to = w.Send(QEvent::MouseMove, TPointD(40.25 + 10 * i, 30.25 + 6 * i), Qt::LeftButton);
        const int x0 = Snapped(from.x), y0 = Snapped(from.y), x1 = Snapped(to.x), y1 = Snapped(to.y);
        const QString size = QStringLiteral(" ") + Pair(x0, y0) + QStringLiteral(" - ") + Pair(x1, y1) +
                             QStringLiteral(" = ") + Pair(std::abs(x1 - x0), std::abs(y1 - y0)) +
                             QStringLiteral(" px = ( ");
        EXPECT_TRUE(w.StatusShows(size)) << size.toStdString() << " in " << w.Status().toStdString();
        EXPECT_TRUE(w.Status().endsWith(QStringLiteral(" ) cm "))) << w.Status().toStdString();
        w.Send(QEvent::MouseButtonRelease, TPointD(140, 90), Qt::NoButton);
        WaitForEvents([&w] { return !w.canvas->GetInputThread().IsBusy(); }, 3000);
    }
}

// Before any press, hovering shows the brush's hint for the current layer and brush: the refusal of a
// brush kind that a 1-bit layer does not take, the hint on a text layer, the edge pen's two hints.
TEST(CanvasStatusBar, HoverShowsTheHintOfTheCurrentLayer)
{
    struct Case {
        const char* name;
        int layer;  // added over the picture, or -1
        int brushKind;
        double alpha;
        int text;  // the expected hint, or -1 for the builder's
    };
    const Case cases[] = {
        {"1-bit layer, watercolour brush", CToolController::kAdd1bpp, kBrushWatercolour, 1.0, 17},
        {"text layer", CToolController::kAddText, -1, 1.0, -1},
        {"opaque edge pen", -1, kBrushEdge, 1.0, 18},
        {"edge pen below full opacity", -1, kBrushEdge, 0.5, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StatusWindow w;
        w.AddPictureCanvas();
        CPaintContext& paint = CAppCore::Get()->GetPaintContext();
        CBrushInfo* brush = paint.strokeList.brush;
        ASSERT_NE(brush, nullptr);
        const int savedKind = brush->kind;
        const double savedAlpha = brush->alpha;
        if (c.brushKind >= 0)
            brush->kind = c.brushKind;
        brush->alpha = c.alpha;
        if (c.layer >= 0)
            w.Tools()->AddLayer(c.layer);
        SettleEvents(100);
        w.Hover(TPointD(50.5, 50.5));
        const QString hint = c.text >= 0 ? trStatus(c.text) : HintText(w.Tools()->MakeStatusInputs());
        ASSERT_FALSE(hint.isEmpty());
        EXPECT_TRUE(w.StatusShows(hint)) << hint.toStdString() << " in " << w.Status().toStdString();
        brush->kind = savedKind;
        brush->alpha = savedAlpha;
    }
}

// While the gradation line is dragged the position text is empty: only the tool's hint stays.
TEST(CanvasStatusBar, GradientDragShowsNoPosition)
{
    StatusWindow w;
    w.AddPictureCanvas();
    w.window->setGradTool();
    w.Hover(TPointD(40.25, 30.25));
    ASSERT_TRUE(w.StatusShows(Pair(40, 30))) << w.Status().toStdString();
    w.Send(QEvent::MouseButtonPress, TPointD(40.25, 30.25), Qt::LeftButton);
    for (int i = 1; i <= 10; ++i)
        w.Send(QEvent::MouseMove, TPointD(40.25 + 10 * i, 30.25 + 6 * i), Qt::LeftButton);
    EXPECT_TRUE(w.StatusShows(trStatus(23))) << w.Status().toStdString();
    EXPECT_TRUE(WaitForEvents([&w] { return !w.Status().contains(QStringLiteral("( ")); }, 2000))
        << w.Status().toStdString();
    w.Send(QEvent::MouseButtonRelease, TPointD(140.25, 90.25), Qt::NoButton);
    WaitForEvents([&w] { return !w.canvas->GetInputThread().IsBusy(); }, 3000);
}

// Space and Ctrl held over the canvas: the zoom hint says which way a drag zooms, by the setting.
TEST(CanvasStatusBar, HeldZoomKeysShowTheZoomHintByTheDragDirection)
{
    CViewOptions& options = CAppCore::Get()->GetViewOptions();
    const int saved = options.zoomDirection;
    for (int direction : {0, 1}) {
        SCOPED_TRACE(direction);
        options.zoomDirection = direction;
        StatusWindow w;
        w.AddPictureCanvas();
        w.Hover(TPointD(50.25, 50.25));
        QTest::keyPress(w.canvas, Qt::Key_Space, Qt::NoModifier);
        QTest::keyPress(w.canvas, Qt::Key_Control, Qt::ControlModifier);
        SettleEvents(50);
        w.Hover(TPointD(60.25, 50.25), Qt::ControlModifier);
        const QString hint = trStatus(24) + trStatus(direction == 0 ? 26 : 27);
        EXPECT_TRUE(w.StatusShows(hint)) << hint.toStdString() << " in " << w.Status().toStdString();
        QTest::keyRelease(w.canvas, Qt::Key_Control, Qt::NoModifier);
        QTest::keyRelease(w.canvas, Qt::Key_Space, Qt::NoModifier);
        SettleEvents(50);
    }
    options.zoomDirection = saved;
}
