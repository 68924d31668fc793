/*
 * Keeps a layer's pixels in one tiled image per depth and lets the layer kind choose which of them
 * a call works on. Copying, resizing and clearing change that image first and then renew what
 * derives from it, such as pyramids, edge effect, halftone, thumbnails and histograms. Edits go
 * through a work image of the same depth and a dirty grid whose 128-pixel cells match the tiles,
 * so restoring or swapping touches just the marked tiles. ResizeWorkImages has to follow a size
 * change, because the dirty grid is later built from the size it records. Composition buffers are
 * made per slot on first request.
 */
#include "document/layer.h"

#include <algorithm>

#include "core/blend/blend_mode.h"
#include "core/util/progress.h"
#include "document/document.h"
#include "core/tile/tiled_blit.h"

// The composition buffers of one slot. Slot() creates the whole set at once, and the getters below
// each hand out a pointer to one member, which stays owned by the layer.
struct CLayer::TSlotBuffers {
    koru::CImage32 buffer32;
    koru::CImage32 clipBase32;
    koru::CImage64 buffer64;
    koru::CImage64 clipBase64;
    TRect clipBaseRect;
};

CLayer::CLayer()
{
    m_pyramid64.SetSourceAndResize(&m_image64);
    m_pyramid32.SetSourceAndResize(&m_image32);
    m_pyramid16.SetSourceAndResize(&m_image16);
    m_pyramid8.SetSourceAndResize(&m_image8);
    m_pyramid1.SetSourceAndResize(&m_image1);
}

CLayer::~CLayer()
{
    RemoveMask();
}

// ---- Lifetime ----

void CLayer::Create(int kind, int width, int height, CDocument* document)
{
    m_owner = document;
    // The size is set before the kind, so Resize still runs under the kind the layer had until
    // now.
    Resize(width, height);
    m_props.kind = kind;
    m_thumbPending = true;
}

void CLayer::Init(int width, int height, CDocument* document)
{
    m_owner = document;
    Resize(width, height);
}

// ---- Size and bounds ----

int CLayer::GetWidth() const
{
    // Kinds listed here answer with the size of their image; the rest, such as pen and vector
    // layers, answer with the stored m_width. The two can differ until SetSize brings the stored
    // size up to date.
    switch (GetKind()) {
    case kLayer1bpp:
        return m_image1.Width();
    case kLayer8bpp:
        return m_image8.Width();
    case kLayer16bpp:
        return m_image16.Width();
    case kLayer32bpp:
    case kLayerText:
        return m_image32.Width();
    case kLayer64bpp:
        return m_image64.Width();
    default:
        return m_width;
    }
}

int CLayer::GetHeight() const
{
    switch (GetKind()) {
    case kLayer1bpp:
        return m_image1.Height();
    case kLayer8bpp:
        return m_image8.Height();
    case kLayer16bpp:
        return m_image16.Height();
    case kLayer32bpp:
    case kLayerText:
        return m_image32.Height();
    case kLayer64bpp:
        return m_image64.Height();
    default:
        return m_height;
    }
}

TRect CLayer::GetUsedRect() const
{
    switch (GetKind()) {
    case kLayer1bpp:
        return m_image1.GetUsedRect();
    case kLayer8bpp:
        return m_image8.GetUsedRect();
    case kLayer16bpp:
        return m_image16.GetUsedRect();
    case kLayer32bpp:
    case kLayerPen:
        return m_image32.GetUsedRect();
    case kLayer64bpp:
        return m_image64.GetUsedRect();
    case kLayerText:
        return m_text.GetTextRect(m_image32);
    default:
        return TRect(0, 0, m_width, m_height);
    }
}

TRect CLayer::GetUsedRectOnCanvas() const
{
    TRect r = GetUsedRect();
    // Used rectangles are in layer coordinates. A pixel layer used from (10, 20) with offset (-4,
    // 5) is used from (6, 25) on the canvas. An empty rectangle is not moved, and other kinds are
    // returned without the offset.
    if (IsPixelLayer() && !r.IsEmpty())
        r.Offset(m_props.ofsx, m_props.ofsy);
    return r;
}

