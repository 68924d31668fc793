// The unified presets of the brush editor and the benchmark dialog's brush.

#include "brush/base/brush_info.h"

// Each preset below starts here, directly or through MakeUnifiedSMarker, and then lays its own
// settings over the defaults.
void CBrushInfo::BeginUnifiedPreset()
{
    SetDefaults();
    kind = kBrushUnified;
    options.count = 0;
    ResetUnified();
    blocks[0].uOpacityControl.enabled[kInputPressure] = true;
}

void CBrushInfo::MakeUnifiedColourMix()
{
    BeginUnifiedPreset();
    TUnifiedBrushParams& b = blocks[0];
    uDest = kDestLayer;
    b.uStrokeMix = kMixWatercolour;
    b.SetInterval(0.075);
    b.uWcMix = 100;
    b.uWcWater = 100;
    b.uOpacity = 0.2;
    minR = 0.7;
}

void CBrushInfo::MakeUnifiedSMarker()
{
    BeginUnifiedPreset();
    TUnifiedBrushParams& b = blocks[0];
    uDest = kDestLayer;
    b.uDraw = kDrawNormal;
    // TipForRead creates tip 0 if the list is empty, so the write has a target.
    b.TipForRead(0).uType = kTipCircle;
    b.SetInterval(0.03);
    b.uPrioritizeAA = true;
    minR = 0.55;
    // The middle point lies below the straight line from (0, 0) to (1, 1), which holds the opacity
    // down at light pressure.
    b.uOpacityControl.curves[kInputPressure].SetPoints({{0.0, 0.0}, {0.5, 0.2}, {1.0, 1.0}});
}

void CBrushInfo::MakeUnifiedSMarkerMixed()
{
    // The marker preset starts with a reset, so the mix mode is set after it.
    MakeUnifiedSMarker();
    blocks[0].uStrokeMix = kMixWatercolour;
}

void CBrushInfo::MakeUnifiedSmudge()
{
    BeginUnifiedPreset();
    TUnifiedBrushParams& b = blocks[0];
    uDest = kDestLayer;
    b.uStrokeMix = kMixSmudge;
    b.SetInterval(0.025);
    TBrushTip& tip = b.TipForRead(0);
    tip.uSoftEdge = true;
    tip.uSoftEdgeHardness = 2.0;
    curR = R = 100.0;
    minR = 0.7;
}

void CBrushInfo::MakeBenchmarkBrush()
{
    BeginUnifiedPreset();
    uDest = kDestMono;
    blocks[0].uPrioritizeAA = true;
    blocks[0].SetInterval(0.025);
    control = 0.8;
}

QString UnifiedPresetName(int index)
{
    // The names follow the order of the preset methods above; the benchmark brush has none.
    // Raising kUnifiedPresetCount without adding a name leaves a null entry.
    static const char* const kNames[kUnifiedPresetCount] = {"色混ぜ", "Sマーカー", "Sマーカー (混色)",
                                                              "スマッジ/指先"};
    return (index >= 0 && index < kUnifiedPresetCount) ? QString::fromUtf8(kNames[index]) : QString();
}
