#pragma once
// ICC profiles for the colour-management tests, fuzz seeds and benches, made with Little CMS itself and
// saved to memory: the built-in sRGB, RGB profiles of another gamma, a grey one, and a small synthetic CMYK
// printer profile (Lab CLUTs both ways) whose three intents separate differently, so that the intent a
// transform was made with shows in its output.

#include <QByteArray>

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace icc_test {

inline QByteArray SaveProfile(cmsHPROFILE profile)
{
    QByteArray bytes;
    cmsUInt32Number n = 0;
    if (profile && cmsSaveProfileToMem(profile, nullptr, &n) && n > 0) {
        bytes.resize(int(n));
        if (!cmsSaveProfileToMem(profile, bytes.data(), &n))
            bytes.clear();
    }
    if (profile)
        cmsCloseProfile(profile);
    return bytes;
}

inline void SetDescription(cmsHPROFILE profile, const char* description)
{
    cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(mlu, "en", "US", description);
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, mlu);
    cmsMLUfree(mlu);
}

inline QByteArray SrgbProfile() { return SaveProfile(cmsCreate_sRGBProfile()); }

// sRGB primaries and D65 white with the curve (freed here) on every channel.
inline QByteArray RgbProfileWithCurve(cmsToneCurve* curve, const char* description)
{
    cmsCIExyY white;
    cmsWhitePointFromTemp(&white, 6504);
    const cmsCIExyYTRIPLE primaries = {{0.6400, 0.3300, 1.0}, {0.3000, 0.6000, 1.0}, {0.1500, 0.0600, 1.0}};
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(curve);
    if (profile)
        SetDescription(profile, description);
    return SaveProfile(profile);
}

inline QByteArray GammaRgbProfile(double gamma, const char* description)
{
    return RgbProfileWithCurve(cmsBuildGamma(nullptr, gamma), description);
}

// A black lifted to 5 % of the signal, so that black point compensation changes conversions into it.
inline QByteArray LiftedBlackRgbProfile(const char* description = "Lifted black")
{
    cmsUInt16Number table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = cmsUInt16Number(std::lround((0.05 + 0.95 * std::pow(i / 255.0, 2.2)) * 65535.0));
    return RgbProfileWithCurve(cmsBuildTabulatedToneCurve16(nullptr, 256, table), description);
}

inline QByteArray GreyProfile()
{
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
    cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), curve);
    cmsFreeToneCurve(curve);
    if (profile)
        SetDescription(profile, "Test grey");
    return SaveProfile(profile);
}

struct TCmykCargo {
    cmsHTRANSFORM labToRgb = nullptr;
    cmsHTRANSFORM rgbToLab = nullptr;
    int variant = 0;
};

// Lab (v4 encoding) to C, M, Y, K: plain complements (variant 0), full grey replacement (1), or boosted
// chroma (2).
inline int CmykFromLabSampler(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo)
{
    const auto* c = static_cast<const TCmykCargo*>(cargo);
    cmsCIELab lab;
    cmsLabEncoded2Float(&lab, in);
    double rgb[3] = {0, 0, 0};
    cmsDoTransform(c->labToRgb, &lab, rgb, 1);
    double ink[4] = {0, 0, 0, 0};
    for (int i = 0; i < 3; ++i)
        ink[i] = 1.0 - std::clamp(rgb[i], 0.0, 1.0);
    if (c->variant == 1) {
        const double k = std::min({ink[0], ink[1], ink[2]});
        for (int i = 0; i < 3; ++i)
            ink[i] = k < 1.0 ? (ink[i] - k) / (1.0 - k) : 0.0;
        ink[3] = k;
    } else if (c->variant == 2) {
        for (int i = 0; i < 3; ++i)
            ink[i] = std::pow(ink[i], 0.6);
    }
    for (int i = 0; i < 4; ++i)
        out[i] = cmsUInt16Number(std::lround(std::clamp(ink[i], 0.0, 1.0) * 65535.0));
    return 1;
}

// C, M, Y, K to Lab: subtractive inks over a paper whose darkest black keeps a little light (so black point
// compensation has something to do).
inline int LabFromCmykSampler(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo)
{
    const auto* c = static_cast<const TCmykCargo*>(cargo);
    const double k = in[3] / 65535.0;
    double rgb[3];
    for (int i = 0; i < 3; ++i)
        rgb[i] = 0.07 + 0.93 * (1.0 - in[i] / 65535.0) * (1.0 - k);
    cmsCIELab lab;
    cmsDoTransform(c->rgbToLab, rgb, &lab, 1);
    cmsFloat2LabEncoded(out, &lab);
    return 1;
}

