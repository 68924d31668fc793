// Parses arbitrary bytes as SVG path data, then fits, flattens and fills the result as a brush tip does.
// fuzz-link: tools_base
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/image/image.h"
#include "tools/base/bezier_path.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CBezierPath path;
    const bool parsed = path.ParseSvgPath(std::string_view(reinterpret_cast<const char*>(data), size));
    (void)parsed;
    TPolygon points;
    for (int i = 0; i < path.SegmentCount() && i < 64; ++i) {
        points.clear();
        path.FlattenSegment(i, points);
    }
    path.Rotate(double(size % 7));
    path.CentreOnOrigin();
    path.FitInto(16, 16, 32, 32);
    TPolygonList lines;
    path.ToPolylines(lines);
    (void)path.GetBounds();
    koru::CImage32 image(32, 32);
    image.Fill(0);
    FillBezierPath32(image, path, int(size & 1), 0xFF000000u, 255, (size & 2) != 0);
    // The flattened points as a polygon again, rounded.
    CBezierPath rounded;
    rounded.SetRoundedPolygon(lines.empty() ? TPolygon() : lines.front(), double(size % 3) / 2.0);
    points.clear();
    rounded.ToPolygon(points);
    return 0;
}
