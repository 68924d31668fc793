/*
 * Checks three numbered text tables: trNewImage, trFilter and trPreferences. Registrations made
 * during static initialisation tell the shared table check which ids each language translates and
 * which pairs are exceptions. The tests then cover what those lists can't express: exact wording,
 * ids that must stay empty, and the script used for one word. The tests switch the global language
 * and the translation flag of LanguageManager, so they share a fixture that restores English with
 * translation on. An id list and the quoted rows describe the same entries, so a change to a
 * translation may need both updated.
 */
#include <gtest/gtest.h>

#include <QString>

#include <utility>
#include <vector>

#include "i18n/filter_texts.h"
#include "i18n/language_manager.h"
#include "i18n/panel_texts.h"
#include "text_checks.h"

namespace {

// Id 7 is missing for Traditional Chinese, Portuguese, German, French and Russian, which splits
// their first range into 0-6 and 8-15; Spanish does have it. The European lists also end at 29, so
// Portuguese 60 falls back to "Animation", as QuotedTexts expects. Ids 16, 17 and 31-39 are in no
// list and must be empty.
const bool kNewImageTextsChecked = RegisterTextTableCheck({
    "trNewImage", trNewImage, 64, TTextCheckKind::kPlain,
    {{LanguageManager::kEnglish, "0-15,18-30,40-43,54-57,60-64"},
     {LanguageManager::kJapanese, "0-15,18-30,40-43,54-57,60-64"},
     {LanguageManager::kChineseSimplified, "0-15,18-30,40-43,54-57,60-64"},
     {LanguageManager::kChineseTraditional, "0-6,8-15,18-30,40-43,54-57,60-64"},
     {LanguageManager::kKorean, "0-15,18-30,40-43,54-57,60-64"},
     {LanguageManager::kPortuguese, "0-6,8-15,18-29"},
     {LanguageManager::kSpanish, "0-15,18-29"},
     {LanguageManager::kGerman, "0-6,8-15,18-29"},
     {LanguageManager::kFrench, "0-6,8-15,18-29"},
     {LanguageManager::kRussian, "0-6,8-15,18-29"}},
    {{LanguageManager::kGerman, 18}},  // quoted with a trailing blank
});

// Ids are grouped in blocks that mostly start on a hundred and are only partly filled: the block
// at 100 ends at 103, so 104 has to be empty. IdsWithoutTextAreEmptyInEveryLanguage names many of
// these edges one by one, so filling a gap means changing both places.
const char* const kFilterAllIds =
    "0-3,100-103,200-201,300-304,310-314,400,500-503,600-602,700-702,800-803,900-901,1000-1018,1050-1058,"
    "1100-1112,1200-1208,1300-1309,1400,1500,1600-1604,1700-1703,1800-1801";
// The range at 600 stops one short of the full list, which runs to 602. Portuguese 601 is
// therefore "Valor", while 602 comes back in English as "Preview".
const char* const kFilterEuropeanIds = "0-3,100-103,600-601,900-901";

// The bound 1900 lies well past the last listed id, 1801, and the ids between them have no text in
// any language.
const bool kFilterTextsChecked = RegisterTextTableCheck({
    "trFilter", trFilter, 1900, TTextCheckKind::kPlain,
    {{LanguageManager::kEnglish, kFilterAllIds},
     {LanguageManager::kJapanese, kFilterAllIds},
     {LanguageManager::kChineseSimplified, kFilterAllIds},
     {LanguageManager::kChineseTraditional, kFilterAllIds},
     {LanguageManager::kKorean, kFilterAllIds},
     {LanguageManager::kPortuguese, kFilterEuropeanIds},
     {LanguageManager::kSpanish, kFilterEuropeanIds},
     {LanguageManager::kGerman, kFilterEuropeanIds},
     {LanguageManager::kFrench, kFilterEuropeanIds},
     {LanguageManager::kRussian, kFilterEuropeanIds}},
    {},
});

// Single numbers such as 26 and 110 are entries that stand alone, with empty ids on both sides: 25
// and 27 are both expected to be empty.
const char* const kPreferencesAllIds =
    "0-11,16-22,26,41-46,50-54,60-63,70-73,80-83,90-91,100-102,110,120-121,130-132";
// Differs from the full list in two places: 83 and 130-132 are left out. Those ids read as
// English, for example Traditional Chinese 130 gives "Dominant Hand" and Korean 132 gives
// "Left-Handed (left-handed cursor)".
const char* const kPreferencesChineseKoreanIds =
    "0-11,16-22,26,41-46,50-54,60-63,70-73,80-82,90-91,100-102,110,120-121";
// Stops at 10 where the other lists go on to 11, so Portuguese 11 reads "Disabled". Nothing after
// 26 is translated, which is why Russian 45 gives "Wintab Settings".
const char* const kPreferencesEuropeanIds = "0-10,16-22,26";

// Each excepted id is also in the list of its language, because the entry exists there even though
// its text matches the English. Taking an id out of the list is a different statement from
// excepting it.
const bool kPreferencesTextsChecked = RegisterTextTableCheck({
    "trPreferences", trPreferences, 132, TTextCheckKind::kPlain,
    {{LanguageManager::kEnglish, kPreferencesAllIds},
     {LanguageManager::kJapanese, kPreferencesAllIds},
     {LanguageManager::kChineseSimplified, kPreferencesChineseKoreanIds},
     {LanguageManager::kChineseTraditional, kPreferencesChineseKoreanIds},
     {LanguageManager::kKorean, kPreferencesChineseKoreanIds},
     {LanguageManager::kPortuguese, kPreferencesEuropeanIds},
     {LanguageManager::kSpanish, kPreferencesEuropeanIds},
     {LanguageManager::kGerman, kPreferencesEuropeanIds},
     {LanguageManager::kFrench, kPreferencesEuropeanIds},
     {LanguageManager::kRussian, kPreferencesEuropeanIds}},
    // The pen-pressure interfaces keep their English names in the Asian languages.
    {{LanguageManager::kJapanese, 71}, {LanguageManager::kJapanese, 72}, {LanguageManager::kJapanese, 73},
     {LanguageManager::kJapanese, 80}, {LanguageManager::kChineseSimplified, 71},
     {LanguageManager::kChineseSimplified, 72}, {LanguageManager::kChineseSimplified, 73},
     {LanguageManager::kChineseSimplified, 80}, {LanguageManager::kChineseTraditional, 71},
     {LanguageManager::kChineseTraditional, 72}, {LanguageManager::kChineseTraditional, 73},
     {LanguageManager::kChineseTraditional, 80}, {LanguageManager::kKorean, 71}, {LanguageManager::kKorean, 72},
     {LanguageManager::kKorean, 73}, {LanguageManager::kKorean, 80}},
});

class DialogTableTexts : public ::testing::Test {
protected:
    // Both settings outlive a test, and IdsWithoutTextAreEmptyInEveryLanguage ends with
    // translation off. QuotedTexts and FamilyWordScript set only the language, so they would read
    // English everywhere if the flag were not turned back on here.
    void TearDown() override
    {
        LanguageManager::setLanguage(LanguageManager::kEnglish);
        LanguageManager::setTranslationEnabled(true);
    }
};

}  // namespace

