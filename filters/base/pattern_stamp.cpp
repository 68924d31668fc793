/*
 * Fills tiled colour, value or 1-bit targets with a scaled, turned and optionally repeated pattern
 * in any of the same three formats. A StampTexture function works out the mapping from target
 * pixels to pattern positions, gets the target tiles under the rectangle and makes one record for
 * each tile. The records run one by one or through shared cursors on the thread pool, and each
 * walks its tile row by row, sampling 128 pattern pixels first and then blending them. Records
 * point to the pattern, mask and parameters without owning them, so these must outlive the run.
 */
#include "filters/base/pattern_stamp.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <type_traits>

#include "core/blend/blend_kernels.h"
#include "core/blend/channel_math.h"
#include "core/blend/colour_space.h"
#include "core/image/pixel_helpers.h"
#include "core/util/parallel_for.h"
#include "filters/base/tiled_rows.h"
#include "render/base/halftone_patterns.h"

using koru::CImage1;
using koru::CImage32;
using koru::CImage8;
using koru::CImageTile1;
using koru::CImageTile32;
using koru::CImageTile8;

namespace {

// Used both for the pattern's format and for the target's, as the two template arguments of the
// loop and the writer.
enum EStampFormat { kStampBits, kStampValue, kStampColour };

// These bounds leave room in the 64-bit sums of the loop: an offset of 2^40 times 65536 is 2^56,
// and a step of 2^40 times a pixel coordinate of 2^20 is 2^60.
constexpr double kStampMaxStep = 1099511627776.0;     // 2^40
constexpr double kStampMaxStart = 70368744177664.0;   // 2^46

// The clamp must come before the cast, because converting a double outside the int64_t range is
// undefined. Fractions are cut towards zero, so -1.5 becomes -1.
int64_t StampFixed(double v, double limit) { return int64_t(std::trunc(std::clamp(v, -limit, limit))); }

// The system's 8-bit product.
inline uint32_t StampMul(uint32_t a, uint32_t b)
{
    // Divides by 255 without a division, keeping 255 neutral: 255 x 128 gives t = 32641, then (127
    // + 32641) >> 8 = 128. A factor of 0 gives 0.
    const uint32_t t = a * b + 1;
    return ((t >> 8) + t) >> 8;
}

// v folded into 0 .. n - 1 (n > 0).
inline int64_t StampWrap(int64_t v, int64_t n)
{
    // The remainder takes the sign of v, so negative positions need the correction: -1 with n = 10
    // gives -1, then 9.
    const int64_t r = v % n;
    return r < 0 ? r + n : r;
}

// Turns the hue by way of HLS, leaving lightness and saturation as they are. Callers use only the
// low 24 bits of the result and put the source's alpha back.
inline uint32_t StampHue(uint32_t colour, double shift)
{
    float h = 0.0f, l = 0.0f, s = 0.0f;
    RgbToHls32(colour, &h, &l, &s);
    uint32_t out = colour;
    HlsToRgb32(float(double(h) + shift), l, s, &out);
    return out;
}

// Without a screentone the dot is a plain threshold: level 127 gives none, 128 gives one.
inline bool StampDot(const CScreentone* tone, int x, int y, uint32_t level)
{
    return tone ? tone->ToneDotAt(x, y, int(level)) : level >= 128;
}

// Darkness as ink: the lower the luma, the higher the value.
inline uint8_t StampInk(uint32_t colour) { return uint8_t(255 - koru::GetLuma32(&colour)); }

// Nearest reads of pattern pixels inside the pattern: the tile's pixel or the cell's uniform value, the
// cell looked up again only when a read leaves the last one.
template <class TTiled>
struct TStampNearest {
    using Value = typename TTiled::Value;
    const TTiled& image;
    // No position inside the pattern has cell -1, so the first read loads its cell.
    int64_t col = -1, row = -1;
    const uint8_t* base = nullptr;
    Value uniform = 0;

