// Square grow and shrink of 8-bit and 1-bit masks: a horizontal pass into one temporary image and a
// vertical pass into a second, each a running maximum or minimum over a window of 2 r + 1 pixels.
//
// A pass runs one task per band of tiles along its direction (a tile row for the horizontal pass, a tile
// column for the vertical one). A task reads only the source and writes only the destination tiles of its
// own band, so tasks share no tile and take no lock, and the result equals the serial one. Within a band,
// a destination tile whose window reaches only unallocated source tiles of one value takes that value
// without a pixel being computed; the others are computed a run of tiles at a time by the van Herk /
// Gil-Werman recurrence (three operations per pixel whatever the radius), and one that comes out of one
// value is not allocated. The mask itself changes only when both passes have completed.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <vector>

#include "core/blend/blend_context.h"
#include "core/blend/blend_mode.h"
#include "core/tile/tiled_image.h"
#include "core/util/memory.h"
#include "core/util/parallel_for.h"

namespace koru {
namespace {

enum class EMorph {
    kExtend,      // largest value; pixels outside take no part
    kShrinkEdge,  // smallest value; pixels outside count as 0
    kShrinkKeep,  // smallest value; pixels outside take no part
};

// Rows of values as bytes: 8-bit masks as they are, 1-bit masks as 0 or 1 per pixel.
template <class TImage>
struct TLaneFormat;

template <>
struct TLaneFormat<CImage8> {
    static constexpr uint8_t kFull = 255;
    static uint8_t Reads(uint8_t u) { return u; }
    static void ReadRow(const CImage8& tile, int row, uint8_t* out)
    {
        std::memcpy(out, tile.Pixels() + size_t(row) * 128, 128);
    }
    static void WriteRow(CImage8& tile, int row, const uint8_t* in)
    {
        std::memcpy(tile.Pixels() + size_t(row) * 128, in, 128);
    }
};

template <>
struct TLaneFormat<CImage1> {
    static constexpr uint8_t kFull = 1;
    static uint8_t Reads(uint8_t u) { return uint8_t(u & 1); }
    static void ReadRow(const CImage1& tile, int row, uint8_t* out)
    {
        const uint8_t* bits = tile.Pixels() + size_t(row) * CImageTile1::kChunkBytes;
        for (int b = 0; b < 16; ++b)
            for (int k = 0; k < 8; ++k)
                out[b * 8 + k] = uint8_t((bits[b] >> k) & 1);
    }
    static void WriteRow(CImage1& tile, int row, const uint8_t* in)
    {
        uint8_t* bits = tile.Pixels() + size_t(row) * CImageTile1::kChunkBytes;
        for (int b = 0; b < 16; ++b) {
            unsigned v = 0;
            for (int k = 0; k < 8; ++k)
                v |= unsigned(in[b * 8 + k] & 1) << k;
            bits[b] = uint8_t(v);
        }
    }
};

template <bool kMax>
inline uint8_t Pick(uint8_t a, uint8_t b)
{
    return kMax ? (a > b ? a : b) : (a < b ? a : b);
}

// Over n positions of kLanes values each (position-major), leaves in h[t] the extreme of
// in[t .. t + 2r] for t in 0 .. n - 2r - 1. in is overwritten.
template <bool kMax, int kLanes>
void WindowExtreme(uint8_t* __restrict in, uint8_t* __restrict h, int n, int r)
{
    const int k = 2 * r + 1;
    // Suffix and prefix extremes within blocks of k positions; the prefix ones replace in.
    for (int start = 0; start < n; start += k) {
        const int end = std::min(start + k, n) - 1;
        std::memcpy(h + size_t(end) * kLanes, in + size_t(end) * kLanes, kLanes);
        for (int j = end - 1; j >= start; --j) {
            uint8_t* hj = h + size_t(j) * kLanes;
            const uint8_t* ij = in + size_t(j) * kLanes;
            for (int l = 0; l < kLanes; ++l)
                hj[l] = Pick<kMax>(hj[l + kLanes], ij[l]);
        }
        for (int j = start + 1; j <= end; ++j) {
            uint8_t* ij = in + size_t(j) * kLanes;
            for (int l = 0; l < kLanes; ++l)
                ij[l] = Pick<kMax>(ij[l - kLanes], ij[l]);
        }
    }
    // A window starting at t ends in the same block or the next: the suffix from t and the prefix to t + 2r.
    const int m = n - 2 * r;
    for (int t = 0; t < m; ++t) {
        uint8_t* ht = h + size_t(t) * kLanes;
        const uint8_t* g = in + size_t(t + 2 * r) * kLanes;
        for (int l = 0; l < kLanes; ++l)
            ht[l] = Pick<kMax>(ht[l], g[l]);
    }
}

// One task: a band of tiles of one pass.
template <class TImage>
struct TMorphTask {
    using Tiled = CImageTile<TImage, 128>;
    uint8_t horizontal;       // 1: the band is tile row tileRow; 0: tile column tileColumn
    const Tiled* source;
    Tiled* destination;
    int32_t tileColumn;
    int32_t tileRow;
    int32_t radius;           // limited to the length of the band
    uint8_t failed;           // set by the task when a tile or its scratch memory could not be had
};

// Positions of the vertical pass computed per step: whole tiles, so that every write covers tile rows.
constexpr int kChunkRows = 256;

template <class TImage, EMorph kKind>
class CBandWorker {
public:
    using Tiled = CImageTile<TImage, 128>;
    using Lanes = TLaneFormat<TImage>;
    static constexpr bool kMax = kKind == EMorph::kExtend;
    // What a position outside the image contributes: nothing (the neutral value) or 0.
    static constexpr uint8_t kPad = kKind == EMorph::kShrinkKeep ? Lanes::kFull : 0;

