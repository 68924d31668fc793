#pragma once
// The gradient editor and the gradient preview painter as the main window reaches them. The editor
// dialog itself and the preview's drawing belong to the dialogs; until they exist the editor shows
// nothing and the preview is plain white.

class CGradient;
class CPaintContext;

namespace koru {
class CImage32;
}

class GradientEditor {
public:
    // Selects the gradient tool and shows the single editor.
    static void show();
};

// Hides the editor when it has been created.
void hideGradientEditor();
// While the editor is visible: its list reloaded and the main window's gradient preview repainted.
void refreshGradientEditor();
// The gradient across the image with the paint context's foreground and background colours.
void paintGradientPreview(koru::CImage32& image, const CPaintContext& paint, const CGradient& gradient);
