/*
 * Keeps copies of the current layer, its mask and the selection so that a rectangle can be put
 * back, and produces composited pixels of the document. Merged rows and 128-pixel tiles are
 * composited on first request and then served from caches until FreeCompositeCache empties them,
 * while the single-row readers composite afresh on each call. The preview takes a separate path
 * and blends layer pixels directly, without the compositor. The last part finds the layers
 * touching a canvas rectangle and applies the displacement map in the stroke buffers to them.
 * Rectangles and points change between canvas and layer coordinates by the layer offset, so each
 * method's coordinate space matters.
 */
#include "document/document.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "core/blend/blend_mode.h"
#include "core/blend/kernel_table.h"
#include "core/image/pixel_helpers.h"
#include "document/animation.h"
#include "core/util/memory.h"
#include "core/tile/tiled_blit.h"
#include "render/base/composite_hooks.h"
#include "render/base/composite_options.h"
#include "tools/base/selection.h"

// Copies the whole current layer into the backup that matches its pixel format and notes the
// layer's id, which RestoreCurrentLayerRect compares before it writes anything back.
void CDocument::BackupCurrentLayer()
{
    // All five formats are emptied first, so after a change of layer kind no pixels of the former
    // layer linger in a backup of another format.
    m_backup64.Clear();
    m_backup32.Clear();
    m_backup16.Clear();
    m_backup8.Clear();
    m_backup1.Clear();
    CLayer* layer = GetCurrentLayer();
    if (!layer)
        return;
    m_backupLayerId = layer->GetId();
    switch (layer->GetKind()) {
    case kLayer64bpp:
        m_backup64.CopyFromParallel(layer->GetTiles64());
        break;
    case kLayer32bpp:
    case kLayerPen:
        m_backup32.CopyFromParallel(layer->GetTiles32());
        break;
    case kLayer16bpp:
        m_backup16.CopyFromParallel(layer->GetTiles16());
        break;
    case kLayer8bpp:
        m_backup8.CopyFromParallel(layer->GetTiles8());
        break;
    case kLayer1bpp:
        m_backup1.CopyFromParallel(layer->GetTiles1());
        break;
    default:
        break;
    }
    // The blur buffer takes the layer's own size, which may differ from the canvas size that
    // FitLayerImages uses for the stroke buffers.
    m_strokeBuffers.ResizeBlur(layer->GetWidth(), layer->GetHeight());
}

// Clearing comes first, so a missing layer or a layer without a mask leaves an empty backup and
// not the mask of an earlier layer.
void CDocument::BackupCurrentMask()
{
    m_maskBackup.Clear();
    const CLayer* layer = GetCurrentLayer();
    if (layer && layer->GetMask())
        m_maskBackup.CopyFrom(layer->GetMask()->GetImage());
}

// Refreshes the backup from the selection, not the reverse; with no selection the backup ends up
// empty.
void CDocument::ReloadCurrentSelection()
{
    m_selectionBackup.Clear();
    if (const CSelection* selection = GetCurrentSelection())
        m_selectionBackup.CopyFrom(selection->GetMask());
}

// Releases the arrays of row pointers and the spare row, but not the rows they point to.
// FreeCompositeCache has to run before this, because with the arrays gone and count at 0 it can no
// longer reach those rows.
void CDocument::FreeMergedRows()
{
    for (TMergedRows& cache : m_mergedRows) {
        std::free(cache.rows);
        cache.rows = nullptr;
        cache.count = 0;
    }
    koru::FreePixels(m_spareRow);
    m_spareRow = nullptr;
}

// Drops the composited pixels but keeps the pointer arrays and their counts, so GetMergedRow can
// fill the same slots again. Anything that changes the visible result has to lead here, or the old
// rows and tiles continue to be served.
void CDocument::FreeCompositeCache()
{
    for (TMergedRows& cache : m_mergedRows) {
        for (int i = 0; i < cache.count; ++i) {
            koru::FreePixels(cache.rows[i]);
            cache.rows[i] = nullptr;
        }
    }
    m_mergedCache.Clear();
}

