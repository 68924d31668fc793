/*
 * Blurs a tiled image along a line, as a weighted mean of 2L + 1 samples half a pixel apart.
 * MakeMotionBlurSteps turns distance and angle into steps and weights, and BuildTaps turns those
 * into pixel offsets and a window size. MotionBlurFromT then allocates the buffers, lists one task
 * per tile and gives the list to CParallelRunner. Each task copies its tile's surroundings from
 * the source into its slot's window (FillWindow) and computes the target tile from there
 * (BlurTile). Tasks point to the taps, windows and images of that call, which must outlive the
 * run.
 */
#include "filters/motion_blur.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "core/util/parallel_for.h"

using namespace koru;

// The sample offsets and the window they need, shared by every task of a call.
struct TMotionTaps {
    std::vector<int> offX, offY;     // per k + L
    std::vector<uint32_t> weight;    // w[|k|] per k + L
    // Lets the inner loop reach a sample with one addition from the pixel's place in the window;
    // valid for this stride only.
    std::vector<ptrdiff_t> offset;   // offY stride + offX
    int minX = 0, maxX = 0, minY = 0, maxY = 0;
    // L 100 at angle 0 gives offsets -50 to 50, hence a window of 228 x 128.
    int stride = 0, rows = 0;        // window: (128 + maxX - minX) x (128 + maxY - minY)
    // The divisor for pixels whose samples all lie in the image.
    uint64_t totalWeight = 0;
};

