// The commands on the canvas as a whole: resolution, copy, copy merged, cut and paste through the system
// clipboard, rasterize, the canvas turns and trimming.

#include <cmath>
#include <type_traits>
#include <vector>

#include "canvas/base/app_services.h"
#include "canvas/base/canvas_view.h"
#include "canvas/layer_kind_image.h"
#include "canvas/rasterize_settings.h"
#include "canvas/tool_controller.h"
#include "core/blend/blend_mode.h"
#include "core/tile/tiled_blit.h"
#include "core/util/system_clipboard.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/undo/undo_manager.h"
#include "objects/base/material_raster.h"
#include "render/base/composite_hooks.h"
#include "render/base/composite_options.h"
#include "render/composite_option_sets.h"
#include "tools/base/selection.h"

using koru::CImageTile1;
using koru::CImageTile16;
using koru::CImageTile32;
using koru::CImageTile64;
using koru::CImageTile8;

namespace {

// Carries out commands on the whole canvas or a selected part of it, moving pixels between layers,
// the clipboard and output images. Small templates and overloads hide the differences between
// tiled formats, so that copy, cut and rasterize can share CutOut. SelectionContent gives Copy,
// CopyMerged, Rasterize and Trim one meaning of an empty selection: a null mask. The resolution,
// cut, turn and trim commands finish a pending liquify, push an undo step and only then change the
// document. Where a TWaitCursor is held, its destructor restores the cursor on early returns as
// well.
struct TWaitCursor {
    TWaitCursor() { BeginBusyCursor(true); }
    ~TWaitCursor() { EndBusyCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// ---- One set of image operations per tiled format ----

using layer_kind::kColourFormat;

// Op codes that keep what lies under the coverage.
template <class T>
constexpr int KeepOp()
{
    // Colour formats and the others need different op codes for the same result. CutOut applies
    // the op to pixels already copied in, so what the coverage misses is removed and what it
    // covers stays.
    return kColourFormat<T> ? kOpEraseOutside : kOpSubtractOutside;
}
using layer_kind::EraseOp;

// op through the whole 8-bit coverage placed at (x, y) of dst.
template <class T>
bool CoverageOp(T& dst, int op, const CImageTile8& cover, int x, int y)
{
    return layer_kind::PaintThrough(dst, op, layer_kind::TTargetValues(), x, y, cover,
                                    TRect(0, 0, cover.Width(), cover.Height()));
}

// The whole of src copied onto dst at (x, y).
template <class T>
bool CopyAt(T& dst, int x, int y, const T& src)
{
    return dst.CopyImageAt(x, y, src);
}
// Chosen over the template for 64-bit images, because an exact non-template match wins overload
// resolution.
bool CopyAt(CImageTile64& dst, int x, int y, const CImageTile64& src)
{
    return koru::CopyRectTile64ToTile64(dst, x, y, src, 0, 0, src.Width(), src.Height(), nullptr);
}

// The whole of src ORed onto dst at (x, y) (op 2: a copy into an empty image).
template <class T>
bool OrAt(T& dst, int x, int y, const T& src)
{
    // The blit goes by another name in some formats: 8-bit tiles use BltRectNoMask, 1-bit tiles
    // BlendRect, the rest BltRect. if constexpr compiles just the branch that fits T, so the other
    // calls need not exist for it.
    TBlendContext<typename T::Value> c;
    c.Init(kOpOr);
    if constexpr (std::is_same_v<T, CImageTile8>)
        return dst.BltRectNoMask(&c, x, y, src, 0, 0, src.Width(), src.Height());
    else if constexpr (std::is_same_v<T, CImageTile1>)
        return dst.BlendRect(&c, x, y, src, 0, 0, src.Width(), src.Height());
    else
        return dst.BltRect(&c, x, y, src, 0, 0, src.Width(), src.Height());
}

bool ToClipboard(const CImageTile32& image) { return SetClipboardImage32(image); }
bool ToClipboard(const CImageTile8& image) { return SetClipboardImage8(image); }
bool ToClipboard(const CImageTile1& image) { return SetClipboardImage1(image); }
bool ToClipboard(const CImageTile16& image) { return SetClipboardImage16(image); }
bool ToClipboard(const CImageTile64& image)
{
    CImageTile32 image32;
    return image32.Resize(image.Width(), image.Height()) && koru::CopyTile64ToTile32(image32, 0, 0, image, nullptr) &&
           SetClipboardImage32(image32);
}

// out (r's size) takes src placed at (x, y), then keeps only what lies under the selection mask, which sits
// at (-r.x, -r.y).
template <class T>
bool CutOut(T& out, const T& src, int x, int y, const TRect& r, const CImageTile8& selection)
{
    if (!out.Resize(r.w, r.h))
        return false;
    // The order matters: the pixels go in first, and the selection then removes what it does not
    // cover. Callers shift x and y by r's corner as well, so with r at (100, 50) canvas pixel
    // (100, 50) ends up at (0, 0) of out.
    CopyAt(out, x, y, src);
    CoverageOp(out, KeepOp<T>(), selection, -r.x, -r.y);
    return true;
}

// The copy of one image lying at (ox, oy) on the canvas: with a selection its part under the selection
// (origin r's corner), else the image itself from its first content column and row when it lies partly
// left of or above the canvas (origin (0, 0)). False when nothing reached the clipboard.
template <class T>
bool CopyImageToClipboard(const T& image, int ox, int oy, const CImageTile8* selection, const TRect& r, int& originX,
                          int& originY)
{
    if (selection) {
        T out;
        if (!CutOut(out, image, ox - r.x, oy - r.y, r, *selection) || !ToClipboard(out))
            return false;
        originX = r.x;
        originY = r.y;
        return true;
    }
    originX = 0;
    originY = 0;
    if (ox >= 0 && oy >= 0)
        return ToClipboard(image);
    // Reached only with a negative offset. With content starting at column 40 of a 500 wide image,
    // out is 460 wide and the image is drawn at -40, which drops the 40 leading columns; nothing
    // is cut at the right or bottom.
    const TRect k = image.GetContentRect();
    T out;
    if (!out.Resize(image.Width() - k.x, image.Height() - k.y))
        return false;
    OrAt(out, -k.x, -k.y, image);
    return ToClipboard(out);
}

// The selection's mask when it has content, with its content rectangle; else null.
const CImageTile8* SelectionContent(const CSelection* selection, TRect& r)
{
    // Callers test the returned pointer, not r, which is left as it was when there is no selection
    // or its mask has no tile content.
    if (!selection || !HasTileContent(selection->GetMask()))
        return nullptr;
    r = selection->GetMask().GetContentRect();
    return r.w > 0 && r.h > 0 ? &selection->GetMask() : nullptr;
}

// One selected layer drawn onto the canvas-sized image with its blend op and opacity.
void DrawLayerInto(CDocument& doc, CLayer& layer, CImageTile32& canvas)
{
    TBlendContext32 c;
    c.Init(layer.GetBlendOp());
    c.opacity = uint8_t(layer.GetOpacity());
    const int ox = layer.GetOffsetX();
    const int oy = layer.GetOffsetY();
    const auto blit32 = [&](const CImageTile32& src, int x, int y) {
        koru::BltRectTile32ToTile32(&c, canvas, x, y, src, 0, 0, src.Width(), src.Height(), nullptr);
    };
    switch (layer.GetKind()) {
    case kLayerText:
        blit32(layer.GetTiles32(), layer.GetText().tofsx, layer.GetText().tofsy);
        break;
    // The objects are rasterized onto a canvas-sized image first, which is why it is blitted at
    // (0, 0) and not at the layer's offset. If that image cannot be sized, this layer is left out
    // and Copy goes on with the next.
    case kLayerVector: {
        CImageTile32 objects;
        if (!objects.Resize(doc.GetWidth(), doc.GetHeight()))
            return;
        RasterizeMaterials(layer.GetObjectList(), doc.GetWidth(), doc.GetHeight(), objects, 0);
        blit32(objects, 0, 0);
        break;
    }
    case kLayer32bpp:
        blit32(layer.GetTiles32(), ox, oy);
        break;
    case kLayer8bpp: {
        c.colour = layer.GetColor();
        const CImageTile8& src = layer.GetTiles8();
        koru::PaintMasked32(&c, canvas, ox, oy, src, 0, 0, src.Width(), src.Height(), nullptr);
        break;
    }
    case kLayer1bpp: {
        c.colour = layer.GetColor();
        const CImageTile1& src = layer.GetTiles1();
        koru::BltRectTile1ToTile32(&c, canvas, ox, oy, src, 0, 0, src.Width(), src.Height(), nullptr);
        break;
    }
    case kLayerFolder: {
        CImageTile32 folder;
        if (CompositeSingleLayer(TCompositorFront(&doc), folder, layer))
            blit32(folder, 0, 0);
        break;
    }
    default:  // 16-bit, 64-bit, pen and adjustment layers add nothing
        break;
    }
}

// The copy's bookkeeping: where the image came from, its document and resolution.
void NoteClipboardSource(CDocument& doc, int originX, int originY, bool withDpi)
{
    // Without view options there is nowhere to note the source, and the call does nothing. withDpi
    // is false for a cut, which leaves the recorded resolution as it was.
    CViewOptions* options = doc.GetViewOptions();
    if (!options)
        return;
    options->SetClipboardOrigin(originX, originY);
    options->SetClipboardSource(&doc);
    if (withDpi)
        options->SetClipboardDpi(doc.GetDpi());
}

// A tiled image into a plain one of its size, through the copy blit given.
template <class TContext, class TTiles, class TImage, class TBlit>
bool CopyToPlain(const TTiles& src, TImage& dst, TBlit blit)
{
    if (!dst.Resize(src.Width(), src.Height()))
        return false;
    TContext c;
    c.InitCopy();
    blit(&c, dst, 0, 0, src, 0, 0, src.Width(), src.Height(), nullptr);
    return true;
}
bool ToPlain(const CImageTile32& src, koru::CImage32& dst)
{
    return CopyToPlain<TBlendContext32>(src, dst, koru::BltRectTile32ToImage32);
}
bool ToPlain(const CImageTile8& src, koru::CImage8& dst) { return src.CopyToImage(dst); }
bool ToPlain(const CImageTile1& src, koru::CImage1& dst)
{
    return CopyToPlain<TBlendContextBits>(src, dst, koru::BltRectTile1ToImage1);
}

}  // namespace

// Resamples the document to width by height after one undo push, and times the two halves.
// pushTime returns the milliseconds spent on the push, changeTime those spent on the resample;
// both are 0 without a document.
void CToolController::ChangeResolution(int width, int height, int dpi, int64_t& pushTime, int64_t& changeTime,
                                       TProgressFunc progress)
{
    CDocument* doc = GetDocument();
    pushTime = 0;
    changeTime = 0;
    if (!doc)
        return;
    // A pending liquify is committed first, so its pre-edit tiles are not resampled under it.
    FinishLiquify();
    // The variable holds the start time until the push ends, then the difference: a start of 1000
    // and an end of 1040 leave 40. changeTime works the same way.
    pushTime = GetElapsedMs();
    m_undo->PushDocument(doc, "Resolution", progress);
    doc->SetDpi(dpi);
    pushTime = GetElapsedMs() - pushTime;
    changeTime = GetElapsedMs();
    doc->Resample(width, height, progress);
    doc->SetModified();
    changeTime = GetElapsedMs() - changeTime;
}

void CToolController::Copy()
{
    CDocument* doc = GetDocument();
    if (!doc)
        return;
    CLayer* layer = doc->GetCurrentLayer();
    TRect r;
    const CImageTile8* selection = SelectionContent(doc->GetCurrentSelection(), r);
    TWaitCursor wait;
    bool copied = false;
    int originX = 0, originY = 0;

    if (doc->GetLayers().CountSelected() > 1) {
        CImageTile32 canvas;
        if (!canvas.Resize(doc->GetWidth(), doc->GetHeight()))
            return;
        // Index order matters, since each layer is blended over the result of the ones before it.
        // A layer inside a selected folder is skipped because the folder's own composite already
        // brings it in; drawing it again would blend it twice.
        for (int i = 0; i < doc->GetLayerCount(); ++i)
            if (doc->GetLayers().IsSelected(i) && !doc->IsInSelectedFolder(i))
                DrawLayerInto(*doc, *doc->GetLayer(i), canvas);
        copied = CopyImageToClipboard(canvas, 0, 0, selection, r, originX, originY);
    } else if (layer && layer->IsEditingPixels()) {
        const int ox = layer->GetOffsetX();
        const int oy = layer->GetOffsetY();
        switch (layer->GetKind()) {
        case kLayerText:
            copied = ToClipboard(layer->GetTiles32());
            break;
        case kLayerFolder: {
            CImageTile32 folder;
            if (CompositeSingleLayer(TCompositorFront(doc), folder, *layer))
                copied = CopyImageToClipboard(folder, 0, 0, selection, r, originX, originY);
            break;
        }
        case kLayer32bpp:
            copied = CopyImageToClipboard(layer->GetTiles32(), ox, oy, selection, r, originX, originY);
            break;
        case kLayer8bpp:
            copied = CopyImageToClipboard(layer->GetTiles8(), ox, oy, selection, r, originX, originY);
            break;
        case kLayer1bpp:
            copied = CopyImageToClipboard(layer->GetTiles1(), ox, oy, selection, r, originX, originY);
            break;
        default:
            break;
        }
    } else if (layer && layer->IsEditingMask()) {
        const CLayerMask* mask = layer->GetMask();
        copied = CopyImageToClipboard(mask->GetImage(), mask->GetOffsetX(), mask->GetOffsetY(), selection, r,
                                      originX, originY);
    }
    // Nothing on the clipboard: the origin and source of the image that is there stay.
    if (copied)
        NoteClipboardSource(*doc, originX, originY, true);
}

void CToolController::CopyMerged()
{
    CDocument* doc = GetDocument();
    if (!doc)
        return;
    TRect r;
    const CImageTile8* selection = SelectionContent(doc->GetCurrentSelection(), r);
    TWaitCursor wait;
    TCompositeOptions options = CanvasCompositeOptions(*doc);
    options.background = 0;
    CImageTile32 canvas;
    if (!canvas.Resize(doc->GetWidth(), doc->GetHeight()))
        return;
    const TCompositorFront front(doc);
    // With a selection just the rows it spans are composited: r.y 200 and r.h 50 give rows 200 to
    // 249. That is enough, as CopyImageToClipboard then keeps no more of canvas than r.
    if (selection)
        CompositeDocumentRows(front, canvas, options, r.y, r.h);
    else
        CompositeDocumentToTiles(front, canvas, options);
    int originX = 0, originY = 0;
    if (CopyImageToClipboard(canvas, 0, 0, selection, r, originX, originY))
        NoteClipboardSource(*doc, originX, originY, true);
}

namespace {

// The cut of one image lying at (ox, oy): the part under the selection (r on the canvas) to the clipboard
// and erased from the image; with whole the image whole.
template <class T>
bool CutImage(T& image, int ox, int oy, const CImageTile8& selection, const TRect& r, bool whole)
{
    if (whole) {
        ToClipboard(image);
        image.Clear();
        return true;
    }
    // Two placements of the selection are in play. For r.x 100 and ox 30, out takes the image at
    // -70 and the selection at -100; the erase below works in the image's own pixels, where the
    // selection lies at -30. The copy has to come before that erase, or the clipboard would get
    // the hole instead of the pixels.
    T out;
    if (CutOut(out, image, -(r.x - ox), -(r.y - oy), r, selection))
        ToClipboard(out);
    CoverageOp(image, EraseOp<T>(), selection, -ox, -oy);
    // Erased colour pixels keep no colour under their zero alpha.
    if constexpr (kColourFormat<T>)
        image.Optimize();
    return true;
}

}  // namespace

// whole asks for the full image just when the selection mask has no content; with content, the
// selected part is cut either way. The result is 0 when nothing was cut, else kRefreshCut.
int CToolController::CutSelection(bool whole)
{
    FinishLiquify();
    CDocument* doc = GetDocument();
    if (!doc)
        return 0;
    CLayer* layer = doc->GetCurrentLayer();
    const int i = doc->GetCurrentLayerIndex();
    const CSelection* selection = doc->GetCurrentSelection();
    if (!layer || !selection)
        return 0;
    TWaitCursor wait;
    const CImageTile8& mask = selection->GetMask();
    const bool hasContent = HasTileContent(mask);
    if (!hasContent && !whole)
        return 0;
    TRect r = hasContent ? mask.GetContentRect() : TRect();
    bool wholeLayer = false;
    // With no mask content r has zero size. It becomes the mask's full size here, so that the
    // check and the view update below have a rectangle to work with.
    if ((r.w <= 0 || r.h <= 0) && whole) {
        r = TRect(0, 0, mask.Width(), mask.Height());
        wholeLayer = true;
    }
    if (r.w <= 0 || r.h <= 0)
        return 0;

    // The edit target: the mask's 16-bit image while the mask is edited, else the kind's pixels.
    const bool onMask = layer->IsEditingMask();
    const int ox = onMask ? layer->GetMask()->GetOffsetX() : layer->GetOffsetX();
    const int oy = onMask ? layer->GetMask()->GetOffsetY() : layer->GetOffsetY();
    // rl is r in the edited image's own pixels, used for the undo rectangle and the view update:
    // r.x 100 with an offset of 30 gives 70. The offset is the mask's own while the mask is
    // edited.
    const TRect rl(r.x - ox, r.y - oy, r.w, r.h);
    const std::string caption = "Cut";
    // The step first: the whole layer for a whole-layer cut, else the cut rectangle of the image.
    const auto cutImage = [&](auto& image) {
        // Clear reaches pixels outside r too, so a whole cut needs the layer pushed; for a partial
        // cut the rectangle holds everything under the selection.
        if (wholeLayer)
            m_undo->PushLayer(layer, i, caption);
        else
            layer_kind::PushRect(*m_undo, image, rl, i, caption);
        return CutImage(image, ox, oy, mask, r, wholeLayer);
    };
    bool cut = false;
    if (onMask) {
        cut = cutImage(layer->GetMask()->GetImage());
    } else {
        // Other kinds have nothing to cut: nothing recorded, nothing changed.
        layer_kind::Visit(*layer, [&](auto& image) { cut = cutImage(image); });
    }
    if (!cut)
        return 0;
    if (wholeLayer)
        layer->ClearDerivedImages();
    doc->TouchLayerAndParents(layer);
    if (onMask)
        m_view->UpdateLayerMaskRect(layer, rl);
    else
        m_view->UpdateLayerRect(layer, rl);
    NoteClipboardSource(*doc, r.x, r.y, false);
    return kRefreshCut;
}

int CToolController::PasteFromSystemClipboard()
{
    FinishLiquify();
    CImageTile32 tiles32;
    CImageTile8 tiles8;
    CImageTile1 tiles1;
    int depth = 0;
    if (!GetClipboardImage(tiles32, tiles8, tiles1, depth))
        return 0;
    // The tiled clipboard image as a plain one, handed to the paste of its depth.
    const auto paste = [&](const auto& tiles, auto& image, void (CToolController::*pasteFn)(
                                                             const std::decay_t<decltype(image)>&, const std::string&),
                           const char* caption) {
        // The type of image fixes the signature pasteFn must have, so the image of one depth
        // cannot be passed to a paste function that takes another. A failed conversion pastes
        // nothing.
        if (ToPlain(tiles, image))
            (this->*pasteFn)(image, caption);
    };
    koru::CImage32 image32;
    koru::CImage8 image8;
    koru::CImage1 image1;
    if (depth == 32)
        paste(tiles32, image32, &CToolController::Paste32bpp, "Paste (32bpp)");
    else if (depth == 8)
        paste(tiles8, image8, &CToolController::Paste8bpp, "Paste (8bpp)");
    else if (depth == 1)
        paste(tiles1, image1, &CToolController::Paste1bpp, "Paste (1bpp)");
    else
        return 0;
    return kRefreshPaste;
}

// Outside the 64-bit branch the result is built in settings.image32 and, for depths 8 and 1,
// converted from there at the end. A selection is tested first and wins over the area setting,
// giving an image of the selection's size.
void CToolController::Rasterize(TRasterizeSettings& settings)
{
    CDocument* doc = GetDocument();
    if (!doc)
        return;
    const TCompositeOptions options =
        RasterizeCompositeOptions(*doc, settings.forceBlackWhite, settings.excludeText, settings.noHalftone);
    const TCompositorFront front(doc);
    const int width = doc->GetWidth();
    const int height = doc->GetHeight();
    CImageTile32& image32 = settings.image32;

    TRect r;
    if (const CImageTile8* selection = SelectionContent(doc->GetCurrentSelection(), r)) {
        CImageTile32 canvas;
        if (!canvas.Resize(width, height))
            return;
        CompositeDocumentRows(front, canvas, options, r.y, r.h);
        if (!CutOut(image32, canvas, -r.x, -r.y, r, *selection))
            return;
    } else if (settings.depth == TRasterizeSettings::kDepth64) {
        // The 64-bit composite is final as it stands: no margin, frame or depth conversion
        // follows.
        if (settings.image64.Resize(width, height))
            CompositeDocumentToTiles64(front, settings.image64, options);
        return;
    } else {
        if (!image32.Resize(width, height))
            return;
        CompositeDocumentToTiles(front, image32, options);
        const TComicGuide& guide = doc->GetComicGuide();
        const int dpi = doc->GetDpi();
        int newW = 0, newH = 0, atX = 0, atY = 0;
        if (settings.area == TRasterizeSettings::kAreaTombo) {
            // This is 2 cm in pixels, as 2.54 cm make an inch: at 300 dpi, 600 / 2.54 is 236.2,
            // cut to 236, and the image grows by 472 both ways.
            const int m = int(2.0 * dpi / 2.54);
            newW = width + 2 * m;
            newH = height + 2 * m;
            atX = m;
            atY = m;
        } else if (!guide.spread && (settings.area == TRasterizeSettings::kAreaOuterFrame ||
                                     settings.area == TRasterizeSettings::kAreaInnerFrame)) {
            const bool outer = settings.area == TRasterizeSettings::kAreaOuterFrame;
            newW = int(outer ? guide.GetOuterWidthPixels(dpi) : guide.GetInnerWidthPixels(dpi));
            newH = int(outer ? guide.GetOuterHeightPixels(dpi) : guide.GetInnerHeightPixels(dpi));
            // Centres canvas and frame on each other, whichever is larger: an inner width of 600
            // on an 800 wide canvas gives 300 - 400 = -100, so the image keeps canvas columns 100
            // to 699.
            atX = newW / 2 - width / 2;
            atY = newH / 2 - height / 2;
        }
        // Other areas, and frames on a spread, leave both sizes 0 and keep the canvas-sized image.
        // The copy is needed because image32 is source and target at once, and its resize comes
        // before the draw.
        if (newW > 0 && newH > 0) {
            CImageTile32 copy;
            if (!copy.CopyFrom(image32) || !image32.Resize(newW, newH))
                return;
            OrAt(image32, atX, atY, copy);
            if (settings.area == TRasterizeSettings::kAreaTombo)
                guide.DrawCropMarks(image32, dpi);
        }
    }

    // For depths 8 and 1 image32 is just a step on the way: it is cleared after the conversion,
    // and the result is found in image8 or image1.
    if (settings.depth == TRasterizeSettings::kDepth8) {
        if (settings.image8.Resize(image32.Width(), image32.Height())) {
            TBlendContext8 c = InitBlendParams8(kOpNormal);
            koru::BltRectTile32ToTile8(&c, settings.image8, 0, 0, image32, 0, 0, image32.Width(), image32.Height(),
                                       nullptr);
        }
        image32.Clear();
    } else if (settings.depth == TRasterizeSettings::kDepth1) {
        if (settings.image1.Resize(image32.Width(), image32.Height())) {
            TBlendContextBits c;
            c.Init(kOpNormalLocked);
            koru::BltRectTile32ToTile1(&c, settings.image1, 0, 0, image32, 0, 0, image32.Width(), image32.Height(),
                                       nullptr);
        }
        image32.Clear();
    }
}

void CToolController::CopyCanvasSettingsTo(CDocument* target) const
{
    const CDocument* doc = GetDocument();
    if (!doc || !target)
        return;
    target->SetDpi(doc->GetDpi());
    target->GetComicGuide() = doc->GetComicGuide();
    // Must follow the assignment above, which brings over the source's visible flag as well.
    target->GetComicGuide().visible = false;
}

// code runs from 0 to 4 in the order of kCaptions: right, left, 180 degrees, mirror, upside down.
// The undo step receives the same code, and undo runs the inverse turn.
void CToolController::RotateCanvas(int code, TProgressFunc progress)
{
    FinishLiquify();
    CDocument* doc = GetDocument();
    if (!doc)
        return;
    TWaitCursor wait;
    static const char* const kCaptions[] = {"Rotate (Right)", "Rotate (Left)", "Rotate (180deg)", "Rotate (Mirror)",
                                            "Rotate (Upside Down)"};
    if (code >= 0 && code <= 4) {
        m_undo->PushCanvasRotate(code, kCaptions[code]);
        bool turned = false;
        switch (code) {
        case 0: turned = doc->RotateCanvasRight(progress); break;
        case 1: turned = doc->RotateCanvasLeft(progress); break;
        case 2: turned = doc->RotateCanvas180(progress); break;
        case 3: turned = doc->MirrorCanvas(progress); break;
        default: turned = doc->FlipCanvasVertical(progress); break;
        }
        // The turn changed nothing (memory ran out): its inverse must not run on undo.
        if (!turned)
            m_undo->UndoSide(m_undo->GetPosition() - 1).MarkInvalid();
    }
    doc->SetModified();
}

void CToolController::Trim(bool deleteCropped, TProgressFunc progress)
{
    FinishLiquify();
    CDocument* doc = GetDocument();
    // m_busy is set for the length of the crop, so a trim requested meanwhile returns here without
    // effect.
    if (!doc || m_busy)
        return;
    CSelection* selection = doc->GetCurrentSelection();
    TRect r;
    // Null for a missing selection too, so selection can be dereferenced below. r is a copy and
    // keeps its values through the Clear that may follow.
    if (!SelectionContent(selection, r))
        return;
    m_busy = true;
    m_undo->PushDocument(doc, "Trimming", nullptr);
    if (selection->GetState() == 1)
        selection->Clear();
    doc->CropCanvas(r, deleteCropped, progress);
    doc->SetModified();
    m_busy = false;
}
