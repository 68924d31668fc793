// Per-pixel operations and whole-image transforms of the 8-, 16-, 32- and 64-bit images.
//
// Each operation is written once over the image class. The 8- and 16-bit images are addressed directly;
// the 32- and 64-bit images through their virtual PixelAddress forms, once per pixel operation or once
// per row, so display images are served too.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/blend/blend_kernels.h"
#include "core/blend/channel_math.h"
#include "core/image/image.h"
#include "core/image/pixel_helpers.h"

namespace koru {
namespace {

// True for the classes whose pixels are reached through the virtual addressing.
template <class TImage>
constexpr bool kVirtualAddress = std::is_same_v<TImage, CImage32> || std::is_same_v<TImage, CImage64>;

// The caller guarantees that (x, y) lies inside the image. The branch is settled at compile time,
// so the 8- and 16-bit images make no virtual call here. TImage is deduced as const for a const
// image, and the trait compares exact types, so the const is removed first.
template <class TImage>
auto* AddressUnchecked(TImage& img, int x, int y)
{
    if constexpr (kVirtualAddress<std::remove_const_t<TImage>>)
        return img.PixelAddressUnchecked(x, y);
    else
        return img.PixelAtUnchecked(x, y);
}

// True when the 2 x 2 block at (x, y) lies wholly inside the image.
bool BlockInside(const CImageBase& img, int x, int y)
{
    // The sums are formed in 64 bits, so x = INT_MAX does not wrap round and pass. In an image 10
    // pixels wide the last x accepted is 8, whose right neighbour is column 9.
    return x >= 0 && y >= 0 && int64_t(x) + 1 < img.Width() && int64_t(y) + 1 < img.Height();
}

// These overloads choose the kernel by pixel type, so that the templates below can use one name
// for all four depths. The stride counts pixels, not bytes: a gathered block passes 2, the
// unchecked form passes the image width.
inline uint8_t Average2x2Of(const uint8_t* p, int stride) { return Average2x2_8(p, stride); }
inline uint16_t Average2x2Of(const uint16_t* p, int stride) { return Average2x2_16(p, stride); }
inline uint32_t Average2x2Of(const uint32_t* p, int stride) { return Average2x2Alpha32(p, stride); }
inline uint64_t Average2x2Of(const uint64_t* p, int stride) { return Average2x2Alpha64(p, stride); }

// The value repeated over 8 bytes, in memory order.
template <typename TPixel>
uint64_t RepeatTo64(TPixel v)
{
    // The filled part doubles each round: 0xAB becomes 0xABAB, then 0xABABABAB, then all 8 bytes.
    // For a 64-bit pixel the loop does not run at all, which also avoids a shift by 64, undefined
    // in C++.
    uint64_t r = v;
    for (size_t bits = sizeof(TPixel) * 8; bits < 64; bits *= 2)
        r |= r << bits;
    return r;
}

// True when the n bytes at p repeat the 8 bytes of pattern; p starts a pattern period. Compares 64 bytes at
// a time with SSE2, then 32 and 8, the tail byte by byte.
bool BytesMatch(const uint8_t* p, size_t n, uint64_t pattern)
{
    // All the loops share i, each taking up where the wider one stopped. With SSE2, 77 bytes are
    // compared as one block of 64, one of 8 and a tail of 5.
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i pat = _mm_set1_epi64x(int64_t(pattern));
    for (; i + 64 <= n; i += 64) {
        const __m128i* q = reinterpret_cast<const __m128i*>(p + i);
        // The four differences are OR-ed together, so a byte of diff is 0 only where all four
        // blocks match the pattern. One compare and one mask then decide 64 bytes; the mask is
        // 0xFFFF when all 16 bytes of diff are 0.
        const __m128i diff = _mm_or_si128(
            _mm_or_si128(_mm_xor_si128(_mm_loadu_si128(q), pat), _mm_xor_si128(_mm_loadu_si128(q + 1), pat)),
            _mm_or_si128(_mm_xor_si128(_mm_loadu_si128(q + 2), pat), _mm_xor_si128(_mm_loadu_si128(q + 3), pat)));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(diff, _mm_setzero_si128())) != 0xFFFF)
            return false;
    }
#endif
    for (; i + 32 <= n; i += 32) {
        uint64_t q[4];
        // The copy through memcpy allows any alignment of p, since a row may start at an address
        // that is no multiple of 8.
        std::memcpy(q, p + i, sizeof q);
        if (((q[0] ^ pattern) | (q[1] ^ pattern) | (q[2] ^ pattern) | (q[3] ^ pattern)) != 0)
            return false;
    }
    for (; i + 8 <= n; i += 8) {
        uint64_t q;
        std::memcpy(&q, p + i, sizeof q);
        if (q != pattern)
            return false;
    }
    uint8_t tail[8];
    std::memcpy(tail, &pattern, sizeof tail);
    // The steps above advance by multiples of 8, so i stands at the start of a pattern period here
    // and i & 7 picks the right byte of the pattern.
    for (; i < n; ++i)
        if (p[i] != tail[i & 7])
            return false;
    return true;
}

