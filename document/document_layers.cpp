/*
 * Creates, places, looks up and activates layers. The layers form one flat list with index 0 at
 * the bottom, and folders are entries in it that members refer to by parent id, so questions about
 * the tree are answered by climbing parent ids with WalkUp. The Add functions share a path: choose
 * an index and parent, insert, set the layer up with a fresh id, then make it current and attach
 * it to its folder. SetCurrentLayer carries a change of active layer on to the backups, stroke
 * buffers, animation and the folders' remembered layers.
 */
#include "document/document.h"

#include <QSet>

#include <algorithm>
#include <unordered_set>

#include "core/blend/blend_mode.h"
#include "core/tile/tiled_blit.h"
#include "document/animation.h"
#include "document/folder_walk.h"
#include "i18n/status_texts.h"

namespace {

// Matches by address rather than by id, so the answer holds even while two layers share an id.
int IndexOfLayer(const CDocument& doc, const CLayer* layer)
{
    for (int i = 0; i < doc.GetLayerCount(); ++i) {
        if (doc.GetLayer(i) == layer)
            return i;
    }
    return -1;
}

// Returns 0 for an unsupported depth; FinishNewLayer then skips Create but still gives the layer
// an id and a name.
int KindOfDepth(int depth)
{
    switch (depth) {
    case 1:
        return kLayer1bpp;
    case 8:
        return kLayer8bpp;
    case 16:
        return kLayer16bpp;
    case 32:
        return kLayer32bpp;
    case 64:
        return kLayer64bpp;
    default:
        return 0;
    }
}

// An id shifted by delta, wrapping instead of overflowing.
int ShiftId(int id, int64_t delta)
{
    // The cast to uint32_t drops the high bits, so 2147483647 shifted by 1 becomes -2147483648.
    return int(uint32_t(int64_t(id) + delta));
}

}  // namespace

// ---- Adding layers ----

int CDocument::PlaceSimpleLayer(bool intoFolder, CLayer*& parent) const
{
    // Returns the insertion index and sets parent to the folder that should receive the layer, or
    // null for the top level. With an open folder current at index 4 the result is 4: the insert
    // pushes the folder up to 5 and the new layer lands directly below it, at the top of its
    // block. A closed folder is treated like a plain layer, so the new one becomes its sibling
    // above.
    parent = nullptr;
    const int current = GetCurrentLayerIndex();
    if (!intoFolder)
        return current + 1;
    CLayer* layer = GetLayer(current);
    // With no current layer this passes on a negative index, which InsertNewLayerAt turns into an
    // append.
    if (!layer)
        return current;
    if (layer->IsFolder() && layer->IsFolderOpen()) {
        parent = layer;
        return current;
    }
    parent = FindLayerById(layer->GetParentId());
    return current + 1;
}

// Follows the same placement as PlaceSimpleLayer, with two more switches. below takes the current
// layer's own index, so that layer moves up by one; it has no effect when intoFolder is false.
// emptyFolderClosed makes an open folder without contents count as closed, so the new layer goes
// beside it instead of inside.
CLayer* CDocument::PlaceNewLayer(bool below, bool emptyFolderClosed, bool intoFolder, int& index)
{
    const int current = GetCurrentLayerIndex();
    index = current + 1;
    if (!intoFolder)
        return nullptr;
    CLayer* layer = GetLayer(current);
    if (!layer) {
        index = current;
        return nullptr;
    }
    if (layer->IsFolder()) {
        const bool closed = !layer->IsFolderOpen() || (emptyFolderClosed && GetFolderContents(current).empty());
        if (!closed) {
            index = current;
            return layer;
        }
    }
    if (below)
        index = current;
    return FindLayerById(layer->GetParentId());
}

// index is both input and output. A negative value appends, and the final position is read back
// from the list's current index, which relies on the insert having made the new layer current. On
// failure index becomes -1.
CLayer* CDocument::InsertNewLayerAt(int& index)
{
    CLayer* layer = m_layers.InsertNewLayer(index < 0 ? GetLayerCount() : index);
    index = layer ? m_layers.GetCurrentIndex() : -1;
    return layer;
}

