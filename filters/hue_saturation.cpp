// Hue, lightness and saturation, and colour balance, one task per tile.

#include "filters/hue_saturation.h"

#include <cmath>
#include <cstdlib>

namespace {

// Recolours the tiles of a filter area, either by hue, lightness and saturation or by colour
// balance. The entry functions collect one record per tile on the calling thread and pass the
// records to a Run function, which hands them to the tile body matching their type. The tile body
// visits the covered pixels, skips transparent ones, computes the new colour and mixes it in by
// the coverage. Records borrow the mask and, for colour balance, the caller's parameters, so both
// must stay valid and unchanged until the run ends.
double HueFinite(double v, double fallback) { return std::isfinite(v) ? v : fallback; }

template <class P>
void HueRun(const TFilterArea& area, typename filters::TColourFormat<P>::Tiled& image, double hueShift,
            double lightness, double saturation)
{
    // An infinite value falls back to no change rather than to the nearest limit, so an infinite
    // lightness gives 1, not 2.
    hueShift = HueFinite(hueShift, 0.0);
    lightness = HueFinite(lightness, 1.0);
    saturation = HueFinite(saturation, 1.0);
    auto records = colour_filter::CollectTileRecords(
        area, image, [&](typename filters::TColourFormat<P>::Image* tile, int x, int y, colour_filter::TTileClip clip) {
            return THlsTask<P>{tile,      x,          y,           hueShift,    lightness,
                               saturation, area.mask, area.offsetX, area.offsetY, clip};
        });
    if constexpr (sizeof(P) == 4)
        RunHlsTasks32(records, area.callback);
    else
        RunHlsTasks64(records, area.callback);
}

template <class P>
void HueTile(void* param)
{
    using C = filters::TColourFormat<P>;
    const THlsTask<P>& t = colour_filter::RecordOf<THlsTask<P>>(param);
    // HlsPixel needs this range: a negative factor would be converted to an unsigned channel, and
    // one above 2 would push a channel past its maximum.
    const double k = t.lightness < 0.0 ? 0.0 : (t.lightness > 2.0 ? 2.0 : t.lightness);
    colour_filter::ForEachCoveredPixel(
        t.tile->Data(), t.originX, t.originY, t.clip, t.mask, t.offsetX, t.offsetY, [&](P& pixel, uint32_t m) {
            const P old = pixel;
            if (C::Get(old, 3) == 0)
                return;
            const P v = HlsPixel<P>(old, t.hueShift, k, t.saturation);
            // Full coverage takes the new colour directly, without the mix.
            if (m == 255) {
                pixel = v;
                return;
            }
            // Mixes from the saved old pixel, with alpha taken over as it was. In 8 bits, old 100
            // and new 200 at coverage 128 give (200 x 128 + 100 x 127) / 255, about 150.
            pixel = C::Join(C::Mix(C::Get(old, 0), C::Get(v, 0), m), C::Mix(C::Get(old, 1), C::Get(v, 1), m),
                            C::Mix(C::Get(old, 2), C::Get(v, 2), m), C::Get(old, 3));
        });
}

// Entry i belongs to amounts[i] in ApplyColorBalance32, so the two orders must change together.
constexpr uint32_t kBalanceTints[6] = {0xFFFF0000u, 0xFFFFFF00u, 0xFF00FF00u, 0xFF00FFFFu, 0xFF0000FFu, 0xFFFF00FFu};

}  // namespace

void Hls32(const TFilterArea& area, koru::CImageTile32& image, double hueShift, double lightness, double saturation)
{
    HueRun<uint32_t>(area, image, hueShift, lightness, saturation);
}

void Hls64(const TFilterArea& area, koru::CImageTile64& image, double hueShift, double lightness, double saturation)
{
    HueRun<uint64_t>(area, image, hueShift, lightness, saturation);
}

void RunHlsTasks32(std::vector<THlsTask32>& tasks, TProgressFunc progress)
{
    colour_filter::RunTileRecords(tasks, HlsTile32, progress);
}