    explicit TStampNearest(const TTiled& img) : image(img) {}
    Value Read(int64_t px, int64_t py)
    {
        // A cell is 128 pixels wide, so px = 300 is in column 2 at offset 44.
        const int64_t c = px >> 7, r = py >> 7;
        if (c != col || r != row) {
            col = c;
            row = r;
            const auto* tile = image.GetTile(int(c), int(r));
            base = tile ? tile->Pixels() : nullptr;
            uniform = image.UniformValue(int(c), int(r));
        }
        if constexpr (TTiled::Format::kBits == 1) {
            if (!base)
                return Value(uniform & 1);
            // Eight pixels share a byte, the lowest bit being the leftmost: offset 10 is bit 2 of
            // byte 1.
            return Value((base[(py & 127) * int64_t(TTiled::kChunkBytes) + ((px & 127) >> 3)] >> (px & 7)) & 1);
        } else {
            if (!base)
                return uniform;
            // The cast comes before the indexing, so the index counts pixels of Value and not
            // bytes.
            return reinterpret_cast<const Value*>(base)[(py & 127) * 128 + (px & 127)];
        }
    }
};

// Maps a pattern format to its image type and to the record's field holding it. The general
// template has no body, so an unlisted format does not compile.
template <int kPattern>
struct TStampPatternOf;
template <>
struct TStampPatternOf<kStampColour> {
    using Tiled = CImageTile32;
    static const Tiled* Get(const TStampTextureTask& t) { return t.pattern32; }
};
template <>
struct TStampPatternOf<kStampValue> {
    using Tiled = CImageTile8;
    static const Tiled* Get(const TStampTextureTask& t) { return t.pattern8; }
};
template <>
struct TStampPatternOf<kStampBits> {
    using Tiled = CImageTile1;
    static const Tiled* Get(const TStampTextureTask& t) { return t.pattern1; }
};

// One pixel of the table of writes: op the opacity, m the selection's coverage (above 0), (x, y) the target
// position and (j, i) the same in the tile.
template <int kPattern, int kTarget>
inline void StampWrite(const TStampTextureTask& t, typename TStampPatternOf<kPattern>::Tiled::Value sample,
                       uint32_t op, uint32_t m, int x, int y, int j, int i)
{
    const TTextureFillParams& p = *t.params;
    // Opacity and coverage together. Colour patterns on value or bit targets build their weight
    // with the pattern's alpha instead and leave k unused.
    const uint32_t k = StampMul(op, m);
    (void)k;
    if constexpr (kPattern == kStampColour) {
        uint32_t c = sample;
        uint32_t a = c >> 24;
        if (p.darknessToAlpha) {
            // The pixel becomes black with its ink times its old alpha as the new alpha, so light
            // parts of the pattern fade out.
            a = StampMul(StampInk(c), a);
            c = a << 24;
        }
        if (t.perPixelHue)
            c = (StampHue(c, p.hueShift) & 0x00FFFFFFu) | (c & 0xFF000000u);
        if constexpr (kTarget == kStampColour) {
            if (k == 0)
                return;
            uint32_t* d = t.target32->Data() + i * 128 + j;
            if (p.protectAlpha)
                BlendPixelAlphaLocked32(d, &c, uint8_t(k));
            else
                *d = BlendPixelPaint32(*d, c, uint8_t(k));
        } else if constexpr (kTarget == kStampValue) {
            // The sample's alpha has to enter the weight here, since a value target receives only
            // the ink and not the colour.
            uint32_t w = StampMul(op, StampMul(a, m));
            uint32_t v = StampInk(c);
            if (p.binarize) {
                // Ink and weight are each forced to an end of the range: ink 100 at weight 200
                // becomes 0 at weight 255.
                v = v >= 128 ? 255 : 0;
                w = w >= 128 ? 255 : 0;
            }
            uint8_t* d = t.target8->Data() + i * 128 + j;
            *d = BlendPixelValue8(*d, uint8_t(v), uint8_t(w));
        } else {
            // The weight decides whether the bit is written at all, the ink whether it becomes 1
            // or 0. A light but opaque pattern pixel therefore clears a bit.
            if (StampMul(op, StampMul(a, m)) >= 128)
                t.target1->SetPixelUnchecked(j, i, StampDot(t.screentone, x, y, StampInk(c)) ? 1 : 0);
        }
    } else {
        // Ink: the value's weight, or the bit's full weight.
        const uint32_t w = kPattern == kStampValue ? StampMul(uint32_t(sample), k) : k;
        if constexpr (kTarget == kStampColour) {
            if (w == 0)
                return;
            // Value and bit patterns carry no colour, so they paint opaque black and the whole
            // strength lies in w.
            const uint32_t black = 0xFF000000u;
            uint32_t* d = t.target32->Data() + i * 128 + j;
            if (p.protectAlpha)
                BlendPixelAlphaLocked32(d, &black, uint8_t(w));
            else
                *d = BlendPixelPaint32(*d, black, uint8_t(w));
        } else if constexpr (kTarget == kStampValue) {
            const uint32_t b = p.binarize ? (w >= 128 ? 255u : 0u) : w;
            uint8_t* d = t.target8->Data() + i * 128 + j;
            *d = BlendPixelValue8(*d, 255, uint8_t(b));
        } else {
            // Unlike a colour pattern, ink only sets bits; where there is no dot the target keeps
            // what it had.
            if (StampDot(t.screentone, x, y, w))
                t.target1->SetPixelUnchecked(j, i, 1);
        }
    }
}

// Stamps one record, the whole 128 x 128 tile, for one pair of formats. It changes the record's
// start position as it goes, so a record cannot simply be run a second time.
template <int kPattern, int kTarget>
void StampTextureLoop(TStampTextureTask& t)
{
    using Tiled = typename TStampPatternOf<kPattern>::Tiled;
    using Value = typename Tiled::Value;
    const Tiled& pattern = *TStampPatternOf<kPattern>::Get(t);
    const TTextureFillParams& p = *t.params;
    const uint32_t op = uint32_t(std::clamp(p.opacity, 0, 255));
    // Positions and sizes are in 1/65536 of a pattern pixel: a width of 100 becomes 6553600.
    const int64_t w16 = int64_t(t.patternW) * 65536, h16 = int64_t(t.patternH) * 65536;
    const bool bilinear = kPattern != kStampBits && p.bilinear;
    (void)bilinear;
    // With repeat the positions stay folded into the pattern, offset included: both samplers repeat every
    // pattern width and height.
    const bool folded = p.repeat;
    // Folding makes the step non-negative and smaller than the pattern, so one subtraction after
    // each step is enough. At width 100, a step of -1.5 pixels becomes 98.5: from 10 it leads to
    // 108.5, and less 100 that is 8.5.
    const int64_t stepU = folded ? StampWrap(t.stepXu, w16) : t.stepXu;
    const int64_t stepV = folded ? StampWrap(t.stepXv, h16) : t.stepXv;
    // Moves the start from the target's origin to this tile's first pixel, so that neighbouring
    // tiles continue the same pattern without a seam.
    t.startU += int64_t(t.tileY) * t.stepYu + int64_t(t.tileX) * t.stepXu;
    t.startV += int64_t(t.tileY) * t.stepYv + int64_t(t.tileX) * t.stepXv;
    // Local to the record, so the cell it remembers is not shared between threads.
    TStampNearest<Tiled> nearest(pattern);
    const int64_t patternW = pattern.Width(), patternH = pattern.Height();
    // Taken from the image itself, since the set-up raises the record's patternW and patternH to
    // at least 1.
    const bool empty = patternW <= 0 || patternH <= 0;
    uint8_t cover[128];
    Value samples[128];
    for (int i = 0; i < 128; ++i, t.startU += t.stepYu, t.startV += t.stepYv) {
        const int y = t.tileY + i;
        // Without a mask cover stays unset; the write loop then uses 255 instead of reading it.
        if (t.mask)
            filters::ReadMaskRow(t.mask, int64_t(y) + p.maskOffsetY, int64_t(t.tileX) + p.maskOffsetX, 128, cover);
        // The offset is in whole pattern pixels, hence the factor. It is added for each row and
        // kept out of startU, which carries only the row steps.
        int64_t u = t.startU + t.offU * 65536, v = t.startV + t.offV * 65536;
        if (folded) {
            u = StampWrap(u, w16);
            v = StampWrap(v, h16);
        }
        // The row's samples first (0 where nothing is sampled), then the writes.
        bool sampled = false;
        if constexpr (kPattern != kStampBits) {
            if (bilinear) {
                sampled = true;
                for (int j = 0; j < 128; ++j, u += stepU, v += stepV) {
                    samples[j] = 0;
                    if (folded) {
                        // The step in the loop header can leave u just past the end, so folding
                        // comes before the read here; the nearest loop below folds after its read.
                        u -= u >= w16 ? w16 : 0;
                        v -= v >= h16 ? h16 : 0;
                        pattern.SampleBilinearWrap(int(u), int(v), &samples[j]);
                    } else if (u > -2 * 65536 && u < w16 + 65536 && v > -2 * 65536 && v < h16 + 65536) {
                        // Bilinear reads mix neighbouring pixels, so positions a little outside
                        // the pattern are still sampled. Farther ones keep the 0 set above.
                        pattern.SampleBilinear(int(u), int(v), &samples[j]);
                    }
                }
            }
        }
        if (!sampled && empty) {
            // An empty pattern has no cell to read, so its row is 0 and nothing gets written.
            std::fill(samples, samples + 128, Value(0));
        } else if (!sampled && folded) {
            // Folded positions always lie inside the pattern.
            for (int j = 0; j < 128; ++j) {
                samples[j] = nearest.Read(u >> 16, v >> 16);
                u += stepU;
                v += stepV;
                u -= u >= w16 ? w16 : 0;
                v -= v >= h16 ? h16 : 0;
            }
        } else if (!sampled) {
            for (int j = 0; j < 128; ++j, u += stepU, v += stepV) {
                // The shift rounds down, not towards zero: half a pixel left of the pattern,
                // -32768 >> 16 is -1 and falls outside, where a division would give column 0.
                const int64_t px = u >> 16, py = v >> 16;
                samples[j] = px >= 0 && px < patternW && py >= 0 && py < patternH ? nearest.Read(px, py) : Value(0);
            }
        }
        for (int j = 0; j < 128; ++j) {
            const uint32_t m = t.mask ? cover[j] : 255u;
            const Value sample = samples[j];
            // Transparent colours and zero values write nothing. This also skips the zeros stored
            // for positions outside the pattern, so they never reach the bit targets, where a
            // write could clear a pixel.
            const bool visible = kPattern == kStampColour ? (uint32_t(sample) >> 24) != 0 : sample != 0;
            if (m != 0 && visible)
                StampWrite<kPattern, kTarget>(t, sample, op, m, t.tileX + j, y, j, i);
        }
    }
}

// The pool's entry for one pattern format; the target pointers set in the record choose the loop.
// A record without a pattern of this format or without parameters is skipped.
template <int kPattern>
void StampTextureTask(void* param)
{
    auto& t = *static_cast<TStampTextureTask*>(static_cast<koru::TParallelFuncParam*>(param)->task);
    if (!TStampPatternOf<kPattern>::Get(t) || !t.params)
        return;
    // One target per stamp; should several be given, each is stamped from the same start.
    const int64_t startU = t.startU, startV = t.startV;
    if (t.target32)
        StampTextureLoop<kPattern, kStampColour>(t);
    if (t.target8) {
        t.startU = startU, t.startV = startV;
        StampTextureLoop<kPattern, kStampValue>(t);
    }
    if (t.target1) {
        t.startU = startU, t.startV = startV;
        StampTextureLoop<kPattern, kStampBits>(t);
    }
}

// Tile records run in a few batches of one pool task per thread; the tasks of a batch claim short runs of
// its records from a shared cursor, so that a late or slow worker holds up nobody for long and the batches'
// waits stay few. Progress is reported between the batches.
constexpr int kStampRunRecords = 4;
constexpr int kStampMaxBatches = 8;
constexpr int kStampRecordsPerWorker = 16;  // in a batch, at the least

// One worker's share in a batch. It owns nothing: the records and the cursor belong to
// StampTextureRun or its caller.
struct TStampRun {
    std::vector<TStampTextureTask>* tasks = nullptr;
    std::atomic<int>* cursor = nullptr;  // shared by the batch
    int end = 0;
    TParallelTaskFunc routine = nullptr;
};

void StampTextureRunTask(void* param)
{
    const auto* p = static_cast<const koru::TParallelFuncParam*>(param);
    const TStampRun& run = *static_cast<const TStampRun*>(p->task);
    for (;;) {
        // Each call gets its own range, first 0 to 3, then 4 to 7 and so on from the batch's
        // begin. Relaxed order is enough because the cursor only hands out numbers. It may run
        // past end, which tells the remaining workers to stop.
        const int first = run.cursor->fetch_add(kStampRunRecords, std::memory_order_relaxed);
        if (first >= run.end)
            return;
        // The last run is cut at the batch's end: with end = 10, a claim at 8 covers records 8 and
        // 9 only.
        for (int i = first; i < std::min(run.end, first + kStampRunRecords); ++i) {
            // A copy keeps the pool's other fields for the routine while its task is exchanged for
            // the single record.
            koru::TParallelFuncParam one = *p;
            one.task = &(*run.tasks)[size_t(i)];
            run.routine(&one);
        }
    }
}

// Runs every record through routine, which must match the pattern format of the records. The
// result is false when the runner ends in state 1; an empty list succeeds without progress.
bool StampTextureRun(std::vector<TStampTextureTask>& tasks, TProgressFunc progress, TParallelTaskFunc routine)
{
    if (tasks.empty())
        return true;
    const int n = int(tasks.size());
    const int workers = GetThreadCount(0);
    if (!IsMultiThreadEnabled() || workers <= 1) {
        // One record after another, with progress after each.
        std::vector<void*> list;
        list.reserve(tasks.size());
        for (TStampTextureTask& t : tasks)
            list.push_back(&t);
        CParallelRunner runner(routine, progress);
        runner.Run(list);
        return runner.state != 1;
    }
    // With 4 workers a batch needs 64 records: 200 records make 3 batches, 50 make 1, and 5000
    // stop at 8.
    const int batches = std::clamp(n / (workers * kStampRecordsPerWorker), 1, kStampMaxBatches);
    std::unique_ptr<std::atomic<int>[]> cursors(new std::atomic<int>[size_t(batches)]);
    // Sized in full beforehand, because the list holds pointers to its elements and growth would
    // move them.
    std::vector<TStampRun> runs(size_t(batches) * size_t(workers));
    std::vector<void*> list;
    list.reserve(runs.size());
    for (int b = 0; b < batches; ++b) {
        // The product is taken in 64 bits so it cannot overflow. 200 records in 3 batches split at
        // 66 and 133, each end being the next begin, so no record is lost or run twice.
        const int begin = int(int64_t(n) * b / batches), end = int(int64_t(n) * (b + 1) / batches);
        cursors[size_t(b)].store(begin, std::memory_order_relaxed);
        for (int w = 0; w < workers; ++w) {
            TStampRun& run = runs[size_t(b) * size_t(workers) + size_t(w)];
            run = TStampRun{&tasks, &cursors[size_t(b)], end, routine};
            list.push_back(&run);
        }
    }
    CParallelRunner runner(StampTextureRunTask, progress);
    runner.Run(list);
    return runner.state != 1;
}

// A stamp of the used pattern: the mapping, one record per cell whose tiles exist, and the run.
template <class TPattern>
bool StampTextureSetUp(CImageTile32* target32, CImageTile8* target8, CImageTile1* target1, const TRect& rect,
                       const CImageTile8* mask, const TPattern& pattern, const TTextureFillParams& params,
                       const CScreentone* screentone, bool perPixelHue, TParallelTaskFunc routine)
{
    TStampTextureTask proto;
    // At least 1, because the loop folds positions by these sizes and a remainder by 0 is
    // undefined.
    proto.patternW = std::max(1, pattern.Width());
    proto.patternH = std::max(1, pattern.Height());
    // Checked before the target is touched, so a failed mapping allocates no tiles.
    if (!params.GetMapping(proto.patternW, proto.patternH, proto.offU, proto.offV, proto.startU, proto.startV,
                           proto.stepXu, proto.stepXv, proto.stepYu, proto.stepYv))
        return false;
    proto.mask = mask;
    proto.screentone = screentone;
    proto.params = &params;
    proto.perPixelHue = perPixelHue;
    if constexpr (std::is_same_v<TPattern, CImageTile32>)
        proto.pattern32 = &pattern;
    else if constexpr (std::is_same_v<TPattern, CImageTile8>)
        proto.pattern8 = &pattern;
    else
        proto.pattern1 = &pattern;
    TRect cells = rect;
    if (cells.w <= 0 || cells.h <= 0)
        return true;
    // From here on the rectangle is in tiles. It selects tiles and does not clip: a selected tile
    // is stamped over its full area, limited only by the mask.
    cells.ToCells(128);
    std::vector<TStampTextureTask> tasks;
    for (int row = cells.y; row < cells.Bottom(); ++row)
        for (int col = cells.x; col < cells.Right(); ++col) {
            TStampTextureTask t = proto;
            bool ok = true;
            if (target32)
                ok &= (t.target32 = target32->TileAllocChecked(col, row)) != nullptr;
            if (target8)
                ok &= (t.target8 = target8->TileAllocChecked(col, row)) != nullptr;
            if (target1)
                ok &= (t.target1 = target1->TileAllocChecked(col, row)) != nullptr;
            // With several targets, one tile that cannot be had leaves the cell out for all of
            // them; the other cells are still stamped.
            if (!ok || (!target32 && !target8 && !target1))
                continue;
            t.tileX = col * 128;
            t.tileY = row * 128;
            tasks.push_back(t);
        }
    return StampTextureRun(tasks, params.progress, routine);
}

}  // namespace

