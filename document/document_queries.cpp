/*
 * Answers questions about the layer list: what lies in or around a folder, which area an edit
 * covers, and how much memory the document holds. Folder queries go upwards with WalkUp or
 * downwards through GetFolderContents, and bounds are gathered per layer by PixelBounds and joined
 * in canvas coordinates by UniteMoved. Bounds come in two grades, exact content or the coarser
 * used tiles. A few methods also set flags on the whole list, such as marking the composite
 * buffers of a slot stale.
 */
#include "document/document.h"

#include "core/image/pixel_helpers.h"
#include "document/folder_walk.h"
#include "tools/base/selection.h"

namespace {

// The content (exact) or used-tile rectangle of a pixel layer's image, in layer pixels; empty for other kinds.
TRect PixelBounds(const CLayer& layer, bool exact)
{
    switch (layer.GetKind()) {
    case kLayer1bpp:
        return exact ? layer.GetTiles1().GetContentRect() : layer.GetTiles1().GetUsedRect();
    case kLayer8bpp:
        return exact ? layer.GetTiles8().GetContentRect() : layer.GetTiles8().GetUsedRect();
    case kLayer16bpp:
        return exact ? layer.GetTiles16().GetContentRect() : layer.GetTiles16().GetUsedRect();
    // Pen layers keep their rendered pixels in the 32-bit tiles, so both kinds share a branch.
    case kLayer32bpp:
    case kLayerPen:
        return exact ? layer.GetTiles32().GetContentRect() : layer.GetTiles32().GetUsedRect();
    case kLayer64bpp:
        return exact ? layer.GetTiles64().GetContentRect() : layer.GetTiles64().GetUsedRect();
    default:
        return TRect();
    }
}

void UniteMoved(TRect& out, TRect r, int dx, int dy)
{
    // An empty rectangle is dropped before it is moved, so a layer without pixels cannot stretch
    // the result towards its offset.
    if (r.IsEmpty())
        return;
    r.Offset(dx, dy);
    out.Unite(r);
}

int64_t ImageBytes(const koru::CImageBase& image)
{
    // Widened before multiplying, so a large image does not overflow an int.
    return int64_t(image.Stride()) * image.Height();
}

}  // namespace

uint32_t BinarizeColor32(uint32_t colour)
{
    // Luma 127 gives black and 128 gives white. The result is opaque whatever the alpha of the
    // input.
    return koru::GetLuma32(&colour) < 128 ? 0xFF000000u : 0xFFFFFFFFu;
}

uint64_t BinarizeColor64(uint64_t colour)
{
    // The 16-bit counterpart: luma 0x7FFF is still black and 0x8000 is white. The black value
    // keeps only the top 16 bits set, which are the alpha.
    return koru::GetLuma64(&colour) > 0x7FFF ? ~uint64_t(0) : 0xFFFF000000000000ull;
}

int64_t GetMemorySize(const koru::CImageTile1& image)
{
    int64_t tiles = 0;
    // Only allocated tiles count. An image without a tile list takes 0 bytes.
    if (const auto* list = image.Tiles())
        for (int i = 0; i < image.TileCount(); ++i)
            tiles += list[i] != nullptr;
    return tiles * int64_t(koru::CImageTile1::kTileBytes);
}

// ---- Folder structure and compositing ----

int CDocument::GetParentIndex(int index) const
{
    const CLayer* layer = GetLayer(index);
    return layer ? FindLayerIndexById(layer->GetParentId()) : -1;
}

// Finds the nearest enclosing folder that is not pass-through, or -1. Pass-through folders met on
// the way are folded into visible and opacity, so the caller must set both beforehand. The found
// folder's own visibility and opacity are not applied.
int CDocument::FindComposeFolder(int index, bool& visible, int& opacity, int exceptIndex) const
{
    int parent = -1;
    WalkUp(*this, index, [&](int folderIndex, const CLayer& folder) {
        if (!folder.IsPassThrough()) {
            parent = folderIndex;
            return false;
        }
        // The folder at exceptIndex adds neither its visibility nor its opacity, but the walk goes
        // on past it.
        if (folderIndex != exceptIndex) {
            if (!folder.IsVisible())
                visible = false;
            // Scales on the 0 to 255 range and rounds down: starting from 255, two folders at 128
            // give 128 and then 16384 / 255 = 64.
            opacity = folder.GetOpacity() * opacity / 255;
        }
        return true;
    });
    return parent;
}

