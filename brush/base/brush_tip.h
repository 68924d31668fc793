#pragma once
// One tip of a parameter block: a circle, an image file or a vector outline, with its size, weight,
// rotation, colour and soft edge.

#include <QString>

#include <cstdint>
#include <string>

#include "brush/base/tip_path.h"

enum : int {
    kTipCircle = 0,
    kTipBmp = 1,
    kTipPath = 2
};

// Colour sources of a block and of a tip; kColorTransparent only through the classic "drawColor".
enum : int {
    kColorFore = 0,
    kColorBack = 1,
    kColorSpec = 2,
    kColorMaterial = 3,
    kColorTransparent = 4
};

constexpr uint32_t kDefaultSpecColor = 0xFF80C4F7u;

struct TBrushTip {
    int32_t uType = kTipCircle;
    QString uFile;              // type bmp
    TTipPath path;              // type path
    bool uStrokeColor = true;   // takes the block's colour; false: uColor
    int32_t uColor = kColorFore;
    int32_t tipOpacity = 100;   // percent; not stored
    int32_t uMul = 100;         // size, percent
    int32_t uWeight = 10;       // weight in random picking
    bool uRotAlong = true;
    double uRotDeg = 0;
    double uRotRandomPer = 0;
    bool uSoftEdge = false;
    double uSoftEdgeHardness = 1.0;
    int32_t softProfile = 1;    // 0 narrow, 1 wide
    uint32_t uColorSpec = kDefaultSpecColor;
    int32_t uColorJitterHue = 0;
    int32_t uColorJitterLight = 0;
    int32_t uColorJitterSat = 0;
    int32_t uColorJitterAlpha = 0;

    // Replaces uFile (nothing when given the tip's own string); ClearFile empties it.
    void SetFile(const QString& name)
    {
        if (&name != &uFile)
            uFile = name;
    }
    void ClearFile() { uFile.clear(); }
    const std::string& Svg() const { return path.svg; }
    void SetSvg(const std::string& data) { path.SetPath(data); }
    void SetPath(const std::string& data) { SetSvg(data); }
};

// The stroke layer's name for its tips.
using TUnifiedTip = TBrushTip;
