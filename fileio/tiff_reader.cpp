#include "fileio/tiff_reader.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "core/image/picture_file.h"
#include "core/image/rgb_rows.h"
#include "core/util/byte_order.h"
#include "core/util/file_stream.h"
#include "core/util/file_system.h"

namespace {

enum : uint16_t {
    kTiffTagWidth = 256,
    kTiffTagLength = 257,
    kTiffTagBitsPerSample = 258,
    kTiffTagCompression = 259,
    kTiffTagPhotometric = 262,
    kTiffTagStripOffsets = 273,
    kTiffTagSamplesPerPixel = 277,
    kTiffTagXResolution = 282,
    kTiffTagYResolution = 283,
};

// A directory holds at most this many entries (its count field has 16 bits); one that runs on without the
// closing tag 0 is refused.
constexpr int kTiffMaxEntries = 65535;
// The pixel data is read in blocks of whole rows of about this many bytes (RGB blocks stay in the cache
// while their rows are converted).
constexpr int64_t kTiffBlockBytes = 256 << 10;

enum class TTiffQueued { kBitsTriple, kStrip, kResolution };

struct TTiffValue {
    TTiffQueued kind;
    uint32_t offset;
};

uint16_t TiffLe16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t TiffLe32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// The open file with its size: reads at an offset only when the bytes lie inside the file.
struct TTiffFile {
    CFileStream stream;
    int64_t size = 0;

    bool ReadAt(uint32_t offset, void* out, int32_t n)
    {
        return int64_t(offset) + n <= size && stream.Rewind() && stream.Skip(offset) && stream.Read(out, n);
    }
};

// Fields of the directory, with the Part-defined defaults for absent entries.
struct TTiffFields {
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bitsPerSample = 0;
    uint16_t compression = 1;
    uint16_t photometric = 0;
    uint16_t samplesPerPixel = 0;
    std::vector<TTiffValue> queued;
};

// Reads the entries after the header up to the one of tag 0; false when the file ends first or a strip
// table of several strips is named.
bool TiffReadDirectory(TTiffFile& file, TTiffFields& fields)
{
    uint8_t countField[2];
    if (!file.stream.Read(countField, 2))
        return false;
    for (int entries = 0;; ++entries) {
        uint8_t e[12];
        if (entries > kTiffMaxEntries || !file.stream.Read(e, 2))
            return false;
        const uint16_t tag = TiffLe16(e);
        if (tag == 0)
            return true;
        if (!file.stream.Read(e + 2, 10))
            return false;
        const uint32_t count = TiffLe32(e + 4);
        const uint32_t value = TiffLe32(e + 8);
        const uint16_t low = uint16_t(value & 0xFFFF);
        switch (tag) {
        case kTiffTagWidth: fields.width = int32_t(value); break;
        case kTiffTagLength: fields.height = int32_t(value); break;
        case kTiffTagBitsPerSample:
            if (count == 3)
                fields.queued.push_back({TTiffQueued::kBitsTriple, value});
            else
                fields.bitsPerSample = low;
            break;
        case kTiffTagCompression: fields.compression = low; break;
        case kTiffTagPhotometric: fields.photometric = low; break;
        case kTiffTagStripOffsets:
            // With one strip the value field is the offset of the pixel data; with more it would be the
            // offset of a table of strips, which is not read. A second entry is refused as well.
            if (count != 1 || std::any_of(fields.queued.begin(), fields.queued.end(),
                                          [](const TTiffValue& q) { return q.kind == TTiffQueued::kStrip; }))
                return false;
            fields.queued.push_back({TTiffQueued::kStrip, value});
            break;
        case kTiffTagSamplesPerPixel: fields.samplesPerPixel = low; break;
        case kTiffTagXResolution:
        case kTiffTagYResolution: fields.queued.push_back({TTiffQueued::kResolution, value}); break;
        default: break;
        }
    }
}

// Bilevel bytes as the image holds them: the first pixel in bit 0, a set bit black.
struct TTiffBitTable {
    uint8_t map[256];

