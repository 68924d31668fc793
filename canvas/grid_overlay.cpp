/*
 * Draws evenly spaced grid lines over a zoomed canvas image. DrawGrid picks the grids the settings
 * call for; the pixel, centimetre and millimetre grids turn their unit into a step in canvas
 * pixels and a line count, which DrawAxis scales to image positions. The division grid rounds its
 * positions first and feeds the axis itself. Either way a CGridAxis does the drawing, one for
 * vertical and one for horizontal lines. Horizontal lines are blended at once, while vertical ones
 * wait until Flush, so a run of Line calls must end with Flush or the vertical lines are lost.
 */
#include "canvas/grid_overlay.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/blend/blend_kernels.h"
#include "core/util/parallel_for.h"

using koru::CImage32;

namespace {

// Grid lines along one axis: positions in the work image and the canvas span across them.
class CGridAxis {
public:
    // Works out two ranges in image pixels: m_first up to but not including m_limit across the
    // lines, and m_lo to m_hi, both included, along them. With clipLength both are cut to the clip
    // as well as the image, without it to the image alone. Vertical lines take originX across and
    // run down from originY: scale 2, originY 10.5 and height 100 give rows 10 to 210 before the
    // cuts.
    CGridAxis(CImage32& image, const TRect& clip, const TGridView& view, bool vertical, bool clipLength)
        : m_image(image), m_vertical(vertical)
    {
        const double k = view.scale;
        const double o0 = vertical ? view.originY : view.originX;  // along the line
        const double len = vertical ? view.height : view.width;
        m_origin = vertical ? view.originX : view.originY;
        m_limit = vertical ? std::min(image.Width(), clip.Right()) : std::min(image.Height(), clip.Bottom());
        m_first = std::max(0, vertical ? clip.x : clip.y);
        if (!clipLength) {
            m_limit = vertical ? image.Width() : image.Height();
            m_first = 0;
        }
        const double a = std::floor(o0), b = std::trunc(len * k + o0);
        double lo = a, hi = b;
        if (clipLength) {
            lo = std::max(lo, double(vertical ? clip.y : clip.x));
            hi = std::min(hi, double((vertical ? clip.Bottom() : clip.Right()) - 1));
        }
        const double extent = vertical ? image.Height() : image.Width();
        // Held close to the image while still double, so the casts to int below cannot overflow at
        // a huge zoom.
        lo = std::max(lo, -1.0);
        hi = std::min(hi, extent);
        // A scale that is not above 0, an origin that is not finite or an empty span leaves an
        // axis on which nothing may be drawn; callers ask Ok first.
        m_ok = std::isfinite(k) && k > 0.0 && std::isfinite(m_origin) && std::isfinite(o0) && lo <= hi;
        m_lo = m_ok ? int(lo) : 0;
        m_hi = m_ok ? int(hi) : -1;
    }

    bool Ok() const { return m_ok; }
    double Origin() const { return m_origin; }
    int First() const { return m_first; }

    // False once pos lies past the drawable range: positions only grow, so the caller can stop.
    bool Line(double pos, uint32_t colour, uint8_t opacity, int offset = 0)
    {
        const double p = std::floor(pos);
        // The negated comparison makes a NaN position end the caller's loop too.
        if (!(p < m_limit))
            return false;
        const double q = p + offset;
        // A line before m_first is skipped but does not stop the caller, as later ones can still
        // land inside.
        if (q >= m_first && q < m_limit) {
            const int at = int(q);
            if (m_vertical)
                m_pending.push_back({at, colour, opacity});
            else
                m_image.DrawHLine(m_lo, m_hi, at, colour, opacity);
        }
        return true;
    }

    // Blends the vertical lines gathered since the last flush, row by row (the columns in the order they
    // came, as one DrawVLine after another would).
    void Flush()
    {
        if (m_pending.empty())
            return;
        const int lo = std::max(m_lo, 0), hi = std::min(m_hi, m_image.Height() - 1);
        const int64_t work = int64_t(hi - lo + 1) * int64_t(m_pending.size());
        // Below 65536 blended pixels the work stays on the calling thread, which also covers an
        // empty row range. Otherwise the rows are split evenly: 100 rows in 8 bands give 0 to 11,
        // 12 to 24 and so on. No row is shared, so no two bands write the same pixel.
        const int bands = work < 65536 ? 1 : std::min<int>(ClampThreadCount(GetMaxThreadCount()) * 2, hi - lo + 1);
        if (bands <= 1) {
            BlendRows(lo, hi);
        } else {
            struct TBand {
                CGridAxis* axis;
                int y0, y1;
            };
            // Sized before the loop, because list holds pointers into it that a reallocation would
            // break.
            std::vector<TBand> tasks(static_cast<size_t>(bands));
            std::vector<void*> list;
            const int rows = hi - lo + 1;
            for (int b = 0; b < bands; ++b) {
                tasks[size_t(b)] = {this, lo + int(int64_t(rows) * b / bands), lo + int(int64_t(rows) * (b + 1) / bands) - 1};
                list.push_back(&tasks[size_t(b)]);
            }
            CParallelRunner runner([](void* param) {
                auto* band = static_cast<TBand*>(static_cast<koru::TParallelFuncParam*>(param)->task);
                band->axis->BlendRows(band->y0, band->y1);
            });
            runner.Run(list);
        }
        m_pending.clear();
    }