// Composites the band that contains the row and hands its rows out to the cache, so that
// neighbouring rows need no further compositing. False means that compositing failed; running out
// of memory still returns true, and GetMergedRow then falls back to the spare row.
bool CDocument::BuildMergedBand(int row, bool withSelection, TMergedRows& cache)
{
    koru::CImage32 image(m_width, kMergedBandRows);
    if (image.Width() != m_width || image.Height() != kMergedBandRows)
        return true;
    // The compositor gets the band's index and not a pixel row. With bands of 128 rows, for
    // example, row 290 lies in band 2, which starts at y0 = 256.
    const int band = row / kMergedBandRows;
    TCompositeOptions options;
    options.showActiveOnly = m_showActiveOnly;
    if (!CompositeLayersSerial(*m_compositor, &image, nullptr, options, band, 0))
        return false;
    const int y0 = band * kMergedBandRows;
    if (withSelection) {
        // GetMergedRow has already made sure that a selection exists, so the pointer is used
        // unchecked. The mask is read from y0 so that it lines up with the band.
        const CSelection* selection = GetCurrentSelection();
        TBlendContext32 ctx = InitBlendParams32(kOpTowardGrey);
        ctx.colour = 0xFF000000;
        ctx.opacity = 255;
        koru::BltRectTile8ToImage32(&ctx, image, 0, 0, selection->GetMask(), 0, y0, m_width, kMergedBandRows,
                                    nullptr);
    }
    // The last band may reach past the canvas, and the cache must not be written there. With bands
    // of 128 rows and a height of 300, the band at 256 hands out 44 rows.
    const int rows = std::min(kMergedBandRows, m_height - y0);
    for (int j = 0; j < rows; ++j) {
        // The slot is a reference into the cache, so the allocation below lands there directly.
        // Rows that are already cached are kept, since callers may hold their pointers.
        uint32_t*& slot = cache.rows[y0 + j];
        if (slot)
            continue;
        slot = static_cast<uint32_t*>(koru::AllocPixels(size_t(m_width) * sizeof(uint32_t)));
        if (slot)
            std::memcpy(slot, image.RowAddress(j), size_t(m_width) * sizeof(uint32_t));
    }
    // A row that found no memory of its own is handed out in the spare row.
    if (!cache.rows[row] && m_spareRow)
        std::memcpy(m_spareRow, image.RowAddress(row - y0), size_t(m_width) * sizeof(uint32_t));
    return true;
}

// Returns a row of m_width pixels that the document owns; the caller must not free it. Plain rows
// and rows with the selection drawn in are cached apart. Null means a row outside the canvas, no
// selection when one was asked for, or failed compositing.
const uint32_t* CDocument::GetMergedRow(int row, bool withSelection)
{
    if (row < 0 || row >= m_height)
        return nullptr;
    if (withSelection && !GetCurrentSelection())
        return nullptr;
    TMergedRows& cache = m_mergedRows[withSelection ? 1 : 0];
    // A row beyond the pointer array has no slot to fill, so the spare row is returned, which is
    // itself null after FreeMergedRows.
    if (row >= cache.count)
        return m_spareRow;
    if (!cache.rows[row] && !BuildMergedBand(row, withSelection, cache))
        return nullptr;
    // The spare row is one shared buffer: its contents last only until another row has to fall
    // back on it.
    return cache.rows[row] ? cache.rows[row] : m_spareRow;
}

// ---- Rectangle backups and restores ----

