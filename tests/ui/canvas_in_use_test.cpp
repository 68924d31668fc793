// The shown main window as a person uses it, with the program's input filter installed as main installs
// it: frame steps of an animation canvas, a stroke the current layer refuses, and the brush outline of a
// canvas that comes up under the pointer.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QMdiArea>
#include <QMouseEvent>
#include <QStatusBar>
#include <QtTest/QTest>

#include <memory>
#include <string>

#include "app/qt_input.h"
#include "brush/base/brush_info.h"
#include "brush/base/paint_context.h"
#include "canvas/base/canvas_view.h"
#include "canvas/base/tool_state.h"
#include "document/animation.h"
#include "document/image_frame_list.h"
#include "document/undo/undo_manager.h"
#include "i18n/status_texts.h"
#include "ui/widget_central.h"
#include "in_use_window.h"


// Drives a real main window through synthetic keys, drags and mouse events, then judges the result
// by the document's state, the undo position, the status bar text or grabbed pixels. Each test
// builds its own InUseWindow, adds a canvas and lets queued events settle before it reads
// anything, because the window's reaction can arrive after the input call returns. Undo positions
// are sampled just before a stroke, so that the setup's own steps don't count.
TEST(FrameSteps, CtrlUpAndDownEnterTheFrameAndTheBrushPaintsThere)
{
    InUseWindow w;
    w.AddFramesCanvas(3);
    CDocument* doc = w.Doc();
    std::vector<int> frames;
    doc->GetAnimation()->GetFrames(frames);
    ASSERT_EQ(frames.size(), 3u);
    ASSERT_TRUE(doc->GetLayer(frames[0])->IsFolder());
    // The frame list holds the folders' layer indices, and the picture is the layer one index
    // below its folder.
    doc->SetCurrentLayer(frames[0] - 1);  // the first frame's picture
    w.Action("action_AnimeOnion")->trigger();
    ASSERT_TRUE(doc->GetAnimation()->IsEnabled());

    // Each step lands on the picture inside the neighbouring frame's folder.
    struct Step {
        Qt::Key key;
        int frame;
    };
    // Starting from frame 0, the keys lead to 1, 2 and back to 1, so both directions are covered
    // and the test ends on a middle frame.
    for (const Step& s : {Step{Qt::Key_Up, 1}, Step{Qt::Key_Up, 2}, Step{Qt::Key_Down, 1}}) {
        QTest::keyClick(w.canvas, s.key, Qt::ControlModifier);
        SettleEvents(100);
        const int current = doc->GetCurrentLayerIndex();
        EXPECT_FALSE(doc->GetCurrentLayer()->IsFolder()) << s.frame;
        EXPECT_EQ(doc->GetFrameLayerIndex(current), frames[size_t(s.frame)]) << s.frame;
    }
    const int picture = doc->GetCurrentLayerIndex();
    const int steps = w.Undo().GetPosition();
    // The pixel must start opaque white, otherwise the inequality after the drag would prove
    // nothing.
    ASSERT_EQ(w.LayerPixel(picture, 100, 75), 0xFFFFFFFFu);
    w.Drag();
    EXPECT_EQ(w.Undo().GetPosition(), steps + 1);
    EXPECT_NE(w.LayerPixel(picture, 100, 75), 0xFFFFFFFFu) << "the stroke painted the frame's picture";
}

TEST(RefusedStroke, TheStatusBarSaysWhyTheCurrentLayerTakesNoPaint)
{
    struct Case {
        const char* name;
        int text;
    };
    const Case cases[] = {
        {"folder", kStatusReasonFolder},
        {"hidden", 14},  // "Drawing Layer is Hidden"
        {"locked", 21},  // "Cannot be edited because the layer is locked"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh window for each case keeps one case's folder, hidden or locked layer out of the
        // next.
        InUseWindow w;
        w.AddPictureCanvas();
        const std::string name = c.name;
        if (name == "folder") {
            w.Tools()->AddLayer(CToolController::kAddFolder);
            ASSERT_TRUE(w.Doc()->GetCurrentLayer()->IsFolder());
        } else if (name == "hidden") {
            w.Doc()->GetCurrentLayer()->SetVisible(false);
        } else {
            w.Doc()->GetCurrentLayer()->SetLocked(true);
        }
        const int steps = w.Undo().GetPosition();
        const QString reason = trStatus(c.text);
        ASSERT_FALSE(reason.isEmpty());
        w.Drag();
        EXPECT_EQ(w.Undo().GetPosition(), steps);
        // The message may come after the drag has returned, so the text is polled for up to two
        // seconds.
        EXPECT_TRUE(WaitForEvents([&] { return w.Status().contains(reason); }, 2000)) << w.Status().toStdString();
    }
}

TEST(BrushOutline, ACanvasOpenedUnderThePointerShowsNoOutlineUntilThePointerMoves)
{
    InUseWindow w;
    w.AddPictureCanvas();
    CViewOptions& options = CAppCore::Get()->GetViewOptions();
    // The view options and the brush belong to the application core, not to this window, so their
    // old values are kept and put back at the end.
    const bool savedOutline = options.brushSizeCursor;
    options.brushSizeCursor = true;
    CBrushInfo& brush = CAppCore::Get()->GetPaintContext().CurrentBrush();
    const double savedSize = brush.curR;
    brush.curR = 200;
    const QString path = w.dir.path() + QStringLiteral("/picture.png");
    ASSERT_TRUE(QImage(300, 200, QImage::Format_RGB32).save(path));
    QMdiArea* area = w.window->widgetCentral()->mdiArea();
    // The pointer is parked over the middle of the MDI area before the file opens, so that the
    // canvas appears beneath it.
    QCursor::setPos(area->mapToGlobal(area->rect().center()));
    SettleEvents(100);

    WidgetCanvas* opened = w.window->openDocumentFile(path, false);
    ASSERT_NE(opened, nullptr);
    SettleEvents(300);
    ASSERT_EQ(w.window->currentCanvas(), opened);
    ASSERT_TRUE(opened->isMouseInside());
    // Grabbing the same canvas with the option off and on leaves the outline as the only intended
    // difference between the two pictures.
    const auto shown = [opened, &options](bool outline) {
        options.brushSizeCursor = outline;
        return opened->grab().toImage();
    };
    const QImage bare = shown(false);
    EXPECT_TRUE(shown(true) == bare) << "an outline the pointer did not draw";

    // The pointer's first move draws the outline round it.
    const QPointF at(opened->width() / 2.0, opened->height() / 2.0);
    // No button is held, so this is a hover and not the start of a stroke.
    QMouseEvent move(QEvent::MouseMove, at, opened->mapToGlobal(at.toPoint()), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(opened, &move);
    SettleEvents(100);
    const QImage drawn = shown(true);
    const double zoom = opened->GetController()->GetView()->GetTransform().GetZoom();
    // The brush value 200 acts as a diameter: at zoom 0.5 the outline's left edge is expected 50
    // pixels left of the pointer. The scan over seven neighbouring pixels allows for rounding.
    const QPoint left = at.toPoint() - QPoint(int(zoom * 100), 0);
    bool outlined = false;
    for (int dx = -3; dx <= 3; ++dx)
        outlined = outlined || drawn.pixel(left + QPoint(dx, 0)) != bare.pixel(left + QPoint(dx, 0));
    EXPECT_TRUE(outlined) << "the outline at the pointer";
    options.brushSizeCursor = savedOutline;
    brush.curR = savedSize;
}
