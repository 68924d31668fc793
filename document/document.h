#pragma once
// One open canvas: size, resolution, background, name and time stamps, the layer stack, up to sixteen saved
// selections, snaps and guides, the comic guide, animation and colour-management settings, and the work
// images that tools, undo and the compositor use while the document is edited.
//
// The document stores pointers to the four application objects it works with (tool state, paint context,
// snap ruler, view options) and does not own them; it owns everything else it holds. Only one thread uses a
// document at a time.

#include <QString>

#include <cstdint>
#include <vector>

#include "brush/base/paint_context.h"
#include "brush/base/stroke_buffers.h"
#include "canvas/base/tool_state.h"
#include "canvas/base/view_options.h"
#include "core/image/image.h"
#include "core/tile/tiled_image.h"
#include "document/image_frame_list.h"
#include "document/layer.h"
#include "document/ptr_list.h"
#include "objects/base/comic_guide.h"
#include "tools/base/snap.h"

class CAnimation;
class CBrushInfo;
class CCompositeCache;
class CColorManager;
class CSelection;
struct TCompositorFront;
struct TOverlayList;
struct TUndoRecord;
struct TSaveOptions;
struct TLoadOptions;
struct TFastSaveStats;

// One ruler guide.
struct TGuide {
    int dir = 0;       // 0 vertical at x = pos, 1 horizontal at y = pos
    double pos = 0.0;  // canvas pixels
};

// The four application objects of a private document, held by value.
struct TDocumentContext {
    TToolState toolState;
    CPaintContext paintContext;
    CSnapRuler snapRuler;
    CViewOptions viewOptions;
};

// 0.5 to the power n; 1 for n of 0 or less.
double HalfPower(int n);

// ---- Stroke buffer, backups and merged pixel (document_buffers.cpp) ----
// Levels 1..levelCount of the 8-bit pyramid over the level-0 rectangle; false when it misses level 0.
bool RebuildMipmap8Rect(CMipmap8& pyramid, int x, int y, int w, int h, int levelCount);
// One pixel blended in place by the 32-bit kernel of blend mode 1..22; other modes leave dst alone.
void BlendPixelByMode(int mode, uint32_t& dst, uint32_t src, int opacity);

// ---- Layer queries (document_queries.cpp) ----
// Opaque black below luma 128, else opaque white.
uint32_t BinarizeColor32(uint32_t colour);
// Opaque white above luma 0x7fff, else opaque black.
uint64_t BinarizeColor64(uint64_t colour);
// Allocated tiles x 2,048 bytes.
int64_t GetMemorySize(const koru::CImageTile1& image);

class CDocument {
public:
    static constexpr int kMaxSide = 32760;
    static constexpr int kMaxSelections = 16;
    static constexpr int kMaxLayers = CPtrList<CLayer>::kCapacity;
    static constexpr int kMergedBandRows = 64;

    // A 1- or 8-bit layer colour as opaque black or white by its luma.
    static uint32_t MonoColor(uint32_t colour) { return BinarizeColor32(colour); }

    // A 10 x 10 document with no layer and no selection.
    CDocument(TToolState* toolState, CPaintContext* paintContext, CSnapRuler* snapRuler, CViewOptions* viewOptions);
    // The same, bound to a private context that must outlive the document.
    explicit CDocument(TDocumentContext& context);
    ~CDocument();
    CDocument(const CDocument&) = delete;
    CDocument& operator=(const CDocument&) = delete;

    // ---- New canvases ----
    // A layerless canvas of the size (clamped to 1..32,760) with one empty selection.
    void Reset(int width, int height);
    // Reset, then one layer of the kind named "Layer1", current and selected.
    void InitSingleLayer(int width, int height, int kind);
    void InitFromTiles1(const koru::CImageTile1& src);
    void InitFromTiles8(const koru::CImageTile8& src);
    void InitFromTiles32(const koru::CImageTile32& src);
    void InitFromTiles64(const koru::CImageTile64& src);
    void InitFromImage1(const koru::CImage1& src);
    void InitFromImage8(const koru::CImage8& src);
    void InitFromImage32(const koru::CImage32& src);
    // A new current selection of the size; nothing with 16 selections.
    void AddSelection(int width, int height);
    // modified, editCount, name, comic guide, snaps, guides, times, size, dpi, checker flag and background.
    void CopySettings(const CDocument& source);

