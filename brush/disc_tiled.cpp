/*
 * Draws a disc by clipping it to the target, filling a row context and running a row kernel over
 * each clipped row. Overloads on the parameter record and on the image type choose the depth, so
 * one serial and one parallel template serve the public forms. The serial path reuses one context
 * for its rows; the parallel path gives each band its own, because StartRow rewrites the context
 * at every row. Bands share the target and the mask through pointers and write separate row
 * ranges.
 */
#include "brush/disc_tiled.h"

#include <vector>

#include "brush/disc_rows.h"
#include "core/util/parallel_for.h"

using namespace koru;

namespace {

// An alias is transparent to template deduction, so TImage is still found from the target
// argument.
template <class TImage>
using TDiscTiledTiled = CImageTile<TImage, 128>;

// The record type picks the initialiser, not the image: the 1-bit forms pass TDabParams8 and so
// land here too.
inline bool DiscTiledInitContext(TDiscRowContext& c, const TDabParams8& p, const TRect& r, const TDisc& d)
{
    return InitDiscRowContext8(c, p, r, d.x, d.y, d.radius);
}
inline bool DiscTiledInitContext(TDiscRowContext& c, const TDabParams16& p, const TRect& r, const TDisc& d)
{
    return InitDiscRowContext16(c, p, r, d.x, d.y, d.radius);
}
inline bool DiscTiledInitContext(TDiscRowContext& c, const TDabParams32& p, const TRect& r, const TDisc& d)
{
    return InitDiscRowContext32(c, p, r, d.x, d.y, d.radius);
}

// The target type picks the kernel, which lets DrawRows stay free of any depth test.
inline void DiscTiledDrawRow(TDiscTiledTiled<CImage8>& t, const TDabMaskRef& m, const TDiscRowContext& c, int y)
{
    DrawDiscRow8(t, m.mask, m.texture, c, y);
}
inline void DiscTiledDrawRow(TDiscTiledTiled<CImage16>& t, const TDabMaskRef& m, const TDiscRowContext& c, int y)
{
    DrawDiscRow16(t, m.mask, m.texture, c, y);
}
// The null texture is what makes this depth ignore mask.texture, even when the caller set one.
inline void DiscTiledDrawRow(TDiscTiledTiled<CImage32>& t, const TDabMaskRef& m, const TDiscRowContext& c, int y)
{
    DrawDiscRow32(t, m.mask, nullptr, c, y);
}
inline void DiscTiledDrawRow(TDiscTiledTiled<CImage1>& t, const TDabMaskRef& m, const TDiscRowContext& c, int y)
{
    DrawDiscRow1(t, m.mask, nullptr, c, y);
}

// Draws the half-open range y0..y1-1. StartRow reads the context's rect pointer, so the rectangle
// behind it has to live until the loop ends.
template <class TImage>
void DrawRows(TDiscTiledTiled<TImage>& target, const TDabMaskRef& mask, TDiscRowContext& c, int y0, int y1)
{
    for (int y = y0; y < y1; ++y) {
        // With rect->x = 10, y = 20 and offset (5, -4) the row starts at mask pixel (15, 16).
        c.StartRow(y, mask.dx, mask.dy);
        DiscTiledDrawRow(target, mask, c, y);
    }
}

template <class TParams, class TImage>
bool DrawSerial(const TParams& params, TDiscTiledTiled<TImage>& target, const TDisc& disc, const TDabMaskRef& mask)
{
    TRect rect;
    // Clipping comes first, so a disc off the image costs neither a context nor a profile table.
    if (!ClipDiscBounds(disc, target.Width(), target.Height(), &rect))
        return false;
    TDiscRowContext c;
    if (!DiscTiledInitContext(c, params, rect, disc))
        return false;
    DrawRows(target, mask, c, rect.y, rect.y + rect.h);
    return true;
}

// One band of rows with its own context.
template <class TImage>
struct TDiscBand {
    TDiscRowContext context;
    // Borrowed from DrawParallel's arguments; a band owns only its context.
    TDiscTiledTiled<TImage>* target = nullptr;
    const TDabMaskRef* mask = nullptr;
    int y0 = 0;
    int y1 = 0;
};

// The task pointer arrives untyped and the cast checks nothing, so TImage must be the type the
// list was filled with; BandTaskOf keeps the two in step.
template <class TImage>
void DiscBandTask(void* param)
{
    auto* band = static_cast<TDiscBand<TImage>*>(static_cast<TParallelFuncParam*>(param)->task);
    DrawRows(*band->target, *band->mask, band->context, band->y0, band->y1);
}

void DiscBandTask8(void* param) { DiscBandTask<CImage8>(param); }
void DiscBandTask16(void* param) { DiscBandTask<CImage16>(param); }
void DiscBandTask1(void* param) { DiscBandTask<CImage1>(param); }

// The pointer is only a type tag for overload choice and is never read, so null will do. CImage32
// has no overload here, hence no parallel 32-bit form.
inline TParallelTaskFunc BandTaskOf(const CImage8*) { return &DiscBandTask8; }
inline TParallelTaskFunc BandTaskOf(const CImage16*) { return &DiscBandTask16; }
inline TParallelTaskFunc BandTaskOf(const CImage1*) { return &DiscBandTask1; }

template <class TParams, class TImage>
bool DrawParallel(const TParams& params, TDiscTiledTiled<TImage>& target, const TDisc& disc, const TDabMaskRef& mask)
{
    TRect rect;
    if (!ClipDiscBounds(disc, target.Width(), target.Height(), &rect))
        return false;
    const int bands = ClampThreadCount(8);
    // Rounded up so that the bands cover every row: 1001 rows in 8 bands give a step of 126, and
    // the last band gets the remaining 119.
    const int step = (rect.h + bands - 1) / bands;
    TRect bandRect = rect;
    bandRect.h = step * bands;
    // Done on the calling thread, since the bands run with allocTiles off and rely on their tiles
    // being there.
    target.AllocTilesInRect(bandRect.x, bandRect.y, bandRect.w, bandRect.h);

    // Sized once and never grown: the list below keeps addresses of its elements.
    std::vector<TDiscBand<TImage>> work(static_cast<size_t>(bands));
    std::vector<void*> list;
    for (int i = 0; i < bands; ++i) {
        TDiscBand<TImage>& b = work[size_t(i)];
        // A failure here leaves before the runner starts, so no band has drawn.
        if (!DiscTiledInitContext(b.context, params, bandRect, disc))
            return false;
        b.context.allocTiles = false;
        b.target = &target;
        b.mask = &mask;
        b.y0 = rect.y + i * step;
        b.y1 = std::min(rect.y + rect.h, rect.y + (i + 1) * step);
        // With few rows the rounding leaves bands over: 9 rows in 8 bands make a step of 2, so
        // bands 5 to 7 start past the end and are dropped.
        if (b.y0 < b.y1)
            list.push_back(&b);
    }
    CParallelRunner runner(BandTaskOf(static_cast<const TImage*>(nullptr)));
    runner.Run(list);
    return true;
}

}  // namespace

