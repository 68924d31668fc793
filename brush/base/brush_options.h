#pragma once
// A brush kind's option list (small integers with a caption, a range and a default), the script brush's
// parameters and script file, and the liquify values.

#include <QString>

#include <cstdint>

struct TBrushOptions {
    static constexpr int kMaxOptions = 10;

    TBrushOptions();

    int32_t count = 0;
    QString caption[kMaxOptions];
    int32_t value[kMaxOptions];
    int32_t min[kMaxOptions];
    int32_t max[kMaxOptions];
    int32_t defaultValue[kMaxOptions];
    int32_t displayOffset[kMaxOptions];
    bool needsSeveralTips[kMaxOptions];
    int32_t dotSize = 1;
    int32_t kind20Values[4] = {0, 10, 100, 1};
    bool kind20Flag = false;
    QString scriptFile;
    bool useBase = false;
    double basePoint[2] = {-1, -1};
    double basePointView[2] = {0, 0};

    // Option i: caption, range, default; the value takes the default.
    void Set(int i, const char* captionUtf8, int32_t minValue, int32_t maxValue, int32_t defaultVal,
             int32_t offset = 0, bool severalTips = false);
    // Each value to max(value, min), then to min(value, max).
    void Clamp();
    // Index 0..9 with min 0 and max 1.
    bool IsOptionSwitch(int index) const;
};
