/*
 * Edits a text object's font, size, spacing, edges, rotation and lines, and shows the result live
 * on a canvas. The opener names the target with setPreviewLayer or setPreviewObject and fills the
 * widgets with setTextObject or prepareNewText. Slots then only mark a change; previewTick later
 * copies the widgets into the target through getTextObject and renders it. Choices that outlast
 * one dialog live in the static s_textMemory, which the colour swatches write to directly. Font
 * row, size and unit also go to the settings store whenever the dialog hides.
 */
#include "ui/dialogs/layer/dialog_text.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "app/interface_helpers.h"
#include "app/qt_settings_store.h"
#include "brush/base/paint_context.h"
#include "canvas/app_core.h"
#include "canvas/canvas_controller.h"
#include "core/image/line_clipped.h"
#include "core/util/display_scale.h"
#include "core/util/progress.h"
#include "document/document.h"
#include "document/layer.h"
#include "i18n/text_edit_texts.h"
#include "objects/base/material.h"
#include "ui/canvas/canvas_prompts.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/dialogs/dialog_support.h"
#include "ui/dialogs/layer/dialog_text_font.h"
#include "ui/main_window.h"
#include "ui/main_window_global.h"

namespace {

constexpr double kTextPi = 3.14159265358979323846;

TDialogPlace s_textPlace;
// Becomes null by itself when the dialog is destroyed, so a swatch can test instance() before
// using it.
QPointer<DialogText> s_textInstance;
TTextDialogMemory s_textMemory;
// Cleared by the first build and not set again, so the fonts are enumerated once per run.
bool s_fontListPending = true;
std::vector<TFontRecord> s_fonts;

// A size text as a number within the size box's range; false for anything else.
bool ReadTextSize(const QString& text, double& size)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v) || v < DialogText::kMinSize || v > DialogText::kMaxSize)
        return false;
    size = v;
    return true;
}

// Six significant digits drop trailing zeros: 12.0 becomes "12" and 12.5 stays "12.5".
QString SizeText(double size) { return QString::number(size, 'g', 6); }

// Restores the earlier blocking state instead of simply unblocking, so a box that was already
// blocked stays so.
void SetBoxChecked(QCheckBox* box, bool on)
{
    const bool blocked = box->blockSignals(true);
    box->setChecked(on);
    box->blockSignals(blocked);
}

CQtSettingsStore* TextSettings() { return mainWindow ? mainWindow->configSettings() : nullptr; }

// Where a text layer's image lies on the canvas.
TRect TextLayerArea(CLayer& layer)
{
    return layer.GetText().GetTextRect(layer.GetTiles32()).Translated(layer.GetOffsetX(), layer.GetOffsetY());
}

}  // namespace

// ======================================================================================================
// Swatch

WidgetTextColor::WidgetTextColor(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    setCursor(Qt::PointingHandCursor);
    m_display.Resize(24, 24);
}

QSize WidgetTextColor::sizeHint() const { return QSize(ScaleByDpiCeil(24), ScaleByDpiCeil(24)); }

// Repaints the off-screen image that paintEvent copies out. Call it after changing the bound
// colour from outside, since the widget cannot notice that by itself; with no colour bound only
// the outline is drawn.
void WidgetTextColor::redraw()
{
    if (m_colour)
        m_display.Fill(*m_colour);
    DrawRectOutline(m_display, 0, 0, m_display.Width(), m_display.Height(), 0xFFFF0000u, 255);
    update();
}

void WidgetTextColor::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_display.Draw(&painter);
}

void WidgetTextColor::resizeEvent(QResizeEvent*)
{
    // The image is a square with the widget's height as its side, whatever the width, and new
    // dimensions need the fill and outline drawn again.
    m_display.Resize(height(), height());
    redraw();
}

// Does nothing until a colour is bound. An accepted choice is written straight into the bound
// variable with full opacity, while a cancelled one leaves it untouched.
void WidgetTextColor::mousePressEvent(QMouseEvent*)
{
    if (!m_colour)
        return;
    QColorDialog dialog;
    dialog.setCurrentColor(QColor::fromRgba(*m_colour));
    if (CanvasPrompts().exec(&dialog) != QDialog::Accepted)
        return;
    *m_colour = dialog.currentColor().rgb() | 0xFF000000u;
    redraw();
    // No slot of the dialog runs for a colour change, so the open dialog is marked here, and for
    // the next tick because a picked colour is final.
    if (DialogText* text = DialogText::instance()) {
        text->markNextTick();
        text->update();
    }
}

