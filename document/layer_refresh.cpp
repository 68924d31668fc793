// What a layer derives from its pixels: pyramids, halftone, rendered content, bounds, thumbnails, histograms.

#include <algorithm>
#include <cmath>
#include <vector>

#include "canvas/base/perf_counters.h"
#include "canvas/base/view_options.h"
#include "core/tile/tiled_blit.h"
#include "core/tile/tiled_layer.h"
#include "document/document.h"
#include "document/layer.h"
#include "filters/base/histogram.h"
#include "canvas/base/app_services.h"
#include "objects/base/material_raster.h"
#include "objects/base/text_object.h"

namespace {

// Index of the coarsest pyramid level. Rectangle rebuilds go down to it, and the histograms fall
// back to it when no finer level is small enough.
constexpr int kLevels = 10;
constexpr int kLayerRefreshDefaultThumbnailSize = 36;
constexpr int kHistogramSide = 768;
constexpr int kAreaAverage = 3;
// Below this width + height a rectangle rebuild reduces pixel by pixel, which beats whole tiles.
constexpr int64_t kSmallRect = 256;

// ---- Pyramid rebuilds ----

// Calls f with the pyramid that the kind keeps; nothing for kinds without one.
template <class F>
void VisitPyramid(int kind, CMipmap64& p64, CMipmap32& p32, CMipmap16& p16, CMipmap8& p8, CMipmap1& p1, F&& f)
{
    // Vector, text and pen layers share the 32-bit pyramid because their content is rendered into
    // m_image32. Folders and adjustment layers fall through to default, so f is not called. As f
    // gets a different pyramid type per case, a generic lambda passed here has to compile for all
    // five.
    switch (kind) {
    case kLayer64bpp:
        f(p64);
        break;
    case kLayer32bpp:
    case kLayerVector:
    case kLayerText:
    case kLayerPen:
        f(p32);
        break;
    case kLayer16bpp:
        f(p16);
        break;
    case kLayer8bpp:
        f(p8);
        break;
    case kLayer1bpp:
        f(p1);
        break;
    default:
        break;
    }
}

// Levels 1..10 from level 0, split into tile jobs on the pool.
// With level1Reduced, level 1 as CLayer::AdoptPyramidLevel1 left it, the marked quadrants kept.
template <class TMipmap>
void RebuildPyramid(TMipmap& pyramid, bool compact = false, const std::vector<uint8_t>* level1Reduced = nullptr)
{
    // This path must not reach ClearLevels below, which would throw away the level 1 quadrants
    // that are to be kept.
    if (level1Reduced) {
        pyramid.RebuildAllParallel(compact, level1Reduced);
        return;
    }
    pyramid.ClearLevels();
    pyramid.RebuildAllParallel(compact);
}

// Overload resolution prefers this non-template for 1-bit pyramids. The third parameter is unnamed
// and ignored, so a 1-bit layer is rebuilt in full even when Refresh passes kept quadrants.
void RebuildPyramid(CMipmap1& pyramid, bool compact = false, const std::vector<uint8_t>* = nullptr)
{
    // Level 0 may have changed size (a conversion to 1 bit): the levels follow it.
    pyramid.Resize();
    pyramid.RebuildAllParallel(compact);
}

// With compact, the levels' tiles over the rectangle end compacted (CompactRect): large rectangles compact
// each tile as the rebuild writes it.
template <class TMipmap>
void RebuildPyramidRect(TMipmap& pyramid, int x, int y, int w, int h, bool compact = false)
{
    // The test is on width plus height, not area: 100 x 100 gives 200 and takes the pixel path,
    // 200 x 56 gives 256 and goes to the pool. The cast keeps the sum from overflowing int.
    if (int64_t(w) + h >= kSmallRect) {
        pyramid.RebuildRectParallel(TRect(x, y, w, h), compact);
        return;
    }
    pyramid.RebuildRect(x, y, w, h, kLevels);
    if (compact)
        pyramid.CompactRect(x, y, w, h);
}

// Same split as the template above, but the small path needs the 1-bit pyramid's own reduction
// from packed bits.
void RebuildPyramidRect(CMipmap1& pyramid, int x, int y, int w, int h, bool compact = false)
{
    if (int64_t(w) + h >= kSmallRect) {
        pyramid.RebuildRectParallel(TRect(x, y, w, h), compact);
        return;
    }
    pyramid.RebuildRectFromBits(TRect(x, y, w, h), kLevels);
    if (compact)
        pyramid.CompactRect(x, y, w, h);
}

// ---- Halftone ----

// The tone of one tile row into its bits: pixel k of the row is the pattern's dot at
// (x + phaseX + k, y + phaseY) for its value.
void HalftoneRow(const void* patterns, const uint8_t* values, uint8_t* bits, int count, int x, int y, int phaseX,
                 int phaseY)
{
    // The pointer is untyped because the row function is called through ToneTileJob;
    // RenderHalftoneTiles stores its CHalftonePatterns in job.layer, and the cast relies on that.
    const auto& set = *static_cast<const CHalftonePatterns*>(patterns);
    const int px = x + phaseX, py = y + phaseY;
    // Eight pixels go into one byte, the leftmost in the lowest bit: pixel 10 is bit 2 of bits[1].
    // When count is not a multiple of 8, the unused high bits of the last byte are written as 0.
    for (int k = 0; k < count; k += 8) {
        uint8_t byte = 0;
        const int n = std::min(8, count - k);
        for (int b = 0; b < n; ++b)
            byte |= uint8_t((set.DotAt(px + k + b, py, values[k + b]) & 1) << b);
        bits[k >> 3] = byte;
    }
}

// The pattern's shift along one axis for a layer offset: the cell (doubled for round dots, whose cells
// alternate) minus the part of a negative offset that is not a whole number of cells.
int HalftonePhase(int offset, int cell)
{
    // A cell size of 0 would make the remainder below divide by zero.
    if (cell <= 0)
        return 0;
    // C++ remainders take the sign of the offset. With a cell of 10, offset -13 gives rem -3 and
    // phase 7, offset -20 gives rem 0 and phase 0, and any positive offset gives 0. The result
    // thus stays in 0..cell-1.
    const int rem = offset % cell;
    return offset < 0 && rem != 0 ? cell + rem : 0;
}

// ---- Thumbnails ----

// The part of pyramid level l that a used rectangle of level 0 covers.
TRect ScaleToLevel(const TRect& used, int level)
{
    // The size is held at 1 or more because truncation can reach 0: a used width of 5 at level 3
    // is 0.625, which becomes 1. Without that the cropped part would have no pixels to resample.
    const double f = HalfPower(level);
    return TRect(int(used.x * f), int(used.y * f), std::max(1, int(used.w * f)), std::max(1, int(used.h * f)));
}

// r of src copied into part, which takes r's size.
template <class TTiles>
bool CopyPart(TTiles& part, const TTiles& src, const TRect& r)
{
    if (!part.Resize(r.w, r.h))
        return false;
    // The negated origin shifts the source so that the top left pixel of r lands on (0, 0) of
    // part.
    part.CopyImageAt(-r.x, -r.y, src);
    return true;
}

bool CopyPart(koru::CImageTile64& part, const koru::CImageTile64& src, const TRect& r)
{
    if (!part.Resize(r.w, r.h))
        return false;
    koru::CopyRectTile64ToTile64(part, 0, 0, src, r, nullptr);
    return true;
}

// The whole of source resampled by area average into the whole of target.
template <class TTarget, class TTiles>
void StretchInto(TTarget& target, const TTiles& source)
{
    target.StretchFromTiled(source, 0, 0, target.Width(), target.Height(), kAreaAverage, nullptr);
}

// The 1-bit source has its own stretch, which turns bits into 8-bit values; DrawThumbnailLevel
// picks it by overload when its level is a CImageTile1.
void StretchInto(koru::CImage8& target, const koru::CImageTile1& source)
{
    target.StretchFromTile1(source, 0, 0, target.Width(), target.Height(), kAreaAverage, nullptr);
}

// Pyramid level l (level 0: the image) into target, whole or, with crop, the part under the used rectangle;
// an empty level gives 0.
template <class TTiles, class TTarget>
void DrawThumbnailLevel(const TTiles* level, int l, const TRect* crop, TTarget& target)
{
    if (!level || level->GetUsedRect().IsEmpty()) {
        target.Fill(0);
        return;
    }
    if (!crop) {
        StretchInto(target, *level);
        return;
    }
    // StretchInto resamples a whole image, so the cropped area is first copied out into a
    // temporary. The crop is given in level 0 pixels and has to be scaled to level l before the
    // copy.
    TTiles part;
    if (!CopyPart(part, *level, ScaleToLevel(*crop, l))) {
        target.Fill(0);
        return;
    }
    StretchInto(target, part);
}

// ---- Memory ----

template <class TTiles>
int64_t TileBytes(const TTiles& image)
{
    // Only allocated tiles count; a null entry, such as an empty tile or one held as a single
    // value, adds nothing. The product is taken in 64 bits so that large images do not overflow.
    int64_t tiles = 0;
    if (const auto* list = image.Tiles())
        for (int i = 0; i < image.TileCount(); ++i)
            tiles += list[i] != nullptr;
    return tiles * int64_t(TTiles::kTileBytes);
}

// The pending move of a drag in whole pixels; with Shift only the longer axis moves (equal lengths keep both).
void PendingMove(const TLayerProps& props, bool shift, int& dx, int& dy)
{
    // Halves round upwards: a move of (3.5, -2.5) gives (4, -2). With Shift the same move gives
    // (4, 0), because the horizontal part is the longer one.
    const double mx = props.moveX, my = props.moveY;
    dx = shift && std::fabs(my) > std::fabs(mx) ? 0 : int(std::floor(mx + 0.5));
    dy = shift && std::fabs(mx) > std::fabs(my) ? 0 : int(std::floor(my + 0.5));
}

}  // namespace

