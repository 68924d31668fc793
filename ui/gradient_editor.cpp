#include "ui/gradient_editor.h"

#include "core/image/image.h"
#include "ui/main_window.h"
#include "ui/main_window_global.h"

void GradientEditor::show()
{
    if (mainWindow)
        mainWindow->setGradTool();
}

void hideGradientEditor() {}

void refreshGradientEditor() {}

void paintGradientPreview(koru::CImage32& image, const CPaintContext&, const CGradient&) { image.Fill(0xFFFFFFFFu); }
