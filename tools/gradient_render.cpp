/*
 * Draws gradients into images built from 128-pixel tiles, either from a colour table
 * (GradientFillLutOf) or between two values along a linear or radial drag (GradientFillTwoOf).
 * Tile-parallel fills go through RunGradientTileJobs, which creates the tiles and one job per tile
 * on the calling thread and then runs the tasks. A job holds only pointers to the geometry,
 * amounts, tables and selection, so those must stay alive until the run returns. Format, alpha
 * lock and selection become template arguments before the pixel loops start. The 1-bit fill has
 * its own serial loop but shares the area preparation and the amounts.
 */
#include "tools/gradient_render.h"

#include "core/blend/blend_kernels.h"
#include "core/blend/channel_math.h"
#include "core/util/parallel_for.h"
#include "render/base/halftone_patterns.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// What one tile task of a table fill reads and the tile it writes.
template <class TImage>
struct TGradientLutJob {
    int x = 0, y = 0;  // the tile's origin in the target
    int width = 0, height = 0;  // the target's size
    TImage* tile = nullptr;
    const koru::CImageTile8* selection = nullptr;
    // Added to target coordinates only when the selection is looked up; the gradient itself is
    // evaluated at target coordinates without them.
    int ox = 0, oy = 0;
    const TGradientShape* shape = nullptr;
    const TGradientAxis* geometry = nullptr;
    // Indexed directly by the values EvaluateRow gives, so it must cover their full range.
    const typename TImage::Pixel* table = nullptr;
};

// The image pointer is never read. Its type alone picks the overload, which lets GradientFillLutOf
// ask for the table of its format with a null pointer.
const uint32_t* LutJobTable(const CGradientLut& lut, const koru::CImage32*) { return lut.Entries32(); }
const uint64_t* LutJobTable(const CGradientLut& lut, const koru::CImage64*) { return lut.Entries64(); }

// The first digit of a corner index is its step in x, the second its step in y: i10 is the corner
// at (x + 1, y) and i01 the one at (x, y + 1).
uint32_t LutJobSampleAt(const TGradientShape& s, const TGradientAxis& g, const uint32_t* t, int x, int y, int i00,
                        int i10, int i01, int i11)
{
    return s.SampleAA32At(g, t, x, y, i00, i10, i01, i11);
}
uint64_t LutJobSampleAt(const TGradientShape& s, const TGradientAxis& g, const uint64_t* t, int x, int y, int i00,
                        int i10, int i01, int i11)
{
    return s.SampleAA64At(g, t, x, y, i00, i10, i01, i11);
}

// The table colour written at full strength: over, or keeping the pixel's alpha.
template <bool kLocked>
void LutJobPut(uint32_t& p, uint32_t colour)
{
    if (kLocked)
        BlendPixelAlphaLocked32(&p, &colour, 255);
    else
        p = BlendPixelPaint32(p, colour, 255);
}
template <bool kLocked>
void LutJobPut(uint64_t& p, uint64_t colour)
{
    if (kLocked)
        BlendPixelAlphaLocked64(&p, &colour, 65535);
    else
        BlendPixelOver64(&p, &colour, 65535);
}

// out[i] = the selection at (x + i, y), 0 outside it; n is at most 128.
void GradientSelectionRow(const koru::CImageTile8& selection, int x, int y, int n, uint8_t* out)
{
    // The cast turns a negative y into a huge number (-1 becomes 4294967295), so one comparison
    // rejects rows above and below the mask.
    if (unsigned(y) >= unsigned(selection.Height())) {
        std::memset(out, 0, size_t(n));
        return;
    }
    const int w = selection.Width();
    int i = 0;
    // Copies run by run, each run ending at a tile or mask edge. With x = 120, n = 20 and a mask
    // 300 wide, the first run takes 8 values from column 0 at offset 120, the second 12 from
    // column 1 at offset 0.
    while (i < n) {
        const int sx = x + i;
        if (sx < 0) {
            const int k = std::min(n - i, -sx);
            std::memset(out + i, 0, size_t(k));
            i += k;
            continue;
        }
        // Nothing further right can be inside the mask, so the rest is zeroed in one go.
        if (sx >= w) {
            std::memset(out + i, 0, size_t(n - i));
            return;
        }
        const int col = sx >> 7, off = sx & 127;
        // The last tile may reach past the mask's width, hence the third limit. With w = 200, sx =
        // 190 and 40 values to go, the tile would offer 66, but k is 10 and the next pass zeroes
        // the other 30.
        const int k = std::min({n - i, 128 - off, w - sx});
        // A cell without a tile still has a value: the uniform one may be non-zero, so a missing
        // tile must not be read as unselected.
        if (const koru::CImage8* tile = selection.GetTile(col, y >> 7))
            std::memcpy(out + i, tile->RowAddress(y & 127) + off, size_t(k));
        else
            std::memset(out + i, selection.UniformValue(col, y >> 7), size_t(k));
        i += k;
    }
}

