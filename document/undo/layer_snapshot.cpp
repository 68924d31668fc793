/*
 * Copies one layer into compressed tile snapshots plus a property copy, and writes them back. The
 * layer's kind is turned into a pixel format by KindFormat, and WithFormat hands the matching
 * image and snapshot slots to a lambda, so capture and restore share one dispatch for the five
 * formats. Capture pairs with Restore and CaptureRect with RestoreTiles; the two forms record
 * different fields and must not be mixed. The last block registers the functions through which the
 * undo history deletes and measures layer and document snapshots.
 */
#include "document/undo/layer_snapshot.h"

#include <array>
#include <cmath>
#include <new>

#include "brush/base/stroke_buffers.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/undo/doc_snapshot.h"
#include "document/undo/undo_record.h"

namespace {

// The pixel format of the image a kind keeps (0: none). Pen and text layers keep theirs only in full form.
int KindFormat(int kind, bool full)
{
    // Capture and restore must pass the same value of full, or a pen or text layer would be saved
    // and then skipped. Format 0 makes WithFormat call nothing, so the caller's ok stays true.
    switch (kind) {
    case kLayer1bpp:
        return 1;
    case kLayer8bpp:
        return 8;
    case kLayer16bpp:
        return 16;
    case kLayer32bpp:
        return 32;
    case kLayerPen:
    case kLayerText:
        return full ? 32 : 0;
    case kLayer64bpp:
        return 64;
    default:
        return 0;
    }
}

// Calls f(image, work-image getter, snapshot, work snapshot) for the format.
template <class F>
void WithFormat(int format, CLayer& layer, TLayerSnapshot& s, F&& f)
{
    // The image type differs in each case, so f has to be a generic lambda. The work image is
    // passed as a member function pointer, which lets the caller fetch it only when it needs it.
    switch (format) {
    case 1:
        f(layer.GetTiles1(), &CLayer::GetWork1, s.snap1, s.work1);
        break;
    case 8:
        f(layer.GetTiles8(), &CLayer::GetWork8, s.snap8, s.work8);
        break;
    case 16:
        f(layer.GetTiles16(), &CLayer::GetWork16, s.snap16, s.work16);
        break;
    case 32:
        f(layer.GetTiles32(), &CLayer::GetWork32, s.snap32, s.work32);
        break;
    case 64:
        f(layer.GetTiles64(), &CLayer::GetWork64, s.snap64, s.work64);
        break;
    default:
        break;
    }
}

// A new snapshot of the image over rect (null: its used rectangle).
template <class TTiles>
bool Take(std::unique_ptr<TTileSnapshot>& snap, int mode, const TTiles& image, const TRect* rect)
{
    // Any earlier snapshot in the slot is replaced. The result is false both when the object
    // cannot be allocated and when CaptureRect fails.
    snap.reset(new (std::nothrow) TTileSnapshot(mode));
    if (!snap)
        return false;
    const TRect used = rect ? *rect : image.GetUsedRect();
    return snap->CaptureRect(image, &used);
}

template <class TTiles>
bool Put(const std::unique_ptr<TTileSnapshot>& snap, TTiles& image)
{
    // An empty slot is a success that leaves the image untouched.
    return !snap || snap->Restore(image);
}

bool Complete(const std::unique_ptr<TTileSnapshot>& snap)
{
    // Empty slots are normal: a 16-bit layer with a mask and a kept work image fills snap16,
    // work16 and snapMask and leaves the other eight null.
    return !snap || snap->IsComplete();
}

int64_t StreamBytes(const std::unique_ptr<TTileSnapshot>& snap)
{
    return snap ? int64_t(snap->GetSize()) : 0;
}

int64_t FrameBytes(const CComicFrameList& frames)
{
    // Counts the list's own image and pyramid first, then the image and pyramid of each frame.
    int64_t bytes = AllocatedBytes32(frames.GetImage()) + frames.GetPyramid().GetBytes();
    for (int i = 0; i < frames.GetCount(); ++i) {
        const TComicFrame* frame = frames.GetAt(i);
        bytes += AllocatedBytes32(frame->image) + frame->pyramid.GetBytes();
    }
    return bytes;
}

int64_t StrokeBytes(const CPenStrokes& strokes)
{
    const std::vector<TPenStroke>& list = strokes.Strokes();
    // Capacities are used instead of sizes because undo measures the memory held: a stroke with 10
    // points in a buffer for 64 counts as 64.
    int64_t bytes = int64_t(list.capacity()) * int64_t(sizeof(TPenStroke));
    for (const TPenStroke& stroke : list)
        bytes += int64_t(stroke.points.Points().capacity()) * int64_t(sizeof(TStrokePoint)) +
                 int64_t(stroke.samples.capacity()) * int64_t(sizeof(TDabSample));
    return bytes;
}

// Every image snapshot the layer snapshot owns.
template <class S>
auto ImageSnapshots(S& s)
{
    // Free, GetSize and IsComplete all walk this list, so a new snapshot member must be added here
    // or it would be neither released, measured nor checked. Being a template on S, it yields
    // pointers to const slots for a const snapshot.
    return std::array{&s.snap64, &s.snap32, &s.snap16, &s.snap8,  &s.snap1,   &s.work64,
                      &s.work32, &s.work16, &s.work8,  &s.work1, &s.snapMask};
}

// The parts both forms share: the property copy, the frames, the dirty grid and the size.
void CaptureCommon(TLayerSnapshot& s, CLayer& source, CDocument* document)
{
    s.layer.reset(new CLayer());
    s.layer->CopyPropertiesFrom(source, document);
    // A null frameList is itself a record: it tells Restore to clear the target's frames.
    if (source.GetFrameList().HasFrames()) {
        s.frameList.reset(new CComicFrameList());
        s.frameList->CopyFrom(source.GetFrameList());
    }
    s.dirtyGrid.reset(new CDirtyGrid(source.GetDirtyGrid()));
    s.width = source.GetWidth();
    s.height = source.GetHeight();
}

}  // namespace

