#pragma once
// Writing PSD files: the layered save format and the flattened CMYK export.

#include <QString>

#include <cstdint>

#include "core/image/image.h"
#include "core/util/progress.h"
#include "fileio/psd_format.h"

class CDocument;

struct TPsdSaveOptions {
    uint8_t compress = 0;        // PackBits channel data and merged image
    uint8_t monoColor = 0;       // 1- and 8-bit layer colours as black or white by luma
    uint8_t ignoreHalftone = 0;  // halftoned 8-bit layers from their coverage
    uint8_t noAlpha = 0;         // a flat 32-bit document without its alpha plane
};
using TPsdWriteOptions = TPsdSaveOptions;

// False only for a document of one plain layer that fits the canvas, which is written flat.
bool NeedsLayeredPsd(const CDocument& document);

// What a layered PSD does not hold as the document has it, one bit a kind.
enum : uint32_t {
    kPsdWriteLeftOutMasking = 1u << 0, // mask and stencil layers not carried over as a layer mask: left out
    kPsdWriteLeftOutText = 1u << 1,    // text layers: their pixels
    kPsdWriteLeftOutVector = 1u << 2,  // vector and 3D layers: their raster image, without the objects
    kPsdWriteLeftOutPen = 1u << 3,     // pen layers: their raster image, without the strokes
    kPsdWriteLeftOut16Bit = 1u << 4,   // 16-bit layers: empty records (the merged image shows them)
    kPsdWriteLeftOut64Bit = 1u << 5,   // 64-bit layers: 8 bits a channel
    kPsdWriteLeftOutAdjust = 1u << 6,  // adjustment layers: empty records (the merged image shows them)
    kPsdWriteLeftOutFrames = 1u << 7,  // comic frames: merged into their layer's pixels
    kPsdWriteLeftOutEdge = 1u << 8,    // edge effects: only in the merged image
};
// The kinds above in the layered form of the document. A mask or stencil layer is carried over as the layer
// mask of its clip base when it is the only member of that group and both can be expressed.
uint32_t PsdLeftOut(const CDocument& document);
// Both write through the save rule: the destination changes only when the whole file was written. The
// layered form of a transparent document tells its merged image's transparency as readers of the format
// expect: a negative layer count, the colours laid onto white.
bool WritePsdLayered(const QString& path, CDocument& document, const TPsdSaveOptions& options,
                     const koru::CImage32* thumbnail, TPsdThumbnailEncoder encoder, TProgressFunc progress);
// Needs the colour manager's RGB-to-CMYK transform.
bool WritePsdCmyk(const QString& path, CDocument& document, const koru::CImage32* thumbnail,
                  TPsdThumbnailEncoder encoder, TProgressFunc progress);
// The image as JPEG at the Qt writer's default quality, in malloc'd bytes.
bool WritePsdThumbnailJpeg(const koru::CImage32& image, uint8_t** bytes, uint32_t* size);
// The document flattened at the largest size that fits 112 x 112.
bool FlattenPsdThumbnail(CDocument& document, koru::CImage32& image);
