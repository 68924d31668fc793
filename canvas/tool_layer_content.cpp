// Clear, fill, mask apply and removal, and the format conversions of layers.

#include <algorithm>

#include "canvas/base/app_services.h"
#include "canvas/base/canvas_view.h"
#include "canvas/layer_kind_image.h"
#include "canvas/tool_controller.h"
#include "core/image/pixel_helpers.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/undo/undo_manager.h"
#include "tools/base/selection.h"

namespace {

const char* const kCaptionClear = "Clear (Selected)";
const char* const kCaptionFill = "Fill (Selected)";
const char* const kCaptionBorder = "Fill (Border)";

// The current selection's mask when it holds anything, else null.
const koru::CImageTile8* SelectionMask(const CDocument& doc)
{
    const CSelection* sel = doc.GetCurrentSelection();
    return sel && doc.HasSelectionContent() ? &sel->GetMask() : nullptr;
}

TRect Moved(TRect r, int dx, int dy)
{
    r.Offset(dx, dy);
    return r;
}

// The foreground colour in every target's form: 8-bit layers and masks hold ink density.
layer_kind::TTargetValues TargetValues(uint32_t colour)
{
    layer_kind::TTargetValues v;
    v.colour32 = colour | 0xFF000000u;
    v.colour64 = koru::Pixel32To64(&v.colour32);
    v.value8 = uint8_t(255 - koru::GetLuma32(&v.colour32));
    v.value16 = uint16_t(v.value8 * 257);
    v.bit = 1;
    return v;
}

// Ops of the clear and fill commands.
constexpr int kOpPaintBit = kOpOr;
constexpr int kOpMaskClear = kOpEraseValuesProportional;

// The pixel image of the layer's kind erased through the selection rectangle (canvas pixels) placed at
// the layer offset, then compacted and repainted there; the caller pushed the step.
template <class TTiles>
void EraseThrough(CCanvasView* view, CLayer* layer, TTiles& image, const koru::CImageTile8& sel, const TRect& selRect)
{
    const TRect lr = Moved(selRect, -layer->GetOffsetX(), -layer->GetOffsetY());
    const int op = sizeof(typename TTiles::Value) >= 4 ? int(kOpErase) : int(kOpSubLocked);
    layer_kind::PaintThrough(image, op, layer_kind::TTargetValues(), lr.x, lr.y, sel, selRect);
    image.CompactTiles(lr);
    view->UpdateLayerRect(layer, lr);
}

}  // namespace

int CToolController::ClearLayer()
{
    if (m_moveTool.IsMouseDown())
        return 0;
    m_strokeList.Clear();
    CDocument* doc = GetDocument();
    if (!doc)
        return 0;
    if (doc->GetLayers().CountSelected() > 1)
        return ClearLayers(doc->GetLayers().GetSelectedIndices());
    return ClearSelected();
}

int CToolController::ClearSelected()
{
    FinishLiquify();
    CDocument* doc = GetDocument();
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    if (!layer || layer->IsHiddenOrLocked() || !m_undo)
        return 0;
    const int index = doc->GetCurrentLayerIndex();
    const koru::CImageTile8* sel = SelectionMask(*doc);
    const TRect selRect = sel ? sel->GetUsedRect() : TRect();
    if (layer->IsEditingPixels()) {
        layer_kind::Visit(*layer, [&](auto& image) {
            if (sel) {
                const TRect lr = Moved(selRect, -layer->GetOffsetX(), -layer->GetOffsetY());
                layer_kind::PushRect(*m_undo, image, lr, index, kCaptionClear);
                EraseThrough(m_view, layer, image, *sel, selRect);
            } else {
                layer_kind::PushRect(*m_undo, image, image.GetUsedRect(), index, kCaptionClear);
                image.Clear();
                m_view->RefreshLayerImage(layer);
            }
        });
    } else if (CLayerMask* mask = layer->GetMask()) {
        koru::CImageTile16& image = mask->GetImage();
        if (sel) {
            const TRect mr = Moved(selRect, -mask->GetOffsetX(), -mask->GetOffsetY());
            m_undo->PushRectMask(image, mr, index, kCaptionClear);
            layer_kind::PaintThrough(image, kOpMaskClear, layer_kind::TTargetValues(), mr.x, mr.y, *sel, selRect);
            image.CompactTiles(mr);
            m_view->UpdateLayerMaskRect(layer, mr);
        } else {
            m_undo->PushRectMask(image, image.GetUsedRect(), index, kCaptionClear);
            image.Clear();
            m_view->RefreshLayerMask(layer);
        }
    }
    return kRefreshContent;
}