// Calls f(row, count) for the rows x0..x0 + w - 1 of rows y0..y0 + h - 1 (clipped beforehand); f returns
// false to stop. The directly addressed images run the whole image as one row. Returns false when stopped.
template <class TImage, class F>
bool ForRows(TImage& img, const TRect& r, F f)
{
    // Full-width rectangles of the 8- and 16-bit images reach f as a single run of w * h pixels,
    // so f must not take its count for the image width. A height of 0 or less returns true before
    // any address is formed.
    if constexpr (!kVirtualAddress<std::remove_const_t<TImage>>) {
        if (r.x == 0 && r.w == img.Width())
            return r.h <= 0 || f(img.PixelAtUnchecked(0, r.y), size_t(r.w) * size_t(r.h));
    }
    for (int y = r.y; y < r.y + r.h; ++y) {
        // A row whose address is null is passed over and does not count as a stop, so the result
        // can be true although f never saw that row.
        auto* row = img.PixelAddress(r.x, y);
        if (row && !f(row, size_t(r.w)))
            return false;
    }
    return true;
}

// Nothing to visit counts as success: with a height of 0, f is never called and the result is
// true. IsAllOf therefore accepts any value for such an image.
template <class TImage, class F>
bool ForAllRows(TImage& img, F f)
{
    return ForRows(img, TRect(0, 0, img.Width(), img.Height()), f);
}

// ---- Shared operations ----

template <class TImage, typename TPixel>
void GetPixelOf(const TImage& img, TPixel* out, int x, int y)
{
    // A null address reads as 0, which the caller cannot tell from a stored 0. Get2x2Of relies on
    // this for the corners of a block that crosses an edge.
    const TPixel* p = img.PixelAddress(x, y);
    *out = p ? *p : TPixel(0);
}

template <class TImage, typename TPixel>
void SetPixelOf(TImage& img, int x, int y, TPixel v)
{
    if (TPixel* p = img.PixelAddress(x, y))
        *p = v;
}

// The pixel is compared as one number, so this suits the single-channel images that use it, not
// packed colours, where the topmost channel would decide.
template <class TImage, typename TPixel>
void MaxPixelOf(TImage& img, int x, int y, TPixel v)
{
    TPixel* p = img.PixelAddress(x, y);
    if (p && v >= *p)
        *p = v;
}

template <class TImage, typename TPixel>
void Get2x2Of(const TImage& img, int x, int y, TPixel* p00, TPixel* p10, TPixel* p01, TPixel* p11)
{
    if (BlockInside(img, x, y)) {
        // Each row gets its own address, since the second row need not follow the first in memory.
        // Within a row the right neighbour is simply the next pixel.
        const TPixel* a = AddressUnchecked(img, x, y);
        const TPixel* b = AddressUnchecked(img, x, y + 1);
        *p00 = a[0];
        *p10 = a[1];
        *p01 = b[0];
        *p11 = b[1];
        return;
    }
    // Each corner is fetched by itself, so a corner without an address gives 0 while the others
    // keep their real values. Average2x2Of differs: it gives 0 for the whole block as soon as one
    // corner lies outside.
    GetPixelOf(img, p00, x, y);
    GetPixelOf(img, p10, x + 1, y);
    GetPixelOf(img, p01, x, y + 1);
    GetPixelOf(img, p11, x + 1, y + 1);
}

