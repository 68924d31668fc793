/*
 * Keeps a document's steps in a ring and moves a cursor over them. A push runs BeginStep, fills
 * the slot at position and runs CommitStep. Undo and redo leave position alone and shift only
 * pending, from 0 down to -stepCount; the next push folds pending into position.
 */
#include "document/undo/undo_manager.h"

#include "core/util/progress.h"
#include "document/document.h"

CUndoManager::CUndoManager(CDocument* document) : document(document) {}

CUndoManager::~CUndoManager()
{
    Clear();
}

void CUndoManager::FreeSlot(int slot)
{
    undoSide[Wrap(slot)].Free();
    redoSide[Wrap(slot)].Free();
}

int64_t CUndoManager::StepSize(int i) const
{
    const int s = Wrap(position - 1 - i);
    return GetRecordSize(undoSide[s]) + GetRecordSize(redoSide[s]);
}

void CUndoManager::Clear()
{
    for (int i = 0; i < kSlots; ++i)
        FreeSlot(i);
    stepCount = 0;
    position = 0;
    pending = 0;
    changeCount = 0;
}

TUndoRecord* CUndoManager::BeginStep()
{
    lastPushTime = GetElapsedMs();
    DiscardUndone();
    // DiscardUndone may have moved position back, so the slot is freed only after it.
    FreeSlot(position);
    return &undoSide[position];
}

void CUndoManager::DiscardUndone()
{
    if (pending == 0)
        return;
    // With position 5, stepCount 5 and pending -2, slots 3 and 4 are freed and both counts become
    // 3.
    for (int i = pending; i < 0; ++i)
        FreeSlot(position + i);
    position = Wrap(position + pending);
    stepCount += pending;
    pending = 0;
}

void CUndoManager::CommitStep()
{
    stepCount = stepCount + 1 < kSlots ? stepCount + 1 : kSlots;
    position = position + 1 < kSlots ? position + 1 : 0;
    ++serial;
    ++state;
    if (document)
        document->IncEditCounter();
    EnforceBudget();
    ++changeCount;
}

void CUndoManager::EnforceBudget()
{
    if (stepCount == 0)
        return;
    int64_t sum = 0;
    int keep = stepCount;
    for (int i = 0; i < stepCount; ++i) {
        sum += StepSize(i);
        if (sum > memoryBudget) {
            // Newest first, steps of 30, 30 and 20 MiB pass 64 at i = 2, so two stay.
            keep = i > 0 ? i : 1;
            break;
        }
    }
    if (keep == stepCount)
        return;
    // Steps held after the cut: the keep newest, ending at position - 1. Every other slot is freed.
    for (int i = 0; i < kSlots - keep; ++i)
        FreeSlot(position + i);
    stepCount = keep;
}

TUndoRecord* CUndoManager::StepBack(CDocument* doc, TUndoRecord** redo)
{
    if (redo)
        *redo = nullptr;
    if (!CanUndo())
        return nullptr;
    if (doc)
        doc->DecEditCounter();
    ++serial;
    ++state;
    --pending;
    const int s = Wrap(position + pending);
    --changeCount;
    redoSide[s].Free();
    redoSide[s].CopyValuesFrom(undoSide[s]);
    // Reads the present document, so the caller must restore the undo side only after this
    // returns.
    if (doc)
        CaptureRedoSide(doc, undoSide[s], redoSide[s]);
    if (redo)
        *redo = &redoSide[s];
    return &undoSide[s];
}

TUndoRecord* CUndoManager::StepForward()
{
    if (pending == 0)
        return nullptr;
    if (document)
        document->IncEditCounter();
    // Taken before pending rises: position 5 and pending -2 give slot 3, the one StepBack used
    // last.
    const int s = Wrap(position + pending);
    ++serial;
    ++state;
    ++changeCount;
    ++pending;
    return &redoSide[s];
}

int64_t CUndoManager::GetMemorySize() const
{
    int64_t sum = 0;
    for (int i = 0; i < stepCount; ++i)
        sum += StepSize(i);
    return sum;
}
