/*
 * Drives a 3D view controller with synthetic mouse, wheel and key input and checks the objects,
 * camera and picture that result. The fixture builds a stage with a floor at index 0 and a box at
 * index 1, then hands the stage's renderer to the controller. Keys come from a global set that a
 * provider callback reads, so a test must fill the set before the press it should affect. The
 * distance step functions are checked first, and later tests rely on their values.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/image/picture_file.h"
#include "core/util/numeric.h"
#include "core/util/progress.h"
#include "objects/base/stage3d.h"
#include "objects/base/view3d_controller.h"

namespace {

// Global because the provider lambda captures nothing; the tests assign the keys held at that
// moment.
std::set<int32_t> g_view3dKeys;

class View3DControllerTest : public ::testing::Test {
protected:
    View3DControllerTest()
    {
        // Keys left by an earlier test would otherwise still count as held here.
        g_view3dKeys.clear();
        SetKeyStateProvider([](int32_t key) { return g_view3dKeys.count(key) != 0; });
        int index = -1;
        C3DObject* floor = stage.objects.AppendNew3DObject(index);
        floor->SetPlane(364, 273, 1, 1);
        floor->plane.stage = true;
        stage.objects.InsertBox(kNewObjectColour);
        view.Resize(nullptr, 640, 480);
    }
    // The provider outlives the fixture unless it is taken out, so it is reset here.
    ~View3DControllerTest() override { SetKeyStateProvider(nullptr); }

    // Valid only while the box keeps index 1, the place the constructor's order of insertion gives
    // it.
    C3DObject& Box() { return *stage.objects.GetAt(1); }
    // Equal start and end points make a click. The move carries no button, so the controller has
    // to remember the one from the press.
    void Drag(int x0, int y0, int x1, int y1, int button = 1)
    {
        view.MousePress(nullptr, x0, y0, button);
        view.MouseMove(nullptr, x1, y1);
        view.MouseRelease();
    }

    C3DStage stage;
    // Declared after the stage because it is built from the address of the stage's renderer.
    C3DViewController view{&stage.renderer, 1.0};
};

TEST(View3DSteps, ThresholdTables)
{
    struct Case {
        double d, zoom, pan, move;
    };
    // Rows sit on or beside the bounds: 9.9 still has zoom step 1 while 10 has 2, so a bound
    // belongs to the larger step. The row for -12 gives the steps of a positive distance, since
    // the camera may pass its target.
    const Case cases[] = {
        {0, 1, 0.1, 0.25},      {9.9, 1, 0.1, 0.25},  {10, 2, 0.25, 0.25}, {-12, 2, 0.25, 0.25},
        {99, 5, 0.5, 0.25},     {100, 10, 1, 0.25},   {300, 10, 1, 1},     {500, 15, 2, 1},
        {600, 20, 2, 1},        {800, 40, 2, 1},      {1000, 40, 5, 2},    {2000, 100, 5, 2},
        {3000, 100, 5, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZoomStep(c.d), c.zoom) << c.d;
        EXPECT_EQ(PanStep(c.d), c.pan) << c.d;
        EXPECT_EQ(MoveStep(c.d), c.move) << c.d;
    }
}

TEST_F(View3DControllerTest, GeometryPickingAndPicture)
{
    // At width 640 the yaw slider starts at 640 - 20 - 180 - 10 = 430; the scaled view below
    // multiplies each of these parts by 1.5.
    EXPECT_EQ(view.GetYawSliderRect(), TRect(430, 10, 180, 20));
    EXPECT_EQ(view.GetPitchSliderRect(), TRect(610, 30, 20, 180));
    EXPECT_EQ(view.GetRollSliderRect(), TRect(10, 450, 180, 20));
    C3DViewController scaled(&stage.renderer, 1.5);
    scaled.Resize(nullptr, 800, 600);
    EXPECT_EQ(scaled.GetYawSliderRect(), TRect(800 - 30 - 270 - 15, 15, 270, 30));
    // The fit keeps 4:3: height 480 limits the width to 640, and width 320 limits the height to
    // 240.
    EXPECT_EQ(view.GetFitSize(1000, 480), TRect(0, 0, 640, 480));
    EXPECT_EQ(view.GetFitSize(320, 480), TRect(0, 0, 320, 240));

    // A wide widget: the picture is centred and a widget point maps onto it.
    view.Resize(nullptr, 1000, 480);
    const koru::CImageView& image = view.GetViewImage();
    uint32_t v = 0;
    image.GetPixel(&v, 0, 0);
    EXPECT_EQ(v, 0xFFD0D0D0u) << "checkerboard around the stage";
    image.GetPixel(&v, 8, 0);
    EXPECT_EQ(v, 0xFFE8E8E8u);
    // The picture is 640 wide in 1000, so it starts at (1000 - 640) / 2 = 180, and this is its
    // first column.
    image.GetPixel(&v, 180, 100);
    EXPECT_EQ(v, 0xFF7F7F7Fu) << "the frame: black at 128 over white";
    // Widget x 500 is picture x 500 - 180 = 320, the horizontal middle.
    EXPECT_EQ(view.PickAt(500, 200), 1) << "the box in the middle";
    EXPECT_EQ(view.PickAt(185, 5), 0) << "empty ground picks the floor";

    // The axis markers are our resources: a dark letter on the key colour.
    koru::CImage32 marker(0, 0);
    ASSERT_TRUE(LoadImage32(QStringLiteral(":/images/obj3d_y.png"), marker));
    EXPECT_EQ(marker.Width(), 15);
    EXPECT_EQ(marker.Height(), 20);
    marker.GetPixel(&v, 0, 0);
    EXPECT_EQ(v, 0xFF0000FFu);
}

TEST_F(View3DControllerTest, SelectAndNothingWithoutCurrentObject)
{
    EXPECT_EQ(stage.objects.GetCurrentIndex(), 1);
    g_view3dKeys = {kKeyControl};
    Drag(5, 5, 5, 5);
    EXPECT_EQ(stage.objects.GetCurrentIndex(), 1) << "Ctrl held: no pick";
    g_view3dKeys.clear();
    Drag(5, 5, 5, 5);
    EXPECT_EQ(stage.objects.GetCurrentIndex(), 0) << "empty space selects the floor";
    EXPECT_EQ(stage.objects.GetSelectedIndices(), std::vector<int>{0});
    Drag(320, 200, 320, 200);  // on the box
    EXPECT_EQ(stage.objects.GetCurrentIndex(), 1);

    C3DStage empty;
    C3DViewController none(&empty.renderer, 1.0);
    none.Resize(nullptr, 64, 48);
    none.SetMode(C3DViewController::kModeMove);
    g_view3dKeys = {kKeySpace};
    none.MousePress(nullptr, 1, 1, 1);
    // On a stage with objects a drag with Space turns the camera; without a current object the
    // pitch must stay at a new renderer's value.
    none.MouseMove(nullptr, 30, 40);
    none.WheelCloser(nullptr);
    EXPECT_EQ(empty.renderer.pitch, C3DRenderer().pitch);
    EXPECT_EQ(empty.renderer.distance, 580.0) << "the wheel works on the camera alone";
}

TEST_F(View3DControllerTest, SlidersTurnOnlyWhatMayTurn)
{
    view.SetMode(C3DViewController::kModeRotate);
    const TRect yaw = view.GetYawSliderRect(), pitch = view.GetPitchSliderRect(), roll = view.GetRollSliderRect();
    const int mid = yaw.x + yaw.w / 2;
    // Half the slider is 90 pixels and stands for a half turn, so 45 pixels give a quarter turn;
    // moving right makes the yaw negative.
    Drag(mid, 15, mid + 45, 15);
    EXPECT_NEAR(Box().ry, -kPi / 2, 1e-12);
    uint32_t v = 0;
    view.GetViewImage().GetPixel(&v, mid + 45, 20);
    EXPECT_EQ(v, 0xFFFF0000u) << "the yaw line follows the angle";
    Drag(mid, 15, mid + 200, 15);
    EXPECT_NEAR(Box().ry, -kPi, 1e-12) << "clamped";
    EXPECT_TRUE(view.IsChanged());
    view.MousePress(nullptr, mid + 60, 15, 2);
    view.MouseRelease();
    EXPECT_EQ(Box().ry, 0.0) << "a right click resets at once";
    // 30 of the 90 pixels above the middle give -kPi / 3, with no motion after the press.
    Drag(615, pitch.y + pitch.h / 2 - 30, 615, pitch.y + pitch.h / 2 - 30);
    EXPECT_NEAR(Box().rx, -kPi / 3, 1e-12) << "the press itself sets the angle";
    Drag(roll.x + roll.w / 2, 455, roll.x + roll.w / 2 + 9, 455);
    EXPECT_NEAR(Box().rz, kPi / 10, 1e-12);

    // A billboard pitches and rolls but does not yaw; the floor and cameras do not turn at all.
    Box().billboard = true;
    Drag(mid, 15, mid + 45, 15);
    EXPECT_EQ(Box().ry, 0.0);
    Drag(roll.x + roll.w / 2, 455, roll.x + roll.w / 2 + 45, 455);
    EXPECT_NEAR(Box().rz, kPi / 2, 1e-12);
    stage.objects.SelectOnly(0);
    // A nonzero angle makes a wrong reset by the right click visible.
    stage.objects.GetAt(0)->rx = 0.25;
    Drag(mid, 15, mid + 45, 15);
    Drag(615, 40, 615, 40);
    view.MousePress(nullptr, 615, 40, 2);
    view.MouseRelease();
    EXPECT_EQ(stage.objects.GetAt(0)->ry, 0.0);
    EXPECT_EQ(stage.objects.GetAt(0)->rx, 0.25) << "neither dragged nor reset";
    stage.objects.AddNamedCamera(stage.renderer);
    Drag(615, 40, 615, 40);
    // The floor still has 0.25, so reading 0.0 also shows that the added camera is now the current
    // object.
    EXPECT_EQ(stage.objects.GetCurrent()->rx, 0.0);
}

TEST_F(View3DControllerTest, CameraZoomAndMoveDrags)
{
    C3DRenderer& r = stage.renderer;
    const double pitch = r.pitch;
    // Presses without motion change nothing, in camera, zoom and move drags alike.
    for (const std::set<int32_t>& keys : {std::set<int32_t>{kKeySpace}, std::set<int32_t>{kKeySpace, kKeyControl}}) {
        g_view3dKeys = keys;
        Drag(100, 100, 100, 100);
        Drag(100, 100, 100, 100, 2);
    }
    g_view3dKeys.clear();
    view.SetMode(C3DViewController::kModeMove);
    Drag(320, 200, 320, 200);
    view.SetMode(C3DViewController::kModeSelect);
    EXPECT_FALSE(view.IsChanged());
    g_view3dKeys = {kKeySpace};
    Drag(100, 100, 110, 120);
    EXPECT_NEAR(r.pitch, pitch - 0.2, 1e-12);
    EXPECT_NEAR(r.yaw, -0.1, 1e-12);
    EXPECT_TRUE(view.IsChanged());
    // With both angles at zero the pan runs along the world's x and y, so the target can be
    // checked by coordinate.
    r.pitch = 0, r.yaw = 0;
    Drag(100, 100, 110, 120, 2);
    EXPECT_NEAR(r.target.x, -20.0, 1e-12) << "pan 2 per pixel at distance 600";
    EXPECT_NEAR(r.target.y, 40.0, 1e-12);
    g_view3dKeys = {kKeySpace, kKeyControl};
    // ZoomStep(600) is 20 and 5 pixels move the camera by 10, from 600 to 590.
    Drag(100, 100, 100, 105);
    EXPECT_EQ(r.distance, 590.0) << "down: closer by half a zoom step";
    g_view3dKeys.clear();

    // Three notches closer from 12; the distance may pass the target.
    r.distance = 12;
    // The step is taken anew at each notch: 2 at 12 and at 10, then 1 at 8.
    for (const double expected : {10.0, 8.0, 7.0}) {
        view.WheelCloser(nullptr);
        EXPECT_EQ(r.distance, expected);
    }
    // Eight more notches of 1 lead from 7 to -1, past the target.
    for (int i = 0; i < 8; ++i)
        view.WheelCloser(nullptr);
    EXPECT_LT(r.distance, 0.0);
    view.WheelFarther(nullptr);

    // Move mode: over the ground along the screen at yaw 0, up with the right button; never the floor.
    r.distance = 600;
    // The distance is back at 600, where MoveStep gives 1, so pixels equal units; 4 pixels up the
    // screen add 4 to z.
    view.SetMode(C3DViewController::kModeMove);
    Drag(100, 100, 104, 96);
    EXPECT_EQ(Box().position.x, 4.0);
    EXPECT_EQ(Box().position.z, 4.0);
    Drag(100, 100, 100, 90, 2);
    EXPECT_EQ(Box().position.y, 10.0);
    stage.objects.SelectOnly(0);
    Drag(100, 100, 140, 140);
    EXPECT_EQ(stage.objects.GetAt(0)->position.x, 0.0);
    EXPECT_EQ(stage.objects.GetAt(0)->position.z, 0.0);
}

}  // namespace
