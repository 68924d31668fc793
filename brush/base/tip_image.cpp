// Brush tip images: their level pyramids and mask, and the set of numbered slots.

#include "brush/base/tip_image.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/blend/blend_context.h"
#include "core/blend/blend_mode.h"
#include "core/blend/channel_math.h"
#include "core/image/pixel_helpers.h"
#include "core/span/span32.h"

using namespace koru;

namespace {

struct TColourLevels {
    using Pixel = uint32_t;
    static Pixel Block(const Pixel* p, int stride) { return Average2x2Alpha32(p, stride); }
    // Only the alpha is quartered. Integer division takes 255 to 63, 15, 3 and 0, so the pixel is
    // gone after four levels.
    static Pixel Fade(Pixel p) { return (p & 0x00FFFFFFu) | (((p >> 24) / 4) << 24); }
};

struct TMaskLevels {
    using Pixel = uint8_t;
    static Pixel Block(const Pixel* p, int stride) { return Average2x2_8(p, stride); }
    static Pixel Fade(Pixel p) { return Pixel(p / 4); }
};

// Levels 1..10 of levels[0], each from the one above. A level whose buffer could not be had keeps the
// size it got; only pixels whose block start lies in the level above are read.
template <class TOps, class TImage>
void BuildPyramid(TImage* const* levels, bool empty)
{
    using P = typename TOps::Pixel;
    const int w0 = empty ? 0 : levels[0]->Width(), h0 = empty ? 0 : levels[0]->Height();
    for (int k = 1; k <= TTipImage::kLevelCount; ++k) {
        const TImage& s = *levels[k - 1];
        TImage& d = *levels[k];
        // Each size is derived from level 0: a width of 5 gives 3, 2, 1, 1 and so on.
        const TSize size = TTipImage::LevelSize(w0, h0, k);
        d.Resize(size.width, size.height);
        const int sw = s.Width(), sh = s.Height(), dw = d.Width(), dh = d.Height();
        const P* src = s.Data();
        // Only a 1 x 1 level above fades. A strip one pixel wide but taller has no whole blocks
        // and is copied at full strength until it has shrunk to 1 x 1.
        const bool single = sw == 1 && sh == 1;
        // Columns whose block start lies in the level above, and those whose whole block does.
        const int inside = std::min(dw, (sw + 1) / 2);
        for (int y = 0; y < dh; ++y) {
            P* out = d.Data() + ptrdiff_t(y) * dw;
            const int sy = 2 * y;
            // Rows without a source row are zeroed, so a missing or short level above cannot leave
            // unset pixels here.
            if (!src || sy >= sh) {
                std::fill(out, out + dw, P(0));
                continue;
            }
            const P* row = src + ptrdiff_t(sy) * sw;
            // With sw = 5, inside is 3 and blocks is 2: x = 0 and 1 average columns 0 to 3, and x
            // = 2 copies column 4. On the last row of an odd height there is no row below, so
            // blocks is 0 and the whole row is copied.
            const int blocks = sy + 1 < sh ? std::min(inside, sw / 2) : 0;
            int x = 0;
            for (; x < blocks; ++x)
                out[x] = TOps::Block(row + 2 * x, sw);
            for (; x < inside; ++x)
                out[x] = single ? TOps::Fade(row[2 * x]) : row[2 * x];
            std::fill(out + x, out + dw, P(0));
        }
    }
}

}  // namespace

// ---- TTipImage ----

TTipImage::TTipImage()
{
    // These tables let BuildPyramid walk the public image and the private levels as one sequence.
    // They point into this object itself, so a copied table would still refer to the other
    // object's images.
    imageLevels[0] = &image;
    maskLevels[0] = &mask;
    for (int k = 1; k <= kLevelCount; ++k) {
        imageLevels[k] = &m_imageLevels[k - 1];
        maskLevels[k] = &m_maskLevels[k - 1];
    }
    Clear();
    BuildLevels();
}

TSize TTipImage::LevelSize(int w, int h, int level)
{
    auto side = [level](int v) {
        // The factor is an exact power of two, so ceil rounds up only real fractions: 10 at level
        // 2 is 2.5 and becomes 3. Negative sides count as 0 and end up as 1.
        const double s = std::ceil(double(std::max(v, 0)) * std::ldexp(1.0, -level));
        return std::max(1, int(s));
    };
    return level <= 0 ? TSize{w, h} : TSize{side(w), side(h)};
}

void TTipImage::BuildLevels()
{
    BuildPyramid<TColourLevels>(imageLevels, m_empty);
    BuildPyramid<TMaskLevels>(maskLevels, m_empty);
}

