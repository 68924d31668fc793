/*
 * Lets layers clip onto a folder whose members have already been blended straight onto the
 * picture, by working backwards from the finished pixels. First the destination is copied before
 * the members draw. Once they have drawn, the resolve step solves each covered pixel for the
 * colour that the folder's coverage must have laid over that copy, and snapshots the answer.
 * Clipped layers then paint on the solved buffer, and the flush blends it over the copy again,
 * storing only pixels that differ from the snapshot.
 */
#include "render/pass_through_clip.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/blend/blend_context.h"
#include "core/blend/blend_forms.h"
#include "core/image/image.h"

namespace {

// The primary template stays undefined, so an image class without a specialization fails to
// compile.
template <class TImage>
struct TChannelsOf;
template <>
struct TChannelsOf<koru::CImage32> {
    using C = TChannels8;
};
template <>
struct TChannelsOf<koru::CImage64> {
    using C = TChannels16;
};

template <class TImage>
bool SameSize(const TImage& a, const TImage& b)
{
    return a.Width() == b.Width() && a.Height() == b.Height();
}

}  // namespace

template <class TImage>
void KeepPassThroughBackdrop(TImage& backdrop, const TImage& dest)
{
    if (backdrop.Resize(dest.Width(), dest.Height()))
        backdrop.CopyImage(0, 0, dest);
}

template <class TImage>
void ResolvePassThroughBase(TImage& group, const TImage& backdrop, const TImage& result, const TRect& drawn,
                            TPassThroughBase<TImage>& base)
{
    using C = typename TChannelsOf<TImage>::C;
    using Pixel = typename C::Pixel;
    // Emptied first and set only after the last row, so an early return leaves a base that the
    // flush ignores.
    base.rect = TRect();
    if (!SameSize(group, backdrop) || !SameSize(group, result))
        return;
    const TRect r = TRect::Intersected(drawn, TRect(0, 0, group.Width(), group.Height()));
    if (r.IsEmpty() || !base.before.Resize(r.w, r.h))
        return;
    constexpr int64_t kMax = int64_t(C::kMax);
    for (int y = r.y; y < r.y + r.h; ++y) {
        Pixel* g = group.RowAddress(y) + r.x;
        const Pixel* b = backdrop.RowAddress(y) + r.x;
        const Pixel* d = result.RowAddress(y) + r.x;
        for (int x = 0; x < r.w; ++x) {
            const int64_t a = int64_t(C::Alpha(g[x]));
            // Without coverage there is no colour to solve for, and den would be zero.
            if (a == 0) {
                g[x] = 0;
                continue;
            }
            // result = colour at alpha a over the backdrop, premultiplied: da d = a c + (1 - a) ba b.
            const int64_t da = int64_t(C::Alpha(d[x])), ba = int64_t(C::Alpha(b[x]));
            // With kMax 255, opaque pixels, a = 128, backdrop 100 and result 150, num is 6515250
            // and den 32640, giving 200. Products of three 16-bit factors need the 64-bit type.
            const int64_t den = kMax * a;
            typename C::Wide c[3];
            for (int i = 0; i < 3; ++i) {
                const int64_t num =
                    da * int64_t(C::Get(d[x], i)) * kMax - (kMax - a) * ba * int64_t(C::Get(b[x], i));
                // A result too dark or too bright to reach at this alpha is clamped, so blending
                // back may not reproduce it.
                c[i] = typename C::Wide(num <= 0 ? 0 : std::min(kMax, (num + den / 2) / den));
            }
            g[x] = C::Join(c, typename C::Wide(a));
        }
        std::memcpy(base.before.RowAddress(y - r.y), g, size_t(r.w) * sizeof(Pixel));
    }
    base.rect = r;
}

template <class TImage, class TCtx>
void FlushPassThroughGroup(TImage& result, const TImage& backdrop, const TImage& group,
                           const TPassThroughBase<TImage>& base, TCtx& ctx)
{
    using C = typename TChannelsOf<TImage>::C;
    using Pixel = typename C::Pixel;
    const TRect& r = base.rect;
    if (r.IsEmpty() || !SameSize(group, backdrop) || !SameSize(group, result) ||
        TRect::Intersected(r, TRect(0, 0, group.Width(), group.Height())) != r)
        return;
    // Blending happens in a scratch row because result already contains the members; drawing the
    // group there would apply them twice.
    TImage over;
    if (!over.Resize(r.w, 1))
        return;
    TCtx blend = ctx;
    Pixel* o = over.RowAddress(0);
    for (int y = r.y; y < r.y + r.h; ++y) {
        std::memcpy(o, backdrop.RowAddress(y) + r.x, size_t(r.w) * sizeof(Pixel));
        over.BltRect(&blend, 0, 0, group, r.x, y, r.w, 1);
        const Pixel* g = group.RowAddress(y) + r.x;
        const Pixel* before = base.before.RowAddress(y - r.y);
        Pixel* d = result.RowAddress(y) + r.x;
        // Unchanged pixels are skipped so that rounding and clamping in the solve never alter the
        // members' own output.
        for (int x = 0; x < r.w; ++x)
            if (g[x] != before[x] && C::Alpha(before[x]) != 0)
                d[x] = o[x];
    }
}

// The template bodies live here, so another image type needs its own instantiations as well as a
// TChannelsOf specialization.
template void KeepPassThroughBackdrop(koru::CImage32&, const koru::CImage32&);
template void KeepPassThroughBackdrop(koru::CImage64&, const koru::CImage64&);
template void ResolvePassThroughBase(koru::CImage32&, const koru::CImage32&, const koru::CImage32&, const TRect&,
                                     TPassThroughBase<koru::CImage32>&);
template void ResolvePassThroughBase(koru::CImage64&, const koru::CImage64&, const koru::CImage64&, const TRect&,
                                     TPassThroughBase<koru::CImage64>&);
template void FlushPassThroughGroup(koru::CImage32&, const koru::CImage32&, const koru::CImage32&,
                                    const TPassThroughBase<koru::CImage32>&, TBlendContext32&);
template void FlushPassThroughGroup(koru::CImage64&, const koru::CImage64&, const koru::CImage64&,
                                    const TPassThroughBase<koru::CImage64>&, TBlendContext64&);
