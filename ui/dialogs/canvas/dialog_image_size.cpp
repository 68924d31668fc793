/*
 * Lets the user retype a document's pixel size and resolution, then applies the result with undo.
 * A runner checks its target, fills a dialog from the document, executes it and reads back pixels
 * and dpi. A changed size resamples the document, a changed dpi alone goes through
 * ImageSizeDpiOnly, and equal values do nothing. Inside the dialog the current sizes are held in
 * pixels beside the field texts, so a unit switch or a linked side is worked out from pixels. Both
 * dialogs share one base and differ in the place record handed to it.
 */
#include "ui/dialogs/canvas/dialog_image_size.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

#include "app/interface_helpers.h"
#include "canvas/base/app_context.h"
#include "canvas/base/app_services.h"
#include "canvas/base/canvas_view.h"
#include "canvas/canvas_controller.h"
#include "canvas/tool_controller.h"
#include "document/document.h"
#include "document/undo/undo_manager.h"
#include "i18n/canvas_size_texts.h"
#include "ui/canvas/canvas_prompts.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/dialogs/dialog_support.h"
#include "ui/dialogs/canvas/size_unit_text.h"
#include "ui/main_window.h"
#include "ui/main_window_global.h"
#include "ui/widget_central.h"

namespace {

// These outlive the dialogs, which hold a reference to one of them, so a reopened dialog finds the
// place of the one before.
TDialogPlace g_imageSizePlace;
TDialogPlace g_timelineSizePlace;

constexpr int kImageSizeDpiMin = 1;
constexpr int kImageSizeDpiMax = 2400;

// Follows the chain from the canvas once, so a null canvas or controller leaves all later pointers
// null.
struct TImageSizeTarget {
    CCanvasController* controller = nullptr;
    CDocument* doc = nullptr;
    CUndoManager* undo = nullptr;
    explicit TImageSizeTarget(WidgetCanvas* canvas)
    {
        controller = canvas ? canvas->GetController() : nullptr;
        doc = controller ? controller->GetDocument() : nullptr;
        undo = controller ? controller->GetToolController()->GetUndoManager() : nullptr;
    }
    // The undo manager is reached through the controller, so a valid target has a usable
    // controller too.
    bool Valid() const { return doc && undo; }
};

void ImageSizeResampled(WidgetCanvas* canvas, CCanvasController* controller)
{
    if (CCanvasView* view = controller->GetView())
        view->CenterCanvas();
    canvas->layoutCanvas();
    if (mainWindow)
        mainWindow->mangaUpdate(0x820);
    AppContext().updateStatusText();
}

// The old dpi for the undo step is read from the document, so PushDpi has to run before SetDpi;
// afterwards both values of the step would be the new one.
void ImageSizeDpiOnly(WidgetCanvas* canvas, const TImageSizeTarget& t, int dpi)
{
    t.doc->SetModified();
    t.undo->PushDpi(t.doc->GetDpi(), dpi, std::string());
    t.doc->SetDpi(dpi);
    canvas->layoutCanvas();
    AppContext().updateStatusText();
}

// Without a main window nothing is forbidden.
bool ImageSizeForbidden() { return mainWindow && mainWindow->isMenuForbidden(); }

}  // namespace

// ---- The dialogs ----

QString DialogImageSizeBase::text(int id) const { return CTextForwarder(trImageSize, 0)(id); }

DialogImageSizeBase::DialogImageSizeBase(QWidget* parent, TDialogPlace& place) : QDialog(parent), m_place(place)
{
    removeHelpButton(this);
    setWindowTitle(text(5));
    auto* layout = new QVBoxLayout(this);
    // The edit and unit parameters are references to the member pointers, so each call fills in
    // one pair of members.
    const auto addSizeRow = [&](int label, QLineEdit*& edit, QComboBox*& unit) {
        auto* row = new QHBoxLayout;
        edit = new QLineEdit;
        setDecimalValidator(edit, edit);
        unit = new QComboBox;
        fillSizeUnitCombo(unit);
        row->addWidget(new QLabel(text(label)), 1);
        row->addWidget(edit, 1);
        row->addWidget(unit, 1);
        layout->addLayout(row);
    };
    addSizeRow(0, m_width, m_widthUnit);
    addSizeRow(1, m_height, m_heightUnit);
    auto* dpiRow = new QHBoxLayout;
    m_resolution = new QLineEdit;
    // The empty label takes the first of three equal columns and lines the dpi field up with the
    // size fields above.
    dpiRow->addWidget(new QLabel, 1);
    dpiRow->addWidget(m_resolution, 1);
    dpiRow->addWidget(new QLabel(QStringLiteral("dpi")), 1);
    layout->addLayout(dpiRow);
    m_constrain = new QCheckBox(text(4));
    m_constrain->setChecked(true);
    layout->addWidget(m_constrain);
    QDialogButtonBox* buttons = addOkCancelButtons(this, layout);
    m_ok = buttons->button(QDialogButtonBox::Ok);

    // textEdited comes from typing alone, not from setText. That lets DeriveSide write the other
    // field without that field deriving this one back in a loop.
    connect(m_width, &QLineEdit::textEdited, this, [this](const QString& t) { onEditWidth(t); });
    connect(m_height, &QLineEdit::textEdited, this, [this](const QString& t) { onEditHeight(t); });
    // textChanged also comes from setText, so OK follows texts written by the code as well as
    // typed ones.
    for (QLineEdit* edit : {m_width, m_height, m_resolution})
        connect(edit, &QLineEdit::textChanged, this, [this] { UpdateOk(); });
    connect(m_widthUnit, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int i) { onComboWidthUnit(i); });
    connect(m_heightUnit, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int i) { onComboHeightUnit(i); });
    // The resolution field is still empty here, which is not a number, so OK starts disabled until
    // setValues fills the fields.
    UpdateOk();
}

