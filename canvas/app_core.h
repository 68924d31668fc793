#pragma once
// The application core: the drawing state every canvas shares (tool state, snap ruler, paint context with
// its brush engine, view options, tablet state, touch settings), the own clipboard's holder, and the 32
// document slots with their use counts. CAppCore::Get gives the application's one core; the reference
// window, the brush list and the stroke benchmark build private cores of their own.
//
// Built, changed and destroyed on the user-interface thread; the canvas input thread reads the shared
// objects and the touch settings while it dispatches.

#include <atomic>
#include <cstdint>
#include <memory>

#include "canvas/base/document_holder.h"
#include "core/image/rect.h"

class CBrushInfo;
class CCanvasController;
class CDocument;
class CPaintContext;
class CSnapRuler;
class CTabletState;
class CToolController;
class CViewOptions;
struct TToolState;

// The internal clipboard: a holder of its own (outside the slots; null when empty) and the copied rectangle.
struct TOwnClipboard {
    TDocumentHolder* holder = nullptr;
    TRect rect;
};

class CAppCore {
public:
    static constexpr int kSlotCount = 32;
    // The least TestHeap tries: 64 MiB.
    static constexpr uint64_t kHeapTestMinimum = 0x4000000;

    // The shared objects in order: tool state (brush tool), snap ruler (off), paint context with its brush
    // engine, view options, tablet state; touch settings off; every slot free.
    CAppCore();
    // Every holder still in a slot, then the own clipboard's, then the shared objects in the order they were
    // built (the documents keep pointers to them until they are gone).
    virtual ~CAppCore();
    CAppCore(const CAppCore&) = delete;
    CAppCore& operator=(const CAppCore&) = delete;

    // The application's core, built on the first call and kept until the process ends.
    static CAppCore* Get();

    // ---- Documents and holders ----
    // A new document bound to this core's tool state, paint context, snap ruler and view options; null when
    // there is no memory for it.
    virtual CDocument* NewDocument();
    // A new holder in the lowest free slot with use count 1: its document and an undo history on it. Null
    // when every slot is taken or when either cannot be made; the slot then stays free and nothing is left.
    TDocumentHolder* NewDocumentHolder();
    // One more user of a holder in a slot; null (and nothing changes) for one in no slot.
    TDocumentHolder* RetainDocumentHolder(TDocumentHolder* holder);
    // One user fewer; the last one deletes the holder (undo history, then document) and frees its slot. A
    // holder in no slot is ignored.
    void ReleaseDocumentHolder(TDocumentHolder* holder);
    // 0 for a holder in no slot.
    int32_t GetHolderUseCount(const TDocumentHolder* holder) const;
    // The number of canvas windows on the document: its slot's use count; 0 when no slot holds it.
    int32_t GetViewCount(const CDocument* document) const;
    bool HasFreeSlot() const;
    bool HasFreeDocumentSlot() const { return HasFreeSlot(); }
    // The holder of a slot, null when free or outside 0..31.
    TDocumentHolder* GetHolder(int slot) const;

    // A holder made like a slot's but kept outside the slots (the own clipboard's); null when it cannot be
    // made. DeleteHolder deletes its undo history, then its document; nothing for null.
    TDocumentHolder* MakeHolder();
    static void DeleteHolder(TDocumentHolder* holder);

    // ---- Shared objects ----
    TToolState& GetToolState() { return *m_toolState; }
    CSnapRuler& GetSnapRuler() { return *m_snapRuler; }
    CPaintContext& GetPaintContext() { return *m_paintContext; }
    CViewOptions& GetViewOptions() { return *m_viewOptions; }
    CTabletState& GetTabletState() { return *m_tabletState; }
    TOwnClipboard& GetOwnClipboard() { return m_ownClipboard; }