// The block is gathered, so rows need not lie width pixels apart.
template <class TImage, typename TPixel>
void Average2x2Of(const TImage& img, TPixel* out, int x, int y)
{
    if (!BlockInside(img, x, y)) {
        *out = 0;
        return;
    }
    const TPixel* a = AddressUnchecked(img, x, y);
    const TPixel* b = AddressUnchecked(img, x, y + 1);
    const TPixel q[4] = {a[0], a[1], b[0], b[1]};
    *out = Average2x2Of(q, 2);
}

// The caller guarantees that the whole block is inside. The kernel reads straight from the image
// memory with Width() as the stride, so the rows must lie exactly width pixels apart; the
// gathering form above has no such need.
template <class TImage, typename TPixel>
void Average2x2UncheckedOf(const TImage& img, TPixel* out, int x, int y)
{
    *out = Average2x2Of(img.PixelAtUnchecked(x, y), img.Width());
}

// Past the right or bottom edge a single pixel is returned instead of an average. In a 10 x 10
// image (4, 9) gives pixel (4, 9), (12, 3) gives (9, 3) and (12, 20) gives (9, 9). The height is
// tested first, and that branch also limits x, so the corner needs no case of its own. Negative
// positions give 0.
template <class TImage, typename TPixel>
void Average2x2ClampedOf(const TImage& img, TPixel* out, int x, int y)
{
    if (x < 0 || y < 0)
        *out = 0;
    else if (int64_t(y) + 1 >= img.Height())
        GetPixelOf(img, out, std::min(x, img.Width() - 1), img.Height() - 1);
    else if (int64_t(x) + 1 >= img.Width())
        GetPixelOf(img, out, img.Width() - 1, y);
    else
        Average2x2Of(img, out, x, y);
}

// An image without pixels counts as uniform 0.
template <class TImage, typename TPixel>
bool IsUniformOf(const TImage& img, TPixel* out)
{
    // The first pixel is written to out before the comparison, so out is set even when the result
    // is false; it is the image's one value only when the result is true.
    const TPixel* first = img.PixelAddress(0, 0);
    *out = first ? *first : TPixel(0);
    if (!first)
        return true;
    const uint64_t pattern = RepeatTo64(*first);
    return ForAllRows(img, [pattern](const TPixel* row, size_t n) {
        return BytesMatch(reinterpret_cast<const uint8_t*>(row), n * sizeof(TPixel), pattern);
    });
}

template <class TImage, typename TPixel>
bool IsAllOf(const TImage& img, TPixel v)
{
    const uint64_t pattern = RepeatTo64(v);
    return ForAllRows(img, [pattern](const TPixel* row, size_t n) {
        return BytesMatch(reinterpret_cast<const uint8_t*>(row), n * sizeof(TPixel), pattern);
    });
}

template <class TImage, typename TPixel>
void FillOf(TImage& img, TPixel v)
{
    ForAllRows(img, [v](TPixel* row, size_t n) {
        std::fill_n(row, n, v);
        return true;
    });
}

// Calls f(pixel&) on every pixel of the clipped rectangle; false when it misses the image.
template <class TImage, class F>
bool ForRectPixels(TImage& img, int x, int y, int w, int h, F f)
{
    // The clipping works on a local copy, so the caller's numbers stay as they are and f meets
    // only pixels inside the image.
    TRect r(x, y, w, h);
    if (!ClipRectToSize(img.Size(), r))
        return false;
    // The callback never stops the walk, so the result of ForRows is of no interest. The true
    // returned below says that the rectangle met the image, not that a pixel changed.
    ForRows(img, r, [&f](auto* row, size_t n) {
        for (size_t i = 0; i < n; ++i)
            f(row[i]);
        return true;
    });
    return true;
}