    explicit CBandWorker(TMorphTask<TImage>& task)
        : m_task(task),
          m_src(*task.source),
          m_dst(*task.destination),
          m_horizontal(task.horizontal != 0),
          m_band(m_horizontal ? task.tileRow : task.tileColumn),
          m_count(m_horizontal ? m_src.TilesX() : m_src.TilesY()),
          m_length(m_horizontal ? m_src.Width() : m_src.Height()),
          m_r(task.radius),
          m_reach((task.radius + 127) / 128)
    {
    }
    ~CBandWorker()
    {
        FreePixels(m_in);
        FreePixels(m_h);
        FreePixels(m_rows);
        FreePixels(m_compute);
    }

    void Run()
    {
        // Which destination tiles need their pixels computed; the others take a value.
        m_compute = static_cast<uint8_t*>(AllocPixels(size_t(m_count)));
        if (!m_compute) {
            m_task.failed = 1;
            return;
        }
        uint8_t* compute = m_compute;
        for (int i = 0; i < m_count; ++i) {
            compute[i] = 0;
            uint8_t v = 0;
            if (UniformResult(i, v)) {
                if (v != Uniform(m_dst, i))
                    m_dst.SetTileValue(Col(i), Row(i), v);
            } else {
                compute[i] = 1;
            }
        }
        for (int i0 = 0; i0 < m_count;) {
            if (!compute[i0]) {
                ++i0;
                continue;
            }
            int i1 = i0;
            while (i1 + 1 < m_count && compute[i1 + 1])
                ++i1;
            if (!ComputeTiles(i0, i1)) {
                m_task.failed = 1;
                return;
            }
            i0 = i1 + 1;
        }
    }

private:
    int Col(int i) const { return m_horizontal ? i : m_band; }
    int Row(int i) const { return m_horizontal ? m_band : i; }
    uint8_t Uniform(const Tiled& img, int i) const { return Lanes::Reads(img.UniformValue(Col(i), Row(i))); }

