#pragma once
// File > Print: the placement on the paper (fitted, or at the image's resolution with a scale) with a live
// preview, and the page drawn onto the printer.

#include <QDialog>

#include "core/image/image.h"
#include "ui/dialogs/export/print_layout.h"

class CDocument;
class QComboBox;
class QPushButton;
class WidgetCanvas;
class WidgetImage32;

class DialogPrint : public QDialog {
public:
    // paper: the paper from 0, 0 to paperRect.w - 1, paperRect.h - 1 in device pixels. document: what the
    // preview shows (nothing but the paper without one); page: the document composed at its size, used for
    // enlarged previews.
    DialogPrint(const TRect& paperRect, int printerDpi, QWidget* parent = nullptr, CDocument* document = nullptr,
                const koru::CImage32* page = nullptr);

    int mode() const;
    // The scale text as a percentage, 0 unless it is a whole number within 1..1000.
    int scalePercent() const;
    const TPrintPaper& paper() const { return m_paper; }

    void updatePreview();
    void onComboSelect(int index);
    void onComboZoomChange(const QString& text);

    QComboBox* modeCombo() const { return m_mode; }
    QComboBox* scaleCombo() const { return m_scale; }
    QPushButton* okButton() const { return m_ok; }
    WidgetImage32* previewWidget() const { return m_preview; }
    const koru::CImage32& previewImage() const { return m_previewImage; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void updateOk();

    WidgetImage32* m_preview = nullptr;
    QComboBox* m_mode = nullptr;
    QComboBox* m_scale = nullptr;
    QPushButton* m_ok = nullptr;
    TPrintPaper m_paper;
    CDocument* m_document = nullptr;
    const koru::CImage32* m_page = nullptr;
    koru::CImage32 m_previewImage;
};

// The Print command for the canvas: the printer (PrinterProvider), the document composed once on white, the
// dialog, then the page. No printer or a failed start of the page shows the no-printer warning; an image
// too large for memory the memory message; neither prints.
void runPrintDialog(QWidget* parent, WidgetCanvas* canvas);