// ---- 32-bit transforms ----

inline uint32_t Alpha32(uint32_t p) { return p >> 24; }

// Divides each colour channel by alpha / 255 and drops the fraction. With alpha 128 a channel of
// 64 becomes 64 / 0.50196 = 127.5, stored as 127, and a channel of 200 would become 398 and is
// held at 255. Alpha 0 returns early because it would divide by zero, alpha 255 because the factor
// is 1.
inline uint32_t Unpremultiplied32(uint32_t p)
{
    const uint32_t a = Alpha32(p);
    if (a == 0 || a == 255)
        return p;
    const float f = float(a) / 255.0f;
    uint32_t out = p & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const float c = float((p >> shift) & 0xFFu) / f;
        const uint32_t v = c >= 255.0f ? 255u : uint32_t(c);
        out |= v << shift;
    }
    return out;
}

}  // namespace

// ---- CImage8 ----

void CImage8::GetPixel(uint8_t* out, int x, int y) const { GetPixelOf(*this, out, x, y); }

void CImage8::SetPixel(int x, int y, uint8_t v)
{
    // SetPixelOf asks for an address at once, so an image without a pixel block is turned away
    // before that.
    if (m_pixels)
        SetPixelOf(*this, x, y, v);
}

void CImage8::SetPixelUnchecked(int x, int y, uint8_t v) { *PixelAtUnchecked(x, y) = v; }

void CImage8::BlendPixel(int x, int y, uint8_t v, uint8_t opacity)
{
    if (uint8_t* p = PixelAt(x, y))
        *p = BlendPixelValue8(*p, v, opacity);
}

void CImage8::LerpPixel(int x, int y, uint8_t v, uint8_t a)
{
    if (uint8_t* p = PixelAt(x, y))
        LerpPixel8(p, &v, a);
}

void CImage8::MaxPixel(int x, int y, uint8_t v) { MaxPixelOf(*this, x, y, v); }

void CImage8::MaxPixelScaled(int x, int y, uint8_t v, uint8_t a)
{
    MaxPixelOf(*this, x, y, uint8_t(R8(uint32_t(v) * a)));
}

// Counterpart of MaxPixel: the pixel can only get smaller, and a position without an address is
// ignored.
void CImage8::MinPixel(int x, int y, uint8_t v)
{
    uint8_t* p = PixelAt(x, y);
    if (p && *p >= v)
        *p = v;
}

void CImage8::Get2x2(int x, int y, uint8_t* p00, uint8_t* p10, uint8_t* p01, uint8_t* p11) const
{
    Get2x2Of(*this, x, y, p00, p10, p01, p11);
}

void CImage8::Average2x2(uint8_t* out, int x, int y) const { Average2x2Of(*this, out, x, y); }
void CImage8::Average2x2Unchecked(uint8_t* out, int x, int y) const { Average2x2UncheckedOf(*this, out, x, y); }
void CImage8::Average2x2Clamped(uint8_t* out, int x, int y) const { Average2x2ClampedOf(*this, out, x, y); }

bool CImage8::IsUniform(uint8_t* value) const { return IsUniformOf(*this, value); }
bool CImage8::IsAll(uint8_t value) const { return IsAllOf(*this, value); }
void CImage8::Fill(uint8_t value) { FillOf(*this, value); }