// ======================================================================================================
// Font list

DialogText* DialogText::instance() { return s_textInstance.data(); }
TTextDialogMemory& DialogText::memory() { return s_textMemory; }

// Builds the shared font list on the first call and returns at once afterwards. That first call
// also sets the two edge colours, so colours stored in the memory before it are overwritten.
void DialogText::ensureFontList()
{
    if (!s_fontListPending)
        return;
    s_fontListPending = false;
    CFontList list;
    list.Enumerate(true);
    s_fonts.clear();
    for (int i = 0; i < list.GetCount(); ++i) {
        const QString name = list.GetName(i);
        s_fonts.push_back(TFontRecord{name, list.GetCharset(name)});
    }
    s_textMemory.edgeColour1 = 0xFFFFFFFFu;
    s_textMemory.edgeColour2 = 0xFF000000u;
}

// Clears the pending flag too, so a later ensureFontList neither replaces this list nor sets the
// edge colours.
void DialogText::setFontListForTest(const std::vector<TFontRecord>& fonts)
{
    s_fonts = fonts;
    s_fontListPending = false;
}

// A face that is not listed gives 0, the same value a listed face may carry, so the result does
// not tell whether the face exists.
int DialogText::fontCharset(const QString& face)
{
    for (const TFontRecord& f : s_fonts)
        if (f.face == face)
            return f.charset;
    return 0;
}

int DialogText::fontCount() { return int(s_fonts.size()); }
QString DialogText::fontName(int i) { return i >= 0 && i < fontCount() ? s_fonts[size_t(i)].face : QString(); }
int DialogText::fontCharsetAt(int i) { return i >= 0 && i < fontCount() ? s_fonts[size_t(i)].charset : 0; }

// ======================================================================================================
// Dialog