void CToolController::ClearListedLayer(CLayer* layer)
{
    CDocument* doc = GetDocument();
    const koru::CImageTile8* sel = SelectionMask(*doc);
    const TRect selRect = sel ? sel->GetUsedRect() : TRect();
    if (layer->IsEditingPixels()) {
        layer_kind::Visit(*layer, [&](auto& image) {
            if (sel) {
                EraseThrough(m_view, layer, image, *sel, selRect);
            } else {
                image.Clear();
                m_view->RefreshLayerImage(layer);
            }
        });
    }
    if (layer->IsEditingMask()) {
        CLayerMask* mask = layer->GetMask();
        koru::CImageTile16& image = mask->GetImage();
        if (sel) {
            const TRect mr = Moved(selRect, -mask->GetOffsetX(), -mask->GetOffsetY());
            layer_kind::PaintThrough(image, kOpSubLocked, layer_kind::TTargetValues(), mr.x, mr.y, *sel, selRect);
            image.CompactTiles(mr);
            m_view->UpdateLayerMaskRect(layer, mr);
        } else {
            image.Clear();
            m_view->RefreshLayerMask(layer);
        }
    }
}

int CToolController::ClearLayers(const std::vector<int>& indices)
{
    FinishLiquify();
    CDocument* doc = GetDocument();
    if (!doc || !m_undo)
        return 0;
    if (const koru::CImageTile8* sel = SelectionMask(*doc))
        m_undo->PushLayersTiles(doc, indices, sel->GetUsedRect(), false, "Clear (Many R)");
    else
        m_undo->PushLayers(doc, indices, false, "Clear (Many)");
    for (int index : indices) {
        CLayer* layer = doc->GetLayer(index);
        if (layer && !layer->IsHiddenOrLocked())
            ClearListedLayer(layer);
    }
    return 0;
}

int CToolController::ClearLayerThrough()
{
    FinishLiquify();
    CDocument* doc = GetDocument();
    if (!doc)
        return 0;
    const koru::CImageTile8* sel = SelectionMask(*doc);
    if (!sel)
        return 0;
    const TRect selRect = sel->GetUsedRect();
    std::vector<int> hit;
    for (int i = 0; i < doc->GetLayerCount(); ++i) {
        const CLayer* layer = doc->GetLayer(i);
        if (layer->IsHiddenOrLocked())
            continue;
        const TRect used = layer->GetUsedRectOnCanvas();
        if (used.w > 0 && used.h > 0 && TRect::Intersected(used, selRect).w > 0 &&
            TRect::Intersected(used, selRect).h > 0)
            hit.push_back(i);
    }
    return hit.empty() ? 0 : ClearLayers(hit);
}

int CToolController::FillSelected(uint32_t colour)
{
    FinishLiquify();
    CDocument* doc = GetDocument();
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    if (!layer || layer->IsHiddenOrLocked() || m_moveTool.IsMouseDown() || !m_undo)
        return 0;
    const int index = doc->GetCurrentLayerIndex();
    const layer_kind::TTargetValues values = TargetValues(colour);
    const koru::CImageTile8* sel = SelectionMask(*doc);
    const TRect selRect = sel ? sel->GetUsedRect() : TRect();
    if (layer->IsEditingPixels()) {
        const bool locked = layer->IsProtectAlpha();
        layer_kind::Visit(*layer, [&](auto& image) {
            using TTiles = std::decay_t<decltype(image)>;
            constexpr bool kColour = sizeof(typename TTiles::Value) >= 4;
            constexpr bool kBits = std::is_same_v<TTiles, koru::CImageTile1>;
            const TRect whole(0, 0, image.Width(), image.Height());
            TRect changed = whole;
            if (sel) {
                changed = Moved(selRect, -layer->GetOffsetX(), -layer->GetOffsetY());
                layer_kind::PushRect(*m_undo, image, changed, index, kCaptionFill);
                const int op = kBits ? kOpPaintBit : kColour && !locked ? int(kOpNormal) : int(kOpNormalLocked);
                layer_kind::PaintThrough(image, op, values, changed.x, changed.y, *sel, selRect);
            } else {
                layer_kind::PushRect(*m_undo, image, whole, index, kCaptionFill);
                if constexpr (kColour) {
                    if (locked)
                        image.FillRectAlphaLocked(0, 0, whole.w, whole.h, layer_kind::FillValue(image, values),
                                                  TBlendContext<typename TTiles::Value>::kFullOpacity);
                    else
                        image.FillUniform(layer_kind::FillValue(image, values));
                } else {
                    image.FillUniform8(layer_kind::FillValue(image, values));
                }
            }
            image.CompactAllTiles();
            m_view->UpdateLayerRect(layer, changed);
        });
    } else if (CLayerMask* mask = layer->GetMask()) {
        koru::CImageTile16& image = mask->GetImage();
        TRect changed(0, 0, image.Width(), image.Height());
        if (sel) {
            changed = Moved(selRect, -mask->GetOffsetX(), -mask->GetOffsetY());
            m_undo->PushRectMask(image, changed, index, kCaptionFill);
            layer_kind::PaintThrough(image, kOpNormalLocked, values, changed.x, changed.y, *sel, selRect);
            image.CompactTiles(changed);
        } else {
            m_undo->PushRectMask(image, changed, index, kCaptionFill);
            image.FillUniform16(values.value16);
        }
        m_view->UpdateLayerMaskRect(layer, changed);
    }
    return kRefreshContent;
}

