/*
 * Supplies the English texts for layer commands, layer properties and blend modes. trLayer looks
 * an id up directly in the layer table, while blendModeLabel starts from a blend mode number and
 * first maps it to a text id. Most modes then go through trLayer; the two without a row there are
 * looked up by mode number in a small second table.
 */
#include "i18n/panel_texts.h"

#include "i18n/text_table.h"

namespace layer_table {

constexpr TTextEntry kEnglish[] = {
    {0, "Add Layer"},
    {1, "Duplicate Layer"},
    {2, "Merge Down Layer"},
    {3, "Delete Layer"},
    {4, "Add Layer (8bpp)"},
    {5, "Add Layer (1bpp)"},
    {6, "Add Layer Folder"},
    {100, "Set foreground color as layer color"},
    {101, "Set layer color as foreground color"},
    {104, "Combine In Folder"},
    {105, "Import As Selection"},
    {106, "Import As Selection (Add)"},
    {107, "Import an Image as a New Layer..."},
    {108, "Cannot add to this layer position"},
    {109, "Convert Text Layer to Image Layer"},
    {110, "Merge Folder"},
    {200, "Merge All Layers"},
    {203, "Merge Including Background Color (Recommended)"},
    {204, "Preserve Invisible Layers"},
    {205, "Preserve Text Layers"},
    {300, "Opacity"},
    {301, "Blending"},
    {302, "Protect Alpha"},
    {303, "Clipping"},
    {304, "Lock"},
    {305, "Visible"},
    {306, "Draft"},
    {310, "Normal"},
    {311, "Multiply"},
    {312, "Add"},
    {313, "Overlay"},
    {314, "Screen"},
    {315, "Pass Through"},
    {316, "Lighten"},
    {317, "Darken"},
    {318, "Difference"},
    {319, "Color Dodge"},
    {320, "Color Burn"},
    {321, "Soft Light"},
    {322, "Hard Light"},
    {323, "Hue"},
    {324, "Saturation"},
    {325, "Color"},
    {326, "Luminosity"},
    {328, "Divide"},
    {329, "Exclusion"},
    {330, "Subtract"},
    {331, "Show only Active Layer"},
    {333, "Linear Burn"},
    {400, "Name"},
    {401, "Draft Layer"},
    {402, "Layer Property"},
    {403, "Color"},
    {411, "Effect"},
    {412, "None"},
    {413, "Watercolor edge"},
    {414, "Watercolor edge (Cloudy)"},
    {418, "Halftoning"},
    {419, "Halftone density"},
    {420, "lines"},
    {422, "Circle"},
    {423, "Horizontal line"},
    {424, "Vertical line"},
    {425, "Enable"},
    {426, "Number of display frames"},
    {427, "frames"},
};

constexpr TTextSection kSections[] = {
    TextSection(LanguageManager::kEnglish, kEnglish),
};

constexpr TTextTable kTable = TextTable(kSections);

}  // namespace layer_table

// The two modes the layer table has no row for.
namespace blend_extra_table {

// The ids here are the mode numbers themselves. They cannot join layer_table, where 5 is already
// "Add Layer (1bpp)".
constexpr TTextEntry kEnglish[] = {
    {5, "Inverse"},
    {15, "Linear Dodge"},
};

constexpr TTextSection kSections[] = {
    TextSection(LanguageManager::kEnglish, kEnglish),
};

constexpr TTextTable kTable = TextTable(kSections);

}  // namespace blend_extra_table

QString trLayer(int id) { return LookupText(layer_table::kTable, id); }

QString blendModeLabel(int mode)
{
    // Indexed by blend mode, giving the id in layer_table, whose order differs from that of the
    // modes: 4 gives 330, "Subtract", and 16 gives 333, "Linear Burn". -1 marks modes 5 and 15,
    // and each -1 needs a row in blend_extra_table.
    static const int kText[23] = {315, 310, 311, 312, 330, -1,  328, 313, 314, 316, 317, 318,
                                  329, 319, 320, -1,  333, 321, 322, 323, 324, 325, 326};
    // 23 is the length of kText and has to change with it. A mode outside the array, negative or
    // too large, is labelled "Normal" (310).
    if (mode < 0 || mode >= 23)
        return trLayer(310);
    // The extra table is searched with the mode, not with the -1 found in kText: mode 15 gives
    // "Linear Dodge".
    return kText[mode] < 0 ? LookupText(blend_extra_table::kTable, mode) : trLayer(kText[mode]);
}
