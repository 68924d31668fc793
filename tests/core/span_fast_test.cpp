// The vector forms of the hot spans against their scalar spans, on every path this CPU runs: every
// (source alpha, source channel, destination channel) at a set of opacities, millions of random pixels
// of mixed alpha classes at every opacity, and the coverage dab over every coverage and channel value.
// Under AddressSanitizer the exhaustive loops take every seventh value (and the extremes) to stay quick.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/blend/blend_mode.h"
#include "core/span/fill_span32.h"
#include "core/span/span16.h"
#include "core/span/span32.h"
#include "core/span/span64.h"
#include "core/span/span8.h"
#include "core/span/span8_dab.h"
#include "core/span/span_fast.h"
#include "core/span/span_path.h"
#include "core/util/sanitizers.h"

namespace {

// The low 48 bits of a 64-bit pixel, its three 16-bit colour channels. Mixed64For32 keeps these
// and puts a new alpha into bits 48 to 63.
constexpr uint64_t kRgb64Mask = 0x0000ffffffffffffull;

#if INKTHISTLE_UNDER_ASAN
// With a step of 7, Values() gives 0, 7 .. 252 and 255, 38 values instead of 256, so a full pair
// grid shrinks from 65536 entries to 1444. The random tests also read this constant to pick
// shorter rows.
constexpr int kStride = 7;
#else
constexpr int kStride = 1;
#endif

// 0, 255 and every kStride-th value between.
std::vector<uint32_t> Values()
{
    std::vector<uint32_t> v;
    // The loop stops short of 255 and the line after it adds 255, so the top value is there
    // exactly once whatever the step: at 7 the loop ends on 252.
    for (uint32_t x = 0; x < 255; x += kStride)
        v.push_back(x);
    v.push_back(255);
    return v;
}

std::vector<ESpanPath> Paths()
{
    // The baseline is compared on every machine. The AVX2 forms join only when the CPU reports the
    // feature, since running them elsewhere would raise an illegal instruction.
    std::vector<ESpanPath> paths = {ESpanPath::kBaseline};
    if (CpuHasAvx2())
        paths.push_back(ESpanPath::kAvx2);
    return paths;
}

const char* Name(ESpanPath p) { return p == ESpanPath::kAvx2 ? "AVX2" : "baseline"; }

template <class T>
std::string Hex(T v)
{
    char buf[32];
    // The cast makes the argument match %llx for each pixel width and prints an 8-bit coverage as
    // a number, not a character. Sixteen digits and the terminator fit the buffer easily.
    std::snprintf(buf, sizeof buf, "%llx", static_cast<unsigned long long>(v));
    return buf;
}

// Runs the scalar span once and the fast form of every path (pick(forms) names it) over copies of dst,
// the whole run in one call, and reports the first pixel that differs.
template <class D, class S, class Span, class Pick>
bool SameAsScalar(const TBlendContext<D>& ctx, Pick pick, Span scalar, const std::vector<D>& dst,
                  const std::vector<S>& src, const std::string& what)
{
    // Spans write in place, so the scalar run and each path get their own copy of dst; a shared
    // buffer would feed one result into the next. The count comes from dst, so src must hold at
    // least as many elements.
    std::vector<D> want(dst);
    scalar(&ctx, want.data(), src.data(), int(dst.size()));
    for (ESpanPath path : Paths()) {
        std::vector<D> got(dst);
        const Span fast = pick(GetFastSpans(path));
        fast(&ctx, got.data(), src.data(), int(dst.size()));
        for (size_t i = 0; i < dst.size(); ++i) {
            if (got[i] != want[i]) {
                // ADD_FAILURE records the mismatch but does not leave the function, so false goes
                // back to the caller's ASSERT_TRUE, which ends the test. One broken form thus
                // gives one detailed report, not one for each pixel.
                ADD_FAILURE() << Name(path) << " " << what << " pixel " << i << ": dst " << Hex(dst[i]) << " src "
                              << Hex(src[i]) << " want " << Hex(want[i]) << " got " << Hex(got[i]);
                return false;
            }
        }
    }
    return true;
}

template <class D, class Pick>
bool SameFill(const TBlendContext<D>& ctx, Pick pick, TFillSpanFunc<D> scalar, const std::vector<D>& row, int x,
              const std::string& what)
{
    std::vector<D> want(row);
    // The fill runs from x to the end of the row, so x must not exceed the row's length.
    const int count = int(row.size()) - x;
    scalar(&ctx, want.data(), x, count);
    for (ESpanPath path : Paths()) {
        std::vector<D> got(row);
        pick(GetFastSpans(path))(&ctx, got.data(), x, count);
        // The comparison starts at pixel 0, not at x, so a fast fill that writes in front of its
        // start is caught as well.
        for (size_t i = 0; i < row.size(); ++i) {
            if (got[i] != want[i]) {
                ADD_FAILURE() << Name(path) << " " << what << " pixel " << i << ": dst " << Hex(row[i]) << " want "
                              << Hex(want[i]) << " got " << Hex(got[i]);
                return false;
            }
        }
    }
    return true;
}

// Makes a captureless lambda that reads one member from a form table. The helpers call it once for
// each path, so a test names a form once and gets that path's version each time.
#define FORM(member) [](const TFastSpans& f) { return f.member; }

// Colour channels v, v + 86 and v + 172 (at most 255): v in 0 .. 85 gives every channel value.
std::vector<uint32_t> ChannelSpreads()
{
    std::vector<uint32_t> v;
    // The low channel covers 0 .. 85, the middle one 86 .. 171 and the high one 172 .. 255. At a
    // step of 7 the loop ends on 84, so 85 is added to reach the ends of the lower two ranges.
    for (uint32_t x = 0; x < 86; x += kStride)
        v.push_back(x);
    v.push_back(85);
    return v;
}

// For v = 85 the channels are 255, 171 and 85. Without the clamp, 84 + 172 = 256 would carry into
// bit 24 and change the alpha that callers OR in.
uint32_t Spread(uint32_t v) { return std::min(v + 172, 255u) << 16 | (v + 86) << 8 | v; }

// Pixels whose three colour channels carry every (source channel, destination channel) pair, three pairs a
// pixel, with the given alphas; destination alpha per pixel from da(i).
template <class DaFn>
void ChannelPairs(uint32_t sa, DaFn da, std::vector<uint32_t>* src, std::vector<uint32_t>* dst)
{
    const std::vector<uint32_t> v = Values();
    std::vector<uint32_t> pairs;
    for (uint32_t s : v)
        for (uint32_t d : v)
            pairs.push_back(s << 8 | d);
    // Rounds up so that no pair is lost: 65536 pairs need 21846 pixels, which have room for 65538.
    // The modulo below fills the two spare channels with the first pairs again.
    const size_t n = (pairs.size() + 2) / 3;
    src->assign(n, 0);
    dst->assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
        // da is called once for each pixel, in order, so a callback that draws from a seeded
        // generator gives the same row on every run.
        uint32_t sp = sa << 24, dp = da(i) << 24;
        for (int k = 0; k < 3; ++k) {
            const uint32_t p = pairs[(3 * i + size_t(k)) % pairs.size()];
            // The source value sits in the high byte of the pair and the destination value in the
            // low byte. Both move to the same channel k, since only values in the same channel of
            // both pixels form a tested pair.
            sp |= (p >> 8) << (8 * k);
            dp |= (p & 0xff) << (8 * k);
        }
        (*src)[i] = sp;
        (*dst)[i] = dp;
    }
}

