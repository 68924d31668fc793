/*
 * Lays out the comic page, works out the canvas size from it and prepares the new document. Four
 * size edits (outer and inner width and height) share one index with their unit combos, pixel
 * counts and unit kinds. The counts serve for rewriting an edit when its unit changes; canvasWidth
 * and canvasHeight start again from the texts and add spread, spine and bleed. Choosing a template
 * overwrites sizes, units and bleed. After the canvas is made, applyToDocument copies the values
 * into the comic guide and, for the four-panel templates, draws the panels.
 */
#include "ui/dialogs/newimage/widget_new_comic.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "app/interface_helpers.h"
#include "canvas/base/canvas_view.h"
#include "core/util/numeric.h"
#include "document/document.h"
#include "document/layer.h"
#include "i18n/panel_texts.h"
#include "objects/base/comic_frame_list.h"
#include "objects/base/comic_guide.h"
#include "objects/base/comic_page_size.h"
#include "ui/dialogs/newimage/size_units.h"

namespace {

// One row of the template combo. size may be null just for the row that stands for no template;
// onTemplateSelect dereferences it for the others.
struct TComicTemplate {
    int textId;          // trNewImage id, or -1 for the literal label
    const char* label;
    const TComicPageSize* size;
};

// The position in this table is the combo's row and the template index, so a reordered table must
// be matched by the kTemplate constants. Both four-panel rows use the B4 sizes.
const TComicTemplate kComicTemplates[WidgetNewComic::kTemplateCount] = {
    {-1, "", nullptr},
    {-1, "A4", &ComicPageSizeA4},
    {-1, "A5", &ComicPageSizeA5},
    {-1, "B4", &ComicPageSizeB4},
    {-1, "B5", &ComicPageSizeB5},
    {18, "", &ComicPageSizeB4},
    {26, "", &ComicPageSizeB4},
};

// Proportions of the four-panel pages against the safe line.
constexpr double kYonkomaPanelWidth = 0.4704770902220123;
// Four panels take about 92.7% of the inner height; the remaining 7.3% becomes the three gaps
// between them.
constexpr double kYonkomaPanelHeight = 0.231781852374236;
// With a title strip, four panels and the strip take about 91.5% of the inner height, and the rest
// is shared by four gaps.
constexpr double kYonkomaTitlePanelHeight = 0.21219244632502743;
constexpr double kYonkomaTitleHeight = 0.06582040432534085;

bool IsYonkoma(int index)
{
    return index == WidgetNewComic::kTemplateYonkoma || index == WidgetNewComic::kTemplateYonkomaTitle;
}

// A text as a number; 0 when it is none.
double TextNumber(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

// Every length edit, the spine's included, takes the decimal validator.
QLineEdit* ComicEdit(QWidget* parent, const QString& text)
{
    auto* edit = new QLineEdit(text, parent);
    setDecimalValidator(edit, edit);
    edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    return edit;
}

// A disabled combo that just shows the fixed unit. Bleed and spine are typed in mm, which is why
// their values are divided by 10 wherever a length in cm is expected.
QComboBox* MmCombo(QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->addItem(QStringLiteral("mm"));
    combo->setEnabled(false);
    return combo;
}

}  // namespace

WidgetNewComic::WidgetNewComic(QWidget* parent) : QWidget(parent)
{
    m_templateCombo = new QComboBox(this);
    for (const TComicTemplate& t : kComicTemplates)
        m_templateCombo->addItem(t.textId >= 0 ? trNewImage(t.textId) : QString::fromLatin1(t.label));
    m_resolutionCombo = new QComboBox(this);
    setNumberComboEditable(m_resolutionCombo);
    for (const char* dpi : {"300", "350", "600"})
        m_resolutionCombo->addItem(QString::fromLatin1(dpi));
    m_resolutionCombo->setEditText(QStringLiteral("600"));
    m_backgroundCombo = new QComboBox(this);
    m_backgroundCombo->addItem(trNewImage(23));
    m_backgroundCombo->addItem(trNewImage(29));

    const char* initial[kSizeCount] = {"20", "30", "15", "20"};
    for (int i = 0; i < kSizeCount; ++i) {
        m_sizeEdits[i] = ComicEdit(this, QString::fromLatin1(initial[i]));
        m_unitCombos[i] = new QComboBox(this);
        fillUnitCombo(m_unitCombos[i]);
        m_unitCombos[i]->setCurrentIndex(kSizeUnitCm);
    }
    m_bleedEdit = ComicEdit(this, QStringLiteral("5"));
    m_bleedUnitCombo = MmCombo(this);
    m_frameWidthSpin = new QSpinBox(this);
    m_frameWidthSpin->setRange(1, 100);
    m_frameWidthSpin->setValue(16);
    m_frameWidthCaption = new QLabel(this);
    m_spreadBox = new QCheckBox(trNewImage(27), this);
    m_spineEdit = ComicEdit(this, QStringLiteral("0"));
    // Matches the unchecked spread box; onCheckSpread switches the edit on.
    m_spineEdit->setEnabled(false);
    m_spineUnitCombo = MmCombo(this);

    auto* grid = new QGridLayout;
    int row = 0;
    grid->addWidget(new QLabel(trNewImage(15), this), row, 0);
    grid->addWidget(m_templateCombo, row++, 1, 1, 2);
    grid->addWidget(new QLabel(trNewImage(21), this), row, 0);
    grid->addWidget(m_resolutionCombo, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("dpi"), this), row++, 2);
    grid->addWidget(new QLabel(trNewImage(22), this), row, 0);
    grid->addWidget(m_backgroundCombo, row++, 1);
    // Relies on each height index following its width index: first is the width and first + 1 the
    // height, with captions 0 and 1 in the same order. Adding the edits and combos to the box's
    // layout also makes the box their parent.
    const auto sizeBox = [this](int textId, int first) {
        auto* box = new QGroupBox(trNewImage(textId), this);
        auto* layout = new QGridLayout(box);
        for (int i = 0; i < 2; ++i) {
            layout->addWidget(new QLabel(trNewImage(i), box), i, 0);
            layout->addWidget(m_sizeEdits[first + i], i, 1);
            layout->addWidget(m_unitCombos[first + i], i, 2);
        }
        return box;
    };
    m_outerBox = sizeBox(12, kOuterWidth);
    m_innerBox = sizeBox(13, kInnerWidth);
    grid->addWidget(m_outerBox, row++, 0, 1, 3);
    grid->addWidget(m_innerBox, row++, 0, 1, 3);
    grid->addWidget(new QLabel(trNewImage(14), this), row, 0);
    grid->addWidget(m_bleedEdit, row, 1);
    grid->addWidget(m_bleedUnitCombo, row++, 2);
    auto* frameRow = new QHBoxLayout;
    frameRow->addWidget(m_frameWidthSpin);
    frameRow->addWidget(new QLabel(QStringLiteral("px"), this));
    frameRow->addWidget(m_frameWidthCaption);
    grid->addWidget(new QLabel(trNewImage(28), this), row, 0);
    grid->addLayout(frameRow, row++, 1, 1, 2);
    grid->addWidget(m_spreadBox, row++, 0, 1, 3);
    grid->addWidget(new QLabel(trNewImage(30), this), row, 0);
    grid->addWidget(m_spineEdit, row, 1);
    grid->addWidget(m_spineUnitCombo, row++, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);

