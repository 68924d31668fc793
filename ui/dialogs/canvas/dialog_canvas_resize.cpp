/*
 * Asks for a new canvas size and an anchor, previews them over a thumbnail and resizes the
 * document with an undo step. Typed text becomes pixels in newWidth and newHeight; the edit and
 * anchor slots pass these to WidgetResizeImage, which draws the new canvas edge when it paints.
 * The dialog keeps the starting size as the base for unit conversion and the last typed size in
 * pixels for a change of unit. runCanvasResizeDialog fills the dialog from the document, runs it
 * and carries out the result.
 */
#include "ui/dialogs/canvas/dialog_canvas_resize.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

#include "app/interface_helpers.h"
#include "canvas/base/canvas_view.h"
#include "canvas/canvas_controller.h"
#include "canvas/tool_controller.h"
#include "core/image/line_clipped.h"
#include "core/image/rect.h"
#include "core/util/display_scale.h"
#include "core/util/progress.h"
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

TDialogPlace g_canvasResizePlace;

constexpr uint32_t kResizeCheckerLight = 0xFFE0E0E0u;
constexpr uint32_t kResizeCheckerDark = 0xC0C0C0u;
constexpr uint32_t kResizeOutlineRed = 0xFFFF0000u;
constexpr uint32_t kResizeOutlineWhite = 0xFFFFFFFFu;

// The resolution comes from the document of the parent canvas, so the dialog must be given that
// canvas as parent; without a document it is 600.
int ResizeDialogDpi(QWidget* parent)
{
    const CDocument* doc = DocumentOf(qobject_cast<WidgetCanvas*>(parent));
    return doc ? doc->GetDpi() : 600;
}

QString ResizeElapsed(const char* name, int64_t ms)
{
    return QLatin1String(name) + QString::number(ms) + QLatin1String(" [ms]");
}

}  // namespace

// ---- WidgetResizeImage ----

WidgetResizeImage::WidgetResizeImage(QWidget* parent)
    : QWidget(parent), m_side(ScaleByDpiCeil(200)), m_display(m_side, m_side)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize WidgetResizeImage::sizeHint() const { return QSize(m_side, m_side); }

// Fits the document into the square preview and keeps the scale that renderPreview needs for the
// new size. A thumbnail 200 pixels wide for a 4000-pixel document gives a scale of 0.05. A missing
// or empty document, or a failed Resize, leaves the old scale in place.
void WidgetResizeImage::setDocument(CDocument* document)
{
    if (!document || document->GetWidth() <= 0 || document->GetHeight() <= 0)
        return;
    const TRect fit = GetFitRect(m_side, m_side, document->GetWidth(), document->GetHeight());
    // A very long, thin document could round to zero on its short side; at least one pixel is
    // kept.
    const int w = std::max(1, fit.w), h = std::max(1, fit.h);
    if (!m_thumbnail.Resize(w, h))
        return;
    // Taken from the rounded thumbnail size, separately for each axis, so that the outline of an
    // unchanged canvas matches the thumbnail's edges exactly.
    m_scaleX = double(w) / document->GetWidth();
    m_scaleY = double(h) / document->GetHeight();
    m_thumbnail.Fill(0xFFFFFFFFu);
    document->FlattenToImage(m_thumbnail);
}

void WidgetResizeImage::renderPreview()
{
    // Four-pixel squares.
    m_display.FillCheckerboard(kResizeCheckerLight, kResizeCheckerDark, 8);
    const int w = m_thumbnail.Width(), h = m_thumbnail.Height();
    const int x0 = m_side / 2 - w / 2, y0 = m_side / 2 - h / 2;
    if (w > 0 && h > 0)
        m_display.CopyImage(x0, y0, m_thumbnail);
    // The new canvas size in preview pixels, rounded to the nearest: 2010 at a scale of 0.05 is
    // 100.5 and gives 101.
    const int ow = int(m_newWidth * m_scaleX + 0.5), oh = int(m_newHeight * m_scaleY + 0.5);
    // Anchors are numbered row by row from the top left, so anchor 5 is column 2, row 1: the right
    // edge, middle height.
    const int column = m_anchor % 3, row = m_anchor / 3;
    // The anchored side of the old picture stays put and the outline moves against it. With w 200
    // and ow 300, the middle column gives -50, so the outline reaches 50 pixels past both sides;
    // the right column gives -100, so the growth is on the left.
    const int x = x0 + (column == 0 ? 0 : column == 1 ? (w - ow) / 2 : w - ow);
    const int y = y0 + (row == 0 ? 0 : row == 1 ? (h - oh) / 2 : h - oh);
    DrawRectOutline(m_display, x, y, ow, oh, kResizeOutlineRed, 128);
    // The white line lies one pixel inside the red one and is left out when the outline is too
    // small to hold it.
    if (ow - 2 > 0 && oh - 2 > 0)
        DrawRectOutline(m_display, x + 1, y + 1, ow - 2, oh - 2, kResizeOutlineWhite, 128);
}

