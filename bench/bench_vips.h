#pragma once
// libvips as a same-run reference (when the bench is built with it, INKTHISTLE_HAVE_VIPS): started once
// with its operation cache off, so that every run computes; each run's result is written to memory and
// freed. Large blocks stay in the heap (no fresh pages per run), for our side as for libvips.

#if INKTHISTLE_HAVE_VIPS

#include <benchmark/benchmark.h>
#include <malloc.h>
// Qt's keyword macros would rewrite GLib's members named signals and slots.
#pragma push_macro("signals")
#pragma push_macro("slots")
#undef signals
#undef slots
#include <vips/vips.h>
#pragma pop_macro("slots")
#pragma pop_macro("signals")

#include <cstddef>

namespace bench {

inline void StartVips()
{
    static const bool started = [] {
        mallopt(M_MMAP_THRESHOLD, 256 << 20);
        mallopt(M_TRIM_THRESHOLD, 512 << 20);
        if (VIPS_INIT("inkthistle_bench"))
            return false;
        vips_cache_set_max(0);
        return true;
    }();
    (void)started;
}

// A 4-band 8-bit image over pixels the caller keeps.
inline VipsImage* VipsImageOver(const void* pixels, int w, int h, int bands = 4)
{
    StartVips();
    return vips_image_new_from_memory(pixels, size_t(w) * size_t(h) * size_t(bands), w, h, bands, VIPS_FORMAT_UCHAR);
}

// Computes out into memory and frees both; false (with the error on the state) when libvips failed.
inline bool VipsFinish(benchmark::State& state, VipsImage* out)
{
    if (!out) {
        state.SkipWithError(vips_error_buffer());
        return false;
    }
    size_t size = 0;
    void* pixels = vips_image_write_to_memory(out, &size);
    g_object_unref(out);
    if (!pixels) {
        state.SkipWithError(vips_error_buffer());
        return false;
    }
    benchmark::DoNotOptimize(pixels);
    g_free(pixels);
    return true;
}

}  // namespace bench

#endif
