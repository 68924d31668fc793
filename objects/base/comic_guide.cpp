#include "objects/base/comic_guide.h"

#include <algorithm>

#include "core/util/numeric.h"

void TComicGuide::SetDefaultsFromCanvas(int width, int height, int dpi)
{
    outerWidth = PixelsToCm(width, dpi);
    outerHeight = PixelsToCm(height, dpi);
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
    return name == "px" ? TComicGuide::kUnitPixels : name == "inch" ? TComicGuide::kUnitInch : TComicGuide::kUnitCm;
}