    explicit TTiffBitTable(bool invert)
    {
        for (int i = 0; i < 256; ++i) {
            uint8_t b = uint8_t(invert ? ~i : i);
            ReverseByteBits(&b);
            map[i] = b;
        }
    }
};

// The rows of the kind into its target, which the caller has sized; false on a short read.
bool TiffReadRows(TTiffFile& file, const TTiffFields& f, int bits, koru::CImage32* image32, koru::CImage8* image8,
                  koru::CImage1* image1, TProgressFunc progress)
{
    const int w = f.width, h = f.height;
    const int64_t rowBytes = bits == 1 ? (int64_t(w) + 7) / 8 : bits == 8 ? w : int64_t(w) * 3;
    const int rowsPerBlock = int(std::clamp<int64_t>(kTiffBlockBytes / rowBytes, 1, h));
    // Grey and bilevel rows are as long in the file as in the image: read straight into it.
    std::unique_ptr<uint8_t[]> block;
    if (bits == 24) {
        block.reset(new (std::nothrow) uint8_t[size_t(rowBytes * rowsPerBlock)]);
        if (!block)
            return false;
    }
    const TTiffBitTable bitTable(f.photometric == 1);
    for (int y0 = 0; y0 < h; y0 += rowsPerBlock) {
        const int rows = std::min(rowsPerBlock, h - y0);
        uint8_t* at = bits == 24 ? block.get() : bits == 8 ? image8->RowAddress(y0) : image1->RowAddress(y0);
        if (!file.stream.Read(at, int32_t(rowBytes * rows)))
            return false;
        for (int r = 0; r < rows; ++r) {
            const int y = y0 + r;
            if (bits == 24) {
                koru::UnpackRgbRowOpaque(at + r * rowBytes, image32->RowAddress(y), w);
            } else if (bits == 8) {
                if (f.photometric == 1) {
                    uint8_t* row = image8->RowAddress(y);
                    for (int x = 0; x < w; ++x)
                        row[x] = uint8_t(255 - row[x]);
                }
            } else if (bits == 1) {
                uint8_t* row = image1->RowAddress(y);
                for (int64_t j = 0; j < rowBytes; ++j)
                    row[j] = bitTable.map[row[j]];
            }
            ReportProgressStep(progress, y, h);
        }
    }
    return true;
}

// A target that was sized before a failure is left 1 x 1 and 0.
void TiffClearTarget(int bits, koru::CImage32* image32, koru::CImage8* image8, koru::CImage1* image1)
{
    if (bits == 24 && image32 && image32->Resize(1, 1))
        image32->Fill(0);
    else if (bits == 8 && image8 && image8->Resize(1, 1))
        image8->Fill(0);
    else if (bits == 1 && image1 && image1->Resize(1, 1))
        image1->Fill(0);
}

// The strip of the kind found: its target sized and filled. False when the target is null, the size is
// outside the limits, the data runs past the end or memory runs out; a target resized before that is left
// 1 x 1 and 0.
bool TiffReadStrip(TTiffFile& file, const TTiffFields& f, uint32_t offset, int bits, koru::CImage32* image32,
                   koru::CImage8* image8, koru::CImage1* image1, TProgressFunc progress)
{
    if ((bits == 24 && !image32) || (bits == 8 && !image8) || (bits == 1 && !image1))
        return false;
    const int w = f.width, h = f.height;
    if (w < 1 || h < 1 || w > kMaxPictureSide || h > kMaxPictureSide || int64_t(w) * h > kMaxPicturePixels)
        return false;
    const int64_t rowBytes = bits == 1 ? (int64_t(w) + 7) / 8 : bits == 8 ? w : int64_t(w) * 3;
    if (int64_t(offset) + rowBytes * h > file.size || !file.stream.Rewind() || !file.stream.Skip(offset))
        return false;
    bool sized = false;
    if (bits == 24)
        sized = image32->Resize(w, h) && image32->Width() == w && image32->Height() == h;
    else if (bits == 8)
        sized = image8->Resize(w, h) && image8->Width() == w && image8->Height() == h;
    else
        sized = image1->Resize(w, h) && image1->Width() == w && image1->Height() == h;
    if (sized && TiffReadRows(file, f, bits, image32, image8, image1, progress))
        return true;
    TiffClearTarget(bits, image32, image8, image1);
    return false;
}

// The bytes every queued value needs lie inside the file (the strip's are checked with its size).
bool TiffValuesInFile(const TTiffFile& file, const TTiffFields& fields)
{
    for (const TTiffValue& v : fields.queued) {
        const int64_t need = v.kind == TTiffQueued::kBitsTriple ? 6 : v.kind == TTiffQueued::kResolution ? 8 : 0;
        if (int64_t(v.offset) + need > file.size)
            return false;
    }
    return true;
}

}  // namespace

bool ReadTiff(koru::CImage32* image32, koru::CImage8* image8, koru::CImage1* image1, int& resolution, int& bits,
              const QString& path, TProgressFunc progress)
{
    bits = kTiffKindNone;
    TTiffFile file;
    if (!file.stream.OpenRead(path))
        return false;
    file.size = GetFileSize(path);
    uint8_t header[8];
    if (!file.stream.Read(header, 8) || header[0] != 'I' || header[1] != 'I' || TiffLe16(header + 2) != 42 ||
        TiffLe32(header + 4) != 8)
        return false;
    TTiffFields fields;
    if (!TiffReadDirectory(file, fields) || fields.compression != 1 || !TiffValuesInFile(file, fields))
        return false;
    if (fields.samplesPerPixel == 1 && fields.bitsPerSample == 1)
        bits = kTiffKindBilevel;
    else if (fields.samplesPerPixel == 1 && fields.bitsPerSample == 8)
        bits = kTiffKindGrey;
    // The kind the strip was read as: the one reported, whose target a later failure clears.
    int stripBits = kTiffKindNone;
    bool stripRead = false;
    for (const TTiffValue& v : fields.queued) {
        uint8_t b[8];
        switch (v.kind) {
        case TTiffQueued::kBitsTriple:
            if (!file.ReadAt(v.offset, b, 6)) {
                TiffClearTarget(stripBits, image32, image8, image1);
                return false;
            }
            if (TiffLe16(b) == 8 && TiffLe16(b + 2) == 8 && TiffLe16(b + 4) == 8)
                bits = kTiffKindRgb;
            break;
        case TTiffQueued::kResolution: {
            if (!file.ReadAt(v.offset, b, 8)) {
                TiffClearTarget(stripBits, image32, image8, image1);
                return false;
            }
            const int64_t numerator = int32_t(TiffLe32(b)), denominator = int32_t(TiffLe32(b + 4));
            const int64_t dpi = denominator != 0 ? numerator / denominator : 0;
            if (dpi > 0 && dpi <= INT_MAX)
                resolution = int(dpi);
            break;
        }
        case TTiffQueued::kStrip:
            if (bits != kTiffKindNone &&
                !TiffReadStrip(file, fields, v.offset, bits, image32, image8, image1, progress))
                return false;
            stripBits = bits;
            stripRead = true;
            break;
        }
    }
    // A bits entry behind the strip changes nothing that was read.
    if (stripRead)
        bits = stripBits;
    return stripRead;
}
