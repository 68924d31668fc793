// The filter commands of a canvas: the apply and preview front-ends, the filter mode and the enable
// tests of the Filter menu.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "brush/base/paint_context.h"
#include "canvas/app_core.h"
#include "canvas/base/app_services.h"
#include "canvas/base/view_options.h"
#include "canvas/base/canvas_view.h"
#include "canvas/canvas_controller.h"
#include "canvas/tool_controller.h"
#include "core/tile/filter_area.h"
#include "core/tile/tiled_image.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/layer_mask.h"
#include "render/base/composite_hooks.h"
#include "render/base/mipmap.h"
#include "filters/base/filter_preview.h"
#include "filters/base/gaussian_blur.h"
#include "filters/base/histogram.h"
#include "filters/base/pattern_stamp.h"
#include "filters/cloud.h"
#include "filters/mosaic.h"
#include "filters/noise.h"
#include "filters/swirl.h"
#include "filters/unsharp_mask.h"
#include "filters/colour_tasks.h"
#include "filters/hue_saturation.h"
#include "filters/monochrome.h"
#include "filters/tone.h"
#include "tools/base/selection.h"

namespace {

// What a filter engine may change of one target: the pixel image of the layer's kind (a copy of it in a
// preview; null when absent) and the mask while it is the edit target.
struct TCanvasFilterTarget {
    // The layer the pointers below belong to. Both builders fill the structure from the same
    // layer, and it owns none of what it points at, so it must not outlive the layer or the
    // preview entry it was built from.
    CLayer* layer = nullptr;
    // Taken from the layer when the target is built. Engines that follow the edit target test it
    // before touching a pixel image; the others look at the image pointers alone.
    bool pixelsEdited = false;
    // At most one of the four image pointers is set, because both builders choose by the layer's
    // kind in a switch. The engine functions can therefore test them one after another without an
    // else, and a kind with no case leaves all four null, so nothing runs.
    koru::CImageTile64* image64 = nullptr;
    koru::CImageTile32* image32 = nullptr;
    koru::CImageTile8* image8 = nullptr;
    koru::CImageTile1* image1 = nullptr;
    koru::CImageTile16* mask = nullptr;

