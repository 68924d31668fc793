// The canvas cursor of the shown main window as a person meets it: the pointer moved over the canvas (and
// the keys held) with each tool and layer state, and the cursor the canvas widget then shows.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCursor>
#include <QMouseEvent>
#include <QtTest/QTest>

#include <functional>

#include "canvas/base/view_options.h"
#include "canvas/cursor_id.h"
#include "document/layer.h"
#include "objects/base/text_object.h"
#include "tools/base/snap.h"
#include "tools/transform_tool.h"
#include "ui/canvas/canvas_cursor.h"
#include "in_use_window.h"

namespace {

// A main window with a picture canvas, driven by synthetic mouse events. The view options belong
// to the application core and outlive the window, so the one option that a test changes is saved
// on construction and put back on destruction.
struct CursorWindow : InUseWindow {
    CViewOptions& options = CAppCore::Get()->GetViewOptions();
    // Declared after the reference it reads from, as members are initialised in declaration order.
    const bool savedRightSpoit = options.rightButtonEyedropper;

    CursorWindow() { AddPictureCanvas(); }
    ~CursorWindow() { options.rightButtonEyedropper = savedRightSpoit; }

    // Delivers one mouse event straight to the canvas widget and returns once its effect can be
    // read. The button is the one that changed, while buttons is the set still down after the
    // event, so a release passes the button with an empty set.
    void Send(QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers modifiers)
    {
        QMouseEvent event(type, QPointF(at), canvas->mapToGlobal(at), button, buttons, modifiers);
        QApplication::sendEvent(canvas, &event);
        // The canvas handles input on a thread of its own, so the cursor may not be chosen yet
        // when sendEvent returns. The wait ends when that thread is idle, or after 3 seconds; the
        // settling afterwards lets events posted back to the widget run.
        WaitForEvents([this] { return !canvas->GetInputThread().IsBusy(); }, 3000);
        SettleEvents(30);
    }
    // The pointer moved to the window point, with the held keys' modifiers.
    void Hover(const QPoint& at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Approaches from one pixel away, so that the second event is a real change of position
        // even if the pointer was already at the point.
        Send(QEvent::MouseMove, at + QPoint(1, 1), Qt::NoButton, Qt::NoButton, modifiers);
        Send(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, modifiers);
    }
    // Adds a layer through the tool controller, with one of its kAdd values. The set-ups below
    // rely on the new layer being the current one.
    void AddLayer(int menuCase)
    {
        Tools()->AddLayer(menuCase);
        SettleEvents(50);
    }
};

// The id the canvas chose, and the cursor the widget shows is that id's.
void ExpectCursor(const WidgetCanvas* canvas, int id)
{
    // Checks both ends: the id the canvas decided on, and what the widget really displays. A right
    // id with a stale widget cursor fails here too.
    EXPECT_EQ(canvas->cursorId(), id);
    // The direction is fixed at 0, so a case that expects kCursorSizeByHandle also requires the
    // shape for direction 0, the Qt::SizeFDiagCursor diagonal.
    const QCursor want = CanvasCursorForId(id, 0, CAppCore::Get()->GetViewOptions().rightHanded);
    const QCursor shown = canvas->cursor();
    EXPECT_EQ(shown.shape(), want.shape()) << id;
    // All picture cursors report the same shape, Qt::BitmapCursor, so only their pixels can tell a
    // brush from an eraser.
    if (want.shape() == Qt::BitmapCursor)
        EXPECT_EQ(shown.pixmap().toImage(), want.pixmap().toImage()) << id;
}

}  // namespace