    // True, with the value, when destination tile i comes out uniform without computing it.
    bool UniformResult(int i, uint8_t& v) const
    {
        bool first = true;
        for (int j = std::max(0, i - m_reach), last = std::min(m_count - 1, i + m_reach); j <= last; ++j) {
            if (m_src.GetTile(Col(j), Row(j)))
                return false;
            const uint8_t u = Uniform(m_src, j);
            if (first)
                v = u;
            else if (u != v)
                return false;
            first = false;
        }
        if (kKind == EMorph::kShrinkEdge && v != 0) {
            // Pixels within r of either end see the 0 outside.
            const int64_t lo = int64_t(i) * 128, hi = std::min<int64_t>(lo + 127, m_length - 1);
            if (lo - m_r < 0 || hi + m_r >= m_length)
                return false;
        }
        return true;
    }

    // The two window buffers of bytes each and, for the horizontal pass, the band of bandBytes.
    bool Scratch(size_t bytes, size_t bandBytes)
    {
        if (bytes > m_capacity) {
            FreePixels(m_in);
            FreePixels(m_h);
            m_in = static_cast<uint8_t*>(AllocPixels(bytes));
            m_h = static_cast<uint8_t*>(AllocPixels(bytes));
            m_capacity = m_in && m_h ? bytes : 0;
            if (m_capacity == 0)
                return false;
        }
        if (bandBytes > m_bandCapacity) {
            FreePixels(m_rows);
            m_rows = static_cast<uint8_t*>(AllocPixels(bandBytes));
            m_bandCapacity = m_rows ? bandBytes : 0;
            if (!m_rows)
                return false;
        }
        return true;
    }

    // The lanes of source position p (a column of the row for the horizontal pass, a tile row of 128
    // columns for the vertical one), padded outside the image.
    template <int kLanes>
    void ReadRange(int64_t from, int64_t to, int lineInTile, uint8_t* out) const
    {
        for (int64_t p = from; p <= to;) {
            if (p < 0 || p >= m_length) {
                const int64_t end = p < 0 ? std::min<int64_t>(to, -1) : to;
                std::memset(out, kPad, size_t(end - p + 1) * kLanes);
                out += size_t(end - p + 1) * kLanes;
                p = end + 1;
                continue;
            }
            const int j = int(p >> 7);
            const int64_t end = std::min<int64_t>({to, int64_t(j) * 128 + 127, m_length - 1});
            const size_t n = size_t(end - p + 1);
            const TImage* tile = m_src.GetTile(Col(j), Row(j));
            if (!tile) {
                std::memset(out, Uniform(m_src, j), n * kLanes);
            } else if (kLanes == 1) {
                uint8_t row[128];
                Lanes::ReadRow(*tile, lineInTile, row);
                std::memcpy(out, row + (p & 127), n);
            } else {
                for (int64_t q = p; q <= end; ++q)
                    Lanes::ReadRow(*tile, int(q & 127), out + size_t(q - p) * kLanes);
            }
            out += n * kLanes;
            p = end + 1;
        }
    }

