/*
 * Writes, finds, reads, copies and checks named chunks that follow one another in a file. Lookups
 * share one forward scan that starts at the reader's chunk start and leaves the stream at the
 * payload, so reading or copying goes on from there. A writer either knows the payload size
 * beforehand or appends a blank header and fills it in once the payload is written. The chunk
 * writers leave failed writes mostly to the stream's error flag, which is asked when the writer is
 * closed.
 */
#include "fileio/pac_chunk.h"

#include "core/util/file_system.h"
#include "core/util/zlib_helpers.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

constexpr int kHeaderSize = TPacChunkHeader::kSize;
// CopyPacChunk moves payloads through a buffer of this size, so a large chunk is not held in
// memory whole.
constexpr int kCopyBlock = 65536;
// The largest payload a chunk can carry: recordSize is u32, and chunks stay below 2 GiB.
constexpr int64_t kMaxPayload = int64_t(std::numeric_limits<int32_t>::max()) - kHeaderSize;

// Places the fields by offset instead of copying the struct, so host byte order cannot reach the
// file: five u32 in bytes 0 to 19, reserved in 20 to 67, the name in 68 to 131.
void Encode(const TPacChunkHeader& h, uint8_t* out)
{
    WriteLE32(out, h.magic);
    WriteLE32(out + 4, h.recordSize);
    WriteLE32(out + 8, h.compression);
    WriteLE32(out + 12, h.storedSize);
    WriteLE32(out + 16, h.unpackedSize);
    std::memcpy(out + 20, h.reserved, sizeof h.reserved);
    std::memcpy(out + 68, h.name, sizeof h.name);
}

// The mirror of Encode; the offsets of both must change together. Nothing is checked here, so
// magic and sizes are the caller's to judge.
void Decode(const uint8_t* in, TPacChunkHeader& h)
{
    h.magic = ReadLE32(in);
    h.recordSize = ReadLE32(in + 4);
    h.compression = ReadLE32(in + 8);
    h.storedSize = ReadLE32(in + 12);
    h.unpackedSize = ReadLE32(in + 16);
    std::memcpy(h.reserved, in + 20, sizeof h.reserved);
    std::memcpy(h.name, in + 68, sizeof h.name);
}

// Copies a name of at most 63 characters into the NUL-padded field; false for a longer or null name.
bool SetName(TPacChunkHeader& h, const char* name)
{
    if (!name)
        return false;
    // The bound stops the search at 64 bytes: 63 characters pass and 64 fail, which leaves at
    // least one NUL in the field.
    const size_t length = strnlen(name, TPacChunkHeader::kNameBytes);
    if (length >= size_t(TPacChunkHeader::kNameBytes))
        return false;
    std::memset(h.name, 0, sizeof h.name);
    std::memcpy(h.name, name, length);
    return true;
}

bool WriteHeader(CFileStream& stream, const TPacChunkHeader& h)
{
    uint8_t bytes[kHeaderSize];
    Encode(h, bytes);
    return stream.Write(bytes, kHeaderSize);
}

// The scan shared by find, read and copy. On success the stream stands at the first payload byte and
// the payload is known to lie within the file.
bool Scan(CPacReader& reader, const char* name, TPacChunkHeader& header)
{
    // An earlier lookup may have left the stream anywhere, so each scan starts over from the
    // beginning of the file.
    if (!name || !reader.stream.Rewind())
        return false;
    const int64_t fileSize = reader.GetFileSize();
    int64_t offset = reader.GetChunkStart();
    if (offset < 0 || offset > fileSize || !reader.stream.Skip(offset))
        return false;
    // Bounded at 65, one more than a stored name can have, so an overlong name matches nothing
    // instead of matching by its first 64 bytes.
    const size_t nameLength = strnlen(name, TPacChunkHeader::kNameBytes + 1);
    for (;;) {
        // Also what ends the loop: offset grows by at least 132 a round, even when payloads are
        // empty.
        if (fileSize - offset < kHeaderSize)
            return false;
        uint8_t bytes[kHeaderSize];
        if (!reader.stream.Read(bytes, kHeaderSize))
            return false;
        Decode(bytes, header);
        offset += kHeaderSize;
        // offset is already past the header, so the difference is the room left for the payload
        // and cannot be negative. In a file of 1,000 bytes a first chunk may claim up to 868.
        if (header.magic != TPacChunkHeader::kMagic || header.storedSize > uint64_t(fileSize - offset))
            return false;
        const QByteArray stored = header.Name();
        if (size_t(stored.size()) == nameLength && std::memcmp(stored.constData(), name, nameLength) == 0)
            return true;
        if (!reader.stream.Skip(int64_t(header.storedSize)))
            return false;
        offset += header.storedSize;
    }
}

}  // namespace

