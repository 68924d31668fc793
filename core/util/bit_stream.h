#pragma once
// Growable in-memory stream, written and read at bit or byte granularity.

#include <cstdint>

// A cursor over one C-heap block. Bits are numbered least significant first within each byte; bit
// arrays passed in or out use the same order (bit i is bit i % 8 of byte i / 8). The stream keeps no
// separate length: after writing, GetLength() (bytePos plus a partial byte) is what was written.
// A growth failure sets the sticky failed flag; every later growth fails too.
class CBitStream {
public:
    explicit CBitStream(int32_t growStep);
    ~CBitStream();
    CBitStream(const CBitStream&) = delete;
    CBitStream& operator=(const CBitStream&) = delete;

    // Frees the block and rewinds; the failed flag stays as it is.
    void Free();
    // Makes room for n more bytes behind the cursor (and its partial byte).
    bool Reserve(int32_t n);
    // Gives the block the capacity a freed stream takes when it reserves GetLength() bytes, keeping what was
    // written; false, with the block as it was, when it cannot be resized.
    bool Fit();
    // Hands the block (capacity bytes, for std::free) to the caller; the stream is left as after Free.
    uint8_t* Release(int32_t& capacityOut);
    // Frees the block and takes the given one (from Release or malloc, capacity bytes) in its place, empty.
    void Adopt(uint8_t* block, int32_t capacity);
    bool Rewind();
    bool SkipBits(int32_t n);
    bool SkipBytes(int32_t n);
    // Moves to the next byte boundary, then to the next multiple of n bytes.
    bool Align(int32_t n);

    bool WriteBits(const void* source, int32_t count);
    bool WriteBytes(const void* source, int32_t n);
    bool WriteInt32(int32_t v);
    // Completes the partial byte with one-bits (fill true) or zero-bits.
    bool PadByte(bool fill);
    // Completes the partial byte, then pads with 0xFF or 0x00 bytes to a multiple of 4.
    bool PadTo4(bool fill);

    // Reads are bounded by the block's capacity and move nothing when they fail.
    bool ReadBits(void* destination, int32_t count);
    bool ReadBytes(void* destination, int32_t n);
    // 0 on failure, which looks like a stored 0.
    int32_t ReadInt32();

    const uint8_t* GetData() const { return data; }
    uint8_t* GetData() { return data; }
    int32_t GetCapacity() const { return capacity; }
    int32_t GetBytePos() const { return bytePos; }
    int32_t GetBitPos() const { return bitPos; }
    // Bytes up to and including a partial byte.
    int32_t GetLength() const { return bytePos + (bitPos != 0 ? 1 : 0); }
    bool IsFailed() const { return failed; }

private:
    // Cursor move without growth, for reads already checked against the capacity.
    void AdvanceBits(int64_t n);

    int32_t growStep;
    int32_t growStepInUse;
    int32_t capacity = 0;
    bool failed = false;
    int32_t bytePos = 0;
    int32_t bitPos = 0;
    uint8_t* data = nullptr;
};
