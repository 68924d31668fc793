#include "filters/swirl.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "filters/base/tiled_rows.h"

using koru::CImageTile32;
using koru::CImageTile8;

namespace {

// The remap of source into target; false when a tile of target could not be created.
bool SwirlInto(const CImageTile32& source, CImageTile32& target, double angle)
{
    const int w = source.Width(), h = source.Height();
    const int outW = std::min(w, target.Width()), outH = std::min(h, target.Height());
    if (w <= 0 || outW <= 0)
        return true;
    if (!std::isfinite(angle))
        angle = 0.0;
    const double cx = w * 0.5, cy = h * 0.5;
    const auto radiusAt = [cx, cy](double theta) {
        const double s = std::sin(theta), c = std::cos(theta);
        return cx * cy / std::sqrt(cx * cx * s * s + cy * cy * c * c);
    };
    std::vector<uint32_t> line(static_cast<size_t>(w));
    bool ok = true;
    for (int y = 0; y < outH; ++y) {
        filters::ReadTiledRow(source, y, 0, w - 1, line.data());
        const double dy = y - cy;
        for (int x = 0; x < outW; ++x) {
            const double dx = x - cx;
            const double rr = dx * dx + dy * dy;
            const double r = rr == 0.0 ? 0.0 : std::sqrt(rr);
            const double theta = std::atan2(dy, dx);
            const double e = radiusAt(theta);
            if (r >= e)
                continue;  // the source pixel, already in line
            const double t = r / e;
            const double turn = (1.0 - t) * angle;
            // The point at t of the ellipse's radius along theta + turn: (dx, dy) turned by the turn and
            // scaled by re(theta + turn) / re(theta), exact for a turn of 0.
            const double scale = radiusAt(turn + theta) / e;
            const double ct = std::cos(turn), st = std::sin(turn);
            const double sx = cx + (dx * ct - dy * st) * scale;
            const double sy = cy + (dx * st + dy * ct) * scale;
            uint32_t p = 0;
            source.SampleBilinear(int(sx * 65536.0), int(sy * 65536.0), &p);
            line[size_t(x)] = p;
        }
        ok &= filters::WriteTiledRow(target, y, 0, 0, outW, line.data());
    }
    return ok;
}

}  // namespace

// The image is swirled into a cleared image of its own size, which then trades its tiles with the target:
// the result of copying, clearing and swirling back, and the target stays whole when a tile fails.
void Swirl32(const TFilterArea& area, CImageTile32& target, double angle)
{
    (void)area;
    CImageTile32 out;
    if (!out.Resize(target.Width(), target.Height()))
        return;
    out.SetDefaultValue(target.DefaultValue());
    out.Clear();
    if (SwirlInto(target, out, angle))
        target.SwapContentTiles(out);
}

void SwirlFrom32(const TFilterArea& area, const CImageTile32& source, CImageTile32& target, double angle)
{
    (void)area;
    SwirlInto(source, target, angle);
}

void Swirl8(const TFilterArea& area, CImageTile8& target, double angle)
{
    (void)area, (void)target, (void)angle;
}
