#include "objects/base/material.h"

void CMaterial::MakeStage3D()
{
    m_params.kind = kKind3D;
    m_params.name = QStringLiteral("3D");
    m_params.rect = TRect(0, 0, 640, 480);
    m_params.objects3D.clear();
}

C3DObject& CMaterial::AppendPlane(double w, double h, int segmentsX, int segmentsY)
{
    C3DObject& plane = m_params.objects3D.emplace_back();
    plane.kind = C3DObject::kKindPlane;
    plane.typeName = QStringLiteral("plane_xz");
    plane.sizeX = w;
    plane.sizeZ = h;
    plane.segmentsX = segmentsX;
    plane.segmentsY = segmentsY;
    return plane;
}

C3DObject& CMaterial::AppendBox(double w, double h, double d)
{
    C3DObject& box = m_params.objects3D.emplace_back();
    box.kind = C3DObject::kKindBox;
    box.typeName = QStringLiteral("box");
    box.sizeX = w;
    box.sizeY = h;
    box.sizeZ = d;
    return box;
}
