/*
 * Three maps, built together on first use and shared from then on, turn slider positions into
 * radii and back.
 */
#include "ui/dialogs/filter/radius_slider.h"

namespace {

struct TRadiusMaps {
    CSliderMap maps[3];
    TRadiusMaps()
    {
        // The rows must stay in the order of ERadiusMap, whose value is used as the index.
        const double pairs[3][5] = {
            {0.5, 10, 50, 150, 500},  // Gaussian blur
            {0.5, 10, 50, 100, 300},  // unsharp mask
            {1.0, 10, 50, 100, 300},  // lens blur
        };
        const double fractions[5] = {0.0, 0.4, 0.6, 0.85, 1.0};
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < 5; ++i)
                maps[k].AddPoint(fractions[i], pairs[k][i]);
    }
};

const TRadiusMaps& RadiusMaps()
{
    static const TRadiusMaps maps;
    return maps;
}

}  // namespace

const CSliderMap& RadiusSliderMap(ERadiusMap kind) { return RadiusMaps().maps[int(kind)]; }

double RadiusDefault(ERadiusMap kind) { return kind == ERadiusMap::kUnsharp ? 1.0 : 4.0; }

int RadiusDefaultPosition(ERadiusMap kind)
{
    // For the Gaussian map, radius 4 lies 3.5 / 9.5 of the way along the first 80 positions, at
    // 29.47, so the slider starts at 29.
    return int(RadiusSliderMap(kind).ValueToPos(RadiusDefault(kind), kRadiusSliderMax));
}

double RadiusAt(ERadiusMap kind, int position) { return RadiusSliderMap(kind).PosToValue(position, kRadiusSliderMax); }

QString RadiusText(double radius)
{
    if (radius >= 10.0)
        return QString::number(int(radius));
    return QString::number(radius, 'f', 2);
}
