#pragma once
// The table that maps each mode code to its four kernels. Indexed by ModeOpIndex(op), so an
// alpha-locked code and its plain twin share a row. The table is constexpr: span templates that take
// the row index as a template argument call the kernels directly (inlined), and dispatchers can look
// a row up at run time.

#include <cstdint>

#include "core/blend/blend_kernels.h"
#include "core/blend/blend_mode.h"
#include "core/blend/nonseparable.h"

typedef void (*TBlendKernel32)(uint32_t* dst, const uint32_t* src, uint8_t opacity);
typedef void (*TBlendKernel64)(uint64_t* dst, const uint64_t* src, uint16_t opacity);

struct TModeKernels {
  TBlendKernel32 opaque32;       // opaque destination (and every pixel of an alpha-locked code)
  TBlendKernel32 translucent32;  // 0 < destination alpha < 255
  TBlendKernel64 opaque64;
  TBlendKernel64 translucent64;
};

inline constexpr TModeKernels kModeKernels[kOpModeRun] = {
    {BlendPixelAlphaLocked32, BlendPixelOver32, BlendPixelAlphaLocked64, BlendPixelOver64},
    {BlendAddOpaque32, BlendAddTranslucent32, BlendAddOpaque64, BlendAddTranslucent64},
    {BlendAddLumiOpaque32, BlendAddLumiTranslucent32, BlendAddLumiOpaque64, BlendAddLumiTranslucent64},
    {BlendSubOpaque32, BlendSubTranslucent32, BlendSubOpaque64, BlendSubTranslucent64},
    {BlendMulOpaque32, BlendMulTranslucent32, BlendMulOpaque64, BlendMulTranslucent64},
    {BlendDivOpaque32, BlendDivTranslucent32, BlendDivOpaque64, BlendDivTranslucent64},
    {BlendOverlayOpaque32, BlendOverlayTranslucent32, BlendOverlayOpaque64, BlendOverlayTranslucent64},
    {BlendScreenOpaque32, BlendScreenTranslucent32, BlendScreenOpaque64, BlendScreenTranslucent64},
    {BlendLightOpaque32, BlendLightTranslucent32, BlendLightOpaque64, BlendLightTranslucent64},
    {BlendDarkOpaque32, BlendDarkTranslucent32, BlendDarkOpaque64, BlendDarkTranslucent64},
    {BlendDiffOpaque32, BlendDiffTranslucent32, BlendDiffOpaque64, BlendDiffTranslucent64},
    {BlendExclusionOpaque32, BlendExclusionTranslucent32, BlendExclusionOpaque64,
     BlendExclusionTranslucent64},
    {BlendDodgeOpaque32, BlendDodgeTranslucent32, BlendDodgeOpaque64, BlendDodgeTranslucent64},
    {BlendBurnOpaque32, BlendBurnTranslucent32, BlendBurnOpaque64, BlendBurnTranslucent64},
    {BlendLinearDodgeOpaque32, BlendLinearDodgeTranslucent32, BlendLinearDodgeOpaque64,
     BlendLinearDodgeTranslucent64},
    {BlendLinearBurnOpaque32, BlendLinearBurnTranslucent32, BlendLinearBurnOpaque64,
     BlendLinearBurnTranslucent64},
    {BlendSoftLightOpaque32, BlendSoftLightTranslucent32, BlendSoftLightOpaque64,
     BlendSoftLightTranslucent64},
    {BlendHardLightOpaque32, BlendHardLightTranslucent32, BlendHardLightOpaque64,
     BlendHardLightTranslucent64},
    {BlendHueOpaque32, BlendHueTranslucent32, BlendHueOpaque64, BlendHueTranslucent64},
    {BlendSaturationOpaque32, BlendSaturationTranslucent32, BlendSaturationOpaque64,
     BlendSaturationTranslucent64},
    {BlendColorOpaque32, BlendColorTranslucent32, BlendColorOpaque64, BlendColorTranslucent64},
    {BlendLuminosityOpaque32, BlendLuminosityTranslucent32, BlendLuminosityOpaque64,
     BlendLuminosityTranslucent64},
    // Inverse has no 16-bit-channel kernel.
    {BlendInverseOpaque32, BlendInverseTranslucent32, BlendNone64, BlendNone64},
};

// The kernels of a mode code (4..49); null for any other code.
constexpr const TModeKernels* GetModeKernels(int op) {
  return ModeOpIndex(op) < 0 ? nullptr : &kModeKernels[ModeOpIndex(op)];
}

// The opaque and translucent kernels of mode row index for the pixel format C (TChannels8: 32-bit
// pixels, TChannels16: 64-bit pixels), for templates written once over both formats.
template <class C>
constexpr auto OpaqueKernel(int index) {
  if constexpr (C::kBits == 8) {
    return kModeKernels[index].opaque32;
  } else {
    return kModeKernels[index].opaque64;
  }
}
template <class C>
constexpr auto TranslucentKernel(int index) {
  if constexpr (C::kBits == 8) {
    return kModeKernels[index].translucent32;
  } else {
    return kModeKernels[index].translucent64;
  }
}
