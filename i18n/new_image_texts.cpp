/*
 * Gives the new-image dialog's texts by id. trNewImage passes the id to LookupText with a table of
 * one section, so the English text serves whatever the interface language is.
 */
#include "i18n/panel_texts.h"

#include "i18n/text_table.h"

namespace new_image_table {

constexpr TTextEntry kEnglish[] = {
    {0, "Width"},
    {1, "Height"},
    {2, "Create New Image"},
    {3, "Initial Layer"},
    {4, "Color Layer"},
    {5, "8 bit Layer"},
    {6, "Paper Size"},
    {7, "LINE Stickers"},
    {8, "Postcard (Japan)"},
    {9, "Reverse Width and Height"},
    {10, "Standard"},
    {11, "Comic"},
    {12, "Finish Line (Bookbinding)"},
    {13, "Safe Line"},
    {14, "Bleed"},
    {15, "Template"},
    {18, "Yonkoma"},
    {19, "History"},
    {20, "Panels"},
    {21, "Resolution"},
    {22, "Background Color"},
    {23, "Transparent"},
    {24, "Color"},
    {25, "Comic Guide Lines Settings"},
    {26, "Yonkoma (Title)"},
    {27, "Spread / Cover Page"},
    {28, "Frame Width"},
    {29, "White"},
    {30, "Spine Width"},
    {40, "Delete History"},
    {41, "Business Card (JP)"},
    {42, "Trading Card"},
    {43, "Trading Card (Small)"},
    {54, "RGB Profile"},
    {55, "CMYK Profile"},
    {56, "Select RGB Profile"},
    {57, "Select CMYK Profile"},
    {60, "Animation"},
    {61, "Create Folder\u3000for Frame"},
    {62, "Number of Frames"},
    {63, "Frame"},
    {64, "Frame Rate"},
};

constexpr TTextSection kSections[] = {
    TextSection(LanguageManager::kEnglish, kEnglish),
};

constexpr TTextTable kTable = TextTable(kSections);

}  // namespace new_image_table

QString trNewImage(int id) { return LookupText(new_image_table::kTable, id); }