// Kinds 0 to 3 are and, or, exclusive or and inversion; kind 4 is a threshold that turns 127 into
// 0 and 128 into 255. Only the low 8 bits of value count, so 0x1FF acts as 0xFF. An unknown kind
// changes no pixel but still reports whether the rectangle meets the image.
bool CImage8::BitOpRect(int x, int y, int w, int h, int kind, uint32_t value)
{
    const uint8_t v = uint8_t(value);
    switch (kind) {
    case 0: return ForRectPixels(*this, x, y, w, h, [v](uint8_t& p) { p &= v; });
    case 1: return ForRectPixels(*this, x, y, w, h, [v](uint8_t& p) { p |= v; });
    case 2: return ForRectPixels(*this, x, y, w, h, [v](uint8_t& p) { p ^= v; });
    case 3: return ForRectPixels(*this, x, y, w, h, [](uint8_t& p) { p = uint8_t(~p); });
    case 4: return ForRectPixels(*this, x, y, w, h, [](uint8_t& p) { p = p >= 128 ? 255 : 0; });
    default: return ForRectPixels(*this, x, y, w, h, [](uint8_t&) {});
    }
}

void CImage8::BitOpAll(int kind, uint32_t value) { BitOpRect(0, 0, m_width, m_height, kind, value); }

// ---- CImage16 ----

void CImage16::GetPixel(uint16_t* out, int x, int y) const { GetPixelOf(*this, out, x, y); }
void CImage16::SetPixel(int x, int y, uint16_t v) { SetPixelOf(*this, x, y, v); }

void CImage16::LerpPixel(int x, int y, uint16_t v, uint16_t a)
{
    if (uint16_t* p = PixelAt(x, y))
        LerpPixel16(p, &v, a);
}

void CImage16::MaxPixel(int x, int y, uint16_t v) { MaxPixelOf(*this, x, y, v); }

void CImage16::MaxPixelScaled(int x, int y, uint16_t v, uint16_t a)
{
    // The widening matters: two uint16_t operands would be promoted to int, and 65535 * 65535 =
    // 4294836225 does not fit a 32-bit int.
    MaxPixelOf(*this, x, y, uint16_t(R16(uint64_t(v) * a)));
}

void CImage16::Average2x2(uint16_t* out, int x, int y) const { Average2x2Of(*this, out, x, y); }
void CImage16::Average2x2Unchecked(uint16_t* out, int x, int y) const
{
    Average2x2UncheckedOf(*this, out, x, y);
}

bool CImage16::IsUniform(uint16_t* value) const { return IsUniformOf(*this, value); }
void CImage16::Fill(uint16_t value) { FillOf(*this, value); }

// ---- CImage32 ----

void CImage32::GetPixel(uint32_t* out, int x, int y) const { GetPixelOf(*this, out, x, y); }
void CImage32::SetPixel(int x, int y, uint32_t colour) { SetPixelOf(*this, x, y, colour); }
void CImage32::SetPixelUnchecked(int x, int y, uint32_t colour) { *PixelAddressUnchecked(x, y) = colour; }

// Only the copy in out is cleared; the pixel in the image keeps whatever colour it holds under
// alpha 0.
void CImage32::GetPixelClearTransparent(uint32_t* out, int x, int y) const
{
    GetPixelOf(*this, out, x, y);
    ClearIfTransparent32(out);
}

void CImage32::BlendPixel(int x, int y, uint32_t colour, uint8_t opacity)
{
    if (uint32_t* p = PixelAddress(x, y))
        *p = BlendPixelPaint32(*p, colour, opacity);
}

void CImage32::BlendPixelAlphaLocked(int x, int y, uint32_t colour, uint8_t opacity)
{
    if (uint32_t* p = PixelAddress(x, y))
        BlendPixelAlphaLocked32(p, &colour, opacity);
}

// Like BlendPixelAlphaLocked, but a pixel with alpha 0 is left alone entirely, so its hidden
// colour does not change either.
void CImage32::BlendPixelOnVisible(int x, int y, uint32_t colour, uint8_t opacity)
{
    uint32_t* p = PixelAddress(x, y);
    if (p && Alpha32(*p) != 0)
        BlendPixelAlphaLocked32(p, &colour, opacity);
}

void CImage32::AddPixel(int x, int y, uint32_t colour, uint8_t opacity)
{
    if (uint32_t* p = PixelAddress(x, y))
        BlendAddOpaque32(p, &colour, opacity);
}

