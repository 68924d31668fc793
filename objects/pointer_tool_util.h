#pragma once
// Small helpers the pointer tool's handler files share.

#include <algorithm>
#include <cmath>

#include "core/image/point.h"
#include "canvas/base/app_services.h"

namespace pointer_tool {

// Truncated towards zero and clamped to a safe int range; not-a-number gives 0.
inline int Trunc(double v)
{
    if (!(v == v))
        return 0;
    return int(std::max(-1073741824.0, std::min(1073741824.0, v)));
}

// The turn between two directions folded into [-pi, pi], so a step across the left of the centre is small.
inline double FoldTurn(double radians) { return std::remainder(radians, 6.283185307179586); }

// The busy cursor for the scope.
struct TBusy {
    TBusy() { BeginBusyCursor(true); }
    ~TBusy() { EndBusyCursor(); }
    TBusy(const TBusy&) = delete;
    TBusy& operator=(const TBusy&) = delete;
};

}  // namespace pointer_tool
