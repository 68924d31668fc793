/*
 * Checks the numbered texts returned by trCommon, together with a few neighbouring lookups. Two
 * registrations run during static initialisation and give the shared table check the ids each
 * language translates. The tests then pin exact wording, gaps, and the English text that stands in
 * for a missing translation. The language and the translation switch are global state in
 * LanguageManager, so tests that change them use a fixture that restores both. The plain tests set
 * no language and expect English, so they depend on that restoring.
 */
#include <gtest/gtest.h>

#include <QUrl>

#include "app/web_request.h"
#include "i18n/common_texts.h"
#include "i18n/panel_texts.h"
#include "i18n/selection_texts.h"
#include "text_checks.h"

namespace {

using CommonLM = LanguageManager;

// Ranges include both ends. A number left out is a statement too: 3139 is skipped between 3138 and
// 3140, and the gap test below expects it to be empty. A new text therefore needs its id added
// here, and in the list below once Chinese and Korean translate it.
constexpr const char* kCommonEnglishIds =
    "0-1,10-17,20-21,30-43,100-105,800-816,900-901,1700-1701,1800-1804,2000-2006,2010-2013,2020,2022-2027,"
    "2100-2110,2200-2201,2205-2207,2300-2301,2400-2401,2500-2501,2600-2602,2680-2682,2700-2705,2800,2900-2902,"
    "3000-3001,3005-3006,3010-3012,3015-3016,3020-3025,3029-3038,3040-3045,3050-3053,3055-3065,3100-3138,"
    "3140-3151,3200-3201,3300-3302,3400-3402,3500-3502";
// Chinese and Korean lack the Brush edit dialog entry and the clipboard choice.
constexpr const char* kCommonAsianIds =
    "0-1,10-17,20-21,30-43,100-105,800-816,900-901,1700-1701,1800-1804,2000-2006,2010-2013,2020,2022-2027,"
    "2100-2109,2200-2201,2205-2207,2300-2301,2400-2401,2500-2501,2600-2602,2680-2682,2700-2705,2800,2900-2902,"
    "3000-3001,3005-3006,3010-3012,3015-3016,3020-3025,3029-3038,3040-3045,3050-3053,3055-3065,3100-3138,"
    "3140-3151,3200-3201,3300-3302,3400-3402";

// The bound 3502 is the last id in the English list. The European languages list just 2200-2201,
// and their other ids read as English: German 2205 is outside that range, so it gives
// "Anti-aliasing". The bool exists so that its initialiser makes the registration; the tests here
// don't read it.
const bool kCommonTextsChecked = RegisterTextTableCheck({
    "trCommon", trCommon, 3502, TTextCheckKind::kPlain,
    {{CommonLM::kEnglish, kCommonEnglishIds},
     {CommonLM::kJapanese, kCommonEnglishIds},
     {CommonLM::kChineseSimplified, kCommonAsianIds},
     {CommonLM::kChineseTraditional, kCommonAsianIds},
     {CommonLM::kKorean, kCommonAsianIds},
     {CommonLM::kPortuguese, "2200-2201"},
     {CommonLM::kSpanish, "2200-2201"},
     {CommonLM::kGerman, "2200-2201"},
     {CommonLM::kFrench, "2200-2201"},
     {CommonLM::kRussian, "2200-2201"}},
    // The interpolation names kept in English; the closing blank of traditional Chinese 800 and the one
    // Korean 3038 lacks.
    {{CommonLM::kJapanese, 3042}, {CommonLM::kJapanese, 3043}, {CommonLM::kJapanese, 3044},
     {CommonLM::kJapanese, 3045}, {CommonLM::kKorean, 3042}, {CommonLM::kKorean, 3043}, {CommonLM::kKorean, 3044},
     {CommonLM::kKorean, 3045}, {CommonLM::kChineseSimplified, 3045}, {CommonLM::kChineseTraditional, 3045},
     {CommonLM::kChineseTraditional, 800}, {CommonLM::kKorean, 3038}},
});

// The Brush menu (2100-2110) under the menu rules; its title has an accelerator only in translation.
QString CommonBrushMenuText(int id) { return trCommon(2100 + id); }

// Ids here are offsets from 2100, so 10 stands for 2110. Chinese and Korean stop at 9 because 2110
// has no translation there, and Korean 2110 reads "Brush Edit Dialog...". The excepted id 0 is the
// menu title, 2100.
const bool kCommonBrushMenuChecked = RegisterTextTableCheck({
    "trCommon Brush menu", CommonBrushMenuText, 10, TTextCheckKind::kMenu,
    {{CommonLM::kEnglish, "0-10"},
     {CommonLM::kJapanese, "0-10"},
     {CommonLM::kChineseSimplified, "0-9"},
     {CommonLM::kChineseTraditional, "0-9"},
     {CommonLM::kKorean, "0-9"}},
    {{CommonLM::kJapanese, 0}, {CommonLM::kChineseSimplified, 0}, {CommonLM::kChineseTraditional, 0},
     {CommonLM::kKorean, 0}},
});

class CommonTextsLanguage : public ::testing::Test {
protected:
    // Runs after each test of the fixture, even one cut short by a failed ASSERT. Without it, a
    // test that ends in Japanese or with translation off would change what later tests in the same
    // process read.
    void TearDown() override
    {
        LanguageManager::setLanguage(LanguageManager::kEnglish);
        LanguageManager::setTranslationEnabled(true);
    }
};

}  // namespace