// Computes where target pixel (0, 0) lies in the pattern and how far that position moves per
// target column and row, in 1/65536 pixels. The offsets alone are whole pixels.
bool TTextureFillParams::GetMapping(double patternW, double patternH, int64_t& offU, int64_t& offV, int64_t& startU,
                                    int64_t& startV, int64_t& stepXu, int64_t& stepXv, int64_t& stepYu,
                                    int64_t& stepYv) const
{
    // Cleared first, so a caller gets zeros in every output when the result is false.
    offU = offV = startU = startV = stepXu = stepXv = stepYu = stepYv = 0;
    const double S = scale, Z = positionScale;
    if (S == 0.0 || !std::isfinite(S) || !std::isfinite(Z) || !std::isfinite(angle) || !std::isfinite(patternW) ||
        !std::isfinite(patternH))
        return false;
    // The angle is negated because the mapping runs backwards, from the target to the pattern.
    const double t = -angle, c = std::cos(t), s = std::sin(t);
    double cx = c * centreX - s * centreY, cy = s * centreX + c * centreY;
    // A position scale below 1 shrinks the centre along with the offsets; from 1 upwards it acts
    // on the offsets only.
    if (Z < 1.0) {
        cx *= Z;
        cy *= Z;
    }
    // Puts the middle of the pattern at the centre. With width 64, centreX 100, scale 2 and no
    // angle, the start is 32 - 50 = -18 pixels; 100 columns of half a pixel later the position is
    // 32.
    startU = StampFixed((patternW * 0.5 - std::trunc(cx / S)) * 65536.0, kStampMaxStart);
    startV = StampFixed((patternH * 0.5 - std::trunc(cy / S)) * 65536.0, kStampMaxStart);
    offU = StampFixed(Z * (c * offsetX - s * offsetY), kStampMaxStep);
    offV = StampFixed(Z * (c * offsetY + s * offsetX), kStampMaxStep);
    // Dividing by the scale enlarges the pattern: at scale 2 and no angle a target pixel moves
    // 32768, half a pattern pixel.
    stepXu = StampFixed(65536.0 * c / S, kStampMaxStep);
    stepXv = StampFixed(65536.0 * s / S, kStampMaxStep);
    // The row step is the column step turned by a quarter: qc is almost 0 and qs is 1, which
    // leaves about (-s / S, c / S).
    const double qc = std::cos(3.14159265358979323846 / 2.0), qs = std::sin(3.14159265358979323846 / 2.0);
    stepYu = StampFixed(65536.0 * (qc * c / S - qs * s / S), kStampMaxStep);
    stepYv = StampFixed(65536.0 * (qc * s / S + qs * c / S), kStampMaxStep);
    return true;
}

