#pragma once
// The per-canvas tool controller: the commands a canvas's menus and panels run on its document. Each
// command that changes the document records exactly one undo step before it changes anything, and leaves
// the repaint to the view refresh it calls.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <QString>

#include "brush/base/stroke_list.h"
#include "canvas/base/key_history.h"
#include "canvas/base/tool_state.h"
#include "canvas/base/window_under_point.h"
#include "canvas/base/tablet_state.h"
#include "canvas/bucket_drag.h"
#include "canvas/stroke_tool.h"
#include "canvas/tool_overlays.h"
#include "core/image/point.h"
#include "core/image/rect.h"
#include "core/tile/tiled_image.h"
#include "core/util/progress.h"
#include "filters/base/pattern_stamp.h"
#include "objects/base/object_tool.h"

namespace koru {
class CImage1;
class CImage8;
class CImage32;
}  // namespace koru
struct TRasterizeSettings;

class CCanvasView;
class CDocument;
class CGradientSet;
class CLayer;
class CMaterial;
class CPaintContext;
class CSelection;
class CTransformTool;
class CUndoManager;
struct TStatusInputs;
struct TCursorInputs;

class CToolController {
public:
    CToolController(CCanvasView* view, CUndoManager* undo, CPaintContext* paintContext = nullptr,
                    CTabletState* tablet = nullptr);
    ~CToolController();
    CToolController(const CToolController&) = delete;
    CToolController& operator=(const CToolController&) = delete;

    CCanvasView* GetView() const { return m_view; }
    CUndoManager* GetUndoManager() const { return m_undo; }
    CPaintContext* GetPaintContext() const { return m_paintContext; }
    // The view's document, or null without a view.
    CDocument* GetDocument() const;
    // Set while a trim or selection command runs; a second one is refused.
    bool IsBusy() const { return m_busy; }

    // ---- Stroke road (tool_controller.cpp) ----
    // The held-key ring the canvas window's key events feed.
    CKeyStateHistory& GetKeyHistory() { return m_keyHistory; }
    const CKeyStateHistory& GetKeyHistory() const { return m_keyHistory; }
    // The temporary tool of the held keys (kKeyModePan ...), recomputed after every key press and release
    // and when the ring is cleared. Leaving pan or rotate while the pointer is down repaints the view under
    // the wait cursor; the move tool's temporary pan and rotate flags follow the mode.
    void UpdateKeyMode();
    int GetKeyMode() const { return m_keyMode; }
    // The tablet pen's state (not owned; null without a tablet).
    void SetTabletState(CTabletState* tablet) { m_tablet = tablet; }
    CTabletState* GetTabletState() const { return m_tablet; }
    // A pen has been seen and is in range: pointer messages are ignored then.
    bool IsPenInProximity() const { return m_tablet && m_tablet->IsPenSeen() && m_tablet->IsInProximity(); }
    // The two texts at the end of the status bar (index 0 and 1; others are ignored).
    void SetStatusText(int index, const QString& text);
    QString GetStatusText(int index) const;
    enum : int { kStatusInfoText = 0, kStatusPositionText = 1 };
    // ---- Status texts (tool_status.cpp) ----
    // The position text with the pixel information (eyedropper) or the tool's hint; the hint is skipped
    // while a stroke is in progress.
    void ShowPixelInfo(const TStatusInputs& in);
    void ShowHint(const TStatusInputs& in, bool strokeInProgress);
    // The position text becomes the move offset, only when one is under way.
    void ShowMoveOffset(const TStatusInputs& in);
    // The position text becomes the dragged shape's size.
    void ShowDragSize(const TStatusInputs& in);
    void ClearPositionText();
    // The inputs of the status texts and of the cursor id filled from the document, the paint context,
    // the held keys and the pointer tool's state.
    TStatusInputs MakeStatusInputs() const;
    TCursorInputs MakeCursorInputs() const;
    // The cursor inputs that come from the questions about what lies under the pointer (tool_cursor.cpp).
    void FillPointerCursorInputs(TCursorInputs& in) const;
    // The move offset while a move runs, else the hint.
    void RefreshStatusTexts();
    // Set while a stroke waits to be drawn.
    void SetStrokePending(bool on) { m_strokePending = on; }
    bool IsStrokePending() const { return m_strokePending; }
    // The freehand stroke tool of this canvas.
    CStrokeTool& GetStrokeTool() { return m_strokeTool; }
    // Not while the controller is busy; else when the view options allow drawing anywhere, or when the
    // current layer and its folders are visible and unlocked and no stroke is pending.
    bool CanDrawNow() const;

    // ---- Undo and redo (tool_undo.cpp) ----
    // The history's undo or redo on the view's document and view; the panel-refresh bits it returns are also
    // merged into the pending refresh. 0 when nothing was applied (or without a history or document).
    int Undo();
    int Redo();
    int GetPendingRefresh() const { return m_pendingRefresh; }
    // The pending refresh bits, cleared.
    int TakePendingRefresh();


    // ---- Layer structure commands (tool_layer_structure.cpp) ----
    // Makes the liquify edit final: when the displacement map holds tiles, one step "Liquify Done" over its
    // used tiles grown by the largest displacement (aligned to 128) for the layers the strokes changed, and
    // the current layer's backup synchronised over the used tiles; then the maps and every layer's work
    // images are cleared, under the wait cursor. Nothing when neither the map nor the current layer's dirty
    // grid holds anything. The pending flag is cleared.
    void FinishLiquify();
    // The press step: with the pending flag set and a tool other than liquify, FinishLiquify.
    void FinishLiquifyOnPress();

    // ---- Filter housekeeping (tool_filter_undo.cpp) ----
    // Finishes a pending liquify, then one step with the listed layers' snapshots.
    void RecordFilterUndo(const std::vector<int>& layers, const std::string& caption);
    // After a filter changed the listed layers: their images optimised, then the whole layer refreshed, or
    // the whole mask while the mask is the edit target.
    void RefreshFilteredLayers(const std::vector<int>& layers);
    // The one-layer forms: the current layer's image of its kind (64, 32, 8 or 1 bit) over the whole image,
    // or over the selection's used tiles (in layer pixels) when the selection holds anything. The record
    // finishes a pending liquify first, as every other command does.
    void RecordCurrentLayerFilterUndo(const std::string& caption);
    void RefreshCurrentLayerAfterFilter();
    void RecordCurrentLayerUndo(const std::string& caption) { RecordCurrentLayerFilterUndo(caption); }
    void RefreshCurrentLayer() { RefreshCurrentLayerAfterFilter(); }

