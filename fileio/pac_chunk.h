#pragma once
// Files of named "PAC " chunks: a 132-byte header, then the payload, chunk after chunk with no file
// header, index or alignment. Writers append; readers find a chunk by name by scanning the headers from
// the start of the sequence, which may lie inside a larger file.
//
// Readers take the file as hostile: sizes are unsigned, positions 64-bit, every size is checked
// against the bytes left before anything is allocated, and inflated data is capped. A damaged chunk
// reads as missing (false), never as a crash, a hang or an allocation the file merely asks for.

#include "core/util/file_stream.h"

#include <QString>

#include <cstdint>

// A little-endian u32 at p (any alignment), read and written.
inline uint32_t ReadLE32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline void WriteLE32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// The header as it lies in the file (little-endian).
struct TPacChunkHeader {
    static constexpr uint32_t kMagic = 0x20434150u;  // "PAC "
    static constexpr int kSize = 132;
    static constexpr int kNameBytes = 64;

    uint32_t magic = kMagic;
    uint32_t recordSize = 0;  // 132 + storedSize
    uint32_t compression = 0;  // 0 stored, 1 zlib
    uint32_t storedSize = 0;
    uint32_t unpackedSize = 0;
    uint8_t reserved[48] = {};
    char name[kNameBytes] = {};

    // The name up to its first NUL (all 64 bytes when there is none).
    QByteArray Name() const;
};

constexpr uint32_t kPacStored = 0;
constexpr uint32_t kPacZlib = 1;

// ---- Writing ----

bool OpenChunkWriter(CFileStream& stream, const QString& path);
// Appends one chunk; false, with nothing written, for a name of 64 or more characters, a compression
// other than 0 and 1, a negative size, or a compression buffer that cannot be had.
bool WritePacChunk(CFileStream& stream, const void* data, int size, const char* name, uint32_t compression);
// Stores the stream position in headerOffset and appends 132 zero bytes for PatchPacChunk to fill.
CFileStream& WritePacPlaceholder(CFileStream& stream, int64_t& headerOffset);
// Rewrites the placeholder at headerOffset as a stored chunk of payloadSize bytes and returns the stream
// to where it was. False, changing nothing, for a name of 64 or more characters or a chunk that would
// not fit the format's 32-bit sizes below 2 GiB.
bool PatchPacChunk(CFileStream& stream, int64_t headerOffset, int64_t payloadSize, const char* name);
// Closes the file; true when it was open and no write since opening failed.
bool CloseChunkWriter(CFileStream& stream);

// ---- Reading ----

class CPacReader {
public:
    CPacReader() = default;
    bool Open(const QString& path);
    void Close() { stream.Close(); }
    void SetChunkStart(int64_t offset) { chunkStart = offset; }
    int64_t GetChunkStart() const { return chunkStart; }
    int64_t GetFileSize() const { return fileSize; }

    CFileStream stream;

private:
    int64_t chunkStart = 0;
    int64_t fileSize = 0;
};

// The header of the first chunk of that name; false when there is none before the end of the file, the
// first bytes that are not a chunk header, or a chunk whose payload would run past the end.
bool FindPacChunkHeader(CPacReader& reader, const char* name, TPacChunkHeader& header);
// The decompressed payload of the first chunk of that name in a malloc block the caller frees (null for
// an empty payload). False, with data null, when the chunk is missing or damaged: a stored chunk whose
// two sizes differ, a zlib chunk that claims more than 2^31 - 1 bytes or more than 1,032 times its
// stored size plus 64 KiB, zlib data that does not inflate to exactly unpackedSize bytes, another
// compression, a short read or a failed allocation.
bool ReadPacChunk(CPacReader& reader, const char* name, TPacChunkHeader& header, void*& data);
// ReadPacChunk into a malloc block the caller keeps between reads: data (capacity bytes, both 0 at first)
// is grown only for a larger payload and stays the caller's on failure too. Same checks and result.
bool ReadPacChunkReuse(CPacReader& reader, const char* name, TPacChunkHeader& header, void*& data,
                       size_t& capacity);
// Appends the first chunk of that name to destination under newName, every other header field and the
// payload as stored. False when there is none, newName has 64 or more characters, the transfer buffer
// cannot be had or the source ends early.
bool CopyPacChunk(CPacReader& reader, const char* name, const char* newName, CFileStream& destination);
// Walks every chunk header from start: true when each payload lies within the bytes left and the last
// one ends exactly at end (the file's end when end is negative). The check of a written chunk file.
bool VerifyPacChunkFile(const QString& path, int64_t start = 0, int64_t end = -1);