// Resets level 0 only, so callers run BuildLevels afterwards. m_empty makes Width and Height
// report 0 although the images are 1 x 1.
void TTipImage::Clear()
{
    image.Resize(1, 1);
    image.Fill(0);
    mask.Resize(1, 1);
    mask.Fill(0);
    m_empty = true;
}

void TTipImage::Load(const CImage32& colour, const QString& tipName, int tipTag)
{
    name = tipName;
    tag = tipTag;
    hasTransparency = false;
    const int w = colour.Width(), h = colour.Height();
    image.Copy(colour);
    mask.Resize(w, h);
    m_empty = false;
    // Success of the copy and the resize is judged by the sizes they leave. On failure the tip
    // becomes empty but keeps its new name and tag.
    if (w <= 0 || h <= 0 || image.Width() != w || image.Height() != h || mask.Width() != w || mask.Height() != h) {
        Clear();  // no pixels, or no memory for them
    } else {
        // Over opaque white by the normal span, a row at a time; the mask is 255 minus the luma.
        const TBlendContext32 over = InitBlendParams32(kOpNormal);
        std::vector<uint32_t> row(static_cast<size_t>(w));
        for (int y = 0; y < h; ++y) {
            const uint32_t* src = image.Data() + ptrdiff_t(y) * w;
            uint8_t* out = mask.Data() + ptrdiff_t(y) * w;
            for (int x = 0; x < w; ++x)
                hasTransparency |= (src[x] >> 24) != 255;
            // The span blends into row in place, so the white must be restored for each line;
            // otherwise the previous line would show through transparent pixels.
            std::fill(row.begin(), row.end(), 0xFFFFFFFFu);
            ApplySpan32To32(&over, src, 0, row.data(), 0, w);
            for (int x = 0; x < w; ++x)
                out[x] = uint8_t(255u - GetLuma32(&row[size_t(x)]));
        }
    }
    // Runs after a failed load too, so no levels of an earlier image remain.
    BuildLevels();
}

// ---- TTipImageSet ----

TTipImageSet::TTipImageSet()
{
    m_slots[0] = std::make_unique<TTipImage>();
}

void TTipImageSet::ClearSlots()
{
    for (int i = 1; i < kSlotCount; ++i)
        m_slots[i].reset();
}

void TTipImageSet::FreeAllSlots()
{
    for (auto& slot : m_slots)
        slot.reset();
}

void TTipImageSet::LoadSlot(const CImage32& colour, const QString& name, int index, int tag)
{
    if (index < 0 || index >= kSlotCount)
        return;
    // The old tip is destroyed before the new one is built. Pointers obtained from Get or Slot for
    // this index end here, and colour must not refer to the image held in this slot.
    m_slots[index].reset();
    m_slots[index] = std::make_unique<TTipImage>();
    m_slots[index]->Load(colour, name, tag);
}

const TTipImage* TTipImageSet::Slot(int index) const
{
    return index >= 0 && index < kSlotCount ? m_slots[index].get() : nullptr;
}

const TTipImage* TTipImageSet::Get(int index, double* scale) const
{
    if (index < 0 || index >= kSlotCount)
        index = 0;
    // The fallback is settled before the scale is computed, so the scale belongs to the image
    // returned and not to the slot asked for.
    if (!m_slots[index])
        index = 0;
    if (scale)
        *scale = RelativeScale(index);
    return m_slots[index].get();
}

double TTipImageSet::RelativeScale(int index) const
{
    const TTipImage* tip = Slot(index);
    if (!tip)
        return 1.0;
    // Starting at 1 avoids dividing by zero when the filled slots hold only empty tips. Tips of
    // 200 x 100 and 50 x 80 get 1.0 and 0.4.
    int largest = 1;
    for (const auto& slot : m_slots)
        if (slot)
            largest = std::max({largest, slot->Width(), slot->Height()});
    return double(std::max(tip->Width(), tip->Height())) / double(largest);
}

int TTipImageSet::LoadedCount() const
{
    return int(std::count_if(std::begin(m_slots), std::end(m_slots), [](const auto& s) { return s != nullptr; }));
}

const TTipImage* PickLoaded(const TTipImageSet* set, int n, double* scale)
{
    if (scale)
        *scale = 1.0;
    if (!set)
        return nullptr;
    // The count serves as an index range, which suits slots filled from 0 without gaps: with 3
    // filled, n = 7 reads slot 1. A negative remainder is sent to slot 0 by Get. With a count of
    // 0, Get returns null and a scale of 1.
    const int count = set->LoadedCount();
    return set->Get(count > 0 ? n % count : n, scale);
}