    // Computes the destination tiles i0 .. i1 of the band. Rows and columns past the image repeat the last
    // ones inside, so a tile whose image pixels are all one value is stored as that uniform value.
    bool ComputeTiles(int i0, int i1)
    {
        const int64_t first = int64_t(i0) * 128;
        const int64_t lastInTiles = int64_t(i1) * 128 + 127;
        const int64_t last = std::min<int64_t>(lastInTiles, m_length - 1);
        if (m_horizontal) {
            // The band's 128 rows over the run of tiles, then the tiles out of it.
            const int64_t n = last - first + 1 + 2 * int64_t(m_r);
            const size_t span = size_t(lastInTiles - first + 1);
            if (!Scratch(size_t(n), span * 128))
                return false;
            const int rows = int(std::min<int64_t>(128, m_src.Height() - int64_t(m_band) * 128));
            for (int y = 0; y < 128; ++y) {
                uint8_t* out = m_rows + size_t(y) * span;
                if (y >= rows) {
                    std::memcpy(out, m_rows + size_t(rows - 1) * span, span);
                    continue;
                }
                ReadRange<1>(first - m_r, last + m_r, y, m_in);
                WindowExtreme<kMax, 1>(m_in, m_h, int(n), m_r);
                const size_t valid = size_t(last - first + 1);
                std::memcpy(out, m_h, valid);
                std::memset(out + valid, out[valid - 1], span - valid);
            }
            for (int i = i0; i <= i1; ++i) {
                const uint8_t* base = m_rows + (int64_t(i) * 128 - first);
                if (!Store(i, [&](int k) { return base + size_t(k) * span; }))
                    return false;
            }
            return true;
        }
        // Vertical: 128 columns at once, kChunkRows rows (whole tiles) per step.
        const int64_t chunkMax = std::min<int64_t>(kChunkRows, last - first + 1);
        if (!Scratch(size_t(chunkMax + 2 * int64_t(m_r)) * 128, 0))
            return false;
        for (int64_t a = first; a <= last; a += kChunkRows) {
            const int64_t b = std::min<int64_t>(a + kChunkRows - 1, last);
            const int n = int(b - a + 1 + 2 * int64_t(m_r));
            ReadRange<128>(a - m_r, b + m_r, 0, m_in);
            WindowExtreme<kMax, 128>(m_in, m_h, n, m_r);
            for (int i = int(a >> 7); int64_t(i) * 128 <= b; ++i) {
                const int64_t top = int64_t(i) * 128;
                if (!Store(i, [&](int k) { return m_h + size_t(std::min<int64_t>(top + k, b) - a) * 128; }))
                    return false;
            }
        }
        return true;
    }

    // Destination tile i from its 128 rows of 128 values; a tile of one value stays unallocated.
    template <class TRowAt>
    bool Store(int i, const TRowAt& rowAt)
    {
        const uint8_t v = rowAt(0)[0];
        bool uniform = true;
        for (int k = 0; k < 128 && uniform; ++k) {
            const uint8_t* row = rowAt(k);
            unsigned diff = 0;
            for (int l = 0; l < 128; ++l)
                diff |= unsigned(row[l] ^ v);
            uniform = diff == 0;
        }
        if (uniform) {
            if (v != Uniform(m_dst, i))
                m_dst.SetTileValue(Col(i), Row(i), v);
            return true;
        }
        TImage* tile = m_dst.TileAllocChecked(Col(i), Row(i));
        if (!tile)
            return false;
        for (int k = 0; k < 128; ++k)
            Lanes::WriteRow(*tile, k, rowAt(k));
        return true;
    }

