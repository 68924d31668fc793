// The tablet state: proximity, samples, the tilt rule, and the tablet mode's two paths.

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "canvas/base/tablet_state.h"
#include "canvas_fixture.h"

namespace {
struct TabletStateTest : CanvasFixture {};
}  // namespace

TEST_F(TabletStateTest, ProximityAndSamples)
{
    CTabletState tablet;
    controller.SetTabletState(&tablet);
    EXPECT_FALSE(controller.IsPenInProximity());  // no pen yet
    EXPECT_EQ(tablet.GetPressure(), 0.0);
    tablet.EnterProximity();
    EXPECT_TRUE(controller.IsPenInProximity());
    tablet.SetSample(10.5, 20.25, 0.75, -1.0);
    tablet.SetAzimuth(0.3);
    tablet.LeaveProximity();
    EXPECT_FALSE(controller.IsPenInProximity());
    EXPECT_TRUE(tablet.IsPenSeen());           // the eraser test still reads the last altitude
    EXPECT_EQ(tablet.GetAltitude(), -1.0);
    EXPECT_EQ(tablet.GetX(), 10.5);
    EXPECT_EQ(tablet.GetY(), 20.25);
    EXPECT_EQ(tablet.GetPressure(), 0.75);
    EXPECT_EQ(tablet.GetAzimuth(), 0.3);
    EXPECT_EQ(tablet.GetSecondValue(), 0.0);
}

TEST_F(TabletStateTest, TiltToAltitudeAndAzimuth)
{
    struct Case {
        double tx, ty;
        double altitude, azimuth;
    };
    const Case cases[] = {
        {0, 0, 1.0, 0.25},     // upright
        {90, 0, 0.0, 0.25},    // flat along x
        {0, 90, 0.0, 0.5},
        {-90, 0, 0.0, 0.75},
        {0, -90, 0.0, 0.0},    // 1.0 wraps to 0
        {90, 90, 0.0, 0.375},  // the sum above 1 is cut
        // Tilts that are not numbers: NaN reads as 0, an infinity as 90 degrees of its sign.
        {NAN, 0, 1.0, 0.25},
        {NAN, NAN, 1.0, 0.25},
        {INFINITY, 0, 0.0, 0.25},
        {0, -INFINITY, 0.0, 0.0},
        {-INFINITY, NAN, 0.0, 0.75},
    };
    for (const Case& c : cases) {
        double alt = -2, az = -2;
        TiltToAltitudeAzimuth(c.tx, c.ty, alt, az);
        EXPECT_NEAR(alt, c.altitude, 1e-12) << c.tx << "," << c.ty;
        EXPECT_NEAR(az, c.azimuth, 1e-12) << c.tx << "," << c.ty;
    }
    double alt = 0, az = 0;
    TiltToAltitudeAzimuth(30, 0, alt, az);
    EXPECT_NEAR(alt, std::acos(0.5) / (3.14159265358979323846 / 2), 1e-12);
}

// One thread writes samples while another reads them: no torn values and no data race.
TEST_F(TabletStateTest, WrittenOnOneThreadReadOnAnother)
{
    CTabletState tablet;
    std::thread writer([&] {
        for (int i = 1; i <= 20000; ++i) {
            tablet.SetSample(i, i, 0.5, 1.0);
            tablet.EnterProximity();
        }
    });
    double last = 0;
    for (int i = 0; i < 20000; ++i) {
        const double x = tablet.GetX();
        EXPECT_EQ(x, std::floor(x));
        EXPECT_GE(x, last);
        last = x;
    }
    writer.join();
    EXPECT_EQ(tablet.GetX(), 20000.0);
}
