#pragma once
// One object of a 3D stage (a stored camera view, a box, a plane, a gable roof, a stairway or a free mesh)
// with its vertex and face lists, which the builders make from the kind's parameters. Lengths are
// centimetres, angles radians; y is up and the ground is y = 0.

#include <QString>

#include <cstdint>
#include <vector>

#include "objects/base/math3d.h"

class C3DRenderer;

// A stored view: the target looked at, the distance of the eye, pitch (rx), yaw (ry), image roll (rz) and
// the field of view in degrees. The defaults are the stage's default view.
struct T3DCamera {
    double ax = 0.0;
    double ay = 0.0;
    double az = 0.0;
    double distance = 600.0;
    double rx = -0.52359877559829882;  // minus 30 degrees
    double ry = 0.0;
    double rz = 0.0;
    double angle = 90.0;
};

struct T3DVertex {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// The vertices of a mesh with the axes of their bounding box: each 0 for x, 1 for y, 2 for z, -1 for none.
class C3DVertexList {
public:
    void Clear();
    void AddVertex(double x, double y, double z) { m_vertices.push_back(T3DVertex{x, y, z}); }
    void Assign(const C3DVertexList& source);
    // Minimum and maximum along each axis; all 0 without vertices.
    void GetBounds(double& x0, double& x1, double& y0, double& y1, double& z0, double& z1) const;
    int Count() const { return int(m_vertices.size()); }
    const T3DVertex* Get(int i) const { return i >= 0 && i < Count() ? &m_vertices[size_t(i)] : nullptr; }
    T3DVertex* Get(int i) { return i >= 0 && i < Count() ? &m_vertices[size_t(i)] : nullptr; }
    // Longest and shortest axis of the bounds (-1 on a tie), and the last axis without extent.
    void UpdateAxes();
    int GetLongestAxis() const { return m_longest; }
    int GetShortestAxis() const { return m_shortest; }
    int GetFlatAxis() const { return m_flat; }

    // The builders clear the list first and end with UpdateAxes.
    void MakeBox(double w, double h, double d);
    void MakePlaneGrid(double w, double d, int nx, int nz);
    void MakeRoof(double w, double h, double d, double m);
    void MakeStairway(double w, double stepHeight, double stepDepth, int n);
    void MakeBoxFromBounds(double x0, double x1, double y0, double y1, double z0, double z1);

private:
    std::vector<T3DVertex> m_vertices;
    int m_longest = -1;
    int m_shortest = -1;
    int m_flat = -1;
};

// A triangle (num 3) or a quad (num 4) of vertex indices.
struct T3DFace {
    int num = 3;
    int idx[4] = {0, 0, 0, 0};
};

class C3DFaceList {
public:
    void Clear() { m_faces.clear(); }
    void Assign(const C3DFaceList& source) { m_faces = source.m_faces; }
    int Count() const { return int(m_faces.size()); }
    const T3DFace* Get(int i) const { return i >= 0 && i < Count() ? &m_faces[size_t(i)] : nullptr; }
    void AddTriangle(int a, int b, int c) { m_faces.push_back(T3DFace{3, {a, b, c, 0}}); }
    void AddQuad(int a, int b, int c, int d) { m_faces.push_back(T3DFace{4, {a, b, c, d}}); }

    // The builders clear the list first. Faces seen from outside run clockwise on the screen.
    void MakeBoxFaces();
    void MakePlaneFaces(int nx, int nz);
    void MakeRoofFaces();
    void MakeStairwayFaces(int n);

private:
    std::vector<T3DFace> m_faces;
};

struct T3DPlaneBlock {
    double x = 0.0;  // width along x
    double z = 0.0;  // depth along z
    int nx = 1;      // grid cells of the mesh
    int nz = 1;
    bool stage = false;  // the stage floor
};

struct T3DRoofBlock {
    double x = 0.0;  // width
    double y = 0.0;  // ridge height
    double z = 0.0;  // depth
    double m = 0.0;  // ridge offset ratio: 0.5 over the middle
};

struct T3DStairwayBlock {
    double x = 0.0;  // width
    double y = 0.0;  // step height
    double z = 0.0;  // step depth
    int n = 0;       // steps
};

struct T3DMeshBlock {
    double bounds[6] = {0, 0, 0, 0, 0, 0};  // min x, max x, min y, max y, min z, max z of the vertices
    double size[3] = {0, 0, 0};              // the size the mesh is shown at
    double scale[3] = {1, 1, 1};             // size / extent per axis
};

class C3DObject {
public:
    enum : int {
        kKindNone = 0,
        kKindCamera = 1,
        kKindBox = 2,
        kKindPlane = 3,
        kKindRoof = 4,
        kKindStairway = 5,
        kKindMesh = 7
    };

    int kind = kKindNone;
    T3DCamera camera;  // kind 1
    bool defaultCamera = false;
    TVector3 boxSize;  // kind 2: width, height, depth
    T3DPlaneBlock plane;
    T3DRoofBlock roof;
    T3DStairwayBlock stairway;
    T3DMeshBlock mesh;
    uint32_t colour = 0xFFFF0000u;
    bool visible = true;
    C3DVertexList vertices;
    C3DFaceList faces;
    QString name;
    TVector3 position;
    double ry = 0.0;
    double rx = 0.0;
    double rz = 0.0;
    bool billboard = false;  // turns with the camera: the camera's yaw replaces ry
    int divLong = 1;         // grid divisions along the longer side of each quad face
    int divShort = 1;

    C3DObject() = default;
    C3DObject(const C3DObject&) = delete;
    C3DObject& operator=(const C3DObject&) = delete;

    // Every parameter of the source, then the mesh rebuilt (a free mesh copies its lists); nothing for null.
    void Assign(const C3DObject* source);
    // The mesh from the kind's parameters; cameras, meshes and kind 0 get empty lists.
    void RebuildMesh();
    void SetBox(double x, double y, double z);
    void SetPlane(double x, double z, int nx, int nz);
    void SetRoof(double x, double y, double z, double m);
    void SetStairway(double x, double y, double z, int n);
    // Kind 7 from copies of the lists, shown at size (sx, sy, sz); an axis without extent gets scale 1.
    void SetMesh(const C3DVertexList& meshVertices, const C3DFaceList& meshFaces, double sx, double sy, double sz);
    // Kind 1 holding the renderer's view; not the default camera.
    void SetCameraFromView(const C3DRenderer& view);
    void SetColour(uint32_t argb) { colour = argb | 0xFF000000u; }
    // py such that the lowest point of the turned object rests on groundY; no faces, no change.
    void PlaceOnGround(double groundY);
    void PlaceOnFloor() { PlaceOnGround(0.0); }
    bool IsStageFloor() const { return kind == kKindPlane && plane.stage; }
    void MoveXZ(double dx, double dz) { position.x += dx, position.z += dz; }
    void MoveY(double dy) { position.y += dy; }

    // The model matrix with the given yaw: the mesh matrix with the scale factors for kind 7, else the
    // object matrix.
    TMatrix4 ModelMatrix(double yaw) const;

    int GetKind() const { return kind; }
    uint32_t GetColour() const { return colour; }
    bool IsVisible() const { return visible; }
    const TVector3& GetBoxSize() const { return boxSize; }
    const T3DRoofBlock& GetRoof() const { return roof; }
    const T3DStairwayBlock& GetStairway() const { return stairway; }
    const T3DPlaneBlock& GetPlane() const { return plane; }
    const T3DMeshBlock& GetMesh() const { return mesh; }
    const C3DFaceList& GetFaces() const { return faces; }
};
