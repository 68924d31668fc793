#include "fileio/psd_reader.h"

#include <QFile>
#include <QStringList>

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#include "core/image/pixel_helpers.h"
#include "core/util/file_stream.h"
#include "core/util/file_system.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/layer_mask.h"
#include "fileio/base/color_manager.h"
#include "fileio/psd_format.h"

namespace {

constexpr int64_t kPsdMaxImagePixels = int64_t(1) << 28;

// Bounds-checked big-endian reads over the file: either all of it in memory, or a window of it that is
// read again wherever a read leaves it (the window's block is reused, and grows only for a larger single
// read). A read past the end sets `bad` and moves the position past the end, so the file never counts as
// read exactly. Pointers given out stay valid until the next read.
struct TPsdCursor {
    const uint8_t* data = nullptr;  // the bytes from file position `base` on
    int64_t base = 0;
    int64_t held = 0;  // bytes at data
    int64_t size = 0;  // of the file
    int64_t pos = 0;
    bool bad = false;
    int64_t failAt = -1;  // the position of the first read that failed
    bool pastEnd = false;  // that read reached past the end of the file
    CFileStream* file = nullptr;  // null: data holds the whole file
    std::vector<uint8_t>* block = nullptr;

    static constexpr int64_t kWindowBytes = int64_t(1) << 18;

    void Attach(const uint8_t* bytes, int64_t n)
    {
        data = bytes;
        base = 0;
        held = n;
        size = n;
        pos = 0;
    }
    bool Has(int64_t n) const { return n >= 0 && pos <= size && n <= size - pos; }
    void Fail(bool beyondEnd = true)
    {
        if (failAt < 0) {
            failAt = std::min(pos, size);
            pastEnd = beyondEnd;
        }
        bad = true;
        pos = size + 1;
    }
    // The n bytes at the position, without moving.
    const uint8_t* Peek(int64_t n)
    {
        if (!Has(n)) {
            Fail();
            return nullptr;
        }
        if ((pos < base || pos + n > base + held) && !Refill(n)) {
            Fail(false);
            return nullptr;
        }
        return data + (pos - base);
    }
    const uint8_t* Take(int64_t n)
    {
        const uint8_t* p = Peek(n);
        if (p)
            pos += n;
        return p;
    }
    // Moves over n bytes without reading them.
    bool Skip(int64_t n)
    {
        if (!Has(n)) {
            Fail();
            return false;
        }
        pos += n;
        return true;
    }
    // Reads the window from the position on: at least n bytes (within the file). A file that gives fewer
    // bytes than it had reads as zeros and is bad.
    bool Refill(int64_t n)
    {
        const int64_t want = std::min(size - pos, std::max(n, kWindowBytes));
        if (!file || !block)
            return false;
        if (int64_t(block->size()) < std::max<int64_t>(want, 1))
            block->resize(size_t(std::max<int64_t>(want, 1)));
        file->Skip(pos - file->GetPosition());
        for (int64_t at = 0; at < want; at += int64_t(1) << 30)
            if (!file->Read(block->data() + at, int32_t(std::min(want - at, int64_t(1) << 30))))
                bad = true;
        data = block->data();
        base = pos;
        held = want;
        return true;
    }
    uint32_t U8()
    {
        const uint8_t* p = Take(1);
        return p ? p[0] : 0;
    }
    uint32_t U16()
    {
        const uint8_t* p = Take(2);
        return p ? uint32_t(p[0]) << 8 | p[1] : 0;
    }
    uint32_t U32()
    {
        const uint8_t* p = Take(4);
        return p ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3] : 0;
    }
    int32_t S32() { return int32_t(U32()); }
    // Moves to p when it lies between here and the end of the file.
    bool SeekTo(int64_t p)
    {
        if (p < 0 || p > size) {
            Fail(p > size);
            return false;
        }
        pos = p;
        return true;
    }
    void AlignEven()
    {
        if (pos & 1)
            Take(1);
    }
};

struct TPsdHeader {
    int channels = 0;
    int height = 0;
    int width = 0;
    int depth = 0;
    int mode = 0;
    int kind = 32;  // merged-image kind: 32, 8 (one grey channel) or 1 (one bitmap channel)
};

TReason PsdDamagedAt(int64_t at)
{
    return MakeReason(kReasonPsdDamaged, kPsdDamagedText, {QString::number(at)});
}

// The signature, version 1, sizes and channels within the reader limits; why not into why.
bool PsdReadHeader(TPsdCursor& c, TPsdHeader& h, TReason* why = nullptr)
{
    const auto refuse = [why](const TReason& reason) { return FailWith(why, reason); };
    if (!c.Has(kPsdHeaderBytes))
        return refuse(c.size < 4 ? MakeReason(kReasonPsdNotPsd, kPsdNotPsdText)
                                 : MakeReason(kReasonPsdCut, kPsdCutText, {QString::number(c.size)}));
    if (std::memcmp(c.Take(4), "8BPS", 4) != 0)
        return refuse(MakeReason(kReasonPsdNotPsd, kPsdNotPsdText));
    const uint32_t version = c.U16();
    if (version != 1)
        return refuse(version == 2 ? MakeReason(kReasonPsdLargeDocument, kPsdLargeDocumentText) : PsdDamagedAt(4));
    c.Take(6);
    h.channels = int(c.U16());
    const uint32_t height = c.U32(), width = c.U32();
    h.depth = int(c.U16());
    h.mode = int(c.U16());
    if (h.channels < 1 || h.channels > kPsdMaxChannels)
        return refuse(PsdDamagedAt(12));
    if (height < 1 || height > uint32_t(CDocument::kMaxSide))
        return refuse(PsdDamagedAt(14));
    if (width < 1 || width > uint32_t(CDocument::kMaxSide))
        return refuse(PsdDamagedAt(18));
    h.height = int(height);
    h.width = int(width);
    h.kind = h.channels == 1 && h.mode == kPsdModeGrey ? 8 : h.channels == 1 && h.mode == kPsdModeBitmap ? 1 : 32;
    return true;
}

bool PsdDepthAccepted(const TPsdHeader& h)
{
    return h.depth == 8 || (h.depth == 1 && h.mode == kPsdModeBitmap && h.channels == 1);
}

// Why a header of a colour mode or depth the reader does not take is refused; empty for one it takes.
TReason PsdModeRefusal(const TPsdHeader& h)
{
    if (h.mode > kPsdModeCmyk) {
        switch (h.mode) {
        case 7:
            return MakeReason(kReasonPsdMultichannel, kPsdMultichannelText);
        case 8:
            return MakeReason(kReasonPsdDuotone, kPsdDuotoneText);
        case 9:
            return MakeReason(kReasonPsdLab, kPsdLabText);
        default:
            return MakeReason(kReasonPsdMode, kPsdModeText, {QString::number(h.mode)});
        }
    }
    if (PsdDepthAccepted(h))
        return TReason();
    return MakeReason(kReasonPsdDepth, kPsdDepthText, {QString::number(h.depth)});
}

// The colour mode data: the indexed colour table (missing entries 0), else passed over.
bool PsdReadColourData(TPsdCursor& c, const TPsdHeader& h, uint8_t table[768])
{
    const int64_t length = c.U32();
    const int64_t end = c.pos + length;
    if (h.mode == kPsdModeIndexed && c.Has(0)) {
        const int64_t n = std::min<int64_t>({length, 768, c.size - c.pos});
        if (n > 0)
            std::memcpy(table, c.Peek(n), size_t(n));
    }
    return !c.bad && c.SeekTo(end);
}

struct TPsdResources {
    bool hasTarget = false;
    int target = -1;
    bool hasResolution = false;
    int dpi = 0;
    bool hasGuides = false;
    std::vector<TGuide> guides;
    std::vector<uint8_t> iccBytes;
    const uint8_t* icc = nullptr;
    int iccSize = 0;
    // The kinds of the extra channels, in order, from the display info (1077) and its older form (1007).
    std::vector<uint8_t> channelKinds;
    std::vector<uint8_t> channelKindsOld;
};

// The kinds of a display info block's entries (at most kPsdMaxChannels) into kinds.
void PsdReadChannelKinds(TPsdCursor& c, int64_t dataSize, int headBytes, int entryBytes, std::vector<uint8_t>& kinds)
{
    const int64_t entries = dataSize < headBytes ? 0 : std::min<int64_t>((dataSize - headBytes) / entryBytes, kPsdMaxChannels);
    const uint8_t* d = entries > 0 ? c.Peek(headBytes + entries * entryBytes) : nullptr;
    kinds.clear();
    for (int64_t i = 0; d && i < entries; ++i)
        kinds.push_back(d[headBytes + i * entryBytes + 12]);
}