// ---- Whole and rectangle refresh ----

void CLayer::Refresh(bool withThumbnail)
{
    // The steps build on each other: pixels and levels come first, then the edge effect and
    // halftone drawn from the pixels, then the bounds, and the thumbnail last because it reads the
    // finished pyramid. Vector layers skip the pyramid step since RasterizeVector rebuilds the
    // levels itself.
    const int kind = GetKind();
    if (kind == kLayerVector) {
        RasterizeVector();
    } else {
        std::vector<uint8_t> reduced;
        // The swap empties the member, so the marks of an adopted level 1 serve one refresh at
        // most.
        reduced.swap(m_level1Reduced);
        VisitPyramid(kind, m_pyramid64, m_pyramid32, m_pyramid16, m_pyramid8, m_pyramid1, [&](auto& pyramid) {
            // The marks hold only while the pyramid still carries the stamp noted with them. If
            // the levels changed since, level 1 is rebuilt from the image like the others.
            const bool adopted = !reduced.empty() && pyramid.LevelsStamp() == m_level1Stamp;
            RebuildPyramid(pyramid, true, adopted ? &reduced : nullptr);
        });
    }
    UpdateEdgeEffect(nullptr);
    if (kind == kLayer8bpp)
        RenderHalftone();
    UpdateBoundsCache();
    if (withThumbnail)
        UpdateThumbnail();
}

