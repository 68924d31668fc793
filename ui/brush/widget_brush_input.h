#pragma once
// The input curves of a unified stroke layer: one source curve of an input-control record shown and edited
// through the curve editor core (WidgetBrushInput), a check box that switches the source over its curve
// (WidgetInputControl), and the pressure and speed pair of one record side by side (WidgetInputControls).
// The widgets work on the record itself; a finished edit runs the change callback, which applies the brush.

#include <QWidget>

#include "brush/base/input_control.h"
#include "core/image/display_image.h"
#include "ui/panels/curve_view.h"

class QCheckBox;

class WidgetBrushInput : public QWidget {
public:
    using TCallback = void (*)();

    explicit WidgetBrushInput(QWidget* parent = nullptr);

    // Shows source `source` (0 pressure, 1 speed) of the record; null unbinds.
    void bind(TInputControl* record, int source);
    TInputControl* record() const { return m_record; }
    int source() const { return m_source; }
    void setReleaseCallback(TCallback callback) { m_release = callback; }
    TCallback releaseCallback() const { return m_release; }
    // Bound and its source switched on: only then the mouse edits the curve.
    bool isActive() const { return m_record && m_record->enabled[m_source]; }
    const CCurveView& view() const { return m_view; }
    // The picture paintEvent shows: grid, curve and points while active and enabled, else grey.
    const koru::CImageView& image() const { return m_image; }
    void render();

    QSize sizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CEditCurve& curve() const { return m_record->curves[m_source]; }

    TInputControl* m_record = nullptr;
    int m_source = 0;
    CCurveView m_view;
    bool m_edited = false;
    TCallback m_release = nullptr;
    koru::CImageView m_image;
};

class WidgetInputControl : public QWidget {
public:
    explicit WidgetInputControl(QWidget* parent = nullptr);

    QCheckBox* checkBox() const { return m_check; }
    WidgetBrushInput* input() const { return m_input; }
    // The box clicked: the source's flag follows it, the change callback runs and the curve repaints.
    // Unbound, or while the canvas's input thread is busy, the box goes back and nothing is written.
    void onCheck(bool on);

private:
    QCheckBox* m_check;
    WidgetBrushInput* m_input;
};

class WidgetInputControls : public QWidget {
public:
    explicit WidgetInputControls(QWidget* parent = nullptr);

    // Control i shows source i of the record, its box ticked by the source's flag (no click is emitted).
    void bind(TInputControl* record);
    void setCallback(WidgetBrushInput::TCallback callback);
    // 0 pressure, 1 speed.
    WidgetInputControl* control(int i) const { return m_controls[i]; }

private:
    WidgetInputControl* m_controls[2];
};