namespace {

// The backup of src over the rectangle: a whole copy when it covers src, else its tiles.
template <class TTiles>
void BackupRect(TTiles& backup, const TTiles& src, const TRect& rect)
{
    if (rect.x <= 0 && rect.y <= 0 && rect.Right() >= src.Width() && rect.Bottom() >= src.Height()) {
        backup.CopyFrom(src);
        return;
    }
    // Tiles are copied to the same positions, so both images need equal dimensions before the
    // partial copy.
    if (backup.Width() != src.Width() || backup.Height() != src.Height())
        backup.Resize(src.Width(), src.Height());
    backup.CopyTilesInRect(src, rect);
}

// The rectangle of src copied onto the same place of dst (op 0, full opacity).
template <class TTiles>
void CopyBackRect(TTiles& dst, const TTiles& src, const TRect& r)
{
    using TValue = typename TTiles::Value;
    // The tile classes offer this copy under different method names, so the branch is picked at
    // compile time and only the matching call is instantiated. The same helper serves both
    // directions, from backup to image and from image to backup.
    TBlendContext<TValue> ctx;
    ctx.Init(kOpCopy);
    if constexpr (std::is_same_v<TTiles, koru::CImageTile1>)
        dst.BlendRect(&ctx, r.x, r.y, src, r.x, r.y, r.w, r.h);
    else if constexpr (std::is_same_v<TTiles, koru::CImageTile8>)
        dst.BltRectNoMask(&ctx, r.x, r.y, src, r.x, r.y, r.w, r.h);
    else
        dst.BltRect(&ctx, r.x, r.y, src, r.x, r.y, r.w, r.h);
}

}  // namespace

// Updates only part of the backup, in layer coordinates. Unlike BackupCurrentLayer it leaves the
// backups of the other formats alone, and it clears the blur buffer where that one resizes it.
void CDocument::BackupCurrentLayerRect(int x, int y, int w, int h)
{
    CLayer* layer = GetCurrentLayer();
    if (!layer)
        return;
    m_backupLayerId = layer->GetId();
    const TRect r(x, y, w, h);
    switch (layer->GetKind()) {
    case kLayer64bpp:
        BackupRect(m_backup64, layer->GetTiles64(), r);
        break;
    case kLayer32bpp:
    case kLayerPen:
        BackupRect(m_backup32, layer->GetTiles32(), r);
        break;
    case kLayer16bpp:
        BackupRect(m_backup16, layer->GetTiles16(), r);
        break;
    case kLayer8bpp:
        BackupRect(m_backup8, layer->GetTiles8(), r);
        break;
    case kLayer1bpp:
        BackupRect(m_backup1, layer->GetTiles1(), r);
        break;
    default:
        break;
    }
    m_strokeBuffers.ClearBlur();
}

// Takes the rectangle in layer coordinates and reads the backup that matches the layer's present
// kind.
void CDocument::RestoreCurrentLayerRect(const TRect& rect)
{
    CLayer* layer = GetCurrentLayer();
    // Backups of another layer are never written into this one.
    if (!layer || layer->GetId() != m_backupLayerId || rect.w <= 0 || rect.h <= 0)
        return;
    switch (layer->GetKind()) {
    case kLayer64bpp:
        CopyBackRect(layer->GetTiles64(), m_backup64, rect);
        break;
    case kLayer32bpp:
    case kLayerPen:
        CopyBackRect(layer->GetTiles32(), m_backup32, rect);
        break;
    case kLayer16bpp:
        CopyBackRect(layer->GetTiles16(), m_backup16, rect);
        break;
    case kLayer8bpp:
        CopyBackRect(layer->GetTiles8(), m_backup8, rect);
        break;
    case kLayer1bpp:
        CopyBackRect(layer->GetTiles1(), m_backup1, rect);
        break;
    default:
        return;
    }
    // The pixels were written straight into the tiles, so what the layer derives from them has to
    // be refreshed over the same rectangle.
    if (layer->IsPixelOrPen())
        layer->RefreshRect(rect);
}

