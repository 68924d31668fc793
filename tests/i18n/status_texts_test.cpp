/*
 * Registers the status text table for the shared data checks and pins individual texts by their
 * wording. The registration runs during static initialisation, before any test, and the checks in
 * text_checks.cpp later read it. The tests here look ids up through textStatusW and trStatus, both
 * of which follow the language set in LanguageManager. That language is shared by the whole
 * process, so the test that changes it puts English back at its end.
 */
#include <gtest/gtest.h>

#include "i18n/status_texts.h"
#include "text_checks.h"

namespace {

// The bool exists so that its initialiser makes the call. Id 11 is in no set and must be empty
// everywhere; 6-10 and 12 are only in the English set, so every other language must show the
// English there.
const bool kStatusTextsChecked = RegisterTextTableCheck({
    "trStatus", trStatus, 36, TTextCheckKind::kPlain,
    {{LanguageManager::kEnglish, "0-10,12-36"},
     {LanguageManager::kJapanese, "0-5,13-36"},
     {LanguageManager::kChineseSimplified, "0-5,13-36"},
     {LanguageManager::kChineseTraditional, "0-5,13-36"},
     {LanguageManager::kKorean, "0-5,13-36"},
     {LanguageManager::kPortuguese, "0,1,13,20-27,31,32"},
     {LanguageManager::kSpanish, "0-2,13,20-32"},
     {LanguageManager::kGerman, "0,1,13,20-27,31,32"},
     {LanguageManager::kFrench, "0,1,13,20-27,31,32"},
     {LanguageManager::kRussian, "0-2,13,20-27,31,32"}},
    {},
});

}  // namespace

// Sets no language itself and so needs English to be current when it starts.
TEST(StatusTexts, EnglishTable)
{
    const std::pair<int, const char*> cases[] = {
        {0, "Layer"},    {1, "Paste"},  {2, "Folder"},  {3, "Frame"},        {4, "Mask"},
        {5, "Stencil"},  {6, "Rect"},   {7, "Ellipse"}, {8, "Polygon"},      {9, "Line"},
        {10, "Frame"},   {12, "Stroke"}, {14, "Drawing Layer is Hidden"},
        {24, "Zoom In by Clicking. "},  {25, "Zoom Out by Clicking. "},
        {28, "Determine a vanishing point with 4 clicks."},
        {35, "Get active layer color with +Shift"}, {36, "Drawing Layer is a Folder"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(textStatusW(c.first), QString::fromUtf8(c.second)) << c.first;
    // Only the two ends of this long text are compared.
    EXPECT_TRUE(textStatusW(13).startsWith(QStringLiteral("Draw a straight line by holding down Shift")));
    EXPECT_TRUE(textStatusW(13).endsWith(QStringLiteral("A+click to activate layer")));
}

TEST(StatusTexts, IdsWithoutTextAreEmpty)
{
    // One gap inside the table, the first id past its end, and ids far outside on both sides.
    for (int id : {11, 37, -1, -100, 1000}) {
        EXPECT_TRUE(textStatusW(id).isEmpty()) << id;
        EXPECT_TRUE(trStatus(id).isEmpty()) << id;
    }
    for (int id = 0; id < kStatusTextCount; ++id)
        EXPECT_EQ(textStatusW(id).isEmpty(), id == 11) << id;
}

TEST(StatusTexts, QuotedTextsAndFallbacks)
{
    struct Case {
        int language;
        int id;
        const char* text;
    };
    // Rows follow the registered sets. Spanish 25 lies in "20-32" and has its own text, while
    // Portuguese 2 is missing from "0,1,13,20-27,31,32" and must read "Folder". Polish and
    // Hiragana have no set at all, so they read English.
    const Case cases[] = {
        {LanguageManager::kFrench, 0, "Masque"},
        {LanguageManager::kFrench, 21, "Impossible de modifier parce que le masque est verrouill\u00e9"},
        {LanguageManager::kGerman, 24, "Vergr\u00f6\u00dfern durch Klicken. "},
        {LanguageManager::kSpanish, 25, "Para alejar, haga clic. "},
        {LanguageManager::kChineseSimplified, 13,
         "\u8fb9\u6309 Shift \u952e\u8fb9\u753b\u76f4\u7ebf\u3001 \u8fb9\u6309Ctrl+Alt "
         "\u952e\u8fb9\u5de6\u53f3\u62d6\u5f15\u6765\u53d8\u66f4\u5c3a\u5bf8"},
        {LanguageManager::kJapanese, 29, "Ctrl\uff0b\u30c9\u30e9\u30c3\u30b0\u3067\u30b9\u30ca\u30c3\u30d7\u9802\u70b9\u306e\u79fb\u52d5"},
        {LanguageManager::kChineseTraditional, 29, "Ctrl+\u62d6\u66f3\u79fb\u52d5\u8f14\u52a9\u9802\u9ede"},
        // Folder: English in Portuguese, German and French; shape kinds English everywhere.
        {LanguageManager::kPortuguese, 2, "Folder"},
        {LanguageManager::kGerman, 2, "Folder"},
        {LanguageManager::kJapanese, 7, "Ellipse"},
        {LanguageManager::kKorean, 12, "Stroke"},
        {LanguageManager::kHiragana, 0, "Layer"},
        {LanguageManager::kPolish, 24, "Zoom In by Clicking. "},
        {LanguageManager::kKorean, 11, ""},
        {LanguageManager::kKorean, 36, "\uadf8\ub9ac\uae30 \ub808\uc774\uc5b4\uac00 \ud3f4\ub354\uc785\ub2c8\ub2e4"},
        {LanguageManager::kPortuguese, 36, "Drawing Layer is a Folder"},
        {LanguageManager::kKorean, 37, ""},
    };
    for (const Case& c : cases) {
        LanguageManager::setLanguage(c.language);
        EXPECT_EQ(textStatusW(c.id), QString::fromUtf8(c.text)) << c.language << " " << c.id;
    }
    // Japanese, simplified Chinese and Korean write the full-width plus in 29 and 30, traditional Chinese not.
    for (int language : {LanguageManager::kJapanese, LanguageManager::kChineseSimplified, LanguageManager::kKorean,
                         LanguageManager::kChineseTraditional}) {
        LanguageManager::setLanguage(language);
        for (int id : {29, 30})
            EXPECT_EQ(trStatus(id).contains(QChar(0xFF0B)), language != LanguageManager::kChineseTraditional)
                << language << " " << id;
    }
    // There is no fixture here to restore the language. The checks above are EXPECTs, which let
    // the test go on after a failure, so this line is still reached.
    LanguageManager::setLanguage(LanguageManager::kEnglish);
}
