/*
 * Checks the brush message and brush editor tables. Both are registered with their id ranges as
 * the program starts, and the fixture's tests then look at single entries: English texts, ids
 * without text, quoted translations with their English fallbacks, and words that both tables must
 * share. The lookups take only an id; the language and the translation switch are shared state in
 * LanguageManager, which the tests change freely and the fixture puts back after each one.
 */
#include <gtest/gtest.h>

#include "i18n/brush_texts.h"
#include "i18n/language_manager.h"
#include "text_checks.h"

namespace {

using BrushTextsLM = LanguageManager;

// 1100 is the highest id in the ranges. Only English, Japanese and Korean list the presets from
// 1001 on, so Simplified Chinese shows 1001 as "4 Pen". The five European languages stop at 10,
// and German 11 therefore reads "Move Upper". A range and the fallback cases further down have to
// change together when a translation is added.
const bool kBrushMessageChecked = RegisterTextTableCheck({
    "trBrushMessage", trBrushMessage, 1100, TTextCheckKind::kPlain,
    {{BrushTextsLM::kEnglish, "0-12,30-33,40-44,100-107,115-122,1001-1100"},
     {BrushTextsLM::kJapanese, "0-12,30-33,40-44,100-107,115-122,1001-1100"},
     {BrushTextsLM::kChineseSimplified, "0-12,30-33,40-44,100-107,115-122"},
     {BrushTextsLM::kChineseTraditional, "0-12,30-33,40-44,100-107,115-122"},
     {BrushTextsLM::kKorean, "0-12,30-33,40-44,100-107,115-122,1001-1100"},
     {BrushTextsLM::kPortuguese, "0-10"},
     {BrushTextsLM::kSpanish, "0-10"},
     {BrushTextsLM::kGerman, "0-10"},
     {BrushTextsLM::kFrench, "0-10"},
     {BrushTextsLM::kRussian, "0-10"}},
    // The Korean suffixes without their leading blank; the product name as the last preset's name.
    {{BrushTextsLM::kKorean, 40},
     {BrushTextsLM::kKorean, 41},
     {BrushTextsLM::kKorean, 42},
     {BrushTextsLM::kKorean, 43},
     {BrushTextsLM::kKorean, 44},
     {BrushTextsLM::kJapanese, 1100},
     {BrushTextsLM::kKorean, 1100}},
});

// The ranges differ by language and have holes. Id 37 is missing from all five European rows, so
// German shows the English "Tone". Spanish ends its first range at 32 and falls back for 33, while
// Russian lists 33 as its own although that text also reads "Edge Pen". Both Chinese rows stop at
// 102, which leaves 103 and 104 in English.
const bool kBrushEditChecked = RegisterTextTableCheck({
    "trBrushEdit", trBrushEdit, 104, TTextCheckKind::kPlain,
    {{BrushTextsLM::kEnglish, "0-58,60-84,90,91,100-104"},
     {BrushTextsLM::kJapanese, "0-58,60-84,90,91,100-104"},
     {BrushTextsLM::kChineseSimplified, "0-58,60-84,90,91,100-102"},
     {BrushTextsLM::kChineseTraditional, "0-58,60-84,90,91,100-102"},
     {BrushTextsLM::kKorean, "0-58,60-84,90,91,100-104"},
     {BrushTextsLM::kPortuguese, "0-36,38,39"},
     {BrushTextsLM::kSpanish, "0-32,38,39"},
     {BrushTextsLM::kGerman, "0-36,38,39"},
     {BrushTextsLM::kFrench, "0-36,38,39"},
     {BrushTextsLM::kRussian, "0-36,38,39"}},
    // The closing blank of the Spanish scatter-watercolour kind; 103's "Shift" is a verb, not the key.
    {{BrushTextsLM::kSpanish, 29}, {BrushTextsLM::kJapanese, 103}, {BrushTextsLM::kKorean, 103}},
});

// Restores the shared language state after each test, even when an expectation has failed, so that
// no test depends on which one ran before it.
class BrushTextsTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Both settings are needed: the tests end in various languages, and two of them end with
        // translation switched off.
        LanguageManager::setLanguage(LanguageManager::kEnglish);
        LanguageManager::setTranslationEnabled(true);
    }
};

}  // namespace

