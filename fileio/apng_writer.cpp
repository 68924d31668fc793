/*
 * Builds an animated PNG frame by frame, compressing each rectangle in memory before any of its
 * chunks are written. AddFrame drives the work: CompressRect fills the shared row and stream
 * buffers, WriteChunk wraps each piece, and WriteEnd finishes the file and corrects the frame
 * count at its remembered offset. Open must come first, since it resets the state kept per file. A
 * failed chunk write or seek sets a flag that makes later frames be refused until the next Open.
 * SavePng runs the same path for one image.
 */
#include "fileio/apng_writer.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "core/util/byte_buffer.h"
#include "core/util/file_system.h"
#include "fileio/png_chunks.h"

namespace {

// Shifting puts the most significant byte first on any host: 0x00002004 becomes 00 20 04 after a
// leading 00.
void ApngPutU32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

uint16_t ApngClampU16(int v)
{
    // Clamped before narrowing, because a plain cast would wrap: 70000 would become 4464, while
    // here it becomes 65535 and a negative value 0.
    return uint16_t(std::clamp(v, 0, 0xFFFF));
}

// One row of 0xAARRGGBB pixels as filter byte 0 and R, G, B, A.
void ApngPackRow(const uint32_t* __restrict src, int w, uint8_t* __restrict out)
{
    out[0] = 0;
    uint8_t* p = out + 1;
    for (int x = 0; x < w; ++x) {
        // The pixel 0x80FF2010 is stored as FF 20 10 80: alpha moves from the top of the word to
        // the end.
        const uint32_t c = src[x];
        p[4 * x + 0] = uint8_t(c >> 16);
        p[4 * x + 1] = uint8_t(c >> 8);
        p[4 * x + 2] = uint8_t(c);
        p[4 * x + 3] = uint8_t(c >> 24);
    }
}

}  // namespace

CApngWriter::~CApngWriter()
{
    Close();
}

bool CApngWriter::Open(const QString& filePath, int denominator, int plays, bool inPlace)
{
    // A writer used for a second file finishes the first one here, before the resets below forget
    // its state.
    if (opened && !closed)
        Close();
    opened = false;
    closed = false;
    closeResult = false;
    failed = false;
    frameCount = 0;
    sequence = 0;
    actlPosition = 0;
    endPosition = 0;
    fileLength = 0;
    growsInPlace = inPlace;
    width = height = 0;
    path = filePath;
    delayDenominator = denominator;
    numPlays = plays;
    if (!file.OpenWrite(path))
        return false;
    if (!file.Write(kPngSignature, 8)) {
        file.Close();
        RemoveFile(path);
        return false;
    }
    opened = true;
    return true;
}

bool CApngWriter::WriteChunk(const char* type, const uint8_t* head, int headLength, const uint8_t* data, int length)
{
    const int body = headLength + length;
    // Twelve bytes surround the body: length, type and CRC, four each. The chunk is assembled in
    // one buffer so that it goes out in a single write.
    chunk.resize(size_t(body) + 12);
    uint8_t* p = chunk.data();
    ApngPutU32(p, uint32_t(body));
    std::memcpy(p + 4, type, 4);
    if (headLength > 0)
        std::memcpy(p + 8, head, size_t(headLength));
    if (length > 0)
        std::memcpy(p + 8 + headLength, data, size_t(length));
    // The CRC covers the type and the body but not the length field, hence the start at p + 4.
    ApngPutU32(p + 8 + body, crc.Compute(p + 4, size_t(body) + 4));
    if (!file.Write(p, body + 12))
        failed = true;
    return !failed;
}

// The body is two 32-bit numbers whatever the count, so the chunk is always 20 bytes and a rewrite
// at actlPosition covers the old one exactly.
bool CApngWriter::WriteControl(int frames)
{
    CByteBuffer actl;
    actl.AppendBE32(uint32_t(frames));
    actl.AppendBE32(uint32_t(std::max(numPlays, 0)));
    return !actl.IsFailed() && WriteChunk("acTL", nullptr, 0, actl.GetData(), int(actl.GetLength()));
}

