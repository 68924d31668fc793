#include "core/util/memory.h"

#include "core/tile/tiled_image.h"
#include "core/util/mem_ops.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

using namespace koru;

namespace {

constexpr uintptr_t kPixelMemoryHuge = uintptr_t(2) << 20;

#ifdef __linux__
// True when every page of [p, p + bytes) is mapped and resident.
bool PixelMemoryResident(const void* p, size_t bytes)
{
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const uintptr_t start = reinterpret_cast<uintptr_t>(p) & ~uintptr_t(page - 1);
    const size_t pages = (reinterpret_cast<uintptr_t>(p) + bytes - start + page - 1) / page;
    std::vector<unsigned char> state(pages);
    if (mincore(reinterpret_cast<void*>(start), pages * page, state.data()) != 0)
        return false;
    for (unsigned char s : state)
        if (!(s & 1))
            return false;
    return true;
}

// The VmFlags line of the mapping that holds p, from /proc/self/smaps.
std::string PixelMemoryMappingFlags(const void* p)
{
    std::ifstream smaps("/proc/self/smaps");
    const uintptr_t at = reinterpret_cast<uintptr_t>(p);
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        unsigned long long a = 0, b = 0;
        char dash = 0;
        if (std::sscanf(line.c_str(), "%llx%c%llx", &a, &dash, &b) == 3 && dash == '-') {
            inside = at >= a && at < b;
            continue;
        }
        if (inside && line.rfind("VmFlags:", 0) == 0)
            return line;
    }
    return std::string();
}
#endif

}  // namespace

// Tile buffers come from 2 MiB-aligned slabs hinted to huge pages, big buffers from aligned regions of their
// own; small and odd sizes from malloc.
// The streaming copy writes exactly the bytes memcpy would, whatever the alignment and length, and nothing
// around them.
TEST(PixelMemory, StreamingCopyWritesWhatMemcpyWrites)
{
    std::vector<uint8_t> src(70000 + 64);
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = uint8_t(i * 131u + (i >> 8));
    const struct {
        size_t dstOffset, srcOffset, n;
    } cases[] = {{0, 0, 0}, {3, 1, 100}, {0, 0, 4095}, {0, 0, 4096}, {5, 0, 4097}, {16, 16, 65536},
                 {1, 7, 65536 + 63}, {15, 2, 70000}};
    for (const auto& c : cases) {
        std::vector<uint8_t> a(70000 + 96, 0xEE), b = a;
        MemCopyStreaming(a.data() + c.dstOffset, src.data() + c.srcOffset, c.n);
        std::memcpy(b.data() + c.dstOffset, src.data() + c.srcOffset, c.n);
        EXPECT_TRUE(a == b) << c.dstOffset << " " << c.srcOffset << " " << c.n;
    }
}