// Sets no language itself, so it relies on English being current, which the fixture restores after
// every other test here. The ids are samples that include the first and last preset, 1001 and
// 1100; an entry inserted or dropped in between moves the later texts to other ids and shows up
// here.
TEST_F(BrushTextsTest, EnglishNamesAndPresetOrder)
{
    // Ids 10 and 1008 read alike in English but are separate entries: in Japanese the first has
    // half-width brackets and the second full-width ones. The blank before the bracket in 40 and
    // 44 belongs to the text, since these are suffixes.
    const std::pair<int, const char*> message[] = {
        {0, "Pen"},
        {10, "Pen (Fade In/Out)"},
        {30, "Inkthistle Brush Format (*.kvb)"},
        {33, "Please keep the width and height within 1024 px"},
        {40, " (Hard)"},
        {44, " (Bleeding)"},
        {107, "Analog (by Inkthistle)"},
        {122, "Raimon"},
        {1001, "4 Pen"},
        {1007, "Pen (no pressure)"},
        {1008, "Pen (Fade In/Out)"},
        {1011, "Rendering Handwriting Pen (Light)"},
        {1066, "Symmetry"},
        {1095, "Rose (Red / Spray)"},
        {1099, "BIG KATSU (big cutlet)"},
        {1100, "Inkthistle"},
    };
    for (const auto& c : message)
        EXPECT_EQ(trBrushMessage(c.first), QString::fromUtf8(c.second)) << c.first;
    // 58, 91 and 104 each close a range of the English row, so a table that ends too early is
    // noticed.
    const std::pair<int, const char*> edit[] = {
        {0, "Name"},
        {11, "Options"},
        {19, "Rotate"},
        {38, "Fixed displacement direction"},
        {58, "If there are multiple materials, it will be drawn repeatedly from the first material"},
        {91, "Drawn Lettering"},
        {104, "Material"},
    };
    for (const auto& c : edit)
        EXPECT_EQ(trBrushEdit(c.first), QString::fromUtf8(c.second)) << c.first;
}

// An id outside the ranges must give an empty text whatever the language and the switch, and must
// not fall back to some other entry.
TEST_F(BrushTextsTest, IdsWithoutTextAreEmptyInEveryLanguage)
{
    // The ids sit on both sides of the registered ranges: 13 and 29 enclose the hole between 12
    // and 30, and 1101 follows the last preset. The far values -1000 and 5000 catch a lookup that
    // indexes without checking its bounds.
    const int messageGaps[] = {-1000, -1, 13, 29, 34, 39, 45, 99, 108, 114, 123, 999, 1000, 1101, 5000};
    // The same for the editor table, where 59 is a hole of a single id between 58 and 60.
    const int editGaps[] = {-1000, -1, 59, 85, 89, 92, 99, 105, 1000};
    for (bool translate : {true, false}) {
        // Runs over every language number, so languages without a row of their own, such as
        // Hiragana, are covered too.
        for (int language = 0; language < LanguageManager::kLanguageCount; ++language) {
            LanguageManager::setLanguage(language);
            LanguageManager::setTranslationEnabled(translate);
            for (int id : messageGaps) {
                // A default-made QString is both empty and null, so isEmpty alone would accept it.
                // The second condition demands a real empty string.
                const QString text = trBrushMessage(id);
                EXPECT_TRUE(text.isEmpty() && !text.isNull()) << language << " " << id;
            }
            for (int id : editGaps) {
                const QString text = trBrushEdit(id);
                EXPECT_TRUE(text.isEmpty() && !text.isNull()) << language << " " << id;
            }
        }
    }
}