TRect CLayer::GetContentRect()
{
    // Computed anew on each call, so the result follows the pixels without a stale flag, at the
    // price of a scan and of not being const.
    UpdateContentRect();
    return m_contentRect;
}

void CLayer::UpdateContentRect()
{
    switch (GetKind()) {
    case kLayer1bpp:
        m_contentRect = m_image1.GetContentRect();
        break;
    case kLayer8bpp:
        m_contentRect = m_image8.GetContentRect();
        break;
    case kLayer16bpp:
        m_contentRect = m_image16.GetContentRect();
        break;
    case kLayer32bpp:
    case kLayerPen:
        m_contentRect = m_image32.GetContentRect();
        break;
    case kLayer64bpp:
        m_contentRect = m_image64.GetContentRect();
        break;
    case kLayerText:
        m_contentRect = m_text.GetTextRect(m_image32);
        break;
    default:
        // A kind without content of its own yields an empty rectangle here, whereas GetUsedRect
        // gives the full layer area for it.
        m_contentRect.SetEmpty();
        break;
    }
}

int64_t CLayer::GetImageBytes() const
{
    // Counts the full tile grid, whether or not a tile holds its own pixels, so this is an upper
    // figure for the tile data. The first factor is widened so that the product is formed in 64
    // bits. A 32-bit grid of 3 by 2 tiles gives 6 * 65536 = 393216 bytes.
    auto bytes = [](const auto& image, int64_t tileBytes) {
        return int64_t(image.TilesX()) * image.TilesY() * tileBytes;
    };
    switch (GetKind()) {
    case kLayer64bpp:
        // Bytes of one 128 by 128 tile: 16384 pixels times 8 here, and 16384 / 8 = 2048 for the
        // 1-bit image.
        return bytes(m_image64, 131072);
    case kLayer32bpp:
    case kLayerPen:
        return bytes(m_image32, 65536);
    case kLayer16bpp:
        return bytes(m_image16, 32768);
    case kLayer8bpp:
        return bytes(m_image8, 16384);
    case kLayer1bpp:
        return bytes(m_image1, 2048);
    default:
        return 0;
    }
}

bool CLayer::ExtractToImage32(koru::CImage32& image, bool crop) const
{
    const int kind = GetKind();
    if (kind != kLayer32bpp && kind != kLayer8bpp && kind != kLayer1bpp)
        return false;
    TRect r;
    if (crop)
        r = kind == kLayer32bpp ? m_image32.GetContentRect()
            : kind == kLayer8bpp ? m_image8.GetContentRect()
                                 : m_image1.GetContentRect();
    else
        r = TRect(0, 0, GetWidth(), GetHeight());
    // A cropped layer without content ends here, before the caller's image has been resized or
    // cleared.
    if (r.IsEmpty() || r.w <= 0 || r.h <= 0)
        return false;
    // The resulting size is checked besides the return value, since the copy below writes the full
    // r.w by r.h area.
    if (!image.Resize(r.w, r.h) || image.Width() != r.w || image.Height() != r.h)
        return false;
    // The layer is blended onto the image, not stored over it, so the image has to start out as
    // fully transparent.
    image.Fill(0);
    TBlendContext32 ctx = InitBlendParams32(kOpNormal);
    ctx.colour = 0xFF000000;
    if (kind == kLayer32bpp)
        koru::BltRectTileToImage(&ctx, image, 0, 0, m_image32, r.x, r.y, r.w, r.h);
    else if (kind == kLayer8bpp)
        koru::BltRectTileToImage(&ctx, image, 0, 0, m_image8, r.x, r.y, r.w, r.h);
    else
        koru::BltRectTileToImage(&ctx, image, 0, 0, m_image1, r.x, r.y, r.w, r.h);
    return true;
}

// ---- Edit targets ----

