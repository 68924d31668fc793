/*
 * Maintains the settings of one stroke layer and turns them into values for drawing. Texture
 * images are attached as pointers it does not own, and PrepareTexture renders the source into the
 * target. Plain writes to the texture fields do not trigger that, so it must be called again after
 * them. The pressure and speed stored by SetCurrentInput feed the texture strength, while the
 * jitter functions at the end keep no state and take their random numbers from the caller.
 */
#include "brush/base/unified_params.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "brush/base/tip_image.h"
#include "core/blend/colour_space.h"
#include "core/image/brightness_contrast.h"
#include "core/image/image.h"

using koru::CImage8;

TUnifiedBrushParams::TUnifiedBrushParams() { SetDefaults(); }

void TUnifiedBrushParams::SetDefaults()
{
    // The assignment overwrites uEnabled, so it is saved around it. The nullptr constructor runs
    // the member initialisers only; the default constructor calls this method and would recurse
    // without end. The assignment also detaches the tip images and both texture images.
    const bool enabled = uEnabled;
    *this = TUnifiedBrushParams(nullptr);
    uEnabled = enabled;
    tips.assign(1, TBrushTip());
    uOpacityControl.ResetPressure();
    uSizeControl.ResetPressure();
    uWcMixControl.ResetDescending();
    uWcWaterControl.ResetDescending();
    uWcExtControl.ResetDescending();
    uTextureEffectControl.ResetDescending();
    tipIndexControl.ResetPressure();
    PrepareTexture();
}

void TUnifiedBrushParams::SetInterval(double x)
{
    // NaN becomes the lower bound.
    uInterval = x > 0.01 ? (x < 10.0 ? x : 10.0) : 0.01;
}

void TUnifiedBrushParams::SetTextureImages(CImage8* source, CImage8* prepared)
{
    textureSource = source;
    textureTarget = prepared;
    PrepareTexture();
}

void TUnifiedBrushParams::ResetTexture(bool clearFile)
{
    // Detaching the images makes PrepareTexture leave texturePrepared null. Without clearFile the
    // prepared pixels stay as they are, and the reset settings take effect at the next
    // PrepareTexture.
    if (clearFile) {
        uTextureFile.clear();
        textureSource = nullptr;
        textureTarget = nullptr;
        PrepareTexture();
    }
    uTextureOp = kTextureSub;
    uTextureEffect = 0.5;
    uTextureEffectControl.ResetDescending();
    uTextureSizeMul = 1.0;
    uTextureInvert = false;
    uTextureBrightness = 0;
    uTextureContrast = 0;
    uTextureRandomOfs = false;
}

void TUnifiedBrushParams::PrepareTexture()
{
    // Cleared first, so that each early return below means no texture instead of an outdated one.
    texturePrepared = nullptr;
    CImage8* source = textureSource;
    CImage8* target = textureTarget;
    // Source and target must be different images, because resizing the target would destroy the
    // source before it is read.
    if (!source || !target || source == target || source->Width() < 1 || source->Height() < 1)
        return;
    const double mul = uTextureSizeMul;
    const double w = std::trunc(source->Width() * mul);
    const double h = std::trunc(source->Height() * mul);
    // A scaled size below 1 x 1 (a zero, negative or non-finite factor included) gives no texture.
    constexpr double kMaxSide = double(std::numeric_limits<int32_t>::max());
    // The test is negated so that NaN, which fails each comparison, returns as well. The upper
    // bound keeps the int casts below in range.
    if (!(w >= 1.0 && h >= 1.0 && w <= kMaxSide && h <= kMaxSide))
        return;
    if (!target->Resize(int(w), int(h)) || target->Width() != int(w) || target->Height() != int(h))
        return;
    if (mul == 1.0) {
        target->Copy(*source);
    } else {
        const int kind = mul < 1.0 ? 3 : 1;  // area average when shrinking, bilinear when enlarging
        target->StretchFrom(*source, 0, 0, target->Width(), target->Height(), kind, nullptr);
    }
    if (uTextureBrightness != 0 || uTextureContrast != 0) {
        // The stored brightness enters negated (the most negative value as the most positive).
        const int32_t b = uTextureBrightness == std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::max()
                                                                                      : -uTextureBrightness;
        BrightnessContrastTable8(*target, b, uTextureContrast);
    }
    // Inverting comes last, so brightness and contrast work on the uninverted values.
    if (uTextureInvert)
        target->BitOpAll(3, 0);
    texturePrepared = target;
}

