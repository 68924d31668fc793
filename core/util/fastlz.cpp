#include "core/util/fastlz.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr int kHashBits = 13;
constexpr uint32_t kHashSize = 1u << kHashBits;
constexpr uint32_t kMaxLiteral = 32;
constexpr uint32_t kL1MaxLong = 264;        // longest level-1 match instruction
constexpr uint32_t kL1Piece = 262;          // piece length when a level-1 match is split
constexpr uint32_t kNearMax = 8191;         // largest distance the compressor writes in 13 bits
constexpr uint32_t kFarBase = 8192;         // level-2 far distances are stored minus this
constexpr uint32_t kFarMax = 73724;         // largest level-2 distance the compressor uses
constexpr uint32_t kMinTail = 5;            // input bytes always left as trailing literals
constexpr uint32_t kLevel2Flag = 1u << 5;
constexpr uint32_t kSkipShift = 6;          // skipping: the step grows by one every 64 misses in a row

inline uint32_t Read3(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
}

inline uint32_t HashOf(uint32_t three) { return (three * 2654435769u) >> (32 - kHashBits); }

inline uint32_t Hash(const uint8_t* p) { return HashOf(Read3(p)); }

// Read3 through one 4-byte load: p + 3 must be readable.
inline uint32_t Load3(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap32(v);
#endif
    return v & 0xFFFFFFu;
}

// Number of equal bytes at a and b, b running up to (not including) bEnd.
inline uint32_t CountEqual(const uint8_t* a, const uint8_t* b, const uint8_t* bEnd)
{
    const uint8_t* start = b;
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    while (bEnd - b >= 8) {
        uint64_t x, y;
        std::memcpy(&x, a, 8);
        std::memcpy(&y, b, 8);
        const uint64_t diff = x ^ y;
        if (diff)
            return uint32_t(b - start) + uint32_t(__builtin_ctzll(diff) >> 3);
        a += 8;
        b += 8;
    }
#endif
    while (b < bEnd && *a == *b) {
        ++a;
        ++b;
    }
    return uint32_t(b - start);
}

// Literal runs of 32 bytes, the shorter remainder last.
inline uint8_t* EmitLiterals(const uint8_t* src, uint32_t count, uint8_t* op)
{
    while (count >= kMaxLiteral) {
        *op++ = uint8_t(kMaxLiteral - 1);
        std::memcpy(op, src, kMaxLiteral);
        op += kMaxLiteral;
        src += kMaxLiteral;
        count -= kMaxLiteral;
    }
    if (count) {
        *op++ = uint8_t(count - 1);
        std::memcpy(op, src, count);
        op += count;
    }
    return op;
}

inline uint8_t* EmitMatch1(uint32_t len, uint32_t distance, uint8_t* op)
{
    const uint32_t code = distance - 1;
    const uint8_t hi = uint8_t(code >> 8), lo = uint8_t(code);
    while (len > kL1MaxLong) {
        *op++ = uint8_t(0xE0 | hi);
        *op++ = uint8_t(kL1Piece - 9);
        *op++ = lo;
        len -= kL1Piece;
    }
    if (len < 9) {
        *op++ = uint8_t(((len - 2) << 5) | hi);
        *op++ = lo;
    } else {
        *op++ = uint8_t(0xE0 | hi);
        *op++ = uint8_t(len - 9);
        *op++ = lo;
    }
    return op;
}

inline uint8_t* EmitMatch2(uint32_t len, uint32_t distance, uint8_t* op)
{
    const bool far = distance > kNearMax;
    const uint32_t code = far ? 0x1FFF : distance - 1;  // 0x1FFF is the far escape
    if (len < 9) {
        *op++ = uint8_t(((len - 2) << 5) | (code >> 8));
    } else {
        *op++ = uint8_t(0xE0 | (code >> 8));
        len -= 9;
        while (len >= 255) {
            *op++ = 255;
            len -= 255;
        }
        *op++ = uint8_t(len);
    }
    *op++ = uint8_t(code);
    if (far) {
        const uint32_t f = distance - kFarBase;
        *op++ = uint8_t(f >> 8);
        *op++ = uint8_t(f);
    }
    return op;
}

// Skip: after 64 positions in a row without a match, positions are tried with a growing step, and a match
// found that way is first extended backwards over the bytes stepped past.
template <int Level, bool Skip>
int Compress(const uint8_t* in, uint32_t n, uint8_t* out)
{
    uint32_t table[kHashSize];
    std::memset(table, 0, sizeof(table));
    constexpr uint32_t maxDistance = Level == 1 ? kNearMax : kFarMax;

    uint8_t* op = out;
    uint32_t anchor = 0;
    if (n >= 17) {
        const uint32_t lastStart = n - 15;                 // last position a match may start at
        const uint8_t* countEnd = in + n - (kMinTail - 1); // bound of the match measurement
        uint32_t p = 2;
        uint32_t misses = 0;
        while (p <= lastStart) {
            // p <= n - 15 and every reference lies before p: both 4-byte loads stay inside the input.
            const uint8_t* ip = in + p;
            const uint32_t three = Load3(ip);
            const uint32_t h = HashOf(three);
            const uint32_t r = table[h];
            table[h] = p;
            const uint32_t distance = p - r;
            const uint8_t* ref = in + r;
            // A far match must cover at least 5 bytes to pay for its 4-byte instruction.
            if (distance > maxDistance || Load3(ref) != three ||
                (Level == 2 && distance >= kNearMax && (ref[3] != ip[3] || ref[4] != ip[4]))) {
                p += Skip ? 1 + (misses++ >> kSkipShift) : 1;
                continue;
            }
            if (Skip && misses > (1u << kSkipShift)) {
                // The step may have passed the true start: the match (same distance) runs back to it.
                uint32_t back = 0;
                while (p - back > anchor && r > back && in[p - back - 1] == in[r - back - 1])
                    ++back;
                p -= back;
                ip -= back;
                ref -= back;
            }
            misses = 0;
            op = EmitLiterals(in + anchor, p - anchor, op);

            const uint32_t k = CountEqual(ref + 3, ip + 3, countEnd);
            // Running into the bound gives up one byte, so the last 5 bytes stay literal.
            const uint32_t len = (ip + 3 + k == countEnd) ? k + 2 : k + 3;
            op = Level == 1 ? EmitMatch1(len, distance, op) : EmitMatch2(len, distance, op);

            const uint32_t e = p + len;
            table[Hash(in + e - 2)] = e - 2;
            table[Hash(in + e - 1)] = e - 1;
            anchor = p = e;
        }
    }
    op = EmitLiterals(in + anchor, n - anchor, op);
    if (Level == 2)
        out[0] = uint8_t(out[0] | kLevel2Flag);
    return int(op - out);
}