    const int dpi = resolution();
    // The initial texts are in cm, so they are converted directly: "20" at 600 dpi gives 4724
    // pixels.
    for (int i = 0; i < kSizeCount; ++i)
        m_pixels[i] = CmToPixelsInt(TextNumber(m_sizeEdits[i]->text()), dpi);
    updateFrameWidthEnabled();
    updateCaption();

    // currentIndexChanged also fires when code changes the row, so setTemplateIndex fills in the
    // page sizes just as a user's choice does.
    connect(m_templateCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &WidgetNewComic::onTemplateSelect);
    // clicked, unlike toggled, stays silent on setChecked. onTemplateSelect depends on that: when
    // it unchecks the box for a four-panel page, onCheckSpread would otherwise put the template
    // back to none.
    connect(m_spreadBox, &QCheckBox::clicked, this, &WidgetNewComic::onCheckSpread);
    connect(m_frameWidthSpin, QOverload<int>::of(&QSpinBox::valueChanged), this, &WidgetNewComic::onSpin);
    connect(m_spineEdit, &QLineEdit::textEdited, this, &WidgetNewComic::onKeyUp);
    connect(m_resolutionCombo, &QComboBox::editTextChanged, this, &WidgetNewComic::updateCaption);
    connect(m_sizeEdits[kOuterWidth], &QLineEdit::textEdited, this, &WidgetNewComic::onWidthKeyUp);
    connect(m_sizeEdits[kOuterHeight], &QLineEdit::textEdited, this, &WidgetNewComic::onHeightKeyUp);
    connect(m_sizeEdits[kInnerWidth], &QLineEdit::textEdited, this, &WidgetNewComic::onWidthKeyUp2);
    connect(m_sizeEdits[kInnerHeight], &QLineEdit::textEdited, this, &WidgetNewComic::onHeightKeyUp2);
    connect(m_unitCombos[kOuterWidth], QOverload<int>::of(&QComboBox::activated), this,
            &WidgetNewComic::onUnitXChanged);
    connect(m_unitCombos[kOuterHeight], QOverload<int>::of(&QComboBox::activated), this,
            &WidgetNewComic::onUnitYChanged);
    connect(m_unitCombos[kInnerWidth], QOverload<int>::of(&QComboBox::activated), this,
            &WidgetNewComic::onUnitXChanged2);
    connect(m_unitCombos[kInnerHeight], QOverload<int>::of(&QComboBox::activated), this,
            &WidgetNewComic::onUnitYChanged2);
}