void CDocument::FinishNewLayer(int depth, int mode, CLayer* parent, CLayer* layer, int index)
{
    if (!layer)
        return;
    if (const int kind = KindOfDepth(depth))
        layer->Create(kind, m_width, m_height, this);
    layer->SetId(GetNextLayerId());
    int text = kStatusLayer;
    // Only 8-bit layers can become a mask or stencil: mode 1 gives masking type 0, mode 2 type 1.
    // Other combinations stay plain layers.
    if (depth == 8 && (mode == 1 || mode == 2)) {
        text = mode == 1 ? kStatusMask : kStatusStencil;
        layer->SetMasking(true);
        layer->SetMaskingType(mode == 1 ? 0 : 1);
    }
    layer->SetName(MakeUniqueLayerName(textStatusW(text)));
    FinishPlacedLayer(parent, layer, index);
}

void CDocument::FinishPlacedLayer(CLayer* parent, CLayer* layer, int index)
{
    SetCurrentLayer(index);
    if (parent && layer) {
        layer->SetParentId(parent->GetId());
        // Needs the parent id set just above, because the walk to the enclosing folders starts
        // from it.
        OpenEnclosingFolders(GetCurrentLayerIndex());
    }
}

CLayer* CDocument::AddLayer1bpp(int& index, bool intoFolder)
{
    CLayer* parent = nullptr;
    index = PlaceSimpleLayer(intoFolder, parent);
    CLayer* layer = InsertNewLayerAt(index);
    FinishNewLayer(1, 0, parent, layer, index);
    return layer;
}

CLayer* CDocument::AddLayer8bpp(int& index, bool intoFolder, int mode)
{
    CLayer* parent = nullptr;
    index = PlaceSimpleLayer(intoFolder, parent);
    CLayer* layer = InsertNewLayerAt(index);
    FinishNewLayer(8, mode, parent, layer, index);
    return layer;
}

CLayer* CDocument::AddLayer16bpp(int& index, bool intoFolder, int mode)
{
    (void)mode;
    CLayer* parent = nullptr;
    index = PlaceSimpleLayer(intoFolder, parent);
    CLayer* layer = InsertNewLayerAt(index);
    FinishNewLayer(16, 0, parent, layer, index);
    return layer;
}

CLayer* CDocument::AddLayer32bpp(int& index, bool intoFolder, bool below)
{
    // The false lets an open but empty folder take the layer in; AddFolder passes true and so
    // doesn't nest there.
    CLayer* parent = PlaceNewLayer(below, false, intoFolder, index);
    CLayer* layer = InsertNewLayerAt(index);
    FinishNewLayer(32, 0, parent, layer, index);
    return layer;
}

CLayer* CDocument::AddLayer64bpp(int& index, bool intoFolder, bool below)
{
    CLayer* parent = PlaceNewLayer(below, false, intoFolder, index);
    CLayer* layer = InsertNewLayerAt(index);
    FinishNewLayer(64, 0, parent, layer, index);
    return layer;
}

CLayer* CDocument::AddFolder(int& index, bool intoFolder)
{
    const CLayer* current = GetCurrentLayer();
    // With animation on, a top-level folder acts as a frame. Adding a folder while one is current
    // therefore makes the next frame above it, even if the caller asked for nesting.
    const bool frame = m_animation && m_animation->IsEnabled() && current && current->IsFolder() &&
                       current->IsTopLevel();
    if (frame)
        intoFolder = false;
    CLayer* parent = PlaceNewLayer(false, true, intoFolder, index);
    CLayer* layer = InsertNewLayerAt(index);
    if (!layer)
        return nullptr;
    layer->Create(kLayerFolder, m_width, m_height, this);
    layer->SetId(GetNextLayerId());
    layer->SetBlendMode(0);
    // Frames are numbered by the count of top-level layers, taken after the insert, instead of by
    // a search for a free name.
    if (frame)
        layer->SetName(textStatusW(kStatusFrame) + QLatin1Char(' ') + QString::number(CountTopLevelLayers()));
    else
        layer->SetName(MakeUniqueLayerName(textStatusW(kStatusFolder)));
    layer->UpdateHistograms();
    FinishPlacedLayer(parent, layer, index);
    return layer;
}

