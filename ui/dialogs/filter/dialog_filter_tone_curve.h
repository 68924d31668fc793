#pragma once
// Tone curves: the composite (RGB) curve and one each for red, green and blue, bent in a square editor;
// each release over the editor previews. Nothing is remembered between openings.

#include <QDialog>

#include <utility>
#include <vector>

#include "brush/editor/dialog_helpers.h"

class QComboBox;
class QPushButton;
class WidgetToneCurve;

class DialogFilterToneCurve : public QDialog {
    Q_OBJECT
public:
    explicit DialogFilterToneCurve(QWidget* parent = nullptr);

    // With the composite curve chosen, the channel curves first become copies of it; then the four curves'
    // tables (RGB, R, G, B) of CEditCurve::kTableSize entries. A table is built again only when its curve's
    // points differ from those it was last built from.
    const std::vector<double> (&curveTables())[4];
    void preview();
    void apply();

    WidgetToneCurve* editor() const { return m_editor; }
    QComboBox* channelCombo() const { return m_combo; }
    QPushButton* resetButton() const { return m_reset; }

public slots:
    void onComboSelect(int index);
    void onReset(bool checked);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    WidgetToneCurve* m_editor = nullptr;
    QComboBox* m_combo = nullptr;
    QPushButton* m_reset = nullptr;
    std::vector<double> m_tables[4];
    std::vector<std::pair<double, double>> m_tablePoints[4];
    static TDialogPlace s_place;
};