void CDocument::BackupCurrentMaskRect(int x, int y, int w, int h)
{
    const CLayer* layer = GetCurrentLayer();
    if (!layer || !layer->GetMask())
        return;
    const koru::CImageTile16& mask = layer->GetMask()->GetImage();
    const TRect r(x, y, w, h);
    if (r.x <= 0 && r.y <= 0 && r.Right() >= mask.Width() && r.Bottom() >= mask.Height()) {
        m_maskBackup.CopyFrom(mask);
        return;
    }
    // A backup of another size has nothing valid to update in part, so the whole mask is copied,
    // even for a small rectangle.
    if (m_maskBackup.Width() != mask.Width() || m_maskBackup.Height() != mask.Height())
        m_maskBackup.CopyFrom(mask);
    else
        CopyBackRect(m_maskBackup, mask, r);
}

void CDocument::BackupSelectionRect(int x, int y, int w, int h)
{
    const CSelection* selection = GetCurrentSelection();
    if (!selection)
        return;
    const koru::CImageTile8& mask = selection->GetMask();
    const TRect r(x, y, w, h);
    // Either a rectangle that covers the mask or a backup of another size calls for a full copy;
    // otherwise only the rectangle is brought up to date.
    if ((r.x <= 0 && r.y <= 0 && r.Right() >= mask.Width() && r.Bottom() >= mask.Height())
        || m_selectionBackup.Width() != mask.Width() || m_selectionBackup.Height() != mask.Height()) {
        m_selectionBackup.CopyFrom(mask);
        return;
    }
    CopyBackRect(m_selectionBackup, mask, r);
}

// Writes the backed-up mask pixels into the live selection, then rebuilds the pyramid over the
// same rectangle so that its levels agree with the restored mask.
void CDocument::RestoreSelectionRect(const TRect& rect)
{
    CSelection* selection = GetCurrentSelection();
    if (!selection || rect.w <= 0 || rect.h <= 0)
        return;
    CopyBackRect(selection->GetMask(), m_selectionBackup, rect);
    RebuildMipmap8Rect(selection->GetPyramid(), rect.x, rect.y, rect.w, rect.h, 10);
}

bool RebuildMipmap8Rect(CMipmap8& pyramid, int x, int y, int w, int h, int levelCount)
{
    return pyramid.RebuildRect(x, y, w, h, levelCount);
}

// The stroke buffers follow the canvas size even when no layer is given; a null layer merely skips
// the pyramid.
void CDocument::FitLayerImages(CLayer* layer)
{
    m_strokeBuffers.Resize(m_width, m_height);
    if (layer)
        layer->ResizePyramid();
}

// ---- Merged pixels ----

namespace {

// The colour over opaque white by the alpha-locked normal blend: opaque.
uint32_t OverWhite(uint32_t colour)
{
    // The destination starts opaque, which is what the opaque kernel needs. If the mode has no
    // kernels, the result is plain white.
    uint32_t dst = 0xFFFFFFFFu;
    if (const TModeKernels* k = GetModeKernels(kOpNormalLocked))
        k->opaque32(&dst, &colour, 255);
    return dst;
}

}  // namespace

// Reads one canvas pixel through the tile cache, so many reads in the same 128 by 128 area cost a
// single compositing pass. Points outside the canvas give 0.
uint32_t CDocument::GetMergedPixel(int x, int y)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    // The tile is composited in place with a shifted origin: for x = 300 and y = 130, col is 2,
    // row is 1 and the horizontal shift is -256.
    const int col = x / 128, row = y / 128;
    if (!m_mergedCache.GetTile(col, row)) {
        koru::CImage32* tile = m_mergedCache.TileAlloc(col, row);
        // Without memory for the tile, the value the cache holds for that whole tile stands in for
        // the pixel.
        if (!tile)
            return m_mergedCache.UniformValue(col, row);
        const TCompositeOptions options = MergedPixelCompositeOptions(m_showActiveOnly);
        if (!CompositeLayersSerial(*m_compositor, tile, nullptr, options, row, -128 * col)) {
            // The tile has to go after a failure, or the next call would find it and take its
            // contents for a finished composite.
            m_mergedCache.FreeTile(col, row);
            return 0;
        }
    }
    uint32_t p = 0;
    m_mergedCache.GetPixel(&p, x, y);
    return p;
}

