#pragma once
// The 3D stage of a material: its camera, its objects (planes, boxes, roofs, stairways, meshes and
// cameras) with their sizes, positions, rotations and colours, and the stage's render switches.

#include <QString>

#include <cstdint>
#include <vector>

#include "core/image/point.h"
#include "core/image/rect.h"

// A camera looking at a target point from a distance, turned by three angles.
struct T3DCamera {
    double ax = 0.0;  // the point looked at
    double ay = 0.0;
    double az = 0.0;
    double distance = 600.0;
    double rx = -0.52359877559829882;  // minus 30 degrees
    double ry = 0.0;
    double rz = 0.0;
    double angle = 90.0;  // field of view, degrees
    double px = 0.0;      // position, from the values above
    double py = 0.0;
    double pz = 0.0;

    // The position on the orbit of the target: distance away, tilted by rx and turned by ry.
    void UpdatePosition();
};

struct T3DVertex {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// A triangle (num 3) or a quad (num 4) of vertex indices.
struct T3DFace {
    int num = 3;
    int idx[4] = {0, 0, 0, 0};
};

class C3DObject {
public:
    enum : int {
        kKindCamera = 1,
        kKindBox = 2,
        kKindPlane = 3,
        kKindRoof = 4,
        kKindStairway = 5,
        kKindMesh = 7
    };

    int kind = 0;
    QString typeName;  // "camera", "box", "plane_xz", "roof", "stairway", "obj"
    double sizeX = 0.0;
    double sizeY = 0.0;
    double sizeZ = 0.0;
    double m = 0.0;         // roof
    int steps = 0;          // stairway
    bool flag = false;      // plane: the stage floor
    T3DCamera camera;       // camera
    bool defaultCamera = false;
    std::vector<T3DVertex> vertices;  // mesh, scaled to the sizes
    std::vector<T3DFace> faces;
    int divLong = 1;
    int divShort = 1;
    uint32_t colour = 0xFFFF0000u;
    uint8_t alpha = 255;
    QString name;
    int viewSettings[2] = {0, 0};
    bool visible = true;
    bool billboard = false;
    double posX = 0.0;
    double posY = 0.0;  // height of the centre above the floor
    double posZ = 0.0;
    double rotX = 0.0;  // radians
    double rotY = 0.0;
    double rotZ = 0.0;

    // Lifts the object so that it stands on the floor (y = 0).
    void PlaceOnFloor() { posY = kind == kKindPlane ? 0.0 : sizeY / 2.0; }
    // Opaque whatever alpha the value carries.
    void SetColour(uint32_t argb) { colour = argb | 0xFF000000u; }
    void MakeCamera(const T3DCamera& c)
    {
        kind = kKindCamera;
        typeName = QStringLiteral("camera");
        camera = c;
        camera.UpdatePosition();
    }
    void SetBox(double x, double y, double z);
    void SetPlane(double x, double z, bool stage);
    void SetRoof(double x, double y, double z, double rate);
    void SetStairway(double x, double y, double z, int stepCount);
    void SetMesh(double x, double y, double z, std::vector<T3DVertex> meshVertices, std::vector<T3DFace> meshFaces);
};

// The stage: render switches, the stage camera, the per-kind counters that number new objects, and the
// objects in drawing order with a current one.
class C3DRenderer {
public:
    static constexpr int kMaxObjects = 1024;
    enum : int { kCountCamera = 0, kCountBox, kCountPlane, kCountRoof, kCountStairway, kCounterCount };

    bool culling = false;
    bool shadowing = true;
    T3DCamera camera;
    int counters[kCounterCount] = {0, 0, 0, 0, 0};

    C3DRenderer() { camera.UpdatePosition(); }

    int GetCount() const { return int(m_objects.size()); }
    C3DObject* GetAt(int i) { return i >= 0 && i < GetCount() ? &m_objects[size_t(i)] : nullptr; }
    const C3DObject* GetAt(int i) const { return i >= 0 && i < GetCount() ? &m_objects[size_t(i)] : nullptr; }
    // A new default object at the end, made current; null when the stage holds kMaxObjects.
    C3DObject* AppendNew();
    int GetCurrentIndex() const { return m_objects.empty() ? -1 : m_current; }
    bool SetCurrentIndex(int i);
    C3DObject* GetCurrent() { return GetAt(GetCurrentIndex()); }
    // Counters 0, default camera, no objects; the switches keep their values.
    void ClearObjects();
    // After loading: a camera as current object gives way to the first object.
    void LeaveCameraAsCurrent();

    std::vector<C3DObject>& Objects() { return m_objects; }
    const std::vector<C3DObject>& Objects() const { return m_objects; }

    // The guide lines of the last render, read by the 3D snap ruler: the vanishing points of the selected
    // object's faces (stage pixels) and the angles of its parallel directions (radians).
    std::vector<TPointD> vanishPoints;
    std::vector<double> parallelAngles;

private:
    std::vector<C3DObject> m_objects;
    int m_current = 0;
};
