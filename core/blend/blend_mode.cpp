/*
 * Maps blend modes between integer values, keywords and operation codes, and holds the add-mode
 * switch. Both tables are indexed by mode value, so their order must follow the enum. A layer's
 * code starts as its mode's code and then shifts to the second add form on request.
 */
#include "core/blend/blend_mode.h"

namespace blend_detail {
std::atomic<uint8_t> g_addModeSwitch{0};
}

namespace {

// Indexed by mode value.
const char* const kModeNames[kBlendModeCount] = {
    "through", "normal", "mul", "add", "sub", "inverse", "div", "overlay",
    "screen", "light", "dark", "diff", "exclusion", "dodge", "burn", "ldodge",
    "lburn", "softlight", "hardlight", "hue", "saturation", "color", "luminosity"};

// Op code without alpha lock, indexed by mode value; the locked code is kOpModeRun lower.
const int kModeOps[kBlendModeCount] = {
    kOpNormal, kOpNormal, kOpMul, kOpAdd, kOpSub, kOpInverse, kOpDiv, kOpOverlay,
    kOpScreen, kOpLight, kOpDark, kOpDiff, kOpExclusion, kOpDodge, kOpBurn, kOpLinearDodge,
    kOpLinearBurn, kOpSoftLight, kOpHardLight, kOpHue, kOpSaturation, kOpColor, kOpLuminosity};

}  // namespace

std::string BlendModeToName(EBlendMode mode) {
  if (mode < 0 || mode >= kBlendModeCount) return kModeNames[kBlendNormal];
  return kModeNames[mode];
}

EBlendMode BlendModeFromName(std::string name) {
  for (int mode = 0; mode < kBlendModeCount; ++mode) {
    if (name == kModeNames[mode]) return mode;
  }
  return kBlendNormal;
}

int BlendModeToOpCode(EBlendMode mode, uint8_t alphaLock) {
  const int op = (mode >= 1 && mode < kBlendModeCount) ? kModeOps[mode] : kOpNormal;
  // Mul, for example, is 31 plain and 31 - 23 = 8 locked.
  return alphaLock ? op - kOpModeRun : op;
}

int LayerBlendOpCode(EBlendMode mode, uint8_t alphaLock, bool lumi) {
  const int op = BlendModeToOpCode(mode, alphaLock);
  // Relies on the second add form directly following add in both runs: 28 becomes 29, 5 becomes 6.
  if (lumi && (op == kOpAdd || op == kOpAddLocked)) return op + 1;
  return op;
}

bool OpSkipsEmptySource(int op) {
  switch (op) {
    case kOpCopy:
    case kOpAnd:
    case kOpMulLocked:
    case kOpEraseOutside:
    case kOpEraseProportionalOutside:
    case kOpSubtractOutside:
    case kOpPaintOutsideLocked:
    case kOpAlphaLimit:
      return false;
    // Unlisted codes land here, so a new operation that changes the destination from a zero source
    // needs its own case above.
    default:
      return true;
  }
}

// Relaxed order publishes no other data; a blend already running may pick up the change between
// pixels.
void SetAddMode(uint8_t on) { blend_detail::g_addModeSwitch.store(on, std::memory_order_relaxed); }