    // The size of the pixel image of the kind; 0 x 0 without one.
    TSize PixelSize() const
    {
        if (image64)
            return TSize{image64->Width(), image64->Height()};
        if (image32)
            return TSize{image32->Width(), image32->Height()};
        if (image8)
            return TSize{image8->Width(), image8->Height()};
        if (image1)
            return TSize{image1->Width(), image1->Height()};
        return TSize{0, 0};
    }
};

// The pointers lead into the live layer, so whatever an engine writes through them changes the
// document at once. A caller has to record its undo step before it runs an engine on the result.
TCanvasFilterTarget CanvasFilterLayerTarget(CLayer& layer)
{
    TCanvasFilterTarget t;
    t.layer = &layer;
    t.pixelsEdited = layer.IsEditingPixels();
    switch (layer.GetKind()) {
    case kLayer64bpp: t.image64 = &layer.GetTiles64(); break;
    case kLayer32bpp: t.image32 = &layer.GetTiles32(); break;
    case kLayer8bpp: t.image8 = &layer.GetTiles8(); break;
    case kLayer1bpp: t.image1 = &layer.GetTiles1(); break;
    default: break;
    }
    // The mask is asked for only while it is the edit target, and the result is still tested for
    // null, so a set mask pointer by itself tells an engine to filter the mask.
    if (CLayerMask* mask = layer.IsEditingMask() ? layer.GetMask() : nullptr)
        t.mask = &mask->GetImage();
    return t;
}

// The entry's copies by the layer's kind: a 1-bit layer's 8-bit copy (above level 0) is no 1-bit copy.
TCanvasFilterTarget CanvasFilterPreviewTarget(CLayer& layer, TFilterPreviewEntry& entry)
{
    // The pointers are borrowed from the entry's owned copies. A copy that was not made gives null
    // here, and the engine functions then skip it, which leaves that layer's display as it was.
    TCanvasFilterTarget t;
    t.layer = &layer;
    t.pixelsEdited = layer.IsEditingPixels();
    switch (layer.GetKind()) {
    case kLayer64bpp: t.image64 = entry.image64.get(); break;
    case kLayer32bpp: t.image32 = entry.image32.get(); break;
    case kLayer8bpp: t.image8 = entry.image8.get(); break;
    case kLayer1bpp: t.image1 = entry.image1.get(); break;
    default: break;
    }
    if (layer.IsEditingMask())
        t.mask = entry.mask16.get();
    return t;
}

// How an apply fills the area of each layer: by SetupFilterArea (edit offsets), or by TFilterArea::Setup
// with the size of the kind's image and the layer offset, whatever the edit target.
enum class ECanvasFilterArea { kEditOffsets, kLayerOffset };

// The offset and size come from the layer and its pixel image even while the mask is edited. This
// suits engines that write the pixel image without asking for the edit target. A kind without a
// pixel image gets 0 x 0 bounds.
void CanvasFilterLayerOffsetArea(TFilterArea& area, const CDocument& doc, const TCanvasFilterTarget& t,
                                 TProgressFunc progress)
{
    const TSize size = t.PixelSize();
    const int ox = t.layer->GetOffsetX(), oy = t.layer->GetOffsetY();
    // The branch depends only on a selection object being there, and Setup receives its GetMask.
    // SetupFilterArea instead asks for GetLimitMask and branches on that result.
    if (const CSelection* selection = doc.GetCurrentSelection()) {
        area.Setup(size, ox, oy, selection->GetMask(), progress);
        return;
    }
    // Without a selection the fields are filled by hand and the mask stays as Init left it. The
    // bounds start at 0, 0 because they are in the image's own coordinates; the offset is kept
    // apart from them.
    area.offsetX = ox;
    area.offsetY = oy;
    area.callback = progress;
    area.bounds = TRect(0, 0, size.width, size.height);
}

// The multi-layer apply: one undo step, run(area, target) per target layer in list order, then the refresh.
template <class TRun>
void CanvasFilterApply(CCanvasController& canvas, const std::string& caption, TProgressFunc progress,
                       ECanvasFilterArea form, TRun&& run)
{
    CDocument* doc = canvas.GetDocument();
    CToolController* tools = canvas.GetToolController();
    if (!doc || !tools)
        return;
    // The list is taken once and used for the undo step, the engines and the refresh, so that all
    // three cover the same layers in the same order.
    const std::vector<int> list = doc->GetTargetLayerIndices();
    // This has to come before the loop: the engines write into the live images, so a record made
    // later would hold filtered pixels.
    tools->RecordFilterUndo(list, caption);
    for (int index : list) {
        CLayer* layer = doc->GetLayer(index);
        if (!layer)
            continue;
        // Each layer gets an area of its own, since offsets and bounds differ from layer to layer
        // and a value left from the one before would shift or clip the filter.
        TFilterArea area;
        area.Init();
        // The target is built before the area because the layer offset form reads the image size
        // from it.
        TCanvasFilterTarget t = CanvasFilterLayerTarget(*layer);
        if (form == ECanvasFilterArea::kEditOffsets)
            canvas.SetupFilterArea(area, layer, progress);
        else
            CanvasFilterLayerOffsetArea(area, *doc, t, progress);
        run(area, t);
    }
    // The refresh waits until every layer is filtered, so the display is brought up to date once
    // per command and not once per layer.
    tools->RefreshFilteredLayers(list);
}

// The preview: fresh copies of the target layers, run(area, target, scale) on each entry's copies, then a
// repaint. The area is the copy's (CCanvasView::GetSelectionOutlineInfo).
template <class TRun>
void CanvasFilterPreview(CCanvasController& canvas, TRun&& run)
{
    CDocument* doc = canvas.GetDocument();
    CCanvasView* view = canvas.GetView();
    if (!doc || !view)
        return;
    CFilterPreview& preview = view->GetFilterPreview();
    // Capturing anew on every call keeps previews from piling up: moving a slider from 10 to 20
    // filters the unfiltered pixels by 20, not the result of 10 once more.
    preview.Capture(doc->GetTargetLayerIndices(), CCanvasController::kFilterMargin);
    for (int i = 0; i < preview.GetCount(); ++i) {
        // Entry i is not layer i. The entry's own layer index leads back to the layer, whose kind
        // and edit target decide which of the copies is filtered.
        CLayer* layer = doc->GetLayer(preview.GetLayerIndex(i));
        if (!layer)
            continue;
        TFilterArea area;
        area.Init();
        view->GetSelectionOutlineInfo(layer, area);
        TCanvasFilterTarget t = CanvasFilterPreviewTarget(*layer, *preview.EntryAt(i));
        // The scale goes to the callback because the copy may be smaller than the layer. Filters
        // with a length in pixels must shrink it to look as they will when applied; filters that
        // work on single pixel values ignore it.
        run(area, t, preview.GetScale());
    }
    canvas.RefreshView();
}

// ---- The engines by edit target and kind ----

void CanvasFilterBright(const TFilterArea& area, TCanvasFilterTarget& t, int brightness, int contrast)
{
    // While the mask is the edit target nothing happens: this filter changes pixel images only and
    // has no form for the mask.
    if (!t.pixelsEdited)
        return;
    if (t.image64)
        BrightnessContrast64(area, *t.image64, brightness, contrast);
    if (t.image32)
        BrightnessContrast32(area, *t.image32, brightness, contrast);
    // 8-bit layers store inverted grey, black as 255 and white as 0, as the colours in
    // FilterCloudSand show. Brightening must therefore lower the stored value: a brightness of 30
    // is passed on as -30. The contrast keeps its sign.
    if (t.image8)
        BrightnessContrast8(area, *t.image8, -brightness, contrast);
}

void CanvasFilterLevel(const TFilterArea& area, TCanvasFilterTarget& t, const TLevelParams& p)
{
    if (t.pixelsEdited) {
        // The colour engines take one set of parameters per channel; the same set is given three
        // times, so red, green and blue are changed alike.
        if (t.image64)
            Levels64(area, *t.image64, p, p, p);
        if (t.image32)
            Levels32(area, *t.image32, p, p, p);
        if (t.image8)
            Levels8(area, *t.image8, p);
    }
    // This test stands outside the pixel test, so the mask is filtered when pixelsEdited is false.
    // The layer's image then stays as it is.
    if (t.mask)
        Levels16(area, *t.mask, p);
}

void CanvasFilterExtract(const TFilterArea& area, TCanvasFilterTarget& t, const TLevelParams& p)
{
    // Only a 32-bit image is processed; a layer of another kind in the target list passes through
    // with its pixels unchanged.
    if (t.image32)
        LineExtract32(area, p, *t.image32);
}

void CanvasFilterHue(const TFilterArea& area, TCanvasFilterTarget& t, int hue, int saturation, int value)
{
    // Percentages become factors, with 100 giving 1.0 and 150 giving 1.5. The engines take the
    // value factor before the saturation factor, the reverse of this function's own parameters, so
    // take care when editing the call.
    if (t.image64)
        Hls64(area, *t.image64, double(hue), value / 100.0, saturation / 100.0);
    if (t.image32)
        Hls32(area, *t.image32, double(hue), value / 100.0, saturation / 100.0);
}

// The curves of the tone-curve dialog: the full tables for 64 bits, 256 entries of each (entry j = table
// entry 256 j / 256) for 32 and 8 bits.
struct TCanvasToneCurves {
    // The caller's tables, not copied: they must stay alive until the filter has run. The 64-bit
    // engine reads them directly.
    const double* full[4];
    // Built in the constructor for the 32-bit and 8-bit engines, with both the index and the value
    // brought down from 65,536 steps to 256.
    double reduced[4][256];

