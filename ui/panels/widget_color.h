#pragma once
// The colour panel: the HSV picker (hue bar or hue wheel) and, in its left column, the foreground and
// background swatches, the transparent-colour swatch, the three channel edits and the colour code. Every
// control reads and writes the paint context's colours.

#include <QWidget>

#include <cstdint>

#include "core/image/display_image.h"
#include "ui/panel_widget.h"
#include "ui/panels/color_code.h"
#include "ui/panels/color_swatch_grid.h"

class QAction;
class QLineEdit;
class QMenu;
class ClickableLabel;
class WidgetCanvas;
class WidgetColorInfo;

// The colour panels take no press or move while the current canvas's input thread holds queued events.
bool colourInputRefused();

class WidgetColorPicker : public QWidget {
public:
    static constexpr int kModeHueBar = CColorSwatchGrid::kModeBar;
    static constexpr int kModeHueWheel = CColorSwatchGrid::kModeWheel;

    explicit WidgetColorPicker(QWidget* parent = nullptr);

    // The model's setColor with the foreground colour, then a repaint.
    void syncFromForeground();
    // The model's mode (clamped), a new layout and a repaint.
    void setPickerMode(int mode);
    int mode() const { return m_grid.mode(); }
    int pickerMode() const { return mode(); }
    // The model laid out for the widget's size; then the foreground colour again once the model was set,
    // else only the numbers.
    void layoutPicker();
    void setInfo(WidgetColorInfo* info) { m_info = info; }
    CColorSwatchGrid& grid() { return m_grid; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The model's colour into the foreground, the picker repainted and the numbers refreshed.
    void TakeColour();

    CColorSwatchGrid m_grid;
    WidgetColorInfo* m_info = nullptr;
};

// The foreground swatch over the background swatch; a press swaps them, or ends transparent mode.
class WidgetForeBG : public QWidget {
public:
    explicit WidgetForeBG(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    const koru::CImageView& image() const { return m_image; }
    // Paints the image as paintEvent shows it.
    void renderImage();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    koru::CImageView m_image;
};

// The transparent-colour swatch; a press chooses the transparent colour.
class WidgetToumei : public QWidget {
public:
    explicit WidgetToumei(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    const koru::CImageView& image() const { return m_image; }
    void renderImage();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    koru::CImageView m_image;
};

// The three channel edits and the colour-code label.
class WidgetRGBCode : public QWidget {
public:
    explicit WidgetRGBCode(QWidget* parent = nullptr);
    QLineEdit* edit(int channel) const { return m_edits[channel]; }  // 0 red, 1 green, 2 blue
    ClickableLabel* codeLabel() const { return m_code; }

private:
    QLineEdit* m_edits[3] = {};
    ClickableLabel* m_code = nullptr;
};

class WidgetColorInfo : public QWidget {
    Q_OBJECT
public:
    explicit WidgetColorInfo(QWidget* parent = nullptr);
    QSize sizeHint() const override;

    // The two swatches repainted.
    void repaintSwatches();
    WidgetForeBG* foreBG() const { return m_foreBG; }
    WidgetToumei* toumei() const { return m_toumei; }
    WidgetRGBCode* rgbCode() const { return m_rgbCode; }
    QAction* copy1Action() const { return m_copy1; }
    QAction* copy2Action() const { return m_copy2; }
    QAction* pasteAction() const { return m_paste; }
    // The menu's texts and the paste colour from the clipboard (what onColorCode does before it shows).
    void prepareCodeMenu();
    uint32_t pasteColour() const { return m_pasteColour; }

public slots:
    // The edits and the code label from the foreground colour.
    void updateControl();
    void onEditRed();
    void onEditGreen();
    void onEditBlue();
    // The copy and paste menu at the cursor.
    void onColorCode();
    void onActCopy1(bool);
    void onActCopy2(bool);
    void onActPaste(bool);

private:
    void EditChannel(int channel);

    WidgetForeBG* m_foreBG = nullptr;
    WidgetToumei* m_toumei = nullptr;
    WidgetRGBCode* m_rgbCode = nullptr;
    QAction* m_copy1 = nullptr;
    QAction* m_copy2 = nullptr;
    QAction* m_paste = nullptr;
    uint32_t m_pasteColour = 0xFF000000u;
};

class WidgetColor : public PanelWidget {
public:
    explicit WidgetColor(QWidget* parent = nullptr);
    QSize sizeHint() const override;

    WidgetColorPicker* picker() const { return m_picker; }
    WidgetColorInfo* info() const { return m_info; }
    // The two swatches and the picker repainted.
    void repaintColors();
    void repaintAll() { repaintColors(); }
    // The picker and the numbers from the paint context's foreground colour.
    void updateColors();

private:
    WidgetColorInfo* m_info = nullptr;
    WidgetColorPicker* m_picker = nullptr;
};
