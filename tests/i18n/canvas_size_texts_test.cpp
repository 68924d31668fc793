/*
 * Registers two text lookups with the shared table check, giving the highest id, the ids that have
 * their own text in each language, and the language and id pairs treated as exceptions.
 */
#include "i18n/canvas_size_texts.h"
#include "i18n/language_manager.h"
#include "tests/i18n/text_checks.h"

namespace {

using LM = LanguageManager;

// The lists differ at their ends: Portuguese, Spanish, French and Russian stop at 15, while German
// stops at 13, so 16 is listed for no European language.
const bool kCanvasSizeChecked = RegisterTextTableCheck({
    "trCanvasSize", trCanvasSize, 16, TTextCheckKind::kPlain,
    {{LM::kEnglish, "0-8,10-11,13,15-16"}, {LM::kJapanese, "0-8,10-11,13,15-16"},
     {LM::kChineseSimplified, "0-8,10-11,13,15-16"}, {LM::kChineseTraditional, "0-8,10-11,13,15-16"},
     {LM::kKorean, "0-8,10-11,13,15-16"}, {LM::kPortuguese, "0-8,10-11,13,15"}, {LM::kSpanish, "0-8,10-11,13,15"},
     {LM::kGerman, "0-8,10-11,13"}, {LM::kFrench, "0-8,10-11,13,15"}, {LM::kRussian, "0-8,10-11,13,15"}},
    {{LM::kSpanish, 15}},  // "Tamaño actual " ends with a blank
});

const bool kImageSizeChecked = RegisterTextTableCheck({
    "trImageSize", trImageSize, 5, TTextCheckKind::kPlain,
    {{LM::kEnglish, "0-1,4-5"}, {LM::kJapanese, "0-1,4-5"}, {LM::kChineseSimplified, "0-1,4-5"},
     {LM::kChineseTraditional, "0-1,4-5"}, {LM::kKorean, "0-1,4-5"}, {LM::kPortuguese, "0-1,4-5"},
     {LM::kSpanish, "0-1,4-5"}, {LM::kGerman, "0-1,4-5"}, {LM::kFrench, "0-1,4-5"}, {LM::kRussian, "0-1,4-5"}},
    {},
});

}  // namespace