void CLayer::GetEditTargets(bool& pixels, bool& mask) const
{
    // Without a mask the pixels are the target whatever maskTarget says, so a value left from a
    // removed mask does no harm.
    if (!m_mask) {
        pixels = true;
        mask = false;
        return;
    }
    // The link turns both targets on. Unlinked, maskTarget 0 selects the pixels and 1 the mask;
    // any other value selects neither.
    pixels = m_props.maskTarget == 0 || m_props.maskLink;
    mask = m_props.maskTarget == 1 || m_props.maskLink;
}

bool CLayer::HasMovableContent() const
{
    if (IsLocked())
        return false;
    const int kind = GetKind();
    // The range test relies on the order of the kind constants between kLayer1bpp and
    // kLayerFolder; a kind inserted between them becomes movable here.
    bool movable = (kind >= kLayer1bpp && kind <= kLayerFolder) || kind == kLayerText || kind == kLayerPen;
    // For a vector layer the search stops at the first object that is both selected and movable.
    if (kind == kLayerVector) {
        for (int i = 0; i < m_objects.GetCount() && !movable; ++i)
            movable = m_objects.IsSelected(i) && m_objects.GetAt(i)->IsMovable();
    }
    // The kinds listed must also have used pixels, so an empty one reports nothing to move. The
    // others are decided by the flag alone.
    switch (kind) {
    case kLayer64bpp:
        return movable && !m_image64.GetUsedRect().IsEmpty();
    case kLayer32bpp:
    case kLayerPen:
        return movable && !m_image32.GetUsedRect().IsEmpty();
    case kLayer8bpp:
        return movable && !m_image8.GetUsedRect().IsEmpty();
    case kLayer1bpp:
        return movable && !m_image1.GetUsedRect().IsEmpty();
    default:
        return movable;
    }
}

// ---- Change marks ----

void CLayer::Touch()
{
    // Two separate change flags are raised: TakeChanged resets just m_changedSinceTaken, so
    // polling it does not lose m_changed. The counter lets a caller compare two moments without
    // resetting anything.
    m_changed = 1;
    ++m_changeCount;
    m_new = 0;
    m_histogramStale = 1;
    m_changedSinceTaken = 1;
    m_changeTime = GetElapsedMs();
}

bool CLayer::TakeChanged()
{
    // Reads and resets in one step: after one Touch the first call returns true and the next
    // false, until Touch runs again.
    const bool was = m_changedSinceTaken != 0;
    m_changedSinceTaken = 0;
    return was;
}

// ---- Copies ----

void CLayer::CopyPropertiesFrom(const CLayer& source, CDocument* document)
{
    // Copying onto itself changes just the owner. Going on would clear the object list below and
    // then copy from that same, now empty, list.
    if (&source == this) {
        m_owner = document;
        return;
    }
    // The owner is set before the switch because SetHalftone takes the resolution from it.
    m_owner = document;
    m_props.Assign(source.m_props);
    // The source is asked through its getters, since for image kinds the true size is that of the
    // image and not of the stored fields.
    m_width = source.GetWidth();
    m_height = source.GetHeight();
    m_changed = source.m_changed;
    m_changeCount = source.m_changeCount;
    m_changeTime = source.m_changeTime;
    m_new = source.m_new;
    m_markH = source.m_markH;
    m_edgeEffect.CopySettingsFrom(source.m_edgeEffect);
    // The properties have been assigned by now, so this is the kind of the source, not the one
    // this layer had before.
    switch (GetKind()) {
    case kLayer8bpp:
        // This sizes m_image1 by the m_image8 present now, which still has its former size.
        // CopyFrom therefore calls UpdateHalftone again once the 8-bit pixels are in place.
        SetHalftone(source.m_props.halftoneType, source.m_props.halftoneLine, true);
        break;
    case kLayerVector: {
        // Flags and items are emptied together, as both are indexed by the same object position.
        m_objects.GetFlags().Clear();
        m_objects.GetItems().Clear();
        const auto& from = source.m_objects;
        for (int i = 0; i < from.GetCount(); ++i) {
            CMaterial* copy = m_objects.InsertNewMaterial(i);
            if (copy) {
                copy->CopyFrom(*from.GetAt(i), document);
                copy->Render3D();  // a stage's copy starts without its bitmap
            }
        }
        // Selection is copied in a second pass, after the insertions. Both counts bound the loop
        // because an insertion may have failed and left this list shorter.
        for (int i = 0; i < m_objects.GetCount() && i < from.GetCount(); ++i)
            m_objects.SetSelected(i, from.IsSelected(i));
        // The numbering never goes back, also when an undo step puts an older copy back.
        m_objects.SetMaterialNumber(std::max(m_objects.GetMaterialNumber(), from.GetMaterialNumber()));
        break;
    }
    case kLayerText:
        m_text.Assign(source.m_text);
        break;
    case kLayerPen:
        m_penStrokes.AssignStrokes(source.m_penStrokes);
        break;
    default:
        break;
    }
    // The source brings its thumbnails up to date first; otherwise the copy would take old ones
    // and, with m_thumbPending cleared below, keep them.
    source.ReadyThumbnails();
    m_thumb64.Copy(source.m_thumb64);
    m_thumb32.Copy(source.m_thumb32);
    m_thumb16.Copy(source.m_thumb16);
    m_thumb8.Copy(source.m_thumb8);
    m_thumbPending = false;
}

