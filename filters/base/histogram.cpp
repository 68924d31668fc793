// Histogram counters over plain and tiled images.

#include "filters/base/histogram.h"

#include <algorithm>
#include <initializer_list>

using namespace koru;

namespace {

// Gives a table at least 256 bins and returns its raw storage. A longer table keeps its size.
// Resizing the vector afterwards would leave the pointer dangling, so the adders below take it
// once, just before the pixels are walked.
uint64_t* Bins(THistogram& t)
{
    if (t.size() < 256)
        t.resize(256, 0);
    return t.data();
}

// The channel indices of the formats: red, green, blue.
struct TRgb32 {
    // True exactly when the top byte is not 0: 0x01000000 counts, 0x00FFFFFF does not.
    static bool Counts(uint32_t v) { return v > 0x00FFFFFFu; }
    static unsigned R(uint32_t v) { return (v >> 16) & 255; }
    static unsigned G(uint32_t v) { return (v >> 8) & 255; }
    static unsigned B(uint32_t v) { return v & 255; }
};
struct TRgb64 {
    // Alpha fills the top 16 bits here, so even an alpha of 1 out of 65535 makes the pixel count.
    static bool Counts(uint64_t v) { return v > 0x0000FFFFFFFFFFFFull; }
    // Shifting by 40 rather than 32 drops the low byte of red: a red of 0xABCD lands in bin 0xAB.
    // Green and blue lose their low bytes the same way.
    static unsigned R(uint64_t v) { return unsigned(v >> 40) & 255; }
    static unsigned G(uint64_t v) { return unsigned(v >> 24) & 255; }
    static unsigned B(uint64_t v) { return unsigned(v >> 8) & 255; }
};

// add(value, count) for every pixel of the image: an unallocated tile once, with the number of its pixels
// inside the image.
template <class TTiled, class TAdd>
void ForTiledPixels(const TTiled& img, const TAdd& add)
{
    for (int row = 0; row < img.TilesY(); ++row) {
        // Tiles at the lower and right edges are cut to the image: with a height of 300, row 2
        // starts at 256 and has h = 44.
        const int y0 = row * 128, h = std::min(128, img.Height() - y0);
        for (int col = 0; col < img.TilesX(); ++col) {
            const int x0 = col * 128, w = std::min(128, img.Width() - x0);
            const auto* tile = img.GetTile(col, row);
            if (!tile) {
                add(img.UniformValue(col, row), uint64_t(w) * uint64_t(h));
                continue;
            }
            for (int y = 0; y < h; ++y) {
                // Rows in a tile are 128 pixels apart even when only w of them lie inside the
                // image.
                const auto* p = tile->Data() + ptrdiff_t(y) * 128;
                for (int x = 0; x < w; ++x)
                    add(p[x], 1);
            }
        }
    }
}

template <class TImage, class TAdd>
void ForImagePixels(const TImage& img, const TAdd& add)
{
    for (int y = 0; y < img.Height(); ++y) {
        const auto* p = img.RowAddress(y);
        // A missing row ends the whole walk, not just this row; counts added before it stay in the
        // tables.
        if (!p)
            return;
        for (int x = 0; x < img.Width(); ++x)
            add(p[x], 1);
    }
}

// The returned function holds three bin pointers and no vectors, so calling it through a const
// reference still changes the caller's tables. F supplies the alpha test and the channel positions
// for the pixel width.
template <class F>
auto RgbAdder(THistogram& red, THistogram& green, THistogram& blue)
{
    return [r = Bins(red), g = Bins(green), b = Bins(blue)](auto v, uint64_t n) {
        if (!F::Counts(v))
            return;
        r[F::R(v)] += n;
        g[F::G(v)] += n;
        b[F::B(v)] += n;
    };
}

// All three channels go into the same bins: an opaque 0xFF808080 pixel adds 3 to bin 128.
template <class F>
auto CombinedAdder(THistogram& table)
{
    return [t = Bins(table)](auto v, uint64_t n) {
        if (!F::Counts(v))
            return;
        t[F::R(v)] += n;
        t[F::G(v)] += n;
        t[F::B(v)] += n;
    };
}

// The uint8_t parameter keeps the index within the 256 bins that Bins guarantees.
auto GreyAdder(THistogram& table)
{
    return [t = Bins(table)](uint8_t v, uint64_t n) { t[v] += n; };
}

}  // namespace

void THistogramSet::Clear()
{
    // Assigning also sets the size, so a table that had become shorter or longer has exactly 256
    // bins again.
    for (THistogram* t : {&all, &red, &green, &blue})
        t->assign(256, 0);
}

void AccumulateHistogramRgbTile32(const CImageTile32& image, THistogram& red, THistogram& green, THistogram& blue)
{
    // The adder is built before the walk starts, so the tables grow to 256 bins even when no pixel
    // counts.
    ForTiledPixels(image, RgbAdder<TRgb32>(red, green, blue));
}

