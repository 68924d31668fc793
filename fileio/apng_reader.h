#pragma once
// The APNG chunk reader: steps through the chunks of a PNG or APNG file and composites its frames on a
// canvas of the header's size, handing out a copy of the canvas after every frame.
//
// Outside data: every colour type and bit depth of PNG is read into 8-bit RGBA (low-bit samples unpacked
// and grey scaled by the PNG rule, 16-bit samples by their high byte, tRNS as palette alphas or as the
// colour key); interlaced images are refused at the header; sides and frame rectangles obey the reader
// limits (1..32,760 per side, at most 2^28 pixels, a frame inside the canvas); a chunk whose length passes
// the end of the file ends the reading; fixed records are read up to their standard length and the reading
// goes on at their declared end; inflation stops at the frame's decoded size. CRCs are read and not
// verified: damaged image data gives black rows. A refused file or frame ends the reading with an error.
// A damaged animation (a sequence number missing, repeated or out of order, acTL after the image data or
// twice, more frames than acTL declares in a file that ends with IEND) ends the reading too: the frames
// before the damage have been handed out, and the frame it cuts is dropped.
// A recording cut short is no damage: a file that ends before IEND may hold more frames than it declares,
// and its last frame, when its data stops early, is dropped; a passed-over IEND (kPngPassedEndType) behind
// as many frames as acTL declares ends the reading as IEND does.

#include <QString>

#include <cstdint>

#include "core/image/image.h"
#include "core/util/byte_buffer.h"
#include "core/util/file_stream.h"
#include "core/util/ptr_list.h"
#include "core/util/reason.h"
#include "core/util/zlib_helpers.h"
#include "fileio/png_chunks.h"

// Reasons a file is refused or its reading ends early, shown to the user (the English of the reason id of
// the same name: kApngSequenceText is kReasonApngSequence).
constexpr const char* kApngInterlacedText = "Interlaced animated PNG files cannot be read";
constexpr const char* kApngDamagedText = "The animation is damaged: the frames after the damage were not read.";
constexpr const char* kApngSequenceText = "A frame chunk is missing, repeated or out of order";
constexpr const char* kApngLateControlText = "The animation control chunk comes after the image data";
constexpr const char* kApngRepeatedControlText = "The animation control chunk appears twice";
constexpr const char* kApngExtraFramesText = "The file holds more frames than it declares";
constexpr const char* kApngDataMemoryText = "Not enough memory for the image data";
constexpr const char* kApngSizeText = "The image size is outside the limits";
constexpr const char* kApngPixelFormatText = "Unsupported PNG pixel format";
constexpr const char* kApngImageMemoryText = "Not enough memory for the image";
constexpr const char* kApngFrameOutsideText = "A frame lies outside the image";
constexpr const char* kApngFrameMemoryText = "Not enough memory for a frame";
constexpr const char* kApngNoHeaderText = "The file does not begin with an image header";
constexpr const char* kApngNotPngText = "Not a PNG file";
constexpr const char* kApngBudgetText = "The animation needs too much memory";
constexpr const char* kApngNoFrameText = "The file holds no frame";

class CApngReader {
public:
    CApngReader();
    ~CApngReader();
    CApngReader(const CApngReader&) = delete;
    CApngReader& operator=(const CApngReader&) = delete;

    // Opens the file and reads the signature; false when the file cannot be opened or is not a PNG.
    bool Open(const QString& path);
    // Reads one chunk. When a frame completes, got is set, out becomes a copy of the canvas and frameIndex
    // and the delay tell the frame. Returns whether reading goes on: false at IEND, at the end of the
    // file and on an error (HasFailed); a frame completed by that last chunk is handed out with it.
    // Frame indices: a default image (IDAT) that is not part of the animation gets index 0 and the
    // animation's first frame index 1 as well; otherwise indices count up from 0.
    bool ReadChunk(koru::CImage32& out, bool& got, int& frameIndex, int& delayNumerator, int& delayDenominator);

