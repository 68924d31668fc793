// Clear, fill, mask apply and removal, and the format conversions of layers.

#include <algorithm>

#include "canvas/base/canvas_view.h"
#include "canvas/layer_kind_image.h"
#include "canvas/tool_controller.h"
#include "core/image/pixel_helpers.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/undo/undo_manager.h"
#include "tools/base/selection.h"

namespace {

// These captions name the undo steps. The pixel branch and the mask branch of a command pass the
// same one, so a step reads alike for either target.
const char* const kCaptionClear = "Clear (Selected)";
const char* const kCaptionFill = "Fill (Selected)";
const char* const kCaptionBorder = "Fill (Border)";

// The current selection's mask when it holds anything, else null.
const koru::CImageTile8* SelectionMask(const CDocument& doc)
{
    const CSelection* sel = doc.GetCurrentSelection();
    // The pointer refers to the selection's own mask, not a copy, so it must not be kept beyond
    // the command. Callers read null as "no selection, work on the whole image".
    return sel && doc.HasSelectionContent() ? &sel->GetMask() : nullptr;
}

TRect Moved(TRect r, int dx, int dy)
{
    // The rectangle came by value, so the caller's own is unchanged. Passing a negated offset
    // turns canvas pixels into layer pixels: x 100 on a layer at offset 30 becomes 70.
    r.Offset(dx, dy);
    return r;
}

// The foreground colour in every target's form: 8-bit layers and masks hold ink density.
layer_kind::TTargetValues TargetValues(uint32_t colour)
{
    layer_kind::TTargetValues v;
    // The alpha byte is forced to full, so the caller's alpha has no effect on a fill.
    v.colour32 = colour | 0xFF000000u;
    v.colour64 = koru::Pixel32To64(&v.colour32);
    // Density is the inverse of brightness: black gives 255 and white gives 0.
    v.value8 = uint8_t(255 - koru::GetLuma32(&v.colour32));
    // Multiplying by 257 spreads 8 bits over the full 16-bit range: 255 becomes 65535 and 128
    // becomes 32896.
    v.value16 = uint16_t(v.value8 * 257);
    // A 1-bit layer gets the set bit whatever the colour is, white included.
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
    // The selection is in canvas pixels and the image in layer pixels. A selection at (100, 50) on
    // a layer at offset (20, 10) is erased at (80, 40), while the mask is still read at selRect.
    const TRect lr = Moved(selRect, -layer->GetOffsetX(), -layer->GetOffsetY());
    layer_kind::PaintThrough(image, layer_kind::EraseOp<TTiles>(), layer_kind::TTargetValues(), lr.x, lr.y, sel,
                             selRect);
    image.CompactTiles(lr);
    view->UpdateLayerRect(layer, lr);
}

}  // namespace

// Refuses while the mouse is down, so the image isn't cleared in the middle of a drag. More than
// one selected layer goes to ClearLayers, which records a single step for all of them; otherwise
// the current layer is cleared.
int CToolController::ClearLayer()
{
    if (m_objectTool.IsMouseDown())
        return 0;
    m_strokeList.Clear();
    CDocument* doc = GetDocument();
    if (!doc)
        return 0;
    if (doc->GetLayers().CountSelected() > 1)
        return ClearLayers(doc->GetLayers().GetSelectedIndices());
    return ClearSelected();
}

namespace {

// Where a one-layer clear or fill works: the selection (null when empty) and its rectangles on the canvas,
// in layer pixels and in mask pixels.
struct TTargetArea {
    // Null means there is no selection. The rectangles then hold no useful area, so users must
    // check this pointer before they read them.
    const koru::CImageTile8* sel = nullptr;
    TRect selRect;
    TRect layerRect;
    // Stays at its default when the layer has no mask.
    TRect maskRect;