// Vector layers ignore the rectangle and are rasterized whole. Text layers keep their levels as
// they are here, because RenderText rebuilds them along with the tiles. Other kinds with a pyramid
// rebuild the rectangle and compact its tiles.
void CLayer::RefreshRect(int x, int y, int w, int h, bool withThumbnail)
{
    DropAdoptedLevel1();
    const int kind = GetKind();
    if (kind == kLayerVector) {
        RasterizeVector();
    } else if (kind != kLayerText) {
        VisitPyramid(kind, m_pyramid64, m_pyramid32, m_pyramid16, m_pyramid8, m_pyramid1, [&](auto& pyramid) {
            RebuildPyramidRect(pyramid, x, y, w, h, true);
        });
    }
    RefreshDerivedRect(x, y, w, h, withThumbnail);
}

// Expects the pyramid to be up to date over the rectangle already, as the thumbnail is drawn from
// its levels. The halftone call needs no test of the kind, since RenderHalftoneRect returns at
// once for anything but 8-bit layers.
void CLayer::RefreshDerivedRect(int x, int y, int w, int h, bool withThumbnail)
{
    const TRect rect(x, y, w, h);
    UpdateEdgeEffect(&rect);
    RenderHalftoneRect(x, y, w, h);
    UpdateBoundsCache();
    if (withThumbnail)
        UpdateThumbnail();
}

