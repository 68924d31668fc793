/*
 * Pins down the text lookups of the menus, panels and tools: which string an id gives, and what
 * comes back for an unknown id or an untranslated language. The TEST cases quote single strings,
 * while the RegisterTextTableCheck calls hand whole tables, with the ids that each language
 * covers, to a shared checker during static initialization. The lookups take only an id, so
 * language and message argument reach them through LanguageManager, which is shared by all tests
 * in the process. Tests that change either one put back English or an empty argument, because the
 * first test expects English without selecting it.
 */
#include <gtest/gtest.h>

#include <functional>

#include "i18n/common_texts.h"
#include "i18n/menu_texts.h"
#include "i18n/panel_texts.h"
#include "i18n/tool_texts.h"
#include "canvas/base/app_context_text.h"
#include "text_checks.h"

namespace {

// One expected text in the current language. The table name serves only the failure message, where
// it is needed because ids repeat between tables: 0 is valid in file and in help.
struct TTableCase {
    const char* table;
    std::function<QString(int)> lookup;
    int id;
    const char* english;  // "" for an id without a text
};

}  // namespace

// Never sets a language, so it fails if an earlier test leaves another one selected. Several rows
// sit on either side of a range end: trMenuFile has a text at 29 and none at 30, and trShortcut is
// also asked for -1.
TEST(TextTables, KnownAndUnknownIdsWithMnemonicsAsWritten)
{
    const TTableCase cases[] = {
        {"file", trMenuFile, 0, "File(&F)"},
        {"file", trMenuFile, 1, "New(&N)..."},
        {"file", trMenuFile, 18, "Export As (Specify Date)(&D)..."},
        {"file", trMenuFile, 29, "End Recording..."},
        {"file", trMenuFile, 30, ""},
        {"edit", trMenuEdit, 12, "Copy Merged(&B)"},
        {"edit", trMenuEdit, 13, ""},
        {"color", trMenuColor, 1, "Swap Fore/BG(&S)"},
        {"animation", trMenuAnimation, 20, "Display the Next/Prev Frame (Onion Skin)"},
        {"layer", trMenuLayer, 32, "Filter(&R)"},
        {"layer", trMenuLayer, 77, "&Brightness/Contrast..."},
        {"layer", trMenuLayer, 104, ""},
        {"select", trMenuSelect, 6, "Create Selection from Layer (&Opacity)"},
        {"snap", trMenuSnap, 15, "Grid(&G)"},
        {"snap", trMenuSnap, 11, ""},
        {"tool", trMenuTool, 18, "Lasso Fill"},
        {"view", trMenuView, 28, "100%"},
        {"help", trMenuHelp, 0, "Open Config Folder(&C)..."},
        {"help", trMenuHelp, 8, ""},
        {"window", trMenuWindow, 1, "Initialize(&I)..."},
        {"window", trMenuWindow, 12, ""},
        {"layer panel", trLayer, 302, "Protect Alpha"},
        {"layer panel", trLayer, 332, ""},
        {"new image", trNewImage, 1, "Height"},
        {"shortcut", trShortcut, 10, "Restore default settings?"},
        {"shortcut", trShortcut, 11, ""},
        {"shortcut", trShortcut, -1, ""},
        {"brush list", trBrushList, 0, "Add Brush"},
        {"brush list", trBrushList, 12, ""},
        {"tool", trTool, 1, "Brush Tool"},
        {"tool", trTool, 66,
         "In order to update the language setting, the program will be closed.  Please restart the program after "
         "closing."},
        {"tool", trTool, 92, "%1 could not be opened because it isn\u2019t a valid KVP file."},
        {"tool", trTool, 183, "Import ACO\u3000Format"},
        {"tool", trTool, 200, "Bilateral "},
        {"tool", trTool, 206, " (Half Drop)"},
        {"tool", trTool, 249, "Liquify Tool"},
        {"tool", trTool, 300, "Get Transparent Color"},
        {"tool", trTool, 38, "Lasso"},
        {"tool", trTool, 53, ""},
        {"tool", trTool, 301, ""},
    };
    // QString compares null and empty strings as equal, so a row with "" passes for either one.
    // This loop shows that no text comes back, not which kind of empty string it is.
    for (const TTableCase& c : cases)
        EXPECT_EQ(c.lookup(c.id), QString::fromUtf8(c.english)) << c.table << " " << c.id;
}

