#pragma once
// The vector outline of a path tip: SVG path data and the outline parsed from it, fitted to a unit box
// centred on the origin.

#include <cstdint>
#include <string>

#include "tools/base/bezier_path.h"

enum : int {
    kPathRuleEvenOdd = 0,
    kPathRuleNonZero = 1
};

// The built-in outlines of the path editor.
extern const char* const kTipPathArrow;
extern const char* const kTipPathRect;
extern const char* const kTipPathDiamond;
extern const char* const kTipPathHeart;
// The same outlines under the path dialog's names.
inline const char* const& ArrowTipPath = kTipPathArrow;
inline const char* const& RectTipPath = kTipPathRect;
inline const char* const& DiamondTipPath = kTipPathDiamond;
inline const char* const& HeartTipPath = kTipPathHeart;

struct TTipPath {
    TTipPath();

    bool parsed = false;
    int32_t rule = kPathRuleEvenOdd;
    std::string svg;
    CBezierPath outline;

    // Clears the outline, stores the data and parses it; empty or unparsable data leaves parsed false
    // (the tip then draws nothing).
    void SetPath(const std::string& data);
};
