#include "fileio/apng_reader.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/blend/blend_context.h"
#include "core/blend/blend_mode.h"
#include "core/image/picture_repair.h"
#include "core/util/file_system.h"

namespace {

constexpr int kApngReadPiece = 65536;

// a + b - c nearest of a (left), b (above), c (upper left); ties to a, then b.
inline uint8_t ApngPaeth(int a, int b, int c)
{
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    if (pa <= pb && pa <= pc)
        return uint8_t(a);
    return uint8_t(pb <= pc ? b : c);
}

// Reconstructs one row of n bytes in place from the row above (already reconstructed); false for an unknown
// filter type.
bool ApngUnfilterRow(uint8_t* __restrict row, const uint8_t* __restrict up, int n, int bpp, int filter)
{
    switch (filter) {
    case 0:
        return true;
    case 1:
        for (int i = bpp; i < n; ++i)
            row[i] = uint8_t(row[i] + row[i - bpp]);
        return true;
    case 2:
        for (int i = 0; i < n; ++i)
            row[i] = uint8_t(row[i] + up[i]);
        return true;
    case 3:
        for (int i = 0; i < bpp && i < n; ++i)
            row[i] = uint8_t(row[i] + (up[i] >> 1));
        for (int i = bpp; i < n; ++i)
            row[i] = uint8_t(row[i] + ((row[i - bpp] + up[i]) >> 1));
        return true;
    case 4:
        for (int i = 0; i < bpp && i < n; ++i)
            row[i] = uint8_t(row[i] + up[i]);
        for (int i = bpp; i < n; ++i)
            row[i] = uint8_t(row[i] + ApngPaeth(row[i - bpp], up[i], up[i - bpp]));
        return true;
    default:
        return false;
    }
}

// How the reconstructed bytes of a row give pixels.
struct TApngRowFormat {
    int colourType = kPngColourRgba;
    int depth = 8;
    const uint32_t* palette = nullptr;
    bool keyed = false;
    const uint16_t* key = nullptr;  // grey, or R, G, B, as stored
};

// Sample c of a pixel of S bytes per sample, as stored.
template <int S>
inline uint32_t ApngSample(const uint8_t* p, int c)
{
    return S == 2 ? uint32_t(p[2 * c]) << 8 | p[2 * c + 1] : p[c];
}

// 8-bit forms take the high byte of 16-bit samples.
template <int S>
void ApngRgbaRow(const uint8_t* __restrict row, int w, uint32_t* __restrict out)
{
    for (int x = 0; x < w; ++x) {
        const uint8_t* p = row + 4 * S * x;
        out[x] = uint32_t(p[3 * S]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[S]) << 8 | p[2 * S];
    }
}

template <int S>
void ApngRgbRow(const uint8_t* __restrict row, int w, const TApngRowFormat& f, uint32_t* __restrict out)
{
    for (int x = 0; x < w; ++x) {
        const uint8_t* p = row + 3 * S * x;
        out[x] = 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[S]) << 8 | p[2 * S];
    }
    if (!f.keyed)
        return;
    for (int x = 0; x < w; ++x) {
        const uint8_t* p = row + 3 * S * x;
        if (ApngSample<S>(p, 0) == f.key[0] && ApngSample<S>(p, 1) == f.key[1] && ApngSample<S>(p, 2) == f.key[2])
            out[x] &= 0x00FFFFFFu;
    }
}

template <int S>
void ApngGreyAlphaRow(const uint8_t* __restrict row, int w, uint32_t* __restrict out)
{
    for (int x = 0; x < w; ++x) {
        const uint8_t* p = row + 2 * S * x;
        out[x] = uint32_t(p[S]) << 24 | uint32_t(p[0]) * 0x010101u;
    }
}

template <int S>
void ApngGreyRow(const uint8_t* __restrict row, int w, const TApngRowFormat& f, uint32_t* __restrict out)
{
    for (int x = 0; x < w; ++x)
        out[x] = 0xFF000000u | uint32_t(row[S * x]) * 0x010101u;
    if (!f.keyed)
        return;
    for (int x = 0; x < w; ++x) {
        if (ApngSample<S>(row + S * x, 0) == f.key[0])
            out[x] &= 0x00FFFFFFu;
    }
}

