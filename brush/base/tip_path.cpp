#include "brush/base/tip_path.h"

const char* const kTipPathArrow = "M 0 0 L 10 5 L 0 10 L 3 5 Z";
const char* const kTipPathRect = "M 0 0 L 10 0 L 10 10 L 0 10 Z";
const char* const kTipPathDiamond = "M 10 0 L 30 0 L 40 10 L 20 30 L 0 10 Z";
// A heart in a 512-unit box: two lobes meeting in a notch at the top, a point at the bottom.
const char* const kTipPathHeart =
    "M 256 472 C 136 384 24 288 24 172 C 24 96 84 40 156 40 C 204 40 240 68 256 112 "
    "C 272 68 308 40 356 40 C 428 40 488 96 488 172 C 488 288 376 384 256 472 Z";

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