    TCanvasToneCurves(const double* c0, const double* c1, const double* c2, const double* c3) : full{c0, c1, c2, c3}
    {
        // In a table that changes nothing, j = 100 reads entry 25600 and gives 25600 / 256 =
        // 100.0, and the last index read is 65280. A missing table becomes the identity here,
        // which keeps the constructor from reading through null; IsComplete then tells the caller
        // to stop.
        for (int k = 0; k < 4; ++k)
            for (int j = 0; j < 256; ++j)
                reduced[k][j] = full[k] ? full[k][256 * j] / 256.0 : double(j);
    }
    // Both the apply and the preview test this before doing anything else, because the reduced
    // tables hide a null that the 64-bit engine would be handed unchanged.
    bool IsComplete() const { return full[0] && full[1] && full[2] && full[3]; }
};

// Colour images take curves 1 to 3, one per channel, while curve 0 is read for 8-bit images alone.
// A caller that wants its overall curve to act on a colour layer has to work it into the three
// channel curves first.
void CanvasFilterToneCurve(const TFilterArea& area, TCanvasFilterTarget& t, const TCanvasToneCurves& c)
{
    if (t.image64)
        ToneCurve64(area, *t.image64, c.full[1], c.full[2], c.full[3]);
    if (t.image32)
        ToneCurve32(area, *t.image32, c.reduced[1], c.reduced[2], c.reduced[3]);
    if (t.image8)
        ToneCurve8(area, *t.image8, c.reduced[0]);
}

// The edit target is not asked for, as with the channel operation and the tone curve. Their
// applies use the kLayerOffset form for this reason, so that the area is measured on the pixel
// image that is really written.
void CanvasFilterPoster(const TFilterArea& area, TCanvasFilterTarget& t, int levels)
{
    if (t.image64)
        Posterize64(area, *t.image64, levels);
    if (t.image32)
        Posterize32(area, *t.image32, levels);
    if (t.image8)
        Posterize8(area, *t.image8, levels);
}

// 1-bit images are handled here too, which most of the colour filters leave out. The image or the
// mask is inverted according to the edit target.
void CanvasFilterNegative(const TFilterArea& area, TCanvasFilterTarget& t)
{
    if (t.pixelsEdited) {
        if (t.image64)
            Negative64(area, *t.image64);
        if (t.image32)
            Negative32(area, *t.image32);
        if (t.image8)
            Negative8(area, *t.image8);
        if (t.image1)
            Negative1(area, *t.image1);
    }
    if (t.mask)
        Negative16(area, *t.mask);
}

void CanvasFilterMono(const TFilterArea& area, TCanvasFilterTarget& t, int mode)
{
    // Mode 0 picks the luma form and any other value the mean. CanvasFilterMonoCaption makes the
    // same test, so the undo caption agrees with the engine that ran.
    if (t.image64)
        mode == 0 ? MonoY64(area, *t.image64) : MonoRgb64(area, *t.image64);
    if (t.image32)
        mode == 0 ? MonoY32(area, *t.image32) : MonoRgb32(area, *t.image32);
}

void CanvasFilterChannelOp(const TFilterArea& area, TCanvasFilterTarget& t, int a, int r, int g, int b)
{
    if (t.image64)
        ChannelOp64(area, *t.image64, a, r, g, b);
    if (t.image32)
        ChannelOp32(area, *t.image32, a, r, g, b);
}

// The engine reads from a full copy of the image; nothing changes when the copy cannot be made.
void CanvasFilterChromatic(const TFilterArea& area, TCanvasFilterTarget& t, int shiftX, int shiftY)
{
    if (t.image64) {
        // A shifted channel reads pixels at a distance. Reading from the image being written would
        // pick up pixels already changed, so the source is a separate copy, freed at the end of
        // this block.
        koru::CImageTile64 source;
        if (source.CopyFrom(*t.image64))
            ChromaticAberration64(area, *t.image64, &source, shiftX, shiftY);
    }
    if (t.image32) {
        koru::CImageTile32 source;
        if (source.CopyFrom(*t.image32))
            ChromaticAberration32(area, *t.image32, &source, shiftX, shiftY);
    }
}

void CanvasFilterGradMap(const TFilterArea& area, TCanvasFilterTarget& t, const CGradient* gradient, uint32_t fore,
                         uint32_t back)
{
    if (t.image64)
        GradientMap64(area, *t.image64, gradient, fore, back);
    if (t.image32)
        GradientMap32(area, *t.image32, gradient, fore, back);
}

// A length of the preview: times the scale below 1, truncated.
int CanvasFilterScaled(int v, double scale) { return scale < 1.0 ? int(std::trunc(v * scale)) : v; }

const char* CanvasFilterMonoCaption(int mode) { return mode == 0 ? "Filter (Mono/Y)" : "Filter (Mono/RGB)"; }

}  // namespace

// ---- Filter mode ----

void CCanvasController::ClearFilterPreview()
{
    // The copies go first, so that the repaint shows the layers themselves and not the filtered
    // copies.
    m_view->GetFilterPreview().Deactivate();
    RefreshView();
    m_tools->SetFilterMode(CToolController::kModeNormal);
}

void CCanvasController::RestoreFilterPreview()
{
    // Nothing is undone here. Previews write only to copies, so a fresh copy of the current layer
    // holds its unfiltered pixels. The filter mode is left on, and a later preview can follow
    // directly.
    m_view->GetFilterPreview().CaptureCurrentLayer(kFilterMargin);
    RefreshView();
}