// Whether any of the n values is set.
bool GradientAnySelected(const uint8_t* s, int n)
{
    for (int i = 0; i < n; ++i)
        if (s[i])
            return true;
    return false;
}

// The job's tile, row by row: each selected pixel takes the table colour of its index, or with kAA its
// antialiased colour from the indices of its four corners (row y's and row y + 1's, each kept for the next
// pixel and row).
template <class TImage, bool kAA, bool kLocked, bool kSelection>
void GradientLutRows(const TGradientLutJob<TImage>& job, int rows, int cols)
{
    const TGradientShape& shape = *job.shape;
    const TGradientAxis& g = *job.geometry;
    uint8_t sel[128];
    int top[129], bottom[129];
    // Antialiasing needs the right-hand corner of the last pixel too, so a full tile evaluates 129
    // positions, the size of top and bottom.
    const int n = kAA ? cols + 1 : cols;
    // Only the first corner row is evaluated ahead. After that each pixel row adds row y + 1,
    // which makes 129 evaluations for a full tile instead of 256.
    if (kAA)
        shape.EvaluateRow(g, job.x, job.y, n, top);
    for (int py = 0; py < rows; ++py) {
        const int y = job.y + py;
        if (kSelection) {
            GradientSelectionRow(*job.selection, job.x + job.ox, y + job.oy, cols, sel);
            // A skipped row must still move top on to row y + 1; otherwise the next row would
            // blend with corners from further up.
            if (!GradientAnySelected(sel, cols)) {
                if (kAA)
                    shape.EvaluateRow(g, job.x, y + 1, n, top);
                continue;
            }
        }
        auto* row = job.tile->RowAddress(py);
        if (kAA) {
            shape.EvaluateRow(g, job.x, y + 1, n, bottom);
            for (int px = 0; px < cols; ++px) {
                if (kSelection && !sel[px])
                    continue;
                LutJobPut<kLocked>(row[px], LutJobSampleAt(shape, g, job.table, job.x + px, y, top[px], top[px + 1],
                                                           bottom[px], bottom[px + 1]));
            }
            // The lower corners of this row are the upper corners of the next.
            std::memcpy(top, bottom, sizeof(int) * size_t(n));
        } else {
            // Without antialiasing top holds the indices of the pixels' own row, one for each
            // pixel, and nothing carries over between rows.
            shape.EvaluateRow(g, job.x, y, n, top);
            for (int px = 0; px < cols; ++px) {
                if (kSelection && !sel[px])
                    continue;
                LutJobPut<kLocked>(row[px], job.table[top[px]]);
            }
        }
    }
}

// Settles the null test of the selection once per tile, so the pixel loop without a mask never
// looks at sel.
template <class TImage, bool kAA, bool kLocked>
void GradientLutRowsFor(const TGradientLutJob<TImage>& job, int rows, int cols)
{
    if (job.selection)
        GradientLutRows<TImage, kAA, kLocked, true>(job, rows, cols);
    else
        GradientLutRows<TImage, kAA, kLocked, false>(job, rows, cols);
}