// Both ends of the range, their neighbours and the middle; Normal32RandomPixelsAtEveryOpacity
// takes the opacities between.
constexpr uint8_t kOpacities[] = {0, 1, 128, 254, 255};

TEST(SpanFastExact, Normal32EveryAlphaAndChannelPair)
{
    // The fixed seed, different in each test, makes a failing pixel reproducible.
    std::mt19937 rng(1);
    for (uint32_t sa : Values()) {
        std::vector<uint32_t> src, opaque, translucent;
        ChannelPairs(sa, [](size_t) { return 255u; }, &src, &opaque);
        // Gives alphas 1 .. 254, so no pixel here is empty or opaque; empty destinations come from
        // MixedPixels in the random test. The source depends only on sa, so this second call
        // rebuilds the same src and both destinations can share it.
        ChannelPairs(sa, [&](size_t) { return 1 + rng() % 254; }, &src, &translucent);
        for (uint8_t o : kOpacities) {
            TBlendContext32 ctx = InitBlendParams32(kOpNormal);
            ctx.opacity = o;
            const std::string what = "sa " + std::to_string(sa) + " o " + std::to_string(o);
            ASSERT_TRUE(SameAsScalar(ctx, FORM(normal32), Span32To32Normal, opaque, src, "normal opaque " + what));
            ASSERT_TRUE(
                SameAsScalar(ctx, FORM(normal32), Span32To32Normal, translucent, src, "normal translucent " + what));
            // The op changes together with the form, so the context agrees with the span that is
            // called.
            ctx.op = kOpNormalLocked;
            ASSERT_TRUE(
                SameAsScalar(ctx, FORM(normalLocked32), Span32To32NormalLocked, translucent, src, "locked " + what));
        }
    }
}

