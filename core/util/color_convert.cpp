/*
 * Converts between HSV floats and 8-bit colour channels. HsvToRgb picks one of six 60-degree hue
 * sectors and blends within it; RgbToHsv goes back by finding the largest channel. Neither reports
 * bad input: both return true.
 */
#include "core/util/color_convert.h"

#include <cmath>

namespace {

// channel x 255 truncated, held to the byte range (NaN gives 0).
uint8_t ChannelByte(float c)
{
    const float x = c * 255.0f;
    // Written negated because a comparison with NaN is false, so NaN ends here too.
    if (!(x > 0.0f))
        return 0;
    if (x >= 255.0f)
        return 255;
    return uint8_t(x);
}

}  // namespace

bool HsvToRgb(float h, float s, float v, uint8_t* out)
{
    float red = 0, green = 0, blue = 0;
    if (s == 0) {
        red = green = blue = v;
    } else {
        if (h == 360.0f)
            h = 0;
        // With h = 90 and s = v = 1 this is 1.5: sector 1, f = 0.5, q = 0.5, giving red 127, green
        // 255, blue 0.
        const float h6 = h / 60.0f;
        const float kf = std::floor(h6);
        const float f = h6 - kf;
        const float p = (1 - s) * v;
        const float q = (1 - f * s) * v;
        const float t = (1 - (1 - f) * s) * v;
        // Tested as a float so that a huge or NaN hue never reaches an int conversion.
        const int k = kf >= 0 && kf <= 5 ? int(kf) : -1;
        switch (k) {
        case 0: red = v; green = t; blue = p; break;
        case 1: red = q; green = v; blue = p; break;
        case 2: red = p; green = v; blue = t; break;
        case 3: red = p; green = q; blue = v; break;
        case 4: red = t; green = p; blue = v; break;
        case 5: red = v; green = p; blue = q; break;
        default: break;
        }
    }
    out[0] = ChannelByte(blue);
    out[1] = ChannelByte(green);
    out[2] = ChannelByte(red);
    return true;
}

bool RgbToHsv(uint32_t colour, float& h, float& s, float& v)
{
    const float red = float((colour >> 16) & 0xFF) / 255.0f;
    const float green = float((colour >> 8) & 0xFF) / 255.0f;
    const float blue = float(colour & 0xFF) / 255.0f;
    const float mx = red > green ? (red > blue ? red : blue) : (green > blue ? green : blue);
    const float mn = red < green ? (red < blue ? red : blue) : (green < blue ? green : blue);
    const float d = mx - mn;
    v = mx;
    s = mx == 0 ? 0.0f : d / mx;
    // Greys and black leave here, before the divisions by d, which is 0 for them.
    if (s == 0) {
        h = 0;
        return true;
    }
    if (red == mx)
        h = (green - blue) / d;
    else if (green == mx)
        h = (blue - red) / d + 2;
    else
        h = (red - green) / d + 4;
    h *= 60;
    // Magenta 0xFF00FF gives (0 - 1) / 1 * 60 = -60, returned as 300.
    if (h < 0)
        h += 360;
    return true;
}