bool DrawDiscTiled8(const TDabParams8& params, TDiscTiledTiled<CImage8>& target, const TDisc& disc, const TDabMaskRef& mask)
{
    return DrawSerial(params, target, disc, mask);
}

bool DrawDiscTiled16(const TDabParams16& params, TDiscTiledTiled<CImage16>& target, const TDisc& disc,
                     const TDabMaskRef& mask)
{
    return DrawSerial(params, target, disc, mask);
}

bool DrawDiscTiled32(const TDabParams32& params, TDiscTiledTiled<CImage32>& target, const TDisc& disc,
                     const TDabMaskRef& mask)
{
    return DrawSerial(params, target, disc, mask);
}

bool DrawDiscTiled1(const TDabParams8& params, TDiscTiledTiled<CImage1>& target, const TDisc& disc, const TDabMaskRef& mask)
{
    return DrawSerial(params, target, disc, mask);
}

bool DrawDiscTiledParallel8(const TDabParams8& params, TDiscTiledTiled<CImage8>& target, const TDisc& disc,
                            const TDabMaskRef& mask)
{
    return DrawParallel(params, target, disc, mask);
}

bool DrawDiscTiledParallel16(const TDabParams16& params, TDiscTiledTiled<CImage16>& target, const TDisc& disc,
                             const TDabMaskRef& mask)
{
    return DrawParallel(params, target, disc, mask);
}

bool DrawDiscTiledParallel1(const TDabParams8& params, TDiscTiledTiled<CImage1>& target, const TDisc& disc,
                            const TDabMaskRef& mask)
{
    return DrawParallel(params, target, disc, mask);
}

// The test is on the radius, not on the clipped height: a disc of radius 256 goes to the bands
// even if few of its rows are on the image.
bool DrawDiscTiledAuto8(const TDabParams8& params, TDiscTiledTiled<CImage8>& target, const TDisc& disc,
                        const TDabMaskRef& mask)
{
    return disc.radius >= kParallelDiscRadius ? DrawParallel(params, target, disc, mask)
                                              : DrawSerial(params, target, disc, mask);
}

bool DrawDiscTiledAuto16(const TDabParams16& params, TDiscTiledTiled<CImage16>& target, const TDisc& disc,
                         const TDabMaskRef& mask)
{
    return disc.radius >= kParallelDiscRadius ? DrawParallel(params, target, disc, mask)
                                              : DrawSerial(params, target, disc, mask);
}

bool DrawDiscTiledAuto1(const TDabParams8& params, TDiscTiledTiled<CImage1>& target, const TDisc& disc,
                        const TDabMaskRef& mask)
{
    return disc.radius >= kParallelDiscRadius ? DrawParallel(params, target, disc, mask)
                                              : DrawSerial(params, target, disc, mask);
}