// The lighter form of RefreshRect: levels and edge effect only. Halftone, bounds and thumbnail
// keep their old state, and the rebuilt tiles are not compacted, so a caller that needs those must
// still run a refresh.
void CLayer::UpdatePyramidsRect(int x, int y, int w, int h)
{
    DropAdoptedLevel1();
    const int kind = GetKind();
    if (kind != kLayerVector && kind != kLayerText)
        VisitPyramid(kind, m_pyramid64, m_pyramid32, m_pyramid16, m_pyramid8, m_pyramid1,
                     [&](auto& pyramid) { RebuildPyramidRect(pyramid, x, y, w, h); });
    const TRect rect(x, y, w, h);
    UpdateEdgeEffect(&rect);
}

// Rebuilds the rectangle in all five pyramids whatever the kind of the layer, where the other
// paths touch just the one the kind uses.
void CLayer::UpdateRectAll(const TRect& r)
{
    DropAdoptedLevel1();
    RebuildPyramidRect(m_pyramid64, r.x, r.y, r.w, r.h);
    RebuildPyramidRect(m_pyramid32, r.x, r.y, r.w, r.h);
    RebuildPyramidRect(m_pyramid16, r.x, r.y, r.w, r.h);
    RebuildPyramidRect(m_pyramid8, r.x, r.y, r.w, r.h);
    RebuildPyramidRect(m_pyramid1, r.x, r.y, r.w, r.h);
    UpdateEdgeEffect(&r);
}

void CLayer::ClearDerivedImages()
{
    DropAdoptedLevel1();
    // While the mask is being edited, only the mask's levels and thumbnail are cleared; the
    // derived images of the layer itself stay.
    if (IsEditingMask()) {
        m_mask->GetPyramid().ClearLevels();
        m_mask->GetThumbnail().Fill(0);
        return;
    }
    VisitPyramid(GetKind(), m_pyramid64, m_pyramid32, m_pyramid16, m_pyramid8, m_pyramid1,
                 [](auto& pyramid) { pyramid.ClearLevels(); });
    if (m_edgeEffect.GetKind() > 0)
        m_edgeEffect.Clear();
    ClearThumbnails();
    // RenderHalftone wipes the old dots before it draws, so the bits follow whatever m_image8
    // holds now.
    if (GetKind() == kLayer8bpp)
        RenderHalftone();
}

// A null rect stands for the whole layer. The 8- and 1-bit images hold no colour of their own, so
// the layer's drawing colour goes along. Kinds that are not listed, such as 16- and 64-bit, get no
// edge rendering here.
void CLayer::UpdateEdgeEffect(const TRect* rect)
{
    if (m_edgeEffect.GetKind() == 0)
        return;
    switch (GetKind()) {
    case kLayer32bpp:
    case kLayerText:
    case kLayerPen:
        m_edgeEffect.RenderFrom32(m_image32, rect);
        break;
    case kLayer8bpp:
        m_edgeEffect.RenderFrom8(m_image8, rect, m_props.color);
        break;
    case kLayer1bpp:
        m_edgeEffect.RenderFrom1(m_image1, rect, m_props.color);
        break;
    default:
        break;
    }
}

// ---- Rendered content ----

void CLayer::RasterizeVector()
{
    if (!IsVector())
        return;
    BeginBusyCursor();
    // The objects are drawn from scratch each time, so what the last rasterization left has to go
    // first.
    m_image32.Clear();
    int dx = 0, dy = 0;
    // Adding the pending move shows the objects at their dragged position without changing them. A
    // layer without an owner counts as having Shift up.
    PendingMove(m_props, m_owner && m_owner->IsObjectShift(), dx, dy);
    RasterizeMaterialsMoved(m_objects, m_width, m_height, m_image32, m_props.aa, dx, dy);
    RebuildPyramid(m_pyramid32);
    EndBusyCursor();
}

