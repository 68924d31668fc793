/*
 * Draws a textured convex polygon onto a tiled canvas image. The four public forms fix only the
 * image types and the pixel writer; DrawQuad checks the vertices, turns the run-time sampling mode
 * into a TTexture type and calls ScanQuad. For each row ScanQuad finds two edge crossings, derives
 * the texture step per pixel from them and walks the span in 16.16 fixed point. The wrapped
 * samplers fold that running position in place, so the scan loop and the sampler share it.
 */
#include "brush/textured_quad.h"

#include <algorithm>
#include <cmath>

#include "core/image/image_sample.h"
#include "core/image/plain_pixels.h"

using namespace koru;

void SampleBilinearWrap8(const CImage8& image, int fx, int fy, uint8_t* out)
{
    *out = SampleBilinearWrapWith(TPlainPixels<CImage8>(image), fx, fy);
}

namespace {

// Half a texel in 16.16. Subtracting it puts texel centres on whole numbers for the filtering
// samplers: u = 0.5 becomes 32768 - 32768 = 0, texel 0 with no fraction.
constexpr int64_t kHalfPixel = 32768;

// 16.16 of a double, NaN as 0, clamped far beyond any image so the 64-bit sums cannot overflow.
int64_t ToFixed64(double v)
{
    constexpr double kLimit = 4611686018427387904.0;  // 2^62
    const double f = v * 65536.0;
    // NaN is the one value unequal to itself. It would pass through min and max unchanged, and
    // converting it to an integer is undefined.
    if (!(f == f))
        return 0;
    return int64_t(std::trunc(std::min(std::max(f, -kLimit), kLimit)));
}

// The 16.16 position p as an int for the samplers of an image of size n: pixels more than three outside
// the image read only 0 in every sampler, so they are clamped to such a pixel.
int ClampFixed(int64_t p, int n)
{
    // For n = 100 the bounds are -262144 and 104 * 65536 = 6815744. They fit an int while n + 4 is
    // below 32768.
    const int64_t lo = -(int64_t(4) << 16), hi = int64_t(n + 4) << 16;
    return int(std::min(std::max(p, lo), hi));
}

// p folded into 0 .. period - 1 (period > 0): one step when it has just left the range, else the remainder.
inline void Fold(int64_t& p, int64_t period)
{
    if (p >= period) {
        p -= period;
        if (p >= period)
            p %= period;
    } else if (p < 0) {
        p += period;
        if (p < 0) {
            // % keeps the sign of p, hence the second addition. With period 262144, p = -700000
            // goes to -437856, then -175712, then 86432.
            p %= period;
            if (p < 0)
                p += period;
        }
    }
}

// The wrapped bilinear sample at a position already inside the image: as SampleBilinearWrapWith without
// its remainders.
template <class TReader>
typename TReader::Value BilinearWrapInside(const TReader& r, int fx, int fy)
{
    // fx and fy must already lie in 0 .. size * 65536 - 1, as Fold leaves them; At gets no further
    // range check here.
    const int w = r.Width(), h = r.Height();
    const int x0 = fx >> 16, y0 = fy >> 16;
    // Only the neighbour can leave the image, and by one texel, so a comparison replaces the
    // remainder. A one-texel-wide image uses column 0 twice.
    const int x1 = x0 + 1 == w ? 0 : x0 + 1;
    const int y1 = y0 + 1 == h ? 0 : y0 + 1;
    const typename TReader::Value p[4] = {r.At(x0, y0), r.At(x1, y0), r.At(x0, y1), r.At(x1, y1)};
    return MixBilinear(p, BilinearWeights(fx, fy));
}

template <class TImage>
struct TSamplers;

template <>
struct TSamplers<CImage8> {
    static void Bilinear(const CImage8& s, int fx, int fy, uint8_t* out) { s.SampleBilinear(fx, fy, out); }
    static void Bicubic(const CImage8& s, int fx, int fy, uint8_t* out) { s.SampleBicubic(fx, fy, out, false); }
};

template <>
struct TSamplers<CImage32> {
    static void Bilinear(const CImage32& s, int fx, int fy, uint32_t* out) { s.SampleBilinear(fx, fy, out); }
    static void Bicubic(const CImage32& s, int fx, int fy, uint32_t* out) { s.SampleBicubic(fx, fy, out, false); }
};

// A template argument of TTexture, so the mode is resolved at compile time and not per pixel.
// Bicubic has no wrapped variant.
enum class ESample { kNearest, kNearestWrap, kBilinear, kBilinearWrap, kBicubic };

// One texture and one sampling mode; chosen once per quad.
template <class TImage, ESample kMode>
struct TTexture {
    using Value = typename TImage::Pixel;

