#pragma once
// The gradient tool's editor window, in its least form until the gradient dialogs exist: show selects the
// gradient tool and the "Custom" colour kind and marks the editor shown; no window appears.

namespace GradientEditor {
void show();
bool isShown();
}  // namespace GradientEditor

// Hides the editor when it has been shown.
void hideGradientEditor();
// While the editor is visible: its list reloaded and repainted; no window exists yet, so nothing.
void refreshGradientEditor();
