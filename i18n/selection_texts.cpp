#include "i18n/selection_texts.h"

#include "i18n/text_table.h"

namespace {

const TTextEntry kSelectionBorderTexts[] = {
    {0, "Draw Selection Border"},
    {1, "Inside"},
    {2, "Outside"},
    {3, "On Boundary"},
};

const TTextEntry kPanelDivideTexts[] = {
    {0, "Divide Comic Panel"},
    {1, "Number of vertical divisions"},
    {2, "Number of horizontal divisions"},
};

}  // namespace

QString trSelectionBorder(int id) { return LookupText(kSelectionBorderTexts, id); }
QString trPanelDivide(int id) { return LookupText(kPanelDivideTexts, id); }
