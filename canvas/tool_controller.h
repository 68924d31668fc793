#pragma once
// The per-canvas tool controller: the commands a canvas's menus and panels run on its document. Each
// command that changes the document records exactly one undo step before it changes anything, and leaves
// the repaint to the view refresh it calls.

#include <cstdint>
#include <string>
#include <vector>

#include "brush/base/stroke_list.h"
#include "core/image/point.h"
#include "core/image/rect.h"
#include "core/util/progress.h"
#include "objects/base/move_tool.h"

class CCanvasView;
class CDocument;
class CLayer;
class CMaterial;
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


    // ---- Layer structure commands (tool_layer_structure.cpp) ----


    // ---- Layer property commands (tool_layer_props.cpp) ----


    // ---- Layer content commands (tool_layer_content.cpp) ----
    // Panel-refresh masks of the clear and fill commands.
    static constexpr int kRefreshContent = 545;
    // The stroke point list of the tool in progress, emptied by a clear.
    CStrokeList& GetStrokeList() { return m_strokeList; }
    // The pointer-down and move-pending flags of the move tool.
    CMoveTool& GetMoveTool() { return m_moveTool; }
    // Several selected layers: ClearLayers over them (0); else ClearSelected. 0 while the pointer is down.
    int ClearLayer();
    // The current layer's edit target inside the selection, or whole without one; 545, or 0 when refused.
    int ClearSelected();
    // The listed layers' edit targets inside the selection, or whole without one, as one step; 0.
    int ClearLayers(const std::vector<int>& indices);
    // ClearLayers over the visible, unlocked layers with pixels in the selection rectangle.
    int ClearLayerThrough();
    // The foreground colour (ARGB) over the selection, or the whole target without one.
    int FillSelected(uint32_t colour);
    // The colour over the selection's border band: mode 0 inside, 1 outside, 2 centred; width 1..128;
    // secondMethod picks the second grow and shrink method. 0 when refused.
    int FillBorder(uint32_t colour, int mode, int width, bool secondMethod, TProgressFunc progress);
    void ApplyMask();
    void RemoveMask();
    void ConvertLayer1();
    void ConvertLayer8(bool colourDensity = false);
    void ConvertLayer32();
    void ConvertLayer64();

    // ---- Layer transform and material commands (tool_layer_transform.cpp) ----
    // 289 for a layer, 2592 (mirror) or 2849 (upside down) for a folder.
    int MirrorLayer();
    int FlipLayerVertical();
    // Degrees; interpolate: bilinear instead of nearest. 2336.
    int RotateLayer(double degrees, bool interpolate, TProgressFunc progress);
    // Cell 0..8 of a 3 x 3 grid, row by row; any other value acts as 0.
    void AlignLayer(int position);
    void SetMovePreview(const TPointD& delta, bool absolute);
    void NudgeTargets(int dx, int dy);
    void MoveTargetsBy(int dx, int dy);
    int FinishMove(bool rerender);
    // 256 when there is nothing to move, 0 when refused, else 291.
    int MoveLayers(bool rerender);
    void ClearMoveDeltas();
    // A rectangle frame on the current pixel layer; false for other layers or a full list.
    bool AddKomaMaterial(int x, int y, int width, int height, int lineWidth, bool useForeground);
    void DeleteMaterial();
    void RaiseFrame(const std::string& caption);
    void LowerFrame(const std::string& caption);
    void RasterizeMaterial(const std::string& caption);
    // After a material edit: the layer redrawn and refreshed.
    void RefreshMaterialLayer(CLayer* layer, CMaterial* material);

    // ---- Transform commit (tool_transform_commit.cpp) ----


    // ---- Merge and paste commands (tool_merge_paste.cpp) ----


    // ---- Canvas edit commands (tool_canvas_edit.cpp) ----


private:
    CCanvasView* m_view = nullptr;            // not owned
    CUndoManager* m_undo = nullptr;           // not owned
    CPaintContext* m_paintContext = nullptr;  // not owned
    bool m_busy = false;

    // ---- Private members of the sections above, in the same order ----
    // ---- Layer content commands (tool_layer_content.cpp) ----
    CStrokeList m_strokeList;
    void FinishLiquify() {}  // TEMP until the structure commands are merged
    // The edit target of one listed layer erased through the selection mask, or whole without one.
    void ClearListedLayer(CLayer* layer);

    // ---- Layer transform and material commands (tool_layer_transform.cpp) ----
    CMoveTool m_moveTool;
    // Mirror (horizontal) or upside down of the current layer or folder.
    int FlipLayerBy(bool horizontal);
    // The floating transform of the selection's contents begun when needed, and moved by (dx, dy).
    void NudgeFloating(int dx, int dy);
    // Moves one frame item from the current index by step (+1 raise, -1 lower).
    void ShiftFrame(int step, const std::string& caption);


};
