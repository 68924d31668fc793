#pragma once
// What a 3D-stage material holds: its objects and a renderer bound to them, whose camera is the stage's
// view. A copy gets its own objects (C3DObjectList::Assign), the view and options, and a renderer bound
// to the copy; guides and marker images are not copied.

#include "objects/base/object3d_list.h"
#include "objects/base/renderer3d.h"

class C3DStage {
public:
    C3DObjectList objects;
    C3DRenderer renderer;

    C3DStage() { renderer.SetObjectList(&objects); }
    C3DStage(const C3DStage& source) : C3DStage() { *this = source; }
    C3DStage& operator=(const C3DStage& source)
    {
        if (&source != this) {
            objects.Assign(&source.objects);
            renderer.CopyCamera(source.renderer);
        }
        return *this;
    }

    // No objects, counters 0 and the default view; the options keep their values.
    void Reset()
    {
        objects.Assign(nullptr);
        renderer.ResetCamera();
        renderer.vanishPoints.clear();
        renderer.parallelAngles.clear();
    }
};
