#include "brush/base/tip_path.h"

const char* const kTipPathArrow = "M 0 0 L 10 5 L 0 10 L 3 5 Z";
const char* const kTipPathRect = "M 0 0 L 10 0 L 10 10 L 0 10 Z";
const char* const kTipPathDiamond = "M 10 0 L 30 0 L 40 10 L 20 30 L 0 10 Z";
const char* const kTipPathHeart =
    "M380.63,32.196C302.639,33.698,264.47,88.893,256,139.075c-8.47-50.182-46.638-105.378-124.63-106.879"
    "C59.462,30.814,0,86.128,0,187.076c0,129.588,146.582,189.45,246.817,286.25c3.489,3.371,2.668,3.284,2.668,"
    "3.284c1.647,2.031,4.014,3.208,6.504,3.208v0.011c0,0,0.006,0,0.011,0c0,0,0.006,0,0.011,0v-0.011c2.489,0,"
    "4.856-1.177,6.503-3.208c0,0-0.821,0.086,2.669-3.284C365.418,376.526,512,316.664,512,187.076C512,86.128,"
    "452.538,30.814,380.63,32.196z";

TTipPath::TTipPath() : svg(kTipPathArrow) {}

void TTipPath::SetPath(const std::string& data)
{
    parsed = false;
    svg.clear();
    outline.Clear();
    svg = data;
    if (svg.empty())
        return;
    if (!outline.ParseSvgPath(svg)) {
        outline.Clear();
        return;
    }
    outline.FitCentred(0.0, 0.0, 1.0, 1.0);
    parsed = true;
}
