/*
 * Turns the border between zero and non-zero mask pixels into a list of unit edges and paints them
 * as moving dashes. TOutlineCache keeps one such list per pyramid level: the zoom picks the level,
 * Prepare stores the view in it and traces it if its flag is clear, and Draw then paints that
 * level. Panning or rotating thus reuses the edges, while a changed mask needs Reset before the
 * next Prepare. Draw does nothing until a level has been chosen and traced.
 */
#include "tools/base/selection_outline.h"
#include "core/util/numeric.h"

#include <cmath>

namespace {


// An allocated tile counts as filled even if all its pixels are 0; that costs a scan but adds no
// edges.
bool TileIsEmpty(const koru::CImageTile8& image, int col, int row)
{
    return !image.GetTile(col, row) && image.UniformValue(col, row) == 0;
}

}  // namespace

// Each pixel reports only its left and top side, so no edge appears twice. A lone selected pixel
// (5, 5) yields its own two edges, then a left edge at (6, 5) and a top edge at (5, 6) from its
// unselected neighbours.
void TSelectionOutline::Trace(const koru::CImageTile8& level)
{
    edges.clear();
    width = level.Width();
    height = level.Height();
    const TRect used = level.GetUsedRect();
    if (used.IsEmpty())
        return;
    const int W = width, H = height;
    auto selected = [&](int x, int y) {
        // The unsigned comparison turns negative coordinates into huge values, so one test covers
        // both ends.
        if (unsigned(x) >= unsigned(W) || unsigned(y) >= unsigned(H))
            return false;
        uint8_t uniform = 0;
        const uint8_t* p = level.GetPixelRef(x, y, &uniform);
        return (p ? *p : uniform) != 0;
    };
    const int c0 = used.x / 128, r0 = used.y / 128;
    // One more tile to the right and below is visited, because the closing edge belongs to the
    // next pixel: content ending at column 127 has its right edge at x = 128, in tile 1.
    const int c1 = std::min(level.TilesX() - 1, (used.x + used.w - 1) / 128 + 1);
    const int r1 = std::min(level.TilesY() - 1, (used.y + used.h - 1) / 128 + 1);
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            // An empty tile can still hold edges along its left and top sides, so it is skipped
            // only when those neighbours are empty too.
            if (TileIsEmpty(level, c, r) && (c == 0 || TileIsEmpty(level, c - 1, r)) &&
                (r == 0 || TileIsEmpty(level, c, r - 1)))
                continue;
            const int x0 = c * 128, y0 = r * 128;
            const int x1 = std::min(W, x0 + 128), y1 = std::min(H, y0 + 128);
            for (int y = y0; y < y1; ++y) {
                bool left = selected(x0 - 1, y);
                for (int x = x0; x < x1; ++x) {
                    const bool here = selected(x, y);
                    if (here != left)
                        edges.push_back(TOutlineEdge{x, y, 1});
                    if (here != selected(x, y - 1))
                        edges.push_back(TOutlineEdge{x, y, 0});
                    left = here;
                }
            }
        }
    }
    // The right and bottom canvas borders, which no pixel inside the image has as its left or top side.
    for (int y = 0; y < H; ++y)
        if (selected(W - 1, y))
            edges.push_back(TOutlineEdge{W, y, 1});
    for (int x = 0; x < W; ++x)
        if (selected(x, H - 1))
            edges.push_back(TOutlineEdge{x, H, 0});
}

