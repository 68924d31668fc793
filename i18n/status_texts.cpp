#include "i18n/status_texts.h"

#include <QCoreApplication>

namespace {

// English, by id; an empty entry has no text in any language.
const char* const kStatusEnglish[kStatusTextCount] = {
    // Layer kinds
    "Layer",
    "Paste",
    "Folder",
    "Frame",
    "Mask",
    "Stencil",
    // Shape kinds (English in every language)
    "Rect",
    "Ellipse",
    "Polygon",
    "Line",
    "Frame",
    "",
    "Stroke",
    // Status-bar hints
    "Draw a straight line by holding down Shift, Change a brush size by holding down Ctrl+Alt and dragging, "
    "A+click to activate layer",
    "Drawing Layer is Hidden",
    "Drawing Layer is Locked",
    "Drawing Layer is being Processed",
    "Brush Type not Compatible with Destination Layer",
    "[Edge Pen] Draw without overlapping by holding down the Ctrl key",
    "[Edge Pen] An opaque brush that enables you to draw with an edge",
    "Add by holding down Shift. Delete by holding down Ctrl.",
    "Cannot be edited because the layer is locked",
    "Rotate 15 degrees by holding down Ctrl",
    "Move Horizontally/Perpendicularly by holding down Shift",
    "Zoom In by Clicking. ",
    "Zoom Out by Clicking. ",
    "Zoom In and Out by dragging up and down.",
    "Zoom In and Out by dragging left and right.",
    "Determine a vanishing point with 4 clicks.",
    "Move snap vertex by Ctrl + drag",
    "Create ellipse snap by Ctrl + drag",
    "Divide horizontally and vertically by dragging, divide on angles by holding Shift",
    "Specify the base point by Ctrl+Click (Canvas)",
    "Clicking Ctrl and dragging will allow for length to be preserved",
    "Get canvas color with +Shift",
    "Get active layer color with +Shift",
};

}  // namespace

QString trStatus(int id)
{
    if (id < 0 || id >= kStatusTextCount || !kStatusEnglish[id][0])
        return QString();
    // As QObject::tr: the literal in UTF-8, in the context of QObject.
    return QCoreApplication::translate("QObject", kStatusEnglish[id]);
}

QString textStatusW(int id)
{
    return trStatus(id);
}