// The void pointer is a job from the list RunGradientTileJobs built. It carries no type, so the
// task's TImage must be the one the jobs were made with.
template <class TImage>
void GradientLutTask(void* param)
{
    const auto* job = static_cast<const TGradientLutJob<TImage>*>(static_cast<koru::TParallelFuncParam*>(param)->task);
    // Tiles on the right and bottom edges may reach past the image: at width 300 the tile at x =
    // 256 has only 44 columns to draw.
    const int rows = std::min(128, job->height - job->y), cols = std::min(128, job->width - job->x);
    if (rows <= 0 || cols <= 0)
        return;
    const bool aa = job->shape->aa, locked = job->shape->protectAlpha;
    if (aa && locked)
        GradientLutRowsFor<TImage, true, true>(*job, rows, cols);
    else if (aa)
        GradientLutRowsFor<TImage, true, false>(*job, rows, cols);
    else if (locked)
        GradientLutRowsFor<TImage, false, true>(*job, rows, cols);
    else
        GradientLutRowsFor<TImage, false, false>(*job, rows, cols);
}

// One job per tile of rect's 128-pixel cells, in row-major order: a copy of base placed on the tile by
// place(job, tile, col, row), the tile created here on the calling thread (cells outside the grid are
// skipped); then the jobs run on the parallel-for. False when the progress callback stopped the run.
template <class TImage, class TJob, class Place>
bool RunGradientTileJobs(koru::CImageTile<TImage, 128>& target, const TRect& rect, const TJob& base,
                         const Place& place, TParallelTaskFunc task, TProgressFunc progress)
{
    // From here on the rectangle counts tiles, not pixels. Cutting a job to the pixel area is left
    // to place.
    TRect cells = rect;
    cells.ToCells(128);
    std::vector<TJob> jobs;
    for (int row = cells.y; row < cells.Bottom(); ++row) {
        for (int col = cells.x; col < cells.Right(); ++col) {
            TImage* tile = target.TileAllocChecked(col, row);
            if (!tile)
                continue;
            // Each cell gives at most one job, so no two tasks write to the same tile.
            jobs.push_back(base);
            place(jobs.back(), tile, col, row);
        }
    }
    // The addresses are taken only once jobs has its final size, since push_back may move the
    // elements.
    std::vector<void*> list;
    list.reserve(jobs.size());
    for (TJob& job : jobs)
        list.push_back(&job);
    CParallelRunner runner(task, progress);
    runner.Run(list);
    // State 2 is the one outcome counted as a finished run. An area without tiles is a success
    // too, whatever the runner's state.
    return list.empty() || runner.state == 2;
}

template <class TImage>
bool GradientFillLutOf(koru::CImageTile<TImage, 128>& target, const koru::CImageTile8* selection, const TRect& area,
                       int ox, int oy, const TGradientShape& shape, const CGradientLut& lut, TProgressFunc progress)
{
    // Lives on this stack frame while the jobs point to it, which works because the run ends
    // before this function returns.
    TGradientAxis geometry;
    if (!shape.PrepareGeometry(geometry))
        return false;
    // Tasks only read the table: without a complete one of this width they draw nothing.
    const auto* table = LutJobTable(lut, static_cast<const TImage*>(nullptr));
    if (!table)
        return false;
    TGradientLutJob<TImage> base;
    base.width = target.Width();
    base.height = target.Height();
    base.selection = selection;
    base.ox = ox;
    base.oy = oy;
    base.shape = &shape;
    base.geometry = &geometry;
    base.table = table;
    // Unlike the two-colour jobs, these carry no pixel rectangle: area picks the tiles, and within
    // a tile only the target's size and the selection limit what is written.
    return RunGradientTileJobs(
        target, area, base,
        [](TGradientLutJob<TImage>& job, TImage* tile, int col, int row) {
            job.tile = tile;
            job.x = col * 128;
            job.y = row * 128;
        },
        GradientLutTask<TImage>, progress);
}


// ---- Two-colour fills ----

