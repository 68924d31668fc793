#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/blend/channel_math.h"
#include "core/tile/tiled_image.h"
#include "core/util/parallel_for.h"
#include "core/util/random.h"
#include "filters/base/gaussian_blur.h"

using koru::CImageTile16;
using koru::CImageTile32;
using koru::CImageTile64;
using koru::CImageTile8;

namespace {

// A plain copy of an image: the reference works on it pixel by pixel, straight from the formulas.
template <class V>
struct TPlain {
    int w = 0, h = 0;
    std::vector<V> px;
    TPlain(int width, int height) : w(width), h(height), px(size_t(width) * size_t(height), 0) {}
    V& at(int x, int y) { return px[size_t(y) * size_t(w) + size_t(x)]; }
};

template <class TTiled, class V>
TPlain<V> ToPlain(const TTiled& img)
{
    TPlain<V> p(img.Width(), img.Height());
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x)
            img.GetPixel(&p.at(x, y), x, y);
    return p;
}

// One line of a plain image: row or column i.
template <class V>
struct TLine {
    TPlain<V>* img;
    bool rows;
    int i;
    V& operator[](int p) const { return rows ? img->at(p, i) : img->at(i, p); }
    int Length() const { return rows ? img->w : img->h; }
};

struct TSums {
    int64_t n = 0, a = 0, c[3] = {0, 0, 0}, v = 0;
};

// Colour pixels of 32 bits (8-bit channels) and 64 bits (16-bit channels), alpha on top; plain values of
// 8 and 16 bits.
template <class V>
constexpr bool kColourPx = sizeof(V) >= 4;
template <class V>
constexpr int kChannelBits = sizeof(V) == 8 ? 16 : 8;

template <class V>
int64_t ChannelOf(V p, int c)
{
    return int64_t((uint64_t(p) >> (kChannelBits<V> * c)) & ((uint64_t(1) << kChannelBits<V>) - 1));
}

template <class V>
void Add(TSums& s, V p, int64_t weight)
{
    s.n += weight;
    if constexpr (kColourPx<V>) {
        const int64_t al = ChannelOf(p, 3);
        s.a += weight * al;
        for (int k = 0; k < 3; ++k)
            s.c[k] += weight * al * ChannelOf(p, k);
    } else {
        s.v += weight * int64_t(p);
    }
}

template <class V>
V Output(const TSums& s)
{
    if constexpr (kColourPx<V>) {
        if (s.n == 0 || s.a == 0)
            return 0;
        uint64_t out = uint64_t(s.a / s.n) << (3 * kChannelBits<V>);
        for (int k = 0; k < 3; ++k)
            out |= uint64_t(s.c[k] / s.a) << (kChannelBits<V> * k);
        return V(out);
    } else {
        return s.n == 0 ? V(0) : V(s.v / s.n);
    }
}

// Direct separable convolution of one line over [a, b): nothing written when the line is all 0.
template <class V>
void KernelLineRef(TLine<V> src, TLine<V> dst, int a, int b, const std::vector<int>& w)
{
    bool any = false;
    for (int p = a; p < b; ++p)
        any |= src[p] != 0;
    if (!any)
        return;
    const int n = int(w.size()) - 1;
    std::vector<V> out(size_t(b - a));
    for (int s = a; s < b; ++s) {
        TSums sum;
        for (int k = -n; k <= n; ++k)
            if (s + k >= a && s + k < b)
                Add(sum, src[s + k], w[size_t(std::abs(k))]);
        out[size_t(s - a)] = Output<V>(sum);
    }
    for (int s = a; s < b; ++s)
        dst[s] = out[size_t(s - a)];
}

// One box pass of half-width r over [a, b), summing each window afresh; the skip test reads up to r
// positions beyond, clamped to the line.
template <class V>
void BoxLineRef(TLine<V> src, TLine<V> dst, int a, int b, int r)
{
    bool any = false;
    for (int p = std::max(0, a - r); p <= std::min(src.Length() - 1, b + r); ++p)
        any |= src[p] != 0;
    if (!any)
        return;
    for (int s = a; s < b; ++s) {
        TSums sum;
        for (int p = std::max(a, s - r); p <= std::min(b - 1, s + r); ++p)
            Add(sum, src[p], 1);
        dst[s] = Output<V>(sum);
    }
}