    // Menu states; they change nothing.
    bool CanAddLayerMask() const;
    bool HasLayerMask() const;
    bool CanApplyLayerMask() const;
    bool CanFlipLayer() const;
    bool CanAlignLayer() const;
    // No transform in progress, or a floating move of the selection's contents.
    bool CanMoveByBar() const;
    // With no transform or a floating move: a move is pending, or the floating free transform is offset.
    bool CanCommitMove() const;

    // The remove and enable tests of the layer-mask actions: the current layer has a mask.
    bool CanRemoveLayerMask() const { return HasLayerMask(); }
    // The move bar's nudges: no transform is active, or the active one was started by a move.
    bool CanNudge() const { return CanMoveByBar(); }

    // Menu cases of AddLayer.
    enum : int {
        kAddFolder = 0, kAddFolderNormal = 1, kAdd1bpp = 2, kAdd8bpp = 3, kAdd16bpp = 4, kAdd32bpp = 5,
        kAdd64bpp = 6, kAddColor = 7, kAddDensity = 8, kAddVector = 9, kAdd3D = 10, kAddText = 11, kAddPen = 12,
        kAddAdjust = 13, kAddMask = 14, kAddStencil = 15,
    };
    // A new layer of the menu case above the current one; nothing for an unknown case or a full list.
    void AddLayer(int menuCase);
    void AddLayerMask();
    void DuplicateLayer();
    void DuplicateCurrentLayer();
    void DuplicateLayers();
    void RemoveLayer();
    void DeleteLayer();
    void DeleteLayers();
    // The drop of the layer list: the dragged layer (or the selected layers) moved to target; parentId -1
    // takes the parent of the layer below the target. The panel-refresh mask, 0 when the drop is refused.
    static constexpr int kInsertRefreshMask = 2336;
    int InsertLayers(int target, int dragged, int parentId);
    void CombineInFolder();
    // The image as a new 32-bit layer above the current one, its top-left corner at canvas (x, y): current,
    // one "add" step with the caption. False, nothing recorded, for an empty image or a full list.
    bool AddImageLayer(const koru::CImage32& image, int x, int y, const std::string& caption);

    // ---- Layer property commands (tool_layer_props.cpp) ----
    // One step over the current layer with one layer selected, else over every selected layer. The toggles
    // give every changed layer the opposite of the current layer's flag.
    void SetOpacity(int opacity);
    // Only the selected layers whose enclosing folders are all open change.
    void SetClipping();
    void SetDraft();
    void SetLocked();
    void SetProtectAlpha();
    // Toggles an 8-bit current layer between plain and the masking type (0 mask, 1 stencil); another
    // masking type switches to type. One props step (empty caption).
    void ToggleMasking(int type);
    // The foreground colour into the 1- and 8-bit layers among the target pixel layers (all recorded).
    void SetLayerColorToForeground();
    // Toggles the current layer's mask; a disabled mask stops being the edit target.
    void EnableLayerMask();
    // For the layer at the index, when it has a mask / when the target changes (0 pixels, 1 mask).
    void ToggleMaskLink(int layerIndex, const std::string& caption);
    void SetMaskEditTarget(int layerIndex, int target, const std::string& caption);

    // ---- Layer content commands (tool_layer_content.cpp) ----
    // Panel-refresh masks of the clear and fill commands.
    static constexpr int kRefreshContent = 545;
    // The stroke point list of the tool in progress, emptied by a clear.
    CStrokeList& GetStrokeList() { return m_strokeList; }
    // The pointer tool; its older names.
    CPointerTool& GetPointerTool() { return m_objectTool; }
    CObjectTool& GetObjectTool() { return m_objectTool; }
    const CObjectTool& GetObjectTool() const { return m_objectTool; }
    CMoveTool& GetMoveTool() { return m_objectTool; }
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
    // The current or selected layers' content moved by (dx, dy) and committed as one step.
    void MoveLayersNow(int dx, int dy) { MoveTargetsBy(dx, dy); }
    // A floating selection's content moved, else the move marked pending (committed by EndFloating).
    void MoveLayersPending(int dx, int dy) { NudgeTargets(dx, dy); }
    void ClearMoveDeltas();
    // A rectangle frame on the current pixel layer; false for other layers or a full list.
    bool AddKomaMaterial(int x, int y, int width, int height, int lineWidth, bool useForeground);
    void DeleteMaterial();
    void RaiseFrame(const std::string& caption);
    void LowerFrame(const std::string& caption);
    void MoveMaterialUp(const std::string& caption) { RaiseFrame(caption); }
    void MoveMaterialDown(const std::string& caption) { LowerFrame(caption); }
    void RasterizeMaterial(const std::string& caption);
    // ---- Comic frame division (tool_frame_divide.cpp) ----
    // The divide tool's line from press to release (noGap: Ctrl held): frame materials on a vector layer,
    // frame items otherwise. Nothing while busy or for a line of zero length.
    void DivideFrames(int x0, int y0, int x1, int y1, bool noGap);
    // Every rectangle and polygon item the line crosses twice, with the paint context's gaps ("Div Frame
    // (Material)").
    void DivideComicFrames(int x0, int y0, int x1, int y1);
    // Every "frame" and "frect" material the line crosses twice, with the view options' gaps ("Div Frame").
    void DivideFrameMaterials(int x0, int y0, int x1, int y1, bool noGap);
    // The panel-divide dialog's grid: the first "frect" material at (x, y) on a vector layer, else the current
    // rectangle item.
    void DivideFrameGrid(int x, int y, int rows, int columns, int gapX, int gapY, bool gapInPixels);
    void DivideComicFrameGrid(int rows, int columns);
    // The panel-divide dialog's entry: horizontal divisions as rows, vertical ones as columns.
    void DivideComicPanel(int x, int y, int horizontal, int vertical, int gapX, int gapY, int gapInPixels)
    {
        DivideFrameGrid(x, y, horizontal, vertical, gapX, gapY, gapInPixels != 0);
    }
    void DivideFrameRectMaterialGrid(int x, int y, int rows, int columns, int gapX, int gapY, bool gapInPixels);
    // The lowest-index "frect" material of the current vector layer whose bounds hold the point.
    bool FindFrameRectMaterialAt(int x, int y, int& index) const;