void CImage32::MaxAlphaPixel(int x, int y, uint32_t colour, uint8_t opacity)
{
    uint32_t* p = PixelAddress(x, y);
    if (!p)
        return;
    // The colour's own alpha is scaled by opacity before the comparison. A stronger pixel replaces
    // the old one outright, colour included, without mixing. If a comes out as 100, a pixel of
    // alpha 80 is replaced, while one of alpha 100 or 120 stays, so repeating the same call
    // changes nothing further.
    const uint32_t a = R8(Alpha32(colour) * opacity);
    if (Alpha32(*p) < a)
        *p = (colour & 0x00FFFFFFu) | (a << 24);
}

void CImage32::Get2x2(int x, int y, uint32_t* p00, uint32_t* p10, uint32_t* p01, uint32_t* p11) const
{
    Get2x2Of(*this, x, y, p00, p10, p01, p11);
}

void CImage32::Average2x2(uint32_t* out, int x, int y) const { Average2x2Of(*this, out, x, y); }
void CImage32::Average2x2Unchecked(uint32_t* out, int x, int y) const
{
    Average2x2UncheckedOf(*this, out, x, y);
}
void CImage32::Average2x2Clamped(uint32_t* out, int x, int y) const { Average2x2ClampedOf(*this, out, x, y); }

bool CImage32::IsUniform(uint32_t* colour) const { return IsUniformOf(*this, colour); }
bool CImage32::IsAll(uint32_t colour) const { return IsAllOf(*this, colour); }

bool CImage32::Equals(const CImage32& other) const
{
    if (m_width != other.Width() || m_height != other.Height())
        return false;
    for (int y = 0; y < m_height; ++y) {
        const uint32_t* a = RowAddress(y);
        const uint32_t* b = other.RowAddress(y);
        // Rows without an address are equal only when both images lack them; in that case there is
        // nothing to compare and the loop goes on.
        if (!a || !b) {
            if (a != b)
                return false;
            continue;
        }
        if (std::memcmp(a, b, size_t(m_width) * 4) != 0)
            return false;
    }
    return true;
}

// Gives the smallest rectangle around all differing pixels. If row 2 differs at columns 5 to 7 and
// row 4 at column 3, left is 3, right 7, top 2 and bottom 4. Images of different size count as
// different everywhere, and the result is then this image's full area.
TRect CImage32::GetDiffRect(const CImage32& other) const
{
    if (m_width != other.Width() || m_height != other.Height())
        return TRect(0, 0, m_width, m_height);
    int left = m_width, right = -1, top = -1, bottom = -1;
    for (int y = 0; y < m_height; ++y) {
        const uint32_t* a = RowAddress(y);
        const uint32_t* b = other.RowAddress(y);
        // A row missing on either side is skipped and adds nothing to the rectangle.
        if (!a || !b)
            continue;
        int first = 0;
        while (first < m_width && a[first] == b[first])
            ++first;
        if (first == m_width)
            continue;
        int last = m_width - 1;
        // This scan needs no lower bound: the row is known to differ at first, so last stops there
        // at the latest.
        while (a[last] == b[last])
            --last;
        left = std::min(left, first);
        right = std::max(right, last);
        if (top < 0)
            top = y;
        bottom = y;
    }
    TRect r;
    // A negative top means that no row differed, and r is returned just as it was constructed.
    // Otherwise the two opposite corners span the rectangle.
    if (top >= 0) {
        r.UnionPoint(left, top);
        r.UnionPoint(right, bottom);
    }
    return r;
}

void CImage32::Fill(uint32_t colour) { FillOf(*this, colour); }

void CImage32::ClearTransparent()
{
    ForAllRows(*this, [](uint32_t* row, size_t n) {
        size_t i = 0;
#if defined(__SSE2__)
        // Four pixels at a time, stored only where one of them has alpha 0.
        const __m128i zero = _mm_setzero_si128();
        for (; i + 4 <= n; i += 4) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
            // The shift leaves just the alpha in each 32-bit lane, and the comparison turns a zero
            // alpha into a lane of all ones. The and-not then wipes exactly those lanes:
            // 0x00123456 becomes 0, while 0x01123456 is kept.
            const __m128i clear = _mm_cmpeq_epi32(_mm_srli_epi32(v, 24), zero);
            if (_mm_movemask_epi8(clear))
                _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), _mm_andnot_si128(clear, v));
        }