// Shifts the hue once per pattern pixel instead of once per stamped pixel, for patterns under
// 65536 pixels: 255 x 257 is copied, 256 x 256 is not. False means the copy must not be used,
// which includes a shift of 0.
bool MakeHueShiftedTexture(CImageTile32& copy, const CImageTile32& pattern, const TTextureFillParams& params)
{
    const int w = pattern.Width(), h = pattern.Height();
    if (params.hueShift == 0.0 || int64_t(w) * h >= 65536 || w <= 0 || h <= 0)
        return false;
    if (!copy.Resize(w, h))
        return false;
    std::vector<uint32_t> line(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
        filters::ReadTiledRow(pattern, y, 0, w - 1, line.data());
        for (uint32_t& c : line)
            c = (StampHue(c, params.hueShift) & 0x00FFFFFFu) | (c & 0xFF000000u);
        filters::WriteTiledRow(copy, y, 0, 0, w, line.data());
    }
    return true;
}

// The number in these names is the pattern's depth, not the target's; any of the three targets can
// be set in the record.
void StampTextureTile32(void* param) { StampTextureTask<kStampColour>(param); }
void StampTextureTile8(void* param) { StampTextureTask<kStampValue>(param); }
void StampTextureTile1(void* param) { StampTextureTask<kStampBits>(param); }