TEST_F(BrushTextsTest, QuotedTextsAndFallbacks)
{
    // The function pointer lets one list hold cases of both tables.
    struct Case {
        QString (*lookup)(int);
        int language;
        int id;
        const char* text;
    };
    const Case cases[] = {
        // Editor texts
        {trBrushEdit, BrushTextsLM::kChineseTraditional, 100, "消去全圖層"},
        {trBrushEdit, BrushTextsLM::kChineseTraditional, 101, "消去全圖層"},
        {trBrushEdit, BrushTextsLM::kJapanese, 11, "オプション"},
        {trBrushEdit, BrushTextsLM::kJapanese, 49, "オプション"},
        {trBrushEdit, BrushTextsLM::kJapanese, 20, "ランダム回転"},
        {trBrushEdit, BrushTextsLM::kJapanese, 42, "ランダム回転"},
        {trBrushEdit, BrushTextsLM::kChineseSimplified, 20, "随机旋转"},
        {trBrushEdit, BrushTextsLM::kChineseSimplified, 54, "随机旋转"},
        {trBrushEdit, BrushTextsLM::kChineseTraditional, 42, "隨機旋轉"},
        {trBrushEdit, BrushTextsLM::kChineseTraditional, 54, "隨機旋轉"},
        {trBrushEdit, BrushTextsLM::kKorean, 19, "회전 각도"},
        {trBrushEdit, BrushTextsLM::kKorean, 41, "회전 각도"},
        {trBrushEdit, BrushTextsLM::kChineseSimplified, 48, "混色"},
        {trBrushEdit, BrushTextsLM::kChineseTraditional, 52, "混色"},
        {trBrushEdit, BrushTextsLM::kGerman, 0, "Name"},
        {trBrushEdit, BrushTextsLM::kGerman, 17, "Bitmap"},
        {trBrushEdit, BrushTextsLM::kFrench, 1, "Type"},
        {trBrushEdit, BrushTextsLM::kFrench, 11, "Options"},
        {trBrushEdit, BrushTextsLM::kFrench, 16, "Soft Edge"},
        {trBrushEdit, BrushTextsLM::kPortuguese, 17, "Bitmap"},
        {trBrushEdit, BrushTextsLM::kRussian, 33, "Edge Pen"},
        {trBrushEdit, BrushTextsLM::kSpanish, 29, "Dispersar acuarela "},
        {trBrushEdit, BrushTextsLM::kKorean, 76, "잉크 효과 길이(In)"},
        {trBrushEdit, BrushTextsLM::kKorean, 79, "잉크 효과 세기(Out)"},
        {trBrushEdit, BrushTextsLM::kJapanese, 43, "ローラー (リボン)"},
        {trBrushEdit, BrushTextsLM::kChineseSimplified, 43, "滚轮\uff08丝带\uff09"},
        {trBrushEdit, BrushTextsLM::kChineseTraditional, 43, "滾軸 (絲帶\uff09"},
        {trBrushEdit, BrushTextsLM::kPortuguese, 32, "Forçar fade in/ou"},
        // Editor fallbacks
        {trBrushEdit, BrushTextsLM::kSpanish, 33, "Edge Pen"},
        {trBrushEdit, BrushTextsLM::kSpanish, 37, "Tone"},
        {trBrushEdit, BrushTextsLM::kGerman, 37, "Tone"},
        {trBrushEdit, BrushTextsLM::kChineseSimplified, 103, "Randomly Shift Coordinates for Each Stroke"},
        {trBrushEdit, BrushTextsLM::kChineseTraditional, 104, "Material"},
        {trBrushEdit, BrushTextsLM::kHiragana, 2, "Pen"},
        // Message texts
        {trBrushMessage, BrushTextsLM::kJapanese, 40, " (ハード)"},
        {trBrushMessage, BrushTextsLM::kJapanese, 44, " (にじみ)"},
        {trBrushMessage, BrushTextsLM::kChineseSimplified, 40, " (硬)"},
        {trBrushMessage, BrushTextsLM::kChineseTraditional, 44, " (晕渲)"},
        {trBrushMessage, BrushTextsLM::kKorean, 40, "(하드)"},
        {trBrushMessage, BrushTextsLM::kKorean, 41, "(소프트)"},
        {trBrushMessage, BrushTextsLM::kKorean, 42, "(캔버스)"},
        {trBrushMessage, BrushTextsLM::kKorean, 43, "(스케치북)"},
        {trBrushMessage, BrushTextsLM::kKorean, 44, "(스케치북)"},
        {trBrushMessage, BrushTextsLM::kFrench, 0, "Crayon"},
        {trBrushMessage, BrushTextsLM::kFrench, 1, "Crayon"},
        {trBrushMessage, BrushTextsLM::kJapanese, 105, "カケアミ"},
        {trBrushMessage, BrushTextsLM::kJapanese, 1069, "カケアミ"},
        {trBrushMessage, BrushTextsLM::kChineseTraditional, 119, "性興"},
        {trBrushMessage, BrushTextsLM::kJapanese, 119, "星"},
        {trBrushMessage, BrushTextsLM::kChineseSimplified, 119, "星"},
        {trBrushMessage, BrushTextsLM::kJapanese, 10, "ペン (入り抜き)"},
        {trBrushMessage, BrushTextsLM::kJapanese, 1008, "ペン\uff08入り抜き\uff09"},
        {trBrushMessage, BrushTextsLM::kJapanese, 1022, "鉛筆\uff08キャンバス\uff09"},
        {trBrushMessage, BrushTextsLM::kJapanese, 1093, "KEEP OUT1"},
        {trBrushMessage, BrushTextsLM::kKorean, 1093, "KEEP OUT1"},
        {trBrushMessage, BrushTextsLM::kJapanese, 1087, "よくできましたスタンプEN"},
        {trBrushMessage, BrushTextsLM::kKorean, 1011, "손글씨 매직펜 (Light)"},
        {trBrushMessage, BrushTextsLM::kKorean, 1012, "손글씨 매직펜 (Bold)"},
        {trBrushMessage, BrushTextsLM::kKorean, 1025, "에어브러시 (Light)"},
        {trBrushMessage, BrushTextsLM::kKorean, 1026, "에어브러시 (Bold)"},
        {trBrushMessage, BrushTextsLM::kJapanese, 33, "幅と高さを 1024 px 以内にしてください"},
        {trBrushMessage, BrushTextsLM::kChineseSimplified, 33, "宽高设定在1024 px以内"},
        {trBrushMessage, BrushTextsLM::kKorean, 33, "너비와 높이가 1024px 이내여야 합니다."},
        {trBrushMessage, BrushTextsLM::kGerman, 8, "Gruppenname bearbeiten..."},
        {trBrushMessage, BrushTextsLM::kRussian, 8, "Редактировать название группы..."},
        {trBrushMessage, BrushTextsLM::kJapanese, 107, "アナログペン (by Inkthistle)"},
        {trBrushMessage, BrushTextsLM::kChineseSimplified, 107, "手绘画笔 (by Inkthistle)"},
        {trBrushMessage, BrushTextsLM::kChineseTraditional, 107, "手繪畫筆 (by Inkthistle)"},
        {trBrushMessage, BrushTextsLM::kKorean, 107, "아날로그 펜 (by Inkthistle)"},
        // Message fallbacks
        {trBrushMessage, BrushTextsLM::kGerman, 11, "Move Upper"},
        {trBrushMessage, BrushTextsLM::kGerman, 12, "Move Lower"},
        {trBrushMessage, BrushTextsLM::kGerman, 30, "Inkthistle Brush Format (*.kvb)"},
        {trBrushMessage, BrushTextsLM::kGerman, 33, "Please keep the width and height within 1024 px"},
        {trBrushMessage, BrushTextsLM::kChineseSimplified, 1001, "4 Pen"},
        {trBrushMessage, BrushTextsLM::kChineseTraditional, 1100, "Inkthistle"},
        {trBrushMessage, BrushTextsLM::kJapanese, 1100, "Inkthistle"},
        {trBrushMessage, BrushTextsLM::kRussian, 1100, "Inkthistle"},
        {trBrushMessage, BrushTextsLM::kHiragana, 0, "Pen"},
        {trBrushMessage, BrushTextsLM::kPolish, 3, "Eraser"},
    };
    // The language is set anew for each case, so the cases may stand in any order. EXPECT lets the
    // loop go on after a mismatch and report all of them in one run.
    for (const Case& c : cases) {
        LanguageManager::setLanguage(c.language);
        EXPECT_EQ(c.lookup(c.id), QString::fromUtf8(c.text)) << c.language << " " << c.id;
    }
    // Translation off: English whatever the language.
    LanguageManager::setLanguage(BrushTextsLM::kJapanese);
    // Japanese stays selected while the switch is off. Id 1022 has a Japanese text, quoted in the
    // cases above, so getting "Pencil (Canvas)" shows that the switch overrides the language.
    LanguageManager::setTranslationEnabled(false);
    EXPECT_EQ(trBrushMessage(1022), QStringLiteral("Pencil (Canvas)"));
    EXPECT_EQ(trBrushEdit(100), QStringLiteral("All Layers"));
}

