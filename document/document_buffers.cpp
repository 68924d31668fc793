#include "document/document.h"

#include <cstring>

#include "core/blend/blend_mode.h"
#include "core/util/memory.h"
#include "core/tile/tiled_blit.h"
#include "render/base/composite_hooks.h"
#include "render/base/composite_options.h"
#include "tools/base/selection.h"

void CDocument::BackupCurrentLayer()
{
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
        m_backup64.CopyFrom(layer->GetTiles64());
        break;
    case kLayer32bpp:
    case kLayerPen:
        m_backup32.CopyFrom(layer->GetTiles32());
        break;
    case kLayer16bpp:
        m_backup16.CopyFrom(layer->GetTiles16());
        break;
    case kLayer8bpp:
        m_backup8.CopyFrom(layer->GetTiles8());
        break;
    case kLayer1bpp:
        m_backup1.CopyFrom(layer->GetTiles1());
        break;
    default:
        break;
    }
    m_strokeBuffers.ResizeBlur(layer->GetWidth(), layer->GetHeight());
}

void CDocument::BackupCurrentMask()
{
    m_maskBackup.Clear();
    const CLayer* layer = GetCurrentLayer();
    if (layer && layer->GetMask())
        m_maskBackup.CopyFrom(layer->GetMask()->GetImage());
}

void CDocument::ReloadCurrentSelection()
{
    m_selectionBackup.Clear();
    if (const CSelection* selection = GetCurrentSelection())
        m_selectionBackup.CopyFrom(selection->GetMask());
}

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

bool CDocument::BuildMergedBand(int row, bool withSelection, TMergedRows& cache)
{
    koru::CImage32 image(m_width, kMergedBandRows);
    if (image.Width() != m_width || image.Height() != kMergedBandRows)
        return true;
    const int band = row / kMergedBandRows;
    TCompositeOptions options;
    options.showActiveOnly = m_showActiveOnly;
    if (!CompositeLayersSerial(*m_compositor, &image, nullptr, options, band, 0))
        return false;
    const int y0 = band * kMergedBandRows;
    if (withSelection) {
        const CSelection* selection = GetCurrentSelection();
        TBlendContext32 ctx = InitBlendParams32(kOpTowardGrey);
        ctx.colour = 0xFF000000;
        ctx.opacity = 255;
        koru::BltRectTile8ToImage32(&ctx, image, 0, 0, selection->GetMask(), 0, y0, m_width, kMergedBandRows,
                                    nullptr);
    }
    const int rows = std::min(kMergedBandRows, m_height - y0);
    for (int j = 0; j < rows; ++j) {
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

const uint32_t* CDocument::GetMergedRow(int row, bool withSelection)
{
    if (row < 0 || row >= m_height)
        return nullptr;
    if (withSelection && !GetCurrentSelection())
        return nullptr;
    TMergedRows& cache = m_mergedRows[withSelection ? 1 : 0];
    if (row >= cache.count)
        return m_spareRow;
    if (!cache.rows[row] && !BuildMergedBand(row, withSelection, cache))
        return nullptr;
    return cache.rows[row] ? cache.rows[row] : m_spareRow;
}