// Growing the list can reallocate it, so a reference from an earlier call must not be used after a
// call with a higher index.
TBrushTip& TUnifiedBrushParams::TipForRead(int i)
{
    if (i < 0)
        i = 0;
    while (int(tips.size()) <= i)
        tips.emplace_back();
    return tips[size_t(i)];
}

int TUnifiedBrushParams::CountTipImages() const { return LoadedCount(tipImages); }

void TUnifiedBrushParams::AddTip() { tips.emplace_back(); }

void TUnifiedBrushParams::DuplicateTip(int i)
{
    if (i < 0 || i >= int(tips.size()))
        return;
    const TBrushTip copy = tips[size_t(i)];
    tips.insert(tips.begin() + i, copy);
}

void TUnifiedBrushParams::RemoveTip(int i)
{
    if (i < 0 || i >= int(tips.size()) || tips.size() <= 1)
        return;
    tips.erase(tips.begin() + i);
}

void TUnifiedBrushParams::ReparsePaths()
{
    for (TBrushTip& tip : tips) {
        if (tip.uType == kTipPath && !tip.path.parsed) {
            // SetPath clears svg before it stores its argument, so passing tip.path.svg directly
            // would give it an already emptied string.
            const std::string data = tip.path.svg;
            tip.path.SetPath(data);
        }
    }
}

bool TUnifiedBrushParams::FollowsDirection() const
{
    if (uDraw == kDrawRoller)
        return true;
    if (uDraw != kDrawNormal)
        return false;
    // One tip that turns along the stroke is enough; the flag is ignored on circles.
    for (const TBrushTip& tip : tips)
        if (tip.uType != kTipCircle && tip.uRotAlong)
            return true;
    return false;
}

int TUnifiedBrushParams::TextureStrength() const
{
    // The product is truncated: a control value of 1 and an effect of 0.5 give 127.5, returned as
    // 127. A non-finite product becomes 0, since its conversion to int is undefined.
    const double v = EvaluateControl(uTextureEffectControl, curPressure, curSpeed) * uTextureEffect * 255.0;
    return std::isfinite(v) ? int(v) : 0;
}

TInputControl* TUnifiedBrushParams::TableControls(int i)
{
    // A new entry here needs kTableControlCount raised with it.
    switch (i) {
    case 0: return &uSizeControl;
    case 1: return &uOpacityControl;
    case 2: return &uTextureEffectControl;
    case 3: return &uWcMixControl;
    case 4: return &uWcWaterControl;
    case 5: return &uWcExtControl;
    default: return nullptr;
    }
}

uint64_t ApplyHueLightJitter(int huePercent, int lightPercent, uint64_t colour, double a, double b)
{
    float hue = 0, lightness = 0, saturation = 0;
    if (huePercent > 0) {
        RgbToHls64(colour, &hue, &lightness, &saturation);
        // With huePercent 50 and a = 1 the shift is 90 degrees, so 300 becomes 390 and wraps to
        // 30. Up to 100 percent the shift is at most 180, so one wrap is enough.
        hue += float(a - 0.5) * float(huePercent) / 100.0f * 360.0f;
        if (hue >= 360.0f)
            hue -= 360.0f;
        else if (hue < 0.0f)
            hue += 360.0f;
        HlsToRgb64(hue, lightness, saturation, &colour);
    }
    if (lightPercent > 0) {
        // Converted afresh, because the hue step may have been skipped or may have changed the
        // colour.
        RgbToHls64(colour, &hue, &lightness, &saturation);
        lightness += float(b - 0.5) * float(lightPercent) / 100.0f * 2.0f;
        // The order of the comparisons sends NaN to 0.
        lightness = lightness > 0.0f ? (lightness < 1.0f ? lightness : 1.0f) : 0.0f;
        HlsToRgb64(hue, lightness, saturation, &colour);
    }
    return colour;
}

int ApplyAlphaJitter(int alphaPercent, int opacity, double x)
{
    if (alphaPercent == 0)
        return opacity;
    // With alphaPercent 50, x = 0.5 and opacity 200 the factor is 0.75 and the result 150;
    // fractions are dropped.
    return int((1.0 - alphaPercent / 100.0 * x) * opacity);
}
