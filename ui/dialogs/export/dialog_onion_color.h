#pragma once
// The onion-skin colours of every canvas: two swatches, the previous and the next frame's tint. A pick is
// written into the shared view options at once and the current canvas redrawn; the opener puts both colours
// back when the dialog is not accepted.

#include <QDialog>
#include <QWidget>

#include <cstdint>

class WidgetOnionColor : public QWidget {
public:
    // previous: the swatch of the previous frame's tint, else the next frame's.
    WidgetOnionColor(bool previous, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    uint32_t color() const;
    // The colour dialog's answer taken as if picked: into the view options, the canvas re-laid out.
    void pick(uint32_t colour);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool m_previous;
};

class DialogOnionColor : public QDialog {
public:
    explicit DialogOnionColor(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    WidgetOnionColor* previousSwatch() const { return m_previous; }
    WidgetOnionColor* nextSwatch() const { return m_next; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    WidgetOnionColor* m_previous = nullptr;
    WidgetOnionColor* m_next = nullptr;
};
