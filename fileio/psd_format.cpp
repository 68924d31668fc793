/*
 * Encodes and decodes the pieces of a PSD file: PackBits rows, blend keys, colours matted on
 * white, layer names and image resources. The append functions add to the end of a buffer the
 * caller owns. Resources with several fields are first built in a local buffer, because
 * PsdAppendResource writes the size ahead of the data. The PackBits encoders write to raw memory
 * without a bound, so the caller must provide enough room, while the decoder checks both of its
 * lengths.
 */
#include "fileio/psd_format.h"

#include <QTextCodec>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "document/document.h"

namespace {

// The first k in [from, limit) where row[k] == row[k - 1], else limit.
size_t PsdPackBitsLiteralEnd(const uint8_t* row, size_t from, size_t limit)
{
    // from must be at least 1, since the byte before it is read.
    size_t k = from;
#ifdef __SSE2__
    // Each block is compared with the 16 bytes one place earlier, and the lowest set mask bit is
    // the first equal pair. Only whole blocks below limit are loaded; the bytewise loop takes the
    // rest.
    for (; k + 16 <= limit; k += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + k));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + k - 1));
        const int m = _mm_movemask_epi8(_mm_cmpeq_epi8(a, b));
        if (m)
            return k + size_t(__builtin_ctz(unsigned(m)));
    }
#endif
    while (k < limit && row[k] != row[k - 1])
        ++k;
    return k;
}

// The first k in [from, limit) where row[k] != v, else limit.
size_t PsdPackBitsRunEnd(const uint8_t* row, size_t from, size_t limit, uint8_t v)
{
    size_t k = from;
#ifdef __SSE2__
    const __m128i vv = _mm_set1_epi8(char(v));
    for (; k + 16 <= limit; k += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + k));
        // The XOR turns the mask of matches into one of mismatches, so its lowest set bit is where
        // the run ends.
        const int m = _mm_movemask_epi8(_mm_cmpeq_epi8(a, vv)) ^ 0xFFFF;
        if (m)
            return k + size_t(__builtin_ctz(unsigned(m)));
    }
#endif
    while (k < limit && row[k] == v)
        ++k;
    return k;
}

}  // namespace

size_t PackBitsEncodeRow(const uint8_t* row, size_t n, uint8_t* out)
{
    uint8_t* o = out;
    size_t i = 0;
    while (i < n) {
        // A packet's length has to fit its one header byte, so longer runs and literals are split
        // here.
        const size_t limit = std::min(n - i, size_t(kPsdMaxPackBitsRun));
        const uint8_t* at = row + i;
        // Two equal bytes start a run, anything else a literal. The row 5 5 5 7 8 becomes FE 05 (1
        // - 3 = -2, three copies) and then 01 07 08 (a literal of two).
        if (limit > 1 && at[1] == at[0]) {
            const size_t k = PsdPackBitsRunEnd(at, 2, limit, at[0]);
            *o++ = uint8_t(1 - int(k));
            *o++ = at[0];
            i += k;
        } else {
            // The literal includes the first byte of the pair that stops it: 1 2 2 2 gives the
            // literal 1 2, then a run of two. A single last byte gives k = 1 and header 0.
            const size_t k = PsdPackBitsLiteralEnd(at, 1, limit);
            *o++ = uint8_t(k - 1);
            std::memcpy(o, at, k);
            o += k;
            i += k;
        }
    }
    return size_t(o - out);
}

size_t PackBitsEncodeRun(uint8_t v, size_t n, uint8_t* out)
{
    uint8_t* o = out;
    // As a signed byte 0x89 is -119, which means 1 + 119 = 120 copies, so kPsdUniformRun has to
    // agree with this header.
    for (size_t i = 0; i < n / kPsdUniformRun; ++i) {
        *o++ = 0x89;
        *o++ = v;
    }
    const size_t r = n % kPsdUniformRun;
    // The rest gets its own header: n = 250 leaves 10 after two full runs, giving 1 - 10 = -9. A
    // rest of 1 gives header 0, which is a literal of one byte and still correct.
    if (r != 0) {
        *o++ = uint8_t(1 - int(r));
        *o++ = v;
    }
    return size_t(o - out);
}