void CCanvasController::SetupFilterArea(TFilterArea& area, const CLayer* layer, TProgressFunc progress) const
{
    // Without a layer the area is left exactly as the caller initialised it, callback included.
    if (!layer)
        return;
    // The edit offsets and sizes follow the edit target, so the same code measures the mask while
    // it is edited and the image otherwise.
    area.offsetX = layer->GetEditOffsetX();
    area.offsetY = layer->GetEditOffsetY();
    area.callback = progress;
    const CDocument* doc = GetDocument();
    const CSelection* selection = doc ? doc->GetCurrentSelection() : nullptr;
    area.mask = selection ? selection->GetLimitMask() : nullptr;
    if (area.mask) {
        // The mask's rectangle is in document coordinates and the bounds are in those of the edit
        // target. With a layer offset of (10, 5), a used rectangle starting at (100, 50) becomes
        // bounds starting at (90, 45).
        area.bounds = area.mask->GetUsedRect().Translated(-area.offsetX, -area.offsetY);
        return;
    }
    area.bounds = TRect(0, 0, layer->GetEditWidth(), layer->GetEditHeight());
}

// ---- Apply ----

void CCanvasController::FilterBrightContrast(int brightness, int contrast, TProgressFunc progress)
{
    CanvasFilterApply(*this, "Filter (Brightness/Contrast)", progress, ECanvasFilterArea::kEditOffsets,
                      [&](const TFilterArea& a, TCanvasFilterTarget& t) { CanvasFilterBright(a, t, brightness, contrast); });
}

void CCanvasController::FilterChannelOp(int alphaSource, int redSource, int greenSource, int blueSource)
{
    CanvasFilterApply(*this, "", nullptr, ECanvasFilterArea::kLayerOffset, [&](const TFilterArea& a, TCanvasFilterTarget& t) {
        CanvasFilterChannelOp(a, t, alphaSource, redSource, greenSource, blueSource);
    });
}

void CCanvasController::FilterChromaticAberration(int shiftX, int shiftY)
{
    if (shiftX == 0 && shiftY == 0)
        return;
    CanvasFilterApply(*this, "Filter (ChromaticAb)", nullptr, ECanvasFilterArea::kEditOffsets,
                      [&](const TFilterArea& a, TCanvasFilterTarget& t) { CanvasFilterChromatic(a, t, shiftX, shiftY); });
}

void CCanvasController::FilterGradMap(const CGradient* gradient, TProgressFunc progress)
{
    CDocument* doc = GetDocument();
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    // The kind is tested before the undo step is recorded, so a layer the gradient map cannot
    // change leaves no empty step in the history.
    if (!layer || (!layer->Is64bpp() && !layer->Is32bpp()))
        return;
    const CPaintContext* paint = m_tools->GetPaintContext();
    // Without a paint context the colours fall back to opaque black in front and opaque white
    // behind.
    const uint32_t fore = paint ? paint->ForeColor() : 0xFF000000u;
    const uint32_t back = paint ? paint->BackColor() : 0xFFFFFFFFu;
    TCanvasFilterTarget t = CanvasFilterLayerTarget(*layer);
    TFilterArea area;
    area.Init();
    CanvasFilterLayerOffsetArea(area, *doc, t, progress);
    // The last moment at which the layer still holds its old pixels: the engine on the next line
    // writes straight into them.
    m_tools->RecordCurrentLayerUndo("Filter (GradMap)");
    CanvasFilterGradMap(area, t, gradient, fore, back);
    m_tools->RefreshCurrentLayer();
}

void CCanvasController::FilterHue(int hue, int saturation, int value, TProgressFunc progress)
{
    CanvasFilterApply(*this, "Filter (HLS2)", progress, ECanvasFilterArea::kEditOffsets,
                      [&](const TFilterArea& a, TCanvasFilterTarget& t) { CanvasFilterHue(a, t, hue, saturation, value); });
}

void CCanvasController::FilterLevel(const TLevelParams* params, TProgressFunc progress)
{
    // Tested before the apply starts, so a missing parameter set leaves neither an undo step nor a
    // refresh behind.
    if (!params)
        return;
    // The callback holds references to the arguments. That works because CanvasFilterApply runs it
    // before returning and does not keep it.
    CanvasFilterApply(*this, "Filter (Level)", progress, ECanvasFilterArea::kEditOffsets,
                      [&](const TFilterArea& a, TCanvasFilterTarget& t) { CanvasFilterLevel(a, t, *params); });
}

void CCanvasController::FilterLineExtract(const TLevelParams* params, TProgressFunc progress)
{
    if (!params)
        return;
    CanvasFilterApply(*this, "Filter (LineExt)", progress, ECanvasFilterArea::kEditOffsets,
                      [&](const TFilterArea& a, TCanvasFilterTarget& t) { CanvasFilterExtract(a, t, *params); });
}

void CCanvasController::FilterMono(int mode, TProgressFunc progress)
{
    CanvasFilterApply(*this, CanvasFilterMonoCaption(mode), progress, ECanvasFilterArea::kEditOffsets,
                      [&](const TFilterArea& a, TCanvasFilterTarget& t) { CanvasFilterMono(a, t, mode); });
}

void CCanvasController::FilterNegaPosi(TProgressFunc progress)
{
    CanvasFilterApply(*this, "Filter (NegaPosi)", progress, ECanvasFilterArea::kEditOffsets,
                      [&](const TFilterArea& a, TCanvasFilterTarget& t) { CanvasFilterNegative(a, t); });
}

void CCanvasController::FilterPoster(int levels, TProgressFunc progress)
{
    CanvasFilterApply(*this, "Filter (Poster)", progress, ECanvasFilterArea::kLayerOffset,
                      [&](const TFilterArea& a, TCanvasFilterTarget& t) { CanvasFilterPoster(a, t, levels); });
}

void CCanvasController::FilterToneCurve(const double* curve0, const double* curve1, const double* curve2,
                                        const double* curve3, TProgressFunc progress)
{
    const TCanvasToneCurves tables(curve0, curve1, curve2, curve3);
    // An incomplete set of curves ends the command before the undo step is recorded.
    if (!tables.IsComplete())
        return;
    CanvasFilterApply(*this, "", progress, ECanvasFilterArea::kLayerOffset,
                      [&](const TFilterArea& a, TCanvasFilterTarget& t) { CanvasFilterToneCurve(a, t, tables); });
}