DialogCanvasReso2::DialogCanvasReso2(QWidget* parent) : DialogImageSizeBase(parent, g_imageSizePlace) {}

DialogTimeline::DialogTimeline(QWidget* parent) : DialogImageSizeBase(parent, g_timelineSizePlace) {}

// Writes plain pixel counts, so both unit boxes must still stand at "pixel", as they do just after
// construction. The initial sizes stay fixed afterwards as the base for percents and proportions;
// keeping them above 0 is what allows DeriveSide to divide by them.
void DialogImageSizeBase::setValues(int width, int height, int resolution)
{
    if (width <= 0 || height <= 0)
        return;
    m_width->setText(QString::number(width));
    m_initialWidth = m_currentWidth = width;
    m_height->setText(QString::number(height));
    m_initialHeight = m_currentHeight = height;
    m_resolution->setText(QString::number(resolution));
    if (resolution > 0)
        m_openingDpi = resolution;
}

// With an opening value of 350, the text 300 gives 300, while 5000 or an empty field gives 350.
// Size conversions therefore have a dpi to work with even while the field is half typed.
int DialogImageSizeBase::resolution() const
{
    bool ok = false;
    const int dpi = m_resolution->text().trimmed().toInt(&ok);
    if (ok && ((dpi >= kImageSizeDpiMin && dpi <= kImageSizeDpiMax) || dpi == m_openingDpi))
        return dpi;
    return m_openingDpi;
}

bool DialogImageSizeBase::isInputValid() const
{
    bool ok = false;
    const int dpi = m_resolution->text().trimmed().toInt(&ok);
    const bool dpiValid = ok && ((dpi >= kImageSizeDpiMin && dpi <= kImageSizeDpiMax) || dpi == m_openingDpi);
    return dpiValid && m_width->hasAcceptableInput() && m_height->hasAcceptableInput();
}

void DialogImageSizeBase::UpdateOk()
{
    if (m_ok)
        m_ok->setEnabled(isInputValid());
}

// The base accept is what closes the dialog, so with invalid input it stays open.
void DialogImageSizeBase::accept()
{
    if (isInputValid())
        QDialog::accept();
}

// Percent refers to the initial width, not the current one: 50 with an initial width of 1200 gives
// 600, whatever was typed before.
int DialogImageSizeBase::newWidth() const
{
    return sizeTextToPixels(m_width->text(), m_widthUnit->currentIndex(), m_initialWidth, resolution());
}

int DialogImageSizeBase::newHeight() const
{
    return sizeTextToPixels(m_height->text(), m_heightUnit->currentIndex(), m_initialHeight, resolution());
}

// True derives the height from the width, false the width from the height. The ratio comes from
// the initial sizes, so repeated edits do not let the proportion drift.
void DialogImageSizeBase::DeriveSide(bool height)
{
    QLineEdit* from = height ? m_width : m_height;
    QLineEdit* to = height ? m_height : m_width;
    const int fromUnit = (height ? m_widthUnit : m_heightUnit)->currentIndex();
    const int toUnit = (height ? m_heightUnit : m_widthUnit)->currentIndex();
    const int fromInitial = height ? m_initialWidth : m_initialHeight;
    const int toInitial = height ? m_initialHeight : m_initialWidth;
    const int a = height ? newWidth() : newHeight();
    const int dpi = resolution();
    // Between two percent fields the text is copied, which keeps decimals such as 33.5. Otherwise
    // the percent is a whole number from pixels: 400 of an initial 1000 gives 40.
    if (toUnit == kSizeFieldPercent) {
        to->setText(fromUnit == kSizeFieldPercent ? from->text()
                                                 : QString::number(int64_t(a) * 100 / fromInitial));
    } else {
        // Kept as a double, so cm and inch are not computed from a rounded pixel count. From 1000
        // x 500, a width of 600 gives 300.0, which at 300 dpi is shown as 300, 2.54 cm or 1.00
        // inch.
        const double e = a * (double(toInitial) / fromInitial);
        if (toUnit == kSizeFieldPixel)
            to->setText(QString::number(std::llround(e)));
        else if (toUnit == kSizeFieldCm)
            to->setText(sizeTextFixed2(dpi > 0 ? e * 2.54 / dpi : 0.0));
        else
            to->setText(sizeTextFixed2(dpi > 0 ? e / dpi : 0.0));
    }
    // Read back from the new text, so the stored pixels match what the runner would get from the
    // field, including rounding to two decimals and the 1..20000 limit.
    if (height)
        m_currentHeight = newHeight();
    else
        m_currentWidth = newWidth();
}