namespace {

// Samples a side above this count as this many (far beyond any canvas diagonal in half pixels).
constexpr int kMaxSamples = 1 << 17;

void BuildTaps(const TMotionBlurSteps& s, TMotionTaps& t)
{
    const int n = 2 * s.L + 1;
    t.offX.resize(size_t(n));
    t.offY.resize(size_t(n));
    t.weight.resize(size_t(n));
    t.offset.resize(size_t(n));
    for (int k = -s.L; k <= s.L; ++k) {
        const size_t i = size_t(k + s.L);
        // The product needs 64 bits: 131072 x 32768 is 2^32. The shift rounds down, so with dx
        // 32768 k = 1 gives 0 but k = -1 gives -1.
        t.offX[i] = int((int64_t(k) * s.dx) >> 16);
        t.offY[i] = int((int64_t(k) * s.dy) >> 16);
        t.weight[i] = s.weights[size_t(std::abs(k))];
        t.totalWeight += t.weight[i];
    }
    // Offsets run one way as k grows, so the two ends hold the extremes. The middle sample has
    // offset 0, which keeps the tile itself inside the window.
    t.minX = std::min(t.offX.front(), t.offX.back());
    t.maxX = std::max(t.offX.front(), t.offX.back());
    t.minY = std::min(t.offY.front(), t.offY.back());
    t.maxY = std::max(t.offY.front(), t.offY.back());
    t.stride = 128 + t.maxX - t.minX;
    t.rows = 128 + t.maxY - t.minY;
    // A second pass, because the stride is known only once the extremes are.
    for (size_t i = 0; i < size_t(n); ++i)
        t.offset[i] = ptrdiff_t(t.offY[i]) * t.stride + t.offX[i];
}

// The part of the window of the tile at (x0, y0) that lies in the source, copied row by row.
template <class TTiles, class V>
void FillWindow(const TTiles& source, const TMotionTaps& t, int x0, int y0, V* window)
{
    // Window cells outside the source are not written and hold leftovers, so BlurTile must test
    // positions before reading them.
    const int wx0 = x0 + t.minX, wy0 = y0 + t.minY;
    const int xa = std::max(wx0, 0), xb = std::min(wx0 + t.stride, source.Width());
    const int ya = std::max(wy0, 0), yb = std::min(wy0 + t.rows, source.Height());
    for (int y = ya; y < yb; ++y) {
        // Shifted so that out + x is the place of source column x.
        V* out = window + ptrdiff_t(y - wy0) * t.stride - wx0;
        const int row = y >> 7, ty = y & 127;
        for (int x = xa; x < xb;) {
            const int col = x >> 7;
            // Copies in runs that end at tile borders: columns 100 to 299 go as 100-127, 128-255
            // and 256-299.
            const int end = std::min(xb, (col + 1) * 128);
            if (const auto* tile = source.GetTile(col, row))
                std::memcpy(out + x, tile->Data() + ptrdiff_t(ty) * 128 + (x & 127), size_t(end - x) * sizeof(V));
            else
                std::fill(out + x, out + end, V(source.UniformValue(col, row)));
            x = end;
        }
    }
}

// Mixes all four bytes, alpha included, by m / 255 and truncates: old 10, now 200 and m 128 give
// 26870 / 255 = 105.
inline uint32_t Mix32(uint32_t now, uint32_t old, unsigned m)
{
    uint32_t out = 0;
    for (int s = 0; s < 32; s += 8)
        out |= (((((old >> s) & 255) * (255 - m)) + ((now >> s) & 255) * m) / 255) << s;
    return out;
}

template <bool kColour, class V>
void BlurTile(const TMotionBlurTileTask& task, const TMotionTaps& taps, V* window, V* tileData, int width, int height)
{
    // Works through the tile pixel by pixel. S sums the weights, T weight times alpha (or times
    // the value for 8 bits), and R, G and B sum weight times alpha times channel.
    const int n = 2 * task.L + 1;
    const int wx0 = task.x0 + taps.minX, wy0 = task.y0 + taps.minY;
    const ptrdiff_t* off = taps.offset.data();
    const uint32_t* wt = taps.weight.data();
    for (int j = 0; j < 128; ++j) {
        const int y = task.y0 + j;
        // Tiles on the right and lower border reach beyond the image; that part of the tile is
        // left as it is.
        if (y >= height)
            return;
        const bool rowInside = y + taps.minY >= 0 && y + taps.maxY < height;
        for (int i = 0; i < 128; ++i) {
            const int x = task.x0 + i;
            if (x >= width)
                break;
            const V* base = window + ptrdiff_t(y - wy0) * taps.stride + (x - wx0);
            // True when the outermost offsets stay in the image, so the loop can go without
            // position tests and use the ready-made weight total.
            const bool inside = rowInside && x + taps.minX >= 0 && x + taps.maxX < width;
            uint64_t S = 0, T = 0, R = 0, G = 0, B = 0;
            uint32_t last = 0;
            if (inside) {
                S = taps.totalWeight;
                for (int k = 0; k < n; ++k) {
                    const uint32_t p = base[off[k]];
                    if constexpr (kColour) {
                        // Weights are at most 100, so t is at most 25500 and t times a channel at
                        // most 6502500, which fits 32 bits; only the sums need 64.
                        const uint32_t t = (p >> 24) * wt[k];
                        T += t;
                        R += uint64_t(t * ((p >> 16) & 255));
                        G += uint64_t(t * ((p >> 8) & 255));
                        B += uint64_t(t * (p & 255));
                    } else {
                        T += uint64_t(p * wt[k]);
                    }
                }
                last = base[off[n - 1]];
            } else {
                for (int k = 0; k < n; ++k) {
                    // Near the border, samples outside the image are left out of S as well, so the
                    // edge does not fade toward black or transparency.
                    const int sx = x + taps.offX[size_t(k)], sy = y + taps.offY[size_t(k)];
                    // As unsigned, a negative position becomes a huge one, so one comparison
                    // covers both ends.
                    if (unsigned(sx) >= unsigned(width) || unsigned(sy) >= unsigned(height)) {
                        if (k == n - 1)
                            last = 0;
                        continue;
                    }
                    const uint32_t p = base[off[k]];
                    S += wt[k];
                    if constexpr (kColour) {
                        const uint32_t t = (p >> 24) * wt[k];
                        T += t;
                        R += uint64_t(t * ((p >> 16) & 255));
                        G += uint64_t(t * ((p >> 8) & 255));
                        B += uint64_t(t * (p & 255));
                    } else {
                        T += uint64_t(p * wt[k]);
                    }
                    if (k == n - 1)
                        last = p;
                }
            }
            uint32_t out = 0;
            if constexpr (kColour) {
                if (S != 0) {
                    // Colour is divided by the alpha sum, so transparent samples do not tint it:
                    // if half the weight falls on opaque red and half on nothing, alpha is 127 and
                    // red stays 255. When no sample has alpha, T is 0 and cannot divide; the pixel
                    // then takes the last sample's colour with alpha 0.
                    if (T != 0)
                        out = uint32_t(T / S) << 24 | uint32_t(R / T) << 16 | uint32_t(G / T) << 8 | uint32_t(B / T);
                    else
                        out = last & 0x00FFFFFFu;
                }
            } else {
                out = S != 0 ? uint32_t(T / S) : 0;
            }
            if (task.mask) {
                // Starts at 0 so that a position where GetPixel writes nothing counts as
                // unselected.
                uint8_t m = 0;
                task.mask->GetPixel(&m, x + task.maskOffsetX, y + task.maskOffsetY);
                if (m != 255) {
                    // base[0] is the pixel itself, read from the window's copy of the source.
                    const uint32_t old = base[0];
                    if constexpr (kColour)
                        out = Mix32(out, old, m);
                    else
                        out = (old * (255u - m) + out * m) / 255u;
                }
            }
            tileData[ptrdiff_t(j) * 128 + i] = V(out);
        }
    }
}

template <bool kColour, class V>
void RunTileTask(void* param)
{
    auto* p = static_cast<TParallelFuncParam*>(param);
    const auto* task = static_cast<const TMotionBlurTileTask*>(p->task);
    // The slot picks the window buffer, so tasks running at the same time must have different
    // slots. The clamp keeps the index within the array.
    const int slot = std::min(std::max(p->slot, 0), kMaxParallelThreads - 1);
    const TMotionTaps* taps = task->taps;
    if constexpr (kColour) {
        uint32_t* window = task->windows32[slot];
        FillWindow(*task->source32, *taps, task->x0, task->y0, window);
        BlurTile<true>(*task, *taps, window, task->tile32->Data(), task->source32->Width(), task->source32->Height());
    } else {
        uint8_t* window = task->windows8[slot];
        FillWindow(*task->source8, *taps, task->x0, task->y0, window);
        BlurTile<false>(*task, *taps, window, task->tile8->Data(), task->source8->Width(), task->source8->Height());
    }
}

template <class TTiles, class V>
bool MotionBlurFromT(const TFilterArea& area, const TTiles& source, TTiles& target, double distance, double angle)
{
    const TMotionBlurSteps steps = MakeMotionBlurSteps(distance, angle);
    // Nothing to blur and images of different size both return true with the target unchanged.
    if (steps.L <= 0 || source.Width() != target.Width() || source.Height() != target.Height())
        return true;
    TMotionTaps taps;
    BuildTaps(steps, taps);
    // Every buffer before the first tile is allocated.
    const size_t windowSize = size_t(taps.stride) * size_t(taps.rows);
    std::unique_ptr<V[]> windows[kMaxParallelThreads];
    V* windowPointers[kMaxParallelThreads] = {};
    for (int i = 0; i < kMaxParallelThreads; ++i) {
        // Allocated without exceptions, so a shortage ends in false before a target tile is
        // touched. The contents start undefined.
        windows[i].reset(new (std::nothrow) V[windowSize]);
        if (!windows[i])
            return false;
        windowPointers[i] = windows[i].get();
    }
    int col0 = 0, row0 = 0, cols = 0, rows = 0;
    // The bounds select whole tiles; pixels of such a tile outside the bounds are blurred too, and
    // only the mask limits that.
    area.bounds.ToTileSpan(col0, row0, cols, rows);
    std::vector<TMotionBlurTileTask> tasks;
    for (int row = row0; row < row0 + rows; ++row)
        for (int col = col0; col < col0 + cols; ++col) {
            // Tiles with nothing used around them are skipped before the allocation and so are not
            // created.
            if (source.CountUsedTilesAround(col, row, steps.reach) <= 0)
                continue;
            // Tiles are created here, before the runner starts, so the tasks need only write into
            // existing ones. One that cannot be allocated is left out.
            auto* tile = target.TileAllocChecked(col, row);
            if (!tile)
                continue;
            TMotionBlurTileTask t;
            t.dx = steps.dx;
            t.dy = steps.dy;
            t.L = steps.L;
            t.x0 = col * 128;
            t.y0 = row * 128;
            t.mask = area.mask;
            t.maskOffsetX = area.offsetX;
            t.maskOffsetY = area.offsetY;
            t.taps = &taps;
            if constexpr (sizeof(V) == 4) {
                t.tile32 = tile;
                t.source32 = &source;
                t.windows32 = windowPointers;
            } else {
                t.tile8 = tile;
                t.source8 = &source;
                t.windows8 = windowPointers;
            }
            tasks.push_back(t);
        }
    std::vector<void*> list;
    list.reserve(tasks.size());
    // The pointers are taken once the vector is complete, since push_back may move its elements.
    for (TMotionBlurTileTask& t : tasks)
        list.push_back(&t);
    CParallelRunner runner(sizeof(V) == 4 ? &MotionBlurTileTask32 : &MotionBlurTileTask8, area.callback);
    runner.Run(list);
    // On state 1 the result is false, and tiles already written are not restored here.
    return runner.state != 1;
}

}  // namespace

