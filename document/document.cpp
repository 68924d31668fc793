/*
 * Sets up and tears down a document's helper objects, starts new canvases, and runs housekeeping
 * over all layers. The constructor only prepares an empty document; Reset gives it a size and one
 * selection, InitSingleLayer adds a layer on top of that, and the InitFrom functions then fill
 * this layer from an image. Selections live in a fixed table of kMaxSelections slots, where
 * m_selectionCount marks the used part and the unused slots stay null. The remaining functions
 * mostly loop over the layers and leave the work to each layer.
 */
#include "document/document.h"

#include <algorithm>

#include "core/tile/tiled_image.h"
#include "core/util/progress.h"
#include "document/animation.h"
#include "fileio/base/color_manager.h"
#include "i18n/status_texts.h"
#include "render/base/composite_cache.h"
#include "render/base/composite_hooks.h"
#include "render/base/overlay_list.h"
#include "objects/base/material.h"
#include "tools/base/selection.h"
#include "tools/base/snap.h"

// Halves 1.0 n times, so 3 gives 0.125; 0 or a negative n gives 1.0.
double HalfPower(int n)
{
    double v = 1.0;
    for (int i = 0; i < n; ++i)
        v *= 0.5;
    return v;
}

namespace {

// What the materials of a document read of it.
TMaterialCanvas DocumentMaterialCanvas(const CDocument* document)
{
    TMaterialCanvas c;
    c.width = document->GetWidth();
    c.height = document->GetHeight();
    c.dpi = document->GetDpi();
    const CSnapRuler* ruler = document->GetSnapRuler();
    // Without a snap ruler the materials see 3D snapping as off.
    c.snap3D = ruler && ruler->Is3D();
    return c;
}

}  // namespace

CDocument::CDocument(TToolState* toolState, CPaintContext* paintContext, CSnapRuler* snapRuler,
                     CViewOptions* viewOptions)
    : m_toolState(toolState), m_paintContext(paintContext), m_snapRuler(snapRuler), m_viewOptions(viewOptions)
{
    // The query is a plain function that receives the document as its argument, so every document
    // installs the same one.
    SetMaterialCanvasQuery(&DocumentMaterialCanvas);
    InitFields();
    CreateSubObjects();
}

// Only the addresses of the context's members are kept, so the context must outlive the document.
CDocument::CDocument(TDocumentContext& context)
    : CDocument(&context.toolState, &context.paintContext, &context.snapRuler, &context.viewOptions)
{
}

void CDocument::InitFields()
{
    m_name = QStringLiteral("Untitled");
    m_previewImage = new koru::CImage32();
    m_previewSource = new koru::CImage32();
    // The trailing parentheses set every slot to null, which lets Reset and the destructor delete
    // all kMaxSelections slots without looking at the count.
    m_selections = new CSelection*[kMaxSelections]();
    m_selectionCount = 0;
    m_currentSelection = 0;
}

void CDocument::CreateSubObjects()
{
    m_busy = false;
    m_layerPanelScroll = 0;
    m_liquifyPending = false;
    m_showActiveOnly = false;
    m_deepColor = 0;
    m_animation = new CAnimation(this);
    m_compositeCache = new CCompositeCache(this);
    m_compositeCache->Resize(m_width, m_height);
    m_compositor = new TCompositorFront(this);
    m_overlays = new TOverlayList(this);
    m_colorManager = new CColorManager();
}

// Each pointer is nulled after its delete, so a second call finds nothing left to free. The list
// of overlays is emptied before it goes.
void CDocument::DestroySubObjects()
{
    delete m_animation;
    m_animation = nullptr;
    delete m_compositeCache;
    m_compositeCache = nullptr;
    delete m_compositor;
    m_compositor = nullptr;
    if (m_overlays)
        m_overlays->Clear();
    delete m_overlays;
    m_overlays = nullptr;
    delete m_colorManager;
    m_colorManager = nullptr;
}

CDocument::~CDocument()
{
    // The view options are not owned and may live on, so they drop their reference while the
    // document is still whole.
    if (m_viewOptions)
        m_viewOptions->ForgetDocument(this);
    FreeCompositeCache();
    FreeMergedRows();
    DestroySubObjects();
    m_mergedCache.FreeTiles();
    for (int i = 0; i < kMaxSelections; ++i)
        delete m_selections[i];
    delete[] m_selections;
    m_selections = nullptr;
    m_layers.GetFlags().Clear();
    m_layers.GetItems().DeleteAllLayers();
    delete m_previewImage;
    delete m_previewSource;
}

