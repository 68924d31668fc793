#pragma once
// The choice of what to do with an animated PNG that is opened.

#include <QDialog>

class QRadioButton;

class DialogOpenApng : public QDialog {
public:
    explicit DialogOpenApng(QWidget* parent = nullptr);
    // "Convert to Animated GIF File" (checked at start) is selected.
    bool convertToGif() const;
    QRadioButton* convertButton() const { return m_convert; }
    QRadioButton* canvasButton() const { return m_canvas; }

private:
    QRadioButton* m_convert = nullptr;
    QRadioButton* m_canvas = nullptr;
};