// ---- Values ----

int WidgetNewComic::resolution() const { return resolutionFromText(m_resolutionCombo->currentText()); }
int WidgetNewComic::templateIndex() const { return m_templateCombo->currentIndex(); }
int WidgetNewComic::backgroundIndex() const { return m_backgroundCombo->currentIndex(); }
QString WidgetNewComic::resolutionText() const { return m_resolutionCombo->currentText(); }
QString WidgetNewComic::bleedText() const { return m_bleedEdit->text(); }
int WidgetNewComic::frameWidth() const { return m_frameWidthSpin->value(); }
QString WidgetNewComic::sizeText(int which) const { return m_sizeEdits[which]->text(); }
int WidgetNewComic::unitIndex(int which) const { return m_unitCombos[which]->currentIndex(); }
bool WidgetNewComic::isSpread() const { return m_spreadBox->isChecked(); }
QString WidgetNewComic::spineText() const { return m_spineEdit->text(); }

// Length of one canvas side in pixels, before rounding. Outer width 20 cm with 5 mm bleed at 600
// dpi: 4724.41 + 2 * 118.11 = 4960.63, which canvasWidth rounds to 4961.
double WidgetNewComic::canvasLength(int which, bool withSpread) const
{
    const int dpi = resolution();
    const double value = TextNumber(m_sizeEdits[which]->text());
    double length = 0.0;
    switch (unitIndex(which)) {
    case kSizeUnitCm:
        length = CmToPixels(value, dpi);
        break;
    case kSizeUnitInch:
        length = InchToPixels(value, dpi);
        break;
    default:
        length = TruncToInt(value);
        break;
    }
    // Two pages and the spine between them. Dividing by 10 turns the mm value into cm. With a 10
    // mm spine the 20 cm page gives 2 * 4724.41 + 236.22 = 9685.04 before bleed.
    if (withSpread && isSpread())
        length = 2.0 * length + CmToPixels(TextNumber(spineText()), dpi) / 10.0;
    // Added after the doubling, because bleed runs around the whole sheet and not along the spine.
    length += 2.0 * CmToPixels(TextNumber(bleedText()), dpi) / 10.0;
    // Held within the canvas cap as a double, so that no out-of-range value reaches an int.
    if (!std::isfinite(length))
        return 1.0;
    return std::clamp(length, 1.0, double(kMaxSizePixels));
}