int CToolController::FillBorder(uint32_t colour, int mode, int width, bool secondMethod, TProgressFunc progress)
{
    FinishLiquify();
    CDocument* doc = GetDocument();
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    if (!layer || layer->IsHiddenOrLocked() || layer->IsVector() || !m_undo)
        return 0;
    const koru::CImageTile8* sel = SelectionMask(*doc);
    if (!sel)
        return 0;
    width = std::clamp(width, 1, 128);
    // The band: R minus A, from a grown R and a shrunk A.
    koru::CImageTile8 inner, band;
    if (!inner.CopyFrom(*sel) || !band.CopyFrom(*sel))
        return 0;
    const int grow = mode == 0 ? 0 : mode == 1 ? width : width / 2 + width % 2;
    const int shrink = mode == 0 ? width : mode == 1 ? 0 : width / 2;
    if (grow > 0)
        secondMethod ? ExpandSelectionMask2(band, grow, progress) : ExpandSelectionMask(band, grow, progress);
    if (shrink > 0)
        secondMethod ? ShrinkSelectionMask2(inner, shrink, progress) : ShrinkSelectionMask(inner, shrink, progress);
    TBlendContext8 minus = InitBlendParams8(kOpSubLocked);
    band.BltRectNoMask(&minus, 0, 0, inner, 0, 0, band.Width(), band.Height());
    const TRect bandRect = band.GetUsedRect();
    if (bandRect.w <= 0 || bandRect.h <= 0)
        return kRefreshContent;
    const int index = doc->GetCurrentLayerIndex();
    const layer_kind::TTargetValues values = TargetValues(colour);
    if (layer->IsEditingPixels()) {
        const TRect lr = Moved(bandRect, -layer->GetOffsetX(), -layer->GetOffsetY());
        const bool painted = layer_kind::Visit(*layer, [&](auto& image) {
            using TTiles = std::decay_t<decltype(image)>;
            constexpr bool kColour = sizeof(typename TTiles::Value) >= 4;
            constexpr bool kBits = std::is_same_v<TTiles, koru::CImageTile1>;
            layer_kind::PushRect(*m_undo, image, lr, index, kCaptionBorder);
            const int op = kBits ? kOpPaintBit : kColour ? int(kOpNormal) : int(kOpNormalLocked);
            layer_kind::PaintThrough(image, op, values, lr.x, lr.y, band, bandRect);
        });
        if (painted)
            m_view->UpdateLayerRect(layer, lr);
    } else if (CLayerMask* mask = layer->GetMask()) {
        const TRect mr = Moved(bandRect, -mask->GetOffsetX(), -mask->GetOffsetY());
        m_undo->PushRectMask(mask->GetImage(), mr, index, kCaptionBorder);
        layer_kind::PaintThrough(mask->GetImage(), kOpNormalLocked, values, mr.x, mr.y, band, bandRect);
        m_view->UpdateLayerMaskRect(layer, mr);
    }
    return kRefreshContent;
}

void CToolController::ApplyMask()
{
    FinishLiquify();
    CDocument* doc = GetDocument();
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    if (!layer || !m_undo)
        return;
    m_undo->PushLayer(layer, doc->GetCurrentLayerIndex(), "Apply Mask");
    doc->ApplyCurrentMask();
    m_view->UpdateLayer(layer);
}

void CToolController::RemoveMask()
{
    FinishLiquify();
    CDocument* doc = GetDocument();
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    if (!layer || !m_undo)
        return;
    m_undo->PushRemoveMask(layer, doc->GetCurrentLayerIndex(), "Remove Mask");
    doc->RemoveCurrentMask();
    m_view->UpdateLayer(layer);
}

namespace {

// The conversion of the listed layers to kind as one step; the step is recorded even for an empty list.
void ConvertLayers(CToolController& tc, int kind, bool colourDensity, const char* caption)
{
    CDocument* doc = tc.GetDocument();
    if (!doc || !tc.GetUndoManager())
        return;
    BeginBusyCursor(true);
    const std::vector<int> indices = doc->GetConvertibleLayers(kind);
    tc.GetUndoManager()->PushLayers(doc, indices, false, caption);
    for (int index : indices) {
        CLayer* layer = doc->GetLayer(index);
        if (doc->ConvertLayerTo(layer, kind, colourDensity, nullptr))
            tc.GetView()->UpdateLayer(layer);
    }
    doc->SetModified();
    EndBusyCursor();
}

}  // namespace

void CToolController::ConvertLayer1()
{
    FinishLiquify();
    ConvertLayers(*this, kLayer1bpp, false, "Layer (to 1bpp)");
}

void CToolController::ConvertLayer8(bool colourDensity)
{
    FinishLiquify();
    ConvertLayers(*this, kLayer8bpp, colourDensity, "Layer (to 8bpp)");
}

void CToolController::ConvertLayer32()
{
    FinishLiquify();
    ConvertLayers(*this, kLayer32bpp, false, "Layer (to 32bpp)");
}

void CToolController::ConvertLayer64()
{
    FinishLiquify();
    ConvertLayers(*this, kLayer64bpp, false, "Layer (to 64bpp)");
}
