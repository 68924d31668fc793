// Grow and shrink of a selection's coverage: the square forms of the tiled masks, and running maxima or
// minima over a disc.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "tools/base/selection.h"

namespace {

// dst[i] = max (or min) of src[i - half .. i + half]; positions outside 0..n-1 read as 0. O(n) through a
// monotonic queue of indices.
template <bool kMax>
void RunningExtreme(const uint8_t* src, uint8_t* dst, int n, int half, std::vector<int>& queue)
{
    queue.resize(size_t(n) + 1);
    int head = 0, tail = 0;
    int next = 0;  // next source index to enter
    for (int i = 0; i < n; ++i) {
        const int last = std::min(n - 1, i + half);
        for (; next <= last; ++next) {
            const uint8_t v = src[next];
            while (tail > head && (kMax ? src[queue[tail - 1]] <= v : src[queue[tail - 1]] >= v))
                --tail;
            queue[tail++] = next;
        }
        while (queue[head] < i - half)
            ++head;
        uint8_t v = src[queue[head]];
        if (!kMax && (i - half < 0 || i + half >= n))
            v = 0;
        dst[i] = v;
    }
}

// The rectangle that can change, and its pixels as one plain block.
struct TBlock {
    TRect r;
    std::vector<uint8_t> px;
    uint8_t* Row(int y) { return px.data() + size_t(y) * r.w; }
};

bool ReadBlock(const koru::CImageTile8& mask, const TRect& r, TBlock& block)
{
    block.r = r;
    block.px.assign(size_t(r.w) * r.h, 0);
    uint8_t* buffer = mask.RowBuffer(0);
    if (!buffer)
        return false;
    for (int y = 0; y < r.h; ++y) {
        if (const uint8_t* row = mask.GetRow(buffer, r.x, r.y + y, r.w))
            std::copy(row + r.x, row + r.x + r.w, block.Row(y));
    }
    return true;
}

void WriteBlock(koru::CImageTile8& mask, TBlock& block)
{
    uint8_t* buffer = mask.RowBuffer(0);
    const TRect& r = block.r;
    for (int y = 0; y < r.h; ++y) {
        mask.GetRow(buffer, r.x, r.y + y, r.w);
        std::copy(block.Row(y), block.Row(y) + r.w, buffer + r.x);
        mask.SetRow(buffer, r.x, r.y + y, r.w);
    }
    mask.CompactTiles(r);
}

// The disc forms: every row of the disc is a running extreme of half-width sqrt(width^2 - dy^2).
template <bool kMax>
bool MorphDisc(koru::CImageTile8& mask, int width, TProgressFunc progress)
{
    if (width <= 0)
        return true;
    TRect r = mask.GetUsedRect();
    if (r.w <= 0 || r.h <= 0)
        return true;
    if (kMax) {
        r.Inflate(width, width);
        r = TRect::Intersected(r, TRect(0, 0, mask.Width(), mask.Height()));
    }
    TBlock src;
    if (!ReadBlock(mask, r, src))
        return false;
    TBlock out;
    out.r = r;
    out.px.assign(src.px.size(), 0);
    std::vector<int> queue;
    std::vector<uint8_t> line(size_t(r.w));
    for (int y = 0; y < r.h; ++y) {
        uint8_t* o = out.Row(y);
        std::fill(o, o + r.w, kMax ? 0 : 255);
        for (int dy = -width; dy <= width; ++dy) {
            const int sy = y + dy;
            const int half = int(std::sqrt(double(width) * width - double(dy) * dy));
            if (sy < 0 || sy >= r.h) {
                if (!kMax)
                    std::fill(o, o + r.w, 0);
                continue;
            }
            RunningExtreme<kMax>(src.Row(sy), line.data(), r.w, half, queue);
            for (int x = 0; x < r.w; ++x)
                o[x] = kMax ? std::max(o[x], line[size_t(x)]) : std::min(o[x], line[size_t(x)]);
        }
        if (!ReportProgressStep(progress, y + 1, r.h))
            return false;
    }
    WriteBlock(mask, out);
    return true;
}

}  // namespace

bool ExpandSelectionMask(koru::CImageTile8& mask, int width, TProgressFunc progress)
{
    return mask.ExtendSquare(width, progress);
}

bool ExpandSelectionMask2(koru::CImageTile8& mask, int width, TProgressFunc progress)
{
    return MorphDisc<true>(mask, width, progress);
}

bool ShrinkSelectionMask(koru::CImageTile8& mask, int width, TProgressFunc progress)
{
    return mask.ShrinkSquare(width, progress);
}

bool ShrinkSelectionMask2(koru::CImageTile8& mask, int width, TProgressFunc progress)
{
    return MorphDisc<false>(mask, width, progress);
}