// Shared by the vector, text and pen variants. If the insert fails it returns null with index at
// -1, and the current layer isn't touched.
CLayer* CDocument::AddContentLayer(int kind, int& index, bool intoFolder)
{
    CLayer* parent = nullptr;
    index = PlaceSimpleLayer(intoFolder, parent);
    CLayer* layer = InsertNewLayerAt(index);
    if (!layer)
        return nullptr;
    layer->Create(kind, m_width, m_height, this);
    layer->SetId(GetNextLayerId());
    if (kind == kLayerVector)
        SetPreviewSize(m_previewImage->Width(), m_previewImage->Height());
    layer->SetName(MakeUniqueLayerName(textStatusW(kStatusLayer)));
    if (kind == kLayerPen)
        layer->UpdateHistograms();
    FinishPlacedLayer(parent, layer, index);
    return layer;
}

CLayer* CDocument::AddVectorLayer(int& index, bool intoFolder)
{
    return AddContentLayer(kLayerVector, index, intoFolder);
}

CLayer* CDocument::AddTextLayer(int& index, bool intoFolder)
{
    return AddContentLayer(kLayerText, index, intoFolder);
}

CLayer* CDocument::AddPenLayer(int& index, bool intoFolder)
{
    return AddContentLayer(kLayerPen, index, intoFolder);
}

CLayer* CDocument::AddAdjustLayer(int& index, bool intoFolder)
{
    CLayer* parent = nullptr;
    index = PlaceSimpleLayer(intoFolder, parent);
    CLayer* layer = InsertNewLayerAt(index);
    if (!layer)
        return nullptr;
    // Owner and kind are set directly here, without the Create call that gives other layer kinds
    // the canvas size.
    layer->SetOwner(this);
    layer->SetKind(kLayerAdjust);
    layer->SetId(GetNextLayerId());
    FinishPlacedLayer(parent, layer, index);
    return layer;
}

// Appends the lowest free number from 1 up: if base plus 1 and base plus 3 are taken, the result
// is base plus 2. Names are gathered into a set first, so each try is a lookup instead of a pass
// over the layers.
QString CDocument::MakeUniqueLayerName(const QString& base) const
{
    QSet<QString> names;
    names.reserve(GetLayerCount());
    for (int i = 0; i < GetLayerCount(); ++i)
        names.insert(GetLayer(i)->GetNameRef());
    // Of the candidates 1 .. count + 1 one is always free.
    for (int n = 1;; ++n) {
        QString candidate = base + QString::number(n);
        if (!names.contains(candidate))
            return candidate;
    }
}

// ---- Other insertions ----

CLayer* CDocument::AddBackgroundLayer(uint32_t colour)
{
    // Inserting at 0 moves the existing layers up by one index, so indices held by callers go
    // stale. OnCurrentLayerChanged isn't run here; activating a layer is left to the caller.
    CLayer* layer = m_layers.InsertNewLayer(0);
    if (!layer)
        return nullptr;
    layer->Create(kLayer1bpp, m_width, m_height, this);
    layer->GetTiles1().FillUniform8(1);
    layer->SetId(GetNextLayerId());
    layer->SetColor(colour);
    layer->SetName(QStringLiteral("BG"));
    return layer;
}

// Assigns no new id, so a caller that needs unique ids has to arrange them, for instance with
// FixDuplicateIds.
CLayer* CDocument::InsertLayerCopyAbove(int index, const CLayer& source)
{
    CLayer* layer = m_layers.InsertNewLayer(index + 1);
    if (layer)
        layer->CopyFrom(source, this);
    return layer;
}

