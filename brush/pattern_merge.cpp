// The pattern kind's merge: the pattern picture painted through the stroke's coverage, per target format.

#include <algorithm>

#include "brush/base/brush_info.h"
#include "brush/base/tip_image.h"
#include "brush/brush_engine.h"
#include "core/blend/blend_kernels.h"

namespace {

// Must stay a power of two, since side - 1 serves as the mask for positions inside a tile, and
// must agree with the shift by 7 in CTileCursor.
constexpr int kPatternMergeSide = 128;

// The rectangle cut to an image of w x h; false when nothing is left.
bool ClipTo(const TRect& rect, int w, int h, int& x0, int& y0, int& x1, int& y1)
{
    x0 = std::max(rect.x, 0);
    y0 = std::max(rect.y, 0);
    // The sum is made in 64 bits so that a far right edge cannot overflow; x = -10 with w = 50
    // leaves columns 0 to 39.
    x1 = int(std::min<int64_t>(int64_t(rect.x) + rect.w, w));
    y1 = int(std::min<int64_t>(int64_t(rect.y) + rect.h, h));
    return x0 < x1 && y0 < y1;
}

// Pixel addresses of a tiled image, the tile fetched (and created) once per 128 pixels of a row. Writes
// only touch the tile of the pixel, so merges of disjoint tiles may run at once.
template <class TTiles>
class CTileCursor {
public:
    explicit CTileCursor(TTiles& image) : m_image(image) {}

    typename TTiles::Image* Tile(int x, int y)
    {
        const int col = x >> 7, row = y >> 7;
        if (col != m_col || row != m_row) {
            // A null result is remembered too, so a failed tile is not tried again until the
            // cursor moves to another one; callers must test the pointer.
            m_tile = m_image.TileAlloc(col, row);
            m_col = col;
            m_row = row;
        }
        return m_tile;
    }

private:
    TTiles& m_image;
    typename TTiles::Image* m_tile = nullptr;
    // No clipped pixel has a negative tile index, so the first call always fetches.
    int m_col = -1, m_row = -1;
};

uint8_t Coverage(const koru::CImageTile8* coverage, int x, int y)
{
    // Without a coverage image every pixel reads 0 and the merges change nothing.
    uint8_t c = 0;
    if (coverage)
        coverage->GetPixel(&c, x, y);
    return c;
}

// Alpha is ignored and the division rounds down: channels 10, 20 and 33 give 21.
int MeanBgr(uint32_t c) { return int(((c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF)) / 3u); }

// The pixel blended onto opaque white by its alpha.
uint32_t OntoWhite(uint32_t c)
{
    uint32_t w = 0xFFFFFFFFu;
    BlendPixelAlphaLocked32(&w, &c, 255);
    return w;
}

// The first tip image of block 0, or null when it has no pixels.
const TTipImage* PatternImage(const CBrushInfo& brush)
{
    // A null result makes the merges fall back to source32, source8 and source1.
    const TTipImageSet* set = brush.blocks[0].tipImages;
    if (!set)
        return nullptr;
    const TTipImage* tip = set->Slot(0);
    return tip && tip->Width() > 0 && tip->Height() > 0 ? tip : nullptr;
}

// Only the value 1 switches an option on; the index is not checked against options.count, so
// callers pass fixed ones.
bool OptionOn(const CBrushInfo& brush, int i) { return brush.options.value[i] == 1; }

}  // namespace