// The amounts 0..maximum of a row of pixels for a linear or radial drag.
class CTwoAmount {
public:
    // Sets up both the linear and the radial form whatever the shape, and takes anything that is
    // not radial as linear. Callers must therefore turn other shapes away before using the
    // amounts.
    CTwoAmount(const TGradientShape& shape, const TGradientAxis& g, int maximum)
        : m_linear(g), m_radial(g, maximum), m_radialShape(shape.type == kGradientRadial), m_spread(shape.spread),
          m_wide(maximum > 255)
    {
    }
    int At(int x, int y) const
    {
        int a = 0;
        Row(x, y, 1, &a);
        return a;
    }
    // The amounts of the n pixels of row y from x.
    void Row(int x, int y, int n, int* out) const
    {
        if (m_radialShape) {
            m_radial.AmountsRow(x, y, n, m_spread, out);
            return;
        }
        // One start value for the row is enough: the row functions get it together with the
        // coefficient A and work out the n amounts from there.
        const int64_t v = m_linear.ValueAt(x, y);
        if (m_wide)
            GradientLinearAmounts16(v, m_linear.A, n, m_spread, out);
        else
            GradientLinearAmounts8(v, m_linear.A, n, m_spread, out);
    }

private:
    TGradientLinearFixed m_linear;
    CGradientRadialFixed m_radial;
    bool m_radialShape;
    int32_t m_spread;
    bool m_wide;
};

// The opacity of colour 1 in modes 1 and 2 for an 8-bit amount.
int TwoFadeOpacity8(int a, int s)
{
    // Divides (255 - a) * s by 255, rounding down, without a division. For a = 0 and s = 255, t is
    // 65026 and the result 255; for a = s = 128, t is 16257 and the result 63 (from 63.75).
    const int t = (255 - a) * s + 1;
    return (t + (t >> 8)) >> 8;
}

// For 16-bit amounts, round(x s / 255): a full amount under a full selection is exactly full.
int TwoOpacity16(int x, int s) { return (x * s + 127) / 255; }

// Per format: the mix of mode 0, and the write of one pixel p under selection value s (1..255): with kFade
// at the opacity of amount a (nothing at 0), else at s; kLocked keeps alpha (a value's own blend for 8-bit
// images).
template <class TImage>
struct TTwoFormat;

template <>
struct TTwoFormat<koru::CImage32> {
    using Value = uint32_t;
    static constexpr int kMax = 255;
    static Value Mix(Value c1, Value c2, int a)
    {
        // Colour 1 is the pixel being painted on, so the mix keeps colour 1's alpha. It is a
        // by-value copy, and the caller's colour stays as it was.
        BlendPixelAlphaLocked32(&c1, &c2, uint8_t(a));
        return c1;
    }
    template <bool kFade, bool kLocked>
    static void Put(Value& p, Value colour, int a, int s)
    {
        int o = s;
        // Only a fade uses the amount here. In mode 0 the colour passed in is already mixed for
        // it, and applying it again would count it twice.
        if (kFade && (o = TwoFadeOpacity8(a, s)) == 0)
            return;
        if (kLocked)
            BlendPixelAlphaLocked32(&p, &colour, uint8_t(o));
        else
            p = BlendPixelPaint32(p, colour, uint8_t(o));
    }
};

template <>
struct TTwoFormat<koru::CImage64> {
    using Value = uint64_t;
    static constexpr int kMax = 65535;
    static Value Mix(Value c1, Value c2, int a)
    {
        BlendPixelAlphaLocked64(&c1, &c2, uint16_t(a));
        return c1;
    }
    template <bool kFade, bool kLocked>
    static void Put(Value& p, Value colour, int a, int s)
    {
        // Widens the selection value to 16 bits exactly: 255 * 257 is 65535.
        int o = s * 257;
        if (kFade && (o = TwoOpacity16(kMax - a, s)) == 0)
            return;
        if (kLocked)
            BlendPixelAlphaLocked64(&p, &colour, uint16_t(o));
        else
            BlendPixelOver64(&p, &colour, uint16_t(o));
    }
};

