/*
 * Edits the layer list: converts a layer's pixel kind, copies layers and folders, merges them and
 * deletes them. Indices shift with insertions and removals while ids do not, so copies go in above
 * their sources, removals run from the top down, and parent links are rebuilt through ids.
 * MergeDown uses ConvertLayerTo to bring both layers to one kind before it blends. MergeFolder
 * stores the folder's composite as a new layer and then relies on DeleteLayer to take out the
 * folder with its contents.
 */
#include <algorithm>

#include "core/blend/blend_mode.h"
#include "core/tile/tiled_blit.h"
#include "document/document.h"
#include "render/base/composite_hooks.h"

namespace {

// An id moved by delta, wrapping instead of overflowing.
int ShiftLayerId(int id, int64_t delta)
{
    // The sum is taken in 64 bits so that it cannot overflow as a signed int. Keeping the low 32
    // bits then turns 2147483647 + 1 into -2147483648.
    return int(uint32_t(int64_t(id) + delta));
}

// Exactly the kinds MergeDown can blend into. Its default branch relies on this test to mean
// 1-bit.
bool IsRasterKind(int kind)
{
    return kind == kLayer1bpp || kind == kLayer8bpp || kind == kLayer32bpp || kind == kLayer64bpp;
}

// The upper layer's mask, when it is on, as a mask list of its pixels.
koru::TMaskList MaskListOf(const CLayer& layer)
{
    koru::TMaskList masks;
    if (layer.IsMaskEnabled()) {
        const CLayerMask& mask = *layer.GetMask();
        // The list holds a pointer to the mask image, so the layer must keep its mask while the
        // list is in use. The offsets turn layer pixels into mask pixels: with the layer at 30 and
        // the mask at 10, layer column 0 lies on mask column 20.
        masks.push_back({&mask.GetImage(), layer.GetOffsetX() - mask.GetOffsetX(),
                         layer.GetOffsetY() - mask.GetOffsetY()});
    }
    return masks;
}

}  // namespace

// ---- Conversions ----

bool CDocument::ConvertLayerTo(CLayer* layer, int kind, bool colourDensity, TProgressFunc progress)
{
    if (!layer || !layer->CanConvertTo(kind))
        return false;
    // A layer that already has the kind counts as a success, and neither the busy state nor the
    // backup is touched.
    if (layer->GetKind() == kind)
        return true;
    SetBusy(true);
    const bool converted = layer->ConvertTo(kind, colourDensity, progress);
    // Runs whether or not the conversion succeeded, and before the busy state ends.
    BackupCurrentLayer();
    SetBusy(false);
    return converted;
}

bool CDocument::ConvertLayerTo1bpp(CLayer* layer, TProgressFunc progress)
{
    return ConvertLayerTo(layer, kLayer1bpp, false, progress);
}

bool CDocument::ConvertLayerTo8bpp(CLayer* layer, bool colourDensity, TProgressFunc progress)
{
    return ConvertLayerTo(layer, kLayer8bpp, colourDensity, progress);
}

bool CDocument::ConvertLayerTo32bpp(CLayer* layer, TProgressFunc progress)
{
    return ConvertLayerTo(layer, kLayer32bpp, false, progress);
}

bool CDocument::ConvertLayerTo64bpp(CLayer* layer, TProgressFunc progress)
{
    return ConvertLayerTo(layer, kLayer64bpp, false, progress);
}

// ---- Duplication ----

CLayer* CDocument::DuplicateLayer(int& index)
{
    const int c = GetCurrentLayerIndex();
    CLayer* source = GetLayer(c);
    // Stays -1 when there is no current layer or the insertion fails.
    index = -1;
    if (!source)
        return nullptr;
    int first = 0, last = 0;
    // A folder with contents is copied as a block, and null is returned although the copy was
    // made; index then holds the folder's own position. An empty folder has no range and takes the
    // single-layer path below.
    if (GetFolderRange(c, first, last)) {
        std::vector<CLayer*> block;
        for (int i = first; i <= last; ++i)
            block.push_back(GetLayer(i));
        InsertFolderCopy(block, c);
        SetCurrentLayer(c);
        index = c;
        return nullptr;
    }
    CLayer* copy = m_layers.InsertNewLayer(c + 1);
    if (!copy)
        return nullptr;
    copy->CopyFrom(*source, this);
    copy->SetId(GetNextLayerId());
    SetCurrentLayer(c + 1);
    index = c + 1;
    return copy;
}

