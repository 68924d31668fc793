#include "core/util/memory.h"

#include <atomic>
#include <cstdlib>

namespace koru {
namespace {
std::atomic<bool> g_outOfMemory{false};
}

void* AllocPixels(size_t bytes)
{
    void* p = bytes ? std::malloc(bytes) : nullptr;
    if (!p)
        g_outOfMemory.store(true, std::memory_order_relaxed);
    return p;
}

void FreePixels(void* p)
{
    std::free(p);
}

bool IsOutOfMemory()
{
    return g_outOfMemory.load(std::memory_order_relaxed);
}

void SetOutOfMemory(bool on)
{
    g_outOfMemory.store(on, std::memory_order_relaxed);
}

}  // namespace koru