// Uses the first non-null image in the order 32, 8, 1 bit and ignores the rest. The layer takes
// the image's size, not the canvas size. Current layer and selection stay as they were, and the
// caller activates the new layer if it wants to.
CLayer* CDocument::InsertLayerFromImages(int index, const koru::CImageTile32* image32,
                                         const koru::CImageTile8* image8, const koru::CImageTile1* image1)
{
    if (!image32 && !image8 && !image1)
        return nullptr;
    // Remembered as pointers because the insert shifts indices: with the current layer at 2, an
    // insert at 1 moves it to 3. IndexOfLayer finds the new positions afterwards.
    CLayer* current = GetCurrentLayer();
    std::vector<CLayer*> selected;
    for (int i : m_layers.GetSelectedIndices())
        selected.push_back(GetLayer(i));

    CLayer* layer = m_layers.InsertNewLayer(index);
    if (!layer)
        return nullptr;
    layer->SetOwner(this);
    layer->SetId(GetNextLayerId());
    layer->SetName(MakeUniqueLayerName(textStatusW(kStatusLayer)));
    if (image32) {
        layer->SetKind(kLayer32bpp);
        layer->Resize(image32->Width(), image32->Height());
        layer->GetTiles32().CopyFrom(*image32);
    } else if (image8) {
        layer->SetKind(kLayer8bpp);
        layer->Resize(image8->Width(), image8->Height());
        layer->GetTiles8().CopyFrom(*image8);
    } else {
        layer->SetKind(kLayer1bpp);
        layer->Resize(image1->Width(), image1->Height());
        layer->GetTiles1().CopyFrom(*image1);
    }
    layer->UpdateHistograms();
    layer->ClearThumbnails();
    layer->RefreshAll();

    if (current) {
        m_layers.ClearSelection();
        for (CLayer* s : selected)
            m_layers.SetSelected(IndexOfLayer(*this, s), true);
        m_layers.SetCurrentIndex(IndexOfLayer(*this, current));
        m_layers.SyncSelection();
    }
    return layer;
}

// Runs SetCurrentLayer even when layer is null, so the selection and backups are brought in line
// with the list after a failed import too.
void CDocument::FinishImportedLayer(CLayer* layer)
{
    if (layer) {
        layer->RefreshAll();
        layer->UpdateHistograms();
    }
    SetCurrentLayer(std::max(GetCurrentLayerIndex(), 0));
}

void CDocument::AddCurrentMask()
{
    CLayer* layer = GetCurrentLayer();
    if (layer && !layer->HasMask())
        layer->GetOrCreateMask(1);
}

bool CDocument::ApplyCurrentMask()
{
    CLayer* layer = GetCurrentLayer();
    if (!layer || !layer->HasMask())
        return false;
    const bool applied = layer->ApplyMask();
    layer->RefreshAll();
    // The current index is the same but the layer's pixels may have changed, so the steps that
    // follow a layer change are repeated, whatever ApplyMask returned.
    OnCurrentLayerChanged(GetCurrentLayerIndex());
    RememberActiveInFolders();
    return applied;
}

CMaterial* CDocument::AddMaterialToLayer(CLayer* layer, int index)
{
    if (!layer || !layer->IsVector())
        return nullptr;
    CMaterial* material = layer->GetObjectList().InsertNewMaterial(index);
    if (material)
        material->SetOwner(this);
    return material;
}

void CDocument::RefreshCurrentMaterial()
{
    CLayer* layer = GetCurrentLayer();
    CMaterial* material = layer ? layer->GetObjectList().GetCurrent() : nullptr;
    if (!material)
        return;
    // Works outward: the material is redrawn first, then the layer holding it is rasterized, then
    // refreshed as a whole.
    material->Render3D();
    material->UpdatePreview();
    material->DrawPreview();
    layer->RasterizeVector();
    layer->RefreshAll();
    SetModified();
}

// Tells whether a layer inserted above the current one would split a clipping group, which is so
// when the layer directly above clips and neither of the two is a folder. Ask before inserting,
// since the insert changes which layer is above; SetClippingIf then applies the answer to the new
// layer.
bool CDocument::ShouldJoinClipping(bool& join) const
{
    const CLayer* current = GetCurrentLayer();
    const CLayer* above = GetLayer(GetCurrentLayerIndex() + 1);
    join = current && above && above->IsClipping() && !above->IsFolder() && !current->IsFolder();
    return join;
}

CLayer* CDocument::SetClippingIf(CLayer* layer, bool join)
{
    if (layer && join)
        layer->SetClipping(true);
    return layer;
}

// ---- Ids and lookup ----

int CDocument::GetMaxLayerId() const
{
    // Starting from 0 means an empty document, or one with negative ids only, yields 0 and the
    // next id is 1.
    int most = 0;
    for (int i = 0; i < GetLayerCount(); ++i)
        most = std::max(most, GetLayer(i)->GetId());
    return most;
}

