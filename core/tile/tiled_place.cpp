// The fills' reference images: a layer image laid onto a document-sized image, the barrier of the pixels
// that differ from the clicked one, and the 1-bit bank of the closed lines.

#include <cstring>
#include <type_traits>

#include "core/blend/blend_context.h"
#include "core/blend/blend_mode.h"
#include "core/image/colour_difference.h"
#include "core/tile/tiled_blit.h"
#include "core/tile/tiled_image.h"

namespace koru {
namespace {

// The colour test of a format against the seed's value: whether v differs.
template <class TImage>
struct TSeedTest {
    using Value = typename CImageTile<TImage, 128>::Value;
    // For CImage1 only bit 0 of this value counts; the other formats compare the whole value.
    Value seed;
    // Passed on to the colour difference functions; the 1-bit case never reads it.
    int tolerance;

    // The mask to bit 0 lets a uniform byte stand for a 1-bit pixel: with seed 1, a v of 0xFF
    // gives 0xFE after the xor, bit 0 is clear and the two count as equal.
    bool Differs(Value v) const
    {
        if constexpr (std::is_same_v<TImage, CImage1>)
            return ((v ^ seed) & 1u) != 0;
        else if constexpr (std::is_same_v<TImage, CImage8>)
            return IsValueDifferent8(v, seed, tolerance);
        else if constexpr (std::is_same_v<TImage, CImage16>)
            return IsValueDifferent16(v, seed, tolerance);
        else if constexpr (std::is_same_v<TImage, CImage32>)
            return IsColorDifferent(v, seed, tolerance);
        else
            return IsColorDifferent64(v, seed, tolerance);
    }
};

// One reference tile against the seed into the barrier's tile: 255 where it differs.
template <class TImage>
void MarkTile(const TImage& ref, const TSeedTest<TImage>& test, uint8_t* __restrict out)
{
    // Fixed to the tile side the instances at the end use; the barrier tile has the same side, so
    // one index serves both tiles.
    constexpr int kSide = 128;
    if constexpr (std::is_same_v<TImage, CImage1>) {
        // Flipping by the seed turns "differs from the seed" into "bit set", so a byte of eight
        // equal pixels becomes 0 and is passed over in one test.
        const uint8_t flip = (test.seed & 1u) ? 0xFF : 0x00;
        for (int y = 0; y < kSide; ++y) {
            const uint8_t* bits = ref.Pixels() + size_t(y) * CImageTile1::kChunkBytes;
            uint8_t* row = out + size_t(y) * kSide;
            for (int k = 0; k < kSide / 8; ++k) {
                const uint8_t d = uint8_t(bits[k] ^ flip);
                if (d == 0)
                    continue;
                // Bit 0 is the leftmost pixel. With seed 1, byte k = 2 holding 0xF5 becomes 0x0A,
                // so bits 1 and 3 mark row[17] and row[19].
                for (int b = 0; b < 8; ++b)
                    if ((d >> b) & 1u)
                        row[k * 8 + b] = 255;
            }
        }
    } else {
        // Only differing pixels are written, here and in the 1-bit branch; the others keep what
        // the barrier tile already held, so the caller has to hand in a barrier that reads 0.
        const auto* px = ref.Data();
        for (int i = 0; i < kSide * kSide; ++i)
            if (test.Differs(px[i]))
                out[i] = 255;
    }
}

// Copy-blit placement for offsets that are not whole tiles.
template <class TTiled>
bool PlaceByBlit(TTiled& dst, int offsetX, int offsetY, const TTiled& src)
{
    // The copy operation replaces target pixels instead of mixing them; PlaceTiles has cleared dst
    // before, so what the source does not reach stays cleared.
    TBlendContext<typename TTiled::Value> ctx;
    ctx.Init(kOpCopy);
    const int w = src.Width(), h = src.Height();
    if constexpr (std::is_same_v<TTiled, CImageTile1>)
        dst.BlendRect(&ctx, offsetX, offsetY, src, 0, 0, w, h);
    else if constexpr (std::is_same_v<TTiled, CImageTile8>)
        dst.BltRectNoMask(&ctx, offsetX, offsetY, src, 0, 0, w, h);
    else
        dst.BltRect(&ctx, offsetX, offsetY, src, 0, 0, w, h);
    return true;
}

}  // namespace

// Whole-tile offsets copy tile against tile, with source tile (col, row) landing at (dc + col, dr
// + row); other offsets go through PlaceByBlit. The previous content is dropped in both cases.
template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::PlaceTiles(int offsetX, int offsetY, const CImageTile& src)
{
    // Has to come before Clear(), which would wipe the source if both were the same image.
    if (&src == this)
        return false;
    Clear();
    if (offsetX % kSide != 0 || offsetY % kSide != 0)
        return PlaceByBlit(*this, offsetX, offsetY, src);
    // Both divisions are exact here, for negative offsets too: offsetX = -128 gives dc = -1, so
    // source column 0 falls outside and column 1 lands in column 0.
    const int dc = offsetX / kSide, dr = offsetY / kSide;
    bool ok = true;
    for (int row = 0; row < src.m_tilesY; ++row) {
        const int r = dr + row;
        // The unsigned comparison rejects negative rows and rows past the end in one test.
        if (unsigned(r) >= unsigned(m_tilesY))
            continue;
        for (int col = 0; col < src.m_tilesX; ++col) {
            const int c = dc + col;
            if (unsigned(c) >= unsigned(m_tilesX))
                continue;
            const ptrdiff_t s = src.Index(col, row), i = Index(c, r);
            const TImage* from = src.TileTable()[s];
            const Value value = src.UniformTable()[s];
            // The tables are touched only where the value changes, and OwnTables() has to succeed
            // before the write. Its failure ends the placement at once, with the tiles placed so
            // far left in.
            if (UniformTable()[i] != value) {
                if (!OwnTables())
                    return false;
                UniformTable()[i] = value;
            }
            if (from) {
                // A tile already in the slot is reused. If none can be created, the remaining
                // tiles are still placed and the result is false.
                TImage* to = TileTable()[i] ? TileTable()[i] : CreateTile(i, false);
                if (to)
                    std::memcpy(to->Pixels(), from->Pixels(), kTileBytes);
                else
                    ok = false;
            } else {
                // Readers prefer a tile to the uniform value, so one left in this slot would hide
                // the value just set.
                DeleteTile(i);
            }
        }
    }
    return ok;
}

// Tiles are paired by column and row over the barrier's grid, so the barrier must be sized to
// match this image and read 0 beforehand.
template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::BuildBarrier(CImageTile8& barrier, int seedX, int seedY, int tolerance) const
{
    // The 0 remains the seed if GetPixel writes nothing.
    Value seed = 0;
    GetPixel(&seed, seedX, seedY);
    const TSeedTest<TImage> test{seed, tolerance};
    bool ok = true;
    for (int row = 0; row < barrier.TilesY(); ++row) {
        for (int col = 0; col < barrier.TilesX(); ++col) {
            if (const TImage* ref = GetTile(col, row)) {
                // A tile that cannot be allocated is left unmarked and turns the result to false,
                // while the others are still built.
                CImage8* out = barrier.TileAllocChecked(col, row);
                if (!out) {
                    ok = false;
                    continue;
                }
                MarkTile(*ref, test, out->Data());
            } else if (test.Differs(UniformValue(col, row))) {
                // One test of the uniform value decides for the whole tile, so no pixel loop is
                // needed.
                barrier.SetTileValue(col, row, 255);
            }
        }
    }
    return ok;
}

// Closes the lines by extending them by g and shrinking them back, then takes the original lines
// off, so the bank keeps what the closing added. With g = 2, two line ends 3 pixels apart merge
// when extended, and the shrink leaves the bridge between them.
template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::BuildGapBank1(CImageTile& bank, int g) const
{
    static_assert(std::is_same_v<TImage, CImage1>, "BuildGapBank1 is for 1-bit line images");
    // The bank is overwritten while this image is still needed for the subtraction at the end.
    if (&bank == this)
        return false;
    // Closing by nothing adds nothing, so the bank is just sized and emptied.
    if (g <= 0) {
        const bool sized = bank.Resize(m_width, m_height);
        bank.Clear();
        return sized;
    }
    // The && chain stops at the first failure; each comma expression compacts the tiles before the
    // next pass and takes its result from the pass alone.
    const bool ok = bank.CopyFrom(*this) && (bank.CompactAllTiles(), bank.ExtendSquare(g, nullptr)) &&
                    (bank.CompactAllTiles(), bank.ShrinkSquare(g, nullptr));
    if (!ok) {
        // A half-finished closing is not left for the caller to use.
        bank.Clear();
        return false;
    }
    TBlendContextBits ctx;
    ctx.Init(kOpSubLocked);
    BltRectTile1ToTile1(&ctx, bank, 0, 0, *this, 0, 0, m_width, m_height, nullptr);
    return true;
}

// The member templates are defined in this source file, so other sources can link only to the
// formats instantiated here. BuildGapBank1 stays out of the macro because its static_assert
// rejects all but CImage1.
#define KORU_PLACE_MEMBERS(TImage)                                                                   \
    template bool CImageTile<TImage, 128>::PlaceTiles(int, int, const CImageTile<TImage, 128>&);      \
    template bool CImageTile<TImage, 128>::BuildBarrier(CImageTile8&, int, int, int) const;
KORU_PLACE_MEMBERS(CImage1)
KORU_PLACE_MEMBERS(CImage8)
KORU_PLACE_MEMBERS(CImage16)
KORU_PLACE_MEMBERS(CImage32)
KORU_PLACE_MEMBERS(CImage64)
#undef KORU_PLACE_MEMBERS
template bool CImageTile1::BuildGapBank1(CImageTile1&, int) const;

}  // namespace koru