void CLayer::CopyFrom(const CLayer& source, CDocument* document)
{
    if (&source == this)
        return;
    // The properties come first: they set the kind that the switch below and the image getters go
    // by.
    CopyPropertiesFrom(source, document);
    const int w = source.GetWidth(), h = source.GetHeight();
    switch (GetKind()) {
    case kLayer64bpp:
        Resize(w, h);
        m_image64.CopyFrom(source.m_image64);
        m_pyramid64.CopyLevels(source.m_pyramid64);
        break;
    case kLayer32bpp:
    case kLayerPen:
    case kLayerVector:
        Resize(w, h);
        m_image32.CopyFrom(source.m_image32);
        m_pyramid32.CopyLevels(source.m_pyramid32);
        // The properties brought over the effect's settings but not its result, which has to be
        // computed from the pixels just copied.
        if (GetKind() != kLayerVector && HasEdgeEffect())
            UpdateEdgeEffect(nullptr);
        break;
    case kLayer16bpp:
        Resize(w, h);
        m_image16.CopyFrom(source.m_image16);
        m_pyramid16.CopyLevels(source.m_pyramid16);
        break;
    case kLayer8bpp:
        Resize(w, h);
        m_image8.CopyFrom(source.m_image8);
        m_pyramid8.CopyLevels(source.m_pyramid8);
        // Now that m_image8 has its final size, the patterns and the size of m_image1 are renewed,
        // and then the dots are drawn. In the other order the resize would follow the drawing.
        UpdateHalftone();
        RenderHalftone();
        break;
    case kLayer1bpp:
        Resize(w, h);
        m_image1.CopyFrom(source.m_image1);
        m_pyramid1.CopyLevels(source.m_pyramid1);
        break;
    case kLayerText:
        m_image32.CopyFrom(source.m_image32);
        m_pyramid32.CopyLevels(source.m_pyramid32);
        break;
    default:
        break;
    }
    if (source.m_frameList.HasFrames())
        m_frameList.CopyFrom(source.m_frameList);
    if (source.m_mask) {
        // If no mask can be made, the copy goes on without one; the pixels are already in place.
        if (CLayerMask* mask = GetOrCreateMask(1))
            mask->CopyFrom(*source.m_mask);
    } else {
        RemoveMask();
    }
    UpdateHistograms();
}

// ---- Composition ----

int CLayer::GetBlendOp() const
{
    // The middle argument is the alpha lock: 0 here and 1 in GetBlendOpAlphaLocked, which
    // otherwise passes the same mode and lumi flag.
    return LayerBlendOpCode(EBlendMode(m_props.mode), 0, m_props.lumi != 0);
}

int CLayer::GetBlendOpAlphaLocked() const
{
    return LayerBlendOpCode(EBlendMode(m_props.mode), 1, m_props.lumi != 0);
}

