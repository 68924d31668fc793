/*
 * Converts the page guide's lengths to pixels at a given resolution and lays out printers' marks
 * from them. Sizes pass through one unit conversion, so the layout works in pixels whatever unit
 * each field holds. Drawing goes through the same mark builder that other callers can use with
 * their own centre and scale, and neither step consults the visible or present flag.
 */
#include "objects/base/comic_guide.h"

#include <algorithm>

#include "core/util/numeric.h"

void TComicGuide::SetDefaultsFromCanvas(int width, int height, int dpi)
{
    outerWidth = PixelsToCm(width, dpi);
    outerHeight = PixelsToCm(height, dpi);
    // A 20 cm wide canvas gives 17 cm; a 2 cm one would give -1 and is held at 0.1.
    innerWidth = std::max(outerWidth - 3.0, 0.1);
    innerHeight = std::max(outerHeight - 3.0, 0.1);
    innerWidthUnit = innerHeightUnit = outerWidthUnit = outerHeightUnit = kUnitCm;
}

double ComicGuideLengthToPixels(double value, int unit, int dpi)
{
    switch (unit) {
    case TComicGuide::kUnitCm:
        return CmToPixels(value, dpi);
    case TComicGuide::kUnitInch:
        return InchToPixels(value, dpi);
    default:
        return value;
    }
}

double TComicGuide::GetInnerWidthPixels(int dpi) const
{
    return ComicGuideLengthToPixels(innerWidth, innerWidthUnit, dpi);
}

double TComicGuide::GetInnerHeightPixels(int dpi) const
{
    return ComicGuideLengthToPixels(innerHeight, innerHeightUnit, dpi);
}

double TComicGuide::GetOuterWidthPixels(int dpi) const
{
    return ComicGuideLengthToPixels(outerWidth, outerWidthUnit, dpi);
}

double TComicGuide::GetOuterHeightPixels(int dpi) const
{
    return ComicGuideLengthToPixels(outerHeight, outerHeightUnit, dpi);
}

std::string UnitToName(int unit)
{
    return unit == TComicGuide::kUnitPixels ? "px" : unit == TComicGuide::kUnitInch ? "inch" : "cm";
}

int UnitFromName(const std::string& name)
{
    // The match is exact and case-sensitive, so "PX" reads as centimetres.
    return name == "px" ? TComicGuide::kUnitPixels : name == "inch" ? TComicGuide::kUnitInch : TComicGuide::kUnitCm;
}

namespace {

// At a corner of the bleed box (x, y) leaving it towards (sx, sy): marks at the bleed and the trim edges.
void CropCornerMarks(std::vector<TCropMarkLine>& out, double x, double y, int sx, int sy, double len, double b)
{
    out.push_back({x, y, x, y + sy * len});
    // The trim edge lies b back inside the box, hence the minus: for the top-left corner at x =
    // 100 with b = 10, sx = -1 puts it at 110.
    out.push_back({x - sx * b, y, x - sx * b, y + sy * len});
    out.push_back({x, y, x + sx * len, y});
    out.push_back({x, y - sy * b, x + sx * len, y - sy * b});
}

}  // namespace

void BuildCropMarks(const TComicGuide& guide, int dpi, double cx, double cy, double scale, double len,
                    std::vector<TCropMarkLine>& out)
{
    out.clear();
    // Bleed and spine have no unit field and are always centimetres, unlike the outer sizes.
    const double bleed = CmToPixels(guide.nuritashi, dpi), bothBleeds = CmToPixels(2 * guide.nuritashi, dpi);
    const double ow = guide.GetOuterWidthPixels(dpi), oh = guide.GetOuterHeightPixels(dpi);
    const double b = bleed * scale;
    // Half the bleed box: a 1000 px page with 30 px bleed at scale 0.5 gives 265, its trim edge
    // 250 from the centre.
    const double hw = (ow + bothBleeds) * scale / 2, hh = (oh + bothBleeds) * scale / 2;
    const double top = cy - hh, bottom = cy + hh;
    auto upDown = [&](double x) {
        out.push_back({x, top, x, top - len});
        out.push_back({x, bottom, x, bottom + len});
    };
    if (!guide.spread) {
        CropCornerMarks(out, cx - hw, top, -1, -1, len, b);
        CropCornerMarks(out, cx + hw, top, +1, -1, len, b);
        CropCornerMarks(out, cx - hw, bottom, -1, +1, len, b);
        CropCornerMarks(out, cx + hw, bottom, +1, +1, len, b);
        upDown(cx);
        out.push_back({cx - hw, cy, cx - hw - len, cy});
        out.push_back({cx + hw, cy, cx + hw + len, cy});
        return;
    }
    // The pages lie either side of the spine; their outer bleed edges get the corner marks.
    const double spine = CmToPixels(guide.spineWidth, dpi);
    // Already scaled, while spine stays unscaled for the sum below that applies scale itself.
    const double halfSpine = spine * scale / 2;
    upDown(cx);
    // Without a spine both pairs would fall on the centre marks just added.
    if (spine > 0) {
        upDown(cx + halfSpine);
        upDown(cx - halfSpine);
    }
    const double left = (spine > 0 ? cx - halfSpine : cx) - ow * scale / 2;
    CropCornerMarks(out, left - hw, top, -1, -1, len, b);
    CropCornerMarks(out, left - hw, bottom, -1, +1, len, b);
    upDown(left);
    out.push_back({left - hw, cy, left - hw - len, cy});
    // Distance between page centres: at scale 1, cx 2000, page 1000 and spine 100 give left 1450
    // and right 2550.
    const double right = left + (spine + ow) * scale;
    CropCornerMarks(out, right + hw, top, +1, -1, len, b);
    CropCornerMarks(out, right + hw, bottom, +1, +1, len, b);
    upDown(right);
    out.push_back({right + hw, cy, right + hw + len, cy});
}

void TComicGuide::DrawCropMarks(koru::CImageTile32& target, int dpi) const
{
    std::vector<TCropMarkLine> marks;
    BuildCropMarks(*this, dpi, target.Width() / 2.0, target.Height() / 2.0, 1.0, CmToPixels(2.0, dpi), marks);
    for (const TCropMarkLine& m : marks)
        target.DrawLineDouble(m.x0, m.y0, m.x1, m.y1, 0xFF000000u, 255);
}
