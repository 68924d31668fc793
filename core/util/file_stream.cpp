/*
 * Wraps a C stdio file so that a caller can run many reads or writes and test one lasting flag at
 * the end. Opening closes the previous file first and clears a flag only on success. Integers and
 * padding go out through Write, which asks the test hook, advances the position and records
 * failures. Because stdio buffers, a write error may surface only in Flush, Sync or Close.
 * CopyFrom lets the kernel take whole large pieces and moves the rest through the caller's buffer,
 * while CFileBuffer reads a whole file through the same stream.
 */
#include "core/util/file_stream.h"

#include <atomic>

#include "core/util/file_error.h"
#include "core/util/file_system.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/types.h>
#ifdef __linux__
#include <fcntl.h>
#include <unistd.h>
#endif

CFileStream::~CFileStream()
{
    Close();
}

bool CFileStream::Open(const QString& path, const char* mode)
{
    Close();
    file = OpenFileW(path, mode);
    // Only the first letter counts: "rb" is a reader, "wb" and "ab" are writers. Close, Sync and
    // the kernel copy depend on this.
    writing = file && mode[0] != 'r';
    return file != nullptr;
}

bool CFileStream::OpenRead(const QString& path)
{
    if (!Open(path, "rb"))
        return false;
    // Cleared only after a successful open: a new stream starts with both flags true, so unchecked
    // reads after a failed first open still end as an error.
    readError = false;
    return true;
}

bool CFileStream::OpenWrite(const QString& path)
{
    if (!Open(path, "wb"))
        return false;
    writeError = false;
    return true;
}

bool CFileStream::OpenAppend(const QString& path)
{
    if (!FileExists(path))
        return OpenWrite(path);
    if (!Open(path, "ab"))
        return false;
    writeError = false;
    return true;
}

void CFileStream::Close()
{
    if (file) {
        // Buffered writes reach the disk here; a write stream that cannot flush has lost data.
        if (std::fclose(file) != 0 && writing) {
            NoteFileError(errno);
            writeError = true;
        }
    }
    // fclose gives up the FILE even when it fails, so the pointer is dropped either way. The error
    // flags are left alone for the caller to test.
    file = nullptr;
    writing = false;
    position = 0;
    writebackEvery = 0;
    writebackFrom = 0;
}

void CFileStream::StartWritebackEvery(int64_t bytes)
{
    writebackEvery = writing && bytes > 0 ? bytes : 0;
    writebackFrom = position;
}

bool CFileStream::Read(void* buffer, int32_t n)
{
    if (n <= 0 || !file || !buffer)
        return false;
    size_t got = std::fread(buffer, 1, static_cast<size_t>(n), file);
    // Advances by the request, not by what arrived: asking for 8 bytes where 5 remain moves the
    // position by 8, zeroes the last 3 and sets the flag.
    position += n;
    if (got == static_cast<size_t>(n))
        return true;
    std::memset(static_cast<uint8_t*>(buffer) + got, 0, static_cast<size_t>(n) - got);
    readError = true;
    return false;
}

namespace {
std::atomic<TFileFaultHook> g_faultHook{nullptr};
}  // namespace

void SetFileFaultHook(TFileFaultHook hook)
{
    g_faultHook.store(hook);
}

bool FileFaultHit(int step)
{
    // Loaded once, so the pointer tested is the one called even if another thread changes the hook
    // in between.
    const TFileFaultHook hook = g_faultHook.load();
    if (!hook || !hook(step))
        return false;
    NoteFileError(step == kFaultWrite ? ENOSPC : step == kFaultSync ? EIO : EACCES);
    return true;
}