void WidgetResizeImage::paintEvent(QPaintEvent*)
{
    renderPreview();
    QPainter painter(this);
    m_display.Draw(&painter);
}

// ---- DialogCanvasResize ----

QString DialogCanvasResize::text(int id) const { return CTextForwarder(trCanvasSize, 0)(id); }

DialogCanvasResize::DialogCanvasResize(QWidget* parent) : QDialog(parent), m_dpi(ResizeDialogDpi(parent))
{
    removeHelpButton(this);
    setWindowTitle(text(13));
    auto* layout = new QVBoxLayout(this);

    m_preview = new WidgetResizeImage;
    layout->addWidget(m_preview, 0, Qt::AlignHCenter);

    auto* anchors = new QGridLayout;
    for (int i = 0; i < 9; ++i) {
        m_anchors[i] = new QRadioButton(text(i));
        m_anchors[i]->setFocusPolicy(Qt::NoFocus);
        anchors->addWidget(m_anchors[i], i / 3, i % 3);
        // clicked comes from the user and not from setChecked, so code that checks a radio has to
        // update the preview itself, as setSize does.
        connect(m_anchors[i], &QRadioButton::clicked, this, [this] { onRadioChange(); });
    }
    m_anchors[4]->setChecked(true);
    layout->addLayout(anchors);

    m_deleteCropped = new QCheckBox(text(16));
    m_deleteCropped->setChecked(true);
    layout->addWidget(m_deleteCropped);

    // edit and unit are references to the member pointers, so a call both creates the widgets and
    // sets the members for its row.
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
    addSizeRow(10, m_width, m_widthUnit);
    addSizeRow(11, m_height, m_heightUnit);

    QDialogButtonBox* buttons = addOkCancelButtons(this, layout);
    m_ok = buttons->button(QDialogButtonBox::Ok);

    // textEdited fires for typing alone, while textChanged also fires for setText. Changing a unit
    // therefore rechecks OK but does not overwrite the pixel size remembered from typing.
    connect(m_width, &QLineEdit::textEdited, this, [this](const QString& t) { onEditWidth(t); });
    connect(m_height, &QLineEdit::textEdited, this, [this](const QString& t) { onEditHeight(t); });
    connect(m_width, &QLineEdit::textChanged, this, [this] { UpdateOk(); });
    connect(m_height, &QLineEdit::textChanged, this, [this] { UpdateOk(); });
    connect(m_widthUnit, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int i) { onComboWidthUnit(i); });
    connect(m_heightUnit, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int i) { onComboHeightUnit(i); });
    UpdateOk();
}

// Writes plain pixel numbers and leaves the unit boxes alone, so call it before the user can
// change a unit. A size that is not positive is ignored.
void DialogCanvasResize::setSize(int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    m_width->setText(QString::number(width));
    m_height->setText(QString::number(height));
    // The initial size stays fixed as the base for conversions, while the current size follows
    // what is typed.
    m_initialWidth = m_currentWidth = width;
    m_initialHeight = m_currentHeight = height;
    m_anchors[4]->setChecked(true);
    m_preview->setAnchor(4);
    m_preview->setNewSize(width, height);
    m_preview->update();
}

int DialogCanvasResize::newWidth() const
{
    return sizeTextToPixels(m_width->text(), m_widthUnit->currentIndex(), m_initialWidth, m_dpi);
}

int DialogCanvasResize::newHeight() const
{
    return sizeTextToPixels(m_height->text(), m_heightUnit->currentIndex(), m_initialHeight, m_dpi);
}

