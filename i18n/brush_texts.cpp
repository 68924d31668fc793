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
    {33, "Edge Pen"},
    {48, "Mix"},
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
