#include "i18n/panel_texts.h"

#include "i18n/text_table.h"

namespace {

const TTextEntry kLayerPanelTexts[] = {
    {302, "Protect Alpha"},
    {303, "Clipping"},
    {304, "Lock"},
    {305, "Visible"},
    {306, "Draft"},
};

const TTextEntry kNewImageTexts[] = {
    {0, "Width"},
    {1, "Height"},
};

const TTextEntry kShortcutTexts[] = {
    {0, "Shortcut Settings"},
    {1, "Enter the shortcut key"},
    {2, "The key exists already"},
    {3, "Prioritize to overwrite"},
    {4, "Edit"},
    {5, "Clear"},
    {6, "Initialize"},
    {7, "Action"},
    {8, "Shortcut"},
    {9, "Overwrite"},
    {10, "Restore default settings?"},
};

}  // namespace

QString trLayer(int id) { return LookupText(kLayerPanelTexts, id); }
// The brush list's and the preferences' English entries come with their panels and dialogs.
QString trBrushList(int id) { return LookupText(nullptr, nullptr, id); }
QString trNewImage(int id) { return LookupText(kNewImageTexts, id); }
QString trPreferences(int id) { return LookupText(nullptr, nullptr, id); }
QString trShortcut(int id) { return LookupText(kShortcutTexts, id); }