// Whether the file holds a spot channel: an extra channel (after the mode's colour channels) that the display
// info marks as spot colour, the newer block taken before the older one. Without display info every extra
// channel is an alpha channel.
bool PsdHasSpotChannel(const TPsdHeader& h, const TPsdResources& r)
{
    const int colour = h.mode == kPsdModeCmyk ? 4 : h.mode == kPsdModeRgb ? 3 : 1;
    const int extra = h.channels - colour;
    const std::vector<uint8_t>& kinds = r.channelKinds.empty() ? r.channelKindsOld : r.channelKinds;
    for (int i = 0; i < extra && i < int(kinds.size()); ++i)
        if (kinds[size_t(i)] == kPsdChannelKindSpot)
            return true;
    return false;
}

bool PsdReadResources(TPsdCursor& c, TPsdResources& r)
{
    const int64_t length = c.U32();
    const int64_t end = c.pos + length;
    if (c.bad || end > c.size)
        return c.SeekTo(end);
    while (c.pos < end) {
        if (end - c.pos < 11)
            break;
        const uint8_t* sig = c.Take(4);
        if (std::memcmp(sig, "8BIM", 4) != 0)
            break;
        const int id = int(c.U16());
        const int nameLength = int(c.U8());
        if (end - c.pos < nameLength)
            break;
        c.Skip(nameLength);
        c.AlignEven();
        if (end - c.pos < 4)
            break;
        const int64_t dataSize = c.U32();
        if (dataSize > end - c.pos)
            break;
        const bool wanted = (id == kPsdResResolution && dataSize >= 12) ||
                            (id == kPsdResTargetLayer && dataSize == 2) || (id == kPsdResGuides && dataSize >= 16) ||
                            (id == kPsdResIcc && dataSize > 0 && dataSize <= CColorManager::kMaxProfileBytes);
        // Only the bytes looked at are read: a large declared block costs nothing beyond them.
        const int64_t looked = id == kPsdResResolution ? 12 : id == kPsdResGuides ? 16 : dataSize;
        const uint8_t* d = wanted ? c.Peek(looked) : nullptr;
        auto be32 = [&d](int64_t at) {
            return uint32_t(d[at]) << 24 | uint32_t(d[at + 1]) << 16 | uint32_t(d[at + 2]) << 8 | d[at + 3];
        };
        if (id == kPsdResResolution && dataSize >= 12) {
            const int32_t hr = int32_t(be32(0)), vr = int32_t(be32(8));
            r.dpi = int((int64_t(hr) + vr) / 2 >> 16);
            r.hasResolution = true;
        } else if (id == kPsdResTargetLayer && dataSize == 2) {
            r.target = int(int16_t(uint16_t(d[0] << 8 | d[1])));
            r.hasTarget = true;
        } else if (id == kPsdResGuides && dataSize >= 16) {
            const int64_t count = std::min<int64_t>(be32(12), (dataSize - 16) / 5);
            d = c.Peek(16 + 5 * count);
            r.hasGuides = true;
            r.guides.clear();
            for (int64_t i = 0; d && i < count; ++i) {
                TGuide g;
                g.pos = int32_t(be32(16 + 5 * i)) * 0.03125;
                g.dir = d[16 + 5 * i + 4];
                r.guides.push_back(g);
            }
        } else if (id == kPsdResIcc && dataSize > 0 && dataSize <= CColorManager::kMaxProfileBytes) {
            r.iccBytes.assign(d, d + dataSize);
            r.icc = r.iccBytes.data();
            r.iccSize = int(dataSize);
        } else if (id == kPsdResDisplayInfo) {
            PsdReadChannelKinds(c, dataSize, 4, kPsdDisplayInfoEntry, r.channelKinds);
        } else if (id == kPsdResDisplayInfoOld) {
            PsdReadChannelKinds(c, dataSize, 0, kPsdDisplayInfoOldEntry, r.channelKindsOld);
        }
        c.Skip(dataSize);
        if ((c.pos & 1) && c.pos < end)
            c.Take(1);
    }
    return c.SeekTo(end);
}

// Rows of rowBytes bytes from the next `length` bytes of the cursor (within the file): raw, or PackBits coded
// with one 16-bit byte count per row in counts. Each row goes to row(y, bytes). False when the coding is
// unknown or a row does not decode exactly within its count; the cursor is then left inside the rows.
template <class TRowSink>
bool PsdDecodeRows(TPsdCursor& c, const uint8_t* counts, int64_t length, int compression, int height, int rowBytes,
                   std::vector<uint8_t>& buffer, const TRowSink& row)
{
    if (compression == 0) {
        if (int64_t(rowBytes) * height > length)
            return false;
        for (int y = 0; y < height; ++y) {
            const uint8_t* bytes = c.Take(rowBytes);
            if (!bytes)
                return false;
            row(y, bytes);
        }
        return true;
    }
    if (compression != 1 || !counts)
        return false;
    buffer.resize(size_t(rowBytes) + 1);
    int64_t at = 0;
    for (int y = 0; y < height; ++y) {
        const int64_t n = int64_t(counts[2 * y]) << 8 | counts[2 * y + 1];
        if (n > length - at)
            return false;
        const uint8_t* bytes = c.Take(n);
        if (!bytes || !PackBitsDecodeRow(bytes, size_t(n), buffer.data(), size_t(rowBytes)))
            return false;
        row(y, buffer.data());
        at += n;
    }
    return true;
}

// The coded bytes of plane p: the sum of its row counts.
int64_t PsdPlaneBytes(const uint8_t* counts, int height, int p)
{
    int64_t n = 0;
    for (int y = 0; y < height; ++y) {
        const int64_t r = int64_t(p) * height + y;
        n += int64_t(counts[2 * r]) << 8 | counts[2 * r + 1];
    }
    return n;
}

struct TPsdChannel {
    int id = 0;
    int64_t length = 0;
};

struct TPsdRecord {
    int64_t top = 0, left = 0, bottom = 0, right = 0;
    std::vector<TPsdChannel> channels;
    int opacity = 255;
    bool clipping = false;
    int section = kPsdSectionNone;
    bool hasMask = false;
    int maskChannel = -2;  // -3 when the mask data's second part (the pixel mask beside a vector mask) holds it
    int64_t maskTop = 0, maskLeft = 0, maskBottom = 0, maskRight = 0;
    int maskDefault = 255;  // the mask outside its rectangle
    int maskFlags = 0;
    int layerId = -1;
};

bool PsdKeyIn(const char key[4], std::initializer_list<const char*> keys)
{
    for (const char* k : keys)
        if (std::memcmp(key, k, 4) == 0)
            return true;
    return false;
}

// A blend key that reads as normal without being normal.
bool PsdKeyLeftOut(const uint8_t* key)
{
    const char* k = reinterpret_cast<const char*>(key);
    return PsdBlendModeFromKey(k) < 0 && std::memcmp(k, "norm", 4) != 0;
}

// What an additional block holds that the document leaves out (kPsdLeftOut* bits); d is its data of length n
// (only looked at for fill opacity and knockout).
uint32_t PsdBlockLeftOut(const char key[4], const uint8_t* d, int64_t n)
{
    if (PsdKeyIn(key, {"levl", "curv", "brit", "CgEd", "blnc", "blwh", "hue ", "hue2", "selc", "mixr", "grdm",
                       "phfl", "expA", "vibA", "clrL", "nvrt", "post", "thrs", "SoCo", "GdFl", "PtFl"}))
        return kPsdLeftOutAdjustments;
    if (PsdKeyIn(key, {"lrFX", "lfx2", "lmfx"}))
        return kPsdLeftOutEffects;
    if (PsdKeyIn(key, {"vmsk", "vsms"}))
        return kPsdLeftOutVectorMasks;
    if (std::memcmp(key, "iOpa", 4) == 0 && n >= 1 && d[0] != 255)
        return kPsdLeftOutFillOpacity;
    if (std::memcmp(key, "knko", 4) == 0 && n >= 1 && d[0] != 0)
        return kPsdLeftOutKnockout;
    return 0;
}

// What a mask's parameter block, read up to `end`, sets that the document leaves out (kPsdLeftOut* bits): a
// density below full or a feather, of the pixel mask or the vector mask. The block is a byte telling which
// follow: bit 0 the pixel mask's density (1 byte), bit 1 its feather (a double), bits 2 and 3 the same of
// the vector mask.
uint32_t PsdMaskParametersLeftOut(TPsdCursor& c, int64_t end)
{
    if (end - c.pos < 1)
        return 0;
    const uint32_t which = c.U8();
    uint32_t out = 0;
    for (int bit = 0; bit < 4; ++bit) {
        if (!(which & (1u << bit)))
            continue;
        const bool density = (bit & 1) == 0;
        const int64_t size = density ? 1 : 8;
        const uint8_t* p = end - c.pos >= size ? c.Take(size) : nullptr;
        if (!p)
            break;
        uint64_t v = 0;
        for (int i = 0; i < size; ++i)
            v = v << 8 | p[i];
        if (density && v != 255)
            out |= kPsdLeftOutMaskDensity;
        else if (!density && (v << 1) != 0)  // a feather other than 0 (or -0)
            out |= kPsdLeftOutMaskFeather;
    }
    return out;
}