int CDocument::InsertFolderCopy(const std::vector<CLayer*>& block, int position)
{
    if (block.empty())
        return position + 1;
    int lowest = block.front()->GetId();
    for (const CLayer* layer : block)
        lowest = std::min(lowest, layer->GetId());
    // Moves the whole block past the ids in use: with a highest id of 20 and block ids 5, 7 and 9
    // the shift is 16, giving 21, 23 and 25. One shared shift keeps the parent links inside the
    // block intact.
    const int64_t shift = int64_t(GetMaxLayerId()) - lowest + 1;
    const int n = int(block.size());
    int at = position + 1;
    for (int i = 0; i < n; ++i) {
        CLayer* copy = m_layers.InsertNewLayer(at);
        if (!copy)
            continue;
        copy->CopyFrom(*block[size_t(i)], this);
        copy->SetId(ShiftLayerId(block[size_t(i)]->GetId(), shift));
        const int parentId = block[size_t(i)]->GetParentId();
        // The last entry is the folder itself. Its parent lies outside the block, so that id must
        // not be shifted.
        if (i < n - 1 && parentId != -1)
            copy->SetParentId(ShiftLayerId(parentId, shift));
        // Moves on only after a successful insertion, so the copies stay next to each other.
        ++at;
    }
    return position + 1;
}

void CDocument::DuplicateSelectedLayers()
{
    const std::vector<int> targets = GetSelectedWithContents();
    if (targets.empty())
        return;
    const int current = GetCurrentLayerIndex();
    std::vector<int> ids;
    for (int i : targets)
        ids.push_back(GetLayer(i)->GetId());
    // Copies go in above the highest target, so the indices in targets stay valid during the loop.
    const int top = targets.back();
    const int topParent = GetLayer(top)->GetParentId();
    // Read once, before the first insertion. Copy k gets base + k, which lets a parent's new id be
    // worked out before or after that parent is copied.
    const int base = GetNextLayerId();
    int at = top + 1;
    for (size_t k = 0; k < targets.size(); ++k) {
        CLayer* copy = m_layers.InsertNewLayer(at);
        if (!copy)
            continue;
        const CLayer& source = *GetLayer(targets[k]);
        copy->CopyFrom(source, this);
        copy->SetId(ShiftLayerId(base, int64_t(k)));
        const auto folder = std::find(ids.begin(), ids.end(), source.GetParentId());
        // A parent that is copied too is replaced by its copy: if it is entry 2 of ids, the new
        // parent id is base + 2. Other copies become siblings of the topmost target.
        copy->SetParentId(folder != ids.end() ? ShiftLayerId(base, folder - ids.begin()) : topParent);
        ++at;
    }
    SetCurrentLayer(current);
}

// ---- Merges ----

bool CDocument::MergeDown(int index)
{
    CLayer* upper = GetLayer(index);
    CLayer* lower = GetLayer(index - 1);
    if (!upper || !lower || !IsRasterKind(lower->GetKind()))
        return false;
    const bool shaped = upper->IsText() || upper->IsVector();
    if (!IsRasterKind(upper->GetKind()) && !shaped)
        return false;

    const int kind = lower->GetKind();
    if (upper->GetKind() != kind) {
        // Text and vector layers become 32-bit first and go on to the lower layer's kind from
        // there.
        if (shaped && !ConvertLayerTo32bpp(upper, nullptr))
            return false;
        if (!ConvertLayerTo(upper, kind, true, nullptr))
            return false;
    }
    // Where the upper layer's origin falls in the lower one: offsets 30 and 10 give dx = 20. Taken
    // after the conversion, from the layer as it now stands.
    const int dx = upper->GetOffsetX() - lower->GetOffsetX(), dy = upper->GetOffsetY() - lower->GetOffsetY();
    // A clipped layer merged into its unclipped neighbour uses the alpha-locked operation. If both
    // are clipped, the plain one is used.
    const bool clip = upper->IsClipping() && !lower->IsClipping();
    const int op = clip ? upper->GetBlendOpAlphaLocked() : upper->GetBlendOp();
    const koru::TMaskList masks = MaskListOf(*upper);
    const koru::TMaskList* maskList = masks.empty() ? nullptr : &masks;

    switch (kind) {
    case kLayer64bpp: {
        TBlendContext64 ctx;
        ctx.Init(op);
        ctx.opacity = uint16_t(upper->GetOpacity16());
        const koru::CImageTile64& src = upper->GetTiles64();
        koru::BltRectTile64ToTile64(&ctx, lower->GetTiles64(), dx, dy, src, 0, 0, src.Width(), src.Height(),
                                    maskList);
        break;
    }
    case kLayer32bpp: {
        TBlendContext32 ctx;
        // A masking layer erases from the lower one, so its blend mode plays no part.
        ctx.Init(upper->IsMasking() ? (upper->GetMaskingType() == 1 ? kOpEraseOutside : kOpErase) : op);
        ctx.opacity = uint8_t(upper->GetOpacity());
        const koru::CImageTile32* src = &upper->GetTiles32();
        if (upper->HasEdgeEffect() && !lower->HasEdgeEffect())
            src = &upper->GetEdgeEffect().GetResult();
        // Declared outside the block because src may point to it until the final blend.
        koru::CImageTile32 framed;
        if (upper->GetFrameList().HasFrames()) {
            framed.CopyFrom(*src);
            TBlendContext32 frameCtx;
            frameCtx.Init(kOpNormal);
            const koru::CImageTile32& frames = upper->GetFrameList().GetImage();
            // The frame image is placed in canvas coordinates, so the upper layer's offset is
            // subtracted. Drawing into a copy leaves the layer's own tiles or effect result
            // unchanged.
            koru::BltRectTile32ToTile32(&frameCtx, framed, -upper->GetOffsetX(), -upper->GetOffsetY(), frames, 0,
                                        0, frames.Width(), frames.Height(), nullptr);
            src = &framed;
        }
        koru::BltRectTile32ToTile32(&ctx, lower->GetTiles32(), dx, dy, *src, 0, 0, src->Width(), src->Height(),
                                    maskList);
        break;
    }
    case kLayer8bpp: {
        // The operation is fixed here, so the upper layer's blend mode is ignored; its opacity
        // still counts.
        TBlendContext8 ctx = InitBlendParams8(kOpNormalLocked);
        ctx.opacity = uint8_t(upper->GetOpacity());
        const koru::CImageTile8& src = upper->GetTiles8();
        lower->GetTiles8().BltRect(&ctx, dx, dy, src, 0, 0, src.Width(), src.Height(), maskList);
        break;
    }
    default: {
        TBlendContextBits ctx;
        // Bits are combined with OR, and neither blend mode nor opacity is used.
        ctx.Init(kOpOr);
        const koru::CImageTile1& src = upper->GetTiles1();
        koru::BltRectTile1ToTile1(&ctx, lower->GetTiles1(), dx, dy, src, 0, 0, src.Width(), src.Height(),
                                  maskList);
        break;
    }
    }

    lower->RefreshAll();
    TouchLayerAndParents(lower);
    // Comes after the blend, which still reads the upper layer's tiles and mask.
    m_layers.RemoveAndReselect(index);
    if (GetLayerCount() > 0)
        SetCurrentLayer(index - 1);
    SetModified();
    return true;
}

