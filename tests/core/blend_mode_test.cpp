/*
 * Pins the numeric contract of the blend modes: keyword to mode, mode to op code, and which op
 * codes pass over empty source pixels. One table drives the conversions in both directions, and
 * the later tests probe its edges with bad keywords, out-of-range modes and the add mode's extra
 * flag. The tests share nothing but that constant table, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/blend/blend_mode.h"

namespace {

struct ModeRow {
  // The row number equals the mode value, 0 to 22. Each plainOp is lockedOp + 23, for example 8
  // and 31 for "mul". Codes 6 and 29 are absent because they belong to the second add form,
  // reached through LayerBlendOpCode.
  EBlendMode mode;
  const char* keyword;
  int lockedOp;
  int plainOp;
};

// The stored keywords and op codes, mode by mode.
const ModeRow kModes[] = {
    {0, "through", 4, 27},     {1, "normal", 4, 27},      {2, "mul", 8, 31},
    {3, "add", 5, 28},         {4, "sub", 7, 30},         {5, "inverse", 26, 49},
    {6, "div", 9, 32},         {7, "overlay", 10, 33},    {8, "screen", 11, 34},
    {9, "light", 12, 35},      {10, "dark", 13, 36},      {11, "diff", 14, 37},
    {12, "exclusion", 15, 38}, {13, "dodge", 16, 39},     {14, "burn", 17, 40},
    {15, "ldodge", 18, 41},    {16, "lburn", 19, 42},     {17, "softlight", 20, 43},
    {18, "hardlight", 21, 44}, {19, "hue", 22, 45},       {20, "saturation", 23, 46},
    {21, "color", 24, 47},     {22, "luminosity", 25, 48},
};

}  // namespace

TEST(BlendMode, KeywordsAndOpCodesOfEveryMode) {
  for (const ModeRow& row : kModes) {
    SCOPED_TRACE(row.keyword);
    EXPECT_EQ(BlendModeToName(row.mode), row.keyword);
    EXPECT_EQ(BlendModeFromName(row.keyword), row.mode);
    EXPECT_EQ(BlendModeToOpCode(row.mode, 1), row.lockedOp);
    EXPECT_EQ(BlendModeToOpCode(row.mode, 0xff), row.lockedOp);  // any non-zero byte locks
    EXPECT_EQ(BlendModeToOpCode(row.mode, 0), row.plainOp);
    EXPECT_EQ(ModeOpIndex(row.lockedOp), ModeOpIndex(row.plainOp));
  }
}

TEST(BlendMode, UnknownKeywordsAndValuesReadAsNormal) {
  for (const char* name : {"Normal", "MUL", "norm", "", "multiply", "add ", " add", "lumi"}) {
    EXPECT_EQ(BlendModeFromName(name), kBlendNormal) << '"' << name << '"';
  }
  // The explicit length 5 keeps the embedded zero, so a lookup that stopped at the first zero byte
  // would wrongly find "mul".
  EXPECT_EQ(BlendModeFromName(std::string("mul\0x", 5)), kBlendNormal);  // same bytes, longer
  EXPECT_EQ(BlendModeFromName("through"), kBlendThrough);

  for (EBlendMode mode : {-1, 23, 1000}) {
    EXPECT_EQ(BlendModeToName(mode), "normal") << mode;
    EXPECT_EQ(BlendModeToOpCode(mode, 0), 27) << mode;
    EXPECT_EQ(BlendModeToOpCode(mode, 1), 4) << mode;
  }
}

TEST(BlendMode, LumiFlagSelectsTheSecondAddFormOnly) {
  EXPECT_EQ(LayerBlendOpCode(kBlendAdd, 0, true), 29);
  EXPECT_EQ(LayerBlendOpCode(kBlendAdd, 1, true), 6);
  EXPECT_EQ(LayerBlendOpCode(kBlendAdd, 0, false), 28);
  // Starting at -1 and including kBlendModeCount brings in values outside the table, where the
  // flag must not disturb the fallback.
  for (EBlendMode mode = -1; mode <= kBlendModeCount; ++mode) {
    if (mode == kBlendAdd) continue;
    for (uint8_t lock : {0, 1}) {
      EXPECT_EQ(LayerBlendOpCode(mode, lock, true), BlendModeToOpCode(mode, lock)) << mode;
    }
  }
}

TEST(BlendMode, OnlyCodesThatActOnEmptySourcesAreNotSkipped) {
  const std::set<int> actOnEmpty = {0, 1, 8, 51, 53, 57, 59, 64};
  for (int op = 0; op < kOpCount; ++op) {
    EXPECT_EQ(OpSkipsEmptySource(op), actOnEmpty.count(op) == 0) << op;
  }
  EXPECT_TRUE(OpSkipsEmptySource(kOpErase));
  EXPECT_FALSE(OpSkipsEmptySource(kOpEraseOutside));
}