TMotionBlurSteps MakeMotionBlurSteps(double distance, double angle)
{
    TMotionBlurSteps s;
    // Returns the steps as constructed; callers take L <= 0 to mean there is nothing to do.
    if (!std::isfinite(distance) || !std::isfinite(angle) || distance < 0.5)
        return s;
    // Half a pixel per step in 16.16 fixed point, with the angle in radians: angle 0 gives dx
    // 32768 and dy 0.
    s.dx = int(std::cos(angle) * 65536 * 0.5);
    s.dy = int(std::sin(angle) * 65536 * 0.5);
    // Distance 50 gives L 100, so 201 samples reach 50 pixels to either side. The limit is applied
    // before the conversion, as a huge double does not fit an int.
    s.L = int(std::min(distance * 2, double(kMaxSamples)));
    s.reach = s.L < 128 ? 1 : s.L < 256 ? 2 : 3;
    s.weights.resize(size_t(s.L) + 1);
    const double sigma = 0.33 * s.L;
    for (int k = 0; k <= s.L; ++k) {
        const double kk = double(int64_t(k) * k);
        // A bell curve scaled to 100 and truncated, which still leaves 1 at the far end: L 2 gives
        // the weights 100, 31 and 1.
        s.weights[size_t(k)] = uint32_t(std::exp(-kk / (2 * sigma * sigma)) * 100);
    }
    return s;
}

