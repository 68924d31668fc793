#pragma once
// The canvas-size dialog: a new width and height in one of four units, one of nine anchors for the old
// picture and whether pixels left outside are deleted, over a preview of the document with the new canvas's
// outline. It only collects values; runCanvasResizeDialog applies them.

#include <QDialog>
#include <QWidget>

#include "core/image/display_image.h"
#include "core/image/image.h"

class CDocument;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class WidgetCanvas;

// The document's thumbnail in an S x S box (S = 200 scaled) with the outline of the new canvas.
class WidgetResizeImage : public QWidget {
public:
    explicit WidgetResizeImage(QWidget* parent = nullptr);

    // The thumbnail of the document fitted into the box, and its scales.
    void setDocument(CDocument* document);
    // What the outline shows; the caller repaints.
    void setAnchor(int anchor) { m_anchor = anchor; }
    void setNewSize(int width, int height)
    {
        m_newWidth = width;
        m_newHeight = height;
    }
    int anchor() const { return m_anchor; }
    int newWidth() const { return m_newWidth; }
    int newHeight() const { return m_newHeight; }
    double scaleX() const { return m_scaleX; }
    double scaleY() const { return m_scaleY; }
    const koru::CImage32& thumbnail() const { return m_thumbnail; }
    // The display image as paintEvent draws it (also for tests and benchmarks).
    void renderPreview();
    const koru::CImageView& display() const { return m_display; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent*) override {}

private:
    int m_side = 200;
    koru::CImageView m_display;
    koru::CImage32 m_thumbnail;
    double m_scaleX = 1.0;
    double m_scaleY = 1.0;
    int m_anchor = 4;
    int m_newWidth = 1;
    int m_newHeight = 1;
};

class DialogCanvasResize : public QDialog {
public:
    // The parent is the canvas window whose document's resolution converts cm and inch (600 without one).
    explicit DialogCanvasResize(QWidget* parent = nullptr);

    // Nothing when a side is 0 or less. Otherwise both fields, the initial and current sizes, the centre
    // anchor and the preview's size.
    void setSize(int width, int height);
    // The fields' pixels (1..20000).
    int newWidth() const;
    int newHeight() const;
    // The first checked anchor, 4 when none is.
    int anchor() const;

    WidgetResizeImage* preview() const { return m_preview; }
    QLineEdit* widthEdit() const { return m_width; }
    QLineEdit* heightEdit() const { return m_height; }
    QComboBox* widthUnit() const { return m_widthUnit; }
    QComboBox* heightUnit() const { return m_heightUnit; }
    QRadioButton* anchorButton(int index) const { return m_anchors[index]; }
    QCheckBox* deleteCropped() const { return m_deleteCropped; }
    QPushButton* okButton() const { return m_ok; }
    int resolution() const { return m_dpi; }

    void onEditWidth(const QString& text);
    void onEditHeight(const QString& text);
    void onComboWidthUnit(int index);
    void onComboHeightUnit(int index);
    void onRadioChange();

    // Refused while a field does not hold acceptable input.
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QString text(int id) const;
    void UpdatePreview();
    // OK only while both fields hold acceptable input.
    void UpdateOk();

    WidgetResizeImage* m_preview = nullptr;
    QLineEdit* m_width = nullptr;
    QLineEdit* m_height = nullptr;
    QComboBox* m_widthUnit = nullptr;
    QComboBox* m_heightUnit = nullptr;
    QRadioButton* m_anchors[9] = {};
    QCheckBox* m_deleteCropped = nullptr;
    QPushButton* m_ok = nullptr;
    int m_dpi = 600;
    int m_initialWidth = 1;
    int m_initialHeight = 1;
    int m_currentWidth = 1;
    int m_currentHeight = 1;
};

// The canvas-size command of one canvas window: the dialog, then, when something is to change, one
// whole-document undo step and the resize.
void runCanvasResizeDialog(WidgetCanvas* canvas);