TEST(PixelMemory, TileSizesAndBigBuffersGetHugePageRegions)
{
#ifndef __linux__
    GTEST_SKIP() << "regions are mapped on Linux only";
#else
    const size_t before = GetPixelRegionBytes() >= kPixelMemoryHuge ? 0 : GetPixelRegionBytes();
    struct Case {
        size_t bytes;
        bool region;
    } const cases[] = {
        {size_t(16) << 10, true}, {size_t(32) << 10, true},     {size_t(64) << 10, true},
        {size_t(128) << 10, true}, {size_t(2) << 20, true},      {(size_t(5) << 20) + 12345, true},
        {2048, false},             {(size_t(64) << 10) + 4, false}, {100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        auto* p = static_cast<uint8_t*>(AllocPixels(c.bytes));
        ASSERT_TRUE(p);
        std::memset(p, 0x5A, c.bytes);  // the whole block is usable
        EXPECT_EQ(p[c.bytes - 1], 0x5A);
        if (c.region) {
            EXPECT_GE(GetPixelRegionBytes(), before + kPixelMemoryHuge);
            // A slab's block lies inside one aligned 2 MiB page; a region of its own starts one.
            const uintptr_t at = reinterpret_cast<uintptr_t>(p);
            if (c.bytes >= kPixelMemoryHuge)
                EXPECT_EQ(at % kPixelMemoryHuge, 0u);
            else
                EXPECT_EQ(at / kPixelMemoryHuge, (at + c.bytes - 1) / kPixelMemoryHuge);
            EXPECT_NE(PixelMemoryMappingFlags(p).find(" hg"), std::string::npos) << PixelMemoryMappingFlags(p);
        }
        FreePixels(p);
    }
    FreePixels(nullptr);
    EXPECT_EQ(AllocPixels(0), nullptr);
#endif
}

// Sets the cache limit for a scope and gives everything kept back on both ends.
class CPixelCacheScope {
public:
    explicit CPixelCacheScope(size_t limit) : m_saved(GetPixelCacheLimit())
    {
        TrimPixelMemory();
        SetPixelCacheLimit(limit);
    }
    ~CPixelCacheScope()
    {
        SetPixelCacheLimit(m_saved);
        TrimPixelMemory();
    }

private:
    size_t m_saved;
};

// Freed regions and emptied slabs are kept and handed out again; a trim gives them back to the system.
TEST(PixelMemory, FreedMemoryIsKeptForReuseUntilTrimmed)
{
#ifndef __linux__
    GTEST_SKIP() << "regions are mapped on Linux only";
#else
    const CPixelCacheScope scope(size_t(256) << 20);
    EXPECT_EQ(GetPixelCacheBytes(), 0u);
    const size_t big = size_t(9) << 20;
    auto* p = static_cast<uint8_t*>(AllocPixels(big));
    ASSERT_TRUE(p);
    std::memset(p, 1, big);
    FreePixels(p);
    EXPECT_EQ(GetPixelCacheBytes(), big);
    EXPECT_TRUE(PixelMemoryResident(p, big)) << "kept";
    // The same size, a slightly smaller one and one a little larger than a quarter less all fit or not.
    struct Case {
        size_t bytes;
        bool reused;
    } const cases[] = {{big, true}, {big - 4096 * 7, true}, {big * 3 / 4, false}, {big + 4096, false}};
    std::vector<void*> fresh;  // held, so that only p's region is kept for the next case
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        auto* q = static_cast<uint8_t*>(AllocPixels(c.bytes));
        ASSERT_TRUE(q);
        EXPECT_EQ(q == p, c.reused);
        std::memset(q, 2, c.bytes);
        if (q == p)
            FreePixels(q);
        else
            fresh.push_back(q);
    }
    for (void* q : fresh)
        FreePixels(q);
    TrimPixelMemory();
    EXPECT_EQ(GetPixelCacheBytes(), 0u);
    EXPECT_FALSE(PixelMemoryResident(p, 4096)) << "unmapped";

    // A document's worth of tiles: 1,024 tiles of 64 KiB in 32 slabs, kept when freed and taken again.
    const size_t before = GetPixelRegionBytes();
    for (int round = 0; round < 2; ++round) {
        CImageTile32 image;
        ASSERT_TRUE(image.Resize(4096, 4096));
        image.FillUniform(0xFF102030u);
        image.AllocTilesInRect(0, 0, 4096, 4096);
        ASSERT_NE(image.GetTile(31, 31), nullptr);
        EXPECT_GE(GetPixelRegionBytes(), before + (size_t(60) << 20));
        EXPECT_LE(GetPixelRegionBytes(), before + (size_t(66) << 20)) << "round " << round << " maps no more";
        EXPECT_EQ(GetPixelCacheBytes(), 0u);
        EXPECT_TRUE(PixelMemoryResident(image.GetTile(5, 7)->Pixels(), CImageTile32::kTileBytes));
    }
    EXPECT_GE(GetPixelCacheBytes(), size_t(60) << 20);
    TrimPixelMemory();
    EXPECT_LE(GetPixelRegionBytes(), before);
#endif
}

// Beyond the limit freed memory goes back at once; lowering the limit gives back what lies beyond.
TEST(PixelMemory, KeptMemoryStaysWithinTheLimit)
{
#ifndef __linux__
    GTEST_SKIP() << "regions are mapped on Linux only";
#else
    const CPixelCacheScope scope(size_t(8) << 20);
    EXPECT_EQ(GetPixelCacheLimit(), size_t(8) << 20);
    const size_t big = size_t(9) << 20;
    auto* p = static_cast<uint8_t*>(AllocPixels(big));
    ASSERT_TRUE(p);
    std::memset(p, 1, big);
    FreePixels(p);
    EXPECT_EQ(GetPixelCacheBytes(), 0u);
    EXPECT_FALSE(PixelMemoryResident(p, 4096)) << "over the limit: unmapped";

    // Six regions of 2 MiB freed into a limit of 8 MiB: four stay.
    std::vector<void*> held;
    for (int i = 0; i < 6; ++i) {
        held.push_back(AllocPixels(size_t(2) << 20));
        ASSERT_TRUE(held.back());
    }
    for (void* q : held)
        FreePixels(q);
    EXPECT_EQ(GetPixelCacheBytes(), size_t(8) << 20);
    SetPixelCacheLimit(size_t(3) << 20);
    EXPECT_EQ(GetPixelCacheBytes(), size_t(2) << 20);
    SetPixelCacheLimit(0);
    EXPECT_EQ(GetPixelCacheBytes(), 0u);

    // Limit 0: an emptied slab goes back as well.
    const size_t before = GetPixelRegionBytes();
    void* tile = AllocPixels(size_t(64) << 10);
    ASSERT_TRUE(tile);
    FreePixels(tile);
    EXPECT_LE(GetPixelRegionBytes(), before);
    EXPECT_EQ(GetPixelCacheBytes(), 0u);
#endif
}

