#pragma once
// The input of the payload harnesses: byte 0 picks the pixel format (mod 5: 1, 8, 16, 32, 64 bits),
// bytes 1-2 and 3-4 the image width and height (little-endian, mod 400, plus 1); the rest is the payload.

#include "core/tile/tiled_image.h"

#include <cstddef>
#include <cstdint>

namespace fuzz_payload {

constexpr size_t kPrefix = 5;

inline int Side(const uint8_t* p)
{
    return 1 + int((unsigned(p[0]) | unsigned(p[1]) << 8) % 400u);
}

template <class TTiled, class TRead>
void ReadAs(const uint8_t* data, size_t size, TRead read)
{
    TTiled image;
    if (!image.Resize(Side(data + 1), Side(data + 3)))
        return;
    read(image, data + kPrefix, size - kPrefix);
    // Walk what was read so a damaged tile shows under the sanitizers.
    image.GetContentRect();
}

// Calls read(image, payload, size) on a fresh image of the chosen format and size.
template <class TRead>
void Dispatch(const uint8_t* data, size_t size, TRead read)
{
    if (size < kPrefix)
        return;
    switch (data[0] % 5) {
    case 0:
        return ReadAs<koru::CImageTile1>(data, size, read);
    case 1:
        return ReadAs<koru::CImageTile8>(data, size, read);
    case 2:
        return ReadAs<koru::CImageTile16>(data, size, read);
    case 3:
        return ReadAs<koru::CImageTile32>(data, size, read);
    default:
        return ReadAs<koru::CImageTile64>(data, size, read);
    }
}

}  // namespace fuzz_payload
