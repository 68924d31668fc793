/*
 * Keeps an undo step's ownership rules: releasing, copying, checking and measuring what a record
 * holds. Layer and document snapshots are opaque here, so their work goes through one shared table
 * of function pointers, which the deleters, GetSnapshotSize and IsComplete all read. Tile
 * snapshots are asked directly. Free empties a record through CopyValuesFrom plus explicit resets,
 * and IsValid tells whether its snapshots are whole enough to apply.
 */
#include "document/undo/undo_record.h"

bool IsRecordedUndoKind(TUndoKind kind)
{
    return kind >= 0 && kind < kUndoKindCount && kind != 11 && kind != 34 && kind != 35 && kind != 36 &&
           kind != 38 && kind != 44;
}

TUndoSnapshotOps& GetUndoSnapshotOps()
{
    // A function-local static is built on first use, and that construction is thread-safe, so
    // start-up order between source files does not matter.
    static TUndoSnapshotOps ops;
    return ops;
}

void InstallUndoSnapshotOps(TLayerSnapshotFreeFunc freeLayer, TLayerSnapshotSizeFunc layerSize,
                            TLayerSnapshotCompleteFunc layerComplete, TDocSnapshotFreeFunc freeDoc,
                            TDocSnapshotSizeFunc docSize, TDocSnapshotCompleteFunc docComplete)
{
    TUndoSnapshotOps& ops = GetUndoSnapshotOps();
    // Relaxed stores keep each pointer whole but do not publish the six as a group, so
    // installation has to come before other threads work with snapshots.
    ops.freeLayer.store(freeLayer, std::memory_order_relaxed);
    ops.layerSize.store(layerSize, std::memory_order_relaxed);
    ops.layerComplete.store(layerComplete, std::memory_order_relaxed);
    ops.freeDoc.store(freeDoc, std::memory_order_relaxed);
    ops.docSize.store(docSize, std::memory_order_relaxed);
    ops.docComplete.store(docComplete, std::memory_order_relaxed);
}

void TLayerSnapshotDelete::operator()(TLayerSnapshot* snapshot) const
{
    // unique_ptr calls its deleter for a non-null pointer only, so the installed function needs no
    // null case for a record's sake.
    if (const TLayerSnapshotFreeFunc f = GetUndoSnapshotOps().freeLayer.load(std::memory_order_relaxed))
        f(snapshot);
}

void TDocSnapshotDelete::operator()(TDocSnapshot* snapshot) const
{
    if (const TDocSnapshotFreeFunc f = GetUndoSnapshotOps().freeDoc.load(std::memory_order_relaxed))
        f(snapshot);
}

int64_t GetSnapshotSize(const TLayerSnapshot* snapshot)
{
    const TLayerSnapshotSizeFunc f = GetUndoSnapshotOps().layerSize.load(std::memory_order_relaxed);
    return snapshot && f ? f(*snapshot) : 0;
}

int64_t GetSnapshotSize(const TDocSnapshot* snapshot)
{
    const TDocSnapshotSizeFunc f = GetUndoSnapshotOps().docSize.load(std::memory_order_relaxed);
    return snapshot && f ? f(*snapshot) : 0;
}

namespace {

bool IsComplete(const TLayerSnapshot* snapshot)
{
    const TLayerSnapshotCompleteFunc f = GetUndoSnapshotOps().layerComplete.load(std::memory_order_relaxed);
    // A missing snapshot counts as complete, because most kinds of step fill only some of the
    // fields; only a snapshot that reports itself partial spoils the record.
    return !snapshot || !f || f(*snapshot);
}

bool IsComplete(const TDocSnapshot* snapshot)
{
    const TDocSnapshotCompleteFunc f = GetUndoSnapshotOps().docComplete.load(std::memory_order_relaxed);
    return !snapshot || !f || f(*snapshot);
}

bool IsComplete(const std::unique_ptr<TTileSnapshot>& snapshot)
{
    return !snapshot || !snapshot->IsFailed();
}

template <class T>
int64_t VectorBytes(const std::vector<T>& v)
{
    // Capacity, not size, is what the vector occupies: 10 ints in room for 16 count as 64 bytes
    // where int has 4. Memory that elements own themselves is not included.
    return int64_t(v.capacity()) * int64_t(sizeof(T));
}

int64_t TileSnapshotBytes(const std::unique_ptr<TTileSnapshot>& snapshot)
{
    return snapshot ? snapshot->GetSize() : 0;
}

}  // namespace

