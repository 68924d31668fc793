// The Select, Snap, Tool, View and Window menus.
#include <gtest/gtest.h>

#include <climits>

#include "canvas/base/app_context_text.h"
#include "i18n/language_manager.h"
#include "i18n/menu_texts.h"
#include "text_checks.h"

namespace {

using LM = LanguageManager;

// The initializer registers the check at start-up. The European sections end at 9, so ids 10 to 12
// show English there, such as "Highlight Outside(&H)" for Portuguese 11. That is why just the four
// languages with a 12 of their own need the exception.
const bool kMenuSelectChecked = RegisterTextTableCheck({
    "trMenuSelect", trMenuSelect, 12, TTextCheckKind::kMenu,
    {{LM::kEnglish, "0-12"}, {LM::kJapanese, "0-12"}, {LM::kChineseSimplified, "0-12"},
     {LM::kChineseTraditional, "0-12"}, {LM::kKorean, "0-12"}, {LM::kPortuguese, "0-9"}, {LM::kSpanish, "0-9"},
     {LM::kGerman, "0-9"}, {LM::kFrench, "0-9"}, {LM::kRussian, "0-9"}},
    // F where English marks nothing.
    {{LM::kJapanese, 12}, {LM::kChineseSimplified, 12}, {LM::kChineseTraditional, 12}, {LM::kKorean, 12}},
});

// No language has 11, a gap in the ids themselves. Korean also lacks 1 and shows "Off(&O)". German
// and Russian have a 5, while Portuguese, Spanish and French leave it to English.
const bool kMenuSnapChecked = RegisterTextTableCheck({
    "trMenuSnap", trMenuSnap, 15, TTextCheckKind::kMenu,
    {{LM::kEnglish, "0-10,12-15"}, {LM::kJapanese, "0-10,12-15"}, {LM::kChineseSimplified, "0-10,12-15"},
     {LM::kChineseTraditional, "0-10,12-15"}, {LM::kKorean, "0,2-10,12-15"}, {LM::kPortuguese, "0-4,6-8"},
     {LM::kSpanish, "0-4,6-8"}, {LM::kGerman, "0-8"}, {LM::kFrench, "0-4,6-8"}, {LM::kRussian, "0-8"}},
    // Circle and Curve carry no accelerator but in English, Japanese and Spanish.
    {{LM::kChineseSimplified, 6}, {LM::kChineseSimplified, 7}, {LM::kChineseTraditional, 6},
     {LM::kChineseTraditional, 7}, {LM::kKorean, 6}, {LM::kKorean, 7}, {LM::kPortuguese, 6}, {LM::kPortuguese, 7},
     {LM::kGerman, 6}, {LM::kGerman, 7}, {LM::kFrench, 6}, {LM::kFrench, 7}, {LM::kRussian, 6}, {LM::kRussian, 7}},
});

// German starts at 1 and has no 13 or 14, so its menu title is the English "Tool(&T)". The
// excepted texts end in one blank (11) and two blanks (16), and QuotedTextsAndFallbacks pins both;
// trimming them in the table would fail there.
const bool kMenuToolChecked = RegisterTextTableCheck({
    "trMenuTool", trMenuTool, 19, TTextCheckKind::kMenu,
    {{LM::kEnglish, "0-19"}, {LM::kJapanese, "0-19"}, {LM::kChineseSimplified, "0-19"},
     {LM::kChineseTraditional, "0-19"}, {LM::kKorean, "0-19"}, {LM::kPortuguese, "0-16"}, {LM::kSpanish, "0-16"},
     {LM::kGerman, "1-12,15,16"}, {LM::kFrench, "0-15"}, {LM::kRussian, "0-16"}},
    // Trailing blanks.
    {{LM::kGerman, 11}, {LM::kGerman, 16}},
});

// Ids 15 to 20, 25 and 26 are in no list. 28 and 29 are in the English list alone: their texts
// "100%" and "200%" are the same everywhere. The exceptions are for entries that drop the dots
// English ends with, such as Korean 27.
const bool kMenuViewChecked = RegisterTextTableCheck({
    "trMenuView", trMenuView, 31, TTextCheckKind::kMenu,
    {{LM::kEnglish, "0-14,21-24,27-31"}, {LM::kJapanese, "0-14,21-24,27,30,31"},
     {LM::kChineseSimplified, "0-14,21-24,27,30,31"}, {LM::kChineseTraditional, "0-14,21-24,27,30,31"},
     {LM::kKorean, "0-14,21-24,27,30,31"}, {LM::kPortuguese, "0-14"}, {LM::kSpanish, "0-14"},
     {LM::kGerman, "0-14"}, {LM::kFrench, "0-14"}, {LM::kRussian, "0-14"}},
    // Dots dropped.
    {{LM::kChineseSimplified, 23}, {LM::kKorean, 27}},
});

// Id 12 is in no list. 16 and 17 exist in English and the four Asian languages, and the European
// sections have gaps of their own: German has no 7 and shows "Navigator". The dots excepted at 14
// are on the Japanese and Portuguese texts, the trailing blank on German 4.
const bool kMenuWindowChecked = RegisterTextTableCheck({
    "trMenuWindow", trMenuWindow, 18, TTextCheckKind::kMenu,
    {{LM::kEnglish, "0-11,13-18"}, {LM::kJapanese, "0-11,13-18"}, {LM::kChineseSimplified, "0-11,13-18"},
     {LM::kChineseTraditional, "0-11,13-18"}, {LM::kKorean, "0-11,13-18"}, {LM::kPortuguese, "0-11,13-15,18"},
     {LM::kSpanish, "0-2,4-10,15,18"}, {LM::kGerman, "0-6,8,10,15,18"}, {LM::kFrench, "0-8,10,15,18"},
     {LM::kRussian, "0-11,15,18"}},
    // Dots where English has none; a trailing blank.
    {{LM::kJapanese, 14}, {LM::kPortuguese, 14}, {LM::kGerman, 4}},
});

// Holding the lookup as a pointer lets the five menus share one array and one loop.
struct TMenuBarQuote {
    QString (*lookup)(int);
    int language;
    int id;
    const char* text;
};

class MenuBarTexts : public ::testing::Test {
protected:
    // The tests leave the last row's language set, and the test after the next may switch
    // translation off, so both settings are put back for whatever runs later in the same process.
    void TearDown() override
    {
        LanguageManager::setLanguage(LM::kEnglish);
        LanguageManager::setTranslationEnabled(true);
    }
};

}  // namespace

