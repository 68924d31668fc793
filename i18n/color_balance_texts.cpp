#include "i18n/color_balance_texts.h"

#include "i18n/text_table.h"

namespace {

const TTextEntry kColorBalanceTexts[] = {
    {200, "Color Balance"}, {201, "Red"},    {202, "Green"},  {203, "Blue"},
    {204, "Cyan"},          {205, "Mazenda"}, {206, "Yellow"}, {207, "Reset"},
};

}  // namespace

QString trColorBalance(int id) { return LookupText(kColorBalanceTexts, id); }
