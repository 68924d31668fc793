#include "i18n/color_balance_texts.h"
#include "i18n/language_manager.h"
#include "text_checks.h"

namespace {

using LM = LanguageManager;

// Probes -2 to 209, so the dialog's own ids 0 to 7 are checked empty.
const bool kColorBalanceTextsChecked = RegisterTextTableCheck({
    "trColorBalance", trColorBalance, 207, TTextCheckKind::kPlain,
    {{LM::kEnglish, "200-207"}, {LM::kJapanese, "200-207"}, {LM::kChineseSimplified, "200-207"},
     {LM::kChineseTraditional, "200-207"}, {LM::kKorean, "200-207"}},
    {},
});

}  // namespace
