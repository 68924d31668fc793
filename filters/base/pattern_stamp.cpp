#include "filters/base/pattern_stamp.h"

#include <algorithm>
#include <vector>

#include "core/image/pixel_helpers.h"

namespace {

int PositiveMod(int v, int n)
{
    const int r = v % n;
    return r < 0 ? r + n : r;
}

// Straight-alpha normal blend of the source over the destination at weight a (0..255).
uint32_t Over(uint32_t d, uint32_t s, int a)
{
    if (a <= 0)
        return d;
    const int da = int(d >> 24);
    const int outA = a + da * (255 - a) / 255;
    if (outA <= 0)
        return 0;
    uint32_t out = uint32_t(outA) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const int sc = int((s >> shift) & 0xFF), dc = int((d >> shift) & 0xFF);
        const int c = (sc * a + dc * da * (255 - a) / 255) / outA;
        out |= uint32_t(std::min(255, c)) << shift;
    }
    return out;
}

}  // namespace

bool StampPattern32(koru::CImageTile32* layer32, koru::CImageTile8* layer8, koru::CImageTile1* layer1,
                    const TRect& rect, const koru::CImageTile8* selection, const koru::CImage32& pattern, int width,
                    int height, TPatternPlacement& placement, const void* documentRecord)
{
    (void)documentRecord;
    width = std::min(width, pattern.Width());
    height = std::min(height, pattern.Height());
    const int imageW = layer32 ? layer32->Width() : layer8 ? layer8->Width() : layer1 ? layer1->Width() : 0;
    const int imageH = layer32 ? layer32->Height() : layer8 ? layer8->Height() : layer1 ? layer1->Height() : 0;
    const TRect r = TRect::Intersected(rect, TRect(0, 0, imageW, imageH));
    if (width <= 0 || height <= 0 || r.w <= 0 || r.h <= 0)
        return false;
    const int ox = placement.layerOffsetX, oy = placement.layerOffsetY;
    std::vector<uint8_t> weight(size_t(r.w)), selRow;
    std::vector<uint32_t> colour(size_t(r.w));
    if (selection)
        selRow.resize(size_t(selection->TilesX()) * 128);
    std::vector<uint32_t> row32(layer32 ? size_t(layer32->TilesX()) * 128 : 0);
    std::vector<uint8_t> row8(layer8 ? size_t(layer8->TilesX()) * 128 : 0);
    for (int y = r.y; y < r.Bottom(); ++y) {
        // The pattern row and the selection row under this layer row.
        const uint32_t* prow = pattern.RowAddress(PositiveMod(y + oy, height));
        const uint8_t* srow = nullptr;
        if (selection && selection->GetRow(selRow.data(), 0, y + oy, selection->Width()))
            srow = selRow.data();
        bool any = false;
        for (int i = 0; i < r.w; ++i) {
            const int cx = r.x + i + ox;
            const uint32_t p = prow[PositiveMod(cx, width)];
            int s = 255;
            if (selection)
                s = srow && cx >= 0 && cx < selection->Width() ? srow[cx] : 0;
            const int t = int(p >> 24) * s + 1;
            weight[size_t(i)] = uint8_t(((t >> 8) + t) >> 8);
            colour[size_t(i)] = p;
            any |= weight[size_t(i)] != 0;
        }
        if (!any)
            continue;
        if (layer32) {
            layer32->GetRow(row32.data(), r.x, y, r.w);
            for (int i = 0; i < r.w; ++i)
                row32[size_t(r.x + i)] = Over(row32[size_t(r.x + i)], colour[size_t(i)], weight[size_t(i)]);
            layer32->SetRow(row32.data(), r.x, y, r.w);
        } else if (layer8) {
            layer8->GetRow(row8.data(), r.x, y, r.w);
            for (int i = 0; i < r.w; ++i) {
                const uint32_t c = colour[size_t(i)];
                const int ink = 255 - int(koru::GetLuma32(&c));
                const int d = row8[size_t(r.x + i)];
                row8[size_t(r.x + i)] = uint8_t(d + (ink - d) * weight[size_t(i)] / 255);
            }
            layer8->SetRow(row8.data(), r.x, y, r.w);
        } else {
            for (int i = 0; i < r.w; ++i)
                if (weight[size_t(i)] >= 128) {
                    const uint32_t c = colour[size_t(i)];
                    layer1->SetPixel(r.x + i, y, koru::GetLuma32(&c) < 128 ? 1 : 0);
                }
        }
    }
    return true;
}
