// A stand-in for libFuzzer where clang is missing: runs every seed once, then mutated copies of the
// seeds until -max_total_time seconds have passed. Understands -max_total_time=, -max_len= and
// -artifact_prefix= (where the input that killed the process is written under sanitizers); other
// flags are ignored. Folders and files on the command line are seeds.

#include "core/util/sanitizers.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#if INKTHISTLE_UNDER_ASAN
#include <sanitizer/common_interface_defs.h>
#define INKTHISTLE_HAVE_DEATH_CALLBACK 1
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// Global because the death callback takes no arguments; Run fills it before each call.
std::vector<uint8_t> g_current;
std::string g_artifact;

#ifdef INKTHISTLE_HAVE_DEATH_CALLBACK
// Runs while the process is dying, so it uses plain system calls and allocates nothing. Without
// -artifact_prefix= the name is empty and nothing is written.
void WriteCurrent()
{
    if (g_artifact.empty())
        return;
    // O_TRUNC keeps the tail of a longer, earlier input out of the file.
    const int fd = ::open(g_artifact.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return;
    if (!g_current.empty() && ::write(fd, g_current.data(), g_current.size()) < 0) {
    }
    ::close(fd);
}
#endif

// Replaces out. An empty file counts as read and gives an empty vector; false means that it could
// not be opened.
bool ReadFile(const std::string& path, std::vector<uint8_t>& out)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    out.clear();
    uint8_t buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        out.insert(out.end(), buffer, buffer + n);
    std::fclose(f);
    return true;
}

// Walks folders recursively and adds one seed per readable file. A path that cannot be opened is
// skipped silently.
void CollectSeeds(const std::string& path, std::vector<std::vector<uint8_t>>& seeds)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return;
    if (!S_ISDIR(st.st_mode)) {
        std::vector<uint8_t> data;
        if (ReadFile(path, data))
            seeds.push_back(std::move(data));
        return;
    }
    DIR* dir = ::opendir(path.c_str());
    if (!dir)
        return;
    // The names are gathered and the folder closed before descending, so a deep tree holds one
    // folder handle at a time.
    std::vector<std::string> names;
    // Skipping "." and ".." keeps the recursion from running forever; hidden files drop out too.
    while (dirent* e = ::readdir(dir))
        if (e->d_name[0] != '.')
            names.push_back(e->d_name);
    ::closedir(dir);
    for (const std::string& name : names)
        CollectSeeds(path + "/" + name, seeds);
}

// One mutation of the kinds that find size and offset faults: bit flips, bytes, boundary values written
// as 32-bit words, insertions, deletions and cuts.
void Mutate(std::vector<uint8_t>& data, std::mt19937& rng, size_t maxLen)
{
    // Gives an index from 0 to n - 1, and 0 for n = 0 instead of dividing by zero.
    auto pick = [&](size_t n) { return n ? size_t(rng() % n) : 0; };
    static const uint32_t kWords[] = {0, 1, 2, 3, 4, 127, 128, 129, 255, 256, 1024, 1025, 65535, 65536,
                                      0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu, 0xFFFFFF80u};
    switch (rng() % 7) {
    case 0:
        if (!data.empty())
            data[pick(data.size())] ^= uint8_t(1u << (rng() % 8));
        break;
    case 1:
        if (!data.empty())
            data[pick(data.size())] = uint8_t(rng());
        break;
    case 2:
        if (data.size() >= 4) {
            const uint32_t w = kWords[pick(sizeof kWords / sizeof kWords[0])];
            // A 4-byte word fits at size - 3 places: 10 bytes allow 0 to 6. Half of the time the
            // place is rounded down to a multiple of 4, so 6 becomes 4.
            const size_t at = pick(data.size() - 3) & ~size_t(rng() % 2 ? 3 : 0);
            std::memcpy(&data[at], &w, 4);
        }
        break;
    case 3:
        if (data.size() < maxLen)
            data.insert(data.begin() + long(pick(data.size() + 1)), uint8_t(rng()));
        break;
    case 4:
        if (!data.empty()) {
            const size_t at = pick(data.size());
            // Removes 1 to 16 bytes without passing the end: with 10 bytes and at = 8, pick(2)
            // gives 0 or 1, so one or two bytes go.
            data.erase(data.begin() + long(at), data.begin() + long(at + 1 + pick(std::min<size_t>(16, data.size() - at))));
        }
        break;
    case 5:
        data.resize(pick(data.size() + 1));
        break;
    default:
        if (!data.empty() && data.size() < maxLen) {  // repeat a block
            const size_t at = pick(data.size()), n = 1 + pick(std::min<size_t>(64, data.size() - at));
            // Copied first, because a vector's insert may not take a range of the vector itself.
            std::vector<uint8_t> block(data.begin() + long(at), data.begin() + long(at + n));
            data.insert(data.begin() + long(pick(data.size() + 1)), block.begin(), block.end());
        }
        break;
    }
    // A repeated block can overshoot maxLen by up to 63 bytes, and a seed may have been longer
    // from the start.
    if (data.size() > maxLen)
        data.resize(maxLen);
}

// The harness reads the global copy, so the bytes saved on death are the ones it was given.
void Run(const std::vector<uint8_t>& data)
{
    g_current = data;
    LLVMFuzzerTestOneInput(g_current.data(), g_current.size());
}

}  // namespace

int main(int argc, char** argv)
{
    double seconds = 20;
    size_t maxLen = 65536;
    std::vector<std::vector<uint8_t>> seeds;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("-max_total_time=", 0) == 0)
            seconds = std::atof(arg.c_str() + 16);
        else if (arg.rfind("-max_len=", 0) == 0)
            maxLen = size_t(std::max(1L, std::atol(arg.c_str() + 9)));
        else if (arg.rfind("-artifact_prefix=", 0) == 0)
            g_artifact = arg.substr(17) + "crash-input";
        else if (arg[0] != '-')
            CollectSeeds(arg, seeds);
    }
#ifdef INKTHISTLE_HAVE_DEATH_CALLBACK
    __sanitizer_set_death_callback(WriteCurrent);
#endif
    // One empty seed keeps the modulo below from dividing by zero; insertions let it grow.
    if (seeds.empty())
        seeds.emplace_back();
    for (const auto& seed : seeds)
        Run(seed);
    // The fixed start value repeats the same mutations for the same seeds in the same order; only
    // the time limit decides how many are run.
    std::mt19937 rng(12345);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    uint64_t runs = seeds.size();
    while (std::chrono::steady_clock::now() < end) {
        std::vector<uint8_t> data = seeds[rng() % seeds.size()];
        const int steps = 1 + int(rng() % 8);
        // Mutations pile up on one copy: with steps = 3 the tenth run carries 30 of them. After
        // 256 runs a fresh seed is drawn.
        for (int k = 0; k < 256 && std::chrono::steady_clock::now() < end; ++k) {
            for (int s = 0; s < steps; ++s)
                Mutate(data, rng, maxLen);
            Run(data);
            ++runs;
        }
    }
    std::printf("standalone driver: %llu runs over %zu seeds\n", static_cast<unsigned long long>(runs), seeds.size());
    return 0;
}
