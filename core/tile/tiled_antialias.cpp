// Edge antialiasing of region masks: ramps of opacity beside every horizontal and vertical stair step.

#include <algorithm>
#include <cstdint>

#include "core/blend/blend_context.h"
#include "core/blend/blend_kernels.h"
#include "core/blend/blend_mode.h"
#include "core/tile/edge_antialias.h"
#include "core/tile/tiled_pixels.h"

namespace koru {
namespace {

// Opacity i of a ramp of n pixels.
int RampOpacity(int kind, int i, int n)
{
    // The divisor is n + 2, so a plain ramp reaches neither 0 nor 255. With n = 3, kind 0 gives
    // 51, 102, 153 and kind 2 gives 204, 153, 102.
    const int d = n + 2, h = n / 2;
    const int up = 255 * (i + 1) / d, upHalf = 255 * (i - h + 1) / d;
    int o = 0;
    switch (kind) {
    case 0: o = up; break;
    // A tent that peaks in the middle: n = 4 gives 84, 170, 171, 85. Kind 3 is its mirror, a
    // valley of 171, 85, 84, 170.
    case 1: o = i < h ? 2 * up : 255 - 2 * upHalf; break;
    case 2: o = 255 - up; break;
    case 3: o = i < h ? 255 - 2 * up : 2 * upHalf; break;
    }
    return std::clamp(o, 0, 255);
}

// Pixel (x, y) of the ramps blended toward 255; a tile that reads 255 stays as it is.
bool RampPixel(CImageTile8& ramps, int x, int y, int opacity)
{
    // A negative coordinate becomes a huge unsigned value, so one comparison rejects both sides. A
    // pixel outside counts as done, not as a failure, so a ramp may run off the image.
    if (unsigned(x) >= unsigned(ramps.Width()) || unsigned(y) >= unsigned(ramps.Height()))
        return true;
    const int col = x >> 7, row = y >> 7;
    CImage8* tile = ramps.GetTile(col, row);
    if (!tile) {
        const uint8_t u = ramps.UniformValue(col, row);
        // Blending is tried on the uniform value first, so a tile is allocated only when the pixel
        // would really change.
        if (u == 255 || BlendPixelValue8(u, 255, uint8_t(opacity)) == u)
            return true;
        tile = ramps.TileAllocChecked(col, row);
        if (!tile)
            return false;
    }
    // Tiles are 128 pixels wide and stored row by row: (130, 5) lies in column 1, row 0, at index
    // 5 * 128 + 2 = 642.
    uint8_t& p = tile->Data()[((y & 127) << 7) | (x & 127)];
    p = BlendPixelValue8(p, 255, uint8_t(opacity));
    return true;
}

// One pass; kRows walks rows (neighbours in the rows above and below), otherwise columns.
template <bool kRows>
bool EdgePass(const TRect& rect, const CImageTile8& mask, CImageTile8& ramps)
{
    const TTiledPixels<CImageTile8> m(mask);
    // M at position t along the line and offset k across it; 0 outside.
    const auto at = [&](int line, int t, int k) {
        return kRows ? m.AtChecked(t, line + k) : m.AtChecked(line + k, t);
    };
    // A full tile that is not allocated, starting at t.
    const auto fullTile = [&](int line, int t) {
        const int x = kRows ? t : line, y = kRows ? line : t;
        const int col = x >> 7, row = y >> 7;
        if (x < 0 || y < 0 || col >= mask.TilesX() || row >= mask.TilesY())
            return mask.DefaultValue() != 0;
        // Any nonzero uniform value will do, since the scan steps over nonzero pixels one at a
        // time anyway.
        return !mask.GetTile(col, row) && mask.UniformValue(col, row) != 0;
    };
    const int lineFirst = kRows ? rect.y : rect.x, lineCount = kRows ? rect.h : rect.w;
    const int tFirst = kRows ? rect.x : rect.y;
    const int64_t tEnd = int64_t(tFirst) + (kRows ? rect.w : rect.h);
    for (int line = lineFirst; line < lineFirst + lineCount; ++line) {
        int t = tFirst;
        while (t < tEnd) {
            if ((t & 127) == 0 && fullTile(line, t)) {
                t += 128;
                continue;
            }
            // Ramps are written beside the region, so only a pixel that reads 0 can start one.
            if (at(line, t, 0) != 0) {
                ++t;
                continue;
            }
            bool wrote = false;
            for (int c = 0; c < 4; ++c) {
                const int k = c < 2 ? 1 : -1;  // the neighbour line
                const bool continuing = c == 1 || c == 3;
                // Read again for each case, because an earlier case may have moved t past its own
                // run. The pixel tests below are repeated for the same reason.
                const uint8_t before = at(line, t - 1, k);
                if (continuing ? before != 255 : before != 0)
                    continue;
                if (at(line, t, 0) != 0 || at(line, t, k) != 255)
                    continue;
                const int t0 = t;
                int n = 0;
                uint8_t a;
                // The run ends at a 255 pixel on this line or where both lines read 0. It is not
                // cut at tEnd; past the image both reads give 0, which ends the loop.
                do {
                    ++t;
                    ++n;
                    a = at(line, t, 0);
                } while (!(a == 255 || (a == 0 && at(line, t, k) == 0)));
                // The ramp is opaque towards the side where the region meets this line. If the
                // line reads 0 at t = 0..4 and 255 at 5, and its neighbour reads 0 at 0 and 255
                // from 1, then n = 4 and kind 0 writes 42, 85, 127, 170 at t = 1..4.
                const int kind = continuing ? (a == 255 ? 3 : 2) : (a == 255 ? 0 : 1);
                int pos = t0;
                const bool ok = kRows ? ramps.EdgeRampRow(kind, pos, line, n) : ramps.EdgeRampColumn(kind, line, pos, n);
                if (!ok)
                    return false;
                t = pos;
                wrote = true;
            }
            // After a ramp t has already moved, and the new position must be examined in full;
            // without one this step keeps the loop going.
            if (!wrote)
                ++t;
        }
    }
    return true;
}

}  // namespace

bool AntialiasEdgeRows(const TRect& rect, const CImageTile8& mask, CImageTile8& ramps)
{
    return EdgePass<true>(rect, mask, ramps);
}

bool AntialiasEdgeColumns(const TRect& rect, const CImageTile8& mask, CImageTile8& ramps)
{
    return EdgePass<false>(rect, mask, ramps);
}

// x is advanced past the ramp only on success. On false, some of the pixels may already be
// written; an unknown kind draws nothing and leaves x alone.
template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::EdgeRampRow(int kind, int& x, int y, int n)
{
    static_assert(std::is_same_v<TImage, CImage8>, "edge ramps are 8-bit");
    if (kind < 0 || kind > 3)
        return true;
    for (int i = 0; i < n; ++i)
        if (!RampPixel(*this, x + i, y, RampOpacity(kind, i, n)))
            return false;
    x += n;
    return true;
}

template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::EdgeRampColumn(int kind, int x, int& y, int n)
{
    static_assert(std::is_same_v<TImage, CImage8>, "edge ramps are 8-bit");
    if (kind < 0 || kind > 3)
        return true;
    for (int i = 0; i < n; ++i)
        if (!RampPixel(*this, x, y + i, RampOpacity(kind, i, n)))
            return false;
    y += n;
    return true;
}

template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::AntialiasEdge(const TRect& rect)
{
    static_assert(std::is_same_v<TImage, CImage8>, "AntialiasEdge is for 8-bit masks");
    // Ramps collect in a separate image, so both passes see the unchanged mask and never take a
    // ramp pixel for an edge. The column pass blends over what the row pass left.
    CImageTile8 ramps;
    if (!ramps.Resize(m_width, m_height))
        return false;
    // Runs before the passes because their tile skip works only on tiles that are not allocated.
    Optimize();
    if (!AntialiasEdgeRows(rect, *this, ramps) || !AntialiasEdgeColumns(rect, *this, ramps))
        return false;
    const TBlendContext8 ctx = InitBlendParams8(kOpOr);
    BltRectNoMask(&ctx, 0, 0, ramps, 0, 0, m_width, m_height);
    return true;
}

template bool CImageTile8::AntialiasEdge(const TRect&);
template bool CImageTile8::EdgeRampRow(int, int&, int, int);
template bool CImageTile8::EdgeRampColumn(int, int, int&, int);

}  // namespace koru
