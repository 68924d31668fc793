#pragma once
// The tiles of part of one tiled image, kept as a byte stream so that undo can put them back.
//
// Stream: 32-bit signed little-endian ints, every entry starting at a multiple of 4. First the entry count,
// then per entry the tile column, the tile row and a code:
//   128  the tile is unallocated with value 0; nothing follows
//   255  one value throughout: the value's bytes (1, 1, 2, 4 or 8 by format), 0x00 up to a multiple of 4
//   0    raw: the byte count (the tile payload size), then the tile's pixel buffer
//   1    FastLZ: the compressed length L, L bytes, 0x00 up to a multiple of 4
// A raw stream holds 128, 255 and 0; a FastLZ stream 128, 255, 1 and, for the tiles FastLZ does not make
// smaller, 0 (a tile none of whose four sampled 1 KiB windows compresses is stored raw untried). The tile payload is the tile's pixel buffer as it lies
// in memory: 2,048 bytes (1 bit), 16,384 (8), 32,768 (16), 65,536 (32), 131,072 (64); the scratch buffer is
// twice that. An empty capture is the four bytes of entry count 0.
//
// Memory: a capture writes its entries straight into the stream, whose capacity is fitted at the end to what
// a stream given exactly those bytes takes (its length taken up to the next 1,024). FastLZ tiles are first
// compressed into slot buffers, and tiles are worked in rounds on the parallel-for; the stream is the same
// with threads or without. The slot buffers, and the stream blocks of the last large snapshots destroyed, are
// kept for the next captures: a large capture writes the smallest parked block that holds its worst case,
// else the largest one, grown as it fills. A capture that runs out of memory part-way (its stream cannot grow
// or the slot buffers cannot be had) keeps the empty capture in place of the old one, or no stream at all when
// even four bytes are not there, reports false and leaves IsFailed() set until a capture succeeds. It never
// keeps an entry count that promises more entries than were written.
//
// Restore checks the stream before it writes anything: every entry's code, that a raw byte count is the
// payload size, that 0 < L <= the scratch size, that every entry lies inside the encoded length and that the
// last one ends exactly there. A stream that fails any of this restores nothing. The entries are then applied
// in order; a compressed tile is decompressed into a slot buffer and written only when it yields exactly
// one tile payload. A compressed tile that does not, a tile that cannot be created or slot buffers that
// cannot be had ends the restore there: the entries before it stay written, that one and the rest are not
// applied. Unlisted tiles and the image's size never change. A failed capture restores nothing. Restore also
// works in rounds on the parallel-for, with the same result as one pass in stream order.

#include <cstdint>

#include "core/image/rect.h"
#include "core/tile/tiled_image.h"

class CBitStream;
class CDirtyGrid;

struct TTileSnapshot {
    static constexpr int32_t kStreamGrowStep = 1024;
    static constexpr int32_t kCaptureGrowStep = 1048576;
    static constexpr int32_t kCodeUnallocated = 128;
    static constexpr int32_t kCodeUniform = 255;
    static constexpr int32_t kModeRaw = 0;
    static constexpr int32_t kModeFastLZ = 1;

    // mode 0 raw, 1 FastLZ (other values are taken as 1).
    explicit TTileSnapshot(int mode);
    ~TTileSnapshot();
    TTileSnapshot(const TTileSnapshot&) = delete;
    TTileSnapshot& operator=(const TTileSnapshot&) = delete;

    // The tiles the pixel rectangle touches (aligned outward to whole tiles), row by row and left to right;
    // null is the whole image. Positions outside the tile grid are stored as the image's default value.
    // False when memory ran out (see above).
    bool CaptureRect(const koru::CImageTile1& image, const TRect* rect);
    bool CaptureRect(const koru::CImageTile8& image, const TRect* rect);
    bool CaptureRect(const koru::CImageTile16& image, const TRect* rect);
    bool CaptureRect(const koru::CImageTile32& image, const TRect* rect);
    bool CaptureRect(const koru::CImageTile64& image, const TRect* rect);
    // The dirty cells of a grid of 128-pixel cells over the image, in the grid's order. A clean grid leaves
    // the snapshot as it was and returns true.
    bool CaptureTiles(const koru::CImageTile1& image, const CDirtyGrid& grid);
    bool CaptureTiles(const koru::CImageTile8& image, const CDirtyGrid& grid);
    bool CaptureTiles(const koru::CImageTile32& image, const CDirtyGrid& grid);
    bool CaptureTiles(const koru::CImageTile64& image, const CDirtyGrid& grid);

    // Writes the listed tiles back; the stream stays as it is, so a snapshot can be restored again. False
    // when nothing or not everything was restored: never captured, a failed capture, a damaged stream, or a
    // restore ended part-way (see above).
    bool Restore(koru::CImageTile1& image);
    bool Restore(koru::CImageTile8& image);
    bool Restore(koru::CImageTile16& image);
    bool Restore(koru::CImageTile32& image);
    bool Restore(koru::CImageTile64& image);

    // The allocated capacity of the stream in bytes (what the history's budget counts); 0 before a capture.
    int GetSize() const;
    bool IsCaptured() const { return captured; }
    // The last capture ran out of memory; its stream is the empty capture (or nothing).
    bool IsFailed() const { return failed; }
    // Captured, and the capture got all the memory it needed.
    bool IsComplete() const { return captured && !failed; }
    int GetMode() const { return mode; }
    // The encoded bytes and their count; null and 0 before a capture.
    const uint8_t* GetData() const;
    int32_t GetLength() const { return length; }
    // For tests: the encoded bytes become those given, as if a capture had written them.
    bool SetStreamForTest(const uint8_t* data, int32_t n);

    bool captured = false;
    int mode = kModeFastLZ;
    CBitStream* stream = nullptr;  // owned; null only when a failed capture could not get a new one
    int32_t length = 0;            // bytes written by the last capture
    bool failed = false;
};

// For tests: after the next `after` memory requests of captures, count requests fail as if memory had run out.
// The requests are the FastLZ slot buffers and each growth of the capture stream.
// A count of 0 ends it.
void FailSnapshotAllocationsForTest(int count, int after = 0);
// For tests: frees the stream blocks parked for the next captures.
void DropParkedStreamBlocksForTest();