// trTool reads the message argument at lookup time, so one id gives two texts here. With "page
// 1.kvp" set, the name stands before " is already opened, proceed?"; with an empty argument only
// that tail is left, including its leading blank.
TEST(TextTables, AlreadyOpenedMessageTakesTheMessageArgument)
{
    LanguageManager::setMessageArg(QStringLiteral("page 1.kvp"));
    EXPECT_EQ(trTool(kToolAlreadyOpened), QStringLiteral("page 1.kvp is already opened, proceed?"));
    // Has to run while the argument is still set: it shows that the argument goes into
    // kToolAlreadyOpened but leaves the placeholder of id 92 alone.
    EXPECT_EQ(trTool(92).left(2), QStringLiteral("%1"));  // filled by its caller
    // Prepares the last check and also clears the argument for the tests that run later.
    LanguageManager::setMessageArg(QString());
    EXPECT_EQ(trTool(kToolAlreadyOpened), QStringLiteral(" is already opened, proceed?"));
}

namespace {

using LM = LanguageManager;

// The range strings name the ids for which a language has its own text; other valid ids fall back
// to English. German stops at 10, so German 11 gives "Print(&P)...", and hiragana stops at 5, so 6
// gives "Save As(&A)...". The second list holds language and id pairs whose texts depart from the
// usual menu form. The bool matters only for its initializer, which makes the call without a TEST.
const bool kMenuFileChecked = RegisterTextTableCheck({
    "trMenuFile", trMenuFile, 29, TTextCheckKind::kMenu,
    {{LM::kEnglish, "0-29"}, {LM::kJapanese, "0-29"}, {LM::kChineseSimplified, "0-29"},
     {LM::kChineseTraditional, "0-29"}, {LM::kKorean, "0-29"}, {LM::kSpanish, "0-29"}, {LM::kPortuguese, "0-10"},
     {LM::kGerman, "0-10"}, {LM::kFrench, "0-10"}, {LM::kRussian, "0-10"}, {LM::kHiragana, "0-5"}},
    // A blank before the group; no dots; the hiragana texts carry no accelerator.
    {{LM::kChineseSimplified, 16}, {LM::kFrench, 7}, {LM::kKorean, 12}, {LM::kHiragana, 0}, {LM::kHiragana, 2},
     {LM::kHiragana, 4}, {LM::kHiragana, 1}, {LM::kHiragana, 3}, {LM::kHiragana, 5}},
});

// Id 12 is absent from the five European languages, so Spanish 12 gives "Copy Merged(&B)". All six
// hiragana texts are exceptions because none has a mnemonic group, as in "とりけす" for 1.
const bool kMenuEditChecked = RegisterTextTableCheck({
    "trMenuEdit", trMenuEdit, 12, TTextCheckKind::kMenu,
    {{LM::kEnglish, "0-12"}, {LM::kJapanese, "0-12"}, {LM::kChineseSimplified, "0-12"},
     {LM::kChineseTraditional, "0-12"}, {LM::kKorean, "0-12"}, {LM::kPortuguese, "0-11"}, {LM::kSpanish, "0-11"},
     {LM::kGerman, "0-11"}, {LM::kFrench, "0-11"}, {LM::kRussian, "0-11"}, {LM::kHiragana, "0-5"}},
    {{LM::kHiragana, 0}, {LM::kHiragana, 1}, {LM::kHiragana, 2}, {LM::kHiragana, 3}, {LM::kHiragana, 4},
     {LM::kHiragana, 5}},
});

// Spanish covers the full table here, while the other European languages stop at 4, so Portuguese
// 5 gives "Transparent(&A)". Hiragana has no entry, so even its id 0 is the English "Color(&C)".
const bool kMenuColorChecked = RegisterTextTableCheck({
    "trMenuColor", trMenuColor, 15, TTextCheckKind::kMenu,
    {{LM::kEnglish, "0-15"}, {LM::kJapanese, "0-15"}, {LM::kChineseSimplified, "0-15"},
     {LM::kChineseTraditional, "0-15"}, {LM::kKorean, "0-15"}, {LM::kSpanish, "0-15"}, {LM::kPortuguese, "0-4"},
     {LM::kGerman, "0-4"}, {LM::kFrench, "0-4"}, {LM::kRussian, "0-4"}},
    // 7: dots in Japanese; 8: V for L everywhere; 9 and 10: O and S where English has none; Spanish 9 unclosed.
    {{LM::kJapanese, 7}, {LM::kJapanese, 8}, {LM::kChineseSimplified, 8}, {LM::kChineseTraditional, 8},
     {LM::kKorean, 8}, {LM::kSpanish, 8}, {LM::kJapanese, 9}, {LM::kJapanese, 10}, {LM::kKorean, 9},
     {LM::kKorean, 10}, {LM::kSpanish, 9}, {LM::kSpanish, 10}},
});

// Commas join separate id groups: "0,15-20,30-32" leaves 1-14 and 21-29 without a text. The limit
// 33 is one past the last id that has one.
const bool kMenuAnimationChecked = RegisterTextTableCheck({
    "trMenuAnimation", trMenuAnimation, 33, TTextCheckKind::kMenu,
    {{LM::kEnglish, "0,15-20,30-32"}, {LM::kJapanese, "0,15-20,30-32"}, {LM::kChineseSimplified, "0,15-20,30-32"},
     {LM::kChineseTraditional, "0,15-20,30-32"}, {LM::kKorean, "0,15-20,30-32"}, {LM::kSpanish, "0,15-20,30-32"},
     {LM::kPortuguese, "0"}, {LM::kGerman, "0"}, {LM::kFrench, "0"}, {LM::kRussian, "0"}},
    // Korean F; the final blank of traditional Chinese 17.
    {{LM::kKorean, 15}, {LM::kChineseTraditional, 17}},
});

// Ids 8 and 9 and the stretch from 11 to 199 have no text. As in the animation table, the limit is
// one past the last used id, 200.
const bool kMenuHelpChecked = RegisterTextTableCheck({
    "trMenuHelp", trMenuHelp, 201, TTextCheckKind::kMenu,
    {{LM::kEnglish, "0-7,10,200"}, {LM::kJapanese, "0-7,10,200"}, {LM::kChineseSimplified, "0-7,10,200"},
     {LM::kChineseTraditional, "0-7,10,200"}, {LM::kKorean, "0-7,10,200"}, {LM::kPortuguese, "0"},
     {LM::kSpanish, "0"}, {LM::kGerman, "0"}, {LM::kFrench, "0"}, {LM::kRussian, "0"}},
    {},
});

// Unlike TTableCase, each row carries its own language, so rows can stand in any order.
struct TMenuQuote {
    const char* table;
    QString (*lookup)(int);
    int language;
    int id;
    const char* text;
};

}  // namespace

