#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "brush/base/stroke_list.h"
#include "core/util/random.h"

namespace {

// Points along x at the given positions with the given pressures.
CStrokeList LineOf(const std::vector<double>& xs, const std::vector<double>& pressures)
{
    CStrokeList list;
    for (size_t k = 0; k < xs.size(); ++k)
        list.Add(TStrokePoint(xs[k], 0.0, pressures[k]));
    return list;
}

std::vector<double> Pressures(const CStrokeList& list)
{
    std::vector<double> out;
    for (const TStrokePoint& p : list.Points())
        out.push_back(p.pressure);
    return out;
}

void ExpectNear(const std::vector<double>& got, const std::vector<double>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t k = 0; k < got.size(); ++k)
        EXPECT_NEAR(got[k], want[k], 1e-12) << "point " << k;
}

}  // namespace

TEST(StrokePoint, ConstructorsClampAndTheEraserMarkSurvives)
{
    const TStrokePoint a(1.0, 2.0, 1.5);
    EXPECT_EQ(a.pressure, 1.0);
    EXPECT_EQ(a.time, 0u);
    const TStrokePoint b(1.0, 2.0, -0.5, -1.0, 1234u);
    EXPECT_EQ(b.pressure, 0.0);
    EXPECT_EQ(b.altitude, -1.0);
    EXPECT_EQ(b.time, 1234u);
    TStrokePoint c(0, 0, 0, -3.0, 0);
    EXPECT_EQ(c.altitude, -1.0);
    c.Clear();
    EXPECT_EQ(c.altitude, 0.0);
}