    // False for a hidden or locked layer.
    bool Take(const CDocument& doc, const CLayer& layer)
    {
        if (layer.IsHiddenOrLocked())
            return false;
        sel = SelectionMask(doc);
        selRect = sel ? sel->GetUsedRect() : TRect();
        layerRect = Moved(selRect, -layer.GetOffsetX(), -layer.GetOffsetY());
        if (const CLayerMask* mask = layer.GetMask())
            maskRect = Moved(selRect, -mask->GetOffsetX(), -mask->GetOffsetY());
        return true;
    }
};

// The layer's mask cleared with op through the selection in the mask rectangle, or whole without one.
void ClearMaskThrough(CCanvasView* view, CLayer* layer, const TTargetArea& area, int op)
{
    // The layer must have a mask: the pointer is used unchecked, so callers come here only when
    // the mask is the edit target.
    koru::CImageTile16& image = layer->GetMask()->GetImage();
    if (area.sel) {
        const TRect& mr = area.maskRect;
        layer_kind::PaintThrough(image, op, layer_kind::TTargetValues(), mr.x, mr.y, *area.sel, area.selRect);
        image.CompactTiles(mr);
        view->UpdateLayerMaskRect(layer, mr);
    } else {
        // The whole-image clear has no rectangle to repaint, so the view refreshes the entire
        // mask.
        image.Clear();
        view->RefreshLayerMask(layer);
    }
}

}  // namespace

int CToolController::ClearSelected()
{
    TTargetArea area;
    // The command gets a check, an undo push and the change itself. The check fills area and the
    // other two read it, so it has to run first, and the push must record the pixels before they
    // change.
    const bool done = RunLayerCommand(
        kLayerCmdNeedLayer, [&](TLayerCommand& cmd) { return area.Take(*cmd.document, *cmd.layer); },
        [&](CUndoManager& undo, TLayerCommand& cmd) {
            if (cmd.layer->IsEditingPixels()) {
                layer_kind::Visit(*cmd.layer, [&](auto& image) {
                    // Without a selection the used rectangle is enough for undo, since there is
                    // nothing to lose outside it. FillSelected has to record the whole image
                    // instead.
                    layer_kind::PushRect(undo, image, area.sel ? area.layerRect : image.GetUsedRect(), cmd.index,
                                         kCaptionClear);
                });
            } else {
                koru::CImageTile16& image = cmd.layer->GetMask()->GetImage();
                undo.PushRectMask(image, area.sel ? area.maskRect : image.GetUsedRect(), cmd.index, kCaptionClear);
            }
        },
        [&](TLayerCommand& cmd) {
            CLayer* layer = cmd.layer;
            if (layer->IsEditingPixels()) {
                layer_kind::Visit(*layer, [&](auto& image) {
                    if (area.sel) {
                        EraseThrough(m_view, layer, image, *area.sel, area.selRect);
                    } else {
                        image.Clear();
                        m_view->RefreshLayerImage(layer);
                    }
                });
                return true;
            }
            ClearMaskThrough(m_view, layer, area, kOpMaskClear);
            return true;
        });
    return done ? kRefreshContent : 0;
}

// Records no undo step itself; ClearLayers has pushed one for the whole list before calling it.
// Hidden or locked layers are skipped one by one, so the others in the list are still cleared.
void CToolController::ClearListedLayer(CLayer* layer)
{
    TTargetArea area;
    if (!area.Take(*GetDocument(), *layer))
        return;
    if (layer->IsEditingPixels()) {
        layer_kind::Visit(*layer, [&](auto& image) {
            if (area.sel) {
                EraseThrough(m_view, layer, image, *area.sel, area.selRect);
            } else {
                image.Clear();
                m_view->RefreshLayerImage(layer);
            }
        });
    }
    // Tested apart from the pixel case rather than as its else, so a layer that reports both
    // targets has both cleared.
    if (layer->IsEditingMask())
        ClearMaskThrough(m_view, layer, area, kOpSubLocked);
}

int CToolController::ClearLayers(const std::vector<int>& indices)
{
    // No check is passed, because whether a layer may be changed is decided per layer in
    // ClearListedLayer.
    RunLayerCommand(
        0, nullptr,
        [&](CUndoManager& undo, TLayerCommand& cmd) {
            // With a selection only the tiles under its rectangle are recorded, which is all the
            // clear can touch; without one the layers are recorded in full.
            if (const koru::CImageTile8* sel = SelectionMask(*cmd.document))
                undo.PushLayersTiles(cmd.document, indices, sel->GetUsedRect(), false, "Clear (Many R)");
            else
                undo.PushLayers(cmd.document, indices, false, "Clear (Many)");
        },
        [&](TLayerCommand& cmd) {
            for (int index : indices) {
                // An index without a layer is passed over and doesn't stop the rest.
                if (CLayer* layer = cmd.document->GetLayer(index))
                    ClearListedLayer(layer);
            }
            return true;
        });
    return 0;
}