// Composites a full-width, one-row image for a single pixel and caches nothing. That lets each
// caller choose its own background and flags without disturbing the cached tiles, but makes it
// costly for reading many pixels.
uint32_t CDocument::CompositeRowPixel(int x, int y, uint32_t background, bool forceBlackOrWhite,
                                      bool ignoreHalftone)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    koru::CImage32 row(m_width, 1);
    if (row.Width() != m_width)
        return 0;
    TCompositeOptions options;
    options.background = background;
    options.forceBlackOrWhite = forceBlackOrWhite;
    options.ignoreHalftone = ignoreHalftone;
    options.showActiveOnly = m_showActiveOnly;
    // The image is one row high, so the band index is simply y.
    if (!CompositeLayersSerial(*m_compositor, &row, nullptr, options, y, 0))
        return 0;
    uint32_t p = 0;
    row.GetPixel(&p, x, 0);
    return p;
}

uint32_t CDocument::GetMergedPixelInRow(int x, int y)
{
    return CompositeRowPixel(x, y, DocumentBackground(m_checkerBG, m_bgColor), false, true);
}

uint32_t CDocument::GetMergedPixelNoBackground(int x, int y)
{
    // A background of 0 is fully transparent, so the returned alpha comes from the layers and not
    // from the paper.
    return CompositeRowPixel(x, y, 0, true, true);
}

// With check set, a point outside gives 0 and a fully transparent colour is returned as it is.
// Without it, both go on to OverWhite and come out opaque. Note that flagB is inverted on its way
// to ignoreHalftone.
uint32_t CDocument::GetMergedPixelOverWhite(int x, int y, bool flagA, bool flagB, bool check)
{
    const bool outside = x < 0 || y < 0 || x >= m_width || y >= m_height;
    if (check && outside)
        return 0;
    const uint32_t colour = CompositeRowPixel(x, y, DocumentBackground(m_checkerBG, m_bgColor), flagA, !flagB);
    if (check && (colour >> 24) == 0)
        return colour;
    return OverWhite(colour);
}

// Fills the image by picking one merged pixel for each output pixel, without averaging. The image
// is left unfilled if the size is below 1 or the resize fails.
void CDocument::RenderCompositeSample(const TRect& rect, int outW, int outH, koru::CImage32& image)
{
    if (outW < 1 || outH < 1 || !image.Resize(outW, outH))
        return;
    for (int j = 0; j < outH; ++j) {
        // Multiplying before dividing spreads the samples evenly, and 64 bits keep the product
        // from overflowing. A height of 1000 sampled to 4 rows reads offsets 0, 250, 500 and 750.
        const int y = rect.y + static_cast<int>(static_cast<int64_t>(j) * rect.h / outH);
        uint32_t* out = image.RowAddress(j);
        for (int i = 0; i < outW; ++i)
            out[i] = GetMergedPixel(rect.x + static_cast<int>(static_cast<int64_t>(i) * rect.w / outW), y);
    }
}

// ---- Layers under a point ----