    // After a material edit: the layer redrawn and refreshed.
    // After a material or frame edit: outlines, the stage render, previews, the layer's image and thumbnail,
    // change marks, the view's caches and the modified flag. The rectangle form (canvas pixels) leaves the
    // stage render as it is and invalidates only the rectangle.
    void RefreshMaterialLayer(CLayer* layer, CMaterial* material);
    void RefreshMaterialLayerRect(CLayer* layer, CMaterial* material, int x, int y, int w, int h);

    // ---- Floating content and the command gate (tool_floating.cpp) ----
    // The pending points dropped; a pending layer move and a transform started by a move committed under
    // the wait cursor; with endLiquify a pending liquify made final. The refresh bits of the two commits,
    // 0 when neither ran.
    int EndFloating(bool endLiquify);
    // Escape: a pending layer move dropped, every layer's pending offset cleared and the view drawn again;
    // the refresh bits, 0 when no move was pending.
    int CancelFloating();
    // Set while the controller's events must not be interrupted by a menu command.
    void SetEventLocked(bool on) { m_eventLocked = on; }
    bool IsEventLocked() const { return m_eventLocked; }
    // Records the "Layer Visible" step for the document's layers (RecordLayerVisibility).
    static void SetLayerVisible(CDocument* document, CUndoManager* undo);

    // ---- Transform commit (tool_transform_commit.cpp) ----
    // The view's transform tool, which the commit ends; not owned.
    void SetTransformTool(CTransformTool* tool) { m_transformTool = tool; }
    CTransformTool* GetTransformTool() const { return m_transformTool; }
    // Writes the active transform into its layers as one undo step and ends it: 291 (the panels to
    // refresh), or 0 when the transform changes nothing. Hidden layers take part only with includeHidden,
    // locked layers never.
    int CommitTransform(int interpolation, bool includeHidden, TProgressFunc progress);


    // ---- Merge and paste commands (tool_merge_paste.cpp) ----
    // The current layer merged into the one below it ("Merge Down"); nothing without a layer below or when
    // the two cannot be merged.
    void MergeDown();
    // The current folder replaced by one layer of its composite ("Merge Folder").
    void MergeFolder();
    // The composite as one new 32-bit layer at the bottom, in place of every layer that does not stay
    // ("Merge All"). preserveInvisible keeps hidden layers, preserveText text layers and text objects,
    // mergeBackground merges the background colour in and makes the background transparent.
    void MergeAll(bool preserveInvisible, bool preserveText, bool mergeBackground);
    struct TMergeAllOptions {
        bool preserveInvisible = false;
        bool preserveText = false;
        bool mergeBackground = true;
    };
    void MergeAll(const TMergeAllOptions& options)
    {
        MergeAll(options.preserveInvisible, options.preserveText, options.mergeBackground);
    }
    // The one image given (the others null) as a new layer of its depth at (x, y), or as an image object on
    // a vector layer; the layer grows to hold the image.
    void PasteAsNewLayer(const koru::CImage32* image32, const koru::CImage8* image8, const koru::CImage1* image1,
                         int x, int y, const std::string& caption);
    // At the clipboard origin when the clipboard was copied from this document, else at (0, 0).
    void Paste32bpp(const koru::CImage32& image, const std::string& caption);
    void Paste8bpp(const koru::CImage8& image, const std::string& caption);
    void Paste1bpp(const koru::CImage1& image, const std::string& caption);
    void PasteImageAt(const koru::CImage32& image, int x, int y, const std::string& caption);


    // ---- Canvas edit commands (tool_canvas_edit.cpp) ----
    // Refresh masks the edit commands return for the main window's panels.
    static constexpr int kRefreshStroke = 0x0021;  // layer list and navigator, after a recorded stroke
    static constexpr int kRefreshCut = 0x0121;    // layer, navigator, child window
    static constexpr int kRefreshPaste = 0x09A0;  // navigator, object, child window, layer
    // The image becomes width x height at dpi ("Resolution"); the two times in milliseconds.
    void ChangeResolution(int width, int height, int dpi, int64_t& pushTime, int64_t& changeTime,
                          TProgressFunc progress);
    // The current layer (or the selected layers merged, or the mask while it is edited) cut to the
    // selection's content onto the system clipboard; records nothing.
    void Copy();
    // The composite cut to the selection's content onto the system clipboard.
    void CopyMerged();
    int Cut() { return CutSelection(false); }
    // The selected pixels of the current layer (its mask while the mask is edited) to the clipboard and
    // erased ("Cut"); with whole and an empty selection the whole layer. kRefreshCut when something was
    // cut, else 0 with nothing changed.
    int CutSelection(bool whole);
    // The clipboard's image as a new layer of its depth; kRefreshPaste, or 0 without an image.
    int PasteFromSystemClipboard();
    // The composite into the settings' output image of its depth.
    void Rasterize(TRasterizeSettings& settings);
    // Resolution and comic guide (not shown) of this document into target.
    void CopyCanvasSettingsTo(CDocument* target) const;
    void CopyPageSettings(CDocument* target) const { CopyCanvasSettingsTo(target); }
    // code 0 right, 1 left, 2 180 degrees, 3 mirror, 4 upside down; any other code turns nothing.
    void RotateCanvas(int code, TProgressFunc progress);
    // The canvas cut to the selection's content ("Trimming"); refused while busy.
    void Trim(bool deleteCropped, TProgressFunc progress);

    // ---- Magic wand with gap closing (tool_wand_gap.cpp) ----
    // The wand's gap-closing flood from the seed into region (empty, the document's size) with the paint
    // context's wand tolerance and gap width, over the "Canvas" barrier; with addSelection the selected
    // pixels are walls. False, nothing filled, without a document or paint context, with the gap closing
    // off, for a seed outside the document and when memory runs short.
    bool WandFloodCanvasGap(int seedX, int seedY, koru::CImageTile8& region, bool addSelection);
    // The same over the layer's "Active Layer" barrier in the layer's own coordinates (the seed moved by the
    // edit target's offset): the barrier takes the region's size; the fill is cut to the clip when given.
    bool WandFloodLayerGap(int seedX, int seedY, CLayer* layer, const TRect* clip, koru::CImageTile8& region);