// The spread widens the sheet sideways, so the height leaves it out.
int WidgetNewComic::canvasWidth() const { return int(std::round(canvasLength(kOuterWidth, true))); }
int WidgetNewComic::canvasHeight() const { return int(std::round(canvasLength(kOuterHeight, false))); }

// Does nothing without a view or without a document in it.
void WidgetNewComic::applyToDocument(CCanvasView* view) const
{
    if (CDocument* document = view ? view->GetDocument() : nullptr)
        applyToDocument(*document);
}

// Expects a document already created at canvasWidth by canvasHeight, since the panels are placed
// from the document's own size and resolution.
void WidgetNewComic::applyToDocument(CDocument& document) const
{
    if (backgroundIndex() == 1)
        document.SetCheckerBg(false);

    TComicGuide& guide = document.GetComicGuide();
    // The defaults come first so that the values from the page, set below, are the ones that stay.
    guide.SetDefaultsFromCanvas(document.GetWidth(), document.GetHeight(), document.GetDpi());
    guide.visible = true;
    guide.present = true;
    guide.spread = isSpread();
    guide.outerWidth = TextNumber(sizeText(kOuterWidth));
    guide.outerHeight = TextNumber(sizeText(kOuterHeight));
    guide.innerWidth = TextNumber(sizeText(kInnerWidth));
    guide.innerHeight = TextNumber(sizeText(kInnerHeight));
    // The guide gets numbers and units separately, unconverted; the numbers mean nothing without
    // these indexes.
    guide.outerWidthUnit = unitIndex(kOuterWidth);
    guide.outerHeightUnit = unitIndex(kOuterHeight);
    guide.innerWidthUnit = unitIndex(kInnerWidth);
    guide.innerHeightUnit = unitIndex(kInnerHeight);
    // From mm to cm: "5" is stored as 0.5.
    guide.nuritashi = TextNumber(bleedText()) / 10.0;
    guide.spineWidth = TextNumber(spineText()) / 10.0;

    const int kind = templateIndex();
    CLayer* layer = document.GetCurrentLayer();
    // For the other templates the guide is the whole result; the layers stay untouched.
    if (!IsYonkoma(kind) || !layer)
        return;
    const double canvasW = document.GetWidth();
    const double canvasH = document.GetHeight();
    const int dpi = document.GetDpi();
    const double iw = guide.GetInnerWidthPixels(dpi);
    const double ih = guide.GetInnerHeightPixels(dpi);
    // The inner area is centred on the canvas, so the bleed on both sides cancels out and needs no
    // term here.
    const double left = canvasW * 0.5 - iw * 0.5;
    const double top = canvasH * 0.5 - ih * 0.5;
    const int lw = frameWidth();
    const double pw = iw * kYonkomaPanelWidth;
    // The right column is measured back from the inner area's right edge, which leaves a gutter of
    // about 5.9% of the inner width between the columns.
    const double columns[2] = {left, left + iw - pw};

    CComicFrameList& frames = layer->GetFrameList();
    // Takes two opposite corners in canvas pixels, not a corner and a size.
    const auto addPanel = [&](double x0, double y0, double x1, double y1) {
        TComicFrameDesc desc;
        desc.SetRect(x0, y0, x1, y1, lw);
        frames.InsertFrame(0, desc, true, false);
    };
    if (kind == kTemplateYonkoma) {
        const double ph = ih * kYonkomaPanelHeight;
        // Distance from one panel's top to the next: a gap plus a panel. For an inner height of
        // 1000, panels are 231.78 high and gaps 24.29, so the step is 256.07 and the fourth panel
        // runs from 768.22 to 1000.
        const double step = (ih - 4.0 * ph) / 3.0 + ph;
        for (double x : columns)
            for (int k = 0; k < 4; ++k)
                addPanel(x, top + k * step, x + pw, top + k * step + ph);
    } else {
        const double ph = ih * kYonkomaTitlePanelHeight;
        const double th = ih * kYonkomaTitleHeight;
        // One gap lies under the title strip and three between the panels. For an inner height of
        // 1000: strip 65.82, panels 212.19, gaps 21.35; the first panel starts at 87.17 and the
        // fourth ends at 1000.
        const double gap = (ih - 4.0 * ph - th) * 0.25;
        for (double x : columns) {
            addPanel(x, top, x + pw, top + th);
            for (int k = 0; k < 4; ++k) {
                const double y = top + th + gap + k * (ph + gap);
                addPanel(x, y, x + pw, y + ph);
            }
        }
    }
    // Redrawn once, after the last panel is in.
    frames.Redraw();
    layer->SetName(trNewImage(20));
    int index = -1;
    // The panels keep the layer they were put on, and a separate 32-bit layer is added besides it.
    document.AddLayer32bpp(index, true, false);
}