    // Pixel access is unchecked here: Line has kept each x within the image's width, and Flush the
    // rows within its height.
    void BlendRows(int y0, int y1)
    {
        for (int y = y0; y <= y1; ++y) {
            uint32_t* row = m_image.PixelAt(0, y);
            for (const TPending& l : m_pending) {
                uint32_t* p = row + l.x;
                if ((*p >> 24) == 255)
                    BlendPixelAlphaLocked32(p, &l.colour, l.opacity);
                else
                    BlendPixelOver32(p, &l.colour, l.opacity);
            }
        }
    }

private:
    struct TPending {
        int x;
        uint32_t colour;
        uint8_t opacity;
    };

    CImage32& m_image;
    // Vertical lines only, in the order Line received them, since blending depends on the order.
    std::vector<TPending> m_pending;
    bool m_vertical;
    bool m_ok = false;
    double m_origin = 0.0;
    int m_first = 0, m_limit = 0, m_lo = 0, m_hi = -1;
};

uint32_t GridColour(bool blue) { return blue ? kGridBlue : kGridRed; }

// Lines at i x step (canvas pixels) for i = 1 .. count, with their opacity from i.
template <class TOpacity>
void DrawAxis(CGridAxis& axis, double step, int64_t count, double k, uint32_t colour, TOpacity opacity,
              bool whiteTwin = false)
{
    if (!axis.Ok() || !(step > 0.0) || !std::isfinite(step))
        return;
    // Skip the lines left of (or above) the drawable range, so a canvas far off the image costs nothing.
    int64_t start = 1;
    const double skip = std::floor((axis.First() - axis.Origin()) / (step * k)) - 1.0;
    if (skip > 1.0)
        start = skip < double(count) ? int64_t(skip) : count + 1;
    for (int64_t i = start; i <= count; ++i) {
        // Multiplied afresh from i, so rounding errors do not add up along the axis.
        const double pos = double(i) * step * k + axis.Origin();
        const uint8_t op = opacity(i);
        if (!axis.Line(pos, colour, op))
            break;
        if (whiteTwin)
            axis.Line(pos, 0xFFFFFFFFu, op, 1);
    }
    axis.Flush();
}

// How many steps fit whole: length 21 with step 2 gives 10. The cap keeps the cast in range even
// when a tiny step makes the quotient infinite; NaN or a value not above 0 gives 0.
int64_t WholeSteps(double length, double step)
{
    if (!(step > 0.0) || !(length > 0.0))
        return 0;
    const double n = std::trunc(length / step);
    return n < 1e9 ? int64_t(n) : int64_t(1e9);
}

} // namespace

bool IsAutoPixelGrid(const TGridSettings& grid, const TGridView& view)
{
    return grid.pixelGrid && view.zoom >= grid.pixelGridZoom;
}

void DrawGrid(CImage32& image, const TRect& clip, const TGridSettings& grid, const TGridView& view,
              bool snapGridDrawn)
{
    if (snapGridDrawn)
        return;
    const bool autoGrid = IsAutoPixelGrid(grid, view);
    if (!grid.visible && !autoGrid)
        return;
    if (grid.unit == TGridSettings::kUnitPixels || autoGrid)
        DrawPixelGrid(image, clip, grid, view, true);
    // By the return above, the grid is visible whenever autoGrid is false. An automatic grid takes
    // the place of the centimetre or millimetre one, but a visible division grid is still drawn
    // over it.
    if (!autoGrid) {
        if (grid.unit == TGridSettings::kUnitCm)
            DrawCmGrid(image, clip, grid, view, true);
        else if (grid.unit == TGridSettings::kUnitMm)
            DrawMmGrid(image, clip, grid, view, true);
    }
    if (grid.visible && grid.unit == TGridSettings::kUnitDivisions)
        DrawDivisionGrid(image, clip, grid, view, true);
}