    // ---- Bucket fill (tool_bucket_fill.cpp) ----
    // Fills at canvas pixel (x, y) with the colour (0xAARRGGBB; 0 or "Bucket Erase" erases) by the paint
    // context's bucket settings, as one undo step "Fill (Bucket)" ("Fill Mask (Bucket)" on a mask), and
    // merges the region found into the drag mask. Refusals are silent and record no step: a hidden, locked
    // or non-pixel layer, a click outside a selection that holds anything, a seed outside the canvas, a
    // 16-bit layer with the "Active Layer" reference, a flood short of memory, a gap closing that finds
    // nothing.
    void BucketFill(int x, int y, uint32_t colour, koru::CImageTile8& dragMask);
    // The region grown or shrunk by the expand setting, its edge antialiased when asked, and painted into
    // the layer (or its mask) through the region fills, with the view told what changed.
    void FillRegion(koru::CImageTile8& region, uint32_t colour, CLayer* layer);
    // The "Canvas" reference with gap closing.
    void BucketFillCanvasGap(int seedX, int seedY, uint32_t colour, CLayer* layer, const TRect* clip,
                             koru::CImageTile8& dragMask);
    bool FloodCanvasGap(int seedX, int seedY, koru::CImageTile8& region, const TRect* clip);
    // The "Active Layer" reference with gap closing.
    void BucketFillLayerGap(int seedX, int seedY, uint32_t colour, CLayer* layer, const TRect* clip,
                            koru::CImageTile8& dragMask);

    // ---- Gradient fill (tool_gradient_fill.cpp) ----
    // The gradient along the drag (x0, y0) to (x1, y1), canvas pixels, into the current layer or its mask,
    // over the selection's used tiles or the whole edit target, as one undo step. GradientFill: the tool
    // bar's two colours, shape and spread ("Gradation"); GradientFillCustom: the current gradient's tables,
    // type, spread and aa ("Gradation2"), the tables built first when still empty. Silent, recording
    // nothing: a click without drag, a hidden or locked layer, a layer kind without pixels, a busy
    // controller, and a renderer that fails or is stopped by the progress callback.
    void GradientFill(double x0, double y0, double x1, double y1, TProgressFunc progress);
    void GradientFillCustom(double x0, double y0, double x1, double y1, TProgressFunc progress);
    // The gradient set whose current gradient the custom fill builds empty tables from (not owned).
    void SetGradientSet(CGradientSet* set) { m_gradientSet = set; }

    // ---- Selection commands (tool_select.cpp) ----
    // Each records one selection step (kind 7) with its caption before it changes the current selection's
    // mask, sets the selection's state and tells the view what changed. Refused silently, recording
    // nothing, while the controller is busy (SelectPixels excepted) or without a document. mode: 0
    // replace, 1 add, 2 subtract, 3 intersect.
    void SelectAll();
    void SelectClear();
    void SelectInverse();
    // Grow or shrink by radius pixels over a disc (round) or a square.
    void SelectExtend(int radius, bool round, TProgressFunc progress);
    void SelectShrink(int radius, bool round, TProgressFunc progress);
    // The opaque merged pixels of exactly the foreground colour.
    void SelectForeColor();
    // From the layer at the index: its alpha (by brightness also its darkness) or its mask's values;
    // with add the larger of the selection and the values.
    void SelectPixels(int layerIndex, bool brightness, bool add);
    void SelectMove(int dx, int dy);
    // The box (x, y, w, h) and the shape's own size (rw, rh) in the rotated view's frame.
    void SelectRect(double x, double y, double w, double h, double rw, double rh, int mode);
    void SelectEllipse(double x, double y, double w, double h, double rw, double rh, int mode);
    // With corner rounding on and allowCurve, the points are the corners of a rounded closed path.
    void SelectPolygon(const std::vector<TPointD>& points, int mode, bool allowCurve);
    // The points resampled along a Catmull-Rom curve, then SelectPolygon.
    void SelectLasso(const std::vector<TPointD>& points, int mode);
    // The magic wand at canvas pixel (x, y), grown (extend > 0) or shrunk by extend pixels.
    void SelectAuto(int x, int y, int mode, int extend, TProgressFunc progress);

    // ---- Shape fills and the fill lasso (tool_shape_fill.cpp) ----
    // Each paints the colour (0 erases) into the current layer, or its mask while the mask is edited,
    // through a coverage of the shape at the fill value, once per copy of the shape symmetry, limited by
    // the selection, as one step with the kind's caption. Refused silently while busy, on a layer that is
    // neither a folder nor a pixel layer, on a hidden or locked one, and for too few points. The point
    // lists are emptied.
    void FillEllipse(double x, double y, double w, double h, double ew, double eh, uint32_t colour, uint8_t value);
    void FillRect(double x, double y, double w, double h, double ew, double eh, uint32_t colour, uint8_t value);
    void FillRectFrame(double x, double y, double w, double h, double ew, double eh, uint32_t colour,
                       uint8_t value);
    void FillFrame(std::vector<TPointD>& points, uint32_t colour, uint8_t value);
    void FillLine(std::vector<TPointD>& points, uint32_t colour, uint8_t value);
    void FillPolygon(std::vector<TPointD>& points, uint32_t colour, uint8_t value, bool antialias);
    // FillPolygon with the shape antialias setting.
    void FillPolygonTool(std::vector<TPointD>& points, uint32_t colour, uint8_t value);
    // The lasso as a polygon fill, or (closed-area option) the closed areas of line art inside it.
    void FillLasso(std::vector<TPointD>& points, uint32_t colour, uint8_t value);
    // The closed areas inside the lasso mask (canvas size, holding the fill value) filled with the colour
    // as "FillLasso (Closed)".
    void FillLassoClosed(koru::CImageTile8& lasso, uint32_t colour, uint8_t value);
    // Each given pattern stamped (pattern_stamp.h) into the current 32-, 8- or 1-bit layer over the
    // selection's used tiles (the whole canvas and no mask without a selection), moved into layer pixels,
    // as one "Fill (Texture)" step; the layer's offset goes into the parameters' mask offset. 1-bit layers
    // dot through the view options' screentone. Nothing for a hidden or locked layer or other kinds.
    void FillTexture(const koru::CImageTile32* pattern32, const koru::CImageTile8* pattern8,
                     const koru::CImageTile1* pattern1, TTextureFillParams& params);