#endif
        // Takes the last one to three pixels of a row, or the entire row when SSE2 is not
        // available.
        for (; i < n; ++i)
            ClearIfTransparent32(row + i);
        return true;
    });
}

void CImage32::MirrorHorizontal()
{
    // Reversing a run mirrors the picture only when the run is one row. ForRows hands the 32-bit
    // image out row by row; a run of several rows would also come out upside down.
    ForAllRows(*this, [](uint32_t* row, size_t n) {
        std::reverse(row, row + n);
        return true;
    });
}

void CImage32::Unpremultiply()
{
    ForAllRows(*this, [](uint32_t* row, size_t n) {
        for (size_t i = 0; i < n; ++i)
            row[i] = Unpremultiplied32(row[i]);
        return true;
    });
}

// Kinds 0 to 3 work on the whole pixel, alpha included, so inverting an opaque pixel makes it
// transparent. Kinds above 3 treat alpha and colour separately. An unknown kind only reports
// whether the rectangle meets the image.
bool CImage32::BitOpRect(int x, int y, int w, int h, int kind, uint32_t value)
{
    const uint32_t v = value;
    // Kinds 6 and 8 build the alpha from the pixel itself, so the alpha bits of value are masked
    // off to keep them out of the result.
    const uint32_t rgbV = v & 0x00FFFFFFu;
    switch (kind) {
    case 0: return ForRectPixels(*this, x, y, w, h, [v](uint32_t& p) { p &= v; });
    case 1: return ForRectPixels(*this, x, y, w, h, [v](uint32_t& p) { p |= v; });
    case 2: return ForRectPixels(*this, x, y, w, h, [v](uint32_t& p) { p ^= v; });
    case 3: return ForRectPixels(*this, x, y, w, h, [](uint32_t& p) { p = ~p; });
    case 4:
        // Alpha becomes 0 or 255 with the limit at 128, and the colour bits stay even where alpha
        // drops to 0.
        return ForRectPixels(*this, x, y, w, h,
                             [](uint32_t& p) { p = (p & 0x00FFFFFFu) | (Alpha32(p) >= 128 ? 0xFF000000u : 0u); });
    case 5:
        // The usual roles are swapped: value is the ground and the old pixel is blended onto it at
        // full opacity. The blend writes to its first argument, hence the local copy of value for
        // each pixel.
        return ForRectPixels(*this, x, y, w, h, [v](uint32_t& p) {
            uint32_t under = v;
            BlendPixelAlphaLocked32(&under, &p, 255);
            p = under;
        });
    case 6:
        return ForRectPixels(*this, x, y, w, h, [rgbV](uint32_t& p) {
            // Dark pixels become opaque and bright ones transparent, scaled by the alpha already
            // there. Adding 1 to alpha makes 255 a factor of exactly 256 / 256: luma 0 at alpha
            // 255 gives 255 * 256 >> 8 = 255. Luma 155 at alpha 127 gives 100 * 128 >> 8 = 50.
            const uint32_t a = ((255u - GetLuma32(&p)) * (Alpha32(p) + 1u)) >> 8;
            p = rgbV | (a << 24);
        });
    case 7:
        return ForRectPixels(*this, x, y, w, h, [](uint32_t& p) {
            const uint32_t l = GetLuma32(&p);
            p = (p & 0xFF000000u) | (l << 16) | (l << 8) | l;
        });
    case 8:
        return ForRectPixels(*this, x, y, w, h, [rgbV](uint32_t& p) { p = InkFromDarkness32(p, rgbV); });
    default: return ForRectPixels(*this, x, y, w, h, [](uint32_t&) {});
    }
}

void CImage32::BitOpAll(int kind, uint32_t value) { BitOpRect(0, 0, m_width, m_height, kind, value); }

