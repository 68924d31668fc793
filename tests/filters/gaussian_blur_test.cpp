#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/tile/tiled_image.h"
#include "core/util/parallel_for.h"
#include "core/util/random.h"
#include "filters/base/gaussian_blur.h"

using koru::CImageTile32;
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

template <class V>
void Add(TSums& s, V p, int64_t weight)
{
    s.n += weight;
    if constexpr (sizeof(V) == 4) {
        const int64_t al = int64_t(p >> 24);
        s.a += weight * al;
        for (int k = 0; k < 3; ++k)
            s.c[k] += weight * al * int64_t((p >> (8 * k)) & 0xFF);
    } else {
        s.v += weight * int64_t(p);
    }
}

template <class V>
V Output(const TSums& s)
{
    if constexpr (sizeof(V) == 4) {
        if (s.n == 0 || s.a == 0)
            return 0;
        uint32_t out = uint32_t(s.a / s.n) << 24;
        for (int k = 0; k < 3; ++k)
            out |= uint32_t(s.c[k] / s.a) << (8 * k);
        return out;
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

void BoxBlurRef32(TPlain<uint32_t>& img, const TBox& b, int r)
{
    TPlain<uint32_t> p(img.w, img.h);
    for (int y = b.y0; y < b.y1; ++y) {
        TLine<uint32_t> s{&img, true, y}, d{&p, true, y};
        BoxLineRef(s, d, b.x0, b.x1, r);
        BoxLineRef(d, s, b.x0, b.x1, r);
        BoxLineRef(s, d, b.x0, b.x1, r);
    }
    for (int x = b.x0; x < b.x1; ++x) {
        TLine<uint32_t> s{&p, false, x}, d{&img, false, x};
        BoxLineRef(s, d, b.y0, b.y1, r);
        BoxLineRef(d, s, b.y0, b.y1, r);
        BoxLineRef(s, d, b.y0, b.y1, r);
    }
}

void BoxBlurRef8(TPlain<uint8_t>& img, const TBox& b, int r)
{
    TPlain<uint8_t> p(img.w, img.h);
    for (int pass = 0; pass < 6; ++pass) {
        if (pass % 2 == 0)
            for (int y = b.y0; y < b.y1; ++y)
                BoxLineRef(TLine<uint8_t>{&img, true, y}, TLine<uint8_t>{&p, true, y}, b.x0, b.x1, r);
        else
            for (int x = b.x0; x < b.x1; ++x)
                BoxLineRef(TLine<uint8_t>{&p, false, x}, TLine<uint8_t>{&img, false, x}, b.y0, b.y1, r);
    }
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

TFilterArea AreaOf(const TBox& b)
{
    TFilterArea area;
    area.Init();
    area.bounds = TRect(b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
    return area;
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

// Both methods, both formats, against the reference, serial and threaded: every pixel of the image
// (outside the bounds too) must match.
TEST(GaussianBlur, MatchesTheDirectReferenceOnEveryPath)
{
    TThreadsRestore restore;
    const TBox boxes[] = {{0, 150, 0, 140}, {5, 141, 3, 137}};
    const double radii[] = {0.5, 1.0, 2.5, 4.0, 8.99, 9.0, 9.7, 14.0, 400.0};
    for (bool threads : {false, true}) {
        SetMultiThreadEnabled(threads);
        for (const TBox& box : boxes)
            for (double radius : radii) {
                CImageTile32 img32;
                MakeImage32(img32);
                TPlain<uint32_t> want32 = ToPlain<CImageTile32, uint32_t>(img32);
                if (int(radius) > 8)
                    BoxBlurRef32(want32, box, int(std::min(radius, 151.0)));
                else
                    KernelBlurRef(want32, box, radius);
                GaussianBlurTile32(AreaOf(box), img32, radius);
                const TPlain<uint32_t> got32 = ToPlain<CImageTile32, uint32_t>(img32);
                ASSERT_EQ(got32.px, want32.px) << "32-bit radius " << radius << " bounds x " << box.x0
                                               << " threads " << threads;

                CImageTile8 img8;
                MakeImage8(img8);
                TPlain<uint8_t> want8 = ToPlain<CImageTile8, uint8_t>(img8);
                if (int(radius) > 8)
                    BoxBlurRef8(want8, box, int(std::min(radius, 151.0)));
                else
                    KernelBlurRef(want8, box, radius);
                GaussianBlurTile8(AreaOf(box), img8, radius);
                const TPlain<uint8_t> got8 = ToPlain<CImageTile8, uint8_t>(img8);
                ASSERT_EQ(got8.px, want8.px) << "8-bit radius " << radius << " bounds x " << box.x0
                                             << " threads " << threads;
            }
    }
}

TEST(GaussianBlur, WorkedExamplesAndUniformColour)
{
    // Opaque red beside two transparent pixels, sigma 1: alpha 148, 69, 18, colour pure red.
    CImageTile32 row;
    row.Resize(3, 1);
    row.SetPixel(0, 0, 0xFFFF0000u);
    GaussianBlurTile32(AreaOf({0, 3, 0, 1}), row, 1.0);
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
        GaussianBlurTile32(AreaOf({1, 250, 1, 199}), img, radius);
        for (int y = 0; y < 200; y += 7)
            for (int x = 0; x < 300; x += 7) {
                uint32_t p = 0;
                img.GetPixel(&p, x, y);
                ASSERT_EQ(p, (x == 0 && y == 0) ? 0xFF000000u : 0xFF204080u) << radius << " " << x << " " << y;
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
            GaussianBlurTile32(AreaOf({0, 400, 0, 300}), img, radius);
            EXPECT_FALSE(img.HasTiles()) << radius;
            CImageTile8 img8;
            img8.Resize(400, 300);
            GaussianBlurTile8(AreaOf({0, 400, 0, 300}), img8, radius);
            EXPECT_FALSE(img8.HasTiles()) << radius;
        }
    }
    // Bounds outside the image and radii that are not above 0 change nothing.
    CImageTile32 img;
    img.Resize(10, 10);
    img.SetPixel(5, 5, 0xFFFFFFFFu);
    GaussianBlurTile32(AreaOf({20, 30, 0, 10}), img, 3.0);
    GaussianBlurTile32(AreaOf({0, 10, 0, 10}), img, 0.0);
    GaussianBlurTile32(AreaOf({0, 10, 0, 10}), img, -2.0);
    GaussianBlurTile32(AreaOf({0, 10, 0, 10}), img, std::nan(""));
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
    GaussianBlurTile32(AreaOf({0, 60, 0, 8}), plain, 12.0);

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
    GaussianBlurTile32(area, masked, 12.0);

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
    GaussianBlurTile8(AreaOf({0, 60, 0, 8}), plain8, 3.0);
    GaussianBlurTile8(area, masked8, 3.0);
    for (int x = 0; x < 60; ++x) {
        uint8_t b = 0, got = 0;
        plain8.GetPixel(&b, x, 4);
        masked8.GetPixel(&got, x, 4);
        const uint32_t t = uint32_t(cover[x / 20]);
        const uint32_t o = x < 30 ? 255 : 0;
        EXPECT_EQ(got, t == 0 ? o : (t == 255 ? b : mix(o, b, t))) << x;
    }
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
        GaussianBlurTile32(area, fast32, c.radius);
        gaussian_blur_reference::GaussianBlurTile32(area, former32, c.radius);
        ASSERT_EQ((ToPlain<CImageTile32, uint32_t>(fast32).px), (ToPlain<CImageTile32, uint32_t>(former32).px));

        CImageTile8 fast8, former8;
        FillHashed8(fast8, c.w, c.h, 9);
        FillHashed8(former8, c.w, c.h, 9);
        GaussianBlurTile8(area, fast8, c.radius);
        gaussian_blur_reference::GaussianBlurTile8(area, former8, c.radius);
        ASSERT_EQ((ToPlain<CImageTile8, uint8_t>(fast8).px), (ToPlain<CImageTile8, uint8_t>(former8).px));
    }
}