template <>
struct TTwoFormat<koru::CImage8> {
    using Value = uint8_t;
    static constexpr int kMax = 255;
    static Value Mix(Value g1, Value g2, int a)
    {
        LerpPixel8(&g1, &g2, uint8_t(a));
        return g1;
    }
    template <bool kFade, bool kLocked>
    static void Put(Value& p, Value v, int a, int s)
    {
        int o = s;
        if (kFade && (o = TwoFadeOpacity8(a, s)) == 0)
            return;
        if (kLocked)
            p = BlendPixelValue8(p, v, uint8_t(o));
        else
            LerpPixel8(&p, &v, uint8_t(o));
    }
};

template <>
struct TTwoFormat<koru::CImage16> {
    using Value = uint16_t;
    static constexpr int kMax = 65535;
    static Value Mix(Value g1, Value g2, int a)
    {
        LerpPixel16(&g1, &g2, uint16_t(a));
        return g1;
    }
    // The lock flag has no name because it makes no difference to the write in this format;
    // protectAlpha still narrows the area in TwoPrepare.
    template <bool kFade, bool>
    static void Put(Value& p, Value v, int a, int s)
    {
        int o = s * 257;
        if (kFade && (o = TwoOpacity16(kMax - a, s)) == 0)
            return;
        LerpPixel16(&p, &v, uint16_t(o));
    }
};

// Declared ahead because the job stores a pointer to a row writer, and the writer's signature
// names the job.
template <class TImage>
struct TTwoJob;

// Writes n pixels of a tile row from their amounts and selection values (255 each without kSelection).
template <class TImage, int kMode, bool kLocked, bool kSelection>
void TwoWriteRow(const TTwoJob<TImage>& job, typename TTwoFormat<TImage>::Value* row, const int* amounts,
                 const uint8_t* sel, int n)
{
    using Format = TTwoFormat<TImage>;
    for (int i = 0; i < n; ++i) {
        // Without kSelection sel must not be read: Run then passes a buffer it never filled.
        const int s = kSelection ? sel[i] : 255;
        if (kSelection && s == 0)
            continue;
        // Mode 2 is mode 1 with the amount reversed. An 8-bit amount of 200 becomes 55, and under
        // a full selection Put turns that into opacity 200, so colour 1 grows stronger along the
        // drag.
        const int a = kMode == 2 ? Format::kMax - amounts[i] : amounts[i];
        Format::template Put<kMode != 0, kLocked>(row[i], kMode == 0 ? job.mixed[a] : job.c1, a, s);
    }
}

template <class TImage>
using TTwoRowWriter = void (*)(const TTwoJob<TImage>&, typename TTwoFormat<TImage>::Value*, const int*,
                               const uint8_t*, int);

template <class TImage, int kMode>
TTwoRowWriter<TImage> TwoRowWriterOf(bool locked, bool selection)
{
    if (locked)
        return selection ? TwoWriteRow<TImage, kMode, true, true> : TwoWriteRow<TImage, kMode, true, false>;
    return selection ? TwoWriteRow<TImage, kMode, false, true> : TwoWriteRow<TImage, kMode, false, false>;
}

template <class TImage>
struct TTwoJob {
    using Format = TTwoFormat<TImage>;
    TImage* tile = nullptr;
    int tileX = 0, tileY = 0;  // the tile's origin
    TRect rect;                // the pixels of the tile to visit, target coordinates
    const koru::CImageTile8* selection = nullptr;
    int ox = 0, oy = 0;
    const CTwoAmount* amount = nullptr;
    typename Format::Value c1 = 0, c2 = 0;
    int mode = 0;
    // Null in modes 1 and 2, which paint colour 1 itself. In mode 0 it needs an entry for each
    // amount from 0 to kMax inclusive.
    const typename Format::Value* mixed = nullptr;  // mode 0: colour 1 moved towards colour 2, by amount
    bool locked = false;
    // Set by ChooseWriter, which must run after mode, locked and selection have their final
    // values; copies of the job then carry the choice along. A mode other than 0 or 2 is handled
    // as 1.
    TTwoRowWriter<TImage> writer = nullptr;

