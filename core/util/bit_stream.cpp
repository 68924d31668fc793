/*
 * Keeps a bit-granular cursor, bytePos plus bitPos (0..7), over a single block grown by realloc.
 * Writers reserve room, copy, then move the cursor; bit runs go through CopyBits, while byte calls
 * on an aligned cursor use memcpy. Reads move the same cursor, so a caller that has just written
 * must call Rewind first. Reserve is the one place that sets failed.
 */
#include "core/util/bit_stream.h"

#include "core/image/bit_runs.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

constexpr int64_t kMaxCapacity = std::numeric_limits<int32_t>::max();

// Copies count bits from bit srcBit of src to bit dstBit of dst (both 0..7); other bits of dst keep
// their values. Counts beyond the int range go in whole-byte chunks.
void CopyBits(uint8_t* dst, int dstBit, const uint8_t* src, int srcBit, int64_t count)
{
    // A multiple of 8, so srcBit and dstBit still hold after the pointers move on by n / 8 bytes.
    constexpr int64_t kChunkBits = int64_t(1) << 30;
    while (count > 0) {
        const int n = int(count < kChunkBits ? count : kChunkBits);
        koru::CombineBitRun(src, srcBit, n, dst, dstBit, koru::kBitRunSet);
        src += n / 8;
        dst += n / 8;
        count -= n;
    }
}

}  // namespace

// A step of 0 or less becomes 1, because Reserve and Fit divide by it.
CBitStream::CBitStream(int32_t growStep)
    : growStep(growStep > 0 ? growStep : 1), growStepInUse(this->growStep)
{
}

CBitStream::~CBitStream()
{
    std::free(data);
}

void CBitStream::Free()
{
    std::free(data);
    data = nullptr;
    capacity = 0;
    bytePos = 0;
    bitPos = 0;
    growStepInUse = growStep;
}

// Grows by whole steps: with step 16, an empty stream and n = 40 the block becomes 16 * (40 / 16 +
// 1) = 48 bytes. Growing may move the block, so a pointer from GetData() must be fetched again
// afterwards.
bool CBitStream::Reserve(int32_t n)
{
    if (failed)
        return false;
    const int64_t extra = bitPos != 0 ? 1 : 0;
    const int64_t need = int64_t(bytePos) + extra + n;
    if (need <= capacity)
        return true;
    int64_t step = growStepInUse;
    if (extra + n >= step)
        step *= n / step + 1;
    int64_t newCapacity = int64_t(capacity) + step;
    if (newCapacity < need)
        newCapacity = need;
    // The block is replaced only on success, so capacity always describes the block we hold.
    void* grown = newCapacity <= kMaxCapacity ? std::realloc(data, size_t(newCapacity)) : nullptr;
    if (!grown) {
        failed = true;
        return false;
    }
    data = static_cast<uint8_t*>(grown);
    capacity = int32_t(newCapacity);
    return true;
}

// The target is the next multiple of growStep above the length: with 16, 40 bytes give 48 and 16
// give 32. The length follows the cursor, so a call after Rewind may cut off written data. A
// failure leaves failed alone, as the old block is still whole.
bool CBitStream::Fit()
{
    const int64_t n = GetLength();
    int64_t step = growStep;
    if (n >= step)
        step *= n / step + 1;
    const int64_t target = step > n ? step : n;
    if (target == capacity || target > kMaxCapacity)
        return target == capacity;
    void* fitted = std::realloc(data, size_t(target));
    if (!fitted)
        return false;
    data = static_cast<uint8_t*>(fitted);
    capacity = int32_t(target);
    return true;
}

uint8_t* CBitStream::Release(int32_t& capacityOut)
{
    uint8_t* block = data;
    capacityOut = capacity;
    // Cleared first, so that Free() resets the fields without releasing the caller's block.
    data = nullptr;
    Free();
    return block;
}

void CBitStream::Adopt(uint8_t* block, int32_t capacity)
{
    // Runs before the test, so a refused block still empties the stream and stays the caller's.
    // The block must not be the one already held.
    Free();
    if (!block || capacity <= 0)
        return;
    data = block;
    this->capacity = capacity;
}

bool CBitStream::Rewind()
{
    bytePos = 0;
    bitPos = 0;
    return true;
}

void CBitStream::AdvanceBits(int64_t n)
{
    const int64_t pos = int64_t(bytePos) * 8 + bitPos + n;
    bytePos = int32_t(pos / 8);
    bitPos = int32_t(pos % 8);
}

bool CBitStream::SkipBits(int32_t n)
{
    if (n >= 0) {
        if (!Reserve(n / 8 + 2))
            return false;
        AdvanceBits(n);
        return true;
    }
    // Backwards, the odd bits come off first and may borrow a byte: from byte 3, bit 2, n = -13
    // gives bits 2 - 5 + 8 = 5 and bytes 3 - 1 - 1 = 1. Going past the start stops at 0.
    const int64_t m = -int64_t(n);
    int64_t bits = bitPos - m % 8;
    int64_t bytes = bytePos;
    if (bits < 0) {
        bits += 8;
        bytes -= 1;
    }
    bytes -= m / 8;
    if (bytes < 0) {
        bytes = 0;
        bits = 0;
    }
    bytePos = int32_t(bytes);
    bitPos = int32_t(bits);
    return true;
}

