// Tile exchange between two tiled images, and the per-tile tone and warp jobs of the layers.

#include "core/tile/tiled_layer.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <type_traits>
#include <utility>

#include "core/tile/tiled_pixels.h"
#include "core/util/parallel_for.h"

namespace koru {

// ---- Tile exchange ----

template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::SwapContentTiles(CImageTile& other)
{
    if (&other == this)
        return true;
    // A size mismatch returns before anything is exchanged, so after false both images are as they
    // were.
    if (other.m_width != m_width || other.m_height != m_height)
        return false;
    // Same size, same grid: the tables change hands whole.
    m_tileTable.store(other.m_tileTable.exchange(TileTable()));
    m_uniformTable.store(other.m_uniformTable.exchange(UniformTable()));
    // The sharing state moves with the tables it describes. Left behind, each image would judge
    // the ownership of its new tables by the state of its old ones.
    m_sharedTables.store(other.m_sharedTables.exchange(m_sharedTables.load()));
    return true;
}

// Exchanges one grid cell by swapping its entries in both tables, so no pixels are copied. False
// means nothing was swapped.
template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::SwapTile(int col, int row, CImageTile& other)
{
    if (&other == this)
        return true;
    // The sizes are compared first, so the one InGrid test holds for both images. Both must also
    // pass OwnTables, because the entries are then changed in place.
    if (other.m_width != m_width || other.m_height != m_height || !InGrid(col, row) || !OwnTables() ||
        !other.OwnTables())
        return false;
    const ptrdiff_t i = Index(col, row);
    std::swap(TileTable()[i], other.TileTable()[i]);
    // A cell is described by its tile entry and its uniform value together. Swapping only one
    // would leave a cell reading the other image's value.
    std::swap(UniformTable()[i], other.UniformTable()[i]);
    return true;
}

// The template bodies are in this .cpp, so other units can link only to the pixel types
// instantiated here. A new type needs a line in this list and in the one for SwapContentTiles.
template bool CImageTile1::SwapTile(int, int, CImageTile1&);
template bool CImageTile8::SwapTile(int, int, CImageTile8&);
template bool CImageTile16::SwapTile(int, int, CImageTile16&);
template bool CImageTile32::SwapTile(int, int, CImageTile32&);
template bool CImageTile64::SwapTile(int, int, CImageTile64&);

template bool CImageTile1::SwapContentTiles(CImageTile1&);
template bool CImageTile8::SwapContentTiles(CImageTile8&);
template bool CImageTile16::SwapContentTiles(CImageTile16&);
template bool CImageTile32::SwapContentTiles(CImageTile32&);
template bool CImageTile64::SwapContentTiles(CImageTile64&);

namespace {

constexpr int kTile = 128;

// The job pointer of a pool task.
template <class TJob>
const TJob* TaskJob(void* param)
{
    // Get must be given these three outputs, but the jobs carry all they need, so the values are
    // dropped.
    int32_t slot = 0, threadCount = 0, taskId = 0;
    return static_cast<const TJob*>(static_cast<const TParallelFuncParam*>(param)->Get(slot, threadCount, taskId));
}

// Hands the task one pointer per job. The pointers refer to elements of jobs, so the vector must
// not be resized or destroyed while tasks run. TJob is lost in the void*, so task must cast back
// to the same type.
template <class TJob>
void RunJobs(const std::vector<TJob>& jobs, TParallelTaskFunc task)
{
    std::vector<void*> list;
    list.reserve(jobs.size());
    for (const TJob& job : jobs)
        list.push_back(const_cast<TJob*>(&job));  // the tasks only read their job
    CParallelRunner runner(task);
    runner.Run(list);
}

// Pixels of a tiled image at 64-bit positions through the shared tile readers: the tile's pixel (bit) or
// the tile's uniform value, 0 outside the image.
template <class TImage>
class CTiledReader {
    using Reader =
        std::conditional_t<std::is_same_v<TImage, CImage1>, TTiledBits, TTiledPixels<CImageTile<TImage, 128>>>;

public:
    using Value = typename Reader::Value;

    explicit CTiledReader(const CImageTile<TImage, 128>& img) : m_reader(img) {}

