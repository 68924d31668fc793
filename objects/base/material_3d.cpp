#include <cmath>
#include <utility>

#include "objects/base/material.h"

void T3DCamera::UpdatePosition()
{
    const double c = std::cos(rx);
    px = ax + distance * c * std::sin(ry);
    py = ay - distance * std::sin(rx);
    pz = az - distance * c * std::cos(ry);
}

void C3DObject::SetBox(double x, double y, double z)
{
    kind = kKindBox;
    typeName = QStringLiteral("box");
    sizeX = x;
    sizeY = y;
    sizeZ = z;
}

void C3DObject::SetPlane(double x, double z, bool stage)
{
    kind = kKindPlane;
    typeName = QStringLiteral("plane_xz");
    sizeX = x;
    sizeZ = z;
    flag = stage;
}

void C3DObject::SetRoof(double x, double y, double z, double rate)
{
    kind = kKindRoof;
    typeName = QStringLiteral("roof");
    sizeX = x;
    sizeY = y;
    sizeZ = z;
    m = rate;
}

void C3DObject::SetStairway(double x, double y, double z, int stepCount)
{
    kind = kKindStairway;
    typeName = QStringLiteral("stairway");
    sizeX = x;
    sizeY = y;
    sizeZ = z;
    steps = stepCount;
}

void C3DObject::SetMesh(double x, double y, double z, std::vector<T3DVertex> meshVertices,
                        std::vector<T3DFace> meshFaces)
{
    kind = kKindMesh;
    typeName = QStringLiteral("obj");
    sizeX = x;
    sizeY = y;
    sizeZ = z;
    vertices = std::move(meshVertices);
    faces = std::move(meshFaces);
}

C3DObject* C3DRenderer::AppendNew()
{
    if (GetCount() >= kMaxObjects)
        return nullptr;
    m_objects.emplace_back();
    m_current = GetCount() - 1;
    return &m_objects.back();
}

bool C3DRenderer::SetCurrentIndex(int i)
{
    if (!GetAt(i))
        return false;
    m_current = i;
    return true;
}

void C3DRenderer::ClearObjects()
{
    m_objects.clear();
    m_current = 0;
    for (int& c : counters)
        c = 0;
    camera = T3DCamera();
    camera.UpdatePosition();
}

void C3DRenderer::LeaveCameraAsCurrent()
{
    const C3DObject* current = GetCurrent();
    if (current && current->kind == C3DObject::kKindCamera)
        m_current = 0;
}

// ---- The stage of a material ----

C3DObject& CMaterial::AppendPlane(double w, double h, int divLong, int divShort)
{
    C3DObject& plane = m_params.stage.Objects().emplace_back();
    plane.SetPlane(w, h, false);
    plane.divLong = divLong;
    plane.divShort = divShort;
    return plane;
}

C3DObject& CMaterial::AppendBox(double w, double h, double d)
{
    C3DObject& box = m_params.stage.Objects().emplace_back();
    box.SetBox(w, h, d);
    return box;
}