// Values that are not numbers land in their ranges like any other: NaN reads as 0, an infinity as the
// end of its sign.
TEST(StrokePoint, ValuesThatAreNotNumbersLandInTheirRanges)
{
    const double nan = std::nan(""), inf = INFINITY;
    struct Case {
        double in, unit, altitude;  // the value, and what it gives in 0..1 and in -1..1
    };
    const Case cases[] = {
        {nan, 0.0, 0.0}, {inf, 1.0, 1.0}, {-inf, 0.0, -1.0}, {0.25, 0.25, 0.25}, {-0.5, 0.0, -0.5}, {7.0, 1.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        TStrokePoint p(3.0, 4.0, c.in, c.in, 9u);
        EXPECT_EQ(p.pressure, c.unit);
        EXPECT_EQ(p.altitude, c.altitude);
        p.extra = p.azimuth = p.speed = c.in;
        p.Clamp();
        EXPECT_EQ(p.extra, c.unit);
        EXPECT_EQ(p.azimuth, c.unit);
        EXPECT_EQ(p.speed, c.unit);
        EXPECT_EQ(p.x, 3.0);
        EXPECT_EQ(p.time, 9u);
        EXPECT_EQ(ClampSampleValue(c.in, 0.0, 1.0), c.unit);
    }
}

// A sample that is not a number, taken through the stabiliser, gives the points and the curve of the
// same sample at pressure 0 (at the start, in the middle and at the end), not a gap around it.
TEST(StrokeList, ASampleThatIsNotANumberStaysOutOfTheWindowAndTheCurve)
{
    const double nan = std::nan("");
    const int count = 6;
    for (int window : {0, 3}) {
        for (int at : {0, 2, count - 1}) {
            SCOPED_TRACE(testing::Message() << "window " << window << " sample " << at);
            CStrokeList bad, zero;
            for (CStrokeList* list : {&bad, &zero}) {
                list->windowLength = window;
                for (int k = 0; k < count; ++k) {
                    TStrokePoint p(20.0 * k, 5.0 * (k % 2), 0.6, 0.5, uint64_t(10 * k));
                    p.speed = 0.3;
                    if (k == at) {
                        p.pressure = list == &bad ? nan : 0.0;
                        p.speed = list == &bad ? nan : 0.0;
                        p.altitude = list == &bad ? nan : 0.0;
                    }
                    TStrokePoint out;
                    list->AddStabilised(p, out);
                    EXPECT_FALSE(std::isnan(out.pressure));
                }
            }
            ASSERT_EQ(bad.Count(), count);
            for (int i = 0; i < count; ++i) {
                for (double t : {0.0, 0.3, 0.7}) {
                    TStrokePoint a, b;
                    bad.SampleAt(i, t, a);
                    zero.SampleAt(i, t, b);
                    EXPECT_EQ(a.pressure, b.pressure) << i << " " << t;
                    EXPECT_EQ(a.speed, b.speed) << i << " " << t;
                    EXPECT_EQ(a.altitude, b.altitude) << i << " " << t;
                }
            }
        }
    }
}

TEST(StrokePoint, TiltToAzimuthAltitudeAtItsCorners)
{
    struct Case {
        int xTilt, yTilt;
        double azimuth, altitude;
    };
    const Case cases[] = {
        {0, 0, 0.25, 1.0},        // upright: atan2(0, 0) is 0
        {90, 0, 0.25, 0.0},       // flat along +x
        {-90, 0, 0.75, 0.0},      // flat along -x
        {0, 90, 0.5, 0.0},        // +y: a quarter turn on
        {0, -90, 0.0, 0.0},       // -y reaches a full turn and wraps to 0
        {90, 90, 0.375, 0.0},     // the radius is capped at 1
        {-90, -90, 0.875, 0.0},
        {45, 0, 0.25, 0.5},       // acos(sin 45 degrees) is a half of a right angle
    };
    for (const Case& c : cases) {
        double azimuth = -1, altitude = -1;
        TStrokePoint::TiltToAzimuthAltitude(c.xTilt, c.yTilt, azimuth, altitude);
        EXPECT_NEAR(azimuth, c.azimuth, 1e-12) << c.xTilt << "," << c.yTilt;
        EXPECT_NEAR(altitude, c.altitude, 1e-12) << c.xTilt << "," << c.yTilt;
        EXPECT_GE(azimuth, 0.0);
        EXPECT_LT(azimuth, 1.0);
    }
}

TEST(StrokeList, StabiliserWindowsAndSmoothingSwitches)
{
    // Raw samples x = 0, 3, 6, 9 with these pressures.
    const double xs[] = {0, 3, 6, 9};
    const double ps[] = {0.2, 0.5, 0.8, 0.2};
    struct Case {
        int window;
        bool position, pressure;
        double x[4], p[4];
    };
    const Case cases[] = {
        {0, true, true, {0, 3, 6, 9}, {0.2, 0.5, 0.8, 0.2}},
        // n copies of the first sample, then means over n + 1.
        {2, true, true, {0, 1, 3, 6}, {0.2, 0.3, 0.5, 0.5}},
        {5, true, true, {0, 0.5, 1.5, 3}, {0.2, 0.25, 0.35, 0.35}},
        {2, true, false, {0, 1, 3, 6}, {0.2, 0.5, 0.8, 0.2}},
        {2, false, true, {0, 3, 6, 9}, {0.2, 0.3, 0.5, 0.5}},
        {2, false, false, {0, 3, 6, 9}, {0.2, 0.5, 0.8, 0.2}},
    };
    for (const Case& c : cases) {
        CStrokeList list;
        list.windowLength = c.window;
        list.SetSmoothPosition(c.position);
        list.SetSmoothPressure(c.pressure);
        for (int k = 0; k < 4; ++k) {
            TStrokePoint in(xs[k], 2.0 * xs[k], ps[k], 0.5, uint64_t(100 + k));
            in.azimuth = 0.125;
            TStrokePoint out;
            EXPECT_TRUE(list.AddStabilised(in, out));
            EXPECT_NEAR(out.x, c.x[k], 1e-12) << "window " << c.window << " sample " << k;
            EXPECT_NEAR(out.y, c.position ? 2.0 * c.x[k] : 2.0 * xs[k], 1e-12);
            EXPECT_NEAR(out.pressure, c.p[k], 1e-12) << "window " << c.window << " sample " << k;
            // The other fields are the raw sample's; the point passed in holds the result.
            EXPECT_EQ(out.time, uint64_t(100 + k));
            EXPECT_EQ(out.azimuth, 0.125);
            EXPECT_EQ(in.x, out.x);
            EXPECT_EQ(list.LastPoint().x, out.x);
        }
        EXPECT_EQ(list.Count(), 4);
    }
}

TEST(StrokeList, ClearRestartsTheWindowAndKeepsTheSettings)
{
    CStrokeList list;
    list.windowLength = 2;
    list.Add(TStrokePoint(10, 0, 1));
    list.Add(TStrokePoint(40, 0, 1));
    list.Clear();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.LastPoint().x, 0.0);
    list.Add(TStrokePoint(100, 0, 1));
    EXPECT_EQ(list.LastPoint().x, 100.0);  // no trace of the previous stroke's window
    EXPECT_EQ(list.windowLength, 2);
}