namespace {

// Whether the layer shows a pixel at the canvas point, by the format of its kind.
bool ShowsPixelAt(const CLayer& layer, int x, int y)
{
    // The frame image is read at the canvas point itself, so this test must come before the layer
    // offset is subtracted.
    if (layer.GetFrameList().HasFrames()) {
        uint32_t p = 0;
        layer.GetFrameList().GetImage().GetPixel(&p, x, y);
        return (p >> 24) != 0;
    }
    x -= layer.GetOffsetX();
    y -= layer.GetOffsetY();
    switch (layer.GetKind()) {
    case kLayer64bpp: {
        uint64_t p = 0;
        layer.GetTiles64().GetPixel(&p, x, y);
        // A 64-bit pixel carries its alpha in the top 16 bits, whereas a 32-bit one has it in the
        // top 8.
        return (p >> 48) != 0;
    }
    case kLayerText:
        // Text has an offset of its own on top of the layer's; after that its pixels are read like
        // those of a 32-bit layer.
        x -= layer.GetText().GetTextOffsetX();
        y -= layer.GetText().GetTextOffsetY();
        [[fallthrough]];
    case kLayer32bpp:
    case kLayerPen:
    case kLayerVector: {
        uint32_t p = 0;
        layer.GetTiles32().GetPixel(&p, x, y);
        return (p >> 24) != 0;
    }
    case kLayer8bpp: {
        uint8_t v = 0;
        layer.GetTiles8().GetPixel(&v, x, y);
        return v != 0;
    }
    case kLayer1bpp: {
        uint8_t b = 0;
        layer.GetTiles1().GetPixel(&b, x, y);
        return b != 0;
    }
    default:
        return false;
    }
}

}  // namespace

// Collects the indices of the layers that show something at the canvas point, topmost first, and
// returns whether there were any. Earlier contents of out are discarded even when the point lies
// outside.
bool CDocument::HitTestLayers(int x, int y, bool skipDraft, std::vector<int>& out) const
{
    out.clear();
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return false;
    for (int i = GetLayerCount() - 1; i >= 0; --i) {
        const CLayer& layer = *GetLayer(i);
        if (layer.GetOpacity() == 0 || !IsLayerVisible(i) || (skipDraft && layer.IsDraft()) || layer.IsFolder()
            || layer.IsMasking())
            continue;
        // A clipped layer appears only where its base does, so the base must be found, visible and
        // non-empty at this point.
        if (layer.IsClipping()) {
            bool found = false;
            const int base = FindClipBase(i, found);
            if (base < 0 || !IsLayerVisible(base) || !ShowsPixelAt(*GetLayer(base), x, y))
                continue;
        }
        if (ShowsPixelAt(layer, x, y))
            out.push_back(i);
    }
    return !out.empty();
}

// ---- Preview ----

void BlendPixelByMode(int mode, uint32_t& dst, uint32_t src, int opacity)
{
    // A mode outside the range, or an opacity of 0 or less, leaves dst untouched.
    if (mode < kBlendNormal || mode > kBlendLuminosity || opacity <= 0)
        return;
    const TModeKernels* k = GetModeKernels(LayerBlendOpCode(EBlendMode(mode), 0, false));
    if (!k)
        return;
    const uint8_t o = uint8_t(std::min(opacity, 255));
    // The opaque kernel is chosen only when dst has full alpha; over anything less, the
    // translucent one has to work out the resulting alpha too.
    if ((dst >> 24) == 255)
        k->opaque32(&dst, &src, o);
    else
        k->translucent32(&dst, &src, o);
}

