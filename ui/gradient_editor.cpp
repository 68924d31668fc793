/*
 * Keeps a process-wide shown flag; showing also switches the main window, when there is one, to
 * its gradient tool.
 */
#include "ui/gradient_editor.h"

#include "ui/main_window.h"
#include "ui/main_window_global.h"

namespace {
bool g_shown = false;
}

void GradientEditor::show()
{
    if (mainWindow) {
        mainWindow->setGradTool();
        mainWindow->selectCustomGradientColor();
    }
    g_shown = true;
}

bool GradientEditor::isShown() { return g_shown; }

void hideGradientEditor() { g_shown = false; }