// Grey or palette samples of 1, 2 or 4 bits, packed from the most significant bit, through a table of the
// 2^depth pixels they stand for: palette entries, or grey scaled to 8 bits (its bits repeated, which is
// v x 255 / (2^depth - 1) at these depths).
void ApngLowBitRow(const uint8_t* __restrict row, int w, const TApngRowFormat& f, uint32_t* __restrict out)
{
    const int depth = f.depth;
    const uint32_t mask = (1u << depth) - 1;
    uint32_t table[16];
    for (uint32_t v = 0; v <= mask; ++v) {
        if (f.colourType == kPngColourPalette)
            table[v] = f.palette[v];
        else
            table[v] = (f.keyed && v == f.key[0] ? 0u : 0xFF000000u) | ExpandFieldTo8(v, depth) * 0x010101u;
    }
    for (int x = 0; x < w; ++x) {
        const int bit = x * depth;
        out[x] = table[(row[bit >> 3] >> (8 - depth - (bit & 7))) & mask];
    }
}

void ApngRowToPixels(const uint8_t* __restrict row, int w, const TApngRowFormat& f, uint32_t* __restrict out)
{
    const bool wide = f.depth == 16;
    switch (f.colourType) {
    case kPngColourRgba:
        wide ? ApngRgbaRow<2>(row, w, out) : ApngRgbaRow<1>(row, w, out);
        break;
    case kPngColourRgb:
        wide ? ApngRgbRow<2>(row, w, f, out) : ApngRgbRow<1>(row, w, f, out);
        break;
    case kPngColourGreyAlpha:
        wide ? ApngGreyAlphaRow<2>(row, w, out) : ApngGreyAlphaRow<1>(row, w, out);
        break;
    case kPngColourGrey:
        if (f.depth >= 8)
            wide ? ApngGreyRow<2>(row, w, f, out) : ApngGreyRow<1>(row, w, f, out);
        else
            ApngLowBitRow(row, w, f, out);
        break;
    default:
        if (f.depth == 8) {
            for (int x = 0; x < w; ++x)
                out[x] = f.palette[row[x]];
        } else {
            ApngLowBitRow(row, w, f, out);
        }
        break;
    }
}

// Bytes of a row of w pixels of the header's format, without its filter byte.
inline int64_t ApngRowBytes(const TPngHeader& header, int64_t w)
{
    return (w * header.BitsPerPixel() + 7) / 8;
}

// Up to standard bytes of a chunk's data of length bytes, the rest of the buffer 0; the stream is then at
// the data's declared end.
void ApngReadRecord(CFileStream& file, uint8_t* buffer, int standard, uint32_t length)
{
    std::memset(buffer, 0, size_t(standard));
    const int n = int(std::min<uint32_t>(length, uint32_t(standard)));
    if (n > 0)
        file.Read(buffer, n);
    if (length > uint32_t(n))
        file.Skip(int64_t(length) - n);
}

// Walks the chunks of a file without decoding them, for the scans.
struct TPngChunkScan {
    CFileStream file;
    int64_t fileSize = 0;
    int64_t next = 8;  // where the next chunk starts
    uint32_t length = 0;
    int kind = kPngChunkNone;
    bool passedEnd = false;  // a growing recording's passed-over IEND

    bool Open(const QString& path)
    {
        fileSize = GetFileSize(path);
        uint8_t signature[8];
        return file.OpenRead(path) && file.Read(signature, 8) && std::memcmp(signature, kPngSignature, 8) == 0;
    }
    // The next whole chunk's length and kind; false at the end or at a chunk cut by the end of the file.
    bool Next()
    {
        const int64_t left = fileSize - next;
        if (left < 12)
            return false;
        if (file.GetPosition() != next && !file.Skip(next - file.GetPosition()))
            return false;
        uint8_t head[8];
        if (!file.Read(head, 8))
            return false;
        length = ReadPngU32(head);
        kind = GetPngChunkKind(head + 4);
        passedEnd = IsPngPassedEnd(head + 4);
        if (int64_t(length) > left - 12)
            return false;
        next += 12 + int64_t(length);
        return true;
    }
    void ReadRecord(uint8_t* buffer, int standard) { ApngReadRecord(file, buffer, standard, length); }
};

}  // namespace