const koru::CImageTile32* CLayer::GetImage32Level(int level) const
{
    // Level 0 is the full-size image and levels 1 to 10 come from the pyramid; a level outside
    // that range gives null.
    if (level < 0 || level > 10)
        return nullptr;
    // With an edge effect both the full-size image and its levels come from the effect's result,
    // so zoomed views do not mix plain and treated pixels.
    if (HasEdgeEffect())
        return level == 0 ? &m_edgeEffect.GetResult() : m_edgeEffect.GetResultPyramid().GetLevel(level);
    return level == 0 ? &m_image32 : m_pyramid32.GetLevel(level);
}

const koru::CImageTile64* CLayer::GetImage64Level(int level) const
{
    if (level < 0 || level > 10)
        return nullptr;
    return level == 0 ? &m_image64 : m_pyramid64.GetLevel(level);
}

CLayer::TSlotBuffers* CLayer::Slot(int slot)
{
    // Negative slots fall back to slot 0, so Slot(-1) and Slot(0) share the same buffers and
    // overwrite each other's contents. A slot at or past kSlotCount gives null.
    if (slot < 0)
        slot = 0;
    if (slot >= kSlotCount)
        return nullptr;
    // The allocation does not throw: when memory runs out the slot stays empty, null reaches the
    // caller through the getters, and the next request tries again.
    if (!m_slots[slot])
        m_slots[slot].reset(new (std::nothrow) TSlotBuffers());
    return m_slots[slot].get();
}

koru::CImage32* CLayer::GetFolderBuffer(int slot)
{
    TSlotBuffers* s = Slot(slot);
    return s ? &s->buffer32 : nullptr;
}

koru::CImage64* CLayer::GetFolderBuffer64(int slot)
{
    TSlotBuffers* s = Slot(slot);
    return s ? &s->buffer64 : nullptr;
}

koru::CImage32* CLayer::GetGroupBuffer(int slot)
{
    TSlotBuffers* s = Slot(slot);
    return s ? &s->clipBase32 : nullptr;
}

koru::CImage64* CLayer::GetGroupBuffer64(int slot)
{
    TSlotBuffers* s = Slot(slot);
    return s ? &s->clipBase64 : nullptr;
}

TRect* CLayer::GetGroupRect(int slot)
{
    TSlotBuffers* s = Slot(slot);
    return s ? &s->clipBaseRect : nullptr;
}

int64_t CLayer::GetSlotBufferBytes() const
{
    // Uses the stride, so row padding is counted too. The first factor is widened to keep a large
    // image from overflowing int.
    auto bytes = [](const koru::CImageBase& image) { return int64_t(image.Stride()) * image.Height(); };
    int64_t total = 0;
    for (const auto& s : m_slots) {
        if (s)
            total += bytes(s->buffer32) + bytes(s->clipBase32) + bytes(s->buffer64) + bytes(s->clipBase64);
    }
    return total;
}

// ---- Work images ----

namespace {

template <class TTiles>
void EmptyWorkImage(TTiles& image, int w, int h)
{
    // An image of the right size is just cleared and can be used again as it is. One of another
    // size gives up its tiles and row buffers, and no new size is allocated here.
    if (image.Width() == w && image.Height() == h) {
        image.Clear();
    } else {
        image.FreeTiles();
        image.FreeRowBuffers();
    }
}

}  // namespace

void CLayer::ResizeWorkImages()
{
    // The size is recorded because GetDirtyGrid builds its grid from it later, possibly long after
    // this call.
    m_workWidth = GetWidth();
    m_workHeight = GetHeight();
    EmptyWorkImage(m_work64, m_workWidth, m_workHeight);
    EmptyWorkImage(m_work32, m_workWidth, m_workHeight);
    EmptyWorkImage(m_work16, m_workWidth, m_workHeight);
    EmptyWorkImage(m_work8, m_workWidth, m_workHeight);
    EmptyWorkImage(m_work1, m_workWidth, m_workHeight);
    // The grid is kept just when its size and cell size still fit; otherwise it is dropped, and
    // GetDirtyGrid makes a new one when first asked.
    if (m_dirtyReady && m_dirtyGrid.Width() == m_workWidth && m_dirtyGrid.Height() == m_workHeight &&
        m_dirtyGrid.CellSize() == 128) {
        m_dirtyGrid.Clear();
    } else {
        m_dirtyGrid = CDirtyGrid();
        m_dirtyReady = false;
    }
}

