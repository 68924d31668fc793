#pragma once
// The per-canvas tool controller: the commands a canvas's menus and panels run on its document. Each
// command that changes the document records exactly one undo step before it changes anything, and leaves
// the repaint to the view refresh it calls.

#include <string>
#include <vector>

#include "core/image/rect.h"
#include "core/util/progress.h"

class CCanvasView;
class CDocument;
class CLayer;
class CPaintContext;
class CTransformTool;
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


    // ---- Layer structure commands (tool_layer_structure.cpp) ----


    // ---- Layer property commands (tool_layer_props.cpp) ----


    // ---- Layer content commands (tool_layer_content.cpp) ----


    // ---- Layer transform and material commands (tool_layer_transform.cpp) ----


    // ---- Transform commit (tool_transform_commit.cpp) ----
    // The view's transform tool, which the commit ends; not owned.
    void SetTransformTool(CTransformTool* tool) { m_transformTool = tool; }
    CTransformTool* GetTransformTool() const { return m_transformTool; }
    // Writes the active transform into its layers as one undo step and ends it: 291 (the panels to
    // refresh), or 0 when the transform changes nothing. Hidden layers take part only with includeHidden,
    // locked layers never.
    int CommitTransform(int interpolation, bool includeHidden, TProgressFunc progress);


    // ---- Merge and paste commands (tool_merge_paste.cpp) ----


    // ---- Canvas edit commands (tool_canvas_edit.cpp) ----


private:
    CCanvasView* m_view = nullptr;            // not owned
    CUndoManager* m_undo = nullptr;           // not owned
    CPaintContext* m_paintContext = nullptr;  // not owned
    bool m_busy = false;

    // ---- Private members of the sections above, in the same order ----

    // Transform commit
    CTransformTool* m_transformTool = nullptr;  // not owned

};