struct TBox {
    int x0, x1, y0, y1;
};

template <class V>
void KernelBlurRef(TPlain<V>& img, const TBox& r, double sigma)
{
    const std::vector<int> w = MakeGaussKernel(sigma);
    TPlain<V> t1(img.w, img.h);
    for (int y = r.y0; y < r.y1; ++y)
        KernelLineRef(TLine<V>{&img, true, y}, TLine<V>{&t1, true, y}, r.x0, r.x1, w);
    for (int x = r.x0; x < r.x1; ++x)
        KernelLineRef(TLine<V>{&t1, false, x}, TLine<V>{&img, false, x}, r.y0, r.y1, w);
}

// Colour formats: three box passes per row, then per column.
template <class V>
void BoxBlurRefColour(TPlain<V>& img, const TBox& b, int r)
{
    TPlain<V> p(img.w, img.h);
    for (int y = b.y0; y < b.y1; ++y) {
        TLine<V> s{&img, true, y}, d{&p, true, y};
        BoxLineRef(s, d, b.x0, b.x1, r);
        BoxLineRef(d, s, b.x0, b.x1, r);
        BoxLineRef(s, d, b.x0, b.x1, r);
    }
    for (int x = b.x0; x < b.x1; ++x) {
        TLine<V> s{&p, false, x}, d{&img, false, x};
        BoxLineRef(s, d, b.y0, b.y1, r);
        BoxLineRef(d, s, b.y0, b.y1, r);
        BoxLineRef(s, d, b.y0, b.y1, r);
    }
}

// Plain formats: six single passes, rows and columns in turn.
template <class V>
void BoxBlurRefPlain(TPlain<V>& img, const TBox& b, int r)
{
    TPlain<V> p(img.w, img.h);
    for (int pass = 0; pass < 6; ++pass) {
        if (pass % 2 == 0)
            for (int y = b.y0; y < b.y1; ++y)
                BoxLineRef(TLine<V>{&img, true, y}, TLine<V>{&p, true, y}, b.x0, b.x1, r);
        else
            for (int x = b.x0; x < b.x1; ++x)
                BoxLineRef(TLine<V>{&p, false, x}, TLine<V>{&img, false, x}, b.y0, b.y1, r);
    }
}

// The blur of a plain copy straight from the formulas: the kernel below radius 9, else the box passes of
// half-width trunc(radius) (no wider than the image needs).
template <class V>
void BlurRef(TPlain<V>& img, const TBox& box, double radius)
{
    if (radius < 9.0)
        KernelBlurRef(img, box, radius);
    else if constexpr (kColourPx<V>)
        BoxBlurRefColour(img, box, int(std::min(radius, double(std::max(img.w, img.h)) + 1.0)));
    else
        BoxBlurRefPlain(img, box, int(std::min(radius, double(std::max(img.w, img.h)) + 1.0)));
}

// 150 x 140 (across tile edges): noisy opaque and translucent patches, transparent pixels that keep a
// colour, a fully empty band, and uniform tiles.
void MakeImage32(CImageTile32& img)
{
    img.Resize(150, 140);
    SeedRandom(7);
    for (int y = 0; y < 140; ++y)
        for (int x = 0; x < 150; ++x) {
            uint32_t p = 0;
            if (y < 20)
                p = 0;  // empty band
            else if (x < 30)
                p = 0xFF3060C0u;
            else if (x < 60)
                p = uint32_t(RandomInt() & 0xFF) << 24 | ((uint32_t(RandomInt()) << 9 ^ uint32_t(RandomInt())) & 0xFFFFFF);
            else if (x < 70)
                p = 0x00FFFFFFu;  // transparent with a colour
            else if ((x + y) % 17 == 0)
                p = 0xFF000000u | ((uint32_t(RandomInt()) << 9 ^ uint32_t(RandomInt())) & 0xFFFFFF);
            img.SetPixel(x, y, p);
        }
}