    // The writer of the job's mode, lock and selection.
    void ChooseWriter()
    {
        writer = mode == 0   ? TwoRowWriterOf<TImage, 0>(locked, selection != nullptr)
                 : mode == 2 ? TwoRowWriterOf<TImage, 2>(locked, selection != nullptr)
                             : TwoRowWriterOf<TImage, 1>(locked, selection != nullptr);
    }

    // The n (at most 128) pixels of row y from x, all in one tile; tileOf() gives that tile, asked only
    // when a pixel of the run is selected.
    template <typename TileOf>
    void Run(const TileOf& tileOf, int x, int y, int n) const
    {
        uint8_t sel[128];
        if (selection) {
            GradientSelectionRow(*selection, x + ox, y + oy, n, sel);
            if (!GradientAnySelected(sel, n))
                return;
        }
        // Asked for only after the selection test, because in the serial fill this call creates
        // the tile; an unselected run thus leaves the grid as it was.
        TImage* into = tileOf();
        if (!into)
            return;
        int amounts[128];
        amount->Row(x, y, n, amounts);
        // Tile origins are multiples of 128, so the low seven bits are the position inside the
        // tile: x = 300 lies in column 44.
        writer(*this, into->RowAddress(y & 127) + (x & 127), amounts, sel, n);
    }
};

template <class TImage>
void GradientTwoTask(void* param)
{
    const auto* job = static_cast<const TTwoJob<TImage>*>(static_cast<koru::TParallelFuncParam*>(param)->task);
    // The job's rectangle lies within one tile, so its width fits the 128-entry buffers of Run.
    for (int y = job->rect.y; y < job->rect.Bottom(); ++y)
        job->Run([job] { return job->tile; }, job->rect.x, y, job->rect.w);
}

// The area the fill visits: inside the target, and with protectAlpha inside its used tiles; false when the
// drag has no length.
template <class TTile>
bool TwoPrepare(const TTile& target, const TRect& area, const TGradientShape& shape, TGradientAxis& g, TRect& out)
{
    if (!shape.PrepareGeometry(g))
        return false;
    out = TRect::Intersected(area, TRect(0, 0, target.Width(), target.Height()));
    // Cut before tiles are requested, so a fill that protects alpha creates none outside the used
    // rectangle.
    if (shape.protectAlpha)
        out = TRect::Intersected(out, target.GetUsedRect());
    return true;
}

template <class TImage>
bool GradientFillTwoOf(koru::CImageTile<TImage, 128>& target, const koru::CImageTile8* selection, const TRect& area,
                       int ox, int oy, const TGradientShape& shape, typename TTwoFormat<TImage>::Value c1,
                       typename TTwoFormat<TImage>::Value c2, int mode, bool parallel, TProgressFunc progress)
{
    TGradientAxis g;
    TRect rect;
    if (!TwoPrepare(target, area, shape, g, rect))
        return false;
    // Comes after the length test, so a conic drag without length still gives false. It must
    // precede CTwoAmount, which would draw such a shape as linear.
    if (shape.type != kGradientLinear && shape.type != kGradientRadial)
        return true;
    // An empty area counts as done, and leaving here avoids building the mix table for nothing.
    if (rect.w <= 0 || rect.h <= 0)
        return true;
    const CTwoAmount amount(shape, g, TTwoFormat<TImage>::kMax);
    TTwoJob<TImage> base;
    base.selection = selection;
    base.ox = ox;
    base.oy = oy;
    base.amount = &amount;
    base.c1 = c1;
    base.c2 = c2;
    base.mode = mode;
    // Declared outside the branch so that the table outlives it; the jobs read it through a bare
    // pointer until the fill ends.
    std::vector<typename TTwoFormat<TImage>::Value> mixed;
    if (mode == 0) {
        // The blend is done once per possible amount, 256 or 65536 times, and each pixel then only
        // looks its colour up.
        mixed.resize(size_t(TTwoFormat<TImage>::kMax) + 1);
        for (int a = 0; a <= TTwoFormat<TImage>::kMax; ++a)
            mixed[size_t(a)] = TTwoFormat<TImage>::Mix(c1, c2, a);
        base.mixed = mixed.data();
    }
    base.locked = shape.protectAlpha;
    base.ChooseWriter();
    if (!parallel) {
        for (int y = rect.y; y < rect.Bottom(); ++y) {
            // Run by run within a tile, the tile taken when a pixel of the run is drawn.
            for (int x = rect.x; x < rect.Right();) {
                // Runs stop at tile borders, the same split the parallel jobs make. An area from x
                // = 100 to 300 gives runs of 28, 128 and 44 pixels.
                const int n = std::min(rect.Right(), (x & ~127) + 128) - x;
                base.Run([&] { return target.TileAllocChecked(x >> 7, y >> 7); }, x, y, n);
                x += n;
            }
            // Reported after the row is written, so a stopped fill keeps the rows drawn so far.
            if (!ReportProgressStep(progress, y - rect.y, rect.h))
                return false;
        }
        return true;
    }
    return RunGradientTileJobs(
        target, rect, base,
        [&rect](TTwoJob<TImage>& job, TImage* tile, int col, int row) {
            job.tile = tile;
            job.tileX = col * 128;
            job.tileY = row * 128;
            job.rect = TRect::Intersected(rect, TRect(job.tileX, job.tileY, 128, 128));
        },
        GradientTwoTask<TImage>, progress);
}

}  // namespace

