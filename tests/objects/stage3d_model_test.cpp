/*
 * Checks the 3D model that rendering rests on, from single matrices up to a whole copied stage. An
 * object builds vertices and faces from its kind and sizes, a matrix of row vectors places them in
 * the world, and the renderer's view matrix, near clipping and projection take points on to
 * viewport pixels. The list tests write a list as a string of letters, run one operation and read
 * the list back as letters, checking that selection flags, current index and default camera stay
 * in step with the objects. Every test builds its own objects, so none depends on another having
 * run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "core/util/numeric.h"
#include "objects/base/material.h"
#include "objects/base/stage3d.h"

namespace {

// The tolerance absorbs the rounding of sines and cosines, since cos(pi / 2) is not exactly 0 in
// floating point. The text names the failing case, because the reported line lies in this helper.
void ExpectNear(const TVector3& v, double x, double y, double z, const char* what)
{
    EXPECT_NEAR(v.x, x, 1e-9) << what;
    EXPECT_NEAR(v.y, y, 1e-9) << what;
    EXPECT_NEAR(v.z, z, 1e-9) << what;
}

TEST(Math3D, MatricesAndCameraProjection)
{
    // Row vectors: the translation is applied after the rotation, from the last row.
    const TVector3 turned = MakeObjectMatrix(TVector3(0, 0, 0), 0, 0, kPi / 2).Transform(TVector3(1, 0, 0));
    ExpectNear(turned, 0, -1, 0, "roll about the object's own z");
    // The turn gives (0, -1, 0), and adding (5, 6, 7) gives (5, 5, 7). Moving first would swing
    // the offset around as well.
    ExpectNear(MakeObjectMatrix(TVector3(5, 6, 7), 0, 0, kPi / 2).Transform(TVector3(1, 0, 0)), 5, 5, 7, "then moved");
    // The three quarter turns share one sense: x goes to -y, y to -z and x to +z. Flipping the
    // sign in just one of them would break combined rotations.
    ExpectNear(TMatrix4::MakeRotationX(kPi / 2).Transform(TVector3(0, 1, 0)), 0, 0, -1, "x turn");
    ExpectNear(TMatrix4::MakeRotationY(kPi / 2).Transform(TVector3(1, 0, 0)), 0, 0, 1, "y turn");
    // Scaling (1, 1, 1) gives (2, 3, 4) and the move then makes x = 3. In the opposite order x
    // would be (1 + 1) * 2 = 4.
    ExpectNear(MakeMeshMatrix(TVector3(1, 0, 0), 0, 0, 0, 2, 3, 4).Transform(TVector3(1, 1, 1)), 3, 3, 4, "scale first");
    ExpectNear(TMatrix4::MakeFlattenY().Transform(TVector3(1, 9, 2)), 1, 0, 2, "flattened");
    TVector3 zero;
    // A zero vector has no direction to stretch, so it must stay as it is instead of dividing by
    // its length and yielding NaN.
    zero.SetLength(1);
    ExpectNear(zero, 0, 0, 0, "zero vector keeps its length");
    TVector3 v(3, 0, 4);
    v.SetLength(1);
    ExpectNear(v, 0.6, 0, 0.8, "normalised");
    // The turn is a cross product of edges, so its sign gives the winding: going along x and then
    // along y yields +z.
    EXPECT_EQ(TriangleTurn(TVector3(0, 0, 0), TVector3(1, 0, 0), TVector3(1, 1, 0)).z, 1.0);

    C3DRenderer r;
    // The eye stands 600 from the target and 30 degrees above it: 600 * sin 30 = 300 high and 600
    // * cos 30 = 519.6 back along -z.
    ExpectNear(r.eye, 0, 300, -519.6152422706632, "default eye");
    ExpectNear(r.GetViewMatrix().Transform(r.target), 0, 0, 600, "target ahead");
    r.SetViewport(TRect(0, 0, 640, 480));
    const TPointD centre = r.Project(TVector3(0, 0, 600));
    EXPECT_DOUBLE_EQ(centre.x, 320);
    EXPECT_DOUBLE_EQ(centre.y, 240);
    // Scale 800 (the diagonal), focal 1 at 90 degrees: x / z = 0.1 lands 80 pixels right, y up.
    const TPointD p = r.Project(TVector3(10, 5, 100));
    EXPECT_DOUBLE_EQ(p.x, 400);
    // y / z = 0.05 gives 40 pixels, subtracted from the centre's 240 because pixel rows grow
    // downward.
    EXPECT_DOUBLE_EQ(p.y, 200);
    const TPointD atEye = r.Project(TVector3(10, 5, 0));
    EXPECT_DOUBLE_EQ(atEye.x, 320) << "depth 0 projects to the centre";

    struct FovCase {
        double angle, x;
    };
    // Angles outside the open range 0 to 180 behave like 90 degrees and land at 400. At 60 degrees
    // the focal length is 1 / tan 30 = sqrt 3, so the 80 pixels grow to about 138.6.
    const FovCase fovs[] = {{0, 400}, {180, 400}, {-30, 400}, {250, 400}, {60, 320 + 80 * std::sqrt(3.0)}};
    for (const FovCase& c : fovs) {
        r.fieldOfView = c.angle;
        // The viewport is set again after each change of angle, so the projection is tested with
        // both settings in place.
        r.SetViewport(TRect(0, 0, 640, 480));
        EXPECT_NEAR(r.Project(TVector3(10, 0, 100)).x, c.x, 1e-9) << c.angle;
    }
    // The loop leaves the angle at 60, so 90 is restored to get the plain offset of 80 pixels
    // again.
    r.fieldOfView = 90;
    r.roll = kPi / 2;
    // The viewport's own position counts: its centre is (10 + 320, 20 + 240) = (330, 260).
    r.SetViewport(TRect(10, 20, 640, 480));
    const TPointD rolled = r.Project(TVector3(10, 0, 100));
    EXPECT_NEAR(rolled.x, 330, 1e-9);
    EXPECT_NEAR(rolled.y, 260 - 80, 1e-9) << "a quarter roll turns right into up";

    // Setting, comparing and copying views.
    T3DCamera c;
    c.ax = 1, c.distance = 50, c.rz = 0.5, c.angle = 45;
    r.SetCamera(c);
    EXPECT_TRUE(r.CameraEquals(c));
    // With distance 50 at the default 30 degrees the eye is 25 up and 25 * sqrt 3 back, shifted by
    // ax = 1. The value in rz does not move it.
    ExpectNear(r.eye, 1, 25, -25 * std::sqrt(3.0), "eye from the set view");
    // NaN needs its own case: a check that looks for a difference above some tolerance would find
    // none, since ordered comparisons with NaN are false.
    c.angle = NAN;
    EXPECT_FALSE(r.CameraEquals(c));
    r.culling = true;
    r.shadowing = false;
    C3DRenderer copy;
    copy.CopyCamera(r);
    EXPECT_TRUE(copy.CameraEquals(r.GetCamera()));
    EXPECT_TRUE(copy.culling);
    EXPECT_FALSE(copy.shadowing);
    // The source was last set to start at (10, 20), so a rectangle at the origin is the copy's
    // own.
    EXPECT_EQ(copy.GetViewport(), TRect(0, 0, 640, 480)) << "the viewport is not copied";
    copy.InitCamera();
    EXPECT_TRUE(copy.CameraEquals(T3DCamera()));
}

// The near plane lies at depth 2, and points exactly on it count as inside.
TEST(Math3D, NearPlaneClip)
{
    struct Case {
        TVector3 a, b;
        bool kept;
        TVector3 outA, outB;
    };
    // The first segment crosses at (2 - 1) / (3 - 1) = 0.5, giving (1, 0, 2); its reverse shows
    // that the ends keep their order. The last one only touches the plane, so it is kept with both
    // ends at the touching point.
    const Case cases[] = {
        {{0, 0, 1}, {2, 0, 3}, true, {1, 0, 2}, {2, 0, 3}},  // cut at the midpoint
        {{2, 0, 3}, {0, 0, 1}, true, {2, 0, 3}, {1, 0, 2}},
        {{0, 0, 1.9}, {5, 0, 1.9}, false, {}, {}},
        {{0, 0, 2}, {3, 0, 5}, true, {0, 0, 2}, {3, 0, 5}},  // unchanged
        {{0, 0, -10}, {12, 0, 2}, true, {12, 0, 2}, {12, 0, 2}},
    };
    const C3DRenderer r;
    for (const Case& c : cases) {
        // Clipping moves the ends in place, so it works on copies of the table's points.
        TVector3 a = c.a, b = c.b;
        ASSERT_EQ(r.ClipSegmentToNear(a, b), c.kept) << c.a.z << " " << c.b.z;
        // The ends of a rejected segment are not checked, so callers should not count on their
        // values.
        if (!c.kept)
            continue;
        ExpectNear(a, c.outA.x, c.outA.y, c.outA.z, "a");
        ExpectNear(b, c.outB.x, c.outB.y, c.outB.z, "b");
    }
}

TEST(Objects3D, BuildersCountsWindingsAndAxes)
{
    C3DObject fresh;
    EXPECT_EQ(fresh.colour, 0xFFFF0000u);
    EXPECT_TRUE(fresh.visible);
    EXPECT_EQ(fresh.divLong, 1);
    EXPECT_EQ(fresh.divShort, 1);
    // The colour's alpha byte is forced to FF, so a colour given without alpha still comes out
    // opaque.
    fresh.SetColour(0x00123456u);
    EXPECT_EQ(fresh.colour, 0xFF123456u);

    struct Case {
        std::function<void(C3DObject&)> make;
        int vertices, faces, longest, shortest, flat;
    };
    // Axes are 0, 1, 2 for x, y, z, and -1 means that no single axis qualifies, as with a cube's
    // equal sides. A plane of 3 x 2 parts has 4 * 3 = 12 vertices and 6 faces. Stairs take 8
    // vertices and 2 faces per step, so zero steps give an empty mesh.
    const Case cases[] = {
        {[](C3DObject& o) { o.SetBox(100, 100, 100); }, 8, 6, -1, -1, -1},
        {[](C3DObject& o) { o.SetBox(300, 100, 200); }, 8, 6, 0, 1, -1},
        {[](C3DObject& o) { o.SetPlane(364, 273, 1, 1); }, 4, 1, 0, 1, 1},
        {[](C3DObject& o) { o.SetPlane(100, 100, 3, 2); }, 12, 6, -1, 1, 1},
        {[](C3DObject& o) { o.SetRoof(200, 50, 100, 0.5); }, 6, 5, 0, 1, -1},
        {[](C3DObject& o) { o.SetStairway(100, 20, 30, 0); }, 0, 0, -1, -1, -1},
        {[](C3DObject& o) { o.SetStairway(100, 20, 30, 3); }, 24, 6, 0, 1, -1},
        {[](C3DObject& o) {
             o.SetBox(1, 1, 1);
             // Changing the kind alone leaves the old mesh in place; the rebuild must then clear
             // the box's vertices, as a camera has none.
             o.kind = C3DObject::kKindCamera;
             o.RebuildMesh();
         },
         0, 0, -1, -1, -1},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        C3DObject o;
        cases[i].make(o);
        EXPECT_EQ(o.vertices.Count(), cases[i].vertices) << i;
        EXPECT_EQ(o.faces.Count(), cases[i].faces) << i;
        EXPECT_EQ(o.vertices.GetLongestAxis(), cases[i].longest) << i;
        EXPECT_EQ(o.vertices.GetShortestAxis(), cases[i].shortest) << i;
        EXPECT_EQ(o.vertices.GetFlatAxis(), cases[i].flat) << i;
        // Asking for the item just past the end gives null, which for an empty mesh is already
        // index 0.
        EXPECT_EQ(o.vertices.Get(o.vertices.Count()), nullptr) << i;
        EXPECT_EQ(o.faces.Get(-1), nullptr) << i;
    }

    // Box faces all wind the same way seen from outside: their turn points out of the box (the renderer's
    // culling relies on it).
    C3DObject box;
    box.SetBox(2, 2, 2);
    for (int f = 0; f < box.faces.Count(); ++f) {
        const T3DFace& face = *box.faces.Get(f);
        TVector3 q[3], centre;
        for (int k = 0; k < 3; ++k) {
            const T3DVertex& v = *box.vertices.Get(face.idx[k]);
            q[k].Set(v.x, v.y, v.z);
        }
        for (int k = 0; k < 4; ++k) {
            const T3DVertex& v = *box.vertices.Get(face.idx[k]);
            // The box stands on y = 0, so subtracting 1 puts its middle at the origin. The sum of
            // the four corners then points straight out through the face.
            centre.Add(TVector3(v.x, v.y - 1, v.z));
        }
        const TVector3 n = TriangleTurn(q[0], q[1], q[2]);
        // A positive dot product means that turn and outward direction agree; reversing the corner
        // order of one face would make it negative.
        EXPECT_GT(n.x * centre.x + n.y * centre.y + n.z * centre.z, 0) << "face " << f;
    }
    // The plane's quad is (0, 1, 3, 2); the roof's ridge over the middle lies at z = 0.
    C3DObject plane, roof;
    plane.SetPlane(10, 10, 1, 1);
    EXPECT_EQ(plane.faces.Get(0)->idx[2], 3);
    EXPECT_EQ(plane.faces.Get(0)->idx[3], 2);
    roof.SetRoof(10, 5, 8, 0.5);
    EXPECT_EQ(roof.vertices.Get(0)->z, 0.0);
    // A roof mixes face sizes, so loops over a face's corners have to go by num rather than assume
    // four.
    EXPECT_EQ(roof.faces.Get(3)->num, 3);
}

TEST(Objects3D, GroundPlacementMeshScaleAndAssign)
{
    C3DObject box;
    box.SetBox(100, 100, 100);
    box.PlaceOnGround(0);
    EXPECT_EQ(box.position.y, 0.0);
    // The turn carries z onto y, so the box now reaches from -50 to 50 around its position and has
    // to rise by 50.
    box.rx = kPi / 2;
    box.PlaceOnGround(0);
    EXPECT_NEAR(box.position.y, 50.0, 1e-9) << "turned onto its face z = -50";
    C3DObject camera;
    camera.position.y = 7;
    camera.PlaceOnGround(0);
    EXPECT_EQ(camera.position.y, 7.0) << "no faces, no change";

    // A flat mesh: the flat axis keeps scale 1, the others take size / extent.
    C3DVertexList vertices;
    vertices.AddVertex(0, 0, 0);
    vertices.AddVertex(2, 0, 0);
    vertices.AddVertex(2, 0, 4);
    C3DFaceList faces;
    faces.AddTriangle(0, 1, 2);
    faces.AddQuad(0, 1, 2, 9);  // an index past the vertices is skipped
    C3DObject mesh;
    mesh.SetMesh(vertices, faces, 10, 10, 10);
    EXPECT_EQ(mesh.kind, C3DObject::kKindMesh);
    // The extents are 2, 0 and 4, so size 10 gives 10 / 2 = 5 and 10 / 4 = 2.5. The flat y axis
    // would divide by zero and keeps 1.
    EXPECT_EQ(mesh.mesh.scale[0], 5.0);
    EXPECT_EQ(mesh.mesh.scale[1], 1.0);
    EXPECT_EQ(mesh.mesh.scale[2], 2.5);
    EXPECT_EQ(mesh.vertices.GetFlatAxis(), 1);
    mesh.rz = kPi / 2;
    mesh.PlaceOnGround(0);
    EXPECT_NEAR(mesh.position.y, 10.0, 1e-9) << "scaled x of 10 turned to y = -10";
    C3DObject copy;
    copy.Assign(&mesh);
    // Assigning null to an object leaves it unchanged, unlike the list's Assign, which empties the
    // list.
    copy.Assign(nullptr);
    EXPECT_EQ(copy.vertices.Count(), 3);
    // The face with the bad index is copied too: it is passed over when used, not removed from the
    // mesh.
    EXPECT_EQ(copy.faces.Count(), 2);
    EXPECT_EQ(copy.mesh.bounds[5], 4.0);
    EXPECT_EQ(copy.mesh.scale[2], 2.5);
    EXPECT_EQ(copy.rz, mesh.rz);
    C3DObject stairs;
    stairs.SetStairway(10, 2, 3, 4);
    copy.Assign(&stairs);
    EXPECT_EQ(copy.faces.Count(), 8) << "a built kind rebuilds its mesh";
}

// Builds a list of the kinds, one letter each: c camera, d default camera, b box, f stage floor.
void FillList(C3DObjectList& list, const char* kinds)
{
    list.Clear();
    C3DRenderer view;
    for (const char* k = kinds; *k; ++k) {
        int index = -1;
        C3DObject* o = list.AppendNew3DObject(index);
        if (*k == 'c' || *k == 'd') {
            o->SetCameraFromView(view);
            // The flag is written directly instead of through the list, so a case can start from
            // any mix of cameras.
            o->defaultCamera = *k == 'd';
        } else if (*k == 'f') {
            o->SetPlane(100, 100, 1, 1);
            o->plane.stage = true;
        } else {
            o->SetBox(1, 1, 1);
        }
    }
}

// The inverse of FillList, so results compare as short strings. Whatever is neither a camera nor a
// stage floor reads as b.
std::string Kinds(const C3DObjectList& list)
{
    std::string s;
    for (int i = 0; i < list.GetCount(); ++i) {
        const C3DObject* o = list.GetAt(i);
        s += o->kind == C3DObject::kKindCamera ? (o->defaultCamera ? 'd' : 'c') : o->IsStageFloor() ? 'f' : 'b';
    }
    return s;
}

TEST(Stage3DList, Operations)
{
    // Each case gives the starting kinds, the current index (-1 for an empty list), the operation,
    // and the kinds and current index expected afterwards.
    struct Case {
        const char* start;
        int current;
        std::function<void(C3DObjectList&)> op;
        const char* kinds;
        int currentAfter;
    };
    // While any camera remains, exactly one is the default: deleting it promotes another, the
    // first camera added to a list becomes it, and choosing a new one demotes the old. The stage
    // floor refuses both deletion and duplication. Leaving a camera makes object 0 current, and
    // does nothing when the current object is no camera.
    const Case cases[] = {
        {"fd", 1, [](C3DObjectList& l) { l.DeleteCurrent(); }, "f", 0},  // the only default camera gone
        {"fdbc", 3, [](C3DObjectList& l) { l.DeleteCurrent(); }, "fdb", 2},
        {"fdbc", 1, [](C3DObjectList& l) { l.DeleteCurrent(); }, "fbd", 1},  // the first camera left takes over
        {"fdb", 2, [](C3DObjectList& l) { l.AddNamedCamera(C3DRenderer()); }, "fdbc", 3},
        {"fb", 1, [](C3DObjectList& l) { l.AddNamedCamera(C3DRenderer()); }, "fbd", 2},
        {"fcd", 0, [](C3DObjectList& l) { l.SetDefaultCamera(1); }, "fdc", 0},
        {"fb", 0, [](C3DObjectList& l) { EXPECT_FALSE(l.DeleteIfAllowed()); }, "fb", 0},
        {"fb", 0,
         [](C3DObjectList& l) {
             int i = -1;
             EXPECT_EQ(l.DuplicateIfAllowed(i), nullptr);
         },
         "fb", 0},
        {"fbc", 1,
         [](C3DObjectList& l) {
             // The copy goes directly behind its original and becomes current, which pushes the
             // camera from index 2 to 3.
             int i = -1;
             EXPECT_NE(l.DuplicateIfAllowed(i), nullptr);
             EXPECT_EQ(i, 2);
         },
         "fbbc", 2},
        {"fd", 1,
         [](C3DObjectList& l) {
             int i = -1;
             EXPECT_NE(l.DuplicateIfAllowed(i), nullptr);
         },
         "fdc", 2},  // one default camera: the copy is an ordinary one
        {"fcb", 1, [](C3DObjectList& l) { l.LeaveCamera(); }, "fcb", 0},
        {"fcb", 2, [](C3DObjectList& l) { l.LeaveCamera(); }, "fcb", 2},
        {"", -1, [](C3DObjectList& l) { l.DeleteCurrent(); }, "", -1},
        {"", -1, [](C3DObjectList& l) { EXPECT_FALSE(l.RemoveAt(0)); }, "", -1},
    };
    C3DObjectList removed;
    FillList(removed, "bbb");
    // Removing the last object must pull the current index back into range and drop its selection
    // flag too.
    EXPECT_TRUE(removed.RemoveAt(2));
    EXPECT_EQ(removed.GetCurrentIndex(), 1);
    EXPECT_EQ(removed.GetFlags().GetCount(), 2);
    for (const Case& c : cases) {
        C3DObjectList list;
        FillList(list, c.start);
        if (c.current >= 0)
            list.SelectOnly(c.current);
        c.op(list);
        EXPECT_EQ(Kinds(list), c.kinds) << c.start << " at " << c.current;
        EXPECT_EQ(list.GetCurrentIndex(), c.currentAfter) << c.start << " at " << c.current;
        // Flags are matched to objects by position, so each operation must add or remove both
        // together.
        EXPECT_EQ(list.GetFlags().GetCount(), list.GetCount());
        if (c.currentAfter >= 0) {
            // The current object ends up as the only selected one, even after it was replaced or
            // moved.
            EXPECT_EQ(list.GetSelectedIndices(), std::vector<int>{c.currentAfter}) << c.start;
        }
    }
}

TEST(Stage3DList, CapacityNamingAndAssign)
{
    C3DObjectList list;
    // The list holds at most 1024 objects. These 1023 leave one place, which the duplicate below
    // takes; each later add must return null and leave the count alone.
    for (int i = 0; i < 1023; ++i)
        ASSERT_NE(list.InsertBox(0x00112233u), nullptr);
    EXPECT_EQ(list.GetAt(0)->colour, 0xFF112233u);
    int index = -1;
    ASSERT_NE(list.DuplicateIfAllowed(index), nullptr);
    EXPECT_EQ(list.GetCount(), 1024);
    EXPECT_EQ(list.DuplicateIfAllowed(index), nullptr);
    EXPECT_EQ(list.DuplicateCurrent(index), nullptr);
    EXPECT_EQ(list.AppendNew3DObject(index), nullptr);
    // The successful duplicate had stored a real position here, so -1 comes from the refused
    // calls.
    EXPECT_EQ(index, -1);
    EXPECT_EQ(list.InsertNewAt(0), nullptr);
    EXPECT_EQ(list.AddNamedBox(), nullptr);
    // InsertBox does not count either: the list is full of boxes while the naming counter is still
    // 0.
    EXPECT_EQ(list.counters[C3DObjectList::kCountBox], 0) << "a refused add counts nothing";
    EXPECT_EQ(list.GetCount(), 1024);

    C3DObjectList named;
    EXPECT_EQ(named.AddNamedBox()->name, QStringLiteral("Box1"));
    EXPECT_EQ(named.AddNamedBox()->name, QStringLiteral("Box2"));
    C3DObject* plane = named.AddNamedPlane();
    // Numbers run separately for each kind, so the first plane after two boxes is Plane1.
    EXPECT_EQ(plane->name, QStringLiteral("Plane1"));
    EXPECT_EQ(plane->colour, kNewObjectColour);
    EXPECT_EQ(plane->plane.x, 200.0);
    EXPECT_EQ(named.GetAt(0)->position.y, 0.0);
    EXPECT_EQ(named.AddNamedCamera(C3DRenderer())->name, QStringLiteral("Camera1"));
    for (int i = 0; i < 3; ++i)
        named.AddNamedBox();
    // Index 5 is neither the first nor the last of the seven objects, so the copy below cannot
    // match it by a default.
    named.SelectOnly(5);
    named.GetAt(5)->position.y = 40;
    EXPECT_TRUE(named.PlaceCurrentOnGround());
    EXPECT_EQ(named.GetAt(5)->position.y, 0.0);

    C3DObjectList copy;
    // The target starts longer than the source, twelve objects against seven, to show that the
    // surplus is dropped.
    FillList(copy, "bbbbbbbbbbbb");
    copy.Assign(&named);
    EXPECT_EQ(copy.GetCount(), 7);
    EXPECT_EQ(copy.GetCurrentIndex(), 5);
    EXPECT_EQ(copy.GetSelectedIndices(), std::vector<int>{5});
    // The counters travel with the objects, so numbering in the copy does not start over and
    // repeat names.
    EXPECT_EQ(copy.counters[C3DObjectList::kCountBox], 5);
    EXPECT_EQ(copy.GetAt(3)->name, QStringLiteral("Camera1"));
    EXPECT_EQ(copy.GetAt(4)->faces.Count(), 6);
    copy.Assign(nullptr);
    EXPECT_EQ(copy.GetCount(), 0);
    EXPECT_EQ(copy.counters[C3DObjectList::kCountBox], 0);

    // A material's stage copy has its own list, the view and a renderer bound to the copy.
    C3DStage stage;
    stage.objects.Assign(&named);
    stage.renderer.distance = 77;
    const C3DStage stageCopy(stage);
    EXPECT_EQ(stageCopy.objects.GetCount(), 7);
    EXPECT_NE(stageCopy.objects.GetAt(0), stage.objects.GetAt(0));
    // Copying the renderer member by member would leave it pointing at the first stage's list,
    // which may be destroyed before the copy.
    EXPECT_EQ(stageCopy.renderer.GetObjectList(), &stageCopy.objects);
    EXPECT_EQ(stageCopy.renderer.distance, 77);
}

}  // namespace