    // ---- Stroking a shape (tool_stroke_shape.cpp) ----
    // The path (canvas pixels) drawn with the current brush in one call, as if the pen had travelled it,
    // and recorded after drawing as "Brush (Shape)" from the pre-stroke copy. taper ramps the pressure
    // over the first and last 40 per cent of the points, smooth resamples them along a Catmull-Rom curve.
    // Silent refusals: busy, fewer than 2 points, no brush or engine, a hidden or locked layer, a layer
    // that is not 32-, 8- or 1-bit.
    void StrokeShapeWithBrush(const std::vector<TPointD>& points, bool taper, bool smooth);
    // ---- Tool overlays (tool_overlay_input.cpp) ----
    // False without a current layer, or for a vector layer while the view is rotated or mirrored and the
    // tool is the fill rectangle, fill ellipse or fill rectangle frame.
    bool IsCurrentLayerUsable() const;
    // What the overlays read of this controller for the document's current tool: the view's conversions
    // and dirty mark, the canvas size, the tool's symmetry and the shape options of the paint context, the
    // move tool's press and pointer positions (also as the snapped ones), the document's Shift flag and the
    // layer test. The object tool's own state (snapped positions, line anchor, clicked points, the moving
    // selection, the snap ruler's setup) is the caller's to fill in.
    TOverlayInput MakeOverlayInput() const;
    // MakeOverlayInput with the object tool's own state filled in: its snapped positions, line anchor,
    // moving selection and the clicked points.
    TOverlayInput MakePointerOverlayInput() const;
    // The outline of the tool in progress after a pointer move: the lasso, the polygon being clicked, the
    // dragged line, or the Shift line of the drawing tools.
    void DrawPointerOverlays();

    // ---- Pointer forwarding (tool_pointer.cpp); window pixels, each returns panel-refresh bits ----
    // Button codes: 1 primary, 2 secondary, 4 a third source. The press first has the document sample
    // Shift and Ctrl (CDocument::SampleModifierKeys).
    int OnPress(int button, double x, double y, double pressure);
    int OnHover(double x, double y, bool flag);
    int OnDrag(int button, double x, double y, double pressure);
    // Clears the fractional-pen and snap-panel flags, then the object tool's release.
    int OnRelease(int button, double x, double y, double pressure);
    // In the filter mode with a callback: the view refreshed after a pointer move / the callback run.
    void AfterMove();
    void AfterRelease();
    // While the pointer is down: up, the stroke cancelled, the drag state reset.
    void CancelPointer();

    // ---- Stroke entries (tool_pointer.cpp) ----
    // One pointer sample (window pixels) of button 1 or 2 into the stroke tool; dropped while a pen in
    // proximity gives the pressure, unless mouse events are preferred.
    int OnMouseSample(int button, double x, double y, double pressure);
    // One Qt tablet sample (window pixels, pressure in point.pressure) fed straight to the stroke tool;
    // pressure 0 ends the stroke, penUp then set when a stroke was ended.
    int OnTabletSample(TStrokePoint& point, bool& penUp);
    int PenUp(const TStrokePoint& point);
    int EndStroke(const TStrokePoint& point) { return PenUp(point); }
    // Opaque window handles; "the window under the pen" comes from WindowUnderPoint (canvas/base).
    void SetCanvasWindow(TWindowHandle window) { m_canvasWindow = window; }
    TWindowHandle GetCanvasWindow() const { return m_canvasWindow; }
    TWindowHandle GetWindowUnderPen() const { return m_windowUnderPen; }
    bool IsFractionalPen() const { return m_fractionalPen; }
    void SetSnapPanelPress(bool on) { m_snapPanelPress = on; }
    bool IsSnapPanelPress() const { return m_snapPanelPress; }
    void SetOperationInProgress(bool on) { m_operationInProgress = on; }
    bool IsOperationInProgress() const { return m_operationInProgress; }

    // ---- Keys, timer and mode (tool_keys.cpp) ----
    int OnKeyPress(int virtualKey);
    int OnKeyRelease(int virtualKey);
    // The main window's names of the key entries.
    int KeyDown(int virtualKey) { return OnKeyPress(virtualKey); }
    int KeyUp(int virtualKey) { return OnKeyRelease(virtualKey); }
    // The key ring cleared and the key mode recomputed.
    void ResetKeys();
    // The held keys that down says are up are released (their releases went elsewhere) and the key mode
    // recomputed; false when none was.
    bool ReleaseKeysNotDown(bool (*down)(int32_t virtualKey));
    // Shift, Ctrl and Alt pressed in the ring where down says they are down and the ring lost them; the key
    // mode follows. False when the ring held them all already.
    bool PressModifiersDown(bool (*down)(int32_t virtualKey));
    void ResetHeldKeys() { ResetKeys(); }
    // The pending stroke state cleared and a release of the primary button sent to the current tool (the
    // native pen's leave); source is the pointer's input source. The tool's refresh bits.
    int SendPointerUp(int source, double x, double y, double pressure);
    // The pen's pressed flag and the time it last went down (elapsed milliseconds), and the per-update
    // flag the native pen path clears after every update.
    void setPenPressed(bool pressed);
    bool IsPenPressed() const { return m_penPressed; }
    int64_t GetPenPressTime() const { return m_penPressTime; }
    bool penUpdated = false;
    // Unless busy, the hint text of the current tool again; the position text is left to the pointer.
    void UpdateStatusTexts();
    // The object tool idle, no stroke in progress, the stroke list reset, no clicked points; with
    // clearKeys also key mode 0 and the key ring cleared.
    void Reset(bool clearKeys);
    void ResetPointerState(bool clearKeys) { Reset(clearKeys); }
    // Every 100 ms: the object tool's long-hold step, then the pending re-renders of vector layers.
    int OnTimer(bool& longHold, bool& rendered);
    enum : int { kModeNormal = 0, kModeFilter = 1, kModeBlocked = 3 };
    // The blocked state: every pointer entry point answers 0.
    bool IsBlocked() const { return m_mode == kModeBlocked; }
    // A light smoothing of brush samples (the mean with the latest one only).
    bool IsLightSmoothing() const { return m_lightSmoothing; }
    void SetLightSmoothing(bool on) { m_lightSmoothing = on; }
    // The bucket's drag fill of the pointer tool.
    CBucketDrag& GetBucketDrag() { return m_bucketDrag; }
    // The transform filter the commit of a move-started transform uses.
    int GetTransformInterpolation() const { return m_transformInterpolation; }
    void SetTransformInterpolation(int value) { m_transformInterpolation = value; }
    using TModeCallback = void (*)(CToolController*);
    void SetMode(int mode)
    {
        m_mode = mode;
        m_modeCallback = nullptr;
    }
    void SetModeCallback(TModeCallback callback) { m_modeCallback = callback; }
    // The filter mode under the filter commands' names.
    void SetFilterMode(int mode) { SetMode(mode); }
    void SetFilterCallback(TModeCallback callback) { SetModeCallback(callback); }
    TModeCallback GetModeCallback() const { return m_modeCallback; }
    // The material-properties dialog the frame bar's last button opens (the main window registers it);
    // false when none is registered.
    void SetMaterialPropertiesCallback(TModeCallback callback) { m_materialPropertiesCallback = callback; }
    bool RunMaterialProperties()
    {
        if (!m_materialPropertiesCallback)
            return false;
        m_materialPropertiesCallback(this);
        return true;
    }
    int GetMode() const { return m_mode; }
    bool IsModeNormal() const { return m_mode == kModeNormal; }
    // The status text of the held keys; emptied at every key release.
    const QString& GetKeyText() const { return m_keyText; }
    void SetKeyText(const QString& text) { m_keyText = text; }
    bool IsStrokeSeen() const { return m_strokeSeen; }
    bool IsCrosshairShown() const { return m_crosshairShown; }