    const TImage& image;
    TPlainPixels<TImage> pixels;
    int w, h;

    explicit TTexture(const TImage& img) : image(img), pixels(img), w(img.Width()), h(img.Height()) {}

    // With wrap u and v are first folded into the texture (the same sample, and they stay small).
    Value Sample(int64_t& u, int64_t& v) const
    {
        Value out = 0;
        // An image without pixels samples as 0. The test also protects Fold, whose remainder needs
        // a period above 0.
        if (w <= 0 || h <= 0)
            return 0;
        if constexpr (kMode == ESample::kNearest) {
            // The shift rounds down, so u = -1 gives column -1, which is outside, and not column
            // 0. The range test runs in 64 bits, before the casts to int.
            const int64_t x = u >> 16, y = v >> 16;
            if (x >= 0 && y >= 0 && x < w && y < h)
                out = pixels.At(int(x), int(y));
        } else if constexpr (kMode == ESample::kNearestWrap) {
            Fold(u, int64_t(w) << 16);
            Fold(v, int64_t(h) << 16);
            out = pixels.At(int(u >> 16), int(v >> 16));
        } else if constexpr (kMode == ESample::kBilinear) {
            TSamplers<TImage>::Bilinear(image, ClampFixed(u, w), ClampFixed(v, h), &out);
        } else if constexpr (kMode == ESample::kBilinearWrap) {
            Fold(u, int64_t(w) << 16);
            Fold(v, int64_t(h) << 16);
            out = BilinearWrapInside(pixels, int(u), int(v));
        } else {
            TSamplers<TImage>::Bicubic(image, ClampFixed(u, w), ClampFixed(v, h), &out);
        }
        return out;
    }
};

struct TCrossing {
    double x, u, v;
};

// First row: trunc(minY), plus 1 above a fraction of 0.5; last row: trunc(maxY), minus 1 below 0.5.
int FirstRow(double y, int height)
{
    // Clamping first keeps the conversion to int in range for huge y. Row 3 has its centre at 3.5:
    // y = 3.5 gives row 3, y = 3.6 gives row 4.
    y = std::min(std::max(y, -1.0), double(height) + 1.0);
    const double t = std::trunc(y);
    return int(t) + (y - t > 0.5 ? 1 : 0);
}

int LastRow(double y, int height)
{
    // The mirror case: y = 7.5 still includes row 7, while y = 7.4 ends at row 6.
    y = std::min(std::max(y, -1.0), double(height) + 1.0);
    const double t = std::trunc(y);
    return int(t) - (y - t < 0.5 ? 1 : 0);
}

// trunc(x), plus 1 above a fraction of 0.5 (x >= 0).
int PixelEdge(double x) { return int(x) + (x - std::trunc(x) > 0.5 ? 1 : 0); }

template <class TTex, class TDst, class TWrite>
void ScanQuad(const TQuad& quad, int n, const TTex& tex, TDst& dst, const CImageTile8* mask, bool halfShift,
              TWrite write)
{
    const int width = dst.Width(), height = dst.Height();
    double minY = quad.vertices[0].y, maxY = minY;
    for (int i = 1; i < n; ++i) {
        minY = std::min(minY, quad.vertices[i].y);
        maxY = std::max(maxY, quad.vertices[i].y);
    }
    // A polygon wholly above or below the canvas is clamped onto the border row, not dropped; the
    // crossing tests below decide that row. A flat one between two centres, such as 3.6 to 4.4,
    // gives first 4 and last 3 and returns.
    const int first = std::min(std::max(FirstRow(minY, height), 0), height - 1);
    const int last = std::min(std::max(LastRow(maxY, height), 0), height - 1);
    if (last < first)
        return;
    TQuadEdges edges;
    for (int i = 0; i < n; ++i)
        edges.Add(&quad.vertices[i], &quad.vertices[(i + 1) % n]);

    const int maskW = mask ? mask->Width() : 0, maskH = mask ? mask->Height() : 0;
    for (int y = first; y <= last; ++y) {
        TCrossing c[2];
        int kept = 0;
        for (int e = 0; e < edges.count && kept < 2; ++e) {
            TCrossing k;
            if (!edges.IntersectRow(e, y + 0.5, k.x, k.u, k.v))
                continue;
            // A centre line through a vertex can meet both edges there at the same x. Dropping the
            // repeat leaves room for the crossing on the other side and keeps r.x - l.x from being
            // 0.
            if (kept == 1 && k.x == c[0].x)
                continue;
            c[kept++] = k;
        }
        if (kept != 2)
            continue;
        if (!std::isfinite(c[0].x) || !std::isfinite(c[1].x))
            continue;
        // After this test the right end is above 0 and the left end below width, so the clipping
        // below leaves both within 0 .. width, as PixelEdge requires.
        if ((c[0].x <= 0 && c[1].x <= 0) || (c[0].x >= width && c[1].x >= width))
            continue;
        TCrossing l = c[0], r = c[1];
        if (r.x < l.x)
            std::swap(l, r);
        const double du = (r.u - l.u) / (r.x - l.x), dv = (r.v - l.v) / (r.x - l.x);
        // Written as a negation so that NaN is skipped too. A row 0.01 pixels wide spanning 20
        // texels has a step of 2000 and is not drawn.
        if (!(std::fabs(du) <= 1000.0 && std::fabs(dv) <= 1000.0))
            continue;
        // Moves the texture position along with the clipped end: l.x = -3 with du = 0.5 adds 1.5
        // to u. The right end needs only its x, because u and v are stepped from the left.
        if (l.x < 0) {
            l.u -= l.x * du;
            l.v -= l.x * dv;
            l.x = 0;
        }
        if (r.x > width)
            r.x = width;
        // The span is half open: 2.3 to 5.7 gives pixels 2 to 5. A centre exactly on the left end
        // is drawn, one exactly on the right end is not.
        const int x0 = PixelEdge(l.x), x1 = PixelEdge(r.x);
        const double f = l.x - std::trunc(l.x);
        // Distance from l.x to the centre of pixel x0. From 2.3 it is 0.2 (centre 2.5), from 2.7
        // it is 0.8 (centre 3.5). The tie at 0.5 must match PixelEdge, or the texture shifts by a
        // pixel.
        const double shift = f <= 0.5 ? 0.5 - f : 1.5 - f;
        l.u += shift * du;
        l.v += shift * dv;
        int64_t U = ToFixed64(l.u), V = ToFixed64(l.v);
        const int64_t dU = ToFixed64(du), dV = ToFixed64(dv);
        if (halfShift) {
            U -= kHalfPixel;
            V -= kHalfPixel;
        }
        if (!mask) {
            for (int x = x0; x < x1; ++x, U += dU, V += dV)
                write(dst, x, y, tex.Sample(U, V), 255);
            continue;
        }
        // The mask tile by tile: an unallocated tile gives its uniform value to its whole run.
        int x = x0;
        while (x < x1) {
            // Runs stop at the 128-pixel tile border, since m points into a single tile's row: x =
            // 130 gives (130 | 127) + 1 = 256.
            const int runEnd = std::min(x1, (x | 127) + 1);
            uint8_t uniform = 0;
            const uint8_t* m = nullptr;
            if (y < maskH && x < maskW)
                m = mask->GetPixelRef(x, y, &uniform);
            if (!m) {
                // Outside the mask the value is 0 (GetPixelRef gives 0 there).
                const int end = std::min(runEnd, std::max(x, maskW));
                if (uniform != 0) {
                    for (; x < end; ++x, U += dU, V += dV)
                        write(dst, x, y, tex.Sample(U, V), uniform);
                }
                // Adds the steps of the pixels not visited, so that U and V match x = runEnd. If
                // the loop above ran, x has already moved and only the remainder is added.
                U += dU * (runEnd - x);
                V += dV * (runEnd - x);
                x = runEnd;
                continue;
            }
            // Columns past the mask's width are not drawn, even where its last tile extends beyond
            // them.
            const int end = std::min(runEnd, maskW);
            for (int i = 0; x < end; ++x, ++i, U += dU, V += dV)
                if (m[i])
                    write(dst, x, y, tex.Sample(U, V), m[i]);
            U += dU * (runEnd - x);
            V += dV * (runEnd - x);
            x = runEnd;
        }
    }
}

template <class TImage, class TDst, class TWrite>
bool DrawQuad(const TQuadPixelWriter& w, TDst& dst, const TImage& src, const CImageTile8* mask, const TQuad& quad,
              TWrite write)
{
    // Vertices beyond the fourth are ignored.
    const int n = std::min(quad.count, 4);
    if (n < 3)
        return false;
    for (int i = 0; i < n; ++i) {
        const TQuadVertex& p = quad.vertices[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.u) || !std::isfinite(p.v))
            return true;
    }
    // ScanQuad clamps rows to height - 1, so a height of 0 would make it scan row -1.
    if (dst.Width() <= 0 || dst.Height() <= 0)
        return true;
    auto put = [&](TDst& d, int x, int y, typename TImage::Pixel s, int m) { write(w, d, x, y, s, m); };
    // Mode 1 is bilinear, 2 bicubic whatever wrap says, and any other value nearest. The filtering
    // modes ask for the half-texel shift; nearest does not, as it takes the texel containing the
    // position.
    switch (w.sampleMode) {
    case 1:
        if (w.wrap)
            ScanQuad(quad, n, TTexture<TImage, ESample::kBilinearWrap>(src), dst, mask, true, put);
        else
            ScanQuad(quad, n, TTexture<TImage, ESample::kBilinear>(src), dst, mask, true, put);
        break;
    case 2:
        ScanQuad(quad, n, TTexture<TImage, ESample::kBicubic>(src), dst, mask, true, put);
        break;
    default:
        if (w.wrap)
            ScanQuad(quad, n, TTexture<TImage, ESample::kNearestWrap>(src), dst, mask, false, put);
        else
            ScanQuad(quad, n, TTexture<TImage, ESample::kNearest>(src), dst, mask, false, put);
        break;
    }
    return true;
}

}  // namespace

// In all four forms a null mask means full weight, 255, for every covered pixel.
bool DrawTexturedQuad8To16(const TQuadPixelWriter& writer, CImageTile16& dst, const CImage8& src,
                           const CImageTile8* mask, const TQuad& quad)
{
    return DrawQuad(writer, dst, src, mask, quad, WritePixelLerp16);
}

bool DrawTexturedQuad8To8(const TQuadPixelWriter& writer, CImageTile8& dst, const CImage8& src,
                          const CImageTile8* mask, const TQuad& quad)
{
    return DrawQuad(writer, dst, src, mask, quad, WritePixelCoverage8);
}

bool DrawTexturedQuad32To32(const TQuadPixelWriter& writer, CImageTile32& dst, const CImage32& src,
                            const CImageTile8* mask, const TQuad& quad)
{
    return DrawQuad(writer, dst, src, mask, quad, WritePixelBlend32);
}

bool DrawTexturedQuad32To64(const TQuadPixelWriter& writer, CImageTile64& dst, const CImage32& src,
                            const CImageTile8* mask, const TQuad& quad)
{
    return DrawQuad(writer, dst, src, mask, quad, WritePixelBlend64);
}
