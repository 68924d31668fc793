#include "i18n/navigator_texts.h"

#include "i18n/text_table.h"

namespace {

const TTextEntry kNavigatorTexts[] = {
    {0, "Zoom In"},
    {1, "Zoom Out"},
    {2, "Fit to Window Size"},
    {3, "Rotate Left"},
    {4, "Clear Rotation"},
    {5, "Rotate Right"},
    {6, "Flip Horizontally"},
};

}  // namespace

QString trNavigator(int id) { return LookupText(kNavigatorTexts, id); }