// The default limit is sane: some room, never a large share of the memory.
TEST(PixelMemory, DefaultLimitIsBounded)
{
    const size_t limit = GetPixelCacheLimit();
#ifdef __linux__
    EXPECT_GE(limit, size_t(64) << 20);
    EXPECT_LE(limit, size_t(512) << 20);
#else
    EXPECT_EQ(limit, 0u);
#endif
}

// Threads that take and give back blocks of every size at once each keep their own bytes.
TEST(PixelMemoryThreaded, ThreadsShareTheSlabs)
{
    const size_t sizes[] = {size_t(16) << 10, size_t(64) << 10, size_t(128) << 10, size_t(2) << 20, 5000};
    auto work = [&](int id, bool* ok) {
        std::vector<std::pair<uint8_t*, size_t>> held;
        for (int i = 0; i < 200; ++i) {
            const size_t bytes = sizes[(i + id) % 5];
            auto* p = static_cast<uint8_t*>(AllocPixels(bytes));
            if (!p) {
                *ok = false;
                return;
            }
            std::memset(p, id, bytes);
            held.push_back({p, bytes});
            if (i % 3 == 2) {
                // Give back the oldest, checking nobody wrote into it.
                auto [q, n] = held.front();
                held.erase(held.begin());
                for (size_t k = 0; k < n; k += 509)
                    *ok = *ok && q[k] == uint8_t(id);
                FreePixels(q);
            }
        }
        for (auto [q, n] : held) {
            for (size_t k = 0; k < n; k += 509)
                *ok = *ok && q[k] == uint8_t(id);
            FreePixels(q);
        }
    };
    bool ok[4] = {true, true, true, true};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(work, t + 1, &ok[t]);
    for (auto& t : threads)
        t.join();
    for (bool b : ok)
        EXPECT_TRUE(b);
}

// Trims and limit changes on one thread while others take, write and give back blocks and regions.
TEST(PixelMemoryThreaded, TrimsRaceWithUse)
{
    const size_t saved = GetPixelCacheLimit();
    std::atomic<bool> stop{false};
    const size_t sizes[] = {size_t(64) << 10, size_t(2) << 20, size_t(3) << 20, size_t(16) << 10};
    auto work = [&](int id, bool* ok) {
        for (int i = 0; i < 200; ++i) {
            const size_t bytes = sizes[(i + id) % 4];
            auto* p = static_cast<uint8_t*>(AllocPixels(bytes));
            if (!p) {
                *ok = false;
                return;
            }
            // Every page written and read back, the last byte included.
            for (size_t k = 0; k < bytes; k += 4093)
                p[k] = uint8_t(id);
            p[bytes - 1] = uint8_t(id);
            std::this_thread::yield();
            for (size_t k = 0; k < bytes; k += 4093)
                *ok = *ok && p[k] == uint8_t(id);
            *ok = *ok && p[bytes - 1] == uint8_t(id);
            FreePixels(p);
        }
    };
    std::thread trimmer([&] {
        for (int i = 0; !stop.load(); ++i) {
            if (i % 3 == 0)
                TrimPixelMemory();
            else
                SetPixelCacheLimit(i % 3 == 1 ? size_t(4) << 20 : size_t(64) << 20);
            (void)GetPixelCacheBytes();
            std::this_thread::yield();
        }
    });
    bool ok[4] = {true, true, true, true};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(work, t + 1, &ok[t]);
    for (auto& t : threads)
        t.join();
    stop = true;
    trimmer.join();
    for (bool b : ok)
        EXPECT_TRUE(b);
    SetPixelCacheLimit(saved);
    TrimPixelMemory();
    EXPECT_EQ(GetPixelCacheBytes(), 0u);
}