// Clears through the selection on every layer it reaches, whether the layer is selected or not.
// Without a selection it does nothing, so it can't empty whole layers.
int CToolController::ClearLayerThrough()
{
    FinishLiquify();
    CDocument* doc = GetDocument();
    const koru::CImageTile8* sel = doc ? SelectionMask(*doc) : nullptr;
    if (!sel)
        return 0;
    const TRect selRect = sel->GetUsedRect();
    std::vector<int> hit;
    for (int i = 0; i < doc->GetLayerCount(); ++i) {
        const CLayer* layer = doc->GetLayer(i);
        if (layer->IsHiddenOrLocked())
            continue;
        // Layers whose used area misses the selection are left out, which keeps them out of the
        // undo step. A layer used over 0 to 100 and a selection starting at 90 share 10 pixels and
        // count; a selection starting at 100 shares none.
        const TRect common = TRect::Intersected(layer->GetUsedRectOnCanvas(), selRect);
        if (common.w > 0 && common.h > 0)
            hit.push_back(i);
    }
    // An empty list returns before ClearLayers, so no empty undo step is recorded.
    return hit.empty() ? 0 : ClearLayers(hit);
}

// The check takes the area, the push works out the changed rectangle and records it, and the last
// callback paints and repaints that same rectangle. Its coordinates are those of the edited
// target, layer or mask.
int CToolController::FillSelected(uint32_t colour)
{
    TTargetArea area;
    TRect changed;
    const layer_kind::TTargetValues values = TargetValues(colour);
    const bool done = RunLayerCommand(
        kLayerCmdNeedLayer,
        [&](TLayerCommand& cmd) { return !m_objectTool.IsMouseDown() && area.Take(*cmd.document, *cmd.layer); },
        [&](CUndoManager& undo, TLayerCommand& cmd) {
            if (cmd.layer->IsEditingPixels()) {
                layer_kind::Visit(*cmd.layer, [&](auto& image) {
                    // Without a selection the fill reaches every pixel, also those never painted,
                    // so the whole image is recorded and not just its used part.
                    changed = area.sel ? area.layerRect : TRect(0, 0, image.Width(), image.Height());
                    layer_kind::PushRect(undo, image, changed, cmd.index, kCaptionFill);
                });
            } else {
                koru::CImageTile16& image = cmd.layer->GetMask()->GetImage();
                changed = area.sel ? area.maskRect : TRect(0, 0, image.Width(), image.Height());
                undo.PushRectMask(image, changed, cmd.index, kCaptionFill);
            }
        },
        [&](TLayerCommand& cmd) {
            CLayer* layer = cmd.layer;
            // On a mask the colour counts only as density: black writes 65535 and white writes 0.
            if (!layer->IsEditingPixels()) {
                koru::CImageTile16& image = layer->GetMask()->GetImage();
                if (area.sel)
                    layer_kind::PaintThrough(image, kOpNormalLocked, values, changed.x, changed.y, *area.sel,
                                             area.selRect);
                else
                    image.FillUniform16(values.value16);
                image.CompactTiles(changed);
                m_view->UpdateLayerMaskRect(layer, changed);
                return true;
            }
            const bool locked = layer->IsProtectAlpha();
            layer_kind::Visit(*layer, [&](auto& image) {
                using TTiles = std::decay_t<decltype(image)>;
                // Pixel values of four bytes or more carry colour and alpha; smaller ones hold
                // only density or a bit. The test is made at compile time, so each image type
                // builds only the fill calls it supports.
                constexpr bool kColour = sizeof(typename TTiles::Value) >= 4;
                constexpr bool kBits = std::is_same_v<TTiles, koru::CImageTile1>;
                if (area.sel) {
                    // Bits are set with OR. Colour layers use kOpNormal unless their alpha is
                    // protected, and protected colour layers and 8-bit layers use kOpNormalLocked.
                    const int op = kBits ? kOpPaintBit : kColour && !locked ? int(kOpNormal) : int(kOpNormalLocked);
                    layer_kind::PaintThrough(image, op, values, changed.x, changed.y, *area.sel, area.selRect);
                } else if constexpr (kColour) {
                    // With protected alpha the fill must go through the alpha-locked call, since a
                    // uniform fill would also make transparent pixels opaque.
                    if (locked)
                        image.FillRectAlphaLocked(0, 0, changed.w, changed.h, layer_kind::FillValue(image, values),
                                                  TBlendContext<typename TTiles::Value>::kFullOpacity);
                    else
                        image.FillUniform(layer_kind::FillValue(image, values));
                } else {
                    image.FillUniform8(layer_kind::FillValue(image, values));
                }
                image.CompactAllTiles();
                m_view->UpdateLayerRect(layer, changed);
            });
            return true;
        });
    return done ? kRefreshContent : 0;
}

