#include "i18n/save_close_texts.h"

#include "i18n/text_table.h"

namespace {

const TTextEntry kSaveCloseTexts[] = {
    {0, "Save data before closing?"},
    {3, "Failed to save\n\n(There is a possibility to be saved under a different name)"},
    {14, "Does it apply to hidden layers?"},
};

}  // namespace

QString trSaveClose(int id) { return LookupText(kSaveCloseTexts, id); }