// Gaps inside a block, ids after a block's last entry, beyond the table and below zero: an empty text that is
// not null, in every language and with translation off.
TEST_F(DialogTableTexts, IdsWithoutTextAreEmptyInEveryLanguage)
{
    // The ids are kept in a vector because the three tables need lists of different lengths.
    struct Case {
        const char* table;
        QString (*lookup)(int);
        std::vector<int> ids;
    };
    // Ids were picked at the edges of ranges: for trNewImage, 31 and 39 are the ends of the gap
    // between 30 and 40, and 65 follows the last entry. The negative ids matter because C++
    // division rounds toward zero: a lookup that found its block with id / 100 would place -50 and
    // -99 in block 0, next to real texts.
    const Case cases[] = {
        {"trNewImage", trNewImage, {16, 17, 31, 35, 39, 44, 50, 53, 58, 59, 65, 100, -1, -64, -100}},
        {"trFilter", trFilter,
         {4, 50, 99, 104, 202, 305, 309, 315, 401, 504, 599, 603, 703, 804, 902, 1019, 1030, 1049, 1059, 1099,
          1113, 1209, 1310, 1401, 1501, 1605, 1704, 1802, 1899, 1900, 1901, 2000, 100000, -1, -50, -99, -100,
          -1000}},
        {"trPreferences", trPreferences,
         {12, 15, 23, 25, 27, 40, 47, 49, 55, 59, 64, 69, 74, 79, 84, 89, 92, 99, 103, 109, 111, 119, 122, 129, 133,
          200, -1, -132}},
    };
    // Tries each id in every language, first with translation on and then with it off. An empty
    // entry must neither fall back to some English text nor change with the switch.
    for (int language = 0; language < LanguageManager::kLanguageCount; ++language) {
        for (bool translate : {true, false}) {
            LanguageManager::setLanguage(language);
            LanguageManager::setTranslationEnabled(translate);
            for (const Case& c : cases)
                for (int id : c.ids) {
                    const QString text = c.lookup(id);
                    // Both conditions are needed, since isEmpty() alone would also accept a null
                    // QString. The text goes into the message so that a failure shows which entry
                    // was returned instead.
                    EXPECT_TRUE(text.isEmpty() && !text.isNull())
                        << c.table << " language " << language << " id " << id << " \"" << text.toStdString()
                        << "\"";
                }
        }
    }
}