void CBrush::PatternMerge1(const CBrushInfo& brush, const TRect& rect)
{
    int x0, y0, x1, y1;
    if (!layer1 || !ClipTo(rect, layer1->Width(), layer1->Height(), x0, y0, x1, y1))
        return;
    const TTipImage* pattern = PatternImage(brush);
    const bool tone = OptionOn(brush, 1);
    CTileCursor<koru::CImageTile1> target(*layer1);
    // This start value matters only when there is neither a pattern nor a source image: with tone
    // the covered pixels are then set, without it they are cleared.
    uint8_t b = tone ? 1 : 0;  // carried from pixel to pixel
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            // Coverage is read at the buffer position but the pattern at the layer position, so
            // the pattern stays aligned between separately merged rectangles.
            const uint8_t c = Coverage(buffers.coverage8, x + layerOffsetX, y + layerOffsetY);
            if (c == 0)
                continue;
            if (pattern) {
                uint32_t p;
                pattern->image.GetPixelWrap(&p, x, y);
                // Pixels less than half opaque leave the layer as it is; the others become 1 when
                // their mean is darker than 128.
                if ((p >> 24) < 128)
                    continue;
                b = MeanBgr(p) < 128;
            } else {
                // The sources are tried in turn and a later one replaces the bit of an earlier
                // one, yet a transparent source32 pixel still skips the pixel for all of them.
                if (source32) {
                    uint32_t p;
                    source32->GetPixelWrap(&p, x, y);
                    if ((p >> 24) < 128)
                        continue;
                    b = MeanBgr(p) < 128;
                }
                if (source8) {
                    uint8_t v;
                    source8->GetPixelWrap(&v, x, y);
                    b = v >= 128;
                }
                if (source1) {
                    uint8_t v;
                    source1->GetPixelWrap(&v, x, y);
                    b = v & 1;
                }
            }
            if (erase) {
                // Erasing needs a set pattern bit and at least half coverage, whereas painting
                // accepts any coverage above 0.
                if (!(b == 1 && c >= 128))
                    continue;
            } else if (tone && b == 0) {
                // With tone the merge only sets bits; without it, 0 bits of the pattern overwrite
                // the layer as well.
                continue;
            }
            const uint8_t bit = erase ? 0 : b;
            koru::CImage1* tile = target.Tile(x, y);
            if (!tile)
                continue;
            // The lowest bit of a byte is its leftmost pixel: x = 138 is column 10 of its tile, so
            // byte 1 and bit 2.
            uint8_t* byte = tile->Pixels() + size_t(y & (kPatternMergeSide - 1)) * koru::CImageTile1::kChunkBytes + ((x & (kPatternMergeSide - 1)) >> 3);
            const uint8_t mask = uint8_t(1u << (x & 7));
            *byte = bit ? uint8_t(*byte | mask) : uint8_t(*byte & ~mask);
        }
    }
}

void CBrush::PatternMerge8(const CBrushInfo& brush, const TRect& rect)
{
    int x0, y0, x1, y1;
    if (!layer8 || !ClipTo(rect, layer8->Width(), layer8->Height(), x0, y0, x1, y1))
        return;
    const TTipImage* pattern = PatternImage(brush);
    const bool tone = OptionOn(brush, 1);
    CTileCursor<koru::CImageTile8> target(*layer8);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            uint32_t c = Coverage(buffers.coverage8, x + layerOffsetX, y + layerOffsetY);
            if (c == 0)
                continue;
            uint32_t v = 255;  // dark pattern pixels give high values
            if (pattern) {
                uint32_t p;
                pattern->image.GetPixelWrap(&p, x, y);
                v = 255u - uint32_t(MeanBgr(p));
                // Partial alpha thins the coverage: alpha 128 with coverage 200 gives 100. The
                // pattern's colour is used as stored, while a translucent source32 pixel is first
                // laid on white.
                if ((p >> 24) != 255)
                    c = (p >> 24) * c / 255u;
            } else {
                if (source32) {
                    uint32_t p;
                    source32->GetPixelWrap(&p, x, y);
                    const uint32_t a = p >> 24;
                    // This must skip the pixel rather than set v to 0, which would paint a 0 into
                    // the layer.
                    if (a == 0)
                        continue;
                    if (a == 255) {
                        v = 255u - uint32_t(MeanBgr(p));
                    } else {
                        v = 255u - uint32_t(MeanBgr(OntoWhite(p)));
                        c = a * c / 255u;
                    }
                }
                if (source8) {
                    uint8_t s;
                    source8->GetPixelWrap(&s, x, y);
                    v = s;
                }
                if (source1) {
                    uint8_t s;
                    source1->GetPixelWrap(&s, x, y);
                    v = (s & 1) ? 255u : 0u;
                }
            }
            koru::CImage8* tile = target.Tile(x, y);
            if (!tile)
                continue;
            uint8_t* t = tile->Pixels() + size_t(y & (kPatternMergeSide - 1)) * kPatternMergeSide + (x & (kPatternMergeSide - 1));
            if (erase) {
                // The value is lowered by v scaled with the coverage and stops at 0: v = 255 and c
                // = 128 take 128 away, so 100 becomes 0.
                const uint32_t e = v * c / 255u;
                if (e > 0)
                    *t = uint8_t(*t > e ? *t - e : 0);
                continue;
            }
            if (tone) {
                // Screens v with the layer value, dividing by 255 through shifts: t = 100 and v =
                // 200 give m = 8526, then 33, so v becomes 222. The result is never below t, so
                // tone cannot lower the layer.
                const uint32_t m = (255u - *t) * (255u - v) + 1u;
                v = 255u - ((m + (m >> 8)) >> 8);
            }
            *t = BlendPixelValue8(*t, uint8_t(v), uint8_t(c));
        }
    }
}

