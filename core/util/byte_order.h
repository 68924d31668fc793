#pragma once
// In-place byte-order and bit-order helpers on memory the caller owns (any alignment).

#include <cstdint>

inline void SwapBytes16(void* address)
{
    uint8_t* p = static_cast<uint8_t*>(address);
    const uint8_t t = p[0];
    p[0] = p[1];
    p[1] = t;
}

inline void SwapBytes32(void* address)
{
    uint8_t* p = static_cast<uint8_t*>(address);
    uint8_t t = p[0];
    p[0] = p[3];
    p[3] = t;
    t = p[1];
    p[1] = p[2];
    p[2] = t;
}

// Big-endian file values to host order (the host is little-endian).
inline void ByteSwap16(void* address) { SwapBytes16(address); }
inline void ByteSwap32(void* address) { SwapBytes32(address); }

inline void SwapBytes16If(void* address, bool flag)
{
    if (flag)
        SwapBytes16(address);
}

inline void SwapBytes32If(void* address, bool flag)
{
    if (flag)
        SwapBytes32(address);
}

inline void SwapBytes16(void* address, bool flag) { SwapBytes16If(address, flag); }
inline void SwapBytes32(void* address, bool flag) { SwapBytes32If(address, flag); }

inline uint16_t MakeWord16(int low, int high)
{
    return uint16_t(unsigned(high) * 256u + unsigned(low));
}

// Bit 0 with bit 7, 1 with 6 and so on: least-significant-first rows to and from
// most-significant-first file bit order.
inline void ReverseByteBits(uint8_t* address)
{
    unsigned b = *address;
    b = (b & 0xF0u) >> 4 | (b & 0x0Fu) << 4;
    b = (b & 0xCCu) >> 2 | (b & 0x33u) << 2;
    b = (b & 0xAAu) >> 1 | (b & 0x55u) << 1;
    *address = uint8_t(b);
}
