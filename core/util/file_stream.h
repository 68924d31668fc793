#pragma once
// Binary file stream by wide path that counts its position and keeps read- and write-error flags,
// and a whole file loaded into one C-heap block.

#include <QString>

#include <cstdint>
#include <cstdio>

// Callers run a sequence of reads or writes unchecked and test the flags afterwards. A short read
// or a failed write sets its flag and the stream goes on: later calls still run and the position
// still advances by the requested counts. Both flags are set until a file is opened for reading
// (clears the read flag) or for writing (clears the write flag).
class CFileStream {
public:
    CFileStream() = default;
    ~CFileStream();
    CFileStream(const CFileStream&) = delete;
    CFileStream& operator=(const CFileStream&) = delete;

    // Each closes any open file and starts at position 0; a failed open leaves no file open and
    // the flags unchanged.
    bool OpenRead(const QString& path);
    bool OpenWrite(const QString& path);   // creates or truncates
    bool OpenAppend(const QString& path);  // writes go to the end; the position still starts at 0
    // Closes the file and resets the position. A failed final flush of a written file sets the
    // write-error flag, so writers test it after Close.
    void Close();

    // n bytes; true only when all were read. A short read sets the read-error flag and fills the
    // rest of the buffer with zeros.
    bool Read(void* buffer, int32_t n);
    bool Write(const void* bytes, int32_t n);
    // Write, except that n <= 0 writes nothing and succeeds.
    bool WriteBytes(const void* bytes, int32_t n) { return n <= 0 || Write(bytes, n); }
    bool WriteInt32(int32_t value);                // least significant byte first
    bool WriteIntBytes(int32_t value, int32_t n);  // the n (1..4) low bytes, least significant first
    bool WriteInt(int32_t value, int32_t n) { return WriteIntBytes(value, n); }
    // Pads a block of `count` bytes to a multiple of 4 with 0xFF (fill) or 0x00 bytes.
    bool PadTo4(int32_t count, bool fill);
    bool Skip(int64_t offset);  // relative seek; the position moves by offset even when it fails
    void SkipToAlign(int32_t n);  // seeks forward to the next multiple of n of the position
    void SkipAlign(int32_t n) { SkipToAlign(n); }
    bool Rewind();
    // Hands the buffered writes to the system, so that they outlive the process; false, setting the
    // write-error flag, when they cannot be written.
    bool Flush();
    // Flush, then the file's data on the disk itself (fdatasync): what was written before a sync reaches the
    // disk before what is written after it, also through a power loss. False, setting the write-error flag,
    // when either fails.
    bool Sync();
    int64_t GetPosition() const { return position; }
    // Copies count bytes from source to this stream through the caller's buffer of chunkSize bytes; large
    // copies between files go through the kernel where it can (the same bytes, no pass through the buffer).
    void CopyFrom(CFileStream& source, void* buffer, int32_t chunkSize, int64_t count);

    // For a large file written now and flushed to disk soon: from here on the disk is started on every
    // bytes written (0 stops it), so that the flush finds little left. Until the next open.
    void StartWritebackEvery(int64_t bytes);

    bool HasReadError() const { return readError; }
    bool ReadFailed() const { return readError; }
    bool HasWriteError() const { return writeError; }

private:
    bool Open(const QString& path, const char* mode);
    // The leading whole pieces of a CopyFrom copied file to file by the kernel: the bytes copied, or count
    // after a failed write.
    int64_t CopyInKernel(CFileStream& source, int64_t count);

    FILE* file = nullptr;
    int64_t position = 0;  // bytes read, written or skipped since the open
    bool readError = true;
    bool writeError = true;
    bool writing = false;  // the open file was opened for writing or appending
    int64_t writebackEvery = 0;  // StartWritebackEvery's bytes, 0 none
    int64_t writebackFrom = 0;   // the position the next writeback starts at
};

// For tests: asked before every CFileStream write (kFaultWrite), before the rename of the save rule
// (kFaultRename) and before the disk step of every CFileStream::Sync (kFaultSync); when it returns true that
// step fails as a full disk, a refused rename or a failing disk would, and records ENOSPC, EACCES or EIO as its
// reason (core/util/file_error.h). Null (the default) fails nothing.
enum : int { kFaultWrite = 0, kFaultRename = 1, kFaultSync = 2 };
using TFileFaultHook = bool (*)(int step);
void SetFileFaultHook(TFileFaultHook hook);
bool FileFaultHit(int step);

// A whole file in one malloc block, released with Free (also by the destructor).
class CFileBuffer {
public:
    CFileBuffer() = default;
    ~CFileBuffer() { Free(); }
    CFileBuffer(const CFileBuffer&) = delete;
    CFileBuffer& operator=(const CFileBuffer&) = delete;

    // Fails and keeps the old contents when the file is missing, empty or cannot be opened. Past
    // that the old block is released first: when the new one cannot be allocated or read, the
    // result is false with no data.
    bool Load(const QString& path);
    void Free();
    uint8_t* GetData() const { return data; }
    int64_t GetSize() const { return size; }

protected:
    uint8_t* data = nullptr;
    int64_t size = 0;
};
