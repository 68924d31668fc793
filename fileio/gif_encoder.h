#pragma once
// Animated GIF89a writer: every frame gets a local palette of its own by median cut over its pixels, entry 0
// of each palette is the transparent colour, and with delta coding the pixels that did not change since the
// previous frame are written as index 0 so that the previous frame shows through. Indices are LZW coded.
//
// Input frames are tightly packed RGBA bytes, rows top to bottom; the alpha byte is never read.
// The writer works on a runtime-library stream the caller opened for binary writing; Finish closes it. Its
// writes, seeks, flush and close record the system's reason of a failure (core/util/file_error.h), and its
// writes ask the tests' fault hook, as the file stream's do (core/util/file_stream.h).

#include <cstdint>
#include <cstdio>

#include "fileio/png_chunks.h"

// Frames hold at most this many pixels (the reader limit of every image file).
constexpr int64_t kGifMaxPixels = int64_t(1) << 28;

struct TGifPalette {
    int depth = 8;  // 1..8: 2^depth entries
    // Bytes 0..2: channels 0..2 (R, G, B); byte 3 unused.
    uint8_t colors[256][4] = {};
};

struct TGifBox {
    enum : uint8_t { kLeaf = 0x80, kChannelMask = 0x7F };
    uint8_t flags = 0;  // kLeaf while a leaf; the low bits the split channel
    uint8_t paletteIndex = 0;
    uint8_t splitValue = 0;  // the left child holds the values below it
    uint16_t left = 0, right = 0;
    int start = 0, end = 0;  // entries of the working pixel array
    int64_t score = 0;       // pixel count x largest channel range

    bool IsLeaf() const { return (flags & kLeaf) != 0; }
    int Channel() const { return flags & kChannelMask; }
};

// One pixel of the working array: channels 0..2, byte 3 zero.
struct TGifPixel {
    uint8_t c[4];
};

// The median-cut state of one frame: the box tree, the heap of leaves and the palette they make.
struct TGifQuantizer {
    enum : int { kMaxBoxes = 512, kMaxHeap = 255 };
    struct THeapEntry {
        int64_t score;
        int box;
    };

    int boxCount = 0;
    TGifBox boxes[kMaxBoxes];
    TGifPalette palette;
    int heapCount = 0;
    THeapEntry heap[kMaxHeap + 1];  // 1-based
    TGifPixel* pixels = nullptr;    // the working array the boxes index

    // Box number boxCount over entries start..end-1, a measured leaf pushed on the heap.
    int AddBox(int start, int end);
    void MeasureBox(TGifBox& box) const;
    // Splits the top leaf while the heap holds fewer than 2^depth - 1 leaves and the top's score is above 0.
    void SplitBoxes(int depth);
    THeapEntry PopBox();
    void PushBox(int box);
    // Entry 0 black; the leaves in heap order get indices 1, 2, ... and their rounded mean colours.
    void AssignPalette(int depth);
    // The nearest palette entry by the weighted distance 2 dR^2 + 4 dG^2 + 3 dB^2 over the box tree;
    // best is the running distance (start at 1,000,000), result the index found.
    void FindClosest(const uint8_t* colour, int box, int& best, int& result) const;
    int FindClosest(const uint8_t* colour) const;
};

// Copies to work, in order, the pixels whose channels 0..2 differ from the frame buffer's at the same place;
// returns their count.
int CollectChangedGifPixels(const uint8_t* previous, const uint8_t* rgba, int64_t count, TGifPixel* work);
// Three-way quickselect of entries start..end-1 on channel c about their median: returns the split
// position and sets splitValue (entries before the position are below it, the others not).
int SplitGifBoxAtMedian(TGifPixel* pixels, int start, int end, int c, uint8_t& splitValue);
// Builds q's palette from the frame (only the changed pixels when previous is given); work holds
// width x height entries. False when depth is outside 1..8.
bool MakeGifPalette(TGifQuantizer& q, TGifPixel* work, const uint8_t* previous, const uint8_t* rgba, int width,
                    int height, int depth);
