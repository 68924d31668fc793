/*
 * Builds the shared drawing objects and lends raw pointers to them to each document it makes, so
 * the core has to outlive its documents. A holder pairs a document with its undo history:
 * MakeHolder builds the pair, and NewDocumentHolder puts it in a slot whose use count sits at the
 * same index of a second array. Retain and release find the slot by comparing pointers, and the
 * release that brings the count to zero deletes the pair. Neither array has a lock, so calls that
 * change them must not overlap.
 */
#include "canvas/app_core.h"

#include <atomic>

#include <cstdlib>
#include <new>

#include "brush/base/paint_context.h"
#include "brush/paint_engine.h"
#include "canvas/base/brush_display.h"
#include "canvas/base/shown_symmetry.h"
#include "canvas/base/tablet_state.h"
#include "canvas/base/tool_state.h"
#include "canvas/base/view_options.h"
#include "canvas/tool_overlays.h"
#include "document/document.h"
#include "document/undo/undo_manager.h"
#include "tools/base/snap.h"

CAppCore::CAppCore()
    : m_toolState(new TToolState()),
      m_snapRuler(new CSnapRuler()),
      m_paintContext(new CPaintContext()),
      m_viewOptions(new CViewOptions()),
      m_tabletState(new CTabletState())
{
    AttachPaintEngine(*m_paintContext);
}

CAppCore::~CAppCore()
{
    for (int i = 0; i < kSlotCount; ++i) {
        DeleteHolder(m_holders[i]);
        m_holders[i] = nullptr;
        m_useCounts[i] = 0;
    }
    DeleteHolder(m_ownClipboard.holder);
    m_ownClipboard.holder = nullptr;
    // Spelled out because implicit destruction would run in reverse order of declaration, tablet
    // state first.
    m_toolState.reset();
    m_snapRuler.reset();
    m_paintContext.reset();
    m_viewOptions.reset();
    m_tabletState.reset();
}

CAppCore* CAppCore::Get()
{
    // The object is never deleted, so its destructor does not run at process exit and late callers
    // still find a live core.
    static CAppCore* core = new CAppCore();
    return core;
}

