#include "i18n/canvas_size_texts.h"
#include "i18n/language_manager.h"
#include "tests/i18n/text_checks.h"

namespace {

const bool kCanvasSizeChecked = RegisterTextTableCheck({
    "trCanvasSize", trCanvasSize, 16, TTextCheckKind::kPlain, {{LanguageManager::kEnglish, "0-8,10-11,13,16"}}, {}});
const bool kImageSizeChecked = RegisterTextTableCheck({
    "trImageSize", trImageSize, 5, TTextCheckKind::kPlain, {{LanguageManager::kEnglish, "0-1,4-5"}}, {}});

}  // namespace
