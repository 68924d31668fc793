/*
 * Reads the raw bytes of PNG chunks into host values and judges the header. Parsing and judging
 * are separate steps: the Parse methods copy the fields as they stand, so HasValidSize and
 * IsPngFormat have to be asked before a header is relied on. Both parsers get a bare pointer
 * without a length, so the caller must already hold the 13 or 26 bytes they read.
 */
#include "fileio/png_chunks.h"

#include <cstring>

#include "core/image/picture_file.h"

int GetPngChunkKind(const uint8_t type[4])
{
    struct TKindName {
        const char* name;
        int kind;
    };
    static const TKindName kNames[] = {
        {"IHDR", kPngChunkIHDR}, {"IEND", kPngChunkIEND}, {"IDAT", kPngChunkIDAT},
        {"tRNS", kPngChunkTRNS}, {"iCCP", kPngChunkICCP}, {"PLTE", kPngChunkPLTE},
        {"acTL", kPngChunkACTL}, {"fcTL", kPngChunkFCTL}, {"fdAT", kPngChunkFDAT},
    };
    for (const TKindName& k : kNames) {
        if (std::memcmp(type, k.name, 4) == 0)
            return k.kind;
    }
    return kPngChunkOther;
}

void TPngHeader::Parse(const uint8_t* bytes)
{
    width = ReadPngU32(bytes);
    height = ReadPngU32(bytes + 4);
    bitDepth = bytes[8];
    colourType = bytes[9];
    compression = bytes[10];
    filterMethod = bytes[11];
    interlace = bytes[12];
}

bool TPngHeader::HasValidSize() const
{
    // The area limit refuses pictures the side limits let through: 20,000 x 20,000 is 400,000,000
    // pixels, above 2^28 = 268,435,456.
    return width >= 1 && height >= 1 && width <= uint32_t(kMaxPictureSide) && height <= uint32_t(kMaxPictureSide) &&
           int64_t(width) * int64_t(height) <= kMaxPicturePixels;
}

bool TPngHeader::IsPngFormat() const
{
    bool depth = false;
    switch (colourType) {
    case kPngColourGrey:
        depth = bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8 || bitDepth == 16;
        break;
    case kPngColourPalette:
        depth = bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8;
        break;
    case kPngColourRgb:
    case kPngColourGreyAlpha:
    case kPngColourRgba:
        depth = bitDepth == 8 || bitDepth == 16;
        break;
    default:
        break;
    }
    return depth && compression == 0 && filterMethod == 0 && interlace <= 1;
}

int TPngHeader::BitsPerPixel() const
{
    // Indexed by colour type; the zeros at 1 and 5 are types PNG lacks. A palette pixel is one
    // index, and RGBA at 8 bits gives 4 * 8 = 32.
    static const int kSamples[7] = {1, 0, 3, 1, 2, 0, 4};
    return colourType < 7 ? kSamples[colourType] * bitDepth : 0;
}

void TApngFrameControl::Parse(const uint8_t* bytes)
{
    sequence = ReadPngU32(bytes);
    width = ReadPngU32(bytes + 4);
    height = ReadPngU32(bytes + 8);
    x = ReadPngU32(bytes + 12);
    y = ReadPngU32(bytes + 16);
    delayNumerator = ReadPngU16(bytes + 20);
    delayDenominator = ReadPngU16(bytes + 22);
    dispose = bytes[24];
    blend = bytes[25];
}
