#pragma once
// Whole-image geometry of one tiled image, shared by the layer and document size changes: the old content
// is set aside, the image takes its new size (which clears it), is filled from the old content and has its
// uniform tiles freed.
//
// Failures: when the aside copy or the new size cannot be had, the image keeps its old size and content and
// the call returns false. A tile that cannot be created while the image is filled stays unallocated (the
// out-of-memory flag is raised) and the call still returns true.

#include "core/util/numeric.h"
#include <cmath>
#include <type_traits>

#include "core/image/rect.h"
#include "core/tile/tiled_blit.h"
#include "core/tile/tiled_image.h"
#include "core/util/parallel_for.h"
#include "core/util/progress.h"

namespace tiled_geometry {

// Round half away from zero, held within 1 .. 2^30.
inline int RoundSize(double v)
{
    const double r = std::round(v);
    if (!(r >= 1.0))
        return 1;
    return r < double(1 << 30) ? int(r) : (1 << 30);
}

// Truncation toward zero, held within the int range (NaN gives 0).
using ::TruncToInt;

// Moves image's content into old (sized like image); image keeps its size and reads empty. False, with
// nothing changed, when old cannot take the size.
template <class TTiles>
bool SetAside(TTiles& image, TTiles& old)
{
    if (!old.Resize(image.Width(), image.Height()) || old.Width() != image.Width() ||
        old.Height() != image.Height())
        return false;
    return old.SwapContentTiles(image);
}

// Sets the old content aside and gives image the new size; false, with the old content back in place,
// when either fails.
template <class TTiles>
bool Renew(TTiles& image, TTiles& old, int w, int h)
{
    if (image.Width() <= 0 || image.Height() <= 0 || !SetAside(image, old))
        return false;
    if (image.Resize(w, h) && image.Width() == w && image.Height() == h)
        return true;
    image.Resize(old.Width(), old.Height());
    image.SwapContentTiles(old);
    return false;
}

// The whole source copied into dst at (x, y), replacing pixels, clipped to dst.
template <class TTiles>
void CopyWholeAt(TTiles& dst, int x, int y, const TTiles& src)
{
    if constexpr (std::is_same_v<TTiles, koru::CImageTile64>)
        koru::CopyRectTile64ToTile64(dst, x, y, src, 0, 0, src.Width(), src.Height(), nullptr);
    else
        dst.CopyImageAt(x, y, src);
}

// The destination rectangle that covers the used tiles of src on an image of w x h.
inline TRect ScaledUsedRect(const TRect& used, int srcW, int srcH, int w, int h)
{
    const double p = double(w) / double(srcW), n = double(h) / double(srcH);
    return TRect(TruncToInt(used.x * p), TruncToInt(used.y * n), TruncToInt(used.w * p) + 1,
                 TruncToInt(used.h * n) + 1);
}

// image becomes w x h, its old content stretched over it: the area average (nearest for whole multiples),
// 1-bit images nearest at the pixel centres; only the rectangle that covers the old used tiles is computed.
template <class TTiles>
bool Resample(TTiles& image, int w, int h, TProgressFunc progress)
{
    TTiles old;
    if (!Renew(image, old, w, h))
        return false;
    const TRect used = old.GetUsedRect();
    if (!used.IsEmpty()) {
        const TRect r = ScaledUsedRect(used, old.Width(), old.Height(), w, h);
        if constexpr (std::is_same_v<TTiles, koru::CImageTile1>)
            image.StretchFrom(old, r.x, r.y, r.w, r.h, progress);
        else if (IsMultiThreadEnabled())
            image.StretchFromParallel(old, r.x, r.y, r.w, r.h, 3, progress);
        else
            image.StretchFrom(old, r.x, r.y, r.w, r.h, 3, progress);
    }
    image.Optimize();
    return true;
}

// image becomes w x h with its old content drawn rotated by angle about the old centre, which lands on the
// new centre; interpolation 0 nearest, 1 bilinear (1-bit images always nearest).
template <class TTiles>
bool Rotate(TTiles& image, int w, int h, double angle, int interpolation, TProgressFunc progress)
{
    TTiles old;
    if (!Renew(image, old, w, h))
        return false;
    if (!old.GetUsedRect().IsEmpty())
        image.DrawRotatedFrom(old, angle, 1.0, interpolation, nullptr, 0, 0, w, h, old.Width() * 0.5,
                              old.Height() * 0.5, 0.0, 0.0, progress);
    image.Optimize();
    return true;
}

// image becomes w x h with its old content at (x, y).
template <class TTiles>
bool Crop(TTiles& image, int w, int h, int x, int y)
{
    TTiles old;
    if (!Renew(image, old, w, h))
        return false;
    if (!old.GetUsedRect().IsEmpty())
        CopyWholeAt(image, x, y, old);
    image.Optimize();
    return true;
}

}  // namespace tiled_geometry