TEST_F(MenuBarTexts, QuotedTextsAndFallbacks)
{
    // A row quotes a language's own text or the English one it falls back to, as for Portuguese
    // Select 11 or Korean Snap 1. Blanks, full-width brackets and the typographic apostrophe are
    // compared exactly. An accelerator can be the sole difference between two entries: Korean Snap
    // 2 and 3 share their words and differ in (&P) and (&C).
    const TMenuBarQuote cases[] = {
        {trMenuSelect, LM::kJapanese, 0, "選択範囲(&S)"},
        {trMenuSelect, LM::kJapanese, 6, "レイヤーを元に作成 / 不透明度(&O)"},
        {trMenuSelect, LM::kJapanese, 12, "前景色の範囲を選択(&F)"},
        {trMenuSelect, LM::kChineseSimplified, 6, "创建选择层/不透明度(&O)"},
        {trMenuSelect, LM::kFrench, 6, "Créer une sélection d\u2019après un calque / Opacité(&O)"},
        {trMenuSelect, LM::kRussian, 0, "Выделить(&S)"},
        {trMenuSelect, LM::kPortuguese, 11, "Highlight Outside(&H)"},
        {trMenuSelect, LM::kHiragana, 0, "Select(&S)"},
        {trMenuSnap, LM::kJapanese, 12, "3Dパース"},
        {trMenuSnap, LM::kChineseSimplified, 6, "同心圆"},
        {trMenuSnap, LM::kChineseSimplified, 10, "曲线描绘\uff08淡入淡出\uff09"},
        {trMenuSnap, LM::kChineseTraditional, 10, "繪製曲線(起筆/收筆)"},
        {trMenuSnap, LM::kKorean, 2, "평행 스냅(&P)"},
        {trMenuSnap, LM::kKorean, 3, "평행 스냅(&C)"},
        {trMenuSnap, LM::kKorean, 12, "3D 퍼스"},
        {trMenuSnap, LM::kKorean, 1, "Off(&O)"},
        {trMenuSnap, LM::kSpanish, 1, "Desativar(&O)"},
        {trMenuSnap, LM::kSpanish, 4, "Ponto de Fuga(&V)"},
        {trMenuSnap, LM::kSpanish, 8, "Gravar instantâneo(&S)..."},
        {trMenuSnap, LM::kPortuguese, 1, "Desativar(&O)"},
        {trMenuSnap, LM::kPortuguese, 4, "Ponto de Fuga(&V)"},
        {trMenuSnap, LM::kPortuguese, 8, "Gravar instantâneo(&S)..."},
        {trMenuSnap, LM::kGerman, 6, "Snap, Kreis"},
        {trMenuSnap, LM::kFrench, 6, "Magnétisme cercle"},
        {trMenuTool, LM::kGerman, 11, "Radierer wählen "},
        {trMenuTool, LM::kGerman, 16, "Lasso  "},
        {trMenuTool, LM::kGerman, 0, "Tool(&T)"},
        {trMenuView, LM::kJapanese, 5, "回転\u30fb反転を解除(&S)"},
        {trMenuView, LM::kJapanese, 22, "CMYKソフトプルーフ"},
        {trMenuView, LM::kJapanese, 23, "カラーマネジメント設定..."},
        {trMenuView, LM::kJapanese, 27, "グリッド設定..."},
        {trMenuView, LM::kChineseSimplified, 23, "颜色管理设定"},
        {trMenuView, LM::kKorean, 22, "CMYK 소프트 프루프"},
        {trMenuView, LM::kKorean, 27, "그리드 설정"},
        {trMenuView, LM::kKorean, 28, "100%"},
        {trMenuView, LM::kRussian, 29, "200%"},
        {trMenuWindow, LM::kJapanese, 2, "表示\u30fb非表示(&S)"},
        {trMenuWindow, LM::kJapanese, 14, "キャンバスの新規ビュー..."},
        {trMenuWindow, LM::kJapanese, 16, "ライトUI"},
        {trMenuWindow, LM::kChineseSimplified, 2, "显示 / 非显示(&S)"},
        {trMenuWindow, LM::kKorean, 16, "라이트 UI"},
        {trMenuWindow, LM::kPortuguese, 14, "Nova visão da tela..."},
        {trMenuWindow, LM::kGerman, 4, "Pinselprüfung "},
        {trMenuWindow, LM::kFrench, 10, "Barre d'état"},
        {trMenuWindow, LM::kFrench, 15, "modes"},
        {trMenuWindow, LM::kGerman, 7, "Navigator"},
    };
    for (const TMenuBarQuote& c : cases) {
        // Has to come before the lookup, which takes no language and reads the current one.
        LanguageManager::setLanguage(c.language);
        EXPECT_EQ(c.lookup(c.id), QString::fromUtf8(c.text)) << c.language << " " << c.id;
    }
}