TEST(StrokeList, CatmullRomAndLinearSamplingWithClampedEnds)
{
    // x = 0, 10, 20, 30; y = 0, 0, 10, 40.
    CStrokeList list;
    const double ys[] = {0, 0, 10, 40};
    for (int k = 0; k < 4; ++k) {
        TStrokePoint p(10.0 * k, ys[k], 0.25 * k, 0.1 * k, uint64_t(100 * (k + 1)));
        p.speed = 0.2 * k;
        list.Add(p);
    }
    struct Case {
        bool curve;
        int i;
        double t;
        double x, y;
    };
    const Case cases[] = {
        {true, 1, 0.5, 15.0, 3.125},   // m1 = 5, m2 = 20: 5t^3 + 5t
        {true, 0, 0.5, 4.375, -0.625},  // p0 clamped to p1
        {true, 2, 0.5, 25.625, 25.625}, // p3 clamped to p2
        {true, 1, 0.0, 10.0, 0.0},
        {true, 1, 1.0, 20.0, 10.0},
        {true, 3, 0.7, 30.0, 40.0},     // at the last point everything clamps to it
        {true, 9, 0.3, 30.0, 40.0},
        {false, 1, 0.25, 12.5, 2.5},
        {false, 3, 0.5, 30.0, 40.0},
    };
    for (const Case& c : cases) {
        list.curveInterp = c.curve;
        TStrokePoint out;
        out.extra = 0.75;
        out.azimuth = 0.5;
        double length = -1;
        EXPECT_TRUE(list.SampleAt(c.i, c.t, out, &length));
        EXPECT_NEAR(out.x, c.x, 1e-12) << c.curve << " " << c.i << " " << c.t;
        EXPECT_NEAR(out.y, c.y, 1e-12) << c.curve << " " << c.i << " " << c.t;
        EXPECT_EQ(out.extra, 0.75);  // not written
        EXPECT_EQ(out.azimuth, 0.5);
    }
    // Altitude, speed and time are linear in both modes.
    for (bool curve : {true, false}) {
        list.curveInterp = curve;
        TStrokePoint out;
        double length = 0;
        list.SampleAt(1, 0.5, out, &length);
        EXPECT_NEAR(out.altitude, 0.15, 1e-12);
        EXPECT_NEAR(out.speed, 0.3, 1e-12);
        EXPECT_NEAR(out.pressure, 0.375, 1e-12);
        EXPECT_EQ(out.time, 250u);
        EXPECT_NEAR(length, std::sqrt(200.0), 1e-12);
        list.SampleAt(1, 0.999, out);
        EXPECT_EQ(out.time, 299u);  // truncated
    }
}

TEST(StrokeList, LengthNearestPointAndAssign)
{
    CStrokeList empty;
    EXPECT_EQ(empty.NearestPoint(0, 0), -1);
    EXPECT_EQ(empty.Length(), 0.0);
    TStrokePoint out(7, 7, 0.5);
    EXPECT_TRUE(empty.SampleAt(0, 0.5, out));
    EXPECT_EQ(out.x, 7.0);

    CStrokeList list = LineOf({0, 3, 3, 10}, {1, 1, 1, 1});
    list.Points()[2].y = 4;  // (3, 4): 3 + 4 + hypot(7, 4)
    EXPECT_NEAR(list.Length(), 7.0 + std::hypot(7.0, 4.0), 1e-12);
    EXPECT_EQ(list.NearestPoint(1.5, 0), 0);  // equal distances: the lower index
    EXPECT_EQ(list.NearestPoint(3, 3.9), 2);
    EXPECT_TRUE(CStrokeList::IsSamePosition(TPointD(3, 4), list.PointAt(2)));
    EXPECT_FALSE(CStrokeList::IsSamePosition(TPointD(3, 4.0000001), list.PointAt(2)));

    list.windowLength = 3;
    list.curveInterp = false;
    list.SetSmoothPressure(false);
    CStrokeList copy;
    copy.AssignFrom(list);
    EXPECT_EQ(copy.Count(), 4);
    EXPECT_EQ(copy.windowLength, 3);
    EXPECT_FALSE(copy.curveInterp);
    EXPECT_TRUE(copy.IsSmoothPressure());  // not copied
}