// The constant colour plays the source: every colour alpha and channel against every destination channel.
TEST(SpanFastExact, Fill32EveryAlphaAndChannelPair)
{
    std::mt19937 rng(2);
    for (uint32_t ca : Values()) {
        for (uint32_t v : ChannelSpreads()) {
            std::vector<uint32_t> row;
            // Three pixels for each channel value, one empty, one opaque and one translucent, so
            // neighbours differ in class and a vector of four or more pixels is always mixed. At
            // full stride the row has 768 pixels.
            for (uint32_t d : Values())
                for (uint32_t da : {0u, 255u, uint32_t(1 + rng() % 254)})
                    row.push_back(da << 24 | d << 16 | d << 8 | d);
            for (uint8_t o : {uint8_t(1), uint8_t(128), uint8_t(255)}) {
                TBlendContext32 ctx = InitBlendParams32(kOpNormal);
                ctx.opacity = o;
                ctx.colour = ca << 24 | Spread(v);
                const std::string what = "colour " + Hex(ctx.colour) + " o " + std::to_string(o);
                // Starting at pixel 1 moves the fill off the start of the row, so its loads and
                // stores do not begin where the buffer does.
                ASSERT_TRUE(SameFill<uint32_t>(ctx, FORM(fillNormal32), FillSpan32Normal, row, 1, "fill " + what));
                ASSERT_TRUE(
                    SameFill<uint32_t>(ctx, FORM(fillLocked32), FillSpan32NormalLocked, row, 0, "locked fill " + what));
            }
        }
    }
}

// Alpha classes in runs of 1 to 24 pixels, so that whole vectors of one class occur as well as mixed ones.
template <class P>
std::vector<P> MixedPixels(std::mt19937_64& rng, size_t n, P alphaMax, int shift)
{
    std::vector<P> p(n);
    size_t i = 0;
    while (i < n) {
        // One draw sets both the class, from its low two bits, and the run length of 1 to 24, from
        // bit 8 up. Each pixel then makes its own draw for colour and alpha.
        const uint64_t r = rng();
        const int cls = int(r % 4);  // empty, translucent, opaque, one of each in turn
        const size_t run = 1 + (r >> 8) % 24;
        for (size_t k = 0; k < run && i < n; ++k, ++i) {
            const uint64_t bits = rng();
            // In the mixed class the top two bits choose for each pixel: 0 and 3 give empty, 1
            // translucent, 2 opaque. Empty therefore comes up about twice as often there.
            const int c = cls == 3 ? int(bits >> 62) % 3 : cls;
            // For alphaMax 255 the remainder is 0 .. 253, so the translucent alpha is 1 .. 254 and
            // never meets either end.
            const P a = c == 0 ? 0 : c == 2 ? alphaMax : P(1 + bits % (uint64_t(alphaMax) - 1));
            // Only the alpha field is replaced. An empty pixel keeps random colour bits, so a form
            // that treats alpha 0 as an all-zero pixel can be told from the scalar span.
            p[i] = (P(bits) & ~(alphaMax << shift)) | P(a << shift);
        }
    }
    return p;
}