// Here neither the language nor English has the id, so the fallback finds nothing either.
TEST_F(MenuBarTexts, IdsTheTablesLackAreEmptyInEveryLanguage)
{
    struct Lack {
        QString (*lookup)(int);
        int id;
    };
    // Three kinds of id: gaps inside a table (Snap 11, View 15, Window 12), the first id past the
    // end (Select 13, Snap 16, Tool 20, View 32), and far values. INT_MIN and INT_MAX make sure
    // that a lookup copes with the ends of the int range. An entry later added at one of these ids
    // has to be removed from this list.
    const Lack lacks[] = {
        {trMenuSelect, 13},   {trMenuSelect, INT_MIN}, {trMenuSnap, 11},    {trMenuSnap, 16},
        {trMenuTool, 20},     {trMenuTool, -1},        {trMenuView, 15},    {trMenuView, 20},
        {trMenuView, 25},     {trMenuView, 26},        {trMenuView, 32},    {trMenuWindow, 12},
        {trMenuWindow, 1000}, {trMenuWindow, INT_MAX},
    };
    // 14 is no language: it shows English.
    for (int language = LM::kEnglish; language <= LM::kLanguageCount; ++language)
        for (bool translated : {true, false}) {
            LanguageManager::setLanguage(language);
            // With the switch off the lookup goes to English whatever the id of the language, and
            // the answer for a lacking id must stay the same.
            LanguageManager::setTranslationEnabled(translated);
            for (const Lack& lack : lacks) {
                const QString text = lack.lookup(lack.id);
                // isEmpty is true for a null string as well, so the second half is what demands an
                // empty but non-null text.
                EXPECT_TRUE(text.isEmpty() && !text.isNull()) << language << " " << lack.id;
            }
        }
}

// Takes menu texts through plainCommandText, which turns them into labels for the shortcut list.
// It drops a final group and the closing dots and leaves the rest alone.
TEST_F(MenuBarTexts, ShortcutLabelsDropOnlyAFinalGroup)
{
    struct Label {
        QString (*lookup)(int);
        int language;
        int id;
        const char* label;
    };
    // The near misses matter most. "(&Opacity)" closes the text but holds a whole word, so it
    // stays, ampersand included. The brackets at the end of Traditional Chinese Snap 10 hold no
    // mark and stay too. Japanese View 23 has no group and loses just its dots. German Tool 0 is
    // an English fallback and is cleaned like any other text.
    const Label labels[] = {
        {trMenuSelect, LM::kEnglish, 0, "Select"},
        {trMenuSelect, LM::kEnglish, 1, "Add"},
        {trMenuSelect, LM::kEnglish, 4, "Expand"},
        // The mark inside the word stays.
        {trMenuSelect, LM::kEnglish, 6, "Create Selection from Layer (&Opacity)"},
        {trMenuSelect, LM::kJapanese, 6, "レイヤーを元に作成 / 不透明度"},
        {trMenuSnap, LM::kChineseTraditional, 10, "繪製曲線(起筆/收筆)"},
        {trMenuView, LM::kJapanese, 23, "カラーマネジメント設定"},
        {trMenuView, LM::kEnglish, 14, "Comic Guide Lines Settings"},
        {trMenuTool, LM::kGerman, 0, "Tool"},
    };
    for (const Label& l : labels) {
        LanguageManager::setLanguage(l.language);
        // The lookup runs first, in the language just set; plainCommandText then works on the
        // finished text.
        EXPECT_EQ(plainCommandText(l.lookup(l.id)), QString::fromUtf8(l.label)) << l.language << " " << l.id;
    }
}
