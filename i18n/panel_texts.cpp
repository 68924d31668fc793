/*
 * Gives English texts for several panels and dialogs by id, and turns a blend mode number into its
 * label. Each tr function ties one array to LookupText, and the arrays go in directly, without
 * language sections. Ids count within their own array: 0 is "Add Brush" for trBrushList but "Brush
 * Group" for trBrushGroup, so an id means nothing without its function. blendModeLabel is the one
 * that crosses tables, as it takes most labels from the layer texts and two from kBlendExtraTexts.
 */
#include "i18n/panel_texts.h"

#include "i18n/text_table.h"

namespace {

// The ids go by hundreds: commands from 0 and 100, merging from 200, layer properties and blend
// mode names from 300. The names fill 310 to 330 without 327, and 333 is one more; 331 lies among
// them but is a display option. blendModeLabel holds these numbers as plain integers, so
// renumbering a name here has to be repeated in its kText array, or the mode loses its label or
// shows another.
const TTextEntry kLayerPanelTexts[] = {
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
};

// The two modes the layer table has no row for.
const TTextEntry kBlendExtraTexts[] = {
    {5, "Inverse"},
    {15, "Linear Dodge"},
};

const TTextEntry kNewImageTexts[] = {
    {0, "Width"},
    {1, "Height"},
    {22, "Background Color"},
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

// The ids start at 1300 here, not at 0, and callers pass the full number: trComicPanel(1301) gives
// "Line Width", while trComicPanel(1) matches no row and gives an empty text.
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

const TTextEntry kPaletteTexts[] = {
    {0, "Add Color"},
    {1, "Delete Color"},
    {2, "Delete this color?"},
    {3, "All palettes in the group will be deleted. Are you sure?"},
    {100, "Add Color"},
    {101, "Edit Color"},
    {102, "Name"},
    {200, "Do you want to clear all history?"},
    {201, "Delete active history"},
    {202, "Delete all history"},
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

const TTextEntry kBrushGroupTexts[] = {
    {0, "Brush Group"},
    {1, "Name"},
};

// Two runs of ids, each opening with its heading: 0 to 35 under "Environment Settings" and 50 to
// 67 under "Brush Environment Settings". The numbers 36 to 49 have no row.
const TTextEntry kPreferenceTexts[] = {
    {0, "Environment Settings"},
    {1, "Invert (upward to zoom in, downward to zoom out)"},
    {2, "Rotation Degree"},
    {3, "Zoom by Dragging"},
    {4, "Zoom by Preset %"},
    {5, "Smooth Zoom"},
    {6, "Disabled"},
    {7, "Drag Up & Down"},
    {8, "Drag Left & Right"},
    {9, "Anti-aliasing"},
    {10, "Turn on the setting at start-up"},
    {11, "Navigator"},
    {12, "Always display Rotation Angle Bar"},
    {13, "File Path Indication"},
    {14, "Display Full Path"},
    {15, "Auto Save"},
    {16, "Enable Auto Save Function"},
    {17, "Canvas Button"},
    {18, "Show Tamrel Button"},
    {19, "Show pixiv Button"},
    {20, "Windows Pointer API"},
    {21, "Enable canvas rotation operation"},
    {22, "Enable finger canvas editing"},
    {23, "At the end of rotation, snap if close to 0 degrees"},
    {24, "Undo/Redo"},
    {25, "Apply layer display operations"},
    {26, "Layer Folder"},
    {27, "Added as Through Blend (cannot be clipped)"},
    {28, "Added as a Normal Blend"},
    {29, "Reference Window"},
    {30, "Synchronize with Reversed Display of Canvas"},
    {31, "Dominant Hand"},
    {32, "Right-Handed (right-handed cursor)"},
    {33, "Left-Handed (left-handed cursor)"},
    {34, "Layer List Font"},
    {35, "Mouse Wheel"},
    {50, "Brush Environment Settings"},
    {51, "Select Pen Pressure API"},
    {52, "Touch PC + Pen Tablet (Wintab)"},
    {53, "PC + Pen Tablet (Wintab)"},
    {54, "Tablet PC"},
    {55, "Wintab Settings"},
    {56, "Start brushing when pen pressure is detected"},
    {57, "Brush Coordinate"},
    {58, "Use Tablet Coordinate (recommended)"},
    {59, "Use Mouse Coordinate"},
    {60, "Right Button"},
    {61, "Eraser"},
    {62, "Eyedropper"},
    {63, "Pen Tablet"},
    {64, "Check if there is a problem with HUION Tablet"},
    {65, "Pressure Sensitivity"},
    {66, "Hard"},
    {67, "Soft"},
};

}  // namespace

QString trLayer(int id) { return LookupText(kLayerPanelTexts, id); }
QString trBrushList(int id) { return LookupText(kBrushListTexts, id); }
QString trBrushGroup(int id) { return LookupText(kBrushGroupTexts, id); }
QString trNewImage(int id) { return LookupText(kNewImageTexts, id); }
QString trPreferences(int id) { return LookupText(kPreferenceTexts, id); }
QString trShortcut(int id) { return LookupText(kShortcutTexts, id); }
QString trComicPanel(int id) { return LookupText(kComicPanelTexts, id); }

// Works in two steps: the mode picks a layer text id from kText, and that id picks the words. Mode
// 4, for example, gives 330, and trLayer(330) gives "Subtract".
QString blendModeLabel(int mode)
{
    // Indexed by the mode number, so the order is that of the modes and not of the layer ids; -1
    // marks the modes 5 and 15, whose names are in kBlendExtraTexts. A new mode needs the array
    // size and the bound below raised together, and an entry here as well: a slot left without a
    // value would be 0, which trLayer reads as "Add Layer".
    static const int kText[23] = {315, 310, 311, 312, 330, -1,  328, 313, 314, 316, 317, 318,
                                  329, 319, 320, -1,  333, 321, 322, 323, 324, 325, 326};
    // The check has to come before the array is read, as a negative mode or one from 23 up would
    // index outside kText. Such numbers are labelled "Normal", id 310.
    if (mode < 0 || mode >= 23)
        return trLayer(310);
    // The extra table is searched by the mode itself, not by a layer id: mode 5 gives "Inverse"
    // and mode 15 "Linear Dodge". A further -1 in kText therefore needs a row there under its mode
    // number.
    return kText[mode] < 0 ? LookupText(kBlendExtraTexts, mode) : trLayer(kText[mode]);
}

QString trPalette(int id) { return LookupText(kPaletteTexts, id); }
