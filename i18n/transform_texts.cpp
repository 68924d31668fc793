#include "i18n/transform_texts.h"

#include "i18n/text_table.h"

namespace {

const TTextEntry kTransformTexts[] = {
    {0, "Transform Image (Apply Free Transform by moving a vertex while holding down the Ctrl key.)"},
    {1, "Ok"},
    {2, "Cancel"},
    {3, "Filtering"},
    {4, "Perspective"},
    {5, "Nearest neighbor (Jaggies)"},
    {6, "Bilinear (Smooth)"},
    {7, "Bicubic (Sharp)"},
    {10, "Column"},
    {11, "Row"},
    {12, "Vertical Link"},
    {13, "Horizontal Link"},
    {14, "Flip"},
    {15, "Fix Center"},
    {16, "Fix Diagonal"},
    {17, "Bilateral Symmetry"},
    {18, "Upper and lower symmetry"},
    {19, "Lock Translation and Rotation"},
};

const TTextEntry kRotateTexts[] = {
    {0, "Designate Rotate Degree"},
    {1, "Angle"},
    {2, "Degree"},
};

}  // namespace

QString trTransform(int id)
{
    for (const TTextEntry& entry : kTransformTexts)
        if (entry.id == id)
            return LookupText(kTransformTexts, id);
    return QString();
}

QString trRotate(int id) { return LookupText(kRotateTexts, id); }