void DrawPixelGrid(CImage32& image, const TRect& clip, const TGridSettings& grid, const TGridView& view, bool blue)
{
    const bool autoGrid = IsAutoPixelGrid(grid, view);
    const int sx = autoGrid ? 1 : grid.pixelX, sy = autoGrid ? 1 : grid.pixelY;
    if (sx <= 0 || sy <= 0)
        return;
    const uint32_t colour = autoGrid ? 0xFF000000u : GridColour(blue);
    const int64_t major = grid.majorInterval > 0 ? grid.majorInterval : 0;
    auto opacity = [&](int64_t i) -> uint8_t {
        if (autoGrid) {
            if (major > 0 && i % (major * major) == 0)
                return 112;
            return major > 0 && i % major == 0 ? 64 : 32;
        }
        return i % 10 == 0 ? 64 : 32;
    };
    CGridAxis vx(image, clip, view, true, true), hy(image, clip, view, false, true);
    // Integer division drops a partial cell: width 105 with step 10 gives lines at 10 to 100.
    DrawAxis(vx, sx, view.width / sx, view.scale, colour, opacity, autoGrid);
    DrawAxis(hy, sy, view.height / sy, view.scale, colour, opacity, autoGrid);
}

void DrawCmGrid(CImage32& image, const TRect& clip, const TGridSettings& grid, const TGridView& view, bool blue)
{
    if (view.dpi <= 0 || !(grid.cmX > 0.0) || !(grid.cmY > 0.0))
        return;
    // At dpi 254 a width of 1000 pixels is 10 cm, so cmX 1 gives nx 10 and px 100.
    const double wc = view.width * 2.54 / view.dpi, hc = view.height * 2.54 / view.dpi;
    const int64_t nx = WholeSteps(wc, grid.cmX), ny = WholeSteps(hc, grid.cmY);
    const double px = grid.cmX * view.dpi / 2.54, py = grid.cmY * view.dpi / 2.54;
    const uint32_t colour = GridColour(blue);
    CGridAxis vx(image, clip, view, true, true), hy(image, clip, view, false, true);
    if (grid.ShowsCmTenths(view.scale, view.dpi)) {
        auto tenth = [](int64_t i) -> uint8_t { return i % 5 == 0 && i % 10 != 0 ? 48 : 32; };
        // One cell more than nx, so the tenths fill a last partial cell too. Each tenth of these
        // lines falls on a main line, which then blends its 64 over the 32 already there; the line
        // halfway gets 48.
        DrawAxis(vx, px / 10.0, (nx + 1) * 10, view.scale, colour, tenth);
        DrawAxis(hy, py / 10.0, (ny + 1) * 10, view.scale, colour, tenth);
    }
    auto main = [](int64_t) -> uint8_t { return 64; };
    DrawAxis(vx, px, nx, view.scale, colour, main);
    DrawAxis(hy, py, ny, view.scale, colour, main);
}

void DrawMmGrid(CImage32& image, const TRect& clip, const TGridSettings& grid, const TGridView& view, bool blue)
{
    if (view.dpi <= 0 || !(grid.mmX > 0.0) || !(grid.mmY > 0.0))
        return;
    // Same scheme as DrawCmGrid without tenths: at dpi 254 and mmX 5 the lines lie 50 canvas
    // pixels apart.
    const double wm = view.width * 25.4 / view.dpi, hm = view.height * 25.4 / view.dpi;
    const int64_t nx = WholeSteps(wm, grid.mmX), ny = WholeSteps(hm, grid.mmY);
    const double px = grid.mmX * view.dpi / 25.4, py = grid.mmY * view.dpi / 25.4;
    auto main = [](int64_t) -> uint8_t { return 64; };
    CGridAxis vx(image, clip, view, true, true), hy(image, clip, view, false, true);
    DrawAxis(vx, px, nx, view.scale, GridColour(blue), main);
    DrawAxis(hy, py, ny, view.scale, GridColour(blue), main);
}

void DrawDivisionGrid(CImage32& image, const TRect& clip, const TGridSettings& grid, const TGridView& view,
                      bool blue)
{
    const uint32_t colour = GridColour(blue);
    auto drawAxis = [&](bool vertical, int divisions, int length) {
        if (divisions < 2 || length <= 0)
            return;
        // Without clipLength the axis is bounded by the image alone, so lines keep their full
        // length and the clip has to be tested for each position below.
        CGridAxis axis(image, clip, view, vertical, false);
        if (!axis.Ok())
            return;
        const int first = std::max(0, vertical ? clip.x : clip.y);
        const int limit = vertical ? std::min(image.Width(), clip.Right()) : std::min(image.Height(), clip.Bottom());
        for (int i = 1; i < divisions; ++i) {
            // Rounded to a whole canvas pixel before scaling, so a line falls on a pixel edge of
            // the canvas: length 100 in 3 divisions gives 33 and 67.
            const double a = std::round(double(length) / divisions * i);
            const double pos = std::floor(a * view.scale + axis.Origin());
            if (pos >= first && pos < limit)
                axis.Line(pos, colour, 64);
        }
        axis.Flush();
    };
    drawAxis(true, grid.divX, view.width);
    drawAxis(false, grid.divY, view.height);
}
