#include "i18n/color_balance_texts.h"
#include "i18n/language_manager.h"
#include "text_checks.h"

namespace {

const bool kColorBalanceTextsChecked = RegisterTextTableCheck({
    "trColorBalance", trColorBalance, 207, TTextCheckKind::kPlain, {{LanguageManager::kEnglish, "200-207"}}, {}});

}  // namespace