// ---- New canvases ----

void CDocument::Reset(int width, int height)
{
    // Comes first because the selection and the comic guide below take their size from m_width and
    // m_height, not from the arguments.
    SetSize(width, height);
    m_layers.GetItems().DeleteAllLayers();
    m_layers.GetFlags().Clear();
    for (int i = 0; i < kMaxSelections; ++i) {
        delete m_selections[i];
        // The table itself stays in use, so a pointer left here would be deleted a second time by
        // the next Reset or the destructor.
        m_selections[i] = nullptr;
    }
    m_selectionCount = 0;
    m_currentSelection = 0;
    m_overlays->Clear();
    // With the count back at 0 this fills slot 0 and makes it current, so a reset document has one
    // selection of canvas size.
    AddSelection(m_width, m_height);
    m_comicGuide.SetDefaultsFromCanvas(m_width, m_height, m_dpi);
    m_comicGuide.visible = false;
}

void CDocument::InitSingleLayer(int width, int height, int kind)
{
    Reset(width, height);
    int index = -1;
    // If no layer can be appended, the document is left with its canvas and selection but no
    // layer; InitFromSource checks for that.
    if (CLayer* layer = m_layers.AppendNewLayer(index)) {
        layer->Create(kind, m_width, m_height, this);
        layer->SetName(MakeUniqueLayerName(textStatusW(kStatusLayer)));
        layer->UpdateHistograms();
    }
    SetCurrentLayer(GetCurrentLayerIndex());
}

template <class TSource, class TCopy>
void CDocument::InitFromSource(int width, int height, int kind, const TCopy& copy)
{
    InitSingleLayer(width, height, kind);
    CLayer* layer = GetCurrentLayer();
    if (!layer)
        return;
    // The pixels go in before FinishImportedLayer, so that step works on the filled layer. The
    // copy callback must write to the tiles that match kind, as the callers below do by pairing,
    // for example, kLayer1bpp with GetTiles1.
    copy(*layer);
    FinishImportedLayer(layer);
}

void CDocument::InitFromTiles1(const koru::CImageTile1& src)
{
    InitFromSource<koru::CImageTile1>(src.Width(), src.Height(), kLayer1bpp,
                                      [&](CLayer& l) { l.GetTiles1().CopyFrom(src); });
}

void CDocument::InitFromTiles8(const koru::CImageTile8& src)
{
    InitFromSource<koru::CImageTile8>(src.Width(), src.Height(), kLayer8bpp,
                                      [&](CLayer& l) { l.GetTiles8().CopyFrom(src); });
}

void CDocument::InitFromTiles32(const koru::CImageTile32& src)
{
    InitFromSource<koru::CImageTile32>(src.Width(), src.Height(), kLayer32bpp,
                                       [&](CLayer& l) { l.GetTiles32().CopyFrom(src); });
}

void CDocument::InitFromTiles64(const koru::CImageTile64& src)
{
    InitFromSource<koru::CImageTile64>(src.Width(), src.Height(), kLayer64bpp,
                                       [&](CLayer& l) { l.GetTiles64().CopyFrom(src); });
}

void CDocument::InitFromImage1(const koru::CImage1& src)
{
    // Flat images are copied into the tiles with their corner at 0, 0; the layer was created at
    // the source's size, so they cover it.
    InitFromSource<koru::CImage1>(src.Width(), src.Height(), kLayer1bpp,
                                  [&](CLayer& l) { l.GetTiles1().CopyImage(0, 0, src); });
}

void CDocument::InitFromImage8(const koru::CImage8& src)
{
    InitFromSource<koru::CImage8>(src.Width(), src.Height(), kLayer8bpp,
                                  [&](CLayer& l) { l.GetTiles8().CopyImage(0, 0, src); });
}

void CDocument::InitFromImage32(const koru::CImage32& src)
{
    InitFromSource<koru::CImage32>(src.Width(), src.Height(), kLayer32bpp,
                                   [&](CLayer& l) { l.GetTiles32().CopyImage(0, 0, src); });
}

void CDocument::AddSelection(int width, int height)
{
    // A full table ignores the request and leaves the current selection as it was.
    if (m_selectionCount >= kMaxSelections)
        return;
    auto* selection = new CSelection();
    m_selections[m_selectionCount] = selection;
    // The new selection becomes current: with two present it takes slot 2, and the count becomes
    // 3.
    m_currentSelection = m_selectionCount++;
    selection->SetOwner(this);
    selection->Resize(width, height);
}

