#pragma once
// The tables of the panels and dialogs the main window reaches: the layer panel (trLayer), the brush
// list's commands (trBrushList), the new-image dialog (trNewImage), the preferences (trPreferences), the
// shortcut dialogs (trShortcut) and the comic panel property dialog (trComicPanel). English only for now;
// an id without a text gives an empty text.

#include <QString>

QString trLayer(int id);
QString trBrushList(int id);
// The brush group dialog.
QString trBrushGroup(int id);
QString trNewImage(int id);
QString trPreferences(int id);
QString trShortcut(int id);
QString trComicPanel(int id);
// The label of a blend mode (EBlendMode, 0..22) from the layer table in the active language; an empty text
// for the modes without a label (pass through, inverse, linear dodge) and for any other number.
QString blendModeTextW(int mode);
// The same label under the brush panels' name.
inline QString blendModeLabel(int mode) { return blendModeTextW(mode); }

// The colour history and palette panels and their colour-name dialog.
QString trPalette(int id);
