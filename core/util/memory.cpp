#include "core/util/memory.h"
#include "core/util/sanitizers.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#define INKTHISTLE_PIXEL_REGIONS 1
#endif

#if INKTHISTLE_UNDER_ASAN
#include <sanitizer/asan_interface.h>
#define INKTHISTLE_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define INKTHISTLE_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define INKTHISTLE_POISON(p, n) ((void)(p), (void)(n))
#define INKTHISTLE_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace koru {
namespace {
std::atomic<bool> g_outOfMemory{false};

#ifdef INKTHISTLE_PIXEL_REGIONS
// Pixel memory in 2 MiB huge pages. Tile buffers (the power-of-two sizes of the tiles of 8 to 64 bits) are
// cut from slabs, 2 MiB-aligned regions of 2 MiB each; buffers of 2 MiB and more get an aligned region of
// their own. The regions are mapped with mmap and hinted with MADV_HUGEPAGE, so that first touching them
// takes one fault per 2 MiB; a region of its own is unmapped when freed, and a slab when its last block is
// freed (but one empty slab per size, kept for the next tile). Everything else is malloc's.
constexpr size_t kPixelHugePage = size_t(2) << 20;
constexpr size_t kPixelSlabSizes[] = {size_t(16) << 10, size_t(32) << 10, size_t(64) << 10, size_t(128) << 10};
constexpr int kPixelSlabClasses = int(sizeof kPixelSlabSizes / sizeof kPixelSlabSizes[0]);

struct TPixelSlab {
    uint8_t* base = nullptr;
    int sizeClass = 0;
    uint32_t used = 0;
    uint32_t bump = 0;            // blocks never handed out start here
    std::vector<uint16_t> freed;  // blocks handed back
    bool listed = false;          // in its class's list of slabs with room
};

struct TPixelSlabClass {
    std::mutex mutex;
    std::vector<TPixelSlab*> withRoom;
    TPixelSlab* spare = nullptr;  // one empty slab kept
};

// Region base -> its slab, or null for a region of its own of the given bytes.
struct TPixelRegion {
    TPixelSlab* slab = nullptr;
    size_t bytes = 0;
};

struct TPixelRegions {
    std::mutex mutex;
    std::unordered_map<uintptr_t, TPixelRegion> byBase;
    size_t mappedBytes = 0;
    TPixelSlabClass classes[kPixelSlabClasses];
};

// Never destroyed: pixel buffers may be freed by static destructors.
TPixelRegions& PixelRegions()
{
    static TPixelRegions* regions = new TPixelRegions;
    return *regions;
}

size_t PixelPageRound(size_t bytes)
{
    static const size_t page = size_t(sysconf(_SC_PAGESIZE) > 0 ? sysconf(_SC_PAGESIZE) : 4096);
    return (bytes + page - 1) & ~(page - 1);
}

// bytes (a multiple of the page size) of fresh memory at a 2 MiB boundary, hinted to huge pages; null when
// the system has none.
uint8_t* MapPixelRegion(size_t bytes)
{
    if (bytes > SIZE_MAX - kPixelHugePage)
        return nullptr;
    const size_t span = bytes + kPixelHugePage;
    void* p = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(p);
    const uintptr_t aligned = (start + kPixelHugePage - 1) & ~(kPixelHugePage - 1);
    if (aligned > start)
        munmap(p, aligned - start);
    const uintptr_t end = start + span, used = aligned + bytes;
    if (end > used)
        munmap(reinterpret_cast<void*>(used), end - used);
#ifdef MADV_HUGEPAGE
    madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<uint8_t*>(aligned);
}

int PixelSlabClass(size_t bytes)
{
    for (int c = 0; c < kPixelSlabClasses; ++c)
        if (bytes == kPixelSlabSizes[c])
            return c;
    return -1;
}

void* AllocFromSlab(int c)
{
    TPixelRegions& regions = PixelRegions();
    TPixelSlabClass& cls = regions.classes[c];
    const size_t blockBytes = kPixelSlabSizes[c];
    const uint32_t blocks = uint32_t(kPixelHugePage / blockBytes);
    std::lock_guard<std::mutex> lock(cls.mutex);
    TPixelSlab* slab = cls.withRoom.empty() ? nullptr : cls.withRoom.back();
    if (!slab && cls.spare) {
        slab = cls.spare;
        cls.spare = nullptr;
    }
    if (!slab) {
        uint8_t* base = MapPixelRegion(kPixelHugePage);
        if (!base)
            return nullptr;
        slab = new (std::nothrow) TPixelSlab;
        if (!slab) {
            munmap(base, kPixelHugePage);
            return nullptr;
        }
        slab->base = base;
        slab->sizeClass = c;
        slab->freed.reserve(blocks);
        INKTHISTLE_POISON(base, kPixelHugePage);
        std::lock_guard<std::mutex> registry(regions.mutex);
        regions.byBase[reinterpret_cast<uintptr_t>(base)] = TPixelRegion{slab, kPixelHugePage};
        regions.mappedBytes += kPixelHugePage;
    }
    if (!slab->listed) {
        cls.withRoom.push_back(slab);
        slab->listed = true;
    }
    uint32_t index;
    if (!slab->freed.empty()) {
        index = slab->freed.back();
        slab->freed.pop_back();
    } else {
        index = slab->bump++;
    }
    if (++slab->used == blocks) {
        cls.withRoom.pop_back();  // the slab taken is the list's last
        slab->listed = false;
    }
    uint8_t* p = slab->base + size_t(index) * blockBytes;
    INKTHISTLE_UNPOISON(p, blockBytes);
    return p;
}

void FreeToSlab(TPixelSlab* slab, uint8_t* p)
{
    TPixelRegions& regions = PixelRegions();
    TPixelSlabClass& cls = regions.classes[slab->sizeClass];
    const size_t blockBytes = kPixelSlabSizes[slab->sizeClass];
    std::lock_guard<std::mutex> lock(cls.mutex);
    INKTHISTLE_POISON(p, blockBytes);
    slab->freed.push_back(uint16_t(size_t(p - slab->base) / blockBytes));
    --slab->used;
    if (slab->used > 0) {
        if (!slab->listed) {
            cls.withRoom.push_back(slab);
            slab->listed = true;
        }
        return;
    }
    if (slab->listed) {
        for (size_t i = 0; i < cls.withRoom.size(); ++i)
            if (cls.withRoom[i] == slab) {
                cls.withRoom[i] = cls.withRoom.back();
                cls.withRoom.pop_back();
                break;
            }
        slab->listed = false;
    }
    // Empty: blocks start afresh, and the slab is kept as the spare or goes back to the system.
    slab->freed.clear();
    slab->bump = 0;
    if (!cls.spare) {
        cls.spare = slab;
        return;
    }
    {
        std::lock_guard<std::mutex> registry(regions.mutex);
        regions.byBase.erase(reinterpret_cast<uintptr_t>(slab->base));
        regions.mappedBytes -= kPixelHugePage;
    }
    INKTHISTLE_UNPOISON(slab->base, kPixelHugePage);
    munmap(slab->base, kPixelHugePage);
    delete slab;
}

void* AllocPixelRegion(size_t bytes)
{
    const size_t mapped = PixelPageRound(bytes);
    uint8_t* p = MapPixelRegion(mapped);
    if (!p)
        return nullptr;
    TPixelRegions& regions = PixelRegions();
    std::lock_guard<std::mutex> registry(regions.mutex);
    regions.byBase[reinterpret_cast<uintptr_t>(p)] = TPixelRegion{nullptr, mapped};
    regions.mappedBytes += mapped;
    return p;
}

// True when p came from a slab or a region of its own (and is freed).
bool FreePixelRegion(void* p)
{
    TPixelRegions& regions = PixelRegions();
    const uintptr_t at = reinterpret_cast<uintptr_t>(p);
    TPixelRegion region;
    {
        std::lock_guard<std::mutex> registry(regions.mutex);
        auto it = regions.byBase.find(at & ~uintptr_t(kPixelHugePage - 1));
        if (it == regions.byBase.end())
            return false;
        region = it->second;
        if (!region.slab) {
            if (it->first != at)
                return false;
            regions.byBase.erase(it);
            regions.mappedBytes -= region.bytes;
        }
    }
    // A slab lives while one of its blocks is in use, so it is still there without the registry's lock.
    if (region.slab)
        FreeToSlab(region.slab, static_cast<uint8_t*>(p));
    else
        munmap(p, region.bytes);
    return true;
}
#endif

}  // namespace

void* AllocPixels(size_t bytes)
{
    void* p = nullptr;
#ifdef INKTHISTLE_PIXEL_REGIONS
    const int c = PixelSlabClass(bytes);
    if (c >= 0)
        p = AllocFromSlab(c);
    else if (bytes >= kPixelHugePage)
        p = AllocPixelRegion(bytes);
#endif
    if (!p && bytes)
        p = std::malloc(bytes);
    if (!p)
        g_outOfMemory.store(true, std::memory_order_relaxed);
    return p;
}

void FreePixels(void* p)
{
    if (!p)
        return;
#ifdef INKTHISTLE_PIXEL_REGIONS
    if (FreePixelRegion(p))
        return;
#endif
    std::free(p);
}

size_t GetPixelRegionBytes()
{
#ifdef INKTHISTLE_PIXEL_REGIONS
    TPixelRegions& regions = PixelRegions();
    std::lock_guard<std::mutex> registry(regions.mutex);
    return regions.mappedBytes;
#else
    return 0;
#endif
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

#undef INKTHISTLE_POISON
#undef INKTHISTLE_UNPOISON
#undef INKTHISTLE_PIXEL_REGIONS