TEST(SpanFastExact, Normal32RandomPixelsAtEveryOpacity)
{
    std::mt19937_64 rng(3);
    // Both counts are odd, so vectors of 2, 4 or 8 pixels leave a tail. With 16411 pixels at 256
    // opacities, each form sees about 4.2 million pixels.
    const size_t n = kStride == 1 ? 16411 : 2003;
    for (int o = 0; o < 256; ++o) {
        const std::vector<uint32_t> src = MixedPixels<uint32_t>(rng, n, 255, 24);
        const std::vector<uint32_t> dst = MixedPixels<uint32_t>(rng, n, 255, 24);
        TBlendContext32 ctx = InitBlendParams32(kOpNormal);
        ctx.opacity = uint8_t(o);
        const std::string what = "o " + std::to_string(o);
        ASSERT_TRUE(SameAsScalar(ctx, FORM(normal32), Span32To32Normal, dst, src, "normal " + what));
        ctx.op = kOpNormalLocked;
        ASSERT_TRUE(SameAsScalar(ctx, FORM(normalLocked32), Span32To32NormalLocked, dst, src, "locked " + what));
        // Taking the colour from the source row changes its alpha class from one opacity to the
        // next, so the fills meet empty, translucent and opaque colours.
        ctx.colour = src[size_t(o) % n];
        ASSERT_TRUE(SameFill<uint32_t>(ctx, FORM(fillLocked32), FillSpan32NormalLocked, dst, 0, "locked fill " + what));
        ctx.op = kOpNormal;
        ASSERT_TRUE(SameFill<uint32_t>(ctx, FORM(fillNormal32), FillSpan32Normal, dst, 0, "fill " + what));
    }
}

TEST(SpanFastExact, Span64RandomPixels)
{
    std::mt19937_64 rng(4);
    const size_t n = kStride == 1 ? 4099 : 515;
    // The ends, the values around the byte boundary at 255 and 256, the middle, and 65279 =
    // 0xfeff, the last value whose high byte is below 255. Random opacities are added after them.
    std::vector<uint16_t> opacities = {0, 1, 2, 255, 256, 32767, 32768, 65279, 65534, 65535};
    for (int k = 0; k < (kStride == 1 ? 200 : 20); ++k)
        opacities.push_back(uint16_t(rng()));
    for (uint16_t o : opacities) {
        const std::string what = "o " + std::to_string(o);
        const std::vector<uint64_t> src = MixedPixels<uint64_t>(rng, n, 0xffff, 48);
        const std::vector<uint64_t> dst = MixedPixels<uint64_t>(rng, n, 0xffff, 48);
        TBlendContext64 ctx;
        ctx.op = kOpNormal;
        ctx.opacity = o;
        ASSERT_TRUE(SameAsScalar(ctx, FORM(normal64), Span64To64Normal, dst, src, "normal " + what));
        // The fills, with the colour from one of the sources.
        ctx.colour = src[o % n];
        // The start at pixel 3 shifts this fill against the row, while the locked fill below
        // covers the row from 0.
        ASSERT_TRUE(SameFill<uint64_t>(ctx, FORM(fillNormal64), FillSpan64Normal, dst, 3, "fill " + what));
        ASSERT_TRUE(SameFill<uint64_t>(ctx, FORM(fillLocked64), FillSpan64NormalLocked, dst, 0, "locked fill " + what));
        // Op 56 from random coverage, zero and full in runs.
        std::vector<uint8_t> cov(n);
        // Nine pixels of each kind in turn: 0 to 8 have coverage 0, 9 to 17 have 255, 18 to 26 are
        // random. The period of 27 is odd, so the runs fall at different positions within a
        // vector.
        for (size_t i = 0; i < n; ++i)
            cov[i] = (i / 9) % 3 == 0 ? 0 : (i / 9) % 3 == 1 ? 255 : uint8_t(rng());
        ctx.op = kOpMax;
        ASSERT_TRUE(SameAsScalar(ctx, FORM(alphaMax64), Span8To64AlphaMax, dst, cov, "alpha max " + what));
    }
}

