#pragma once
// A pass-through folder that layers clip onto. Its members blend onto what lies below as they do without the
// clip; each also draws the same pixels into the folder's group buffer, alone, whose alpha is then the
// folder's coverage. The folder's own buffer, which a pass-through folder composes nothing into, keeps the
// backdrop the members drew over. Before the clipped layers draw, the group buffer becomes the colour the
// folder adds over that backdrop; at the group's end the clipped result goes over the backdrop, and only
// where the clipped layers changed the group buffer: elsewhere the members' pixels stay as they are.

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "core/image/rect.h"
#include "document/document.h"
#include "document/layer.h"

namespace koru {
class CImage32;
class CImage64;
}  // namespace koru

// The group buffer of a resolved folder as the clipped layers found it, over the members' extent.
template <class TImage>
struct TPassThroughBase {
    TRect rect;
    TImage before;
};

// The resolved bases of one walk, by layer index, from the base until its group's end.
template <class TImage>
using TPassThroughBases = std::unordered_map<int, TPassThroughBase<TImage>>;

// The backdrop: dest as it is before the first member draws.
template <class TImage>
void KeepPassThroughBackdrop(TImage& backdrop, const TImage& dest);

// Over drawn (cut to the group buffer): the group buffer, alpha the coverage, takes the colour that at that
// alpha over the backdrop gives result (clamped); pixels without coverage become 0. base keeps the outcome.
template <class TImage>
void ResolvePassThroughBase(TImage& group, const TImage& backdrop, const TImage& result, const TRect& drawn,
                            TPassThroughBase<TImage>& base);

// The group's end: result becomes the group buffer blended over the backdrop through ctx (the folder's op),
// where the group buffer differs from base and the folder has coverage. ctx.dirty is left alone; base.rect is
// the most that changes.
template <class TImage, class TCtx>
void FlushPassThroughGroup(TImage& result, const TImage& backdrop, const TImage& group,
                           const TPassThroughBase<TImage>& base, TCtx& ctx);

// The steps every compositor walk takes for pass-through bases. A walk names its own buffers through the
// callables; the order of the steps is kept here.

// Base b on the first use of its group buffer in the walk: empty(folder, b) empties the group buffer, then
// keep(folder) copies the destination its members draw over into the folder's own buffer (KeepPassThroughBackdrop).
// False when that was done before.
template <class TEmpty, class TKeep>
bool StartPassThroughFolder(CLayer& folder, int b, int jobSlot, TEmpty&& empty, TKeep&& keep)
{
    if (!folder.IsGroupBufferStale(jobSlot))
        return false;
    empty(folder, b);
    folder.SetGroupBufferStale(false, jobSlot);
    keep(folder);
    return true;
}

// The bases a layer adds to, from the nearest (passBase) out along each base's own passThroughBase, each
// started on the first member that reaches it. The nearest base, whose group buffer takes the layer's class-0
// pixels as coverage; -1 for none.
template <class TPlan, class TEmpty, class TKeep>
int StartPassThroughChain(CDocument& doc, const std::vector<TPlan>& plans, int passBase, int jobSlot, TEmpty&& empty,
                          TKeep&& keep)
{
    for (int b = passBase; b >= 0 && StartPassThroughFolder(*doc.GetLayer(b), b, jobSlot, empty, keep);
         b = plans[size_t(b)].passThroughBase) {
    }
    return passBase;
}

// Base index before its clipped layers: from here on its group's end flushes it as resolved; its group buffer
// takes what the folder adds over the backdrop, over drawn.
template <class TImage>
void ResolvePassThroughFolder(TPassThroughBases<TImage>& bases, int index, TImage* group, const TImage* backdrop,
                              const TImage* dest, const TRect& drawn)
{
    TPassThroughBase<TImage>& base = bases[index];
    base.rect = TRect();
    if (group && backdrop && dest)
        ResolvePassThroughBase(*group, *backdrop, *dest, drawn, base);
}

// The group ending at a resolved base: the clipped result goes over the backdrop through flush (the folder's op),
// changed is the most that may have changed, and the base is forgotten. False for a group that is no resolved
// base, which the walk blends as usual.
template <class TImage, class TCtx>
bool FlushPassThroughFolder(TPassThroughBases<TImage>& bases, int groupEnd, TImage& dest, const TImage* backdrop,
                            const TImage& group, TCtx& flush, TRect& changed)
{
    const auto resolved = bases.find(groupEnd);
    if (resolved == bases.end())
        return false;
    if (backdrop)
        FlushPassThroughGroup(dest, *backdrop, group, resolved->second, flush);
    changed = resolved->second.rect;
    bases.erase(resolved);
    return true;
}