void AccumulateHistogramRgbTile64(const CImageTile64& image, THistogram& red, THistogram& green, THistogram& blue)
{
    ForTiledPixels(image, RgbAdder<TRgb64>(red, green, blue));
}

void AccumulateHistogramTile32(const CImageTile32& image, THistogram& table)
{
    ForTiledPixels(image, CombinedAdder<TRgb32>(table));
}

void AccumulateHistogramTile64(const CImageTile64& image, THistogram& table)
{
    ForTiledPixels(image, CombinedAdder<TRgb64>(table));
}

void AccumulateHistogramTile8(const CImageTile8& image, THistogram& table)
{
    ForTiledPixels(image, GreyAdder(table));
}

void AccumulateHistogramRgbImage32(const CImage32& image, THistogram& red, THistogram& green, THistogram& blue)
{
    ForImagePixels(image, RgbAdder<TRgb32>(red, green, blue));
}

void AccumulateHistogramRgbImage64(const CImage64& image, THistogram& red, THistogram& green, THistogram& blue)
{
    ForImagePixels(image, RgbAdder<TRgb64>(red, green, blue));
}

void AccumulateHistogramImage32(const CImage32& image, THistogram& table)
{
    ForImagePixels(image, CombinedAdder<TRgb32>(table));
}

void AccumulateHistogramImage64(const CImage64& image, THistogram& table)
{
    ForImagePixels(image, CombinedAdder<TRgb64>(table));
}

void AccumulateHistogramImage8(const CImage8& image, THistogram& table)
{
    ForImagePixels(image, GreyAdder(table));
}

// ---- Graphs ----

namespace {

// A negative b turns into a huge size_t and reads as 0, like a bin past the end of a short table.
uint64_t BinAt(const THistogram& t, int b) { return size_t(b) < t.size() ? t[size_t(b)] : 0; }

double LargestBin(std::initializer_list<const THistogram*> tables)
{
    uint64_t m = 0;
    for (const THistogram* t : tables)
        for (uint64_t v : *t)
            m = std::max(m, v);
    return double(m);
}

// For x from 0 to width - 1 the result stays within 0 to 255. In a graph 100 wide, column 50 shows
// bin 128 and column 99 shows bin 253, so narrow graphs skip bins.
int GraphBin(int x, int width) { return int(double(x) / double(width) * 256.0); }

// m must not be 0; both callers test it first. A count of 30 with m = 120, height 100 and scale 1
// gives 25.
int BarHeight(uint64_t count, double m, int height, double scale)
{
    return int(double(count) / m * double(height) * scale);
}

// Called after the column's bars are drawn, so the veil lies over them as well. Bins equal to low
// or high stay unveiled.
void VeilColumn(CImage32& graph, int x, int b, int low, int high)
{
    if (b < low || b > high)
        graph.DrawVLine(x, 0, graph.Height() - 1, 0xFFA0A0A0u, 64);
}

}  // namespace

void DrawHistogramRgb(const THistogram& red, const THistogram& green, const THistogram& blue, CImage32& graph,
                      double scale, int low, int high)
{
    const int w = graph.Width(), h = graph.Height();
    if (w <= 0 || h <= 0)
        return;
    const double m = LargestBin({&red, &green, &blue});
    graph.Fill(0xFF404040u);
    const THistogram* tables[3] = {&red, &green, &blue};
    static const uint32_t colours[3] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
    for (int x = 0; x < w; ++x) {
        const int b = GraphBin(x, w);
        if (m != 0.0) {
            for (int c = 0; c < 3; ++c) {
                // A scale above 1 can make a bar taller than the graph; the cap keeps h - 1 - j
                // from going below row 0.
                const int n = std::min(BarHeight(BinAt(*tables[c], b), m, h, scale), h);
                for (int j = 0; j < n; ++j)
                    graph.BlendPixelAdd(x, h - 1 - j, colours[c], 162);
            }
        }
        VeilColumn(graph, x, b, low, high);
    }
}

void DrawHistogram(const THistogram& table, CImage32& graph, double scale, uint32_t barColour, uint32_t background,
                   int low, int high)
{
    const int w = graph.Width(), h = graph.Height();
    if (w <= 0 || h <= 0)
        return;
    const double m = LargestBin({&table});
    graph.Fill(background);
    for (int x = 0; x < w; ++x) {
        const int b = GraphBin(x, w);
        // The line ends at row h - 1 minus the bar's height: with h = 100 and a height of 25 it
        // runs from row 99 to row 74.
        if (m != 0.0)
            graph.DrawVLine(x, h - 1, h - BarHeight(BinAt(table, b), m, h, scale) - 1, barColour, 255);
        VeilColumn(graph, x, b, low, high);
    }
}
