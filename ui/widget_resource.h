#pragma once
// A picture from a resource path painted scaled to the widget; its size hint is the picture's size scaled
// with the display scale, with a fixed size policy.

#include <QPixmap>
#include <QWidget>

class WidgetResource : public QWidget {
public:
    explicit WidgetResource(const QString& path, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    const QPixmap& picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_picture;
};
