#pragma once
// A pass-through folder that layers clip onto. Its members blend onto what lies below as they do without the
// clip; each also draws the same pixels into the folder's group buffer, alone, whose alpha is then the
// folder's coverage. The folder's own buffer, which a pass-through folder composes nothing into, keeps the
// backdrop the members drew over. Before the clipped layers draw, the group buffer becomes the colour the
// folder adds over that backdrop; at the group's end the clipped result goes over the backdrop, and only
// where the clipped layers changed the group buffer: elsewhere the members' pixels stay as they are.

#include <unordered_map>

#include "core/image/rect.h"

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