    // ---- Questions (tool_pick.cpp) ----
    bool CanEditNow() const;
    bool PrefersMouseEvents() const;
    bool IsHighResPen() const;
    bool IsPointerInCanvas() const;
    bool IsOnlyCtrlHeld() const { return m_keyHistory.isOnlyKeyHeld(kKeyControl); }
    bool NoKeyHeld() const { return m_keyHistory.isNoKeyHeld(); }
    bool IsPlainOrSelectModifier() const { return ::IsPlainOrSelectModifier(m_keyHistory); }
    // 0 replace, 1 add, 2 subtract, 3 intersect: the paint context's mode unless the held keys say otherwise.
    int GetSelectCombineMode() const;
    // A transform is being edited on the view.
    bool IsTransformActive() const;
    // A liquify edit waits to be made final, or a free transform is active whose offset is not 0.
    bool HasPendingEdit() const;

    // ---- Shared operations (tool_pick.cpp); canvas pixels ----
    // The eyedropper: source 0 merged canvas, 1 current layer (Shift swaps), sample radius, outside picks.
    bool CanPickColorAt(double x, double y, bool shift) const;
    bool CanPickColorAtPointer(bool shift) const;
    // 0x1000 when the foreground colour was set.
    int PickColor(double x, double y, bool shift);
    int PickColour(double x, double y, bool shift) { return PickColor(x, y, shift); }
    // The mean of the merged pixels of the (2r + 1) square about the point (r the sample radius).
    uint32_t AverageCanvasColor(double x, double y, bool shift = false);
    // 0x20202 when a layer was made current, else 0.
    int PickLayerAt(double x, double y);
    int PickLayerAtPointer();
    // PickLayerAt, then on the picked layer the frame item or the topmost visible object under the point.
    int AutoSelectLayer(double x, double y);
    // The points of a polygon, polyline or lasso under construction (canvas pixels).
    std::vector<TPointD>& GetClickedPoints() { return m_clickedPoints; }
    // The clicked points as the tool's fill, selection or brush stroke; 19, or 0 without points.
    int CommitClickedPoints();
    int CommitPolygon() { return CommitClickedPoints(); }
    // While the object tool drags: pointer minus press position (canvas pixels), else 0.
    double DragDeltaX() const;
    double DragDeltaY() const;
    // Zoom times (1 - amount / 125), the canvas point placed at the window point.
    void ZoomByDrag(double x, double y, double wx, double wy, double amount);
    void ZoomAround(double x, double y, double wx, double wy, double amount) { ZoomByDrag(x, y, wx, wy, amount); }
    // Zoom times (1 - amount / 100), the view centred on the canvas point.
    void ZoomByPercent(double x, double y, double amount);
    // Under the wait cursor: the pan rounded when zoomed out, the whole view repainted.
    void RefreshViewWithWaitCursor();
    void FinishViewChange();
    // One zoom step about the object tool's window position; 0x40014.
    int ZoomInAtPointer();
    int ZoomOutAtPointer();
    // The view centred on the canvas point; in the filter mode the preview is refreshed.
    void CenterOn(double x, double y);
    // The view angle in whole degrees to the next multiple of step in the direction (> 0 up, else down;
    // reversed while mirrored); 16.
    int RotateViewStep(int direction, int step);
    // No transform, button not 4, and (quick mask) always, else the current layer (useCurrent) or the
    // layer at the index visible and unlocked with its folders; not while the right-button eyedropper holds
    // the pointer.
    bool CanEditObjectNow(bool useCurrent, int layerIndex) const;
    // The comic frame of the current layer under the object tool's pointer, -1 for none.
    int HitFrameAtPointer() const;
    // With Ctrl down and the curve ruler set up (not being edited): its point nearest the ruler's pointer
    // in window pixels when nearer than 8, else -1.
    int FindSnapPointNearPointer() const;
    // The selection mask under the pointer; 255 without a selection. False outside the canvas.
    bool GetMaskAtPointer(uint8_t& value) const;
    bool IsPointerOnSelection() const;
    // The snap ruler's centre from the press and pointer positions (the middle of the dragged box); with
    // check, refused (false) when the half width times the half height is at most 9.
    bool SetSnapCentreFromDrag(bool check);
    // The text layer whose text image holds the press point (the current one first, then from the bottom),
    // visible and unlocked; the text object (kind 8) of a vector layer from the top whose display rectangle
    // holds it, made current and the only selected one with makeCurrent.
    bool HitTextLayer(int& index) const;
    // The same searches at a canvas point, changing nothing.
    bool HitTextLayerAt(const TPointD& p, int& index) const;
    bool FindVectorTextAt(const TPointD& p, int& layer, int& object) const;
    // Text picking is refused: no text tool, a transform, Space or NonConvert held.
    bool TextPickRefused() const;
    bool HitVectorText(int& layer, int& object, bool makeCurrent);
    bool HitTextObject(int& layer, int& object, bool makeCurrent) { return HitVectorText(layer, object, makeCurrent); }
    // Text tool, no key held, no transform, and no text under the click.
    bool IsPlainTextClick(double x, double y) const;
    // A new text may start at the canvas point: the text tool, no key held, no transform, a current layer,
    // and no visible unlocked text layer holding the point.
    bool IsNewTextPlace(double x, double y) const;
    TPathHit& GetPathHit() { return m_handleHit; }
    const TPathHit& GetPathHit() const { return m_handleHit; }
    TTransformGrab& GetTransformGrab() { return m_transformHit; }
    const TTransformGrab& GetTransformGrab() const { return m_transformHit; }
    TPathHit& GetHandleHit() { return m_handleHit; }
    TTransformGrab& GetTransformHit() { return m_transformHit; }

