#pragma once
// One stroke layer of a brush: spacing, size, opacity, colour, canvas mixing, scatter, jitter, texture,
// tips and the input controls that drive them. Every kind keeps its stroke settings in block 0; the
// unified kind draws up to three blocks.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "brush/base/brush_tip.h"
#include "brush/base/input_control.h"

namespace koru {
class CImage8;
}
struct TTipImageSet;

enum : int { kMergeNormal = 0, kMergeClipping = 1, kMergeMask = 2, kMergeStencil = 3 };
enum : int { kDrawNormal = 0, kDrawRoller = 1 };
enum : int { kMixNone = 0, kMixWatercolour = 1, kMixSmudge = 2 };
enum : int { kAAGlobal = 0, kAAOn = 1, kAAOff = 2 };
enum : int { kTipIndexRepeat = 0, kTipIndexPad = 1, kTipIndexReflect = 2, kTipIndexRandom = 3, kTipIndexInput = 5 };
enum : int { kTipOrderAscend = 0, kTipOrderDescend = 1 };
enum : int { kTextureMul = 0, kTextureSub = 1, kTextureMul2 = 2 };

struct TUnifiedBrushParams {
    TUnifiedBrushParams();

    bool uEnabled = false;
    int32_t uMerge = kMergeNormal;
    int32_t blockBlend = 1;                 // blend mode when several blocks draw; not stored
    int32_t uDraw = kDrawNormal;
    int32_t uStrokeColor = kColorFore;
    int32_t uStrokeMix = kMixNone;
    double uInterval = 0.1;                 // 0.01..10
    std::vector<TBrushTip> tips;
    TTipImageSet* tipImages = nullptr;      // not owned
    double curPressure = 0, curSpeed = 0;   // of the dab being drawn
    uint64_t wcPicked = 0;                  // water-colour mix: the colour picked at the first dab
    double wcCarried = 0.0;                 // water-colour mix: how much of it is still carried, 0..1
    double uOpacity = 1.0;
    bool uOpacityByInterval = false;
    TInputControl uOpacityControl;
    double uSizeMul = 1.0;
    TInputControl uSizeControl;
    int32_t uAA = kAAGlobal;
    int32_t uAASoftness = 0;
    uint32_t uStrokeColorSpec = kDefaultSpecColor;
    bool uPrioritizeAA = false;
    double uOfsXPer = 0, uOfsYPer = 0;      // percent of the full-pressure radius
    bool uOfsPressure = false;
    int32_t uWcAround = 70;
    int32_t uWcBrush = 30;
    int32_t uWcMix = 70;
    int32_t uWcWater = 70;
    int32_t uWcExt = 0;
    TInputControl uWcMixControl, uWcWaterControl, uWcExtControl;
    double scatterState[2] = {0, 0};
    int32_t cloneOffsetX = 0, cloneOffsetY = 0;
    bool uScatterEnabled = false;
    double uScatterTimes = 10;
    double uScatterSizePer = 50;
    double uScatterRandomPer = 50;
    double uScatterSpread = 1.0;
    bool uScatterPoint = false;
    double uScatterPointDensityPer = 150;
    int32_t uColorJitterHue = 0, uColorJitterLight = 0, uColorJitterSat = 0, uColorJitterAlpha = 0;
    int32_t uTipIndex = kTipIndexRepeat;
    int32_t uTipOrder = kTipOrderAscend;
    TInputControl tipIndexControl;          // no table is ever built for it
    koru::CImage8* textureSource = nullptr;   // not owned
    // The prepared copy; null while the block has no prepared texture (no images attached, or a scaled
    // size below 1 x 1). textureTarget is the image it is prepared into.
    koru::CImage8* texturePrepared = nullptr;
    koru::CImage8* textureTarget = nullptr;
    QString uTextureFile;
    int32_t uTextureOp = kTextureSub;
    double uTextureEffect = 0.5;            // 0..1
    TInputControl uTextureEffectControl;
    bool uTextureInvert = false;
    double uTextureSizeMul = 1.0;
    int32_t uTextureBrightness = 0, uTextureContrast = 0;
    bool uTextureRandomOfs = false;
    double walkState[2] = {0, 0};

    // Every member to its default but uEnabled.
    void SetDefaults();
    void SetInterval(double x);
    void SetTextureImages(koru::CImage8* source, koru::CImage8* prepared);
    void ResetTexture(bool clearFile);
    // Resamples the source into the target at uTextureSizeMul, applies brightness, contrast and invert.
    void PrepareTexture();
    void RebuildTexture() { PrepareTexture(); }
    const QString& GetTextureFileName() const { return uTextureFile; }

    int TipCount() const { return int(tips.size()); }
    int GetTipCount() const { return TipCount(); }
    // The filled slots of the attached tip images (0 without a set).
    int CountTipImages() const;
    // At or past the end the list first grows with default tips up to i.
    TBrushTip& TipAt(int i) { return TipForRead(i); }
    const TBrushTip& TipAt(int i) const { return tips[size_t(i)]; }
    // Appends default tips until tip i exists (i clamped at 0).
    TBrushTip& TipForRead(int i);
    void AddTip();
    // A copy of tip i inserted at i, the original moving to i + 1; nothing out of range.
    void DuplicateTip(int i);
    // Nothing out of range or for the last tip.
    void RemoveTip(int i);
    void ReparsePaths();

    bool AntialiasFor(bool global) const { return uAA == kAAOff ? false : uAA == kAAOn ? true : global; }
    bool IsScatterEnabled() const { return uDraw == kDrawNormal && uScatterEnabled; }
    bool IsSingleBitmapTip() const { return tips.size() == 1 && tips[0].uType == kTipBmp; }
    bool FollowsDirection() const;
    bool DrawsRoller() const { return uDraw == kDrawRoller; }
    // EvaluateControl of the texture control at the current input, times uTextureEffect times 255.
    int TextureStrength() const;
    void SetCurrentInput(double pressure, double speed)
    {
        curPressure = pressure;
        curSpeed = speed;
    }

    // The controls that get curve tables, in building order.
    TInputControl* TableControls(int i);
    static constexpr int kTableControlCount = 6;

private:
    // The members' own initialisers only, for SetDefaults.
    explicit TUnifiedBrushParams(std::nullptr_t) {}
};

// Colour jitter of a block or a tip on a colour of four 16-bit channels, a and b random numbers in 0..1:
// the hue turned by (a - 0.5) x hue% of a full turn (when hue% > 0), then the lightness moved by
// (b - 0.5) x light% x 2 and clamped to 0..1 (when light% > 0). Alpha is kept.
uint64_t ApplyHueLightJitter(int huePercent, int lightPercent, uint64_t colour, double a, double b);
// The integer opacity scaled by 1 - alpha% / 100 x x; unchanged when alpha% is 0.
int ApplyAlphaJitter(int alphaPercent, int opacity, double x);