void MakeImage8(CImageTile8& img)
{
    img.Resize(150, 140);
    SeedRandom(11);
    for (int y = 0; y < 140; ++y)
        for (int x = 0; x < 150; ++x) {
            uint8_t v = 0;
            if (y >= 20)
                v = x < 40 ? 200 : (x < 80 ? uint8_t(RandomInt() & 0xFF) : ((x * y) % 23 == 0 ? 1 : 0));
            img.SetPixel(x, y, v);
        }
}

// The 32- and 8-bit images widened to 16 bits per value: low bytes hashed, a zero stays zero and 255
// becomes 65535 in every other row, so full values meet the mixes and sums.
void MakeImage64(CImageTile64& img)
{
    CImageTile32 base;
    MakeImage32(base);
    img.Resize(base.Width(), base.Height());
    for (int y = 0; y < base.Height(); ++y)
        for (int x = 0; x < base.Width(); ++x) {
            uint32_t p = 0;
            base.GetPixel(&p, x, y);
            uint64_t q = 0;
            for (int c = 0; c < 4; ++c) {
                const uint64_t v = (p >> (8 * c)) & 0xFF;
                const uint64_t hashed = (uint32_t(x * 131 + y * 71 + c * 29) * 2654435761u) >> 24;
                const uint64_t low = (y % 2 == 0 && v == 255) ? 0xFF : hashed;
                q |= (v == 0 ? 0 : (v << 8 | low)) << (16 * c);
            }
            img.SetPixel(x, y, q);
        }
}

void MakeImage16(CImageTile16& img)
{
    CImageTile8 base;
    MakeImage8(base);
    img.Resize(base.Width(), base.Height());
    for (int y = 0; y < base.Height(); ++y)
        for (int x = 0; x < base.Width(); ++x) {
            uint8_t v = 0;
            base.GetPixel(&v, x, y);
            const uint16_t low = uint16_t((uint32_t(x * 37 + y * 101) * 2654435761u) >> 24);
            img.SetPixel(x, y, v == 0 ? uint16_t(0) : (v == 200 ? uint16_t(65535) : uint16_t(v << 8 | low)));
        }
}

TFilterArea AreaOf(const TBox& b)
{
    TFilterArea area;
    area.Init();
    area.bounds = TRect(b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
    return area;
}

// The blur of the image against the reference on its plain copy, every pixel (outside the bounds too).
template <class TTiled, class FBlur>
void ExpectBlurMatchesReference(TTiled& img, const TBox& box, double radius, const FBlur& blur)
{
    using V = typename TTiled::Value;
    TPlain<V> want = ToPlain<TTiled, V>(img);
    BlurRef(want, box, radius);
    blur(AreaOf(box), img, radius);
    ASSERT_EQ((ToPlain<TTiled, V>(img).px), want.px) << sizeof(V) * 8 << "-bit radius " << radius;
}

struct TThreadsRestore {
    ~TThreadsRestore() { SetMultiThreadEnabled(true); }
};

}  // namespace

TEST(GaussianBlur, KernelWeights)
{
    EXPECT_EQ(MakeGaussKernel(0.5), (std::vector<int>{64, 8}));
    EXPECT_EQ(MakeGaussKernel(1.0), (std::vector<int>{64, 38, 8, 0}));
    EXPECT_EQ(MakeGaussKernel(2.0), (std::vector<int>{64, 56, 38, 20, 8, 2, 0}));
    EXPECT_EQ(MakeGaussKernel(8.0).size(), 25u);
    EXPECT_EQ(MakeGaussKernel(8.99).size(), 27u);
    EXPECT_TRUE(MakeGaussKernel(0.0).empty());
    EXPECT_TRUE(MakeGaussKernel(std::nan("")).empty());
}

