/*
 * Decides which layers a command works on and whether it may run at all. Target lists start from
 * the selection, widened to the contents of selected folders by SelectedOrInSelectedFolderFlags,
 * and are then filtered by kind, visibility and lock. Clip and group searches scan the list up or
 * down and compare parent ids, so the contents of neighbouring folders are passed over. The
 * permission checks mostly read the current layer and the selection count; they change nothing, so
 * the commands have to ask them first.
 */
#include "document/document.h"

#include <algorithm>
#include <utility>

#include "document/animation.h"
#include "document/layer.h"
#include "document/folder_walk.h"
#include "tools/base/selection.h"

namespace {

// The indices of the layers for which keep(index, layer) holds, ascending.
template <class TKeep>
std::vector<int> CollectLayers(const CDocument& doc, TKeep&& keep)
{
    std::vector<int> out;
    for (int i = 0; i < doc.GetLayerCount(); ++i) {
        // Layers are visited from the bottom up, which gives the ascending order that callers
        // depend on for binary search and for removal from the top.
        if (keep(i, *doc.GetLayer(i)))
            out.push_back(i);
    }
    return out;
}

// IsSelectedOrInSelectedFolder for every index in one pass from the top: where a layer's enclosing folders
// all lie above it (as in every well-formed list) its answer follows from its parent's; other layers take
// the full walk.
std::vector<char> SelectedOrInSelectedFolderFlags(const CDocument& doc)
{
    const int count = doc.GetLayerCount();
    const CSelectableList<CLayer>& layers = doc.GetLayers();
    // inFolder tells whether an enclosing folder is selected. clean marks layers whose chain of
    // parents lies wholly above them, so that their answer may be handed down to their members.
    std::vector<char> inFolder(size_t(count), 0), clean(size_t(count), 0);
    std::vector<char> flags(size_t(count), 0);
    // (id, index) in ascending order: the lowest index of an id first.
    std::vector<std::pair<int, int>> byId(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        byId[size_t(i)] = {doc.GetLayer(i)->GetId(), i};
    std::sort(byId.begin(), byId.end());
    const auto indexOf = [&](int id) {
        // No index is -1, so the pair (id, -1) sorts before every real entry of that id and the
        // search lands on its lowest index.
        const auto it = std::lower_bound(byId.begin(), byId.end(), std::make_pair(id, -1));
        return it != byId.end() && it->first == id ? it->second : -1;
    };
    for (int i = count - 1; i >= 0; --i) {
        const int parentId = doc.GetLayer(i)->GetParentId();
        if (parentId == -1) {
            clean[size_t(i)] = 1;
        } else {
            const int parent = indexOf(parentId);
            // A parent above has been handled already, as the loop runs downwards. An unknown
            // parent gives -1 and fails this test too.
            if (parent > i && clean[size_t(parent)]) {
                // With folder 5 selected and layer 3 inside it, layer 3 is marked here. A folder
                // inside 5 passes the mark on to its own members.
                inFolder[size_t(i)] = layers.IsSelected(parent) || inFolder[size_t(parent)];
                clean[size_t(i)] = 1;
            } else {
                inFolder[size_t(i)] = doc.IsInSelectedFolder(i);
            }
        }
        flags[size_t(i)] = layers.IsSelected(i) || inFolder[size_t(i)];
    }
    return flags;
}

bool SelectionHasContent(const CSelection* selection)
{
    return selection && HasTileContent(selection->GetMask());
}

int CountMembers(const CDocument& doc, int index)
{
    return int(doc.GetFolderContents(index).size());
}

}  // namespace

// ---- Selection and target lists ----

bool CDocument::IsInSelectedFolder(int index) const
{
    // The callback returns false at the first selected folder, so a stopped walk means that one
    // was found. The layer's own selection is not considered.
    return WalkUp(*this, index, [&](int folderIndex, const CLayer&) { return !m_layers.IsSelected(folderIndex); }) ==
           EWalkEnd::kStopped;
}

bool CDocument::IsSelectedOrInSelectedFolder(int index) const
{
    return m_layers.IsSelected(index) || IsInSelectedFolder(index);
}

std::vector<int> CDocument::GetSelectedOrInSelectedFolder() const
{
    const std::vector<char> listed = SelectedOrInSelectedFolderFlags(*this);
    return CollectLayers(*this, [&](int i, const CLayer&) { return listed[size_t(i)] != 0; });
}

std::vector<int> CDocument::GetSelectedWithContents() const
{
    // Only a folder has contents, so a layer inside a selected layer is one inside a selected folder.
    return GetSelectedOrInSelectedFolder();
}

std::vector<int> CDocument::GetSelectionRoots() const
{
    const std::vector<int> listed = GetSelectedOrInSelectedFolder();
    std::vector<int> roots;
    for (int i : listed) {
        // Drops each listed layer that has an enclosing folder in the list as well: with folder 5
        // selected and members 3 and 4, the list is 3, 4, 5 and the only root is 5. The binary
        // search needs the list in ascending order.
        const EWalkEnd end = WalkUp(*this, i, [&](int folderIndex, const CLayer&) {
            return !std::binary_search(listed.begin(), listed.end(), folderIndex);
        });
        if (end != EWalkEnd::kStopped)
            roots.push_back(i);
    }
    return roots;
}

std::vector<int> CDocument::GetTargetLayerIndices() const
{
    const CLayer* current = GetCurrentLayer();
    // A folder whose mask is being edited is the sole target, whatever else is selected and even
    // if it is hidden or locked.
    if (current && current->IsFolder() && current->IsEditingMask())
        return {GetCurrentLayerIndex()};
    const std::vector<char> listed = SelectedOrInSelectedFolderFlags(*this);
    return CollectLayers(*this, [&](int i, const CLayer& layer) {
        // Folders count only while their mask is being edited, since they have no pixels of their
        // own to work on.
        return listed[size_t(i)] && !layer.IsHiddenOrLocked() &&
               (layer.IsPixelLayer() || (layer.IsFolder() && layer.IsEditingMask()));
    });
}

std::vector<int> CDocument::GetTargetPixelLayers() const
{
    const std::vector<char> listed = SelectedOrInSelectedFolderFlags(*this);
    return CollectLayers(*this, [&](int i, const CLayer& layer) {
        return listed[size_t(i)] && !layer.IsHiddenOrLocked() && layer.IsPixelLayer();
    });
}

std::vector<int> CDocument::GetConvertibleLayers(int kind) const
{
    // 16-bit layers have no conversion rule, either way.
    if (kind != kLayer1bpp && kind != kLayer8bpp && kind != kLayer32bpp && kind != kLayer64bpp)
        return {};
    const std::vector<char> listed = SelectedOrInSelectedFolderFlags(*this);
    return CollectLayers(*this, [&](int i, const CLayer& layer) {
        // Text can be converted only to 32-bit; vector and pen layers are not offered.
        const bool source = (layer.IsPixelLayer() && !layer.Is16bpp()) || (layer.IsText() && kind == kLayer32bpp);
        return source && layer.GetKind() != kind && listed[size_t(i)] && !layer.IsHiddenOrLocked();
    });
}

int CDocument::GetTargetMaxDepth() const
{
    // Stays 0 when there is no target pixel layer, which sets that case apart from 1-bit layers.
    int depth = 0;
    for (int i : GetTargetPixelLayers()) {
        const CLayer* layer = GetLayer(i);
        depth = std::max(depth, layer->IsColorLayer() ? 32 : layer->Is1bpp() ? 1 : 8);
    }
    return depth;
}

void CDocument::SelectLayers(const std::vector<int>& indices)
{
    for (int i : indices) {
        // Adds to the selection without clearing it. Indices outside the list are ignored, and the
        // current layer is passed over.
        if (m_layers.GetItems().IsIndex(i) && i != GetCurrentLayerIndex())
            m_layers.SetSelected(i, true);
    }
    m_layers.SyncSelection();
}

CLayer* CDocument::ReplaceLayerAt(int index, CLayer* layer)
{
    CLayer* previous = nullptr;
    // On failure the list and the selection stay as they are. On success the layer that was
    // replaced is handed back to the caller.
    if (!m_layers.GetItems().ReplaceAt(index, layer, previous))
        return nullptr;
    m_layers.ClearSelection();
    m_layers.SyncSelection();
    return previous;
}

// ---- Clipping groups ----

bool CDocument::HasClippedAbove(int index) const
{
    const CLayer* layer = GetLayer(index);
    if (!layer || layer->JoinsClipGroup())
        return false;
    for (int j = index + 1; j < GetLayerCount(); ++j) {
        const CLayer* above = GetLayer(j);
        // The nearest layer above with the same parent settles the answer; those further up are
        // not asked.
        if (above->GetParentId() == layer->GetParentId())
            return !above->IsClipBase();
    }
    return false;
}

int CDocument::FindClipBase(int index, bool& found) const
{
    // Tells the two -1 results apart: found stays true when the layer joins no clip group, and is
    // false when it joins one but no base lies below.
    found = true;
    const CLayer* layer = GetLayer(index);
    if (!layer || !layer->JoinsClipGroup())
        return -1;
    for (int j = index; j >= 0; --j) {
        const CLayer* below = GetLayer(j);
        if (below->GetParentId() == layer->GetParentId() && !below->JoinsClipGroup())
            return j;
    }
    found = false;
    return -1;
}

int CDocument::GetClipBaseIfLastInGroup(int index) const
{
    bool found = false;
    // Both kinds of -1 end the search here, so found is not needed afterwards.
    const int base = FindClipBase(index, found);
    if (base < 0)
        return -1;
    const int parentId = GetLayer(index)->GetParentId();
    for (int j = index + 1; j < GetLayerCount(); ++j) {
        const CLayer* above = GetLayer(j);
        if (above->GetParentId() != parentId)
            continue;
        // Above the next layer of the group's parent that joins no group lie only other groups.
        if (!above->JoinsClipGroup())
            break;
        // Another member above means that the given layer is not the last one. With base 2 and
        // clipped siblings 3 and 4, index 3 gives -1 and index 4 gives 2. Pass-through folders
        // that join the group are not counted.
        if (!(above->IsFolder() && above->IsPassThrough()))
            return -1;
    }
    return base;
}

// ---- Groups of the composite walks ----

int CDocument::FindMemberBase(int index) const
{
    const CLayer* layer = GetLayer(index);
    if (!layer || !layer->IsGroupMember())
        return -1;
    // Starts below the layer itself. Members with the same parent are skipped until the first
    // sibling that is not a member, which is the base.
    for (int j = index - 1; j >= 0; --j) {
        const CLayer* below = GetLayer(j);
        if (below->GetParentId() == layer->GetParentId() && !below->IsGroupMember())
            return j;
    }
    return -1;
}

int CDocument::FindGroupEnd(int index) const
{
    const int base = FindMemberBase(index);
    if (base < 0)
        return -1;
    // The next layer above with the same parent carries on the group when it is a member.
    const int parentId = GetLayer(index)->GetParentId();
    for (int j = index + 1; j < GetLayerCount(); ++j) {
        const CLayer* above = GetLayer(j);
        // Only the next sibling matters: a member there carries the group on and gives -1,
        // anything else ends it here. With nothing above, the layer is the last one as well.
        if (above->GetParentId() == parentId)
            return above->IsGroupMember() ? -1 : base;
    }
    return base;
}

bool CDocument::IsGroupBase(int index) const
{
    const CLayer* layer = GetLayer(index);
    if (!layer || layer->IsGroupMember())
        return false;
    for (int j = index + 1; j < GetLayerCount(); ++j) {
        const CLayer* above = GetLayer(j);
        // A base is a layer that is no member itself but has one as its next sibling above.
        if (above->GetParentId() == layer->GetParentId())
            return above->IsGroupMember();
    }
    return false;
}

namespace {

// From index down, the first layer with the same parent that starts a group, with its index and its group
// rectangle for the slot; null and index -1 when none.
CLayer* FindGroupBaseLayer(const CDocument& doc, int index, TRect& rect, int& baseIndex, int slot)
{
    baseIndex = -1;
    const CLayer* layer = doc.GetLayer(index);
    // Starts at the layer itself, so a layer that starts a group is its own base.
    for (int j = index; layer && j >= 0; --j) {
        CLayer* below = doc.GetLayer(j);
        if (below->GetParentId() != layer->GetParentId() || !below->IsGroupStart())
            continue;
        baseIndex = j;
        // rect keeps the caller's value when the base has no rectangle for this slot.
        if (const TRect* r = below->GetGroupRect(slot))
            rect = *r;
        return below;
    }
    return nullptr;
}

}  // namespace

koru::CImage32* CDocument::FindGroupBase(int index, TRect& rect, int& baseIndex, int slot)
{
    // baseIndex is -1 exactly when no base was found, so it is a clearer test for that than the
    // returned buffer.
    CLayer* base = FindGroupBaseLayer(*this, index, rect, baseIndex, slot);
    return base ? base->GetGroupBuffer(slot) : nullptr;
}

koru::CImage64* CDocument::FindGroupBase64(int index, TRect& rect, int& baseIndex, int slot)
{
    CLayer* base = FindGroupBaseLayer(*this, index, rect, baseIndex, slot);
    return base ? base->GetGroupBuffer64(slot) : nullptr;
}

// ---- Permissions ----

bool CDocument::CanAddLayer() const
{
    return GetLayerCount() < kMaxLayers;
}

bool CDocument::CanAddLayerMask() const
{
    const CLayer* current = GetCurrentLayer();
    return current && !current->HasMask();
}

bool CDocument::CurrentHasMask() const
{
    const CLayer* current = GetCurrentLayer();
    return current && current->HasMask();
}

bool CDocument::IsCurrentMaskEnabled() const
{
    const CLayer* current = GetCurrentLayer();
    return current && current->IsPixelLayer() && current->IsMaskEnabled();
}

bool CDocument::CanInsertDocumentLayers() const
{
    const CLayer* current = GetCurrentLayer();
    if (!CanAddLayer() || !current || !current->IsTopLevel())
        return false;
    // Above the topmost layer there is nothing, which is allowed. A layer that joins a clip group
    // is not, since layers placed between would separate it from what it is clipped to.
    const CLayer* above = GetLayer(GetCurrentLayerIndex() + 1);
    return !above || !above->JoinsClipGroup();
}

bool CDocument::IsEditableInFolders(int index) const
{
    const CLayer* layer = GetLayer(index);
    if (!layer)
        return false;
    if (layer->IsVector())
        return IsLayerVisible(index) && !IsLayerLocked(index);
    // A folder's own flags are tested here because the walk sees only the folders around it. For
    // other non-vector layers the own flags do not enter the answer.
    if (layer->IsFolder() && layer->IsHiddenOrLocked())
        return false;
    return WalkUp(*this, index, [](int, const CLayer& folder) { return !folder.IsHiddenOrLocked(); }) !=
           EWalkEnd::kStopped;
}

bool CDocument::HasTransformableContent() const
{
    const bool noSelection = !SelectionHasContent(GetCurrentSelection());
    for (int i : m_layers.GetSelectedIndices()) {
        const CLayer* layer = GetLayer(i);
        // Pen layers count only as long as the selection mask is empty; the other kinds count
        // either way.
        if (layer && !IsLayerLocked(i) && HasLayerContent(layer) && (!layer->IsPen() || noSelection))
            return true;
    }
    return false;
}

bool CDocument::IsCurrentLayerEditable(bool eraseThrough, bool liquifyBrush) const
{
    const CLayer* current = GetCurrentLayer();
    if (!current || current->IsHiddenOrLocked())
        return false;
    if (current->IsPixelOrPen())
        return true;
    // Folders and vector layers have no pixels to paint on directly, so they qualify only for
    // brushes that reach through to other layers or for editing their mask.
    return (current->IsFolder() || current->IsVector()) && (eraseThrough || liquifyBrush || current->IsEditingMask());
}

bool CDocument::IsCurrentLayerToolTarget() const
{
    const CLayer* current = GetCurrentLayer();
    return current && !current->IsHiddenOrLocked() &&
           (current->IsPixelLayer() || current->IsVector() || (current->IsFolder() && current->IsEditingMask()));
}

bool CDocument::CanClearLayer() const
{
    const CLayer* current = GetCurrentLayer();
    if (!current || current->IsHiddenOrLocked() || m_layers.CountSelected() > 1)
        return false;
    // The mask is read only while it is being edited, so IsEditingMask must imply that there is
    // one.
    const bool maskContent = current->IsEditingMask() && HasTileContent(current->GetMask()->GetImage());
    // What is being edited decides: an empty mask gives false even if the layer has pixels.
    if (current->IsPixelLayer())
        return current->IsEditingMask() ? maskContent : current->HasPixels();
    if (current->IsVector())
        return current->GetObjectList().GetCount() > 0;
    if (current->IsFolder())
        return maskContent;
    return !current->IsText();
}

bool CDocument::HasSelectionContent() const
{
    return SelectionHasContent(GetCurrentSelection());
}

bool CDocument::HasSelectionOrForced(bool force) const
{
    // The selection's outline exists exactly while its mask holds something.
    return force || SelectionHasContent(GetCurrentSelection());
}

bool CDocument::CanFillLayer() const
{
    const CLayer* current = GetCurrentLayer();
    return current && !current->IsHiddenOrLocked() && m_layers.CountSelected() == 1 &&
           (current->IsPixelLayer() || (current->IsFolder() && current->IsEditingMask()));
}

bool CDocument::CanToggleClipping(int index) const
{
    const CLayer* current = GetCurrentLayer();
    if (!current)
        return false;
    // Clipping can be switched off whatever lies below; the tests that follow concern switching it
    // on.
    if (current->IsClipping())
        return true;
    if (current->IsMasking())
        return false;
    // Looks for at least one unclipped layer below index. The index is limited to the layer count
    // so that the first lookup stays inside the list.
    for (int j = std::min(index, GetLayerCount()) - 1; j >= 0; --j) {
        if (!GetLayer(j)->IsClipping())
            return true;
    }
    return false;
}

bool CDocument::CanDuplicateLayers() const
{
    const CLayer* current = GetCurrentLayer();
    if (!current)
        return false;
    const int count = GetLayerCount();
    const int n = m_layers.CountSelected();
    if (n != 1)
        return count + n <= kMaxLayers;
    const std::vector<int> members = current->IsFolder() ? GetFolderContents(GetCurrentLayerIndex()) : std::vector<int>();
    if (members.empty())
        return count < kMaxLayers;
    // The copy covers the members and the folder: with the lowest member at 3 and the folder at 5,
    // that is 5 - 3 + 1 = 3 more layers.
    return count + (GetCurrentLayerIndex() - members.front() + 1) <= kMaxLayers;
}

bool CDocument::IsCurrentPlainForDuplicate() const
{
    const CLayer* current = GetCurrentLayer();
    // Matches the split in DuplicateLayer: for these layers it makes a single copy and returns it,
    // while a folder with contents is copied as a block and gives null.
    return current && (!current->IsFolder() || CountMembers(*this, GetCurrentLayerIndex()) == 0);
}

bool CDocument::CanMergeDown() const
{
    const int u = GetCurrentLayerIndex();
    const CLayer* upper = GetLayer(u);
    const CLayer* lower = GetLayer(u - 1);
    // MergeDown checks only that both layers exist and have a fitting kind. Locks and differing
    // parents are refused here.
    if (!upper || !lower || upper->GetParentId() != lower->GetParentId() || upper->IsLocked() ||
        lower->IsLocked() || upper->IsFolder() || lower->IsFolder())
        return false;
    // Merging is defined only into 1-, 8-, 32- and 64-bit layers, and 16-bit layers have no rule either way.
    if (!lower->IsPixelLayer() || lower->Is16bpp() || upper->Is16bpp())
        return false;
    if (!upper->IsPixelLayer() && !upper->IsText() && !upper->IsVector())
        return false;
    // MergeDown blends into 8-bit and 1-bit layers with a fixed operation, so a differing blend
    // mode of the upper layer could not be honoured.
    if (!lower->IsColorLayer() && upper->GetBlendMode() != lower->GetBlendMode())
        return false;
    if (lower->Is32bpp())
        return true;
    return upper->IsColorLayer() || !upper->JoinsClipGroup();
}

bool CDocument::CanMergeFolder() const
{
    const CLayer* current = GetCurrentLayer();
    // MergeFolder inserts the merged layer before it deletes the folder, so there must be room for
    // one more layer even though the list ends up shorter.
    return CanAddLayer() && current && current->IsFolder() && CountMembers(*this, GetCurrentLayerIndex()) > 0;
}

bool CDocument::CanDeleteLayers() const
{
    const CLayer* current = GetCurrentLayer();
    if (!current)
        return false;
    const int count = GetLayerCount();
    const int index = GetCurrentLayerIndex();
    // Something has to remain after deleting. While the mask is being edited this limit does not
    // apply, but the lock does.
    const bool allowed = ((count > 1 && int(GetSelectedWithContents().size()) < count) || current->IsEditingMask()) &&
                         !IsLayerLocked(index);
    if (!allowed)
        return false;
    if (current->IsFolder() && !current->IsEditingMask())
        return count - 1 - CountMembers(*this, index) > 0;
    return true;
}

bool CDocument::CanUseLayerAsSelection() const
{
    const CLayer* current = GetCurrentLayer();
    // Mask editing and vector layers qualify without a look at their content; other layers need
    // some.
    return current && m_layers.CountSelected() <= 1 &&
           (current->IsEditingMask() || current->IsVector() || HasLayerContent(current));
}

bool CDocument::CanMoveLayersTo(int from, int to) const
{
    if (GetLayerCount() == 1 || from == to)
        return false;
    // A folder never goes into its own contents: its parent id would name one of its members.
    const auto dropsIntoItself = [&](int folderIndex) {
        const CLayer* folder = GetLayer(folderIndex);
        return folder && folder->IsFolder() && IsInFolder(to, folder->GetId());
    };
    if (m_layers.CountSelected() > 1) {
        const std::vector<int> moved = GetSelectedWithContents();
        if (moved.empty() || (from >= moved.front() && from <= moved.back()))
            return false;
        return std::none_of(moved.begin(), moved.end(), dropsIntoItself);
    }
    // Tested before the target, because the folder's own members are refused whatever kind they
    // are.
    if (dropsIntoItself(from))
        return false;
    const CLayer* target = GetLayer(to);
    const CLayer* dragged = GetLayer(from);
    if (!target || !target->IsFolder() || from == to + 1 || !dragged || dragged->IsTopLevel())
        return true;
    // Dropping onto a folder that already holds the layer, at any depth, is refused, except when
    // the layer sits directly above it in the list.
    return !IsInFolder(from, target->GetId());
}

bool CDocument::CanSelectPrevFrameItem() const
{
    const CLayer* current = GetCurrentLayer();
    return current && current->GetFrameList().HasFrames() && current->GetFrameList().GetCurrentIndex() > 0;
}

bool CDocument::CanSelectNextFrameItem() const
{
    const CLayer* current = GetCurrentLayer();
    if (!current || !current->GetFrameList().HasFrames())
        return false;
    const CComicFrameList& frames = current->GetFrameList();
    // The last item has index count - 1: with 3 frames, index 1 can move on and index 2 cannot.
    return frames.GetCurrentIndex() < frames.GetCount() - 1;
}

bool CDocument::HasHiddenTransformTarget() const
{
    // Roots are enough, since HasHiddenContent looks into a folder's members by itself.
    for (int index : GetSelectionRoots())
        if (HasHiddenContent(index))
            return true;
    return false;
}

bool CDocument::HasNonBlackWhiteLayerColor() const
{
    for (int i = 0; i < GetLayerCount(); ++i) {
        const CLayer* layer = GetLayer(i);
        // Both constants are opaque, so black or white with another alpha counts as a colour here.
        if (layer && layer->IsMonoLayer() && layer->GetColor() != 0xFF000000u && layer->GetColor() != 0xFFFFFFFFu)
            return true;
    }
    return false;
}

std::vector<int> CDocument::GetConvertTargets(int targetKind) const
{
    std::vector<int> targets;
    for (int index : GetSelectedOrInSelectedFolder()) {
        const CLayer* layer = GetLayer(index);
        // Looks at the layer's own visibility and lock only.
        if (!layer || layer->GetKind() == targetKind || !layer->IsVisible() || layer->IsLocked())
            continue;
        const int kind = layer->GetKind();
        // Compares kinds as numbers, so the test depends on the order of the kind constants
        // between kLayer1bpp and kLayer64bpp.
        if ((kind >= kLayer1bpp && kind <= kLayer64bpp) || (kind == kLayerText && targetKind == kLayer32bpp))
            targets.push_back(index);
    }
    return targets;
}

void CDocument::SelectAnimationFrame(bool up)
{
    const CAnimation* animation = GetAnimation();
    if (!animation)
        return;
    std::vector<int> frames;
    animation->GetFrames(frames);
    const int n = int(frames.size());
    if (n == 0)
        return;
    int frame = animation->GetFrameOfIndex(GetCurrentLayerIndex());
    // A current layer that belongs to no frame is treated as being at frame 0, so going up leads
    // to frame 1 if there are several.
    if (frame < 0 || frame >= n)
        frame = 0;
    // Wraps at both ends: with 5 frames, up from 4 gives 0 and down from 0 gives (0 + 4) % 5 = 4.
    // Adding n - 1 instead of subtracting 1 keeps the remainder from going negative.
    const int next = up ? (frame + 1) % n : (frame + n - 1) % n;
    ActivateFrame(frames[size_t(next)]);
}