TEST(CommonTexts, EditorTextsAndGaps)
{
    // The bytes E3 80 80 in 2003 are the UTF-8 form of U+3000, which is why the expected texts are
    // decoded with fromUtf8. The empty rows sit right beside real entries: 1999 and 2028 bracket
    // the block 2000-2027.
    const std::pair<int, const char*> cases[] = {
        {2000, "Brush Script Editor"},
        {2003, "Save as\xE3\x80\x80(Executable script only)"},
        {2006, "Select File"},
        {2010, "Sample 1 (Simple main)"},
        {2013, "Sample 4 (Pen)"},
        {2020, "Are you sure to import script?"},
        {2022, "Width"},
        {2023, "Brush Script (*.bs)"},
        {2024, "Save Brush Script File"},
        {2025, "Sample 5 (Debug Output)"},
        {2027, "Sample 7 (Interval)"},
        // No text: the gaps inside the range and anything outside it.
        {2007, ""}, {2009, ""}, {2014, ""}, {2021, ""}, {1999, ""}, {2028, ""}, {-1, ""},
    };
    // Qt treats a null and an empty QString as equal, so this comparison can't tell them apart.
    // The gap test further down checks that difference.
    for (const auto& c : cases)
        EXPECT_EQ(trCommon(c.first), QString::fromUtf8(c.second)) << c.first;
    // The save button's text holds one ideographic space, not an ASCII one.
    EXPECT_EQ(trCommon(2003).count(QChar(0x3000)), 1);
}

TEST(CommonTexts, AnimationExportTexts)
{
    const char* const texts[] = {"APNG Settings", "Make the background transparent", "Animated GIF Settings",
                                 "Infinite Loop", "Loop Count",    "MP4 Settings"};
    // The same six texts are reachable by two routes, and both must agree: id 2 is "Animated GIF
    // Settings" from trAnimationExport(2) and from trCommon(2702).
    for (int id = 0; id < 6; ++id) {
        EXPECT_EQ(trAnimationExport(id), QString::fromLatin1(texts[id])) << id;
        EXPECT_EQ(trCommon(2700 + id), trAnimationExport(id)) << id;
    }
    // One id on either side of 2700-2705, so an offset that is wrong by one shows up as text where
    // none belongs.
    EXPECT_EQ(trCommon(2699), "");
    EXPECT_EQ(trCommon(2706), "");
    EXPECT_EQ(trAnimationExport(6), "");
}