// Draws a reduced picture of the rectangle by sampling each layer once per output pixel, from the
// lowest index up, and flattens the result over white.
void CDocument::RenderPreview(const TRect& rect, int w, int h, koru::CImage32& image) const
{
    if (!image.Resize(w, h) || w <= 0 || h <= 0)
        return;
    const uint32_t start = m_checkerBG ? 0u : m_bgColor;
    const int count = GetLayerCount();
    std::vector<int> shown;
    // The layers are filtered once here, because these tests do not depend on the pixel. With
    // animation enabled, only layers of the shown frame remain.
    for (int i = 0; i < count; ++i) {
        const CLayer& layer = *GetLayer(i);
        if (IsLayerVisible(i) && !layer.IsMasking() && layer.GetOpacity() > 0
            && (!m_animation || !m_animation->IsEnabled() || m_animation->IsLayerInShownFrame(i)))
            shown.push_back(i);
    }
    for (int j = 0; j < h; ++j) {
        uint32_t* out = image.RowAddress(j);
        const int sy = int(int64_t(j) * rect.h / h) + rect.y;
        for (int i = 0; i < w; ++i) {
            const int sx = int(int64_t(i) * rect.w / w) + rect.x;
            uint32_t c = start;
            if (sx < 0 || sy < 0 || sx >= m_width || sy >= m_height) {
                out[i] = c;
                continue;
            }
            for (int index : shown) {
                const CLayer& layer = *GetLayer(index);
                const int o = layer.GetOpacity();
                const int lx = sx - layer.GetOffsetX(), ly = sy - layer.GetOffsetY();
                switch (layer.GetKind()) {
                case kLayer64bpp: {
                    uint64_t p = 0;
                    layer.GetTiles64().GetPixel(&p, lx, ly);
                    uint32_t q = koru::Pixel64To32(&p);
                    // The pixel's alpha moves into the opacity and the colour is passed as opaque,
                    // so alpha is not applied twice. Alpha 128 with layer opacity 200 gives (25600
                    // + 127) / 255 = 100.
                    if (q >> 24)
                        BlendPixelByMode(layer.GetBlendMode(), c, q | 0xFF000000u, ((q >> 24) * o + 127) / 255);
                    break;
                }
                case kLayer32bpp:
                case kLayerVector: {
                    uint32_t q = 0;
                    layer.GetTiles32().GetPixel(&q, lx, ly);
                    if (q >> 24)
                        BlendPixelByMode(layer.GetBlendMode(), c, q | 0xFF000000u, ((q >> 24) * o + 127) / 255);
                    break;
                }
                case kLayer8bpp: {
                    uint8_t v = 0;
                    layer.GetTiles8().GetPixel(&v, lx, ly);
                    // These pixels hold only coverage, so the colour comes from the layer and the
                    // coverage scales its opacity: 100 at opacity 128 gives 50.
                    if (v)
                        BlendPixelByMode(layer.GetBlendMode(), c, layer.GetColor() | 0xFF000000u, v * o / 255);
                    break;
                }
                case kLayer1bpp: {
                    uint8_t b = 0;
                    layer.GetTiles1().GetPixel(&b, lx, ly);
                    if (b)
                        BlendPixelByMode(layer.GetBlendMode(), c, layer.GetColor() | 0xFF000000u, o);
                    break;
                }
                default:
                    break;
                }
            }
            out[i] = OverWhite(c);
        }
    }
}

// ---- Liquify and layers in a rectangle ----

void CDocument::GetLiquifyMargins(const koru::CImageTile64& map, const TRect& rect, int& marginX, int& marginY)
{
    // Whole tiles are scanned, so displacements just outside the rectangle count too and the
    // margins may come out larger than strictly needed, never smaller.
    TRect r = rect;
    r.AlignOutward(128);
    int64_t maxX = 0, maxY = 0;
    for (int row = std::max(0, r.y / 128); row < std::min(map.TilesY(), (r.Bottom() + 127) / 128); ++row) {
        for (int col = std::max(0, r.x / 128); col < std::min(map.TilesX(), (r.Right() + 127) / 128); ++col) {
            const koru::CImage64* tile = map.GetTile(col, row);
            // A tile that is not allocated adds nothing to the maxima.
            if (!tile)
                continue;
            for (int y = 0; y < tile->Height(); ++y) {
                const uint64_t* p = tile->RowAddress(y);
                for (int x = 0; x < tile->Width(); ++x) {
                    // Each map pixel packs two signed 32-bit numbers, x in the low half and y in
                    // the high half. Widening to 64 bits before taking the absolute value keeps
                    // the lowest negative number from overflowing.
                    maxX = std::max<int64_t>(maxX, std::llabs(int64_t(int32_t(uint32_t(p[x])))));
                    maxY = std::max<int64_t>(maxY, std::llabs(int64_t(int32_t(uint32_t(p[x] >> 32)))));
                }
            }
        }
    }
    // The values have 16 fractional bits. The added 1 covers the dropped fraction: a largest shift
    // of 2.5, stored as 0x28000, gives 2 + 1 = 3. An empty map therefore still yields margins of
    // 1.
    marginX = int(maxX >> 16) + 1;
    marginY = int(maxY >> 16) + 1;
}