// Every coverage against every destination channel value, for colours spread over the channel range.
TEST(SpanFastExact, CoverageDabEveryCoverageAndChannel)
{
    std::mt19937 rng(5);
    for (uint32_t v : ChannelSpreads()) {
        // Each spread runs the whole coverage and channel grid several times, so only multiples of
        // 4 and the last spread are kept. At a step of 7 that leaves 0, 28, 56, 84 and 85.
        if (v % 4 != 0 && v != 85)
            continue;
        std::vector<uint8_t> cov;
        std::vector<uint32_t> opaque, mixed;
        for (uint32_t c : Values())
            for (uint32_t d : Values()) {
                cov.push_back(uint8_t(c));
                const uint32_t rgb = d << 16 | d << 8 | d;
                opaque.push_back(0xff000000u | rgb);
                const uint32_t r = rng() % 3;
                // Picks empty, opaque or 1 .. 254 at random for each pixel, so the mixed row
                // changes class at irregular places.
                mixed.push_back((r == 0 ? 0 : r == 1 ? 255 : 1 + rng() % 254) << 24 | rgb);
            }
        for (uint32_t ca : {255u, 128u}) {
            for (uint8_t o : {uint8_t(255), uint8_t(77)}) {
                TBlendContext32 ctx = InitBlendParams32(kOpNormal);
                ctx.colour = ca << 24 | Spread(v);
                ctx.opacity = o;
                const std::string what = "colour " + Hex(ctx.colour) + " o " + std::to_string(o);
                ASSERT_TRUE(SameAsScalar(ctx, FORM(coverage32), Span8To32Normal, opaque, cov, "opaque " + what));
                ASSERT_TRUE(SameAsScalar(ctx, FORM(coverage32), Span8To32Normal, mixed, cov, "mixed " + what));
                ctx.op = kOpNormalLocked;
                ASSERT_TRUE(
                    SameAsScalar(ctx, FORM(coverageLocked32), Span8To32NormalLocked, mixed, cov, "locked " + what));
            }
        }
        // Op 56 onto 64-bit rows: the same coverages onto widened pixels.
        std::vector<uint64_t> wide(mixed.size());
        for (size_t i = 0; i < mixed.size(); ++i) {
            const uint64_t p = mixed[i];
            // Multiplying by 257 repeats the byte, so 0x80 becomes 0x8080 and 0xff becomes 0xffff.
            // Taking 0 or 1 off the alpha turns an opaque pixel into either 65535 or 65534, so
            // fully opaque stands beside just short of it.
            wide[i] = (p & 0xff) * 257 | ((p >> 8) & 0xff) * 257 << 16 | ((p >> 16) & 0xff) * 257 << 32 |
                      (((p >> 24) & 0xff) * 257 - (rng() % 2)) << 48;
        }
        for (uint64_t ca : {uint64_t(0xffff), uint64_t(0x8123)}) {
            TBlendContext64 ctx;
            ctx.op = kOpMax;
            const uint64_t rgb = Spread(v);
            // The factors 250 and 256 keep two channels from being plain repeated bytes, so the
            // 16-bit arithmetic sees other low bytes. The largest product, 255 x 257 = 65535,
            // still fits its field.
            ctx.colour = ca << 48 | (rgb >> 16) * 257 << 32 | ((rgb >> 8) & 0xff) * 250 << 16 | (rgb & 0xff) * 256;
            // The full colour alpha is paired with full opacity and the partial one with partial
            // opacity, which also moves with v.
            ctx.opacity = uint16_t(ca == 0xffff ? 0xffff : 0x9000 + v);
            ASSERT_TRUE(
                SameAsScalar(ctx, FORM(alphaMax64), Span8To64AlphaMax, wide, cov, "alpha max " + Hex(ctx.colour)));
        }
    }
}

// 16-bit coverage in runs of one class (0, below 256, full, 0xff00 and up, edge values, any), so that whole
// vectors of zero and full coverage occur as well as mixed ones.
std::vector<uint16_t> MixedCoverage16(std::mt19937_64& rng, size_t n)
{
    // Values on both sides of the points where the high byte changes or the range halves: 255 and
    // 256, 0x7fff and 0x8000, 0xfeff and 0xff00.
    static const uint16_t kEdges[] = {0, 1, 255, 256, 257, 0x7fff, 0x8000, 0xfeff, 0xff00, 0xfffe, 0xffff};
    std::vector<uint16_t> v(n);
    size_t i = 0;
    while (i < n) {
        const uint64_t r = rng();
        const int cls = int(r % 6);
        const size_t run = 1 + (r >> 8) % 24;
        // The class holds for the whole run while the value is drawn again for each pixel, so a
        // run of class 1 varies within 0 .. 255.
        for (size_t k = 0; k < run && i < n; ++k, ++i) {
            const uint64_t bits = rng();
            switch (cls) {
            case 0: v[i] = 0; break;
            case 1: v[i] = uint16_t(bits % 256); break;
            case 2: v[i] = 0xffff; break;
            // The sum ends at 0xffff and cannot overflow. Apart from that one value, these
            // coverages have a full high byte without being full.
            case 3: v[i] = uint16_t(0xff00 + bits % 256); break;
            case 4: v[i] = kEdges[bits % (sizeof kEdges / sizeof kEdges[0])]; break;
            default: v[i] = uint16_t(bits); break;
            }
        }
    }
    return v;
}