// One record of the layer info; false when it does not fit its section or breaks the limits.
bool PsdReadRecord(TPsdCursor& c, int64_t infoEnd, TPsdRecord& rec, CLayer& layer, bool& signatureOk,
                   uint32_t& leftOut)
{
    if (infoEnd - c.pos < 18)
        return false;
    rec.top = c.S32();
    rec.left = c.S32();
    rec.bottom = c.S32();
    rec.right = c.S32();
    // An empty layer may be written with its bottom above its top (0, 0, -1, 0).
    if (rec.bottom < rec.top || rec.right < rec.left) {
        rec.bottom = rec.top;
        rec.right = rec.left;
    }
    const int64_t h = rec.bottom - rec.top, w = rec.right - rec.left;
    if (h > CDocument::kMaxSide || w > CDocument::kMaxSide)
        return false;
    const int channels = int(c.U16());
    if (channels < 1 || channels > kPsdMaxChannels || infoEnd - c.pos < int64_t(channels) * 6 + 16)
        return false;
    for (int i = 0; i < channels; ++i) {
        TPsdChannel ch;
        ch.id = int(int16_t(uint16_t(c.U16())));
        ch.length = c.U32();
        rec.channels.push_back(ch);
    }
    const uint8_t* sig = c.Take(4);
    if (std::memcmp(sig, "8BIM", 4) != 0) {
        signatureOk = false;
        return true;
    }
    const uint8_t* key = c.Take(4);
    const int mode = PsdBlendModeFromKey(reinterpret_cast<const char*>(key));
    if (mode >= 0)
        layer.SetBlendMode(mode);
    else if (PsdKeyLeftOut(key))
        leftOut |= kPsdLeftOutBlendModes;
    rec.opacity = int(c.U8());
    rec.clipping = c.U8() == 1;
    const uint32_t flags = c.U8();
    layer.SetProtectAlpha((flags & 1) != 0);
    if (flags & 2)
        layer.SetVisible(false);
    c.U8();
    const int64_t extraLength = c.U32();
    const int64_t extraEnd = c.pos + extraLength;
    if (c.bad || extraLength > infoEnd - c.pos)
        return false;
    if (extraLength == 0)
        return true;
    // Layer mask data.
    const int64_t maskLength = c.U32();
    if (c.bad || maskLength > extraEnd - c.pos)
        return false;
    const int64_t maskEnd = c.pos + maskLength;
    if (maskLength >= 18) {
        rec.hasMask = true;
        rec.maskTop = c.S32();
        rec.maskLeft = c.S32();
        rec.maskBottom = c.S32();
        rec.maskRight = c.S32();
        rec.maskDefault = int(c.U8());
        rec.maskFlags = int(c.U8());
        // Beside a vector mask the pixel mask follows: its flags, default colour and rectangle. It is there
        // when the layer has its channel (-3), or in mask data of 36 bytes or more without parameters; it is
        // the layer's mask when those flags have bit 4. The parameters come last.
        const bool parameters = (rec.maskFlags & 0x10) != 0;
        bool realChannel = false;
        for (const TPsdChannel& ch : rec.channels)
            realChannel = realChannel || ch.id == -3;
        if (maskEnd - c.pos >= 18 && (realChannel || (!parameters && maskLength >= 36))) {
            const int realFlags = int(c.U8()), realDefault = int(c.U8());
            const int64_t top = c.S32(), left = c.S32(), bottom = c.S32(), right = c.S32();
            if (realFlags & 0x10) {
                rec.maskChannel = -3;
                rec.maskDefault = realDefault;
                rec.maskTop = top;
                rec.maskLeft = left;
                rec.maskBottom = bottom;
                rec.maskRight = right;
            }
        }
        if (parameters)
            leftOut |= PsdMaskParametersLeftOut(c, maskEnd);
        if (rec.maskBottom - rec.maskTop > CDocument::kMaxSide || rec.maskRight - rec.maskLeft > CDocument::kMaxSide)
            return false;
    }
    c.SeekTo(maskEnd);
    // Blending ranges: each range is black and white of the source, then of the destination; 0 0 255 255
    // lets everything through.
    const int64_t rangesLength = c.U32();
    if (c.bad || rangesLength > extraEnd - c.pos)
        return false;
    const int64_t rangesStart = c.pos;
    // Looked at a piece at a time, until a range that is not open is found (here or in an earlier record).
    static const uint8_t kOpen[4] = {0, 0, 255, 255};
    constexpr int64_t kRangesPiece = 64;
    for (int64_t at = 0; at < rangesLength && !(leftOut & kPsdLeftOutBlendingRanges); at += kRangesPiece) {
        const int64_t n = std::min(kRangesPiece, rangesLength - at);
        const uint8_t* ranges = c.Peek(n);
        for (int64_t i = 0; ranges && i < n; ++i)
            if (ranges[i] != kOpen[i & 3]) {
                leftOut |= kPsdLeftOutBlendingRanges;
                break;
            }
        c.Skip(n);
        if (c.bad)
            return false;
    }
    c.SeekTo(rangesStart + rangesLength);
    // Name.
    if (extraEnd - c.pos < 1)
        return false;
    const int nameLength = int(c.U8());
    const int64_t namePadded = (int64_t(nameLength) + 1 + 3) / 4 * 4 - 1;
    if (namePadded > extraEnd - c.pos)
        return false;
    layer.SetName(PsdDecodeShiftJis(c.Peek(nameLength), nameLength));
    c.Skip(namePadded);
    // Additional blocks.
    while (extraEnd - c.pos >= 12) {
        c.Skip(4);
        char blockKey[4];
        std::memcpy(blockKey, c.Take(4), 4);
        const int64_t blockLength = c.U32();
        if (blockLength > extraEnd - c.pos)
            return false;
        const bool named = std::memcmp(blockKey, "luni", 4) == 0, section = std::memcmp(blockKey, "lsct", 4) == 0;
        // Only the bytes looked at are read: the name's count (then the name), the section type and key, the
        // first byte of fill opacity and knockout.
        const int64_t looked = named ? 4 : section ? 12 : PsdKeyIn(blockKey, {"iOpa", "knko"}) ? 1 : 0;
        const int64_t peeked = std::min(looked, blockLength);
        const uint8_t* d = peeked > 0 ? c.Peek(peeked) : nullptr;
        leftOut |= PsdBlockLeftOut(blockKey, d, d ? peeked : 0);
        auto be32 = [&d](int64_t at) {
            return uint32_t(d[at]) << 24 | uint32_t(d[at + 1]) << 16 | uint32_t(d[at + 2]) << 8 | d[at + 3];
        };
        if (named && blockLength >= 4) {
            const int64_t units = std::min<int64_t>(be32(0), (blockLength - 4) / 2);
            d = c.Peek(4 + 2 * units);
            if (d)
                layer.SetNameFromUtf16Be(d + 4, int(units));
        } else if (section && blockLength >= 4) {
            const uint32_t type = be32(0);
            if (type >= 1 && type <= 3)
                rec.section = int(type);
            if (blockLength >= 12) {
                const int m = PsdBlendModeFromKey(reinterpret_cast<const char*>(d + 8));
                if (m >= 0)
                    layer.SetBlendMode(m);
                else if (PsdKeyLeftOut(d + 8))
                    leftOut |= kPsdLeftOutBlendModes;
            }
        }
        c.Skip(blockLength);
    }
    return c.SeekTo(extraEnd);
}

// One byte of each of n pixels: the byte at `shift`, or red, green and blue at once for shift -1.
__attribute__((noinline, optimize("tree-vectorize"))) void PsdStoreLane(uint32_t* __restrict q,
                                                                       const uint8_t* __restrict src, int n, int shift)
{
    if (shift < 0) {
        for (int x = 0; x < n; ++x)
            q[x] = (q[x] & 0xFF000000u) | uint32_t(src[x]) * 0x010101u;
        return;
    }
    const uint32_t keep = ~(0xFFu << shift);
    for (int x = 0; x < n; ++x)
        q[x] = (q[x] & keep) | uint32_t(src[x]) << shift;
}