// Both methods, every format, against the reference, serial and threaded.
TEST(GaussianBlur, MatchesTheDirectReferenceOnEveryPath)
{
    TThreadsRestore restore;
    const TBox boxes[] = {{0, 150, 0, 140}, {5, 141, 3, 137}};
    const double radii[] = {0.5, 1.0, 2.5, 4.0, 8.99, 9.0, 9.7, 14.0, 400.0};
    for (bool threads : {false, true}) {
        SetMultiThreadEnabled(threads);
        for (const TBox& box : boxes)
            for (double radius : radii) {
                SCOPED_TRACE(testing::Message() << "bounds x " << box.x0 << " threads " << threads);
                CImageTile32 img32;
                MakeImage32(img32);
                ExpectBlurMatchesReference(img32, box, radius, GaussBlur32);
                CImageTile64 img64;
                MakeImage64(img64);
                ExpectBlurMatchesReference(img64, box, radius, GaussBlur64);
                CImageTile16 img16;
                MakeImage16(img16);
                ExpectBlurMatchesReference(img16, box, radius, GaussBlur16);
                CImageTile8 img8;
                MakeImage8(img8);
                ExpectBlurMatchesReference(img8, box, radius, GaussBlur8);
            }
    }
}

// A radius of 9 or more blurs by the box passes also where the image is narrower than the radius.
TEST(GaussianBlur, LargeRadiusOnASmallImage)
{
    for (double radius : {9.0, 20.0, 150.0}) {
        CImageTile32 img32;
        img32.Resize(5, 4);
        CImageTile8 img8;
        img8.Resize(5, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x) {
                img32.SetPixel(x, y, (x + y) % 3 == 0 ? 0xFF20A0F0u : 0x40102030u * uint32_t(x + 1));
                img8.SetPixel(x, y, uint8_t(x * 60 + y));
            }
        ExpectBlurMatchesReference(img32, {0, 5, 0, 4}, radius, GaussBlur32);
        ExpectBlurMatchesReference(img8, {0, 5, 0, 4}, radius, GaussBlur8);
        uint32_t corner = 0;
        img32.GetPixel(&corner, 0, 0);
        EXPECT_NE(corner, 0xFF20A0F0u) << radius;
    }
}

// The split over tasks never shows in the pixels: serial against 2, 3, 5 and 16 tasks on a height that no
// band of tile rows divides, for both methods of both colour formats.
TEST(GaussianBlur, ThreadCountDoesNotChangeThePixels)
{
    TThreadsRestore restore;
    struct TThreadOverrideRestore {
        ~TThreadOverrideRestore() { SetThreadCountOverride(0); }
    } overrideRestore;
    CImageTile32 source;
    source.Resize(300, 517);
    for (int y = 0; y < 517; ++y)
        for (int x = 0; x < 300; ++x) {
            uint32_t v = uint32_t(x) * 0x9E3779B1u ^ uint32_t(y) * 0x85EBCA77u;
            v ^= v >> 15;
            source.SetPixel(x, y, (y / 40) % 3 == 1 ? 0u : v * 0x2C1B3C6Du);
        }
    CImageTile64 source64;
    source64.Resize(300, 517);
    for (int y = 0; y < 517; ++y)
        for (int x = 0; x < 300; ++x) {
            uint32_t p = 0;
            source.GetPixel(&p, x, y);
            source64.SetPixel(x, y, uint64_t(p) * 0x10001u ^ uint64_t(x));
        }
    const TFilterArea area = AreaOf({3, 297, 1, 517});
    for (double radius : {3.0, 25.0}) {
        SetMultiThreadEnabled(false);
        CImageTile32 serial;
        serial.CopyFrom(source);
        GaussBlur32(area, serial, radius);
        CImageTile64 serial64;
        serial64.CopyFrom(source64);
        GaussBlur64(area, serial64, radius);
        SetMultiThreadEnabled(true);
        for (int threads : {2, 3, 5, 16}) {
            SetThreadCountOverride(threads);
            CImageTile32 img;
            img.CopyFrom(source);
            GaussBlur32(area, img, radius);
            ASSERT_EQ((ToPlain<CImageTile32, uint32_t>(img).px), (ToPlain<CImageTile32, uint32_t>(serial).px))
                << radius << " " << threads;
            CImageTile64 img64;
            img64.CopyFrom(source64);
            GaussBlur64(area, img64, radius);
            ASSERT_EQ((ToPlain<CImageTile64, uint64_t>(img64).px), (ToPlain<CImageTile64, uint64_t>(serial64).px))
                << radius << " " << threads;
        }
    }
}

