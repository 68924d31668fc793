#pragma once
// Plain memory copy and fill, called by the pixel-buffer fill and row-copy code.

#include <cstddef>
#include <cstring>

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