CDirtyGrid& CLayer::GetDirtyGrid()
{
    if (!m_dirtyReady) {
        // A cell is as large as a tile, so one dirty cell stands for exactly one tile.
        m_dirtyGrid.Reset(m_workWidth, m_workHeight, 128, true);
        m_dirtyReady = true;
    }
    return m_dirtyGrid;
}

void CLayer::ClearWorkImages()
{
    m_work64.Clear();
    m_work32.Clear();
    m_work16.Clear();
    m_work8.Clear();
    m_work1.Clear();
    // A grid that has not been built holds no marks, so it is not created just to be cleared.
    if (m_dirtyReady)
        m_dirtyGrid.Clear();
}

void CLayer::RestoreDirtyTiles()
{
    if (!IsPixelLayer() || !HasDirtyCells())
        return;
    std::vector<TRect> cells;
    m_dirtyGrid.GetDirtyCells(cells);
    for (const TRect& cell : cells) {
        // Cell origins are multiples of 128: a cell at (256, 128) is tile column 2, row 1.
        const int col = cell.x / 128, row = cell.y / 128;
        switch (GetKind()) {
        case kLayer64bpp:
            // The direction is from the work image to the layer, which puts the tile kept there
            // back in place of the edited one.
            m_image64.CopyTile(col, row, GetWork64());
            break;
        case kLayer32bpp:
            m_image32.CopyTile(col, row, GetWork32());
            break;
        case kLayer16bpp:
            m_image16.CopyTile(col, row, GetWork16());
            break;
        case kLayer8bpp:
            m_image8.CopyTile(col, row, GetWork8());
            break;
        default:
            m_image1.CopyTile(col, row, GetWork1());
            break;
        }
    }
    // One refresh over the bounds of the dirty cells replaces a refresh per tile. The grid is not
    // cleared here, so the caller decides when the marks end.
    const TRect bounds = m_dirtyGrid.GetBounds();
    RefreshRect(bounds.x, bounds.y, bounds.w, bounds.h, true);
}

namespace {

// Tile (col, row) of a and b exchanged through spare, an image of the same grid.
template <class TTiles>
void SwapTile(TTiles& a, TTiles& b, TTiles& spare, int col, int row)
{
    spare.CopyTile(col, row, a);
    a.CopyTile(col, row, b);
    b.CopyTile(col, row, spare);
    // Freed at once, so the spare image holds at most one tile however many are exchanged.
    spare.FreeTile(col, row);
}

template <class TTiles>
void SwapTiles(TTiles& image, TTiles& work, const std::vector<TRect>& cells)
{
    // When the spare cannot be sized, nothing has been exchanged yet and both images stay as they
    // were.
    TTiles spare;
    if (!spare.Resize(image.Width(), image.Height()))
        return;
    for (const TRect& cell : cells)
        SwapTile(image, work, spare, cell.x / 128, cell.y / 128);
}

}  // namespace

void CLayer::SwapScratchTiles()
{
    if (!IsPixelLayer() || !HasDirtyCells())
        return;
    std::vector<TRect> cells;
    m_dirtyGrid.GetDirtyCells(cells);
    // The exchange is its own inverse: a second call with the same dirty cells puts the first
    // state back, which suits switching between before and after. Unlike RestoreDirtyTiles, this
    // does not refresh, so the caller has to.
    switch (GetKind()) {
    case kLayer64bpp:
        SwapTiles(m_image64, GetWork64(), cells);
        break;
    case kLayer32bpp:
        SwapTiles(m_image32, GetWork32(), cells);
        break;
    case kLayer16bpp:
        SwapTiles(m_image16, GetWork16(), cells);
        break;
    case kLayer8bpp:
        SwapTiles(m_image8, GetWork8(), cells);
        break;
    default:
        SwapTiles(m_image1, GetWork1(), cells);
        break;
    }
}