bool CDocument::MergeFolder()
{
    const int c = GetCurrentLayerIndex();
    CLayer* folder = GetLayer(c);
    if (!folder || !folder->IsFolder() || !m_compositor)
        return false;
    koru::CImageTile32 composite;
    if (!CompositeSingleLayer(*m_compositor, composite, *folder))
        return false;
    // The folder's properties are copied out now because DeleteLayer removes it further down.
    const QString name = folder->GetNameRef();
    const bool clipping = folder->IsClipping(), masking = folder->IsMasking();
    const int maskingType = folder->GetMaskingType(), parentId = folder->GetParentId();
    const int mode = folder->GetBlendMode();

    CLayer* merged = m_layers.InsertNewLayer(c + 1);
    if (!merged)
        return false;
    FinishNewLayer(32, 0, nullptr, merged, c + 1);
    merged->Resize(composite.Width(), composite.Height());
    merged->GetTiles32().CopyFrom(composite);
    merged->RefreshAll();
    merged->SetParentId(parentId);
    merged->SetBlendMode(mode);
    const int id = merged->GetId();

    SetCurrentLayer(c);
    // Removes the contents as well, which moves the merged layer down: with members 3 and 4 and
    // the folder at 5, it goes from 6 to 3. That is why it is selected by id afterwards.
    DeleteLayer(c);
    SelectLayerById(id);

    merged->SetName(name);
    // The mode taken over from the folder may be pass-through, which is replaced by normal for
    // this pixel layer.
    if (merged->IsPassThrough())
        merged->SetBlendMode(kBlendNormal);
    if (clipping)
        merged->SetClipping(true);
    if (masking) {
        merged->SetMasking(true);
        merged->SetMaskingType(maskingType);
    }
    return true;
}

// ---- Deletion ----

bool CDocument::DeleteLayer(int index)
{
    CLayer* layer = GetLayer(index);
    if (!layer)
        return false;
    std::vector<int> doomed;
    if (layer->IsFolder())
        doomed = GetFolderContents(index);
    doomed.push_back(index);
    std::sort(doomed.begin(), doomed.end());
    // From the highest index down, so that a removal does not shift those still to come.
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it)
        m_layers.RemoveAndReselect(*it);
    SetCurrentLayer(GetCurrentLayerIndex());
    return true;
}

bool CDocument::DeleteTargetLayers(bool force)
{
    const std::vector<int> targets = GetSelectedWithContents();
    // Without force, at least one layer has to remain.
    if (targets.empty() || (!force && int(targets.size()) >= GetLayerCount()))
        return false;
    for (auto it = targets.rbegin(); it != targets.rend(); ++it)
        m_layers.RemoveAndReselect(*it);
    // A layer whose parent id no longer names a layer is moved to the top level.
    for (int i = 0; i < GetLayerCount(); ++i) {
        CLayer* layer = GetLayer(i);
        if (!FindLayerById(layer->GetParentId()))
            layer->SetParentId(-1);
    }
    if (GetLayerCount() > 0)
        SetCurrentLayer(GetCurrentLayerIndex());
    return true;
}

bool CDocument::RemoveCurrentMask()
{
    CLayer* layer = GetCurrentLayer();
    if (!layer || !layer->RemoveMask())
        return false;
    layer->RefreshAll();
    OnCurrentLayerChanged(GetCurrentLayerIndex());
    RememberActiveInFolders();
    return true;
}