// Writes one byte of each 32-bit pixel of a canvas row run (see PsdStoreLane) in the tiles in place. As a
// row write would, it leaves a tile that reads 0 unallocated when the run stays 0 there.
void PsdStoreRow32(koru::CImageTile32& tiles, int y, int x0, int x1, const uint8_t* src, int shift)
{
    using TTiles = koru::CImageTile32;
    const int row = y >> TTiles::kShift, ty = y & (TTiles::kSide - 1);
    for (int at = x0; at < x1;) {
        const int col = at >> TTiles::kShift;
        const int stop = std::min(x1, (col + 1) << TTiles::kShift);
        const uint8_t* s = src + (at - x0);
        koru::CImage32* tile = tiles.GetTile(col, row);
        if (!tile && tiles.UniformValue(col, row) == 0 &&
            std::all_of(s, s + (stop - at), [](uint8_t v) { return v == 0; })) {
            at = stop;
            continue;
        }
        if (!tile && !(tile = tiles.TileAlloc(col, row))) {
            at = stop;
            continue;
        }
        PsdStoreLane(tile->Data() + ptrdiff_t(ty) * TTiles::kSide + (at & (TTiles::kSide - 1)), s, stop - at, shift);
        at = stop;
    }
}

// CMYK to RGB of count pixels: stored samples c, m, y, k (255 minus ink) through the transform, else the
// formula.
void PsdCmykToRgb(const uint8_t* cmyk, uint8_t* rgb, int count, cmsHTRANSFORM transform, std::vector<uint8_t>& ink)
{
    if (transform) {
        ink.resize(size_t(count) * 4);
        for (int i = 0; i < count * 4; ++i)
            ink[size_t(i)] = uint8_t(255 - cmyk[i]);
        cmsDoTransform(transform, ink.data(), rgb, cmsUInt32Number(count));
        return;
    }
    for (int i = 0; i < count; ++i) {
        const double x = 1.0 - (255 - cmyk[4 * i + 3]) / 255.0;
        for (int ch = 0; ch < 3; ++ch)
            rgb[3 * i + ch] = uint8_t(std::trunc((1.0 - (255 - cmyk[4 * i + ch]) / 255.0) * x * 255.0));
    }
}

// Converts a run of a 32-bit row that holds C in alpha, M in green, Y in blue and K in red.
void PsdConvertCmykRun(uint32_t* p, const uint8_t* alpha, int n, cmsHTRANSFORM transform, std::vector<uint8_t>& cmyk,
                       std::vector<uint8_t>& rgb, std::vector<uint8_t>& ink)
{
    cmyk.resize(size_t(n) * 4);
    rgb.resize(size_t(n) * 3);
    for (int i = 0; i < n; ++i) {
        const uint32_t v = p[i];
        cmyk[4 * size_t(i)] = uint8_t(v >> 24);
        cmyk[4 * size_t(i) + 1] = uint8_t(v >> 8);
        cmyk[4 * size_t(i) + 2] = uint8_t(v);
        cmyk[4 * size_t(i) + 3] = uint8_t(v >> 16);
    }
    PsdCmykToRgb(cmyk.data(), rgb.data(), n, transform, ink);
    for (int i = 0; i < n; ++i) {
        const uint32_t a = alpha ? alpha[i] : 255u;
        p[i] = a << 24 | uint32_t(rgb[3 * size_t(i)]) << 16 | uint32_t(rgb[3 * size_t(i) + 1]) << 8 |
               rgb[3 * size_t(i) + 2];
    }
}

struct TPsdTransform {
    cmsHTRANSFORM transform = nullptr;
    ~TPsdTransform()
    {
        if (transform)
            cmsDeleteTransform(transform);
    }
};