TEST(CommonTexts, OtherBlocks)
{
    // Samples from blocks that the tests above don't touch, including first and last entries such
    // as 0 and 3502. The empty rows fall just after an entry (2, 18, 3503), just before one
    // (2099), or far outside the table.
    const std::pair<int, const char*> cases[] = {
        {0, "Are you sure you want to initialize the brush?"},
        {1, "Are you sure you want to initialize the gradients?"},
        {15, "33 days"},
        {20, "Posting image to TamrelGET..."},
        {40, "Post a Workspace Image"},
        {2100, "Brush"},
        {2110, "Brush Edit Dialog..."},
        {2200, "(Global)"},
        {2800, "Brush Store"},
        {3201, "Once selected, it can be set again from the File menu"},
        {3502, "OS Standard Clipboard"},
        {2, ""}, {18, ""}, {2099, ""}, {3503, ""}, {100000, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(trCommon(c.first), QString::fromUtf8(c.second)) << c.first;
}

TEST_F(CommonTextsLanguage, GapsAndEmptyEntriesAreEmptyInEveryLanguage)
{
    // A plain function pointer lets lookups with the same signature share one loop. The table name
    // is there for the failure message, since an id such as -1 occurs for several tables.
    struct Case {
        const char* table;
        QString (*lookup)(int);
        int id;
    };
    const Case cases[] = {
        // Between and after the blocks' entries, outside every block, negative.
        {"common", trCommon, 2}, {"common", trCommon, 99}, {"common", trCommon, 106}, {"common", trCommon, 2150},
        {"common", trCommon, 2202}, {"common", trCommon, 2999}, {"common", trCommon, 3002},
        {"common", trCommon, 3066}, {"common", trCommon, 3099}, {"common", trCommon, 3152},
        {"common", trCommon, 3202}, {"common", trCommon, 3303}, {"common", trCommon, 3403},
        {"common", trCommon, 3503}, {"common", trCommon, 3600}, {"common", trCommon, 100000},
        {"common", trCommon, -1}, {"common", trCommon, -2100},
        // Entries whose text is empty.
        {"common", trCommon, 2007}, {"common", trCommon, 2008}, {"common", trCommon, 2009},
        {"common", trCommon, 2021}, {"common", trCommon, 3139},
        {"brush list", trBrushList, 12}, {"brush list", trBrushList, 19}, {"brush list", trBrushList, 22},
        {"brush list", trBrushList, -1}, {"brush group", trBrushGroup, 2}, {"brush group", trBrushGroup, -1},
        {"selection border", trSelectionBorder, 4}, {"selection border", trSelectionBorder, -1},
    };
    // Runs through language numbers from 0, which also takes in languages with no id list above,
    // such as kHiragana and kPolish. Both switch positions are tried because an id without text
    // must not pick one up through the English fallback either.
    for (int language = 0; language < LanguageManager::kLanguageCount; ++language) {
        for (bool translate : {true, false}) {
            LanguageManager::setLanguage(language);
            LanguageManager::setTranslationEnabled(translate);
            for (const Case& c : cases) {
                const QString text = c.lookup(c.id);
                // isEmpty() is also true for a null QString, so the second half is needed to
                // require an empty string that is not null.
                EXPECT_TRUE(text.isEmpty() && !text.isNull())
                    << c.table << " " << c.id << " language " << language << " \"" << text.toStdString() << "\"";
            }
        }
    }
}

TEST_F(CommonTextsLanguage, PostNotReadyNamesTheServiceHostInEveryLanguage)
{
    // The expected host is taken from the same constant that holds the default service address,
    // with the brackets added here. QUrl::host() gives an empty string for a URL it can't parse,
    // which would leave only "[]".
    const QString host = QLatin1Char('[') + QUrl(QString::fromLatin1(kDefaultServiceBaseUrl)).host() +
                         QLatin1Char(']');
    // An ASSERT, because the loop below says nothing useful if the host is wrong. It returns
    // before any language has been changed.
    ASSERT_EQ(host, QStringLiteral("[service.inkthistle.example]"));
    for (int language = 0; language < LanguageManager::kLanguageCount; ++language) {
        LanguageManager::setLanguage(language);
        const QString text = trCommon(38);
        EXPECT_EQ(text.count(host), 1) << language << " " << text.toStdString();
        EXPECT_FALSE(text.contains(QLatin1Char('%'))) << language;  // a fixed text, not an argument
    }
}

TEST_F(CommonTextsLanguage, QuotedTextsAndFallbacks)
{
    struct Case {
        int language;
        int id;
        const char* text;
    };
    // Mixes translations with ids that have none. Fallback works per entry, not per language:
    // German has its own 2200 but takes 2100 from English. Hiragana and Polish have no list above,
    // and their rows expect English.
    const Case cases[] = {
        {CommonLM::kJapanese, 2100, "ブラシ(&B)"},
        {CommonLM::kChineseSimplified, 2100, "笔刷(&B)"},
        {CommonLM::kChineseTraditional, 2100, "筆刷(&B)"},
        {CommonLM::kKorean, 2100, "브러시 (&B)"},
        {CommonLM::kJapanese, 33, "前景色を適用"},
        {CommonLM::kJapanese, 3036, "前景色を適用"},
        {CommonLM::kJapanese, 37, "以下のサイズ内に収めて投稿"},
        {CommonLM::kJapanese, 101, "以下のサイズ内に収めて保存"},
        {CommonLM::kKorean, 2011, "샘플 2 (간격)"},
        {CommonLM::kKorean, 2012, "샘플 2 (간격)"},
        {CommonLM::kChineseTraditional, 800, "顏色管理設定 "},
        {CommonLM::kChineseTraditional, 814, "打開ICC設定值資料夾 (啟動時列舉))"},
        {CommonLM::kJapanese, 2023, "ブラシスクリプト (*.bs)"},
        {CommonLM::kKorean, 2026, "샘플 6 (last() 함수)"},
        {CommonLM::kJapanese, 34, "pixiv Sketch に投稿..."},
        {CommonLM::kPortuguese, 2200, "(Globais)"},
        {CommonLM::kPortuguese, 2201, "Use configurações globais"},
        {CommonLM::kSpanish, 2200, "(Globales)"},
        {CommonLM::kSpanish, 2201, "Usar configuraciones globales"},
        {CommonLM::kGerman, 2200, "(Globale)"},
        {CommonLM::kGerman, 2201, "Globale Einstellungen"},
        {CommonLM::kFrench, 2200, "(Globaux)"},
        {CommonLM::kFrench, 2201, "Paramètres globaux"},
        {CommonLM::kRussian, 2200, "(Глобальные)"},
        {CommonLM::kRussian, 2201, "Глобальные настройки"},
        {CommonLM::kJapanese, 3042, "Smooth Step (50%)"},
        {CommonLM::kKorean, 3045, "Quint"},
        {CommonLM::kChineseSimplified, 3042, "平滑阶梯函数 (50%)"},
        {CommonLM::kChineseTraditional, 3045, "Quint"},
        {CommonLM::kJapanese, 3038, "制御点の位置: "},
        {CommonLM::kChineseSimplified, 3038, "控制点的位置: "},
        {CommonLM::kChineseTraditional, 3038, "控制點的位置: "},
        {CommonLM::kKorean, 3038, "제어점 위치:"},
        {CommonLM::kChineseSimplified, 3015, "追加控制点 (右侧\uFF09"},
        {CommonLM::kChineseTraditional, 3015, "追加控制點 (右側\uFF09"},
        {CommonLM::kChineseSimplified, 3300, "转换成动画GIF"},
        {CommonLM::kChineseSimplified, 3401, "转换成动画GIF"},
        {CommonLM::kChineseTraditional, 3300, "轉換成動畫GIF"},
        {CommonLM::kChineseTraditional, 3401, "轉換成動畫GIF"},
        {CommonLM::kJapanese, 3060, "前景色 -> 背景色"},
        {CommonLM::kJapanese, 3010, "線形"},
        {CommonLM::kJapanese, 3041, "線形"},
        // Fallbacks the tables rely on.
        {CommonLM::kKorean, 2110, "Brush Edit Dialog..."},
        {CommonLM::kChineseSimplified, 3500, "Clipboard Selection"},
        {CommonLM::kGerman, 2205, "Anti-aliasing"},
        {CommonLM::kGerman, 2100, "Brush"},
        {CommonLM::kGerman, 3000, "Gradient Edit"},
        {CommonLM::kHiragana, 2100, "Brush"},
        {CommonLM::kPolish, 0, "Are you sure you want to initialize the brush?"},
    };
    // Each row sets its own language, so rows can be added or reordered freely. Translation must
    // be on, which the test relies on without setting it.
    for (const Case& c : cases) {
        LanguageManager::setLanguage(c.language);
        EXPECT_EQ(trCommon(c.id), QString::fromUtf8(c.text)) << c.language << " " << c.id;
    }
    // Every language gives 3010 and 3041 one text, and the arrows of the preset names stay.
    for (int language = 0; language < LanguageManager::kLanguageCount; ++language) {
        // For a language that translates none of these ids, the checks compare English fallbacks,
        // so they hold there as well.
        LanguageManager::setLanguage(language);
        EXPECT_EQ(trCommon(3010), trCommon(3041)) << language;
        for (int id : {3060, 3061, 3062})
            EXPECT_TRUE(trCommon(id).contains(QLatin1String(" -> "))) << language << " " << id;
    }
    // Translation off: English whatever the language.
    LanguageManager::setLanguage(CommonLM::kJapanese);
    // Japanese is chosen first because it has its own text for 2100, "ブラシ(&B)". Getting "Brush"
    // therefore shows that the switch took effect, which a language that falls back to English
    // anyway could not show.
    LanguageManager::setTranslationEnabled(false);
    EXPECT_EQ(trCommon(2100), QStringLiteral("Brush"));
    EXPECT_EQ(trCommon(3100), QStringLiteral("Hydrangea"));
}