inline cmsPipeline* CmykClutPipeline(int inputs, int outputs, int grid, cmsSAMPLER16 sampler, TCmykCargo* cargo)
{
    cmsPipeline* p = cmsPipelineAlloc(nullptr, cmsUInt32Number(inputs), cmsUInt32Number(outputs));
    cmsStage* clut = cmsStageAllocCLut16bit(nullptr, cmsUInt32Number(grid), cmsUInt32Number(inputs),
                                            cmsUInt32Number(outputs), nullptr);
    cmsStageSampleCLut16bit(clut, sampler, cargo, 0);
    cmsPipelineInsertStage(p, cmsAT_END, cmsStageAllocToneCurves(nullptr, cmsUInt32Number(inputs), nullptr));
    cmsPipelineInsertStage(p, cmsAT_END, clut);
    cmsPipelineInsertStage(p, cmsAT_END, cmsStageAllocToneCurves(nullptr, cmsUInt32Number(outputs), nullptr));
    return p;
}

// grid: CLUT points per axis, Lab to CMYK and CMYK to Lab.
inline QByteArray CmykProfile(const char* description = "Test CMYK", int labGrid = 17, int cmykGrid = 9)
{
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    TCmykCargo cargo;
    cargo.labToRgb = cmsCreateTransform(lab, TYPE_Lab_DBL, srgb, TYPE_RGB_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
    cargo.rgbToLab = cmsCreateTransform(srgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
    cmsCloseProfile(lab);
    cmsCloseProfile(srgb);

    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(profile, 4.3);
    cmsSetDeviceClass(profile, cmsSigOutputClass);
    cmsSetColorSpace(profile, cmsSigCmykData);
    cmsSetPCS(profile, cmsSigLabData);
    cmsSetHeaderRenderingIntent(profile, INTENT_PERCEPTUAL);
    SetDescription(profile, description);
    cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());

    const cmsTagSignature toCmyk[3] = {cmsSigBToA0Tag, cmsSigBToA1Tag, cmsSigBToA2Tag};
    const cmsTagSignature toLab[3] = {cmsSigAToB0Tag, cmsSigAToB1Tag, cmsSigAToB2Tag};
    // Tag 0 is perceptual, 1 relative colorimetric, 2 saturation.
    for (int tag = 0; tag < 3; ++tag) {
        cargo.variant = tag;
        cmsPipeline* b2a = CmykClutPipeline(3, 4, labGrid, CmykFromLabSampler, &cargo);
        cmsWriteTag(profile, toCmyk[tag], b2a);
        cmsPipelineFree(b2a);
        cmsPipeline* a2b = CmykClutPipeline(4, 3, cmykGrid, LabFromCmykSampler, &cargo);
        cmsWriteTag(profile, toLab[tag], a2b);
        cmsPipelineFree(a2b);
    }
    cmsDeleteTransform(cargo.labToRgb);
    cmsDeleteTransform(cargo.rgbToLab);
    return SaveProfile(profile);
}

// An opened profile of the bytes (the caller closes it).
inline cmsHPROFILE Open(const QByteArray& bytes)
{
    return cmsOpenProfileFromMem(bytes.constData(), cmsUInt32Number(bytes.size()));
}

// One conversion of count pixels by a transform made and deleted here.
inline void Convert(const QByteArray& from, cmsUInt32Number inFormat, const QByteArray& to, cmsUInt32Number outFormat,
                    int intent, cmsUInt32Number flags, const void* in, void* out, int count)
{
    cmsHPROFILE a = from.isEmpty() ? cmsCreate_sRGBProfile() : Open(from);
    cmsHPROFILE b = to.isEmpty() ? cmsCreate_sRGBProfile() : Open(to);
    cmsHTRANSFORM t = cmsCreateTransform(a, inFormat, b, outFormat, cmsUInt32Number(intent), flags);
    if (t) {
        cmsDoTransform(t, in, out, cmsUInt32Number(count));
        cmsDeleteTransform(t);
    }
    cmsCloseProfile(a);
    cmsCloseProfile(b);
}

}  // namespace icc_test
