/*
 * Maps ids to English menu labels, with one flat table per menu and no language key. Each function
 * at the end passes its menu's table and the id to LookupText; Help and Window have no table and
 * pass null pointers instead. Ids count within one menu only: 1 is New in File, Undo in Edit and
 * Add in Layer. A caller must pair an id with the function of its own menu, as a mismatch gives
 * another label and not an error.
 */
#include "i18n/menu_texts.h"

#include "i18n/text_table.h"

namespace {

// The ids have gaps, so an id is not an index: kMenuFileTexts[4] holds id 5, Save. Renumbering a
// row changes the label of whatever asks for the old id, so a new text should take a free number.
const TTextEntry kMenuFileTexts[] = {
    {0, "File(&F)"},
    {1, "New(&N)..."},
    {2, "New via Clipboard(&V)"},
    {3, "Open(&O)..."},
    {5, "Save(&S)"},
    {6, "Save As(&A)..."},
    {8, "Environment Settings(&K)..."},
    {10, "Shortcut Settings(&H)..."},
    {11, "Print(&P)..."},
    {13, "Export..."},
    {15, "Export (CMYK format PSD)..."},
    {17, "Open As a New Layer(&L)..."},
    {18, "Export As (Specify Date)(&D)..."},
    {23, "Export (ICO)..."},
    {28, "Start Recording..."},
    {29, "End Recording..."},
};

const TTextEntry kMenuEditTexts[] = {
    {0, "Edit(&E)"},
    {1, "Undo(&Z)"},
    {2, "Redo(&Y)"},
    {3, "Cut(&T)"},
    {4, "Copy(&C)"},
    {5, "Paste(&V)"},
    {6, "Crop(&M)"},
    {7, "Rotate Left(&L)"},
    {8, "Rotate Right(&R)"},
    {9, "Flip Horizontally(&H)"},
    {10, "Image Size(&I)..."},
    {11, "Canvas Size(&S)..."},
    {12, "Copy Merged(&B)"},
};

const TTextEntry kMenuColorTexts[] = {
    {0, "Color(&C)"},
    {1, "Swap Fore/BG(&S)"},
    {2, "Initialize(&I)"},
    {5, "Transparent(&A)"},
    {11, "Edit Gradients..."},
};

// A is the mnemonic of both the title and 15. They do not compete, since one opens the menu from
// the menu bar and the other works inside it. Frames are counted upwards: next is the upper one,
// previous the lower.
const TTextEntry kMenuAnimationTexts[] = {
    {0, "Animation(&A)"},
    {15, "Animation Mode(&A)"},
    {16, "Select Next (Upper) Frame"},
    {17, "Select Prev (Lower) Frame"},
    {18, "AutoPlay..."},
    {19, "Always Display the First Frame"},
    {20, "Display the Next/Prev Frame (Onion Skin)"},
    {31, "Composite with Luminance (Onion Skin)"},
    {32, "Composite with Opacity (Onion Skin)"},
};

// 32 is a second title, so the rows of two menus are mixed and the size of an id does not tell its
// menu. 15, 16, 47 and 48 are variants of 1, told apart by the words after the slash.
const TTextEntry kMenuLayerTexts[] = {
    {0, "Layer(&L)"},
    {1, "Add(&A)"},
    {2, "Duplicate(&C)"},
    {3, "Merge Down(&M)"},
    {4, "Delete(&D)"},
    {5, "Fill(&F)"},
    {6, "Clear(&E)"},
    {8, "Flip Vertically(&V)"},
    {9, "Flip Horizontally(&H)"},
    {10, "Levels(&L)..."},
    {11, "Hue(&H)..."},
    {12, "Gaussian Blur(&G)..."},
    {13, "Mosaic(&S)..."},
    {15, "Add / 8 bit"},
    {16, "Add / 1 bit"},
    {20, "Add Folder"},
    {21, "Merge Folder(&O)"},
    {22, "Extracting Lines(&X)..."},
    {25, "Add Panel Material..."},
    {26, "Rasterize Material"},
    {30, "Merge All..."},
    {32, "Filter(&R)"},
    {33, "Cloud"},
    {34, "Sand"},
    {44, "Tone Curve..."},
    {45, "Color Balance..."},
    {46, "Channel Operation..."},
    {47, "Add / Mask (8 bit)"},
    {48, "Add / Stencil (8 bit)"},
    {49, "Chromatic Aberration..."},
    {53, "Combine In Folder"},
    {61, "Gradient Map..."},
    {72, "Clear Through"},
    {73, "Negative-Positive Inversion"},
    {74, "Monochrome (Brightness)"},
    {75, "Monochrome (RGB Average)"},
    {77, "&Brightness/Contrast..."},
    {78, "Posterization(&P)..."},
};

const TTextEntry kMenuSelectTexts[] = {
    {0, "Select(&S)"},
    {1, "Add(&A)"},
    {2, "Deselect(&D)"},
    {3, "Inverse(&I)"},
    {4, "Expand(&E)..."},
    {5, "Contract(&C)..."},
    {6, "Create Selection from Layer (&Opacity)"},
    {7, "Create Selection from Layer (&Brightness)"},
    {8, "Transform(&T)"},
    {9, "Draw Selection Border(&B)..."},
    {10, "Mesh Transform(&M)"},
    {11, "Highlight Outside(&H)"},
};

const TTextEntry kMenuSnapTexts[] = {
    {0, "Snap(&N)"},
    {1, "Off(&O)"},
    {2, "Parallel(&P)"},
    {3, "Crisscross(&C)"},
    {4, "Vanishing Point(&V)"},
    {5, "Radial(&R)"},
    {6, "Circle(&E)"},
    {7, "Curve(&K)"},
    {9, "Draw Curve"},
    {10, "Draw Curve (Fade In/Out)"},
    {12, "3D Perspective"},
    {14, "Snap Settings"},
    {15, "Grid(&G)"},
};

// Fill is 5 both here and in the Layer table, yet the two rows are unrelated: one names a tool,
// the other a layer command.
const TTextEntry kMenuToolTexts[] = {
    {0, "Tool(&T)"},
    {1, "Brush"},
    {2, "Eraser"},
    {3, "Dot Brush"},
    {4, "Move"},
    {5, "Fill"},
    {6, "Bucket"},
    {7, "Gradient"},
    {8, "Select"},
    {9, "MagicWand"},
    {10, "Select Pen"},
    {11, "Select Eraser"},
    {12, "Eyedropper"},
    {13, "Hand"},
    {14, "Text"},
    {15, "Object"},
    {16, "Lasso"},
    {17, "Panel Divide"},
    {18, "Lasso Fill"},
};

// The rotate and flip labels also stand in the Edit table under 7 to 9. They are separate texts,
// so rewording one leaves the other as it is.
const TTextEntry kMenuViewTexts[] = {
    {0, "View(&V)"},
    {1, "Zoom In(&I)"},
    {2, "Zoom Out(&O)"},
    {3, "Fit to Window Size(&F)"},
    {4, "Rotate Left(&L)"},
    {5, "Release Rotate/Flip(&S)"},
    {6, "Rotate Right(&R)"},
    {7, "Flip Horizontally(&H)"},
    {8, "Grid(&G)"},
    {9, "Transparent Background(&T)"},
    {27, "Grid Settings..."},
    {28, "100%"},
    {29, "200%"},
    {30, "Show only Active Layer(&A)"},
    {31, "Dark Checkered Pattern"},
};

}  // namespace

// The array goes in with no row count beside it, so a row added above needs no change here.
QString trMenuFile(int id) { return LookupText(kMenuFileTexts, id); }
QString trMenuEdit(int id) { return LookupText(kMenuEditTexts, id); }
QString trMenuColor(int id) { return LookupText(kMenuColorTexts, id); }
QString trMenuAnimation(int id) { return LookupText(kMenuAnimationTexts, id); }
// The Help and Window menus have no English entries yet: their built-in texts stay.
QString trMenuHelp(int id) { return LookupText(nullptr, nullptr, id); }
QString trMenuLayer(int id) { return LookupText(kMenuLayerTexts, id); }
QString trMenuSelect(int id) { return LookupText(kMenuSelectTexts, id); }
QString trMenuSnap(int id) { return LookupText(kMenuSnapTexts, id); }
QString trMenuTool(int id) { return LookupText(kMenuToolTexts, id); }
QString trMenuView(int id) { return LookupText(kMenuViewTexts, id); }
// Without a table, no id has a row to match, not even 0, the title.
QString trMenuWindow(int id) { return LookupText(nullptr, nullptr, id); }