    Value At(int64_t x, int64_t y) const
    {
        // The unsigned cast turns a negative position into a huge one, so one comparison rejects
        // both ends. It also makes the narrowing to int below lossless.
        if (uint64_t(x) >= uint64_t(m_reader.Width()) || uint64_t(y) >= uint64_t(m_reader.Height()))
            return 0;
        return m_reader.At(int(x), int(y));
    }

private:
    Reader m_reader;
};

// The two offsets of a displacement pixel, signed 16.16.
inline int32_t OffsetX(uint64_t m)
{
    // The low half holds x and the high half y. For example, 0xFFFF800000010000 gives x =
    // 0x00010000, or +1.0, and y = 0xFFFF8000, or -0.5.
    return int32_t(uint32_t(m));
}
inline int32_t OffsetY(uint64_t m)
{
    return int32_t(uint32_t(m >> 32));
}

// A 16.16 position formed in 64 bits, for the samplers' int positions. Image sides stay below 32768
// pixels, so a position beyond the int range lies far outside the source and is pinned to the range's end,
// where every sampler reads outside.
inline int FixedPosition(int64_t p)
{
    // For example, x = 40000 gives 2621440000, above INT32_MAX. A plain cast would wrap it to a
    // negative position, while the clamp keeps it at the far right.
    return int(std::clamp<int64_t>(p, INT32_MIN, INT32_MAX));
}

// One row of a warp tile: value k of out from the source at base (bx + k, y) moved by disp[k] (null: no
// displacement), sampled by kind.
template <int kKind, class TImage>
void WarpRow(const CImageTile<TImage, 128>& src, const CTiledReader<TImage>& reader, const uint64_t* disp,
             int dispCount, int64_t bx, int64_t y, int count, typename CImageTile<TImage, 128>::Value* out)
{
    using Value = typename CImageTile<TImage, 128>::Value;
    for (int k = 0; k < count; ++k) {
        // Pixels past the end of the displacement row get offset 0 and are sampled unmoved.
        const uint64_t m = k < dispCount ? disp[k] : 0;
        const int32_t dx = OffsetX(m), dy = OffsetY(m);
        Value v = 0;
        if constexpr (kKind == kWarpNearest) {
            // The arithmetic shift rounds down, so an offset of +0.5 (32768) moves by 0 and one of
            // -0.5 (-32768) moves by -1.
            v = reader.At(bx + k + (dx >> 16), y + (dy >> 16));
        } else {
            const int fx = FixedPosition((bx + k) * 65536 + dx);
            const int fy = FixedPosition(y * 65536 + dy);
            if constexpr (kKind == kWarpBilinear) {
                // A false return marks a position with no sample, which becomes 0 as in the
                // nearest case.
                if (!src.SampleBilinear(fx, fy, &v))
                    v = 0;
            } else {
                // The result is not tested here. If the sampler writes nothing, the 0 set above is
                // what reaches out.
                src.SampleBicubic(fx, fy, &v, false);
            }
        }
        out[k] = v;
    }
}

// Fills one destination tile row by row: each row is sampled into a local buffer, then stored as
// pixels or packed into bits. Without a source or a tile the job does nothing.
template <class TImage>
void RunWarpTile(const WarpTileJob<TImage>* job)
{
    using Value = typename CImageTile<TImage, 128>::Value;
    constexpr bool kBits = std::is_same_v<TImage, CImage1>;
    if (!job || !job->source || !job->tile)
        return;
    const CImageTile<TImage, 128>& src = *job->source;
    TImage& dst = *job->tile;
    const CTiledReader<TImage> reader(src);
    // The limit to kTile keeps each row within the values buffer, and a smaller destination is
    // filled only to its own size.
    const int w = std::min(dst.Width(), kTile), h = std::min(dst.Height(), kTile);
    // Source position of the tile's left edge before displacement. With col = 2 and originX = 100
    // it is 256 - 100 = 156. The product is formed in 64 bits so that it cannot overflow int.
    const int64_t bx = int64_t(job->col) * kTile - job->originX;
    const int64_t by = int64_t(job->row) * kTile - job->originY;
    const CImage64* disp = job->displacement;

    Value values[kTile];
    for (int i = 0; i < h; ++i) {
        // The displacement image is indexed from the tile's own corner, not the layer's. Rows
        // below its height are passed as null and so stay undisplaced.
        const uint64_t* dispRow = disp && i < disp->Height() ? disp->RowAddress(i) : nullptr;
        const int dispCount = dispRow ? std::min(disp->Width(), kTile) : 0;
        const int64_t y = by + i;
        // Bit images are sampled nearest whatever job->kind says, and the constexpr branch keeps
        // the other samplers from being instantiated for them.
        if constexpr (kBits) {
            WarpRow<kWarpNearest>(src, reader, dispRow, dispCount, bx, y, w, values);
        } else {
            switch (job->kind) {
            case kWarpNearest:
                WarpRow<kWarpNearest>(src, reader, dispRow, dispCount, bx, y, w, values);
                break;
            case kWarpBilinear:
                WarpRow<kWarpBilinear>(src, reader, dispRow, dispCount, bx, y, w, values);
                break;
            case kWarpBicubic:
                WarpRow<kWarpBicubic>(src, reader, dispRow, dispCount, bx, y, w, values);
                break;
            // An unknown kind writes zeros, so the tile never receives uninitialized values from
            // the buffer.
            default:
                std::fill_n(values, w, Value(0));
                break;
            }
        }
        auto* out = dst.RowAddress(i);
        if constexpr (kBits) {
            for (int j = 0; j < w; ++j) {
                // The lowest bit of a byte is its leftmost pixel: j = 10 falls in byte 1 with mask
                // 4. Each store changes one bit, so bits past w in the last byte keep their value.
                const uint8_t bit = uint8_t(1u << (j & 7));
                out[j >> 3] = values[j] ? uint8_t(out[j >> 3] | bit) : uint8_t(out[j >> 3] & ~bit);
            }
        } else {
            std::copy_n(values, w, out);
        }
    }
}

}  // namespace

// ---- Tone tiles ----

void ConvertTileToBits(const void* layer, CImageTile1* dst, const CImage8* src, uint8_t value, int col, int row,
                       int param1, int param2, TToneRowFunc convertRow)
{
    if (!dst || !convertRow)
        return;
    CImage1* tile = dst->GetTile(col, row);
    // Every row below reads kTile values from src, so a smaller source is refused before the tile
    // is touched.
    if (!tile || (src && (src->Width() < kTile || src->Height() < kTile)))
        return;
    uint8_t uniformRow[kTile];
    // Without a source tile the whole tile has one value, so this single row serves all kTile
    // passes.
    if (!src)
        std::memset(uniformRow, value, sizeof uniformRow);
    const int x = col * kTile;
    for (int i = 0; i < kTile; ++i) {
        const uint8_t* values = src ? src->RowAddress(i) : uniformRow;
        // The callback gets the row's position in the whole image, not in the tile, so a
        // position-dependent pattern can continue across tile edges. For col = 2, row = 1 and i =
        // 5 it gets x = 256 and y = 133.
        convertRow(layer, values, tile->RowAddress(i), kTile, x, row * kTile + i, param1, param2);
    }
}

void ToneTileTask(void* param)
{
    if (const ToneTileJob* job = TaskJob<ToneTileJob>(param))
        ConvertTileToBits(job->layer, job->dst, job->src, job->value, job->col, job->row, job->param1, job->param2,
                          job->convertRow);
}

void RunToneTileJobs(const std::vector<ToneTileJob>& jobs)
{
    RunJobs(jobs, ToneTileTask);
}

// ---- Warp tiles ----

void WarpTileTask1(void* param)
{
    // A null job needs no test here, since RunWarpTile returns on it.
    RunWarpTile(TaskJob<WarpTileJob<CImage1>>(param));
}

void WarpTileTask8(void* param)
{
    RunWarpTile(TaskJob<WarpTileJob<CImage8>>(param));
}

void WarpTileTask32(void* param)
{
    RunWarpTile(TaskJob<WarpTileJob<CImage32>>(param));
}

void RunWarpTileJobs1(const std::vector<WarpTileJob<CImage1>>& jobs)
{
    // The task must match the vector's pixel type. Both pass through void*, so the compiler would
    // not catch a mixed pair.
    RunJobs(jobs, WarpTileTask1);
}

void RunWarpTileJobs8(const std::vector<WarpTileJob<CImage8>>& jobs)
{
    RunJobs(jobs, WarpTileTask8);
}

void RunWarpTileJobs32(const std::vector<WarpTileJob<CImage32>>& jobs)
{
    RunJobs(jobs, WarpTileTask32);
}

}  // namespace koru