// Texts kept exactly as given, odd blanks, brackets and words included.
TEST_F(DialogTableTexts, QuotedTexts)
{
    using L = LanguageManager;
    struct Case {
        QString (*lookup)(int);
        int language;
        int id;
        const char* text;
    };
    // Rows hold translations as well as fallbacks, and the id lists above tell which is which.
    // Filter 601 is in the Portuguese list, so "Valor" is a translation; German 200 is not in its
    // list, so "Tone Curve" is the English text. Some rows keep details that are easy to tidy away
    // by accident, such as the trailing blank of German 18, the double blank in Russian 4 and the
    // U+3000 in English 61.
    const Case cases[] = {
        // New image
        {trNewImage, L::kEnglish, 61, "Create Folder\u3000for Frame"},
        {trNewImage, L::kJapanese, 5, "8 bit レイヤー"},
        {trNewImage, L::kJapanese, 7, "LINE スタンプ"},
        {trNewImage, L::kJapanese, 18, "商業誌 4コマ"},
        {trNewImage, L::kJapanese, 26, "商業誌 4コマ (タイトルあり)"},
        {trNewImage, L::kChineseSimplified, 5, "8bit图层"},
        {trNewImage, L::kChineseSimplified, 7, "LINE贴图"},
        {trNewImage, L::kChineseSimplified, 8, "明信片（日本）"},
        {trNewImage, L::kChineseSimplified, 11, "漫画原稿"},
        {trNewImage, L::kChineseSimplified, 22, "背景色"},
        {trNewImage, L::kChineseSimplified, 23, "透明"},
        {trNewImage, L::kChineseTraditional, 7, "LINE Stickers"},
        {trNewImage, L::kChineseTraditional, 8, "明信片(日本)"},
        {trNewImage, L::kChineseTraditional, 10, "標準"},
        {trNewImage, L::kChineseTraditional, 23, "透明"},
        {trNewImage, L::kChineseTraditional, 26, "商業誌 四格漫畫(含標題）"},
        {trNewImage, L::kChineseTraditional, 29, "白"},
        {trNewImage, L::kKorean, 18, "4컷 만화"},
        {trNewImage, L::kKorean, 54, "RGB 프로파일"},
        {trNewImage, L::kKorean, 56, "RGB 프로파일 선택"},
        {trNewImage, L::kPortuguese, 7, "LINE Stickers"},
        {trNewImage, L::kPortuguese, 18, "Yonkoma"},
        {trNewImage, L::kPortuguese, 60, "Animation"},
        {trNewImage, L::kSpanish, 7, "Pegatinas LINE"},
        {trNewImage, L::kSpanish, 18, "Yonkoma"},
        {trNewImage, L::kSpanish, 24, "Color"},
        {trNewImage, L::kGerman, 0, "Weite"},
        {trNewImage, L::kGerman, 9, "Breite und Höhe umkehren"},
        {trNewImage, L::kGerman, 10, "Standard"},
        {trNewImage, L::kGerman, 11, "Comic"},
        {trNewImage, L::kGerman, 18, "Vier-Panel-Comic "},
        {trNewImage, L::kGerman, 20, "Panels"},
        {trNewImage, L::kGerman, 23, "Transparent"},
        {trNewImage, L::kFrench, 10, "Standard"},
        {trNewImage, L::kFrench, 15, "Template"},
        {trNewImage, L::kFrench, 18, "Yonkoma"},
        {trNewImage, L::kFrench, 23, "Transparent"},
        {trNewImage, L::kRussian, 4, "Цветовой  слой"},
        {trNewImage, L::kRussian, 18, "Йонкома"},
        // Filters
        {trFilter, L::kJapanese, 103, "色相・彩度・明度"},
        {trFilter, L::kJapanese, 301, "RGB平均"},
        {trFilter, L::kJapanese, 302, "255 - RGB平均"},
        {trFilter, L::kJapanese, 310, "R成分"},
        {trFilter, L::kJapanese, 400, "色収差/RGBずらし"},
        {trFilter, L::kJapanese, 1003, "七宝 2"},
        {trFilter, L::kJapanese, 1006, "矢絣 2"},
        {trFilter, L::kJapanese, 1017, "縦縞"},
        {trFilter, L::kJapanese, 1300, "ウニフラッシュ"},
        {trFilter, L::kChineseSimplified, 103, "色相 / 彩度 / 明度"},
        {trFilter, L::kChineseSimplified, 302, "255 - 平均RGB"},
        {trFilter, L::kChineseSimplified, 310, "R成分"},
        {trFilter, L::kChineseSimplified, 400, "色差"},
        {trFilter, L::kChineseSimplified, 1003, "景泰蓝2"},
        {trFilter, L::kChineseSimplified, 1006, "矢羽根2"},
        {trFilter, L::kChineseSimplified, 1017, "固定纵横比例"},
        {trFilter, L::kChineseSimplified, 1300, "集中线"},
        {trFilter, L::kChineseSimplified, 1100, "集中线"},
        {trFilter, L::kChineseTraditional, 103, "色相 / 彩度 / 明度"},
        {trFilter, L::kChineseTraditional, 302, "255 - 平均RGB"},
        {trFilter, L::kChineseTraditional, 310, "R成分"},
        {trFilter, L::kChineseTraditional, 400, "色差"},
        {trFilter, L::kChineseTraditional, 701, "強度"},
        {trFilter, L::kChineseTraditional, 1017, "固定縱橫比例"},
        {trFilter, L::kChineseTraditional, 1100, "集中線"},
        {trFilter, L::kChineseTraditional, 1300, "集中線"},
        {trFilter, L::kChineseTraditional, 1601, "強度"},
        {trFilter, L::kKorean, 103, "색조/채도/명도"},
        {trFilter, L::kKorean, 302, "255 - RGB 평균"},
        {trFilter, L::kKorean, 310, "R 성분"},
        {trFilter, L::kKorean, 1000, "바다 (세이가이하)"},
        {trFilter, L::kPortuguese, 0, "Entrada"},
        {trFilter, L::kPortuguese, 100, "Matiz"},
        {trFilter, L::kPortuguese, 103, "Matiz/Saturação/Brilho"},
        {trFilter, L::kPortuguese, 600, "Desfoque Gaussiano"},
        {trFilter, L::kPortuguese, 601, "Valor"},
        {trFilter, L::kPortuguese, 602, "Preview"},
        {trFilter, L::kPortuguese, 900, "Mosaico"},
        {trFilter, L::kSpanish, 0, "Entrada"},
        {trFilter, L::kSpanish, 100, "Matiz"},
        {trFilter, L::kSpanish, 601, "Valor"},
        {trFilter, L::kSpanish, 900, "Mosaico"},
        {trFilter, L::kGerman, 2, "Ebenen"},
        {trFilter, L::kGerman, 200, "Tone Curve"},
        {trFilter, L::kFrench, 101, "Saturation"},
        {trFilter, L::kRussian, 103, "Тон Насыщенность Яркость"},
        {trFilter, L::kHiragana, 1300, "Sea Urchin Flash"},
        // Preferences
        {trPreferences, L::kJapanese, 1, "反転 (上方向で拡大表示、下方向で縮小表示)"},
        {trPreferences, L::kJapanese, 3, "度"},
        {trPreferences, L::kJapanese, 5, "Jpeg品質"},
        {trPreferences, L::kJapanese, 7, "固定ズーム"},
        {trPreferences, L::kJapanese, 19, "起動時にアンチエイリアスを有効にする"},
        {trPreferences, L::kJapanese, 71, "Touch PC + Pen Tablet (Wintab)"},
        {trPreferences, L::kJapanese, 80, "Windows Pointer API"},
        {trPreferences, L::kChineseSimplified, 3, "度"},
        {trPreferences, L::kChineseSimplified, 5, "Jpeg质量"},
        {trPreferences, L::kChineseSimplified, 72, "PC + Pen Tablet (Wintab)"},
        {trPreferences, L::kChineseSimplified, 83, "At the end of rotation, snap if close to 0 degrees"},
        {trPreferences, L::kChineseTraditional, 3, "度"},
        {trPreferences, L::kChineseTraditional, 73, "Tablet PC"},
        {trPreferences, L::kChineseTraditional, 110, "圖層列表的字型t"},
        {trPreferences, L::kChineseTraditional, 130, "Dominant Hand"},
        {trPreferences, L::kKorean, 3, "도"},
        {trPreferences, L::kKorean, 5, "Jpeg 품질"},
        {trPreferences, L::kKorean, 80, "Windows Pointer API"},
        {trPreferences, L::kKorean, 132, "Left-Handed (left-handed cursor)"},
        {trPreferences, L::kPortuguese, 1, "Inverter"},
        {trPreferences, L::kPortuguese, 3, "grau"},
        {trPreferences, L::kPortuguese, 5, "Qualidade JPEG"},
        {trPreferences, L::kPortuguese, 7, "Zoom por Predefinição %"},
        {trPreferences, L::kPortuguese, 11, "Disabled"},
        {trPreferences, L::kSpanish, 1, "Invertir"},
        {trPreferences, L::kSpanish, 3, "°"},
        {trPreferences, L::kSpanish, 7, "Zoom predeterminado"},
        {trPreferences, L::kGerman, 1, "Invertieren"},
        {trPreferences, L::kGerman, 3, "Grad"},
        {trPreferences, L::kGerman, 7, "Vergrößern durch Voreinstellung %"},
        {trPreferences, L::kGerman, 22, "Pipette"},
        {trPreferences, L::kFrench, 1, "Inverser"},
        {trPreferences, L::kFrench, 3, "Degré"},
        {trPreferences, L::kFrench, 7, "Faire un zoom par % d'intervalle prédéfini"},
        {trPreferences, L::kFrench, 22, "Pipette"},
        {trPreferences, L::kRussian, 1, "Инверсия"},
        {trPreferences, L::kRussian, 3, "градус"},
        {trPreferences, L::kRussian, 7, "Увеличить на определенный %"},
        {trPreferences, L::kRussian, 45, "Wintab Settings"},
    };
    // The language is set for each row, so the order of the rows doesn't matter. The texts are
    // decoded as UTF-8, so the file must be saved and compiled with that encoding.
    for (const Case& c : cases) {
        LanguageManager::setLanguage(c.language);
        EXPECT_EQ(c.lookup(c.id), QString::fromUtf8(c.text)) << "language " << c.language << " id " << c.id;
    }
}

// The family word: Japanese and Korean write it in their own script, both Chinese forms in Latin letters.
TEST_F(DialogTableTexts, FamilyWordScript)
{
    // contains() is case-sensitive by default, so the word must appear with exactly this capital
    // letter.
    const QString family = QStringLiteral("Tamrel");
    // The flag says whether the Latin spelling is expected. The European languages are left out:
    // their lists end at 26, so for id 53 they would only repeat the English row.
    const std::pair<int, bool> cases[] = {
        {LanguageManager::kEnglish, true},  {LanguageManager::kJapanese, false},
        {LanguageManager::kKorean, false},  {LanguageManager::kChineseSimplified, true},
        {LanguageManager::kChineseTraditional, true},
    };
    // Looks for the word alone, so the rest of preference text 53 can be reworded without breaking
    // this test.
    for (const auto& c : cases) {
        LanguageManager::setLanguage(c.first);
        EXPECT_EQ(trPreferences(53).contains(family), c.second) << c.first;
    }
}