// ---- Housekeeping of images ----

void CLayer::FreeUnusedImages()
{
    const int kind = GetKind();
    const bool keep1 = kind == kLayer1bpp, keep8 = kind == kLayer8bpp, keep32 = kind == kLayer32bpp,
               keep64 = kind == kLayer64bpp;
    // For other kinds, among them text and pen layers that draw from m_image32, nothing is freed.
    if (!keep1 && !keep8 && !keep32 && !keep64)
        return;
    if (!keep1) {
        m_image1.Clear();
        m_pyramid1.ClearLevels();
    }
    if (!keep8) {
        m_image8.Clear();
        m_pyramid8.ClearLevels();
    }
    if (!keep32) {
        m_image32.Clear();
        m_pyramid32.ClearLevels();
    }
    if (!keep64) {
        m_image64.Clear();
        m_pyramid64.ClearLevels();
    }
}

void CLayer::ClearThumbnails()
{
    m_thumb64.Fill(0);
    m_thumb32.Fill(0);
    m_thumb16.Fill(0);
    m_thumb8.Fill(0);
}

void CLayer::SetSize(int width, int height)
{
    // Sets the stored size and brings dependents in line, but does not resize the layer's own
    // image. That has to be done before, because ResizeWorkImages measures an image kind by its
    // image. The refresh comes after the pyramids and work images have their new size.
    m_width = width;
    m_height = height;
    m_frameList.Resize(width, height);
    m_frameList.Redraw();
    m_edgeEffect.Resize(width, height);
    ResizePyramid();
    ResizeWorkImages();
    Refresh(true);
    if (m_mask) {
        // The mask's levels must have their new size before they are rebuilt from its pixels.
        m_mask->ResizePyramid();
        m_mask->RebuildMipmaps();
    }
}

namespace {

// Every pixel of the image outside keep becomes 0: whole tiles become uniform 0, edge tiles are cleared pixel
// by pixel.
template <class TTiles>
void ClearOutsideRect(TTiles& image, TRect keep)
{
    // When nothing of keep lies within the image, it is made empty, and the loop below then clears
    // each tile.
    if (!ClipRectToSize(image.Size(), keep))
        keep = TRect();
    for (int row = 0; row < image.TilesY(); ++row) {
        for (int col = 0; col < image.TilesX(); ++col) {
            const TRect tile(col * 128, row * 128, 128, 128);
            const TRect in = TRect::Intersected(tile, keep);
            // A tile that keep does not touch is set as one value, without visiting its pixels.
            if (in.IsEmpty() || in.w <= 0 || in.h <= 0) {
                image.SetTileValue(col, row, 0);
                continue;
            }
            if (in == tile)
                continue;
            // The last column and row of tiles can reach past the image: at a width of 300 the
            // third tile starts at 256 and is walked to 300, not to 384.
            const int x1 = std::min(tile.Right(), image.Width()), y1 = std::min(tile.Bottom(), image.Height());
            for (int y = tile.y; y < y1; ++y) {
                for (int x = tile.x; x < x1; ++x) {
                    if (!in.Contains(x, y))
                        image.SetPixel(x, y, 0);
                }
            }
        }
    }
}

}  // namespace