bool PackBitsDecodeRow(const uint8_t* src, size_t srcLen, uint8_t* dst, size_t dstLen)
{
    // d counts the bytes the packets describe, even beyond dstLen; what does not fit is dropped
    // while the source is still walked to its end.
    size_t s = 0, d = 0;
    while (s < srcLen) {
        const int h = int(int8_t(src[s++]));
        if (h >= 0) {
            const size_t k = size_t(h) + 1;
            if (s + k > srcLen)
                return false;
            // d may already have passed dstLen, where the unsigned subtraction would wrap, hence
            // the test before it.
            const size_t take = d < dstLen ? std::min(k, dstLen - d) : 0;
            std::memcpy(dst + d, src + s, take);
            d += k;
            // Header -128 falls through both branches: it carries no data and is skipped.
            s += k;
        } else if (h != -128) {
            if (s >= srcLen)
                return false;
            const size_t k = size_t(1 - h);
            const size_t take = d < dstLen ? std::min(k, dstLen - d) : 0;
            std::memset(dst + d, src[s], take);
            d += k;
            ++s;
        }
    }
    // A row that decodes too long is accepted, one that stays short fails; after a failure dst may
    // be partly written.
    return d >= dstLen;
}

namespace {

// Inverse has no key of the format and goes as normal; linear dodge shares add's key (read back as add).
const char* const kPsdBlendKeys[23] = {"pass", "norm", "mul ", "lddg", "fsub", "norm", "fdiv", "over",
                                       "scrn", "lite", "dark", "diff", "smud", "div ", "idiv", "lddg",
                                       "lbrn", "sLit", "hLit", "hue ", "sat ", "colr", "lum "};

void PsdAppendEvenPad(CByteBuffer& out, uint32_t size)
{
    if (size & 1)
        out.AppendByte(0);
}

}  // namespace

const char* PsdBlendKey(int mode)
{
    return mode >= 0 && mode < 23 ? kPsdBlendKeys[mode] : "norm";
}

int PsdBlendModeFromKey(const char key[4])
{
    // For a shared key the lowest mode wins, so "lddg" gives 3 and not 15. "norm" returns -1 just
    // like an unknown key, and PsdBlendKey turns -1 back into "norm".
    for (int mode = 0; mode < 23; ++mode)
        if (std::memcmp(key, kPsdBlendKeys[mode], 4) == 0)
            return std::memcmp(key, "norm", 4) == 0 ? -1 : mode;
    return -1;
}

void PsdMatteRowOnWhite(uint32_t* row, int n)
{
    for (int x = 0; x < n; ++x)
        if ((row[x] >> 24) != 255)
            row[x] = PsdMatteOnWhite(row[x]);
}

void PsdUnmatteRowFromWhite(uint32_t* row, int n)
{
    for (int x = 0; x < n; ++x) {
        const uint32_t v = row[x], a = v >> 24;
        // Opaque pixels hold no white, and alpha 0 has no colour to recover and would divide by
        // zero below.
        if (a == 255 || a == 0)
            continue;
        uint32_t out = v & 0xFF000000u;
        for (int s = 0; s < 24; s += 8) {
            // Takes off the white share 255 - a, then scales by 255 / a with rounding. With a =
            // 128 and a stored 191, over is 64 and the result (64 * 255 + 64) / 128 = 128. Values
            // darker than the white share allows become 0.
            const int32_t over = int32_t((v >> s) & 0xFF) - int32_t(255 - a);
            const uint32_t c = over <= 0 ? 0u : std::min<uint32_t>((uint32_t(over) * 255 + a / 2) / a, 255);
            out |= c << s;
        }
        row[x] = out;
    }
}

void PsdAppendPascalName(CByteBuffer& out, const QString& name)
{
    QByteArray bytes;
    if (QTextCodec* codec = QTextCodec::codecForName("Shift-JIS"))
        bytes = codec->fromUnicode(name);
    else
        bytes = name.toLatin1();
    // The length is stored in one byte, which limits the name to 255 encoded bytes.
    const int n = std::min(bytes.size(), 255);
    out.AppendByte(n);
    out.Append(bytes.constData(), size_t(n));
    // The padding counts the length byte too: a 5-byte name makes 6 and gets two zeros, an empty
    // name takes four bytes in all.
    for (int total = 1 + n; total % 4 != 0; ++total)
        out.AppendByte(0);
}

void PsdAppendUnicodeName(CByteBuffer& out, const QString& name)
{
    out.Append("8BIMluni", 8);
    // The block length covers the 4-byte count and two bytes for each UTF-16 unit, so three units
    // give 10. A surrogate pair counts as two units.
    out.AppendBE32(uint32_t(4 + 2 * name.size()));
    out.AppendBE32(uint32_t(name.size()));
    for (const QChar c : name)
        out.AppendBE16(c.unicode());
}

