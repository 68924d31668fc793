#pragma once
// Drawing of the objects that vector and text layers show.

#include "core/image/image.h"
#include "core/tile/tiled_image.h"
#include "objects/base/material.h"
#include "objects/base/text_object.h"

// One object of a vector or 3D layer drawn into target (the layer's nominal width x height) shifted by
// (dx, dy), with the layer's anti-alias setting.
void RenderVectorObject(const CMaterial& object, koru::CImageTile32& target, int width, int height, int antialias,
                        int dx, int dy);

// The text of a text layer drawn at the resolution into target, which takes the size the text needs
// (RenderText32). False when an image cannot be allocated.
inline bool RenderTextObject(const CTextObject& text, koru::CImage32& target, int dpi)
{
    return RenderText32(text, target, dpi);
}

// Every object of a vector layer's list (anything with GetCount and GetAt, such as the layer's object list)
// drawn into target of the layer's width x height, with the layer's anti-alias setting.
template <class TObjectList>
void RenderVectorLayer(const TObjectList& objects, int width, int height, koru::CImageTile32& target, int antialias)
{
    for (int i = 0; i < objects.GetCount(); ++i)
        if (const CMaterial* object = objects.GetAt(i))
            RenderVectorObject(*object, target, width, height, antialias, 0, 0);
}
