#include "i18n/brush_texts.h"

#include <QCoreApplication>

#include <utility>

namespace {

using TEntry = std::pair<int, const char*>;

const TEntry kMessage[] = {
    {0, "Pen"},
    {1, "Pencil"},
    {2, "AirBrush"},
    {3, "Eraser"},
    {4, "Watercolor"},
    {5, "Blur"},
    {6, "Smudge"},
    {7, "Script Error"},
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
    {12, "Blur Intensity"},
    {14, "Color Mixing Level"},
    {15, "Complement"},
    {18, "Brush Spacing"},
    {21, "Apply Foreground Color"},
    {23, "Scatter Strength"},
    {24, "Particle Size"},
    {25, "Particle Random"},
    {27, "Color Jitter"},
    {28, "Hue Jitter"},
    {33, "Edge Pen"},
    {34, "Edge Width"},
    {37, "Tone"},
    {40, "Rotate Along"},
    {41, "Rotate Angle"},
    {42, "Rotate Random"},
    {44, "Draw Once"},
    {45, "Repeated"},
    {46, "Random Order"},
    {47, "Hue"},
    {48, "Mix"},
    {51, "There are no options"},
    {53, "Softness"},
    {54, "Rotate Random 2"},
    {55, "Rotation of Drawing Unit"},
    {56, "Rotation in Stroke Units"},
    {57, "When there are multiple materials, the materials are drawn randomly"},
    {58, "If there are multiple materials, it will be drawn repeatedly from the first material"},
    {67, "Material Random"},
    {69, "Color Swap"},
    {100, "All Layers"},
};

template <size_t N>
QString Lookup(const TEntry (&table)[N], int id)
{
    for (const TEntry& e : table)
        if (e.first == id)
            return QCoreApplication::translate("QObject", e.second);
    return QString();
}

}  // namespace

QString trBrushMessage(int id) { return Lookup(kMessage, id); }
QString trBrushEdit(int id) { return Lookup(kEdit, id); }