QString PsdDecodeShiftJis(const uint8_t* bytes, int n)
{
    if (QTextCodec* codec = QTextCodec::codecForName("Shift-JIS"))
        return codec->toUnicode(reinterpret_cast<const char*>(bytes), n);
    return QString::fromLatin1(reinterpret_cast<const char*>(bytes), n);
}

void PsdAppendResource(CByteBuffer& out, int id, const char* name, const void* data, uint32_t size)
{
    out.Append("8BIM", 4);
    out.AppendBE16(uint16_t(id));
    const size_t n = std::strlen(name);
    out.AppendByte(int(n));
    out.Append(name, n);
    // The name is padded together with its length byte: "Guides" makes 7 and gets a zero, "ICC
    // Profile" makes 12 and gets none.
    PsdAppendEvenPad(out, uint32_t(n + 1));
    // The size is written without the pad byte that follows data of odd length.
    out.AppendBE32(size);
    out.Append(data, size);
    PsdAppendEvenPad(out, size);
}

void PsdAppendResolutionResource(CByteBuffer& out, int dpi)
{
    CByteBuffer b;
    for (int axis = 0; axis < 2; ++axis) {
        // The resolution is 16.16 fixed point, so 72 is stored as 0x00480000; dpi must stay below
        // 65,536 or its high bits are lost.
        b.AppendBE32(uint32_t(dpi) << 16);
        b.AppendBE16(1);
        b.AppendBE16(2);
    }
    PsdAppendResource(out, kPsdResResolution, "Resolution", b.GetData(), uint32_t(b.GetLength()));
}

void PsdAppendTargetLayerResource(CByteBuffer& out, int index)
{
    CByteBuffer b;
    b.AppendBE16(uint16_t(int16_t(index)));
    PsdAppendResource(out, kPsdResTargetLayer, "TargetLayer", b.GetData(), uint32_t(b.GetLength()));
}

void PsdAppendGuidesResource(CByteBuffer& out, const std::vector<TGuide>& guides)
{
    CByteBuffer b;
    b.AppendBE32(1);
    b.AppendBE32(576);
    b.AppendBE32(576);
    b.AppendBE32(uint32_t(guides.size()));
    for (const TGuide& g : guides) {
        // Guide positions are stored in 1/32 units, cut toward zero: 10.5 becomes 336. The limits
        // are applied while the value is still a double, because converting one outside the int32
        // range is undefined.
        const double p = std::trunc(g.pos * 32.0);
        const int32_t pos = p >= 2147483647.0 ? INT32_MAX : p <= -2147483648.0 ? INT32_MIN : int32_t(p);
        b.AppendBE32(uint32_t(pos));
        b.AppendByte(g.dir & 0xFF);
    }
    PsdAppendResource(out, kPsdResGuides, "Guides", b.GetData(), uint32_t(b.GetLength()));
}

void PsdAppendIccResource(CByteBuffer& out, const QByteArray& profile)
{
    PsdAppendResource(out, kPsdResIcc, "ICC Profile", profile.constData(), uint32_t(profile.size()));
}

void PsdAppendThumbnailResource(CByteBuffer& out, const koru::CImage32& image, TPsdThumbnailEncoder encoder)
{
    uint8_t* jpeg = nullptr;
    uint32_t jpegSize = 0;
    // Without an encoder or a picture from it the resource is left out, and the caller is not
    // told.
    if (!encoder || !encoder(image, &jpeg, &jpegSize) || !jpeg)
        return;
    const uint32_t w = uint32_t(image.Width()), h = uint32_t(image.Height());
    // Bytes of an uncompressed 24-bit row, rounded up to a multiple of 4: width 5 gives (120 + 31)
    // / 32 * 4 = 16.
    const uint32_t rowBytes = (w * 24 + 31) / 32 * 4;
    CByteBuffer b;
    b.AppendBE32(1);
    b.AppendBE32(w);
    b.AppendBE32(h);
    b.AppendBE32(rowBytes);
    b.AppendBE32(rowBytes * h);
    b.AppendBE32(jpegSize);
    b.AppendBE16(24);
    b.AppendBE16(1);
    b.Append(jpeg, jpegSize);
    // The encoder hands over ownership of its block, which must come from malloc to match this
    // free.
    std::free(jpeg);
    PsdAppendResource(out, kPsdResThumbnail, "Thumbnail", b.GetData(), uint32_t(b.GetLength()));
}