void CLayer::ClearOutside(const koru::CImageTile8& selection)
{
    // An empty selection leaves the layer alone; taken literally, everything would be outside it
    // and be erased.
    if (selection.GetUsedRect().IsEmpty())
        return;
    // The selection is 0 outside the canvas: layer pixels beyond it go as well.
    const int x = -m_props.ofsx, y = -m_props.ofsy, w = selection.Width(), h = selection.Height();
    // The selection's area in layer coordinates. With ofsx 30 and a selection 100 wide it runs
    // from -30 to 69, so layer columns from 70 on lie beyond it. The masked operation works within
    // this area, and ClearOutsideRect handles the rest.
    const TRect covered(x, y, w, h);
    switch (GetKind()) {
    case kLayer64bpp: {
        TBlendContext64 ctx;
        ctx.Init(kOpEraseOutside);
        koru::PaintMasked64(&ctx, m_image64, x, y, selection, 0, 0, w, h, nullptr);
        ClearOutsideRect(m_image64, covered);
        break;
    }
    case kLayer32bpp: {
        TBlendContext32 ctx;
        ctx.Init(kOpEraseOutside);
        koru::PaintMasked32(&ctx, m_image32, x, y, selection, 0, 0, w, h, nullptr);
        ClearOutsideRect(m_image32, covered);
        break;
    }
    case kLayer16bpp: {
        TBlendContext16 ctx;
        ctx.Init(kOpSubtractOutside);
        koru::PaintMasked16(&ctx, m_image16, x, y, selection, 0, 0, w, h, nullptr);
        ClearOutsideRect(m_image16, covered);
        break;
    }
    case kLayer8bpp: {
        TBlendContext8 ctx = InitBlendParams8(kOpSubtractOutside);
        m_image8.BltRect(&ctx, x, y, selection, 0, 0, w, h, nullptr);
        ClearOutsideRect(m_image8, covered);
        break;
    }
    case kLayer1bpp: {
        TBlendContextBits ctx;
        ctx.Init(kOpSubtractOutside);
        koru::PaintMasked1(&ctx, m_image1, x, y, selection, 0, 0, w, h, nullptr);
        ClearOutsideRect(m_image1, covered);
        break;
    }
    default:
        return;
    }
    // Runs once, after both clearing steps, so that derived images see the final pixels.
    Refresh(true);
}

void CLayer::SetHalftone(int type, int lines, bool rerender)
{
    if (GetKind() != kLayer8bpp)
        return;
    m_props.halftoneType = type;
    // At least 5 lines are stored, and Build gets the stored value: a request for 2 is kept and
    // built as 5.
    m_props.halftoneLine = std::max(lines, 5);
    // Type 0 means no patterns. It returns before the resize below, so m_image1 keeps its size
    // even when rerender is set.
    if (type == 0) {
        m_halftone.reset();
        return;
    }
    if (!m_halftone)
        m_halftone.reset(new (std::nothrow) CHalftonePatterns());
    // A layer without a document is built for 600 dpi.
    if (m_halftone)
        m_halftone->Build(type, m_props.halftoneLine, m_owner ? m_owner->GetDpi() : 600);
    if (rerender) {
        // Despite the flag's name, this only gives the 1-bit image and its levels the size of the
        // 8-bit one; drawing the dots is left to RenderHalftone.
        m_image1.Resize(m_image8.Width(), m_image8.Height());
        m_pyramid1.Resize();
    }
}

void CLayer::UpdateHalftone()
{
    if (GetKind() != kLayer8bpp)
        return;
    // Builds again from the stored settings, which picks up a changed document resolution or size
    // of m_image8.
    SetHalftone(m_props.halftoneType, m_props.halftoneLine, true);
}

bool CLayer::ReduceDepth()
{
    switch (GetKind()) {
    case kLayer32bpp:
        return ReduceDepth32();
    case kLayer8bpp:
        return ReduceDepth8();
    default:
        return false;
    }
}

void CLayer::Render3DObjects()
{
    if (!IsVector())
        return;
    for (int i = 0; i < m_objects.GetCount(); ++i)
        m_objects.GetAt(i)->Render3D();
}

void CLayer::SetNameFromUtf16Be(const uint8_t* bytes, int units)
{
    QString name;
    // A negative count gives an empty name, and the loop below then does not run.
    name.resize(units > 0 ? units : 0);
    // The high byte comes first: 0x30, 0x42 become 0x3042. Units are copied one by one, so
    // surrogate pairs stay in order. The caller must supply 2 * units bytes, as a terminating zero
    // is not looked for.
    for (int i = 0; i < units; ++i)
        name[i] = QChar(ushort(bytes[2 * i] << 8 | bytes[2 * i + 1]));
    m_props.name = std::move(name);
}
