#include <gtest/gtest.h>

#include <cmath>

#include "core/util/numeric.h"
#include "objects/base/stage3d.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kGreen = 0xFF40FF40u;

class Renderer3DTest : public ::testing::Test {
protected:
    C3DStage stage;
    koru::CImage32 picture{320, 240};
    koru::CImage32 shadow{320, 240};
    TRect viewport{0, 0, 320, 240};

    C3DRenderer& r() { return stage.renderer; }

    C3DObject* AddBox(double x, double z)
    {
        int index = -1;
        C3DObject* box = stage.objects.AppendNew3DObject(index);
        box->SetBox(100, 100, 100);
        box->SetColour(kGreen);
        box->position.Set(x, 0, z);
        return box;
    }
    C3DObject* AddFloor(double w, double d, int divLong, int divShort)
    {
        int index = -1;
        C3DObject* floor = stage.objects.AppendNew3DObject(index);
        floor->SetPlane(w, d, 1, 1);
        floor->plane.stage = true;
        floor->SetColour(kGreen);
        floor->divLong = divLong;
        floor->divShort = divShort;
        return floor;
    }
    void Draw()
    {
        picture.Fill(kWhite);
        shadow.Fill(C3DRenderer::kShadowKey);
        r().Render(picture, &shadow, viewport);
    }
    // The pixel position of a world point under the current view.
    TPointD At(double x, double y, double z)
    {
        r().SetViewport(viewport);
        return r().Project(r().GetViewMatrix().Transform(TVector3(x, y, z)));
    }
    uint32_t Pixel(const koru::CImage32& image, const TPointD& p)
    {
        uint32_t v = 0;
        image.GetPixel(&v, int(p.x), int(p.y));
        return v;
    }
    // Whether any pixel of the 3 x 3 block around p differs from white.
    bool Inked(const TPointD& p)
    {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (Pixel(picture, TPointD(p.x + dx, p.y + dy)) != kWhite)
                    return true;
        return false;
    }
    int CountInked(const koru::CImage32& image, uint32_t ground)
    {
        int n = 0;
        for (int y = 0; y < image.Height(); ++y)
            for (int x = 0; x < image.Width(); ++x)
                n += Pixel(image, TPointD(x, y)) != ground ? 1 : 0;
        return n;
    }
    void LookStraightDown()
    {
        r().pitch = -kPi / 2;
        r().UpdateEye();
    }
};

TEST_F(Renderer3DTest, CullingEdgesShadowsAndGuides)
{
    AddBox(0, 0);  // the default view: the horizon lies above the picture
    const TPointD farBottom = At(0, 0, 50), nearTop = At(0, 100, -50), side = At(50, 50, 50);
    struct Case {
        bool culling;
        bool farBottom, side;
        size_t guides;
    };
    // The default view of a cube at the origin sees its top and its face z = -50 only.
    const Case cases[] = {{false, true, true, 12}, {true, false, false, 4}};
    for (const Case& c : cases) {
        r().culling = c.culling;
        Draw();
        EXPECT_EQ(Inked(farBottom), c.farBottom) << c.culling;
        EXPECT_EQ(Inked(side), c.side) << c.culling;
        EXPECT_TRUE(Inked(nearTop)) << c.culling;
        EXPECT_EQ(r().vanishPoints.size() + r().parallelAngles.size(), c.guides) << c.culling;
        // The x edges stay level on the screen; the z edges meet at a vanishing point above the box.
        ASSERT_FALSE(r().parallelAngles.empty());
        EXPECT_NEAR(std::sin(r().parallelAngles[0]), 0.0, 1e-9);
        ASSERT_FALSE(r().vanishPoints.empty());
        EXPECT_NEAR(r().vanishPoints[0].x, 160.0, 1e-6);
        EXPECT_LT(r().vanishPoints[0].y, 0.0);
        // The shadow is filled black under the box, whatever the culling.
        EXPECT_EQ(Pixel(shadow, At(0, 0, 0)), 0xFF000000u);
    }
    // An object that is not current adds no guides; one wholly behind the near plane draws nothing.
    int index = -1;
    stage.objects.AppendNew3DObject(index)->SetCameraFromView(r());
    Draw();
    EXPECT_TRUE(r().vanishPoints.empty() && r().parallelAngles.empty());
    stage.objects.GetAt(0)->position.z = -2000;
    Draw();
    EXPECT_EQ(CountInked(picture, kWhite), 0);
}

