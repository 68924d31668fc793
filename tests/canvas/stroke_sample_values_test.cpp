// Samples whose pressure, tilt or speed is not a number (or infinite) through the stroke tool and the
// tablet path: each lands in its range, and the stroke paints what the clamped sample paints, with its
// one undo step.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "brush/base/paint_context.h"
#include "brush/paint_engine.h"
#include "canvas/base/brush_display.h"
#include "canvas/base/view_options.h"
#include "canvas/pointer_sources.h"
#include "canvas/stroke_tool.h"
#include "stroke_fixture.h"
#include "doc_compare.h"
#include "tools/base/snap.h"

namespace {

const double kNaN = std::nan("");
const double kInf = INFINITY;

struct StrokeSampleValues : StrokeFixture {
    void SetUp() override
    {
        StrokeFixture::SetUp();
        brush.SetSimple(12.0, true, true, 0.0);  // size and opacity by pressure
        brush.curR = 12.0;
        brush.correction = 0;
        view.SetViewportSize(kWidth, kHeight);
    }

    // Seven samples 20 pixels apart at pressure 0.8, sample `at` changed by edit; released at the last.
    template <class F>
    void Stroke(int at, const F& edit)
    {
        std::vector<TStrokePoint> points;
        for (int k = 0; k < 7; ++k) {
            TStrokePoint p(30.0 + 20.0 * k, 80.0 + 6.0 * (k % 2), 0.8);
            p.altitude = 0.7;
            p.azimuth = 0.2;
            if (k == at)
                edit(p);
            points.push_back(p);
        }
        StrokeSamples(points);
    }
};

}  // namespace

// At the start, in the middle and at the end: the stroke equals the one with the clamped sample (NaN as
// 0, an infinity as its end), and records one brush step that undoes and redoes exactly.
TEST_F(StrokeSampleValues, StrokesPaintWhatTheClampedSamplePaints)
{
    struct Case {
        const char* name;
        double pressure, altitude, angle;  // the bad sample
        double clampedPressure, clampedAltitude, clampedAngle;
    };
    const Case cases[] = {
        {"pressure NaN", kNaN, 0.7, 0.2, 0.0, 0.7, 0.2},
        {"pressure +inf", kInf, 0.7, 0.2, 1.0, 0.7, 0.2},
        {"pressure -inf", -kInf, 0.7, 0.2, 0.0, 0.7, 0.2},
        {"tilt NaN", 0.8, kNaN, kNaN, 0.8, 0.0, 0.0},
        {"tilt infinite", 0.8, -kInf, kInf, 0.8, -1.0, 1.0},
        {"all NaN", kNaN, kNaN, kNaN, 0.0, 0.0, 0.0},
    };
    // A fresh canvas, partly painted, and one stroke with the sample `at` set to these values.
    const auto strokeOnFreshCanvas = [&](int at, double pressure, double altitude, double angle, TDocState& before) {
        undo.Clear();
        Build({{kLayer32bpp}}, 0);
        FillPattern(*Layer(0), 4, TRect(0, 0, 60, 200));
        doc.BackupCurrentLayer();
        before = Capture(doc);
        Stroke(at, [&](TStrokePoint& p) {
            p.pressure = pressure;
            p.altitude = altitude;
            p.azimuth = p.extra = p.speed = angle;
        });
        return Capture(doc);
    };
    for (const Case& c : cases) {
        for (int at : {0, 3, 6}) {
            SCOPED_TRACE(testing::Message() << c.name << " at sample " << at);
            TDocState before;
            const TDocState clamped =
                strokeOnFreshCanvas(at, c.clampedPressure, c.clampedAltitude, c.clampedAngle, before);
            ASSERT_FALSE(SameDocument(before, clamped));
            const TDocState after = strokeOnFreshCanvas(at, c.pressure, c.altitude, c.angle, before);
            EXPECT_TRUE(SameDocument(clamped, after)) << "the stroke differs from the clamped one";
            bool inRange = true;
            for (const TStrokePoint& p : view.GetLastStroke().Points())
                inRange = inRange && p.pressure >= 0.0 && p.pressure <= 1.0 && p.altitude >= -1.0 &&
                          p.altitude <= 1.0 && p.speed >= 0.0 && p.speed <= 1.0 && p.azimuth >= 0.0 &&
                          p.azimuth <= 1.0 && p.extra >= 0.0 && p.extra <= 1.0;
            EXPECT_TRUE(inRange) << "a stroke point out of its ranges";
            EXPECT_EQ(undo.GetStepCount(), 1) << "the stroke's step";
            if (undo.GetStepCount() != 1)
                continue;
            EXPECT_EQ(undo.UndoSide(0).caption, "Brush");
            controller.Undo();
            EXPECT_TRUE(SameDocument(before, Capture(doc))) << "after undo";
            controller.Redo();
            EXPECT_TRUE(SameDocument(after, Capture(doc))) << "after redo";
        }
    }
}

// On the tablet path a pressure that is not a number reads as 0: it lifts the pen as a sample at
// pressure 0 does, with the same pixels and the same step.
TEST_F(StrokeSampleValues, TabletSampleWithoutANumberLiftsThePenAsPressureZero)
{
    std::vector<TDocState> results;
    for (double lift : {0.0, kNaN}) {
        SCOPED_TRACE(lift);
        undo.Clear();
        Build({{kLayer32bpp}}, 0);
        doc.BackupCurrentLayer();
        controller.GetMoveTool().SetMouseDown(true);
        bool penUp = true;
        for (double cx : {40.0, 70.0, 100.0, 130.0}) {
            const TPointD w = view.CanvasToWindow(TPointD(cx, 60));
            TStrokePoint s;
            s.x = w.x;
            s.y = w.y;
            s.pressure = 0.8;
            s.azimuth = kNaN;  // a tilt that is not a number
            controller.OnTabletSample(s, penUp);
            EXPECT_FALSE(penUp);
        }
        const TPointD e = view.CanvasToWindow(TPointD(160, 60));
        TStrokePoint end;
        end.x = e.x;
        end.y = e.y;
        end.pressure = lift;
        controller.OnTabletSample(end, penUp);
        EXPECT_TRUE(penUp);
        EXPECT_FALSE(tool.inProgress);
        ASSERT_EQ(undo.GetStepCount(), 1);
        EXPECT_EQ(undo.UndoSide(0).caption, "Brush");
        results.push_back(Capture(doc));
    }
    EXPECT_TRUE(SameDocument(results[0], results[1]));

    // The native pen path's contact detector: NaN ends a contact as 0 does, and starts none.
    TPenContactState contact;
    EXPECT_EQ(contact.Feed(kNaN), TPenContactState::kContactUnchanged);
    EXPECT_EQ(contact.Feed(0.6), TPenContactState::kContactBegan);
    EXPECT_EQ(contact.Feed(kNaN), TPenContactState::kContactEnded);
    EXPECT_FALSE(contact.inContact);
}
