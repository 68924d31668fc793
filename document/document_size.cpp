#include "document/document.h"

#include <algorithm>

#include "core/util/memory.h"
#include "render/base/composite_cache.h"

void CDocument::SetSize(int width, int height)
{
    m_width = std::clamp(width, 1, kMaxSide);
    m_height = std::clamp(height, 1, kMaxSide);
    FreeCompositeCache();
    m_mergedCache.Resize(m_width, m_height);
    m_compositeCache->Resize(m_width, m_height);
    FreeMergedRows();
    for (TMergedRows& cache : m_mergedRows) {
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
    while (k < 10) {
        halfW *= 0.5;
        halfH *= 0.5;
        if (halfW <= w && halfH <= h)
            break;
        ++k;
    }
    m_previewScale = HalfPower(k);
    m_previewSource->Resize(std::max(1, int(m_width * m_previewScale)), std::max(1, int(m_height * m_previewScale)));
}