    // ---- Handle hit tests (tool_hit_tests.cpp); window pixels ----
    // The view options' handle radius (window pixels; 7 without options): a handle is within reach when
    // its distance to the pointer is strictly below it.
    double GetHandleRadius() const;
    // The window distance between the canvas point's window position and (x, y).
    double WindowDistance(const TPointD& canvas, int x, int y) const;
    // The handle of the current layer's current frame item under (x, y), the first within reach: the eight
    // handles of bitmap and rectangle items; a polygon's vertices, then its edge midpoints (vertex count
    // up). -1 for none.
    int HitTestFrameHandle(int x, int y) const;
    // The transform tool's hit test through this controller's view (CTransformTool::HitTestTransformHandle).
    int HitTestTransformHandle(int x, int y, TTransformGrab& grab, bool keepOutline);
    // The anchors (strictly nearest, the higher object on a tie) of the current vector layer's selected
    // visible objects, the insert point on the current object's outline, else the topmost body under the
    // point; true for an anchor or handle hit or a selected body. The details go into hit.
    bool HitTestPathAnchor(int x, int y, TPathHit& hit);
    // The current vector layer's objects caught by the rectangle (canvas pixels, w and h may be negative):
    // mode 0 replace, 1 add, 2 toggle; without a catch the object under the first corner, else the one
    // nearest the centre.
    void SelectMaterialsInRect(int x, int y, int w, int h, int mode);

private:
    // The bucket's flood of the layer's edit target (canvas pixels) into region.
    bool FloodLayer(const CLayer& layer, int x, int y, const TRect* clip, koru::CImageTile8& region);
    static void MergeIntoDragMask(const koru::CImageTile8& region, koru::CImageTile8& dragMask);

    // Holds a pointer back to the controller; the tool overlays draw through it.
    struct TOverlayHolder {
        CToolController* owner = nullptr;
    };
    // Holds a pointer to the key ring; the held-key predicates take it.
    struct TKeyRingHolder {
        CKeyStateHistory* keys = nullptr;
    };

    CCanvasView* m_view = nullptr;            // not owned
    CUndoManager* m_undo = nullptr;           // not owned
    CPaintContext* m_paintContext = nullptr;  // not owned
    CTabletState* m_tablet = nullptr;         // not owned
    bool m_fractionalPen = false;
    bool m_snapPanelPress = false;
    bool m_operationInProgress = false;
    CStrokeTool m_strokeTool{this};
    TOverlayHolder m_overlayHolder{this};
    CPointerTool m_objectTool{this};
    CBucketDrag m_bucketDrag;
    bool m_lightSmoothing = false;
    int m_transformInterpolation = 1;
    int m_mode = kModeNormal;
    TModeCallback m_modeCallback = nullptr;
    TModeCallback m_materialPropertiesCallback = nullptr;
    TWindowHandle m_windowUnderPen = nullptr;
    TWindowHandle m_canvasWindow = nullptr;
    QString m_statusText[2];  // information and position texts
    QString m_keyText;
    CKeyStateHistory m_keyHistory;
    TKeyRingHolder m_keyRingHolder{&m_keyHistory};
    int m_keyMode = 0;
    bool m_strokeSeen = false;
    bool m_crosshairShown = false;
    TPathHit m_handleHit;
    TTransformGrab m_transformHit;
    bool m_penPressed = false;
    int64_t m_penPressTime = 0;
    std::vector<TPointD> m_clickedPoints;

    bool m_busy = false;
    bool m_strokePending = false;
    bool m_eventLocked = false;
    CGradientSet* m_gradientSet = nullptr;  // not owned
    // The stroke point built from a pointer sample in window pixels.
    TStrokePoint MakeStrokePoint(int button, double x, double y, double pressure) const;
    // The eyedropper's source after the Shift swap: 0 merged canvas, 1 current layer.
    int EffectiveSpoitSource(bool shift) const;
    // The current layer's colour at the canvas pixel as ARGB; false where it yields none.
    bool LayerColorAt(int x, int y, uint32_t& colour) const;

    // ---- Private members of the sections above, in the same order ----

    // Undo and redo
    int ApplyUndo(bool redo);
    int m_pendingRefresh = 0;  // panel-refresh bits not yet taken by the main window

    // ---- Layer structure commands (tool_layer_structure.cpp) ----
    // What a layer command reads before its checks, and what its change asks the refresh to do.
    struct TLayerCommand {
        CDocument* document = nullptr;
        CLayer* layer = nullptr;  // the current layer; null for an empty list
        int index = -1;           // its index; -1 for an empty list
        int selectedCount = 0;
        // One-layer command: exactly one layer selected.
        bool IsSingle() const { return selectedCount == 1; }

