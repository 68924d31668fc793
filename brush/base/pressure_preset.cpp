/*
 * Holds the settings that shape a stroke's pressure and evaluates the fade curve built from them.
 * SetFade keeps the two tapers from overlapping, which FadeProfile relies on, while SetInkPool
 * stores its values as given. The text helpers turn the curve codes into words and back.
 */
#include "brush/base/pressure_preset.h"

#include <algorithm>
#include <cmath>

void TPressurePreset::Reset()
{
    // The assignment overwrites the whole struct, so the switch is saved before it and put back
    // after.
    const bool keep = enabled;
    *this = TPressurePreset();
    enabled = keep;
}

void TPressurePreset::ResetNoFade()
{
    Reset();
    ppFadeInLen = 0;
    ppFadeOutLen = 0;
}

void TPressurePreset::SetFade(double in, double out, int32_t function)
{
    in = std::clamp(in, 0.0, 1.0);
    out = std::clamp(out, 0.0, 1.0);
    // Dividing both by the sum keeps their ratio: 0.9 and 0.6 add up to 1.5 and become 0.6 and
    // 0.4, so the tapers just meet.
    const double sum = in + out;
    if (sum > 1.0) {
        in /= sum;
        out /= sum;
    }
    ppFadeInLen = in;
    ppFadeOutLen = out;
    ppFadeFunc = function;
}

void TPressurePreset::SetInkPool(double inLen, double inAdd, double inRandom, double outLen, double outAdd,
                                 double outRandom, int32_t function)
{
    ppInkPoolInLen = inLen;
    ppInkPoolInAdd = inAdd;
    ppInkPoolInRandom = inRandom;
    ppInkPoolOutLen = outLen;
    ppInkPoolOutAdd = outAdd;
    ppInkPoolOutRandom = outRandom;
    ppInkFunc = function;
}

double TPressurePreset::FadeProfile(double a, double peak) const
{
    constexpr double kHalfPi = 1.5707963267948966;
    double v = 1.0;
    const double fi = ppFadeInLen;
    const double fo = ppFadeOutLen;
    // A zero length means no taper at that end and never reaches the division. With a fade-in of
    // 0.5, a = 0.125 gives v = 0.25, or sin(0.25 * pi / 2) = 0.38 when smooth.
    if (fi != 0.0 && a < fi) {
        v = a / fi;
        if (ppFadeFunc == 1)
            v = std::sin(v * kHalfPi);
    }
    if (fo != 0.0 && a > 1.0 - fo) {
        v = 1.0 - (a - (1.0 - fo)) / fo;
        if (ppFadeFunc == 1)
            v = std::sin(v * kHalfPi);
    }
    return std::clamp(v * peak, 0.0, 1.0);
}

std::string TPressurePreset::FadeFuncName(int32_t function) { return function == 1 ? "smooth" : "linear"; }
std::string TPressurePreset::InkFuncName(int32_t function) { return function == 1 ? "drop" : "linear"; }
int32_t TPressurePreset::ParseFadeFunc(const std::string& text) { return text == "smooth" ? 1 : 0; }
int32_t TPressurePreset::ParseInkFunc(const std::string& text) { return text == "drop" ? 1 : 0; }

// Compares the doubles exactly. A new member has to be added here, or presets that differ only in
// it count as equal.
bool TPressurePreset::operator==(const TPressurePreset& o) const
{
    return enabled == o.enabled && ppStylusMul == o.ppStylusMul && ppFingerMul == o.ppFingerMul &&
           ppFadeInLen == o.ppFadeInLen && ppFadeOutLen == o.ppFadeOutLen && ppFadeFunc == o.ppFadeFunc &&
           ppInkPoolInLen == o.ppInkPoolInLen && ppInkPoolInAdd == o.ppInkPoolInAdd &&
           ppInkPoolInRandom == o.ppInkPoolInRandom && ppInkPoolOutLen == o.ppInkPoolOutLen &&
           ppInkPoolOutAdd == o.ppInkPoolOutAdd && ppInkPoolOutRandom == o.ppInkPoolOutRandom &&
           ppInkFunc == o.ppInkFunc;
}
