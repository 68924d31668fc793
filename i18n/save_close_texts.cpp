#include "i18n/save_close_texts.h"

#include "i18n/text_table.h"

namespace save_close_table {

constexpr TTextEntry kEnglish[] = {
    {0, "Save data before closing?"},
    {2, "Save Image"},
    {3, "Failed to save\n\n(There is a possibility to be saved under a different name)"},
    {4, "Layers cannot be saved with this format. Do you want to proceed?"},
    {5, "Memory Error (lack of memory).\nThere is a possibility the image is too large."},
    {8, "Export Image (CMYK format PSD)"},
    {9, "Please activate \"CMYK Soft Proof\" from the \"View\" menu and perform CMYK preview"},
    {10, "Delete Cropped Area?"},
    {11, "Layer data is missing"},
    {12, "Import an image as a new layer"},
    {13, "The text layer will be rasterized, is that correct?\n\n(To save the text layer in a re-editable state, "
         "please save it in KVP format)"},
    {14, "Does it apply to hidden layers?"},
    {15, "Export Image (APNG)"},
    {16, "Export Image (Animated GIF)"},
    {17, "The width and height must be within 256 px"},
    {18, "Export Image (ICO)"},
    {21, "Saving Time-lapse File"},
    {22, "Finished Time-lapse Recording.\n\nConvert Timelapse File (APNG) to Animated GIF?"},
    {23, "frames"},
    {24, "sec"},
    {25, "Source File"},
    {26, "Main memory is under pressure. Memory was released in emergency processing. Please save again."},
    {27, "Export Image (Base64 PNG)"},
    {28, "Export Image (MP4)"},
};

constexpr TTextSection kSections[] = {
    TextSection(LanguageManager::kEnglish, kEnglish),
};

constexpr TTextTable kTable = TextTable(kSections);

}  // namespace save_close_table

QString trSaveClose(int id) { return LookupText(save_close_table::kTable, id); }