    // ---- Own clipboard (app_clipboard.cpp) ----
    // The refresh bits every paste returns, whether it pasted or not.
    static constexpr int kRefreshOwnPaste = 0xAA0;
    static constexpr const char* kCaptionOwnPaste = "Paste Own Clipboard";
    // The document-level copy of the tool controller (the current layer's selected pixels onto the system
    // clipboard), then the own clipboard filled from its document: every selected layer masked and cut by
    // the current selection, and the rectangle the copy came from. The old content is dropped only once the
    // new holder exists; false, the old content kept, without a document or memory.
    bool CopyToOwnClipboard(CToolController& tools);
    // From the system clipboard (useOwn false) or the own clipboard (useOwn true) into the tool controller's
    // document as one undo step. A paste that would take the document past its layer limit is refused before
    // anything changes. Always kRefreshOwnPaste.
    int PasteOwnClipboard(CToolController& tools, bool useOwn);
    // The same through a canvas's tool controller.
    bool CopyToOwnClipboard(CCanvasController& canvas);
    int PasteOwnClipboard(CCanvasController& canvas, bool useOwn);
    // flag 1 the own clipboard, 0 the system image.
    int Paste(CCanvasController& canvas, int flag) { return PasteOwnClipboard(canvas, flag == 1); }
    bool HasOwnClipboard() const { return m_ownClipboard.holder != nullptr; }
    bool HasSystemClipboardImage() const;
    bool CanPaste() const { return HasOwnClipboard() || HasSystemClipboardImage(); }
    bool HasBothClipboards() const { return HasOwnClipboard() && HasSystemClipboardImage(); }
    // Empty, or exactly one plain pixel layer: no mask, no comic frames, not a vector layer or folder.
    bool IsOwnClipboardSingleLayer() const;
    // The main window's names of the clipboard questions.
    bool HasClipboardDocument() const { return HasOwnClipboard(); }
    bool HasClipboardImageAndDocument() const { return HasBothClipboards(); }
    bool IsClipboardSimpleLayer() const { return IsOwnClipboardSingleLayer(); }

    // ---- Touch settings ("env/singleTouchPaint", "env/multiTouchRotate") ----
    bool IsSingleTouchPaint() const { return m_singleTouchPaint.load(std::memory_order_relaxed); }
    bool GetSingleTouchPaint() const { return IsSingleTouchPaint(); }
    void SetSingleTouchPaint(bool on) { m_singleTouchPaint.store(on, std::memory_order_relaxed); }
    bool IsMultiTouchRotate() const { return m_multiTouchRotate.load(std::memory_order_relaxed); }
    bool GetMultiTouchRotate() const { return IsMultiTouchRotate(); }
    void SetMultiTouchRotate(bool on) { m_multiTouchRotate.store(on, std::memory_order_relaxed); }

    // ---- Brushes and start-up ----
    // The brush the stroke list draws with: the paint context's pattern brush while draw sub-kind 3 is
    // current, its liquify brush for liquify, its dot brush for the dot pen, else brush. True when the dot pen
    // is current.
    bool UseBrushForCurrentTool(CBrushInfo* brush);
    bool SelectToolBrush(CBrushInfo* brush) { return UseBrushForCurrentTool(brush); }
    // The view options the main window starts from before its settings are read (ruler band off, grid
    // hidden, selection display mode 3, wheel switch off, rotation step 30, right-button eyedropper on, zoom
    // type 1, layer folder type 1), then the per-region repaint switched on.
    void ApplyStartupViewDefaults();
    void ApplyStartViewOptions() { ApplyStartupViewDefaults(); }
    // size = the larger of 64 MiB and the largest per-layer memory of the document (64 MiB for null); true
    // when that many bytes can be allocated (they are freed at once). Under overcommit nearly always true.
    bool TestHeap(const CDocument* document, uint64_t& size) const;
    bool HeapTest(const CDocument* document, uint64_t& size) const { return TestHeap(document, size); }
    // For tests: every TestHeap fails (its size still computed), as when memory is short.
    static void SetHeapTestFailsForTest(bool fails);
    // The shown symmetry becomes the current tool's: the brush symmetry for the draw kind and for the move
    // and path tools on a pen layer, the shape symmetry for the shape fills, off otherwise.
    void UpdateShownSymmetry(bool penLayer);

private:
    int FindSlot(const TDocumentHolder* holder) const;

    TOwnClipboard m_ownClipboard;
    std::unique_ptr<TToolState> m_toolState;
    std::unique_ptr<CSnapRuler> m_snapRuler;
    std::unique_ptr<CPaintContext> m_paintContext;
    std::unique_ptr<CViewOptions> m_viewOptions;
    std::unique_ptr<CTabletState> m_tabletState;
    std::atomic<bool> m_singleTouchPaint{false};
    std::atomic<bool> m_multiTouchRotate{false};
    TDocumentHolder* m_holders[kSlotCount] = {};
    int32_t m_useCounts[kSlotCount] = {};
};
