#pragma once
// The copies of the layers a filter dialog's live preview works on, at the pyramid level of the view's
// zoom and only around the visible part of the canvas. The preview front-ends filter the copies; while the
// preview is active the view compositor draws an entry's copy in place of its layer. Nothing is written
// back into the document.
//
// The level, its scale and the rectangles are computed afresh from the view at every call (the zoom's
// pyramid level, CViewTransform::GetPyramidLevel): a capture and the filtering of its copies run in one
// step, so they see one zoom. Capture and the geometry need the document: they are the filters library's
// (filters/filter_preview.cpp); the rest is here for the compositor.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/image/rect.h"
#include "core/tile/tiled_image.h"

struct TFilterArea;

struct TFilterPreviewEntry {
    int layerIndex = -1;
    // Each null when absent; a 1-bit layer above level 0 has its copy in the 8-bit slot. A copy has the
    // size of its pyramid level; only the captured rectangle is filled, every other tile stays
    // unallocated with the uniform value 0.
    std::unique_ptr<koru::CImageTile64> image64;
    std::unique_ptr<koru::CImageTile32> image32;
    std::unique_ptr<koru::CImageTile8> image8;
    std::unique_ptr<koru::CImageTile1> image1;
    std::unique_ptr<koru::CImageTile16> mask16;

    bool HasCopy() const { return image64 || image32 || image8 || image1 || mask16; }
};

class CCanvasView;
class CLayer;

class CFilterPreview {
public:
    // Offsets for GetLevelRect: the layer's edit offsets, the layer offset, the mask's offset.
    enum : int { kOffsetEdit = 0, kOffsetLayer = 1, kOffsetMask = 2 };

    // Inactive, no entries, scale 1.
    explicit CFilterPreview(CCanvasView* owner = nullptr) : m_owner(owner) {}
    CFilterPreview(const CFilterPreview&) = delete;
    CFilterPreview& operator=(const CFilterPreview&) = delete;

    CCanvasView* GetOwner() const { return m_owner; }

    // ---- Capture (filters/filter_preview.cpp) ----
    // Active; the old entries cleared, then one entry per listed layer, in list order, each with copies at
    // the zoom's level of the rectangle of GetLevelRect grown by margin on every side: the pixel copy of
    // the layer's kind (none for 16-bit layers) when its pixels are the edit target, the mask copy when the
    // mask is. An entry without copies is kept; without a level (zoom at or below 0.5^10) no entry has
    // copies.
    void Capture(std::vector<int> layerIndices, int margin);
    // Capture of the document's current layer alone.
    void CaptureCurrentLayer(int margin);
    // The visible canvas in level pixels of the layer's image: ((v.x - c) s, (v.y - d) s, (v.w + 128) s,
    // (v.h + 128) s), truncated, with (c, d) the offsets of offsetKind and s the level's scale. Sets the
    // scale, the offsets (c s, d s, truncated) and the selection's image of the level (level 0 its mask,
    // level k its pyramid level k, null without a level).
    void GetLevelRect(TRect& out, const CLayer* layer, int offsetKind);
    // The filter area of a layer's copy: bounds from GetLevelRect with the edit offsets, offsets from
    // GetOffsets, the selection's image of the level when the current selection holds anything
    // (CSelection::IsNotEmpty), else no mask; no callback.
    void GetSelectionOutlineInfo(const CLayer* layer, TFilterArea& area);

    // What the last GetLevelRect left.
    void GetOffsets(int& x, int& y) const
    {
        x = m_offsetX;
        y = m_offsetY;
    }
    double GetScale() const { return m_scale; }
    const koru::CImageTile8* GetSelectionLevelImage() const { return m_selectionLevel; }

    // ---- Entries ----
    bool IsActive() const { return m_active; }
    int GetCount() const { return int(m_entries.size()); }
    // -1 outside 0 .. count - 1.
    int GetLayerIndex(int i) const { return i >= 0 && i < GetCount() ? m_entries[size_t(i)].layerIndex : -1; }
    // The first entry of that layer, or -1.
    int FindLayer(int layerIndex) const
    {
        for (size_t i = 0; i < m_entries.size(); ++i)
            if (m_entries[i].layerIndex == layerIndex)
                return int(i);
        return -1;
    }
    const TFilterPreviewEntry* EntryAt(int i) const
    {
        return i >= 0 && i < GetCount() ? &m_entries[size_t(i)] : nullptr;
    }
    TFilterPreviewEntry* EntryAt(int i) { return i >= 0 && i < GetCount() ? &m_entries[size_t(i)] : nullptr; }
    TFilterPreviewEntry& AddEntry(int layerIndex)
    {
        m_entries.emplace_back();
        m_entries.back().layerIndex = layerIndex;
        return m_entries.back();
    }
    void Activate() { m_active = true; }
    // Every copy freed, no entries.
    void Clear()
    {
        m_entries.clear();
        ++m_generation;
    }
    // Counts the clears (every capture clears first): a copy taken earlier is gone once it has changed.
    uint64_t GetGeneration() const { return m_generation; }
    void Deactivate()
    {
        m_active = false;
        Clear();
    }

private:
    CCanvasView* m_owner = nullptr;                      // not owned
    const koru::CImageTile8* m_selectionLevel = nullptr;  // not owned
    int m_offsetX = 0;
    int m_offsetY = 0;
    double m_scale = 1.0;
    bool m_active = false;
    uint64_t m_generation = 0;
    std::vector<TFilterPreviewEntry> m_entries;
};
