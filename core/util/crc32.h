#pragma once
// Standard CRC-32 (reflected polynomial 0xEDB88320, as in zlib and PNG), computed byte-wise.

#include <cstddef>
#include <cstdint>

class CCrc32 {
public:
    CCrc32();
    void BuildTable();
    // CRC of the bytes, started afresh on every call.
    uint32_t Compute(const void* data, size_t length);

private:
    uint32_t table[256];
    bool built;
};