// Seeded from the first layer, so negative ids count. An empty document gives 9999999, the same
// value RebaseId uses without a source document.
int CDocument::GetMinLayerId() const
{
    if (GetLayerCount() == 0)
        return 9999999;
    int least = GetLayer(0)->GetId();
    for (int i = 1; i < GetLayerCount(); ++i)
        least = std::min(least, GetLayer(i)->GetId());
    return least;
}

// Goes one past the highest id and leaves gaps alone: ids 1, 2 and 7 give 8.
int CDocument::GetNextLayerId() const
{
    return ShiftId(GetMaxLayerId(), 1);
}

CLayer* CDocument::FindLayerById(int id) const
{
    return GetLayer(FindLayerIndexById(id));
}

int CDocument::FindLayerIndexById(int id) const
{
    // -1 stands for having no parent, so it must not match a layer even if one carried that id.
    // Among duplicates the lowest index wins.
    if (id == -1)
        return -1;
    for (int i = 0; i < GetLayerCount(); ++i) {
        if (GetLayer(i)->GetId() == id)
            return i;
    }
    return -1;
}

int CDocument::MapRowToLayer(const std::vector<int>& rowMap, int row) const
{
    // Rows outside the map become insertion ends: with a map of 4, 2, 0, row 1 gives 2, row -1
    // gives 0 and row 3 gives the layer count.
    if (row < 0)
        return 0;
    return size_t(row) < rowMap.size() ? rowMap[size_t(row)] : GetLayerCount();
}

// Makes ids unique; of several layers sharing one, the lowest in the list keeps it. Ids 3, 5, 3
// become 3, 5, 6. When a folder is renumbered its direct members must be pointed at the new id, or
// they would end up under the other holder of the old one.
void CDocument::FixDuplicateIds()
{
    const int count = GetLayerCount();
    std::unordered_set<int> seen;
    seen.reserve(size_t(count) * 2);
    int next = GetMaxLayerId();
    for (int j = 0; j < count; ++j) {
        CLayer* layer = GetLayer(j);
        const int oldId = layer->GetId();
        if (seen.insert(oldId).second)
            continue;
        next = ShiftId(next, 1);
        const int newId = next;
        layer->SetId(newId);
        seen.insert(newId);
        if (!layer->IsFolder())
            continue;
        // The renumbered folder's block lies directly below it. Walking down, open holds the folders whose
        // blocks are still open, innermost last; a layer belongs to the innermost one that is its parent.
        std::vector<int> open{oldId};
        // Say folder 3 becomes 6, and below it lie folder 5 with parent 3, a layer with parent 5,
        // one with parent 3 and one at top level. Folder 5 is repointed to 6 and opened, the next
        // layer matches 5 and is left alone, the third closes 5 and is repointed, and the last
        // empties the stack and ends the walk.
        for (int k = j - 1; k >= 0; --k) {
            CLayer* member = GetLayer(k);
            const int parentId = member->GetParentId();
            while (!open.empty() && open.back() != parentId)
                open.pop_back();
            if (open.empty())
                break;
            // Size 1 means only the renumbered folder is open, so this is a direct member. The
            // stack keeps the old id, since members not yet reached still refer to it.
            if (open.size() == 1)
                member->SetParentId(newId);
            if (member->IsFolder())
                open.push_back(member->GetId());
        }
    }
}

// Moves a copied layer's ids so that the source document's lowest lands on base plus 1. With base
// 10 and a lowest id of 4 the shift is 7: id 6 becomes 13 and parent 4 becomes 11. The shift
// depends only on the document and base, so links between layers copied together survive.
void CLayer::RebaseId(const CDocument* sourceDocument, const CLayer* sourceLayer, int base)
{
    const int minId = sourceDocument ? sourceDocument->GetMinLayerId() : 9999999;
    const int64_t delta = int64_t(base) - minId + 1;
    SetId(ShiftId(GetId(), delta));
    const int parentId = sourceLayer ? sourceLayer->GetParentId() : GetParentId();
    // A parent absent from the source document is dropped before the shift, so it can't turn into
    // the id of an unrelated layer.
    if (!sourceDocument || !sourceDocument->FindLayerById(parentId))
        SetParentId(-1);
    if (GetParentId() != -1)
        SetParentId(ShiftId(GetParentId(), delta));
}

// ---- Folder tree ----