// Lists, in ascending order, the visible and unlocked non-folder layers whose cached bounds meet
// the canvas rectangle. Clipped layers are left out only if both skipClipped and the view option
// ask for it.
std::vector<int> CDocument::LayersInRect(const TRect& rect, bool selectedOnly, bool skipClipped) const
{
    const bool noClipping = skipClipped && m_viewOptions && m_viewOptions->skipClippingInEdits;
    std::vector<int> out;
    for (int i = 0; i < GetLayerCount(); ++i) {
        CLayer& layer = *GetLayer(i);
        if ((selectedOnly && !IsSelectedOrInSelectedFolder(i)) || !IsLayerVisible(i) || IsLayerLocked(i)
            || layer.IsFolder() || (noClipping && layer.IsClipping()))
            continue;
        // The bounds are in layer coordinates, so the rectangle is moved there first: canvas x =
        // 100 on a layer offset by 30 becomes 70.
        const TRect r = rect.Translated(-layer.GetOffsetX(), -layer.GetOffsetY());
        const TRect hit = TRect::Intersected(r, layer.GetBoundsCache());
        if (hit.w > 0 && hit.h > 0)
            out.push_back(i);
    }
    return out;
}

// Applies no test of visibility, lock or selection, so hidden layers that meet the rectangle are
// refreshed as well.
void CDocument::RefreshLayersInRect(const TRect& rect)
{
    for (int i = 0; i < GetLayerCount(); ++i) {
        CLayer& layer = *GetLayer(i);
        const TRect r = rect.Translated(-layer.GetOffsetX(), -layer.GetOffsetY());
        const TRect hit = TRect::Intersected(r, layer.GetBoundsCache());
        if (hit.w > 0 && hit.h > 0)
            layer.RefreshRect(r);
    }
}

// Applies the displacement map to the selected layers around the stroke. The rectangle arrives in
// the current layer's coordinates and is turned into canvas coordinates, in which the map is
// shared by layers with different offsets.
void CDocument::ApplyStrokeBuffer(CPaintContext* paintContext, const TRect& rect, bool mark)
{
    (void)paintContext;  // its liquify interpolation setting is not there yet: bilinear
    constexpr int kInterpolation = 1;
    const CLayer* current = GetCurrentLayer();
    if (!current)
        return;
    const TRect rc = rect.Translated(current->GetOffsetX(), current->GetOffsetY());
    int mx = 1, my = 1;
    GetLiquifyMargins(m_strokeBuffers.work64a, rc, mx, my);
    // The area grows by the margins because pixels can be displaced across the edge of rc, then
    // snaps to whole tiles. With a margin of 3, x from 200 to 300 becomes 197 to 303 and finally
    // 128 to 384.
    TRect ri = rc;
    ri.Inflate(mx, my);
    ri.AlignOutward(128);
    // The same layers as the undo step records: visible and unlocked with their folders.
    std::vector<TRect> cells;
    for (int i : LayersInRect(ri, true, false)) {
        CLayer& layer = *GetLayer(i);
        const TRect rl = ri.Translated(-layer.GetOffsetX(), -layer.GetOffsetY());
        // One vector is reused for all layers, so it is emptied each time; without mark it stays
        // empty and no dirty cells are passed on.
        cells.clear();
        if (mark) {
            // Marking must precede both the query for newly dirty cells and the change of pixels,
            // so that ApplyLiquifyTiles receives the cells this stroke touches for the first time.
            layer.GetDirtyGrid().MarkRect(rl);
            layer.GetDirtyGrid().TakeNewDirtyCells(cells);
        }
        layer.ApplyLiquifyTiles(cells, m_strokeBuffers.work64a, kInterpolation, rc);
        layer.RefreshRect(rc.Translated(-layer.GetOffsetX(), -layer.GetOffsetY()));
    }
}
