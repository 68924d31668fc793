/*
 * Runs the canvas widget's edit and view commands and checks what they leave behind: document size
 * and pixels, view position, refresh bits, log lines and questions asked. A private core and a
 * recording host stand in for the main window, so each command's calls to its host can be read
 * back afterwards. Tests call Reset after their preparation, so that only the command under test
 * is recorded. The paste decision is also tested alone, as a function that needs no window.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include <functional>
#include <memory>
#include <string>

#include "canvas/app_core.h"
#include "canvas/base/canvas_view.h"
#include "canvas/base/main_window_host.h"
#include "canvas/canvas_controller.h"
#include "canvas/screen_view.h"
#include "canvas/tool_controller.h"
#include "document/document.h"
#include "document/layer.h"
#include "i18n/save_close_texts.h"
#include "tools/transform_tool.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/dialogs/canvas/dialog_clip_select.h"
#include "ui_application.h"

namespace {

// A canvas window on a private core with a 300 x 200 document made from a generated image (a red square at
// (10, 10)), its host recording the refresh bits, both logs and the questions (answered by `answer`).
struct EditWindow {
    // The widget is given pointers to the core and the host. It is declared after both, so it is
    // destroyed first and they stay valid for its whole life.
    CAppCore core;
    TMainWindowHost host;
    std::unique_ptr<WidgetCanvas> widget;
    // -1 means that the host was not asked to refresh at all, which differs from 0, a refresh with
    // no bits set.
    int refreshed = -1;
    QStringList bench, debug, asked;
    int answer = 2;

    EditWindow()
    {
        // Has to come before the widget, as Qt can't create widgets without an application.
        UiTestApplication();
        // Collects the bits of several refreshes: 0x20 followed by 0x01 reads as 0x21. The first
        // call replaces the -1, because OR-ing into -1 would leave all bits set.
        host.mangaUpdate = [this](int flags) { refreshed = refreshed < 0 ? flags : refreshed | flags; };
        host.addBenchLog = [this](const QString& line) { bench << line; };
        host.addDebugLogLines = [this](const QStringList& lines) { debug += lines; };
        host.askYesNoCancel = [this](const QString& text) {
            asked << text;
            return answer;
        };
        // The two-way question uses the same answer: 0 is yes, and other values count as no.
        host.ask = [this](const QString& text) {
            asked << text;
            return answer == 0;
        };
        widget = std::make_unique<WidgetCanvas>(&core, &host);
        koru::CImage32 image(300, 200);
        image.Fill(0xFFFFFFFFu);
        image.FillRect(10, 10, 20, 20, 0xFFFF0000u);
        widget->resize(240, 180);
        widget->setDocumentImage32(image);
        // Loading the image may itself refresh and log, so the records are cleared before a test
        // starts.
        Reset();
    }
    void Reset()
    {
        refreshed = -1;
        bench.clear();
        debug.clear();
        asked.clear();
    }
    CDocument& Doc() { return *widget->GetController()->GetDocument(); }
    CCanvasView& View() { return *widget->GetController()->GetView(); }
    CToolController& Tools() { return *widget->GetController()->GetToolController(); }
};

// "Name: <digits><unit>".
bool IsTiming(const QString& line, const QString& name, const QString& unit)
{
    // The text between name and unit must be digits alone: "Mirror: 12 [ms]" leaves "12". The
    // blank before the unit counts, so "Undo: 5 [ms]" fails when the unit is given as "[ms]".
    if (!line.startsWith(name) || !line.endsWith(unit))
        return false;
    const QString digits = line.mid(name.size(), line.size() - name.size() - unit.size());
    // Without this check a line with no number at all would pass the loop below.
    if (digits.isEmpty())
        return false;
    for (QChar ch : digits)
        if (!ch.isDigit())
            return false;
    return true;
}

}  // namespace

// The view stays on the same canvas point after the canvas turns: a 300 x 200 canvas viewed at (100, 50).
TEST(CanvasEditCommands, TurnsKeepTheViewOnTheSameCanvasPoint)
{
    // The expected centre follows from turning (100, 50) with the canvas. Mirroring gives x = 300
    // - 100 = 200. A left turn gives (y, 300 - x) = (50, 200), and a right turn (200 - y, x) =
    // (150, 100). Both turns swap width and height.
    struct Case {
        const char* name;
        std::function<void(WidgetCanvas&)> run;
        int width, height;
        double x, y;
    } cases[] = {
        {"mirror", [](WidgetCanvas& c) { c.mirror(); }, 300, 200, 200, 50},
        {"left", [](WidgetCanvas& c) { c.rotateLeft(); }, 200, 300, 50, 200},
        {"right", [](WidgetCanvas& c) { c.rotateRight(); }, 200, 300, 150, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditWindow w;
        w.View().SetCenter(100, 50);
        c.run(*w.widget);
        EXPECT_EQ(w.Doc().GetWidth(), c.width);
        EXPECT_EQ(w.Doc().GetHeight(), c.height);
        double x = 0, y = 0;
        w.View().GetCenter(x, y);
        EXPECT_NEAR(x, c.x, 1e-6);
        EXPECT_NEAR(y, c.y, 1e-6);
        EXPECT_EQ(w.refreshed, 0x21);
        // Stops the test if the line is missing, since bench[0] is read next.
        ASSERT_EQ(w.bench.size(), 1);
        // Only the mirror's text is checked; for the two rotations it is enough that exactly one
        // line was logged.
        EXPECT_TRUE(c.name != std::string("mirror") || IsTiming(w.bench[0], "Mirror: ", " [ms]"))
            << w.bench[0].toStdString();
    }
}

TEST(CanvasEditCommands, PasteDecision)
{
    // The inputs are whether the internal and the system clipboard hold something, and whether
    // there is a single plain layer. The result is 0 for the internal clipboard, 1 for the system
    // one and -1 for no paste.
    struct Case {
        const char* name;
        bool own, system, single;
        int answer;  // of the choice dialog; -1 rejected
        int expected;
        bool asks;
    } cases[] = {
        {"internal only", true, false, false, 1, 0, false},
        {"system only", false, true, true, 0, 1, false},
        {"both, one plain layer", true, true, true, 0, 1, false},
        {"both, several: internal chosen", true, true, false, 0, 0, true},
        {"both, several: system chosen", true, true, false, 1, 1, true},
        {"both, several: rejected", true, true, false, -1, -1, true},
        {"neither", false, false, true, 0, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool asked = false;
        // The dialog is passed as a callback, so the test can see whether it was opened. That
        // should happen only when both sources are filled and the single-layer rule doesn't
        // already settle it.
        EXPECT_EQ(DecideClipboardSource(c.own, c.system, c.single,
                                        [&] {
                                            asked = true;
                                            return c.answer;
                                        }),
                  c.expected);
        EXPECT_EQ(asked, c.asks);
    }
    // Nothing to paste: refreshed with 0 and the document untouched.
    EditWindow w;
    w.widget->paste();
    // The value is 0 and not -1, so the host is still called when there is nothing to paste.
    EXPECT_EQ(w.refreshed, 0);
    EXPECT_EQ(w.Doc().GetLayerCount(), 1);
}

TEST(CanvasEditCommands, TrimmingAsksWhetherToDeleteTheCroppedArea)
{
    {
        EditWindow w;  // no selection: nothing, no question
        w.widget->trimming();
        EXPECT_TRUE(w.asked.isEmpty());
        EXPECT_EQ(w.Doc().GetWidth(), 300);
    }
    // Answer 0 crops and deletes the outside, 1 crops and keeps it, and 2 cancels, which leaves
    // the width at 300.
    struct Case {
        int answer;
        int width;
        bool keepsOutside;
    } cases[] = {{0, 40, false}, {1, 40, true}, {2, 300, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        EditWindow w;
        w.Tools().SelectRect(20, 20, 40, 30, 40, 30, 0);
        w.answer = c.answer;
        // Clears what the selection itself recorded, so the refresh bits below come from the
        // trimming alone.
        w.Reset();
        w.widget->trimming();
        EXPECT_EQ(w.asked, QStringList{trSaveClose(10)});
        EXPECT_EQ(w.Doc().GetWidth(), c.width);
        // The red square's corner at (10, 10) lies outside the crop: kept only when not deleted.
        const CLayer* layer = w.Doc().GetLayer(0);
        // Starts at 0, so a read that finds no pixel counts as not red.
        uint32_t v = 0;
        // Cropping moves the canvas origin to (20, 20), so the old point (10, 10) becomes (-10,
        // -10); after a cancel it stays (10, 10). The layer's offset is then subtracted, because
        // tiles are addressed from the layer's own origin.
        layer->GetTiles32().GetPixel(&v, 10 - 20 * (c.answer != 2) - layer->GetOffsetX(),
                                     10 - 20 * (c.answer != 2) - layer->GetOffsetY());
        EXPECT_EQ(v == 0xFFFF0000u, c.keepsOutside) << std::hex << v;
        if (c.answer != 2) {
            EXPECT_EQ(w.refreshed, 0x820);
            EXPECT_TRUE(IsTiming(w.bench.value(0), "Trimming: ", " [ms]"));
        } else {
            // Cancelling must not even refresh the panels.
            EXPECT_EQ(w.refreshed, -1);
        }
    }
}

TEST(CanvasEditCommands, TransformWithVisibleTargetsAsksNothing)
{
    EditWindow w;
    // The cast to a reference throws if the view is of another type, so the test can't go on with
    // a wrong tool.
    CTransformTool& tool = dynamic_cast<CScreenView&>(w.View()).GetTransformTool();
    ASSERT_TRUE(tool.BeginFree(&w.Doc()));
    // Moves the content on the tool itself, without a drag; applyTransform then writes the result
    // into the layer.
    tool.SetOffsetX(30.0);
    w.widget->applyTransform();
    EXPECT_TRUE(w.asked.isEmpty());
    EXPECT_FALSE(tool.IsActive());
    // value(0) gives an empty string when nothing was logged, so the check fails without an index
    // out of range.
    EXPECT_TRUE(IsTiming(w.debug.value(0), "Transform: ", " [ms]")) << w.debug.join('|').toStdString();
    uint32_t v = 0;
    // The red pixel from (15, 15) should now be at x = 15 + 30 = 45, again converted to the
    // layer's own coordinates.
    w.Doc().GetLayer(0)->GetTiles32().GetPixel(&v, 45 - w.Doc().GetLayer(0)->GetOffsetX(),
                                                15 - w.Doc().GetLayer(0)->GetOffsetY());
    EXPECT_EQ(v, 0xFFFF0000u);
}

// Each view command's refresh bits and log lines; undo and redo write no blank before "[ms]".
TEST(CanvasEditCommands, ViewCommandsRefreshTheirPanels)
{
    // bits is the exact refresh value, and a command that sets an extra bit fails. logsUpdate
    // demands the log line when true; when false, its absence is not checked.
    struct Case {
        const char* name;
        std::function<void(WidgetCanvas&)> run;
        int bits;
        bool logsUpdate;
    } cases[] = {
        {"zoomIn", [](WidgetCanvas& c) { c.zoomIn(); }, 0x14, true},
        {"zoomOut", [](WidgetCanvas& c) { c.zoomOut(); }, 0x14, true},
        {"zoom100", [](WidgetCanvas& c) { c.zoom100(); }, 0x14, true},
        {"zoom200", [](WidgetCanvas& c) { c.zoom200(); }, 0x14, true},
        {"zoomFit", [](WidgetCanvas& c) { c.zoomFit(); }, 0x14, true},
        {"flipView", [](WidgetCanvas& c) { c.flipView(); }, 0x20, false},
        {"resetViewRotation", [](WidgetCanvas& c) { c.resetViewRotation(); }, 0x20, false},
        {"rotateViewLeft", [](WidgetCanvas& c) { c.rotateViewLeft(); }, 0x10, false},
        {"rotateViewRight", [](WidgetCanvas& c) { c.rotateViewRight(); }, 0x10, false},
        {"toggleShowActiveOnly", [](WidgetCanvas& c) { c.toggleShowActiveOnly(); }, 0x200, false},
    };
    // One window serves all the cases, so the view state carries over from command to command and
    // the checks after the loop depend on what ran before.
    EditWindow w;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w.Reset();
        c.run(*w.widget);
        EXPECT_EQ(w.refreshed, c.bits);
        if (c.logsUpdate)
            EXPECT_TRUE(w.debug.contains(QStringLiteral("onUpdate()")));
    }
    // Holds because the loop toggled this exactly once.
    EXPECT_TRUE(w.Doc().IsShowActiveOnly());
    w.widget->zoom200();
    // The zoom is set to 2.0 outright, whatever the earlier zoom commands left.
    EXPECT_DOUBLE_EQ(w.View().GetTransform().GetZoom(), 2.0);
    // The loop's own flip was undone by the reset that followed it, so this flip starts from an
    // unmirrored view. Resetting the rotation clears the mirroring as well.
    w.widget->flipView();
    EXPECT_TRUE(w.View().GetTransform().IsMirroredX());
    w.widget->resetViewRotation();
    EXPECT_FALSE(w.View().GetTransform().IsMirroredX());

    // Gives undo a step to take back. The Reset drops the mirror's own timing line, so undo's line
    // is at index 0 and redo's at index 1.
    w.widget->mirror();
    w.Reset();
    w.widget->undo();
    EXPECT_TRUE(IsTiming(w.bench.value(0), "Undo: ", "[ms]")) << w.bench.value(0).toStdString();
    w.widget->redo();
    EXPECT_TRUE(IsTiming(w.bench.value(1), "Redo: ", "[ms]")) << w.bench.value(1).toStdString();
}
