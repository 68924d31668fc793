/*
 * Each query is one pass over the list that skips null entries; neither changes the list or its
 * selection.
 */
#include "objects/base/material_list.h"

int CMaterialList::GetSelectedMaterialsCenter(double& x, double& y) const
{
    x = y = 0.0;
    int count = 0;
    for (int i = 0; i < GetCount(); ++i) {
        const CMaterial* m = GetAt(i);
        if (!m || !IsSelected(i) || !m->IsPointBased())
            continue;
        const TPointD c = m->GetCenter();
        x += c.x;
        y += c.y;
        ++count;
    }
    // With nothing counted the division is skipped, so x and y stay 0 rather than NaN.
    if (count != 0) {
        x /= count;
        y /= count;
    }
    return count;
}

bool CMaterialList::HasTextBitmapMaterial() const
{
    for (int i = 0; i < GetCount(); ++i)
        if (const CMaterial* m = GetAt(i); m && m->GetKind() == CMaterial::kKindText)
            return true;
    return false;
}
