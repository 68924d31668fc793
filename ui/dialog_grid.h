#pragma once
// The grid settings dialog: four tabs (0 pixel, 1 centimetre, 2 millimetre, 3 division), filled from and read
// back into the shared grid settings.

#include <QDialog>

#include "canvas/base/grid_settings.h"

class QComboBox;
class QLineEdit;
class QTabWidget;

class DialogGrid : public QDialog {
public:
    explicit DialogGrid(QWidget* parent = nullptr);

    // The stored mode's tab (outside 1..3 gives the pixel tab) and every field from the settings.
    void fillValues(const TGridSettings& grid);
    // The current tab becomes the mode (outside 1..3 counts as 0); only that tab is read, clamped.
    void readValues(TGridSettings& grid) const;

    void setTab(int index);
    int tab() const;
    QTabWidget* tabs() const { return m_tabs; }
    QLineEdit* pixelWidth() const { return m_pixelX; }
    QLineEdit* pixelHeight() const { return m_pixelY; }
    QComboBox* subdivisions() const { return m_sub; }
    QLineEdit* cmWidth() const { return m_cmX; }
    QLineEdit* cmHeight() const { return m_cmY; }
    QLineEdit* mmWidth() const { return m_mmX; }
    QLineEdit* mmHeight() const { return m_mmY; }
    QComboBox* columns() const { return m_divX; }
    QComboBox* rows() const { return m_divY; }

private:
    QTabWidget* m_tabs = nullptr;
    QLineEdit* m_pixelX = nullptr;
    QLineEdit* m_pixelY = nullptr;
    QComboBox* m_sub = nullptr;
    QLineEdit* m_cmX = nullptr;
    QLineEdit* m_cmY = nullptr;
    QLineEdit* m_mmX = nullptr;
    QLineEdit* m_mmY = nullptr;
    QComboBox* m_divX = nullptr;
    QComboBox* m_divY = nullptr;
};