// ---- Preview ----

void CCanvasController::PreviewBrightContrast(int brightness, int contrast)
{
    CanvasFilterPreview(*this, [&](const TFilterArea& a, TCanvasFilterTarget& t, double) {
        CanvasFilterBright(a, t, brightness, contrast);
    });
}

void CCanvasController::PreviewChannelOp(int alphaSource, int redSource, int greenSource, int blueSource)
{
    CanvasFilterPreview(*this, [&](const TFilterArea& a, TCanvasFilterTarget& t, double) {
        CanvasFilterChannelOp(a, t, alphaSource, redSource, greenSource, blueSource);
    });
}

void CCanvasController::PreviewChromaticAberration(int shiftX, int shiftY)
{
    CanvasFilterPreview(*this, [&](const TFilterArea& a, TCanvasFilterTarget& t, double s) {
        // The shift is in full-size pixels and the copy may be smaller. At a scale of 0.25 a shift
        // of 5 becomes 1 and -5 becomes -1, as truncation goes towards 0, and a shift of 3 becomes
        // 0 and does not show in the preview.
        CanvasFilterChromatic(a, t, CanvasFilterScaled(shiftX, s), CanvasFilterScaled(shiftY, s));
    });
}

void CCanvasController::PreviewGradMap(const CGradient* gradient)
{
    CDocument* doc = GetDocument();
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    if (!layer)
        return;
    CFilterPreview& preview = m_view->GetFilterPreview();
    // Only the current layer is captured, to match FilterGradMap, which is why the shared preview
    // over all target layers is not used.
    preview.CaptureCurrentLayer(kFilterMargin);
    // The captured layer is entry 0, and no entry means no filtering. The kind needs no test of
    // its own here, since a layer without a 64-bit or 32-bit copy yields null pointers that the
    // engine function skips.
    if (TFilterPreviewEntry* entry = preview.EntryAt(0)) {
        const CPaintContext* paint = m_tools->GetPaintContext();
        TFilterArea area;
        area.Init();
        m_view->GetSelectionOutlineInfo(layer, area);
        TCanvasFilterTarget t = CanvasFilterPreviewTarget(*layer, *entry);
        CanvasFilterGradMap(area, t, gradient, paint ? paint->ForeColor() : 0xFF000000u,
                            paint ? paint->BackColor() : 0xFFFFFFFFu);
    }
    RefreshView();
}

void CCanvasController::PreviewHue(int hue, int saturation, int value)
{
    CanvasFilterPreview(*this, [&](const TFilterArea& a, TCanvasFilterTarget& t, double) {
        CanvasFilterHue(a, t, hue, saturation, value);
    });
}

void CCanvasController::PreviewLevel(const TLevelParams* params)
{
    if (!params)
        return;
    CanvasFilterPreview(*this, [&](const TFilterArea& a, TCanvasFilterTarget& t, double) { CanvasFilterLevel(a, t, *params); });
}

void CCanvasController::PreviewLineExtract(const TLevelParams* params)
{
    if (!params)
        return;
    CanvasFilterPreview(*this,
                        [&](const TFilterArea& a, TCanvasFilterTarget& t, double) { CanvasFilterExtract(a, t, *params); });
}

void CCanvasController::PreviewPoster(int levels)
{
    CanvasFilterPreview(*this, [&](const TFilterArea& a, TCanvasFilterTarget& t, double) { CanvasFilterPoster(a, t, levels); });
}

void CCanvasController::PreviewToneCurve(const double* curve0, const double* curve1, const double* curve2,
                                         const double* curve3)
{
    const TCanvasToneCurves tables(curve0, curve1, curve2, curve3);
    if (!tables.IsComplete())
        return;
    CanvasFilterPreview(*this,
                        [&](const TFilterArea& a, TCanvasFilterTarget& t, double) { CanvasFilterToneCurve(a, t, tables); });
}

// ---- Blur, distortion, noise, generator and pattern commands ----

