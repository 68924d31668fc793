#pragma once
// The bounded history of one document: a ring of 128 steps, each an undo-side and a redo-side record, kept
// within a 64 MiB budget by dropping the oldest steps first.
//
// A push fills the record BeginStep returns, then calls CommitStep. Undo takes the step behind the cursor
// (StepBack), redo the one in front of it (StepForward). Slot arithmetic is modulo 128; the newest step is in
// slot position - 1, the undone steps are the -pending slots from position + pending to position - 1.
//
// Memory: the budget counts, in 64 bits, every snapshot and buffer both records of a step own. Slots outside
// the held steps hold nothing: the undone steps a push discards and the steps the budget drops are freed at
// once. Not safe for concurrent use: the calls for one document must not overlap.

#include <cstdint>

#include "document/undo/undo_record.h"

class CDocument;

class CUndoManager {
public:
    static constexpr int kSlots = 128;
    static constexpr int64_t kMemoryBudget = 67108864;

    explicit CUndoManager(CDocument* document);
    ~CUndoManager();
    CUndoManager(const CUndoManager&) = delete;
    CUndoManager& operator=(const CUndoManager&) = delete;

    // Frees every record; steps, position, pending and changeCount go to 0, serial and lastPushTime stay.
    void Clear();
    bool CanUndo() const { return stepCount != 0 && stepCount + pending != 0; }
    bool CanRedo() const { return pending != 0; }

    // ---- Push protocol ----
    // Stamps lastPushTime, discards (and frees) the undone steps, frees both records of slot position (the
    // oldest step when the ring is full) and returns its undo side for the push to fill.
    TUndoRecord* BeginStep();
    // Takes the filled slot as the newest step: steps and position advance, serial, the document's edit
    // counter and changeCount go up by one, then the budget is enforced.
    void CommitStep();
    // Walks the steps from the newest back, summing both records of each; the step that takes the sum past
    // the budget is dropped with every older one, the newest always stays.
    void EnforceBudget();
    int64_t GetRecordSize(const TUndoRecord& record) const { return record.GetMemorySize(); }

    // ---- Cursor moves of undo and redo ----
    // Undo's move: null when nothing can be undone. Otherwise the cursor steps back (edit counter and
    // changeCount - 1, serial + 1), the step's redo side is freed and takes kind, caption, rect and the small
    // values of its undo side, and the undo side is returned. The caller captures the present state into the
    // redo side (given through redoSide) before it restores from the undo side.
    TUndoRecord* StepBack(CDocument* document, TUndoRecord** redoSide = nullptr);
    // Redo's move: null when nothing can be redone; otherwise edit counter, serial and changeCount + 1, the
    // cursor steps forward and the redo side of that step is returned.
    TUndoRecord* StepForward();

    // ---- State ----
    CDocument* GetDocument() const { return document; }
    int GetCompressMode() const { return compressMode; }
    int64_t GetMemoryBudget() const { return memoryBudget; }
    uint64_t GetSerial() const { return serial; }
    int GetStepCount() const { return stepCount; }
    int GetPosition() const { return position; }
    int GetPending() const { return pending; }
    int64_t GetLastPushTime() const { return lastPushTime; }
    int GetChangeCount() const { return changeCount; }
    // The records of a slot (taken modulo 128).
    TUndoRecord& UndoSide(int slot) { return undoSide[Wrap(slot)]; }
    TUndoRecord& RedoSide(int slot) { return redoSide[Wrap(slot)]; }
    const TUndoRecord& UndoSide(int slot) const { return undoSide[Wrap(slot)]; }
    const TUndoRecord& RedoSide(int slot) const { return redoSide[Wrap(slot)]; }
    // Bytes held by the steps, both sides.
    int64_t GetMemorySize() const;

private:
    static int Wrap(int slot) { return ((slot % kSlots) + kSlots) % kSlots; }
    void FreeSlot(int slot);
    // Both records of the step i places behind the newest.
    int64_t StepSize(int i) const;

    CDocument* document = nullptr;  // not owned
    int compressMode = TTileSnapshot::kModeFastLZ;
    int64_t memoryBudget = kMemoryBudget;
    uint64_t serial = 1;
    TUndoRecord undoSide[kSlots];
    TUndoRecord redoSide[kSlots];
    int stepCount = 0;
    int position = 0;
    int pending = 0;
    int64_t lastPushTime = 0;
    int changeCount = 0;
};