// Maps the pixels into the frame buffer (colour in bytes 0..2, index in byte 3). With hasPrevious, a pixel
// equal in channels 0..2 to the buffer's old value keeps it with index 0.
void ThresholdGifFrame(const TGifQuantizer& q, const uint8_t* rgba, uint8_t* frame, int width, int height,
                       bool hasPrevious);
// The same with Floyd-Steinberg error diffusion; errors holds 3 x width x height ints.
void DitherGifFrame(const TGifQuantizer& q, const uint8_t* rgba, uint8_t* frame, int width, int height,
                    bool hasPrevious, int* errors);

// The scratch table of the LZW coder: 4,096 x 256 next codes, all 0 between uses. Only the entries a run
// stored are cleared again at a reset, which equals clearing the whole table.
class CGifLzwTable {
public:
    CGifLzwTable();
    ~CGifLzwTable();
    CGifLzwTable(const CGifLzwTable&) = delete;
    CGifLzwTable& operator=(const CGifLzwTable&) = delete;
    bool IsValid() const { return next != nullptr; }
    uint16_t* Next() { return next; }
    // Records that code was stored at slot (index x 4,096 + prefix code).
    void Stored(int code, uint32_t slot) { storedAt[code] = slot; }
    // Empties the entries of codes first..last.
    void Clear(int first, int last);

private:
    uint16_t* next = nullptr;
    uint32_t storedAt[4096] = {};
};

// Writes 2^depth RGB triples: entry 0 as black, the others from the palette.
bool WriteGifPalette(FILE* file, const TGifPalette& palette);
// One frame: graphic control extension (packed byte gcePacked, delay, transparent index 0), image
// descriptor with a local table, the minimum code size max(2, depth) and the LZW sub-blocks of the
// buffer's fourth bytes. table may be null (one is made for the call). False when a write fails.
bool WriteGifLzwImage(FILE* file, const uint8_t* frame, int left, int top, int width, int height, int delay,
                      const TGifPalette& palette, uint8_t gcePacked, CGifLzwTable* table = nullptr);

class CGifEncoder {
public:
    CGifEncoder() = default;
    // Closes a stream still held (without the trailer: the file is incomplete).
    ~CGifEncoder();
    CGifEncoder(const CGifEncoder&) = delete;
    CGifEncoder& operator=(const CGifEncoder&) = delete;

    // Takes the stream and writes the header, the screen descriptor, the global table and, when delay is
    // not 0, the endless loop extension. False, the stream not taken, when it is missing, for sizes outside
    // 1..65535 or beyond kGifMaxPixels, and when memory runs out.
    bool Begin(FILE* file, int width, int height, int delay, bool noDelta, const TGifPalette* palette = nullptr);
    // Appends one frame. False, writing nothing, without a stream, for a depth outside 1..8, sizes outside
    // 1..65535 (or beyond kGifMaxPixels), missing pixels, or when memory runs out.
    bool WriteFrame(const uint8_t* rgba, int width, int height, int delay, int depth, bool dither);
    // Writes the trailer, fixes the screen size, closes the stream and frees the buffers. False without a
    // stream and when any write, the flush or the close failed.
    bool Finish();

    bool IsOpen() const { return file != nullptr; }
    // Bytes of the file as Finish left it.
    int64_t GetFileLength() const { return fileLength; }

private:
    bool CheckFrameSize(int width, int height);
    void Put(const void* bytes, size_t n);
    void PutByte(int value);
    void PutLe16(int value);
    void Release();

    FILE* file = nullptr;
    CPngWorkBuffer frame;  // curWidth x curHeight x 4: colour and index of the frame last written
    bool firstFrame = true;
    bool useDelta = true;
    bool hasGlobalPalette = false;
    TGifPalette globalPalette;
    int maxWidth = 0, maxHeight = 0;
    int curWidth = 0, curHeight = 0;
    bool sizeChanged = false;
    int64_t gcePosition = -1;
    bool writeFailed = false;
    int64_t fileLength = 0;
    // Per-frame scratch kept over frames: the working pixels, the dither errors, the LZW table.
    CPngWorkBuffer work;
    CPngWorkBuffer errors;
    CGifLzwTable* lzw = nullptr;
};
