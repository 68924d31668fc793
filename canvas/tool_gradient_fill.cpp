// The gradient tool's two commands: the two-colour fill and the custom gradient fill of the current layer
// or its mask, each one undo step over the selection's used tiles or the whole edit target.

#include <algorithm>
#include <cstdint>
#include <string>
#include <type_traits>

#include "brush/base/paint_context.h"
#include "canvas/base/app_services.h"
#include "canvas/base/canvas_view.h"
#include "canvas/base/view_options.h"
#include "canvas/tool_controller.h"
#include "core/blend/blend_context.h"
#include "core/blend/blend_kernels.h"
#include "core/blend/blend_mode.h"
#include "core/image/pixel_helpers.h"
#include "core/tile/tiled_blit.h"
#include "core/util/parallel_for.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/layer_mask.h"
#include "document/undo/undo_manager.h"
#include "render/base/halftone_patterns.h"
#include "tools/base/gradient_set.h"
#include "tools/base/selection.h"
#include "tools/gradient_render.h"
#include "tools/gradient_shape.h"

namespace {

const char* const kGradFillCaption = "Gradation";
const char* const kGradFillCustomCaption = "Gradation2";

// What both commands settle before the target's own steps.
struct TGradFillJob {
    // Borrowed pointers, set together by PrepareGradFillJob and used only while the command runs.
    CDocument* doc = nullptr;
    CLayer* layer = nullptr;
    int index = -1;
    const koru::CImageTile8* selection = nullptr;  // canvas pixels; null: no limit
    TRect area;                                    // edit-target pixels
    // The edit target's offset on the canvas. Canvas position minus offset gives a target pixel,
    // and the renderers get the offset to match target pixels with the selection.
    int ox = 0, oy = 0;
    TGradientShape shape;
};

// The area, offset and drag of the fill; false when there is nothing to fill.
bool PrepareGradFillJob(CDocument* doc, double x0, double y0, double x1, double y1, TGradFillJob& job)
{
    // A drag of no length gives the gradient no direction, so it fills nothing.
    if (x0 == x1 && y0 == y1)
        return false;
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    if (!layer || layer->IsHiddenOrLocked() || !layer->HasPaintableTarget())
        return false;
    job.doc = doc;
    job.layer = layer;
    job.index = doc->GetCurrentLayerIndex();
    job.ox = layer->GetEditOffsetX();
    job.oy = layer->GetEditOffsetY();
    const CSelection* selection = doc->GetCurrentSelection();
    if (selection && selection->IsNotEmpty()) {
        job.selection = &selection->GetMask();
        job.area = job.selection->GetUsedRect();
        // The selection is in canvas pixels and the area in target pixels. A used rectangle from x
        // 100, 50 wide, on a layer offset by 30 starts at 70; on a target 100 wide the clipping
        // below then leaves 70 to 99.
        job.area.Offset(-job.ox, -job.oy);
    } else {
        job.area = TRect(0, 0, layer->GetEditWidth(), layer->GetEditHeight());
    }
    job.area = TRect::Intersected(job.area, TRect(0, 0, layer->GetEditWidth(), layer->GetEditHeight()));
    // A selection lying wholly off the target ends here, before any undo step or backup work.
    if (job.area.w <= 0 || job.area.h <= 0)
        return false;
    // The linear type and the pad spread only fill the slots: each command overwrites both, and
    // sets aa, before it renders. The alpha protection set below stays as it is.
    job.shape.Set(x0 - job.ox, y0 - job.oy, x1 - job.ox, y1 - job.oy, kGradientLinear, kGradientPad);
    job.shape.protectAlpha = layer->IsProtectAlpha();
    return true;
}

// The tone pattern the 1-bit fills dot with.
const CTonePattern& GradFillTone(const CDocument& doc)
{
    // Static, so the returned reference stays valid after the call when the document has no view
    // options.
    static const CTonePattern fallback;
    const CViewOptions* options = doc.GetViewOptions();
    return options ? options->GetScreentones() : fallback;
}

// The darkness of a colour, as the grey targets take it.
uint8_t GradFillInk(uint32_t colour)
{
    // Grey targets count ink, not light: a luma of 0 gives 255 and a luma of 200 gives 55.
    return uint8_t(255 - koru::GetLuma32(&colour));
}

void GradFillCompact(koru::CImageTile32& image)
{
    image.Optimize();
}
void GradFillCompact(koru::CImageTile64& image)
{
    image.CompactAllTiles();
}
// Catches the formats without an overload of their own. The plain functions above win for 32 and
// 64 bit images, so the shared fill can call this for any target.
template <class TTiled>
void GradFillCompact(TTiled&)
{
}

// The undo step of each target format: its present pixels over the area.
void GradFillPush(CUndoManager& undo, const koru::CImageTile64& t, const TRect& r, int index, const std::string& c)
{
    undo.PushRect64bpp(t, r, index, c);
}
void GradFillPush(CUndoManager& undo, const koru::CImageTile32& t, const TRect& r, int index, const std::string& c)
{
    undo.PushRect32bpp(t, r, index, c);
}
void GradFillPush(CUndoManager& undo, const koru::CImageTile8& t, const TRect& r, int index, const std::string& c)
{
    undo.PushRect8bpp(t, r, index, c);
}
void GradFillPush(CUndoManager& undo, const koru::CImageTile1& t, const TRect& r, int index, const std::string& c)
{
    undo.PushRect1bpp(t, r, index, c);
}
// The 16 bit format is the one masks use, so its step goes to the mask record and not to a layer
// one.
void GradFillPush(CUndoManager& undo, const koru::CImageTile16& t, const TRect& r, int index, const std::string& c)
{
    undo.PushRectMask(t, r, index, c);
}

// The two-colour renderer of each format, serial or tile-parallel.
template <class TTiled, class TColour>
bool GradFillTwo(bool parallel, TTiled& t, const TGradFillJob& job, TColour c1, TColour c2, int mode,
                 TProgressFunc progress)
{
    // The format is chosen at compile time, so each branch sees only the colour type it can take.
    // Whatever isn't 64, 32 or 16 bit goes to the 8 bit renderer; the 1 bit fill needs a tone
    // pattern and is called directly by GradientFill.
    const auto* sel = job.selection;
    if constexpr (std::is_same_v<TTiled, koru::CImageTile64>)
        return parallel ? GradientFillParallel64(t, sel, job.area, job.ox, job.oy, job.shape, c1, c2, mode, progress)
                        : GradientFill64(t, sel, job.area, job.ox, job.oy, job.shape, c1, c2, mode, progress);
    else if constexpr (std::is_same_v<TTiled, koru::CImageTile32>)
        return parallel ? GradientFillParallel32(t, sel, job.area, job.ox, job.oy, job.shape, c1, c2, mode, progress)
                        : GradientFill32(t, sel, job.area, job.ox, job.oy, job.shape, c1, c2, mode, progress);
    else if constexpr (std::is_same_v<TTiled, koru::CImageTile16>)
        return parallel ? GradientFillParallel16(t, sel, job.area, job.ox, job.oy, job.shape, c1, c2, mode, progress)
                        : GradientFill16(t, sel, job.area, job.ox, job.oy, job.shape, c1, c2, mode, progress);
    else
        return parallel ? GradientFillParallel8(t, sel, job.area, job.ox, job.oy, job.shape, c1, c2, mode, progress)
                        : GradientFill8(t, sel, job.area, job.ox, job.oy, job.shape, c1, c2, mode, progress);
}

// The table renderer of each colour format.
bool GradFillLut(koru::CImageTile64& t, const TGradFillJob& job, const CGradientLut& table, TProgressFunc progress)
{
    return GradientFillLut64(t, job.selection, job.area, job.ox, job.oy, job.shape, table, progress);
}
bool GradFillLut(koru::CImageTile32& t, const TGradFillJob& job, const CGradientLut& table, TProgressFunc progress)
{
    return GradientFillLut32(t, job.selection, job.area, job.ox, job.oy, job.shape, table, progress);
}

// The fill drawn into the backup of the target: the backup's area first made the target's, then drawn,
// the target's present pixels recorded, and the area handed to the target. A render that fails or is
// stopped puts the backup's area back and records nothing.
template <class TTiled, class FRender, class FPush>
bool GradFillThroughBackup(TTiled& target, TTiled& backup, const TRect& area, bool compact, const FRender& render,
                           const FPush& push)
{
    // The gradient is blended over what is already there, so the backup must hold the target's
    // present pixels before the render starts.
    backup.CopyTilesInRect(target, area);
    if (!render(backup)) {
        // The target hasn't been touched yet, so it is still a full source for undoing a half
        // drawn area.
        backup.CopyTilesInRect(target, area);
        return false;
    }
    if (compact)
        GradFillCompact(backup);
    // Must come before the copy below. The backup already holds the new fill, so the target is the
    // last place with the old pixels.
    push(target);
    target.CopyTilesInRect(backup, area);
    return true;
}

template <class TTiled>
bool GradFillBackupFits(const TTiled& backup, const TTiled& target)
{
    // The same area is copied both ways between the two images, which needs them to share one
    // size.
    return backup.Width() == target.Width() && backup.Height() == target.Height();
}

// The backup of the edit target, taken again when it belongs to another layer or size.
void GradFillSyncBackup(CDocument& doc, CLayer& layer)
{
    if (layer.IsEditingMask()) {
        if (!GradFillBackupFits(doc.GetMaskBackup(), layer.GetMask()->GetImage()))
            doc.BackupCurrentMask();
        return;
    }
    // The id is tested as well as the size, because two layers of one document can have equal
    // sizes and the backup would still be the wrong one's.
    bool fits = doc.GetBackupLayerId() == layer.GetId();
    switch (layer.GetKind()) {
    case kLayer64bpp: fits = fits && GradFillBackupFits(doc.GetBackup64(), layer.GetTiles64()); break;
    case kLayer32bpp: fits = fits && GradFillBackupFits(doc.GetBackup32(), layer.GetTiles32()); break;
    case kLayer8bpp: fits = fits && GradFillBackupFits(doc.GetBackup8(), layer.GetTiles8()); break;
    case kLayer1bpp: fits = fits && GradFillBackupFits(doc.GetBackup1(), layer.GetTiles1()); break;
    // Kinds without a backup here are left alone; the commands draw nothing on them either.
    default: return;
    }
    if (!fits)
        doc.BackupCurrentLayer();
}

// The custom colours halftoned onto a 1-bit layer over the area: each bit as opaque black or white, the
// colour composited over it, the bit the tone dot of the result's darkness.
void GradFillHalftone(koru::CImageTile1& bits, const koru::CImageTile32& colours, const TRect& area,
                      const CTonePattern& tone)
{
    for (int y = area.y; y < area.y + area.h; ++y) {
        const uint32_t* row = colours.GetRowToBuffer(area.x, y, area.w);
        if (!row)
            return;
        for (int i = 0; i < area.w; ++i) {
            const int x = area.x + i;
            uint8_t bit = 0;
            bits.GetPixel(&bit, x, y);
            // A set bit is read as black and a clear one as white, both opaque, so the blended
            // result is a plain colour whose darkness can be measured. Where the gradient is
            // transparent the base stays pure black or white.
            uint32_t base = bit ? 0xFF000000u : 0xFFFFFFFFu;
            BlendPixelOver32(&base, &row[area.x + i], 255);
            bits.SetPixel(x, y, tone.ToneDotAt(x, y, GradFillInk(base)) ? 1 : 0);
        }
    }
}

}  // namespace

