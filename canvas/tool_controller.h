#pragma once
// The per-canvas tool controller: the commands a canvas's menus and panels run on its document. Each
// command that changes the document records exactly one undo step before it changes anything, and leaves
// the repaint to the view refresh it calls.

#include <string>
#include <vector>

#include "core/image/rect.h"

class CCanvasView;
class CDocument;
class CLayer;
class CPaintContext;
class CUndoManager;

class CToolController {
public:
    CToolController(CCanvasView* view, CUndoManager* undo, CPaintContext* paintContext = nullptr)
        : m_view(view), m_undo(undo), m_paintContext(paintContext)
    {
    }
    CToolController(const CToolController&) = delete;
    CToolController& operator=(const CToolController&) = delete;

    CCanvasView* GetView() const { return m_view; }
    CUndoManager* GetUndoManager() const { return m_undo; }
    CPaintContext* GetPaintContext() const { return m_paintContext; }
    // The view's document, or null without a view.
    CDocument* GetDocument() const;
    // Set while a trim or selection command runs; a second one is refused.
    bool IsBusy() const { return m_busy; }

    // ---- Undo and redo (tool_undo.cpp) ----
    // The history's undo or redo on the view's document and view; the panel-refresh bits it returns are also
    // merged into the pending refresh. 0 when nothing was applied (or without a history or document).
    int Undo();
    int Redo();
    int GetPendingRefresh() const { return m_pendingRefresh; }
    // The pending refresh bits, cleared.
    int TakePendingRefresh();


    // ---- Layer structure commands (tool_layer_structure.cpp) ----


    // ---- Layer property commands (tool_layer_props.cpp) ----


    // ---- Layer content commands (tool_layer_content.cpp) ----


    // ---- Layer transform and material commands (tool_layer_transform.cpp) ----


    // ---- Transform commit (tool_transform_commit.cpp) ----


    // ---- Merge and paste commands (tool_merge_paste.cpp) ----


    // ---- Canvas edit commands (tool_canvas_edit.cpp) ----


private:
    CCanvasView* m_view = nullptr;            // not owned
    CUndoManager* m_undo = nullptr;           // not owned
    CPaintContext* m_paintContext = nullptr;  // not owned
    bool m_busy = false;

    // ---- Private members of the sections above, in the same order ----
    // Undo and redo
    int ApplyUndo(bool redo);
    int m_pendingRefresh = 0;  // panel-refresh bits not yet taken by the main window


};