bool CFileStream::Write(const void* bytes, int32_t n)
{
    if (n <= 0 || !file || !bytes)
        return false;
    if (FileFaultHit(kFaultWrite)) {
        position += n;
        writeError = true;
        return false;
    }
    size_t put = std::fwrite(bytes, 1, static_cast<size_t>(n), file);
    position += n;
    if (put != static_cast<size_t>(n)) {
        NoteFileError(errno);
        writeError = true;
        return false;
    }
#ifdef __linux__
    // What the stream's buffer still holds is taken with the next range.
    if (writebackEvery > 0 && position - writebackFrom >= writebackEvery) {
        ::sync_file_range(fileno(file), off_t(writebackFrom), off_t(position - writebackFrom), SYNC_FILE_RANGE_WRITE);
        // With a step of 1000 and writes of 600 bytes, the first write starts nothing; the second
        // reaches 1200, starts the range 0 to 1200 and moves the mark there.
        writebackFrom = position;
    }
#endif
    return true;
}

bool CFileStream::WriteInt32(int32_t value)
{
    return WriteIntBytes(value, 4);
}

bool CFileStream::WriteIntBytes(int32_t value, int32_t n)
{
    if (n < 1 || n > 4 || !file)
        return false;
    // Unsigned shifts make the byte order independent of the machine: 0x01020304 with n = 3 is
    // written as 04 03 02.
    uint32_t v = static_cast<uint32_t>(value);
    uint8_t bytes[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                        static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
    return Write(bytes, n);
}

bool CFileStream::PadTo4(int32_t count, bool fill)
{
    if (count < 0)
        return false;
    // Works from the block's own length, not the stream position: 5 gives r = 1 and three pad
    // bytes, 8 gives none and succeeds even without an open file.
    int32_t r = count % 4;
    if (r == 0)
        return true;
    if (!file)
        return false;
    uint8_t pad[3];
    std::memset(pad, fill ? 0xFF : 0x00, sizeof(pad));
    return Write(pad, 4 - r);
}

bool CFileStream::Skip(int64_t offset)
{
    if (!file)
        return false;
    // A failed seek shows only in the result, as neither flag is set. Seeking a reader past the
    // end of a regular file succeeds; the next Read then comes up short.
    bool ok = fseeko(file, static_cast<off_t>(offset), SEEK_CUR) == 0;
    position += offset;
    return ok;
}

void CFileStream::SkipToAlign(int32_t n)
{
    if (n <= 0 || !file)
        return;
    // Aligns the counted position, which after OpenAppend starts at 0 whatever the file's size.
    // Position 10 with n = 8 gives r = 2 and a step of 6.
    uint64_t r = static_cast<uint64_t>(position) % static_cast<uint64_t>(n);
    if (r == 0)
        return;
    int64_t forward = static_cast<int64_t>(static_cast<uint64_t>(n) - r);
    fseeko(file, static_cast<off_t>(forward), SEEK_CUR);
    position += forward;
}

bool CFileStream::Rewind()
{
    if (!file)
        return false;
    bool ok = fseeko(file, 0, SEEK_SET) == 0;
    position = 0;
    return ok;
}

bool CFileStream::Flush()
{
    if (!file)
        return false;
    if (std::fflush(file) != 0) {
        if (writing) {
            NoteFileError(errno);
            writeError = true;
        }
        return false;
    }
    return true;
}

bool CFileStream::Sync()
{
    // The flush has to come first: fdatasync covers only bytes the system already holds, not those
    // still in the stdio buffer.
    if (!Flush() || !writing)
        return false;
    if (FileFaultHit(kFaultSync)) {
        writeError = true;
        return false;
    }
#ifdef __linux__
    if (::fdatasync(fileno(file)) != 0) {
        NoteFileError(errno);
        writeError = true;
        return false;
    }
#endif
    return true;
}

namespace {

constexpr int64_t kKernelCopyPiece = int64_t(16) << 20;  // bytes per kernel copy, writeback started after each

}  // namespace

int64_t CFileStream::CopyInKernel(CFileStream& source, int64_t count)
{
#ifdef __linux__
    if (!file || !source.file || !writing || source.writing || count < kKernelCopyPiece)
        return 0;
    // The streams' buffers out of the way: the copy then reads and writes at their true positions.
    if (std::fflush(file) != 0)
        return 0;
    // Passing these offsets to copy_file_range leaves the descriptors' own offsets unmoved, so
    // both streams are repositioned after the loop. A stream that cannot tell its offset, such as
    // a pipe, is left to the buffered copy.
    off_t in = ftello(source.file), out = ftello(file);
    if (in < 0 || out < 0)
        return 0;
    const int fdIn = fileno(source.file), fdOut = fileno(file);
    const off_t outStart = out;
    int64_t copied = 0;
    // Only whole pieces are taken: of 40 MiB, two pieces of 16 MiB go here and 8 MiB remain for
    // CopyFrom's loop.
    while (count - copied >= kKernelCopyPiece) {
        // As Write: the test hook is asked once per piece, which fails it as a full disk would.
        if (FileFaultHit(kFaultWrite)) {
            writeError = true;
            break;
        }
        const off_t pieceStart = out;
        int64_t left = kKernelCopyPiece;
        while (left > 0) {
            // The call may take less than asked, so it repeats for the rest and advances both
            // offsets itself. A result of 0 or -1 leaves left above 0, which ends the outer loop
            // too; what was taken of the piece still counts as copied.
            const ssize_t n = ::copy_file_range(fdIn, &in, fdOut, &out, size_t(left), 0);
            if (n <= 0)
                break;
            left -= n;
        }
        copied += kKernelCopyPiece - left;
        if (left > 0)
            break;  // not taken, or the source is short: the buffered copy goes on from here
        // The disk starts on the piece while the next one is copied, so that a sync after the copy
        // finds little left to write.
        ::sync_file_range(fdOut, pieceStart, off_t(kKernelCopyPiece), SYNC_FILE_RANGE_WRITE);
    }
    // Both files at the end of what was copied, for the buffered reads and writes that follow.
    if (fseeko(source.file, in, SEEK_SET) != 0)
        source.readError = true;
    if (fseeko(file, outStart + off_t(copied), SEEK_SET) != 0)
        writeError = true;
    source.position += copied;
    // A failed write ends the copy, its position moved over the whole count as Write's are.
    position += writeError ? count : copied;
    // Returning the whole count leaves CopyFrom nothing to do, so it writes nothing more behind a
    // failed piece.
    return writeError ? count : copied;
#else
    (void)source;
    (void)count;
    return 0;
#endif
}

void CFileStream::CopyFrom(CFileStream& source, void* buffer, int32_t chunkSize, int64_t count)
{
    if (count <= 0 || chunkSize <= 0 || !buffer)
        return;
    count -= CopyInKernel(source, count);
    if (count <= 0)
        return;
    // The strict comparison leaves a last block of 1 to chunkSize bytes: 10 bytes in chunks of 4
    // go as 4, 4 and 2, and 8 bytes as 4 and 4. Results go unchecked because a short read is
    // filled with zeros, keeping the output's length, and the source's flag reports it.
    while (count > chunkSize) {
        source.Read(buffer, chunkSize);
        Write(buffer, chunkSize);
        count -= chunkSize;
    }
    source.Read(buffer, static_cast<int32_t>(count));
    Write(buffer, static_cast<int32_t>(count));
}

bool CFileBuffer::Load(const QString& path)
{
    if (!FileExists(path))
        return false;
    int64_t fileSize = GetFileSize(path);
    if (fileSize <= 0)
        return false;
    CFileStream stream;
    if (!stream.OpenRead(path))
        return false;
    Free();
    // Matters where size_t is narrower than 64 bits: the casts below would otherwise cut the size
    // and allocate too small a block.
    if (static_cast<uint64_t>(fileSize) > SIZE_MAX)
        return false;
    data = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(fileSize)));
    if (!data)
        return false;
    // Read takes int counts: large files come in chunks.
    const int64_t kChunk = int64_t(1) << 30;
    for (int64_t done = 0; done < fileSize; done += kChunk) {
        int64_t len = fileSize - done < kChunk ? fileSize - done : kChunk;
        // A file that shrank after its size was taken ends here with a short read, and the partly
        // filled block is released.
        if (!stream.Read(data + done, static_cast<int32_t>(len))) {
            Free();
            return false;
        }
    }
    size = fileSize;
    return true;
}

void CFileBuffer::Free()
{
    // free accepts null, so calling this twice, or before the destructor, does no harm.
    std::free(data);
    data = nullptr;
    size = 0;
}
