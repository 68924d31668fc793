#include "core/util/memory.h"
#include "core/util/sanitizers.h"

#include <algorithm>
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
// takes one fault per 2 MiB. Freed regions of their own and empty slabs are kept for reuse while the kept
// bytes stay within the cache limit (the kernel would zero fresh huge pages again on every first touch);
// beyond it, or on a trim, they are unmapped. Everything else is malloc's.
constexpr size_t kPixelHugePage = size_t(2) << 20;
constexpr size_t kPixelSlabSizes[] = {size_t(16) << 10, size_t(32) << 10, size_t(64) << 10, size_t(128) << 10};
constexpr int kPixelSlabClasses = int(sizeof kPixelSlabSizes / sizeof kPixelSlabSizes[0]);

// A 32nd of the physical memory, 64 to 512 MiB.
size_t DefaultPixelCacheLimit()
{
    const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
    const uint64_t physical = pages > 0 && page > 0 ? uint64_t(pages) * uint64_t(page) : 0;
    return size_t(std::clamp<uint64_t>(physical / 32, uint64_t(64) << 20, uint64_t(512) << 20));
}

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
    std::vector<TPixelSlab*> spares;  // empty slabs kept, oldest first
};

// Region base -> its slab, or null for a region of its own of the given bytes.
struct TPixelRegion {
    TPixelSlab* slab = nullptr;
    size_t bytes = 0;
};

struct TCachedRegion {
    uint8_t* base = nullptr;
    size_t bytes = 0;
};