DialogText::DialogText(QWidget* parent) : QDialog(parent)
{
    removeHelpButton(this);
    s_textInstance = this;
    // Must run before the widgets are built, because they take their starting values from the
    // memory it fills.
    readSettings();
    TTextDialogMemory& m = s_textMemory;
    const auto fixedCombo = [this](const QStringList& items) {
        auto* box = new QComboBox(this);
        box->addItems(items);
        return box;
    };
    auto* layout = new QVBoxLayout(this);

    auto* row1 = new QHBoxLayout;
    row1->addWidget(new QLabel(trTextEdit(1), this));
    m_font = new QComboBox(this);
    m_font->setMaxVisibleItems(30);
    row1->addWidget(m_font, 1);
    auto* preview = new QPushButton(trTextEdit(14), this);
    row1->addWidget(preview);
    layout->addLayout(row1);

    auto* row2 = new QHBoxLayout;
    row2->addWidget(new QLabel(trTextEdit(2), this));
    m_size = new QComboBox(this);
    setNumberComboEditable(m_size);
    m_size->setMaxVisibleItems(30);
    m_size->setInsertPolicy(QComboBox::NoInsert);
    for (int v : {3, 6, 8, 10, 12, 14, 18, 24, 30, 36, 48, 60, 72, 96, 128, 196, 256, 512})
        m_size->addItem(QString::number(v));
    m_size->setValidator(new QIntValidator(1, 1024, m_size));
    m_size->setCurrentIndex(-1);
    // The remembered size may not be one of the listed rows, so it is entered as text with no row
    // selected.
    m_size->setEditText(SizeText(m.size));
    row2->addWidget(m_size);
    m_minus = new QToolButton(this);
    m_minus->setText(QStringLiteral("-"));
    m_plus = new QToolButton(this);
    m_plus->setText(QStringLiteral("+"));
    row2->addWidget(m_minus);
    row2->addWidget(m_plus);
    m_unit = fixedCombo({QStringLiteral("pt"), QStringLiteral("pixel")});
    m_unit->setCurrentIndex(m.unit);
    row2->addWidget(m_unit);
    m_aa = new QCheckBox(trTextEdit(3), this);
    m_aa->setChecked(m.antiAliasing);
    row2->addWidget(m_aa);
    layout->addLayout(row2);

    auto* row3 = new QHBoxLayout;
    const auto spacing = [this, row3](int textId, int value) {
        row3->addWidget(new QLabel(trTextEdit(textId), this));
        auto* box = new QSpinBox(this);
        box->setRange(-512, 512);
        box->setValue(value);
        row3->addWidget(box);
        row3->addWidget(new QLabel(QString(), this));
        return box;
    };
    m_charSpacing = spacing(4, m.charSpacing);
    m_lineSpacing = spacing(5, m.lineSpacing);
    layout->addLayout(row3);

    auto* row4 = new QHBoxLayout;
    m_align = fixedCombo({trTextEdit(6), trTextEdit(7), trTextEdit(8)});
    m_align->setCurrentIndex(m.align);
    row4->addWidget(m_align);
    m_bold = new QCheckBox(trTextEdit(9), this);
    m_italic = new QCheckBox(trTextEdit(10), this);
    m_strike = new QCheckBox(trTextEdit(11), this);
    m_bold->setChecked(m.bold);
    m_italic->setChecked(m.italic);
    m_strike->setChecked(m.strike);
    row4->addWidget(m_bold);
    row4->addWidget(m_italic);
    row4->addWidget(m_strike);
    layout->addLayout(row4);

    auto* row5 = new QHBoxLayout;
    row5->addWidget(new QLabel(trTextEdit(12), this));
    m_textSwatch = new WidgetTextColor(this);
    // The swatch keeps a pointer into static memory, so the variable outlives every dialog and a
    // colour picked here is still there in the next one.
    m_textSwatch->bind(&m.textColour);
    row5->addWidget(m_textSwatch);
    row5->addStretch();
    layout->addLayout(row5);

    const int buttonHeight = ScaleByDpiCeil(24);
    // Builds one edge row and hands the created widgets back through the reference parameters.
    // Widths start at 0 in each new dialog, whereas the colours come from the memory.
    const auto edgeRow = [&](const QString& n, QSpinBox*& width, QLabel*& label, WidgetTextColor*& swatch,
                             uint32_t* colour, QPushButton*& button, int buttonText) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(trTextEdit(16) + n, this));
        width = new QSpinBox(this);
        width->setRange(0, CTextObject::kMaxDialogEdgeWidth);
        width->setValue(0);
        row->addWidget(width);
        row->addWidget(new QLabel(QStringLiteral("px"), this));
        row->addStretch();
        label = new QLabel(trTextEdit(17) + n, this);
        row->addWidget(label);
        swatch = new WidgetTextColor(this);
        swatch->bind(colour);
        row->addWidget(swatch);
        button = new QPushButton(trTextEdit(buttonText), this);
        button->setMaximumHeight(buttonHeight);
        row->addWidget(button);
        layout->addLayout(row);
    };
    edgeRow(QStringLiteral(" 1"), m_edgeWidth1, m_edgeLabel1, m_edgeSwatch1, &m.edgeColour1, m_clear, 20);
    edgeRow(QStringLiteral(" 2"), m_edgeWidth2, m_edgeLabel2, m_edgeSwatch2, &m.edgeColour2, m_swap, 19);

    auto* row8 = new QHBoxLayout;
    row8->addWidget(new QLabel(trTextEdit(30), this));
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setRange(-180, 180);
    m_slider->setValue(0);
    row8->addWidget(m_slider, 1);
    m_rotBox = new QComboBox(this);
    setNumberComboEditable(m_rotBox);
    m_rotBox->setInsertPolicy(QComboBox::NoInsert);
    for (int v : {-180, -135, -90, -45, 0, 45, 90, 135, 180})
        m_rotBox->addItem(QString::number(v));
    m_rotBox->setCurrentIndex(-1);
    m_rotBox->setEditText(QStringLiteral("0"));
    row8->addWidget(m_rotBox);
    row8->addWidget(new QLabel(trTextEdit(31), this));
    layout->addLayout(row8);

    m_text = new QPlainTextEdit(this);
    layout->addWidget(m_text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    layout->addWidget(buttons);

    setWindowTitle(trTextEdit(0));
    // The list has to exist before the combo is filled and before the remembered row can be
    // checked against its length.
    ensureFontList();
    for (const TFontRecord& f : s_fonts)
        m_font->addItem(f.face);
    // A remembered index outside the list (fonts removed since) selects the first row.
    if (m.fontIndex < 0 || m.fontIndex >= fontCount())
        m.fontIndex = 0;
    m_font->setCurrentIndex(fontCount() > 0 ? m.fontIndex : -1);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // activated reports only a user's choice, not setCurrentIndex, so filling the combo from code
    // leaves the remembered row alone.
    connect(m_font, QOverload<int>::of(&QComboBox::activated), this, &DialogText::onFontSelect);
    connect(preview, &QPushButton::clicked, this, &DialogText::onFontPreview);
    connect(m_size, &QComboBox::editTextChanged, this, &DialogText::onCharSize);
    connect(m_minus, &QToolButton::clicked, this, &DialogText::onSizeMinus);
    connect(m_plus, &QToolButton::clicked, this, &DialogText::onSizePlus);
    connect(m_charSpacing, QOverload<int>::of(&QSpinBox::valueChanged), this, &DialogText::onCharSpacing);
    connect(m_lineSpacing, QOverload<int>::of(&QSpinBox::valueChanged), this, &DialogText::onLineSpacing);
    connect(m_edgeWidth1, QOverload<int>::of(&QSpinBox::valueChanged), this, &DialogText::onEdge);
    connect(m_edgeWidth2, QOverload<int>::of(&QSpinBox::valueChanged), this, &DialogText::onEdge);
    connect(m_clear, &QPushButton::clicked, this, &DialogText::onClear);
    connect(m_swap, &QPushButton::clicked, this, &DialogText::onSwap);
    for (QCheckBox* box : {m_aa, m_bold, m_italic, m_strike})
        connect(box, &QCheckBox::clicked, this, [this] { onBoldItalicStrike(); });
    connect(m_align, QOverload<int>::of(&QComboBox::activated), this, [this] { onBoldItalicStrike(); });
    connect(m_unit, QOverload<int>::of(&QComboBox::activated), this, [this] { onBoldItalicStrike(); });
    // Typing shares this slot with the check boxes because it also decides whether OK is enabled.
    connect(m_text, &QPlainTextEdit::textChanged, this, &DialogText::onBoldItalicStrike);
    connect(m_slider, &QSlider::sliderMoved, this, &DialogText::onSliderRot);
    connect(m_slider, &QSlider::valueChanged, this, &DialogText::onSliderRot);
    connect(m_slider, &QSlider::sliderReleased, this, &DialogText::onSliderRotDone);
    connect(m_rotBox, QOverload<int>::of(&QComboBox::activated), this, &DialogText::onComboRot);
    connect(m_rotBox, &QComboBox::editTextChanged, this, &DialogText::onComboRot2);
    startPreviewTick(this, [this] { previewTick(); });
    updateEdgeControls();
    // Starts clean, so the first tick leaves the target untouched until something is edited.
    m_lastEdit = 0;
    m_dirty = false;
    m_nextTick = false;
}