bool CDocument::IsInFolder(int index, int folderId) const
{
    // True at any nesting depth: first the layer's own parent is compared, then the parent of each
    // folder met on the way up.
    const CLayer* layer = GetLayer(index);
    if (!layer || folderId == -1)
        return false;
    if (layer->GetParentId() == folderId)
        return true;
    bool found = false;
    WalkUp(*this, index, [&](int, const CLayer& folder) {
        found = folder.GetParentId() == folderId;
        return !found;
    });
    return found;
}

std::vector<int> CDocument::GetFolderContents(int index) const
{
    std::vector<int> contents;
    const CLayer* folder = GetLayer(index);
    if (!folder)
        return contents;
    for (int i = 0; i < GetLayerCount(); ++i) {
        // Skipping index itself keeps a folder out of its own contents if parent ids form a loop.
        if (i != index && IsInFolder(i, folder->GetId()))
            contents.push_back(i);
    }
    return contents;
}

int CDocument::GetLayerDepth(int index) const
{
    int depth = 0;
    WalkUp(*this, index, [&](int, const CLayer&) {
        ++depth;
        return true;
    });
    return depth;
}

int CDocument::GetLayerDepthAndClip(int index, bool& clipOrMask) const
{
    const CLayer* layer = GetLayer(index);
    // clipOrMask is left unwritten for an invalid index, so callers should initialise it.
    if (!layer)
        return 0;
    clipOrMask = layer->IsClipping() || layer->IsMasking();
    return GetLayerDepth(index);
}

bool CDocument::IsLayerVisible(int index) const
{
    const CLayer* layer = GetLayer(index);
    if (!layer || !layer->IsVisible())
        return false;
    // The visitor returns false at the first hidden folder, which ends the walk. Reaching the top,
    // or running into a loop of parent ids, counts as visible; other endings count as hidden.
    const EWalkEnd end = WalkUp(*this, index, [](int, const CLayer& folder) { return folder.IsVisible(); });
    return end == EWalkEnd::kTop || end == EWalkEnd::kLoop;
}

bool CDocument::IsLayerLocked(int index) const
{
    const CLayer* layer = GetLayer(index);
    if (!layer)
        return false;
    if (layer->IsLocked())
        return true;
    // The visitor stops at the first locked folder, so kStopped here means that an enclosing
    // folder is locked.
    return WalkUp(*this, index, [](int, const CLayer& folder) { return !folder.IsLocked(); }) ==
           EWalkEnd::kStopped;
}

bool CDocument::IsLayerOrAncestorDraft(int index) const
{
    const CLayer* layer = GetLayer(index);
    if (!layer)
        return false;
    if (layer->IsDraft())
        return true;
    return WalkUp(*this, index, [](int, const CLayer& folder) { return !folder.IsDraft(); }) ==
           EWalkEnd::kStopped;
}

bool CDocument::AreEnclosingFoldersOpen(int index) const
{
    if (!GetLayer(index))
        return false;
    // Only a closed folder makes this false; a walk that ends for another reason still counts as
    // open.
    return WalkUp(*this, index, [](int, const CLayer& folder) { return folder.IsFolderOpen(); }) !=
           EWalkEnd::kStopped;
}

void CDocument::OpenEnclosingFolders(int index)
{
    WalkUp(*this, index, [](int, CLayer& folder) {
        folder.SetFolderOpen(true);
        return true;
    });
}

int CDocument::CountTopLevelLayers() const
{
    int count = 0;
    for (int i = 0; i < GetLayerCount(); ++i)
        count += GetLayer(i)->IsTopLevel() ? 1 : 0;
    return count;
}

// The chains are stored in the layers, so they must be computed again after folders, parents or
// pass-through settings change.
void CDocument::UpdatePassThroughChains(bool stopAtFolder)
{
    for (int i = 0; i < GetLayerCount(); ++i)
        GetLayer(i)->GetPassThroughChain() = GetPassThroughAncestors(i, stopAtFolder);
}

void CDocument::TouchLayerAndParents(CLayer* layer)
{
    if (!layer)
        return;
    layer->Touch();
    WalkUp(*this, IndexOfLayer(*this, layer), [](int, CLayer& folder) {
        folder.Touch();
        return true;
    });
}

