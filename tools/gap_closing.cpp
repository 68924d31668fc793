/*
 * Fills an area without leaking through small gaps in its outline. FloodWithGapClosing has
 * PrepareGapClosing derive two masks from the barrier, the gate and the bank, and then hands both
 * to the barrier's GapFloodFill. The gate comes from widening the walls and flooding what is still
 * open; the bank holds the pixels that closing narrow gaps adds to the walls. The steps must run
 * in this order, as each works on the result of the one before.
 */
#include "tools/gap_closing.h"

#include "canvas/base/perf_counters.h"
#include "core/blend/blend_context.h"
#include "core/blend/blend_mode.h"
#include "core/tile/tiled_flood.h"
#include "core/util/memory.h"

namespace {

// dst combined with src over the whole image by the 8-bit op.
void CombineWhole(koru::CImageTile8& dst, const koru::CImageTile8& src, int op)
{
    const TBlendContext8 ctx = InitBlendParams8(op);
    dst.BltRectNoMask(&ctx, 0, 0, src, 0, 0, dst.Width(), dst.Height());
}

bool Fail(koru::CImageTile8& a, koru::CImageTile8& b)
{
    a.Clear();
    b.Clear();
    return false;
}

}  // namespace

// Uses up reachable: it is cleared on each path, so the caller cannot read it afterwards.
bool BuildGapBank(const koru::CImageTile8& barrier, koru::CImageTile8& reachable, koru::CImageTile8& bank,
                  int radius)
{
    const CPerfScope perf(kPerfGapBank);
    if (!bank.CopyFrom(barrier)) {
        reachable.Clear();
        bank.Clear();
        return false;
    }
    for (int row = 0; row < bank.TilesY(); ++row)
        for (int col = 0; col < bank.TilesX(); ++col)
            if (reachable.CountUsedTilesAround(col, row, 1) == 0)
                bank.FreeTile(col, row);
    reachable.Clear();
    bank.Optimize();
    if (!bank.ExtendSquare(radius, nullptr)) {
        bank.Clear();
        return false;
    }
    bank.Optimize();
    // Growing and shrinking by the same radius puts outer edges back but leaves narrow gaps
    // filled.
    if (!bank.ShrinkSquareKeepEdge(radius, nullptr)) {
        bank.Clear();
        return false;
    }
    // Taking the barrier away leaves just the added pixels: a wall gives 255 - 255 = 0, a closed
    // gap 255 - 0 = 255.
    CombineWhole(bank, barrier, kOpSubLocked);
    return true;
}

bool PrepareGapClosing(int seedX, int seedY, const koru::CImageTile8& barrier, koru::CImageTile8& gate,
                       koru::CImageTile8& bank, int g)
{
    if (!gate.CopyFrom(barrier))
        return Fail(gate, bank);
    gate.Optimize();
    {
        const CPerfScope perf(kPerfGapExtend);
        if (!gate.ExtendSquare(g, nullptr))
            return Fail(gate, bank);
    }
    gate.Optimize();
    {
        const CPerfScope perf(kPerfGapShrink);
        // One pixel less than the growth, so the walls stay one pixel wider during the flood: g =
        // 3 grows by 3 and takes back 2. The last pixel comes off after the reached area is merged
        // in.
        if (!gate.ShrinkSquareKeepEdge(g - 1, nullptr))
            return Fail(gate, bank);
    }
    koru::CImageTile8 reachable;
    if (!reachable.Resize(gate.Width(), gate.Height()))
        return Fail(gate, bank);
    {
        const CPerfScope perf(kPerfGapReach);
        koru::TRowCache8 cache(&gate);
        const bool reached = koru::FloodRowCache8(cache, reachable, seedX, seedY, 255, 1, nullptr, nullptr);
        // The cache reads from gate, so its rows are released before gate is changed below.
        cache.FreeRows();
        if (!reached)
            return Fail(gate, bank);
    }
    CombineWhole(gate, reachable, kOpOr);
    gate.Optimize();
    {
        const CPerfScope perf(kPerfGapGate);
        if (!gate.ShrinkSquareKeepEdge(1, nullptr))
            return Fail(gate, bank);
    }
    if (!BuildGapBank(barrier, reachable, bank, 2))
        return Fail(gate, bank);
    return true;
}

bool FloodWithGapClosing(int seedX, int seedY, const TRect* clip, koru::CImageTile8& barrier,
                         koru::CImageTile8& region, int g)
{
    // Returns with the barrier untouched; past this point it is cleared whatever the outcome, so
    // the caller must build it again for another fill.
    if (g <= 0)
        return false;
    bool filled = false;
    if (unsigned(seedX) < unsigned(barrier.Width()) && unsigned(seedY) < unsigned(barrier.Height())) {
        koru::CImageTile8 gate, bank;
        const koru::COutOfMemoryWatch memory;
        // The watch is asked as well, so masks made while memory ran out are not used even if each
        // step reported success.
        if (PrepareGapClosing(seedX, seedY, barrier, gate, bank, g) && !memory.Failed()) {
            const CPerfScope perf(kPerfGapFlood);
            filled = barrier.GapFloodFill(region, bank, gate, seedX, seedY, 255, clip);
        }
    }
    barrier.Clear();
    return filled;
}
