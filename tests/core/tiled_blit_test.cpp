/*
 * Compares blits between tiled and plain images of 1 to 64 bits per pixel with the same result
 * worked out a second way. Typed suites run one body over pair structs that bind a blit to its
 * images, context, span getter and mask effect; expected pixels come from running that span over
 * row vectors read out with GetPixel. Fixtures follow from a seed, so tile states and pixels
 * repeat between runs. One suite also compares the row-buffer path with the path on the tiles.
 * Later tests trace fixed numbers through masks, slots, dirty rectangles, copies and conversions.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "core/blend/blend_mode.h"
#include "core/image/rect_ops.h"
#include "core/span/span16.h"
#include "core/span/span32.h"
#include "core/span/span64.h"
#include "core/span/span8.h"
#include "core/span/span_bits.h"
#include "core/tile/tiled_blit.h"
#include "core/util/parallel_for.h"

using namespace koru;

namespace {

// ---- Images of every kind through one set of helpers ----

template <class I>
struct TKind;
// Matches tiled images with a tile edge of 128, the edge MakeFixture also writes out as a number.
// The primary template is only declared, so an image type without a specialisation fails to
// compile instead of picking up wrong traits.
template <class TI>
struct TKind<CImageTile<TI, 128>> {
    using Elem = typename CImageTile<TI, 128>::Value;
    static constexpr bool kBits = std::is_same_v<TI, CImage1>;
    static constexpr bool kTiled = true;
};
// A pixel here is a single bit, but it is read and written through a byte holding 0 or 1, so the
// element type is given by hand rather than taken from the image as in TPlainKind.
template <>
struct TKind<CImage1> {
    using Elem = uint8_t;
    static constexpr bool kBits = true;
    static constexpr bool kTiled = false;
};
// Shared traits of the plain formats that keep one element per pixel; the specialisations below
// inherit them unchanged.
template <class I>
struct TPlainKind {
    using Elem = typename I::Pixel;
    static constexpr bool kBits = false;
    static constexpr bool kTiled = false;
};
template <>
struct TKind<CImage8> : TPlainKind<CImage8> {};
template <>
struct TKind<CImage16> : TPlainKind<CImage16> {};
template <>
struct TKind<CImage32> : TPlainKind<CImage32> {};
template <>
struct TKind<CImage64> : TPlainKind<CImage64> {};

template <class I>
using E = typename TKind<I>::Elem;

// The local has no value until GetPixel writes it, so callers pass positions inside the image.
// MaskValue, whose positions can fall outside, starts from 0 instead.
template <class I>
E<I> Get(const I& img, int x, int y)
{
    E<I> v;
    img.GetPixel(&v, x, y);
    return v;
}

// A failed ASSERT returns from this helper only, so the calling test carries on with whatever the
// copy left behind; the failure is still recorded against the test.
template <class I>
void Duplicate(I& out, const I& in)
{
    if constexpr (TKind<I>::kTiled)
        ASSERT_TRUE(out.CopyFrom(in));
    else
        out.Copy(in);
}

// Keeps no state: a given input gives the same output in every run. The addition, the xors with a
// shifted self and the products with odd constants can each be undone modulo 2^64, so two
// different inputs never give the same hash, and neighbouring coordinates still get unrelated
// pixels.
uint64_t Mix(uint64_t v)
{
    v += 0x9E3779B97F4A7C15ull;
    v = (v ^ (v >> 30)) * 0xBF58476D1CE4E5B9ull;
    v = (v ^ (v >> 27)) * 0x94D049BB133111EBull;
    return v ^ (v >> 31);
}

// A value of the format from a hash: zeros, and for colours transparent, opaque and translucent pixels.
template <class I>
E<I> Sample(uint64_t h, bool nonZero = false)
{
    using T = E<I>;
    if constexpr (TKind<I>::kBits) {
        return nonZero ? 1 : T((h >> 17) & 1);
    } else if constexpr (sizeof(T) <= 2) {
        // Zero is chosen on purpose when bits 9 to 11 of the hash are all clear, about one pixel
        // in eight. A value that happens to come out as zero otherwise becomes 1, so with nonZero
        // set the result is never zero.
        const T v = T(h >> 20);
        return (!nonZero && ((h >> 9) & 7) == 0) ? T(0) : (v ? v : T(1));
    } else if constexpr (sizeof(T) == 4) {
        // Index 0 is transparent, 1 opaque and 2 an alpha from the hash whose lowest bit is forced
        // on, so it cannot be zero. With nonZero the index is 1 + h % 2, which leaves out the
        // transparent entry. Colour bits are kept even at alpha 0, so a transparent pixel can
        // still differ from an empty one.
        const uint32_t alphas[3] = {0u, 255u, uint32_t((h >> 40) & 255) | 1u};
        const uint32_t a = alphas[nonZero ? 1 + (h % 2) : h % 3];
        return (a << 24) | uint32_t((h >> 8) & 0xFFFFFF);
    } else {
        // The same choice on 16-bit channels: the translucent alpha comes from the top 16 bits of
        // the hash and the three colour channels from 48 bits starting at bit 4.
        const uint64_t alphas[3] = {0u, 0xFFFFu, (h >> 48) | 1u};
        const uint64_t a = alphas[nonZero ? 1 + (h % 2) : h % 3];
        return (a << 48) | ((h >> 4) & 0xFFFFFFFFFFFFull);
    }
}

// Tiled: tiles in turn empty, uniform with a non-zero value, patterned and allocated with zeros.
// Plain: patterned everywhere.
template <class I>
void MakeFixture(I& img, int w, int h, uint64_t seed)
{
    ASSERT_TRUE(img.Resize(w, h));
    if constexpr (TKind<I>::kTiled) {
        for (int r = 0; r < img.TilesY(); ++r)
            for (int c = 0; c < img.TilesX(); ++c) {
                // The kind moves on by one per column and by two per tile row. Seed 1 on a 300 x
                // 200 image gives uniform, patterned, zeros along the top and zeros, empty,
                // uniform below, which is why tile (1, 1) is the empty one that the areas of the
                // tests aim at. Changing a seed moves these tiles.
                switch ((c + 2 * r + seed) % 4) {
                case 0:
                    break;
                case 1:
                    // The nonZero flag keeps a uniform tile apart from an empty one: a zero here
                    // would turn case 1 into case 0 and lose a tile state from the fixture.
                    img.SetTileValue(c, r, Sample<I>(Mix(seed * 131 + c * 7 + r), true));
                    break;
                case 2:
                    ASSERT_NE(img.TileAlloc(c, r), nullptr);
                    // Both limits are cut to the image, since tiles in the last column and row
                    // reach past it. The hash takes image coordinates, with y shifted by 20 bits
                    // so that it cannot overlap an x below 2^20; pixels moved to a wrong place
                    // therefore show up as differences.
                    for (int y = r * 128; y < std::min(h, r * 128 + 128); ++y)
                        for (int x = c * 128; x < std::min(w, c * 128 + 128); ++x)
                            img.SetPixel(x, y, Sample<I>(Mix(seed ^ (uint64_t(y) << 20) ^ uint64_t(x))));
                    break;
                default:
                    // Only the allocation happens, so this tile differs from case 0 in having
                    // memory rather than in its pixel values.
                    ASSERT_NE(img.TileAlloc(c, r), nullptr);
                    break;
                }
            }
    } else {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                img.SetPixel(x, y, Sample<I>(Mix(seed ^ (uint64_t(y) << 20) ^ uint64_t(x))));
    }
}

// ---- A blit worked out on rows of the image's format ----

template <class I>
struct TMirror {
    using T = E<I>;
    int w = 0, h = 0;
    // One vector per image row. One-bit rows are packed eight pixels to a byte, lowest bit first,
    // because ReferenceBlit hands these vectors directly to the spans.
    std::vector<std::vector<T>> rows;

    // The member h is used to size rows, which works because w and h are declared before it and
    // members are initialised in the order of declaration.
    explicit TMirror(const I& img) : w(img.Width()), h(img.Height()), rows(size_t(h))
    {
        for (int y = 0; y < h; ++y) {
            // One-bit rows round up to whole bytes: 300 pixels take 307 / 8 = 38 bytes and 129
            // take 17. The zero fill matters because RowSet changes a single bit, and the unused
            // bits of the last byte would otherwise have no defined value for the row comparison.
            rows[y].assign(TKind<I>::kBits ? size_t(w + 7) / 8 : size_t(w), T(0));
            for (int x = 0; x < w; ++x)
                Set(y, x, Get(img, x, y));
        }
    }
    // Takes x before y, while Set below takes y before x; swapped arguments would still compile.
    T At(int x, int y) const { return RowAt(rows[y], x); }
    void Set(int y, int x, T v) { RowSet(rows[y], x, v); }

    // For one-bit rows pixel x is bit x & 7 of byte x >> 3, so x = 10 is bit 2 of byte 1. Static,
    // because ReferenceBlit also uses it on a masked row that belongs to no mirror.
    static T RowAt(const std::vector<T>& row, int x)
    {
        if constexpr (TKind<I>::kBits)
            return T((row[x >> 3] >> (x & 7)) & 1);
        else
            return row[x];
    }
    // The one-bit branch rewrites a single bit and keeps its seven neighbours: x = 10 uses the
    // mask 0x04 on byte 1. Only the lowest bit of v counts there.
    static void RowSet(std::vector<T>& row, int x, T v)
    {
        if constexpr (TKind<I>::kBits) {
            const uint8_t m = uint8_t(1u << (x & 7));
            row[x >> 3] = (v & 1) ? uint8_t(row[x >> 3] | m) : uint8_t(row[x >> 3] & ~m);
        } else {
            row[x] = v;
        }
    }
};

// Compares pixel values alone, read back through GetPixel. Whether a tile is allocated or uniform
// makes no difference here; tests that care about it look at the tiles or call ExpectSameTiles.
template <class I>
void ExpectEqualTo(const I& img, const TMirror<I>& m, const char* what)
{
    const TMirror<I> got(img);
    ASSERT_EQ(got.w, m.w) << what;
    ASSERT_EQ(got.h, m.h) << what;
    if (got.rows == m.rows)
        return;
    // Reached when the rows differ somewhere, to name the first differing pixel. If the difference
    // lies only in the unused bits at the end of a one-bit row, each pixel matches and the check
    // passes.
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x)
            ASSERT_EQ(uint64_t(got.At(x, y)), uint64_t(m.At(x, y))) << what << " at " << x << "," << y;
}

// What a mask lowers in a source pixel. The kind follows the source format, whatever the
// destination is: alpha for 32 and 64 bits, the value itself for 8 and 16 bits, and the whole bit
// for one-bit images.
enum EMask { kNoMask, kAlpha, kAlpha16, kValue, kValue16, kBit };

// Offsets are added to source coordinates and may lead outside the mask. The value starts at 0,
// which means no lowering, for those positions.
uint32_t MaskValue(const TMaskRef& e, int x, int y)
{
    uint16_t m = 0;
    e.mask->GetPixel(&m, x + e.offsetX, y + e.offsetY);
    return m;
}

// Source pixel p lowered by one mask value m, written from the rules of each kind.
template <EMask kMask, class T>
T Lower(T p, uint32_t m)
{
    // Both lambdas divide by 255 or 65535 with shifts, and their callers add 1 to the product
    // first. For alpha 200 under a full mask, 255 x 200 + 1 = 51001 gives (199 + 51001) >> 8 =
    // 200, so nothing is left. Without the added 1 the result would be 199 and a full mask would
    // leave an alpha of 1.
    const auto r8 = [](uint64_t t) { return ((t >> 8) + t) >> 8; };
    const auto r16 = [](uint64_t t) { return ((t >> 16) + t) >> 16; };
    if constexpr (kMask == kAlpha) {
        const uint64_t a = uint64_t(p) >> 24;
        // An 8-bit alpha uses only the high byte of the 16-bit mask value. Alpha 200 under 0x8000
        // gives 128 x 200 + 1 = 25601, reduced to 100, so 100 remains. The colour bits pass
        // through unchanged, as the pixels are not premultiplied by this step.
        return T((uint64_t(p) & 0xFFFFFF) | (a - r8((m >> 8) * a + 1)) << 24);
    } else if constexpr (kMask == kAlpha16) {
        const uint64_t a = uint64_t(p) >> 48;
        // Here all 16 bits of the mask value count, and the product is formed in 64 bits because
        // 65535 x 65535 is too large for a signed 32-bit integer.
        return T((uint64_t(p) & 0xFFFFFFFFFFFFull) | (a - r16(a * m + 1)) << 48);
    } else if constexpr (kMask == kValue) {
        return T(p - r8((m >> 8) * uint64_t(p) + 1));
    } else if constexpr (kMask == kValue16) {
        return T(p - r16(uint64_t(p) * m + 1));
    } else if constexpr (kMask == kBit) {
        // A bit cannot be lowered in part, so the mask acts as a threshold: 0x8000 clears it and
        // 0x7FFF leaves it as it was.
        return m >= 0x8000 ? T(0) : p;
    } else {
        return p;
    }
}

// The expected outcome of a blit: the pair's span on every row of the clipped area that the skip rule
// keeps, the source rows lowered by the masks first, and the dirty rectangle those rows give.
template <class P>
bool ReferenceBlit(typename P::Ctx ctx, TMirror<typename P::Dst>& dst, const typename P::Src& srcImg,
                   const TMirror<typename P::Src>& src, int srcX, int srcY, int w, int h, int dstX, int dstY,
                   const TMaskList* masks, TRect* dirty)
{
    using Src = typename P::Src;
    TBlitRect r;
    // Returning before anything is touched sets the expectation for an area clipped away: a false
    // result, an unchanged destination and an empty dirty rectangle.
    if (!ClipBlit(r, TSize{src.w, src.h}, TSize{dst.w, dst.h}, srcX, srcY, w, h, dstX, dstY))
        return false;
    for (int i = 0; i < r.h; ++i) {
        const int sy = r.srcY + i, y = r.dstY + i;
        // Only tiled sources can have rows skipped, since plain images offer no RowHasContent. The
        // decision looks at the source before masking, so a row that masks reduce to nothing still
        // runs and still counts as dirty.
        if constexpr (TKind<Src>::kTiled) {
            if (OpSkipsEmptySource(ctx.op) && !srcImg.RowHasContent(r.srcX, sy, r.w))
                continue;
        }
        // A copy, because the masks change it; the mirror of the source serves every later row and
        // blit as it stands.
        auto row = src.rows[sy];
        if (masks && P::kMasked)
            for (const TMaskRef& e : *masks) {
                // A null entry in the list is passed over and the entries after it still apply.
                if (!e.mask)
                    continue;
                // Runs over source columns, so masks are placed relative to the source image and
                // not to where the pixels land. Each mask works on what the one before it left in
                // the row.
                for (int k = r.srcX; k < r.srcX + r.w; ++k)
                    if (const uint32_t m = MaskValue(e, k, sy))
                        TMirror<Src>::RowSet(row, k, Lower<P::kMask>(TMirror<Src>::RowAt(row, k), m));
            }
        // The context is a by-value parameter, so moving its position here does not reach the
        // caller's context, which the real blit uses afterwards.
        ctx.curX = r.dstX;
        ctx.curY = y;
        // The whole rows go in together with their starting columns. A pointer to the first pixel
        // would not do for one-bit rows, where a run can begin in the middle of a byte.
        P::Run(&ctx, row.data(), r.srcX, dst.rows[y].data(), r.dstX, r.w);
        // The rectangle is two columns wider than the run and grows only for rows that ran.
        // Skipped rows at the top or bottom stay outside it, while those between two written rows
        // are covered by the union.
        if (P::kContext)
            dirty->Unite(TRect(r.dstX, y, r.w + 2, 1));
    }
    return true;
}

// The one-bit span takes the destination first, whereas BLIT_PAIR passes the source first. This
// reorders the arguments so that one macro body can call every span.
inline void CallBitsRows(const TBlendContextBits* c, TSpanFuncBitsToBits s, const uint8_t* sr, int sx, uint8_t* dr,
                         int dx, int n)
{
    s(c, dr, dx, sr, sx, n);
}

// One member of the families: its images, context, the getter and wrapper it must use, and its mask effect.
#define BLIT_PAIR(Name, TSrc, TDst, TCtx, Getter, Caller, MaskKind, Context, Masked, CallExpr)                 \
    struct Name {                                                                                               \
        using Src = TSrc;                                                                                       \
        using Dst = TDst;                                                                                       \
        using Ctx = TCtx;                                                                                       \
        static constexpr EMask kMask = MaskKind;                                                                \
        static constexpr bool kContext = Context;                                                               \
        static constexpr bool kMasked = Masked;                                                                 \
        template <class S, class D>                                                                             \
        static void Run(const Ctx* c, const S* sr, int sx, D* dr, int dx, int n)                                \
        {                                                                                                       \
            Caller(c, Getter(c), sr, sx, dr, dx, n);                                                            \
        }                                                                                                       \
        static bool Blit(Ctx* ctx, Dst& dst, int dstX, int dstY, const Src& src, int srcX, int srcY, int w,     \
                         int h, const TMaskList* masks)                                                         \
        {                                                                                                       \
            (void)masks;                                                                                        \
            return CallExpr;                                                                                    \
        }                                                                                                       \
    };

// These argument lists use the parameter names of Blit inside BLIT_PAIR, so they make sense only
// in its last argument. MEMBER_ARGS leaves out dst because the call is made on it.
#define ARGS ctx, dst, dstX, dstY, src, srcX, srcY, w, h
#define MARGS ARGS, masks
#define MEMBER_ARGS ctx, dstX, dstY, src, srcX, srcY, w, h

// In each entry the context type follows the destination format and the mask kind the source
// format. The getter is called with the initialised context for every row, so the op in the
// context picks the span. A new pair also has to be added to TAllPairs, or its struct compiles
// without being tested.
BLIT_PAIR(PTile32ToTile32, CImageTile32, CImageTile32, TBlendContext32, GetSpanFunc32To32, CallSpan32To32, kAlpha,
          true, true, BltRectTile32ToTile32(MARGS))
BLIT_PAIR(PTile32ToTile64, CImageTile32, CImageTile64, TBlendContext64, GetSpanFunc32To64, CallSpan32To64, kAlpha,
          true, true, BltRectTile32ToTile64(MARGS))
BLIT_PAIR(PTile32ToTile8, CImageTile32, CImageTile8, TBlendContext8, GetSpanFunc32To8, CallSpan32To8, kAlpha, true,
          true, BltRectTile32ToTile8(MARGS))
BLIT_PAIR(PTile32ToTile1, CImageTile32, CImageTile1, TBlendContextBits, GetSpanFunc32ToBits, CallSpan32ToBits,
          kAlpha, true, true, BltRectTile32ToTile1(MARGS))
BLIT_PAIR(PTile32ToImage32, CImageTile32, CImage32, TBlendContext32, GetSpanFunc32To32, CallSpan32To32, kAlpha,
          true, true, BltRectTile32ToImage32(MARGS))
BLIT_PAIR(PTile64ToTile64, CImageTile64, CImageTile64, TBlendContext64, GetSpanFunc64To64, CallSpan64To64,
          kAlpha16, true, true, BltRectTile64ToTile64(MARGS))
BLIT_PAIR(PTile64ToTile32, CImageTile64, CImageTile32, TBlendContext32, GetSpanFunc64To32, CallSpan64To32,
          kAlpha16, true, true, BltRectTile64ToTile32(MARGS))
BLIT_PAIR(PTile64ToTile16, CImageTile64, CImageTile16, TBlendContext16, GetSpanFunc64To16, CallSpan64To16,
          kAlpha16, true, true, BltRectTile64ToTile16(MARGS))
BLIT_PAIR(PTile64ToImage64, CImageTile64, CImage64, TBlendContext64, GetSpanFunc64To64, CallSpan64To64, kAlpha16,
          true, true, BltRectTile64ToImage64(MARGS))
BLIT_PAIR(PTile16ToTile16, CImageTile16, CImageTile16, TBlendContext16, GetSpanFunc16To16, CallSpan16To16,
          kValue16, true, true, BltRectTile16ToTile16(MARGS))
BLIT_PAIR(PTile16ToTile8, CImageTile16, CImageTile8, TBlendContext8, GetSpanFunc16To8, CallSpan16To8, kValue16,
          true, true, BltRectTile16ToTile8(MARGS))
BLIT_PAIR(PTile8ToTile8, CImageTile8, CImageTile8, TBlendContext8, GetSpanFunc8To8, CallSpan8To8, kValue, true,
          true, dst.BltRect(MEMBER_ARGS, masks))
BLIT_PAIR(PTile8ToImage32, CImageTile8, CImage32, TBlendContext32, GetSpanFunc8To32, CallSpan8To32, kValue, true,
          true, BltRectTile8ToImage32(MARGS))
BLIT_PAIR(PTile8ToImage8, CImageTile8, CImage8, TBlendContext8, GetSpanFunc8To8, CallSpan8To8, kValue, true, true,
          BltRectTile8ToImage8(MARGS))
BLIT_PAIR(PTile8ToTile16, CImageTile8, CImageTile16, TBlendContext16, GetSpanFunc8To16, CallSpan8To16, kValue,
          true, true, PaintMasked16(MARGS))
BLIT_PAIR(PTile1ToTile1, CImageTile1, CImageTile1, TBlendContextBits, GetSpanFuncBitsToBits, CallBitsRows, kBit,
          true, true, BltRectTile1ToTile1(MARGS))
BLIT_PAIR(PTile1ToTile32, CImageTile1, CImageTile32, TBlendContext32, GetSpanFuncBitsTo32, CallSpanBitsTo32, kBit,
          true, true, BltRectTile1ToTile32(MARGS))
BLIT_PAIR(PImage32ToTile32, CImage32, CImageTile32, TBlendContext32, GetSpanFunc32To32, CallSpan32To32, kNoMask,
          true, false, BltRectImage32ToTile32(ARGS))
BLIT_PAIR(PImage8ToTile8, CImage8, CImageTile8, TBlendContext8, GetSpanFunc8To8, CallSpan8To8, kNoMask, true, false,
          BltRectImage8ToTile8(ARGS))
BLIT_PAIR(PImage16ToTile16, CImage16, CImageTile16, TBlendContext16, GetSpanFunc16To16, CallSpan16To16, kNoMask,
          true, false, BltRectImage16ToTile16(ARGS))
BLIT_PAIR(PImage1ToTile1, CImage1, CImageTile1, TBlendContextBits, GetSpanFuncBitsToBits, CallBitsRows, kNoMask,
          true, false, BltRectImage1ToTile1(ARGS))
BLIT_PAIR(PImage32ToImage32, CImage32, CImage32, TBlendContext32, GetSpanFunc32To32, CallSpan32To32, kNoMask, true,
          false, BltRectImage32ToImage32(ARGS))
BLIT_PAIR(PImage64ToImage32, CImage64, CImage32, TBlendContext32, GetSpanFunc64To32, CallSpan64To32, kNoMask, true,
          false, BltRectImage64ToImage32(ARGS))
BLIT_PAIR(PImage1ToImage32, CImage1, CImage32, TBlendContext32, GetSpanFuncBitsTo32, CallSpanBitsTo32, kNoMask,
          true, false, BltRectImage1ToImage32(ARGS))
BLIT_PAIR(PImage8ToImage32, CImage8, CImage32, TBlendContext32, GetSpanFunc8To32, CallSpan8To32, kNoMask, true,
          false, BltRectImage8ToImage32(ARGS))
BLIT_PAIR(PImage32ToImage8, CImage32, CImage8, TBlendContext8, GetSpanFunc32To8, CallSpan32To8, kNoMask, true,
          false, BltRectImage32ToImage8(ARGS))
BLIT_PAIR(PImage8ToImage8, CImage8, CImage8, TBlendContext8, GetSpanFunc8To8, CallSpan8To8, kNoMask, true, false,
          BltRectImage8ToImage8(ARGS))
// The plain family: slot 0, no masks, the context only read.
BLIT_PAIR(PPlain32, CImageTile32, CImageTile32, TBlendContext32, GetSpanFunc32To32, CallSpan32To32, kNoMask, false,
          false, dst.BltRect(MEMBER_ARGS))
BLIT_PAIR(PPlain64, CImageTile64, CImageTile64, TBlendContext64, GetSpanFunc64To64, CallSpan64To64, kNoMask, false,
          false, dst.BltRect(MEMBER_ARGS))
BLIT_PAIR(PPlain16, CImageTile16, CImageTile16, TBlendContext16, GetSpanFunc16To16, CallSpan16To16, kNoMask, false,
          false, dst.BltRect(MEMBER_ARGS))
BLIT_PAIR(PPlain8, CImageTile8, CImageTile8, TBlendContext8, GetSpanFunc8To8, CallSpan8To8, kNoMask, false, false,
          dst.BltRectNoMask(MEMBER_ARGS))
BLIT_PAIR(PPlain1, CImageTile1, CImageTile1, TBlendContextBits, GetSpanFuncBitsToBits, CallBitsRows, kNoMask, false,
          false, dst.BlendRect(MEMBER_ARGS))

#undef BLIT_PAIR
#undef ARGS
#undef MARGS
#undef MEMBER_ARGS

template <class P>
class BlitPairs : public testing::Test {};
using TAllPairs =
    testing::Types<PTile32ToTile32, PTile32ToTile64, PTile32ToTile8, PTile32ToTile1, PTile32ToImage32, PTile64ToTile64,
                   PTile64ToTile32, PTile64ToTile16, PTile64ToImage64, PTile16ToTile16, PTile16ToTile8, PTile8ToTile8, PTile8ToImage32,
                   PTile8ToImage8, PTile8ToTile16, PTile1ToTile1, PTile1ToTile32, PImage32ToTile32, PImage8ToTile8,
                   PImage16ToTile16, PImage1ToTile1, PImage32ToImage32, PImage64ToImage32, PImage1ToImage32, PImage8ToImage32,
                   PImage32ToImage8, PImage8ToImage8, PPlain32, PPlain64, PPlain16, PPlain8, PPlain1>;
// Instantiates the tests once per listed pair. A body that must compile for all of them can use
// only what every pair struct offers, which is why Blit takes masks even where the pair ignores
// them.
TYPED_TEST_SUITE(BlitPairs, TAllPairs);

// Limited to pairs whose source and destination are the same tiled type, because the tests pass
// one image in both roles or compare tiles directly.
template <class P>
class SameImageBlits : public testing::Test {};
using TSameFormatPairs = testing::Types<PTile32ToTile32, PTile64ToTile64, PTile16ToTile16, PTile8ToTile8,
                                        PTile1ToTile1, PPlain32, PPlain64, PPlain16, PPlain8, PPlain1>;
TYPED_TEST_SUITE(SameImageBlits, TSameFormatPairs);

// A 16-bit mask with the same tile kinds as the fixtures, whose uniform tiles are 0x8000 and 0xFFFF.
void MakeMask(CImageTile16& mask, int w, int h)
{
    // With seed 5 tiles (0, 0) and (2, 1) are uniform already, as 5 % 4 and (2 + 2 + 5) % 4 are
    // both 1, so the two calls below only replace their values. The first halves a pixel and is
    // the lowest value that clears a bit; the second removes the pixel entirely. The mask needs at
    // least three tile columns and two tile rows.
    MakeFixture(mask, w, h, 5);
    mask.SetTileValue(0, 0, 0x8000);
    mask.SetTileValue(2, 1, 0xFFFF);
}

}  // namespace

// ---- Every member against its span run row by row ----

// Fixtures of 300 x 200 and 129 x 129 in both roles, with rectangles inside, across tile edges, at negative
// offsets, past every edge, wholly outside and over an empty source tile (tile (1, 1)); ops 0 (copy, never
// skips) and 27 (normal, skips rows of empty tiles); with no, an empty and a three-entry mask list.
TYPED_TEST(BlitPairs, WritesTheSpanOfEveryClippedRow)
{
    using P = TypeParam;
    using Src = typename P::Src;
    using Dst = typename P::Dst;
    struct Area {
        int srcX, srcY, w, h, dstX, dstY;
    };
    // Each area runs against both size pairs, so its role changes. {130, 130, 100, 60} lies in the
    // empty tile of the 300 x 200 source but starts past the edge of the 129 x 129 one, where
    // false is expected. {128, 128, 1, 1} is the last pixel of the small source.
    const Area areas[] = {
        {0, 0, 1000, 1000, 0, 0},   {100, 90, 60, 50, 110, 70},   {0, 0, 300, 200, -37, -20},
        {-50, -10, 200, 150, 5, 7}, {60, 40, 500, 500, 100, 100}, {127, 127, 3, 3, 127, 127},
        {5, 5, 1, 1, 128, 0},       {0, 0, 50, 50, -60, 0},       {0, 0, 50, 50, 0, 5000},
        {200, 0, 50, 50, 0, 0},     {0, 0, 0, 10, 0, 0},          {-10, -300, 40, 40, 0, 0},
        {130, 130, 100, 60, 0, 0},  {128, 128, 1, 1, 3, 3},       {100, 100, 60, 60, 3, 3},
    };
    struct Sizes {
        int sw, sh, dw, dh;
    };
    // 129 is one more than a tile edge, so the last tile column and row of that image hold a
    // single line of pixels.
    const Sizes sizes[] = {{300, 200, 129, 129}, {129, 129, 300, 200}};

    CImageTile16 mask;
    MakeMask(mask, 300, 200);
    // The entries share one mask at different offsets. The third reads column x - 140, so source
    // columns below 140 fall outside the mask and stay as the first entry left them; the null
    // entry between them must not end the list.
    const TMaskList maskList = {{&mask, 3, -2}, {nullptr, 0, 0}, {&mask, -140, 30}};
    const TMaskList emptyList;

    for (const Sizes& s : sizes) {
        Src src;
        Dst dst0;
        MakeFixture(src, s.sw, s.sh, 1);
        MakeFixture(dst0, s.dw, s.dh, 2);
        const TMirror<Src> srcBefore(src);
        const TMirror<Dst> dstBefore(dst0);
        for (const TMaskList* masks : {static_cast<const TMaskList*>(nullptr), &maskList, &emptyList}) {
            // Pairs without masks ignore the argument, so the other two lists would only repeat
            // the null case.
            if (masks && !P::kMasked)
                continue;
            for (int op : {kOpCopy, kOpNormal}) {
                for (const Area& a : areas) {
                    SCOPED_TRACE(testing::Message() << "src " << s.sw << "x" << s.sh << " op " << op << " area "
                                                    << a.srcX << "," << a.srcY << " " << a.w << "x" << a.h
                                                    << " -> " << a.dstX << "," << a.dstY
                                                    << (masks ? " masked" : ""));
                    Dst dst;
                    // A fresh copy for every area, since the expectation starts from dstBefore and
                    // a leftover of an earlier blit would count as a difference.
                    Duplicate(dst, dst0);
                    typename P::Ctx ctx;
                    ctx.Init(op);
                    // A marker no blit position can produce here. The plain family promises only
                    // to read its context, and finding the marker again at the end shows that the
                    // position was not written.
                    ctx.curX = -777;
                    TMirror<Dst> expected = dstBefore;
                    TRect expectedDirty;
                    // Worked out before the real blit runs. The context is passed by value, so
                    // both start from the same state and the marker survives.
                    const bool expectedResult = ReferenceBlit<P>(ctx, expected, src, srcBefore, a.srcX, a.srcY,
                                                                 a.w, a.h, a.dstX, a.dstY, masks, &expectedDirty);
                    EXPECT_EQ(P::Blit(&ctx, dst, a.dstX, a.dstY, src, a.srcX, a.srcY, a.w, a.h, masks),
                              expectedResult);
                    ExpectEqualTo(dst, expected, "destination");
                    // For the plain family ReferenceBlit adds nothing to the rectangle, so this
                    // also demands that those blits leave the dirty rectangle empty.
                    EXPECT_EQ(ctx.dirty, expectedDirty);
                    if (!P::kContext) {
                        EXPECT_EQ(ctx.curX, -777);
                    }
                }
            }
        }
        // Masks lower only the copy of the source row.
        ExpectEqualTo(src, srcBefore, "source");
    }
}

// ---- One image as source and destination ----

// The result is that of a blit from an untouched copy, for moves in every direction and onto itself.
TYPED_TEST(SameImageBlits, GiveTheResultOfABlitFromACopy)
{
    using P = TypeParam;
    using Img = typename P::Dst;
    struct Move {
        int srcX, srcY, w, h, dstX, dstY;
    };
    // Source and destination overlap in each move, so pixels still to be read can be overwritten
    // if rows or tiles run in the wrong order. Moving 300 x 130 pixels from row 0 to row 70 writes
    // rows 70 to 129, which are also source rows; the next entry does the reverse. The last one
    // shifts by a single pixel across the tile border at row 128.
    const Move moves[] = {
        {10, 10, 250, 150, 47, 60},  {47, 60, 250, 150, 10, 10}, {0, 0, 300, 130, 0, 70}, {0, 70, 300, 130, 0, 0},
        {0, 0, 250, 200, 45, 0},     {45, 0, 250, 200, 0, 0},    {0, 0, 300, 200, 0, 0},  {0, 0, 170, 199, 130, 1},
        {20, 120, 100, 10, 21, 121},
    };
    Img original;
    MakeFixture(original, 300, 200, 3);
    for (int op : {kOpCopy, kOpNormal})
        for (const Move& m : moves) {
            SCOPED_TRACE(testing::Message() << "op " << op << " move " << m.srcX << "," << m.srcY << " -> "
                                            << m.dstX << "," << m.dstY);
            // Three images from one original: the source of the reference blit stays untouched,
            // its destination collects the expected result, and the third image plays both roles.
            Img inPlace, copy, expected;
            Duplicate(inPlace, original);
            Duplicate(copy, original);
            Duplicate(expected, original);
            typename P::Ctx c1, c2;
            c1.Init(op);
            c2.Init(op);
            EXPECT_TRUE(P::Blit(&c1, expected, m.dstX, m.dstY, copy, m.srcX, m.srcY, m.w, m.h, nullptr));
            EXPECT_TRUE(P::Blit(&c2, inPlace, m.dstX, m.dstY, inPlace, m.srcX, m.srcY, m.w, m.h, nullptr));
            ExpectEqualTo(inPlace, TMirror<Img>(expected), "in place");
            // A union does not depend on the order of its parts, so the rectangles must agree even
            // if the in-place blit runs its rows in another order.
            EXPECT_EQ(c1.dirty, c2.dirty);
        }
}

// ---- Blits on the tiles' memory against the row-buffer path ----

// The same tiles allocated, with the same bytes, and the same uniform values.
template <class I>
void ExpectSameTiles(const I& got, const I& expected)
{
    for (int r = 0; r < expected.TilesY(); ++r)
        for (int c = 0; c < expected.TilesX(); ++c) {
            const auto* a = got.GetTile(c, r);
            const auto* b = expected.GetTile(c, r);
            // Comparing presence first makes it valid to look into b once a is known to exist.
            ASSERT_EQ(a != nullptr, b != nullptr) << "tile " << c << "," << r;
            if (a) {
                // Compares the full tile memory without cutting it at the image edge, so a write
                // past the last column or row is found although GetPixel would not show it.
                ASSERT_EQ(std::memcmp(a->Pixels(), b->Pixels(), I::kTileBytes), 0) << "tile " << c << "," << r;
            }
            ASSERT_EQ(uint64_t(got.UniformValue(c, r)), uint64_t(expected.UniformValue(c, r)))
                << "tile " << c << "," << r;
        }
}

// Every op outside the mode runs, and one mode of both runs.
std::vector<int> OpClasses()
{
    // The loop below takes in whatever lies between kOpErase and kOpCount, so an op added there is
    // tested without further work. One with a lower number has to be added to this list by hand.
    std::vector<int> ops = {kOpCopy, kOpAnd, kOpOr, kOpInvert, kOpNormalLocked, kOpMulLocked, kOpNormal, kOpMul};
    for (int op = kOpErase; op < kOpCount; ++op)
        ops.push_back(op);
    return ops;
}

// Every op class at full and partial opacity over tiles of every kind (empty, uniform, patterned, zeros): runs with
// unequal tile phases, ending on a tile edge (the chunk past it moves on the row path), clipped at the image
// edge and over an empty source row. Pixels, tile states, result, dirty and position equal the row path's.
TYPED_TEST(SameImageBlits, OnTheTilesEqualTheRowBufferPath)
{
    using P = TypeParam;
    using Img = typename P::Dst;
    struct Area {
        int srcX, srcY, w, h, dstX, dstY;
    };
    // Equal remainders modulo 128 decide whether runs break at the same columns in both images. 37
    // and 100 differ, so their borders fall at different places; 120 and 248 both leave 120, so a
    // run crosses a border in source and destination at once.
    const Area areas[] = {
        {0, 0, 1000, 1000, 0, 0}, {37, 5, 250, 270, 100, 11}, {0, 0, 128, 60, 0, 130}, {130, 120, 126, 40, 2, 3},
        {200, 100, 200, 200, 150, 200}, {1, 1, 1, 1, 255, 255}, {120, 0, 20, 290, 248, 0},
        // Both images' tiles on one grid: whole tiles at once, whole tile rows of them, the chunk past the run.
        {0, 0, 256, 256, 0, 0}, {128, 0, 128, 256, 0, 128}, {0, 128, 128, 162, 128, 0},
        // Source rows with content, a tile row of empty tiles only, rows with content again.
        {130, 120, 100, 150, 10, 20},
    };
    Img src;
    // Seed 1 makes tile column 1 patterned, empty and patterned from top to bottom. The last area
    // reads columns 130 to 229 of rows 120 to 269 and so meets content, an empty tile row and
    // content again; another seed would lose that case.
    MakeFixture(src, 300, 290, 1);
    const TMirror<Img> srcBefore(src);
    // The next seed moves each destination tile on to the next kind, so the same source tile meets
    // different destination states: tile (0, 0) is patterned with 2 and holds allocated zeros with
    // 3.
    for (uint64_t seed : {2, 3}) {
        Img dst0;
        MakeFixture(dst0, 300, 290, seed);
        for (int op : OpClasses())
            for (const bool partial : {false, true})
                for (const Area& a : areas) {
                    SCOPED_TRACE(testing::Message() << "seed " << seed << " op " << op << (partial ? " partial" : "")
                                                    << " area " << a.srcX << "," << a.srcY << " " << a.w << "x"
                                                    << a.h << " -> " << a.dstX << "," << a.dstY);
                    Img rows, tiles;
                    Duplicate(rows, dst0);
                    Duplicate(tiles, dst0);
                    typename P::Ctx c1, c2;
                    c1.Init(op);
                    if (partial)
                        c1.opacity = typename P::Ctx::Opacity(c1.opacity / 3);
                    // Both coordinates are marked before the context is copied, so the two runs
                    // start alike. Equal positions afterwards then also cover blits that write no
                    // position at all.
                    c1.curX = c1.curY = -777;
                    c2 = c1;
                    // Only the first blit may run with the switch on. If it stayed on, both would
                    // take the row path and the comparison would prove nothing, so no early return
                    // belongs between the two calls.
                    ForceRowBufferBlitsForTest(true);
                    const bool r1 = P::Blit(&c1, rows, a.dstX, a.dstY, src, a.srcX, a.srcY, a.w, a.h, nullptr);
                    ForceRowBufferBlitsForTest(false);
                    const bool r2 = P::Blit(&c2, tiles, a.dstX, a.dstY, src, a.srcX, a.srcY, a.w, a.h, nullptr);
                    EXPECT_EQ(r1, r2);
                    ExpectSameTiles(tiles, rows);
                    EXPECT_EQ(c1.dirty, c2.dirty);
                    EXPECT_EQ(c1.curX, c2.curX);
                    EXPECT_EQ(c1.curY, c2.curY);
                    // Failed assertions in ExpectSameTiles leave only that helper. Without this
                    // check the loops would go on and report the same fault for a long series of
                    // ops and areas.
                    if (testing::Test::HasFailure())
                        return;
                }
    }
    // One source serves all blits above, so a single comparison at the end shows that none of them
    // wrote to it.
    ExpectEqualTo(src, srcBefore, "source");
}

// Painted 32-bit tiles (runs of clear, opaque and translucent pixels, every alpha; one tile not allocated) onto
// opaque, translucent and empty tiles by the normal, alpha-locked and copy ops at full and partial opacity:
// every pixel is the scalar span's on that row, for whole tiles on one grid and for runs cut anywhere.
TEST(TiledBlit, PaintedTilesEqualTheScalarSpanRowByRow)
{
    // 389 x 259 pixels need 4 x 3 tiles, with only 5 columns in the last tile column and 3 rows in
    // the last tile row.
    constexpr int W = 3 * 128 + 5, H = 2 * 128 + 3;
    CImageTile32 src, dst0;
    ASSERT_TRUE(src.Resize(W, H));
    ASSERT_TRUE(dst0.Resize(W, H));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const uint32_t rgb = uint32_t(Mix(uint64_t(y) << 20 | uint64_t(x))) & 0xFFFFFFu;
            // Runs are 11 pixels long and slide by 3 pixels per row, so their ends fall at
            // changing positions within a tile. Kinds 2 and 3 both take the computed alpha, which
            // can itself be 0 or 255.
            const int run = ((x + 3 * y) / 11) % 4;
            const uint32_t alpha = run == 0 ? 0u : run == 1 ? 255u : uint32_t(x * 7 + y * 13) & 255u;
            // No pixel of tile (2, 1) is written, which leaves it without memory next to painted
            // neighbours.
            if ((x >> 7) != 2 || (y >> 7) != 1)
                src.SetPixel(x, y, alpha << 24 | rgb);
            // Goes by tile: opaque, varying alpha and empty in turn along each diagonal step. The
            // shift by 24 keeps only the low byte of x + 3 * y, so the alpha passes through all
            // its values.
            switch (((x >> 7) + (y >> 7)) % 3) {
            case 0: dst0.SetPixel(x, y, 0xFF000000u | (rgb ^ 0x5A5A5Au)); break;
            case 1: dst0.SetPixel(x, y, uint32_t(x + 3 * y) << 24 | (rgb ^ 0x123456u)); break;
            default: break;  // empty
            }
        }
    struct Area {
        int srcX, srcY, w, h, dstX, dstY;
    };
    // Every area lies wholly inside both images, because the check below reads rows of a.w pixels
    // without clipping. The second moves whole tiles by one column, the third starts at 5 and 133,
    // the same column within a tile, and the last has its source one pixel off the destination
    // grid.
    const Area areas[] = {{0, 0, W, H, 0, 0}, {0, 0, 256, 256, 128, 0}, {5, 3, 250, 120, 133, 131}, {1, 0, 127, H, 0, 0}};
    const std::pair<int, TSpanFunc32To32> ops[] = {
        {kOpNormal, Span32To32Normal}, {kOpNormalLocked, Span32To32NormalLocked}, {kOpCopy, Span32To32Copy}};
    for (const auto& [op, scalar] : ops)
        for (const uint8_t opacity : {uint8_t(255), uint8_t(77)})
            for (const Area& a : areas) {
                SCOPED_TRACE(testing::Message() << "op " << op << " opacity " << int(opacity) << " area " << a.srcX
                                                << "," << a.srcY << " " << a.w << "x" << a.h << " -> " << a.dstX
                                                << "," << a.dstY);
                CImageTile32 dst;
                ASSERT_TRUE(dst.CopyFrom(dst0));
                TBlendContext32 ctx = InitBlendParams32(op);
                ctx.opacity = opacity;
                ASSERT_TRUE(BltRectTile32ToTile32(&ctx, dst, a.dstX, a.dstY, src, a.srcX, a.srcY, a.w, a.h, nullptr));
                std::vector<uint32_t> s(size_t(a.w)), d(size_t(a.w));
                for (int y = 0; y < H; ++y) {
                    const int i = y - a.dstY;
                    if (i < 0 || i >= a.h)
                        continue;
                    for (int k = 0; k < a.w; ++k) {
                        s[size_t(k)] = Get(src, a.srcX + k, a.srcY + i);
                        d[size_t(k)] = Get(dst0, a.dstX + k, y);
                    }
                    // Blends in place over the values of dst0, not of the blitted image, with the
                    // opacity that the blit had. The result in d is then the expected row.
                    scalar(&ctx, d.data(), s.data(), a.w);
                    for (int k = 0; k < a.w; ++k)
                        ASSERT_EQ(Get(dst, a.dstX + k, y), d[size_t(k)]) << "pixel " << a.dstX + k << "," << y;
                }
                for (int y = 0; y < H; ++y)
                    for (int x = 0; x < W; ++x)
                        if (y < a.dstY || y >= a.dstY + a.h || x < a.dstX || x >= a.dstX + a.w)
                            ASSERT_EQ(Get(dst, x, y), Get(dst0, x, y)) << "outside " << x << "," << y;
            }
}

// ---- Row skipping, dirty rectangle and row-buffer slots ----

TEST(TiledBlit, EmptySourceUnderNormalCreatesNothingWhileCopyWritesItsValues)
{
    // The source is only resized and never painted, so all of its tiles are empty.
    CImageTile32 src, dst;
    ASSERT_TRUE(src.Resize(300, 200));
    MakeFixture(dst, 300, 200, 2);
    const TMirror<CImageTile32> before(dst);
    std::vector<bool> hadTile, wasEmpty;
    for (int i = 0; i < dst.TileCount(); ++i) {
        hadTile.push_back(dst.Tiles()[i] != nullptr);
        // Empty means no memory and a uniform value of 0. With seed 2 that holds for tiles (2, 0)
        // and (0, 1), so the checks on wasEmpty below do have tiles to look at.
        wasEmpty.push_back(!hadTile.back() && dst.UniformValues()[i] == 0);
    }

    TBlendContext32 normal = InitBlendParams32(kOpNormal);
    EXPECT_TRUE(BltRectTile32ToTile32(&normal, dst, 0, 0, src, 0, 0, 300, 200, nullptr));
    EXPECT_TRUE(normal.dirty.IsEmpty());
    ExpectEqualTo(dst, before, "after op 27");
    // The pixel comparison above cannot tell an empty tile from an allocated one full of zeros, so
    // the presence of each tile is checked separately.
    for (int i = 0; i < dst.TileCount(); ++i)
        EXPECT_EQ(dst.Tiles()[i] != nullptr, hadTile[i]) << i;

    // Op 0 runs every row: the destination takes the empty values and empty tiles stay unallocated.
    TBlendContext32 copy = InitBlendParams32(kOpCopy);
    EXPECT_TRUE(BltRectTile32ToTile32(&copy, dst, 0, 0, src, 0, 0, 300, 200, nullptr));
    EXPECT_EQ(copy.dirty, TRect(0, 0, 302, 200));
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            ASSERT_EQ(Get(dst, x, y), 0u) << x << "," << y;
    for (int i = 0; i < dst.TileCount(); ++i) {
        if (wasEmpty[i]) {
            EXPECT_EQ(dst.Tiles()[i], nullptr) << i;
        }
    }

    // The same copy with nothing on either side: writing empty values must not create a single
    // tile.
    CImageTile32 empty;
    ASSERT_TRUE(empty.Resize(300, 200));
    TBlendContext32 copyOntoEmpty = InitBlendParams32(kOpCopy);
    EXPECT_TRUE(BltRectTile32ToTile32(&copyOntoEmpty, empty, 0, 0, src, 0, 0, 300, 200, nullptr));
    EXPECT_FALSE(empty.HasTiles());
}

TEST(TiledBlit, DirtyGrowsTwoPastEveryWrittenRowAndNotForNothing)
{
    CImageTile32 src, dst;
    MakeFixture(src, 300, 200, 2);
    ASSERT_TRUE(dst.Resize(300, 200));
    TBlendContext32 ctx = InitBlendParams32(kOpCopy);
    EXPECT_TRUE(BltRectTile32ToTile32(&ctx, dst, 10, 40, src, 0, 0, 5, 1, nullptr));
    // Five pixels written from column 10 give a width of 5 + 2 = 7 in a single row.
    EXPECT_EQ(ctx.dirty, TRect(10, 40, 7, 1));
    EXPECT_EQ(ctx.curX, 10);
    EXPECT_EQ(ctx.curY, 40);
    // Accumulates over blits through the context; a blit that clips to nothing adds nothing.
    EXPECT_TRUE(BltRectTile32ToTile32(&ctx, dst, 100, 50, src, 0, 0, 20, 3, nullptr));
    // The second blit covers columns 100 to 121, the two extra ones included, and rows 50 to 52.
    // Joined with columns 10 to 16 of row 40 this spans 10 to 121 and 40 to 52, so 112 x 13.
    EXPECT_EQ(ctx.dirty, TRect(10, 40, 112, 13));
    // One blit starts past the destination's right edge and the next at source column 300, the
    // first outside. Both clip to nothing, return false and leave the collected rectangle alone.
    EXPECT_FALSE(BltRectTile32ToTile32(&ctx, dst, 400, 50, src, 0, 0, 20, 3, nullptr));
    EXPECT_FALSE(BltRectTile32ToTile32(&ctx, dst, 0, 0, src, 300, 0, 20, 3, nullptr));
    EXPECT_EQ(ctx.dirty, TRect(10, 40, 112, 13));
}

TEST(TiledBlit, ASlotWithoutRowBuffersWritesNothing)
{
    CImageTile32 src, dst;
    MakeFixture(src, 300, 200, 2);
    ASSERT_TRUE(dst.Resize(300, 200));
    for (int slot : {16, -2, 1000}) {
        TBlendContext32 ctx = InitBlendParams32(kOpCopy);
        ctx.slot = slot;
        // The result tells that the clipped area was not empty, not that pixels were written: it
        // is true here although the slot has no row buffers.
        EXPECT_TRUE(BltRectTile32ToTile32(&ctx, dst, 0, 0, src, 0, 0, 300, 200, nullptr)) << slot;
        EXPECT_TRUE(ctx.dirty.IsEmpty()) << slot;
        CImage32 plain(300, 200);
        // A known fill shows that the plain destination, which has no tiles to count, was not
        // written either.
        plain.Fill(0x12345678);
        EXPECT_TRUE(BltRectTile32ToImage32(&ctx, plain, 0, 0, src, 0, 0, 300, 200, nullptr)) << slot;
        EXPECT_EQ(Get(plain, 200, 10), 0x12345678u) << slot;
    }
    EXPECT_FALSE(dst.HasTiles());

    // Slot 15 and -1 (slot 0) write; the plain blits use slot 0 whatever the context says.
    for (int slot : {15, -1}) {
        CImageTile32 out;
        ASSERT_TRUE(out.Resize(300, 200));
        TBlendContext32 ctx = InitBlendParams32(kOpCopy);
        ctx.slot = slot;
        EXPECT_TRUE(BltRectTile32ToTile32(&ctx, out, 0, 0, src, 0, 0, 300, 200, nullptr));
        ExpectEqualTo(out, TMirror<CImageTile32>(src), "slot");
    }
    CImageTile32 out;
    ASSERT_TRUE(out.Resize(300, 200));
    TBlendContext32 ctx = InitBlendParams32(kOpCopy);
    ctx.slot = 16;
    EXPECT_TRUE(out.BltRect(&ctx, 0, 0, src, 0, 0, 300, 200));
    ExpectEqualTo(out, TMirror<CImageTile32>(src), "plain blit");

    // A source image without row buffers gives no rows either.
    CImageTile32 noBuffers;
    MakeFixture(noBuffers, 300, 200, 2);
    // Freed after the fixture is built, so the source still has its pixels but no buffers to read
    // rows into.
    noBuffers.FreeRowBuffers();
    TBlendContext32 c2 = InitBlendParams32(kOpCopy);
    EXPECT_TRUE(BltRectTile32ToTile32(&c2, dst, 0, 0, noBuffers, 0, 0, 300, 200, nullptr));
    EXPECT_TRUE(c2.dirty.IsEmpty());
    EXPECT_FALSE(dst.HasTiles());
}

// ---- Masks ----

TEST(TiledBlit, MaskValuesLowerValuesAndClearBitsFromHalfOn)
{
    struct Case {
        uint16_t m;
        bool uniform;      // the mask as a uniform tile rather than pixels
        int offsetX;
        int firstLowered;  // columns before it are untouched
        uint8_t value;     // 200 lowered
        uint8_t bit;       // 1 lowered
    };
    // Lowering 200 by 0x7FFF uses the high byte 127: 127 x 200 + 1 = 25401 reduces to 99 and
    // leaves 101, while the bit stays set. An offset of -5 makes columns 0 to 4 read outside the
    // mask, so lowering starts at column 5. In the last case firstLowered equals the width, so no
    // column counts as lowered.
    const Case cases[] = {
        {0x8000, false, 0, 0, 100, 0}, {0x8000, true, 0, 0, 100, 0}, {0x7fff, false, 0, 0, 101, 1},
        {0x7fff, true, 0, 0, 101, 1},  {0xffff, true, 0, 0, 0, 0},   {0x8000, false, -5, 5, 100, 0},
        {0x8000, true, -5, 5, 100, 0}, {0x0000, false, 0, 20, 200, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.m << (c.uniform ? " uniform" : "") << " offset "
                                        << std::dec << c.offsetX);
        CImageTile16 mask;
        ASSERT_TRUE(mask.Resize(20, 3));
        if (c.uniform)
            mask.SetTileValue(0, 0, c.m);
        else
            for (int x = 0; x < 20; ++x)
                mask.SetPixel(x, 1, c.m);
        // The vertical offset of 1 makes source row 0 read mask row 1, the only row filled in the
        // pixel cases. Ignoring the offset would read zeros and lower nothing.
        const TMaskList masks = {{&mask, c.offsetX, 1}};

        CImageTile8 src8;
        ASSERT_TRUE(src8.Resize(20, 1));
        src8.SetTileValue(0, 0, 200);
        CImage8 dst8(20, 1);
        TBlendContext8 c8 = InitBlendParams8(kOpCopy);
        EXPECT_TRUE(BltRectTile8ToImage8(&c8, dst8, 0, 0, src8, 0, 0, 20, 1, &masks));

        CImageTile1 src1, dst1;
        ASSERT_TRUE(src1.Resize(20, 1));
        ASSERT_TRUE(dst1.Resize(20, 1));
        src1.SetTileValue(0, 0, 1);
        TBlendContextBits c1;
        c1.Init(kOpCopy);
        EXPECT_TRUE(BltRectTile1ToTile1(&c1, dst1, 0, 0, src1, 0, 0, 20, 1, &masks));
        for (int x = 0; x < 20; ++x) {
            const bool lowered = x >= c.firstLowered;
            EXPECT_EQ(Get(dst8, x, 0), lowered ? c.value : 200) << x;
            EXPECT_EQ(Get(dst1, x, 0), lowered ? c.bit : 1) << x;
        }
    }
}

TEST(TiledBlit, MasksApplyOneAfterAnother)
{
    CImageTile32 src, dst;
    ASSERT_TRUE(src.Resize(4, 1));
    ASSERT_TRUE(dst.Resize(4, 1));
    src.SetTileValue(0, 0, 0xC8102030u);  // alpha 200
    CImageTile16 half;
    ASSERT_TRUE(half.Resize(4, 1));
    half.SetTileValue(0, 0, 0x8000);
    // Listing one mask twice separates applying them in turn from taking the strongest: in turn,
    // alpha ends at a quarter, otherwise it would stay at half.
    const TMaskList masks = {{&half, 0, 0}, {&half, 0, 0}};
    TBlendContext32 ctx = InitBlendParams32(kOpCopy);
    EXPECT_TRUE(BltRectTile32ToTile32(&ctx, dst, 0, 0, src, 0, 0, 4, 1, &masks));
    EXPECT_EQ(Get(dst, 3, 0), 0x32102030u);  // 200 -> 100 -> 50, colour kept

    CImageTile64 src64, dst64;
    ASSERT_TRUE(src64.Resize(4, 1));
    ASSERT_TRUE(dst64.Resize(4, 1));
    src64.SetTileValue(0, 0, 0xFFFF000100020003ull);
    TBlendContext64 c64;
    c64.Init(kOpCopy);
    EXPECT_TRUE(BltRectTile64ToTile64(&c64, dst64, 0, 0, src64, 0, 0, 4, 1, &masks));
    // 65535 - R16(65535 x 0x8000) = 32767, then 32767 - R16(32767 x 0x8000) = 16384.
    EXPECT_EQ(Get(dst64, 0, 0), 0x4000000100020003ull);
}

// ---- Parallel blits ----

namespace {

// One band of work. The images and masks are borrowed and shared by all tasks, and must outlive
// the run; dirty belongs to the task alone, so collecting it needs no lock.
struct TTiledBlitBandTask {
    const CImageTile32* src;
    CImageTile32* dst;
    const TMaskList* masks;
    int band;
    TRect dirty;
};

void TiledBlitBandTask(void* param)
{
    int32_t slot, threadCount, taskId;
    // Get fills the three numbers by reference and returns the pointer that was put into the list
    // for this task.
    auto* t = static_cast<TTiledBlitBandTask*>(static_cast<TParallelFuncParam*>(param)->Get(slot, threadCount, taskId));
    TBlendContext32 ctx = InitBlendParams32(kOpNormal);
    // Tasks running at the same time need different slots, as the slot selects the row buffers;
    // sharing one would mix their rows.
    ctx.slot = slot;
    // A band writes 128 rows from a multiple of 128, exactly one tile row, so no two tasks write
    // to the same tile. The source starts three rows higher: band 1 reads rows 125 to 252, and
    // band 0 starts at -3 and loses its first three rows to clipping, just as the serial blit
    // does.
    BltRectTile32ToTile32(&ctx, *t->dst, 7, t->band * 128, *t->src, 0, t->band * 128 - 3, 300, 128, t->masks);
    t->dirty = ctx.dirty;
}

}  // namespace

// One context per task with the task's slot, destination tiles created first, one tile row per task.
TEST(TiledBlit, ParallelBandsEqualTheSerialBlit)
{
    constexpr int kBands = 24, W = 300, H = kBands * 128;
    CImageTile32 src, serial, parallel;
    MakeFixture(src, W, H, 1);
    MakeFixture(serial, W, H, 2);
    ASSERT_TRUE(parallel.CopyFrom(serial));
    CImageTile16 mask;
    MakeMask(mask, W, H);
    const TMaskList masks = {{&mask, 11, 5}};

    TBlendContext32 ctx = InitBlendParams32(kOpNormal);
    EXPECT_TRUE(BltRectTile32ToTile32(&ctx, serial, 7, 0, src, 0, -3, W, H, &masks));

    // Leaves the tasks no tile to create in the area while others are running. The parallel image
    // can then hold tiles that the serial one lacks, which is why the two are compared by pixels
    // and not with ExpectSameTiles.
    parallel.AllocTilesInRect(0, 0, W, H);
    std::vector<TTiledBlitBandTask> tasks;
    for (int b = 0; b < kBands; ++b)
        tasks.push_back({&src, &parallel, &masks, b, TRect()});
    std::vector<void*> list;
    // Addresses are taken only after the vector is complete, because a push_back can move its
    // elements and leave earlier pointers dangling.
    for (auto& t : tasks)
        list.push_back(&t);
    SetMultiThreadEnabled(true);
    // Sixteen threads match the slots that have row buffers, 0 to 15. The override is set back to
    // 0 after the run so that it does not carry over into other tests.
    SetThreadCountOverride(16);
    CParallelRunner runner(TiledBlitBandTask);
    runner.Run(list);
    SetThreadCountOverride(0);
    EXPECT_EQ(runner.state, 2);

    ExpectEqualTo(parallel, TMirror<CImageTile32>(serial), "parallel");
    TRect dirty;
    for (const auto& t : tasks)
        dirty.Unite(t.dirty);
    // Each task saw only its own band, so the union of their rectangles has to rebuild the one
    // that the serial context collected.
    EXPECT_EQ(dirty, ctx.dirty);
}

// ---- Copies ----

// Each copy is its blit with a fresh op 0 context at full opacity over the given area.
TEST(TiledBlitCopies, RunTheirBlitWithACopyContext)
{
    CImageTile32 s32, d32;
    CImageTile64 s64, d64;
    CImageTile16 s16, d16;
    CImageTile8 s8, d8;
    CImageTile1 s1, d1;
    CImage32 p32, dp32;
    CImage1 p1;
    MakeFixture(s32, 300, 200, 1);
    MakeFixture(s64, 300, 200, 1);
    MakeFixture(s16, 300, 200, 1);
    MakeFixture(s8, 300, 200, 1);
    MakeFixture(s1, 300, 200, 1);
    MakeFixture(p32, 129, 129, 1);
    MakeFixture(p1, 129, 129, 1);
    MakeFixture(d32, 129, 129, 2);
    MakeFixture(d64, 129, 129, 2);
    MakeFixture(d16, 129, 129, 2);
    MakeFixture(d8, 129, 129, 2);
    MakeFixture(d1, 129, 129, 2);
    MakeFixture(dp32, 300, 200, 2);
    CImageTile16 mask;
    MakeMask(mask, 300, 200);
    const TMaskList masks = {{&mask, -4, 9}};
    const TRect r(20, 100, 150, 60);

    // Runs copy(a) and blit(b, ctx) on two duplicates of dst and compares them.
    const auto same = [](const auto& dst, auto copy, auto blit, const char* what) {
        using I = std::decay_t<decltype(dst)>;
        // The type is taken from the argument, so one lambda serves all destination formats. Both
        // duplicates start from a patterned image, which exposes pixels written outside the area
        // as well as wrong ones inside.
        I a, b;
        Duplicate(a, dst);
        Duplicate(b, dst);
        EXPECT_TRUE(copy(a)) << what;
        EXPECT_TRUE(blit(b)) << what;
        ExpectEqualTo(a, TMirror<I>(b), what);
    };
    // The blit through an op 0 context of the destination format (with the copy's colour).
#define OP0(TCtx, call)            \
    [&](auto& d) {                 \
        TCtx c;                    \
        c.Init(kOpCopy);           \
        return call;               \
    }
// The colour has to be the one passed to the copy, otherwise formats that take their colour from
// the context would differ.
#define OP0_COLOUR(TCtx, call)     \
    [&](auto& d) {                 \
        TCtx c;                    \
        c.Init(kOpCopy);           \
        c.colour = 0xFF336699u;    \
        return call;               \
    }
    // CopyRect keeps the position, so the rectangle's corner appears as both source and
    // destination. In the 129 x 129 destination its 150 x 60 pixels are cut to 109 x 29.
    same(d32, [&](auto& d) { return d.CopyRect(s32, r); },
         OP0(TBlendContext32, d.BltRect(&c, 20, 100, s32, 20, 100, 150, 60)), "CopyRect 32");
    same(d64, [&](auto& d) { return d.CopyRect(s64, r); },
         OP0(TBlendContext64, d.BltRect(&c, 20, 100, s64, 20, 100, 150, 60)), "CopyRect 64");
    same(d32, [&](auto& d) { return d.CopyImageAt(-5, 9, s32); },
         OP0(TBlendContext32, d.BltRect(&c, -5, 9, s32, 0, 0, 300, 200)), "CopyImageAt 32");
    same(d16, [&](auto& d) { return d.CopyImageAt(-5, 9, s16); },
         OP0(TBlendContext16, d.BltRect(&c, -5, 9, s16, 0, 0, 300, 200)), "CopyImageAt 16");
    same(d8, [&](auto& d) { return d.CopyImageAt(-5, 9, s8); },
         OP0(TBlendContext8, d.BltRectNoMask(&c, -5, 9, s8, 0, 0, 300, 200)), "CopyImageAt 8");
    same(d1, [&](auto& d) { return d.CopyImageAt(-5, 9, s1); },
         OP0(TBlendContextBits, d.BlendRect(&c, -5, 9, s1, 0, 0, 300, 200)), "CopyImageAt 1");
    same(d32, [&](auto& d) { return d.CopyImage(3, -4, p32, 0xFF336699u); },
         OP0_COLOUR(TBlendContext32, BltRectImage32ToTile32(&c, d, 3, -4, p32, 0, 0, 129, 129)), "CopyImage");
    same(dp32, [&](auto& d) { return CopyImage1ToImage32(d, 30, 40, p1, 0xFF336699u); },
         OP0_COLOUR(TBlendContext32, BltRectImage1ToImage32(&c, d, 30, 40, p1, 0, 0, 129, 129)),
         "CopyImage1ToImage32");
    same(d32, [&](auto& d) { return CopyTile64ToTile32(d, 6, 7, s64, &masks); },
         OP0(TBlendContext32, BltRectTile64ToTile32(&c, d, 6, 7, s64, 0, 0, 300, 200, &masks)),
         "CopyTile64ToTile32");
    same(d8, [&](auto& d) { return CopyTile16ToTile8(d, 6, 7, s16, &masks); },
         OP0(TBlendContext8, BltRectTile16ToTile8(&c, d, 6, 7, s16, 0, 0, 300, 200, &masks)), "CopyTile16ToTile8");
    same(d32, [&](auto& d) { return CopyRectTile64ToTile32(d, 6, 7, s64, r, &masks); },
         OP0(TBlendContext32, BltRectTile64ToTile32(&c, d, 6, 7, s64, 20, 100, 150, 60, &masks)),
         "CopyRectTile64ToTile32");
    same(d64, [&](auto& d) { return CopyRectTile64ToTile64(d, 6, 7, s64, 20, 100, 150, 60, &masks); },
         OP0(TBlendContext64, BltRectTile64ToTile64(&c, d, 6, 7, s64, 20, 100, 150, 60, &masks)),
         "CopyRectTile64ToTile64");
    same(d64, [&](auto& d) { return CopyRectTile64ToTile64(d, 6, 7, s64, r, &masks); },
         OP0(TBlendContext64, BltRectTile64ToTile64(&c, d, 6, 7, s64, 20, 100, 150, 60, &masks)),
         "CopyRectTile64ToTile64 rect");
    same(d64, [&](auto& d) { return CopyRectTile32ToTile64(d, 6, 7, s32, 20, 100, 150, 60, &masks); },
         OP0(TBlendContext64, BltRectTile32ToTile64(&c, d, 6, 7, s32, 20, 100, 150, 60, &masks)),
         "CopyRectTile32ToTile64");
    same(d64, [&](auto& d) { return CopyRectTile32ToTile64(d, 6, 7, s32, r, &masks); },
         OP0(TBlendContext64, BltRectTile32ToTile64(&c, d, 6, 7, s32, 20, 100, 150, 60, &masks)),
         "CopyRectTile32ToTile64 rect");
    same(d16, [&](auto& d) { return CopyRectTile8ToTile16(d, 6, 7, s8, 20, 100, 150, 60, &masks); },
         OP0(TBlendContext16, PaintMasked16(&c, d, 6, 7, s8, 20, 100, 150, 60, &masks)), "CopyRectTile8ToTile16");
#undef OP0
#undef OP0_COLOUR

    // Op 0 between equal formats is a plain copy.
    CImageTile32 at;
    // 90 + 300 and 50 + 200 fit into 400 x 300, so the copy is not clipped and each sampled
    // position has its counterpart.
    ASSERT_TRUE(at.Resize(400, 300));
    EXPECT_TRUE(at.CopyImageAt(90, 50, s32));
    for (int y = 0; y < 200; y += 7)
        for (int x = 0; x < 300; x += 3)
            ASSERT_EQ(Get(at, x + 90, y + 50), Get(s32, x, y)) << x << "," << y;
    EXPECT_EQ(Get(at, 89, 50), 0u);
}

// ---- 8-bit conversions ----

TEST(TiledBlitConversions, FromAndToAPlainImageRoundTrip)
{
    CImage8 plain(300, 200);
    // The loop below leaves out tile (0, 0), so its zeros come from this fill.
    plain.Fill(0);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            if (x >= 128 || y >= 128)  // tile (0, 0) stays zero
                plain.SetPixel(x, y, uint8_t(Mix(uint64_t(y) << 16 | x) >> 11));
    CImageTile8 tiled;
    MakeFixture(tiled, 129, 129, 2);  // cleared by the conversion
    ASSERT_TRUE(tiled.CopyFromImage(plain));
    EXPECT_EQ(tiled.Width(), 300);
    EXPECT_EQ(tiled.Height(), 200);
    // A square of nothing but zeros gets no tile, although its pixels were present in the plain
    // image.
    EXPECT_EQ(tiled.GetTile(0, 0), nullptr);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            ASSERT_EQ(Get(tiled, x, y), Get(plain, x, y)) << x << "," << y;

    CImage8 back(5, 5);
    ASSERT_TRUE(tiled.CopyToImage(back));
    ASSERT_EQ(back.Width(), 300);
    ASSERT_EQ(back.Height(), 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            ASSERT_EQ(Get(back, x, y), Get(plain, x, y)) << x << "," << y;

    // Unallocated tiles fill their square, cut to the image, with their uniform value.
    tiled.SetTileValue(2, 1, 77);
    ASSERT_TRUE(tiled.CopyToImage(back));
    // Tile (2, 1) starts at column 256 and row 128 and would reach to 383 and 255, but the image
    // ends at 299 and 199. Column 255 belongs to its neighbour and keeps its old value.
    EXPECT_EQ(Get(back, 256, 128), 77);
    EXPECT_EQ(Get(back, 299, 199), 77);
    EXPECT_EQ(Get(back, 255, 199), Get(plain, 255, 199));

    // A size the tiled image cannot take fails.
    CImage8 none(0, 0);
    ASSERT_EQ(none.Width(), 0);
    EXPECT_FALSE(tiled.CopyFromImage(none));
}

// The coverage paints onto 32-, 64- and 1-bit tiles and the tiled-onto-band blits reach the same pixels as
// the pair's span applied by hand.
TEST(TiledBlitCoverage, PaintMaskedAndBandBlitsFollowTheirSpans)
{
    // 130 columns reach two pixels into a second tile, and one painted pixel lies on either side
    // of the border.
    koru::CImageTile8 cover;
    ASSERT_TRUE(cover.Resize(130, 3));
    cover.SetPixel(0, 0, 255);
    cover.SetPixel(129, 1, 128);

    koru::CImageTile32 t32;
    ASSERT_TRUE(t32.Resize(130, 3));
    TBlendContext32 c32 = InitBlendParams32(kOpNormal);
    c32.colour = 0xFF102030;
    EXPECT_TRUE(koru::PaintMasked32(&c32, t32, 0, 0, cover, 0, 0, 130, 3, nullptr));
    uint32_t p32 = 0;
    t32.GetPixel(&p32, 0, 0);
    EXPECT_EQ(p32, 0xFF102030u);
    t32.GetPixel(&p32, 129, 1);
    // Over an empty destination the coverage itself becomes the alpha: 128 of an opaque colour
    // gives 128. Full coverage gives the colour as it is, and pixel (1, 0) without coverage stays
    // empty.
    EXPECT_EQ(p32 >> 24, 128u);
    t32.GetPixel(&p32, 1, 0);
    EXPECT_EQ(p32, 0u);

    koru::CImageTile64 t64;
    ASSERT_TRUE(t64.Resize(130, 3));
    TBlendContext64 c64;
    c64.Init(kOpNormal);
    EXPECT_TRUE(koru::PaintMasked64(&c64, t64, 0, 0, cover, 0, 0, 130, 3, nullptr));
    uint64_t p64 = 0;
    t64.GetPixel(&p64, 0, 0);
    EXPECT_EQ(p64 >> 48, 0xffffu);

    koru::CImageTile1 t1;
    ASSERT_TRUE(t1.Resize(130, 3));
    TBlendContextBits c1;
    c1.Init(kOpNormal);
    EXPECT_TRUE(koru::PaintMasked1(&c1, t1, 0, 0, cover, 0, 0, 130, 3, nullptr));
    uint8_t bit = 0;
    t1.GetPixel(&bit, 0, 0);
    EXPECT_EQ(bit, 1);
    t1.GetPixel(&bit, 1, 0);
    EXPECT_EQ(bit, 0);

    // Tiled 64- and 1-bit layers onto a plain 32-bit band, and onto a 64-bit band.
    const auto at = [](const koru::CImage32& im, int x, int y) { uint32_t v = 0; im.GetPixel(&v, x, y); return v; };
    koru::CImage32 band;
    ASSERT_TRUE(band.Resize(130, 3));
    band.Fill(0);
    TBlendContext32 cb = InitBlendParams32(kOpNormal);
    EXPECT_TRUE(koru::BltRectTileToImage(&cb, band, 0, 0, t64, 0, 0, 130, 3));
    EXPECT_EQ(at(band, 0, 0) >> 24, 0xffu);
    // Cleared again because the normal op blends over what is there, and the first blit would
    // shine through where the one-bit layer is empty.
    band.Fill(0);
    cb.colour = 0xFF00FF00;
    EXPECT_TRUE(koru::BltRectTileToImage(&cb, band, 0, 0, t1, 0, 0, 130, 3));
    EXPECT_EQ(at(band, 0, 0), 0xFF00FF00u);
    EXPECT_EQ(at(band, 1, 0), 0u);
    koru::CImage64 band64;
    ASSERT_TRUE(band64.Resize(130, 3));
    band64.Fill(0);
    TBlendContext64 cb64;
    cb64.Init(kOpNormal);
    EXPECT_TRUE(koru::BltRectTileToImage(&cb64, band64, 0, 0, t32, 0, 0, 130, 3));
    uint64_t q = 0;
    band64.GetPixel(&q, 0, 0);
    uint32_t src00 = 0;
    t32.GetPixel(&src00, 0, 0);
    // The expected value is the same span run on a single pixel over 0, the value the band was
    // filled with.
    EXPECT_EQ(q, SpanPixel(&cb64, GetSpanFunc32To64(&cb64), uint64_t(0), src00));
    EXPECT_FALSE(koru::BltRectTileToImage(&cb64, band64, 200, 0, t32, 0, 0, 130, 3));
}

TEST(TiledBlit, WideningCopiesMultiplyBy257)
{
    CImageTile8 src8;
    src8.Resize(200, 10);
    src8.SetPixel(130, 2, 0x7F);
    src8.SetPixel(131, 2, 0xFF);
    CImageTile16 dst16;
    dst16.Resize(200, 10);
    dst16.SetPixel(0, 0, 0x1234);
    ASSERT_TRUE(ConvertCopy8To16(dst16, 1, 1, src8, 130, 2, 2, 1));
    uint16_t v = 0;
    dst16.GetPixel(&v, 1, 1);
    // 0x7F x 257 = 32639 = 0x7F7F: multiplying by 257 repeats the byte, so 0 stays 0 and 0xFF
    // reaches the full 0xFFFF. The source pixels sit in the second tile.
    EXPECT_EQ(v, 0x7F7F);
    dst16.GetPixel(&v, 2, 1);
    EXPECT_EQ(v, 0xFFFF);
    dst16.GetPixel(&v, 0, 0);
    EXPECT_EQ(v, 0x1234);  // outside the copied rectangle

    CImageTile32 src32;
    src32.Resize(10, 10);
    src32.SetPixel(3, 4, 0x80FF0102u);
    CImageTile64 dst64, copy64;
    dst64.Resize(10, 10);
    copy64.Resize(10, 10);
    ASSERT_TRUE(ConvertCopy32To64(dst64, 0, 0, src32, 3, 4, 1, 1));
    uint64_t p = 0;
    dst64.GetPixel(&p, 0, 0);
    // Each channel is widened by itself, alpha included: 80, FF, 01 and 02 become 8080, FFFF, 0101
    // and 0202. The 64-bit copy that follows keeps the value exactly.
    EXPECT_EQ(p, 0x8080FFFF01010202ull);
    ASSERT_TRUE(ConvertCopy64To64(copy64, 5, 5, dst64, 0, 0, 1, 1));
    copy64.GetPixel(&p, 5, 5);
    EXPECT_EQ(p, 0x8080FFFF01010202ull);
}

// Op 0 of the 32-to-8 blit: each pixel's ink, R8(alpha x (255 - luma)), clipped to both images.
TEST(TiledBlit, Image32ToImage8InkTable)
{
    struct Case {
        uint32_t pixel;
        uint8_t value;
    };
    // For 0x40808080 the ink is 64 x (255 - 128) = 8128, and 8128 / 255 = 31.9 is expected as 31.
    // Half-transparent black gives 128 x 255 / 255 = 128, while white and fully transparent pixels
    // give none.
    const Case cases[8] = {
        {0xFF000000u, 255}, {0xFFFFFFFFu, 0},   {0x00000000u, 0},  {0x80000000u, 128},
        {0xFFFF0000u, 179}, {0xFF00FF00u, 106}, {0xFF0000FFu, 226}, {0x40808080u, 31},
    };
    CImage32 src(4, 2);
    for (int i = 0; i < 8; ++i)
        src.SetPixel(i % 4, i / 4, cases[i].pixel);
    CImage8 dst(6, 3);
    // 9 is not among the table's values, so an untouched pixel cannot be taken for a written one.
    dst.Fill(9);
    TBlendContext8 ctx = InitBlendParams8(kOpCopy);
    ctx.opacity = 255;
    ASSERT_TRUE(BltRectImage32ToImage8(&ctx, dst, 1, 1, src, 0, 0, 4, 2));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x) {
            const bool inside = x >= 1 && x <= 4 && y >= 1;
            // Undoes the blit's offset of (1, 1) to find the table entry: destination (4, 2) is (2
            // - 1) * 4 + 4 - 1 = 7, the last case.
            EXPECT_EQ(*dst.PixelAt(x, y), inside ? cases[(y - 1) * 4 + x - 1].value : 9) << x << "," << y;
        }

    // Cut on the right and at the top alike on both sides; nothing left gives false and writes nothing.
    dst.Fill(9);
    // At row -1 the first source row is cut off, so row 0 receives the second one, which begins
    // with case 4. Only columns 4 and 5 fit into the width of 6.
    ASSERT_TRUE(BltRectImage32ToImage8(&ctx, dst, 4, -1, src, 0, 0, 4, 2));
    EXPECT_EQ(*dst.PixelAt(4, 0), cases[4].value);
    EXPECT_EQ(*dst.PixelAt(5, 0), cases[5].value);
    EXPECT_EQ(*dst.PixelAt(3, 0), 9);
    EXPECT_EQ(*dst.PixelAt(4, 1), 9);
    // Both calls start exactly at an image's width, 6 for the destination and 4 for the source,
    // the first position where no column is left.
    EXPECT_FALSE(BltRectImage32ToImage8(&ctx, dst, 6, 0, src, 0, 0, 4, 2));
    EXPECT_FALSE(BltRectImage32ToImage8(&ctx, dst, 0, 0, src, 4, 0, 4, 2));
    EXPECT_EQ(*dst.PixelAt(0, 0), 9);
}