// Gives the outermost enclosing folder: a layer at 2 inside folder 4 inside folder 6 gives 6. A
// top-level layer is its own frame, and a chain that doesn't reach the top gives -1.
int CDocument::GetFrameLayerIndex(int index) const
{
    if (!GetLayer(index))
        return -1;
    int outermost = index;
    const EWalkEnd end = WalkUp(*this, index, [&](int folderIndex, const CLayer&) {
        outermost = folderIndex;
        return true;
    });
    return end == EWalkEnd::kTop ? outermost : -1;
}

// ---- Current layer ----

void CDocument::SetCurrentLayer(int index)
{
    // Out-of-range indices are clamped instead of refused, so callers that need to ignore a bad
    // index must test it first. An empty document still goes through the steps below, with -1.
    const int count = GetLayerCount();
    index = count == 0 ? -1 : std::clamp(index, 0, count - 1);
    if (index >= 0) {
        m_layers.SetCurrentIndex(index);
        // Drops a multiple selection; RefreshCurrentLayer repeats the follow-up steps without
        // doing so.
        m_layers.SelectOnly(index);
    }
    OnCurrentLayerChanged(index);
    RememberActiveInFolders();
}

// Rebuilds the state tied to the active layer. It is also called with an unchanged index when the
// layer's contents have changed.
void CDocument::OnCurrentLayerChanged(int index)
{
    BackupCurrentLayer();
    ReloadCurrentSelection();
    BackupCurrentMask();
    m_strokeBuffers.Resize(m_width, m_height);
    if (m_animation && m_animation->IsEnabled()) {
        const int frame = GetFrameLayerIndex(index);
        m_animation->SetCurrentFrameOfIndex(frame);
        m_animation->UpdateOnion(frame);
    }
}

void CDocument::RememberActiveInFolders()
{
    const int index = GetCurrentLayerIndex();
    const CLayer* current = GetLayer(index);
    // A current folder isn't recorded, so the remembered id stays that of a layer FrameEntryLayer
    // can return to.
    if (!current || current->IsFolder())
        return;
    const int id = current->GetId();
    WalkUp(*this, index, [id](int, CLayer& folder) {
        folder.SetLastActiveId(id);
        return true;
    });
}

void CDocument::RefreshCurrentLayer()
{
    OnCurrentLayerChanged(GetCurrentLayerIndex());
    RememberActiveInFolders();
}

void CDocument::SelectLayerById(int id)
{
    const int index = FindLayerIndexById(id);
    // Without this test an unknown id would arrive as -1 and be clamped to the bottom layer.
    if (index >= 0)
        SetCurrentLayer(index);
}

// Picks the layer to work on when a frame is entered: the remembered one, else the lowest
// non-folder layer inside, else the folder itself. An index that isn't a folder comes back
// unchanged.
int CDocument::FrameEntryLayer(int index) const
{
    const CLayer* frame = GetLayer(index);
    if (!frame || !frame->IsFolder())
        return index;
    const int folderId = frame->GetId();
    const auto paintable = [this, folderId](int i) {
        const CLayer* layer = GetLayer(i);
        return layer && !layer->IsFolder() && IsInFolder(i, folderId);
    };
    if (frame->GetLastActiveId() != -1) {
        const int remembered = FindLayerIndexById(frame->GetLastActiveId());
        // The remembered layer may since have been deleted or moved elsewhere, so its place in
        // this folder is checked again.
        if (paintable(remembered))
            return remembered;
    }
    for (int i = 0; i < GetLayerCount(); ++i)
        if (paintable(i))
            return i;
    return index;
}

void CDocument::ActivateFrame(int index)
{
    if (GetLayer(index))
        SetCurrentLayer(FrameEntryLayer(index));
}

void CDocument::StepFrame(bool forward)
{
    if (!m_animation)
        return;
    std::vector<int> frames;
    m_animation->GetFrames(frames);
    if (frames.size() < 2)
        return;
    int frame = forward ? m_animation->GetNextFrame() : m_animation->GetPrevFrame();
    // A negative frame wraps around: with frames 2, 5 and 9, stepping forward goes to 2 and
    // stepping back to 9.
    if (frame < 0)
        frame = forward ? frames.front() : frames.back();
    ActivateFrame(frame);
}