// ---- CImage64 ----

void CImage64::GetPixel(uint64_t* out, int x, int y) const { GetPixelOf(*this, out, x, y); }
void CImage64::SetPixel(int x, int y, uint64_t colour) { SetPixelOf(*this, x, y, colour); }
void CImage64::SetPixelUnchecked(int x, int y, uint64_t colour) { *PixelAddressUnchecked(x, y) = colour; }

void CImage64::GetPixelClearTransparent(uint64_t* out, int x, int y) const
{
    GetPixelOf(*this, out, x, y);
    ClearIfTransparent64(out);
}

void CImage64::BlendPixel(int x, int y, uint64_t colour, uint16_t opacity)
{
    if (uint64_t* p = PixelAddress(x, y))
        BlendPixelOver64(p, &colour, opacity);
}

void CImage64::BlendPixelAlphaLocked(int x, int y, uint64_t colour, uint16_t opacity)
{
    if (uint64_t* p = PixelAddress(x, y))
        BlendPixelAlphaLocked64(p, &colour, opacity);
}

void CImage64::BlendPixelCoverage(int x, int y, uint64_t colour, uint16_t opacity)
{
    if (uint64_t* p = PixelAddress(x, y))
        BlendPixelOverLerpAlpha64(p, &colour, opacity);
}

void CImage64::MaxAlphaBlendPixel(int x, int y, uint64_t colour, uint16_t opacity)
{
    // The top 16 bits of the colour are its alpha. They are scaled by opacity in 64-bit
    // arithmetic, and the kernel receives the scaled alpha beside the unchanged colour.
    if (uint64_t* p = PixelAddress(x, y))
        BlendPixelMaxAlpha64(p, colour, uint16_t(R16((colour >> 48) * opacity)));
}

void CImage64::Average2x2Unchecked(uint64_t* out, int x, int y) const
{
    Average2x2UncheckedOf(*this, out, x, y);
}

bool CImage64::IsUniform(uint64_t* colour) const { return IsUniformOf(*this, colour); }

// Reads each pixel not as a colour but as two signed 32-bit numbers, x in the low half and y in
// the high half, and returns the largest magnitude of each. An image without a first pixel gives 0
// for both.
void CImage64::GetMaxAbsPair(int32_t* maxX, int32_t* maxY) const
{
    const uint64_t* first = PixelAddress(0, 0);
    if (!first) {
        *maxX = *maxY = 0;
        return;
    }
    // The ranges start from a real pixel rather than from 0, so that lo and hi are values that
    // occur in the image. If x runs from -7 to 3, the result is max(3, 7) = 7.
    int32_t loX = int32_t(uint32_t(*first)), hiX = loX;
    int32_t loY = int32_t(uint32_t(*first >> 32)), hiY = loY;
    ForAllRows(*this, [&](const uint64_t* row, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            const int32_t px = int32_t(uint32_t(row[i])), py = int32_t(uint32_t(row[i] >> 32));
            loX = std::min(loX, px);
            hiX = std::max(hiX, px);
            loY = std::min(loY, py);
            hiY = std::max(hiY, py);
        }
        return true;
    });
    // |INT32_MIN| does not fit: it saturates.
    const auto maxAbs = [](int32_t lo, int32_t hi) {
        // The negation is done in 64 bits because -INT32_MIN overflows an int32_t; the 2147483648
        // it gives is then cut to 2147483647.
        const int64_t m = std::max<int64_t>(hi, -int64_t(lo));
        return int32_t(std::min<int64_t>(m, INT32_MAX));
    };
    *maxX = maxAbs(loX, hiX);
    *maxY = maxAbs(loY, hiY);
}

void CImage64::Fill(uint64_t colour) { FillOf(*this, colour); }

void CImage64::ClearTransparent()
{
    ForAllRows(*this, [](uint64_t* row, size_t n) {
        for (size_t i = 0; i < n; ++i)
            ClearIfTransparent64(row + i);
        return true;
    });
}

}  // namespace koru