TLayerSnapshot::TLayerSnapshot(int mode) : mode(mode) {}

TLayerSnapshot::~TLayerSnapshot() = default;

void TLayerSnapshot::Free()
{
    const int keepMode = mode;
    // The null layer is what marks the snapshot as not captured; IsCaptured, IsComplete and both
    // restores test it.
    layer.reset();
    for (std::unique_ptr<TTileSnapshot>* snap : ImageSnapshots(*this))
        snap->reset();
    frameList.reset();
    penStrokes.reset();
    dirtyGrid.reset();
    width = height = 0;
    maskTarget = 0;
    maskOffsetX = maskOffsetY = 0.0;
    maskEnabled = false;
    maskWidth = maskHeight = 0;
    mode = keepMode;
}

bool TLayerSnapshot::Capture(CLayer& source, CDocument* document)
{
    Free();
    CaptureCommon(*this, source, document);
    bool ok = true;
    // A null rectangle makes Take use the image's used area, so empty surroundings are not stored.
    // Restore gets them back by resizing the layer first.
    WithFormat(KindFormat(source.GetKind(), true), source, *this,
               [&](const auto& image, auto, auto& snap, auto&) { ok = Take(snap, mode, image, nullptr) && ok; });
    if (const CLayerMask* mask = source.GetMask()) {
        ok = Take(snapMask, mode, mask->GetImage(), nullptr) && ok;
        // The geometry is recorded along with the pixels because Restore may have to create the
        // mask anew on a layer that has none.
        maskTarget = source.GetProps().maskTarget;
        maskOffsetX = mask->GetOffsetX();
        maskOffsetY = mask->GetOffsetY();
        maskEnabled = mask->IsEnabled();
        maskWidth = mask->GetWidth();
        maskHeight = mask->GetHeight();
    }
    if (source.IsPen()) {
        penStrokes.reset(new CPenStrokes(nullptr));
        penStrokes->AssignStrokes(source.GetPenStrokes());
    }
    return ok;
}

bool TLayerSnapshot::CaptureRect(CLayer& source, CDocument* document, const TRect& rect, bool keepWork)
{
    Free();
    CaptureCommon(*this, source, document);
    bool ok = true;
    // Canvas pixels become layer pixels by taking off the layer's offset: a rect at x 300 on a
    // layer at offset 100 starts at 200 in the image. The size does not change.
    const TRect local(rect.x - source.GetOffsetX(), rect.y - source.GetOffsetY(), rect.w, rect.h);
    WithFormat(KindFormat(source.GetKind(), false), source, *this,
               [&](const auto& image, auto getWork, auto& snap, auto& work) {
                   ok = Take(snap, mode, image, &local) && ok;
                   if (!keepWork)
                       return;
                   const auto& workImage = (source.*getWork)();
                   // A work image without content gets no snapshot, and RestoreTiles then leaves
                   // the target's work image as it is.
                   if (HasTileContent(workImage))
                       ok = Take(work, mode, workImage, &local) && ok;
               });
    if (const CLayerMask* mask = source.GetMask()) {
        // The mask has an offset of its own, so the rectangle is computed again from the canvas
        // one and not taken from local.
        const TRect maskRect(rect.x - mask->GetOffsetX(), rect.y - mask->GetOffsetY(), rect.w, rect.h);
        ok = Take(snapMask, mode, mask->GetImage(), &maskRect) && ok;
    }
    return ok;
}

