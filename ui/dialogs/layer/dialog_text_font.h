#pragma once
// The font chooser of the text dialog: every listed font's name drawn in that font, the dialog's text
// shown beside the pointer in the hovered font; a click selects the font in the text dialog and closes.

#include <QDialog>
#include <QWidget>

#include <memory>
#include <vector>

#include "core/image/display_image.h"
#include "core/image/image.h"

class CTextGlyphSource;
class QScrollBar;

class WidgetTextFont : public QWidget {
    Q_OBJECT
public:
    // glyphs: the glyph source of the renderers (null for Qt's fonts; not owned).
    explicit WidgetTextFont(QWidget* parent = nullptr, CTextGlyphSource* glyphs = nullptr);
    static int rowHeight();
    static QString sampleSentence() { return QStringLiteral("Hello, World! 12345"); }

    QScrollBar* scrollBar() const { return m_scroll; }
    const koru::CImageView& display() const { return m_display; }
    // The row under a widget y (-1 above the top), counted from the first font.
    int rowAt(int y) const;
    int hoveredRow() const;
    QPoint mousePos() const { return m_mouse; }
    void redraw();
    QSize sizeHint() const override;

public slots:
    void onScroll(int);
    void onReleased();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CTextGlyphSource* m_glyphs = nullptr;
    koru::CImageView m_display;
    // Each font's name drawn in itself, made when its row first shows (null: not yet or failed).
    std::vector<std::unique_ptr<koru::CImage32>> m_names;
    std::vector<bool> m_namesTried;
    QScrollBar* m_scroll = nullptr;
    QPoint m_mouse{-1, -1};
};

class DialogTextFont : public QDialog {
    Q_OBJECT
public:
    explicit DialogTextFont(QWidget* parent = nullptr, CTextGlyphSource* glyphs = nullptr);
    ~DialogTextFont() override;
    // The newest chooser while it lives.
    static DialogTextFont* instance();
    WidgetTextFont* list() const { return m_list; }
    QSize sizeHint() const override { return QSize(450, 1); }

protected:
    void paintEvent(QPaintEvent*) override {}
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    WidgetTextFont* m_list = nullptr;
};
