/*
 * Checks the texts of three lookup tables in two ways. Constants at namespace scope register each
 * table, with the ids that every listed language covers, as the program starts. The test then
 * compares quoted texts, including ids for which a language has no text of its own and English is
 * expected. The lookups take only an id and read the language from LanguageManager, so it has to
 * be set before each call.
 */
#include <gtest/gtest.h>

#include "i18n/language_manager.h"
#include "i18n/panel_texts.h"
#include "i18n/selection_texts.h"
#include "text_checks.h"

namespace {

using BrushListLM = LanguageManager;

// 21 is the highest id in the ranges. Portuguese stops at 7, so its id 8 shows the English "From
// Canvas", while Russian reaches 9 and has its own text for 8. A new translation needs its range
// widened here.
const bool kBrushListChecked = RegisterTextTableCheck({
    "trBrushList", trBrushList, 21, TTextCheckKind::kPlain,
    {{BrushListLM::kEnglish, "0-11,20,21"},
     {BrushListLM::kJapanese, "0-11,20,21"},
     {BrushListLM::kChineseSimplified, "0-11,20,21"},
     {BrushListLM::kChineseTraditional, "0-11,20,21"},
     {BrushListLM::kKorean, "0-11,20,21"},
     {BrushListLM::kPortuguese, "0-7"},
     {BrushListLM::kSpanish, "0-7"},
     {BrushListLM::kGerman, "0-7"},
     {BrushListLM::kFrench, "0-7"},
     {BrushListLM::kRussian, "0-9"}},
    // The closing blank of the German and Russian warning.
    {{BrushListLM::kGerman, 6}, {BrushListLM::kRussian, 6}},
});

// Languages without a row get English: Spanish id 1 reads "Name".
const bool kBrushGroupChecked = RegisterTextTableCheck({
    "trBrushGroup", trBrushGroup, 1, TTextCheckKind::kPlain,
    {{BrushListLM::kEnglish, "0-1"},
     {BrushListLM::kJapanese, "0-1"},
     {BrushListLM::kChineseSimplified, "0-1"},
     {BrushListLM::kChineseTraditional, "0-1"},
     {BrushListLM::kKorean, "0-1"}},
    {},
});

const bool kSelectionBorderChecked = RegisterTextTableCheck({
    "trSelectionBorder", trSelectionBorder, 3, TTextCheckKind::kPlain,
    {{BrushListLM::kEnglish, "0-3"},
     {BrushListLM::kJapanese, "0-3"},
     {BrushListLM::kChineseSimplified, "0-3"},
     {BrushListLM::kChineseTraditional, "0-3"},
     {BrushListLM::kKorean, "0-3"},
     {BrushListLM::kPortuguese, "0-3"},
     {BrushListLM::kSpanish, "0-3"},
     {BrushListLM::kGerman, "0-3"},
     {BrushListLM::kFrench, "0-3"},
     {BrushListLM::kRussian, "0-3"}},
    {},
});

}  // namespace

TEST(BrushListTexts, QuotedTextsAndFallbacks)
{
    struct Case {
        const char* table;
        QString (*lookup)(int);
        int language;
        int id;
        const char* text;
    };
    // The function pointer lets one loop serve all three tables; the table name appears only in
    // the failure message.
    const Case cases[] = {
        {"brush list", trBrushList, BrushListLM::kGerman, 6, "Script-Datei zu groß. Hinzufügen abgebrochen. "},
        {"brush list", trBrushList, BrushListLM::kRussian, 6,
         "Добавление файла будет отменено из-за высоконагруженного файла сценария. "},
        {"brush list", trBrushList, BrushListLM::kFrench, 3, "Voulez-vous supprimer le pinceau?"},
        {"brush list", trBrushList, BrushListLM::kRussian, 8, "Из холста"},
        {"brush list", trBrushList, BrushListLM::kPortuguese, 8, "From Canvas"},
        {"brush list", trBrushList, BrushListLM::kHiragana, 0, "Add Brush"},
        {"brush group", trBrushGroup, BrushListLM::kChineseSimplified, 1, "名字"},
        {"brush group", trBrushGroup, BrushListLM::kChineseTraditional, 1, "名字"},
        {"brush group", trBrushGroup, BrushListLM::kSpanish, 1, "Name"},
        {"selection border", trSelectionBorder, BrushListLM::kPolish, 3, "On Boundary"},
    };
    for (const Case& c : cases) {
        LanguageManager::setLanguage(c.language);
        EXPECT_EQ(c.lookup(c.id), QString::fromUtf8(c.text)) << c.table << " " << c.language << " " << c.id;
    }
    // The language outlives the test, so later tests in the same process would otherwise start in
    // Polish.
    LanguageManager::setLanguage(LanguageManager::kEnglish);
}