CDocument* CAppCore::NewDocument()
{
    try {
        // nothrow covers only the document's own block; a bad_alloc thrown inside its constructor
        // reaches the catch, so both shortages give null.
        return new (std::nothrow) CDocument(m_toolState.get(), m_paintContext.get(), m_snapRuler.get(),
                                            m_viewOptions.get());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

TDocumentHolder* CAppCore::MakeHolder()
{
    CDocument* document = NewDocument();
    if (!document)
        return nullptr;
    CUndoManager* undo = new (std::nothrow) CUndoManager(document);
    // The holder is tried only once the undo history exists, so one null test covers both
    // failures; deleting a null undo does nothing.
    TDocumentHolder* holder = undo ? new (std::nothrow) TDocumentHolder() : nullptr;
    if (!holder) {
        delete undo;
        delete document;
        return nullptr;
    }
    holder->document = document;
    holder->undo = undo;
    return holder;
}

void CAppCore::DeleteHolder(TDocumentHolder* holder)
{
    if (!holder)
        return;
    // The undo history was built on the document's pointer, so it goes while the document still
    // exists.
    delete holder->undo;
    delete holder->document;
    delete holder;
}

TDocumentHolder* CAppCore::NewDocumentHolder()
{
    for (int i = 0; i < kSlotCount; ++i) {
        if (m_holders[i])
            continue;
        // A failed build ends the search, as a later slot would need the same memory.
        TDocumentHolder* holder = MakeHolder();
        if (!holder)
            return nullptr;
        m_holders[i] = holder;
        m_useCounts[i] = 1;
        return holder;
    }
    return nullptr;
}

int CAppCore::FindSlot(const TDocumentHolder* holder) const
{
    // Free slots hold null, so without this test a null holder would match the first free slot and
    // its count could be raised.
    if (!holder)
        return -1;
    for (int i = 0; i < kSlotCount; ++i)
        if (m_holders[i] == holder)
            return i;
    return -1;
}

TDocumentHolder* CAppCore::RetainDocumentHolder(TDocumentHolder* holder)
{
    const int slot = FindSlot(holder);
    if (slot < 0)
        return nullptr;
    ++m_useCounts[slot];
    return holder;
}

void CAppCore::ReleaseDocumentHolder(TDocumentHolder* holder)
{
    const int slot = FindSlot(holder);
    if (slot < 0)
        return;
    if (--m_useCounts[slot] > 0)
        return;
    // The slot is emptied before the delete, so a lookup made during destruction cannot find the
    // dying holder.
    m_holders[slot] = nullptr;
    m_useCounts[slot] = 0;
    DeleteHolder(holder);
}

int32_t CAppCore::GetHolderUseCount(const TDocumentHolder* holder) const
{
    const int slot = FindSlot(holder);
    return slot < 0 ? 0 : m_useCounts[slot];
}

int32_t CAppCore::GetViewCount(const CDocument* document) const
{
    if (!document)
        return 0;
    for (int i = 0; i < kSlotCount; ++i)
        if (m_holders[i] && m_holders[i]->document == document)
            return m_useCounts[i];
    return 0;
}

bool CAppCore::HasFreeSlot() const
{
    for (const TDocumentHolder* holder : m_holders)
        if (!holder)
            return true;
    return false;
}

TDocumentHolder* CAppCore::GetHolder(int slot) const
{
    return slot >= 0 && slot < kSlotCount ? m_holders[slot] : nullptr;
}

bool CAppCore::UseBrushForCurrentTool(CBrushInfo* brush)
{
    CPaintContext& paint = *m_paintContext;
    const TToolState& tool = *m_toolState;
    CBrushInfo* use = brush;
    // The first match wins, and the caller's brush is used only when none of the three tests
    // holds.
    if (tool.IsDrawSubKind3())
        use = &paint.patternBrush;
    else if (tool.IsLiquifyTool())
        use = &paint.liquifyBrush;
    else if (tool.IsDotTool())
        use = &paint.dotBrush;
    paint.SetCurrentBrush(use);
    return tool.IsDotTool();
}

void CAppCore::ApplyStartupViewDefaults()
{
    CViewOptions& o = *m_viewOptions;
    o.rulersShown = false;
    o.grid.visible = false;
    o.selectionDisplayMode = 3;
    o.wheelSwitch = false;
    o.rotationStep = 30;
    o.rightButtonEyedropper = true;
    o.zoomType = 1;
    o.layerFolderType = 1;
    SetPerRegionRepaint(true);
}

namespace {
std::atomic<bool> g_heapTestFails{false};
}  // namespace

void CAppCore::SetHeapTestFailsForTest(bool fails) { g_heapTestFails = fails; }

bool CAppCore::TestHeap(const CDocument* document, uint64_t& size) const
{
    // Set before either failure return, so the caller can report the size that was tried. A
    // largest layer of 100 MiB raises it to 104857600; one of 10 MiB leaves 67108864.
    size = kHeapTestMinimum;
    if (document && document->GetLargestLayerBytes() > size)
        size = document->GetLargestLayerBytes();
    // Where size_t has 32 bits, a larger size would be cut by the cast below and a much smaller
    // block tried.
    if (size > SIZE_MAX || g_heapTestFails)
        return false;
    // volatile: the trial must not be folded away with its free.
    void* volatile block = std::malloc(size_t(size));
    const bool ok = block != nullptr;
    std::free(block);
    return ok;
}

void CAppCore::UpdateShownSymmetry(bool penLayer)
{
    SetShownSymmetry(ChooseOverlaySymmetry(*m_toolState, penLayer, m_paintContext->brushSymmetry,
                                           m_paintContext->shapeSymmetry));
}
