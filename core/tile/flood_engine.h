#pragma once
// The scanline flood over any row source, its work list and its guarded output. Used by the floods of
// tiled_flood.cpp and by the floods over a document's merged rows.
//
// A row source gives Width(), Height() and Row(y) -> a row object (or one that tests false when the row
// cannot be had) with Match(x): whether pixel x of the row passes the colour test against the seed.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/image/rect.h"
#include "core/tile/tiled_image.h"

namespace koru {
namespace flood {

struct TPoint {
    int32_t x;
    int32_t y;
};

// First in, first out, in blocks that are given back as soon as they are read, so it holds only the
// points still to come. Nothing throws: a block that cannot be had makes Push false.
class CWorkList {
public:
    CWorkList() = default;
    ~CWorkList();
    CWorkList(const CWorkList&) = delete;
    CWorkList& operator=(const CWorkList&) = delete;

    bool Push(int32_t x, int32_t y)
    {
        if (m_writeIndex == kBlockPoints && !NextWriteBlock())
            return false;
        m_write->points[m_writeIndex++] = TPoint{x, y};
        return true;
    }
    bool Pop(TPoint& p)
    {
        if (!m_read || (m_read == m_write && m_readIndex == m_writeIndex))
            return false;
        if (m_readIndex == kBlockPoints)
            ReleaseReadBlock();
        p = m_read->points[m_readIndex++];
        return true;
    }
    size_t PeakBytes() const { return m_peakBlocks * sizeof(TBlock); }

private:
    static constexpr int kBlockPoints = 1024;
    struct TBlock {
        TBlock* next;
        TPoint points[kBlockPoints];
    };
    bool NextWriteBlock();
    void ReleaseReadBlock();

    TBlock* m_read = nullptr;
    TBlock* m_write = nullptr;
    TBlock* m_spare = nullptr;
    int m_readIndex = 0;
    int m_writeIndex = kBlockPoints;  // no block yet
    size_t m_blocks = 0;
    size_t m_peakBlocks = 0;
};

// Notes the peak of a finished list for GetLastFloodListPeakBytes.
void NoteListPeak(size_t bytes);

// The output mask: run writes and filled tests, and on failure the way back to its state before the flood.
// Tiles it creates are freed again and tiles that existed are restored from copies taken at their first
// write.
class COutput {
public:
    explicit COutput(CImageTile8& mask);
    ~COutput();
    COutput(const COutput&) = delete;
    COutput& operator=(const COutput&) = delete;

    bool Ok() const { return m_ok; }
    bool IsSet(int x, int y) const
    {
        const int col = x >> CImageTile8::kShift, row = y >> CImageTile8::kShift;
        if (const CImage8* tile = m_mask.GetTile(col, row))
            return tile->Data()[((y & 127) << 7) | (x & 127)] != 0;
        return m_mask.UniformValue(col, row) != 0;
    }
    // Pixels x0 .. x1 of row y take value; false when a tile cannot be created or saved.
    bool Fill(int x0, int x1, int y, uint8_t value);
    // Everything written since construction is undone.
    void Restore();
    const CImageTile8& Mask() const { return m_mask; }

private:
    bool Touch(int col, int row);