TEST(GaussianBlur, WorkedExamplesAndUniformColour)
{
    // Opaque red beside two transparent pixels, sigma 1: alpha 148, 69, 18, colour pure red.
    CImageTile32 row;
    row.Resize(3, 1);
    row.SetPixel(0, 0, 0xFFFF0000u);
    GaussBlur32(AreaOf({0, 3, 0, 1}), row, 1.0);
    const uint32_t want[3] = {0x94FF0000u, 0x45FF0000u, 0x12FF0000u};
    for (int x = 0; x < 3; ++x) {
        uint32_t p = 0;
        row.GetPixel(&p, x, 0);
        EXPECT_EQ(p, want[x]) << x;
    }

    // A uniform opaque colour stays exactly itself up to the edges, by both methods; the image outside
    // the bounds keeps its own colour.
    for (double radius : {3.0, 20.0}) {
        CImageTile32 img;
        img.Resize(300, 200);
        for (int row = 0; row < img.TilesY(); ++row)
            for (int col = 0; col < img.TilesX(); ++col)
                img.SetTileValue(col, row, 0xFF204080u);
        img.SetPixel(0, 0, 0xFF000000u);
        GaussBlur32(AreaOf({1, 250, 1, 199}), img, radius);
        for (int y = 0; y < 200; y += 7)
            for (int x = 0; x < 300; x += 7) {
                uint32_t p = 0;
                img.GetPixel(&p, x, y);
                ASSERT_EQ(p, (x == 0 && y == 0) ? 0xFF000000u : 0xFF204080u) << radius << " " << x << " " << y;
            }
        CImageTile64 img64;
        img64.Resize(300, 200);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x)
                img64.SetPixel(x, y, (x == 0 && y == 0) ? 0xFFFF000000000000ull : 0xFFFF2345A6789ABCull);
        GaussBlur64(AreaOf({1, 250, 1, 199}), img64, radius);
        for (int y = 0; y < 200; y += 7)
            for (int x = 0; x < 300; x += 7) {
                uint64_t p = 0;
                img64.GetPixel(&p, x, y);
                ASSERT_EQ(p, (x == 0 && y == 0) ? 0xFFFF000000000000ull : 0xFFFF2345A6789ABCull) << radius;
            }
    }
}

TEST(GaussianBlur, EmptyImagesAllocateNothing)
{
    TThreadsRestore restore;
    for (bool threads : {false, true}) {
        SetMultiThreadEnabled(threads);
        for (double radius : {2.0, 30.0}) {
            CImageTile32 img;
            img.Resize(400, 300);
            GaussBlur32(AreaOf({0, 400, 0, 300}), img, radius);
            EXPECT_FALSE(img.HasTiles()) << radius;
            CImageTile8 img8;
            img8.Resize(400, 300);
            GaussBlur8(AreaOf({0, 400, 0, 300}), img8, radius);
            EXPECT_FALSE(img8.HasTiles()) << radius;
        }
    }
    // Bounds outside the image and radii that are not above 0 change nothing.
    CImageTile32 img;
    img.Resize(10, 10);
    img.SetPixel(5, 5, 0xFFFFFFFFu);
    GaussBlur32(AreaOf({20, 30, 0, 10}), img, 3.0);
    GaussBlur32(AreaOf({0, 10, 0, 10}), img, 0.0);
    GaussBlur32(AreaOf({0, 10, 0, 10}), img, -2.0);
    GaussBlur32(AreaOf({0, 10, 0, 10}), img, std::nan(""));
    GaussBlur32(AreaOf({0, 10, 0, 10}), img, HUGE_VAL);
    uint32_t p = 0;
    img.GetPixel(&p, 5, 5);
    EXPECT_EQ(p, 0xFFFFFFFFu);
    img.GetPixel(&p, 4, 5);
    EXPECT_EQ(p, 0u);
}

