/*
 * Turns the set of keys held on a canvas into yes/no answers and into one mode number. A key
 * combination matches only when nothing else is held with it. Predicates that need one answer ask
 * the given history directly; those that need several first take a Snapshot, and ComputeKeyMode
 * runs the other predicates on its own copy.
 */
#include "canvas/base/key_history.h"
#include "canvas/base/tool_state.h"
#include "core/util/progress.h"

namespace {

bool Only(const CKeyStateHistory& keys, std::initializer_list<uint64_t> set)
{
    return keys.isOnlyKeysHeld(std::vector<uint64_t>(set));
}

}  // namespace

bool IsEscapeDown() { return IsKeyDown(kKeyEscape); }
bool IsNoKeyOrShift(const CKeyStateHistory& keys)
{
    // Without one copy, a Shift held at the first question and released before the second would
    // fail both, though either state passes.
    const CKeyStateHistory held = keys.Snapshot();
    return held.isNoKeyHeld() || held.isOnlyKeyHeld(kKeyShift);
}
bool IsOnlyShift(const CKeyStateHistory& keys) { return keys.isOnlyKeyHeld(kKeyShift); }
bool IsOnlyCtrl(const CKeyStateHistory& keys) { return keys.isOnlyKeyHeld(kKeyControl); }
bool IsOnlyAlt(const CKeyStateHistory& keys) { return keys.isOnlyKeyHeld(kKeyAlt); }
bool IsOnlySpace(const CKeyStateHistory& keys) { return keys.isOnlyKeyHeld(kKeySpace); }
bool IsOnlyKeyA(const CKeyStateHistory& keys) { return keys.isOnlyKeyHeld(kKeyA); }
bool IsOnlyKeyZ(const CKeyStateHistory& keys) { return keys.isOnlyKeyHeld(kKeyZ); }

bool IsRotateKeys(const CKeyStateHistory& keys)
{
    const CKeyStateHistory held = keys.Snapshot();
    return held.isOnlyKeyHeld(kKeyNonConvert) || Only(held, {kKeySpace, kKeyShift}) || Only(held, {kKeySpace, kKeyAlt});
}

bool IsSpaceCtrl(const CKeyStateHistory& keys) { return Only(keys, {kKeySpace, kKeyControl}); }
bool IsSpaceCtrlAlt(const CKeyStateHistory& keys) { return Only(keys, {kKeySpace, kKeyControl, kKeyAlt}); }
bool IsCtrlAlt(const CKeyStateHistory& keys) { return Only(keys, {kKeyControl, kKeyAlt}); }
bool IsAltShift(const CKeyStateHistory& keys) { return Only(keys, {kKeyAlt, kKeyShift}); }
bool IsSelectAddKeys(const CKeyStateHistory& keys) { return IsOnlyShift(keys); }
bool IsSelectSubtractKeys(const CKeyStateHistory& keys) { return IsOnlyCtrl(keys); }
bool IsSelectIntersectKeys(const CKeyStateHistory& keys) { return Only(keys, {kKeyShift, kKeyControl}); }

bool IsSelectReplaceKeys(const CKeyStateHistory& keys)
{
    const CKeyStateHistory held = keys.Snapshot();
    // True for whatever the three modifier sets leave over, so also for no key or for Space alone.
    return !IsSelectAddKeys(held) && !IsSelectSubtractKeys(held) && !IsSelectIntersectKeys(held);
}

bool IsPlainOrSelectModifier(const CKeyStateHistory& keys)
{
    const CKeyStateHistory held = keys.Snapshot();
    // Ctrl+Shift is the intersect set, so the negation lets it pass; Alt alone counts as replace
    // and fails.
    return held.isNoKeyHeld() || !IsSelectReplaceKeys(held);
}

int ComputeKeyMode(const CKeyStateHistory& live, const TToolState& tool, bool pointerInside)
{
    // Every question of one held set, while the user-interface thread may record the next event.
    const CKeyStateHistory keys = live.Snapshot();
    int m = kKeyModeNone;
    // The key sets tested from here on all differ, so at most one assignment runs and their order
    // does not decide the result: Space+Ctrl+Alt fails the tests for Space, Space+Ctrl and
    // Ctrl+Alt, and sets only the zoom-out mode.
    if (IsOnlySpace(keys))
        m = kKeyModePan;
    if (IsRotateKeys(keys))
        m = kKeyModeRotate;
    if (IsSpaceCtrl(keys))
        m = kKeyModeZoomIn;
    if (IsSpaceCtrlAlt(keys))
        m = kKeyModeZoomOut;
    // In this branch Alt+Shift has no mode of its own and leaves kKeyModeNone.
    if (tool.IsDrawSubKind3()) {
        if (IsOnlyAlt(keys))
            m = kKeyModePatternOrigin;
    } else {
        if (IsOnlyAlt(keys))
            m = kKeyModeSpoit;
        if (IsAltShift(keys))
            m = kKeyModeSpoit2;
    }
    if (pointerInside && IsOnlyShift(keys))
        m = kKeyModeShiftLine;
    if (IsCtrlAlt(keys))
        m = kKeyModeBrushSize;
    if (IsOnlyKeyA(keys))
        m = kKeyModePickLayer;
    if (IsOnlyCtrl(keys))
        m = kKeyModeCtrl;
    return m;
}
