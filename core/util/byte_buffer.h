#pragma once
// Append-only byte buffer with little- and big-endian integer appends.

#include <cstddef>
#include <cstdint>

// The contents are always followed by at least one zero byte (length < capacity, and every byte
// behind the contents is 0), so text in it reads as a zero-terminated string.
// When the block cannot be grown, an append changes nothing, returns false and sets the failed flag.
class CByteBuffer {
public:
    CByteBuffer();
    ~CByteBuffer();
    CByteBuffer(const CByteBuffer&) = delete;
    CByteBuffer& operator=(const CByteBuffer&) = delete;

    // Frees the block and starts again as constructed (failed flag cleared).
    void Reset();
    // Releases the block: data null, empty. A later append starts a new block.
    void Free();

    bool Append(const void* bytes, size_t n);
    bool AppendByte(int v);
    bool AppendInt16(uint16_t v);
    bool AppendInt32(uint32_t v);
    // Most significant byte first when swap is true.
    bool AppendInt16Swapped(uint16_t v, bool swap);
    bool AppendInt32Swapped(uint32_t v, bool swap);
    bool AppendBE16(uint16_t v) { return AppendInt16Swapped(v, true); }
    bool AppendBE32(uint32_t v) { return AppendInt32Swapped(v, true); }
    bool AppendRaw16(uint16_t v) { return AppendInt16(v); }
    bool AppendRaw32(uint32_t v) { return AppendInt32(v); }
    // The string's bytes without the terminating zero.
    bool AppendString(const char* text);
    // Zero bytes up to a multiple of n, for n = 2 or 4 only; any other n does nothing.
    bool PadTo(int n);

    const uint8_t* GetData() const { return data; }
    uint8_t* GetData() { return data; }
    uint64_t GetLength() const { return length; }
    uint64_t GetCapacity() const { return capacity; }
    bool IsFailed() const { return failed; }

private:
    void Init();

    uint8_t* data = nullptr;
    uint64_t capacity = 0;
    uint64_t length = 0;
    bool failed = false;
};