TEST(GaussianBlur, MaskMixesTheBlurIn)
{
    // Left half opaque white, right half transparent; the mask's columns give coverage 0, 128 and 255.
    auto make = [](CImageTile32& img) {
        img.Resize(60, 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 30; ++x)
                img.SetPixel(x, y, 0xFFFFFFFFu);
    };
    CImageTile32 plain, masked;
    make(plain);
    make(masked);
    GaussBlur32(AreaOf({0, 60, 0, 8}), plain, 12.0);

    CImageTile8 mask;
    mask.Resize(62, 10);  // the image sits at (2, 2) in mask coordinates
    const int cover[3] = {0, 128, 255};
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 62; ++x)
            mask.SetPixel(x, y, uint8_t(cover[(x - 2 + 60) / 20 % 3]));
    TFilterArea area = AreaOf({0, 60, 0, 8});
    area.mask = &mask;
    area.offsetX = 2;
    area.offsetY = 2;
    GaussBlur32(area, masked, 12.0);

    auto mix = [](uint32_t o, uint32_t b, uint32_t t) {
        const uint32_t d = o * (255 - t) + b * t + 1;
        return ((d >> 8) + d) >> 8;
    };
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 60; ++x) {
            const uint32_t o = x < 30 ? 0xFFFFFFFFu : 0u;
            uint32_t b = 0, got = 0;
            plain.GetPixel(&b, x, y);
            masked.GetPixel(&got, x, y);
            const uint32_t t = uint32_t(cover[x / 20]);
            uint32_t want = t == 0 ? o : b;
            if (t == 128) {
                want = mix(o >> 24, b >> 24, t) << 24;
                for (int sh = 0; sh < 24; sh += 8) {
                    const uint32_t oc = (o >> sh) & 0xFF, bc = (b >> sh) & 0xFF;
                    want |= ((o >> 24) == 0 ? bc : (oc == bc ? oc : mix(oc, bc, t))) << sh;
                }
            }
            ASSERT_EQ(got, want) << x << " " << y;
        }
    EXPECT_EQ(mix(255, 0, 128), 127u);
    EXPECT_EQ(mix(0, 255, 128), 128u);

    // 8-bit: the plain mix.
    CImageTile8 plain8, masked8;
    for (CImageTile8* img : {&plain8, &masked8}) {
        img->Resize(60, 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 30; ++x)
                img->SetPixel(x, y, 255);
    }
    GaussBlur8(AreaOf({0, 60, 0, 8}), plain8, 3.0);
    GaussBlur8(area, masked8, 3.0);
    for (int x = 0; x < 60; ++x) {
        uint8_t b = 0, got = 0;
        plain8.GetPixel(&b, x, 4);
        masked8.GetPixel(&got, x, 4);
        const uint32_t t = uint32_t(cover[x / 20]);
        const uint32_t o = x < 30 ? 255 : 0;
        EXPECT_EQ(got, t == 0 ? o : (t == 255 ? b : mix(o, b, t))) << x;
    }
}