bool GradientFillLut32(koru::CImageTile32& target, const koru::CImageTile8* selection, const TRect& area, int ox,
                       int oy, const TGradientShape& shape, const CGradientLut& table, TProgressFunc progress)
{
    return GradientFillLutOf(target, selection, area, ox, oy, shape, table, progress);
}

bool GradientFillLut64(koru::CImageTile64& target, const koru::CImageTile8* selection, const TRect& area, int ox,
                       int oy, const TGradientShape& shape, const CGradientLut& table, TProgressFunc progress)
{
    return GradientFillLutOf(target, selection, area, ox, oy, shape, table, progress);
}

bool GradientFill32(koru::CImageTile32& target, const koru::CImageTile8* selection, const TRect& area, int ox,
                    int oy, const TGradientShape& shape, uint32_t colour1, uint32_t colour2, int mode,
                    TProgressFunc progress)
{
    return GradientFillTwoOf(target, selection, area, ox, oy, shape, colour1, colour2, mode, false, progress);
}

// Tiles are created up front for the whole area, even where nothing is selected, while
// GradientFill32 creates one only when a run in it has a selected pixel.
bool GradientFillParallel32(koru::CImageTile32& target, const koru::CImageTile8* selection, const TRect& area,
                            int ox, int oy, const TGradientShape& shape, uint32_t colour1, uint32_t colour2,
                            int mode, TProgressFunc progress)
{
    return GradientFillTwoOf(target, selection, area, ox, oy, shape, colour1, colour2, mode, true, progress);
}

bool GradientFill64(koru::CImageTile64& target, const koru::CImageTile8* selection, const TRect& area, int ox,
                    int oy, const TGradientShape& shape, uint64_t colour1, uint64_t colour2, int mode,
                    TProgressFunc progress)
{
    return GradientFillTwoOf(target, selection, area, ox, oy, shape, colour1, colour2, mode, false, progress);
}

bool GradientFillParallel64(koru::CImageTile64& target, const koru::CImageTile8* selection, const TRect& area,
                            int ox, int oy, const TGradientShape& shape, uint64_t colour1, uint64_t colour2,
                            int mode, TProgressFunc progress)
{
    return GradientFillTwoOf(target, selection, area, ox, oy, shape, colour1, colour2, mode, true, progress);
}

// Grey values have no alpha of their own: an unlocked write moves the pixel towards the value by
// the opacity, and protectAlpha switches to BlendPixelValue8.
bool GradientFill8(koru::CImageTile8& target, const koru::CImageTile8* selection, const TRect& area, int ox, int oy,
                   const TGradientShape& shape, uint8_t grey1, uint8_t grey2, int mode, TProgressFunc progress)
{
    return GradientFillTwoOf(target, selection, area, ox, oy, shape, grey1, grey2, mode, false, progress);
}

