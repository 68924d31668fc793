#pragma once
// Reading PSD files: the whole file as a document, or only its merged image.

#include <QString>

#include <cstdint>

#include "core/image/image.h"
#include "core/util/progress.h"

class CDocument;

struct TPsdLoadResult {
    uint8_t reduceDepth = 0;  // in: each read layer may drop to a lower depth
    uint8_t lineArt = 0;      // in: every layer becomes black line art
    uint32_t cmykFlags = 0;   // out, 8-bit CMYK only: bit 0 no embedded profile used, bit 1 converted to sRGB
    uint8_t valid = 0;        // out: the read ended exactly at the end of the file
};
enum : uint32_t { kPsdCmykNoProfile = 1u, kPsdCmykToBuiltInSrgb = 2u };
// What the open command shows when valid is 0.
constexpr const char* kPsdNotValidText = "Not a valid PSD file";

// Resets the document to the file's canvas and builds its layers. After a failure the document keeps what
// was read; the caller shows "Not a valid PSD file" whenever valid is 0.
bool ReadPsd(const QString& path, CDocument& document, TPsdLoadResult& result, TProgressFunc progress);
// The merged image as opaque-white-backed pixels; false for a file that cannot give it. A file whose layer
// count is negative has its colours taken off white by its alpha plane.
bool ReadPsdMergedImage(const QString& path, koru::CImage32& image);
