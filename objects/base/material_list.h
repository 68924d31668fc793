#pragma once
// The object list of a vector layer: the selectable list of its materials and the counter that numbers the
// objects the shape tools make.

#include "core/util/ptr_list.h"
#include "objects/base/material.h"

class CMaterialList : public CSelectableList<CMaterial> {
public:
    // The counter raised by one; the number of the new object.
    int NextMaterialNumber() { return ++m_vectorCount; }
    void SetMaterialNumber(int n) { m_vectorCount = n; }
    int GetMaterialNumber() const { return m_vectorCount; }

    // The mean centre of the selected point-based objects into (x, y), (0, 0) for none; their number.
    int GetSelectedMaterialsCenter(double& x, double& y) const;
    // Some object is a text bitmap (kind 8).
    bool HasTextBitmapMaterial() const;

private:
    int m_vectorCount = 0;
};