        std::vector<CLayer*> updateLayers;                  // CCanvasView::UpdateLayer each
        std::vector<std::pair<CLayer*, TRect>> updateRects;  // CCanvasView::UpdateLayerRect each
        bool invalidateCaches = false;
        bool modified = false;
    };
    enum : unsigned {
        kLayerCmdNoLiquify = 1u << 0,   // the command does not commit a pending liquify
        kLayerCmdWaitCursor = 1u << 1,  // the wait cursor shows from the push to the end
        kLayerCmdNeedLayer = 1u << 2,   // refused without a current layer
        kLayerCmdPushAfter = 1u << 3,   // the step goes in after the change (layer added); none when it fails
        kLayerCmdIgnoreBusy = 1u << 4,  // runs even while the controller is busy
    };
    using TLayerCheck = std::function<bool(TLayerCommand&)>;
    using TLayerPush = std::function<void(CUndoManager&, TLayerCommand&)>;
    using TLayerChange = std::function<bool(TLayerCommand&)>;
    // One layer command in the common order: liquify commit; the read; refusal while the controller or the
    // document is busy, without a document or history, or when check says no; wait cursor; the one undo
    // step (push) before the change; the change (false: it did nothing); the refresh it asked for through
    // the view; cursor restored. check and push may be empty. False when refused or the change failed.
    bool RunLayerCommand(unsigned flags, const TLayerCheck& check, const TLayerPush& push,
                         const TLayerChange& change);
    // Moves the entries (ascending) as one block to dest in the layer list and in its selected flags.
    static bool MoveLayerBlock(CDocument& doc, int dest, const std::vector<int>& indices);
    int InsertOneLayer(int target, int dragged, int parentId);
    int InsertSelectedLayers(int target, int parentId);

    // ---- Layer property commands (tool_layer_props.cpp) ----
    // The one property command: set on the current layer or every selected one; clipping also shows the
    // wait cursor, skips layers in closed folders and invalidates the composite.
    bool SetLayerProperty(const char* single, const char* several, bool clipping,
                          const std::function<void(CLayer&)>& set);

    // ---- Layer content commands (tool_layer_content.cpp) ----
    CStrokeList m_strokeList;
    // The edit target of one listed layer erased through the selection mask, or whole without one.
    void ClearListedLayer(CLayer* layer);
    // The convertible layers converted to kind as one step.
    void ConvertLayers(int kind, bool colourDensity, const char* caption);

    // ---- Layer transform and material commands (tool_layer_transform.cpp) ----
    // Mirror (horizontal) or upside down of the current layer or folder.
    int FlipLayerBy(bool horizontal);
    int FlipFolder(TLayerCommand& cmd, bool horizontal);
    int FlipOneLayer(TLayerCommand& cmd, bool horizontal);
    // The floating transform of the selection's contents begun when needed, and moved by (dx, dy).
    void NudgeFloating(int dx, int dy);
    // Moves one frame item from the current index by step (+1 raise, -1 lower).
    void ShiftFrame(int step, const std::string& caption);

    // ---- Transform commit (tool_transform_commit.cpp) ----
    CTransformTool* m_transformTool = nullptr;  // not owned

    // ---- Shape fills (tool_shape_fill.cpp) ----
    // The common part of the six shape fills: build gives the shape's polygons (filled as one shape with
    // the rule); direct, when given, writes the coverage itself. False when the layer checks refused.
    using TShapeBuild = std::function<void(TPolygonList&)>;
    bool FillShape(const char* caption, const char* maskCaption, bool nonZero, bool antialias, bool symmetric,
                   uint32_t colour, uint8_t value, const TShapeBuild& build,
                   const std::function<void(koru::CImageTile8&)>& direct = nullptr);
    // The coverage painted into the current layer's edit target with the caption of the target.
    // On a vector layer a shape tool adds an object instead: shape sets its kind and geometry, the object goes
    // to the insert position, numbered and named by the kind text textId, recorded under caption; nothing
    // when the shape is not valid (an empty box). False for another layer and a hidden or locked one.
    bool AddShapeObject(const char* caption, int textId, uint32_t colour, bool valid,
                        const std::function<void(CMaterial&)>& shape);
    void PaintCoverage(CLayer* layer, koru::CImageTile8& coverage, uint32_t colour, const char* caption,
                       const char* maskCaption);

    // ---- Selection commands (tool_select.cpp) ----
    // One selection command through RunLayerCommand: undoRect (given the selection before the change)
    // says what the step records, change alters the mask and tells the view; the outline cache is reset
    // after it. busy: the controller is busy while the change runs. False when refused.
    using TSelectionRect = std::function<TRect(CDocument&, CSelection&)>;
    using TSelectionChange = std::function<void(CDocument&, CSelection&)>;
    bool RunSelectionCommand(const std::string& caption, bool busy, bool ignoreBusy, const TSelectionRect& undoRect,
                             const TSelectionChange& change);
    // The shape drawn into the mask (mode 0) or merged into it by the mode's op (draw fills an empty mask
    // of the canvas size); D is the area the shape can touch.
    void SelectShape(const char* word, int mode, const TRect& area, int replaceState,
                     const std::function<void(koru::CImageTile8&)>& draw);
    // The wand's region of the paint context's reference around canvas pixel (x, y), and the offset of
    // the region's pixel (0, 0) on the canvas. False when nothing was found.
    bool WandRegion(CDocument& doc, CLayer* layer, int x, int y, koru::CImageTile8& region, int& ox, int& oy);

};

// ---- Stroking a shape (tool_stroke_shape.cpp) ----
// The stroke points of a shape's path moved into layer coordinates by minus the offset: 3 or more points
// (Catmull-Rom resampled with smooth) with pressure 1, or tapered over the first and last 40 per cent;
// 2 points as their ends at pressure 1, one point when they coincide; nothing for fewer.
std::vector<TStrokePoint> ShapeStrokePoints(const std::vector<TPointD>& points, bool taper, bool smooth, int offsetX,
                                            int offsetY);

// ---- Layer property commands (tool_layer_props.cpp) ----
// Records the visible flag of every layer as the step "Layer Visible" before the caller changes them; the
// caller asks only while the setting "env/undoLayerVisible" is on.
void RecordLayerVisibility(CDocument* document, CUndoManager* undo);

// ---- Handle hit tests (tool_hit_tests.cpp) ----
// The object's body holds the canvas point: the rectangle of kinds 1, 3, 6 and 12 and the display
// rectangle of kinds 7 and 8 (coordinates truncated), the convex polygon of kinds 2 and 5.
bool MaterialBodyContains(const CMaterial& material, double x, double y);
