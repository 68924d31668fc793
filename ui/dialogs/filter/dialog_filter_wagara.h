#pragma once
// The traditional pattern fill dialog: a pattern by name or from a scrolling strip of thumbnails, its
// repeat size, angle and (for the polka dots) density, and two colours. One repeat is built as a tile and
// stamped over the layer by the canvas's texture fill; the same tile drives the preview.

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <cstdint>

#include "brush/editor/dialog_helpers.h"
#include "core/image/display_image.h"
#include "core/image/image.h"
#include "core/tile/tiled_image.h"
#include "ui/dialogs/dialog_support.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollBar;
class QSlider;

// The strip of all patterns, one a x a cell each, scrolled horizontally; a press picks a cell.
class WidgetWagara : public QWidget {
public:
    explicit WidgetWagara(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    int cellSize() const { return m_cell; }
    const koru::CImage32& strip() const { return m_strip; }
    QScrollBar* scrollBar() const { return m_scroll; }
    // The cell under a widget x at the current scroll, or -1 beyond the last one.
    int cellAt(int x) const;
    // The picture as painted (the backing image).
    const koru::CImageView& picture() const { return m_view; }
    void render();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void onScroll(int value);

    int m_cell = 64;
    int m_scrollHeight = 20;
    koru::CImage32 m_strip;
    koru::CImageView m_view;
    QScrollBar* m_scroll = nullptr;
};

class DialogFilterWagara : public QDialog {
public:
    static constexpr int kPatternCount = 19;
    static constexpr int kPolkaDot = 9;
    static constexpr uint64_t kQuietMs = 500;

    explicit DialogFilterWagara(QWidget* parent = nullptr);
    ~DialogFilterWagara() override;

    // One repeat of the pattern in colour 1 on colour 2 (0 when transparent) into out; false, with out left
    // empty, for an index outside 0..18.
    static bool buildTile(koru::CImageTile32& out, int index, int size, uint32_t colour1, uint32_t colour2,
                          int density, bool transparent);
    void preview();
    void apply();
    // The pattern chosen (combo, picker): remembered, the density row enabled exactly for the polka dots,
    // previewed. Nothing but the picker's repaint outside 0..18.
    void choosePattern(int index);

    uint32_t colour1() const { return m_colour1; }
    uint32_t colour2() const { return m_colour2; }
    // The angle slider in radians.
    double angleRadians() const;
    int previewCount() const { return m_previews; }

    QComboBox* combo() const { return m_combo; }
    WidgetWagara* picker() const { return m_picker; }
    QSlider* sizeSlider() const { return m_size; }
    QSlider* angleSlider() const { return m_angle; }
    QSlider* densitySlider() const { return m_density; }
    QLabel* densityLabel() const { return m_densityName; }
    QCheckBox* transparentBox() const { return m_transparent; }
    QPushButton* exchangeButton() const { return m_exchange; }
    QPushButton* randomButton() const { return m_random; }

    // Remembered for the run: pattern index (0), size (32), density (40).
    struct TMemory {
        TDialogPlace place;
        int index = 0;
        int size = 32;
        int density = 40;
    };
    static TMemory& memory();
    static DialogFilterWagara* openDialog() { return s_open.data(); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void onComboType(int index);
    void onSizeChange(int value);
    void onRotChange(int value);
    void onDensityChange(int value);
    void updateLabels();
    bool buildCurrentTile(koru::CImageTile32& out) const;

    static QPointer<DialogFilterWagara> s_open;
    uint32_t m_colour1 = 0xFF000000u;
    uint32_t m_colour2 = 0xFFFFFFFFu;
    QComboBox* m_combo = nullptr;
    WidgetWagara* m_picker = nullptr;
    QSlider* m_size = nullptr;
    QSlider* m_angle = nullptr;
    QSlider* m_density = nullptr;
    QLabel* m_sizeValue = nullptr;
    QLabel* m_angleValue = nullptr;
    QLabel* m_densityValue = nullptr;
    QLabel* m_densityName = nullptr;
    QCheckBox* m_transparent = nullptr;
    QPushButton* m_exchange = nullptr;
    QPushButton* m_random = nullptr;
    CPreviewDebounce m_debounce{kQuietMs};
    int m_timer = 0;
    int m_previews = 0;
    bool m_constructed = false;
};
