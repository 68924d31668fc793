#include "core/util/memory.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>

#ifdef __linux__
#include <sys/mman.h>
#endif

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

void AdviseHugePages(void* p, size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr uintptr_t kHuge = uintptr_t(2) << 20;
    const uintptr_t start = (reinterpret_cast<uintptr_t>(p) + kHuge - 1) & ~(kHuge - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(kHuge - 1);
    if (p && end > start)
        madvise(reinterpret_cast<void*>(start), size_t(end - start), MADV_HUGEPAGE);
#else
    (void)p;
    (void)bytes;
#endif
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