// Checks everything first, then marks the controller busy, syncs the backup, and renders into it
// through one path shared by all formats. Only the colour type and the renderer differ from target
// to target.
void CToolController::GradientFill(double x0, double y0, double x1, double y1, TProgressFunc progress)
{
    FinishLiquify();
    TGradFillJob job;
    if (!m_undo || !m_paintContext || !PrepareGradFillJob(GetDocument(), x0, y0, x1, y1, job))
        return;
    const CPaintContext& pc = *m_paintContext;
    const int mode = pc.gradientColors;
    // Modes 0 to 2 are drawn here. A mode of 3 returns before the busy flag and the cursor are
    // set, so nothing has to be put back.
    if (mode < 0 || mode > 2)
        return;  // "Custom" is the other command's
    job.shape.type = pc.gradientShape;
    job.shape.spread = pc.gradientSpread;
    job.shape.aa = true;
    // The progress callback runs during the render, so a second fill started meanwhile has to be
    // turned away here.
    if (m_busy)
        return;
    // From here on the method has no early return: a fill that fails only leaves done false and
    // still reaches the lines that clear the flag and the cursor.
    m_busy = true;
    BeginBusyCursor();

    CDocument& doc = *job.doc;
    CLayer* layer = job.layer;
    const uint32_t fore = pc.ForeColor(), back = pc.BackColor();
    const uint8_t inkFore = GradFillInk(fore), inkBack = GradFillInk(back);
    const bool parallel = IsMultiThreadEnabled();
    const bool protect = job.shape.protectAlpha;
    const std::string caption = kGradFillCaption;
    // Has to come before the backups are handed to the fill below, which copies between backup and
    // target by the same coordinates.
    GradFillSyncBackup(doc, *layer);
    bool done = false;
    // Into the backup of the target, one undo step, the area handed back.
    const auto fill = [&](auto& tiles, auto& backup, bool compact, const auto& render) {
        return GradFillThroughBackup(tiles, backup, job.area, compact, render,
                                     [&](const auto& t) { GradFillPush(*m_undo, t, job.area, job.index, caption); });
    };
    const auto two = [&](auto c1, auto c2) {
        // The colours are captured by value because they are parameters of the outer lambda and
        // are gone once it returns. The rest are locals of the method and outlive the render.
        return [&, c1, c2](auto& t) { return GradFillTwo(parallel, t, job, c1, c2, mode, progress); };
    };
    if (layer->IsEditingMask()) {
        // A mask holds grey in 16 bits, so the 8 bit ink of each colour is widened before the
        // render.
        const uint16_t g1 = koru::Expand8To16(inkFore), g2 = koru::Expand8To16(inkBack);
        done = fill(layer->GetMask()->GetImage(), doc.GetMaskBackup(), false, two(g1, g2));
        // After a failed or stopped render the target is unchanged, so there is nothing to redraw.
        if (done && m_view)
            m_view->UpdateLayerMaskRect(layer, job.area);
    } else {
        switch (layer->GetKind()) {
        case kLayer64bpp:
            // Colour layers are compacted only under alpha protection, while the mask and the grey
            // and 1 bit layers pass false.
            done = fill(layer->GetTiles64(), doc.GetBackup64(), protect,
                        two(koru::Pixel32To64(&fore), koru::Pixel32To64(&back)));
            break;
        case kLayer32bpp: done = fill(layer->GetTiles32(), doc.GetBackup32(), protect, two(fore, back)); break;
        case kLayer8bpp: done = fill(layer->GetTiles8(), doc.GetBackup8(), false, two(inkFore, inkBack)); break;
        case kLayer1bpp: {
            const CTonePattern& tone = GradFillTone(doc);
            done = fill(layer->GetTiles1(), doc.GetBackup1(), false, [&](koru::CImageTile1& t) {
                return GradientFill1(t, job.selection, job.area, job.ox, job.oy, job.shape, inkFore, inkBack, mode,
                                     tone, progress);
            });
            break;
        }
        default: break;  // other kinds take no gradient
        }
        if (done && m_view)
            m_view->UpdateLayerRect(layer, job.area);
    }
    EndBusyCursor();
    m_busy = false;
}