DialogText::~DialogText() = default;

// A missing or unusable entry leaves the remembered value as it is, and without a main window
// nothing is read.
void DialogText::readSettings()
{
    CQtSettingsStore* s = TextSettings();
    if (!s)
        return;
    TTextDialogMemory& m = s_textMemory;
    bool ok = false;
    const QVariant index = s->Value(QStringLiteral("text/fontIndex"));
    if (index.isValid()) {
        const double v = index.toDouble(&ok);
        // The upper bound keeps the conversion to int defined; the constructor then checks the
        // index against the real list.
        if (ok && std::isfinite(v) && v >= 0 && v < 1e9)
            m.fontIndex = int(v);  // held within the list once it is built
    }
    const QVariant size = s->Value(QStringLiteral("text/fontSize"));
    double sz = 0;
    if (size.isValid() && ReadTextSize(size.toString(), sz))
        m.size = sz;
    const QVariant unit = s->Value(QStringLiteral("text/fontUnit"));
    if (unit.isValid()) {
        const double v = unit.toDouble(&ok);
        if (ok && (int(v) == 0 || int(v) == 1))
            m.unit = int(v);
    }
}

// Only these three values survive a restart. Spacing, alignment, styles and colours last as long
// as the process.
void DialogText::writeSettings() const
{
    CQtSettingsStore* s = TextSettings();
    if (!s)
        return;
    s->SetValue(QStringLiteral("text/fontIndex"), s_textMemory.fontIndex);
    s->SetValue(QStringLiteral("text/fontSize"), s_textMemory.size);
    s->SetValue(QStringLiteral("text/fontUnit"), s_textMemory.unit);
}

