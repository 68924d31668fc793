#pragma once
// What to do with an animated PNG that is opened: convert it to an animated GIF (checked when opened) or
// load its frames as a canvas.

#include <QDialog>

class QRadioButton;

class DialogOpenApng : public QDialog {
public:
    explicit DialogOpenApng(QWidget* parent = nullptr);
    // "Convert to Animated GIF File" is selected.
    bool convertToGif() const;
    QRadioButton* convertButton() const { return m_convert; }
    QRadioButton* canvasButton() const { return m_canvas; }

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QRadioButton* m_convert = nullptr;
    QRadioButton* m_canvas = nullptr;
};
