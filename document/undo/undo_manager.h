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

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/util/progress.h"
#include "document/undo/undo_record.h"

class CCanvasView;
class CDirtyGrid;
class CDocument;
class CLayer;
class CMaterial;
class CSelection;

// The panel-refresh bits an applied step asks for (16 bits).
using TUndoRefresh = int;
enum : TUndoRefresh {
    kRefreshLayer = 0x1,
    kRefreshNavi = 0x10,
    kRefreshNaviR = 0x20,
    kRefreshObjectR = 0x80,
    kRefreshChild = 0x100,
    kRefreshChildR = 0x200,
    kRefreshLayerR = 0x800,
};

class CUndoManager {
public:
    static constexpr int kSlots = 128;
    static constexpr int64_t kMemoryBudget = 67108864;
    // The selection state word of a redo side whose mask held something: restore the captured pixels (the
    // state the selection had is kept in value4).
    static constexpr int kSelStateFromSnapshot = 3;

    explicit CUndoManager(CDocument* document);
    ~CUndoManager();
    CUndoManager(const CUndoManager&) = delete;
    CUndoManager& operator=(const CUndoManager&) = delete;

    // Frees every record; steps, position, pending and changeCount go to 0, serial and lastPushTime stay.
    void Clear();
    void ClearHistory() { Clear(); }
    bool CanUndo() const { return stepCount != 0 && stepCount + pending != 0; }
    bool CanRedo() const { return pending != 0; }

    // ---- Push protocol ----
    // Stamps lastPushTime, discards (and frees) the undone steps, frees both records of slot position (the
    // oldest step when the ring is full) and returns its undo side for the push to fill.
    TUndoRecord* BeginStep();
    // Takes the filled slot as the newest step: steps and position advance, serial, the document's edit
    // counter and changeCount go up by one, then the budget is enforced.
    void CommitStep();
    // Frees the undone steps: they can never be redone (a failed command undone again leaves no trace).
    void DiscardUndone();
    // Walks the steps from the newest back, summing both records of each; the step that takes the sum past
    // the budget is dropped with every older one, the newest always stays.
    void EnforceBudget();
    int64_t GetRecordSize(const TUndoRecord& record) const { return record.GetMemorySize(); }

    // ---- Push operations (undo_push.cpp) ----
    // Each records the state a command is about to change as one committed step of its kind, with the
    // caption given. Tile snapshots take the history's compress mode. A capture that runs out of memory
    // leaves an empty snapshot and the step marked invalid (it is committed all the same). Index arguments
    // name existing layers.
    void PushDocument(CDocument* doc, const std::string& caption, TProgressFunc progress);
    void PushDpi(int dpiBefore, int dpiAfter, const std::string& caption);
    void PushBackground(CDocument* doc, const std::string& caption);
    // code 0 right, 1 left, 2 180 degrees, 3 mirror, 4 upside down.
    void PushCanvasRotate(int code, const std::string& caption);
    // The rectangle members record nothing for an empty rectangle, the dirty-grid members nothing for a clean
    // grid; rect is then the grid's dirty bounds.
    void PushRect32bpp(const koru::CImageTile32& image, const TRect& rect, int index, const std::string& caption);
    void PushTiles32bpp(const koru::CImageTile32& image, const CDirtyGrid& grid, int index,
                        const std::string& caption);
    void PushRect8bpp(const koru::CImageTile8& image, const TRect& rect, int index, const std::string& caption);
    void PushTiles8bpp(const koru::CImageTile8& image, const CDirtyGrid& grid, int index,
                       const std::string& caption);
    void PushRect1bpp(const koru::CImageTile1& image, const TRect& rect, int index, const std::string& caption);
    void PushTiles1bpp(const koru::CImageTile1& image, const CDirtyGrid& grid, int index,
                       const std::string& caption);
    void PushRect64bpp(const koru::CImageTile64& image, const TRect& rect, int index, const std::string& caption);
    void PushTiles64bpp(const koru::CImageTile64& image, const CDirtyGrid& grid, int index,
                        const std::string& caption);
    // Records even an empty rectangle.
    void PushSelection(const koru::CImageTile8& mask, const TRect& rect, int selectionIndex, int selState,
                       const std::string& caption);
    void PushRectMask(const koru::CImageTile16& mask, const TRect& rect, int index, const std::string& caption);
    void PushLayer(CLayer* layer, int index, const std::string& caption);
    void PushLayerFlip(CLayer* layer, int index, const CSelection* selection, const std::string& caption);
    void PushFolder(CDocument* doc, int first, int last, const std::string& caption);
    void PushLayers(CDocument* doc, const std::vector<int>& indices, bool keepSelection, const std::string& caption);
    void PushLayersTiles(CDocument* doc, const std::vector<int>& indices, const TRect& rect, bool keepWork,
                         const std::string& caption);
    void PushLiquify(CDocument* doc, const std::vector<int>& indices, const koru::CImageTile64& image,
                     const TRect& rect, const std::string& caption);
    void PushLiquifyDone(CDocument* doc, const std::vector<int>& indices, const koru::CImageTile64& image,
                         const TRect& rect, const std::string& caption);
    void PushLayerAdd(int index, int previousIndex, const std::string& caption);
    void PushLayerDelete(CLayer* layer, int index, const std::string& caption);
    void PushLayerInsert(CDocument* doc, int to, int from, const std::string& caption);
    void PushLayerInserts(CDocument* doc, const std::string& caption);
    void PushLayerMask(int index, const std::string& caption);
    void PushRemoveMask(CLayer* layer, int index, const std::string& caption);
    void PushMergeDown(CLayer* upper, int upperIndex, CLayer* lower, int lowerIndex, bool flag,
                       const std::string& caption);
    // edgeEffect: kind, width, strength.
    void PushLayerProps(int index, const TLayerProps& props, const std::array<int, 3>& edgeEffect,
                        const std::string& caption);
    void PushLayersProps(CDocument* doc, const std::vector<int>& indices, const std::string& caption);
    void PushLayerMaskEnable(CLayer* layer, int index, const std::string& caption);
    void PushLayerVisible(CDocument* doc, const std::string& caption);
    void PushCombineInFolder(CDocument* doc, const std::string& caption);
    void PushLayerMove(CLayer* layer, int index, int dx, int dy, const std::string& caption);
    void PushLayersMove(const std::vector<int>& indices, int dx, int dy, const std::string& caption);
    void PushVector(const CMaterial& object, int index, int objectIndex, const std::string& caption);
    void PushShape(int index, int objectIndex, const std::string& caption);
    void PushMoveVector(CLayer* layer, int index, double dx, double dy, const std::string& caption);
    void PushAddMaterial(CLayer* layer, int index, const koru::CImageTile32& image, const std::string& caption);
    void PushDeleteMaterial(CLayer* layer, int index, const std::string& caption);
    void PushMaterialEdit(CLayer* layer, int index, const std::string& caption);
    void PushMaterialOrder(CLayer* layer, int index, int before, int after, const std::string& caption);
    void PushPenStroke(const koru::CImageTile32& image, const TRect& rect, int index, const std::string& caption);
    void PushMaterialState(int index, double dx, double dy, const std::vector<int>& strokes,
                           const std::string& caption);