namespace {

void CanvasFilterGauss(const TFilterArea& area, TCanvasFilterTarget& t, double radius)
{
    // A 1-bit image is left alone, having no grey levels to hold a blurred edge. The edited mask
    // is blurred through its own 16-bit form below.
    if (t.pixelsEdited) {
        if (t.image64)
            GaussBlur64(area, *t.image64, radius);
        if (t.image32)
            GaussBlur32(area, *t.image32, radius);
        if (t.image8)
            GaussBlur8(area, *t.image8, radius);
    }
    if (t.mask)
        GaussBlur16(area, *t.mask, radius);
}

void CanvasFilterUnsharp(const TFilterArea& area, TCanvasFilterTarget& t, double radius, int amount)
{
    if (!t.pixelsEdited)
        return;
    if (t.image64)
        UnsharpMask64(area, *t.image64, radius, amount);
    if (t.image32)
        UnsharpMask32(area, *t.image32, radius, amount);
    if (t.image8)
        UnsharpMask8(area, *t.image8, radius, amount);
}

// The engine reads a full copy of the image; nothing changes when the copy cannot be made.
template <class TTiles, class TEngine>
void CanvasFilterMosaicOne(const TFilterArea& area, TTiles& image, int cw, int ch, int mode, TEngine engine)
{
    // Each cell is worked out from the untouched pixels of this copy while the result goes into
    // the image. The template lets one body serve all four tile types, each with its matching
    // engine.
    TTiles source;
    if (source.CopyFrom(image))
        engine(area, source, image, cw, ch, mode);
}

void CanvasFilterMosaic(const TFilterArea& area, TCanvasFilterTarget& t, int cw, int ch, int mode)
{
    if (t.pixelsEdited) {
        if (t.image64)
            CanvasFilterMosaicOne(area, *t.image64, cw, ch, mode, Mosaic64);
        if (t.image32)
            CanvasFilterMosaicOne(area, *t.image32, cw, ch, mode, Mosaic32);
        if (t.image8)
            CanvasFilterMosaicOne(area, *t.image8, cw, ch, mode, Mosaic8);
    }
    if (t.mask)
        CanvasFilterMosaicOne(area, *t.mask, cw, ch, mode, Mosaic16);
}

void CanvasFilterSwirl(const TFilterArea& area, TCanvasFilterTarget& t, double angle)
{
    if (t.image32)
        Swirl32(area, *t.image32, angle);
    if (t.image8)
        Swirl8(area, *t.image8, angle);
}

void CanvasFilterNoise(const TFilterArea& area, TCanvasFilterTarget& t, double amount, int kind)
{
    if (t.pixelsEdited) {
        // Only the 32-bit engine takes the noise kind: the other images hold a single channel,
        // where coloured and monochrome noise would be the same.
        if (t.image32)
            Noise32(area, *t.image32, amount, kind);
        if (t.image8)
            Noise8(area, *t.image8, amount);
        if (t.image1)
            Noise1(area, *t.image1, amount);
    }
    if (t.mask)
        Noise16(area, *t.mask, amount);
}

// A length of the preview: times the scale below 1, unrounded.
double CanvasFilterScaledLength(double v, double scale) { return scale < 1.0 ? v * scale : v; }

// A mosaic cell of the preview: times the scale below 1, truncated, at least 1.
int CanvasFilterScaledCell(int v, double scale) { return std::max(1, CanvasFilterScaled(v, scale)); }

// The stamping parameters of a traditional pattern at the angle (radians).
TTextureFillParams CanvasFilterWagaraParams(const CLayer& layer, double angle)
{
    TTextureFillParams params;
    params.angle = angle;
    // An unturned pattern falls on whole pixels and is copied as it is. Once turned, the sample
    // points lie between pixels and need interpolation.
    params.bilinear = angle != 0.0;
    params.protectAlpha = layer.IsProtectAlpha();
    return params;
}

const char* CanvasFilterCloudSandCaption(int kind) { return kind == 0 || kind == 2 ? "Filter (Cloud)" : "Filter (Sand)"; }

}  // namespace

void CCanvasController::FilterGauss(double radius, TProgressFunc progress)
{
    CanvasFilterApply(*this, "Filter (Gauss)", progress, ECanvasFilterArea::kEditOffsets,
                      [&](const TFilterArea& a, TCanvasFilterTarget& t) { CanvasFilterGauss(a, t, radius); });
}

void CCanvasController::FilterMosaic(int cellWidth, int cellHeight, int mode)
{
    CanvasFilterApply(*this, "Filter (Mosaic)", nullptr, ECanvasFilterArea::kEditOffsets,
                      [&](const TFilterArea& a, TCanvasFilterTarget& t) {
                          CanvasFilterMosaic(a, t, cellWidth, cellHeight, mode);
                      });
}

void CCanvasController::FilterNoise(double amount, int noiseKind)
{
    CanvasFilterApply(*this, "Filter (Noise)", nullptr, ECanvasFilterArea::kEditOffsets,
                      [&](const TFilterArea& a, TCanvasFilterTarget& t) { CanvasFilterNoise(a, t, amount, noiseKind); });
}

void CCanvasController::FilterSwirl(double angle)
{
    CanvasFilterApply(*this, "Filter (Swirl)", nullptr, ECanvasFilterArea::kEditOffsets,
                      [&](const TFilterArea& a, TCanvasFilterTarget& t) { CanvasFilterSwirl(a, t, angle); });
}

void CCanvasController::FilterUnsharpMask(double radius, int amount, TProgressFunc progress)
{
    CanvasFilterApply(*this, "Filter (UnsharpMask)", progress, ECanvasFilterArea::kEditOffsets,
                      [&](const TFilterArea& a, TCanvasFilterTarget& t) { CanvasFilterUnsharp(a, t, radius, amount); });
}

void CCanvasController::FilterCloudSand(int kind, TProgressFunc progress)
{
    CDocument* doc = GetDocument();
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    // All refusals come before the wait cursor and the undo step. From BeginWaitCursor on there is
    // no early return, so the cursor is restored on every path; keep it that way when adding
    // checks.
    if (!layer || kind < 0 || kind > 3 || (!layer->Is32bpp() && !layer->IsLayer8Bit()))
        return;
    BeginWaitCursor();
    // The kind packs two choices: below 2 selects the noise form, even or odd selects cloud or
    // sand. Kind 2, for example, gives perlin false and cloud true, the cloud look made from value
    // noise.
    const bool perlin = kind < 2;
    const bool cloud = kind == 0 || kind == 2;
    // A seed from the clock gives another pattern each time the command is run with the same
    // settings.
    const uint64_t seed = uint64_t(GetElapsedMs());
    const CPaintContext* paint = m_tools->GetPaintContext();
    const CSelection* selection = doc->GetCurrentSelection();
    TFilterArea area;
    area.Init();
    // The area is filled by hand with the layer's offset and the pixel image's size, because the
    // engines below write the pixel image and not the edit target that SetupFilterArea measures.
    area.offsetX = layer->GetOffsetX();
    area.offsetY = layer->GetOffsetY();
    area.callback = progress;
    area.mask = selection ? selection->GetLimitMask() : nullptr;
    TCanvasFilterTarget t = CanvasFilterLayerTarget(*layer);
    const TSize size = t.PixelSize();
    area.bounds = area.mask ? area.mask->GetUsedRect().Translated(-area.offsetX, -area.offsetY)
                            : TRect(0, 0, size.width, size.height);
    TPerlinCloudParams perlinParams;
    TValueCloudParams valueParams;
    // Both parameter sets are prepared although one is used, which leaves the choice between the
    // two noise forms to the calls below.
    cloud ? perlinParams.SetCloud() : perlinParams.SetSand();
    cloud ? valueParams.SetCloud() : valueParams.SetSand();
    perlinParams.seed = valueParams.seed = seed;
    // Recorded once all inputs are ready and before the first pixel is written.
    m_tools->RecordCurrentLayerUndo(CanvasFilterCloudSandCaption(kind));
    if (t.image32) {
        perlinParams.protectAlpha = valueParams.protectAlpha = layer->IsProtectAlpha();
        const uint32_t fore = paint ? paint->ForeColor() : 0xFF000000u;
        const uint32_t back = paint ? paint->BackColor() : 0xFFFFFFFFu;
        perlin ? PerlinCloud32(area, *t.image32, fore, back, perlinParams)
               : ValueCloud32(area, *t.image32, fore, back, valueParams);
    } else if (t.image8) {
        // An 8-bit layer stores inverted grey, so the default black foreground is 255 and the
        // default white background 0, the opposite of the usual grey scale.
        const uint8_t fore = uint8_t(paint ? paint->ForeInvertedGrey() : 255);
        const uint8_t back = uint8_t(paint ? paint->BackInvertedGrey() : 0);
        perlin ? PerlinCloud8(area, *t.image8, fore, back, perlinParams)
               : ValueCloud8(area, *t.image8, fore, back, valueParams);
    }
    m_tools->RefreshCurrentLayer();
    RefreshView();
    EndWaitCursor();
}

