#pragma once
// Reading PSD files: the whole file as a document, or only its merged image.

#include <QString>

#include <cstdint>

#include "core/image/image.h"
#include "core/util/progress.h"
#include "core/util/reason.h"

class CDocument;

struct TPsdLoadResult {
    uint8_t reduceDepth = 0;  // in: each read layer may drop to a lower depth
    uint8_t lineArt = 0;      // in: every layer becomes black line art
    uint32_t cmykFlags = 0;   // out, 8-bit CMYK only: bit 0 no embedded profile used, bit 1 converted to sRGB
    uint8_t valid = 0;        // out: the file was read whole, up to its end or to the bytes after it
    int64_t extraBytes = 0;   // out, with valid: the bytes after the file's end, which were not read
    TReason reason;           // out: why the read failed or did not end cleanly (one of the texts below)
    uint32_t leftOut = 0;     // out: kPsdLeftOut* bits, what the file holds that the document does not
};
enum : uint32_t { kPsdCmykNoProfile = 1u, kPsdCmykToBuiltInSrgb = 2u };
enum : uint32_t {
    kPsdLeftOutAdjustments = 1u << 0,
    kPsdLeftOutEffects = 1u << 1,
    kPsdLeftOutBlendModes = 1u << 2,
    kPsdLeftOutVectorMasks = 1u << 3,
    kPsdLeftOutFillOpacity = 1u << 4,
    kPsdLeftOutKnockout = 1u << 5,
    kPsdLeftOutBlendingRanges = 1u << 6,
    kPsdLeftOutMaskDensity = 1u << 7,
    kPsdLeftOutMaskFeather = 1u << 8,
    kPsdLeftOutSpotChannels = 1u << 9,
};
// What the open command shows when valid is 0, followed by ": " and the reason. Each text is the English of
// the reason id of its name (kPsdCutText: kReasonPsdCut).
constexpr const char* kPsdNotValidText = "Not a valid PSD file";
constexpr const char* kPsdNotPsdText = "the file does not begin as a PSD file";
constexpr const char* kPsdLargeDocumentText = "large-document (PSB) files are not read";
constexpr const char* kPsdDepthText = "%1-bit channels are not read";
constexpr const char* kPsdLabText = "Lab colour is not read";
constexpr const char* kPsdDuotoneText = "duotone colour is not read";
constexpr const char* kPsdMultichannelText = "multichannel colour is not read";
constexpr const char* kPsdModeText = "colour mode %1 is not read";
constexpr const char* kPsdZipText = "ZIP-compressed channels are not read";
constexpr const char* kPsdDamagedText = "the file is damaged at byte %1";
constexpr const char* kPsdCutText = "the file ends early, at byte %1";
constexpr const char* kPsdTooManyLayersText = "the file has more layers than a canvas holds";
constexpr const char* kPsdMemoryText = "there is not enough memory to read it";
constexpr const char* kPsdUnreadableText = "the file cannot be read";
// Added when a file that did not end cleanly is opened.
constexpr const char* kPsdKeptText = "What could be read is open.";
// The notice after opening a whole file that goes on after its end.
constexpr const char* kPsdExtraBytesText = "The file has %1 extra bytes after its end, which were ignored.";
constexpr const char* kPsdExtraByteText = "The file has 1 extra byte after its end, which was ignored.";
// The notice after opening a file that holds what the document leaves out: the list, then the picture note.
constexpr const char* kPsdLeftOutText = "Left out on opening: %1.";
constexpr const char* kPsdMayDifferText = "The picture may differ from the file's.";
constexpr const char* kPsdAdjustmentsText = "adjustment and fill layers";
constexpr const char* kPsdEffectsText = "layer effects";
constexpr const char* kPsdBlendModesText = "blend modes read as normal";
constexpr const char* kPsdVectorMasksText = "vector masks";
constexpr const char* kPsdMaskDensityText = "mask density";
constexpr const char* kPsdMaskFeatherText = "mask feather";
constexpr const char* kPsdFillOpacityText = "fill opacity";
constexpr const char* kPsdKnockoutText = "knockout";
constexpr const char* kPsdBlendingRangesText = "blending ranges";
constexpr const char* kPsdSpotChannelsText = "spot channels";

// The messages and notices of an open, each piece worded by words (the interface passes its language's).
// "Not a valid PSD file", with the result's reason when it has one.
QString PsdNotValidMessage(const TPsdLoadResult& result, TReasonWords words = ReasonEnglish);
// That message of a file that did not end cleanly, then kPsdKeptText.
QString PsdKeptMessage(const TPsdLoadResult& result, TReasonWords words = ReasonEnglish);
// The notice of a whole file's bytes after its end; empty for none.
QString PsdExtraBytesNotice(int64_t extraBytes, TReasonWords words = ReasonEnglish);
// The notice of what the file holds that was left out; empty when nothing was.
QString PsdLeftOutNotice(uint32_t leftOut, TReasonWords words = ReasonEnglish);

// Resets the document to the file's canvas and builds its layers. A file refused at its header (not a PSD
// file, a large-document file, a damaged header) leaves the document as it was. After a failure the
// document keeps what was read; the caller shows "Not a valid PSD file" whenever valid is 0. A file whose
// layers are read whole reads true though what follows them is cut (valid 0); a whole file with bytes after
// its end is valid, the bytes counted in extraBytes.
bool ReadPsd(const QString& path, CDocument& document, TPsdLoadResult& result, TProgressFunc progress);
// The merged image as opaque-white-backed pixels; false for a file that cannot give it. A file whose layer
// count is negative has its colours taken off white by its alpha plane.
bool ReadPsdMergedImage(const QString& path, koru::CImage32& image);
