#pragma once
// PSD byte layout shared by the reader and the writers: PackBits, blend keys, layer names and the
// image resource blocks.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

#include "core/image/image.h"
#include "core/util/byte_buffer.h"

class CDocument;
struct TGuide;

enum : int {
    kPsdModeBitmap = 0,
    kPsdModeGrey = 1,
    kPsdModeIndexed = 2,
    kPsdModeRgb = 3,
    kPsdModeCmyk = 4,
};
enum : int { kPsdSectionNone = 0, kPsdSectionOpen = 1, kPsdSectionClosed = 2, kPsdSectionDivider = 3 };
enum : int { kPsdResResolution = 1005, kPsdResTargetLayer = 1024, kPsdResGuides = 1032,
             kPsdResThumbnail = 1036, kPsdResIcc = 1039 };
// The display info of the extra channels (those after the mode's colour channels): 1077 a version and 13
// bytes per channel, 1007 (older files) 14 bytes per channel; the byte at offset 12 of an entry is the
// channel's kind, 0 alpha, 1 inverted alpha, kPsdChannelKindSpot a spot colour.
enum : int { kPsdResDisplayInfoOld = 1007, kPsdResDisplayInfo = 1077 };
enum : int { kPsdDisplayInfoEntry = 13, kPsdDisplayInfoOldEntry = 14, kPsdChannelKindSpot = 2 };

constexpr int kPsdHeaderBytes = 26;
constexpr int kPsdMaxChannels = 56;
constexpr int kPsdMaxPackBitsRun = 125;   // longest packet of PackBitsEncodeRow
constexpr int kPsdUniformRun = 120;       // packet length of PackBitsEncodeRun

// ---- PackBits ----
// Worst case of one coded row of n bytes: pairs that each end a literal ("0 1 1 2 2 3 ...") cost 3 bytes
// per 2.
inline size_t PackBitsBound(size_t n) { return n + (n + 1) / 2 + 1; }
// Codes n bytes of row into out (PackBitsBound(n) bytes); returns the coded byte count.
size_t PackBitsEncodeRow(const uint8_t* row, size_t n, uint8_t* out);
// Codes a row of n copies of v: packets of 120 copies, then one of the rest.
size_t PackBitsEncodeRun(uint8_t v, size_t n, uint8_t* out);
// Decodes the packets of src[0..srcLen) into dst, writing at most dstLen bytes (a packet that reaches past
// the row is cut). True when the packets end exactly at srcLen and at least dstLen bytes were produced.
bool PackBitsDecodeRow(const uint8_t* src, size_t srcLen, uint8_t* dst, size_t dstLen);

// ---- Blend keys ----
// The four key bytes of a blend mode; a mode outside 0..22 gives "norm".
const char* PsdBlendKey(int mode);
// The mode a key reads as, or -1 when the key leaves the mode as it was.
int PsdBlendModeFromKey(const char key[4]);

// ---- The merged image's transparency ----
// A file whose layer count is negative carries the merged image's transparency in its first alpha plane,
// and its colour planes hold the composite laid onto white, as readers of the format take them.
// The straight-alpha pixel onto white, its alpha kept.
inline uint32_t PsdMatteOnWhite(uint32_t v)
{
    const uint32_t a = v >> 24;
    if (a == 255)
        return v;
    uint32_t out = v & 0xFF000000u;
    for (int s = 0; s < 24; s += 8)
        out |= ((((v >> s) & 0xFF) * a + 255 * (255 - a) + 127) / 255) << s;
    return out;
}
void PsdMatteRowOnWhite(uint32_t* row, int n);
// The colours of matted pixels taken off white again, rounded; a pixel of alpha 0 keeps its colour bytes.
void PsdUnmatteRowFromWhite(uint32_t* row, int n);

// ---- Names ----
// Length byte, Shift-JIS bytes (at most 255) and zeros so that the whole takes a multiple of 4 bytes.
void PsdAppendPascalName(CByteBuffer& out, const QString& name);
// The "luni" additional block with its "8BIM" signature and length.
void PsdAppendUnicodeName(CByteBuffer& out, const QString& name);
QString PsdDecodeShiftJis(const uint8_t* bytes, int n);

// ---- Image resources ----
// One block: "8BIM", id, name padded to even, size, data padded to even.
void PsdAppendResource(CByteBuffer& out, int id, const char* name, const void* data, uint32_t size);
void PsdAppendResolutionResource(CByteBuffer& out, int dpi);
void PsdAppendTargetLayerResource(CByteBuffer& out, int index);
void PsdAppendGuidesResource(CByteBuffer& out, const std::vector<TGuide>& guides);
void PsdAppendIccResource(CByteBuffer& out, const QByteArray& profile);
// The image as JPEG through the encoder; nothing when the encoder fails.
using TPsdThumbnailEncoder = bool (*)(const koru::CImage32& image, uint8_t** bytes, uint32_t* size);
void PsdAppendThumbnailResource(CByteBuffer& out, const koru::CImage32& image, TPsdThumbnailEncoder encoder);