// 16-bit values mix by the exact rounded formula: coverage 0 keeps, 255 takes the blur, and a full value
// the blur leaves full stays full under any coverage; equal 64-bit channels do not change and a
// transparent pixel takes the blurred colour.
TEST(GaussianBlur, MaskMixesSixteenBitValuesExactly)
{
    CImageTile8 mask;
    mask.Resize(60, 8);
    const uint32_t cover[3] = {0, 128, 255};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 60; ++x)
            mask.SetPixel(x, y, uint8_t(cover[x / 20]));
    TFilterArea area = AreaOf({0, 60, 0, 8});
    area.mask = &mask;

    const uint64_t white = 0xFFFFFFFFFFFFFFFFull, grey = 0xFFFF800080004000ull;
    auto make64 = [&](CImageTile64& img) {
        img.Resize(60, 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 45; ++x)
                img.SetPixel(x, y, x < 30 ? white : grey);
    };
    CImageTile64 plain64, masked64;
    make64(plain64);
    make64(masked64);
    GaussBlur64(AreaOf({0, 60, 0, 8}), plain64, 3.0);
    GaussBlur64(area, masked64, 3.0);
    auto channel = [](uint64_t p, int c) { return uint32_t((p >> (16 * c)) & 0xFFFF); };
    for (int x = 0; x < 60; ++x) {
        const uint32_t t = cover[x / 20];
        const uint64_t o = x < 30 ? white : (x < 45 ? grey : 0);
        uint64_t b = 0, got = 0;
        plain64.GetPixel(&b, x, 4);
        masked64.GetPixel(&got, x, 4);
        uint64_t want = t == 0 ? o : b;
        if (t == 128) {
            want = uint64_t(MixCoverage16(channel(o, 3), channel(b, 3), t)) << 48;
            for (int c = 0; c < 3; ++c) {
                const uint32_t oc = channel(o, c), bc = channel(b, c);
                want |= uint64_t(channel(o, 3) == 0 ? bc : (oc == bc ? oc : MixCoverage16(oc, bc, t))) << (16 * c);
            }
        }
        ASSERT_EQ(got, want) << x;
    }
    uint64_t p = 0;
    masked64.GetPixel(&p, 21, 4);  // the blur leaves white there
    EXPECT_EQ(p, white);

    CImageTile16 plain16, masked16;
    for (CImageTile16* img : {&plain16, &masked16}) {
        img->Resize(60, 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 30; ++x)
                img->SetPixel(x, y, 65535);
    }
    GaussBlur16(AreaOf({0, 60, 0, 8}), plain16, 12.0);
    GaussBlur16(area, masked16, 12.0);
    for (int x = 0; x < 60; ++x) {
        uint16_t b = 0, got = 0;
        plain16.GetPixel(&b, x, 4);
        masked16.GetPixel(&got, x, 4);
        const uint32_t t = cover[x / 20], o = x < 30 ? 65535 : 0;
        EXPECT_EQ(got, t == 0 ? o : (t == 255 ? b : MixCoverage16(o, b, t))) << x;
    }
    EXPECT_EQ(MixCoverage16(65535, 65535, 100), 65535);
}

namespace {

// Hashed colours over odd sizes: alphas from 0 to 255 (transparent pixels keep a colour), opaque runs,
// empty tiles and a uniform tile.
void FillHashed32(CImageTile32& img, int w, int h, uint32_t seed)
{
    img.Resize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t v = (uint32_t(x) * 0x9E3779B1u) ^ (uint32_t(y) * 0x85EBCA77u) ^ seed;
            v ^= v >> 15;
            v *= 0x2C1B3C6Du;
            v ^= v >> 13;
            if (x >= 128 && x < 256 && y < 128)
                continue;  // an empty tile
            if (y % 11 == 3)
                v |= 0xFF000000u;  // opaque rows
            img.SetPixel(x, y, v);
        }
    if (w > 300 && h > 128)
        img.SetTileValue(2, 0, 0xC0306090u);
}

void FillHashed8(CImageTile8& img, int w, int h, uint32_t seed)
{
    img.Resize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t v = (uint32_t(x) * 0x9E3779B1u) ^ (uint32_t(y) * 0x85EBCA77u) ^ seed;
            v ^= v >> 16;
            v *= 0x7FEB352Du;
            if (x < 128 || (v >> 8) % 3 != 0)
                img.SetPixel(x, y, uint8_t(v >> 24));
        }
}

}  // namespace