cmsHTRANSFORM PsdMakeCmykTransform(const uint8_t* cmyk, int cmykSize, const QByteArray* display)
{
    cmsHPROFILE in = cmsOpenProfileFromMem(cmyk, cmsUInt32Number(cmykSize));
    if (!in)
        return nullptr;
    cmsHPROFILE out = display ? cmsOpenProfileFromMem(display->constData(), cmsUInt32Number(display->size()))
                              : cmsCreate_sRGBProfile();
    cmsHTRANSFORM t = nullptr;
    if (out && cmsGetColorSpace(in) == cmsSigCmykData && cmsGetColorSpace(out) == cmsSigRgbData)
        t = cmsCreateTransform(in, TYPE_CMYK_8, out, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
    if (out)
        cmsCloseProfile(out);
    cmsCloseProfile(in);
    return t;
}

// The profiles of the resources into the document's colour manager; the CMYK transform for the pixels.
void PsdApplyProfile(CDocument& document, const TPsdHeader& header, const TPsdResources& res,
                     TPsdTransform& transform, TPsdLoadResult& result)
{
    CColorManager* cm = document.GetColorManager();
    if (header.depth != 8)
        return;
    bool used = false;
    if (res.icc && header.mode == kPsdModeCmyk) {
        const QString monitorPath = GetMonitorProfilePath();
        if (!monitorPath.isEmpty()) {
            QFile f(monitorPath);
            QByteArray display;
            if (f.size() <= CColorManager::kMaxProfileBytes && f.open(QIODevice::ReadOnly))
                display = f.readAll();
            transform.transform = display.isEmpty() ? nullptr : PsdMakeCmykTransform(res.icc, res.iccSize, &display);
            if (transform.transform) {
                used = true;
                if (cm) {
                    cm->LoadRgbProfile(display.constData(), display.size());
                    cm->LoadCmykProfile(res.icc, res.iccSize);
                    cm->SetEnabled(true);
                    cm->SetCmykView(true);
                }
            }
        } else {
            transform.transform = PsdMakeCmykTransform(res.icc, res.iccSize, nullptr);
            if (transform.transform) {
                used = true;
                result.cmykFlags |= kPsdCmykToBuiltInSrgb;
                if (cm)
                    cm->LoadCmykProfile(res.icc, res.iccSize);
            }
        }
    } else if (res.icc && header.mode == kPsdModeRgb && cm) {
        if (cm->LoadRgbProfile(res.icc, res.iccSize))
            cm->SetEnabled(true);
    }
    if (header.mode == kPsdModeCmyk && !used)
        result.cmykFlags |= kPsdCmykNoProfile;
}

// Every pixel with alpha becomes black with alpha scaled by the darkness of its colour.
void PsdMakeLineArt(koru::CImageTile32& tiles, std::vector<uint32_t>& buffer)
{
    for (int y = 0; y < tiles.Height(); ++y) {
        if (!tiles.RowHasContent(0, y, tiles.Width()))
            continue;
        uint32_t* p = tiles.GetRow(buffer.data(), 0, y, tiles.Width());
        for (int x = 0; x < tiles.Width(); ++x) {
            const uint32_t a = p[x] >> 24;
            if (a != 0)
                p[x] = (a * (255u - koru::GetLuma32(&p[x])) / 255u) << 24;
        }
        tiles.SetRow(buffer.data(), 0, y, tiles.Width());
    }
}

// Parents from the section dividers, read bottom up: a divider opens a level, a folder closes the
// innermost open one and becomes a member of the level around it. Members of a level that no folder
// closes stay at top level.
void PsdAssignFolders(CDocument& document, const std::vector<TPsdRecord>& records)
{
    std::vector<std::vector<int>> open;
    for (const TPsdRecord& rec : records) {
        CLayer* layer = document.FindLayerById(rec.layerId);
        if (!layer)
            continue;
        if (rec.section == kPsdSectionOpen || rec.section == kPsdSectionClosed) {
            layer->SetKind(kLayerFolder);
            layer->SetFolderOpen(rec.section == kPsdSectionOpen);
            if (!open.empty()) {
                for (int id : open.back())
                    if (CLayer* member = document.FindLayerById(id))
                        member->SetParentId(rec.layerId);
                open.pop_back();
            }
        }
        if (rec.section == kPsdSectionDivider)
            open.emplace_back();
        else if (!open.empty())
            open.back().push_back(rec.layerId);
    }
    for (auto it = records.rbegin(); it != records.rend(); ++it)
        if (it->section == kPsdSectionDivider)
            document.DeleteLayer(document.FindLayerIndexById(it->layerId));
}

class CPsdDocumentReader {
public:
    CPsdDocumentReader(CDocument& doc, TPsdLoadResult& res, TProgressFunc prog)
        : document(doc), result(res), progress(prog)
    {
    }
    bool Read(TPsdCursor& c);

private:
    bool ReadLayers(TPsdCursor& c, int64_t sectionEnd);
    bool ReadChannel(TPsdCursor& c, TPsdRecord& rec, const TPsdChannel& ch, CLayer& layer, bool cmyk);
    void FinishRecord(TPsdRecord& rec, CLayer& layer, bool hasAlpha, bool cmyk);
    bool ReadMerged(TPsdCursor& c, int recordCount);
    // The first reason given stays.
    bool Refuse(const TReason& why)
    {
        if (result.reason.IsEmpty())
            result.reason = why;
        return false;
    }
    bool Damaged(int64_t at) { return Refuse(PsdDamagedAt(at)); }

    CDocument& document;
    TPsdLoadResult& result;
    TProgressFunc progress;
    TPsdHeader header;
    uint8_t table[768] = {};
    TPsdTransform transform;
    std::vector<TPsdRecord> records;
    std::vector<uint8_t> rowBytes;
    std::vector<uint8_t> counts;  // row byte counts of the channel or image being read
    std::vector<uint32_t> row32;
    std::vector<uint8_t> row8;
    std::vector<uint16_t> row16;
    std::vector<uint8_t> cmyk, rgb, ink;
    koru::CImageTile8 alpha8;
    int64_t layerInfoEnd = 0;  // channel data stays before it
};

bool CPsdDocumentReader::ReadChannel(TPsdCursor& c, TPsdRecord& rec, const TPsdChannel& ch, CLayer& layer, bool cmyk)
{
    const int64_t start = c.pos;
    if (ch.length < 2 || ch.length > layerInfoEnd - c.pos)
        return Damaged(start);
    // The plane's place by the colour mode and the channel id: a byte of the 32-bit pixel (-1 the grey into
    // red, green and blue), -3 the CMYK alpha; -2 a channel that is not used.
    const bool isMask = rec.hasMask && ch.id == rec.maskChannel;
    int shift = -2;
    if (cmyk)
        shift = ch.id == 0 ? 24 : ch.id == 1 ? 8 : ch.id == 2 ? 0 : ch.id == 3 ? 16 : ch.id == -1 ? -3 : -2;
    else if (header.mode == kPsdModeGrey || header.mode == kPsdModeBitmap)
        shift = ch.id == 0 ? -1 : ch.id == -1 ? 24 : -2;
    else
        shift = ch.id == 0 ? 16 : ch.id == 1 ? 8 : ch.id == 2 ? 0 : ch.id == -1 ? 24 : -2;
    if (!isMask && shift == -2)
        return c.SeekTo(start + ch.length);
    const int compression = int(c.U16());
    const int64_t top = isMask ? rec.maskTop : rec.top, left = isMask ? rec.maskLeft : rec.left;
    const int64_t h = isMask ? rec.maskBottom - rec.maskTop : rec.bottom - rec.top;
    const int64_t w = isMask ? rec.maskRight - rec.maskLeft : rec.right - rec.left;
    const bool empty = w <= 0 || h <= 0;
    if (compression == 2 || compression == 3) {
        if (!empty)
            return Refuse(MakeReason(kReasonPsdZip, kPsdZipText));
    } else if (compression != 0 && compression != 1) {
        return Damaged(start);
    }
    // A mask whose default colour hides needs its image even when it has no pixels of its own.
    if (empty && !(isMask && rec.maskDefault != 255))
        return c.SeekTo(start + ch.length);
    koru::CImageTile32& tiles = layer.GetTiles32();
    CLayerMask* mask = isMask ? layer.GetOrCreateMask(0) : nullptr;
    if (isMask && !mask)
        return Refuse(MakeReason(kReasonPsdMemory, kPsdMemoryText));
    if (mask) {
        // Outside its rectangle the mask takes its default colour (255 shows the layer).
        const int hidden = 255 - rec.maskDefault;
        const uint16_t outside = hidden == 255 ? 0xFFFF : uint16_t(hidden << 8);
        koru::CImageTile16& m = mask->GetImage();
        for (int row = 0; row < m.TilesY(); ++row)
            for (int col = 0; col < m.TilesX(); ++col)
                m.SetTileValue(col, row, outside);
    }
    bool ok = true;
    if (!empty) {
        const int canvasW = isMask ? mask->GetWidth() : tiles.Width();
        const int canvasH = isMask ? mask->GetHeight() : tiles.Height();
        const int x0 = int(std::clamp<int64_t>(left, 0, canvasW)), x1 = int(std::clamp<int64_t>(left + w, 0, canvasW));
        auto sink = [&](int y, const uint8_t* src) {
            const int64_t cy = top + y;
            if (cy < 0 || cy >= canvasH || x1 <= x0)
                return;
            const uint8_t* run = src + (x0 - left);
            if (isMask) {
                koru::CImageTile16& m = mask->GetImage();
                m.GetRow(row16.data(), x0, int(cy), x1 - x0);
                for (int x = x0; x < x1; ++x) {
                    const int v = 255 - run[x - x0];
                    row16[size_t(x)] = v == 255 ? 0xFFFF : uint16_t(v << 8);
                }
                m.SetRow(row16.data(), x0, int(cy), x1 - x0);
            } else if (shift == -3) {
                alpha8.GetRow(row8.data(), x0, int(cy), x1 - x0);
                std::memcpy(row8.data() + x0, run, size_t(x1 - x0));
                alpha8.SetRow(row8.data(), x0, int(cy), x1 - x0);
            } else {
                PsdStoreRow32(tiles, int(cy), x0, x1, run, shift);
            }
        };
        if (isMask)
            row16.assign(size_t(mask->GetImage().TilesX()) * 128, 0);
        const int64_t length = start + ch.length - c.pos;
        if (compression == 1) {
            const uint8_t* countBytes = int64_t(h) * 2 <= length ? c.Take(2 * h) : nullptr;
            if (countBytes)
                counts.assign(countBytes, countBytes + 2 * h);
            ok = countBytes &&
                 PsdDecodeRows(c, counts.data(), length - 2 * h, compression, int(h), int(w), rowBytes, sink);
        } else {
            ok = PsdDecodeRows(c, nullptr, length, compression, int(h), int(w), rowBytes, sink);
        }
    }
    if (ok && mask) {
        mask->GetImage().Optimize();
        mask->ResizePyramid();
        mask->RebuildMipmaps();
        mask->SetEnabled((rec.maskFlags & 2) == 0);
    }
    c.SeekTo(start + ch.length);
    return ok || Damaged(start);
}

void CPsdDocumentReader::FinishRecord(TPsdRecord& rec, CLayer& layer, bool hasAlpha, bool cmyk)
{
    koru::CImageTile32& tiles = layer.GetTiles32();
    const int x0 = int(std::clamp<int64_t>(rec.left, 0, tiles.Width()));
    const int x1 = int(std::clamp<int64_t>(rec.right, 0, tiles.Width()));
    const int y0 = int(std::clamp<int64_t>(rec.top, 0, tiles.Height()));
    const int y1 = int(std::clamp<int64_t>(rec.bottom, 0, tiles.Height()));
    if (x1 > x0 && (cmyk || !hasAlpha)) {
        for (int y = y0; y < y1; ++y) {
            uint32_t* p = tiles.GetRow(row32.data(), x0, y, x1 - x0);
            if (cmyk) {
                const uint8_t* a = hasAlpha ? alpha8.GetRow(row8.data(), x0, y, x1 - x0) + x0 : nullptr;
                PsdConvertCmykRun(p + x0, a, x1 - x0, transform.transform, this->cmyk, rgb, ink);
            } else {
                for (int x = x0; x < x1; ++x)
                    p[x] |= 0xFF000000u;
            }
            tiles.SetRow(row32.data(), x0, y, x1 - x0);
        }
    }
    tiles.Optimize();
    layer.SetOpacity(rec.opacity);
    layer.SetClipping(rec.clipping);
    if (result.lineArt)
        PsdMakeLineArt(tiles, row32);
    tiles.Optimize();
    if (!(result.reduceDepth && layer.ReduceDepth()))
        layer.RefreshAll();
    layer.SetLoadedMark();
}

bool CPsdDocumentReader::ReadLayers(TPsdCursor& c, int64_t sectionEnd)
{
    const int64_t infoLength = c.U32();
    if (c.bad || infoLength == 0)
        return !c.bad;
    const int64_t infoEnd = c.pos + infoLength;
    if (infoEnd > sectionEnd || infoLength < 2)
        return false;
    layerInfoEnd = infoEnd;
    const int count = std::abs(int(int16_t(uint16_t(c.U16()))));
    const bool cmyk = header.mode == kPsdModeCmyk;
    for (int i = 0; i < count; ++i) {
        ReportProgressCount(progress, i, count);
        int index = -1;
        CLayer* layer = document.AddLayer32bpp(index, false, false);
        if (!layer)
            return Refuse(document.CanAddLayer() ? MakeReason(kReasonPsdMemory, kPsdMemoryText)
                                                 : MakeReason(kReasonPsdTooManyLayers, kPsdTooManyLayersText));
        layer->SetName(QString());
        layer->SetBlendMode(1);
        TPsdRecord rec;
        rec.layerId = layer->GetId();
        bool signatureOk = true;
        const bool ok = PsdReadRecord(c, infoEnd, rec, *layer, signatureOk, result.leftOut);
        records.push_back(rec);
        if (!ok)
            return false;
        if (!signatureOk)
            break;
    }
    // Channel image data, record by record.
    int total = 0, done = 0;
    for (const TPsdRecord& rec : records)
        total += int(rec.channels.size());
    for (TPsdRecord& rec : records) {
        CLayer* layer = document.FindLayerById(rec.layerId);
        if (!layer)
            return false;
        const size_t bufferWidth = size_t(layer->GetTiles32().TilesX()) * 128;
        row32.assign(bufferWidth, 0);
        row8.assign(bufferWidth, 0);
        if (cmyk && !alpha8.Resize(layer->GetTiles32().Width(), layer->GetTiles32().Height()))
            return Refuse(MakeReason(kReasonPsdMemory, kPsdMemoryText));
        if (cmyk)
            alpha8.Clear();
        bool hasAlpha = false;
        for (const TPsdChannel& ch : rec.channels) {
            ReportProgressCount(progress, done++, total);
            if (!ReadChannel(c, rec, ch, *layer, cmyk))
                return false;
            hasAlpha = hasAlpha || ch.id == -1;
        }
        FinishRecord(rec, *layer, hasAlpha, cmyk);
    }
    return true;
}

bool CPsdDocumentReader::ReadMerged(TPsdCursor& c, int recordCount)
{
    const int compression = int(c.U16());
    const int rowLength = header.kind == 1 ? (header.width + 7) / 8 : header.width;
    const int planes = header.channels;
    if (c.bad)
        return false;
    if (compression == 2 || compression == 3) {
        // ZIP data runs to the end of the file; not needed beside the layers.
        if (recordCount > 0)
            return c.SeekTo(c.size);
        return Refuse(MakeReason(kReasonPsdZip, kPsdZipText));
    }
    if (compression != 0 && compression != 1)
        return Damaged(c.pos - 2);
    if (recordCount > 0) {
        // Passed over: the layers hold the pixels.
        int64_t skip = int64_t(rowLength) * header.height * planes;
        if (compression == 1) {
            const int64_t rows = int64_t(header.height) * planes;
            const uint8_t* countBytes = c.Take(rows * 2);
            if (!countBytes)
                return false;
            skip = 0;
            for (int64_t r = 0; r < rows; ++r)
                skip += int64_t(countBytes[2 * r]) << 8 | countBytes[2 * r + 1];
        }
        return c.Skip(skip);
    }
    CLayer* layer = document.GetCurrentLayer();
    if (!layer)
        return false;
    if (compression == 1) {
        const int64_t n = int64_t(header.height) * planes * 2;
        const uint8_t* countBytes = c.Take(n);
        if (!countBytes)
            return false;
        counts.assign(countBytes, countBytes + n);
    }
    const uint8_t* planeCounts = compression == 1 ? counts.data() : nullptr;
    koru::CImageTile32& tiles = layer->GetTiles32();
    row32.assign(size_t(tiles.TilesX()) * 128, 0);
    row8.assign(size_t(layer->GetTiles8().TilesX()) * 128, 0);
    const int usedPlanes = header.kind != 32               ? 1
                           : header.mode == kPsdModeCmyk ? std::min(planes, 4)
                           : header.mode == kPsdModeRgb  ? std::min(planes, 3)
                                                         : 1;
    const int W = header.width;
    for (int p = 0; p < planes; ++p) {
        const int64_t length =
            planeCounts ? PsdPlaneBytes(planeCounts, header.height, p) : int64_t(rowLength) * header.height;
        const int64_t planeStart = c.pos;
        if (!c.Skip(length))
            return false;
        if (p >= usedPlanes)
            continue;
        c.SeekTo(planeStart);
        auto sink = [&](int y, const uint8_t* src) {
            ReportProgressCount(progress, p * header.height + y, planes * header.height);
            if (header.kind == 1) {
                koru::CImageTile1& bits = layer->GetTiles1();
                for (int x = 0; x < W; ++x)
                    if (src[x >> 3] & (0x80 >> (x & 7)))
                        bits.SetPixel(x, y, 1);
            } else if (header.kind == 8) {
                koru::CImageTile8& grey = layer->GetTiles8();
                for (int x = 0; x < W; ++x)
                    row8[size_t(x)] = uint8_t(255 - src[x]);
                grey.SetRow(row8.data(), 0, y, W);
            } else if (header.mode == kPsdModeCmyk) {
                PsdStoreRow32(tiles, y, 0, W, src, p == 0 ? 24 : p == 1 ? 8 : p == 2 ? 0 : 16);
            } else if (header.mode == kPsdModeIndexed) {
                uint32_t* q = tiles.GetRow(row32.data(), 0, y, W);
                for (int x = 0; x < W; ++x)
                    q[x] = 0xFF000000u | uint32_t(table[src[x]]) << 16 | uint32_t(table[256 + src[x]]) << 8 |
                           table[512 + src[x]];
                tiles.SetRow(row32.data(), 0, y, W);
            } else if (header.mode == kPsdModeRgb) {
                PsdStoreRow32(tiles, y, 0, W, src, p == 0 ? 16 : p == 1 ? 8 : 0);
            } else {
                PsdStoreRow32(tiles, y, 0, W, src, -1);
            }
        };
        const uint8_t* rowCounts = planeCounts ? planeCounts + size_t(p) * header.height * 2 : nullptr;
        const bool decoded =
            PsdDecodeRows(c, rowCounts, length, compression, header.height, rowLength, rowBytes, sink);
        c.SeekTo(planeStart + length);
        if (!decoded) {
            Damaged(planeStart);
            break;
        }
    }
    if (header.kind == 32) {
        for (int y = 0; y < header.height; ++y) {
            uint32_t* q = tiles.GetRow(row32.data(), 0, y, W);
            if (header.mode == kPsdModeCmyk)
                PsdConvertCmykRun(q, nullptr, W, transform.transform, cmyk, rgb, ink);
            else
                for (int x = 0; x < W; ++x)
                    q[x] |= 0xFF000000u;
            tiles.SetRow(row32.data(), 0, y, W);
        }
        tiles.Optimize();
    }
    return true;
}

bool CPsdDocumentReader::Read(TPsdCursor& c)
{
    if (!PsdReadHeader(c, header, &result.reason))
        return false;
    if (const TReason refusal = PsdModeRefusal(header); !refusal.IsEmpty()) {
        document.InitSingleLayer(header.width, header.height, kLayer32bpp);
        return Refuse(refusal);
    }
    document.Reset(header.width, header.height);
    if (!PsdReadColourData(c, header, table))
        return false;
    TPsdResources res;
    if (!PsdReadResources(c, res))
        return false;
    // Spot colour plates have no place in the document: said so, beside what the layers leave out.
    if (PsdHasSpotChannel(header, res))
        result.leftOut |= kPsdLeftOutSpotChannels;
    if (res.hasResolution)
        document.SetDpi(res.dpi);
    if (res.hasGuides)
        document.GetGuides() = res.guides;
    PsdApplyProfile(document, header, res, transform, result);

    const int64_t sectionLength = c.U32();
    const int64_t sectionEnd = c.pos + sectionLength;
    if (c.bad || sectionEnd > c.size)
        return c.bad ? false : Refuse(MakeReason(kReasonPsdCut, kPsdCutText, {QString::number(c.size)}));
    bool ok = sectionLength == 0 || ReadLayers(c, sectionEnd);
    const int recordCount = int(records.size());
    if (ok) {
        PsdAssignFolders(document, records);
        c.SeekTo(sectionEnd);
        if (document.GetLayerCount() == 0) {
            int index = -1;
            CLayer* added = header.kind == 1   ? document.AddLayer1bpp(index, false)
                            : header.kind == 8 ? document.AddLayer8bpp(index, false, 0)
                                               : document.AddLayer32bpp(index, false, false);
            if (!added)
                return Refuse(MakeReason(kReasonPsdMemory, kPsdMemoryText));
        }
        ok = ReadMerged(c, recordCount);
        if (CLayer* current = document.GetCurrentLayer())
            current->RefreshAll();
        // Bytes after the end leave the file whole when nothing on the way was damaged.
        const bool read = ok && !c.bad;
        result.valid = read && (c.pos == c.size || (c.pos < c.size && result.reason.IsEmpty())) ? 1 : 0;
        result.extraBytes = result.valid ? c.size - c.pos : 0;
        // The merged image is not needed beside complete layers.
        ok = ok || recordCount > 0;
    }
    const int count = document.GetLayerCount();
    if (count > 0)
        document.SetCurrentLayer(res.hasTarget && res.target >= 0 && res.target < count ? res.target : count - 1);
    return ok;
}

// Why a read stopped, from where the cursor failed.
TReason PsdCursorReason(const TPsdCursor& c)
{
    if (c.failAt >= 0 && c.pastEnd)
        return MakeReason(kReasonPsdCut, kPsdCutText, {QString::number(c.size)});
    if (c.failAt >= 0 && c.bad)
        return MakeReason(kReasonPsdUnreadable, kPsdUnreadableText);
    return PsdDamagedAt(c.failAt >= 0 ? c.failAt : std::min(c.pos, c.size));
}

// The whole file in memory under a cursor.
bool PsdLoadFile(const QString& path, CFileBuffer& file, TPsdCursor& c)
{
    if (!file.Load(path))
        return false;
    c.Attach(file.GetData(), file.GetSize());
    return true;
}

}  // namespace

