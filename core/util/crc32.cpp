/*
 * Computes a CRC-32 one byte at a time through a 256-entry table that the constructor builds, so
 * Compute needs no earlier call.
 */
#include "core/util/crc32.h"

CCrc32::CCrc32() : built(false)
{
    BuildTable();
}

void CCrc32::BuildTable()
{
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    built = true;
}

uint32_t CCrc32::Compute(const void* data, size_t length)
{
    if (!built)
        BuildTable();
    const uint8_t* p = static_cast<const uint8_t*>(data);
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i)
        c = table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
    // For length 0 the two inversions cancel and the result is 0.
    return c ^ 0xFFFFFFFFu;
}
