// Reads arbitrary bytes as an ICC profile: classifies it, loads it into its slot (an RGB profile as the
// working space, a CMYK profile as the proof's) and runs one conversion through it.
// fuzz-link: fileio_base

#include <lcms2.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/image/image.h"
#include "fileio/base/color_manager.h"

namespace {

// The built-in sRGB profile's bytes, the working space of a CMYK profile's proof.
const std::vector<uint8_t>& IccFuzzSrgb()
{
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> b;
        cmsHPROFILE p = cmsCreate_sRGBProfile();
        cmsUInt32Number n = 0;
        if (p && cmsSaveProfileToMem(p, nullptr, &n) && n) {
            b.resize(n);
            if (!cmsSaveProfileToMem(p, b.data(), &n))
                b.clear();
        }
        if (p)
            cmsCloseProfile(p);
        return b;
    }();
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > size_t(CColorManager::kMaxProfileBytes))
        return 0;
    int kind = -1;
    std::string description;
    if (!CColorManager::ClassifyProfile(data, int(size), kind, description))
        return 0;
    CColorManager cm;
    cm.SetEnabled(true);
    koru::CImage32 image(7, 2);
    image.Fill(0xC0408020u);
    if (kind == CColorManager::kProfileKindRgb) {
        if (!cm.LoadRgbProfile(data, int(size)))
            return 0;
        cm.ApplyToImage(image);
    } else {
        const std::vector<uint8_t>& srgb = IccFuzzSrgb();
        if (!cm.LoadCmykProfile(data, int(size)) || !cm.LoadRgbProfile(srgb.data(), int(srgb.size())))
            return 0;
        cm.SetCmykView(true);
        cm.ApplyToImage(image);
        const uint8_t rgb[6] = {0, 0, 0, 250, 128, 3};
        uint16_t cmyk[8] = {};
        cm.TransformRgbToCmyk(rgb, cmyk, 2);
    }
    return 0;
}