void DialogText::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    restorePlace(this, s_textPlace, true);
}

void DialogText::hideEvent(QHideEvent* event)
{
    rememberPlace(this, s_textPlace, true);
    // Hiding covers both OK and Cancel, so the last font, size and unit are stored even when the
    // text is discarded.
    writeSettings();
    QDialog::hideEvent(event);
}

// ---- Marks and preview ----

void DialogText::markChanged()
{
    m_lastEdit = static_cast<uint64_t>(GetElapsedMs());
    m_dirty = true;
    m_nextTick = false;
}

// For finished actions, such as releasing the slider, that need not wait out the quiet period. A
// later markChanged cancels this and brings the wait back.
void DialogText::markNextTick()
{
    m_lastEdit = 0;
    m_dirty = true;
    m_nextTick = true;
}

// Makes the layer's own text the target. The object pointer is cleared because previewTick prefers
// an object over the layer, and the kept pages are dropped because they were rendered for the
// former target.
void DialogText::setPreviewLayer(WidgetCanvas* canvas, CLayer* layer)
{
    m_previewCanvas = canvas;
    m_previewLayer = layer;
    m_previewPages.Clear();
    m_previewObject = nullptr;
}

void DialogText::setPreviewObject(WidgetCanvas* canvas, CLayer* layer, CMaterial* object)
{
    m_previewCanvas = canvas;
    m_previewLayer = layer;
    m_previewPages.Clear();
    m_previewObject = object;
}

// Renders a pending change once kQuietMs has passed since the last edit, or at once after
// markNextTick. It writes the widgets into the real target, not into a copy, so undoing a
// cancelled edit is up to the opener.
void DialogText::previewTick()
{
    if (!m_dirty)
        return;
    if (!m_nextTick && static_cast<uint64_t>(GetElapsedMs()) - m_lastEdit < uint64_t(kQuietMs))
        return;
    // Cleared before the target is checked, so with no canvas, layer or document the change is
    // dropped instead of being tried at every tick.
    m_dirty = false;
    m_nextTick = false;
    WidgetCanvas* canvas = m_previewCanvas.data();
    if (!canvas || !m_previewLayer)
        return;
    CCanvasController* controller = canvas->GetController();
    CDocument* doc = controller ? controller->GetDocument() : nullptr;
    if (!doc)
        return;
    CWaitCursorScope wait;
    // A text layer without an edge effect is redrawn over what changed only: its pixels that changed, or
    // its old and new places when it changed size.
    bool partial = false;
    TRect part;
    if (m_previewObject) {
        if (m_previewObject->GetKind() != CMaterial::kKindText)
            return;
        // Must come first: the anti-aliasing flag copied below and the raster made from the text
        // both depend on what it writes.
        getTextObject(m_previewObject->GetText());
        m_previewObject->Params().colour = s_textMemory.textColour;
        m_previewObject->Params().aa = m_previewObject->GetText().aa;
        m_previewObject->RasterizeText();
        m_previewLayer->RefreshAll();  // rasterises the layer's objects once
    } else if (m_previewLayer->IsText()) {
        CLayer& layer = *m_previewLayer;
        // Taken before the text changes, because rendering can move or resize the image and the
        // old place is then no longer known.
        const TRect before = TextLayerArea(layer);
        getTextObject(layer.GetText().text);
        layer.SetColor(s_textMemory.textColour);
        TRect changed;
        layer.RenderText(&changed, &m_previewPages);
        layer.UpdateEdgeEffect(nullptr);
        layer.UpdateBoundsCache();
        const TRect after = TextLayerArea(layer);
        // With an edge effect partial stays false and the whole view is redrawn, as the changed
        // text pixels alone do not cover what the effect altered.
        if (!layer.HasEdgeEffect()) {
            partial = true;
            if (before == after) {
                part = changed.Translated(after.x, after.y);
            } else {
                // The old place is included so that a shrinking text does not leave its former
                // pixels on screen: 200 wide before and 120 after redraws the full 200.
                part = before;
                part.Unite(after);
            }
        }
    } else {
        return;
    }
    // The render refreshed the layer's pyramid and thumbnail: the view only drops its caches and redraws,
    // over the changed part or whole (onUpdateDirtyRect, onUpdateDirty).
    doc->TouchLayerAndParents(m_previewLayer);
    if (partial)
        canvas->onUpdateDirtyRect(part);
    else
        canvas->onUpdateDirty();
    if (mainWindow)
        mainWindow->mangaUpdate(0x800);
}

