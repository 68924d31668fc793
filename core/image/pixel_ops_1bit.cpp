// Per-pixel operations and whole-image writes of the 1-bit image. Pixel x of a row is bit (x mod 8) of
// byte x / 8.

#include <cstring>

#include "core/image/bit_runs.h"
#include "core/image/image.h"

namespace koru {
namespace {

// For x = 10 the bit index is 10 & 7 = 2 and the mask 0x04, in byte 10 >> 3 = 1.
inline uint8_t BitOf(int x) { return uint8_t(1u << (x & 7)); }

// v folded into 0..n-1 by the positive remainder.
inline int FoldCoord(int v, int n)
{
    // The remainder in C++ takes the sign of v: -1 % 10 is -1, which the next line turns into 9. n
    // must not be 0.
    const int r = v % n;
    return r < 0 ? r + n : r;
}

// 64 per set bit of the pair at bit b of c and of d; four give 255.
inline uint8_t PairCoverage(uint8_t c, uint8_t d, int b)
{
    if ((c | d) == 0)
        return 0;
    // Two empty or two full bytes settle the answer without the table.
    if ((c & d) == 0xFF)
        return 255;
    const int32_t* count2 = GetBitTable() + kBitTableCount2;
    const int n = count2[(c >> b) & 3] + count2[(d >> b) & 3];
    // Three set bits give 192. Four would give 256, which wraps to 0 in a byte, hence the separate
    // 255.
    return n == 4 ? uint8_t(255) : uint8_t(n * 64);
}

}  // namespace

void CImage1::GetPixel(uint8_t* out, int x, int y) const
{
    const uint8_t* p = ByteAddress(x, y);
    *out = p ? uint8_t((*p >> (x & 7)) & 1) : uint8_t(0);
}

void CImage1::SetPixel(int x, int y, uint8_t bit)
{
    if (ByteAddress(x, y))
        SetPixelUnchecked(x, y, bit);
}

void CImage1::SetPixelUnchecked(int x, int y, uint8_t bit)
{
    // The stride counts bytes per row. The product is formed in ptrdiff_t, so a large image does
    // not overflow an int.
    uint8_t* p = m_pixels + ptrdiff_t(y) * m_stride + (x >> 3);
    *p = (bit & 1) ? uint8_t(*p | BitOf(x)) : uint8_t(*p & ~BitOf(x));
}

void CImage1::GetByte(uint8_t* out, int x, int y) const
{
    const uint8_t* p = ByteAddress(x, y);
    *out = p ? *p : uint8_t(0);
}

void CImage1::SetByte(int x, int y, uint8_t byte)
{
    if (uint8_t* p = ByteAddress(x, y))
        *p = byte;
}

void CImage1::OrPixel(int x, int y, uint8_t bit)
{
    uint8_t* p = ByteAddress(x, y);
    if (p && (bit & 1))
        *p |= BitOf(x);
}

void CImage1::AndPixel(int x, int y, uint8_t bit)
{
    uint8_t* p = ByteAddress(x, y);
    // And with 1 leaves a bit as it is, so only a 0 has to write; OrPixel is the mirror case.
    if (p && !(bit & 1))
        *p &= uint8_t(~BitOf(x));
}

void CImage1::SetPixelIfCovered(int x, int y, uint8_t bit, uint8_t coverage)
{
    // Coverage is not mixed in but decides: 127 leaves the pixel alone, 128 writes the full bit.
    if (coverage >= 128)
        SetPixel(x, y, bit);
}

void CImage1::GetPixelWrap(uint8_t* out, int x, int y) const
{
    // Any coordinate is folded into the image, so no bounds test follows. Width and height must
    // not be 0, since FoldCoord divides by them.
    const int fx = FoldCoord(x, m_width), fy = FoldCoord(y, m_height);
    *out = uint8_t((m_pixels[ptrdiff_t(fy) * m_stride + (fx >> 3)] >> (fx & 7)) & 1);
}

void CImage1::SampleCoverage2x2(uint8_t* out, int x, int y) const
{
    const uint8_t* c = ByteAddress(x, y);
    const uint8_t* d = ByteAddress(x, y + 1);
    *out = PairCoverage(c ? *c : uint8_t(0), d ? *d : uint8_t(0), x & 7);
}

void CImage1::SampleCoverage2x2Unchecked(uint8_t* out, int x, int y) const
{
    // Row y + 1 is read as well, so the caller guarantees that both rows exist.
    const uint8_t* c = m_pixels + ptrdiff_t(y) * m_stride + (x >> 3);
    *out = PairCoverage(c[0], c[m_stride], x & 7);
}

bool CImage1::IsUniform(uint8_t* bit) const
{
    if (m_width == 0 || m_stride == 0) {
        *bit = 0;
        return true;
    }
    *bit = m_pixels[0] & 1;
    // Whole bytes are compared, so the unused bits at the end of a row count too. Fill writes
    // those bits as well, which is why a filled image passes.
    const uint8_t want = *bit ? 0xFF : 0x00;
    const size_t n = size_t(m_stride) * size_t(m_height);
    size_t i = 0;
    // Words of 4 bytes are used only when they cover the data exactly; otherwise every byte is
    // compared singly.
    if (n % 4 == 0) {
        uint32_t want4;
        std::memset(&want4, want, sizeof want4);
        for (; i < n; i += 4) {
            uint32_t q;
            std::memcpy(&q, m_pixels + i, sizeof q);
            if (q != want4)
                return false;
        }
        return true;
    }
    for (; i < n; ++i)
        if (m_pixels[i] != want)
            return false;
    return true;
}

void CImage1::Fill(uint8_t bit)
{
    std::memset(m_pixels, (bit & 1) ? 0xFF : 0x00, size_t(m_stride) * size_t(m_height));
}

}  // namespace koru
