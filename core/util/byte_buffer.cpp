/*
 * Builds a byte sequence by appending: integers, strings and padding all go through Append, the
 * one place that grows the block. Integers are split by shifts, so the stored order does not
 * depend on the host. A failed append does not block later ones, but failed stays set until Reset.
 */
#include "core/util/byte_buffer.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {
constexpr uint64_t kInitialCapacity = 16;
}

CByteBuffer::CByteBuffer()
{
    Init();
}

CByteBuffer::~CByteBuffer()
{
    std::free(data);
}

void CByteBuffer::Init()
{
    data = static_cast<uint8_t*>(std::calloc(kInitialCapacity, 1));
    capacity = data ? kInitialCapacity : 0;
    length = 0;
    failed = data == nullptr;
}

void CByteBuffer::Reset()
{
    std::free(data);
    Init();
}

void CByteBuffer::Free()
{
    std::free(data);
    data = nullptr;
    capacity = 0;
    length = 0;
}

// The source must not point into this buffer, since growing may move the block. With length 10 in
// 16 bytes, n = 5 still fits (need is 16), while n = 6 needs 17 and doubles to 32.
bool CByteBuffer::Append(const void* bytes, size_t n)
{
    if (n == 0)
        return true;
    // Grow by doubling until the contents plus one zero byte fit; the old block stays on failure.
    if (n > std::numeric_limits<uint64_t>::max() - length - 1) {
        failed = true;
        return false;
    }
    const uint64_t need = length + n + 1;
    if (need > capacity) {
        uint64_t newCapacity = capacity ? capacity : kInitialCapacity;
        while (newCapacity < need) {
            // Doubling past this would wrap to 0, and the loop would never end.
            if (newCapacity > std::numeric_limits<uint64_t>::max() / 2) {
                failed = true;
                return false;
            }
            newCapacity *= 2;
        }
        void* grown = newCapacity <= std::numeric_limits<size_t>::max()
                          ? std::realloc(data, size_t(newCapacity))
                          : nullptr;
        if (!grown) {
            failed = true;
            return false;
        }
        data = static_cast<uint8_t*>(grown);
        // realloc leaves the added bytes undefined; clearing them keeps the zero byte behind the
        // contents.
        std::memset(data + length, 0, size_t(newCapacity - length));
        capacity = newCapacity;
    }
    std::memcpy(data + length, bytes, n);
    length += n;
    return true;
}

bool CByteBuffer::AppendByte(int v)
{
    const uint8_t b = uint8_t(v);
    return Append(&b, 1);
}

bool CByteBuffer::AppendInt16(uint16_t v)
{
    return AppendInt16Swapped(v, false);
}

bool CByteBuffer::AppendInt32(uint32_t v)
{
    return AppendInt32Swapped(v, false);
}

bool CByteBuffer::AppendInt16Swapped(uint16_t v, bool swap)
{
    const uint8_t lo = uint8_t(v), hi = uint8_t(v >> 8);
    const uint8_t b[2] = {swap ? hi : lo, swap ? lo : hi};
    return Append(b, 2);
}

bool CByteBuffer::AppendInt32Swapped(uint32_t v, bool swap)
{
    uint8_t b[4];
    for (int i = 0; i < 4; ++i)
        b[swap ? 3 - i : i] = uint8_t(v >> (8 * i));
    return Append(b, 4);
}

bool CByteBuffer::AppendString(const char* text)
{
    return text ? Append(text, std::strlen(text)) : true;
}

bool CByteBuffer::PadTo(int n)
{
    if (n != 2 && n != 4)
        return true;
    const uint64_t r = length % uint64_t(n);
    if (r == 0)
        return true;
    // At most 3 are needed: length 5 and n = 4 give 4 - 1 = 3.
    static const uint8_t zeros[4] = {0, 0, 0, 0};
    return Append(zeros, size_t(uint64_t(n) - r));
}
