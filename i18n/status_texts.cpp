#include "i18n/status_texts.h"

#include "i18n/text_table.h"

// One namespace per table keeps the section names apart in the unity build.
namespace status_table {

constexpr TTextEntry kEnglish[] = {
    // Layer kinds
    {0, "Layer"},
    {1, "Paste"},
    {2, "Folder"},
    {3, "Frame"},
    {4, "Mask"},
    {5, "Stencil"},
    // Shape kinds (English in every language)
    {6, "Rect"},
    {7, "Ellipse"},
    {8, "Polygon"},
    {9, "Line"},
    {10, "Frame"},
    {11, ""},
    {12, "Stroke"},
    // Status-bar hints
    {13, "Draw a straight line by holding down Shift, Change a brush size by holding down Ctrl+Alt and dragging, "
          "A+click to activate layer"},
    {14, "Drawing Layer is Hidden"},
    {15, "Drawing Layer is Locked"},
    {16, "Drawing Layer is being Processed"},
    {17, "Brush Type not Compatible with Destination Layer"},
    {18, "[Edge Pen] Draw without overlapping by holding down the Ctrl key"},
    {19, "[Edge Pen] An opaque brush that enables you to draw with an edge"},
    {20, "Add by holding down Shift. Delete by holding down Ctrl."},
    {21, "Cannot be edited because the layer is locked"},
    {22, "Rotate 15 degrees by holding down Ctrl"},
    {23, "Move Horizontally/Perpendicularly by holding down Shift"},
    {24, "Zoom In by Clicking. "},
    {25, "Zoom Out by Clicking. "},
    {26, "Zoom In and Out by dragging up and down."},
    {27, "Zoom In and Out by dragging left and right."},
    {28, "Determine a vanishing point with 4 clicks."},
    {29, "Move snap vertex by Ctrl + drag"},
    {30, "Create ellipse snap by Ctrl + drag"},
    {31, "Divide horizontally and vertically by dragging, divide on angles by holding Shift"},
    {32, "Specify the base point by Ctrl+Click (Canvas)"},
    {33, "Clicking Ctrl and dragging will allow for length to be preserved"},
    {34, "Get canvas color with +Shift"},
    {35, "Get active layer color with +Shift"},
};

constexpr TTextSection kSections[] = {
    TextSection(LanguageManager::kEnglish, kEnglish),
};

constexpr TTextTable kTable = TextTable(kSections);

// Each language's text, then the English one while the text is still empty.
constexpr TTextOptions kRoute{TTextRoute::kEnglishWhileEmpty};

}  // namespace status_table

QString trStatus(int id) { return LookupText(status_table::kTable, id, status_table::kRoute); }

QString textStatusW(int id) { return trStatus(id); }