TEST(MenuTexts, QuotedTextsAndTheHiraganaFallback)
{
    // Some rows quote a translation, others prove a fallback at a range end: hiragana edit 5 is
    // "はりつける", while 6 is the English "Crop(&M)". The quotes keep the irregular blanks and dots
    // that the exception lists above allow, so a table text and its row here must change together.
    const TMenuQuote cases[] = {
        {"file", trMenuFile, LM::kJapanese, 1, "新規作成(&N)..."},
        {"file", trMenuFile, LM::kJapanese, 6, "名前をつけて保存(&A)..."},
        {"file", trMenuFile, LM::kJapanese, 18, "名前をつけてエクスポート(日時を指定)(&D)..."},
        {"file", trMenuFile, LM::kChineseSimplified, 16, "笔刷环境设定 (&B)..."},
        {"file", trMenuFile, LM::kFrench, 7, "Pixellisation (&Z)..."},
        {"file", trMenuFile, LM::kKorean, 12, "레이어 일련번호 생성하여 내보내기"},
        {"file", trMenuFile, LM::kPortuguese, 2, "Novo via Área de Transferência(&V)"},
        {"file", trMenuFile, LM::kSpanish, 19, "Exportar animación (APNG)..."},
        {"file", trMenuFile, LM::kRussian, 0, "Файл(&F)"},
        {"file", trMenuFile, LM::kRussian, 1, "Новый(&N)..."},
        {"file", trMenuFile, LM::kGerman, 11, "Print(&P)..."},
        {"file", trMenuFile, LM::kHiragana, 0, "ふぁいる"},
        {"file", trMenuFile, LM::kHiragana, 1, "あたらしく つくる..."},
        {"file", trMenuFile, LM::kHiragana, 2, "くりっくぼーどから つくる"},
        {"file", trMenuFile, LM::kHiragana, 3, "ひらく..."},
        {"file", trMenuFile, LM::kHiragana, 4, "さいきん つかった"},
        {"file", trMenuFile, LM::kHiragana, 5, "ほぞん"},
        {"file", trMenuFile, LM::kHiragana, 6, "Save As(&A)..."},
        {"edit", trMenuEdit, LM::kJapanese, 4, "コピー/レイヤー(&C)"},
        {"edit", trMenuEdit, LM::kPortuguese, 7, "Girar à Esquerda(&L)"},
        {"edit", trMenuEdit, LM::kGerman, 1, "Rückgängig machen(&Z)"},
        {"edit", trMenuEdit, LM::kFrench, 9, "Faire basculer l\u2019image horizontalement(&H)"},
        {"edit", trMenuEdit, LM::kSpanish, 12, "Copy Merged(&B)"},
        {"edit", trMenuEdit, LM::kKorean, 12, "복사/전체 이미지(&B)"},
        {"edit", trMenuEdit, LM::kHiragana, 0, "へんしゅう"},
        {"edit", trMenuEdit, LM::kHiragana, 1, "とりけす"},
        {"edit", trMenuEdit, LM::kHiragana, 2, "やりなおし"},
        {"edit", trMenuEdit, LM::kHiragana, 3, "きりとり"},
        {"edit", trMenuEdit, LM::kHiragana, 4, "こぴー (れいやー)"},
        {"edit", trMenuEdit, LM::kHiragana, 5, "はりつける"},
        {"edit", trMenuEdit, LM::kHiragana, 6, "Crop(&M)"},
        {"color", trMenuColor, LM::kJapanese, 7, "グループ内のパレットを全てクリア(&G)..."},
        {"color", trMenuColor, LM::kJapanese, 8, "パレットを大きく表示(&V)"},
        {"color", trMenuColor, LM::kKorean, 8, "팔레트 크게 보기(&V)..."},
        {"color", trMenuColor, LM::kJapanese, 9, "パレットグループの読み込み(&O)..."},
        {"color", trMenuColor, LM::kSpanish, 9, "Cargar grupo de paletas(&O0..."},
        {"color", trMenuColor, LM::kSpanish, 0, "Color(&C)"},
        {"color", trMenuColor, LM::kGerman, 1, "Austauschen(&S)"},
        {"color", trMenuColor, LM::kPortuguese, 4, "Círculo cromático(&W)"},
        {"color", trMenuColor, LM::kPortuguese, 5, "Transparent(&A)"},
        {"color", trMenuColor, LM::kHiragana, 0, "Color(&C)"},
        {"animation", trMenuAnimation, LM::kKorean, 15, "애니메이션 모드(&F)"},
        {"animation", trMenuAnimation, LM::kJapanese, 16, "次の (上の) フレームを選択"},
        {"animation", trMenuAnimation, LM::kChineseSimplified, 20, "显示前后的边框 (洋葱皮功能))"},
        {"animation", trMenuAnimation, LM::kChineseTraditional, 32, "不透明度合成 (洋蔥皮功能))"},
        {"animation", trMenuAnimation, LM::kChineseTraditional, 17, "選擇前一禎 (下方圖層) "},
        {"animation", trMenuAnimation, LM::kGerman, 0, "Animation(&A)"},
        {"animation", trMenuAnimation, LM::kFrench, 0, "Animation(&A)"},
        {"animation", trMenuAnimation, LM::kHiragana, 0, "Animation(&A)"},
        {"help", trMenuHelp, LM::kChineseSimplified, 3, "笔刷座标"},
        {"help", trMenuHelp, LM::kChineseTraditional, 3, "筆刷座標"},
        {"help", trMenuHelp, LM::kRussian, 0, "Открыть папку с настройками(&C)..."},
        {"help", trMenuHelp, LM::kHiragana, 0, "Open Config Folder(&C)..."},
        {"help", trMenuHelp, LM::kEnglish, 200, "Official Website..."},
    };
    for (const TMenuQuote& c : cases) {
        // The language must be selected before the lookup, which uses whichever one is current
        // when it is called.
        LanguageManager::setLanguage(c.language);
        EXPECT_EQ(c.lookup(c.id), QString::fromUtf8(c.text)) << c.table << " " << c.language << " " << c.id;
    }
    // EXPECT_EQ does not leave the function on a mismatch, so this line is still reached. An
    // ASSERT in the loop would return early and leave the last row's language set for later tests.
    LanguageManager::setLanguage(LM::kEnglish);
}

TEST(MenuTexts, ShortcutLabelsUnderEveryLanguage)
{
    // The shortcut list cleans the texts in every language, English included.
    LanguageManager::setLanguage(LM::kEnglish);
    // Both the mnemonic group and the dots go: "New(&N)..." becomes "New".
    EXPECT_EQ(plainCommandText(trMenuFile(1)), QStringLiteral("New"));
    EXPECT_EQ(plainCommandText(trMenuFile(0)), QStringLiteral("File"));
    LanguageManager::setLanguage(LM::kJapanese);
    // Only the group with the & is removed. The source text ends in "(日時を指定)(&D)...", and the
    // first pair of brackets stays because it belongs to the name.
    EXPECT_EQ(plainCommandText(trMenuFile(18)), QString::fromUtf8("名前をつけてエクスポート(日時を指定)"));
    LanguageManager::setLanguage(LM::kChineseSimplified);
    // The blank that stood before "(&B)..." is kept, so the expected label ends with it.
    EXPECT_EQ(plainCommandText(trMenuFile(16)), QString::fromUtf8("笔刷环境设定 "));
    LanguageManager::setLanguage(LM::kEnglish);
}
