#include "objects/base/material.h"

// ---- The stage of a material ----

C3DObject* CMaterial::AppendPlane(double w, double d, int divLong, int divShort)
{
    int index = -1;
    C3DObject* plane = m_params.stage.objects.AppendNew3DObject(index);
    if (!plane)
        return nullptr;
    plane->SetPlane(w, d, 1, 1);
    plane->divLong = divLong;
    plane->divShort = divShort;
    return plane;
}

C3DObject* CMaterial::AppendBox(double w, double h, double d)
{
    int index = -1;
    C3DObject* box = m_params.stage.objects.AppendNew3DObject(index);
    if (box)
        box->SetBox(w, h, d);
    return box;
}