bool ReadPsd(const QString& path, CDocument& document, TPsdLoadResult& result, TProgressFunc progress)
{
    result.valid = 0;
    result.extraBytes = 0;
    result.reason.Clear();
    result.leftOut = 0;
    const bool exists = FileExists(path);
    const int64_t size = exists ? GetFileSize(path) : 0;
    CFileStream file;
    if (size <= 0 || !file.OpenRead(path)) {
        result.reason = exists && size == 0 ? MakeReason(kReasonPsdNotPsd, kPsdNotPsdText)
                                            : MakeReason(kReasonPsdUnreadable, kPsdUnreadableText);
        return false;
    }
    std::vector<uint8_t> block;
    TPsdCursor c;
    c.file = &file;
    c.block = &block;
    c.size = size;
    CPsdDocumentReader reader(document, result, progress);
    const bool ok = reader.Read(c);
    if (!result.valid && result.reason.IsEmpty())
        result.reason = PsdCursorReason(c);
    return ok;
}

QString PsdNotValidMessage(const TPsdLoadResult& result, TReasonWords words)
{
    const QString text = words(MakeReason(kReasonPsdNotValid, kPsdNotValidText));
    if (result.reason.IsEmpty())
        return text;
    return FillReasonArgs(words(MakeReason(kReasonBecause, kReasonBecauseText)), {text, words(result.reason)});
}

