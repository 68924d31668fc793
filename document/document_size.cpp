/*
 * Changes the size of the canvas and brings everything that depends on it along. SetSize alone
 * resizes only the document's caches and work buffers; Resample and CropCanvas call it first and
 * then adapt layers, selections, guides and snaps to the clamped size it stored. Selection masks
 * go through ChangeSelection in both cases. ResizeCanvasAnchored turns an anchor into a crop
 * rectangle and leaves the rest to CropCanvas.
 */
#include "document/document.h"

#include <algorithm>

#include "core/util/memory.h"
#include "core/util/progress.h"
#include "document/tiled_geometry.h"
#include "render/base/composite_cache.h"
#include "tools/base/selection.h"

void CDocument::SetSize(int width, int height)
{
    // The stored size can differ from the one asked for, so callers must go on with m_width and
    // m_height.
    m_width = std::clamp(width, 1, kMaxSide);
    m_height = std::clamp(height, 1, kMaxSide);
    FreeCompositeCache();
    m_mergedCache.Resize(m_width, m_height);
    m_compositeCache->Resize(m_width, m_height);
    // Has to come before the loop, which overwrites the row tables.
    FreeMergedRows();
    for (TMergedRows& cache : m_mergedRows) {
        // The table starts with null rows. If the allocation fails, count is 0 and matches the
        // missing table.
        cache.rows = static_cast<uint32_t**>(std::calloc(size_t(m_height), sizeof(uint32_t*)));
        cache.count = cache.rows ? m_height : 0;
    }
    m_spareRow = static_cast<uint32_t*>(koru::AllocPixels(size_t(m_width) * sizeof(uint32_t)));
    if (m_spareRow)
        std::fill(m_spareRow, m_spareRow + m_width, 0u);
    m_strokeBuffers.Resize(m_width, m_height);
    m_backup64.Resize(m_width, m_height);
    m_backup32.Resize(m_width, m_height);
    m_backup16.Resize(m_width, m_height);
    m_backup8.Resize(m_width, m_height);
    m_backup1.Resize(m_width, m_height);
    m_selectionBackup.Resize(m_width, m_height);
    m_maskBackup.Resize(m_width, m_height);
    m_previewSource->Resize(m_width / 4, m_height / 4);
}

void CDocument::SetPreviewSize(int w, int h)
{
    m_previewImage->Resize(w, h);
    int k = 0;
    double halfW = m_width, halfH = m_height;
    // Counts the halvings that still leave the canvas larger than the preview, at most 10. For
    // 4000 x 3000 and a 300 x 300 preview, 2000, 1000 and 500 are too wide and 250 x 187.5 fits,
    // so k is 3.
    while (k < 10) {
        halfW *= 0.5;
        halfH *= 0.5;
        if (halfW <= w && halfH <= h)
            break;
        ++k;
    }
    m_previewScale = HalfPower(k);
    // The cast rounds down, so a very narrow canvas could reach 0 without the lower limit of 1.
    m_previewSource->Resize(std::max(1, int(m_width * m_previewScale)), std::max(1, int(m_height * m_previewScale)));
}

namespace {

// The selection's mask becomes w x h, filled by change from its old content; pyramid and preview follow.
template <class TChange>
void ChangeSelection(CSelection& selection, int w, int h, const TChange& change)
{
    koru::CImageTile8 content;
    // If the old content cannot be set aside, the selection keeps its mask and its size.
    if (!tiled_geometry::SetAside(selection.GetMask(), content))
        return;
    // The callback must bring content to w x h, because it is swapped into a mask of that size.
    // The pyramid is rebuilt last, from the new mask.
    change(content);
    selection.Resize(w, h);
    selection.GetMask().SwapContentTiles(content);
    selection.RebuildPyramid();
}

}  // namespace