TEST_F(Renderer3DTest, GridLinesOfLongShortAndSquareFaces)
{
    LookStraightDown();
    r().shadowing = false;
    // The floor of a new 3D layer: the long side (x) in 4 parts, the short side (z) in 3.
    AddFloor(364, 273, 4, 3);
    Draw();
    for (const double x : {-91.0, 0.0, 91.0})
        EXPECT_TRUE(Inked(At(x, 0, 20))) << x;
    EXPECT_FALSE(Inked(At(-182 + 364 / 3.0, 0, 20)));
    for (const double z : {-45.5, 45.5})
        EXPECT_TRUE(Inked(At(50, 0, z))) << z;
    EXPECT_FALSE(Inked(At(50, 0, 0)));

    // A square plane has a flat axis: divShort applies both ways.
    stage.objects.Clear();
    AddFloor(200, 200, 5, 2);
    Draw();
    EXPECT_TRUE(Inked(At(0, 0, 30)));
    EXPECT_TRUE(Inked(At(30, 0, 0)));
    EXPECT_FALSE(Inked(At(-60, 0, 30))) << "no fifths";
    EXPECT_FALSE(Inked(At(30, 0, 60)));

    // Every tenth of 25 lines is darker.
    picture.Fill(kWhite);
    r().SetViewport(viewport);
    r().DrawGridLines(picture, TVector3(-12.5, -10, 100), TVector3(12.5, -10, 100), TVector3(-12.5, 10, 100),
                      TVector3(12.5, 10, 100), 0xFF8080FFu, 25);
    EXPECT_EQ(Pixel(picture, TPointD(150, 120)), 0xFF6F6FDFu);  // line 10
    EXPECT_EQ(Pixel(picture, TPointD(154, 120)), 0xFF8080FFu);
    EXPECT_EQ(Pixel(picture, TPointD(190, 120)), 0xFF6F6FDFu);
}

TEST_F(Renderer3DTest, PickingTiesHiddenObjectsAndFloorFallback)
{
    EXPECT_EQ(r().PickObject(viewport, 160, 120), -1) << "an empty stage";
    C3DRenderer unbound;
    EXPECT_EQ(unbound.PickObject(viewport, 160, 120), -1) << "no list";
    picture.Fill(kWhite);
    unbound.pitch = 0;  // a horizon across the middle, were anything drawn
    unbound.Render(picture, &shadow, viewport);
    EXPECT_EQ(CountInked(picture, kWhite), 0);
    AddBox(0, 0);
    AddBox(0, 0);
    const TPointD centre = At(0, 50, -50);
    EXPECT_EQ(r().PickObject(viewport, int(centre.x), int(centre.y)), 0) << "a tie goes to the earlier";
    EXPECT_EQ(r().PickObject(viewport, 2, 2), -1) << "nothing there, no floor";
    AddFloor(364, 273, 4, 3);
    EXPECT_EQ(r().PickObject(viewport, 2, 2), 2) << "the floor catches the rest";
    stage.objects.GetAt(0)->visible = false;
    EXPECT_EQ(r().PickObject(viewport, int(centre.x), int(centre.y)), 1);
    AddBox(0, -300)->SetBox(20, 20, 20);  // nearer to the eye, in front of the others
    const TPointD nearer = At(0, 10, -310);
    EXPECT_EQ(r().PickObject(viewport, int(nearer.x), int(nearer.y)), 3);
}

