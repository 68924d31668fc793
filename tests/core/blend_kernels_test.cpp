/*
 * Checks the kernels that blend one source pixel into a destination pixel, with 8 or 16 bits per
 * channel and alpha in the top bits. A mode code leads through GetModeKernels to a record of
 * function pointers, whose opaque form keeps the destination alpha and whose translucent form
 * works out a new one. Two tables pin exact results, then sweeps and random pixels test rules that
 * have to hold for whole ranges of input. The last tests cover single pixel functions that are
 * called directly. Kernels write their result over the destination, so the tests set it up again
 * before each call. The add-mode switch is shared state, and the fixture resets it around each
 * test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "core/blend/blend_kernels.h"
#include "core/blend/blend_mode.h"
#include "core/blend/kernel_table.h"
#include "tests/core/span_test_util.h"

using namespace span_test;

namespace {

// Both have alpha 255. Used at opacity 255 they give a kernel its full weight, so the outcome is
// the bare mode formula with nothing of the old destination mixed in.
const uint32_t kWhite = 0xffffffff, kBlack = 0xff000000;

// Per mode, worked out from the mode formulas (add with the add-mode switch off):
// sources 0xFFFF8000 (opaque; red 255, green 128, blue 0) and 0x8040C0FF (alpha 128);
// destinations 0xFF0080FF and 0xFFC86432 (opaque) and 0x60C86432 (alpha 96).
const TKernelCase32 kCases32[] = {
    {kOpNormal, kOpaque, 0xFF0080FF, 0xFFFF8000, 255, 0xFFFF8000},
    {kOpNormal, kOpaque, 0xFFC86432, 0xFFFF8000, 255, 0xFFFF8000},
    {kOpNormal, kOpaque, 0xFFC86432, 0x8040C0FF, 255, 0xFF839298},
    {kOpNormal, kOpaque, 0xFFC86432, 0xFFFF8000, 100, 0xFFDD6E1E},
    {kOpNormal, kOpaque, 0x60C86432, 0x8040C0FF, 255, 0x60839298},
    {kOpNormal, kTranslucent, 0x60C86432, 0xFFFF8000, 255, 0xFFFF8000},
    {kOpNormal, kTranslucent, 0x60C86432, 0x8040C0FF, 200, 0x9E719EB3},
    {kOpNormal, kTranslucent, 0xFFC86432, 0x8040C0FF, 200, 0xFF928882},
    {kOpAdd, kOpaque, 0xFF0080FF, 0xFFFF8000, 255, 0xFFFFFFFF},
    {kOpAdd, kOpaque, 0xFFC86432, 0xFFFF8000, 255, 0xFFFFE432},
    {kOpAdd, kOpaque, 0xFFC86432, 0x8040C0FF, 255, 0xFFE3B198},
    {kOpAdd, kOpaque, 0xFFC86432, 0xFFFF8000, 100, 0xFFDD9632},
    {kOpAdd, kOpaque, 0x60C86432, 0x8040C0FF, 255, 0x60E3B198},
    {kOpAdd, kTranslucent, 0x60C86432, 0xFFFF8000, 255, 0xFFFFA512},
    {kOpAdd, kTranslucent, 0x60C86432, 0x8040C0FF, 200, 0x9E8A9EA7},
    {kOpAdd, kTranslucent, 0xFFC86432, 0x8040C0FF, 200, 0xFFDDA082},
    {kOpAddLumi, kOpaque, 0xFF0080FF, 0xFFFF8000, 255, 0xFFFFFFFF},
    {kOpAddLumi, kOpaque, 0xFFC86432, 0xFFFF8000, 255, 0xFFFFE432},
    {kOpAddLumi, kOpaque, 0xFFC86432, 0x8040C0FF, 255, 0xFFE8C4B2},
    {kOpAddLumi, kOpaque, 0xFFC86432, 0xFFFF8000, 100, 0xFFFF9632},
    {kOpAddLumi, kOpaque, 0x60C86432, 0x8040C0FF, 255, 0x60E8C4B2},
    {kOpAddLumi, kTranslucent, 0x60C86432, 0xFFFF8000, 255, 0xFFFFA512},
    {kOpAddLumi, kTranslucent, 0x60C86432, 0x8040C0FF, 200, 0x9E8BA2AC},
    {kOpAddLumi, kTranslucent, 0xFFC86432, 0x8040C0FF, 200, 0xFFE1AF96},
    {kOpSub, kOpaque, 0xFF0080FF, 0xFFFF8000, 255, 0xFF0000FF},
    {kOpSub, kOpaque, 0xFFC86432, 0xFFFF8000, 255, 0xFF000032},
    {kOpSub, kOpaque, 0xFFC86432, 0x8040C0FF, 255, 0xFFA73118},
    {kOpSub, kOpaque, 0xFFC86432, 0xFFFF8000, 100, 0xFF793C32},
    {kOpSub, kOpaque, 0x60C86432, 0x8040C0FF, 255, 0x60A73118},
    {kOpSub, kTranslucent, 0x60C86432, 0xFFFF8000, 255, 0xFF9F4F12},
    {kOpSub, kTranslucent, 0x60C86432, 0x8040C0FF, 200, 0x9E7F868F},
    {kOpSub, kTranslucent, 0xFFC86432, 0x8040C0FF, 200, 0xFFAE3C1E},
    {kOpMul, kOpaque, 0xFF0080FF, 0xFFFF8000, 255, 0xFF004000},
    {kOpMul, kOpaque, 0xFFC86432, 0xFFFF8000, 255, 0xFFC83200},
    {kOpMul, kOpaque, 0xFFC86432, 0x8040C0FF, 255, 0xFF7C5732},
    {kOpMul, kOpaque, 0xFFC86432, 0xFFFF8000, 100, 0xFFC8501E},
    {kOpMul, kOpaque, 0x60C86432, 0x8040C0FF, 255, 0x607C5732},
    {kOpMul, kTranslucent, 0x60C86432, 0xFFFF8000, 255, 0xFFEA6200},
    {kOpMul, kTranslucent, 0x60C86432, 0x8040C0FF, 200, 0x9E778E94},
    {kOpMul, kTranslucent, 0xFFC86432, 0x8040C0FF, 200, 0xFF8D5A32},
    {kOpDiv, kOpaque, 0xFF0080FF, 0xFFFF8000, 255, 0xFF00FEFF},
    {kOpDiv, kOpaque, 0xFFC86432, 0xFFFF8000, 255, 0xFFC8C6FF},
    {kOpDiv, kOpaque, 0xFFC86432, 0x8040C0FF, 255, 0xFFE37432},
    {kOpDiv, kOpaque, 0xFFC86432, 0xFFFF8000, 100, 0xFFC88A82},
    {kOpDiv, kOpaque, 0x60C86432, 0x8040C0FF, 255, 0x60E37432},
    {kOpDiv, kTranslucent, 0x60C86432, 0xFFFF8000, 255, 0xFFEA9A60},
    {kOpDiv, kTranslucent, 0x60C86432, 0x8040C0FF, 200, 0x9E8A9394},
    {kOpDiv, kTranslucent, 0xFFC86432, 0x8040C0FF, 200, 0xFFDD7032},
    {kOpOverlay, kOpaque, 0xFF0080FF, 0xFFFF8000, 255, 0xFF0080FE},
    {kOpOverlay, kOpaque, 0xFFC86432, 0xFFFF8000, 255, 0xFFFF6400},
    {kOpOverlay, kOpaque, 0xFFC86432, 0x8040C0FF, 255, 0xFFB97D4B},
    {kOpOverlay, kOpaque, 0xFFC86432, 0xFFFF8000, 100, 0xFFDD641E},
    {kOpOverlay, kOpaque, 0x60C86432, 0x8040C0FF, 255, 0x60B97D4B},
    {kOpOverlay, kTranslucent, 0x60C86432, 0xFFFF8000, 255, 0xFFFF7500},
    {kOpOverlay, kTranslucent, 0x60C86432, 0x8040C0FF, 200, 0x9E829499},
    {kOpOverlay, kTranslucent, 0xFFC86432, 0x8040C0FF, 200, 0xFFBD7745},
    {kOpScreen, kOpaque, 0xFF0080FF, 0xFFFF8000, 255, 0xFFFFC0FF},
    {kOpScreen, kOpaque, 0xFFC86432, 0xFFFF8000, 255, 0xFFFFB232},
    {kOpScreen, kOpaque, 0xFFC86432, 0x8040C0FF, 255, 0xFFCF9E98},
    {kOpScreen, kOpaque, 0xFFC86432, 0xFFFF8000, 100, 0xFFDD8232},
    {kOpScreen, kOpaque, 0x60C86432, 0x8040C0FF, 255, 0x60CF9E98},
    {kOpScreen, kTranslucent, 0x60C86432, 0xFFFF8000, 255, 0xFFFF9212},
    {kOpScreen, kTranslucent, 0x60C86432, 0x8040C0FF, 200, 0x9E869AA7},
    {kOpScreen, kTranslucent, 0xFFC86432, 0x8040C0FF, 200, 0xFFCD9182},
    {kOpLight, kOpaque, 0xFF0080FF, 0xFFFF8000, 255, 0xFFFF80FF},
    {kOpLight, kOpaque, 0xFFC86432, 0xFFFF8000, 255, 0xFFFF8032},
    {kOpLight, kOpaque, 0xFFC86432, 0x8040C0FF, 255, 0xFFC89298},
    {kOpLight, kOpaque, 0xFFC86432, 0xFFFF8000, 100, 0xFFDD6E32},
    {kOpLight, kOpaque, 0x60C86432, 0x8040C0FF, 255, 0x60C89298},
    {kOpLight, kTranslucent, 0x60C86432, 0xFFFF8000, 255, 0xFFFF8012},
    {kOpLight, kTranslucent, 0x60C86432, 0x8040C0FF, 200, 0x9E8598A7},
    {kOpLight, kTranslucent, 0xFFC86432, 0x8040C0FF, 200, 0xFFC88882},
    {kOpDark, kOpaque, 0xFF0080FF, 0xFFFF8000, 255, 0xFF008000},
    {kOpDark, kOpaque, 0xFFC86432, 0xFFFF8000, 255, 0xFFC86400},
    {kOpDark, kOpaque, 0xFFC86432, 0x8040C0FF, 255, 0xFF836432},
    {kOpDark, kOpaque, 0xFFC86432, 0xFFFF8000, 100, 0xFFC8641E},
    {kOpDark, kOpaque, 0x60C86432, 0x8040C0FF, 255, 0x60836432},
    {kOpDark, kTranslucent, 0x60C86432, 0xFFFF8000, 255, 0xFFEA7500},
    {kOpDark, kTranslucent, 0x60C86432, 0x8040C0FF, 200, 0x9E789094},
    {kOpDark, kTranslucent, 0xFFC86432, 0x8040C0FF, 200, 0xFF926432},
    {kOpDiff, kOpaque, 0xFF0080FF, 0xFFFF8000, 255, 0xFFFF00FF},
    {kOpDiff, kOpaque, 0xFFC86432, 0xFFFF8000, 255, 0xFF371C32},
    {kOpDiff, kOpaque, 0xFFC86432, 0x8040C0FF, 255, 0xFFA75F7F},
    {kOpDiff, kOpaque, 0xFFC86432, 0xFFFF8000, 100, 0xFF8F4732},
    {kOpDiff, kOpaque, 0x60C86432, 0x8040C0FF, 255, 0x60A75F7F},
    {kOpDiff, kTranslucent, 0x60C86432, 0xFFFF8000, 255, 0xFFB35A12},
    {kOpDiff, kTranslucent, 0x60C86432, 0x8040C0FF, 200, 0x9E7F8FA2},
    {kOpDiff, kTranslucent, 0xFFC86432, 0x8040C0FF, 200, 0xFFAE606E},
    {kOpExclusion, kOpaque, 0xFF0080FF, 0xFFFF8000, 255, 0xFFFF80FF},
    {kOpExclusion, kOpaque, 0xFFC86432, 0xFFFF8000, 255, 0xFF388032},
    {kOpExclusion, kOpaque, 0xFFC86432, 0x8040C0FF, 255, 0xFFB5797F},
    {kOpExclusion, kOpaque, 0xFFC86432, 0xFFFF8000, 100, 0xFF8F6E32},
    {kOpExclusion, kOpaque, 0x60C86432, 0x8040C0FF, 255, 0x60B5797F},
    {kOpExclusion, kTranslucent, 0x60C86432, 0xFFFF8000, 255, 0xFFB48012},
    {kOpExclusion, kTranslucent, 0x60C86432, 0x8040C0FF, 200, 0x9E8194A2},
    {kOpExclusion, kTranslucent, 0xFFC86432, 0x8040C0FF, 200, 0xFFB9746E},
    {kOpDodge, kOpaque, 0xFF0080FF, 0xFFFF8000, 255, 0xFF00FFFF},
    {kOpDodge, kOpaque, 0xFFC86432, 0xFFFF8000, 255, 0xFFFFC832},
    {kOpDodge, kOpaque, 0xFFC86432, 0x8040C0FF, 255, 0xFFE3B198},
    {kOpDodge, kOpaque, 0xFFC86432, 0xFFFF8000, 100, 0xFFDD8B32},
    {kOpDodge, kOpaque, 0x60C86432, 0x8040C0FF, 255, 0x60E3B198},
    {kOpDodge, kTranslucent, 0x60C86432, 0xFFFF8000, 255, 0xFFFF9B12},
    {kOpDodge, kTranslucent, 0x60C86432, 0x8040C0FF, 200, 0x9E8A9EA7},
    {kOpDodge, kTranslucent, 0xFFC86432, 0x8040C0FF, 200, 0xFFDDA082},
    {kOpBurn, kOpaque, 0xFF0080FF, 0xFFFF8000, 255, 0xFF0003FF},
    {kOpBurn, kOpaque, 0xFFC86432, 0xFFFF8000, 255, 0xFFC80000},
    {kOpBurn, kOpaque, 0xFFC86432, 0x8040C0FF, 255, 0xFF774A32},
    {kOpBurn, kOpaque, 0xFFC86432, 0xFFFF8000, 100, 0xFFC83C1E},
    {kOpBurn, kOpaque, 0x60C86432, 0x8040C0FF, 255, 0x60774A32},
    {kOpBurn, kTranslucent, 0x60C86432, 0xFFFF8000, 255, 0xFFEA4F00},
    {kOpBurn, kTranslucent, 0x60C86432, 0x8040C0FF, 200, 0x9E768B94},
    {kOpBurn, kTranslucent, 0xFFC86432, 0x8040C0FF, 200, 0xFF885032},
    {kOpLinearDodge, kOpaque, 0xFF0080FF, 0xFFFF8000, 255, 0xFFFFFFFF},
    {kOpLinearDodge, kOpaque, 0xFFC86432, 0xFFFF8000, 255, 0xFFFFE432},
    {kOpLinearDodge, kOpaque, 0xFFC86432, 0x8040C0FF, 255, 0xFFE3B198},
    {kOpLinearDodge, kOpaque, 0xFFC86432, 0xFFFF8000, 100, 0xFFDD9632},
    {kOpLinearDodge, kOpaque, 0x60C86432, 0x8040C0FF, 255, 0x60E3B198},
    {kOpLinearDodge, kTranslucent, 0x60C86432, 0xFFFF8000, 255, 0xFFFFA512},
    {kOpLinearDodge, kTranslucent, 0x60C86432, 0x8040C0FF, 200, 0x9E8A9EA7},
    {kOpLinearDodge, kTranslucent, 0xFFC86432, 0x8040C0FF, 200, 0xFFDDA082},
    {kOpLinearBurn, kOpaque, 0xFF0080FF, 0xFFFF8000, 255, 0xFF000100},
    {kOpLinearBurn, kOpaque, 0xFFC86432, 0xFFFF8000, 255, 0xFFC80000},
    {kOpLinearBurn, kOpaque, 0xFFC86432, 0x8040C0FF, 255, 0xFF684432},
    {kOpLinearBurn, kOpaque, 0xFFC86432, 0xFFFF8000, 100, 0xFFC83C1E},
    {kOpLinearBurn, kOpaque, 0x60C86432, 0x8040C0FF, 255, 0x60684432},
    {kOpLinearBurn, kTranslucent, 0x60C86432, 0xFFFF8000, 255, 0xFFEA4F00},
    {kOpLinearBurn, kTranslucent, 0x60C86432, 0x8040C0FF, 200, 0x9E738A94},
    {kOpLinearBurn, kTranslucent, 0xFFC86432, 0x8040C0FF, 200, 0xFF7D4B32},
    {kOpSoftLight, kOpaque, 0xFF0080FF, 0xFFFF8000, 255, 0xFF007FFE},
    {kOpSoftLight, kOpaque, 0xFFC86432, 0xFFFF8000, 255, 0xFFE16309},
    {kOpSoftLight, kOpaque, 0xFFC86432, 0x8040C0FF, 255, 0xFFBC7251},
    {kOpSoftLight, kOpaque, 0xFFC86432, 0xFFFF8000, 100, 0xFFD16321},
    {kOpSoftLight, kOpaque, 0x60C86432, 0x8040C0FF, 255, 0x60BC7251},
    {kOpSoftLight, kTranslucent, 0x60C86432, 0xFFFF8000, 255, 0xFFF37503},
    {kOpSoftLight, kTranslucent, 0x60C86432, 0x8040C0FF, 200, 0x9E83929A},
    {kOpSoftLight, kTranslucent, 0xFFC86432, 0x8040C0FF, 200, 0xFFBF6F4A},
    {kOpHardLight, kOpaque, 0xFF0080FF, 0xFFFF8000, 255, 0xFFFF8100},
    {kOpHardLight, kOpaque, 0xFFC86432, 0xFFFF8000, 255, 0xFFFF6500},
    {kOpHardLight, kOpaque, 0xFFC86432, 0x8040C0FF, 255, 0xFF958B98},
    {kOpHardLight, kOpaque, 0xFFC86432, 0xFFFF8000, 100, 0xFFDD641E},
    {kOpHardLight, kOpaque, 0x60C86432, 0x8040C0FF, 255, 0x60958B98},
    {kOpHardLight, kTranslucent, 0x60C86432, 0xFFFF8000, 255, 0xFFFF7500},
    {kOpHardLight, kTranslucent, 0x60C86432, 0x8040C0FF, 200, 0x9E7C97A7},
    {kOpHardLight, kTranslucent, 0xFFC86432, 0x8040C0FF, 200, 0xFFA08282},
    {kOpInverse, kOpaque, 0xFF0080FF, 0xFFFF8000, 255, 0xFF007F00},
    {kOpInverse, kOpaque, 0xFFC86432, 0xFFFF8000, 255, 0xFFC87FCD},
    {kOpInverse, kOpaque, 0xFFC86432, 0x8040C0FF, 255, 0xFF916A32},
    {kOpInverse, kOpaque, 0xFFC86432, 0xFFFF8000, 100, 0xFFC86E6E},
    {kOpInverse, kOpaque, 0x60C86432, 0x8040C0FF, 255, 0x60916A32},
    {kOpInverse, kTranslucent, 0x60C86432, 0xFFFF8000, 255, 0xFFEA7F4D},
    {kOpInverse, kTranslucent, 0x60C86432, 0x8040C0FF, 200, 0x9E7B9095},
    {kOpInverse, kTranslucent, 0xFFC86432, 0x8040C0FF, 200, 0xFF9D6932},
};

// The same shapes with 16-bit channels: sources (A, R, G, B) = (65535, 65535, 32768, 0) and
// (40000, 16448, 49344, 65535); destinations (65535, 0, 32768, 65535), (65535, 51234, 25000, 12345)
// and (24000, 51234, 25000, 12345).
const TKernelCase64 kCases64[] = {
    // Channels equal in source and destination stay (the quotient would lose up to 2 here).
    {kOpNormal, kTranslucent, 0x65ABFFFF00640009ULL, 0xA39AFFFF13880009ULL, 56428, 0xBA97FFFF0ED70009ULL},
    {kOpNormal, kOpaque, 0xFFFF00008000FFFFULL, 0xFFFFFFFF80000000ULL, 65535, 0xFFFFFFFF80000000ULL},
    {kOpNormal, kOpaque, 0xFFFFC82261A83039ULL, 0xFFFFFFFF80000000ULL, 65535, 0xFFFFFFFF80000000ULL},
    {kOpNormal, kOpaque, 0xFFFFC82261A83039ULL, 0x9C404040C0C0FFFFULL, 65535, 0xFFFF75319BB2AF0AULL},
    {kOpNormal, kOpaque, 0xFFFFC82261A83039ULL, 0xFFFFFFFF80000000ULL, 26000, 0xFFFFDE4B6DB11D17ULL},
    {kOpNormal, kOpaque, 0x5DC0C82261A83039ULL, 0x9C404040C0C0FFFFULL, 65535, 0x5DC075319BB2AF0AULL},
    {kOpNormal, kTranslucent, 0x5DC0C82261A83039ULL, 0xFFFFFFFF80000000ULL, 65535, 0xFFFFFFFF80000000ULL},
    {kOpNormal, kTranslucent, 0x5DC0C82261A83039ULL, 0x9C404040C0C0FFFFULL, 51400, 0xAB6B66FDA5A3C4C2ULL},
    {kOpNormal, kTranslucent, 0xFFFFC82261A83039ULL, 0x9C404040C0C0FFFFULL, 51400, 0xFFFF87158F2D93AFULL},
    {kOpAdd, kOpaque, 0xFFFF00008000FFFFULL, 0xFFFFFFFF80000000ULL, 65535, 0xFFFFFFFFFFFFFFFFULL},
    {kOpAdd, kOpaque, 0xFFFFC82261A83039ULL, 0xFFFFFFFF80000000ULL, 65535, 0xFFFFFFFFE1A83039ULL},
    {kOpAdd, kOpaque, 0xFFFFC82261A83039ULL, 0x9C404040C0C0FFFFULL, 65535, 0xFFFFEA3AC24CAF0AULL},
    {kOpAdd, kOpaque, 0xFFFFC82261A83039ULL, 0xFFFFFFFF80000000ULL, 26000, 0xFFFFDE4B94703039ULL},
    {kOpAdd, kOpaque, 0x5DC0C82261A83039ULL, 0x9C404040C0C0FFFFULL, 65535, 0x5DC0EA3AC24CAF0AULL},
    {kOpAdd, kTranslucent, 0x5DC0C82261A83039ULL, 0xFFFFFFFF80000000ULL, 65535, 0xFFFFFFFFA3C311A8ULL},
    {kOpAdd, kTranslucent, 0x5DC0C82261A83039ULL, 0x9C404040C0C0FFFFULL, 51400, 0xAB6B855DA78DB8B9ULL},
    {kOpAdd, kTranslucent, 0xFFFFC82261A83039ULL, 0x9C404040C0C0FFFFULL, 51400, 0xFFFFE2DFAD7493AFULL},
    {kOpAddLumi, kOpaque, 0xFFFF00008000FFFFULL, 0xFFFFFFFF80000000ULL, 65535, 0xFFFFFFFFFFFFFFFFULL},
    {kOpAddLumi, kOpaque, 0xFFFFC82261A83039ULL, 0xFFFFFFFF80000000ULL, 65535, 0xFFFFFFFFE1A83039ULL},
    {kOpAddLumi, kOpaque, 0xFFFFC82261A83039ULL, 0x9C404040C0C0FFFFULL, 65535, 0xFFFFEF59D74DCC79ULL},
    {kOpAddLumi, kOpaque, 0xFFFFC82261A83039ULL, 0xFFFFFFFF80000000ULL, 26000, 0xFFFFFFFF94703039ULL},
    {kOpAddLumi, kOpaque, 0x5DC0C82261A83039ULL, 0x9C404040C0C0FFFFULL, 65535, 0x5DC0EF59D74DCC79ULL},
    {kOpAddLumi, kTranslucent, 0x5DC0C82261A83039ULL, 0xFFFFFFFF80000000ULL, 65535, 0xFFFFFFFFA3C311A8ULL},
    {kOpAddLumi, kTranslucent, 0x5DC0C82261A83039ULL, 0x9C404040C0C0FFFFULL, 51400, 0xAB6B8659AB97BE62ULL},
    {kOpAddLumi, kTranslucent, 0xFFFFC82261A83039ULL, 0x9C404040C0C0FFFFULL, 51400, 0xFFFFE6E3BDEDAAC5ULL},
    {kOpSub, kOpaque, 0xFFFF00008000FFFFULL, 0xFFFFFFFF80000000ULL, 65535, 0xFFFF00000000FFFFULL},
    {kOpSub, kOpaque, 0xFFFFC82261A83039ULL, 0xFFFFFFFF80000000ULL, 65535, 0xFFFF000000003039ULL},
    {kOpSub, kOpaque, 0xFFFFC82261A83039ULL, 0x9C404040C0C0FFFFULL, 65535, 0xFFFFA0EA260C12CAULL},
    {kOpSub, kOpaque, 0xFFFFC82261A83039ULL, 0xFFFFFFFF80000000ULL, 26000, 0xFFFF78BB3AE93039ULL},
    {kOpSub, kOpaque, 0x5DC0C82261A83039ULL, 0x9C404040C0C0FFFFULL, 65535, 0x5DC0A0EA260C12CAULL},
    {kOpSub, kTranslucent, 0x5DC0C82261A83039ULL, 0xFFFFFFFF80000000ULL, 65535, 0xFFFFA23F511F11A8ULL},
    {kOpSub, kTranslucent, 0x5DC0C82261A83039ULL, 0x9C404040C0C0FFFFULL, 51400, 0xAB6B774489809AACULL},
    {kOpSub, kTranslucent, 0xFFFFC82261A83039ULL, 0x9C404040C0C0FFFFULL, 51400, 0xFFFFA96032E81923ULL},
    {kOpMul, kOpaque, 0xFFFF00008000FFFFULL, 0xFFFFFFFF80000000ULL, 65535, 0xFFFF000040000000ULL},
    {kOpMul, kOpaque, 0xFFFFC82261A83039ULL, 0xFFFFFFFF80000000ULL, 65535, 0xFFFFC82230D40000ULL},
    {kOpMul, kOpaque, 0xFFFFC82261A83039ULL, 0x9C404040C0C0FFFFULL, 65535, 0xFFFF6CA252ED3039ULL},
    {kOpMul, kOpaque, 0xFFFFC82261A83039ULL, 0xFFFFFFFF80000000ULL, 26000, 0xFFFFC8224E481D17ULL},
    {kOpMul, kOpaque, 0x5DC0C82261A83039ULL, 0x9C404040C0C0FFFFULL, 65535, 0x5DC06CA252ED3039ULL},
    {kOpMul, kTranslucent, 0x5DC0C82261A83039ULL, 0xFFFFFFFF80000000ULL, 65535, 0xFFFFEB8963010000ULL},
    {kOpMul, kTranslucent, 0x5DC0C82261A83039ULL, 0x9C404040C0C0FFFFULL, 51400, 0xAB6B6D369222A055ULL},
    {kOpMul, kTranslucent, 0xFFFFC82261A83039ULL, 0x9C404040C0C0FFFFULL, 51400, 0xFFFF805F561B3039ULL},
    {kOpDiv, kOpaque, 0xFFFF00008000FFFFULL, 0xFFFFFFFF80000000ULL, 65535, 0xFFFF0000FFFEFFFFULL},
    {kOpDiv, kOpaque, 0xFFFFC82261A83039ULL, 0xFFFFFFFF80000000ULL, 65535, 0xFFFFC822C34EFFFFULL},
    {kOpDiv, kOpaque, 0xFFFFC82261A83039ULL, 0x9C404040C0C0FFFFULL, 65535, 0xFFFFEA3A75363039ULL},
    {kOpDiv, kOpaque, 0xFFFFC82261A83039ULL, 0xFFFFFFFF80000000ULL, 26000, 0xFFFFC822886582A7ULL},
    {kOpDiv, kOpaque, 0x5DC0C82261A83039ULL, 0x9C404040C0C0FFFFULL, 65535, 0x5DC0EA3A75363039ULL},
    {kOpDiv, kTranslucent, 0x5DC0C82261A83039ULL, 0xFFFFFFFF80000000ULL, 65535, 0xFFFFEB8998A55DC0ULL},
    {kOpDiv, kTranslucent, 0x5DC0C82261A83039ULL, 0x9C404040C0C0FFFFULL, 51400, 0xAB6B855D98BAA055ULL},
    {kOpDiv, kTranslucent, 0xFFFFC82261A83039ULL, 0x9C404040C0C0FFFFULL, 51400, 0xFFFFE2DF70FE3039ULL},
    {kOpOverlay, kOpaque, 0xFFFF00008000FFFFULL, 0xFFFFFFFF80000000ULL, 65535, 0xFFFF00008000FFFEULL},
    {kOpOverlay, kOpaque, 0xFFFFC82261A83039ULL, 0xFFFFFFFF80000000ULL, 65535, 0xFFFFFFFF61A80000ULL},
    {kOpOverlay, kOpaque, 0xFFFFC82261A83039ULL, 0x9C404040C0C0FFFFULL, 65535, 0xFFFFB7267FCF4DA7ULL},
    {kOpOverlay, kOpaque, 0xFFFFC82261A83039ULL, 0xFFFFFFFF80000000ULL, 26000, 0xFFFFDE4B61A81D17ULL},
    {kOpOverlay, kOpaque, 0x5DC0C82261A83039ULL, 0x9C404040C0C0FFFFULL, 65535, 0x5DC0B7267FCF4DA7ULL},
    {kOpOverlay, kTranslucent, 0x5DC0C82261A83039ULL, 0xFFFFFFFF80000000ULL, 65535, 0xFFFFFFFF74E30000ULL},
    {kOpOverlay, kTranslucent, 0x5DC0C82261A83039ULL, 0x9C404040C0C0FFFFULL, 51400, 0xAB6B7B8B9AC4A5FEULL},
    {kOpOverlay, kTranslucent, 0xFFFFC82261A83039ULL, 0x9C404040C0C0FFFFULL, 51400, 0xFFFFBAD0794E474EULL},
    {kOpScreen, kOpaque, 0xFFFF00008000FFFFULL, 0xFFFFFFFF80000000ULL, 65535, 0xFFFFFFFFC000FFFFULL},
    {kOpScreen, kOpaque, 0xFFFFC82261A83039ULL, 0xFFFFFFFF80000000ULL, 65535, 0xFFFFFFFFB0D43039ULL},
    {kOpScreen, kOpaque, 0xFFFFC82261A83039ULL, 0x9C404040C0C0FFFFULL, 65535, 0xFFFFD0B1AA6CAF0AULL},
    {kOpScreen, kOpaque, 0xFFFFC82261A83039ULL, 0xFFFFFFFF80000000ULL, 26000, 0xFFFFDE4B81113039ULL},
    {kOpScreen, kOpaque, 0x5DC0C82261A83039ULL, 0x9C404040C0C0FFFFULL, 65535, 0x5DC0D0B1AA6CAF0AULL},
    {kOpScreen, kTranslucent, 0x5DC0C82261A83039ULL, 0xFFFFFFFF80000000ULL, 65535, 0xFFFFFFFF91E111A8ULL},
    {kOpScreen, kTranslucent, 0x5DC0C82261A83039ULL, 0x9C404040C0C0FFFFULL, 51400, 0xAB6B8074A2F6B8B9ULL},
    {kOpScreen, kTranslucent, 0xFFFFC82261A83039ULL, 0x9C404040C0C0FFFFULL, 51400, 0xFFFFCED89ABA93AFULL},
    {kOpLight, kOpaque, 0xFFFF00008000FFFFULL, 0xFFFFFFFF80000000ULL, 65535, 0xFFFFFFFF8000FFFFULL},
    {kOpLight, kOpaque, 0xFFFFC82261A83039ULL, 0xFFFFFFFF80000000ULL, 65535, 0xFFFFFFFF80003039ULL},
    {kOpLight, kOpaque, 0xFFFFC82261A83039ULL, 0x9C404040C0C0FFFFULL, 65535, 0xFFFFC8229BB2AF0AULL},
    {kOpLight, kOpaque, 0xFFFFC82261A83039ULL, 0xFFFFFFFF80000000ULL, 26000, 0xFFFFDE4B6DB13039ULL},
    {kOpLight, kOpaque, 0x5DC0C82261A83039ULL, 0x9C404040C0C0FFFFULL, 65535, 0x5DC0C8229BB2AF0AULL},
    {kOpLight, kTranslucent, 0x5DC0C82261A83039ULL, 0xFFFFFFFF80000000ULL, 65535, 0xFFFFFFFF800011A8ULL},
    {kOpLight, kTranslucent, 0x5DC0C82261A83039ULL, 0x9C404040C0C0FFFFULL, 51400, 0xAB6B7ECFA021B8B9ULL},
    {kOpLight, kTranslucent, 0xFFFFC82261A83039ULL, 0x9C404040C0C0FFFFULL, 51400, 0xFFFFC8228F2D93AFULL},
    {kOpDark, kOpaque, 0xFFFF00008000FFFFULL, 0xFFFFFFFF80000000ULL, 65535, 0xFFFF000080000000ULL},
    {kOpDark, kOpaque, 0xFFFFC82261A83039ULL, 0xFFFFFFFF80000000ULL, 65535, 0xFFFFC82261A80000ULL},
    {kOpDark, kOpaque, 0xFFFFC82261A83039ULL, 0x9C404040C0C0FFFFULL, 65535, 0xFFFF753161A83039ULL},
    {kOpDark, kOpaque, 0xFFFFC82261A83039ULL, 0xFFFFFFFF80000000ULL, 26000, 0xFFFFC82261A81D17ULL},
    {kOpDark, kOpaque, 0x5DC0C82261A83039ULL, 0x9C404040C0C0FFFFULL, 65535, 0x5DC0753161A83039ULL},
    {kOpDark, kTranslucent, 0x5DC0C82261A83039ULL, 0xFFFFFFFF80000000ULL, 65535, 0xFFFFEB8974E30000ULL},
    {kOpDark, kTranslucent, 0x5DC0C82261A83039ULL, 0x9C404040C0C0FFFFULL, 51400, 0xAB6B6EDB94F7A055ULL},
    {kOpDark, kTranslucent, 0xFFFFC82261A83039ULL, 0x9C404040C0C0FFFFULL, 51400, 0xFFFF871561A83039ULL},
    {kOpDiff, kOpaque, 0xFFFF00008000FFFFULL, 0xFFFFFFFF80000000ULL, 65535, 0xFFFFFFFF0000FFFFULL},
    {kOpDiff, kOpaque, 0xFFFFC82261A83039ULL, 0xFFFFFFFF80000000ULL, 65535, 0xFFFF37DD1E583039ULL},
    {kOpDiff, kOpaque, 0xFFFFC82261A83039ULL, 0x9C404040C0C0FFFFULL, 65535, 0xFFFFA0EA6017919BULL},
    {kOpDiff, kOpaque, 0xFFFFC82261A83039ULL, 0xFFFFFFFF80000000ULL, 26000, 0xFFFF8EE546F33039ULL},
    {kOpDiff, kOpaque, 0x5DC0C82261A83039ULL, 0x9C404040C0C0FFFFULL, 65535, 0x5DC0A0EA6017919BULL},
    {kOpDiff, kTranslucent, 0x5DC0C82261A83039ULL, 0xFFFFFFFF80000000ULL, 65535, 0xFFFFB6B45C3C11A8ULL},
    {kOpDiff, kTranslucent, 0x5DC0C82261A83039ULL, 0x9C404040C0C0FFFFULL, 51400, 0xAB6B774494AAB310ULL},
    {kOpDiff, kTranslucent, 0xFFFFC82261A83039ULL, 0x9C404040C0C0FFFFULL, 51400, 0xFFFFA960606D7C99ULL},
    {kOpExclusion, kOpaque, 0xFFFF00008000FFFFULL, 0xFFFFFFFF80000000ULL, 65535, 0xFFFFFFFF8000FFFFULL},
    {kOpExclusion, kOpaque, 0xFFFFC82261A83039ULL, 0xFFFFFFFF80000000ULL, 65535, 0xFFFF37DE80003039ULL},
    {kOpExclusion, kOpaque, 0xFFFFC82261A83039ULL, 0x9C404040C0C0FFFFULL, 65535, 0xFFFFB2087D8B919BULL},
    {kOpExclusion, kOpaque, 0xFFFFC82261A83039ULL, 0xFFFFFFFF80000000ULL, 26000, 0xFFFF8EE56DB13039ULL},
    {kOpExclusion, kOpaque, 0x5DC0C82261A83039ULL, 0x9C404040C0C0FFFFULL, 65535, 0x5DC0B2087D8B919BULL},
    {kOpExclusion, kTranslucent, 0x5DC0C82261A83039ULL, 0xFFFFFFFF80000000ULL, 65535, 0xFFFFB6B4800011A8ULL},
    {kOpExclusion, kTranslucent, 0x5DC0C82261A83039ULL, 0x9C404040C0C0FFFFULL, 51400, 0xAB6B7A8E9A54B310ULL},
    {kOpExclusion, kTranslucent, 0xFFFFC82261A83039ULL, 0x9C404040C0C0FFFFULL, 51400, 0xFFFFB6CC77877C99ULL},
    {kOpDodge, kOpaque, 0xFFFF00008000FFFFULL, 0xFFFFFFFF80000000ULL, 65535, 0xFFFF0000FFFFFFFFULL},
    {kOpDodge, kOpaque, 0xFFFFC82261A83039ULL, 0xFFFFFFFF80000000ULL, 65535, 0xFFFFFFFFC3503039ULL},
    {kOpDodge, kOpaque, 0xFFFFC82261A83039ULL, 0x9C404040C0C0FFFFULL, 65535, 0xFFFFEA3AC24CAF0AULL},
    {kOpDodge, kOpaque, 0xFFFFC82261A83039ULL, 0xFFFFFFFF80000000ULL, 26000, 0xFFFFDE4B88663039ULL},
    {kOpDodge, kOpaque, 0x5DC0C82261A83039ULL, 0x9C404040C0C0FFFFULL, 65535, 0x5DC0EA3AC24CAF0AULL},
    {kOpDodge, kTranslucent, 0x5DC0C82261A83039ULL, 0xFFFFFFFF80000000ULL, 65535, 0xFFFFFFFF98A611A8ULL},
    {kOpDodge, kTranslucent, 0x5DC0C82261A83039ULL, 0x9C404040C0C0FFFFULL, 51400, 0xAB6B855DA78DB8B9ULL},
    {kOpDodge, kTranslucent, 0xFFFFC82261A83039ULL, 0x9C404040C0C0FFFFULL, 51400, 0xFFFFE2DFAD7493AFULL},
    {kOpBurn, kOpaque, 0xFFFF00008000FFFFULL, 0xFFFFFFFF80000000ULL, 65535, 0xFFFF00000003FFFFULL},
    {kOpBurn, kOpaque, 0xFFFFC82261A83039ULL, 0xFFFFFFFF80000000ULL, 65535, 0xFFFFC82200000000ULL},
    {kOpBurn, kOpaque, 0xFFFFC82261A83039ULL, 0x9C404040C0C0FFFFULL, 65535, 0xFFFF626241F23039ULL},
    {kOpBurn, kOpaque, 0xFFFFC82261A83039ULL, 0xFFFFFFFF80000000ULL, 26000, 0xFFFFC8223AE91D17ULL},
    {kOpBurn, kOpaque, 0x5DC0C82261A83039ULL, 0x9C404040C0C0FFFFULL, 65535, 0x5DC0626241F23039ULL},
    {kOpBurn, kTranslucent, 0x5DC0C82261A83039ULL, 0xFFFFFFFF80000000ULL, 65535, 0xFFFFEB89511F0000ULL},
    {kOpBurn, kTranslucent, 0x5DC0C82261A83039ULL, 0x9C404040C0C0FFFFULL, 51400, 0xAB6B6B3D8EDEA055ULL},
    {kOpBurn, kTranslucent, 0xFFFFC82261A83039ULL, 0x9C404040C0C0FFFFULL, 51400, 0xFFFF785448C93039ULL},
    {kOpLinearDodge, kOpaque, 0xFFFF00008000FFFFULL, 0xFFFFFFFF80000000ULL, 65535, 0xFFFFFFFFFFFFFFFFULL},
    {kOpLinearDodge, kOpaque, 0xFFFFC82261A83039ULL, 0xFFFFFFFF80000000ULL, 65535, 0xFFFFFFFFE1A83039ULL},
    {kOpLinearDodge, kOpaque, 0xFFFFC82261A83039ULL, 0x9C404040C0C0FFFFULL, 65535, 0xFFFFEA3AC24CAF0AULL},
    {kOpLinearDodge, kOpaque, 0xFFFFC82261A83039ULL, 0xFFFFFFFF80000000ULL, 26000, 0xFFFFDE4B94703039ULL},
    {kOpLinearDodge, kOpaque, 0x5DC0C82261A83039ULL, 0x9C404040C0C0FFFFULL, 65535, 0x5DC0EA3AC24CAF0AULL},
    {kOpLinearDodge, kTranslucent, 0x5DC0C82261A83039ULL, 0xFFFFFFFF80000000ULL, 65535, 0xFFFFFFFFA3C311A8ULL},
    {kOpLinearDodge, kTranslucent, 0x5DC0C82261A83039ULL, 0x9C404040C0C0FFFFULL, 51400, 0xAB6B855DA78DB8B9ULL},
    {kOpLinearDodge, kTranslucent, 0xFFFFC82261A83039ULL, 0x9C404040C0C0FFFFULL, 51400, 0xFFFFE2DFAD7493AFULL},
    {kOpLinearBurn, kOpaque, 0xFFFF00008000FFFFULL, 0xFFFFFFFF80000000ULL, 65535, 0xFFFF000000010000ULL},
    {kOpLinearBurn, kOpaque, 0xFFFFC82261A83039ULL, 0xFFFFFFFF80000000ULL, 65535, 0xFFFFC82200000000ULL},
    {kOpLinearBurn, kOpaque, 0xFFFFC82261A83039ULL, 0x9C404040C0C0FFFFULL, 65535, 0xFFFF53193B0D3039ULL},
    {kOpLinearBurn, kOpaque, 0xFFFFC82261A83039ULL, 0xFFFFFFFF80000000ULL, 26000, 0xFFFFC8223AE91D17ULL},
    {kOpLinearBurn, kOpaque, 0x5DC0C82261A83039ULL, 0x9C404040C0C0FFFFULL, 65535, 0x5DC053193B0D3039ULL},
    {kOpLinearBurn, kTranslucent, 0x5DC0C82261A83039ULL, 0xFFFFFFFF80000000ULL, 65535, 0xFFFFEB89511F0000ULL},
    {kOpLinearBurn, kTranslucent, 0x5DC0C82261A83039ULL, 0x9C404040C0C0FFFFULL, 51400, 0xAB6B684C8D8AA055ULL},
    {kOpLinearBurn, kTranslucent, 0xFFFFC82261A83039ULL, 0x9C404040C0C0FFFFULL, 51400, 0xFFFF6C5743613039ULL},
    {kOpSoftLight, kOpaque, 0xFFFF00008000FFFFULL, 0xFFFFFFFF80000000ULL, 65535, 0xFFFF00008000FFFFULL},
    {kOpSoftLight, kOpaque, 0xFFFFC82261A83039ULL, 0xFFFFFFFF80000000ULL, 65535, 0xFFFFE25861A80915ULL},
    {kOpSoftLight, kOpaque, 0xFFFFC82261A83039ULL, 0x9C404040C0C0FFFFULL, 65535, 0xFFFFBADA7452569AULL},
    {kOpSoftLight, kOpaque, 0xFFFFC82261A83039ULL, 0xFFFFFFFF80000000ULL, 26000, 0xFFFFD28861A820B1ULL},
    {kOpSoftLight, kOpaque, 0x5DC0C82261A83039ULL, 0x9C404040C0C0FFFFULL, 65535, 0x5DC0BADA7452569AULL},
    {kOpSoftLight, kTranslucent, 0x5DC0C82261A83039ULL, 0xFFFFFFFF80000000ULL, 65535, 0xFFFFF52374E30353ULL},
    {kOpSoftLight, kTranslucent, 0x5DC0C82261A83039ULL, 0x9C404040C0C0FFFFULL, 51400, 0xAB6B7C41988EA7B7ULL},
    {kOpSoftLight, kTranslucent, 0xFFFFC82261A83039ULL, 0x9C404040C0C0FFFFULL, 51400, 0xFFFFBDB8704B4E53ULL},
    {kOpHardLight, kOpaque, 0xFFFF00008000FFFFULL, 0xFFFFFFFF80000000ULL, 65535, 0xFFFFFFFF80000000ULL},
    {kOpHardLight, kOpaque, 0xFFFFC82261A83039ULL, 0xFFFFFFFF80000000ULL, 65535, 0xFFFFFFFF61A80000ULL},
    {kOpHardLight, kOpaque, 0xFFFFC82261A83039ULL, 0x9C404040C0C0FFFFULL, 65535, 0xFFFF8B4B928BAF0AULL},
    {kOpHardLight, kOpaque, 0xFFFFC82261A83039ULL, 0xFFFFFFFF80000000ULL, 26000, 0xFFFFDE4B61A81D17ULL},
    {kOpHardLight, kOpaque, 0x5DC0C82261A83039ULL, 0x9C404040C0C0FFFFULL, 65535, 0x5DC08B4B928BAF0AULL},
    {kOpHardLight, kTranslucent, 0x5DC0C82261A83039ULL, 0xFFFFFFFF80000000ULL, 65535, 0xFFFFFFFF74E30000ULL},
    {kOpHardLight, kTranslucent, 0x5DC0C82261A83039ULL, 0x9C404040C0C0FFFFULL, 51400, 0xAB6B731B9E5EB8B9ULL},
    {kOpHardLight, kTranslucent, 0xFFFFC82261A83039ULL, 0x9C404040C0C0FFFFULL, 51400, 0xFFFF986A87FF93AFULL},
};

// Neither argument is masked, so both have to fit in 8 bits; a larger v would run into the next
// channel. Grey32(255, 200) is 0xFFC8C8C8.
uint32_t Grey32(uint32_t a, uint32_t v) { return (a << 24) | (v << 16) | (v << 8) | v; }
// The parameters are 64 bits wide because a shift by 48 is undefined on a 32-bit value. As above,
// a and v have to fit in their 16 bits.
uint64_t Grey64(uint64_t a, uint64_t v) { return (a << 48) | (v << 32) | (v << 16) | v; }

// The add-mode switch is process-wide: every test starts and ends with it off.
class BlendKernels : public ::testing::Test {
 protected:
  // The expected values for kOpAdd hold only with the switch off, so no test may inherit it from
  // an earlier one.
  void SetUp() override { SetAddMode(0); }
  // AddModeSwitch turns the switch on and leaves it on. Clearing it here works even when an ASSERT
  // has ended the test early, because TearDown still runs.
  void TearDown() override { SetAddMode(0); }
};

}  // namespace

// A table row reads mode, form, destination, source, opacity, expected pixel. For kOpMul, opaque,
// 0xFFC86432 under 0x8040C0FF at 255, the weight is the source alpha, 128. Red multiplies to 200 x
// 64 / 255 = 50, then mixes to (50 x 128 + 200 x 127) / 255 = 124, which is 0x7C. Fractions are
// dropped at both steps.
TEST_F(BlendKernels, EveryModeOn32BitPixels) {
  // In the translucent rows the alpha moves as well. With destination alpha 96, source alpha 128
  // and opacity 200, the weight is 128 x 200 / 255 = 100, and the new alpha is 96 + 100 - 96 x 100
  // / 255 = 158, the 0x9E that these rows share.
  ExpectKernelCases(kCases32);
  // The alpha-locked code of a mode runs the same kernels.
  EXPECT_EQ(GetModeKernels(kOpMulLocked), GetModeKernels(kOpMul));
  // Some codes have no kernels and give null, so a caller has to test the pointer before using it.
  // The loops in the tests below skip that test because they stay between kOpNormal and
  // kOpInverse.
  EXPECT_EQ(GetModeKernels(kOpAnd), nullptr);
  EXPECT_EQ(GetModeKernels(kOpErase), nullptr);
}

// The arithmetic is that of the 32-bit table with 65535 as full scale. For kOpNormal, opaque, red
// 51234 under 16448 with source alpha 40000 gives (16448 x 40000 + 51234 x 25535) / 65535 =
// 30001.99, and the table expects 30001 (0x7531). A kernel that rounded to nearest would fail by
// one.
TEST_F(BlendKernels, EveryModeOn64BitPixels) {
  // This table has no kOpInverse rows, since that mode leaves 64-bit pixels alone; the random test
  // further down checks that instead.
  ExpectKernelCases(kCases64);
}

// Runs the dividing modes where their divisor is smallest, over each of the 256 destination
// values. These are the inputs where a missing clamp or a division by zero would show.
TEST_F(BlendKernels, ChannelExtremes) {
  for (uint32_t d = 0; d < 256; ++d) {
    uint32_t p = Grey32(255, d);
    // Dodge divides by how far the source is from white. With a white source even destination 1
    // has to end at 255, while 0 has nothing to scale up and stays 0.
    BlendDodgeOpaque32(&p, &kWhite, 255);
    EXPECT_EQ(p, Grey32(255, d > 0 ? 255 : 0)) << d;
    p = Grey32(255, d);
    // The table rows fit d x 256 / (s + 1): 100 under 128 gives 25600 / 129 = 198, or 0xC6. The
    // added one keeps a black source from dividing by zero. Here the divisor is 1, so destination
    // 1 already reaches 256 and has to be clamped to 255.
    BlendDivOpaque32(&p, &kBlack, 255);
    EXPECT_EQ(p, Grey32(255, d > 0 ? 255 : 0)) << d;
    p = Grey32(255, d);
    // Burn fits 255 - (255 - d) x 256 / (s + 1): 128 under 128 gives 255 - 252 = 3, as in the
    // table. With a black source, destination 254 would come to 255 - 256, below zero, and has to
    // clamp to 0. Only 255, which has no distance to scale, survives.
    BlendBurnOpaque32(&p, &kBlack, 255);
    EXPECT_EQ(p, Grey32(255, d == 255 ? 255 : 0)) << d;
    p = Grey32(255, d);
    BlendInverseOpaque32(&p, &kWhite, 255);  // a white source leaves the destination
    EXPECT_EQ(p, Grey32(255, d)) << d;
  }

  // Exclusion of full with full gives 1, not 0, in both depths.
  uint32_t p32 = kWhite;
  // The plain sum 255 + 255 - 2 x 255 would be 0. The table shows the same extra one: 200 with 255
  // gives 56 (0x38), where 455 - 400 is 55. A more exact division in the kernel would change these
  // results.
  BlendExclusionOpaque32(&p32, &kWhite, 255);
  EXPECT_EQ(p32, Grey32(255, 1));
  uint64_t p64 = Grey64(65535, 65535);
  const uint64_t white64 = Grey64(65535, 65535);
  // The 16-bit rows match this too: 51234 with 65535 expects 14302 (0x37DE), one more than 116769
  // - 102468 = 14301.
  BlendExclusionOpaque64(&p64, &white64, 65535);
  EXPECT_EQ(p64, Grey64(65535, 1));

  // A black source inverts.
  const struct {
    uint32_t d, expected;
  } inverse[] = {{200, 55}, {128, 127}, {0, 255}, {255, 0}};
  // The rows fit (d x s + (255 - d) x (255 - s)) / 255, so a source of 0 leaves 255 - d. A middle
  // source pulls towards grey: in the table, 100 under 128 gives 32485 / 255 = 127.
  for (const auto& c : inverse) {
    uint32_t p = Grey32(255, c.d);
    BlendInverseOpaque32(&p, &kBlack, 255);
    EXPECT_EQ(p, Grey32(255, c.expected)) << c.d;
  }
}

// Calls the channel functions alone, with the source as first argument and the destination as
// second. Swapping them would still compile, and only the uneven pairs would reveal it.
TEST_F(BlendKernels, SoftLightAndLightChannels) {
  // A black source squares the destination: 128 x 128 / 255 = 64.
  EXPECT_EQ(SoftLight8(0, 128), 64u);
  // A white source takes the square root: sqrt(128 / 255) x 255 = 180.7, cut to 180.
  EXPECT_EQ(SoftLight8(255, 128), 180u);
  EXPECT_EQ(SoftLight8(128, 128), 127u);
  EXPECT_EQ(SoftLight8(0, 255), 254u);  // the first division runs past its exact range
  EXPECT_EQ(SoftLight16(0, 0), 0u);
  EXPECT_EQ(SoftLight16(65535, 65535), 65535u);
  EXPECT_EQ(SoftLight16(0, 32768), 16384u);
  EXPECT_EQ(HardLight16(0, 40000), 0u);
  EXPECT_EQ(HardLight16(65535, 123), 65535u);
  // In the lower half the result is twice the product: 2 x 16384 x 32768 / 65535 = 16384.25, cut
  // to 16384.
  EXPECT_EQ(HardLight16(16384, 32768), 16384u);
  // On a scale of 0 to 1 the source is 0.6104 and the destination 0.3052. The result is 2 x 0.3052
  // x 0.3896 + sqrt(0.3052) x 0.2207 = 0.3598, which is 23576 of 65535.
  EXPECT_EQ(SoftLight16(40000, 20000), 23576u);  // upper branch, through the square root
  // Above the midpoint the inverted values are multiplied: 65535 - 2 x 25535 x 45535 / 65535 =
  // 30050.6, cut to 30050.
  EXPECT_EQ(HardLight16(40000, 20000), 30050u);
  // Overlay decides on the destination, 16-bit form with (131071 - 2d).
  EXPECT_EQ(Overlay16(0, 40000), 14464u);
  // Destination 1000 lies in the lower half, where doubling its product with a source of 0 gives
  // 0. Destination 40000 above lies in the upper half, where the same source leaves 65535 -
  // (131071 - 80000) = 14464. Deciding on the source instead would give 0 for both.
  EXPECT_EQ(Overlay16(0, 1000), 0u);
  EXPECT_EQ(Overlay16(65535, 40000), 65535u);
  EXPECT_EQ(Overlay16(32768, 32768), 32768u);
}

// Every mode keeps its result inside the channel: a carry would spill into the next channel or alpha.
TEST_F(BlendKernels, ResultsStayInsideTheChannel) {
  // The mode codes have to be contiguous here. A code added between the two ends without kernels
  // would make the loop read through a null pointer instead of failing a check.
  for (int op = kOpNormal; op <= kOpInverse; ++op) {
    const TModeKernels* k = GetModeKernels(op);
    for (uint32_t d = 0; d < 256; ++d) {
      for (uint32_t s = 0; s < 256; ++s) {
        // An opaque source at opacity 255 shows the formula result undiluted. With a smaller
        // weight, the mix with the old destination could hide a value slightly above 255.
        const uint32_t src = Grey32(255, s);
        uint32_t p = Grey32(0x7f, d);
        k->opaque32(&p, &src, 255);
        // Grey inputs have to give grey output, so the whole pixel is rebuilt from its lowest
        // channel and compared. A blue result of 256 would leave blue at 0 and add one to green,
        // and an overflow in red would turn alpha 0x7f into 0x80. ASSERT stops at the first bad
        // pair instead of printing thousands.
        ASSERT_EQ(p, Grey32(0x7f, p & 0xff)) << "op " << op << " d " << d << " s " << s;
        p = Grey32(0xc0, d);
        // Destination alpha 0xc0 makes the kernel blend two parts, the formula result by 192 and
        // the plain source by 63. This form changes alpha, so only the three colour channels are
        // compared.
        k->translucent32(&p, &src, 255);
        ASSERT_EQ(p & 0x00ffffff, Grey32(0, p & 0xff)) << "op " << op << " d " << d << " s " << s;
      }
    }
    // All pairs of 16-bit values would be far too many, so the destination is sampled in steps of
    // 773, which gives 85 values. Since 773 is no multiple of 257, the samples are not limited to
    // values whose high and low bytes are equal, the only ones that widening an 8-bit channel
    // produces.
    for (uint64_t d = 0; d < 65536; d += 257 * 3 + 2) {
      // The fixed sources sit at both ends and on either side of the midpoint, where a formula may
      // change branch. The last two follow the destination: equal to it, where a difference is 0,
      // and its complement, where the sum is exactly 65535. The casts give the list elements one
      // type, which the braces need.
      for (uint64_t s : {uint64_t(0), uint64_t(1), uint64_t(32767), uint64_t(32768), uint64_t(65534),
                         uint64_t(65535), d, 65535 - d}) {
        const uint64_t src = Grey64(65535, s);
        uint64_t p = Grey64(0x7fff, d);
        k->opaque64(&p, &src, 65535);
        ASSERT_EQ(p, Grey64(0x7fff, p & 0xffff)) << "op " << op << " d " << d << " s " << s;
        p = Grey64(0xc000, d);
        k->translucent64(&p, &src, 65535);
        // The mask keeps the low 48 bits, the three colour channels, for the same reason as in the
        // 8-bit loop.
        ASSERT_EQ(p & 0xffffffffffffull, Grey64(0, p & 0xffff)) << "op " << op;
      }
    }
  }
}

// Compares the two forms with each other and with the untouched destination, so it needs no
// expected colours and can use random pixels. The generator has a fixed seed and its sequence is
// set by the C++ standard, so a failing round comes back on each run.
TEST_F(BlendKernels, WeightsAndAlphaOfTheForms) {
  std::mt19937_64 rng(20240601);
  for (int op = kOpNormal; op <= kOpInverse; ++op) {
    SCOPED_TRACE(op);
    const TModeKernels* k = GetModeKernels(op);
    for (int i = 0; i < 2000; ++i) {
      // One draw supplies both pixels, the low half as destination and the high half as source.
      // The order of the draws is part of the test data: adding one in the loop changes the pixels
      // of all later rounds.
      const uint64_t r = rng();
      const uint32_t dst = uint32_t(r), src = uint32_t(r >> 32);
      const uint8_t o = uint8_t(rng());

      // The opaque form never changes alpha, and a weight below one step changes nothing.
      uint32_t p = dst;
      k->opaque32(&p, &src, o);
      ASSERT_EQ(p >> 24, dst >> 24);
      // The source alpha is forced to 1. At opacity 254 the weight is 1 x 254 / 255, which is cut
      // to 0, so the pixel has to stay exactly as it was. Opacity 255 would give a weight of 1 and
      // could change it.
      const uint32_t faint = (src & 0x00ffffff) | 0x01000000;
      p = dst;
      k->opaque32(&p, &faint, 254);
      ASSERT_EQ(p, dst);
      p = dst;
      // Opacity 0 is the other way to a zero weight, this time with whatever alpha the source
      // happens to have.
      k->opaque32(&p, &src, 0);
      ASSERT_EQ(p, dst);

      // Onto an opaque destination the translucent form gives the opaque form's colours.
      const uint32_t opaqueDst = dst | 0xff000000;
      // With destination alpha 255 the plain source gets a share of 255 - 255 = 0 in the
      // translucent mix, and the new alpha stays 255. What remains is the opaque form's mix of
      // formula result and destination.
      uint32_t a = opaqueDst, b = opaqueDst;
      k->opaque32(&a, &src, o);
      k->translucent32(&b, &src, o);
      // (Normal differs: source-over truncates where the locked form rounds. Inverse composes
      // alpha in a form of its own. Hue leaves grey destinations only in the opaque form.)
      const bool grey = ((dst >> 16) & 0xff) == ((dst >> 8) & 0xff) && (dst & 0xff) == ((dst >> 8) & 0xff);
      // The comparison includes alpha. The opaque form has kept a at 255, so the OR changes
      // nothing in it, and a translucent kernel that lowered the alpha of an opaque destination
      // would fail here too.
      if (op != kOpNormal && op != kOpInverse && !(op == kOpHue && grey)) {
        ASSERT_EQ(b, a | 0xff000000) << std::hex << dst << " " << src;
      }

      // A transparent destination under a zero weight is not written.
      const uint32_t empty = dst & 0x00ffffff;
      // Both alphas are now 0, so the resulting alpha is 0 at each opacity. The colour is a share
      // of that alpha, so a kernel has to leave before it divides by it. The check also demands
      // that the colour bits under the zero alpha survive.
      const uint32_t clear = src & 0x00ffffff;
      p = empty;
      k->translucent32(&p, &clear, o);
      ASSERT_EQ(p, empty);

      const uint64_t dst64 = rng(), src64 = rng();
      // The cast keeps the low 16 bits of the draw, so opacities cover the full range of the
      // 64-bit forms, where 65535 is full.
      const uint16_t o64 = uint16_t(rng());
      uint64_t q = dst64;
      k->opaque64(&q, &src64, o64);
      ASSERT_EQ(q >> 48, dst64 >> 48);
      // The 16-bit counterpart of the faint source: 1 x 65534 / 65535 is cut to 0.
      const uint64_t faint64 = (src64 & 0xffffffffffffull) | (1ull << 48);
      q = dst64;
      k->opaque64(&q, &faint64, 65534);
      ASSERT_EQ(q, dst64);
      const uint64_t opaqueDst64 = dst64 | 0xffff000000000000ull;
      uint64_t a64 = opaqueDst64, b64 = opaqueDst64;
      k->opaque64(&a64, &src64, o64);
      k->translucent64(&b64, &src64, o64);
      // Only Normal is exempt here. The exceptions for Inverse and Hue in the 8-bit comparison do
      // not carry over to 16 bits.
      if (op != kOpNormal) {
        ASSERT_EQ(b64, a64 | 0xffff000000000000ull);
      }
      // The entries of this mode still have to be callable, because the calls above use them
      // without a test. Leaving them null would crash this loop.
      if (op == kOpInverse) {
        ASSERT_EQ(b64, opaqueDst64);  // no 16-bit kernel: nothing changes
      }
    }
  }
}

// Works out the expected pixel in plain steps beside the kernel. Mul is used since its formula is
// short enough to repeat here.
TEST_F(BlendKernels, TranslucentDestinationAtHalfAlpha) {
  // da = 128 under an opaque source at full opacity: alpha 255, colour R8(m x 128 + s x 127).
  const uint32_t dst = 0x80c86432, src = 0xffff8000;
  uint32_t p = dst;
  BlendMulTranslucent32(&p, &src, 255);
  const uint32_t d[3] = {0xc8, 0x64, 0x32}, s[3] = {0xff, 0x80, 0x00};
  uint32_t expected = 0xff000000;
  for (int i = 0; i < 3; ++i) {
    // The division by 255 is cut before the mix, and that order matters for exact results. Green:
    // 100 x 128 / 255 = 50, then (50 x 128 + 128 x 127) / 255 = 88, which is 0x58.
    const uint32_t m = d[i] * s[i] / 255;  // multiply
    // The shift runs 16, 8, 0 and so places red, green and blue. The weights 128 and 127 add up to
    // 255, so each value fits in 8 bits and the OR cannot touch a neighbour.
    expected |= ((m * 128 + s[i] * 127) / 255) << (16 - 8 * i);
  }
  EXPECT_EQ(p, expected);
  // The literal guards the calculation above. If kernel and loop came to share the same mistake,
  // the first check would still pass and this one would not.
  EXPECT_EQ(p, 0xffe35800u);
}

// The same kernel function is called before and after SetAddMode and has to answer differently, so
// the switch must take effect at the time of the call.
TEST_F(BlendKernels, AddModeSwitch) {
  // A half-transparent source is needed to tell the two kinds of add apart. One clamps the sum and
  // then mixes by alpha, the other scales the source by alpha and then adds. With an opaque source
  // at opacity 255 both would give 255 here.
  const uint32_t dst = Grey32(255, 200), src = Grey32(128, 200);
  uint32_t p = dst;
  BlendAddOpaque32(&p, &src, 255);
  EXPECT_EQ(p, Grey32(255, 227));  // min(255, 400) mixed into 200 by 128
  p = dst;
  BlendAddLumiOpaque32(&p, &src, 255);
  EXPECT_EQ(p, Grey32(255, 255));  // 200 + 100, clamped

  // From here to the end of the test the switch stays on. The first check repeats the call that
  // gave 227 and now expects the 255 of the scaled sum, 200 + 100 clamped.
  SetAddMode(1);
  p = dst;
  BlendAddOpaque32(&p, &src, 255);
  EXPECT_EQ(p, Grey32(255, 255));

  // With the switch on, add and its second form agree everywhere.
  std::mt19937_64 rng(7);
  const TModeKernels* add = GetModeKernels(kOpAdd);
  const TModeKernels* lumi = GetModeKernels(kOpAddLumi);
  // The destinations keep their random alpha, so the translucent forms meet nearly clear and
  // nearly opaque pixels as well.
  for (int i = 0; i < 20000; ++i) {
    const uint64_t r = rng();
    const uint32_t d = uint32_t(r), s = uint32_t(r >> 32);
    const uint8_t o = uint8_t(rng());
    uint32_t a = d, b = d;
    add->opaque32(&a, &s, o);
    lumi->opaque32(&b, &s, o);
    ASSERT_EQ(a, b);
    // Both copies now hold results of the opaque forms. Without this reset the translucent forms
    // would start from blended pixels instead of the drawn one.
    a = b = d;
    add->translucent32(&a, &s, o);
    lumi->translucent32(&b, &s, o);
    ASSERT_EQ(a, b);
    const uint64_t d64 = rng(), s64 = rng();
    const uint16_t o64 = uint16_t(rng());
    uint64_t a64 = d64, b64 = d64;
    add->opaque64(&a64, &s64, o64);
    lumi->opaque64(&b64, &s64, o64);
    ASSERT_EQ(a64, b64);
    // The same reset at 16 bits, before the translucent pair.
    a64 = b64 = d64;
    add->translucent64(&a64, &s64, o64);
    lumi->translucent64(&b64, &s64, o64);
    ASSERT_EQ(a64, b64);
  }
}

// This function mixes colour as source over destination but moves alpha in a straight line from
// the destination's to the source's, by the opacity. Alpha can therefore fall, which plain
// source-over never allows.
TEST_F(BlendKernels, OverWithLerpedAlpha64) {
  // In the fourth row the destination alpha is 65535, the source alpha 20000 and the opacity
  // 40000. Alpha becomes 65535 - 45535 x 40000 / 65535 = 37742 (0x936E). The colour uses the
  // weight 20000 x 40000 / 65535 = 12207, which takes red from 60000 towards 1000 and stops at
  // 49010 (0xBF72).
  const struct {
    uint64_t dst, src;
    uint16_t o;
    uint64_t expected;
  } cases[] = {
      // transparent destination: the source, its alpha scaled unless at full opacity
      {0x0000000100020003ULL, 0xC35003E807D00BB8ULL, 65535, 0xC35003E807D00BB8ULL},
      {0x0000000100020003ULL, 0xC35003E807D00BB8ULL, 30000, 0x596803E807D00BB8ULL},
      // the equal green channel is kept; alpha follows the source alpha by the opacity
      {0x9C40EA6007D00064ULL, 0xC35003E807D07530ULL, 65535, 0xC35028A407D06292ULL},
      {0xFFFFEA6007D00064ULL, 0x4E2003E807D07530ULL, 40000, 0x936EBF7207D01625ULL},
      {0x000AFFFF00000000ULL, 0xFFFF00000000FFFFULL, 1, 0x000AE66500001999ULL},
  };
  // The last row is the smallest step: opacity 1 over destination alpha 10. The source has a
  // weight of 1 and counts for a tenth, so blue goes from 0 to 65535 / 10 = 6553 (0x1999), while
  // alpha, at 10.99, is cut back to 10.
  for (const auto& c : cases) {
    uint64_t p = c.dst;
    BlendPixelOverLerpAlpha64(&p, &c.src, c.o);
    EXPECT_EQ(p, c.expected) << std::hex << c.dst << " " << c.src;
  }
}

// Two outcomes are covered. Where the requested alpha is above the pixel's, the pixel takes the
// new colour whole and the higher alpha. Where the pixel already has more, its alpha stays and
// only the colour is mixed in.
TEST_F(BlendKernels, MaxAlpha64NeverLowersAlpha) {
  // In the fifth row the pixel alpha is 50000 and a is 30000. Source-over would reach alpha 50000
  // + 30000 - 22889 = 57111, and the colour gets the share 30000 / 57111 of it: red goes from
  // 60000 to 29007 (0x714F). The alpha written back is still 50000.
  const struct {
    uint64_t pixel, colour;
    // The alpha of the colour scales a. In the last row 40000 x 50000 / 65535 = 30518 is the
    // weight used for the mix, not 50000.
    uint16_t a;
    uint64_t expected;
  } cases[] = {
      {0x4E20000100020003ULL, 0xFFFF03E807D00BB8ULL, 30000, 0x753003E807D00BB8ULL},  // raised to a
      {0x0000000100020003ULL, 0x9C4003E807D00BB8ULL, 0, 0x000003E807D00BB8ULL},      // colour, alpha 0
      {0xFFFF000100020003ULL, 0xFFFF03E807D00BB8ULL, 65535, 0xFFFF03E807D00BB8ULL},
      {0xFFFFEA6007D00064ULL, 0xFFFF03E807D07530ULL, 30000, 0xFFFF80DF07D035DBULL},  // alpha-locked
      {0xC350EA6007D00064ULL, 0xFFFF03E807D07530ULL, 30000, 0xC350714F07D03DBEULL},  // over, alpha kept
      {0xC350EA6007D00064ULL, 0x9C4003E807D07530ULL, 50000, 0xC3506F7C07D03EABULL},
  };
  // The table is const and the function changes its pixel in place, so each row works on a copy.
  // The colour, unlike the source of the kernels above, is passed by value.
  for (const auto& c : cases) {
    uint64_t p = c.pixel;
    BlendPixelMaxAlpha64(&p, c.colour, c.a);
    EXPECT_EQ(p, c.expected) << std::hex << c.pixel << " " << c.colour;
  }
}