    CImageTile8& m_mask;
    uint8_t* m_state = nullptr;    // per tile: 0 untouched, 1 created here, 2 saved
    uint8_t** m_saved = nullptr;   // pixel copies of tiles that existed
    bool m_ok = false;
};

enum class EFloodEnd { kDone, kCapped, kFailed };

// Settings of one run of the engine.
struct TScanSettings {
    const TRect* clip = nullptr;
    const int32_t* areaCap = nullptr;  // with a cap the bounds are kept
    uint8_t value = 255;
};

struct TScanTotals {
    bool leaked = false;
    int64_t count = 0;
    TRect bounds;  // of the written runs, when kept
};

// The scanline flood from a seed inside the source (the caller tests it). Each listed point's run of
// matching pixels in its row is scanned left and then right; in the rows above and below, the left scan
// lists the last pixel it meets of every run of matching pixels (from the point leftwards), the right
// scan the first pixel of every run it enters anew (a run going on from the point's own column is the
// left scan's). A listed pixel already filled or outside the clip rows is dropped at once. On kFailed the
// output is given back unchanged.
//
// Rows give Memory() (the row's own memory, or null for rows read in place), Match(x) and
// ScanWhile(from, end, step, match): the first position from `from` towards `end`
// (exclusive, step +1 or -1) whose pixel does not pass (match true) or passes (match false) the test;
// end when there is none.
template <class TSource>
EFloodEnd ScanFlood(TSource& src, CImageTile8& mask, int seedX, int seedY, const TScanSettings& set,
                    TScanTotals& totals)
{
    const int width = src.Width(), height = src.Height();
    int xFirst = 0, xLast = width - 1, yFirst = 0, yLast = height - 1;
    if (set.clip) {
        xFirst = std::max(xFirst, set.clip->x);
        xLast = int(std::min<int64_t>(xLast, int64_t(set.clip->x) + set.clip->w - 1));
        yFirst = std::max(yFirst, set.clip->y);
        yLast = int(std::min<int64_t>(yLast, int64_t(set.clip->y) + set.clip->h - 1));
    }
    if (seedX < xFirst || seedX > xLast || seedY < yFirst || seedY > yLast)
        return EFloodEnd::kDone;
    COutput out(mask);
    CWorkList list;
    bool ok = out.Ok() && list.Push(seedX, seedY);
    bool capped = false;
    bool boundsSet = false;
    const auto push = [&](int x, int y) {
        if (y < yFirst || y > yLast || out.IsSet(x, y))
            return true;
        return list.Push(x, y);
    };
    // The neighbour row ny over the run lx + 1 .. rx - 1 of the point's column x.
    const auto listRuns = [&](const auto& row, int ny, int lx, int x, int rx) {
        for (int p = x;;) {
            p = row.ScanWhile(p, lx, -1, false);
            if (p == lx)
                break;
            if (!push(p, ny))
                return false;
            p = row.ScanWhile(p, lx, -1, true);
            if (p == lx)
                break;
        }
        int p = x + 1;
        if (row.Match(x))
            p = row.ScanWhile(p, rx, 1, true);
        while (p < rx) {
            p = row.ScanWhile(p, rx, 1, false);
            if (p == rx)
                break;
            if (!push(p, ny))
                return false;
            p = row.ScanWhile(p, rx, 1, true);
        }
        return true;
    };
    TPoint pt;
    while (ok && list.Pop(pt)) {
        const int x = pt.x, y = pt.y;
        if (!out.IsSet(x, y)) {
            const auto cur = src.Row(y);
            const bool hasUp = y > 0, hasDown = y + 1 < height;
            const auto up = hasUp ? src.Row(y - 1) : decltype(cur)();
            const auto down = hasDown ? src.Row(y + 1) : decltype(cur)();
            // Rows held in memory of their own (Memory() not null) must not share it.
            const void* keys[3] = {cur.Memory(), hasUp ? up.Memory() : nullptr, hasDown ? down.Memory() : nullptr};
            const bool shared = keys[0] && ((keys[0] == keys[1]) || (keys[0] == keys[2]) || (keys[1] && keys[1] == keys[2]));
            if (!cur || (hasUp && !up) || (hasDown && !down) || shared) {
                ok = false;
                break;
            }
            if (cur.Match(x)) {
                const int lx = cur.ScanWhile(x, xFirst - 1, -1, true);
                const int rx = cur.ScanWhile(x + 1, xLast + 1, 1, true);
                if ((hasUp && !listRuns(up, y - 1, lx, x, rx)) || (hasDown && !listRuns(down, y + 1, lx, x, rx))) {
                    ok = false;
                    break;
                }
                if (lx < 0 || rx >= width || !hasUp || !hasDown)
                    totals.leaked = true;
                if (!out.Fill(lx + 1, rx - 1, y, set.value)) {
                    ok = false;
                    break;
                }
                totals.count += rx - lx - 1;
                if (set.areaCap) {
                    const TRect span(lx + 1, y, rx - lx - 1, 1);
                    if (boundsSet)
                        totals.bounds.Unite(span);
                    else
                        totals.bounds = span;
                    boundsSet = true;
                }
            }
        }
        if (set.areaCap && totals.bounds.Area() >= *set.areaCap) {
            capped = true;
            break;
        }
    }
    NoteListPeak(list.PeakBytes());
    if (!ok) {
        out.Restore();
        return EFloodEnd::kFailed;
    }
    return capped ? EFloodEnd::kCapped : EFloodEnd::kDone;
}

// A row held as one array of full width, with the test of a pixel value.
template <class TValue, class TTest>
struct TArrayRow {
    const TValue* row = nullptr;
    TTest test;

    explicit operator bool() const { return row != nullptr; }
    const void* Memory() const { return row; }
    bool Match(int x) const { return test(row[x]); }
    int ScanWhile(int from, int end, int step, bool match) const
    {
        int p = from;
        while (p != end && test(row[p]) == match)
            p += step;
        return p;
    }
};

}  // namespace flood
}  // namespace koru