// Renders the text into m_image32 and brings the 32-bit levels after it, whole or only where tiles
// changed. changedOut gets the area that was redone, empty when nothing changed or the layer is
// not a text layer. The thumbnail is redrawn and the layer marked as changed in either case.
void CLayer::RenderText(TRect* changedOut, TTextPageCache* pages)
{
    if (changedOut)
        *changedOut = TRect();
    if (!IsText())
        return;
    // The layer's colour is the ink. An image that cannot be allocated keeps the previous one.
    CTextObject text;
    // The work is done on a copy, so setting the ink leaves the stored text alone. The OR forces
    // full alpha: a colour of 0x00112233 becomes 0xFF112233.
    text.Assign(m_text.text);
    text.colour = 0xFF000000u | m_props.color;
    // Taken before rendering, which may resize the image; the comparison further down needs the
    // old size.
    const int w = m_image32.Width(), h = m_image32.Height();
    // A kept page stands for the tiles only while nothing else touched the layer since the last render.
    const bool untouched = m_pyramid32.GetSource() == &m_image32 && m_pyramid32.LevelsStamp() == m_textLevelsStamp;
    if (pages && !untouched)
        pages->Clear();
    TRect changed;
    // Edges from a damaged file are cut to what can show on the canvas.
    const bool ok = RenderText32Tiles(text, m_image32, m_owner ? m_owner->GetDpi() : 600, nullptr, &changed, pages,
                                      TextEdgeReach(m_width, m_height));
    // Levels still as the last render left them, over an image of the same size: only the changed tiles'
    // part of them is rebuilt.
    const bool kept = ok && m_image32.Width() == w && m_image32.Height() == h && untouched;
    const TRect whole(0, 0, m_image32.Width(), m_image32.Height());
    if (!kept || changed == whole) {
        // Binds the pyramid to m_image32 again and fits its levels to the current size before the
        // full rebuild. A failed render also comes this way and reports the whole image as
        // changed.
        m_pyramid32.SetSourceAndResize(&m_image32);
        RebuildPyramid(m_pyramid32);
        changed = whole;
    } else if (changed.w > 0 && changed.h > 0) {
        m_pyramid32.RebuildRectAsWhole(changed);
    }
    // Has to follow the rebuilds above: the next call compares this stamp with the pyramid's to
    // tell whether anything else has touched the levels in between.
    m_textLevelsStamp = m_pyramid32.LevelsStamp();
    UpdateThumbnail();
    SetChanged(true);
    if (changedOut)
        *changedOut = changed.w > 0 && changed.h > 0 ? changed : TRect();
}

void CLayer::RedrawPenStrokes()
{
    if (!IsPen() || !m_owner)
        return;
    // This only starts the rendering; the strokes are drawn into m_image32 by the passes of
    // ContinuePenRender.
    m_penStrokes.StartRender(m_image32, m_owner->GetBackup32(), m_owner->GetDpi());
}

void CLayer::RedrawAllPenStrokes()
{
    if (!IsPen())
        return;
    // Done before the owner test, so the strokes are marked dirty even on a layer that cannot
    // render yet.
    m_penStrokes.MarkAllDirty();
    if (!m_owner)
        return;
    m_penStrokes.RequestFullRebuild(true);
    RedrawPenStrokes();
    CDirtyGrid& pending = m_penStrokes.PendingTiles();
    // The grid is set up again only when its size or its 128 pixel cells do not fit the layer;
    // otherwise it is reused, and the mark below covers the whole layer either way.
    if (pending.Width() != GetWidth() || pending.Height() != GetHeight() || pending.CellSize() != 128)
        pending.Reset(GetWidth(), GetHeight(), 128, false);
    pending.MarkRect(0, 0, GetWidth(), GetHeight());
}

void CLayer::ContinuePenRender(koru::CImageTile32& work, unsigned budgetMs, TRect& changed, bool& done)
{
    // Both results are set before the early return, so a caller never reads values left from an
    // earlier pass. A layer that is not rendering reports done as false.
    done = false;
    changed = TRect();
    if (!IsPenRendering())
        return;
    {
        CPerfScope perf(kPerfPenPass);
        m_penStrokes.RenderPass(m_image32, work, done, budgetMs);
    }
    CDirtyGrid& rendered = m_penStrokes.RenderedTiles();
    // Only the bounds of the tiles this pass drew are refreshed. They are read before the grid is
    // cleared, and the clearing keeps the next pass from reporting the same tiles again.
    if (!rendered.IsClean()) {
        changed = rendered.GetBounds();
        {
            CPerfScope perf(kPerfPenRefresh);
            RefreshRect(changed, true);
        }
        rendered.Clear();
    }
}