void RunHlsTasks64(std::vector<THlsTask64>& tasks, TProgressFunc progress)
{
    colour_filter::RunTileRecords(tasks, HlsTile64, progress);
}

// The record type is fixed by the cast, so each body may be given records of its own pixel depth
// only.
void HlsTile32(void* param) { HueTile<uint32_t>(param); }
void HlsTile64(void* param) { HueTile<uint64_t>(param); }

void ApplyColorBalance32(uint32_t& pixel, const TColorBalanceParams* params)
{
    if (!params)
        return;
    const uint32_t lightness = koru::GetLightness32(&pixel);
    if (lightness < 2 || lightness > 253)
        return;
    // Strongest in the mid-tones: lightness 128 gives 128, 64 gives 64 and 253 gives 3. It is
    // taken once from the untinted pixel and serves all six tints.
    const int w = 128 - std::abs(int(lightness) - 128);
    // Read before tinting because this luma is put back at the end; the hue and chroma read here
    // are not used.
    float hue = 0.0f, chroma = 0.0f, luma = 0.0f;
    PixelToHsl32(pixel, &hue, &chroma, &luma);
    const int amounts[6] = {params->red, params->yellow, params->green, params->cyan, params->blue, params->magenta};
    for (int i = 0; i < 6; ++i) {
        const int a = amounts[i] < 0 ? 0 : (amounts[i] > 255 ? 255 : amounts[i]);
        // Tints are laid over one another, so their order affects the result. The largest opacity
        // is (255 x 128) >> 9 = 63, about a quarter; at lightness 2 even 255 gives 510 >> 9 = 0.
        if (a > 0)
            BlendPixelAlphaLocked32(&pixel, &kBalanceTints[i], uint8_t((a * w) >> 9));
    }
    float tintHue = 0.0f, tintChroma = 0.0f, tintLuma = 0.0f;
    PixelToHsl32(pixel, &tintHue, &tintChroma, &tintLuma);
    uint64_t r = 0, g = 0, b = 0;
    HslToRgb(tintHue, tintChroma, luma, &r, &g, &b, 255);
    // Each channel is cut to 255 before shifting, since a larger value would spill into the
    // neighbouring channel's bits.
    pixel = (pixel & 0xFF000000u) | uint32_t(std::min<uint64_t>(r, 255)) << 16 |
            uint32_t(std::min<uint64_t>(g, 255)) << 8 | uint32_t(std::min<uint64_t>(b, 255));
}

void ColorBalance32(const TFilterArea& area, koru::CImageTile32& image, const TColorBalanceParams* params)
{
    if (!params)
        return;
    auto records =
        colour_filter::CollectTileRecords(area, image, [&](koru::CImage32* tile, int x, int y, colour_filter::TTileClip clip) {
            return TColorBalanceTask{tile, x, y, params, area.mask, area.offsetX, area.offsetY, clip};
        });
    RunColorBalanceTasks32(records, area.callback);
}

void RunColorBalanceTasks32(std::vector<TColorBalanceTask>& tasks, TProgressFunc progress)
{
    colour_filter::RunTileRecords(tasks, ColorBalanceTile32, progress);
}

void ColorBalanceTile32(void* param)
{
    const TColorBalanceTask& t = colour_filter::RecordOf<TColorBalanceTask>(param);
    colour_filter::ForEachCoveredPixel(t.tile->Data(), t.originX, t.originY, t.clip, t.mask, t.offsetX, t.offsetY,
                                       [&](uint32_t& pixel, uint32_t m) {
                                           if ((pixel >> 24) == 0)
                                               return;
                                           // Balanced on a copy, because the untouched pixel is
                                           // the base of the blend by coverage.
                                           uint32_t balanced = pixel;
                                           ApplyColorBalance32(balanced, t.params);
                                           BlendPixelAlphaLocked32(&pixel, &balanced, uint8_t(m));
                                       });
}
