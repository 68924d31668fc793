#pragma once
// The objects of a 3D stage: an owning selectable list of at most 1,024 objects with a current object and
// per-object selected flags, the five naming counters, and the stage operations of the 3D dialog. At most
// one object is the stage floor; among the cameras at most one is the default camera.

#include <cstdint>

#include "core/util/ptr_list.h"
#include "objects/base/object3d.h"

class C3DRenderer;

// Boxes and planes added from the 3D dialog, and the box of a new 3D layer.
constexpr uint32_t kNewObjectColour = 0xFF40FF40u;
// The floor of a new 3D layer.
constexpr uint32_t kStageFloorColour = 0xFFD0D0D0u;

class C3DObjectList : public CSelectableList<C3DObject> {
public:
    static constexpr int kMaxObjects = CPtrList<C3DObject>::kCapacity;
    enum : int { kCountCamera = 0, kCountBox, kCountPlane, kCountRoof, kCountStairway, kCounterCount };

    // Objects of each kind ever added through the 3D dialog; they name new objects.
    int counters[kCounterCount] = {0, 0, 0, 0, 0};

    C3DObjectList() = default;

    // A default object at the end, made current and the only selected one; null when full.
    C3DObject* AppendNew3DObject(int& outIndex) { return AppendNew(outIndex); }
    // A default object at index, made current and the only selected one; null when full.
    C3DObject* InsertNewAt(int index) { return InsertNew(index); }
    // Destroys the object and its flag; false for an index outside the list. Selection is not re-synced.
    bool RemoveAt(int index);
    void Clear();
    // A copy of the source's objects, counters and current object; empty for null.
    void Assign(const C3DObjectList* source);
    int CountOfKind(int kind) const;
    // The first stage floor, or -1.
    int FindStageFloor() const;

    // A 100 cm cube / a 200 x 200 plane of the colour standing on the ground; null when full.
    C3DObject* InsertBox(uint32_t colour);
    C3DObject* InsertPlane(uint32_t colour);
    // A copy of the current object just after it, made current and the only selected one; a copy of the
    // default camera is not the default.
    C3DObject* DuplicateCurrent(int& outIndex);
    // Removes the current object; when it was the default camera the first remaining camera takes over.
    void DeleteCurrent();
    // The camera at index becomes the only default camera.
    void SetDefaultCamera(int index);
    // A camera as current object gives way to object 0.
    void LeaveCamera();
    void LeaveCameraAsCurrent() { LeaveCamera(); }

    // ---- The add, duplicate, delete and ground buttons of the 3D dialog ----
    // A new box or plane in kNewObjectColour named by the grown counter ("Box1", "Plane1", ...).
    C3DObject* AddNamedBox();
    C3DObject* AddNamedPlane();
    // A camera holding the view, named "Camera" and the grown counter; the only camera becomes the default.
    C3DObject* AddNamedCamera(const C3DRenderer& view);
    // Refused (null) for the stage floor and a full list; the copy keeps the source's name.
    C3DObject* DuplicateIfAllowed(int& outIndex);
    // Refused (false) for the stage floor and an empty list.
    bool DeleteIfAllowed();
    // PlaceOnGround (0) of the current object; refused for the stage floor.
    bool PlaceCurrentOnGround();
};