// Takes its colours from gradient tables. Colour layers are drawn through the backup as in
// GradientFill; the mask, 8 bit and 1 bit targets can't hold the colours, so these are rendered
// into a temporary image first and then brought onto the target.
void CToolController::GradientFillCustom(double x0, double y0, double x1, double y1, TProgressFunc progress)
{
    FinishLiquify();
    TGradFillJob job;
    if (!m_undo || !m_paintContext || !PrepareGradFillJob(GetDocument(), x0, y0, x1, y1, job) || m_busy)
        return;
    CPaintContext& pc = *m_paintContext;
    // The tables as the tool bar preview builds them, when it never has.
    if (pc.GradientLut().IsEmpty() || pc.GradientLut64().IsEmpty()) {
        const CGradient* gradient = m_gradientSet ? m_gradientSet->CurrentGradient() : nullptr;
        // Either table being empty rebuilds them from the current gradient. With no gradient, or a
        // failed rebuild, the command leaves before it is marked busy.
        if (!gradient || !pc.RebuildGradientTables(*gradient))
            return;
    }
    job.shape.type = pc.gradientCustomType;
    job.shape.spread = pc.gradientCustomSpread;
    job.shape.aa = pc.gradientCustomAA;
    m_busy = true;
    BeginBusyCursor();

    CDocument& doc = *job.doc;
    CLayer* layer = job.layer;
    const bool protect = job.shape.protectAlpha;
    const TRect& area = job.area;
    const std::string caption = kGradFillCustomCaption;
    const CGradientLut& lut = pc.GradientLut();
    const CGradientLut& lut64 = pc.GradientLut64();
    GradFillSyncBackup(doc, *layer);
    const auto custom = [&](auto& tiles, auto& backup, const CGradientLut& table) {
        return GradFillThroughBackup(
            tiles, backup, area, protect, [&](auto& t) { return GradFillLut(t, job, table, progress); },
            [&](const auto& t) { GradFillPush(*m_undo, t, area, job.index, caption); });
    };
    // The colours into a transparent image of the target's size, for the targets that blend them on.
    const auto render = [&](auto& colours, const auto& target, const CGradientLut& table) {
        // The temporary image has the target's full size, not the area's, so one set of
        // coordinates serves both. A failed resize or a stopped render returns false with the
        // target untouched.
        return colours.Resize(target.Width(), target.Height()) && GradFillLut(colours, job, table, progress);
    };
    bool done = false;
    if (layer->IsEditingMask()) {
        koru::CImageTile16& mask = layer->GetMask()->GetImage();
        koru::CImageTile64 colours;
        if (render(colours, mask, lut64)) {
            // Order matters: the old mask is recorded before the blend writes over it, and the
            // backup is refreshed only afterwards, so that it ends up matching the new mask.
            m_undo->PushRectMask(mask, area, job.index, caption);
            TBlendContext16 ctx;
            ctx.Init(kOpNormal);
            // No selection is passed because the render was already limited by it: outside the
            // selection the temporary image stays transparent and the blend changes nothing.
            koru::BltRectTile64ToTile16(&ctx, mask, area.x, area.y, colours, area.x, area.y, area.w, area.h, nullptr);
            doc.GetMaskBackup().CopyTilesInRect(mask, area);
            done = true;
        }
        if (done && m_view)
            m_view->UpdateLayerMaskRect(layer, area);
    } else {
        switch (layer->GetKind()) {
        case kLayer64bpp: done = custom(layer->GetTiles64(), doc.GetBackup64(), lut64); break;
        case kLayer32bpp: done = custom(layer->GetTiles32(), doc.GetBackup32(), lut); break;
        case kLayer8bpp: {
            koru::CImageTile8& grey = layer->GetTiles8();
            koru::CImageTile32 colours;
            if (render(colours, grey, lut)) {
                // Recorded only once the colours are ready, so a stopped render leaves no empty
                // undo step.
                m_undo->PushRect8bpp(grey, area, job.index, caption);
                TBlendContext8 ctx = InitBlendParams8(kOpNormal);
                koru::BltRectTile32ToTile8(&ctx, grey, area.x, area.y, colours, area.x, area.y, area.w, area.h,
                                           nullptr);
                doc.GetBackup8().CopyTilesInRect(grey, area);
                done = true;
            }
            break;
        }
        case kLayer1bpp: {
            koru::CImageTile1& bits = layer->GetTiles1();
            koru::CImageTile32 colours;
            if (render(colours, bits, lut)) {
                m_undo->PushRect1bpp(bits, area, job.index, caption);
                // Reads each old bit as it goes, so the undo step above has to hold them already,
                // and the backup takes the dotted result after it.
                GradFillHalftone(bits, colours, area, GradFillTone(doc));
                doc.GetBackup1().CopyTilesInRect(bits, area);
                done = true;
            }
            break;
        }
        default: break;
        }
        if (done && m_view)
            m_view->UpdateLayerRect(layer, area);
    }
    EndBusyCursor();
    m_busy = false;
}