QString PsdKeptMessage(const TPsdLoadResult& result, TReasonWords words)
{
    return FillReasonArgs(words(MakeReason(kReasonThen, kReasonThenText)),
                          {PsdNotValidMessage(result, words), words(MakeReason(kReasonPsdKept, kPsdKeptText))});
}

QString PsdExtraBytesNotice(int64_t extraBytes, TReasonWords words)
{
    if (extraBytes <= 0)
        return QString();
    return words(extraBytes == 1 ? MakeReason(kReasonPsdExtraByte, kPsdExtraByteText)
                                 : MakeReason(kReasonPsdExtraBytes, kPsdExtraBytesText, {QString::number(extraBytes)}));
}

QString PsdLeftOutNotice(uint32_t leftOut, TReasonWords words)
{
    static const struct {
        uint32_t bit;
        int id;
        const char* text;
    } kItems[] = {
        {kPsdLeftOutAdjustments, kReasonPsdAdjustments, kPsdAdjustmentsText},
        {kPsdLeftOutEffects, kReasonPsdEffects, kPsdEffectsText},
        {kPsdLeftOutBlendModes, kReasonPsdBlendModes, kPsdBlendModesText},
        {kPsdLeftOutVectorMasks, kReasonPsdVectorMasks, kPsdVectorMasksText},
        {kPsdLeftOutMaskDensity, kReasonPsdMaskDensity, kPsdMaskDensityText},
        {kPsdLeftOutMaskFeather, kReasonPsdMaskFeather, kPsdMaskFeatherText},
        {kPsdLeftOutFillOpacity, kReasonPsdFillOpacity, kPsdFillOpacityText},
        {kPsdLeftOutKnockout, kReasonPsdKnockout, kPsdKnockoutText},
        {kPsdLeftOutBlendingRanges, kReasonPsdBlendingRanges, kPsdBlendingRangesText},
        {kPsdLeftOutSpotChannels, kReasonPsdSpotChannels, kPsdSpotChannelsText},
    };
    QStringList items;
    for (const auto& item : kItems)
        if (leftOut & item.bit)
            items << words(MakeReason(item.id, item.text));
    if (items.isEmpty())
        return QString();
    const QString list = items.join(words(MakeReason(kReasonList, kReasonListText)));
    return FillReasonArgs(words(MakeReason(kReasonSentences, kReasonSentencesText)),
                          {words(MakeReason(kReasonPsdLeftOut, kPsdLeftOutText, {list})),
                           words(MakeReason(kReasonPsdMayDiffer, kPsdMayDifferText))});
}

namespace {

// From the first 6 bytes of the layer section after its length (the layer info's length and the layer
// count): whether the merged image's colours lie on white, its alpha plane being its transparency (a
// negative count).
bool PsdMergedIsMatted(const uint8_t* info)
{
    const uint32_t infoLength = uint32_t(info[0]) << 24 | uint32_t(info[1]) << 16 | uint32_t(info[2]) << 8 | info[3];
    return infoLength >= 2 && int16_t(uint16_t(info[4] << 8 | info[5])) < 0;
}

// One row of pixels from its planes; a null alpha plane reads as opaque.
__attribute__((noinline, optimize("tree-vectorize"))) void PsdMergeRgbRow(
    uint32_t* __restrict q, const uint8_t* __restrict r, const uint8_t* __restrict g, const uint8_t* __restrict b,
    const uint8_t* __restrict a, int n)
{
    if (a)
        for (int x = 0; x < n; ++x)
            q[x] = uint32_t(a[x]) << 24 | uint32_t(r[x]) << 16 | uint32_t(g[x]) << 8 | b[x];
    else
        for (int x = 0; x < n; ++x)
            q[x] = 0xFF000000u | uint32_t(r[x]) << 16 | uint32_t(g[x]) << 8 | b[x];
}

__attribute__((noinline, optimize("tree-vectorize"))) void PsdMergeGreyRow(
    uint32_t* __restrict q, const uint8_t* __restrict v, const uint8_t* __restrict a, int n)
{
    if (a)
        for (int x = 0; x < n; ++x)
            q[x] = uint32_t(a[x]) << 24 | uint32_t(v[x]) * 0x010101u;
    else
        for (int x = 0; x < n; ++x)
            q[x] = 0xFF000000u | uint32_t(v[x]) * 0x010101u;
}

// One row of the merged image from the bytes of its used planes; a null plane past the needed ones (alpha)
// reads as opaque.
void PsdMergeImageRow(const TPsdHeader& header, const uint8_t* table, const uint8_t* const* src, int usedPlanes,
                      uint32_t* __restrict q)
{
    const int W = header.width;
    const uint8_t* __restrict s0 = src[0];
    if (header.kind == 1) {
        for (int x = 0; x < W; ++x)
            q[x] = s0[x >> 3] & (0x80 >> (x & 7)) ? 0xFF000000u : 0xFFFFFFFFu;
    } else if (header.mode == kPsdModeIndexed && header.kind == 32) {
        for (int x = 0; x < W; ++x)
            q[x] = 0xFF000000u | uint32_t(table[s0[x]]) << 16 | uint32_t(table[256 + s0[x]]) << 8 | table[512 + s0[x]];
    } else if (header.mode == kPsdModeRgb && header.kind == 32) {
        PsdMergeRgbRow(q, s0, src[1], src[2], usedPlanes == 4 ? src[3] : nullptr, W);
    } else {
        PsdMergeGreyRow(q, s0, usedPlanes == 2 ? src[1] : nullptr, W);
    }
}

// The merged image from the whole file in memory: the exact rules for damaged files.
bool PsdReadMergedLoaded(const QString& path, koru::CImage32& image)
{
    CFileBuffer file;
    TPsdCursor c;
    if (!PsdLoadFile(path, file, c))
        return false;
    TPsdHeader header;
    if (!PsdReadHeader(c, header) || header.mode >= kPsdModeCmyk || !PsdDepthAccepted(header) ||
        int64_t(header.width) * header.height > kPsdMaxImagePixels)
        return false;
    uint8_t table[768] = {};
    TPsdResources res;
    if (!PsdReadColourData(c, header, table) || !PsdReadResources(c, res))
        return false;
    const int64_t sectionLength = c.U32();
    const bool matted = !c.bad && sectionLength >= 6 && c.Has(6) && PsdMergedIsMatted(c.Peek(6));
    if (c.bad || !c.SeekTo(c.pos + sectionLength))
        return false;
    const int compression = int(c.U16());
    const int planes = header.channels;
    const int W = header.width, H = header.height;
    const int rowLength = header.kind == 1 ? (W + 7) / 8 : W;
    const int needed = header.kind != 32 ? 1 : header.mode == kPsdModeRgb ? 3 : 1;
    if (c.bad || planes < needed || (compression != 0 && compression != 1))
        return false;
    const uint8_t* counts = compression == 1 ? c.Take(int64_t(H) * planes * 2) : nullptr;
    if (compression == 1 && !counts)
        return false;
    if (!image.Resize(W, H) || image.Width() != W || image.Height() != H)
        return false;
    const int usedPlanes = header.kind != 32 ? 1 : header.mode == kPsdModeRgb ? std::min(planes, 4)
                                                 : header.mode == kPsdModeGrey ? std::min(planes, 2) : 1;
    // A plane past the needed ones that is cut or does not decode gives its rows up to there; the rest read
    // as opaque.
    const uint8_t* data[4] = {};
    int64_t length[4] = {}, at[4] = {};
    int live = usedPlanes;
    for (int p = 0; p < usedPlanes; ++p) {
        length[p] = counts ? PsdPlaneBytes(counts, H, p) : int64_t(rowLength) * H;
        data[p] = c.Take(length[p]);
        if (!data[p]) {
            if (p < needed)
                return false;
            live = p;
            break;
        }
    }
    std::vector<uint8_t> decoded(size_t(usedPlanes) * size_t(rowLength) + 1);
    const uint8_t* src[4] = {};
    for (int y = 0; y < H; ++y) {
        for (int p = 0; p < live; ++p) {
            if (!counts) {
                src[p] = data[p] + int64_t(y) * rowLength;
                continue;
            }
            const size_t r = size_t(p) * H + size_t(y);
            const int64_t n = int64_t(counts[2 * r]) << 8 | counts[2 * r + 1];
            uint8_t* row = decoded.data() + size_t(p) * rowLength;
            if (n > length[p] - at[p] || !PackBitsDecodeRow(data[p] + at[p], size_t(n), row, size_t(rowLength))) {
                if (p < needed)
                    return false;
                live = p;
                break;
            }
            at[p] += n;
            src[p] = row;
        }
        for (int p = live; p < 4; ++p)
            src[p] = nullptr;
        PsdMergeImageRow(header, table, src, usedPlanes, image.RowAddress(y));
        if (matted)
            PsdUnmatteRowFromWhite(image.RowAddress(y), W);
    }
    return true;
}

// Sequential reads of one plane's bytes through a reused block.
struct TPsdPlaneStream {
    CFileStream file;
    std::vector<uint8_t> block;
    size_t at = 0, end = 0;
    int64_t left = 0;  // bytes of the plane not yet in the block

