#pragma once
// The gradient tool's editor window, in its least form until the gradient dialogs exist: show selects the
// gradient tool and the "Custom" colour kind and marks the editor shown; no window appears.

#include <QDialog>

// The gradient editor dialog in its empty form: exec returns Rejected at once.
class DialogGradEdit : public QDialog {
public:
    explicit DialogGradEdit(QWidget* parent = nullptr) : QDialog(parent) {}
    int exec() override { return QDialog::Rejected; }
    // The gradient-map title and flag.
    void setGradientMapMode()
    {
        setWindowTitle(QStringLiteral("Gradient Map"));
        m_gradientMap = true;
    }
    bool isGradientMapMode() const { return m_gradientMap; }
    void applyGradientMap() {}

private:
    bool m_gradientMap = false;
};

namespace GradientEditor {
void show();
bool isShown();
}  // namespace GradientEditor

// Hides the editor when it has been shown.
void hideGradientEditor();
// Reloads the editor when it is shown; nothing to reload yet.
void refreshGradientEditor();
