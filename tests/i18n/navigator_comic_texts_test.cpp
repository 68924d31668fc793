/*
 * Checks the navigator and comic panel texts in three ways: registered range checks for whole
 * tables, quoted strings for single translations and fallbacks, and a sweep of ids that must give
 * nothing. The lookups depend on the language currently set in LanguageManager, so each test
 * selects one before a lookup and returns to English at its end.
 */
#include <gtest/gtest.h>

#include "i18n/language_manager.h"
#include "i18n/navigator_texts.h"
#include "i18n/panel_texts.h"
#include "text_checks.h"

namespace {

using LM = LanguageManager;

// Portuguese, Spanish, German and French lack 7, so German 7 gives "Actual Pixels"; Russian has
// all eight. Hiragana has no entry and gives English throughout, such as "Zoom In" for 0.
const bool kNavigatorChecked = RegisterTextTableCheck({
    "trNavigator", trNavigator, 7, TTextCheckKind::kPlain,
    {{LM::kEnglish, "0-7"}, {LM::kJapanese, "0-7"}, {LM::kChineseSimplified, "0-7"},
     {LM::kChineseTraditional, "0-7"}, {LM::kKorean, "0-7"}, {LM::kPortuguese, "0-6"}, {LM::kSpanish, "0-6"},
     {LM::kGerman, "0-6"}, {LM::kFrench, "0-6"}, {LM::kRussian, "0-7"}},
    {},
});

// Probes every id from -2 to 1310, so the gap between the two groups is checked empty.
const bool kComicPanelChecked = RegisterTextTableCheck({
    "trComicPanel", trComicPanel, 1308, TTextCheckKind::kPlain,
    {{LM::kEnglish, "0-2,1300-1308"}, {LM::kJapanese, "0-2,1300-1308"}, {LM::kChineseSimplified, "0-2,1300-1308"},
     {LM::kChineseTraditional, "0-2,1300-1308"}, {LM::kKorean, "0-2,1300-1308"}},
    {},
});

// Carries no table name, so a failure prints only language and id; the texts compared show which
// lookup it was.
struct TPanelQuote {
    QString (*lookup)(int);
    int language;
    int id;
    const char* text;
};

}  // namespace

TEST(NavigatorComicTexts, QuotedTextsAndFallbacks)
{
    // Simplified and traditional Chinese are often quoted as a pair, so that a mix-up shows where
    // the scripts differ, as for comic panel id 1: "纵向分割数" against "縱向分割數".
    const TPanelQuote cases[] = {
        {trNavigator, LM::kChineseSimplified, 0, "放大"},
        {trNavigator, LM::kChineseTraditional, 0, "放大"},
        {trNavigator, LM::kChineseSimplified, 2, "配合窗口尺寸"},
        {trNavigator, LM::kChineseTraditional, 2, "配合窗口尺寸"},
        {trNavigator, LM::kKorean, 0, "줌 인"},
        {trNavigator, LM::kKorean, 1, "줌 아웃"},
        {trNavigator, LM::kFrench, 6, "Faire basculer l\u2019image horizontalement"},
        {trNavigator, LM::kGerman, 7, "Actual Pixels"},
        {trNavigator, LM::kHiragana, 0, "Zoom In"},
        {trComicPanel, LM::kChineseSimplified, 1, "纵向分割数"},
        {trComicPanel, LM::kChineseSimplified, 2, "横向分割术"},
        {trComicPanel, LM::kChineseTraditional, 1, "縱向分割數"},
        {trComicPanel, LM::kChineseTraditional, 2, "橫向分割術"},
        {trComicPanel, LM::kChineseSimplified, 0, "框格分割"},
        {trComicPanel, LM::kChineseTraditional, 0, "框格分割"},
        {trComicPanel, LM::kChineseSimplified, 1303, "黑"},
        {trComicPanel, LM::kChineseTraditional, 1303, "黑"},
        {trComicPanel, LM::kChineseSimplified, 1304, "前景色"},
        {trComicPanel, LM::kChineseTraditional, 1305, "位置"},
        {trComicPanel, LM::kChineseTraditional, 1306, "未指定"},
        {trComicPanel, LM::kJapanese, 1304, "前景色"},
        {trComicPanel, LM::kJapanese, 1305, "位置"},
        {trComicPanel, LM::kJapanese, 1306, "未指定"},
        {trComicPanel, LM::kRussian, 1300, "Comic Panel Property"},
        {trComicPanel, LM::kHiragana, 0, "Divide Comic Panel"},
    };
    for (const TPanelQuote& c : cases) {
        LanguageManager::setLanguage(c.language);
        EXPECT_EQ(c.lookup(c.id), QString::fromUtf8(c.text)) << c.language << " " << c.id;
    }
    LanguageManager::setLanguage(LM::kEnglish);
}

TEST(NavigatorComicTexts, IdsTheTablesLackAreEmptyInEveryLanguage)
{
    // Relies on the language values being consecutive from kEnglish up to, but not including,
    // kLanguageCount. This takes in hiragana, which has no entry in either check above.
    for (int language = LM::kEnglish; language < LM::kLanguageCount; ++language) {
        LanguageManager::setLanguage(language);
        // Tests both properties because comparing with an empty QString would also accept a null
        // one.
        const auto emptyNotNull = [](const QString& text) { return text.isEmpty() && !text.isNull(); };
        // 8 is the first id past the table, and 1300 is valid only for the comic panel.
        for (int id : {-1, 8, 100, 1300})
            EXPECT_TRUE(emptyNotNull(trNavigator(id))) << language << " " << id;
        // 3 and 1299 are the two ends of the gap between the groups, and 1309 is the first id
        // after the second group.
        for (int id : {-1, 3, 100, 1299, 1309, 2600})
            EXPECT_TRUE(emptyNotNull(trComicPanel(id))) << language << " " << id;
    }
    LanguageManager::setLanguage(LM::kEnglish);
}