// Takes over values only: layers, selections and preview images stay as they are. Width and height
// are assigned directly, without SetSize, so nothing that depends on the canvas size is resized
// here.
void CDocument::CopySettings(const CDocument& source)
{
    if (&source == this)
        return;
    m_modified = source.m_modified;
    m_editCount = source.m_editCount;
    m_name = source.m_name;
    m_comicGuide = source.m_comicGuide;
    m_snaps = source.m_snaps;
    m_guides = source.m_guides;
    m_createTime = source.m_createTime;
    m_revision = source.m_revision;
    m_width = source.m_width;
    m_height = source.m_height;
    m_dpi = source.m_dpi;
    m_checkerBG = source.m_checkerBG;
    m_bgColor = source.m_bgColor;
}

// ---- Accessors ----

void CDocument::SampleModifierKeys()
{
    // Kept apart from the pair that UpdateModifierKeys refreshes, so the state at the press
    // survives later updates.
    m_shiftAtPress = IsKeyDown(kKeyShift);
    m_ctrlAtPress = IsKeyDown(kKeyControl);
}

void CDocument::UpdateModifierKeys()
{
    m_objectShift = IsKeyDown(kKeyShift);
    m_objectCtrl = IsKeyDown(kKeyControl);
}

void CDocument::RestorePreviewState(const koru::CImage32& image, const koru::CImage32& source, double scale)
{
    // The caller may pass the document's own preview images; comparing addresses avoids copying an
    // image onto itself.
    if (&image != m_previewImage)
        m_previewImage->Copy(image);
    if (&source != m_previewSource)
        m_previewSource->Copy(source);
    m_previewScale = scale;
}

CSelection* CDocument::GetSelection(int index) const
{
    // Checked against the count, not the table size, so null means there is no such selection.
    return index >= 0 && index < m_selectionCount ? m_selections[index] : nullptr;
}

// ---- Housekeeping over all layers ----

void CDocument::ClearLayerWorkImages()
{
    for (int i = 0; i < GetLayerCount(); ++i)
        GetLayer(i)->ClearWorkImages();
}

bool CDocument::AnyLayerHasDirtyCells() const
{
    for (int i = 0; i < GetLayerCount(); ++i) {
        if (GetLayer(i)->HasDirtyCells())
            return true;
    }
    return false;
}

void CDocument::RestoreAllDirtyTiles()
{
    for (int i = 0; i < GetLayerCount(); ++i)
        GetLayer(i)->RestoreDirtyTiles();
}

void CDocument::ClearStrokeWork(bool clearLayers)
{
    m_strokeBuffers.ClearStrokeBuffers(true, false);
    m_strokeBuffers.ClearBlur();
    // With clearLayers false only the document's shared stroke and blur buffers are cleared, and
    // the layers keep their work images.
    if (clearLayers)
        ClearLayerWorkImages();
}

void CDocument::ClearLiquifyWork()
{
    m_strokeBuffers.work64a.Clear();
    m_strokeBuffers.work64b.Clear();
    ClearLayerWorkImages();
}

void CDocument::RefreshResolutionDependents()
{
    for (int i = 0; i < GetLayerCount(); ++i) {
        CLayer* layer = GetLayer(i);
        // Just two sorts of content are redone: the halftone of 8-bit layers, updated before it is
        // rendered, and the text objects of vector layers. Other objects and layer kinds are left
        // alone.
        if (layer->GetKind() == kLayer8bpp) {
            layer->UpdateHalftone();
            layer->RenderHalftone();
        } else if (layer->IsVector()) {
            const auto& objects = layer->GetObjectList();
            for (int j = 0; j < objects.GetCount(); ++j) {
                CMaterial* m = objects.GetAt(j);
                if (m->GetKind() == CMaterial::kKindText)
                    m->RasterizeText();
            }
        }
    }
}

int64_t CDocument::GetMaxLayerImageBytes() const
{
    // The largest single layer, not the sum: layers of 4, 9 and 6 bytes give 9, and a document
    // without layers gives 0.
    int64_t most = 0;
    for (int i = 0; i < GetLayerCount(); ++i)
        most = std::max(most, GetLayer(i)->GetImageBytes());
    return most;
}