std::vector<CLayer*> CDocument::GetPassThroughAncestors(int index, bool parentOnly) const
{
    std::vector<CLayer*> chain;
    const CLayer* layer = GetLayer(index);
    if (!layer || layer->IsFolder())
        return chain;
    WalkUp(*this, index, [&](int, CLayer& folder) {
        if (folder.IsPassThrough())
            chain.push_back(&folder);
        // With parentOnly the walk ends at the first folder, so the chain is empty if that one is
        // not pass-through.
        return !parentOnly;
    });
    return chain;
}

bool CDocument::GetFolderRange(int index, int& first, int& last) const
{
    const CLayer* layer = GetLayer(index);
    if (!layer || !layer->IsFolder())
        return false;
    const std::vector<int> contents = GetFolderContents(index);
    // An empty folder has no range, and first and last are left as they were.
    if (contents.empty())
        return false;
    // Relies on the contents being in ascending order and lying directly below the folder: with
    // members 3 and 4 and the folder at 5, the range is 3 to 5.
    first = contents.front();
    last = index;
    return true;
}

void CDocument::GetFolderContentBoundsAt(TRect& out, int index, bool exact) const
{
    out.SetEmpty();
    const CLayer* folder = GetLayer(index);
    if (!folder || !folder->IsFolder())
        return;
    for (int i : GetFolderContents(index)) {
        const CLayer* layer = GetLayer(i);
        // 16-bit layers are left out here, although PixelBounds could measure them.
        if (!layer->Is16bpp())
            UniteMoved(out, PixelBounds(*layer, exact), layer->GetOffsetX(), layer->GetOffsetY());
    }
}

void CDocument::GetFolderContentBounds(TRect& out, bool exact) const
{
    GetFolderContentBoundsAt(out, GetCurrentLayerIndex(), exact);
}

bool CDocument::HasLayerContent(const CLayer* layer) const
{
    if (!layer)
        return false;
    // Pixel and pen layers answer for themselves. A folder is asked through its members, and other
    // kinds count as having no content.
    if (layer->IsPixelOrPen())
        return layer->HasPixels();
    if (!layer->IsFolder())
        return false;
    for (int i : GetFolderContents(FindLayerIndexById(layer->GetId()))) {
        const CLayer* member = GetLayer(i);
        // The used-tile rectangle is enough here, since only emptiness matters.
        if (member->IsPixelLayer() && !PixelBounds(*member, false).IsEmpty())
            return true;
    }
    return false;
}

bool CDocument::HasHiddenContent(int index) const
{
    const CLayer* layer = GetLayer(index);
    if (!layer)
        return false;
    if (!layer->IsFolder())
        return !layer->IsVisible();
    // For a folder only its pixel layers are asked; whether the folder itself is visible does not
    // enter the answer.
    for (int i : GetFolderContents(index)) {
        const CLayer* member = GetLayer(i);
        if (member->IsPixelLayer() && !member->IsVisible())
            return true;
    }
    return false;
}

void CDocument::GetListedLayers(std::vector<CLayer*>& layers, std::vector<int>& indices) const
{
    layers.clear();
    indices.clear();
    for (int i = 0; i < GetLayerCount(); ++i) {
        // A layer inside a closed folder is skipped. Both lists grow together, so entry k of one
        // belongs to entry k of the other.
        if (AreEnclosingFoldersOpen(i)) {
            layers.push_back(GetLayer(i));
            indices.push_back(i);
        }
    }
}

void CDocument::MarkLayerBuffersStale(int slot)
{
    for (int i = 0; i < GetLayerCount(); ++i) {
        GetLayer(i)->SetFolderBufferStale(true, slot);
        GetLayer(i)->SetGroupBufferStale(true, slot);
    }
}

// ---- Targets and bounds for the tools ----

std::vector<int> CDocument::GetMoveTargets(bool onlyPaintable) const
{
    std::vector<int> targets;
    for (int i : GetSelectedOrInSelectedFolder()) {
        const CLayer* layer = GetLayer(i);
        // With onlyPaintable, a folder or other non-pixel layer stays in the list only if it has a
        // mask.
        if (!onlyPaintable || layer->IsPixelOrPen() || layer->HasMask())
            targets.push_back(i);
    }
    return targets;
}

