#include "tools/select_pixels.h"

#include <algorithm>

#include "core/image/pixel_helpers.h"

namespace {

constexpr int kSide = 128;

// What one source format gives a selection pixel. Value(p) is the replace value; Scale, when the format
// has one and brightness is on, is applied to the pixel after the replace or maximum step.
struct TFrom1 {
    using Tiles = koru::CImageTile1;
    static uint8_t ValueAt(const koru::CImage1& tile, int x, int y)
    {
        return ((tile.Pixels()[ptrdiff_t(y) * tile.Stride() + (x >> 3)] >> (x & 7)) & 1) ? 255 : 0;
    }
    static uint8_t UniformValue(uint8_t bit) { return (bit & 1) ? 255 : 0; }
    static int Scale(uint8_t pixel, uint8_t) { return pixel; }
    static constexpr bool kHasBrightness = false;
};

template <class TImage, class TPixel>
const TPixel* PixelRow(const TImage& tile, int y)
{
    return reinterpret_cast<const TPixel*>(tile.Pixels() + ptrdiff_t(y) * tile.Stride());
}

struct TFrom8 {
    using Tiles = koru::CImageTile8;
    static uint8_t ValueAt(const koru::CImage8& tile, int x, int y) { return PixelRow<koru::CImage8, uint8_t>(tile, y)[x]; }
    static uint8_t UniformValue(uint8_t v) { return v; }
    static int Scale(uint8_t pixel, uint8_t) { return pixel; }
    static constexpr bool kHasBrightness = false;
};

struct TFrom16 {
    using Tiles = koru::CImageTile16;
    static uint8_t ValueAt(const koru::CImage16& tile, int x, int y)
    {
        return uint8_t(PixelRow<koru::CImage16, uint16_t>(tile, y)[x] >> 8);
    }
    static uint8_t UniformValue(uint16_t v) { return uint8_t(v >> 8); }
    static int Scale(uint8_t pixel, uint16_t) { return pixel; }
    static constexpr bool kHasBrightness = false;
};

struct TFrom32 {
    using Tiles = koru::CImageTile32;
    static uint8_t ValueAt(const koru::CImage32& tile, int x, int y)
    {
        return uint8_t(PixelRow<koru::CImage32, uint32_t>(tile, y)[x] >> 24);
    }
    static uint8_t UniformValue(uint32_t v) { return uint8_t(v >> 24); }
    static int Scale(uint8_t pixel, uint32_t source)
    {
        return int(pixel * (255u - koru::GetLuma32(&source)) / 255u);
    }
    static constexpr bool kHasBrightness = true;
};

struct TFrom64 {
    using Tiles = koru::CImageTile64;
    static uint8_t ValueAt(const koru::CImage64& tile, int x, int y)
    {
        return uint8_t(PixelRow<koru::CImage64, uint64_t>(tile, y)[x] >> 56);
    }
    static uint8_t UniformValue(uint64_t v) { return uint8_t(v >> 56); }
    static int Scale(uint8_t pixel, uint64_t source)
    {
        return int(uint64_t(pixel) * (65535u - koru::GetLuma64(&source)) / 65535u);
    }
    static constexpr bool kHasBrightness = true;
};

template <class TImage, class TPixel>
TPixel SourcePixel(const TImage& tile, int x, int y)
{
    return PixelRow<TImage, TPixel>(tile, y)[x];
}

template <class F>
bool SelectFrom(koru::CImageTile8& selection, const typename F::Tiles& source, int ox, int oy, bool brightness,
                bool add)
{
    using TSrcImage = std::remove_pointer_t<std::remove_cv_t<std::remove_reference_t<decltype(source.Tiles()[0])>>>;
    using TValue = typename F::Tiles::Value;
    const bool scale = F::kHasBrightness && brightness;
    bool ok = true;
    for (int row = 0; row < selection.TilesY(); ++row) {
        for (int col = 0; col < selection.TilesX(); ++col) {
            const int sc = col - ox, sr = row - oy;
            const bool inside = sc >= 0 && sr >= 0 && sc < source.TilesX() && sr < source.TilesY();
            const TSrcImage* tile = inside ? source.GetTile(sc, sr) : nullptr;
            const TValue uniform = inside ? source.UniformValue(sc, sr) : TValue(0);
            if (!tile && uniform == 0)
                continue;
            koru::CImage8* dst = selection.TileAlloc(col, row);
            if (!dst) {
                ok = false;
                continue;
            }
            const int w = std::min(kSide, dst->Width()), h = std::min(kSide, dst->Height());
            if (tile)
                for (int y = 0; y < h; ++y) {
                    uint8_t* out = dst->Pixels() + ptrdiff_t(y) * dst->Stride();
                    for (int x = 0; x < w; ++x) {
                        const uint8_t v = F::ValueAt(*tile, x, y);
                        int p = add ? std::max(out[x], v) : v;
                        if constexpr (F::kHasBrightness)
                            if (scale)
                                p = F::Scale(uint8_t(p), SourcePixel<TSrcImage, TValue>(*tile, x, y));
                        out[x] = uint8_t(p);
                    }
                }
            else {
                const uint8_t v = F::UniformValue(uniform);
                for (int y = 0; y < h; ++y) {
                    uint8_t* out = dst->Pixels() + ptrdiff_t(y) * dst->Stride();
                    for (int x = 0; x < w; ++x) {
                        int p = add ? std::max(out[x], v) : v;
                        if (scale)
                            p = F::Scale(uint8_t(p), uniform);
                        out[x] = uint8_t(p);
                    }
                }
            }
        }
    }
    return ok;
}

}  // namespace

bool SelectPixelsFrom1(koru::CImageTile8& selection, const koru::CImageTile1& source, int tileOffsetX,
                       int tileOffsetY, bool add)
{
    return SelectFrom<TFrom1>(selection, source, tileOffsetX, tileOffsetY, false, add);
}

bool SelectPixelsFrom8(koru::CImageTile8& selection, const koru::CImageTile8& source, int tileOffsetX,
                       int tileOffsetY, bool add)
{
    return SelectFrom<TFrom8>(selection, source, tileOffsetX, tileOffsetY, false, add);
}

bool SelectPixelsFrom16(koru::CImageTile8& selection, const koru::CImageTile16& source, int tileOffsetX,
                        int tileOffsetY, bool add)
{
    return SelectFrom<TFrom16>(selection, source, tileOffsetX, tileOffsetY, false, add);
}

bool SelectPixelsFrom32(koru::CImageTile8& selection, const koru::CImageTile32& source, int tileOffsetX,
                        int tileOffsetY, bool brightness, bool add)
{
    return SelectFrom<TFrom32>(selection, source, tileOffsetX, tileOffsetY, brightness, add);
}

bool SelectPixelsFrom64(koru::CImageTile8& selection, const koru::CImageTile64& source, int tileOffsetX,
                        int tileOffsetY, bool brightness, bool add)
{
    return SelectFrom<TFrom64>(selection, source, tileOffsetX, tileOffsetY, brightness, add);
}

bool MatchColourRow(const uint32_t* row, int width, uint32_t colour, uint8_t* out)
{
    const uint32_t want = colour | 0xFF000000u;
    uint8_t any = 0;
    for (int i = 0; i < width; ++i) {
        const uint8_t hit = row[i] == want ? 255 : 0;
        out[i] = hit;
        any |= hit;
    }
    return any != 0;
}
