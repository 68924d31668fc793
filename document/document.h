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
#include "document/layer.h"
#include "document/ptr_list.h"
#include "objects/base/comic_guide.h"
#include "tools/base/snap.h"

class CAnimation;
class CCompositeCache;
class CColorManager;
class CSelection;
struct TCompositorFront;
struct TOverlayList;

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

class CDocument {
public:
    static constexpr int kMaxSide = 32760;
    static constexpr int kMaxSelections = 16;
    static constexpr int kMaxLayers = CPtrList<CLayer>::kCapacity;
    static constexpr int kMergedBandRows = 64;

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
    uint32_t GetBgColor() const { return m_bgColor; }
    void SetBgColor(uint32_t colour) { m_bgColor = colour; }
    bool IsCheckerBg() const { return m_checkerBG; }
    void SetCheckerBg(bool on) { m_checkerBG = on; }
    bool IsCheckerDark() const { return m_checkerDark; }
    void SetCheckerDark(bool on) { m_checkerDark = on; }
    // Shift and Ctrl as they are held now.
    void SampleModifierKeys();
    bool IsShiftAtPress() const { return m_shiftAtPress; }
    bool IsCtrlAtPress() const { return m_ctrlAtPress; }
    void SetObjectShift(bool on) { m_objectShift = on; }
    void SetObjectCtrl(bool on) { m_objectCtrl = on; }
    bool IsObjectShift() const { return m_objectShift; }
    bool IsObjectCtrl() const { return m_objectCtrl; }
    void SetObjectEdit(bool active, int index)
    {
        m_objectEditActive = active;
        m_objectEditIndex = index;
    }
    bool IsObjectEditActive() const { return m_objectEditActive; }
    int GetObjectEditIndex() const { return m_objectEditIndex; }
    // 1 exactly for kinds 5 and 3.
    void SetDeepColorFromKind(int kind) { m_deepColor = (kind == kLayer64bpp || kind == kLayer16bpp) ? 1 : 0; }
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

    // ---- Layers ----
    CSelectableList<CLayer>& GetLayers() { return m_layers; }
    const CSelectableList<CLayer>& GetLayers() const { return m_layers; }
    int GetLayerCount() const { return m_layers.GetCount(); }
    // Null outside 0..count-1.
    CLayer* GetLayer(int index) const { return m_layers.GetAt(index); }
    int GetCurrentLayerIndex() const { return m_layers.GetCurrentIndex(); }
    CLayer* GetCurrentLayer() const { return m_layers.GetCurrent(); }
    // The highest id of all layers, at least 0.
    int GetMaxLayerId() const;
    // The first layer with the id; null for -1 or when none.
    CLayer* FindLayerById(int id) const;
    // base followed by the smallest n = 1, 2, ... that no layer's name equals.
    QString MakeUniqueLayerName(const QString& base) const;
    // Clamped to the list; only it selected; then OnCurrentLayerChanged and RememberActiveInFolders.
    void SetCurrentLayer(int index);
    // Backups, selection backup, mask backup and stroke buffers follow the current layer.
    void OnCurrentLayerChanged(int index);
    // The current layer's id becomes the last active member of every enclosing folder.
    void RememberActiveInFolders();
    void FinishImportedLayer(CLayer* layer);

    // ---- Selections ----
    int GetSelectionCount() const { return m_selectionCount; }
    CSelection* GetSelection(int index) const;
    int GetCurrentSelectionIndex() const { return m_currentSelection; }
    CSelection* GetCurrentSelection() const { return GetSelection(m_currentSelection); }

    // ---- Size (document_size.cpp) ----
    // Clamps to 1..32,760 and sizes the document's own images; the layers are untouched.
    void SetSize(int width, int height);

    // ---- Backups and caches (document_buffers.cpp) ----
    void BackupCurrentLayer();
    void BackupCurrentMask();
    void ReloadCurrentSelection();
    int GetBackupLayerId() const { return m_backupLayerId; }
    koru::CImageTile64& GetBackup64() { return m_backup64; }
    koru::CImageTile32& GetBackup32() { return m_backup32; }
    koru::CImageTile16& GetBackup16() { return m_backup16; }
    koru::CImageTile8& GetBackup8() { return m_backup8; }
    koru::CImageTile1& GetBackup1() { return m_backup1; }
    koru::CImageTile8& GetSelectionBackup() { return m_selectionBackup; }
    koru::CImageTile16& GetMaskBackup() { return m_maskBackup; }
    koru::CImageTile32& GetMergedCache() { return m_mergedCache; }
    // Empties the merged-image and merged-row caches.
    void FreeCompositeCache();
    // A row of the merged canvas, width pixels; null for a row outside the canvas, with withSelection
    // without a current selection, and while no compositor is installed. Rows are composited 64 at a time
    // and cached per selection mode until FreeCompositeCache.
    const uint32_t* GetMergedRow(int row, bool withSelection);

    // ---- Housekeeping over all layers ----
    void ClearLayerWorkImages();
    bool AnyLayerHasDirtyCells() const;
    void RestoreAllDirtyTiles();
    void ClearStrokeWork(bool clearLayers);
    void ClearLiquifyWork();
    void ClearLayerChangeMarks();
    void RefreshResolutionDependents();
    int64_t GetMaxLayerImageBytes() const;

private:
    void InitFields();
    void CreateSubObjects();
    void DestroySubObjects();
    void FreeMergedRows();
    template <class TSource, class TCopy>
    void InitFromSource(int width, int height, int kind, const TCopy& copy);

    // Merged-row cache of one selection mode.
    struct TMergedRows {
        uint32_t** rows = nullptr;  // count entries, owned; null entries are not composited yet
        int count = 0;
    };
    // Composites the band holding row into the cache; false when no compositor is installed.
    bool BuildMergedBand(int row, bool withSelection, TMergedRows& cache);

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
