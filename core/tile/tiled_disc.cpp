// Disc-shaped grow and shrink of 8-bit masks: the square result narrows where the disc is computed, and
// the disc runs only there, as a window of running extremes that slides along each row.

#include "core/tile/tiled_disc.h"

#include <algorithm>

#include "core/blend/blend_context.h"
#include "core/blend/blend_mode.h"
#include "core/util/progress.h"

namespace koru {

namespace {

inline int32_t ReadMask(const CImageTile8& mask, int x, int y)
{
    uint8_t uniform = 0;
    const uint8_t* p = mask.GetPixelRef(x, y, &uniform);
    return p ? *p : uniform;
}

// A copy of the mask: allocated tiles cloned, uniform values kept.
bool CopyMask(const CImageTile8& mask, CImageTile8& out)
{
    out.SetDefaultValue(mask.DefaultValue());
    return out.CopyFrom(mask);
}

// One row of img into buf (full width, indexed by x); false for a row of only uniform tiles of value skip.
bool ReadRow(const CImageTile8& img, std::vector<uint8_t>& buf, int y, uint8_t skip)
{
    const int col0 = 0, cols = img.TilesX(), row = y >> 7;
    bool any = false;
    for (int c = col0; c < cols && !any; ++c)
        any = img.GetTile(c, row) || img.UniformValue(c, row) != skip;
    if (!any)
        return false;
    img.GetRow(buf.data(), 0, y, img.Width());
    return true;
}

// Value v written at (x, y) of a tiled image; an unallocated tile is allocated only when v differs from
// its uniform value. False when a tile could not be had.
inline bool Store(CImageTile8& img, int x, int y, uint8_t v)
{
    uint8_t uniform = 0;
    if (uint8_t* p = const_cast<uint8_t*>(img.GetPixelRef(x, y, &uniform))) {
        *p = v;
        return true;
    }
    if (v == uniform)
        return true;
    if (!img.TileAllocChecked(x >> 7, y >> 7))
        return false;
    img.SetPixel(x, y, v);
    return true;
}

bool StopAt(TProgressFunc progress, int y, int height)
{
    return y % 10 == 0 && !ReportProgressPercent(progress, double(y) / height * 100.0);
}

}  // namespace

void TRunningExtreme::Fill(const CImageTile8& mask, int x, int y, int n)
{
    length = std::max(0, n);
    items.resize(size_t(length));
    int32_t best = sentinel;
    extremePos = 0;
    for (int i = 0; i < length; ++i) {
        const int32_t v = ReadMask(mask, x + i, y);
        items[size_t(i)] = v;
        if (isMaximum ? v >= best : v <= best) {
            best = v;
            extremePos = i;
        }
    }
    writePos = 0;
}

void TRunningExtreme::Push(int32_t v)
{
    if (length <= 0)
        return;
    const bool wasExtreme = writePos == extremePos;
    const int32_t written = writePos;
    items[size_t(written)] = v;
    writePos = written + 1 == length ? 0 : written + 1;
    if (!wasExtreme) {
        const int32_t e = items[size_t(extremePos)];
        if (isMaximum ? v >= e : v <= e)
            extremePos = written;
        return;
    }
    int32_t best = sentinel;
    for (int32_t k = 0, i = written; k < length; ++k, i = i + 1 == length ? 0 : i + 1) {
        const int32_t x = items[size_t(i)];
        if (isMaximum ? x >= best : x <= best) {
            best = x;
            extremePos = i;
        }
    }
}

TDiscWindow::TDiscWindow(int r, bool maximum) : isMaximum(maximum ? 1 : 0)
{
    DiscSpanTable(spans, r);
    rows.resize(spans.size());
    for (TRunningExtreme& row : rows)
        row.SetMaximum(maximum);
}

void TDiscWindow::Reset(const CImageTile8& mask, int x, int y)
{
    for (size_t i = 0; i < spans.size(); ++i) {
        const TDiscSpan& s = spans[i];
        rows[i].Fill(mask, x + s.x0, y + s.y0, s.x1 - s.x0 + 1);
    }
}

void TDiscWindow::Slide(const CImageTile8& mask, int x, int y)
{
    for (size_t i = 0; i < spans.size(); ++i) {
        const TDiscSpan& s = spans[i];
        rows[i].Push(ReadMask(mask, x + s.x1, y + s.y0));
    }
}

int TDiscWindow::Extreme() const
{
    if (isMaximum) {
        int best = 0;
        for (const TRunningExtreme& row : rows) {
            best = std::max(best, int(row.Extreme()));
            if (best >= 255)
                break;
        }
        return best;
    }
    int best = 255;
    for (const TRunningExtreme& row : rows) {
        best = std::min(best, int(row.Extreme()));
        if (best <= 0)
            break;
    }
    return best;
}

template <>
bool CImageTile8::ExtendDisc(int radius, TProgressFunc progress)
{
    if (radius <= 0 || m_width <= 0 || m_height <= 0 || !IsNotEmpty())
        return true;
    CImageTile8 square, cross, disc;
    if (!CopyMask(*this, square) || !square.ExtendSquare(radius, progress))
        return false;
    if (!CopyMask(*this, cross) || !cross.ExtendCross(radius, progress))
        return false;
    // Non-zero exactly where the square maximum exceeds the plus-shaped one; elsewhere the disc's equals
    // the cross's, the plus lying inside the disc and the disc inside the square.
    TBlendContext<uint8_t> ctx;
    ctx.op = kOpSubLocked;
    ctx.opacity = 255;
    square.BltRectNoMask(&ctx, 0, 0, cross, 0, 0, m_width, m_height);
    square.Optimize();
    disc.SetDefaultValue(0);
    if (!disc.Resize(m_width, m_height))
        return false;
    disc.Clear();
    TDiscWindow window(radius, true);
    std::vector<uint8_t> row(size_t(m_tilesX) * 128);
    for (int y = 0; y < m_height; ++y) {
        if (ReadRow(square, row, y, 0)) {
            int p = -999;
            for (int x = 0; x < m_width; ++x) {
                if (!row[size_t(x)])
                    continue;
                if (p + 1 == x)
                    window.Slide(*this, x, y);
                else
                    window.Reset(*this, x, y);
                if (!Store(disc, x, y, uint8_t(window.Extreme())))
                    return false;
                p = x;
            }
        }
        if (StopAt(progress, y, m_height))
            return false;
    }
    ctx.op = kOpMax;
    cross.BltRectNoMask(&ctx, 0, 0, disc, 0, 0, m_width, m_height);
    cross.Optimize();
    return SwapContentTiles(cross);
}

template <>
bool CImageTile8::ShrinkDisc(int radius, TProgressFunc progress)
{
    if (radius <= 0 || m_width <= 0 || m_height <= 0 || !IsNotEmpty())
        return true;
    CImageTile8 square, out;
    if (!CopyMask(*this, square) || !square.ShrinkSquare(radius, progress))
        return false;
    if (!CopyMask(*this, out))
        return false;
    TDiscWindow window(radius, false);
    std::vector<uint8_t> row(size_t(m_tilesX) * 128), sq(size_t(m_tilesX) * 128);
    for (int y = 0; y < m_height; ++y) {
        if (ReadRow(*this, row, y, 0)) {
            if (!ReadRow(square, sq, y, 255))
                std::fill(sq.begin(), sq.end(), uint8_t(255));
            int p = -999;
            for (int x = 0; x < m_width; ++x) {
                // The disc minimum lies between the pixel's value and the square minimum.
                if (!row[size_t(x)] || sq[size_t(x)] == 255)
                    continue;
                if (p + 1 == x)
                    window.Slide(*this, x, y);
                else
                    window.Reset(*this, x, y);
                const uint8_t l = uint8_t(window.Extreme());
                if (l < row[size_t(x)] && !Store(out, x, y, l))
                    return false;
                p = x;
            }
        }
        if (StopAt(progress, y, m_height))
            return false;
    }
    out.Optimize();
    return SwapContentTiles(out);
}

}  // namespace koru

bool ExtendDiscImage8(koru::CImage8& image, int r)
{
    koru::CImageTile8 tiled;
    if (!tiled.CopyFromImage8(image) || !tiled.ExtendDisc(r, nullptr))
        return false;
    return tiled.CopyToImage8(image);
}