// ---- Halftone ----

void RenderHalftoneTile(const koru::ToneTileJob& job)
{
    koru::ConvertTileToBits(job.layer, job.dst, job.src, job.value, job.col, job.row, job.param1, job.param2,
                            job.convertRow);
}

void RenderHalftoneTiles(const CHalftonePatterns& patterns, koru::CImageTile1& image1,
                         const koru::CImageTile8& image8, const TRect& rect, int ofsx, int ofsy)
{
    TRect r = rect;
    if (!ClipRectToSize(image1.Size(), r))
        return;
    // Bits are produced by whole tiles, so the rectangle grows to tile borders. In an image 300
    // wide, x 250 to 300 becomes 128 to 384, which is columns 1 and 2. The growth can pass the
    // image edge, hence the limits by TilesX and TilesY below.
    r.AlignOutward(128);
    const int doubled = patterns.GetKind() == 1 ? 2 : 1;
    const int phaseX = HalftonePhase(ofsx, patterns.GetCellWidth() * doubled);
    const int phaseY = HalftonePhase(ofsy, patterns.GetCellHeight() * doubled);
    const int c0 = r.x / 128, c1 = std::min((r.x + r.w + 127) / 128, image1.TilesX());
    const int r0 = r.y / 128, r1 = std::min((r.y + r.h + 127) / 128, image1.TilesY());
    std::vector<koru::ToneTileJob> jobs;
    for (int row = r0; row < r1; ++row) {
        for (int col = c0; col < c1; ++col) {
            // A null tile means that all its pixels share one value. If that is 0 the output tile
            // is freed instead of converted; any other value still needs its dots, so the job
            // carries the value along with the null source.
            const koru::CImage8* src = image8.GetTile(col, row);
            const uint8_t value = image8.UniformValue(col, row);
            if (!src && value == 0) {
                image1.FreeTile(col, row);
                continue;
            }
            // Output tiles are allocated here, before the jobs are handed to the pool. A tile that
            // cannot be allocated gets no job, and the rest go on.
            if (!image1.TileAllocChecked(col, row))
                continue;
            koru::ToneTileJob job;
            job.layer = &patterns;
            job.dst = &image1;
            job.src = src;
            job.value = value;
            job.col = col;
            job.row = row;
            job.param1 = phaseX;
            job.param2 = phaseY;
            job.convertRow = HalftoneRow;
            jobs.push_back(job);
        }
    }
    // One tile (the usual stroke step) is not worth a trip to the pool.
    if (jobs.size() == 1)
        RenderHalftoneTile(jobs.front());
    else
        koru::RunToneTileJobs(jobs);
}

void CLayer::RenderHalftone()
{
    if (GetKind() != kLayer8bpp)
        return;
    // The old bits go first because only the used rectangle is drawn again. With halftone type 0
    // RenderHalftoneRect returns at once, so the 1-bit image and its levels stay empty.
    m_image1.Clear();
    m_pyramid1.ClearLevels();
    RenderHalftoneRect(m_image8.GetUsedRect());
}

void CLayer::RenderHalftoneRect(int x, int y, int w, int h)
{
    if (GetKind() != kLayer8bpp || m_props.halftoneType == 0 || !m_halftone || !m_halftone->IsBuilt())
        return;
    TRect r(x, y, w, h);
    if (!ClipRectToSize(m_image1.Size(), r))
        return;
    // Aligned here as well, so that the level rebuild after the rendering covers every pixel of
    // the rewritten tiles and not just the requested rectangle.
    r.AlignOutward(128);
    RenderHalftoneTiles(*m_halftone, m_image1, m_image8, r, m_props.ofsx, m_props.ofsy);
    RebuildPyramidRect(m_pyramid1, r.x, r.y, r.w, r.h);
}