TEST(StrokeList, CorrectMultipliersAndFades)
{
    TPressurePreset noFade;
    noFade.ppFadeInLen = noFade.ppFadeOutLen = 0.0;
    noFade.ppStylusMul = 0.5;
    noFade.ppFingerMul = 0.25;

    // All points at one place: nothing changes.
    CStrokeList still = LineOf({2, 2, 2}, {0.5, 0.6, 0.7});
    still.Correct(noFade);
    ExpectNear(Pressures(still), {0.5, 0.6, 0.7});

    // A mouse stroke takes the finger multiplier, a mean of 0.7 the stylus one.
    CStrokeList mouse = LineOf({0, 1, 2}, {1, 1, 1});
    mouse.Correct(noFade);
    ExpectNear(Pressures(mouse), {0.25, 0.25, 0.25});
    CStrokeList pen = LineOf({0, 1, 2}, {0.6, 0.8, 0.7});
    pen.Correct(noFade);
    ExpectNear(Pressures(pen), {0.3, 0.4, 0.35});

    // Five points over length 4; positions lag one segment: 0, 0, 0.25, 0.5, 0.75.
    TPressurePreset fades;
    fades.ppFingerMul = 0.5;
    fades.ppFadeFunc = 0;
    CStrokeList five = LineOf({0, 1, 2, 3, 4}, {1, 1, 1, 1, 1});
    five.Correct(fades);
    ExpectNear(Pressures(five), {0, 0, 0.25, 0.5, 0.25});
    fades.ppFadeFunc = 1;
    CStrokeList smooth = LineOf({0, 1, 2, 3, 4}, {1, 1, 1, 1, 1});
    smooth.Correct(fades);
    const double s = 0.5 * std::sin(M_PI / 4);
    ExpectNear(Pressures(smooth), {0, 0, s, 0.5, s});

    // Four points get no fade.
    CStrokeList four = LineOf({0, 1, 2, 3}, {1, 1, 1, 1});
    four.Correct(fades);
    ExpectNear(Pressures(four), {0.5, 0.5, 0.5, 0.5});
}

TEST(StrokeList, CorrectInkPoolsDrawFromTheCallingThreadAndRescale)
{
    SeedRandom(77);
    const double r1 = RandomInt() / 32767.0;
    const double r2 = RandomInt() / 32767.0;
    const int third = RandomInt();

    struct Case {
        int inkFunc;
        double inLen, outLen, outAdd;
        int points;
    };
    const Case cases[] = {
        {0, 0.5, 0.25, 0.3, 5},
        {1, 0.75, 0.25, 0.3, 5},
        {0, 0.5, 0.25, 0.9, 5},  // the end reaches 1.4: everything divided by it
        {0, 0.5, 0.25, 0.3, 4},  // four points: no fade, still the pools
    };
    for (const Case& c : cases) {
        TPressurePreset preset;  // fades on at their defaults
        preset.ppInkFunc = c.inkFunc;
        preset.ppInkPoolInLen = c.inLen;
        preset.ppInkPoolInAdd = 0.1;
        preset.ppInkPoolInRandom = 0.2;
        preset.ppInkPoolOutLen = c.outLen;
        preset.ppInkPoolOutAdd = c.outAdd;
        preset.ppInkPoolOutRandom = 0.05;
        if (c.points == 5)
            preset.ppFadeInLen = preset.ppFadeOutLen = 0.0;
        std::vector<double> xs, ps;
        for (int k = 0; k < c.points; ++k) {
            xs.push_back(k);
            ps.push_back(0.5);
        }
        CStrokeList list = LineOf(xs, ps);
        const double length = c.points - 1;
        const double inAdd = r1 * 0.2 + 0.1, outAdd = r2 * 0.05 + c.outAdd;
        auto shape = [&](double g) { return c.inkFunc == 1 ? (3 - 2 * g) * g * g : g; };
        std::vector<double> want(size_t(c.points), 0.5);
        for (int k = 0; k < c.points; ++k) {
            const double s = k, inPx = c.inLen * length, outPx = c.outLen * length;
            if (s < inPx)
                want[size_t(k)] += (1 - shape(s / inPx)) * inAdd;
            if (s > length - outPx)
                want[size_t(k)] += (1 - shape((length - s) / outPx)) * outAdd;
        }
        double top = 0;
        for (double w : want)
            top = std::max(top, w);
        if (top > 1)
            for (double& w : want)
                w /= top;

        SeedRandom(77);
        list.Correct(preset);
        ExpectNear(Pressures(list), want);
        EXPECT_EQ(RandomInt(), third);  // exactly two draws
    }
}
