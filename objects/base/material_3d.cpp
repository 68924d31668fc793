/*
 * Builds the 3D scene of a material and turns it into a picture. The append methods add one object
 * each, or return null; Render3D paints the scene over white, blends the shadows in and leaves the
 * result in m_bitmap32, which RenderStage draws.
 */
#include "objects/base/material.h"

// ---- The stage of a material ----

C3DObject* CMaterial::AppendPlane(double w, double d, int divLong, int divShort)
{
    int index = -1;
    C3DObject* plane = Get3DObjects().AppendNew3DObject(index);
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
    C3DObject* box = Get3DObjects().AppendNew3DObject(index);
    if (box)
        box->SetBox(w, h, d);
    return box;
}

void CMaterial::Render3D()
{
    if (m_params.kind != kKind3D)
        return;
    const int w = m_rect.w, h = m_rect.h;
    koru::CImage32 picture, shadow;
    // One side is widened first, so the size test itself can't overflow.
    if (w < 1 || h < 1 || int64_t(w) * h > kMaxStagePixels || !picture.Resize(w, h) || !shadow.Resize(w, h)) {
        m_bitmap32.FreeTiles();
        return;
    }
    picture.Fill(0xFFFFFFFFu);
    shadow.Fill(C3DRenderer::kShadowKey);
    m_renderer.dimUnselected = GetCanvas().snap3D;
    if (m_objects)
        m_renderer.Render(picture, &shadow, TRect(0, 0, w, h));
    C3DRenderer::BlendShadow(picture, 0, 0, shadow);
    m_bitmap32.CopyFromImage32(picture);
}