// ---- Thumbnails ----

void CLayer::UpdateThumbnail()
{
    RenderThumbnail(&m_thumb64, &m_thumb32, &m_thumb16, &m_thumb8);
    m_thumbPending = false;
}

void CLayer::ReadyThumbnails() const
{
    // The pending flag lets the drawing wait until the thumbnails are wanted. The method is const
    // but fills the thumbnails and lowers the flag, so those members have to be mutable.
    if (!m_thumbPending)
        return;
    RenderThumbnail(&m_thumb64, &m_thumb32, &m_thumb16, &m_thumb8);
    m_thumbPending = false;
}

void CLayer::RenderThumbnail(koru::CImage64* thumb64, koru::CImage32* thumb32, koru::CImage16* thumb16,
                             koru::CImage8* thumb8) const
{
    // One of the four targets is drawn, chosen by the kind; the others given are sized alike and
    // filled with 0. A target may be null if the kind does not draw into it.
    const int kind = GetKind();
    auto resizeAll = [&](int w, int h) {
        if (thumb64) {
            thumb64->Resize(w, h);
            thumb64->Fill(0);
        }
        if (thumb32) {
            thumb32->Resize(w, h);
            thumb32->Fill(0);
        }
        if (thumb16) {
            thumb16->Resize(w, h);
            thumb16->Fill(0);
        }
        if (thumb8) {
            thumb8->Resize(w, h);
            thumb8->Fill(0);
        }
    };
    if (kind == kLayerAdjust) {
        resizeAll(1, 1);
        return;
    }
    const bool needs64 = kind == kLayer64bpp;
    const bool needs32 = kind == kLayer32bpp || kind == kLayerVector || kind == kLayerText || kind == kLayerPen;
    const bool needs16 = kind == kLayer16bpp;
    const bool needs8 = kind == kLayer8bpp || kind == kLayer1bpp;
    // Leaves before any resize, so when the one needed target is missing the others keep their
    // size and content.
    if ((needs64 && !thumb64) || (needs32 && !thumb32) || (needs16 && !thumb16) || (needs8 && !thumb8))
        return;

    const CViewOptions* view = m_owner ? m_owner->GetViewOptions() : nullptr;
    const int box = view ? view->layerThumbnailSize : kLayerRefreshDefaultThumbnailSize;
    const bool nominal = kind == kLayerFolder || kind == kLayerVector || kind == kLayerPen;
    int srcW = nominal ? m_width : GetWidth();
    int srcH = nominal ? m_height : GetHeight();
    TRect used;
    const TRect* crop = nullptr;
    // With cropping, the used rectangle replaces the layer size as the source. Both the aspect of
    // the thumbnail and the choice of level then follow the content. An empty layer keeps the full
    // size.
    if (IsPixelLayer() && view && view->cropThumbnails) {
        used = GetUsedRect();
        if (!used.IsEmpty()) {
            crop = &used;
            srcW = used.w;
            srcH = used.h;
        }
    }
    TRect fit;
    FitSizeKeepAspect(box, box, srcW, srcH, fit);
    resizeAll(fit.w, fit.h);

    auto levelFor = [&](const koru::CImageBase& target) {
        return CMipmap32::LevelForSize(srcW, srcH, target.Width(), target.Height());
    };
    // Folders reach the default case and keep the blank image of the fitted size that resizeAll
    // made.
    switch (kind) {
    case kLayer64bpp: {
        const int l = levelFor(*thumb64);
        DrawThumbnailLevel(m_pyramid64.GetLevel(l), l, crop, *thumb64);
        break;
    }
    case kLayer32bpp:
    case kLayerVector:
    case kLayerText:
    case kLayerPen: {
        const int l = levelFor(*thumb32);
        DrawThumbnailLevel(m_pyramid32.GetLevel(l), l, crop, *thumb32);
        break;
    }
    case kLayer16bpp: {
        const int l = levelFor(*thumb16);
        DrawThumbnailLevel(m_pyramid16.GetLevel(l), l, crop, *thumb16);
        break;
    }
    case kLayer8bpp: {
        const int l = levelFor(*thumb8);
        DrawThumbnailLevel(m_pyramid8.GetLevel(l), l, crop, *thumb8);
        break;
    }
    case kLayer1bpp: {
        // Level 0 is the bits themselves, resampled as coverage.
        const int l = levelFor(*thumb8);
        if (l == 0)
            DrawThumbnailLevel(&m_image1, 0, crop, *thumb8);
        else
            DrawThumbnailLevel(m_pyramid1.GetLevel(l), l, crop, *thumb8);
        break;
    }
    default:
        break;
    }
}