// 64-bit sources of mixed alpha classes, some with alphas whose high byte is 0 or 255 but not the 16 bits.
std::vector<uint64_t> Mixed64For32(std::mt19937_64& rng, size_t n)
{
    std::vector<uint64_t> p = MixedPixels<uint64_t>(rng, n, 0xffff, 48);
    // The step of 1 to 5 is drawn again each time, so about a third of the pixels get a new alpha
    // and the rest keep their class from MixedPixels.
    for (size_t i = 0; i < n; i += 1 + rng() % 5) {
        const uint64_t r = rng();
        // Gives 1 .. 255, 0xff00 .. 0xfffe or 0xffff. A form that looked only at the high byte
        // would take 0x0080 for empty and 0xff20 for opaque; the comparison with the scalar span
        // exposes that.
        const uint64_t a = r % 3 == 0 ? 1 + (r >> 8) % 255 : r % 3 == 1 ? 0xff00 + (r >> 8) % 255 : 0xffff;
        p[i] = (p[i] & kRgb64Mask) | a << 48;
    }
    return p;
}

TEST(SpanFastExact, Coverage16AndNarrowTo32RandomPixels)
{
    std::mt19937_64 rng(7);
    const size_t n = kStride == 1 ? 4099 : 515;
    for (int o = 0; o < 256; o += (o < 4 || o > 251 || o == 128) ? 1 : 7) {
        const std::string what = "o " + std::to_string(o);
        const std::vector<uint32_t> dst = MixedPixels<uint32_t>(rng, n, 255, 24);
        const std::vector<uint16_t> cov = MixedCoverage16(rng, n);
        const std::vector<uint64_t> src = Mixed64For32(rng, n);
        // All zero, all ones, colour under zero alpha, distinct channels under full alpha, and a
        // random colour drawn again for each opacity.
        for (uint32_t colour : {0x00000000u, 0xffffffffu, 0x00c08040u, 0xff10e080u, uint32_t(rng())}) {
            TBlendContext32 ctx = InitBlendParams32(kOpNormal);
            ctx.opacity = uint8_t(o);
            ctx.colour = colour;
            const std::string c = what + " colour " + Hex(colour);
            ASSERT_TRUE(SameAsScalar(ctx, FORM(coverage16To32), Span16To32Normal, dst, cov, "16 normal " + c));
            ctx.op = kOpNormalLocked;
            ASSERT_TRUE(SameAsScalar(ctx, FORM(coverage16Locked32), Span16To32NormalLocked, dst, cov, "16 locked " + c));
            ctx.op = kOpEraseProportional;
            ASSERT_TRUE(SameAsScalar(ctx, FORM(coverage16EraseProp32), Span16To32EraseProportional, dst, cov,
                                     "16 erase " + c));
        }
        // The 64-bit sources bring their own colour, so these forms run once for each opacity,
        // outside the colour loop.
        TBlendContext32 ctx = InitBlendParams32(kOpNormal);
        ctx.opacity = uint8_t(o);
        ASSERT_TRUE(SameAsScalar(ctx, FORM(narrowNormal32), Span64To32Normal, dst, src, "64 normal " + what));
        ctx.op = kOpNormalLocked;
        ASSERT_TRUE(SameAsScalar(ctx, FORM(narrowLocked32), Span64To32NormalLocked, dst, src, "64 locked " + what));
        ctx.op = kOpEraseProportional;
        ASSERT_TRUE(SameAsScalar(ctx, FORM(narrowEraseProp32), Span64To32EraseProportional, dst, src, "64 erase " + what));
        ctx.op = kOpCopy;
        ASSERT_TRUE(SameAsScalar(ctx, FORM(narrow32), Span64To32Narrow, dst, src, "64 copy " + what));
    }
}