void TUndoRecord::Free()
{
    // A default-constructed record supplies the initial values for the fields CopyValuesFrom
    // covers. Any field it does not cover needs its own reset below, or it would survive into the
    // next step.
    static const TUndoRecord kEmpty;
    CopyValuesFrom(kEmpty);
    frameAttr = 0;
    selState = 0;
    rotateCode = 0;
    frameImage.reset();
    snap64.reset();
    snap32.reset();
    snapMask.reset();
    snap8.reset();
    snap1.reset();
    docSnap.reset();
    layerSnap.reset();
    layerSnap2.reset();
    material.reset();
    layerProps.reset();
    materialProps.reset();
    edgeEffect.reset();
    penStroke.reset();
    // Emptied with their memory, so that a freed record holds nothing the budget would have to count.
    std::vector<TLayerProps>().swap(propsList);
    std::vector<int>().swap(intList);
    std::vector<int>().swap(idList);
    std::vector<TPointD>().swap(points);
    invalid = false;
}

// Owned objects, the vectors, frameAttr, selState, rotateCode and the invalid mark stay as they
// are in the destination.
void TUndoRecord::CopyValuesFrom(const TUndoRecord& src)
{
    kind = src.kind;
    caption = src.caption;
    rect = src.rect;
    index = src.index;
    value1 = src.value1;
    value2 = src.value2;
    value3 = src.value3;
    value4 = src.value4;
    value5 = src.value5;
    value6 = src.value6;
    value7 = src.value7;
    num0 = src.num0;
    num1 = src.num1;
    num2 = src.num2;
    num3 = src.num3;
    num4 = src.num4;
    num5 = src.num5;
    num6 = src.num6;
    num7 = src.num7;
}

bool TUndoRecord::IsValid() const
{
    return !invalid && IsComplete(snap64) && IsComplete(snap32) && IsComplete(snapMask) && IsComplete(snap8) &&
           IsComplete(snap1) && IsComplete(docSnap.get()) && IsComplete(layerSnap.get()) &&
           IsComplete(layerSnap2.get());
}

int64_t TUndoRecord::GetMemorySize() const
{
    int64_t bytes = 0;
    if (frameImage) {
        koru::CImageTile32::Image* const* tiles = frameImage->Tiles();
        // Only allocated tiles count: 3 filled slots out of 10 add three times kTileBytes. The
        // null test in the condition makes an image without a tile table add nothing.
        for (int i = 0; tiles && i < frameImage->TileCount(); ++i)
            if (tiles[i])
                bytes += int64_t(koru::CImageTile32::kTileBytes);
    }
    bytes += TileSnapshotBytes(snap64) + TileSnapshotBytes(snap32) + TileSnapshotBytes(snapMask) +
             TileSnapshotBytes(snap8) + TileSnapshotBytes(snap1);
    bytes += GetSnapshotSize(docSnap.get()) + GetSnapshotSize(layerSnap.get()) + GetSnapshotSize(layerSnap2.get());
    // The material, the single property structs, the edge effect and the caption are left out of
    // the sum.
    if (penStroke)
        bytes += VectorBytes(penStroke->points.Points()) + VectorBytes(penStroke->samples);
    bytes += VectorBytes(propsList) + VectorBytes(intList) + VectorBytes(idList) +
             VectorBytes(points);
    return bytes;
}
