#pragma once
// The copies of the layers a filter dialog's live preview works on, at one pyramid level. Until the
// filter previews exist nothing captures: the preview stays inactive and the compositor draws the layers.

#include <memory>
#include <vector>

#include "core/tile/tiled_image.h"

struct TFilterPreviewEntry {
    int layerIndex = -1;
    // Each null when absent; a 1-bit layer above level 0 has its copy in the 8-bit slot.
    std::unique_ptr<koru::CImageTile64> image64;
    std::unique_ptr<koru::CImageTile32> image32;
    std::unique_ptr<koru::CImageTile8> image8;
    std::unique_ptr<koru::CImageTile1> image1;
    std::unique_ptr<koru::CImageTile16> mask16;
};

class CCanvasView;

// What one level capture worked out: the pyramid level and its scale, the layer's offset, the visible
// canvas rectangle in level pixels and the selection's outline image of that level (null for none).
struct TFilterCapture {
    int level = 0;
    double scale = 1.0;
    int offsetX = 0;  // canvas pixels
    int offsetY = 0;
    TRect levelRect;
    const koru::CImageTile8* selectionLevel = nullptr;  // not owned
};

class CFilterPreview {
public:
    // Level scale 1, no level image, nothing captured.
    explicit CFilterPreview(CCanvasView* owner = nullptr) : m_owner(owner) {}
    CFilterPreview(const CFilterPreview&) = delete;
    CFilterPreview& operator=(const CFilterPreview&) = delete;

    CCanvasView* GetOwner() const { return m_owner; }

    // The filter dialogs' capture of the current layer at a pyramid level. The layer copies come with the
    // filters; until then only the request is recorded and nothing is captured.
    void CaptureCurrentLayer(int level)
    {
        m_requestedLevel = level;
        ++m_captureRequests;
    }
    int GetRequestedLevel() const { return m_requestedLevel; }
    int GetCaptureRequests() const { return m_captureRequests; }

    // A level capture's geometry, kept for GetSelectionOutlineInfo.
    void RecordCapture(const TFilterCapture& capture) { m_capture = capture; }
    const TFilterCapture& GetCapture() const { return m_capture; }
    double GetLevelScale() const { return m_capture.scale; }
    const koru::CImageTile8* GetLevelImage() const { return m_capture.selectionLevel; }

    bool IsActive() const { return m_active; }
    int GetCount() const { return int(m_entries.size()); }
    // -1 outside 0 .. count - 1.
    int GetLayerIndex(int i) const
    {
        return i >= 0 && i < GetCount() ? m_entries[size_t(i)].layerIndex : -1;
    }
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
    // A dialog's preview starts: entries are captured, then the preview is shown.
    TFilterPreviewEntry& AddEntry(int layerIndex)
    {
        m_entries.emplace_back();
        m_entries.back().layerIndex = layerIndex;
        return m_entries.back();
    }
    void Activate() { m_active = true; }
    void Clear() { m_entries.clear(); }
    void Deactivate()
    {
        m_active = false;
        Clear();
    }

private:
    CCanvasView* m_owner = nullptr;  // not owned
    int m_requestedLevel = -1;
    int m_captureRequests = 0;
    TFilterCapture m_capture;
    bool m_active = false;
    std::vector<TFilterPreviewEntry> m_entries;
};