// The two tables name the same brush kinds under different ids, for example message 0 and editor
// 2, both "Pen" in English. A word changed in one table must be changed in the other too.
TEST_F(BrushTextsTest, BrushKindsShareTheirWordAcrossTables)
{
    // (message id, editor id) of the same brush kind.
    const std::pair<int, int> kinds[] = {{0, 2}, {2, 3}, {3, 4}, {4, 13}, {5, 10}, {6, 30}};
    // Languages without a row take part as well: both lookups then fall back to English, and the
    // English words have to agree.
    for (int language = 0; language < LanguageManager::kLanguageCount; ++language) {
        LanguageManager::setLanguage(language);
        for (const auto& k : kinds)
            EXPECT_EQ(trBrushMessage(k.first), trBrushEdit(k.second)) << language << " " << k.first;
    }
    // The presets that name a kind alone in the two languages that name presets.
    for (int language : {BrushTextsLM::kJapanese, BrushTextsLM::kKorean}) {
        LanguageManager::setLanguage(language);
        // This cannot be widened to all languages: in Simplified Chinese editor text 48 is
        // translated, while preset 1062 falls back to English, and the two would differ.
        EXPECT_EQ(trBrushMessage(1062), trBrushEdit(48)) << language;
        EXPECT_EQ(trBrushMessage(1063), trBrushEdit(33)) << language;
        // Here both ids lie in the message table: the preset repeats the name of the kind listed
        // under 5.
        EXPECT_EQ(trBrushMessage(1060), trBrushMessage(5)) << language;
    }
}