// ---- Setters ----

void WidgetNewComic::setTemplateIndex(int index)
{
    // A changed row runs onTemplateSelect, which overwrites size texts, units and bleed. Values
    // meant to replace the template's have to be set after this call.
    if (index >= 0 && index < kTemplateCount)
        m_templateCombo->setCurrentIndex(index);
}

void WidgetNewComic::setResolutionText(const QString& text) { m_resolutionCombo->setEditText(text); }
void WidgetNewComic::setBleedText(const QString& text) { m_bleedEdit->setText(text); }
// The spin box holds the value within its range of 1 to 100.
void WidgetNewComic::setFrameWidth(int pixels) { m_frameWidthSpin->setValue(pixels); }

void WidgetNewComic::setBackgroundIndex(int index)
{
    if (index >= 0 && index < m_backgroundCombo->count())
        m_backgroundCombo->setCurrentIndex(index);
}

void WidgetNewComic::setSizeText(int which, const QString& text) { m_sizeEdits[which]->setText(text); }

// Unlike unitChanged, this converts nothing: the size text is taken to be in the given unit
// already. The pixel count is not touched either; refreshPixels brings it up to date.
void WidgetNewComic::setUnitIndex(int which, int unit)
{
    if (unit < kSizeUnitPixel || unit > kSizeUnitInch)
        return;
    m_unitCombos[which]->setCurrentIndex(unit);
    m_unitKinds[which] = unit;
}

// The frame width matters for the four-panel templates alone, because applyToDocument draws no
// panels for the others.
void WidgetNewComic::updateFrameWidthEnabled()
{
    const bool on = IsYonkoma(templateIndex());
    m_frameWidthSpin->setEnabled(on);
    m_frameWidthCaption->setEnabled(on);
}

// A text that does not parse keeps its previous pixel count.
void WidgetNewComic::refreshPixels()
{
    for (int i = 0; i < kSizeCount; ++i)
        pixelsFromEdit(m_pixels[i], resolution(), m_unitKinds[i], m_sizeEdits[i]);
}

// ---- Slots ----

