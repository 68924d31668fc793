/*
 * Fills a document from another source: a whole copy, the selected layers for the clipboard, or a
 * list of images. CopyFrom relies on CopySettingsFrom to set the canvas size and lay out blank
 * layers and selections, then fills those slots index by index. The copying paths make a layer
 * current last, once layers and selections hold their contents. RenumberForPaste gives clipboard
 * layers ids that fit the target document.
 */
#include <algorithm>
#include <vector>

#include "core/tile/tiled_image.h"
#include "document/document.h"
#include "render/base/overlay_list.h"
#include "tools/base/selection.h"

// Empties the slots up to kMaxSelections, not just m_selectionCount, so no old pointer stays
// behind. The new selections take the canvas size, so m_width and m_height must be set before the
// call.
void CDocument::ReplaceSelections(int count)
{
    for (int i = 0; i < kMaxSelections; ++i) {
        delete m_selections[i];
        m_selections[i] = nullptr;
    }
    m_selectionCount = 0;
    m_currentSelection = 0;
    for (int i = 0; i < std::min(count, int(kMaxSelections)); ++i)
        AddSelection(m_width, m_height);
}

void CDocument::CopySettingsFrom(const CDocument& other)
{
    if (&other == this)
        return;
    CopySettings(other);
    m_deepColor = other.m_deepColor;
    SetSize(other.m_width, other.m_height);
    m_layers.GetFlags().Clear();
    m_layers.GetItems().DeleteAllLayers();
    for (int i = 0; i < other.GetLayerCount(); ++i) {
        int index = -1;
        if (CLayer* layer = m_layers.AppendNewLayer(index))
            layer->SetOwner(this);
    }
    ReplaceSelections(other.m_selectionCount);
}

void CDocument::CopyFrom(const CDocument& other)
{
    if (&other == this)
        return;
    CopySettingsFrom(other);
    for (int i = 0; i < GetLayerCount() && i < other.GetLayerCount(); ++i) {
        CLayer* layer = GetLayer(i);
        layer->CopyFrom(*other.GetLayer(i), this);
        // Base 0 shifts ids so that the source's lowest becomes 1: with a lowest id of 5, a 7
        // turns into 3.
        layer->RebaseId(&other, other.GetLayer(i), 0);
    }
    for (int i = 0; i < m_selectionCount && i < other.m_selectionCount; ++i)
        m_selections[i]->CopyFrom(*other.m_selections[i]);
    // The inner max keeps the upper bound at 0 when there are no selections; std::clamp is
    // undefined if the bounds cross.
    m_currentSelection = std::clamp(other.m_currentSelection, 0, std::max(m_selectionCount - 1, 0));
    m_overlays->CopyFrom(*other.m_overlays);
    SetCurrentLayer(std::max(other.GetCurrentLayerIndex(), 0));
}

void CDocument::CopyForClipboard(const CDocument& src)
{
    if (&src == this)
        return;
    CopySettings(src);
    Reset(src.m_width, src.m_height);
    const CSelection* selection = src.GetCurrentSelection();
    // A selection with an empty mask counts as none: layers are then copied whole and the canvas
    // isn't cropped.
    const bool selected = selection && !selection->GetMask().GetUsedRect().IsEmpty();
    for (int index : src.GetSelectedWithContents()) {
        int at = -1;
        CLayer* layer = m_layers.AppendNewLayer(at);
        if (!layer)
            break;
        layer->CopyFrom(*src.GetLayer(index), this);
        if (selected)
            layer->ClearOutside(selection->GetMask());
    }
    // A member copied without its folder goes to the top level.
    for (int i = 0; i < GetLayerCount(); ++i) {
        // Folders sit above their members in the list, so this test has to wait until the last
        // layer is appended.
        CLayer* layer = GetLayer(i);
        if (!layer->IsTopLevel() && !FindLayerById(layer->GetParentId()))
            layer->SetParentId(-1);
    }
    if (GetLayerCount() == 0)
        InitSingleLayer(m_width, m_height, kLayer32bpp);
    ReplaceSelections(1);
    if (selected) {
        const TRect content = selection->GetMask().GetContentRect();
        if (!content.IsEmpty())
            CropCanvas(content, true, nullptr);
    }
    SetCurrentLayer(GetLayerCount() - 1);
}

void CDocument::AddImagesAsLayers(const std::vector<const koru::CImage32*>& images, bool folders)
{
    bool first = true;
    for (const koru::CImage32* image : images) {
        if (!image)
            continue;
        if (first) {
            InitFromImage32(*image);
            first = false;
        } else {
            koru::CImageTile32 tiles;
            tiles.CopyFromImage32(*image);
            if (!InsertLayerFromImages(GetLayerCount(), &tiles, nullptr, nullptr))
                break;
            // InsertLayerFromImages puts the former current layer back, so the new one has to be
            // activated for the folder step below.
            SetCurrentLayer(GetLayerCount() - 1);
        }
        if (folders) {
            CLayer* layer = GetCurrentLayer();
            int index = -1;
            CLayer* folder = AddFolder(index, false);
            if (layer && folder)
                layer->SetParentId(folder->GetId());
        }
    }
    if (first)
        InitSingleLayer(320, 240, kLayer32bpp);
}

void CDocument::SetFromFrames(const TImageFrameList& frames, bool folders)
{
    std::vector<const koru::CImage32*> images;
    images.reserve(size_t(frames.GetCount()));
    for (int i = 0; i < frames.GetCount(); ++i)
        images.push_back(frames.GetAt(i));
    AddImagesAsLayers(images, folders);
}

void CLayer::RenumberForPaste(const CDocument& clipDoc, const CLayer& clipLayer, int baseId)
{
    // With baseId 10 and a lowest clipboard id of 3 the shift is 8, so that id becomes 11, just
    // past baseId. Parents shift alike, and a parent that isn't on the clipboard becomes -1.
    const int shift = baseId - clipDoc.GetMinLayerId() + 1;
    SetId(clipLayer.GetId() + shift);
    const int parent = clipLayer.GetParentId();
    SetParentId(parent >= 0 && clipDoc.FindLayerById(parent) ? parent + shift : -1);
}