// Runs records prepared by the caller. Their start positions are changed by the run, so they must
// be filled in again before another one.
bool RunStampTextureTasks32(std::vector<TStampTextureTask>& tasks, TProgressFunc progress)
{
    return StampTextureRun(tasks, progress, StampTextureTile32);
}

bool RunStampTextureTasks8(std::vector<TStampTextureTask>& tasks, TProgressFunc progress)
{
    return StampTextureRun(tasks, progress, StampTextureTile8);
}

bool RunStampTextureTasks1(std::vector<TStampTextureTask>& tasks, TProgressFunc progress)
{
    return StampTextureRun(tasks, progress, StampTextureTile1);
}

bool StampTexture32(CImageTile32* target32, CImageTile8* target8, CImageTile1* target1, const TRect& rect,
                    const CImageTile8* mask, const CImageTile32* pattern, const TTextureFillParams* params,
                    const CScreentone* screentone)
{
    if (!pattern || !params)
        return false;
    // The records may point to this copy, so it has to live until the run below has returned.
    CImageTile32 shifted;
    const bool copied = MakeHueShiftedTexture(shifted, *pattern, *params);
    // Also covers a copy that could not be allocated: the shift is then done during the writes, at
    // more cost but with no need for memory.
    const bool perPixelHue = params->hueShift != 0.0 && !copied;
    return StampTextureSetUp(target32, target8, target1, rect, mask, copied ? shifted : *pattern, *params, screentone,
                             perPixelHue, StampTextureTile32);
}

// The hue shift plays no part here, since a value pattern gives only the weight of the ink.
bool StampTexture8(CImageTile32* target32, CImageTile8* target8, CImageTile1* target1, const TRect& rect,
                   const CImageTile8* mask, const CImageTile8* pattern, const TTextureFillParams* params,
                   const CScreentone* screentone)
{
    if (!pattern || !params)
        return false;
    return StampTextureSetUp(target32, target8, target1, rect, mask, *pattern, *params, screentone, false,
                             StampTextureTile8);
}

// The parameters' bilinear setting has no effect for 1-bit patterns; they are read by nearest
// pixel.
bool StampTexture1(CImageTile32* target32, CImageTile8* target8, CImageTile1* target1, const TRect& rect,
                   const CImageTile8* mask, const CImageTile1* pattern, const TTextureFillParams* params,
                   const CScreentone* screentone)
{
    if (!pattern || !params)
        return false;
    return StampTextureSetUp(target32, target8, target1, rect, mask, *pattern, *params, screentone, false,
                             StampTextureTile1);
}