bool CBitStream::SkipBytes(int32_t n)
{
    if (n < 0) {
        const int64_t pos = int64_t(bytePos) + n;
        if (pos < 0) {
            bytePos = 0;
            bitPos = 0;
        } else {
            bytePos = int32_t(pos);
        }
        return true;
    }
    if (!Reserve(n))
        return false;
    bytePos += n;
    return true;
}

// The bits and bytes passed over are not written, unlike with PadByte and PadTo4.
bool CBitStream::Align(int32_t n)
{
    if (n <= 0)
        return true;
    if (bitPos != 0 && !SkipBits(8 - bitPos))
        return false;
    if (n != 1 && bytePos % n != 0 && !SkipBytes(n - bytePos % n))
        return false;
    return true;
}

bool CBitStream::WriteBits(const void* source, int32_t count)
{
    if (count <= 0)
        return false;
    // Comes before the target address is formed, as growing may move the block; source must
    // therefore not point into it. SkipBits later asks for the same room, which is then already
    // there.
    if (!Reserve(count / 8 + 2))
        return false;
    CopyBits(data + bytePos, bitPos, static_cast<const uint8_t*>(source), 0, count);
    return SkipBits(count);
}

bool CBitStream::WriteBytes(const void* source, int32_t n)
{
    if (n <= 0)
        return true;
    if (bitPos != 0) {
        // 8n bits may not fit an int32 count: write in chunks that do.
        constexpr int32_t kChunk = 1 << 27;
        const uint8_t* src = static_cast<const uint8_t*>(source);
        while (n > 0) {
            const int32_t chunk = n < kChunk ? n : kChunk;
            if (!WriteBits(src, chunk * 8))
                return false;
            src += chunk;
            n -= chunk;
        }
        return true;
    }
    if (!Reserve(n))
        return false;
    std::memcpy(data + bytePos, source, size_t(n));
    bytePos += n;
    return true;
}

bool CBitStream::WriteInt32(int32_t v)
{
    const uint32_t u = uint32_t(v);
    const uint8_t bytes[4] = {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
    if (bitPos == 0) {
        if (!Reserve(4))
            return false;
        std::memcpy(data + bytePos, bytes, 4);
        bytePos += 4;
        return true;
    }
    if (!Reserve(6))
        return false;
    return WriteBits(bytes, 32);
}

bool CBitStream::PadByte(bool fill)
{
    if (bitPos == 0)
        return true;
    if (!Reserve(1))
        return false;
    const uint8_t bits = fill ? 0xFF : 0x00;
    return WriteBits(&bits, 8 - bitPos);
}

bool CBitStream::PadTo4(bool fill)
{
    if (bitPos == 0 && bytePos % 4 == 0)
        return true;
    if (bitPos != 0 && !PadByte(fill))
        return false;
    // Taken after PadByte, which may have moved bytePos: from byte 5, bit 3 it ends at byte 6, so
    // 2 more bytes reach 8.
    const int32_t r = bytePos % 4;
    if (r == 0)
        return true;
    if (!Reserve(4 - r))
        return false;
    std::memset(data + bytePos, fill ? 0xFF : 0x00, size_t(4 - r));
    bytePos += 4 - r;
    return true;
}

bool CBitStream::ReadBits(void* destination, int32_t count)
{
    if (count <= 0 || !data)
        return false;
    // The limit is the capacity, not the written length: in a 4-byte block at byte 3, bit 4, a
    // count of 5 needs 33 of 32 bits and fails.
    if (int64_t(bytePos) * 8 + bitPos + count > int64_t(capacity) * 8)
        return false;
    CopyBits(static_cast<uint8_t*>(destination), 0, data + bytePos, bitPos, count);
    AdvanceBits(count);
    return true;
}

bool CBitStream::ReadBytes(void* destination, int32_t n)
{
    if (n <= 0 || !data || int64_t(bytePos) + n > capacity)
        return false;
    if (bitPos != 0) {
        // Whole bytes behind a partial one: bounded by the bit test below.
        if (int64_t(bytePos) * 8 + bitPos + int64_t(n) * 8 > int64_t(capacity) * 8)
            return false;
        CopyBits(static_cast<uint8_t*>(destination), 0, data + bytePos, bitPos, int64_t(n) * 8);
        AdvanceBits(int64_t(n) * 8);
        return true;
    }
    std::memcpy(destination, data + bytePos, size_t(n));
    bytePos += n;
    return true;
}

int32_t CBitStream::ReadInt32()
{
    // With a partial byte the value spans five bytes; this test covers four, and ReadBits checks
    // the rest.
    if (!data || int64_t(bytePos) + 4 > capacity)
        return 0;
    uint8_t b[4] = {0, 0, 0, 0};
    if (bitPos == 0) {
        std::memcpy(b, data + bytePos, 4);
        bytePos += 4;
    } else if (!ReadBits(b, 32)) {
        return 0;
    }
    return int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}