// ---- Opener operations ----

void DialogText::prepareNewText(bool antiAliasing)
{
    m_text->clear();
    m_ok->setEnabled(false);
    SetBoxChecked(m_aa, antiAliasing);
    s_textMemory.textColour = CAppCore::Get()->GetPaintContext().ForeColor() | 0xFF000000u;
    m_textSwatch->redraw();
    updateEdgeControls();
}

QStringList DialogText::splitLines(const QString& text)
{
    // The last line break ends a line and does not start another: "a\nb\n" gives two lines,
    // "a\n\n" gives "a" and an empty line, and empty text gives none.
    QStringList parts = text.split(QLatin1Char('\n'), Qt::KeepEmptyParts);
    if (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    return parts;
}

QStringList DialogText::textLines() const { return splitLines(m_text->toPlainText()); }

bool DialogText::hasText() const
{
    // Any line break makes at least two parts, so a text of blank lines counts as text; only a
    // completely empty edit does not.
    const QStringList parts = m_text->toPlainText().split(QLatin1Char('\n'), Qt::KeepEmptyParts);
    return parts.size() >= 2 || (parts.size() == 1 && !parts.first().isEmpty());
}

bool DialogText::antiAliasing() const { return m_aa->isChecked(); }

void DialogText::setTextObject(const CTextObject& t)
{
    m_text->clear();
    QString all;
    // Every line gets a closing break, which splitLines removes again, so the line count survives
    // the round trip through the edit.
    for (int i = 0; i < t.GetLineCount(); ++i)
        all += t.GetLine(i) + QLatin1Char('\n');
    m_text->setPlainText(all);
    m_dirty = false;
    for (int i = 0; i < fontCount(); ++i)
        if (s_fonts[size_t(i)].face == GetNameCopy(t)) {
            m_font->setCurrentIndex(i);
            break;
        }
    // Seventeen digits carry a double through text exactly, so ReadTextSize acts purely as a range
    // check. A size outside the range falls back to the remembered one.
    double size = s_textMemory.size;
    ReadTextSize(QString::number(t.size, 'g', 17), size);
    m_size->setEditText(SizeText(size));
    m_unit->setCurrentIndex(t.unit == 1 ? 1 : 0);
    m_charSpacing->setValue(int(t.charSpacing));
    m_lineSpacing->setValue(int(t.lineSpacing));
    SetBoxChecked(m_aa, t.aa);
    m_align->setCurrentIndex(t.align >= 0 && t.align <= 2 ? t.align : 0);
    SetBoxChecked(m_bold, t.bold);
    SetBoxChecked(m_italic, t.italic);
    SetBoxChecked(m_strike, t.strike);
    s_textMemory.textColour = t.colour;
    m_textSwatch->redraw();
    m_edgeWidth1->setValue(t.edgeWidth);
    m_edgeWidth2->setValue(t.edgeWidth2);
    // An edge of width 0 is not in use, so its colour does not replace the remembered one.
    if (t.edgeWidth > 0)
        s_textMemory.edgeColour1 = t.edgeColour;
    if (t.edgeWidth2 > 0)
        s_textMemory.edgeColour2 = t.edgeColour2;
    m_edgeSwatch1->redraw();
    m_edgeSwatch2->redraw();
    // The object stores radians and the dialog whole degrees: an angle of pi/2 gives 90. The clamp
    // keeps huge values within what int can hold, and a non-finite angle becomes 0.
    const double degrees = t.angle * 360.0 / (2.0 * kTextPi);
    const int d = std::isfinite(degrees) ? int(std::lround(std::max(-1e6, std::min(1e6, degrees)))) : 0;
    m_slider->setValue(d);
    m_rotBox->setCurrentIndex(-1);
    m_rotBox->setEditText(QString::number(d));
    m_ok->setEnabled(hasText());
    updateEdgeControls();
}

// Overwrites the object from the widgets and, besides that, stores alignment, bold, italic and
// strike in the memory, which no slot does.
void DialogText::getTextObject(CTextObject& t)
{
    t.ClearLines();
    for (const QString& line : textLines())
        t.AddLine(line);
    // While the size text is unreadable, for example empty during typing, the last valid size is
    // used.
    double size = s_textMemory.size;
    ReadTextSize(m_size->currentText(), size);
    t.size = size;
    t.unit = m_unit->currentIndex() == 1 ? 1 : 0;
    t.charSpacing = m_charSpacing->value();
    t.lineSpacing = m_lineSpacing->value();
    t.aa = m_aa->isChecked();
    // Back to radians: slider value 90 gives about 1.5708.
    t.angle = m_slider->value() * 2.0 * kTextPi / 360.0;
    t.align = std::max(0, m_align->currentIndex());
    t.bold = m_bold->isChecked();
    t.italic = m_italic->isChecked();
    t.strike = m_strike->isChecked();
    // With no font listed the object keeps its face.
    const int row = m_font->currentIndex();
    if (row >= 0 && row < fontCount()) {
        t.SetFontFace(s_fonts[size_t(row)].face, s_fonts[size_t(row)].charset);
        // On Windows a leading "@" names the vertical-writing variant of a face, so the column
        // flag follows the chosen font.
        t.column = GetNameCopy(t).startsWith(QLatin1Char('@'));
    }
    t.colour = s_textMemory.textColour;
    t.edgeColour = s_textMemory.edgeColour1;
    t.edgeWidth = m_edgeWidth1->value();
    t.edgeColour2 = s_textMemory.edgeColour2;
    t.edgeWidth2 = m_edgeWidth2->value();
    s_textMemory.align = t.align;
    s_textMemory.bold = t.bold;
    s_textMemory.italic = t.italic;
    s_textMemory.strike = t.strike;
}

// The second edge can be set only while the first has a width. Swapping needs both, since
// exchanging 3 and 0 would leave a second edge without a first.
void DialogText::updateEdgeControls()
{
    const int w1 = m_edgeWidth1->value(), w2 = m_edgeWidth2->value();
    m_edgeLabel1->setEnabled(w1 != 0);
    m_edgeLabel2->setEnabled(w2 != 0);
    m_edgeWidth2->setEnabled(w1 != 0);
    m_swap->setEnabled(w1 != 0 && w2 != 0);
}

// setCurrentIndex does not emit activated, so the work of onFontSelect is repeated here.
void DialogText::selectFont(int row)
{
    m_font->setCurrentIndex(row);
    s_textMemory.fontIndex = row;
    markChanged();
}

// ---- Slots ----

void DialogText::onFontSelect(int row)
{
    s_textMemory.fontIndex = row;
    markChanged();
}

void DialogText::onFontPreview(bool)
{
    auto* chooser = new DialogTextFont;
    CanvasPrompts().exec(chooser);
    delete chooser;
}

// An unreadable text still marks a change but leaves the remembered size alone.
void DialogText::onCharSize()
{
    markChanged();
    double size = 0;
    if (ReadTextSize(m_size->currentText(), size))
        s_textMemory.size = size;
}

// Empty means no step is possible. Points move by 0.5 in the low range and by whole numbers above
// it: 12 steps to "12.5" or "11.5", 19.5 up to "20", 24 down to "23". Pixels move by whole numbers
// throughout, so 12 goes up to "13".
QString DialogText::sizeStepText(double s, bool pixel, bool plus)
{
    if (!std::isfinite(s))
        return QString();
    if (!plus) {
        if (s <= 1.0)
            return QString();
        if (s > 20.0 || pixel)
            return QString::number(static_cast<long long>(std::trunc(s - 1.0)));
        return QString::number(std::max(s - 0.5, 1.0), 'f', 1);
    }
    if (s >= 1024.0)
        return QString();
    if (s >= 19.5 || pixel)
        return QString::number(static_cast<long long>(std::trunc(s + 1.0)));
    return QString::number(s + 0.5, 'f', 1);
}

void DialogText::stepSize(bool plus)
{
    bool ok = false;
    double s = m_size->currentText().toDouble(&ok);
    // Text that is no number counts as 0, so minus then changes nothing.
    if (!ok)
        s = 0.0;
    const QString text = sizeStepText(s, m_unit->currentIndex() == 1, plus);
    if (text.isEmpty())
        return;
    // setText is not filtered by the integer validator, so half steps such as "12.5" get through.
    // The text change also runs onCharSize, which remembers the new size.
    m_size->lineEdit()->setText(text);
    markChanged();
}

void DialogText::onSizeMinus() { stepSize(false); }
void DialogText::onSizePlus() { stepSize(true); }

void DialogText::onCharSpacing(int value)
{
    markChanged();
    s_textMemory.charSpacing = value;
}

void DialogText::onLineSpacing(int value)
{
    markChanged();
    s_textMemory.lineSpacing = value;
}

void DialogText::onEdge(int)
{
    markChanged();
    updateEdgeControls();
}

void DialogText::onClear(bool)
{
    s_textMemory.edgeColour1 = 0xFFFFFFFFu;
    s_textMemory.edgeColour2 = 0xFF000000u;
    m_edgeWidth1->setValue(0);
    m_edgeWidth2->setValue(0);
    m_edgeSwatch1->redraw();
    m_edgeSwatch2->redraw();
    // Needed even though the spin boxes report changes: if both widths were already 0 they emit
    // nothing, yet the colours may have changed.
    markChanged();
    updateEdgeControls();
}

void DialogText::onSwap(bool)
{
    std::swap(s_textMemory.edgeColour1, s_textMemory.edgeColour2);
    // Both widths are read before either is set, otherwise the second box would get its own value
    // back. With 3 and 5 the boxes end at 5 and 3.
    const int w1 = m_edgeWidth1->value(), w2 = m_edgeWidth2->value();
    m_edgeWidth1->setValue(w2);
    m_edgeWidth2->setValue(w1);
    m_edgeSwatch1->redraw();
    m_edgeSwatch2->redraw();
    markChanged();
    updateEdgeControls();
}

// Serves the text, the check boxes, alignment and unit alike. Only anti-aliasing and unit are
// remembered here; getTextObject stores the others.
void DialogText::onBoldItalicStrike()
{
    markChanged();
    s_textMemory.antiAliasing = m_aa->isChecked();
    s_textMemory.unit = m_unit->currentIndex() == 1 ? 1 : 0;
    m_ok->setEnabled(hasText());
}

void DialogText::onSliderRot(int value)
{
    // Changing the text runs onComboRot2, which marks the next tick. markChanged therefore comes
    // last, so that dragging the slider keeps waiting for a pause.
    m_rotBox->setEditText(QString::number(value));
    markChanged();
}

void DialogText::onSliderRotDone() { markNextTick(); }

// Half-typed input such as "-" or an empty box is ignored and the slider keeps its value.
void DialogText::onComboRot(int)
{
    bool ok = false;
    const int value = m_rotBox->currentText().toInt(&ok, 10);
    if (!ok)
        return;
    // The slider calls back into onSliderRot, which rewrites this text; the loop ends because
    // setting an equal value emits nothing. Marking the next tick afterwards overrides the wait
    // that callback asked for.
    m_slider->setValue(value);
    markNextTick();
}

void DialogText::onComboRot2(const QString&) { onComboRot(0); }