void TSelectionOutline::Draw(koru::CImage32& image, int phase, uint32_t colour1, uint32_t colour2, int originX,
                             int originY) const
{
    // fmod keeps the sign of the angle, hence the shift into one positive turn; the % 360 below
    // catches a result rounded up to a full turn.
    double a = std::fmod(angle, kTwoPi);
    if (a < 0)
        a += kTwoPi;
    const int deg = int(a * 180.0 / 3.141592653589793) % 360;
    const bool rotated = a != 0.0;
    // Near a quarter turn, an edge horizontal in the level runs mostly down the screen, so its
    // dashes must be counted along y instead of x.
    const bool horizontalAxis = !((deg >= 45 && deg <= 135) || (deg >= 225 && deg <= 315));
    const double s = scale;
    // Rounding up prevents gaps between neighbouring edges: at scale 1.5 each run is 2 pixels, and
    // edges at x = 3 and 4 start at 4 and 6.
    const int n = int(std::ceil(s));
    const double ca = std::cos(a), sa = std::sin(a);
    const int64_t fixedScale = int64_t(s * 65536.0);
    const int iw = image.Width(), ih = image.Height();
    auto put = [&](int px, int py, bool horizontalEdge) {
        if (unsigned(px) >= unsigned(iw) || unsigned(py) >= unsigned(ih))
            return;
        // The dash follows the destination position, not the edge, so it continues across
        // adjoining edges. With phase 0, positions 0..3 take colour1 and 4..7 colour2.
        const int k = horizontalAxis == horizontalEdge ? px : py;
        *image.PixelAt(px, py) = ((phase + k) & 4) ? colour2 : colour1;
    };
    for (const TOutlineEdge& e : edges) {
        int u, t;
        if (!rotated) {
            if (s <= 1.0) {
                // 16.16 fixed point: scale 0.75 is 49152, so x = 10 gives 491520 >> 16 = 7. The
                // 64-bit product keeps large coordinates from overflowing.
                u = int((int64_t(e.x) * fixedScale) >> 16);
                t = int((int64_t(e.y) * fixedScale) >> 16);
            } else {
                u = int(e.x * s);
                t = int(e.y * s);
            }
        } else {
            const double xs = e.x * s, ys = e.y * s;
            u = int(ca * xs - sa * ys);
            t = int(ca * ys + sa * xs);
        }
        // Mirroring comes after the rotation and before the offsets, which are therefore not
        // mirrored themselves.
        if (mirrored)
            u = -u;
        const int A = originX + u + offsetX, C = originY + t + offsetY;
        // Only the start is tested against the clip; the rest of a run may pass its border and is
        // limited by the image bounds in put.
        if (A < clip.x || A >= clip.x + clip.w || C < clip.y || C >= clip.y + clip.h)
            continue;
        const bool horizontalEdge = !e.vertical;
        // Border edges are drawn on the last pixel inside the canvas.
        const double bx = (e.vertical && e.x == width) ? -1.0 : 0.0;
        // The step back is one destination pixel and is rotated with the run. Unrotated at scale
        // 1, the bottom edge of an 80-row level is drawn on row 79.
        const double by = (!e.vertical && e.y == height) ? -1.0 : 0.0;
        const int count = s < 1.0 ? 1 : n;
        for (int j = 0; j < count; ++j) {
            const double sx = (horizontalEdge && s >= 1.0 ? j : 0) + bx;
            const double sy = (!horizontalEdge && s >= 1.0 ? j : 0) + by;
            double dx, dy;
            if (rotated) {
                dx = ca * sx - sa * sy;
                dy = sa * sx + ca * sy;
            } else {
                dx = sx;
                dy = sy;
            }
            if (mirrored)
                dx = -dx;
            put(A + int(dx), C + int(dy), horizontalEdge);
        }
    }
}

// Zoom 0.3 gives level 1 with residual 0.6, and exactly 0.5 gives level 1 with residual 1. Beyond
// level 0 the residual stays above 0.5 and at most 1; a zoom of 1/1024 or less has no level.
int ChooseOutlineLevel(double zoom, double* residualScale)
{
    if (zoom > 0.5) {
        if (residualScale)
            *residualScale = zoom;
        return 0;
    }
    double limit = 0.25;  // 0.5^(i+1)
    for (int i = 1; i <= 9; ++i, limit *= 0.5) {
        if (zoom > limit) {
            if (residualScale)
                *residualScale = std::ldexp(zoom, i);
            return i;
        }
    }
    if (residualScale)
        *residualScale = 0.0;
    return -1;
}

bool TOutlineCache::NeedsTrace(double z)
{
    // The chosen level is stored even when the answer is false, but the view parameters are set
    // only by Prepare.
    level = ChooseOutlineLevel(z, nullptr);
    return level >= 0 && !traced[level];
}

void TOutlineCache::Prepare(int offsetX, int offsetY, double angle, double z, bool mirrored)
{
    zoom = z;
    double residual = 0.0;
    level = ChooseOutlineLevel(z, &residual);
    if (level < 0)
        return;
    TSelectionOutline& o = outline[level];
    o.offsetX = offsetX;
    o.offsetY = offsetY;
    o.angle = angle;
    o.scale = residual;
    o.mirrored = mirrored ? 1 : 0;
    if (traced[level])
        return;
    const koru::CImageTile8* image = pyramid ? pyramid->GetLevel(level) : nullptr;
    if (!image && pyramid && level == 0)
        image = pyramid->GetSource();
    // The flag stays clear here, so a later Prepare tries again.
    if (!image)
        return;
    o.Trace(*image);
    // Set even when no edges were found, so an empty level is not scanned again.
    traced[level] = 1;
}

void TOutlineCache::SetClipRect(int x, int y, int w, int h)
{
    for (TSelectionOutline& o : outline)
        o.clip = TRect(x, y, w, h);
}

void TOutlineCache::Draw(koru::CImage32& image, int phase, uint32_t colour1, uint32_t colour2, int originX,
                         int originY) const
{
    if (level >= 0 && level < kLevels && traced[level])
        outline[level].Draw(image, phase, colour1, colour2, originX, originY);
}

void TOutlineCache::Reset()
{
    for (uint8_t& t : traced)
        t = 0;
    level = -1;
}

// The traced flags are kept, so an emptied level is traced again only after Reset.
void TOutlineCache::ClearOutlines()
{
    for (TSelectionOutline& o : outline)
        o.edges.clear();
    level = -1;
}

bool IsTiledMaskNonEmpty(const TOutlineCache& cache)
{
    const koru::CImageTile8* mask = cache.pyramid ? cache.pyramid->GetSource() : nullptr;
    return mask && mask->IsNotEmpty();
}