TEST(SpanFastExact, Coverage16To64RandomPixels)
{
    std::mt19937_64 rng(8);
    const size_t n = kStride == 1 ? 4099 : 515;
    std::vector<uint16_t> opacities = {0, 1, 2, 255, 256, 32767, 32768, 65279, 65534, 65535};
    for (int k = 0; k < (kStride == 1 ? 40 : 5); ++k)
        opacities.push_back(uint16_t(rng()));
    for (uint16_t o : opacities) {
        std::vector<uint64_t> dst = MixedPixels<uint64_t>(rng, n, 0xffff, 48);
        // Both loops advance the same i: the inner one clears 0 to 4 pixels, then the outer one
        // skips 1 to 7. Unlike the empty class of MixedPixels, these pixels lose their colour bits
        // too. The inner test on n stops a run at the end of the row.
        for (size_t i = 0; i < n; i += 1 + rng() % 7)  // empty pixels, also in runs
            for (size_t k = rng() % 5; k > 0 && i < n; --k, ++i)
                dst[i] = 0;
        const std::vector<uint16_t> cov = MixedCoverage16(rng, n);
        // The alphas are 0, full and 0x8000, with channels at 0, 1, 0x7fff and 0xffff among them,
        // and a random colour comes last.
        for (uint64_t colour : {uint64_t(0), ~uint64_t(0), uint64_t(0x0000c000800040ffull), uint64_t(0xffff1234fedc0001ull),
                                uint64_t(0x8000ffff00007fffull),
                                uint64_t(rng())}) {
            TBlendContext64 ctx;
            ctx.op = kOpNormal;
            ctx.opacity = o;
            ctx.colour = colour;
            const std::string what = "o " + std::to_string(o) + " colour " + Hex(colour);
            ASSERT_TRUE(SameAsScalar(ctx, FORM(coverage16To64), Span16To64Normal, dst, cov, "normal " + what));
            ctx.op = kOpNormalLocked;
            ASSERT_TRUE(SameAsScalar(ctx, FORM(coverage16Locked64), Span16To64NormalLocked, dst, cov, "locked " + what));
            ctx.op = kOpEraseProportional;
            ASSERT_TRUE(
                SameAsScalar(ctx, FORM(coverage16EraseProp64), Span16To64EraseProportional, dst, cov, "erase " + what));
        }
    }
}

