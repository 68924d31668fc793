#include "i18n/save_close_texts.h"

#include "i18n/text_table.h"

namespace {

const TTextEntry kSaveCloseTexts[] = {
    {0, "Save data before closing?"},
    {2, "Save Image"},
    {3, "Failed to save\n\n(There is a possibility to be saved under a different name)"},
    {4, "Layers cannot be saved with this format. Do you want to proceed?"},
    {5, "Memory Error (lack of memory).\nThere is a possibility the image is too large."},
    {11, "Layer data is missing"},
    {12, "Import an image as a new layer"},
    {13, "The text layer will be rasterized, is that correct?\n\n(To save the text layer in a re-editable state, "
         "please save it in KVP format)"},
    {14, "Does it apply to hidden layers?"},
    {26, "Main memory is under pressure. Memory was released in emergency processing. Please save again."},
};

}  // namespace

QString trSaveClose(int id) { return LookupText(kSaveCloseTexts, id); }