// n bytes from src to a dst that does not overlap it, in fixed-size moves the compiler inlines: the
// decoder's runs are mostly a few bytes long, where a call to memcpy costs more than the copy.
inline void CopyBytes(uint8_t* dst, const uint8_t* src, size_t n)
{
    if (n >= 16) {
        uint8_t* const last = dst + n - 16;
        const uint8_t* const lastSrc = src + n - 16;
        while (dst < last) {
            std::memcpy(dst, src, 16);
            dst += 16;
            src += 16;
        }
        std::memcpy(last, lastSrc, 16);
    } else if (n >= 8) {
        std::memcpy(dst, src, 8);
        std::memcpy(dst + n - 8, src + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(dst, src, 4);
        std::memcpy(dst + n - 4, src + n - 4, 4);
    } else {
        for (size_t i = 0; i < n; ++i)
            dst[i] = src[i];
    }
}

}  // namespace

int fastlz_compress_level(int level, const void* input, int length, void* output)
{
    if (!input || !output || length <= 0)
        return 0;
    const uint8_t* in = static_cast<const uint8_t*>(input);
    uint8_t* out = static_cast<uint8_t*>(output);
    if (level == 1)
        return Compress<1, false>(in, uint32_t(length), out);
    if (level == 2)
        return Compress<2, false>(in, uint32_t(length), out);
    return 0;
}

int fastlz_compress(const void* input, int length, void* output)
{
    return fastlz_compress_level(length < 65536 ? 1 : 2, input, length, output);
}

int fastlz_compress_skipping(const void* input, int length, void* output)
{
    if (!input || !output || length <= 0)
        return 0;
    const uint8_t* in = static_cast<const uint8_t*>(input);
    uint8_t* out = static_cast<uint8_t*>(output);
    return length < 65536 ? Compress<1, true>(in, uint32_t(length), out)
                          : Compress<2, true>(in, uint32_t(length), out);
}

int fastlz_decompress(const void* input, int length, void* output, int maxout)
{
    if (!input || !output || length <= 0 || maxout <= 0)
        return 0;
    const uint8_t* ip = static_cast<const uint8_t*>(input);
    const uint8_t* const ipEnd = ip + length;
    uint8_t* const out = static_cast<uint8_t*>(output);
    uint8_t* op = out;
    uint8_t* const opEnd = out + maxout;

    const int level = (ip[0] >> 5) + 1;
    if (level > 2)
        return 0;

    // The first instruction is a literal run whatever the tag bits say.
    uint32_t ctrl = *ip++ & 31u;
    for (;;) {
        if (ctrl < 32) {
            const size_t run = ctrl + 1;
            if (size_t(ipEnd - ip) < run || size_t(opEnd - op) < run)
                return 0;
            CopyBytes(op, ip, run);
            ip += run;
            op += run;
        } else {
            uint64_t len = (ctrl >> 5) + 2;
            const uint32_t hi = ctrl & 31u;
            size_t distance;
            if (level == 1) {
                if (len == 9) {
                    if (ip == ipEnd)
                        return 0;
                    len += *ip++;
                }
                if (ip == ipEnd)
                    return 0;
                distance = (size_t(hi) << 8) + *ip++ + 1;
            } else {
                if (len == 9) {
                    // 255 continues; 64 bits cannot overflow for any int-sized input.
                    uint32_t c;
                    do {
                        if (ip == ipEnd)
                            return 0;
                        c = *ip++;
                        len += c;
                    } while (c == 255);
                }
                if (ip == ipEnd)
                    return 0;
                const uint32_t lo = *ip++;
                if (hi == 31 && lo == 255) {
                    if (ipEnd - ip < 2)
                        return 0;
                    distance = kFarBase + (size_t(ip[0]) << 8) + ip[1];
                    ip += 2;
                } else {
                    distance = (size_t(hi) << 8) + lo + 1;
                }
            }
            if (distance > size_t(op - out) || len > uint64_t(opEnd - op))
                return 0;
            const uint8_t* ref = op - distance;
            const size_t n = size_t(len);
            if (distance >= n) {
                CopyBytes(op, ref, n);
                op += n;
            } else if (distance == 1) {
                std::memset(op, *ref, n);
                op += n;
            } else {
                // Overlapping copy, oldest byte first; 8-byte steps are safe once distance >= 8.
                uint8_t* const end = op + n;
                if (distance >= 8) {
                    while (end - op >= 8) {
                        std::memcpy(op, ref, 8);
                        op += 8;
                        ref += 8;
                    }
                }
                while (op < end)
                    *op++ = *ref++;
            }
        }
        if (ip == ipEnd)
            break;
        ctrl = *ip++;
    }
    return int(op - out);
}