QByteArray TPacChunkHeader::Name() const
{
    return QByteArray(name, int(strnlen(name, kNameBytes)));
}

bool OpenChunkWriter(CFileStream& stream, const QString& path)
{
    return stream.OpenWrite(path);
}

bool WritePacChunk(CFileStream& stream, const void* data, int size, const char* name, uint32_t compression)
{
    TPacChunkHeader h;
    if (!SetName(h, name) || size < 0 || (size > 0 && !data) || int64_t(size) > kMaxPayload)
        return false;
    if (compression == kPacStored) {
        h.storedSize = h.unpackedSize = uint32_t(size);
        h.recordSize = uint32_t(size) + kHeaderSize;
        // A failed write is not returned from here; it stays in the stream's error flag for
        // CloseChunkWriter.
        WriteHeader(stream, h);
        if (size > 0)
            stream.Write(data, size);
        return true;
    }
    if (compression != kPacZlib)
        return false;
    // Leaves 64 KiB of room for data that does not shrink, so 100 bytes get 65,636. The sum is
    // taken in 64 bits because it could overflow an int.
    const int64_t capacity64 = int64_t(size) + 65536;
    const int capacity = capacity64 > kMaxPayload ? int(kMaxPayload) : int(capacity64);
    void* buffer = std::malloc(size_t(capacity));
    if (!buffer)
        return false;
    int length = 0;
    // Compression comes before the first write: the header needs the compressed length, and a
    // failure leaves the stream untouched.
    if (!ZlibCompress(data, size, buffer, length, capacity)) {
        std::free(buffer);
        return false;
    }
    h.compression = kPacZlib;
    h.storedSize = uint32_t(length);
    h.unpackedSize = uint32_t(size);
    h.recordSize = uint32_t(length) + kHeaderSize;
    WriteHeader(stream, h);
    if (length > 0)
        stream.Write(buffer, length);
    std::free(buffer);
    return true;
}

CFileStream& WritePacPlaceholder(CFileStream& stream, int64_t& headerOffset)
{
    // Taken before the zeros go out, so it names the header's first byte. Until it is patched, the
    // zero magic makes a scan stop here.
    headerOffset = stream.GetPosition();
    static const uint8_t zeros[kHeaderSize] = {};
    stream.Write(zeros, kHeaderSize);
    return stream;
}

bool PatchPacChunk(CFileStream& stream, int64_t headerOffset, int64_t payloadSize, const char* name)
{
    TPacChunkHeader h;
    if (!SetName(h, name) || payloadSize < 0 || payloadSize > kMaxPayload || headerOffset < 0)
        return false;
    h.storedSize = h.unpackedSize = uint32_t(payloadSize);
    h.recordSize = uint32_t(payloadSize) + kHeaderSize;
    const int64_t position = stream.GetPosition();
    // A failed write also lands in the write-error flag, which CloseChunkWriter reports.
    return stream.Rewind() && stream.Skip(headerOffset) && WriteHeader(stream, h) && stream.Rewind() &&
           stream.Skip(position);
}

bool CloseChunkWriter(CFileStream& stream)
{
    // The flag stands from construction until a file is opened for writing.
    stream.Close();
    return !stream.HasWriteError();
}

bool CPacReader::Open(const QString& path)
{
    // The size is taken once, and the scans measure against it. chunkStart is not reset, so it may
    // be set before or after opening.
    fileSize = ::GetFileSize(path);
    return stream.OpenRead(path);
}

bool FindPacChunkHeader(CPacReader& reader, const char* name, TPacChunkHeader& header)
{
    return Scan(reader, name, header);
}

