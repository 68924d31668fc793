/*
 * Checks that built-in brush and eraser names follow the selected language, both when looked up
 * and when written into a newly made brush. Table rows are matched by position with
 * BuiltinBrushPreset and by entry number with BuiltinBrushName. The language is global state, so
 * it is switched before the lookups and the fixture sets it back afterwards.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <utility>

#include "brush/base/brush_info.h"
#include "brush/base/brush_presets.h"
#include "i18n/language_manager.h"

namespace {

// The built-in names as the brush list shows them under Japanese and German, in table order.
struct TPresetNameCase {
    // The preset's own number, which is not its position: entries jump from 28 to 38, so position
    // 29 holds entry 38.
    int entry;
    const char* japanese;
    const char* german;
};

const TPresetNameCase kPresetNameCases[] = {
    {0, "ペン", "Stift"},
    {1, "ペン (入り抜き)", "Stift (Ein-/Ausblenden)"},
    {2, "鉛筆", "Bleistift"},
    {3, "鉛筆 (キャンバス)", "Bleistift (Canvas)"},
    {4, "鉛筆 (スケッチブック)", "Bleistift (Sketchbook)"},
    {5, "消しゴム", "Radiergummi"},
    {6, "エアブラシ", "Airbrush"},
    {7, "エアブラシ", "Airbrush"},
    {8, "水彩", "Aquarell"},
    {9, "水彩 (にじみ)", "Aquarell (Bleeding)"},
    {10, "ぼかし", "Weichzeichnen"},
    {11, "指先", "Verwischen"},
    {12, "ミックス", "Mix"},
    {13, "ミックス2", "Mix2"},
    {14, "エッジペン", "Kantenstift"},
    {15, "エッジペン2", "Kantenstift2"},
    {16, "平筆", "Flat Brush"},
    {17, "葉っぱ", "Leaf"},
    {18, "葉っぱ2", "Leaf2"},
    {19, "花", "Flower"},
    {20, "パーティクル", "Particle"},
    {21, "星", "Star"},
    {22, "星2", "Star2"},
    {23, "星3", "Star3"},
    {24, "茎", "Stalk"},
    {25, "茎2", "Stalk2"},
    {26, "茎3", "Stalk3"},
    {27, "矢印", "Arrow"},
    {28, "雷紋", "Raimon"},
    {38, "Inkthistle", "Inkthistle"},
    {39, "Inkthistle2", "Inkthistle2"},
    {40, "Inkthistle3", "Inkthistle3"},
};

class BrushPresetNamesTest : public ::testing::Test {
protected:
    // TearDown also runs after a failed ASSERT has left the test early, so later tests still start
    // in English.
    void TearDown() override { LanguageManager::setLanguage(LanguageManager::kEnglish); }
};

}  // namespace

TEST_F(BrushPresetNamesTest, BuiltinNamesFollowTheLanguage)
{
    // The loop below indexes the table up to kBuiltinBrushCount, so a shorter table has to stop
    // the test here.
    ASSERT_EQ(int(std::size(kPresetNameCases)), kBuiltinBrushCount);
    // The member pointer selects the table column that belongs to each language.
    const std::pair<int, const char* TPresetNameCase::*> languages[] = {
        {LanguageManager::kJapanese, &TPresetNameCase::japanese},
        {LanguageManager::kGerman, &TPresetNameCase::german},
    };
    // The first index is the language, in the same order as the list above; the second is the
    // eraser.
    const char* const erasers[][2] = {
        {"消しゴム (キャンバス)", "消しゴム (スケッチブック)"},
        {"Radiergummi (Canvas)", "Radiergummi (Sketchbook)"},
    };
    for (size_t l = 0; l < std::size(languages); ++l) {
        LanguageManager::setLanguage(languages[l].first);
        for (int i = 0; i < kBuiltinBrushCount; ++i) {
            const TPresetNameCase& c = kPresetNameCases[i];
            const QString expected = QString::fromUtf8(c.*(languages[l].second));
            ASSERT_EQ(BuiltinBrushPreset(i)->entry, c.entry);
            EXPECT_EQ(BuiltinBrushName(c.entry), expected) << languages[l].first << " " << c.entry;
            // The name is copied into the brush when it is made, so the factory has to use the
            // current language as well.
            CBrushInfo brush;
            ASSERT_TRUE(MakeBuiltinBrush(brush, i));
            EXPECT_EQ(brush.name, expected) << languages[l].first << " " << c.entry;
        }
        for (int i = 0; i < kBuiltinEraserCount; ++i) {
            EXPECT_EQ(BuiltinEraserName(i), QString::fromUtf8(erasers[l][i])) << languages[l].first << " " << i;
            CBrushInfo eraser;
            ASSERT_TRUE(MakeBuiltinEraser(eraser, i));
            EXPECT_EQ(eraser.name, QString::fromUtf8(erasers[l][i]));
        }
    }
}