    // ---- Accessors ----
    TToolState* GetToolState() const { return m_toolState; }
    CPaintContext* GetPaintContext() const { return m_paintContext; }
    CSnapRuler* GetSnapRuler() const { return m_snapRuler; }
    CViewOptions* GetViewOptions() const { return m_viewOptions; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetDpi() const { return m_dpi; }
    // 0 or less gives 600.
    void SetDpi(int dpi) { m_dpi = dpi <= 0 ? 600 : dpi; }
    QString GetName() const { return m_name; }
    void SetName(const QString& name) { m_name = name; }
    void SetModified() { m_modified = true; }
    void ClearModified() { m_modified = false; }
    bool IsModified() const { return m_modified; }
    void IncEditCounter() { ++m_editCount; }
    void DecEditCounter() { --m_editCount; }
    int64_t GetEditCounter() const { return m_editCount; }
    int64_t GetCreateTime() const { return m_createTime; }
    void SetCreateTime(int64_t t) { m_createTime = t; }
    int64_t GetRevision() const { return m_revision; }
    void SetRevision(int64_t r) { m_revision = r; }
    void IncRevision() { ++m_revision; }
    void IncrementRevision() { IncRevision(); }
    uint32_t GetBgColor() const { return m_bgColor; }
    void SetBgColor(uint32_t colour) { m_bgColor = colour; }
    bool IsCheckerBg() const { return m_checkerBG; }
    void SetCheckerBg(bool on) { m_checkerBG = on; }
    bool IsCheckerDark() const { return m_checkerDark; }
    void SetCheckerDark(bool on) { m_checkerDark = on; }
    // Shift and Ctrl as they are held now.
    void SampleModifierKeys();
    bool IsShiftAtPress() const { return m_shiftAtPress; }
    // The axis lock of layer moves: Shift as it was at the last press (SampleModifierKeys); while it is on, a
    // pending move offset keeps only its larger component.
    bool IsAxisLocked() const { return m_shiftAtPress; }
    bool IsCtrlAtPress() const { return m_ctrlAtPress; }
    void SetObjectShift(bool on) { m_objectShift = on; }
    void SetObjectCtrl(bool on) { m_objectCtrl = on; }
    bool IsObjectShift() const { return m_objectShift; }
    bool IsObjectCtrl() const { return m_objectCtrl; }
    // The Shift and Ctrl flags above from the live key state.
    void UpdateModifierKeys();
    void SetObjectEdit(bool active, int index)
    {
        m_objectEditActive = active;
        m_objectEditIndex = index;
    }
    bool IsObjectEditActive() const { return m_objectEditActive; }
    int GetObjectEditIndex() const { return m_objectEditIndex; }
    // The active-anchor mark the vector renderer highlights: the vertex-edit flag and the index of the frame
    // vertex being dragged; (false, -1), as a new document has it, clears it.
    void SetActiveAnchor(bool on, int index) { SetObjectEdit(on, index); }
    // 1 exactly for kinds 5 and 3.
    void SetDeepColorFromKind(int kind) { m_deepColor = (kind == kLayer64bpp || kind == kLayer16bpp) ? 1 : 0; }
    void SetHighDepthFlag(int kind) { SetDeepColorFromKind(kind); }
    bool IsDeepColor() const { return m_deepColor != 0; }
    CAnimation* GetAnimation() const { return m_animation; }
    bool IsBusy() const { return m_busy; }
    void SetBusy(bool on) { m_busy = on; }
    void SetShowActiveOnly(bool on) { m_showActiveOnly = on; }
    bool IsShowActiveOnly() const { return m_showActiveOnly; }
    bool IsLiquifyPending() const { return m_liquifyPending; }
    void SetLiquifyPending(bool on) { m_liquifyPending = on; }
    int GetLayerPanelScroll() const { return m_layerPanelScroll; }
    void SetLayerPanelScroll(int v) { m_layerPanelScroll = v; }
    void RestorePreviewState(const koru::CImage32& image, const koru::CImage32& source, double scale);
    koru::CImage32& GetPreviewImage() { return *m_previewImage; }
    koru::CImage32& GetPreviewSource() { return *m_previewSource; }
    double GetPreviewScale() const { return m_previewScale; }

    TComicGuide& GetComicGuide() { return m_comicGuide; }
    const TComicGuide& GetComicGuide() const { return m_comicGuide; }
    std::vector<TSnap>& GetSnaps() { return m_snaps; }
    const std::vector<TSnap>& GetSnaps() const { return m_snaps; }
    std::vector<TGuide>& GetGuides() { return m_guides; }
    const std::vector<TGuide>& GetGuides() const { return m_guides; }
    CCompositeCache* GetCompositeCache() const { return m_compositeCache; }
    TCompositorFront* GetCompositor() const { return m_compositor; }
    TOverlayList* GetOverlays() const { return m_overlays; }
    CColorManager* GetColorManager() const { return m_colorManager; }
    TStrokeBuffers& GetStrokeBuffers() { return m_strokeBuffers; }

    // ---- Native document file (written and read by the file library, fileio/) ----
    // The two parts: the XML next to the chunk file named after it with the extension ".kvibin".
    bool WriteParts(const QString& xmlPath, TSaveOptions& options);
    bool WriteXml(const QString& xmlPath, const QString& binPath, TSaveOptions& options);
    bool ReadXml(const QString& xmlPath, const QString& packedPath, int64_t binStart, int64_t expectedSize,
                 TLoadOptions& options, TProgressFunc progress);
    bool OpenKVP(const QString& path, TLoadOptions& options, TProgressFunc progress);
    bool SaveKVP(const QString& target, TSaveOptions& options);
    bool SaveKVPFast(TFastSaveStats& stats, const QString& currentFile, const QString& folder, QString& newPath);
    bool SaveKVPIncremental(TFastSaveStats& stats, const QString& previousPath, const QString& xmlPath,
                            const QString& binPath, const QString& newPath);
    // The file this document last wrote or read: its path, creation time and revision, and the size and
    // modification time it had then. The incremental save reuses chunks only from that file, unchanged.
    struct TFileIdentity {
        QString path;  // empty: none
        int64_t createTime = 0;
        int64_t revision = 0;
        int64_t size = 0;
        int64_t modified = 0;
        bool operator==(const TFileIdentity& o) const
        {
            return path == o.path && createTime == o.createTime && revision == o.revision && size == o.size &&
                   modified == o.modified;
        }
    };
    void SetFileIdentity(const TFileIdentity& identity) { m_fileIdentity = identity; }
    void ClearFileIdentity() { m_fileIdentity = TFileIdentity(); }
    bool IsFileIdentity(const TFileIdentity& identity) const
    {
        return !m_fileIdentity.path.isEmpty() && m_fileIdentity == identity;
    }
    const TFileIdentity& GetFileIdentity() const { return m_fileIdentity; }

    // ---- Layer list, ids and folders (document_layers.cpp) ----
    // Index 0 is the bottom layer. A folder's members, at any depth, lie directly below it and carry its id
    // as parent id. Walks up the tree visit every folder at most once, so a damaged parent chain ends them.
    CSelectableList<CLayer>& GetLayers() { return m_layers; }
    const CSelectableList<CLayer>& GetLayers() const { return m_layers; }
    int GetLayerCount() const { return m_layers.GetCount(); }
    // Null outside 0..count-1.
    CLayer* GetLayer(int index) const { return m_layers.GetAt(index); }
    int GetCurrentLayerIndex() const { return m_layers.GetCurrentIndex(); }
    CLayer* GetCurrentLayer() const { return m_layers.GetCurrent(); }

    // Adds: a canvas-sized layer with a new id and a default name becomes current and the only selected
    // layer; index receives its index. With intoFolder it may go into the current layer's folder, or into
    // the current folder when that is open. Null, changing nothing, while the list holds 1,024 layers.
    CLayer* AddLayer1bpp(int& index, bool intoFolder);
    // mode 0 plain, 1 mask layer, 2 stencil layer.
    CLayer* AddLayer8bpp(int& index, bool intoFolder, int mode);
    // The layer starts empty; mode has no effect.
    CLayer* AddLayer16bpp(int& index, bool intoFolder, int mode);
    // below: directly below the current layer instead of above it.
    CLayer* AddLayer32bpp(int& index, bool intoFolder, bool below);
    CLayer* AddLayer64bpp(int& index, bool intoFolder, bool below);
    // Never the first member of an empty folder. In animation mode, above a top-level folder, it is a frame
    // named "Frame n".
    CLayer* AddFolder(int& index, bool intoFolder);
    CLayer* AddVectorLayer(int& index, bool intoFolder);
    CLayer* AddTextLayer(int& index, bool intoFolder);
    CLayer* AddPenLayer(int& index, bool intoFolder);
    // Owner, kind and id only: no size, no name.
    CLayer* AddAdjustLayer(int& index, bool intoFolder);
    // Where a 32-bit, 64-bit or folder add goes: index (-1: on top) and the folder to join (null: none).
    CLayer* PlaceNewLayer(bool below, bool emptyFolderClosed, bool intoFolder, int& index);
    // The common tail of the adds. depth 1, 8, 16, 32 or 64 creates the layer of that format (others keep
    // it as it is); then id, name, current layer and folder membership.
    void FinishNewLayer(int depth, int mode, CLayer* parent, CLayer* layer, int index);
    // base followed by the smallest n = 1, 2, ... that no layer's name equals exactly.
    QString MakeUniqueLayerName(const QString& base) const;
    // A 1-bit layer "BG" of every bit 1 in the colour at index 0, current and selected.
    CLayer* AddBackgroundLayer(uint32_t colour);
    // A copy of source at index + 1.
    CLayer* InsertLayerCopyAbove(int index, const CLayer& source);
    // The same; null without a source.
    CLayer* InsertLayerCopy(int index, const CLayer* source)
    {
        return source ? InsertLayerCopyAbove(index, *source) : nullptr;
    }
    // A layer holding a copy of the one image given (the others null) at index; the current layer and the
    // selection stay as they were. Null when no image is given or the list is full.
    CLayer* InsertLayerFromImages(int index, const koru::CImageTile32* image32, const koru::CImageTile8* image8,
                                  const koru::CImageTile1* image1);
    // Refreshes the layer, then makes the current index (at least 0) current.
    void FinishImportedLayer(CLayer* layer);
    // A mask for the current layer when it has none.
    void AddCurrentMask();
    // Merges the current layer's mask into its pixels and removes it; false when there was nothing to do.
    bool ApplyCurrentMask();
    // A new object at index of a vector layer's list, bound to this document; null for other layers.
    CMaterial* AddMaterialToLayer(CLayer* layer, int index);
    // After the layer dialog edited the current layer's current material: its stage render and previews,
    // the layer's image and everything derived from it, the modified flag. Nothing without a current material.
    void RefreshCurrentMaterial();
    // join: the layer above the current one is a clipping layer and neither of them is a folder.
    bool ShouldJoinClipping(bool& join) const;
    // Sets the layer's clipping flag when join; returns the layer.
    static CLayer* SetClippingIf(CLayer* layer, bool join);

    // The highest id of all layers, at least 0.
    int GetMaxLayerId() const;
    // The lowest id of all layers; 9,999,999 without layers.
    int GetMinLayerId() const;
    int GetNextLayerId() const;
    // The first layer (from index 0) with the id; null for -1 or when none.
    CLayer* FindLayerById(int id) const;
    int FindLayerIndexById(int id) const;
    // The layer panel's row map: 0 for a negative row, the count past its end.
    int MapRowToLayer(const std::vector<int>& rowMap, int row) const;
    int GetRowLayerIndex(const std::vector<int>& rowMap, int row) const { return MapRowToLayer(rowMap, row); }
    // Every later twin of an id gets a new id; the direct members of a renumbered folder follow it.
    void FixDuplicateIds();
    void MakeLayerIdsUnique() { FixDuplicateIds(); }

    // Folder tree; an index outside the list gives false, 0 or an empty list.
    // Whether the layer lies, at any depth, in the folder with that id.
    bool IsInFolder(int index, int folderId) const;
    // The indices, ascending, of every layer that lies at any depth in the layer at index.
    std::vector<int> GetFolderContents(int index) const;
    // The number of enclosing folders.
    int GetLayerDepth(int index) const;
    // The depth; clipOrMask: the layer is clipping or masking (untouched for an invalid index).
    int GetLayerDepthAndClip(int index, bool& clipOrMask) const;
    int GetLayerIndent(int index, bool& clipOrMask) const { return GetLayerDepthAndClip(index, clipOrMask); }
    // The layer and every enclosing folder are visible; false when a parent id names no layer.
    bool IsLayerVisible(int index) const;
    // The layer or an enclosing folder is locked / a draft.
    bool IsLayerLocked(int index) const;
    bool IsLayerOrAncestorDraft(int index) const;
    // Every enclosing folder is open; true at top level.
    bool AreEnclosingFoldersOpen(int index) const;
    void OpenEnclosingFolders(int index);
    int CountTopLevelLayers() const;
    // Stores GetPassThroughAncestors in every layer.
    void UpdatePassThroughChains(bool stopAtFolder);
    void UpdatePassThroughLists(bool parentOnly) { UpdatePassThroughChains(parentOnly); }
    void RefreshPassThroughChains(bool stopAtFolder) { UpdatePassThroughChains(stopAtFolder); }
    // Touches the layer and every enclosing folder.
    void TouchLayerAndParents(CLayer* layer);
    // The top-level layer or folder that holds the layer at index; -1 when an ancestor is missing.
    int GetFrameLayerIndex(int index) const;

    // Clamped to the list; only it selected; then OnCurrentLayerChanged and RememberActiveInFolders.
    void SetCurrentLayer(int index);
    // Backups, selection backup, mask backup, stroke buffers and the animation frame follow the current layer.
    void OnCurrentLayerChanged(int index);
    // The current layer's id becomes the last active member of every enclosing folder.
    void RememberActiveInFolders();
    void RefreshCurrentLayer();
    void SelectLayerById(int id);
    // The layer entering the layer at index makes current: a layer itself; for a folder its remembered
    // member while that is a layer still inside it, else its lowest member that is no folder, else the folder.
    int FrameEntryLayer(int index) const;
    // FrameEntryLayer(index) becomes current; nothing for an index outside the list.
    void ActivateFrame(int index);
    // The next or previous frame, wrapping around; nothing with fewer than two frames.
    void StepFrame(bool forward);

    // ---- Conversion, duplication, merge and deletion (document_merge.cpp) ----
    // None of these records undo steps or repaints.
    //
    // The layer converted to 1-, 8-, 32- or 64-bit pixels (CLayer::ConvertTo) while the busy flag is held;
    // then the current layer's backup is taken again. colourDensity: see CLayer::ConvertTo. True when the
    // layer has that kind afterwards; false, nothing changed, for a null layer or a kind the target does not
    // take (16-bit layers among them).
    bool ConvertLayerTo1bpp(CLayer* layer, TProgressFunc progress);
    bool ConvertLayerTo8bpp(CLayer* layer, bool colourDensity, TProgressFunc progress);
    bool ConvertLayerTo32bpp(CLayer* layer, TProgressFunc progress);
    bool ConvertLayerTo64bpp(CLayer* layer, TProgressFunc progress);
    bool ConvertLayerTo(CLayer* layer, int kind, bool colourDensity, TProgressFunc progress);

    // A copy of the current layer (properties, parent, pixels, name; a new id) at the current index + 1,
    // which becomes current and is given in index; null when the list is full or there is no current layer.
    // A current folder with members is copied with its block instead (InsertFolderCopy above it): null is
    // returned, the source folder stays current and index receives its index.
    CLayer* DuplicateLayer(int& index);
    // Copies of block (a folder's members in list order, the folder last) inserted in that order above
    // position: ids shifted past the highest id of the document, inner parent ids shifted alike, the
    // folder's copy keeping the folder's parent. An element that finds the list full is skipped. Returns
    // position + 1.
    int InsertFolderCopy(const std::vector<CLayer*>& block, int position);
    // Copies of every selected layer and every member of a selected folder, in list order, above the
    // topmost of them: copied folders keep their copied members, the others join the topmost one's folder.
    // The current index stays, alone selected.
    void DuplicateSelectedLayers();

    // The layer at index (upper) merged into the one below (lower), which must be a 1-, 8-, 32- or 64-bit
    // layer, the upper being such a layer or a text or vector layer: the upper one is converted to the lower
    // one's format and blended at its place through its mask (when enabled) with its op and opacity (8 bits:
    // op 4, 1 bit: OR), then removed; the lower one becomes current and keeps its properties and mask.
    // False, nothing changed, for other kinds or a missing layer.
    bool MergeDown(int index);
    // The current folder replaced by one 32-bit layer holding its composite, named after it, at its place
    // and in its parent; false, nothing changed, unless the current layer is a folder and a compositor is
    // installed.
    bool MergeFolder();
    // Removes the layer at index; a folder goes with every layer that lies in it. The current index is
    // clamped into the list, alone selected. False for an index outside the list.
    bool DeleteLayer(int index);
    // DeleteTargetLayers without force.
    bool DeleteSelectedLayers() { return DeleteTargetLayers(false); }
    // Removes the selected layers with the contents of selected folders; without force nothing when that
    // would leave no layer. Parent ids that name no remaining layer become -1. False when nothing was removed.
    bool DeleteTargetLayers(bool force);
    // The current layer's mask removed and the layer refreshed; false without a mask.
    bool RemoveCurrentMask();

    // ---- Layer queries (document_queries.cpp) ----
    // Read-only questions about the layer list; an index outside the list gives -1, false or nothing.
    //
    // The index of the folder that holds the layer; -1 at top level or when that folder is missing.
    int GetParentIndex(int index) const;
    // The nearest enclosing folder that is not pass-through, or -1. Each pass-through folder passed on the
    // way, except the one at exceptIndex, clears visible when hidden and scales opacity (0..255) by its own
    // opacity / 255, truncated.
    int FindComposeFolder(int index, bool& visible, int& opacity, int exceptIndex) const;
    int FindCompositeParent(int index, uint8_t& visible, int& opacity, int skipIndex) const
    {
        bool shown = visible != 0;
        const int folder = FindComposeFolder(index, shown, opacity, skipIndex);
        visible = shown ? visible : 0;
        return folder;
    }
    // The enclosing pass-through folders, innermost first; with parentOnly only the direct parent counts.
    // Empty for a folder.
    std::vector<CLayer*> GetPassThroughAncestors(int index, bool parentOnly) const;
    // A folder with members: first = its lowest member's index, last = its own; false otherwise.
    bool GetFolderRange(int index, int& first, int& last) const;
    // The union of the 1-, 8-, 32- and 64-bit members' content (exact) or used-tile rectangles, each moved
    // by its layer's offset; empty when the layer is not a folder.
    void GetFolderContentBoundsAt(TRect& out, int index, bool exact) const;
    void GetFolderContentBounds(TRect& out, bool exact) const;
    // Pixel and pen layers: HasPixels; a folder: some pixel member holds a tile; others false.
    bool HasLayerContent(const CLayer* layer) const;
    // A layer that is not a folder is hidden; a folder has a hidden pixel member.
    bool HasHiddenContent(int index) const;
    // The layers, bottom up, that no closed folder encloses, with their indices.
    void GetListedLayers(std::vector<CLayer*>& layers, std::vector<int>& indices) const;
    // The layer panel's rows: GetListedLayers.
    void GetVisibleRows(std::vector<CLayer*>& layers, std::vector<int>& indices) const
    {
        GetListedLayers(layers, indices);
    }
    // Every layer's folder and group buffers of the slot become stale.
    void MarkLayerBuffersStale(int slot);
    void MarkLayersForSlot(int slot) { MarkLayerBuffersStale(slot); }
    // The layers selected or in a selected folder; with onlyPaintable just pixel and pen layers and
    // layers with a mask.
    std::vector<int> GetMoveTargets(bool onlyPaintable) const;
    // What a transform edits: the current selection's content (exact: its content rectangle inflated by 1;
    // else its used-tile rectangle); without one the union over the selected layers' edit targets (folder
    // contents, pixels moved by the offset, the mask moved by its offset) inflated by 1.
    // Pen layers add the bounds of their selected strokes while the path tool is current and one is
    // selected, else their content; vector and text layers add nothing.
    void GetEditBounds(TRect& out, bool exact) const;
    // The source rectangle of a transform: GetEditBounds, tight (exact content) or by used tiles.
    TRect GetTransformRect(bool tight) const
    {
        TRect r;
        GetEditBounds(r, tight);
        return r;
    }
    // A 1- or 8-bit layer whose colour is neither opaque black nor opaque white.
    bool HasTintedMonoLayer() const { return HasNonBlackWhiteLayerColor(); }
    bool HasTextLayer() const;
    void TouchAllLayers();
    // Every layer's changed mark off (after a save).
    void ClearChangedFlags();
    // The document flattened into a w x h image: composed from the pyramid levels at the thumbnail's render
    // scale over its background (white when the checkerboard shows) and reduced with the area filter; the
    // thumbnail, its render image and scale are left as they were. Without the flattening hook each pixel is
    // sampled from the composite (transparent when the checkerboard shows), or without a compositor from the
    // layers' pixels over white. False for an empty size or when memory runs out.
    bool FlattenToImage(koru::CImage32& image, int w, int h);
    // The same at the image's own size.
    bool FlattenToImage(koru::CImage32& image) { return FlattenToImage(image, image.Width(), image.Height()); }
    // The thumbnail's two work images and render scale, kept across a temporary flatten into them.
    struct TFlattenState {
        koru::CImage32 image;
        koru::CImage32 source;
        double scale = 0.25;
    };
    void SaveFlattenState(TFlattenState& state) const;
    void RestoreFlattenState(const TFlattenState& state) { RestorePreviewState(state.image, state.source, state.scale); }
    // The object of the layer's list; null when either index is out of range.
    CMaterial* GetLayerObject(int index, int objectIndex) const;
    // Bytes the document holds: previews, stroke buffers, merged cache, backups, layers and selections.
    int64_t GetMemorySize() const;
    // The largest memory size of any one layer; 0 without layers.
    uint64_t GetLargestLayerBytes() const;

    // ---- Layer targets and permissions (document_targets.cpp) ----
    // Index lists are ascending. Selected means the layer's own flag; hidden or locked is the layer's own
    // test unless said; the current layer missing makes a permission false.
    //
    // The selected layers and everything inside a selected folder at any depth.
    std::vector<int> GetSelectedWithContents() const;
    std::vector<int> GetSelectedOrInSelectedFolder() const;
    // The same without the entries that lie inside another entry.
    std::vector<int> GetSelectionRoots() const;
    // A selected layer that a transform can act on (HasTransformableContent).
    bool HasTransformTarget() const { return HasTransformableContent(); }
    // The main window's menu rules: the current layer is clipping, or it is no mask layer and a layer below
    // it is not clipping.
    bool CanClip(int currentIndex) const { return CanToggleClipping(currentIndex); }
    // The selected layers (with folder contents) of another kind than targetKind, neither hidden nor locked,
    // that are pixel layers, or text layers when the target is 32 bit.
    std::vector<int> GetConvertTargets(int targetKind) const;
    // The top-level frame above (up) or below the current one, wrapping round, entered by ActivateFrame.
    // Nothing without frames.
    void SelectAnimationFrame(bool up);
    // One of those layers is hidden, or is a folder with a hidden pixel member.
    bool HasHiddenTransformTarget() const;
    // Some 1- or 8-bit layer has a colour other than opaque black or opaque white.
    bool HasNonBlackWhiteLayerColor() const;
    // What filters act on: the current folder alone while its mask is edited; otherwise the selected or
    // in-selected-folder layers that are not hidden or locked and are pixel layers or mask-edited folders.
    std::vector<int> GetTargetLayerIndices() const;
    // The selected or in-selected-folder pixel layers that are not hidden or locked.
    std::vector<int> GetTargetPixelLayers() const;
    // The selected or in-selected-folder layers, not hidden or locked, that a conversion to kind (1, 2, 4 or
    // 5) changes: pixel layers of another kind but 16-bit ones, and text layers for kind 4.
    std::vector<int> GetConvertibleLayers(int kind) const;
    // 32 for 32- and 64-bit, 8 for 8- and 16-bit, 1 for 1-bit target pixel layers; 0 without any.
    int GetTargetMaxDepth() const;
    // An enclosing folder is selected (the layer's own flag is not looked at).
    bool IsInSelectedFolder(int index) const;
    bool IsAncestorSelected(int index) const { return IsInSelectedFolder(index); }
    bool HasSelectedAncestor(int index) const { return IsInSelectedFolder(index); }
    bool IsSelectedOrInSelectedFolder(int index) const;
    // Selects the indices inside the list other than the current one, then re-syncs.
    void SelectLayers(const std::vector<int>& indices);
    // The slot holds layer from now on; every flag is cleared and the selection re-synced. Returns the layer
    // that was there, which the caller keeps; null, changing nothing, outside the list.
    CLayer* ReplaceLayerAt(int index, CLayer* layer);

    // Clipping groups: a clipping or masking layer joins the nearest layer below it with the same parent
    // that does not join a group, its clip base.
    //
    // The layer does not join a group and the nearest layer above with the same parent does.
    bool HasClippedAbove(int index) const;
    // The clip base of a layer that joins a group (found false and -1 when it has none); -1 with found true
    // for a missing layer or one that joins no group.
    int FindClipBase(int index, bool& found) const;
    // The nearest layer at or below index with the same parent that is a clip base: its index, its clip-base
    // rectangle and buffer for the slot. Null and baseIndex -1 when there is none.
    koru::CImage32* GetClipBaseBuffer32(int index, TRect& rect, int& baseIndex, int slot)
    {
        return FindGroupBase(index, rect, baseIndex, slot);
    }
    koru::CImage64* GetClipBaseBuffer64(int index, TRect& rect, int& baseIndex, int slot)
    {
        return FindGroupBase64(index, rect, baseIndex, slot);
    }
    // The layer's clip base when no layer above it that is not a pass-through folder joins the same base;
    // else -1.
    int GetClipBaseIfLastInGroup(int index) const;

    // The groups of the composite walks, by CLayer::IsGroupMember and IsGroupStart: a pass-through folder is
    // never a member. The compositors plan the same answers per call. Read-only: safe from parallel tasks.
    //
    // For a group member, the nearest layer at or below it with the same parent that is not a member; -1
    // for a layer that is not a member or has none.
    int FindMemberBase(int index) const;
    // The member's base when no member of the same group lies above it (the group is blended there), else -1.
    int FindGroupEnd(int index) const;
    // Not a member, and the nearest layer above it with the same parent is a member.
    bool IsGroupBase(int index) const;
    // From index down, the first layer with the same parent that starts a group: its index, its group
    // rectangle and its group buffer for the slot (null from slot 16 up). Null and baseIndex -1 when none.
    koru::CImage32* FindGroupBase(int index, TRect& rect, int& baseIndex, int slot);
    koru::CImage64* FindGroupBase64(int index, TRect& rect, int& baseIndex, int slot);

    // Permissions of the commands and menus.
    bool CanAddLayer() const;
    bool CanAddLayerMask() const;
    bool CurrentHasMask() const;
    // The current layer is a pixel layer with an enabled mask.
    bool IsCurrentMaskEnabled() const;
    // Room for a layer, the current layer at top level and the one above it neither clipping nor masking.
    bool CanInsertDocumentLayers() const;
    bool CanInsertDocument() const { return CanInsertDocumentLayers(); }
    // A vector layer: visible and not locked through its folders; a hidden or locked folder: false; any other
    // layer: no enclosing folder hidden or locked.
    bool IsEditableInFolders(int index) const;
    // A selected layer not locked through its folders holds content; pen layers only without a selection.
    bool HasTransformableContent() const;
    // The current layer is not hidden or locked and is a pixel or pen layer, or a folder or vector layer
    // while eraseThrough or liquifyBrush is set or its mask is edited.
    bool IsCurrentLayerEditable(bool eraseThrough, bool liquifyBrush) const;
    // The current layer is not hidden or locked and is a pixel or vector layer or a mask-edited folder.
    bool IsCurrentLayerToolTarget() const;
    // One visible, unlocked current layer with something to clear in its edit target.
    bool CanClearLayer() const;
    bool HasSelectionContent() const;
    bool HasSelection() const { return HasSelectionContent(); }
    bool HasSelectionOrForced(bool force) const;
    bool CanFillLayer() const;
    bool CanToggleClipping(int index) const;
    bool CanDuplicateLayers() const;
    // The current layer is not a folder, or a folder without members.
    bool IsCurrentPlainForDuplicate() const;
    // The current layer can be merged into the 1-, 8-, 32- or 64-bit layer below it.
    bool CanMergeDown() const;
    bool CanMergeFolder() const;
    bool CanDeleteLayers() const;
    bool CanUseLayerAsSelection() const;
    bool CanSelectFromLayer() const { return CanUseLayerAsSelection(); }
    // Whether the layer at from may be dropped at to; never into its own contents.
    bool CanMoveLayersTo(int from, int to) const;
    // The layer list's drop check: the layer at source (or the selection) dropped at target.
    bool CanMoveLayer(int target, int source) const { return CanMoveLayersTo(target, source); }
    bool CanSelectPrevFrameItem() const;
    bool CanSelectNextFrameItem() const;

    // ---- Selections ----
    int GetSelectionCount() const { return m_selectionCount; }
    CSelection* GetSelection(int index) const;
    int GetCurrentSelectionIndex() const { return m_currentSelection; }
    CSelection* GetCurrentSelection() const { return GetSelection(m_currentSelection); }

    // ---- Size (document_size.cpp) ----
    // Clamps to 1..32,760 and sizes the document's own images; the layers are untouched.
    void SetSize(int width, int height);
    // The preview image becomes w x h; the preview source the smallest power-of-two reduction of the canvas
    // that is at most twice that size.
    void SetPreviewSize(int w, int h);
    // The thumbnail (the preview image) and its render image (the preview source) for a w x h thumbnail.
    void SetThumbnailSize(int w, int h) { SetPreviewSize(w, h); }
    // The navigator's thumbnail (the preview image) and flatten source (the preview source, at the preview
    // scale) for a w x h thumbnail.
    void SetNavigatorSize(int w, int h) { SetPreviewSize(w, h); }
    // The image size becomes w x h (clamped): every layer and selection resampled by the ratio of the clamped
    // to the old size, guides, snaps and the snap ruler scaled; the current layer refreshed. The resolution
    // stays. Returns true.
    bool Resample(int width, int height, TProgressFunc progress);
    // The canvas becomes r, a rectangle of the old canvas that may reach past it: every layer cut to it
    // (clip) or shifted by (-r.x, -r.y), the selections cut to it, guides, snaps and the snap ruler moved.
    // Returns true.
    bool CropCanvas(const TRect& r, bool clip, TProgressFunc progress);
    // CropCanvas with the w x h rectangle placed by the anchor.
    bool ResizeCanvasAnchored(int width, int height, int anchor, bool clip, TProgressFunc progress);
    bool ResizeCanvas(int width, int height, int anchor, bool clip, TProgressFunc progress)
    {
        return ResizeCanvasAnchored(width, height, anchor, clip, progress);
    }
    // The origin of a w x h canvas in the current one: anchor 0..8 reads as a 3 x 3 grid, left to right and
    // top to bottom (integer halves for the middle); any other anchor gives (0, 0).
    void GetAnchorOffset(int width, int height, int anchor, int& x, int& y) const;
    // A layer of kinds 1-5 has an offset or a size other than the canvas.
    bool HasUnalignedLayers() const;
    bool HasLayerOutsideCanvas() const { return HasUnalignedLayers(); }

    // ---- Whole-canvas flip and rotation (canvas_turn.cpp) ----
    // Turn codes of RotateCanvas.
    enum : int { kTurnRight = 0, kTurnLeft = 1, kTurnMirror = 2, kTurnFlipVertical = 3, kTurn180 = 4 };
    // Turns the canvas: every layer's pixels, offsets and mask, the objects of vector layers, the strokes of
    // pen layers and every selection; a quarter turn exchanges width and height (and the comic guide's sizes
    // unless it is absent or a spread), then re-fits the moved pixel layers to the turned canvas. Text layers
    // keep their text. Records no undo step and does not repaint; progress cannot stop it. Every turned image
    // is built aside first: false, with nothing changed, when memory runs out or the code is not 0..4.
    bool RotateCanvas(int code, TProgressFunc progress);
    bool RotateCanvasRight(TProgressFunc progress) { return RotateCanvas(kTurnRight, progress); }
    bool RotateCanvasLeft(TProgressFunc progress) { return RotateCanvas(kTurnLeft, progress); }
    bool MirrorCanvas(TProgressFunc progress) { return RotateCanvas(kTurnMirror, progress); }
    bool FlipCanvasVertical(TProgressFunc progress) { return RotateCanvas(kTurnFlipVertical, progress); }
    bool RotateCanvas180(TProgressFunc progress) { return RotateCanvas(kTurn180, progress); }

    // ---- Copies (document_copy.cpp) ----
    // Settings, deep-colour flag and size of other, with as many empty layers (bound to this document) and
    // canvas-sized selections as it has.
    void CopySettingsFrom(const CDocument& other);
    // CopySettingsFrom, every layer copied and renumbered from id 1, selections, overlays and current layer.
    void CopyFrom(const CDocument& other);
    // The internal clipboard's document: copies of src's target layers with the pixels outside src's current
    // selection erased, a parent that was not copied cleared to -1, and the canvas cut to the selection's
    // content when it has any (else src's canvas); one empty 32-bit layer when nothing was copied.
    void CopyForClipboard(const CDocument& src);
    void CopySelectionFrom(const CDocument& src) { CopyForClipboard(src); }
    // The canvas of the first image with one 32-bit layer per image, later images above; with folders each
    // layer in a top-level folder of its own. No image: an empty 320 x 240 canvas with one 32-bit layer.
    void AddImagesAsLayers(const std::vector<const koru::CImage32*>& images, bool folders);
    // The frames as layers, as AddImagesAsLayers (an empty list: 320 x 240).
    void SetFromFrames(const TImageFrameList& frames, bool folders);

    // ---- Document and layer snapshots (doc_snapshot.cpp) ----
    // A new layer at index (outside the list: on top) restored from the record's layer snapshot and marked
    // changed; null, nothing inserted, without a captured layer snapshot or while the list is full.
    CLayer* ReinsertLayer(TUndoRecord& record, int index);

    // ---- Stroke buffer, backups and merged pixel (document_buffers.cpp) ----
    // The current layer's pixels into the backup of its format (the others cleared), its id recorded; the
    // stroke buffers' layer-sized pair takes the layer's size. Text, vector and folder layers back up nothing.
    void BackupCurrentLayer();
    // The tiles the rectangle (layer pixels) touches, or a whole copy when it covers the layer; the other
    // backups stay and the layer-sized pair is cleared.
    void BackupCurrentLayerRect(int x, int y, int w, int h);
    // The rectangle of the backup back into the current layer, refreshed; nothing unless the backups were
    // taken from the current layer.
    void RestoreCurrentLayerRect(const TRect& rect);
    void BackupCurrentMask();
    void BackupCurrentMaskRect(int x, int y, int w, int h);
    void ReloadCurrentSelection();
    void BackupSelectionRect(int x, int y, int w, int h);
    // The backup refreshes under the names the transform and fill code use.
    void SyncBackupRect(int x, int y, int w, int h) { BackupCurrentLayerRect(x, y, w, h); }
    void SyncMaskBackupRect(int x, int y, int w, int h) { BackupCurrentMaskRect(x, y, w, h); }
    void ReloadMaskBackup() { BackupCurrentMask(); }
    void SyncSelectionRect(int x, int y, int w, int h) { BackupSelectionRect(x, y, w, h); }
    // The rectangle of the selection backup back into the current selection, its pyramid rebuilt there.
    void RestoreSelectionRect(const TRect& rect);
    int GetBackupLayerId() const { return m_backupLayerId; }
    koru::CImageTile64& GetBackup64() { return m_backup64; }
    koru::CImageTile32& GetBackup32() { return m_backup32; }
    koru::CImageTile16& GetBackup16() { return m_backup16; }
    koru::CImageTile8& GetBackup8() { return m_backup8; }
    koru::CImageTile1& GetBackup1() { return m_backup1; }
    koru::CImageTile8& GetSelectionBackup() { return m_selectionBackup; }
    koru::CImageTile16& GetMaskBackup() { return m_maskBackup; }
    koru::CImageTile32& GetMergedCache() { return m_mergedCache; }
    // The stroke buffers take the canvas size and the layer's pyramid its image's.
    void FitLayerImages(CLayer* layer);
    // Empties the merged-image and merged-row caches.
    void FreeCompositeCache();
    // A row of the merged canvas, width pixels; null for a row outside the canvas, with withSelection
    // without a current selection, and while no compositor is installed. Rows are composited 64 at a time
    // and cached per selection mode until FreeCompositeCache.
    const uint32_t* GetMergedRow(int row, bool withSelection);
    // The merged colour at a canvas point, from 128-pixel tiles composited once until FreeCompositeCache;
    // 0 outside the canvas.
    uint32_t GetMergedPixel(int x, int y);
    // image resized to outW x outH, pixel (i, j) the merged colour at (x + i * w / outW, y + j * h / outH);
    // nothing for an output side below 1.
    void RenderCompositeSample(const TRect& rect, int outW, int outH, koru::CImage32& image);
    // Row y composited afresh: over the document background / over nothing; 0 outside the canvas.
    uint32_t GetMergedPixelInRow(int x, int y);
    void GetMergedPixelWithBackground(uint32_t* out, int x, int y) { *out = GetMergedPixelInRow(x, y); }
    uint32_t GetMergedPixelNoBackground(int x, int y);
    // The row composite over the background with forceBlackOrWhite = flagA and ignoreHalftone = !flagB,
    // then over opaque white. With check: 0 outside the canvas, and a transparent colour as it is.
    uint32_t GetMergedPixelOverWhite(int x, int y, bool flagA, bool flagB, bool check);
    // The indices, top down, of the layers that show a pixel at the canvas point; true when any does.
    bool HitTestLayers(int x, int y, bool skipDraft, std::vector<int>& out) const;
    bool GetLayersAtPoint(int x, int y, bool skipDraft, std::vector<int>& out) const
    {
        return HitTestLayers(x, y, skipDraft, out);
    }
    // The canvas rectangle sampled (nearest) into a w x h image over white; folders add nothing of their own.
    void RenderPreview(const TRect& rect, int w, int h, koru::CImage32& image) const;
    // The largest displacements of the liquify map within the rectangle (aligned to 128), in whole pixels
    // plus one: (1, 1) for a map without tiles there.
    static void GetLiquifyMargins(const koru::CImageTile64& map, const TRect& rect, int& marginX, int& marginY);
    // Bottom up: the layers (selected or in a selected folder, with selectedOnly) visible and unlocked with
    // all their folders, not folders, whose bounds meet the canvas rectangle; with skipClipped and the view
    // option that leaves clipping layers out of multi-layer edits, no clipping layer.
    std::vector<int> LayersInRect(const TRect& rect, bool selectedOnly, bool skipClipped) const;
    // Every layer whose bounds meet the canvas rectangle is refreshed over it.
    void RefreshLayersInRect(const TRect& rect);
    // The liquify map carried into every layer LayersInRect gives for the selected layers, over the
    // rectangle (current layer's pixels) widened by the map's margins; with mark the new dirty cells of each
    // layer take their pre-edit copies first.
    void ApplyStrokeBuffer(CPaintContext* paintContext, const TRect& rect, bool mark);

    // ---- Stroke start and end (document_stroke.cpp) ----
    // Ctrl is read through core's key state. An opaque edge brush stroked with Ctrl held keeps its two edge
    // buffers for the next stroke (the tool state's stroke-buffer hold).
    //
    // A hold without Ctrl now clears the edge buffers; the hold ends, and an opaque edge brush takes it again
    // while Ctrl is held.
    void BeginStroke(const CBrushInfo& brush);
    // The edge buffers stay while the hold is set and Ctrl held (the hold then stays), else they are cleared
    // with the hold; the stroke buffers are cleared (the liquify maps too, unless the liquify tool works on
    // one layer, whose maps the pending liquify step reads); every layer's work images are dropped after an
    // erase-through or several-layer liquify stroke.
    void EndStroke(const CBrushInfo& brush);
    // The stroke-buffer hold at the start and end of a stroke, under the names the shape stroke uses.
    void BeginStrokeHold(const CBrushInfo& brush) { BeginStroke(brush); }
    void EndStrokeHold(const CBrushInfo& brush) { EndStroke(brush); }

    // ---- Housekeeping over all layers ----
    void ClearLayerWorkImages();
    bool AnyLayerHasDirtyCells() const;
    void RestoreAllDirtyTiles();
    void ClearStrokeWork(bool clearLayers);
    void ClearLiquifyWork();
    void ClearLayerChangeMarks() { ClearChangedFlags(); }
    void RefreshResolutionDependents();
    int64_t GetMaxLayerImageBytes() const;

    // ---- Undo restores (undo_apply.cpp) ----
    // The work mark of every object of every vector layer cleared.
    void ClearMaterialMarks();
    // The selection at index becomes current; false, nothing changed, outside 0..count-1.
    bool SetCurrentSelectionIndex(int index);

private:
    // ---- Copies (document_copy.cpp) ----
    // Deletes every selection and adds count canvas-sized ones (at most 16).
    void ReplaceSelections(int count);

    void InitFields();
    void CreateSubObjects();
    void DestroySubObjects();
    void FreeMergedRows();
    template <class TSource, class TCopy>
    void InitFromSource(int width, int height, int kind, const TCopy& copy);
    // Where a 1-, 8-, 16-bit, vector, text, pen or adjustment add goes (-1: on top) and its folder.
    int PlaceSimpleLayer(bool intoFolder, CLayer*& parent) const;
    // A vector, text or pen layer placed as the simple adds place it.
    CLayer* AddContentLayer(int kind, int& index, bool intoFolder);
    // Inserts a new layer at index (negative: on top); index receives where it went.
    CLayer* InsertNewLayerAt(int& index);
    // Steps 5 to 8 of FinishNewLayer: current layer, folders, membership.
    void FinishPlacedLayer(CLayer* parent, CLayer* layer, int index);

    // Merged-row cache of one selection mode.
    struct TMergedRows {
        uint32_t** rows = nullptr;  // count entries, owned; null entries are not composited yet
        int count = 0;
    };
    // Composites the band holding row into the cache; false when no compositor is installed.
    bool BuildMergedBand(int row, bool withSelection, TMergedRows& cache);
    // Pixel x of row y composited alone with the options given.
    uint32_t CompositeRowPixel(int x, int y, uint32_t background, bool forceBlackOrWhite, bool ignoreHalftone);

    TToolState* m_toolState = nullptr;      // not owned
    CPaintContext* m_paintContext = nullptr;
    CSnapRuler* m_snapRuler = nullptr;
    CViewOptions* m_viewOptions = nullptr;
    TComicGuide m_comicGuide;
    bool m_modified = false;
    int64_t m_editCount = 0;
    QString m_name;
    int64_t m_createTime = 0;
    int64_t m_revision = 0;
    TFileIdentity m_fileIdentity;
    int m_width = 10;
    int m_height = 10;
    int m_dpi = 600;
    uint32_t m_bgColor = 0xFFFFFFFF;
    bool m_checkerBG = true;
    bool m_checkerDark = false;
    koru::CImage32* m_previewImage = nullptr;   // owned
    koru::CImage32* m_previewSource = nullptr;  // owned
    double m_previewScale = 0.25;
    koru::CImageTile64 m_backup64;
    koru::CImageTile32 m_backup32;
    koru::CImageTile16 m_backup16;
    koru::CImageTile8 m_backup8;
    koru::CImageTile1 m_backup1;
    koru::CImageTile8 m_selectionBackup;
    koru::CImageTile16 m_maskBackup;
    int m_backupLayerId = -1;
    bool m_objectEditActive = false;
    int m_objectEditIndex = -1;
    std::vector<TSnap> m_snaps;
    std::vector<TGuide> m_guides;
    bool m_shiftAtPress = false;
    bool m_ctrlAtPress = false;
    bool m_objectShift = false;
    bool m_objectCtrl = false;
    bool m_busy = false;
    int m_layerPanelScroll = 0;
    bool m_liquifyPending = false;
    bool m_showActiveOnly = false;
    int m_deepColor = 0;
    CSelectableList<CLayer> m_layers;
    int m_selectionCount = 0;
    CSelection** m_selections = nullptr;  // 16 slots, owned
    int m_currentSelection = 0;
    koru::CImageTile32 m_mergedCache;
    TMergedRows m_mergedRows[2];          // [0] plain, [1] with the selection blended in
    uint32_t* m_spareRow = nullptr;       // width pixels, owned
    CAnimation* m_animation = nullptr;    // owned
    CCompositeCache* m_compositeCache = nullptr;
    TCompositorFront* m_compositor = nullptr;
    TOverlayList* m_overlays = nullptr;
    CColorManager* m_colorManager = nullptr;
    TStrokeBuffers m_strokeBuffers;
};