void MotionBlurTileTask32(void* param) { RunTileTask<true, uint32_t>(param); }
void MotionBlurTileTask8(void* param) { RunTileTask<false, uint8_t>(param); }

bool MotionBlurFrom32(const TFilterArea& area, const CImageTile32& source, CImageTile32& target, double distance,
                      double angle)
{
    return MotionBlurFromT<CImageTile32, uint32_t>(area, source, target, distance, angle);
}

bool MotionBlurFrom8(const TFilterArea& area, const CImageTile8& source, CImageTile8& target, double distance,
                     double angle)
{
    return MotionBlurFromT<CImageTile8, uint8_t>(area, source, target, distance, angle);
}

// The blur needs neighbouring pixels in their old state while other tasks overwrite their tiles,
// so it reads from a copy. The steps are checked first to spare that copy when there is nothing to
// blur.
bool MotionBlur32(const TFilterArea& area, CImageTile32& target, double distance, double angle)
{
    if (MakeMotionBlurSteps(distance, angle).L <= 0)
        return true;
    CImageTile32 source;
    if (!source.CopyFrom(target))
        return false;
    return MotionBlurFrom32(area, source, target, distance, angle);
}

// False means the copy or the run failed; a failed copy leaves the target as it was.
bool MotionBlur8(const TFilterArea& area, CImageTile8& target, double distance, double angle)
{
    if (MakeMotionBlurSteps(distance, angle).L <= 0)
        return true;
    CImageTile8 source;
    if (!source.CopyFrom(target))
        return false;
    return MotionBlurFrom8(area, source, target, distance, angle);
}