bool CApngWriter::CompressRect(const koru::CImage32& image, const TRect& rect, int& streamLength)
{
    // A 1000 by 500 rectangle gives rows of 4001 bytes, 2,000,500 in total and a bound of
    // 2,254,658. The sums are 64-bit so that the test against INT_MAX sees the true size.
    const int64_t rowBytes = int64_t(rect.w) * 4 + 1;
    const int64_t total = rowBytes * rect.h;
    // The deflater works in int counts; its worst case adds far less than an eighth.
    const int64_t bound = total + total / 8 + 4096;
    if (bound > INT_MAX)
        return false;
    if (!rowBuffer.Reserve(size_t(total)) || !streamBuffer.Reserve(size_t(bound)))
        return false;
    for (int y = 0; y < rect.h; ++y)
        ApngPackRow(image.PixelAddress(rect.x, rect.y + y), rect.w, rowBuffer.Get() + rowBytes * y);
    return deflater.Compress(rowBuffer.Get(), int(total), streamBuffer.Get(), streamLength, int(bound));
}

bool CApngWriter::AddFrame(const koru::CImage32& image, const TRect& rect, int delayNumerator)
{
    if (!opened || closed || failed || rect.w <= 0 || rect.h <= 0 || rect.x < 0 || rect.y < 0)
        return false;
    // Added in 64 bits, because x + w could overflow an int and slip past the test.
    if (int64_t(rect.x) + rect.w > image.Width() || int64_t(rect.y) + rect.h > image.Height())
        return false;
    if (frameCount == 0) {
        if (rect.x != 0 || rect.y != 0 || rect.w != image.Width() || rect.h != image.Height())
            return false;
    } else if (int64_t(rect.x) + rect.w > width || int64_t(rect.y) + rect.h > height) {
        return false;
    }
    // Compressed before anything of the frame is written, so that a frame refused for memory leaves the file
    // as it was.
    int streamLength = 0;
    if (!CompressRect(image, rect, streamLength))
        return false;
    // WriteEnd replaces endPosition, yet a growing file still needs the place of the previous
    // IEND, so it is taken beforehand.
    const int64_t lastEnd = endPosition;

    if (frameCount == 0) {
        width = image.Width();
        height = image.Height();
        CByteBuffer ihdr;
        ihdr.AppendBE32(uint32_t(width));
        ihdr.AppendBE32(uint32_t(height));
        const uint8_t format[5] = {8, kPngColourRgba, 0, 0, 0};
        ihdr.Append(format, 5);
        if (ihdr.IsFailed() || !WriteChunk("IHDR", nullptr, 0, ihdr.GetData(), int(ihdr.GetLength())))
            return false;
        // The count starts at 1 because WriteEnd does not rewrite it for the first frame of a
        // growing file.
        actlPosition = file.GetPosition();
        if (!WriteControl(1))
            return false;
    }
    CByteBuffer fctl;
    // When each stream fits one chunk, frame 0 uses number 0 (IDAT carries none), frame 1 uses 1
    // and 2, frame 2 uses 3 and 4.
    fctl.AppendBE32(uint32_t(sequence++));
    fctl.AppendBE32(uint32_t(rect.w));
    fctl.AppendBE32(uint32_t(rect.h));
    fctl.AppendBE32(uint32_t(rect.x));
    fctl.AppendBE32(uint32_t(rect.y));
    fctl.AppendBE16(ApngClampU16(delayNumerator));
    fctl.AppendBE16(ApngClampU16(delayDenominator));
    fctl.AppendByte(0);  // dispose: none
    fctl.AppendByte(0);  // blend: source
    if (fctl.IsFailed() || !WriteChunk("fcTL", nullptr, 0, fctl.GetData(), int(fctl.GetLength())))
        return false;
    const uint8_t* stream = streamBuffer.Get();
    for (int done = 0; done < streamLength;) {
        const int piece = std::min(streamLength - done, kPngMaxChunkData);
        bool ok;
        if (frameCount == 0) {
            ok = WriteChunk("IDAT", nullptr, 0, stream + done, piece);
        } else {
            uint8_t seq[4];
            ApngPutU32(seq, uint32_t(sequence++));
            ok = WriteChunk("fdAT", seq, 4, stream + done, piece);
        }
        if (!ok)
            return false;
        done += piece;
    }
    // Counted before WriteEnd, which writes frameCount into acTL.
    ++frameCount;
    return WriteEnd(lastEnd);
}