TEST_F(Renderer3DTest, HorizonRangeAndWideViewports)
{
    r().pitch = 0;
    r().UpdateEye();
    r().shadowing = false;
    Draw();
    EXPECT_EQ(Pixel(picture, TPointD(5, 120)), 0xFF9F9F9Fu) << "level camera: horizon across the middle";
    EXPECT_EQ(Pixel(picture, TPointD(5, 121)), 0xFF9F9F9Fu) << "two pixels thick";
    r().pitch = -1.4;  // the horizon beyond twice the height above
    r().UpdateEye();
    Draw();
    EXPECT_EQ(CountInked(picture, kWhite), 0);

    // A wide viewport: the horizon reaches its right end (both ends at twice width + height).
    koru::CImage32 wide(1000, 100);
    wide.Fill(kWhite);
    r().pitch = 0;
    r().UpdateEye();
    r().Render(wide, nullptr, TRect(0, 0, 1000, 100));
    uint32_t v = 0;
    wide.GetPixel(&v, 990, 50);
    EXPECT_EQ(v, 0xFF9F9F9Fu);
    wide.GetPixel(&v, 5, 50);
    EXPECT_EQ(v, 0xFF9F9F9Fu);
}

TEST_F(Renderer3DTest, MarkersHiddenMeshBoundsAndNearShadows)
{
    r().pitch = -kPi / 6 - 0.3;
    r().UpdateEye();
    // A 2 x 1 marker: a dark pixel and a key pixel.
    koru::CImage32 marker(2, 1);
    marker.SetPixel(0, 0, 0xFF101010u);
    marker.SetPixel(1, 0, 0xFF0000FFu);
    r().SetMarkerImage(C3DRenderer::kMarkerY, &marker);
    AddBox(0, 0);
    Draw();
    // The y marker sits at the middle of face 1's first edge (1 -> 5: x = 50, z = 50).
    const TPointD m = At(50, 50, 50);
    EXPECT_EQ(Pixel(picture, TPointD(int(m.x), int(m.y))), 0xFF101010u);
    EXPECT_NE(Pixel(picture, TPointD(int(m.x) + 1, int(m.y))), 0xFF0000FFu) << "key pixels stay transparent";

    // A hidden current mesh: no edges or shadow of its own, but its bounding box.
    stage.objects.Clear();
    C3DVertexList vertices;
    vertices.AddVertex(-1, 0, -1);
    vertices.AddVertex(1, 0, -1);
    vertices.AddVertex(0, 2, 1);
    C3DFaceList faces;
    faces.AddTriangle(0, 1, 2);
    int index = -1;
    C3DObject* mesh = stage.objects.AppendNew3DObject(index);
    mesh->SetMesh(vertices, faces, 100, 100, 100);
    mesh->visible = false;
    Draw();
    EXPECT_GT(CountInked(picture, kWhite), 0);
    EXPECT_EQ(CountInked(shadow, C3DRenderer::kShadowKey), 0);
    EXPECT_EQ(r().vanishPoints.size() + r().parallelAngles.size(), 12u) << "the box's guides";

    // Faces naming a vertex the mesh lacks are skipped by drawing, shadows and picking.
    C3DFaceList bad;
    bad.AddQuad(0, 1, 2, 7);
    mesh->SetMesh(vertices, bad, 100, 100, 100);
    mesh->visible = true;
    stage.objects.AppendNew3DObject(index)->SetCameraFromView(r());
    Draw();
    EXPECT_EQ(CountInked(picture, kWhite), 0);
    EXPECT_EQ(CountInked(shadow, C3DRenderer::kShadowKey), 0);
    EXPECT_EQ(r().PickObject(viewport, 160, 120), -1);

    // A shadow face with a vertex nearer than the near plane is not filled.
    const TVector3 q[3] = {{0, 0, 1}, {50, 0, 100}, {0, 50, 100}};
    r().FillProjectedPolygon(shadow, q, 3, 0xFF000000u);
    EXPECT_EQ(CountInked(shadow, C3DRenderer::kShadowKey), 0);
    const TVector3 q2[3] = {{0, 0, 100}, {50, 0, 100}, {0, 50, 100}};
    r().FillProjectedPolygon(shadow, q2, 3, 0xFF000000u);
    EXPECT_GT(CountInked(shadow, C3DRenderer::kShadowKey), 0);

    // The shadow blend moves shadowed pixels 16/255 toward black, keeping alpha; the key leaves them.
    picture.Fill(kWhite);
    C3DRenderer::BlendShadow(picture, 0, 0, shadow);
    EXPECT_EQ(Pixel(picture, TPointD(170, 110)), 0xFFEFEFEFu);
    EXPECT_EQ(Pixel(picture, TPointD(5, 5)), kWhite);
}

}  // namespace
