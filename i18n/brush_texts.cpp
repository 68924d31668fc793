/*
 * Finds a brush text by id in a table of English strings and passes it through Qt's translation.
 * Only English is stored here; other languages come from the translators installed in the
 * application. trBrushMessage and trBrushEdit differ only in the table they search, so the same id
 * can mean different things: 10 is "Pen (Fade In/Out)" in one and "Blur" in the other.
 */
#include "i18n/brush_texts.h"

#include <QCoreApplication>

#include <utility>

namespace {

using TEntry = std::pair<int, const char*>;

// Texts 41 to 44 begin with a space because they are suffixes: "Watercolor" followed by 41 reads
// "Watercolor (Soft)".
const TEntry kMessage[] = {
    {0, "Pen"},
    {1, "Pencil"},
    {2, "AirBrush"},
    {3, "Eraser"},
    {4, "Watercolor"},
    {5, "Blur"},
    {6, "Smudge"},
    {10, "Pen (Fade In/Out)"},
    {41, " (Soft)"},
    {42, " (Canvas)"},
    {43, " (Sketchbook)"},
    {44, " (Bleeding)"},
    {100, "Marker"},
    {101, "Fluffy"},
    {102, "Symmetry"},
    {103, "Symmetry Rotate"},
    {104, "Thorn"},
    {105, "Kakeami"},
    {106, "Polka Dot"},
    {107, "Analog"},
    {115, "Leaf"},
    {116, "Flower"},
    {117, "Particle"},
    {118, "Flat Brush"},
    {119, "Star"},
    {120, "Stalk"},
    {121, "Arrow"},
    {122, "Raimon"},
};

const TEntry kEdit[] = {
    {0, "Name"},
    {1, "Type"},
    {2, "Pen"},
    {3, "AirBrush"},
    {4, "Eraser"},
    {5, "Width"},
    {6, "Min Width"},
    {7, "Size by Pressure"},
    {8, "Opacity by Pressure"},
    {9, "Edit Brush"},
    {10, "Blur"},
    {13, "Watercolor"},
    {16, "Soft Edge"},
    {17, "Bitmap"},
    {22, "Scatter"},
    {29, "Scatter Watercolor"},
    {30, "Smudge"},
    {31, "Brush Script"},
    {32, "Force Fade In/Out"},
    {33, "Edge Pen"},
    {35, "Pattern"},
    {36, "Bitmap Watercolor"},
    {43, "Roller (Ribbon)"},
    {48, "Mix"},
    {49, "Option"},
    {50, "Pen Pressure Correction"},
    {52, "Blend"},
    {60, "Texture"},
    {61, "Brush Texture"},
    {62, "Texture Blend"},
    {63, "Texture Effect"},
    {64, "Multiply"},
    {65, "Subtract"},
    {66, "Scatter Mix"},
    {68, "Post Processing"},
    {70, "Enable Post Processing"},
    {71, "Set Preset Values"},
    {72, "Pressure at Stylus"},
    {73, "Pressure at Mouse"},
    {74, "Force Fade In Length"},
    {75, "Force Fade Out Length"},
    {76, "Ink Pool Length (In)"},
    {77, "Ink Pool Length (Out)"},
    {78, "Ink Pool Strength (In)"},
    {79, "Ink Pool Strength (Out)"},
    {80, "Fade In/Out Shape"},
    {81, "Linear"},
    {82, "Smooth"},
    {83, "Drop Shape"},
    {84, "Ink Pool Shape"},
    {90, "Ink Pool"},
    {91, "Drawn Lettering"},
    {101, "Revert to Original Settings"},
    {102, "Opacity"},
    {103, "Randomly Shift Coordinates for Each Stroke"},
    {104, "Material"},
};

// The English text is also the translation key, so rewording a row detaches it from its existing
// translations. Without a translation Qt returns the English text itself. N comes from the array,
// so added rows need no count.
template <size_t N>
QString Lookup(const TEntry (&table)[N], int id)
{
    for (const TEntry& e : table)
        if (e.first == id)
            return QCoreApplication::translate("QObject", e.second);
    // An id in a gap, such as 7 in kMessage, ends here with a null QString, which also tests as
    // empty.
    return QString();
}

}  // namespace

QString trBrushMessage(int id) { return Lookup(kMessage, id); }
QString trBrushEdit(int id) { return Lookup(kEdit, id); }