void CDocument::GetEditBounds(TRect& out, bool exact) const
{
    out.SetEmpty();
    if (const CSelection* selection = GetCurrentSelection()) {
        const koru::CImageTile8& mask = selection->GetMask();
        // A selection with content decides the bounds alone, and the layers are not looked at. An
        // empty one falls through to them.
        if (HasTileContent(mask)) {
            if (exact) {
                out = mask.GetContentRect();
                out.Inflate(1, 1);
            } else {
                out = mask.GetUsedRect();
            }
            return;
        }
    }
    for (int i = 0; i < GetLayerCount(); ++i) {
        // Only directly selected layers are visited. The members of a selected folder come in
        // through the folder branch below.
        if (!m_layers.IsSelected(i))
            continue;
        const CLayer* layer = GetLayer(i);
        bool pixels = false, mask = false;
        // Both flags can be set, in which case the layer's pixels and its mask are added, each
        // with its own offset.
        layer->GetEditTargets(pixels, mask);
        if (pixels && layer->IsFolder()) {
            TRect r;
            GetFolderContentBoundsAt(r, i, exact);
            out.Unite(r);
        } else if (pixels && layer->IsPen() && m_toolState && m_toolState->IsPathTool() &&
                   layer->GetPenStrokes().GetSelectedCount() > 0) {
            // The path tool moves only the selected strokes.
            out.Unite(layer->GetPenStrokes().GetSelectedBounds());
        } else if (pixels && layer->IsPixelOrPen()) {
            UniteMoved(out, PixelBounds(*layer, exact), layer->GetOffsetX(), layer->GetOffsetY());
        }
        if (mask && layer->GetMask()) {
            const CLayerMask& m = *layer->GetMask();
            UniteMoved(out, exact ? m.GetImage().GetContentRect() : m.GetImage().GetUsedRect(), m.GetOffsetX(),
                       m.GetOffsetY());
        }
    }
    out.Inflate(1, 1);
}

// ---- Whole-list checks and updates ----

bool CDocument::HasTextLayer() const
{
    for (int i = 0; i < GetLayerCount(); ++i) {
        if (GetLayer(i)->IsText())
            return true;
    }
    return false;
}

void CDocument::TouchAllLayers()
{
    for (int i = 0; i < GetLayerCount(); ++i)
        GetLayer(i)->Touch();
}

void CDocument::ClearChangedFlags()
{
    for (int i = 0; i < GetLayerCount(); ++i)
        GetLayer(i)->SetChanged(false);
}

CMaterial* CDocument::GetLayerObject(int index, int objectIndex) const
{
    const CLayer* layer = GetLayer(index);
    return layer ? layer->GetObjectList().GetAt(objectIndex) : nullptr;
}

int64_t CDocument::GetMemorySize() const
{
    int64_t bytes = ImageBytes(*m_previewImage) + ImageBytes(*m_previewSource);
    bytes += m_strokeBuffers.AllocatedBytes() + AllocatedBytes32(m_mergedCache);
    // The free function needs the :: because this member of the same name hides it.
    bytes += AllocatedBytes64(m_backup64) + AllocatedBytes32(m_backup32) + AllocatedBytes16(m_backup16) +
             AllocatedBytes8(m_backup8) + ::GetMemorySize(m_backup1);
    bytes += AllocatedBytes8(m_selectionBackup) + AllocatedBytes16(m_maskBackup);
    for (int i = 0; i < GetLayerCount(); ++i)
        bytes += GetLayer(i)->GetMemorySize();
    for (int i = 0; i < m_selectionCount; ++i) {
        CSelection* selection = m_selections[i];
        bytes += AllocatedBytes8(selection->GetMask()) + selection->GetPyramid().GetBytes() +
                 ImageBytes(selection->GetThumbnail());
    }
    return bytes;
}

uint64_t CDocument::GetLargestLayerBytes() const
{
    uint64_t largest = 0;
    for (int i = 0; i < GetLayerCount(); ++i) {
        const int64_t bytes = GetLayer(i)->GetMemorySize();
        // The sign is tested before the cast, as a negative size would turn into a huge unsigned
        // one. The result is 0 when no layer reports a positive size.
        if (bytes > 0 && uint64_t(bytes) > largest)
            largest = uint64_t(bytes);
    }
    return largest;
}

