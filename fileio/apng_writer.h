#pragma once
// The PNG and APNG chunk writer behind every PNG the program writes itself: the animation export, the
// time-lapse recording and the PNG inside an ICO. Every file is an APNG of 8-bit RGBA (straight alpha);
// a one-frame file is an ordinary PNG to readers that ignore the animation chunks.
//
// Layout: signature, IHDR (the first frame's image size), acTL, then per frame one fcTL and its zlib
// stream in chunks of at most 8,192 bytes (IDAT for frame 0, fdAT with a sequence number after it), IEND.
// Sequence numbers run from 0 over every fcTL and fdAT in file order. Rows carry filter 0; every fcTL says
// dispose 0 and blend 0. After every frame the file is a complete APNG whose acTL, rewritten in place,
// counts the frames.
//
// A file renamed into place when finished (the export, SavePng) has every frame written over the IEND of
// the frame before. A file that grows in place (the recording) keeps its IEND while a frame is added: the
// frame and a new IEND go behind it and are handed to the system; then the old IEND becomes an empty
// private chunk (kPngPassedEndType) that readers pass over; then the acTL counts the new frame. Each step
// reaches the system before the next, and the frame with its new IEND is on the disk (one data sync per
// frame) before the old IEND is passed over, so that after a power loss the count never takes in a frame
// whose bytes did not reach the disk. A process killed, or a disk filled, at any write leaves the
// complete animation of the frames finished before: the old IEND hides a frame not yet whole, and before
// the count grows our reader stops at the passed-over IEND behind the counted frames, PIL at the count.
// The finished file keeps those empty chunks, one before every frame after the first.

#include <QString>

#include <cstdint>
#include <vector>

#include "core/image/image.h"
#include "core/image/rect.h"
#include "core/util/crc32.h"
#include "core/util/file_stream.h"
#include "core/util/zlib_helpers.h"
#include "fileio/png_chunks.h"

class CApngWriter {
public:
    CApngWriter() = default;
    // Close.
    ~CApngWriter();
    CApngWriter(const CApngWriter&) = delete;
    CApngWriter& operator=(const CApngWriter&) = delete;

    // Creates the file (truncating one that exists) and writes the signature; false when either fails.
    // A writer still open is closed first. delayDenominator goes into every fcTL (0..65535), numPlays into
    // acTL (0 = endless); growsInPlace writes the frames of a file that is read while it grows.
    bool Open(const QString& path, int delayDenominator, int numPlays, bool growsInPlace = false);
    // One frame: the rectangle rect of image, lasting delayNumerator / delayDenominator seconds, the file
    // completed behind it. Frame 0 must be the whole image and fixes the file's size; later rectangles must
    // lie inside that size and inside the image. False, writing nothing, when the writer is not open, has
    // failed before, or the rectangle is empty or outside; false too when memory runs out or a write fails
    // (the writer has failed then).
    bool AddFrame(const koru::CImage32& image, const TRect& rect, int delayNumerator);
    bool AddWholeFrame(const koru::CImage32& image, int delayNumerator);
    // Closes the file, complete since its last frame. True when every write of the file succeeded; a second
    // Close answers as the first did; false when the writer was never opened.
    bool Close();

    bool IsOpened() const { return opened; }
    bool HasFailed() const { return failed; }
    int GetFrameCount() const { return frameCount; }
    // Bytes of the file as its last frame (or, without frames, Close) left it.
    int64_t GetFileLength() const { return fileLength; }

private:
    // One chunk: length, type, the head bytes (a sequence number or nothing), the data, the CRC.
    bool WriteChunk(const char* type, const uint8_t* head, int headLength, const uint8_t* data, int length);
    bool WriteControl(int frames);
    // IEND after the frame just written and the acTL with frameCount; the position stays before IEND, or
    // behind it in a file that grows in place, whose IEND before (at lastEnd) is passed over first.
    bool WriteEnd(int64_t lastEnd);
    // Moves the position to at; false, the writer failed, when the seek fails.
    bool SeekTo(int64_t at);
    // The rows of the rectangle (filter byte 0, then R, G, B, A) deflated into streamBuffer; false when the
    // frame is too large or memory runs out.
    bool CompressRect(const koru::CImage32& image, const TRect& rect, int& streamLength);

    bool opened = false;
    QString path;
    int delayDenominator = 1;
    int numPlays = 0;
    CFileStream file;
    CCrc32 crc;
    int frameCount = 0;
    int sequence = 0;
    int64_t actlPosition = 0;
    int64_t endPosition = 0;  // where the last IEND starts
    bool growsInPlace = false;
    int width = 0;   // of IHDR, set by frame 0
    int height = 0;
    bool failed = false;
    bool closed = false;
    bool closeResult = false;
    int64_t fileLength = 0;
    CZlibDeflater deflater;
    // Kept over frames, grown as needed.
    CPngWorkBuffer rowBuffer;
    CPngWorkBuffer streamBuffer;
    std::vector<uint8_t> chunk;
};

// A one-frame file (delay 1/1, endless) written by the save rule: the image goes to a new file beside path,
// is checked and replaces path; on failure an existing file keeps every byte. False on failure.
bool SavePng(const QString& path, const koru::CImage32& image);
