#pragma once
// Blend modes (what layers and brushes choose and files store by keyword) and the operation codes
// that blend contexts, span getters and blits dispatch on.

#include <atomic>
#include <cstdint>
#include <string>

// A blend mode, stored in files by its keyword.
typedef int EBlendMode;

enum : int {
  kBlendThrough = 0,
  kBlendNormal = 1,
  kBlendMul = 2,
  kBlendAdd = 3,
  kBlendSub = 4,
  kBlendInverse = 5,
  kBlendDiv = 6,
  kBlendOverlay = 7,
  kBlendScreen = 8,
  kBlendLight = 9,
  kBlendDark = 10,
  kBlendDiff = 11,
  kBlendExclusion = 12,
  kBlendDodge = 13,
  kBlendBurn = 14,
  kBlendLinearDodge = 15,
  kBlendLinearBurn = 16,
  kBlendSoftLight = 17,
  kBlendHardLight = 18,
  kBlendHue = 19,
  kBlendSaturation = 20,
  kBlendColor = 21,
  kBlendLuminosity = 22,
  kBlendModeCount = 23
};

// Operation codes. The 23 mode codes exist twice: alpha-locked (4..26) and composing alpha (27..49),
// in the same order, kOpModeRun apart.
enum : int {
  kOpCopy = 0,
  kOpAnd = 1,
  kOpOr = 2,
  kOpInvert = 3,

  kOpNormalLocked = 4,
  kOpAddLocked = 5,
  kOpAddLumiLocked = 6,
  kOpSubLocked = 7,
  kOpMulLocked = 8,
  kOpDivLocked = 9,
  kOpOverlayLocked = 10,
  kOpScreenLocked = 11,
  kOpLightLocked = 12,
  kOpDarkLocked = 13,
  kOpDiffLocked = 14,
  kOpExclusionLocked = 15,
  kOpDodgeLocked = 16,
  kOpBurnLocked = 17,
  kOpLinearDodgeLocked = 18,
  kOpLinearBurnLocked = 19,
  kOpSoftLightLocked = 20,
  kOpHardLightLocked = 21,
  kOpHueLocked = 22,
  kOpSaturationLocked = 23,
  kOpColorLocked = 24,
  kOpLuminosityLocked = 25,
  kOpInverseLocked = 26,

  kOpNormal = 27,
  kOpAdd = 28,
  kOpAddLumi = 29,
  kOpSub = 30,
  kOpMul = 31,
  kOpDiv = 32,
  kOpOverlay = 33,
  kOpScreen = 34,
  kOpLight = 35,
  kOpDark = 36,
  kOpDiff = 37,
  kOpExclusion = 38,
  kOpDodge = 39,
  kOpBurn = 40,
  kOpLinearDodge = 41,
  kOpLinearBurn = 42,
  kOpSoftLight = 43,
  kOpHardLight = 44,
  kOpHue = 45,
  kOpSaturation = 46,
  kOpColor = 47,
  kOpLuminosity = 48,
  kOpInverse = 49,

  kOpErase = 50,
  kOpEraseOutside = 51,
  kOpEraseProportional = 52,
  kOpEraseProportionalOutside = 53,
  kOpPaintUnlessEqual = 54,
  kOpPaintUnlessEqualKeepAlpha = 55,
  kOpMax = 56,
  kOpSubtractOutside = 57,
  kOpEraseValuesProportional = 58,
  kOpPaintOutsideLocked = 59,
  kOpTowardGrey = 60,
  kOpColourKey = 61,
  kOpPaintBySourceAlpha = 62,
  kOpDifferenceMask = 63,
  kOpAlphaLimit = 64,
  kOpCopyAlpha = 65,
  kOpThresholdPaintLocked = 66,
  kOpThresholdPaint = 67,
  kOpThresholdFade = 68,

  kOpCount = 69,
  kOpModeRun = 23  // distance between an alpha-locked mode code and its plain twin
};

// True for the alpha-locked mode codes 4..26.
constexpr bool IsLockedModeOp(int op) { return op >= kOpNormalLocked && op <= kOpInverseLocked; }
// True for the mode codes 27..49 that compose alpha.
constexpr bool IsPlainModeOp(int op) { return op >= kOpNormal && op <= kOpInverse; }
// Position of a mode code inside its run (normal 0, add 1, second add 2, sub 3, ... inverse 22); -1 otherwise.
constexpr int ModeOpIndex(int op) {
  return IsLockedModeOp(op) ? op - kOpNormalLocked : IsPlainModeOp(op) ? op - kOpNormal : -1;
}

// The keyword of a mode; values outside 0..22 give "normal".
std::string BlendModeToName(EBlendMode mode);
// The mode whose keyword equals name exactly (case-sensitive); anything else gives kBlendNormal.
EBlendMode BlendModeFromName(std::string name);
// The op code of a mode; 0 and values outside 1..22 give normal (4 locked, 27 not). Non-zero alphaLock counts as set.
int BlendModeToOpCode(EBlendMode mode, uint8_t alphaLock);
// The op code a layer uses: as BlendModeToOpCode, but the add codes become the second add form
// (6 and 29) when the layer's "lumi" flag is set.
int LayerBlendOpCode(EBlendMode mode, uint8_t alphaLock, bool lumi);
// False for the codes under which an all-zero source still changes the destination (0, 1, 8, 51, 53,
// 57, 59, 64); blits skip empty source rows only when this is true.
bool OpSkipsEmptySource(int op);

// Process-wide add-mode switch, 0 at start; read by the add kernels on every pixel.
namespace blend_detail {
extern std::atomic<uint8_t> g_addModeSwitch;
}
void SetAddMode(uint8_t on);
inline bool IsAddModeOn() {
  return blend_detail::g_addModeSwitch.load(std::memory_order_relaxed) != 0;
}