void CBrush::PatternMerge32(const CBrushInfo& brush, const TStrokeStyle& style, const TRect& rect)
{
    int x0, y0, x1, y1;
    if (!layer32 || !ClipTo(rect, layer32->Width(), layer32->Height(), x0, y0, x1, y1))
        return;
    const TTipImage* pattern = PatternImage(brush);
    const bool fore = OptionOn(brush, 0);
    const bool tone = OptionOn(brush, 1);
    // With fore off, source8 and source1 still paint in this black, since they replace only the
    // alpha.
    const uint32_t start = fore ? style.color : 0xFF000000u;
    auto withAlpha = [](uint32_t s, uint32_t a) { return (s & 0x00FFFFFFu) | (a << 24); };
    CTileCursor<koru::CImageTile32> target(*layer32);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const uint8_t c = Coverage(buffers.coverage8, x + layerOffsetX, y + layerOffsetY);
            if (c == 0)
                continue;
            // Every pixel starts from the same colour, so the tone step never feeds the next pixel.
            uint32_t s = start;
            if (pattern) {
                if (fore) {
                    uint8_t g;
                    // In the fore case the pattern supplies only the alpha, through its mask; the
                    // colour stays that of the stroke.
                    pattern->mask.GetPixelWrap(&g, x, y);
                    s = withAlpha(s, g);
                } else {
                    pattern->image.GetPixelWrap(&s, x, y);
                }
            } else {
                if (source32) {
                    uint32_t p;
                    source32->GetPixelWrap(&p, x, y);
                    // With fore, darkness becomes opacity: a white or fully transparent source
                    // pixel gives alpha 0, an opaque black one 255.
                    s = fore ? withAlpha(s, 255u - uint32_t(MeanBgr(OntoWhite(p)))) : p;
                }
                if (source8) {
                    uint8_t v;
                    source8->GetPixelWrap(&v, x, y);
                    s = withAlpha(s, v);
                }
                if (source1) {
                    uint8_t v;
                    source1->GetPixelWrap(&v, x, y);
                    s = withAlpha(s, (v & 1) ? 255u : 0u);
                }
            }
            if (tone) {
                // Darkness times alpha becomes the alpha of pure black, whichever colour was
                // chosen above: mean 55 with alpha 128 gives 200 * 128 / 255, so alpha 100.
                const uint32_t m = (255u - uint32_t(MeanBgr(s))) * (s >> 24) + 1u;
                s = withAlpha(0, (m + (m >> 8)) >> 8);
            }
            koru::CImage32* tile = target.Tile(x, y);
            if (!tile)
                continue;
            uint32_t* t = tile->Data() + ptrdiff_t(y & (kPatternMergeSide - 1)) * kPatternMergeSide + (x & (kPatternMergeSide - 1));
            if (erase) {
                // Only the alpha of s counts for erasing; the layer pixel keeps its colour
                // channels while its alpha drops, at the lowest to 0.
                const uint32_t e = (s >> 24) * c / 255u;
                if (e > 0) {
                    const uint32_t a = *t >> 24;
                    *t = withAlpha(*t, a > e ? a - e : 0);
                }
                continue;
            }
            // With protectAlpha the colour is blended without changing the layer's alpha, so
            // transparent areas stay transparent.
            if (protectAlpha)
                BlendPixelAlphaLocked32(t, &s, c);
            else
                *t = BlendPixelPaint32(*t, s, c);
        }
    }
}