    TMorphTask<TImage>& m_task;
    const Tiled& m_src;
    Tiled& m_dst;
    const bool m_horizontal;
    const int m_band;
    const int m_count;
    const int m_length;
    const int m_r;
    const int m_reach;
    uint8_t* m_in = nullptr;
    uint8_t* m_h = nullptr;
    uint8_t* m_rows = nullptr;
    uint8_t* m_compute = nullptr;
    size_t m_capacity = 0;
    size_t m_bandCapacity = 0;
};

template <class TImage, EMorph kKind>
void MorphTaskBody(void* param)
{
    auto* p = static_cast<TParallelFuncParam*>(param);
    int32_t slot, threads, id;
    auto* task = static_cast<TMorphTask<TImage>*>(p->Get(slot, threads, id));
    CBandWorker<TImage, kKind>(*task).Run();
}

// One pass from src into dst, which must be of src's size and empty at the default value. False when the
// progress callback stopped it or a task failed.
template <class TImage, EMorph kKind>
bool RunPass(const CImageTile<TImage, 128>& src, CImageTile<TImage, 128>& dst, int r, bool horizontal,
             TProgressFunc progress)
{
    using Lanes = TLaneFormat<TImage>;
    const int bands = horizontal ? src.TilesY() : src.TilesX();
    const int along = horizontal ? src.TilesX() : src.TilesY();
    const int radius = std::min(r, horizontal ? src.Width() : src.Height());
    const uint8_t def = Lanes::Reads(dst.DefaultValue());
    // The lists are the only allocations that could throw: a pass that cannot have them fails.
    std::vector<TMorphTask<TImage>> tasks;
    std::vector<void*> list;
    try {
        tasks.reserve(size_t(bands));
        list.reserve(size_t(bands));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int b = 0; b < bands; ++b) {
        // A band of unallocated tiles at the default value gives the default value, except where an
        // edge-shrink meets the image ends.
        bool idle = def == 0 || kKind != EMorph::kShrinkEdge;
        for (int i = 0; idle && i < along; ++i) {
            const int col = horizontal ? i : b, row = horizontal ? b : i;
            idle = !src.GetTile(col, row) && Lanes::Reads(src.UniformValue(col, row)) == def;
        }
        if (idle)
            continue;
        tasks.push_back(TMorphTask<TImage>{uint8_t(horizontal ? 1 : 0), &src, &dst, horizontal ? -1 : b,
                                           horizontal ? b : -1, radius, 0});
    }
    for (auto& t : tasks)
        list.push_back(&t);
    CParallelRunner runner(MorphTaskBody<TImage, kKind>, progress);
    runner.Run(list);
    if (!list.empty() && runner.state != 2)
        return false;
    for (const auto& t : tasks)
        if (t.failed)
            return false;
    return true;
}

// An empty image of the mask's size and default value.
template <class TImage>
bool MakeTemporary(const CImageTile<TImage, 128>& mask, CImageTile<TImage, 128>& t)
{
    t.SetDefaultValue(mask.DefaultValue());
    if (!t.Resize(mask.Width(), mask.Height()))
        return false;
    t.Clear();
    return true;
}

template <class TImage, EMorph kKind>
bool MorphSquare(CImageTile<TImage, 128>& mask, int r, TProgressFunc progress)
{
    if (r <= 0 || mask.Width() <= 0 || mask.Height() <= 0)
        return true;
    CImageTile<TImage, 128> across, done;
    if (!MakeTemporary(mask, across) || !MakeTemporary(mask, done))
        return false;
    if (!RunPass<TImage, kKind>(mask, across, r, true, progress) ||
        !RunPass<TImage, kKind>(across, done, r, false, progress))
        return false;
    return mask.SwapContentTiles(done);
}

}  // namespace

template <>
bool CImageTile8::ExtendCross(int radius, TProgressFunc progress)
{
    if (radius <= 0 || m_width <= 0 || m_height <= 0)
        return true;
    CImageTile8 across, down;
    if (!MakeTemporary(*this, across) || !MakeTemporary(*this, down))
        return false;
    if (!RunPass<CImage8, EMorph::kExtend>(*this, across, radius, true, progress) ||
        !RunPass<CImage8, EMorph::kExtend>(*this, down, radius, false, progress))
        return false;
    TBlendContext<uint8_t> ctx;
    ctx.op = kOpMax;
    ctx.opacity = 255;
    down.BltRectNoMask(&ctx, 0, 0, across, 0, 0, m_width, m_height);
    down.Optimize();
    return SwapContentTiles(down);
}

template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::ExtendSquare(int radius, TProgressFunc progress)
{
    return MorphSquare<TImage, EMorph::kExtend>(*this, radius, progress);
}

template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::ShrinkSquare(int radius, TProgressFunc progress)
{
    // 8 bits shrink away from the image edges; bits keep them.
    constexpr EMorph kKind = std::is_same_v<TImage, CImage8> ? EMorph::kShrinkEdge : EMorph::kShrinkKeep;
    return MorphSquare<TImage, kKind>(*this, radius, progress);
}

template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::ShrinkSquareKeepEdge(int radius, TProgressFunc progress)
{
    static_assert(std::is_same_v<TImage, CImage8>, "ShrinkSquareKeepEdge is for 8-bit masks");
    return MorphSquare<TImage, EMorph::kShrinkKeep>(*this, radius, progress);
}

template bool CImageTile8::ExtendSquare(int, TProgressFunc);
template bool CImageTile8::ShrinkSquare(int, TProgressFunc);
template bool CImageTile8::ShrinkSquareKeepEdge(int, TProgressFunc);
template bool CImageTile1::ExtendSquare(int, TProgressFunc);
template bool CImageTile1::ShrinkSquare(int, TProgressFunc);

}  // namespace koru
