#pragma once
// The grid settings dialog: four tabs (0 pixel, 1 centimetre, 2 millimetre, 3 division), filled from and read
// back into the shared grid settings. The tab open at OK becomes the unit; only that tab is read.

#include <QDialog>
#include <QWidget>

#include "canvas/base/grid_settings.h"

class QComboBox;
class QLineEdit;
class QTabWidget;

// The pixel tab: width and height in pixels and the subdivisions "1".."10".
class WidgetGridPixel : public QWidget {
public:
    WidgetGridPixel();
    QSize sizeHint() const override;
    QLineEdit* width = nullptr;
    QLineEdit* height = nullptr;
    QComboBox* subdivisions = nullptr;
};

// The centimetre or millimetre tab: width and height with the unit label.
class WidgetGridLength : public QWidget {
public:
    explicit WidgetGridLength(const char* unit);
    QSize sizeHint() const override;
    QLineEdit* width = nullptr;
    QLineEdit* height = nullptr;
};

class WidgetGridCm : public WidgetGridLength {
public:
    WidgetGridCm() : WidgetGridLength("cm") {}
};

class WidgetGridMm : public WidgetGridLength {
public:
    WidgetGridMm() : WidgetGridLength("mm") {}
};

// The division tab: columns and rows "1".."40".
class WidgetGridDiv : public QWidget {
public:
    static constexpr int kMaxDivisions = 40;
    WidgetGridDiv();
    QSize sizeHint() const override;
    QComboBox* across = nullptr;
    QComboBox* down = nullptr;
};

class DialogGrid : public QDialog {
public:
    explicit DialogGrid(QWidget* parent = nullptr);

    // The stored unit's tab (outside 0..3 leaves tab 0) and every tab's fields from the settings.
    void fillValues(const TGridSettings& grid);
    // The current tab becomes the unit; only that tab is read, through the clamping setters. Millimetres
    // are read as decimals; a division combo box that shows no entry (a stored count beyond its list)
    // keeps the stored count.
    void readValues(TGridSettings& grid) const;

    // Clamped to 0..3.
    void setTab(int index);
    int tab() const;
    QTabWidget* tabs() const { return m_tabs; }
    QLineEdit* pixelWidth() const { return m_pixel->width; }
    QLineEdit* pixelHeight() const { return m_pixel->height; }
    QComboBox* subdivisions() const { return m_pixel->subdivisions; }
    QLineEdit* cmWidth() const { return m_cm->width; }
    QLineEdit* cmHeight() const { return m_cm->height; }
    QLineEdit* mmWidth() const { return m_mm->width; }
    QLineEdit* mmHeight() const { return m_mm->height; }
    QComboBox* columns() const { return m_div->across; }
    QComboBox* rows() const { return m_div->down; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTabWidget* m_tabs = nullptr;
    WidgetGridPixel* m_pixel = nullptr;
    WidgetGridCm* m_cm = nullptr;
    WidgetGridMm* m_mm = nullptr;
    WidgetGridDiv* m_div = nullptr;
};
