#pragma once
// Small helpers the pointer tool's handler files share.

#include <algorithm>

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

// The busy cursor for the scope.
struct TBusy {
    TBusy() { BeginBusyCursor(true); }
    ~TBusy() { EndBusyCursor(); }
    TBusy(const TBusy&) = delete;
    TBusy& operator=(const TBusy&) = delete;
};

}  // namespace pointer_tool