void CCanvasController::FilterWagara(const koru::CImageTile32* pattern, double angle)
{
    CDocument* doc = GetDocument();
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    if (!layer || !pattern)
        return;
    TTextureFillParams params = CanvasFilterWagaraParams(*layer, angle);
    // No undo or refresh call surrounds this one, unlike the other commands here; the whole
    // operation is handed to the tool controller. The null arguments are the optional inputs this
    // command does not use.
    m_tools->FillTexture(pattern, nullptr, nullptr, params);
}

void CCanvasController::PreviewGauss(double radius)
{
    CanvasFilterPreview(*this, [&](const TFilterArea& a, TCanvasFilterTarget& t, double s) {
        // The radius keeps its fraction, unlike a pixel shift: 5 at a scale of 0.25 becomes 1.25,
        // so small radii still show some blur.
        CanvasFilterGauss(a, t, CanvasFilterScaledLength(radius, s));
    });
}

void CCanvasController::PreviewMosaic(int cellWidth, int cellHeight, int mode)
{
    CanvasFilterPreview(*this, [&](const TFilterArea& a, TCanvasFilterTarget& t, double s) {
        // At a scale of 0.25 a cell of 10 becomes 2, while a cell of 3 would truncate to 0 and is
        // raised to 1. Width and height are reduced separately, so a very flat cell may change its
        // proportions in the preview.
        CanvasFilterMosaic(a, t, CanvasFilterScaledCell(cellWidth, s), CanvasFilterScaledCell(cellHeight, s), mode);
    });
}

void CCanvasController::PreviewNoise(double amount, int noiseKind)
{
    // The amount is a proportion and not a length, so it is passed on without the scale.
    CanvasFilterPreview(*this,
                        [&](const TFilterArea& a, TCanvasFilterTarget& t, double) { CanvasFilterNoise(a, t, amount, noiseKind); });
}

void CCanvasController::PreviewUnsharpMask(double radius, int amount)
{
    CanvasFilterPreview(*this, [&](const TFilterArea& a, TCanvasFilterTarget& t, double s) {
        CanvasFilterUnsharp(a, t, CanvasFilterScaledLength(radius, s), amount);
    });
}

void CCanvasController::PreviewWagara(const koru::CImageTile32* pattern, double angle)
{
    CDocument* doc = GetDocument();
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    if (!layer || !pattern)
        return;
    CFilterPreview& preview = m_view->GetFilterPreview();
    preview.CaptureCurrentLayer(kFilterMargin);
    // A missing entry does not return early: the stamping is skipped, but the repaint at the end
    // still runs.
    TFilterPreviewEntry* entry = preview.EntryAt(0);
    TRect rect;
    preview.GetLevelRect(rect, layer, CFilterPreview::kOffsetEdit);
    // The scale picks the pattern's level below: 1 gives level 0, and 0.25 gives -log2(0.25) = 2.
    // Rounding absorbs small errors of the logarithm, and a scale above 1 would give a negative
    // level, which is raised to 0.
    const double scale = preview.GetScale();
    if (entry && entry->HasCopy()) {
        // The level of the scale 0.5^i; the pattern's pyramid holds the pattern at that level.
        const int level = std::max(0, int(std::lround(-std::log2(scale))));
        // Lives until the end of this block, as levelPattern may point into it while the stamping
        // runs.
        CMipmap32 pyramid;
        // The pyramid reads its level 0 and never writes it.
        pyramid.SetSource(const_cast<koru::CImageTile32*>(pattern));
        const koru::CImageTile32* levelPattern = pattern;
        if (level > 0 && level <= CMipmap32::kLevelCount && pyramid.ResizeForPattern()) {
            // Each level is reduced from the one before it, so the order matters: for level 2, the
            // pattern is reduced to level 1 and level 1 then to level 2. Only the levels up to the
            // wanted one are computed.
            for (int k = 1; k <= level; ++k)
                CMipmap32::ReduceFrom(*pyramid.GetLevel(k), k == 1 ? *pattern : *pyramid.GetLevel(k - 1));
            levelPattern = pyramid.GetLevel(level);
        } else if (level > 0) {
            // The wanted level is out of range or the pyramid could not be made. Nothing is
            // stamped then, since the full-size pattern on a reduced copy would appear too large.
            levelPattern = nullptr;
        }
        TTextureFillParams params = CanvasFilterWagaraParams(*layer, angle);
        // The offsets come from the preview and not from the layer, as the selection image used
        // below is at the preview's level.
        preview.GetOffsets(params.maskOffsetX, params.maskOffsetY);
        const CSelection* selection = doc->GetCurrentSelection();
        // A selection object that holds nothing counts as no selection, and a null mask is passed.
        const koru::CImageTile8* mask =
            selection && selection->IsNotEmpty() ? preview.GetSelectionLevelImage() : nullptr;
        // Gives the tone pointer something to point at when the document has no view options.
        // Being static, it is built at the first call and outlives the stamping.
        static const CTonePattern noTone;
        const CViewOptions* options = doc->GetViewOptions();
        const CScreentone* tone = options ? &options->GetScreentones() : &noTone;
        // A 1-bit layer's copy above level 0 is an 8-bit image: that layer keeps its display.
        koru::CImageTile32* t32 = layer->Is32bpp() ? entry->image32.get() : nullptr;
        koru::CImageTile8* t8 = layer->IsLayer8Bit() ? entry->image8.get() : nullptr;
        koru::CImageTile1* t1 = layer->Is1bpp() ? entry->image1.get() : nullptr;
        // At most one of the three images is set, by the layer's kind. With none, or with no
        // usable pattern, the stamping is left out and the copy stays unfiltered.
        if (levelPattern && (t32 || t8 || t1))
            StampTexture32(t32, t8, t1, rect, mask, levelPattern, &params, tone);
    }
    RefreshView();
}