    bool HasFailed() const { return failed; }
    // The reading ended at damage to the animation (HasFailed too); the frames before it are sound.
    bool IsDamaged() const { return damaged; }
    // The reason reading was refused or ended at damage; empty without an error.
    const QString& GetError() const { return error.english; }
    const TReason& GetReason() const { return error; }
    const TPngHeader& GetHeader() const { return ihdr; }
    // The acTL's number of frames and plays (0 until it is read).
    uint32_t GetFrameCount() const { return actlFrames; }
    uint32_t GetPlayCount() const { return actlPlays; }
    // Bytes of one copy of the canvas (0 before the header).
    int64_t GetCanvasBytes() const;

private:
    bool Fail(int id, const char* reason);
    bool Damage(int id, const char* reason);
    // The sequence number of an fcTL or fdAT taken in order; false when it is not the next.
    bool TakeSequence(uint32_t number);
    bool AppendData(uint32_t length);
    bool ReadHeader(uint32_t length);
    // The fcTL's 26 bytes (missing ones 0).
    bool ReadFrameControl(const uint8_t* bytes);
    // The collected data decoded and drawn, the canvas handed out and disposed.
    // A frame cut by the end of the file whose data stops early is dropped (got stays false).
    bool CompleteFrame(bool fromIdat, bool cut, koru::CImage32& out, bool& got, int& delayNumerator,
                       int& delayDenominator);
    // Inflates the collected data at w x h into image (the data is emptied); whole tells whether it filled
    // every row.
    bool DecodeImage(int w, int h, koru::CImage32& image, bool& whole);

    int64_t fileSize = 0;
    CFileStream file;
    CByteBuffer data;
    TPngHeader ihdr;
    TApngFrameControl fctl;
    uint32_t actlFrames = 0;
    uint32_t actlPlays = 0;
    koru::CImage32 canvas;
    koru::CImage32 frameImage;
    koru::CImage32 previousCanvas;
    uint32_t palette[256];
    // The tRNS colour key of grey (key[0]) and RGB images, as the samples stand in the file.
    bool keyed = false;
    uint16_t key[3] = {0, 0, 0};
    int lastKind = kPngChunkNone;
    int emitted = 0;
    bool replaceNext = false;
    uint32_t crcWord = 0;
    bool opened = false;
    bool done = false;
    bool failed = false;
    bool damaged = false;
    bool hasHeader = false;
    bool hasControl = false;    // acTL read
    bool hasImageData = false;  // IDAT or fdAT read
    bool endsWithIend = false;  // the file's last chunk is IEND: its acTL count is final
    uint32_t nextSequence = 0;
    uint32_t frameControls = 0;
    bool hasFrameControl = false;
    bool canvasUncleared = false;
    TReason error;
    CZlibInflater inflater;
    // The inflated rows of the frame being decoded, kept over frames.
    CPngWorkBuffer work;
};

// Kept pixels of all frames that LoadApngFrames holds at most.
constexpr int64_t kApngFrameBudgetBytes = int64_t(4) << 30;

// Every frame of the file appended to frames as a copy of the canvas (at most the list's 1,024; later ones
// are read and dropped). False, with nothing appended and the reason in error (when given), when the file
// cannot be opened or is not a PNG, when the reader refuses it, when it holds no frame (cut before its
// first, or damaged before it), or when the kept frames would pass kApngFrameBudgetBytes. A damaged
// animation keeps the frames before the damage and returns true with kApngDamagedText and the reason in
// damage (when given; emptied otherwise).
// The reasons are records: damage is the reason of the damage alone (ApngDamageNotice puts it under
// kApngDamagedText).
bool LoadApngFrames(const QString& path, CPtrList<koru::CImage32>& frames, TReason* error = nullptr,
                    TReason* damage = nullptr);
// The same within a budget of kept bytes of one's own.
bool LoadApngFramesWithin(const QString& path, CPtrList<koru::CImage32>& frames, int64_t budgetBytes,
                          TReason* error = nullptr, TReason* damage = nullptr);
// kApngDamagedText, an empty line and the reason of the damage, each worded by words.
QString ApngDamageNotice(const TReason& damage, TReasonWords words = ReasonEnglish);
// Scans for IHDR (the first chunk, within the reader's limits, of a PNG format) and acTL: true with the
// sizes, the number of frames and plays (cut to INT_MAX) at acTL; false without acTL, for a wrong
// signature or a header of no PNG format. Interlaced files count, so that the reader's refusal is shown.
bool GetApngInfo(const QString& path, int& width, int& height, int& frames, int& plays);
bool IsApng(const QString& path);
inline bool IsApngFile(const QString& path) { return IsApng(path); }
// LoadApngFrames into a frame list (TImageFrameList).
inline bool ReadApngFrames(const QString& path, CPtrList<koru::CImage32>& frames)
{
    return LoadApngFrames(path, frames);
}
// 0 unless IsApng; else the sum over every fcTL of the file of delay numerator / denominator in seconds, a
// denominator of 0 counting as 100.
double GetApngDuration(const QString& path);