    // ---- Undo and redo (undo_apply.cpp) ----
    // Apply without and with the redo flag.
    TUndoRefresh Undo(CDocument* doc, CCanvasView* view) { return Apply(false, doc, view); }
    TUndoRefresh Redo(CDocument* doc, CCanvasView* view) { return Apply(true, doc, view); }
    // Takes the step behind (undo) or in front of (redo) the cursor and restores the document from its undo
    // or redo side; the view (may be null) is refreshed over the changed rectangle of a pixel or mask step,
    // else wholly. The stroke work images are cleared whenever a step could be taken in either direction.
    // Returns the panel-refresh bits, 0 when nothing was applied. A record that is not valid (a snapshot
    // short of memory), a kind that is never recorded and recorded indices that no longer name a layer,
    // selection, object, frame item or mask are skipped: nothing is restored from them.
    TUndoRefresh Apply(bool redo, CDocument* doc, CCanvasView* view);

    // ---- Cursor moves of undo and redo ----
    // Undo's move: null when nothing can be undone. Otherwise the cursor steps back (edit counter and
    // changeCount - 1, serial + 1), the step's redo side is freed and takes kind, caption, rect and the small
    // values of its undo side, then the present state of what the step covers (undo_apply.cpp; a capture
    // short of memory marks the redo side invalid), and the undo side is returned.
    TUndoRecord* StepBack(CDocument* document, TUndoRecord** redoSide = nullptr);
    // Redo's move: null when nothing can be redone; otherwise edit counter, serial and changeCount + 1, the
    // cursor steps forward and the redo side of that step is returned.
    TUndoRecord* StepForward();

    // ---- State ----
    CDocument* GetDocument() const { return document; }
    int GetCompressMode() const { return compressMode; }
    // 0 raw, 1 FastLZ (other values are taken as 1); for the snapshots taken from now on.
    void SetCompressMode(int mode) { compressMode = mode == TTileSnapshot::kModeRaw ? mode : TTileSnapshot::kModeFastLZ; }
    int64_t GetMemoryBudget() const { return memoryBudget; }
    uint64_t GetSerial() const { return serial; }
    // The history's state value: 1 at construction, raised by every push, undo and redo, so that a reader
    // that kept it knows whether the document may have changed since.
    int64_t GetState() const { return state; }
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
    // ---- Undo and redo (undo_apply.cpp) ----
    // The present state of what undo's record covers, into the redo side.
    void CaptureRedoSide(CDocument* doc, const TUndoRecord& undo, TUndoRecord& redo);

    static int Wrap(int slot) { return ((slot % kSlots) + kSlots) % kSlots; }
    void FreeSlot(int slot);
    // Both records of the step i places behind the newest.
    int64_t StepSize(int i) const;

    CDocument* document = nullptr;  // not owned
    int compressMode = TTileSnapshot::kModeFastLZ;
    int64_t memoryBudget = kMemoryBudget;
    uint64_t serial = 1;
    int64_t state = 1;
    TUndoRecord undoSide[kSlots];
    TUndoRecord redoSide[kSlots];
    int stepCount = 0;
    int position = 0;
    int pending = 0;
    int64_t lastPushTime = 0;
    int changeCount = 0;
};
