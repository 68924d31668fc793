#pragma once
// The per-canvas tool controller: the commands a canvas's menus and panels run on its document. Each
// command that changes the document records exactly one undo step before it changes anything, and leaves
// the repaint to the view refresh it calls.

#include <string>
#include <vector>

#include "core/image/rect.h"
#include "core/util/progress.h"

namespace koru {
class CImage1;
class CImage8;
class CImage32;
}  // namespace koru
struct TRasterizeSettings;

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


    // ---- Layer structure commands (tool_layer_structure.cpp) ----


    // ---- Layer property commands (tool_layer_props.cpp) ----


    // ---- Layer content commands (tool_layer_content.cpp) ----


    // ---- Layer transform and material commands (tool_layer_transform.cpp) ----


    // ---- Transform commit (tool_transform_commit.cpp) ----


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
    // code 0 right, 1 left, 2 180 degrees, 3 mirror, 4 upside down; any other code turns nothing.
    void RotateCanvas(int code, TProgressFunc progress);
    // The canvas cut to the selection's content ("Trimming"); refused while busy.
    void Trim(bool deleteCropped, TProgressFunc progress);


private:
    CCanvasView* m_view = nullptr;            // not owned
    CUndoManager* m_undo = nullptr;           // not owned
    CPaintContext* m_paintContext = nullptr;  // not owned
    bool m_busy = false;

    // ---- Private members of the sections above, in the same order ----
    // Canvas edit commands (tool_canvas_edit.cpp): a pending liquify edit committed.
    void FinishPendingLiquify();


};