bool GradientFillParallel8(koru::CImageTile8& target, const koru::CImageTile8* selection, const TRect& area, int ox,
                           int oy, const TGradientShape& shape, uint8_t grey1, uint8_t grey2, int mode,
                           TProgressFunc progress)
{
    return GradientFillTwoOf(target, selection, area, ox, oy, shape, grey1, grey2, mode, true, progress);
}

bool GradientFill16(koru::CImageTile16& target, const koru::CImageTile8* selection, const TRect& area, int ox,
                    int oy, const TGradientShape& shape, uint16_t grey1, uint16_t grey2, int mode,
                    TProgressFunc progress)
{
    return GradientFillTwoOf(target, selection, area, ox, oy, shape, grey1, grey2, mode, false, progress);
}

// In mode 0 the tasks share one table of 65536 mixed greys, finished before they start and only
// read by them.
bool GradientFillParallel16(koru::CImageTile16& target, const koru::CImageTile8* selection, const TRect& area,
                            int ox, int oy, const TGradientShape& shape, uint16_t grey1, uint16_t grey2, int mode,
                            TProgressFunc progress)
{
    return GradientFillTwoOf(target, selection, area, ox, oy, shape, grey1, grey2, mode, true, progress);
}

namespace {

// The selection value of a layer pixel: 255 without a mask, 0 outside the mask.
int TwoSelection(const koru::CImageTile8* selection, int x, int y)
{
    if (!selection)
        return 255;
    // Reads a single pixel through the row function, so the rules for mask edges and uniform tiles
    // are the same as in the other fills.
    uint8_t s = 0;
    GradientSelectionRow(*selection, x, y, 1, &s);
    return s;
}

}  // namespace

bool GradientFill1(koru::CImageTile1& target, const koru::CImageTile8* selection, const TRect& area, int ox, int oy,
                   const TGradientShape& shape, uint8_t grey1, uint8_t grey2, int mode, const CTonePattern& tone,
                   TProgressFunc progress)
{
    // TwoPrepare would cut the area to the used tiles if protectAlpha were set; the copy turns it
    // off so that dots can also land where the target is still empty.
    TGradientShape uncut = shape;
    uncut.protectAlpha = false;
    TGradientAxis g;
    TRect rect;
    if (!TwoPrepare(target, area, uncut, g, rect))
        return false;
    if (shape.type != kGradientLinear && shape.type != kGradientRadial)
        return true;
    // Amounts run from 0 to 255 although the target has one bit, because they serve to compute a
    // grey level for the tone pattern.
    const CTwoAmount amount(shape, g, 255);
    for (int y = rect.y; y < rect.Bottom(); ++y) {
        for (int x = rect.x; x < rect.Right(); ++x) {
            // One bit cannot hold partial opacity, so the selection becomes a threshold: 127
            // leaves the pixel alone, 128 draws it in full.
            if (TwoSelection(selection, x + ox, y + oy) < 128)
                continue;
            int a = amount.At(x, y);
            bool dot;
            if (mode == 0) {
                // The difference may be negative, and the division drops the fraction towards
                // zero. Greys 200 and 100 give 180 at a = 51 (200 - 20) and 150 at a = 128 (200 -
                // 50).
                dot = tone.ToneDotAt(x, y, grey1 + a * (int(grey2) - int(grey1)) / 255);
            } else {
                if (mode == 2)
                    a = 255 - a;
                uint8_t present = 0;
                target.GetPixel(&present, x, y);
                // A dot already there stays whatever the level. Otherwise colour 1's grey is
                // scaled by what is left of the fade: grey 200 at a = 51 gives 204 * 200 / 255 =
                // 160.
                dot = present != 0 || tone.ToneDotAt(x, y, (255 - a) * grey1 / 255);
            }
            // Writing 0 clears dots only in mode 0; in modes 1 and 2 a pixel that gets 0 here was
            // 0 before.
            target.SetPixel(x, y, uint8_t(dot ? 1 : 0));
        }
        if (!ReportProgressStep(progress, y - rect.y, rect.h))
            return false;
    }
    return true;
}