// Paints a band along the selection's edge. The check does the costly part, building the band and
// its target rectangle, so a failure there ends the command before any pixel has changed.
int CToolController::FillBorder(uint32_t colour, int mode, int width, bool secondMethod, TProgressFunc progress)
{
    koru::CImageTile8 band;
    TRect bandRect, targetRect;
    const layer_kind::TTargetValues values = TargetValues(colour);
    const bool done = RunLayerCommand(
        kLayerCmdNeedLayer,
        [&](TLayerCommand& cmd) {
            CLayer* layer = cmd.layer;
            const koru::CImageTile8* sel = SelectionMask(*cmd.document);
            // The band is derived from the selection, so there must be one, and a vector layer is
            // refused.
            if (layer->IsHiddenOrLocked() || layer->IsVector() || !sel)
                return false;
            // The band: R minus A, from a grown R and a shrunk A.
            width = std::clamp(width, 1, 128);
            koru::CImageTile8 inner;
            // Both masks are copies, so growing and shrinking never alters the user's selection.
            if (!inner.CopyFrom(*sel) || !band.CopyFrom(*sel))
                return false;
            // Mode 0 puts the band inside the edge, mode 1 outside, and other modes across it. An
            // odd width across the edge gives the extra pixel to the outside: 5 grows by 3 and
            // shrinks by 2, which is 5 in total.
            const int grow = mode == 0 ? 0 : mode == 1 ? width : width / 2 + width % 2;
            const int shrink = mode == 0 ? width : mode == 1 ? 0 : width / 2;
            // A step of 0 is skipped, so that side of the band keeps the selection's own edge. A
            // false result from growing or shrinking abandons the whole command.
            if (grow > 0 &&
                !(secondMethod ? ExpandSelectionMask2(band, grow, progress) : ExpandSelectionMask(band, grow, progress)))
                return false;
            if (shrink > 0 && !(secondMethod ? ShrinkSelectionMask2(inner, shrink, progress)
                                             : ShrinkSelectionMask(inner, shrink, progress)))
                return false;
            TBlendContext8 minus = InitBlendParams8(kOpSubLocked);
            // Both copies come from the same mask and share its origin, so they are subtracted at
            // (0, 0) without any offset.
            band.BltRectNoMask(&minus, 0, 0, inner, 0, 0, band.Width(), band.Height());
            bandRect = band.GetUsedRect();
            // The band stays in canvas pixels, while the target rectangle is shifted by the offset
            // of whatever is edited; the mask has an offset of its own.
            if (layer->IsEditingPixels())
                targetRect = Moved(bandRect, -layer->GetOffsetX(), -layer->GetOffsetY());
            else
                targetRect = Moved(bandRect, -layer->GetMask()->GetOffsetX(), -layer->GetMask()->GetOffsetY());
            return true;
        },
        [&](CUndoManager& undo, TLayerCommand& cmd) {
            if (cmd.layer->IsEditingPixels())
                layer_kind::Visit(*cmd.layer, [&](auto& image) {
                    layer_kind::PushRect(undo, image, targetRect, cmd.index, kCaptionBorder);
                });
            else
                undo.PushRectMask(cmd.layer->GetMask()->GetImage(), targetRect, cmd.index, kCaptionBorder);
        },
        [&](TLayerCommand& cmd) {
            CLayer* layer = cmd.layer;
            const TRect& r = targetRect;
            if (layer->IsEditingPixels()) {
                // The view is refreshed only when Visit reports that it had an image to paint.
                const bool painted = layer_kind::Visit(*layer, [&](auto& image) {
                    using TTiles = std::decay_t<decltype(image)>;
                    constexpr bool kColour = sizeof(typename TTiles::Value) >= 4;
                    constexpr bool kBits = std::is_same_v<TTiles, koru::CImageTile1>;
                    const int op = kBits ? kOpPaintBit : kColour ? int(kOpNormal) : int(kOpNormalLocked);
                    layer_kind::PaintThrough(image, op, values, r.x, r.y, band, bandRect);
                });
                if (painted)
                    m_view->UpdateLayerRect(layer, r);
            } else {
                layer_kind::PaintThrough(layer->GetMask()->GetImage(), kOpNormalLocked, values, r.x, r.y, band,
                                         bandRect);
                m_view->UpdateLayerMaskRect(layer, r);
            }
            return true;
        });
    return done ? kRefreshContent : 0;
}