bool CDocument::Resample(int width, int height, TProgressFunc progress)
{
    m_busy = true;
    const int oldW = m_width, oldH = m_height;
    SetSize(width, height);
    // Uses the clamped size and the old one saved before SetSize: going from 1000 to 500 gives
    // 0.5.
    const double ex = double(m_width) / oldW, ey = double(m_height) / oldH;
    const int layers = GetLayerCount(), total = layers + m_selectionCount;
    for (int i = 0; i < layers; ++i) {
        SetProgressStage(i, total);
        GetLayer(i)->Resample(ex, ey, progress);
    }
    for (int j = 0; j < m_selectionCount; ++j) {
        // Selections continue the numbering after the layers, so the progress runs through both as
        // one sequence.
        SetProgressStage(layers + j, total);
        ChangeSelection(*m_selections[j], m_width, m_height, [&](koru::CImageTile8& content) {
            tiled_geometry::Resample(content, m_width, m_height, progress);
        });
    }
    ClearProgressStage();
    // Guides with dir 0 hold an x position, the others a y position.
    for (TGuide& guide : m_guides)
        guide.pos *= guide.dir == 0 ? ex : ey;
    for (TSnap& snap : m_snaps)
        snap.Scale(ex, ey);
    if (m_snapRuler)
        m_snapRuler->Scale(ex, ey);
    SetCurrentLayer(GetCurrentLayerIndex());
    m_busy = false;
    return true;
}

bool CDocument::CropCanvas(const TRect& r, bool clip, TProgressFunc progress)
{
    m_busy = true;
    SetSize(r.w, r.h);
    // The canvas as it was clamped.
    const TRect canvas(r.x, r.y, m_width, m_height);
    const int layers = GetLayerCount(), total = layers + m_selectionCount;
    for (int i = 0; i < layers; ++i) {
        GetLayer(i)->Crop(canvas, clip);
        ReportProgressCount(progress, i, total);
    }
    for (int j = 0; j < m_selectionCount; ++j) {
        ChangeSelection(*m_selections[j], m_width, m_height, [&](koru::CImageTile8& content) {
            tiled_geometry::Crop(content, m_width, m_height, -canvas.x, -canvas.y);
        });
        ReportProgressCount(progress, layers + j, total);
    }
    // Positions are measured from the new origin: with canvas.x = 100 a guide at 150 moves to 50,
    // and with canvas.x = -20 it moves to 170.
    for (TGuide& guide : m_guides)
        guide.pos -= guide.dir == 0 ? canvas.x : canvas.y;
    for (TSnap& snap : m_snaps)
        snap.Offset(-canvas.x, -canvas.y);
    if (m_snapRuler)
        m_snapRuler->Offset(-canvas.x, -canvas.y);
    SetCurrentLayer(GetCurrentLayerIndex());
    m_busy = false;
    return true;
}

void CDocument::GetAnchorOffset(int width, int height, int anchor, int& x, int& y) const
{
    x = y = 0;
    if (anchor < 0 || anchor > 8)
        return;
    // Anchors 0 to 8 run row by row from the top left, so 5 is column 2 of row 1. Other values
    // keep the offset 0, like anchor 0.
    const int column = anchor % 3, row = anchor / 3;
    // Growing gives negative offsets: from 800 to 1000 wide, the middle column yields 400 - 500 =
    // -100 and the right one -200.
    x = column == 0 ? 0 : column == 1 ? m_width / 2 - width / 2 : m_width - width;
    y = row == 0 ? 0 : row == 1 ? m_height / 2 - height / 2 : m_height - height;
}

bool CDocument::ResizeCanvasAnchored(int width, int height, int anchor, bool clip, TProgressFunc progress)
{
    int x = 0, y = 0;
    GetAnchorOffset(width, height, anchor, x, y);
    return CropCanvas(TRect(x, y, width, height), clip, progress);
}

bool CDocument::HasUnalignedLayers() const
{
    for (int i = 0; i < GetLayerCount(); ++i) {
        const CLayer* layer = GetLayer(i);
        if (layer->IsPixelLayer() && (!layer->HasNoOffset() || layer->GetWidth() != m_width ||
                                      layer->GetHeight() != m_height))
            return true;
    }
    return false;
}

