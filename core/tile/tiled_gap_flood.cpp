// The two-phase flood of the gap closing: the barrier's seed-valued area through the gate up to the bank,
// then the full bank pixels that area touches.

#include <algorithm>
#include <cstdint>

#include "core/tile/flood_engine.h"
#include "core/tile/tiled_image.h"
#include "core/tile/tiled_pixels.h"

namespace koru {

// Fills one mask through two scanline floods that share an undo record but have a work list each.
// The first spreads from the seed over pixels that equal the barrier's seed value, lie inside the
// limit and have a non-zero gate; a bank pixel ends its scan and is queued for later. The second
// drains that queue and spreads over bank pixels of value 255, ignoring barrier and gate. Points
// are tested fully when popped, so a queue may hold duplicates or points that turn out to be
// closed. A failed push or fill in either phase rolls back both.
template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::GapFloodFill(CImageTile8& mask, const CImageTile8& bankMask,
                                                 const CImageTile8& gateMask, int seedX, int seedY,
                                                 uint8_t value, const TRect* limit) const
{
    static_assert(std::is_same_v<TImage, CImage8>, "GapFloodFill is for 8-bit masks");
    const int width = m_width, height = m_height;
    if (unsigned(seedX) >= unsigned(width) || unsigned(seedY) >= unsigned(height))
        return false;
    if (mask.Width() < width || mask.Height() < height)
        return false;
    // The size check above covers the mask alone. Bank and gate are read through AtChecked because
    // they may be smaller and because rows y - 1 and y + 1 may not exist.
    const TTiledPixels<CImageTile8> barrier(*this), bank(bankMask), gate(gateMask);
    const uint8_t f = barrier.At(seedX, seedY);
    // The sum is made in 64 bits so that a large limit cannot overflow. The far edge is excluded:
    // y = 10 with h = 5 admits rows 10 to 14.
    const auto rowIn = [&](int y) { return !limit || (y >= limit->y && int64_t(y) < int64_t(limit->y) + limit->h); };
    const auto colIn = [&](int x) { return !limit || (x >= limit->x && int64_t(x) < int64_t(limit->x) + limit->w); };

    flood::COutput out(mask);
    flood::CWorkList work, banked;
    bool ok = out.Ok() && work.Push(seedX, seedY);
    flood::TPoint p;
    while (ok && work.Pop(p)) {
        const int x = p.x, y = p.y;
        if (out.IsSet(x, y) || !rowIn(y))
            continue;
        bool upSeed = true, downSeed = true;
        uint8_t lastUp = 0, lastDown = 0;
        // For x = 10 this starts as 11 and 9, so a refused start pixel leaves both sides marked as
        // unfilled.
        int ends[2] = {x + 1, x - 1};  // leftmost and rightmost filled, empty until a pixel is
        for (int side = 0; side < 2 && ok; ++side) {
            const int step = side == 0 ? -1 : 1;
            // Both scans begin at x itself, so the flags start afresh and its neighbours can be
            // queued twice.
            upSeed = downSeed = true;
            for (int cx = x; cx >= 0 && cx < width; cx += step) {
                if (!colIn(cx) || barrier.At(cx, y) != f || gate.AtChecked(cx, y) == 0)
                    break;
                // Any non-zero bank value stops the scan, but the second phase accepts 255 alone,
                // so a contact of value 128 is queued and then dropped.
                if (bank.AtChecked(cx, y) != 0) {
                    ok = banked.Push(cx, y);
                    break;
                }
                ends[side] = cx;
                const uint8_t gu = gate.AtChecked(cx, y - 1), gd = gate.AtChecked(cx, y + 1);
                // A change of gate value queues a new point even inside one barrier run. If the
                // gate goes from 0 to 200, the point queued over the 0 is refused when popped, and
                // without a second one the open part would be missed.
                if (gu != lastUp) {
                    upSeed = true;
                    lastUp = gu;
                }
                if (gd != lastDown) {
                    downSeed = true;
                    lastDown = gd;
                }
                if (y > 0) {
                    if (barrier.At(cx, y - 1) != f)
                        upSeed = true;
                    else if (upSeed) {
                        upSeed = false;
                        if (!(ok = work.Push(cx, y - 1)))
                            break;
                    }
                }
                if (y + 1 < height) {
                    if (barrier.At(cx, y + 1) != f)
                        downSeed = true;
                    else if (downSeed) {
                        downSeed = false;
                        if (!(ok = work.Push(cx, y + 1)))
                            break;
                    }
                }
            }
        }
        if (!ok)
            break;
        // The outer ends of what each scan filled seed the rows beside them.
        const auto seedBeside = [&](int e) {
            // Gate, bank and limit are left to the test at pop time.
            if (y > 0 && barrier.At(e, y - 1) == f && !work.Push(e, y - 1))
                return false;
            return !(y + 1 < height && barrier.At(e, y + 1) == f && !work.Push(e, y + 1));
        };
        const bool leftFilled = ends[0] <= x, rightFilled = ends[1] >= x;
        ok = (!leftFilled || seedBeside(ends[0])) && (!rightFilled || seedBeside(ends[1]));
        if (ok && (leftFilled || rightFilled))
            ok = out.Fill(leftFilled ? ends[0] : x, rightFilled ? ends[1] : x, y, value);
    }

    // Phase 2: the full bank pixels connected to those the first phase stopped at.
    while (ok && banked.Pop(p)) {
        const int x = p.x, y = p.y;
        if (out.IsSet(x, y) || !rowIn(y))
            continue;
        // An empty range, lx greater than rx, until a pixel is accepted; the fill below depends on
        // that.
        int lx = x + 1, rx = x - 1;
        for (int side = 0; side < 2 && ok; ++side) {
            const int step = side == 0 ? -1 : 1;
            bool upSeed = true, downSeed = true;
            for (int cx = x; cx >= 0 && cx < width; cx += step) {
                if (!colIn(cx) || bank.AtChecked(cx, y) != 255)
                    break;
                lx = std::min(lx, cx);
                rx = std::max(rx, cx);
                if (y > 0) {
                    // One point is queued for each unbroken stretch of 255 in the row above.
                    if (bank.AtChecked(cx, y - 1) != 255)
                        upSeed = true;
                    else if (upSeed) {
                        upSeed = false;
                        if (!(ok = banked.Push(cx, y - 1)))
                            break;
                    }
                }
                if (y + 1 < height) {
                    if (bank.AtChecked(cx, y + 1) != 255)
                        downSeed = true;
                    else if (downSeed) {
                        downSeed = false;
                        if (!(ok = banked.Push(cx, y + 1)))
                            break;
                    }
                }
            }
        }
        if (ok && lx <= rx && !out.Fill(lx, rx, y, value))
            ok = false;
    }
    flood::NoteListPeak(std::max(work.PeakBytes(), banked.PeakBytes()));
    if (!ok) {
        out.Restore();
        return false;
    }
    return true;
}

// Only the 8-bit image is instantiated; another format would trip the static_assert.
template bool CImageTile8::GapFloodFill(CImageTile8&, const CImageTile8&, const CImageTile8&, int, int, uint8_t,
                                        const TRect*) const;

}  // namespace koru