// The document applies its current mask while the undo step and the refresh use cmd.layer, so both
// must mean the same layer. The push comes first because it needs the state before the mask is
// applied.
void CToolController::ApplyMask()
{
    RunLayerCommand(
        kLayerCmdNeedLayer, nullptr,
        [](CUndoManager& undo, TLayerCommand& cmd) { undo.PushLayer(cmd.layer, cmd.index, "Apply Mask"); },
        [](TLayerCommand& cmd) {
            cmd.document->ApplyCurrentMask();
            cmd.updateLayers.push_back(cmd.layer);
            return true;
        });
}

void CToolController::RemoveMask()
{
    // Follows the same order as ApplyMask: the mask has to be recorded while the layer still has
    // it.
    RunLayerCommand(
        kLayerCmdNeedLayer, nullptr,
        [](CUndoManager& undo, TLayerCommand& cmd) { undo.PushRemoveMask(cmd.layer, cmd.index, "Remove Mask"); },
        [](TLayerCommand& cmd) {
            cmd.document->RemoveCurrentMask();
            cmd.updateLayers.push_back(cmd.layer);
            return true;
        });
}

void CToolController::ConvertLayers(int kind, bool colourDensity, const char* caption)
{
    // The step is recorded even when no layer qualifies.
    std::vector<int> indices;
    // The list is gathered once in the check and shared by the push and the conversion, so the
    // layers recorded are the ones converted.
    RunLayerCommand(
        kLayerCmdWaitCursor,
        [&](TLayerCommand& cmd) {
            indices = cmd.document->GetConvertibleLayers(kind);
            return true;
        },
        [&](CUndoManager& undo, TLayerCommand& cmd) { undo.PushLayers(cmd.document, indices, false, caption); },
        [&](TLayerCommand& cmd) {
            for (int index : indices) {
                CLayer* layer = cmd.document->GetLayer(index);
                // Only layers that really converted are queued for an update; one that fails is
                // left out and the loop goes on.
                if (cmd.document->ConvertLayerTo(layer, kind, colourDensity, nullptr))
                    cmd.updateLayers.push_back(layer);
            }
            // Set whatever the loop did, so the command counts as a modification even when the
            // list was empty.
            cmd.modified = true;
            return true;
        });
}

void CToolController::ConvertLayer1()
{
    ConvertLayers(kLayer1bpp, false, "Layer (to 1bpp)");
}

// The only one of the four conversions that passes on the caller's colourDensity; the others use
// false.
void CToolController::ConvertLayer8(bool colourDensity)
{
    ConvertLayers(kLayer8bpp, colourDensity, "Layer (to 8bpp)");
}

void CToolController::ConvertLayer32()
{
    ConvertLayers(kLayer32bpp, false, "Layer (to 32bpp)");
}

void CToolController::ConvertLayer64()
{
    ConvertLayers(kLayer64bpp, false, "Layer (to 64bpp)");
}
