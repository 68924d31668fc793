#pragma once
// The animation timeline strip below the document area, shown and hidden by the View menu's timeline
// command: a dark display image with a white square at its top left and a disabled scroll bar along the
// bottom edge.

#include <QWidget>

#include "core/image/display_image.h"

class QScrollBar;

class WidgetTimeline : public QWidget {
public:
    explicit WidgetTimeline(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QScrollBar* scrollBar() const { return m_scrollBar; }
    const koru::CImageView& image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    koru::CImageView m_image;
    QScrollBar* m_scrollBar = nullptr;
};
