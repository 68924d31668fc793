#include "tools/gradient_render.h"

#include "core/blend/blend_kernels.h"
#include "core/blend/channel_math.h"
#include "core/util/parallel_for.h"
#include "render/base/halftone_patterns.h"

#include <algorithm>
#include <vector>

namespace {

// What one tile task of a table fill reads and the tile it writes.
template <class TImage>
struct TGradientLutJob {
    int x = 0, y = 0;  // the tile's origin in the target
    int width = 0, height = 0;  // the target's size
    TImage* tile = nullptr;
    const koru::CImageTile8* selection = nullptr;
    int ox = 0, oy = 0;
    const TGradientShape* shape = nullptr;
    const TGradientAxis* geometry = nullptr;
    const typename TImage::Pixel* table = nullptr;
};

const uint32_t* LutJobTable(const CGradientLut& lut, const koru::CImage32*) { return lut.Entries32(); }
const uint64_t* LutJobTable(const CGradientLut& lut, const koru::CImage64*) { return lut.Entries64(); }

uint32_t LutJobSample(const TGradientShape& s, const TGradientAxis& g, const uint32_t* t, int x, int y)
{
    return s.SampleAA32(g, t, x, y);
}
uint64_t LutJobSample(const TGradientShape& s, const TGradientAxis& g, const uint64_t* t, int x, int y)
{
    return s.SampleAA64(g, t, x, y);
}

constexpr int LutJobFullOpacity(const koru::CImage32*) { return 255; }
constexpr int LutJobFullOpacity(const koru::CImage64*) { return 65535; }

bool LutJobSelected(const koru::CImageTile8* selection, int x, int y)
{
    if (!selection)
        return true;
    if (unsigned(x) >= unsigned(selection->Width()) || unsigned(y) >= unsigned(selection->Height()))
        return false;
    uint8_t s = 0;
    selection->GetPixel(&s, x, y);
    return s != 0;
}

template <class TImage>
void GradientLutTask(void* param)
{
    const auto* job = static_cast<const TGradientLutJob<TImage>*>(static_cast<koru::TParallelFuncParam*>(param)->task);
    const TGradientShape& shape = *job->shape;
    const TGradientAxis& g = *job->geometry;
    const int opacity = LutJobFullOpacity(static_cast<const TImage*>(nullptr));
    const int rows = std::min(128, job->height - job->y), cols = std::min(128, job->width - job->x);
    for (int py = 0; py < rows; ++py) {
        const int y = job->y + py;
        for (int px = 0; px < cols; ++px) {
            const int x = job->x + px;
            if (!LutJobSelected(job->selection, x + job->ox, y + job->oy))
                continue;
            const auto colour = shape.aa ? LutJobSample(shape, g, job->table, x, y) : job->table[shape.Evaluate(g, x, y)];
            if (shape.protectAlpha)
                job->tile->BlendPixelAlphaLocked(px, py, colour, opacity);
            else
                job->tile->BlendPixel(px, py, colour, opacity);
        }
    }
}

// One job per tile of rect's 128-pixel cells, in row-major order: a copy of base placed on the tile by
// place(job, tile, col, row), the tile created here on the calling thread (cells outside the grid are
// skipped); then the jobs run on the parallel-for. False when the progress callback stopped the run.
template <class TImage, class TJob, class Place>
bool RunGradientTileJobs(koru::CImageTile<TImage, 128>& target, const TRect& rect, const TJob& base,
                         const Place& place, TParallelTaskFunc task, TProgressFunc progress)
{
    TRect cells = rect;
    cells.ToCells(128);
    std::vector<TJob> jobs;
    for (int row = cells.y; row < cells.Bottom(); ++row) {
        for (int col = cells.x; col < cells.Right(); ++col) {
            TImage* tile = target.TileAllocChecked(col, row);
            if (!tile)
                continue;
            jobs.push_back(base);
            place(jobs.back(), tile, col, row);
        }
    }
    std::vector<void*> list;
    list.reserve(jobs.size());
    for (TJob& job : jobs)
        list.push_back(&job);
    CParallelRunner runner(task, progress);
    runner.Run(list);
    return list.empty() || runner.state == 2;
}

template <class TImage>
bool GradientFillLutOf(koru::CImageTile<TImage, 128>& target, const koru::CImageTile8* selection, const TRect& area,
                       int ox, int oy, const TGradientShape& shape, const CGradientLut& lut, TProgressFunc progress)
{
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

// The amount 0..maximum of a pixel for a linear or radial drag.
class CTwoAmount {
public:
    CTwoAmount(const TGradientShape& shape, const TGradientAxis& g, int maximum)
        : m_linear(g), m_radial(g, maximum), m_radialShape(shape.type == kGradientRadial), m_spread(shape.spread),
          m_wide(maximum > 255)
    {
    }
    int At(int x, int y) const
    {
        if (m_radialShape)
            return m_radial.AmountAt(x, y, m_spread);
        const int64_t v = m_linear.ValueAt(x, y);
        return m_wide ? GradientLinearAmount16(v, m_spread) : GradientLinearAmount8(v, m_spread);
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
    const int t = (255 - a) * s + 1;
    return (t + (t >> 8)) >> 8;
}

// For 16-bit amounts, round(x s / 255): a full amount under a full selection is exactly full.
int TwoOpacity16(int x, int s) { return (x * s + 127) / 255; }

template <class TImage>
struct TTwoFormat;

template <>
struct TTwoFormat<koru::CImage32> {
    using Value = uint32_t;
    static constexpr int kMax = 255;
    static Value Mix(Value c1, Value c2, int a)
    {
        BlendPixelAlphaLocked32(&c1, &c2, uint8_t(a));
        return c1;
    }
    static void Write(koru::CImage32& tile, int px, int py, Value colour, bool fade, int a, int s, bool locked)
    {
        int o = s;
        if (fade && (o = TwoFadeOpacity8(a, s)) == 0)
            return;
        if (locked)
            tile.BlendPixelAlphaLocked(px, py, colour, uint8_t(o));
        else
            tile.BlendPixel(px, py, colour, uint8_t(o));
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
    static void Write(koru::CImage64& tile, int px, int py, Value colour, bool fade, int a, int s, bool locked)
    {
        int o = s * 257;
        if (fade && (o = TwoOpacity16(kMax - a, s)) == 0)
            return;
        if (locked)
            tile.BlendPixelAlphaLocked(px, py, colour, uint16_t(o));
        else
            tile.BlendPixel(px, py, colour, uint16_t(o));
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
    static void Write(koru::CImage8& tile, int px, int py, Value v, bool fade, int a, int s, bool locked)
    {
        int o = s;
        if (fade && (o = TwoFadeOpacity8(a, s)) == 0)
            return;
        if (locked)
            tile.BlendPixel(px, py, v, uint8_t(o));
        else
            tile.LerpPixel(px, py, v, uint8_t(o));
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
    static void Write(koru::CImage16& tile, int px, int py, Value v, bool fade, int a, int s, bool)
    {
        int o = s * 257;
        if (fade && (o = TwoOpacity16(kMax - a, s)) == 0)
            return;
        tile.LerpPixel(px, py, v, uint16_t(o));
    }
};

// The selection value of a layer pixel: 255 without a mask, 0 outside the mask.
int TwoSelection(const koru::CImageTile8* selection, int x, int y)
{
    if (!selection)
        return 255;
    if (unsigned(x) >= unsigned(selection->Width()) || unsigned(y) >= unsigned(selection->Height()))
        return 0;
    uint8_t s = 0;
    selection->GetPixel(&s, x, y);
    return s;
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
    const typename Format::Value* mixed = nullptr;  // mode 0: colour 1 moved towards colour 2, by amount
    bool locked = false;

    // tileOf() gives the image that holds (x, y), asked only for a pixel that is drawn.
    template <typename TileOf>
    void Pixel(const TileOf& tileOf, int px, int py, int x, int y) const
    {
        const int s = TwoSelection(selection, x + ox, y + oy);
        if (s == 0)
            return;
        int a = amount->At(x, y);
        if (mode == 2)
            a = Format::kMax - a;
        if (TImage* into = tileOf())
            Format::Write(*into, px, py, mode == 0 ? mixed[a] : c1, mode != 0, a, s, locked);
    }
};

template <class TImage>
void GradientTwoTask(void* param)
{
    const auto* job = static_cast<const TTwoJob<TImage>*>(static_cast<koru::TParallelFuncParam*>(param)->task);
    for (int y = job->rect.y; y < job->rect.Bottom(); ++y)
        for (int x = job->rect.x; x < job->rect.Right(); ++x)
            job->Pixel([job] { return job->tile; }, x - job->tileX, y - job->tileY, x, y);
}

// The area the fill visits: inside the target, and with protectAlpha inside its used tiles; false when the
// drag has no length.
template <class TTile>
bool TwoPrepare(const TTile& target, const TRect& area, const TGradientShape& shape, TGradientAxis& g, TRect& out)
{
    if (!shape.PrepareGeometry(g))
        return false;
    out = TRect::Intersected(area, TRect(0, 0, target.Width(), target.Height()));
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
    if (shape.type != kGradientLinear && shape.type != kGradientRadial)
        return true;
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
    std::vector<typename TTwoFormat<TImage>::Value> mixed;
    if (mode == 0) {
        mixed.resize(size_t(TTwoFormat<TImage>::kMax) + 1);
        for (int a = 0; a <= TTwoFormat<TImage>::kMax; ++a)
            mixed[size_t(a)] = TTwoFormat<TImage>::Mix(c1, c2, a);
        base.mixed = mixed.data();
    }
    base.locked = shape.protectAlpha;
    if (!parallel) {
        for (int y = rect.y; y < rect.Bottom(); ++y) {
            // The tile of the run, taken when its first pixel is drawn.
            TImage* tile = nullptr;
            int tileCol = -1;
            for (int x = rect.x; x < rect.Right(); ++x) {
                const auto tileOf = [&] {
                    if (tileCol != x >> 7) {
                        tileCol = x >> 7;
                        tile = target.TileAllocChecked(tileCol, y >> 7);
                    }
                    return tile;
                };
                base.Pixel(tileOf, x & 127, y & 127, x, y);
            }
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

bool GradientFillParallel16(koru::CImageTile16& target, const koru::CImageTile8* selection, const TRect& area,
                            int ox, int oy, const TGradientShape& shape, uint16_t grey1, uint16_t grey2, int mode,
                            TProgressFunc progress)
{
    return GradientFillTwoOf(target, selection, area, ox, oy, shape, grey1, grey2, mode, true, progress);
}

bool GradientFill1(koru::CImageTile1& target, const koru::CImageTile8* selection, const TRect& area, int ox, int oy,
                   const TGradientShape& shape, uint8_t grey1, uint8_t grey2, int mode, const CTonePattern& tone,
                   TProgressFunc progress)
{
    TGradientShape uncut = shape;
    uncut.protectAlpha = false;
    TGradientAxis g;
    TRect rect;
    if (!TwoPrepare(target, area, uncut, g, rect))
        return false;
    if (shape.type != kGradientLinear && shape.type != kGradientRadial)
        return true;
    const CTwoAmount amount(shape, g, 255);
    for (int y = rect.y; y < rect.Bottom(); ++y) {
        for (int x = rect.x; x < rect.Right(); ++x) {
            if (TwoSelection(selection, x + ox, y + oy) < 128)
                continue;
            int a = amount.At(x, y);
            bool dot;
            if (mode == 0) {
                dot = tone.ToneDotAt(x, y, grey1 + a * (int(grey2) - int(grey1)) / 255);
            } else {
                if (mode == 2)
                    a = 255 - a;
                uint8_t present = 0;
                target.GetPixel(&present, x, y);
                dot = present != 0 || tone.ToneDotAt(x, y, (255 - a) * grey1 / 255);
            }
            target.SetPixel(x, y, uint8_t(dot ? 1 : 0));
        }
        if (!ReportProgressStep(progress, y - rect.y, rect.h))
            return false;
    }
    return true;
}