CApngReader::CApngReader()
{
    std::fill(palette, palette + 256, 0xFF000000u);
}

CApngReader::~CApngReader()
{
    file.Close();
}

int64_t CApngReader::GetCanvasBytes() const
{
    return hasHeader ? int64_t(ihdr.width) * ihdr.height * 4 : 0;
}

bool CApngReader::Open(const QString& path)
{
    opened = done = failed = damaged = hasHeader = hasFrameControl = replaceNext = canvasUncleared = false;
    hasControl = hasImageData = endsWithIend = keyed = false;
    nextSequence = frameControls = 0;
    error.Clear();
    ihdr = TPngHeader();
    fctl = TApngFrameControl();
    actlFrames = actlPlays = 0;
    lastKind = kPngChunkNone;
    emitted = 0;
    crcWord = 0;
    std::fill(palette, palette + 256, 0xFF000000u);
    data.Reset();
    fileSize = GetFileSize(path);
    if (!file.OpenRead(path))
        return false;
    uint8_t signature[8];
    if (!file.Read(signature, 8) || std::memcmp(signature, kPngSignature, 8) != 0) {
        file.Close();
        return false;
    }
    // The acTL count of a file cut short is not final (a recording declares its frames at the end).
    static const uint8_t kIend[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    uint8_t last[12];
    endsWithIend = fileSize >= 20 && file.Skip(fileSize - 20) && file.Read(last, 12) &&
                   std::memcmp(last, kIend, 12) == 0;
    if (!file.Skip(8 - file.GetPosition())) {
        file.Close();
        return false;
    }
    opened = true;
    return true;
}

bool CApngReader::Fail(int id, const char* reason)
{
    failed = true;
    done = true;
    error = MakeReason(id, reason);
    data.Reset();
    return false;
}

bool CApngReader::Damage(int id, const char* reason)
{
    damaged = true;
    return Fail(id, reason);
}

bool CApngReader::TakeSequence(uint32_t number)
{
    if (number != nextSequence)
        return false;
    ++nextSequence;
    return true;
}

bool CApngReader::AppendData(uint32_t length)
{
    uint8_t piece[kApngReadPiece];
    for (uint32_t left = length; left > 0;) {
        const int n = int(std::min<uint32_t>(left, kApngReadPiece));
        file.Read(piece, n);
        if (!data.Append(piece, size_t(n)))
            return Fail(kReasonApngDataMemory, kApngDataMemoryText);
        left -= uint32_t(n);
    }
    return true;
}

bool CApngReader::ReadHeader(uint32_t length)
{
    uint8_t bytes[kPngHeaderLength];
    ApngReadRecord(file, bytes, kPngHeaderLength, length);
    TPngHeader header;
    header.Parse(bytes);
    if (!header.HasValidSize())
        return Fail(kReasonApngSize, kApngSizeText);
    if (!header.IsPngFormat())
        return Fail(kReasonApngPixelFormat, kApngPixelFormatText);
    if (header.interlace != 0)
        return Fail(kReasonApngInterlaced, kApngInterlacedText);
    // The inflated rows of a whole frame, filter bytes included, must fit one signed 32-bit count.
    if ((ApngRowBytes(header, header.width) + 1) * header.height > INT_MAX)
        return Fail(kReasonApngSize, kApngSizeText);
    ihdr = header;
    keyed = false;
    hasHeader = true;
    hasFrameControl = false;
    fctl = TApngFrameControl();
    const int w = int(header.width), h = int(header.height);
    if (!canvas.Resize(w, h) || canvas.Width() != w || canvas.Height() != h)
        return Fail(kReasonApngImageMemory, kApngImageMemoryText);
    // Cleared to 0 when first drawn on; a default image writes every pixel of it anyway.
    canvasUncleared = true;
    return true;
}

bool CApngReader::ReadFrameControl(const uint8_t* bytes)
{
    // Frames past the declared count: damage, unless the file is cut short.
    if (hasControl && endsWithIend && frameControls >= actlFrames)
        return Damage(kReasonApngExtraFrames, kApngExtraFramesText);
    ++frameControls;
    TApngFrameControl control;
    control.Parse(bytes);
    if (control.width < 1 || control.height < 1 || uint64_t(control.x) + control.width > ihdr.width ||
        uint64_t(control.y) + control.height > ihdr.height)
        return Fail(kReasonApngFrameOutside, kApngFrameOutsideText);
    fctl = control;
    hasFrameControl = true;
    if (emitted == 1 && control.sequence == 0)
        replaceNext = true;
    return true;
}

bool CApngReader::DecodeImage(int w, int h, koru::CImage32& image, bool& whole)
{
    const int bpp = std::max(1, ihdr.BitsPerPixel() / 8);  // the filters' distance to the left neighbour
    const int rowBytes = int(ApngRowBytes(ihdr, w));
    const int64_t stride = int64_t(rowBytes) + 1;
    const int64_t total = stride * h;  // below 2^31 by the header's check
    // One zero row in front stands for the row above the first.
    if (!image.Resize(w, h) || image.Width() != w || image.Height() != h)
        return Fail(kReasonApngFrameMemory, kApngFrameMemoryText);
    if (!work.Reserve(size_t(total + stride)))
        return Fail(kReasonApngFrameMemory, kApngFrameMemoryText);
    std::memset(work.Get(), 0, size_t(stride));
    uint8_t* rows = work.Get() + stride;
    // Inflation never goes past the decoded size; rows the stream does not reach keep the filter byte 0x80,
    // which no filter has, and a damaged stream leaves every row so: opaque black.
    int got = 0;
    const uint64_t n = data.GetLength();
    if (n > uint64_t(INT_MAX) || !inflater.InflateAtMost(data.GetData(), int(n), rows, int(total), got))
        got = 0;
    whole = got == total;
    if (got < total)
        std::memset(rows + got, 0x80, size_t(total - got));
    data.Reset();

    const TApngRowFormat format{ihdr.colourType, ihdr.bitDepth, palette, keyed, key};
    const bool hasAlpha = ihdr.colourType == kPngColourRgba || ihdr.colourType == kPngColourGreyAlpha;
    const int sampleBytes = std::max(1, ihdr.bitDepth / 8);
    const uint8_t* up = work.Get() + 1;
    for (int y = 0; y < h; ++y) {
        uint8_t* line = rows + stride * y;
        uint32_t* out = image.PixelAddress(0, y);
        if (ApngUnfilterRow(line + 1, up, rowBytes, bpp, line[0])) {
            ApngRowToPixels(line + 1, w, format, out);
        } else {
            // What the image holds then: opaque black (index 0 for a palette row).
            std::memset(line + 1, 0, size_t(rowBytes));
            if (hasAlpha) {
                for (int i = bpp - sampleBytes; i < rowBytes; i += bpp)
                    std::memset(line + 1 + i, 0xFF, size_t(sampleBytes));
            }
            std::fill(out, out + w, 0xFF000000u);
        }
        up = line + 1;
    }
    return true;
}

bool CApngReader::CompleteFrame(bool fromIdat, bool cut, koru::CImage32& out, bool& got, int& delayNumerator,
                                int& delayDenominator)
{
    lastKind = kPngChunkNone;
    const TApngFrameControl control = fctl;
    const int w = fromIdat ? int(ihdr.width) : int(control.width);
    const int h = fromIdat ? int(ihdr.height) : int(control.height);
    if (canvasUncleared && (!fromIdat || control.dispose == 2))
        canvas.Fill(0);
    canvasUncleared = false;
    if (control.dispose == 2) {
        previousCanvas.Copy(canvas);
        if (previousCanvas.Width() != canvas.Width() || previousCanvas.Height() != canvas.Height())
            return Fail(kReasonApngFrameMemory, kApngFrameMemoryText);
    }
    // The last frame of a file cut short (a recording killed while adding it) whose data stops early is not
    // handed out: the reading ends with the frames before it.
    bool whole = false;
    if (fromIdat) {
        if (!DecodeImage(w, h, canvas, whole))
            return false;
        if (cut && !whole)
            return true;
    } else {
        if (!DecodeImage(w, h, frameImage, whole))
            return false;
        if (cut && !whole)
            return true;
        TBlendContext32 ctx = InitBlendParams32(control.blend == 1 ? kOpNormal : kOpCopy);
        canvas.Blt(&ctx, int(control.x), int(control.y), frameImage);
    }
    out.Copy(canvas);
    if (out.Width() != canvas.Width() || out.Height() != canvas.Height())
        return Fail(kReasonApngFrameMemory, kApngFrameMemoryText);
    got = true;
    delayNumerator = control.delayNumerator;
    delayDenominator = control.delayDenominator;
    // A default image outside the animation and the animation's first frame share index 1 after it.
    if (!fromIdat && emitted == 1 && replaceNext)
        replaceNext = false;
    else
        ++emitted;
    if (control.dispose == 1)
        canvas.FillRect(int(control.x), int(control.y), w, h, 0);
    else if (control.dispose == 2)
        canvas.Copy(previousCanvas);
    return true;
}

bool CApngReader::ReadChunk(koru::CImage32& out, bool& got, int& frameIndex, int& delayNumerator,
                            int& delayDenominator)
{
    got = false;
    frameIndex = emitted;
    delayNumerator = delayDenominator = 0;
    if (!opened || done)
        return false;
    const int64_t left = fileSize - file.GetPosition();
    bool atEnd = left < 12;
    uint32_t length = 0;
    int kind = kPngChunkNone;
    uint8_t head[8] = {};
    if (!atEnd) {
        file.Read(head, 8);
        length = ReadPngU32(head);
        kind = GetPngChunkKind(head + 4);
        // A chunk cut by the end of the file ends the reading.
        atEnd = int64_t(length) > left - 12;
    }
    // fcTL and fdAT carry the animation's sequence numbers, read first: a break in them means that the frame
    // being collected may lack data, so it is dropped.
    uint8_t control[kApngFrameControlLength];
    bool sequenced = false;
    bool inOrder = true;
    if (!atEnd && hasHeader && length > 0) {
        if (kind == kPngChunkFCTL) {
            ApngReadRecord(file, control, kApngFrameControlLength, length);
            sequenced = true;
        } else if (kind == kPngChunkFDAT && length >= 4 && hasFrameControl) {
            file.Read(control, 4);
            sequenced = true;
        }
        if (sequenced)
            inOrder = TakeSequence(ReadPngU32(control));
    }
    if (!inOrder && lastKind == kPngChunkFDAT) {
        data.Reset();
        lastKind = kPngChunkNone;
    }
    // A frame's data is complete when a chunk of another kind, or the end, follows its data chunks.
    if ((lastKind == kPngChunkIDAT || lastKind == kPngChunkFDAT) && (atEnd || kind != lastKind)) {
        if (!CompleteFrame(lastKind == kPngChunkIDAT, atEnd, out, got, delayNumerator, delayDenominator))
            return false;
    }
    if (!inOrder)
        return Damage(kReasonApngSequence, kApngSequenceText);
    // A growing recording's passed-over IEND behind the last frame its count includes: the frame behind it is
    // not counted yet, and the reading ends here as at IEND.
    const bool passedEnd = IsPngPassedEnd(head + 4);
    if (atEnd || kind == kPngChunkIEND || (passedEnd && hasControl && frameControls >= actlFrames)) {
        done = true;
        return false;
    }
    if (!hasHeader && kind != kPngChunkIHDR)
        return Fail(kReasonApngNoHeader, kApngNoHeaderText);
    if (length > 0) {
        int newKind = kind;
        bool ok = true;
        switch (kind) {
        case kPngChunkIHDR:
            ok = ReadHeader(length);
            break;
        case kPngChunkPLTE: {
            uint8_t rgb[768];
            const int entries = int(std::min<uint32_t>(length / 3, 256));
            ApngReadRecord(file, rgb, 768, length);
            for (int i = 0; i < entries; ++i)
                palette[i] = (palette[i] & 0xFF000000u) | uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 |
                             rgb[3 * i + 2];
            break;
        }
        case kPngChunkTRNS: {
            // Palette alphas, or the colour key of grey and RGB images; images with alpha have none.
            uint8_t alpha[256];
            const int entries = int(std::min<uint32_t>(length, 256));
            ApngReadRecord(file, alpha, 256, length);
            if (ihdr.colourType == kPngColourPalette) {
                for (int i = 0; i < entries; ++i)
                    palette[i] = (palette[i] & 0x00FFFFFFu) | uint32_t(alpha[i]) << 24;
            } else if (ihdr.colourType == kPngColourGrey && length >= 2) {
                keyed = true;
                key[0] = ReadPngU16(alpha);
            } else if (ihdr.colourType == kPngColourRgb && length >= 6) {
                keyed = true;
                for (int c = 0; c < 3; ++c)
                    key[c] = ReadPngU16(alpha + 2 * c);
            }
            break;
        }
        case kPngChunkACTL: {
            if (hasControl)
                return Damage(kReasonApngRepeatedControl, kApngRepeatedControlText);
            if (hasImageData)
                return Damage(kReasonApngLateControl, kApngLateControlText);
            uint8_t bytes[kApngControlLength];
            ApngReadRecord(file, bytes, kApngControlLength, length);
            actlFrames = ReadPngU32(bytes);
            actlPlays = ReadPngU32(bytes + 4);
            hasControl = true;
            break;
        }
        case kPngChunkFCTL:
            ok = ReadFrameControl(control);
            break;
        case kPngChunkFDAT:
            // Too short for its sequence number, or without a frame control to place it: skipped.
            if (!sequenced) {
                file.Skip(length);
                newKind = lastKind;
            } else {
                ok = AppendData(length - 4);
                hasImageData = true;
            }
            break;
        case kPngChunkIDAT:
            ok = AppendData(length);
            hasImageData = true;
            break;
        default:
            file.Skip(length);
            break;
        }
        if (!ok)
            return false;
        lastKind = newKind;
    }
    uint8_t crc[4];
    file.Read(crc, 4);
    crcWord = ReadPngU32(crc);
    // Collected data still waiting for its frame is completed by the next call.
    const bool more = file.GetPosition() < fileSize || lastKind == kPngChunkIDAT || lastKind == kPngChunkFDAT;
    if (!more)
        done = true;
    return more;
}

bool LoadApngFramesWithin(const QString& path, CPtrList<koru::CImage32>& frames, int64_t budgetBytes,
                          TReason* error, TReason* damage)
{
    if (damage)
        damage->Clear();
    CApngReader reader;
    if (!reader.Open(path)) {
        if (error)
            *error = MakeReason(kReasonApngNotPng, kApngNotPngText);
        return false;
    }
    const int first = frames.GetCount();
    int64_t kept = 0;
    int read = 0;  // frames handed out, kept or dropped
    bool overBudget = false;
    bool outOfMemory = false;
    koru::CImage32 dropped;          // frames past the list's capacity
    koru::CImage32* pending = nullptr;  // the list's item the next frame goes into
    for (;;) {
        // A frame that would pass the budget is read into the scratch image and ends the load.
        const bool fits = kept + reader.GetCanvasBytes() <= budgetBytes;
        koru::CImage32* target = &dropped;
        if (fits && !frames.IsFull()) {
            if (!pending)
                pending = frames.AppendNew();
            if (!pending) {
                outOfMemory = true;
                break;
            }
            target = pending;
        }
        bool got = false;
        int index = 0, numerator = 0, denominator = 0;
        const bool more = reader.ReadChunk(*target, got, index, numerator, denominator);
        if (got)
            ++read;
        if (got && !fits) {
            overBudget = true;
            break;
        }
        if (got && target == pending) {
            kept += int64_t(pending->Width()) * pending->Height() * 4;
            pending = nullptr;
        }
        if (!more)
            break;
    }
    if (pending)
        frames.RemoveAt(frames.GetCount() - 1);
    // A file cut or damaged before its first frame is refused; after it, the frames before are kept.
    const bool noFrame = read == 0;
    const bool keptBeforeDamage = reader.IsDamaged() && !noFrame && !overBudget && !outOfMemory;
    if (!keptBeforeDamage && (overBudget || outOfMemory || reader.HasFailed() || noFrame)) {
        while (frames.GetCount() > first)
            frames.RemoveAt(frames.GetCount() - 1);
        if (error) {
            *error = overBudget    ? MakeReason(kReasonApngBudget, kApngBudgetText)
                     : outOfMemory ? MakeReason(kReasonApngFrameMemory, kApngFrameMemoryText)
                     : reader.HasFailed() ? reader.GetReason()
                                          : MakeReason(kReasonApngNoFrame, kApngNoFrameText);
        }
        return false;
    }
    if (keptBeforeDamage && damage)
        *damage = reader.GetReason();
    return true;
}

bool LoadApngFrames(const QString& path, CPtrList<koru::CImage32>& frames, TReason* error, TReason* damage)
{
    return LoadApngFramesWithin(path, frames, kApngFrameBudgetBytes, error, damage);
}

QString ApngDamageNotice(const TReason& damage, TReasonWords words)
{
    return words(MakeReason(kReasonApngDamaged, kApngDamagedText)) + QStringLiteral("\n\n") + words(damage);
}

bool GetApngInfo(const QString& path, int& width, int& height, int& frames, int& plays)
{
    TPngChunkScan scan;
    if (!scan.Open(path) || !scan.Next() || scan.kind != kPngChunkIHDR)
        return false;
    uint8_t bytes[kPngHeaderLength];
    scan.ReadRecord(bytes, kPngHeaderLength);
    TPngHeader header;
    header.Parse(bytes);
    if (!header.HasValidSize() || !header.IsPngFormat())
        return false;
    while (scan.Next()) {
        if (scan.kind != kPngChunkACTL)
            continue;
        uint8_t control[kApngControlLength];
        scan.ReadRecord(control, kApngControlLength);
        width = int(header.width);
        height = int(header.height);
        frames = int(std::min<uint32_t>(ReadPngU32(control), INT_MAX));
        plays = int(std::min<uint32_t>(ReadPngU32(control + 4), INT_MAX));
        return true;
    }
    return false;
}

bool IsApng(const QString& path)
{
    int w = 0, h = 0, frames = 0, plays = 0;
    return GetApngInfo(path, w, h, frames, plays);
}

double GetApngDuration(const QString& path)
{
    int w = 0, h = 0, frames = 0, plays = 0;
    if (!GetApngInfo(path, w, h, frames, plays))
        return 0.0;
    TPngChunkScan scan;
    if (!scan.Open(path))
        return 0.0;
    // The frames the reader shows: up to the end, or up to a passed-over end once the count is reached (a
    // recording stopped mid-frame holds one more behind either).
    double seconds = 0.0;
    int counted = 0;
    while (scan.Next() && scan.kind != kPngChunkIEND && !(scan.passedEnd && counted >= frames)) {
        if (scan.kind != kPngChunkFCTL)
            continue;
        ++counted;
        uint8_t bytes[kApngFrameControlLength];
        scan.ReadRecord(bytes, kApngFrameControlLength);
        TApngFrameControl control;
        control.Parse(bytes);
        seconds += double(control.delayNumerator) / (control.delayDenominator ? control.delayDenominator : 100);
    }
    return seconds;
}
