// Per-pixel blend of every mode over a 4096 x 4096 row-major buffer, in pixels per second.
// Each pass reads a source and an original destination and writes the result to a third buffer, so
// every iteration does the same work. Destination alphas mix opaque, translucent and empty pixels
// and the kernel is chosen per pixel by the destination alpha, as the plain mode codes do.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/blend/kernel_table.h"

namespace {

// Times the 32-bit kernels of each mode and the 64-bit kernels of five modes. A static initialiser
// registers one benchmark function per mode index; each function takes its kernels from
// kModeKernels at compile time and walks a set of buffers shared by all benchmarks of its pixel
// width. Source and destination are only read once filled, so the order of the benchmarks does not
// change their input.
constexpr int kSide = 4096;
constexpr size_t kPixels = size_t(kSide) * kSide;

// A name's position is its mode index, the same one that picks the entry of kModeKernels. A list
// that is too short still compiles but ends in null pointers, which must not be appended to a
// std::string.
const char* const kModeNames[kOpModeRun] = {
    "normal", "add", "add_lumi", "sub", "mul", "div", "overlay", "screen",
    "light", "dark", "diff", "exclusion", "dodge", "burn", "ldodge", "lburn",
    "softlight", "hardlight", "hue", "saturation", "color", "luminosity", "inverse"};

template <class P>
struct TBuffers {
  std::vector<P> src, dst, out;
};

// Alpha of a test destination: a third opaque, most translucent, a few empty.
template <class P>
P MakeAlpha(uint32_t r, int shift, P max) {
  // Picks 0 to 4 give max, 5 gives 0 and the other ten a remainder below max, so those never come
  // out opaque. With max 255 and shift 24, r = 0x1238 has pick 8 and alpha 0x12, giving
  // 0x12000000.
  const uint32_t pick = r % 16;
  if (pick < 5) return max << shift;
  if (pick == 5) return 0;
  return (P(r >> 8) % max) << shift;
}

TBuffers<uint32_t>& Buffers32() {
  static TBuffers<uint32_t> buffers = [] {
    TBuffers<uint32_t> b;
    b.src.resize(kPixels);
    b.dst.resize(kPixels);
    b.out.resize(kPixels);
    std::mt19937 rng(42);
    for (size_t i = 0; i < kPixels; ++i) {
      // Setting bit 30 keeps the source alpha at 64 or more, so no source pixel is empty.
      b.src[i] = rng() | 0x40000000u;
      b.dst[i] = (rng() & 0x00ffffffu) | MakeAlpha<uint32_t>(rng(), 24, 255);
    }
    return b;
  }();
  return buffers;
}

TBuffers<uint64_t>& Buffers64() {
  static TBuffers<uint64_t> buffers = [] {
    TBuffers<uint64_t> b;
    b.src.resize(kPixels);
    b.dst.resize(kPixels);
    b.out.resize(kPixels);
    std::mt19937_64 rng(42);
    for (size_t i = 0; i < kPixels; ++i) {
      b.src[i] = rng() | 0x4000000000000000ull;
      b.dst[i] = (rng() & 0x0000ffffffffffffull) | MakeAlpha<uint64_t>(uint32_t(rng()), 48, 65535);
    }
    return b;
  }();
  return buffers;
}

template <int Index>
void BlendRows32(benchmark::State& state) {
  // Being a template argument, Index makes the kernels compile-time constants, which the compiler
  // can inline into the pixel loop.
  constexpr TModeKernels k = kModeKernels[Index];
  TBuffers<uint32_t>& b = Buffers32();
  uint32_t* out = b.out.data();
  const uint8_t o = 255;
  for (auto _ : state) {
    for (int y = 0; y < kSide; ++y) {
      const uint32_t* __restrict s = b.src.data() + size_t(y) * kSide;
      const uint32_t* __restrict d = b.dst.data() + size_t(y) * kSide;
      uint32_t* __restrict row = out + size_t(y) * kSide;
      for (int x = 0; x < kSide; ++x) {
        // The kernels write through their first argument, so they get a local copy and b.dst keeps
        // its pixels for the next pass.
        uint32_t p = d[x];
        const uint32_t da = p >> 24;
        if (da == 255) {
          k.opaque32(&p, &s[x], o);
        } else if (da != 0) {
          k.translucent32(&p, &s[x], o);
        } else {
          p = s[x];
        }
        row[x] = p;
      }
    }
    // Together with ClobberMemory this makes the compiler treat the output as read; without it the
    // stores could be dropped.
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kPixels));
}

template <int Index>
void BlendRows64(benchmark::State& state) {
  constexpr TModeKernels k = kModeKernels[Index];
  TBuffers<uint64_t>& b = Buffers64();
  uint64_t* out = b.out.data();
  const uint16_t o = 65535;
  for (auto _ : state) {
    for (int y = 0; y < kSide; ++y) {
      const uint64_t* __restrict s = b.src.data() + size_t(y) * kSide;
      const uint64_t* __restrict d = b.dst.data() + size_t(y) * kSide;
      uint64_t* __restrict row = out + size_t(y) * kSide;
      for (int x = 0; x < kSide; ++x) {
        uint64_t p = d[x];
        const uint64_t da = p >> 48;
        if (da == 65535) {
          k.opaque64(&p, &s[x], o);
        } else if (da != 0) {
          k.translucent64(&p, &s[x], o);
        } else {
          p = s[x];
        }
        row[x] = p;
      }
    }
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kPixels));
}

template <int... Index>
void RegisterAll32(std::integer_sequence<int, Index...>) {
  (benchmark::RegisterBenchmark((std::string("Blend32/") + kModeNames[Index]).c_str(),
                                BlendRows32<Index>)
       ->Unit(benchmark::kMillisecond),
   ...);
}

template <int... Index>
void RegisterSome64(std::integer_sequence<int, Index...>) {
  (benchmark::RegisterBenchmark((std::string("Blend64/") + kModeNames[Index]).c_str(),
                                BlendRows64<Index>)
       ->Unit(benchmark::kMillisecond),
   ...);
}

// Its initialiser runs before main, so the benchmarks are registered by the time the library looks
// for them.
[[maybe_unused]] const bool g_registered = [] {
  RegisterAll32(std::make_integer_sequence<int, kOpModeRun>());
  // normal, add, mul, softlight, hue
  RegisterSome64(std::integer_sequence<int, 0, 1, 4, 16, 18>());
  return true;
}();

}  // namespace
