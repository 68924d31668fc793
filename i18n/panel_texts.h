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
// The label of a layer blend mode (0..22) from the layer table; "Normal" outside.
QString blendModeLabel(int mode);

// The colour history and palette panels and their colour-name dialog.
QString trPalette(int id);
