#include "i18n/panel_texts.h"

#include "i18n/text_table.h"

namespace {

const TTextEntry kLayerPanelTexts[] = {
    {200, "Merge All Layers"},
    {203, "Merge Including Background Color (Recommended)"},
    {204, "Preserve Invisible Layers"},
    {205, "Preserve Text Layers"},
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

const TTextEntry kComicPanelTexts[] = {
    {1300, "Comic Panel Property"},
    {1301, "Line Width"},
    {1302, "Border Color"},
    {1303, "Black"},
    {1304, "Foreground Color"},
    {1305, "Position"},
    {1306, "Unspecified"},
    {1307, "Inner Frame"},
    {1308, "Outer Frame"},
};

const TTextEntry kBrushListTexts[] = {
    {0, "Add Brush"},
    {1, "Duplicate Brush"},
    {2, "Delete Brush"},
    {3, "Delete this brush?"},
    {4, "Add Bitmap Brush (File)"},
    {5, "Add Script Brush (File)"},
    {6, "Adding a file will be canceled due to high-load script file."},
    {7, "Add Brush Group"},
    {8, "From Canvas"},
    {9, "From File"},
    {10, "Add Bitmap Brush (Canvas)"},
    {11, "Add Bitmap Brush (Layer, Multiple Materials)"},
    {20, "Add Preset Brush"},
    {21, "Show Brush Store (Get a brush)"},
};

}  // namespace

QString trLayer(int id) { return LookupText(kLayerPanelTexts, id); }
// The preferences' English entries come with their dialog.
QString trBrushList(int id) { return LookupText(kBrushListTexts, id); }
QString trNewImage(int id) { return LookupText(kNewImageTexts, id); }
QString trPreferences(int id) { return LookupText(nullptr, nullptr, id); }
QString trShortcut(int id) { return LookupText(kShortcutTexts, id); }
QString trComicPanel(int id) { return LookupText(kComicPanelTexts, id); }
