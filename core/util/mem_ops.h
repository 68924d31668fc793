#pragma once
// Plain memory copy and fill, called by the pixel-buffer fill and row-copy code.

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

inline void MemCopy(void* destination, const void* source, size_t n)
{
    if (n)
        std::memcpy(destination, source, n);
}

inline void MemFill(void* destination, int byte, size_t n)
{
    if (n)
        std::memset(destination, byte, n);
}

// A copy whose destination is not read again soon (undo records, backups): its lines are written past the
// caches, so the copy neither reads them first nor evicts the data in use. Same bytes as memcpy.
inline void MemCopyStreaming(void* destination, const void* source, size_t n)
{
#if defined(__SSE2__)
    auto* d = static_cast<uint8_t*>(destination);
    const auto* s = static_cast<const uint8_t*>(source);
    if (n < 4096) {
        MemCopy(d, s, n);
        return;
    }
    const size_t head = (16 - (reinterpret_cast<uintptr_t>(d) & 15)) & 15;
    std::memcpy(d, s, head);
    d += head, s += head, n -= head;
    size_t i = 0;
    for (; i + 64 <= n; i += 64) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 32));
        const __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 48));
        _mm_stream_si128(reinterpret_cast<__m128i*>(d + i), a);
        _mm_stream_si128(reinterpret_cast<__m128i*>(d + i + 16), b);
        _mm_stream_si128(reinterpret_cast<__m128i*>(d + i + 32), c);
        _mm_stream_si128(reinterpret_cast<__m128i*>(d + i + 48), e);
    }
    std::memcpy(d + i, s + i, n - i);
    // The streamed stores are ordered before whatever the caller publishes next.
    _mm_sfence();
#else
    MemCopy(destination, source, n);
#endif
}