bool CApngWriter::SeekTo(int64_t at)
{
    // Skip takes a distance from the current position, negative on the way back to acTL.
    if (!file.Skip(at - file.GetPosition()))
        failed = true;
    return !failed;
}

bool CApngWriter::WriteEnd(int64_t lastEnd)
{
    // A growing file's frame is handed to the system before its IEND is written: whole from there on.
    if (growsInPlace && !file.Flush())
        failed = true;
    const int64_t end = file.GetPosition();
    if (failed || !WriteChunk("IEND", nullptr, 0, nullptr, 0))
        return false;
    const int64_t length = file.GetPosition();
    endPosition = end;
    if (growsInPlace) {
        // Each step reaches the system before the next: the frame and its IEND, the IEND before passed over,
        // the count. The frame and its IEND are on the disk itself before the other two are written, so that
        // after a power loss too the count never takes in a frame whose bytes did not reach the disk.
        if (!file.Sync())
            failed = true;
        // The old IEND and its replacement both have an empty body, so the overwrite touches
        // exactly 12 bytes. The first frame has no IEND before it. The last seek returns behind
        // the new IEND, where the next frame is appended.
        if (frameCount > 1 && (!SeekTo(lastEnd) || !WriteChunk(kPngPassedEndType, nullptr, 0, nullptr, 0) ||
                               !file.Flush() || !SeekTo(actlPosition) || !WriteControl(frameCount) ||
                               !file.Flush() || !SeekTo(length)))
            failed = true;
        if (failed)
            return false;
        fileLength = length;
        return true;
    }
    // The position goes back to end, not length, so that the next frame overwrites this IEND.
    if (!SeekTo(actlPosition) || !WriteControl(frameCount) || !SeekTo(end) || !file.Flush()) {
        failed = true;
        return false;
    }
    fileLength = length;
    return true;
}

bool CApngWriter::AddWholeFrame(const koru::CImage32& image, int delayNumerator)
{
    return AddFrame(image, TRect(0, 0, image.Width(), image.Height()), delayNumerator);
}

bool CApngWriter::Close()
{
    if (!opened)
        return false;
    if (closed)
        return closeResult;
    closed = true;
    if (frameCount == 0)
        fileLength = file.GetPosition();
    file.Close();
    // Asked after closing, so that an error that shows up only then counts too.
    if (file.HasWriteError())
        failed = true;
    closeResult = !failed;
    // The rows and the stream of a large frame are not kept past the file.
    rowBuffer.Release();
    streamBuffer.Release();
    std::vector<uint8_t>().swap(chunk);
    return closeResult;
}

bool SavePng(const QString& path, const koru::CImage32& image)
{
    int64_t length = 0;
    // The second callback accepts the new file only when its size on disk equals the length the
    // writer recorded.
    return SaveFileReplace(
        path,
        [&](const QString& newPath) {
            CApngWriter writer;
            if (!writer.Open(newPath, 1, 0))
                return false;
            const bool added = writer.AddWholeFrame(image, 1);
            // Called even after a refused frame, so that the stream is closed before the callback
            // returns. Close can still answer true then, since a refusal is not a write failure,
            // which is why both results are needed.
            const bool closed = writer.Close();
            length = writer.GetFileLength();
            return closed && added;
        },
        [&length](const QString& newPath) { return GetFileSize(newPath) == length; });
}
