#pragma once
// The PNG and APNG chunk layout shared by the chunk writer and reader: signature, chunk kinds, the header
// record and the frame control record. Every number in the file is big-endian; a chunk is u32 data length,
// 4 type bytes, the data and the CRC-32 of type and data.

#include <cstddef>
#include <cstdint>

#include "core/util/memory.h"

constexpr uint8_t kPngSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

// Chunk kinds known to the reader; every other type is kPngChunkOther.
enum : int {
    kPngChunkNone = 0,
    kPngChunkIHDR,
    kPngChunkIEND,
    kPngChunkIDAT,
    kPngChunkTRNS,
    kPngChunkICCP,
    kPngChunkPLTE,
    kPngChunkACTL,
    kPngChunkFCTL,
    kPngChunkFDAT,
    kPngChunkOther,
};
int GetPngChunkKind(const uint8_t type[4]);

// The empty chunk a recording turns its last IEND into once the frame written behind that IEND is whole:
// ancillary and private (lowercase first and second letters), so that readers pass over it.
constexpr char kPngPassedEndType[5] = "skIP";
inline bool IsPngPassedEnd(const uint8_t type[4])
{
    return type[0] == 's' && type[1] == 'k' && type[2] == 'I' && type[3] == 'P';
}

// Standard data lengths of the fixed records.
constexpr int kPngHeaderLength = 13;
constexpr int kApngControlLength = 8;
constexpr int kApngFrameControlLength = 26;
// Image data is split into chunks of at most this many stream bytes.
constexpr int kPngMaxChunkData = 8192;

// PNG's colour types.
enum : int {
    kPngColourGrey = 0,
    kPngColourRgb = 2,
    kPngColourPalette = 3,
    kPngColourGreyAlpha = 4,
    kPngColourRgba = 6,
};

struct TPngHeader {
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t bitDepth = 0;
    uint8_t colourType = 0;
    uint8_t compression = 0;
    uint8_t filterMethod = 0;
    uint8_t interlace = 0;

    // From the 13 data bytes.
    void Parse(const uint8_t* bytes);
    // Sides 1..32,760 and at most 2^28 pixels (the reader limits).
    bool HasValidSize() const;
    // A colour type with a bit depth PNG allows for it, compression and filter method 0, interlace 0 or 1.
    bool IsPngFormat() const;
    // Bits of one pixel (samples x bit depth; 0 for a colour type PNG has not).
    int BitsPerPixel() const;
};

// The frame control record (fcTL data), host order.
struct TApngFrameControl {
    uint32_t sequence = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t x = 0;
    uint32_t y = 0;
    uint16_t delayNumerator = 0;
    uint16_t delayDenominator = 0;
    uint8_t dispose = 0;  // 0 none, 1 background, 2 previous
    uint8_t blend = 0;    // 0 source, 1 over

    void Parse(const uint8_t* bytes);
};

inline uint32_t ReadPngU32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
inline uint16_t ReadPngU16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

// A block of pixel memory kept over frames and grown as needed (its contents are not kept): large blocks
// are backed by huge pages, so first touching a frame's worth costs few faults.
class CPngWorkBuffer {
public:
    CPngWorkBuffer() = default;
    ~CPngWorkBuffer() { koru::FreePixels(data); }
    CPngWorkBuffer(const CPngWorkBuffer&) = delete;
    CPngWorkBuffer& operator=(const CPngWorkBuffer&) = delete;

    // False, holding nothing, when memory runs out.
    bool Reserve(size_t n)
    {
        if (capacity >= n && data)
            return true;
        Release();
        data = static_cast<uint8_t*>(koru::AllocPixels(n));
        capacity = data ? n : 0;
        return data != nullptr;
    }
    void Release()
    {
        koru::FreePixels(data);
        data = nullptr;
        capacity = 0;
    }
    uint8_t* Get() const { return data; }

private:
    uint8_t* data = nullptr;
    size_t capacity = 0;
};