TEST(CanvasCursorWindow, ThePointerShowsWhatAPressWouldDo)
{
    // One situation: setUp brings a fresh window into the state and returns the point to hover, in
    // window coordinates. The key is held during the move, and expected is the cursor id.
    struct Case {
        const char* name;
        // Chooses the tool and the state; the window point the pointer moves to.
        std::function<QPoint(CursorWindow&)> setUp;
        Qt::Key key;  // held while the pointer moves (Qt::Key_unknown: none)
        int expected;
    };
    // Canvas point (100, 75) in window coordinates. Several set-ups place their text, frame or
    // ruler around this point, so moving it changes what they test.
    const auto middle = [](CursorWindow& w) { return w.Window(TPointD(100, 75)); };
    const auto outside = [](CursorWindow& w) {
        const QPoint at = w.Window(TPointD(100, 185));
        // The point has to be off the canvas but still on the widget; outside the widget the case
        // would say nothing about the space beside the canvas.
        EXPECT_TRUE(w.canvas->rect().contains(at)) << "the widget shows space beside the canvas";
        return at;
    };
    const Case cases[] = {
        {"eyedropper over the canvas",
         [&](CursorWindow& w) {
             w.window->setSpoitTool();
             return middle(w);
         },
         Qt::Key_unknown, kCursorSpoit},
        {"eyedropper beside the canvas",
         [&](CursorWindow& w) {
             w.window->setSpoitTool();
             return outside(w);
         },
         Qt::Key_unknown, kCursorForbidden},
        {"wand beside the canvas",
         [&](CursorWindow& w) {
             w.window->setWandTool();
             return outside(w);
         },
         Qt::Key_unknown, kCursorForbidden},
        {"text tool over a text layer's text",
         [&](CursorWindow& w) {
             w.AddLayer(CToolController::kAddText);
             CLayer* text = w.Doc()->GetCurrentLayer();
             EXPECT_TRUE(text->IsText());
             // Gives the text a known area without typing any: 60 x 30 at offset (80, 60) spans x
             // 80 to 139 and y 60 to 89, so the middle point (100, 75) is on it.
             text->GetTiles32().Resize(60, 30);
             text->GetText().SetTextOffset(80, 60);
             w.window->setTextTool();
             return middle(w);
         },
         Qt::Key_unknown, kCursorMove},
        {"text tool beside the text",
         [&](CursorWindow& w) {
             w.AddLayer(CToolController::kAddText);
             CLayer* text = w.Doc()->GetCurrentLayer();
             text->GetTiles32().Resize(60, 30);
             text->GetText().SetTextOffset(80, 60);
             w.window->setTextTool();
             // The same text area as in the case before, but (30, 30) lies above and to the left
             // of it, so a press would not grab the text.
             return w.Window(TPointD(30, 30));
         },
         Qt::Key_unknown, kCursorIBeam},
        {"quick-mask pen on a vector layer",
         [&](CursorWindow& w) {
             // The mask pen is expected to show its ordinary brush even though the current layer
             // is a vector layer.
             w.AddLayer(CToolController::kAddVector);
             w.window->setSelectPenTool();
             return middle(w);
         },
         Qt::Key_unknown, kCursorBrush},
        {"quick-mask eraser",
         [&](CursorWindow& w) {
             w.window->setSelectEraseTool();
             return middle(w);
         },
         Qt::Key_unknown, kCursorEraser},
        {"brush outside the selection",
         [&](CursorWindow& w) {
             w.window->setSelectTool();
             // The selection reaches only to (80, 60), which leaves the hovered point (150, 120)
             // outside it.
             w.Drag(Qt::NoModifier, TPointD(20, 20), TPointD(80, 60));
             w.window->setBrushTool();
             return w.Window(TPointD(150, 120));
         },
         Qt::Key_unknown, kCursorBrushDisabled},
        {"brush over a clear pixel of a protect-alpha layer",
         [&](CursorWindow& w) {
             // Nothing has been painted on the new layer, so the pixel under the pointer is clear
             // and protected alpha leaves the brush nothing to change.
             w.AddLayer(CToolController::kAdd32bpp);
             w.Tools()->SetProtectAlpha();
             EXPECT_TRUE(w.Doc()->GetCurrentLayer()->IsProtectAlpha());
             return middle(w);
         },
         Qt::Key_unknown, kCursorBrushDisabled},
        {"rectangle selection with Shift over the selection",
         [&](CursorWindow& w) {
             w.window->setSelectTool();
             // With everything selected the middle point is certainly inside the selection. Shift
             // then moves the expected id two places on from the tool's base id.
             w.Tools()->SelectAll();
             return middle(w);
         },
         Qt::Key_Shift, kCursorSelect + 2},
        {"fill tool on a folder",
         [&](CursorWindow& w) {
             w.AddLayer(CToolController::kAddFolder);
             EXPECT_TRUE(w.Doc()->GetCurrentLayer()->IsFolder());
             w.window->setFillTool();
             return middle(w);
         },
         Qt::Key_unknown, kCursorForbidden},
        {"gradation on a folder",
         [&](CursorWindow& w) {
             w.AddLayer(CToolController::kAddFolder);
             w.window->setGradTool();
             return middle(w);
         },
         Qt::Key_unknown, kCursorForbidden},
        {"move tool on a layer with nothing to move",
         [&](CursorWindow& w) {
             // A new layer has no pixels, which is what makes the move tool refuse. The folder
             // case below is also without pixels of its own, yet gets the group cursor.
             w.AddLayer(CToolController::kAdd32bpp);
             w.window->setMoveTool();
             return middle(w);
         },
         Qt::Key_unknown, kCursorForbidden},
        {"move tool on a folder",
         [&](CursorWindow& w) {
             w.AddLayer(CToolController::kAddFolder);
             w.window->setMoveTool();
             return middle(w);
         },
         Qt::Key_unknown, kCursorMoveGroup},
        {"locked mesh transform over its inside",
         [&](CursorWindow& w) {
             w.Tools()->SelectAll();
             w.window->onSelectTransformMesh();
             // The mesh transform needs time to start and show its bar; the check box searched for
             // below belongs to that bar.
             SettleEvents(150);
             EXPECT_TRUE(w.Tools()->GetTransformTool()->IsActive());
             // The mesh bar's "Lock Translation and Rotation".
             for (QCheckBox* box : w.window->findChildren<QCheckBox*>())
                 if (box->text() == QStringLiteral("Lock Translation and Rotation"))
                     box->click();
             // Clicking toggles the box, and the loop does nothing if no box has that text. This
             // check catches both a missing box and one that ended up off.
             EXPECT_TRUE(w.Tools()->GetTransformTool()->IsLockMesh());
             return w.Window(TPointD(90, 70));
         },
         Qt::Key_unknown, kCursorForbidden},
        {"path tool inside a comic frame",
         [&](CursorWindow& w) {
             EXPECT_TRUE(w.Tools()->AddKomaMaterial(20, 20, 160, 110, 3, true));
             w.window->setPathTool();
             return middle(w);
         },
         Qt::Key_unknown, kCursorMove},
        {"path tool over a comic frame's corner",
         [&](CursorWindow& w) {
             // The frame is made at (20, 20), so that point is its corner, while the middle point
             // of the case before lies well inside.
             EXPECT_TRUE(w.Tools()->AddKomaMaterial(20, 20, 160, 110, 3, true));
             w.window->setPathTool();
             return w.Window(TPointD(20, 20));
         },
         Qt::Key_unknown, kCursorSizeAll},
        {"brush over a canvas button",
         [&](CursorWindow& w) {
             // The button must be visible for its rectangle to count. The rectangle is already in
             // window coordinates, so its centre is returned without the conversion that canvas
             // points need.
             const TOverlayButton& pixiv = w.View().GetOverlayButtons()[1];
             EXPECT_TRUE(pixiv.visible);
             return QPoint(pixiv.rect.x + pixiv.rect.w / 2, pixiv.rect.y + pixiv.rect.h / 2);
         },
         Qt::Key_unknown, kCursorArrow},
        {"brush with Ctrl near a point of the curve ruler",
         [&](CursorWindow& w) {
             CSnapRuler& ruler = *w.Doc()->GetSnapRuler();
             ruler.kind = CSnapRuler::kCurve;
             // The second point is exactly the hovered (100, 75), so the pointer is on a ruler
             // point. The ruler is filled in directly, hence curveReady is set by hand rather than
             // by drawing the curve.
             ruler.points = {TPointD(40, 40), TPointD(100, 75), TPointD(160, 40)};
             ruler.curveReady = true;
             return middle(w);
         },
         Qt::Key_Control, kCursorSizeByHandle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each case, so tools, layers and selections from one case can't
        // influence the next.
        CursorWindow w;
        const QPoint at = c.setUp(w);
        SettleEvents(50);
        // The held key reaches the canvas in two ways, as a key event and as the modifiers of each
        // mouse event. Both must agree, as they do with a real keyboard.
        const Qt::KeyboardModifiers modifiers = c.key == Qt::Key_Shift     ? Qt::ShiftModifier
                                                : c.key == Qt::Key_Control ? Qt::ControlModifier
                                                                           : Qt::NoModifier;
        // Pressed before the move and released only after the check, so the cursor is chosen and
        // compared while the key is down.
        if (c.key != Qt::Key_unknown)
            QTest::keyPress(w.canvas, c.key, modifiers);
        w.Hover(at, modifiers);
        ExpectCursor(w.canvas, c.expected);
        if (c.key != Qt::Key_unknown)
            QTest::keyRelease(w.canvas, c.key, Qt::NoModifier);
        w.Doc()->GetSnapRuler()->kind = CSnapRuler::kOff;
    }
}

// The right-button eyedropper: while the right button is down on the canvas the cursor is the eyedropper's,
// not the eraser's that a right-button stroke shows without it.
TEST(CanvasCursorWindow, TheRightButtonEyedropperShowsWhileTheButtonIsDown)
{
    struct Case {
        bool option;
        int expected;
    };
    // The same press is made with the option on and off, which shows that the option alone decides
    // between the two cursors.
    for (const Case& c : {Case{true, kCursorSpoit}, Case{false, kCursorEraser}}) {
        SCOPED_TRACE(c.option ? "eyedropper" : "eraser");
        CursorWindow w;
        w.options.rightButtonEyedropper = c.option;
        const QPoint at = w.Window(TPointD(100, 75));
        w.Hover(at);
        // The check has to come between press and release, because this cursor belongs to the time
        // the button is down.
        w.Send(QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
        ExpectCursor(w.canvas, c.expected);
        // Ends the stroke before the window is destroyed.
        w.Send(QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    }
}