// The fast form against the former line-by-line one, pixel for pixel: odd sizes across tile edges, every
// radius path (the kernel, the box passes, windows past the image and long lines whose sums need 64 bits),
// bounds inside the image and a mask.
TEST(GaussianBlur, MatchesTheFormerForm)
{
    struct Case {
        int w, h;
        double radius;
        TBox bounds;
        bool mask;
    };
    const Case cases[] = {
        {333, 201, 0.7, {0, 333, 0, 201}, false},  {333, 201, 3.3, {7, 330, 2, 190}, false},
        {333, 601, 5.5, {4, 333, 3, 598}, true},
        {333, 201, 8.99, {0, 333, 0, 201}, true},  {333, 201, 9.0, {0, 333, 0, 201}, false},
        {333, 201, 20.0, {5, 301, 9, 200}, false}, {333, 201, 20.0, {0, 333, 0, 201}, true},
        {129, 257, 150.0, {0, 129, 0, 257}, false}, {33000, 2, 16000.0, {0, 33000, 0, 2}, false},
        {33100, 3, 20000.0, {0, 33100, 0, 3}, false},
    };
    CImageTile8 mask;
    mask.Resize(400, 300);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            mask.SetPixel(x, y, uint8_t(x % 3 == 0 ? 255 : (y * 7 + x) % 256));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " radius " << c.radius << (c.mask ? " mask" : ""));
        TFilterArea area = AreaOf(c.bounds);
        if (c.mask) {
            area.mask = &mask;
            area.offsetX = 3;
            area.offsetY = -2;
        }
        CImageTile32 fast32, former32;
        FillHashed32(fast32, c.w, c.h, 5);
        FillHashed32(former32, c.w, c.h, 5);
        GaussBlur32(area, fast32, c.radius);
        gaussian_blur_reference::GaussianBlurTile32(area, former32, c.radius);
        ASSERT_EQ((ToPlain<CImageTile32, uint32_t>(fast32).px), (ToPlain<CImageTile32, uint32_t>(former32).px));

        CImageTile8 fast8, former8;
        FillHashed8(fast8, c.w, c.h, 9);
        FillHashed8(former8, c.w, c.h, 9);
        GaussBlur8(area, fast8, c.radius);
        gaussian_blur_reference::GaussianBlurTile8(area, former8, c.radius);
        ASSERT_EQ((ToPlain<CImageTile8, uint8_t>(fast8).px), (ToPlain<CImageTile8, uint8_t>(former8).px));
    }
}

namespace {

// 150 x 517 (bands of tile rows, the last 5 rows tall): columns whose content lies in the top band only,
// columns transparent from top to bottom, and elsewhere hashed content broken by 300 transparent rows;
// every transparent pixel keeps a colour (plain formats: 0), so a column left as it was and one blurred
// to 0 differ.
template <class TTiled>
void FillBandFixture(TTiled& img)
{
    using V = typename TTiled::Value;
    img.Resize(150, 517);
    for (int y = 0; y < 517; ++y)
        for (int x = 0; x < 150; ++x) {
            uint32_t h = uint32_t(x) * 0x9E3779B1u ^ uint32_t(y) * 0x85EBCA77u;
            h ^= h >> 15;
            h *= 0x2C1B3C6Du;
            const bool content = x < 20 ? y < 90 : (x < 40 ? false : (y < 150 || y >= 450));
            V p = 0;
            if constexpr (sizeof(V) == 4)
                p = content ? (h | 0x01000000u) : (h & 0x00FFFFFFu);
            else if constexpr (sizeof(V) == 8)
                p = content ? (uint64_t(h) * 0x10001u | uint64_t((h >> 8) | 1u) << 48)
                            : (uint64_t(h) * 0x10001u & 0xFFFFFFFFFFFFull);
            else
                p = content ? V(h >> 7 | 1u) : V(0);
            img.SetPixel(x, y, p);
        }
}

template <class TTiled, class FBlur>
void ExpectBandsMatchReference(const TBox& box, double radius, const FBlur& blur)
{
    TTiled img;
    FillBandFixture(img);
    ExpectBlurMatchesReference(img, box, radius, blur);
}

}  // namespace

// The kernel passes run band by band: a column that is all 0 within a band and its context but holds
// values elsewhere comes out 0 there, one all 0 from top to bottom stays as it was; serial and threaded,
// bounds that start and end inside a tile row, every format.
TEST(GaussianBlur, BandsMatchTheWholeLinePasses)
{
    TThreadsRestore restore;
    const TBox boxes[] = {{0, 150, 0, 517}, {3, 149, 5, 514}, {0, 150, 120, 300}};
    for (bool threads : {false, true}) {
        SetMultiThreadEnabled(threads);
        for (const TBox& box : boxes)
            for (double radius : {1.0, 4.0, 8.99}) {
                SCOPED_TRACE(testing::Message() << "rows " << box.y0 << ".." << box.y1 << " radius " << radius
                                                << " threads " << threads);
                ExpectBandsMatchReference<CImageTile32>(box, radius, GaussBlur32);
                ExpectBandsMatchReference<CImageTile64>(box, radius, GaussBlur64);
                ExpectBandsMatchReference<CImageTile16>(box, radius, GaussBlur16);
                ExpectBandsMatchReference<CImageTile8>(box, radius, GaussBlur8);
            }
    }
}
