#pragma once
// The gradient editor as the main window reaches it (ui/dialogs/gradient), with the older names.

#include "ui/dialogs/gradient/dialog_grad_edit.h"
#include "ui/dialogs/gradient/widget_grad_prop.h"

namespace GradientEditor {
inline void show() { showGradientEditor(); }
inline bool isShown() { return isGradientEditorVisible(); }
}  // namespace GradientEditor