// ---- Histograms ----

void CLayer::UpdateHistograms()
{
    // The flag and the old set go before the test of the kind, so kinds without histograms end
    // with no set and GetHistograms returns zeros for them.
    m_histogramStale = 0;
    m_histograms.reset();
    const int kind = GetKind();
    if (kind != kLayer64bpp && kind != kLayer32bpp && kind != kLayer8bpp)
        return;
    // The first level no larger than 768 pixels a side after one more halving: enough for the levels dialog.
    const int w = GetWidth(), h = GetHeight();
    // The level taken is the one before the size fits. For 4000 x 3000 the first fit is 500 x 375
    // at l = 2, so level 2 with 1000 x 750 pixels is read. If nothing fits, the coarsest level is
    // used.
    int level = kLevels;
    for (int l = 0; l < kLevels; ++l) {
        const double f = HalfPower(l + 1);
        if (w * f <= kHistogramSide && h * f <= kHistogramSide) {
            level = l;
            break;
        }
    }
    auto set = std::make_unique<THistogramSet>();
    if (kind == kLayer64bpp) {
        if (const koru::CImageTile64* image = m_pyramid64.GetLevel(level)) {
            AccumulateHistogramTile64(*image, set->all);
            AccumulateHistogramRgbTile64(*image, set->red, set->green, set->blue);
        }
    } else if (kind == kLayer32bpp) {
        if (const koru::CImageTile32* image = m_pyramid32.GetLevel(level)) {
            AccumulateHistogramTile32(*image, set->all);
            AccumulateHistogramRgbTile32(*image, set->red, set->green, set->blue);
        }
    } else if (const koru::CImageTile8* image = m_pyramid8.GetLevel(level)) {
        // 8-bit layers have a single channel, so red, green and blue are not accumulated.
        AccumulateHistogramTile8(*image, set->all);
    }
    m_histograms = std::move(set);
}

const THistogramSet& CLayer::GetHistograms() const
{
    // The shared zero set lets callers use the reference without a test. A reference to a real set
    // lasts only until the next UpdateHistograms, which frees it.
    static const THistogramSet kZero;
    return m_histograms ? *m_histograms : kZero;
}

// ---- Memory ----

int64_t CLayer::GetMemorySize() const
{
    // All formats are added up regardless of the kind, since a layer can hold more than one: an
    // 8-bit layer with halftone has tiles in m_image1 too. The thumbnails are not part of the sum.
    int64_t bytes = TileBytes(m_image64) + TileBytes(m_image32) + TileBytes(m_image16) + TileBytes(m_image8) +
                    TileBytes(m_image1);
    bytes += TileBytes(m_work64) + TileBytes(m_work32) + TileBytes(m_work16) + TileBytes(m_work8) +
             TileBytes(m_work1);
    bytes += m_pyramid64.GetBytes() + m_pyramid32.GetBytes() + m_pyramid16.GetBytes() + m_pyramid8.GetBytes() +
             m_pyramid1.GetBytes();
    bytes += int64_t(m_frameList.GetMemorySize());
    bytes += TileBytes(m_frameList.GetImage()) + m_frameList.GetPyramid().GetBytes();
    // The edge maps have no const accessor; they are only read here.
    auto& edge = const_cast<CLayerEdgeEffect&>(m_edgeEffect);
    bytes += TileBytes(edge.GetEdgeMap()) + TileBytes(edge.GetRectEdgeMap()) + TileBytes(edge.GetResult()) +
             edge.GetResultPyramid().GetBytes();
    if (m_mask)
        bytes += TileBytes(m_mask->GetImage()) + m_mask->GetPyramid().GetBytes();
    return bytes + GetSlotBufferBytes();
}