    bool Open(const QString& path, int64_t start, int64_t length, size_t blockBytes)
    {
        block.resize(blockBytes);
        at = end = 0;
        left = length;
        return file.OpenRead(path) && file.Skip(start);
    }
    // The next n (at most the block size) bytes in one piece; null when the file gives fewer.
    const uint8_t* Next(size_t n)
    {
        if (end - at < n) {
            std::memmove(block.data(), block.data() + at, end - at);
            end -= at;
            at = 0;
            const int64_t want = std::min<int64_t>(left, int64_t(block.size() - end));
            if (want > 0) {
                if (!file.Read(block.data() + end, int32_t(want)))
                    return nullptr;
                end += size_t(want);
                left -= want;
            }
            if (end - at < n)
                return nullptr;
        }
        const uint8_t* p = block.data() + at;
        at += n;
        return p;
    }
};

enum class EPsdMergedRead { kDone, kRejected, kFallBack };

// The merged image read past the header sections by their lengths, its planes side by side, row by row
// straight into the image. Anything short of a clean read of every used plane goes back to
// PsdReadMergedLoaded.
EPsdMergedRead PsdReadMergedStreamed(const QString& path, koru::CImage32& image)
{
    const int64_t size = GetFileSize(path);
    CFileStream f;
    uint8_t head[kPsdHeaderBytes + 4];
    if (size < int64_t(sizeof head) || !f.OpenRead(path) || !f.Read(head, int32_t(sizeof head)))
        return EPsdMergedRead::kFallBack;
    TPsdCursor hc;
    hc.Attach(head, int64_t(sizeof head));
    TPsdHeader header;
    if (!PsdReadHeader(hc, header) || header.mode >= kPsdModeCmyk || !PsdDepthAccepted(header) ||
        int64_t(header.width) * header.height > kPsdMaxImagePixels)
        return EPsdMergedRead::kRejected;
    auto be32 = [](const uint8_t* d) {
        return int64_t(uint32_t(d[0]) << 24 | uint32_t(d[1]) << 16 | uint32_t(d[2]) << 8 | d[3]);
    };
    uint8_t table[768] = {};
    const int64_t colourLength = be32(head + kPsdHeaderBytes);
    if (header.mode == kPsdModeIndexed) {
        const int64_t n = std::min<int64_t>({colourLength, 768, size - f.GetPosition()});
        if (n > 0 && !f.Read(table, int32_t(n)))
            return EPsdMergedRead::kFallBack;
        f.Skip(-n);
    }
    // Colour data, then resources and layers, each behind its 32-bit length.
    int64_t pos = f.GetPosition() + colourLength;
    uint8_t field[4];
    bool matted = false;
    for (int section = 0; section < 2; ++section) {
        if (pos + 4 > size || !f.Skip(pos - f.GetPosition()) || !f.Read(field, 4))
            return EPsdMergedRead::kFallBack;
        const int64_t length = be32(field);
        if (section == 1 && length >= 6) {
            uint8_t info[6];
            if (pos + 10 > size || !f.Read(info, 6))
                return EPsdMergedRead::kFallBack;
            matted = PsdMergedIsMatted(info);
        }
        pos += 4 + length;
    }
    if (pos + 2 > size || !f.Skip(pos - f.GetPosition()) || !f.Read(field, 2))
        return EPsdMergedRead::kFallBack;
    pos += 2;
    const int compression = int(field[0]) << 8 | field[1];
    const int planes = header.channels;
    const int W = header.width, H = header.height;
    const int rowLength = header.kind == 1 ? (W + 7) / 8 : W;
    const int needed = header.kind != 32 ? 1 : header.mode == kPsdModeRgb ? 3 : 1;
    const int usedPlanes = header.kind != 32 ? 1 : header.mode == kPsdModeRgb ? std::min(planes, 4)
                                                 : header.mode == kPsdModeGrey ? std::min(planes, 2) : 1;
    if (planes < needed || (compression != 0 && compression != 1))
        return EPsdMergedRead::kFallBack;
    std::vector<uint8_t> counts;
    if (compression == 1) {
        const int64_t n = int64_t(H) * planes * 2;
        if (n > size - pos)
            return EPsdMergedRead::kFallBack;
        counts.resize(size_t(n));
        if (!f.Read(counts.data(), int32_t(n)))
            return EPsdMergedRead::kFallBack;
        pos += n;
    }
    f.Close();
    int64_t start[5] = {pos};
    for (int p = 0; p < usedPlanes; ++p)
        start[p + 1] = start[p] + (compression == 1 ? PsdPlaneBytes(counts.data(), H, p) : int64_t(rowLength) * H);
    if (start[usedPlanes] > size || !image.Resize(W, H) || image.Width() != W || image.Height() != H)
        return EPsdMergedRead::kFallBack;
    TPsdPlaneStream streams[4];
    std::vector<uint8_t> decoded(size_t(usedPlanes) * size_t(rowLength));
    // Small blocks: the bytes the kernel copies in are still in the cache when the rows decode.
    const size_t blockBytes = std::max<size_t>(size_t(1) << 17, size_t(rowLength) + 65536);
    for (int p = 0; p < usedPlanes; ++p)
        if (!streams[p].Open(path, start[p], start[p + 1] - start[p], blockBytes))
            return EPsdMergedRead::kFallBack;
    const uint8_t* src[4] = {};
    for (int y = 0; y < H; ++y) {
        for (int p = 0; p < usedPlanes; ++p) {
            const size_t r = size_t(p) * H + size_t(y);
            const size_t n = compression == 1 ? size_t(counts[2 * r]) << 8 | counts[2 * r + 1] : size_t(rowLength);
            const uint8_t* bytes = streams[p].Next(n);
            if (!bytes)
                return EPsdMergedRead::kFallBack;
            if (compression == 1) {
                uint8_t* row = decoded.data() + size_t(p) * rowLength;
                if (!PackBitsDecodeRow(bytes, n, row, size_t(rowLength)))
                    return EPsdMergedRead::kFallBack;
                bytes = row;
            }
            src[p] = bytes;
        }
        PsdMergeImageRow(header, table, src, usedPlanes, image.RowAddress(y));
        if (matted)
            PsdUnmatteRowFromWhite(image.RowAddress(y), W);
    }
    return EPsdMergedRead::kDone;
}

}  // namespace

bool ReadPsdMergedImage(const QString& path, koru::CImage32& image)
{
    switch (PsdReadMergedStreamed(path, image)) {
    case EPsdMergedRead::kDone:
        return true;
    case EPsdMergedRead::kRejected:
        return false;
    case EPsdMergedRead::kFallBack:
        break;
    }
    return PsdReadMergedLoaded(path, image);
}
