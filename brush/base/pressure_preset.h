#pragma once
// The entry and exit tapers and ink pools that the stroke list applies to a stroke's pressures at pen up.

#include <cstdint>
#include <string>

struct TPressurePreset {
    bool enabled = false;
    double ppStylusMul = 1.0;   // pen strokes
    double ppFingerMul = 1.0;   // strokes whose mean pressure is 0.75 or more
    double ppFadeInLen = 0.5;   // fractions of the stroke length
    double ppFadeOutLen = 0.5;
    int32_t ppFadeFunc = 1;     // 0 linear, 1 smooth (quarter sine)
    double ppInkPoolInLen = 0;
    double ppInkPoolInAdd = 0;
    double ppInkPoolInRandom = 0;
    double ppInkPoolOutLen = 0;
    double ppInkPoolOutAdd = 0;
    double ppInkPoolOutRandom = 0;
    int32_t ppInkFunc = 1;      // 0 linear, 1 drop (smoothstep)

    // Every member to its default but `enabled`.
    void Reset();
    // As Reset, with both fade lengths 0.
    void ResetNoFade();
    // in and out clamped to 0..1 and, when their sum exceeds 1, divided by it.
    // The stylus and the mouse factor, stored unchanged.
    void SetPressureFactors(double stylus, double mouse)
    {
        ppStylusMul = stylus;
        ppFingerMul = mouse;
    }
    void SetFade(double in, double out, int32_t function);
    void SetInkPool(double inLen, double inAdd, double inRandom, double outLen, double outAdd, double outRandom,
                    int32_t function);
    // The fade curve at position a (0..1 along the stroke) times peak, clamped to 0..1.
    double FadeProfile(double a, double peak) const;

    static std::string FadeFuncName(int32_t function);  // "smooth" for 1, else "linear"
    static std::string InkFuncName(int32_t function);   // "drop" for 1, else "linear"
    static int32_t ParseFadeFunc(const std::string& text);  // 1 only for exactly "smooth"
    static int32_t ParseInkFunc(const std::string& text);   // 1 only for exactly "drop"

    bool operator==(const TPressurePreset& o) const;
    bool operator!=(const TPressurePreset& o) const { return !(*this == o); }
};