void WidgetNewComic::onTemplateSelect(int index)
{
    updateFrameWidthEnabled();
    updateCaption();
    // Choosing no template leaves the current sizes as they are, and a cleared selection (-1) ends
    // here as well.
    if (index <= kTemplateNone || index >= kTemplateCount)
        return;
    const int dpi = resolution();
    const TComicPageSize& size = *kComicTemplates[index].size;
    const double lengths[kSizeCount] = {size.outerWidth, size.outerHeight, size.innerWidth, size.innerHeight};
    for (int i = 0; i < kSizeCount; ++i) {
        // setText raises no textEdited, so the pixel count has to be set here by hand.
        m_sizeEdits[i]->setText(QString::number(lengths[i], 'g', 6));
        m_pixels[i] = CmToPixelsInt(lengths[i], dpi);
    }
    // The four-panel layout is made for a single page, so a spread cannot stay selected with it.
    if (IsYonkoma(index))
        m_spreadBox->setChecked(false);
    for (int i = 0; i < kSizeCount; ++i) {
        m_unitCombos[i]->setCurrentIndex(kSizeUnitCm);
        // Combo and kind must move together; a kind left at inch would make the next typed cm
        // value count as inches.
        m_unitKinds[i] = kSizeUnitCm;
    }
    m_bleedEdit->setText(QStringLiteral("5"));
    // Runs after the kinds are back at cm, since it reads the new texts by them, and holds the
    // counts within 1..20000.
    refreshPixels();
}

void WidgetNewComic::onCheckSpread()
{
    // The four-panel pages are single pages.
    if (IsYonkoma(templateIndex()))
        m_templateCombo->setCurrentIndex(kTemplateNone);
    // Resetting the template above runs onTemplateSelect, which returns before it touches the
    // sizes, so the page dimensions survive. Without a spread the spine text is emptied and reads
    // as 0 in the guide.
    if (m_spreadBox->isChecked()) {
        m_spineEdit->setText(QStringLiteral("0"));
        m_spineEdit->setEnabled(true);
    } else {
        m_spineEdit->clear();
        m_spineEdit->setEnabled(false);
    }
}

void WidgetNewComic::onSpin(int) { updateCaption(); }

void WidgetNewComic::onKeyUp(const QString&) {}

void WidgetNewComic::updateCaption()
{
    bool ok = false;
    const double typed = m_resolutionCombo->currentText().toDouble(&ok);
    // The lower limit of 1 also keeps the resolution from being zero when pixels are turned into a
    // length.
    const int dpi = ok ? std::clamp(TruncToInt(typed), kMinTypedDpi, kMaxTypedDpi) : kMinTypedDpi;
    // PixelsToCm gives cm, hence the factor 10: 16 pixels at 600 dpi show as "0.68 mm".
    m_frameWidthCaption->setText(
        QString::number(PixelsToCm(m_frameWidthSpin->value(), dpi) * 10.0, 'f', 2) + QStringLiteral(" mm"));
}

// Reads the text by the stored kind, which names the unit the text was written in.
void WidgetNewComic::sizeKeyUp(int which) { pixelsFromEdit(m_pixels[which], resolution(), m_unitKinds[which], m_sizeEdits[which]); }

// The text is rewritten from the pixel count: 20 cm at 600 dpi, held as 4724 pixels, becomes
// "7.87" in inch. Choosing the unit already in use keeps the typed text, which a rewrite could
// shorten to two decimals.
void WidgetNewComic::unitChanged(int which, int unit)
{
    if (unit == m_unitKinds[which])
        return;
    showPixelsInUnit(m_pixels[which], resolution(), unit, m_sizeEdits[which]);
    m_unitKinds[which] = unit;
}

// Slots without a trailing 2 serve the outer size, those with it the inner size.
void WidgetNewComic::onWidthKeyUp() { sizeKeyUp(kOuterWidth); }
void WidgetNewComic::onHeightKeyUp() { sizeKeyUp(kOuterHeight); }
void WidgetNewComic::onWidthKeyUp2() { sizeKeyUp(kInnerWidth); }
void WidgetNewComic::onHeightKeyUp2() { sizeKeyUp(kInnerHeight); }
void WidgetNewComic::onUnitXChanged(int unit) { unitChanged(kOuterWidth, unit); }
void WidgetNewComic::onUnitYChanged(int unit) { unitChanged(kOuterHeight, unit); }
void WidgetNewComic::onUnitXChanged2(int unit) { unitChanged(kInnerWidth, unit); }
void WidgetNewComic::onUnitYChanged2(int unit) { unitChanged(kInnerHeight, unit); }