// Lock order: a class's mutex before the registry's.
struct TPixelRegions {
    std::mutex mutex;  // the registry, the kept regions and the byte counts
    std::unordered_map<uintptr_t, TPixelRegion> byBase;
    size_t mappedBytes = 0;
    std::vector<TCachedRegion> cached;  // freed regions of their own kept, oldest first
    size_t cachedBytes = 0;             // kept regions and empty slabs
    size_t cacheLimit = DefaultPixelCacheLimit();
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

void UnmapPixelRegion(uint8_t* base, size_t bytes)
{
    INKTHISTLE_UNPOISON(base, bytes);
    munmap(base, bytes);
}

// Gives kept memory back until at most keep bytes stay kept: regions first, oldest first, then slabs.
void TrimPixelCache(size_t keep)
{
    TPixelRegions& regions = PixelRegions();
    std::vector<TCachedRegion> release;
    {
        std::lock_guard<std::mutex> registry(regions.mutex);
        size_t n = 0;
        while (n < regions.cached.size() && regions.cachedBytes > keep) {
            regions.cachedBytes -= regions.cached[n].bytes;
            regions.mappedBytes -= regions.cached[n].bytes;
            ++n;
        }
        release.assign(regions.cached.begin(), regions.cached.begin() + ptrdiff_t(n));
        regions.cached.erase(regions.cached.begin(), regions.cached.begin() + ptrdiff_t(n));
    }
    for (const TCachedRegion& r : release)
        UnmapPixelRegion(r.base, r.bytes);
    for (TPixelSlabClass& cls : regions.classes) {
        std::vector<TPixelSlab*> slabs;
        {
            std::lock_guard<std::mutex> lock(cls.mutex);
            std::lock_guard<std::mutex> registry(regions.mutex);
            size_t n = 0;
            while (n < cls.spares.size() && regions.cachedBytes > keep) {
                regions.byBase.erase(reinterpret_cast<uintptr_t>(cls.spares[n]->base));
                regions.cachedBytes -= kPixelHugePage;
                regions.mappedBytes -= kPixelHugePage;
                ++n;
            }
            slabs.assign(cls.spares.begin(), cls.spares.begin() + ptrdiff_t(n));
            cls.spares.erase(cls.spares.begin(), cls.spares.begin() + ptrdiff_t(n));
        }
        for (TPixelSlab* slab : slabs) {
            UnmapPixelRegion(slab->base, kPixelHugePage);
            delete slab;
        }
    }
}

// bytes (a multiple of the page size) of fresh memory at a 2 MiB boundary, hinted to huge pages; null when
// the system has none. Kept memory is given back first when the system refuses.
uint8_t* MapPixelRegion(size_t bytes)
{
    if (bytes > SIZE_MAX - kPixelHugePage)
        return nullptr;
    const size_t span = bytes + kPixelHugePage;
    void* p = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) {
        TrimPixelCache(0);
        p = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            return nullptr;
    }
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
    if (!slab && !cls.spares.empty()) {
        // The most recently emptied slab: its pages are likeliest still in the caches.
        slab = cls.spares.back();
        cls.spares.pop_back();
        std::lock_guard<std::mutex> registry(regions.mutex);
        regions.cachedBytes -= kPixelHugePage;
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
    // Empty: blocks start afresh, and the slab is kept within the limit or goes back to the system.
    slab->freed.clear();
    slab->bump = 0;
    {
        std::lock_guard<std::mutex> registry(regions.mutex);
        if (regions.cachedBytes + kPixelHugePage <= regions.cacheLimit) {
            regions.cachedBytes += kPixelHugePage;
            cls.spares.push_back(slab);
            return;
        }
        regions.byBase.erase(reinterpret_cast<uintptr_t>(slab->base));
        regions.mappedBytes -= kPixelHugePage;
    }
    UnmapPixelRegion(slab->base, kPixelHugePage);
    delete slab;
}

void* AllocPixelRegion(size_t bytes)
{
    const size_t mapped = PixelPageRound(bytes);
    TPixelRegions& regions = PixelRegions();
    {
        // The smallest kept region that holds the buffer and is at most a quarter larger.
        std::lock_guard<std::mutex> registry(regions.mutex);
        size_t best = regions.cached.size();
        for (size_t i = 0; i < regions.cached.size(); ++i) {
            const size_t have = regions.cached[i].bytes;
            if (have >= mapped && have - mapped <= mapped / 4 &&
                (best == regions.cached.size() || have < regions.cached[best].bytes))
                best = i;
        }
        if (best < regions.cached.size()) {
            const TCachedRegion r = regions.cached[best];
            regions.cached.erase(regions.cached.begin() + ptrdiff_t(best));
            regions.cachedBytes -= r.bytes;
            regions.byBase[reinterpret_cast<uintptr_t>(r.base)] = TPixelRegion{nullptr, r.bytes};
            INKTHISTLE_UNPOISON(r.base, bytes);
            return r.base;
        }
    }
    uint8_t* p = MapPixelRegion(mapped);
    if (!p)
        return nullptr;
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
            if (region.bytes <= regions.cacheLimit - std::min(regions.cacheLimit, regions.cachedBytes)) {
                INKTHISTLE_POISON(p, region.bytes);
                regions.cached.push_back(TCachedRegion{static_cast<uint8_t*>(p), region.bytes});
                regions.cachedBytes += region.bytes;
                return true;
            }
            regions.mappedBytes -= region.bytes;
        }
    }
    // A slab lives while one of its blocks is in use, so it is still there without the registry's lock.
    if (region.slab)
        FreeToSlab(region.slab, static_cast<uint8_t*>(p));
    else
        UnmapPixelRegion(static_cast<uint8_t*>(p), region.bytes);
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

void SetPixelCacheLimit(size_t bytes)
{
#ifdef INKTHISTLE_PIXEL_REGIONS
    {
        std::lock_guard<std::mutex> registry(PixelRegions().mutex);
        PixelRegions().cacheLimit = bytes;
    }
    TrimPixelCache(bytes);
#else
    (void)bytes;
#endif
}

size_t GetPixelCacheLimit()
{
#ifdef INKTHISTLE_PIXEL_REGIONS
    std::lock_guard<std::mutex> registry(PixelRegions().mutex);
    return PixelRegions().cacheLimit;
#else
    return 0;
#endif
}

size_t GetPixelCacheBytes()
{
#ifdef INKTHISTLE_PIXEL_REGIONS
    std::lock_guard<std::mutex> registry(PixelRegions().mutex);
    return PixelRegions().cachedBytes;
#else
    return 0;
#endif
}

void TrimPixelMemory()
{
#ifdef INKTHISTLE_PIXEL_REGIONS
    TrimPixelCache(0);
#endif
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