// An emptied field counts as 1 pixel. From 1000 x 500 the linked height in pixels then becomes
// 0.5, rounded to 1.
void DialogImageSizeBase::onEditWidth(const QString&)
{
    m_currentWidth = newWidth();
    if (m_constrain->isChecked())
        DeriveSide(true);
}

void DialogImageSizeBase::onEditHeight(const QString&)
{
    m_currentHeight = newHeight();
    if (m_constrain->isChecked())
        DeriveSide(false);
}

// Starts from the stored pixels, because the text still belongs to the previous unit. setText
// leaves those pixels alone, so 1000 pixels at 300 dpi show as 8.47 cm and return to exactly 1000.
void DialogImageSizeBase::onComboWidthUnit(int index)
{
    m_width->setText(pixelsToSizeText(m_currentWidth, index, m_initialWidth, resolution()));
}

void DialogImageSizeBase::onComboHeightUnit(int index)
{
    m_height->setText(pixelsToSizeText(m_currentHeight, index, m_initialHeight, resolution()));
}

void DialogImageSizeBase::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    restorePlace(this, m_place);
    // With the width selected, the first key typed replaces it.
    m_width->setFocus(Qt::OtherFocusReason);
    m_width->selectAll();
}

void DialogImageSizeBase::hideEvent(QHideEvent* event)
{
    rememberPlace(this, m_place);
    QDialog::hideEvent(event);
}

// ---- The commands ----

void runImageSizeDialog(WidgetCanvas* canvas)
{
    const TImageSizeTarget t(canvas);
    if (!t.Valid())
        return;
    DialogCanvasReso2 dialog(canvas);
    dialog.setValues(t.doc->GetWidth(), t.doc->GetHeight(), t.doc->GetDpi());
    // Validity is asked again because newWidth and newHeight do not fail: a text that is no number
    // would come back as 1 pixel.
    if (CanvasPrompts().exec(&dialog) != QDialog::Accepted || !dialog.isInputValid())
        return;
    const int w = dialog.newWidth(), h = dialog.newHeight(), r = dialog.resolution();
    CWaitCursorScope wait;
    if (w != t.doc->GetWidth() || h != t.doc->GetHeight()) {
        int64_t pushMs = 0, changeMs = 0;
        beginProcessing();
        // The new dpi travels with the size, so this branch needs no separate resolution step. The
        // two times are filled in by the call and logged after processing has ended.
        t.controller->GetToolController()->ChangeResolution(w, h, r, pushMs, changeMs, progressCallback);
        endProcessing();
        if (mainWindow)
            mainWindow->addBenchLogLines(
                {QStringLiteral("Resolution (Push Undo): ") + QString::number(pushMs) + QStringLiteral(" [ms]"),
                 QStringLiteral("Resolution (Execute): ") + QString::number(changeMs) + QStringLiteral(" [ms]")});
        // Runs after the document has its new size, since centring and layout depend on it.
        ImageSizeResampled(canvas, t.controller);
    } else if (r != t.doc->GetDpi()) {
        ImageSizeDpiOnly(canvas, t, r);
    }
}

void runTimelineImageSizeDialog(WidgetCanvas* canvas)
{
    const TImageSizeTarget t(canvas);
    if (!t.Valid() || ImageSizeForbidden())
        return;
    DialogTimeline dialog(canvas);
    dialog.setValues(t.doc->GetWidth(), t.doc->GetHeight(), t.doc->GetDpi());
    if (CanvasPrompts().exec(&dialog) != QDialog::Accepted || !dialog.isInputValid())
        return;
    // A stroke or a job may have started while the dialog was open.
    if (ImageSizeForbidden())
        return;
    const int w = dialog.newWidth(), h = dialog.newHeight(), r = dialog.resolution();
    CWaitCursorScope wait;
    if (w != t.doc->GetWidth() || h != t.doc->GetHeight()) {
        // A pending liquify is committed first, so its pre-edit tiles are not resampled under it.
        t.controller->GetToolController()->FinishLiquify();
        t.doc->SetModified();
        // Recorded before Resample and SetDpi touch the document, so this one step covers both the
        // size and the dpi.
        t.undo->PushDocument(t.doc, std::string(), nullptr);
        beginProcessing();
        t.doc->Resample(w, h, progressCallback);
        t.doc->SetDpi(r);
        endProcessing();
        ImageSizeResampled(canvas, t.controller);
    } else if (r != t.doc->GetDpi()) {
        ImageSizeDpiOnly(canvas, t, r);
    }
}