// ---- Enable tests ----

namespace {

// What the enable tests ask of the document, gathered in one place so that they judge by the same
// values.
struct TCanvasFilterMenu {
    int depth = 0;
    bool maskEdited = false;
    int targets = 0;
};

TCanvasFilterMenu CanvasFilterMenu(const CDocument* doc)
{
    TCanvasFilterMenu s;
    // Without a document the depth stays 0. Every test below requires a depth of at least 1, so
    // all the commands are disabled.
    if (!doc)
        return s;
    s.depth = doc->GetTargetMaxDepth();
    const CLayer* current = doc->GetCurrentLayer();
    s.maskEdited = current && current->IsEditingMask();
    s.targets = int(doc->GetTargetLayerIndices().size());
    return s;
}

}  // namespace

bool CCanvasController::CanFilterDepth8() const { return CanvasFilterMenu(GetDocument()).depth >= 8; }

bool CCanvasController::CanFilterAnyDepth() const { return CanvasFilterMenu(GetDocument()).depth >= 1; }

bool CCanvasController::CanFilterPixels8() const
{
    const TCanvasFilterMenu s = CanvasFilterMenu(GetDocument());
    return !s.maskEdited && s.depth >= 8;
}

bool CCanvasController::CanFilterPixels32() const
{
    const TCanvasFilterMenu s = CanvasFilterMenu(GetDocument());
    // An equality and not a minimum: a depth of 64 is refused just as 8 is. Changing it to "at
    // least" would enable the command for 64-bit layers as well.
    return !s.maskEdited && s.depth == 32;
}

bool CCanvasController::CanFilterPixelsAnyDepth() const
{
    const TCanvasFilterMenu s = CanvasFilterMenu(GetDocument());
    return !s.maskEdited && s.depth >= 1;
}

bool CCanvasController::CanFilterChannelOp() const
{
    const CDocument* doc = GetDocument();
    const CSelection* selection = doc ? doc->GetCurrentSelection() : nullptr;
    const TCanvasFilterMenu s = CanvasFilterMenu(doc);
    // A selection object that holds nothing does not count as a selection and leaves the command
    // enabled.
    return !s.maskEdited && !(selection && selection->IsNotEmpty()) && s.depth == 32;
}

bool CCanvasController::CanFilterGradMap() const
{
    const TCanvasFilterMenu s = CanvasFilterMenu(GetDocument());
    // The command changes the current layer alone, so it is not offered while several layers are
    // targets.
    return s.targets <= 1 && !s.maskEdited && s.depth == 32;
}

bool CCanvasController::CanFilterCloudSand(int kind) const
{
    const TCanvasFilterMenu s = CanvasFilterMenu(GetDocument());
    return s.targets <= 1 && !s.maskEdited && s.depth >= 8 && kind < 4;
}

// ---- Level histograms ----

void CCanvasController::ComputeLevelHistograms(THistogramSet& set) const
{
    // Clearing comes before the early return, so a missing layer or an unhandled kind shows empty
    // tables and not the counts of the layer asked about before.
    set.Clear();
    CDocument* doc = GetDocument();
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    if (!layer)
        return;
    // The all table is the sum of the three channel tables: one pass over the pixels.
    const auto sumChannels = [&] {
        // Each pixel is counted three times in the all table. A pixel of red 10, green 20 and blue
        // 20 adds 1 to all[10] and 2 to all[20], so the table's total is three times the number of
        // pixels.
        for (size_t i = 0; i < 256; ++i)
            set.all[i] = set.red[i] + set.green[i] + set.blue[i];
    };
    // Shared by the folder's composite and a 32-bit layer's own image. The channel tables must be
    // filled before they are summed.
    const auto colour = [&](const auto& image) {
        AccumulateHistogramRgbTile32(image, set.red, set.green, set.blue);
        sumChannels();
    };
    switch (layer->GetKind()) {
    case kLayerFolder: {
        // The folder alone: its contents with its blend mode and opacity.
        koru::CImageTile32 composite;
        // The composite has the document's size, and the folder is drawn only if that image could
        // be made. If either step fails the tables stay 0.
        if (composite.Resize(doc->GetWidth(), doc->GetHeight()) &&
            CompositeSingleLayer(TCompositorFront(doc), composite, *layer))
            colour(composite);
        break;
    }
    case kLayer64bpp:
        AccumulateHistogramRgbTile64(layer->GetTiles64(), set.red, set.green, set.blue);
        sumChannels();
        break;
    case kLayer32bpp: colour(layer->GetTiles32()); break;
    // One value per pixel, counted once, so here the total of the all table equals the number of
    // pixels and the channel tables stay 0. The values are the stored ones, in which black is 255.
    case kLayer8bpp: AccumulateHistogramTile8(layer->GetTiles8(), set.all); break;
    default: break;
    }
}
