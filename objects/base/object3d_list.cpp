/*
 * Manages the objects of a stage: adding, copying, deleting and choosing the default camera. New
 * objects come from the list's append or insert call, which may return null, and are then filled
 * in by C3DObject's own setters. The Insert functions do the plain work; the dialog functions add
 * numbered names from counters, or refuse operations on the stage floor. The camera operations
 * work to keep one camera marked as default.
 */
#include "objects/base/object3d_list.h"

#include "objects/base/renderer3d.h"

bool C3DObjectList::RemoveAt(int index)
{
    // Flags and items are matched by index, so both must drop the same position.
    GetFlags().RemoveAt(index);
    return GetItems().RemoveAt(index);
}

void C3DObjectList::Clear()
{
    GetFlags().Clear();
    GetItems().Clear();
}

void C3DObjectList::Assign(const C3DObjectList* source)
{
    // Clearing would otherwise empty the source itself before it is read.
    if (source == this)
        return;
    Clear();
    for (int& c : counters)
        c = 0;
    if (!source)
        return;
    for (int i = 0; i < kCounterCount; ++i)
        counters[i] = source->counters[i];
    for (int i = 0; i < source->GetCount(); ++i) {
        int index = -1;
        C3DObject* object = AppendNew3DObject(index);
        // When no more objects can be added, the copy keeps those made so far.
        if (!object)
            break;
        object->Assign(source->GetAt(i));
    }
    const int current = source->GetCurrentIndex();
    // A shortened copy may lack the source's current object; the selection is then left alone.
    if (current >= 0 && current < GetCount()) {
        SetCurrentIndex(current);
        SelectOnly(current);
    }
}

int C3DObjectList::CountOfKind(int kind) const
{
    int n = 0;
    for (int i = 0; i < GetCount(); ++i)
        n += GetAt(i)->kind == kind ? 1 : 0;
    return n;
}

int C3DObjectList::FindStageFloor() const
{
    for (int i = 0; i < GetCount(); ++i)
        if (GetAt(i)->IsStageFloor())
            return i;
    return -1;
}

C3DObject* C3DObjectList::InsertBox(uint32_t colour)
{
    int index = -1;
    C3DObject* box = AppendNew3DObject(index);
    if (!box)
        return nullptr;
    box->SetBox(100, 100, 100);
    box->SetColour(colour);
    box->PlaceOnGround(0.0);
    return box;
}

C3DObject* C3DObjectList::InsertPlane(uint32_t colour)
{
    int index = -1;
    C3DObject* plane = AppendNew3DObject(index);
    if (!plane)
        return nullptr;
    plane->SetPlane(200, 200, 1, 1);
    plane->SetColour(colour);
    plane->PlaceOnGround(0.0);
    return plane;
}

C3DObject* C3DObjectList::DuplicateCurrent(int& outIndex)
{
    const int c = GetCurrentIndex();
    const C3DObject* source = GetCurrent();
    C3DObject* copy = InsertNewAt(c + 1);
    if (!copy)
        return nullptr;
    // Assign ignores a null source, so without a current object the new one stays blank. The name
    // is copied too, without a new number.
    copy->Assign(source);
    // One default camera: the copy of the default camera is an ordinary one.
    copy->defaultCamera = false;
    outIndex = c + 1;
    return copy;
}

void C3DObjectList::DeleteCurrent()
{
    const int c = GetCurrentIndex();
    int d = -1;
    // The default camera has to be found before the removal, while its index can still be compared
    // with c.
    for (int i = 0; i < GetCount() && d < 0; ++i)
        if (GetAt(i)->kind == C3DObject::kKindCamera && GetAt(i)->defaultCamera)
            d = i;
    RemoveAndReselect(c);
    // Without a current object and a default camera both are -1, so c < 0 is tested as well.
    // Otherwise the first camera left takes over as default.
    if (c < 0 || c != d)
        return;
    for (int i = 0; i < GetCount(); ++i)
        if (GetAt(i)->kind == C3DObject::kKindCamera) {
            SetDefaultCamera(i);
            return;
        }
}

void C3DObjectList::SetDefaultCamera(int index)
{
    // An index that is not a camera's leaves every camera unmarked.
    for (int i = 0; i < GetCount(); ++i) {
        C3DObject* o = GetAt(i);
        if (o->kind == C3DObject::kKindCamera)
            o->defaultCamera = i == index;
    }
}

void C3DObjectList::LeaveCamera()
{
    const C3DObject* current = GetCurrent();
    if (!current || current->kind != C3DObject::kKindCamera)
        return;
    SetCurrentIndex(0);
    SelectOnly(0);
}

// ---- Dialog buttons ----

C3DObject* C3DObjectList::AddNamedBox()
{
    C3DObject* box = InsertBox(kNewObjectColour);
    // The counter rises only for a box that was made, so a failed insertion uses up no number;
    // from 3 the next name is Box4.
    if (box)
        box->name = QStringLiteral("Box") + QString::number(++counters[kCountBox]);
    return box;
}

C3DObject* C3DObjectList::AddNamedPlane()
{
    C3DObject* plane = InsertPlane(kNewObjectColour);
    if (plane)
        plane->name = QStringLiteral("Plane") + QString::number(++counters[kCountPlane]);
    return plane;
}

C3DObject* C3DObjectList::AddNamedCamera(const C3DRenderer& view)
{
    int index = -1;
    C3DObject* camera = AppendNew3DObject(index);
    if (!camera)
        return nullptr;
    camera->SetCameraFromView(view);
    camera->name = QStringLiteral("Camera") + QString::number(++counters[kCountCamera]);
    // Counted after SetCameraFromView, which sets the kind and clears the default mark: a count of
    // 1 means the new camera is the only one.
    if (CountOfKind(C3DObject::kKindCamera) == 1)
        camera->defaultCamera = true;
    return camera;
}

C3DObject* C3DObjectList::DuplicateIfAllowed(int& outIndex)
{
    const C3DObject* current = GetCurrent();
    // A copy takes over the plane's stage mark, so duplicating the floor would give the stage a
    // second one.
    if (GetItems().IsFull() || (current && current->IsStageFloor()))
        return nullptr;
    return DuplicateCurrent(outIndex);
}

bool C3DObjectList::DeleteIfAllowed()
{
    const C3DObject* current = GetCurrent();
    if (!current || current->IsStageFloor())
        return false;
    DeleteCurrent();
    return true;
}

bool C3DObjectList::PlaceCurrentOnGround()
{
    C3DObject* current = GetCurrent();
    if (!current || current->IsStageFloor())
        return false;
    // Still reports true for an object without faces, such as a camera, which does not move.
    current->PlaceOnGround(0.0);
    return true;
}