int DialogCanvasResize::anchor() const
{
    for (int i = 0; i < 9; ++i)
        if (m_anchors[i]->isChecked())
            return i;
    return 4;
}

void DialogCanvasResize::UpdatePreview()
{
    m_preview->setAnchor(anchor());
    m_preview->setNewSize(newWidth(), newHeight());
    m_preview->update();
}

void DialogCanvasResize::UpdateOk()
{
    if (m_ok)
        m_ok->setEnabled(m_width->hasAcceptableInput() && m_height->hasAcceptableInput());
}

// Checks the input again, because accept can be called without going through the OK button.
void DialogCanvasResize::accept()
{
    if (m_width->hasAcceptableInput() && m_height->hasAcceptableInput())
        QDialog::accept();
}

void DialogCanvasResize::onEditWidth(const QString&)
{
    m_currentWidth = newWidth();
    UpdatePreview();
}

void DialogCanvasResize::onEditHeight(const QString&)
{
    m_currentHeight = newHeight();
    UpdatePreview();
}

void DialogCanvasResize::onComboWidthUnit(int index)
{
    // Converts from the remembered pixels and not from the shown text, so switching units back and
    // forth does not add up rounding errors.
    m_width->setText(pixelsToSizeText(m_currentWidth, index, m_initialWidth, m_dpi));
}

void DialogCanvasResize::onComboHeightUnit(int index)
{
    m_height->setText(pixelsToSizeText(m_currentHeight, index, m_initialHeight, m_dpi));
}

void DialogCanvasResize::onRadioChange() { UpdatePreview(); }

void DialogCanvasResize::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    restorePlace(this, g_canvasResizePlace);
    // The width has the focus with its text selected, so typing replaces it at once.
    m_width->setFocus(Qt::OtherFocusReason);
    m_width->selectAll();
}

void DialogCanvasResize::hideEvent(QHideEvent* event)
{
    rememberPlace(this, g_canvasResizePlace);
    QDialog::hideEvent(event);
}

// ---- The command ----

void runCanvasResizeDialog(WidgetCanvas* canvas)
{
    CCanvasController* controller = canvas ? canvas->GetController() : nullptr;
    CDocument* doc = controller ? controller->GetDocument() : nullptr;
    CCanvasView* view = controller ? controller->GetView() : nullptr;
    CUndoManager* undo = controller ? controller->GetToolController()->GetUndoManager() : nullptr;
    if (!doc || !undo)
        return;
    DialogCanvasResize dialog(canvas);
    dialog.setSize(doc->GetWidth(), doc->GetHeight());
    dialog.preview()->setDocument(doc);
    if (CanvasPrompts().exec(&dialog) != QDialog::Accepted || !dialog.okButton()->isEnabled())
        return;
    const int w = dialog.newWidth(), h = dialog.newHeight();
    const bool clip = dialog.deleteCropped()->isChecked();
    // An unchanged size normally ends here without an undo step. With the crop box ticked and
    // layer content outside the canvas there is still something to cut off, so the command goes
    // on.
    if (w == doc->GetWidth() && h == doc->GetHeight() && !(clip && doc->HasLayerOutsideCanvas()))
        return;

    int64_t start = GetElapsedMs();
    doc->SetModified();
    // The document is pushed before ResizeCanvas, so the undo step holds the old size and content.
    undo->PushDocument(doc, std::string(), nullptr);
    if (mainWindow)
        mainWindow->addBenchLog(ResizeElapsed("Resize (Push Undo): ", GetElapsedMs() - start));

    // Must be paired with endProcessing below; a return added between them would leave the
    // processing state open.
    beginProcessing();
    // Restarted so that the second log line times the resize alone, without the undo push.
    start = GetElapsedMs();
    doc->ResizeCanvas(w, h, dialog.anchor(), clip, progressCallback);
    if (mainWindow)
        mainWindow->addBenchLog(ResizeElapsed("Resize (Execute): ", GetElapsedMs() - start));
    endProcessing();

    // The view was placed for the old size, so it is centred before the canvas is laid out again.
    if (view)
        view->CenterCanvas();
    canvas->layoutCanvas();
    if (mainWindow)
        mainWindow->mangaUpdate(0x820);
}