bool TLayerSnapshot::Restore(CLayer& target, CDocument* document)
{
    if (!layer)
        return false;
    // The order matters: the property copy comes first because the kind read below picks the slot
    // to write back, and it carries no pixel size, so Resize must follow before any tiles are
    // written.
    target.CopyPropertiesFrom(*layer, document);
    target.Resize(width, height);
    bool ok = true;
    WithFormat(KindFormat(target.GetKind(), true), target, *this,
               [&](auto& image, auto, auto& snap, auto&) { ok = Put(snap, image) && ok; });
    // Vector layers keep no pixel image in the snapshot, so theirs is drawn again from the
    // restored objects.
    if (target.IsVector())
        target.Render3DObjects();
    target.RefreshAll();
    if (frameList)
        target.GetFrameList().CopyFrom(*frameList);
    else
        target.GetFrameList().Clear();
    if (snapMask) {
        CLayerMask* mask = target.CreateMask();
        if (mask && mask->Resize(maskWidth, maskHeight)) {
            ok = snapMask->Restore(mask->GetImage()) && ok;
            mask->RebuildMipmaps();
            // lround rounds halves away from zero, so a recorded offset of 12.5 becomes 13 and
            // -12.5 becomes -13.
            mask->SetOffset(int(std::lround(maskOffsetX)), int(std::lround(maskOffsetY)));
            mask->SetEnabled(maskEnabled);
            // The recorded target as it was, also for a disabled mask.
            target.Props().maskTarget = maskTarget;
        } else {
            ok = false;
        }
    } else {
        // No mask was captured, so one added to the target since then has to go.
        target.RemoveMask();
    }
    target.SetChanged(true);
    // Assigned after the refresh and the changed flag, so the target ends with the recorded cells
    // whatever those calls did to the grid.
    if (dirtyGrid)
        target.GetDirtyGrid().Assign(*dirtyGrid);
    return ok;
}

bool TLayerSnapshot::RestoreTiles(CLayer& target, CDocument* document)
{
    if (!layer)
        return false;
    // The property copy holds no pixels, so it would hand the target a size of 0: the target keeps its own.
    const int width = target.GetNominalWidth(), height = target.GetNominalHeight();
    target.CopyPropertiesFrom(*layer, document);
    if (target.GetNominalWidth() != width || target.GetNominalHeight() != height)
        target.SetSize(width, height);
    bool ok = true;
    // Uses the rectangle form's formats, as CaptureRect does, so pen and text layers get no pixels
    // written here.
    WithFormat(KindFormat(target.GetKind(), false), target, *this,
               [&](auto& image, auto getWork, auto& snap, auto& work) {
                   ok = Put(snap, image) && ok;
                   if (work)
                       ok = Put(work, (target.*getWork)()) && ok;
               });
    target.RefreshAll();
    // Pixels go only into a mask that is still there; unlike Restore, this form neither creates
    // nor removes one, since it holds no mask size or offset.
    if (CLayerMask* mask = target.GetMask(); mask && snapMask) {
        ok = snapMask->Restore(mask->GetImage()) && ok;
        mask->RebuildMipmaps();
    }
    if (dirtyGrid)
        target.GetDirtyGrid().Assign(*dirtyGrid);
    return ok;
}

int64_t TLayerSnapshot::GetSize() const
{
    int64_t bytes = 0;
    for (const std::unique_ptr<TTileSnapshot>* snap : ImageSnapshots(*this))
        bytes += StreamBytes(*snap);
    // The strokes held by the property copy are added on top of its own memory size; the separate
    // penStrokes copy is counted below.
    if (layer)
        bytes += layer->GetMemorySize() + StrokeBytes(layer->GetPenStrokes());
    if (frameList)
        bytes += FrameBytes(*frameList);
    if (penStrokes)
        bytes += StrokeBytes(*penStrokes);
    if (dirtyGrid)
        bytes += int64_t(dirtyGrid->Cols()) * dirtyGrid->Rows() * int64_t(sizeof(TDirtyCell));
    return bytes;
}

bool TLayerSnapshot::IsComplete() const
{
    // A snapshot that was never captured is not complete, even though all its slots are empty.
    if (!layer)
        return false;
    for (const std::unique_ptr<TTileSnapshot>* snap : ImageSnapshots(*this))
        if (!Complete(*snap))
            return false;
    return true;
}

namespace {

// The undo history frees and measures the snapshots its records own through these.
const bool kSnapshotOpsInstalled = [] {
    // The constant exists only so that its initializer makes this call during static
    // initialization. The delete lambdas need the full definitions of both snapshot types, which
    // this file includes, so that their destructors run.
    InstallUndoSnapshotOps([](TLayerSnapshot* s) { delete s; },
                           [](const TLayerSnapshot& s) { return s.GetSize(); },
                           [](const TLayerSnapshot& s) { return s.IsComplete(); },
                           [](TDocSnapshot* s) { delete s; },
                           [](const TDocSnapshot& s) { return s.GetSize(); },
                           [](const TDocSnapshot& s) { return s.IsComplete(); });
    return true;
}();

}  // namespace