namespace {

// The read shared by ReadPacChunk and ReadPacChunkReuse; buffer(n) gives room for n bytes or null.
template <class TBuffer>
bool ReadChunkPayload(CPacReader& reader, const char* name, TPacChunkHeader& header, TBuffer&& buffer,
                      uint8_t*& out)
{
    out = nullptr;
    if (!Scan(reader, name, header))
        return false;
    const uint32_t stored = header.storedSize;
    const uint32_t unpacked = header.unpackedSize;
    if (stored > uint32_t(std::numeric_limits<int32_t>::max()))
        return false;
    if (header.compression == kPacStored) {
        if (unpacked != stored)
            return false;
    } else if (header.compression == kPacZlib) {
        // Deflate expands by at most about 1,032 to 1, so a larger claim cannot be true. 100
        // stored bytes may claim up to 168,736, and this is settled before the buffer is
        // requested.
        if (unpacked > uint32_t(std::numeric_limits<int32_t>::max()) ||
            uint64_t(unpacked) > 1032ull * stored + 65536ull)
            return false;
    } else {
        return false;
    }
    // An empty payload succeeds without a buffer, so out stays null.
    if (unpacked == 0)
        return true;
    out = buffer(unpacked);
    if (!out)
        return false;
    if (header.compression == kPacStored)
        return reader.stream.Read(out, int32_t(unpacked));
    void* packed = stored ? std::malloc(stored) : nullptr;
    int length = 0;
    // A zlib chunk with no stored bytes but a claimed size has no packed block and fails here. The
    // length must match exactly, or the end of the buffer would be left unfilled.
    const bool ok = packed && reader.stream.Read(packed, int32_t(stored)) &&
                    ZlibUncompress(packed, int(stored), out, length, int(unpacked)) && length == int(unpacked);
    std::free(packed);
    return ok;
}

}  // namespace

bool ReadPacChunk(CPacReader& reader, const char* name, TPacChunkHeader& header, void*& data)
{
    data = nullptr;
    uint8_t* out = nullptr;
    const bool ok = ReadChunkPayload(
        reader, name, header, [](uint32_t n) { return static_cast<uint8_t*>(std::malloc(n)); }, out);
    // The block may already exist when reading or inflating fails, so it is freed before the
    // caller sees a null.
    if (!ok) {
        std::free(out);
        return false;
    }
    data = out;
    return true;
}

bool ReadPacChunkReuse(CPacReader& reader, const char* name, TPacChunkHeader& header, void*& data,
                       size_t& capacity)
{
    uint8_t* out = nullptr;
    return ReadChunkPayload(
        reader, name, header,
        [&](uint32_t n) -> uint8_t* {
            // The old contents are not needed, so the block is freed and allocated anew instead of
            // being copied by a realloc. After a failed allocation data is null and capacity 0,
            // which still agree.
            if (n > capacity || !data) {
                std::free(data);
                data = std::malloc(n);
                capacity = data ? n : 0;
            }
            return static_cast<uint8_t*>(data);
        },
        out);
}

bool CopyPacChunk(CPacReader& reader, const char* name, const char* newName, CFileStream& destination)
{
    // Holds only the padded new name, checked before anything reaches the destination.
    TPacChunkHeader probe;
    if (!SetName(probe, newName))
        return false;
    void* buffer = std::malloc(kCopyBlock);
    if (!buffer)
        return false;
    TPacChunkHeader h;
    bool ok = Scan(reader, name, h);
    if (ok) {
        std::memcpy(h.name, probe.name, sizeof h.name);
        ok = WriteHeader(destination, h);
        // Copies the stored bytes without inflating them: 150,000 go as 65,536, 65,536 and 18,928.
        // A failure midway leaves a partial chunk in the destination.
        for (uint32_t left = h.storedSize; ok && left > 0;) {
            const int32_t n = left > uint32_t(kCopyBlock) ? kCopyBlock : int32_t(left);
            ok = reader.stream.Read(buffer, n) && destination.Write(buffer, n);
            left -= uint32_t(n);
        }
    }
    std::free(buffer);
    return ok;
}

bool VerifyPacChunkFile(const QString& path, int64_t start, int64_t end)
{
    CPacReader reader;
    if (!reader.Open(path))
        return false;
    const int64_t stop = end < 0 ? reader.GetFileSize() : end;
    if (start < 0 || start > stop || stop > reader.GetFileSize() || !reader.stream.Skip(start))
        return false;
    // offset cannot jump over stop, because each payload is checked against the bytes left. An
    // empty sequence, with start equal to stop, passes.
    for (int64_t offset = start; offset != stop;) {
        uint8_t bytes[kHeaderSize];
        if (stop - offset < kHeaderSize || !reader.stream.Read(bytes, kHeaderSize))
            return false;
        TPacChunkHeader h;
        Decode(bytes, h);
        offset += kHeaderSize;
        // Stricter than Scan, which ignores recordSize. The sum is taken in 64 bits so that a
        // wrapped value cannot match.
        if (h.magic != TPacChunkHeader::kMagic || h.storedSize > uint64_t(stop - offset) ||
            h.recordSize != uint64_t(h.storedSize) + kHeaderSize || !reader.stream.Skip(h.storedSize))
            return false;
        offset += h.storedSize;
    }
    return true;
}