// Gamma, texture and short or odd runs go to the scalar span (in whole or for the tail).
TEST(SpanFastExact, FallbacksAndRunLengths)
{
    std::mt19937_64 rng(6);
    // Seven columns are fewer than the longest run of 19 pixels, so the textured runs below have
    // to wrap across the width.
    koru::CImage8 texture(7, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            texture.SetPixel(x, y, uint8_t(rng()));
    // Covers the empty run, where a vector's data pointer may be null and nothing may be touched,
    // and every tail length of an 8-pixel vector after zero and after one whole vector.
    for (int n = 0; n <= 19; ++n) {
        const std::string what = "n " + std::to_string(n);
        const std::vector<uint32_t> src = MixedPixels<uint32_t>(rng, size_t(n), 255, 24);
        const std::vector<uint32_t> dst = MixedPixels<uint32_t>(rng, size_t(n), 255, 24);
        // The inner temporary is needed: cov(size_t(n)) would declare a function with a parameter
        // n, and cov{size_t(n)} would make a list of one element.
        std::vector<uint8_t> cov{std::vector<uint8_t>(size_t(n))};
        for (uint8_t& c : cov)
            c = uint8_t(rng());
        const std::vector<uint16_t> cov16 = MixedCoverage16(rng, size_t(n));
        const std::vector<uint64_t> src64 = Mixed64For32(rng, size_t(n));
        for (uint8_t gamma : {uint8_t(0), uint8_t(1)}) {
            TBlendContext32 ctx = InitBlendParams32(kOpNormal);
            ctx.opacity = 190;
            ctx.gamma = gamma;
            ctx.colour = 0xc0804020u;
            ASSERT_TRUE(SameAsScalar(ctx, FORM(normal32), Span32To32Normal, dst, src, "normal " + what));
            ASSERT_TRUE(SameAsScalar(ctx, FORM(coverage32), Span8To32Normal, dst, cov, "coverage " + what));
            ASSERT_TRUE(SameAsScalar(ctx, FORM(coverageLocked32), Span8To32NormalLocked, dst, cov, "locked " + what));
            ASSERT_TRUE(SameAsScalar(ctx, FORM(coverage16To32), Span16To32Normal, dst, cov16, "16 " + what));
            ASSERT_TRUE(SameAsScalar(ctx, FORM(narrowNormal32), Span64To32Normal, dst, src64, "64 " + what));
            ctx.op = kOpNormalLocked;
            ASSERT_TRUE(
                SameAsScalar(ctx, FORM(coverage16Locked32), Span16To32NormalLocked, dst, cov16, "16 locked " + what));
            ASSERT_TRUE(
                SameAsScalar(ctx, FORM(narrowLocked32), Span64To32NormalLocked, dst, src64, "64 locked " + what));
            ctx.op = kOpEraseProportional;
            ASSERT_TRUE(
                SameAsScalar(ctx, FORM(narrowEraseProp32), Span64To32EraseProportional, dst, src64, "64 erase " + what));
            ASSERT_TRUE(SameAsScalar(ctx, FORM(narrow32), Span64To32Narrow, dst, src64, "64 copy " + what));
            ctx.op = kOpNormal;
            // This context takes no gamma, so the 64-bit forms run in both rounds with the same
            // settings but fresh destinations.
            TBlendContext64 ctx64;
            ctx64.op = kOpNormal;
            ctx64.opacity = 50000;
            ctx64.colour = 0xc000804020001000ull;
            const std::vector<uint64_t> dst64 = MixedPixels<uint64_t>(rng, size_t(n), 0xffff, 48);
            ASSERT_TRUE(SameAsScalar(ctx64, FORM(coverage16To64), Span16To64Normal, dst64, cov16, "16 to 64 " + what));
            ctx64.op = kOpNormalLocked;
            ASSERT_TRUE(SameAsScalar(ctx64, FORM(coverage16Locked64), Span16To64NormalLocked, dst64, cov16,
                                     "16 to 64 locked " + what));
            ctx64.op = kOpEraseProportional;
            ASSERT_TRUE(SameAsScalar(ctx64, FORM(coverage16EraseProp64), Span16To64EraseProportional, dst64, cov16,
                                     "16 to 64 erase " + what));
            ctx.op = kOpEraseProportional;
            ASSERT_TRUE(SameAsScalar(ctx, FORM(coverage16EraseProp32), Span16To32EraseProportional, dst, cov16,
                                     "16 erase " + what));
            ctx.op = kOpNormal;
            // Set last, because every later call with this context would be textured. The context
            // is built anew in each gamma round, so the next one starts without a texture.
            ctx.texture = &texture;
            ASSERT_TRUE(SameAsScalar(ctx, FORM(coverage32), Span8To32Normal, dst, cov, "textured " + what));
            ASSERT_TRUE(
                SameAsScalar(ctx, FORM(coverageLocked32), Span8To32NormalLocked, dst, cov, "textured locked " + what));
        }
    }
}

TEST(SpanPath, FollowsTheCpuAndTheSwitch)
{
    const char* forced = std::getenv("INKTHISTLE_SIMD");
    // Only the exact word turns the vector path off; unset or with another value, the CPU decides.
    // The null test comes first because strcmp may not be given null.
    const bool baseline = forced && std::strcmp(forced, "baseline") == 0;
    EXPECT_EQ(GetSpanPath(), !baseline && CpuHasAvx2() ? ESpanPath::kAvx2 : ESpanPath::kBaseline);
    EXPECT_STREQ(SpanPathName(), GetSpanPath() == ESpanPath::kAvx2 ? "AVX2" : "baseline");
    // The getters hand out the forms of the chosen path.
    const TBlendContext32 ctx = InitBlendParams32(kOpNormal);
    // Compares function pointers: a normal context without gamma or texture must get the very form
    // that the table of the chosen path holds.
    EXPECT_EQ(GetSpanFunc32To32(&ctx), GetFastSpans(GetSpanPath()).normal32);
}

}  // namespace
