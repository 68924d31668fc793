#include "core/util/memory.h"

#include "core/tile/tiled_image.h"

#include <gtest/gtest.h>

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

// Freed memory goes back to the system: a big buffer at once, a slab when its last block goes (one empty
// slab per size stays for the next tile).
TEST(PixelMemory, FreedMemoryGoesBackToTheSystem)
{
#ifndef __linux__
    GTEST_SKIP() << "regions are mapped on Linux only";
#else
    const size_t big = size_t(9) << 20;
    auto* p = static_cast<uint8_t*>(AllocPixels(big));
    ASSERT_TRUE(p);
    std::memset(p, 1, big);
    EXPECT_TRUE(PixelMemoryResident(p, big));
    FreePixels(p);
    EXPECT_FALSE(PixelMemoryResident(p, 4096)) << "unmapped";

    // A document's worth of tiles: 1,024 tiles of 64 KiB in 32 slabs.
    const size_t before = GetPixelRegionBytes();
    {
        CImageTile32 image;
        ASSERT_TRUE(image.Resize(4096, 4096));
        image.FillUniform(0xFF102030u);
        image.AllocTilesInRect(0, 0, 4096, 4096);
        ASSERT_NE(image.GetTile(31, 31), nullptr);
        EXPECT_GE(GetPixelRegionBytes(), before + (size_t(60) << 20));
        EXPECT_TRUE(PixelMemoryResident(image.GetTile(5, 7)->Pixels(), CImageTile32::kTileBytes));
    }
    EXPECT_LE(GetPixelRegionBytes(), before + (size_t(2) << 20));
#endif
}

// Threads that take and give back blocks of every size at once each keep their own bytes.
TEST(PixelMemory, ThreadsShareTheSlabs)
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
