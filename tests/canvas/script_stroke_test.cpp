// Script brush strokes through the stroke tool: whatever the script does wrong mid-stroke (an error, a
// time-out, a refused allocation, a missing last), the stroke ends through the normal pen up with one
// undo step that gives the layer back exactly, in each drawing mode.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <string>

#include "brush/base/paint_context.h"
#include "brush/brush_engine.h"
#include "brush/paint_engine.h"
#include "brush/script_globals.h"
#include "canvas/base/app_context.h"
#include "canvas/base/brush_display.h"
#include "canvas/stroke_tool.h"
#include "stroke_fixture.h"
#include "doc_compare.h"
#include "document/undo/undo_record.h"
#include "tools/base/snap.h"

namespace {

// Fixture that gives each test a script brush whose source is a file in a temporary folder.
// Script() replaces that file and points the brush at it, so a test can change scripts between
// strokes.
struct ScriptStrokeTest : StrokeFixture {
    QTemporaryDir dir;

    void SetUp() override
    {
        StrokeFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        // QTemporaryDir::path() ends without a separator, so the slash is added here.
        AppContext().SetBrushScriptFolder(dir.path() + QLatin1Char('/'));
        // The endless loop in the time-out case relies on this limit to end, and it bounds what
        // each such stroke costs the test.
        AttachPaintEngine(paint).ScriptEngineState().timeLimitMs = 100;
        brush.MakeScript();
        brush.SetSimple(5.0, false, false, 0.0);
        brush.curR = 5.0;
    }
    // Runs before the members are destroyed, so the context drops the folder while dir still
    // exists on disk.
    void TearDown() override { AppContext().SetBrushScriptFolder(QString()); }

    // The file name stays the same, so Truncate matters: a shorter script would otherwise keep the
    // tail of the longer one before it.
    void Script(const std::string& text)
    {
        QFile f(dir.filePath(QStringLiteral("s.bs")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.data(), qint64(text.size()));
        f.close();
        brush.options.scriptFile = QStringLiteral("s.bs");
    }

};

}  // namespace

// Runs 3 layer kinds x 3 modes x 4 scripts x 2 (with or without last) = 72 strokes, each on a
// rebuilt document.
TEST_F(ScriptStrokeTest, AFailingScriptStillEndsInOneStepThatUndoesExactly)
{
    const std::string draw = "bs_ellipse(x, y, 10, 10, 0, 200, 0, 0, 255)";
    const struct {
        const char* what;
        // n is raised before the test, so calls 1 to 3 draw and call 4 fails ahead of its own
        // ellipse.
        std::string body;  // after n = n + 1
    } failures[] = {
        {"error in main", "if n > 3 then error('stop') end " + draw},
        {"time-out", "if n > 3 then while true do end end " + draw},
        {"memory", "if n > 3 then local t = {} for i = 1, 1e9 do t[i] = string.rep('x', 1048576) .. i end end " + draw},
        {"error in last", draw},
    };
    for (int layerKind : {kLayer32bpp, kLayer8bpp, kLayer1bpp}) {
        for (int mode : {0, 1, 2}) {
            for (const auto& f : failures) {
                for (bool withLast : {true, false}) {
                    SCOPED_TRACE(testing::Message() << f.what << " layer " << layerKind << " mode " << mode
                                                    << (withLast ? " with last" : " without last"));
                    std::string text = "bs_setmode(" + std::to_string(mode) + ")\nn = 0\nfunction main(x, y, p) n = n + 1 " +
                                       f.body + " end\n";
                    // The label itself selects the failing last, so it must match the table's
                    // text. Without last, that entry is a script that raises no error.
                    if (withLast)
                        text += std::string("function last(x, y, p) ") +
                                (std::string(f.what) == "error in last" ? "error('in last')" : draw) + " end\n";
                    Script(text);
                    undo.Clear();
                    Build({{layerKind}}, 0);
                    // The path's end at x = 200 lies beyond the 150 wide pattern, so undo is
                    // checked on patterned and unpatterned pixels.
                    FillPattern(*Layer(0), 3, TRect(0, 0, 150, 200));
                    doc.BackupCurrentLayer();
                    const TDocState before = Capture(doc);
                    // Counted after the setup, so only the stroke can account for the extra step.
                    const int steps = undo.GetStepCount();
                    Stroke({{20, 20}, {60, 30}, {140, 60}, {200, 150}});
                    EXPECT_FALSE(tool.inProgress);
                    // Fatal, because the single Undo below proves exact restoration only if the
                    // whole stroke is one step.
                    ASSERT_EQ(undo.GetStepCount(), steps + 1);
                    EXPECT_FALSE(SameDocument(before, Capture(doc)));  // what was drawn before the failure stays
                    controller.Undo();
                    EXPECT_TRUE(SameDocument(before, Capture(doc))) << "after undo";
                }
            }
        }
    }
}
