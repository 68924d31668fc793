/*
 * Takes a canvas's document to paper: runPrintDialog() gets a printer, composes the document once
 * into an image, lets the dialog choose the placement and then draws that image. The dialog
 * renders its preview again on each change of mode or scale, from the paper size and resolution
 * that the print also uses. It holds plain pointers to the document and the composed image, so
 * both must outlive it.
 */
#include "ui/dialogs/export/dialog_print.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

#include "app/interface_helpers.h"
#include "document/document.h"
#include "i18n/export_texts.h"
#include "i18n/print_texts.h"
#include "i18n/save_close_texts.h"
#include "render/band_composition.h"
#include "render/composite_option_sets.h"
#include "ui/canvas/canvas_prompts.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/dialogs/dialog_support.h"
#include "ui/dialogs/export/printer_provider.h"
#include "ui/panels/widget_image32.h"

namespace {

constexpr uint32_t kPrintPaperWhite = 0xFFFFFFFFu;

}  // namespace

DialogPrint::DialogPrint(const TRect& paperRect, int printerDpi, QWidget* parent, CDocument* document,
                         const koru::CImage32* page)
    : QDialog(parent), m_document(document), m_page(page)
{
    // Only the size of paperRect is kept; its origin is not used.
    m_paper.width = paperRect.w;
    m_paper.height = paperRect.h;
    m_paper.dpi = printerDpi;
    removeHelpButton(this);
    setWindowTitle(trPrint(0));

    auto* layout = new QVBoxLayout(this);
    m_previewImage.Resize(kPrintPreviewSide, kPrintPreviewSide);
    m_previewImage.Fill(0xFFFFFFFFu);
    m_preview = new WidgetImage32(&m_previewImage, this);
    layout->addWidget(m_preview, 0, Qt::AlignHCenter);

    m_mode = new QComboBox(this);
    m_mode->addItem(trPrint(1));
    m_mode->addItem(trPrint(2));
    layout->addWidget(m_mode);

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(trPrint(3), this), 1);
    m_scale = new QComboBox(this);
    setNumberComboEditable(m_scale);
    m_scale->addItems({QStringLiteral("50"), QStringLiteral("100"), QStringLiteral("200"), QStringLiteral("400")});
    m_scale->setEditText(QStringLiteral("100"));
    // Fits the start state: the first item added to an empty combo becomes current, and
    // onComboSelect() enables the scale only for the image resolution.
    m_scale->setEnabled(false);
    row->addWidget(m_scale, 2);
    row->addWidget(new QLabel(QStringLiteral("%"), this), 1);
    layout->addLayout(row);

    QDialogButtonBox* buttons = addOkCancelButtons(this, layout);
    m_ok = buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr;

    // Connected after the combos have their start values, so filling them renders nothing and the
    // call below draws the first preview.
    connect(m_mode, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &DialogPrint::onComboSelect);
    connect(m_scale, &QComboBox::editTextChanged, this, &DialogPrint::onComboZoomChange);
    updatePreview();
}

// No selection (-1) also counts as 0.
int DialogPrint::mode() const { return m_mode->currentIndex() == kPrintImageResolution ? 1 : 0; }

int DialogPrint::scalePercent() const { return ParsePrintScale(m_scale->currentText()); }

void DialogPrint::onComboSelect(int index)
{
    m_scale->setEnabled(index == kPrintImageResolution);
    updatePreview();
}

void DialogPrint::onComboZoomChange(const QString&) { updatePreview(); }

void DialogPrint::updateOk()
{
    // A scale that is no whole number within range would print an empty page.
    if (m_ok)
        m_ok->setEnabled(mode() == kPrintFitPaper || scalePercent() > 0);
}

void DialogPrint::updatePreview()
{
    updateOk();
    RenderPrintPreview(m_previewImage, mode(), m_paper, scalePercent(), m_document, m_page);
    m_preview->setImage(&m_previewImage);
    m_preview->update();
}

void DialogPrint::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // No place is remembered for this dialog; it is centred again each time it is shown.
    moveToCenterOf(this, DialogCentreWindow());
}

void runPrintDialog(QWidget* parent, WidgetCanvas* canvas)
{
    CDocument* document = DocumentOf(canvas);
    if (!document)
        return;
    // An unset provider and one that returns no printer end in the same warning.
    std::unique_ptr<QPrinter> printer = PrinterProvider() ? PrinterProvider()() : nullptr;
    if (!printer) {
        CanvasPrompts().warn(parent, trPrint(70));
        return;
    }
    // The paper's own coordinates, so that the placement is centred on the sheet.
    printer->setFullPage(true);
    const int dpi = printer->resolution();
    const QRectF paperRect = printer->paperRect(QPrinter::DevicePixel);
    // Fractions of a device pixel are cut off, so the paper is not taken as larger than the
    // printer reports.
    const TRect paper(0, 0, int(paperRect.width()), int(paperRect.height()));

    koru::CImage32 page;
    bool composed = false;
    {
        // The enclosing braces end this scope before a warning or the dialog comes up.
        CWaitCursorScope wait;
        TCompositeOptions options = canvas->compositeOption();
        // The white background goes into the local copy of the options, so that transparent parts
        // of the document print as paper.
        SetCompositeBackground(options, *document, kPrintPaperWhite);
        // The document is composed only if the image could get its size; a failure of either step
        // leaves composed false and leads to the memory message.
        composed = page.Resize(document->GetWidth(), document->GetHeight()) &&
                   CompositeDocumentToImage(*document, page, options, nullptr);
    }
    if (!composed) {
        CanvasPrompts().warn(parent, trSaveClose(kSaveCloseNoMemory));
        return;
    }

    DialogPrint dialog(paper, dpi, parent, document, &page);
    if (CanvasPrompts().exec(&dialog) != QDialog::Accepted)
        return;
    const int mode = dialog.mode();
    const int scale = dialog.scalePercent();
    // Backs up the disabled OK button: at the image resolution a scale of 0 gives no placement, so
    // nothing is printed even if the dialog was accepted.
    if (mode == kPrintImageResolution && scale == 0)
        return;

    // The page is opaque (composed on white): without an alpha channel the printer stores no soft mask.
    QImage picture(page.Width(), page.Height(), QImage::Format_RGB32);
    // QImage reports a failed allocation as a null image, which has no pixels to copy into, so
    // this is tested before the copy.
    if (picture.isNull() || !copyImage32ToQImage(page, picture, 0)) {
        CanvasPrompts().warn(parent, trSaveClose(kSaveCloseNoMemory));
        return;
    }
    QPainter painter;
    // Starts the print job; Qt returns false here when the printer cannot be opened, for example
    // when its output file cannot be written.
    if (!painter.begin(printer.get())) {
        CanvasPrompts().warn(parent, trPrint(70));
        return;
    }
    // The target is in device pixels. The whole picture is stretched onto it, so the scaling
    // happens in drawImage() and the composed page keeps the document's size.
    const TRect target = PrintTargetRect(mode, dialog.paper(), page.Width(), page.Height(), document->GetDpi(), scale);
    painter.drawImage(QRect(target.x, target.y, target.w, target.h), picture, picture.rect());
    painter.end();
}
