/*
 * Builds and runs the page where an image size is given as width and height text, each with a
 * unit, plus a resolution. Each length is held in three forms that have to agree: the text, the
 * unit that text is in and a whole pixel count. Typing and resolution changes reread the pixels
 * from the text, while a unit change rewrites the text from the pixels. Templates, the exchange
 * button and history clicks set the three forms directly. The size history changes in memory, so
 * refreshHistoryList must run for the view to show it and saveHistory to keep it.
 */
#include "ui/dialogs/newimage/widget_new_standard.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSettings>
#include <QStringListModel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "app/interface_helpers.h"
#include "canvas/base/ini_guard.h"
#include "core/util/numeric.h"
#include "i18n/panel_texts.h"
#include "ui/dialogs/newimage/size_units.h"
#include "ui/dialogs/newimage/widget_bg.h"

namespace {

// One row of the template combo. The row number is the combo index, so onTemplateSelect finds its
// sizes without a search, and reordering rows reorders the list.
struct TPaperTemplate {
    int textId;          // trNewImage id before the size, or -1
    const char* label;   // the item text, or what follows the translated text
    // Sizes are kept as text so that the edit shows "21.0" as written. The empty row has null
    // here, and onTemplateSelect returns before it would read that row.
    const char* width;
    const char* height;
    // Applies to both lengths and doubles as the index to select in the unit combos.
    int unit;
};

// Row 0 is the empty entry.
const TPaperTemplate kPaperTemplates[WidgetNewStandard::kTemplateCount] = {
    {-1, "", nullptr, nullptr, kSizeUnitPixel},
    {-1, "A2 (420 * 594 mm)", "42.0", "59.4", kSizeUnitCm},
    {-1, "A3 (297 * 420 mm)", "29.7", "42.0", kSizeUnitCm},
    {-1, "A4 (210 * 297 mm)", "21.0", "29.7", kSizeUnitCm},
    {-1, "A5 (148 * 210 mm)", "14.8", "21.0", kSizeUnitCm},
    {-1, "A6 (105 * 148 mm)", "10.5", "14.8", kSizeUnitCm},
    {-1, "B2 (515 * 728 mm)", "51.5", "72.8", kSizeUnitCm},
    {-1, "B3 (364 * 515 mm)", "36.4", "51.5", kSizeUnitCm},
    {-1, "B4 (257 * 364 mm)", "25.7", "36.4", kSizeUnitCm},
    {-1, "B5 (182 * 257 mm)", "18.2", "25.7", kSizeUnitCm},
    {-1, "B6 (128 * 182 mm)", "12.8", "18.2", kSizeUnitCm},
    {8, " (100mm * 148mm)", "10.0", "14.8", kSizeUnitCm},
    {7, " (x1)", "370", "320", kSizeUnitPixel},
    {7, " (x2)", "740", "640", kSizeUnitPixel},
    {7, " (x4)", "1480", "1280", kSizeUnitPixel},
    {-1, "L (127 * 89 mm)", "12.7", "8.9", kSizeUnitCm},
    {-1, "2L (178 * 127 mm)", "17.8", "12.7", kSizeUnitCm},
    {-1, "KG (152 * 102 mm)", "15.2", "10.2", kSizeUnitCm},
    {41, " (91mm * 55mm)", "9.1", "5.5", kSizeUnitCm},
    {42, " (63mm * 88mm)", "6.3", "8.8", kSizeUnitCm},
    {43, " (59mm * 86mm)", "5.9", "8.6", kSizeUnitCm},
};

// History lengths are held within the size edits' range.
constexpr double kMinHistoryLength = 0.01;
constexpr double kMaxHistoryLength = 30000.0;

QString TemplateText(const TPaperTemplate& t)
{
    // With an id, the label is a suffix that brings its own leading space, so " (x2)" follows the
    // translated name directly.
    const QString label = QString::fromLatin1(t.label);
    return t.textId >= 0 ? trNewImage(t.textId) + label : label;
}

// These words are both what the history list shows and what the ini file stores, so a changed word
// would no longer be recognised by UnitOfWord in files already saved.
const char* UnitWord(int unit)
{
    return unit == kSizeUnitCm ? "cm" : unit == kSizeUnitInch ? "inch" : "px";
}

// The inverse of UnitWord. The match is case-sensitive, and an unknown word counts as pixels.
int UnitOfWord(const QString& word)
{
    if (word == QLatin1String("cm"))
        return kSizeUnitCm;
    if (word == QLatin1String("inch"))
        return kSizeUnitInch;
    return kSizeUnitPixel;
}

// A length of the history in its unit as the edits show it.
QString HistoryLengthText(double value, int unit)
{
    // Six significant digits drop trailing zeros: 21.0 shows as "21" and 12.345678 as "12.3457".
    // Between 0.01 and 30000 this format does not switch to an exponent.
    if (unit == kSizeUnitCm || unit == kSizeUnitInch)
        return QString::number(value, 'g', 6);
    return QString::number(TruncToInt(value));
}

// The pixels of a history length at its resolution, held as the edits hold them.
int HistoryLengthPixels(double value, int unit, int dpi)
{
    // The upper bound matters for long physical lengths: 30000 cm at 350 dpi would be over four
    // million pixels.
    if (unit == kSizeUnitCm)
        return std::clamp(CmToPixelsInt(value, dpi), 1, kMaxSizePixels);
    if (unit == kSizeUnitInch)
        return std::clamp(InchToPixelsInt(value, dpi), 1, kMaxSizePixels);
    // A fraction is cut off before the clamp, so 0.5 becomes 0 and is then raised to 1.
    return std::clamp(TruncToInt(value), 1, kMaxSizePixels);
}

// A stored length: a finite number held within the edits' range, else the fallback.
double ReadLength(const QVariant& value, double fallback)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    // The finite test has to come before the clamp: NaN compares false with both bounds and would
    // pass through std::clamp unchanged.
    if (!ok || !std::isfinite(number))
        return fallback;
    return std::clamp(number, kMinHistoryLength, kMaxHistoryLength);
}

QLineEdit* SizeEdit(QWidget* parent, const QString& text)
{
    auto* edit = new QLineEdit(text, parent);
    setDecimalValidator(edit, edit);
    // Keeps input-method composition out of a field that takes plain numbers.
    edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    return edit;
}

}  // namespace

WidgetNewStandard::WidgetNewStandard(QWidget* parent) : QWidget(parent)
{
    m_widthEdit = SizeEdit(this, QStringLiteral("1600"));
    m_heightEdit = SizeEdit(this, QStringLiteral("1200"));
    m_templateCombo = new QComboBox(this);
    m_templateCombo->setMaxVisibleItems(25);
    // Filled before the signals are connected, so the automatic selection of the first item does
    // not run onTemplateSelect.
    for (const TPaperTemplate& t : kPaperTemplates)
        m_templateCombo->addItem(TemplateText(t));
    m_resolutionCombo = new QComboBox(this);
    // Must precede setEditText below, which has no effect on a combo that is not editable.
    setNumberComboEditable(m_resolutionCombo);
    m_resolutionCombo->addItem(QStringLiteral("350"));
    m_resolutionCombo->addItem(QStringLiteral("600"));
    m_resolutionCombo->setEditText(QStringLiteral("350"));
    m_layerCombo = new QComboBox(this);
    m_layerCombo->addItem(trNewImage(4));
    m_layerCombo->addItem(trNewImage(5));
    m_widthUnitCombo = new QComboBox(this);
    // The combo index is used directly as the unit value throughout this class, so the order of
    // the filled items has to match the kSizeUnit constants.
    fillUnitCombo(m_widthUnitCombo);
    m_heightUnitCombo = new QComboBox(this);
    fillUnitCombo(m_heightUnitCombo);
    m_exchangeButton = new QPushButton(trNewImage(9), this);
    m_backgroundCombo = new QComboBox(this);
    m_backgroundCombo->addItem(trNewImage(23));
    m_backgroundCombo->addItem(trNewImage(24));
    m_swatch = new WidgetBG(this);
    m_historyView = new QListView(this);
    m_historyView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_historyView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_deleteButton = new QPushButton(trNewImage(40), this);
    m_historyModel = new QStringListModel(this);

    auto* grid = new QGridLayout;
    int row = 0;
    // Puts one captioned row into the grid and moves on to the next. A negative textId leaves the
    // caption cell empty. Rows whose widget spans several columns are added by hand and advance
    // the same counter.
    const auto addRow = [&](int textId, QWidget* a, QWidget* b = nullptr, QWidget* c = nullptr) {
        if (textId >= 0)
            grid->addWidget(new QLabel(trNewImage(textId), this), row, 0);
        grid->addWidget(a, row, 1);
        if (b)
            grid->addWidget(b, row, 2);
        if (c)
            grid->addWidget(c, row, 3);
        ++row;
    };
    addRow(0, m_widthEdit, m_widthUnitCombo);
    addRow(1, m_heightEdit, m_heightUnitCombo);
    grid->addWidget(m_exchangeButton, row++, 1, 1, 3, Qt::AlignRight);
    grid->addWidget(new QLabel(trNewImage(6), this), row, 0);
    grid->addWidget(m_templateCombo, row++, 1, 1, 3);
    addRow(21, m_resolutionCombo, new QLabel(QStringLiteral("dpi"), this));
    addRow(22, m_backgroundCombo, m_swatch);
    addRow(3, m_layerCombo);
    grid->addWidget(new QLabel(trNewImage(19), this), row, 0, Qt::AlignTop);
    grid->addWidget(m_historyView, row++, 1, 1, 3);
    grid->addWidget(m_deleteButton, row++, 1, 1, 3, Qt::AlignRight);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);

    refreshHistoryList();
    // textEdited reports typing but not setText, so code that fills the edits does not trigger a
    // recalculation or clear the template entry.
    connect(m_widthEdit, &QLineEdit::textEdited, this, &WidgetNewStandard::onWidthKeyUp);
    connect(m_heightEdit, &QLineEdit::textEdited, this, &WidgetNewStandard::onHeightKeyUp);
    // activated fires for a user's pick but not for setCurrentIndex. Code that selects a unit
    // therefore has to update the unit kind itself.
    connect(m_widthUnitCombo, QOverload<int>::of(&QComboBox::activated), this, &WidgetNewStandard::onUnitXChanged);
    connect(m_heightUnitCombo, QOverload<int>::of(&QComboBox::activated), this, &WidgetNewStandard::onUnitYChanged);
    // Unlike the signals above, this one also fires when setEditText changes the text, so
    // setResolution and a history click reach onDpiChanged too.
    connect(m_resolutionCombo, &QComboBox::editTextChanged, this, &WidgetNewStandard::onDpiChanged);
    connect(m_resolutionCombo, QOverload<int>::of(&QComboBox::activated), this, &WidgetNewStandard::onDpiChanged2);
    connect(m_templateCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &WidgetNewStandard::onTemplateSelect);
    connect(m_exchangeButton, &QPushButton::pressed, this, &WidgetNewStandard::onExchange);
    connect(m_historyView, &QListView::clicked, this, &WidgetNewStandard::onHistoryClick);
    connect(m_backgroundCombo, QOverload<int>::of(&QComboBox::activated), this, &WidgetNewStandard::onComboBG);
    connect(m_deleteButton, &QPushButton::pressed, this, &WidgetNewStandard::onHistoryDelete);
    // Picking a color on the swatch selects the color entry. The combo does not emit activated for
    // this, so onComboBG does not call back into the swatch.
    connect(m_swatch, &WidgetBG::colorPicked, this, [this] { setStandardBackgroundIndex(WidgetBG::kIndexColor); });
}

// ---- Values ----

int WidgetNewStandard::widthUnit() const { return m_widthUnitCombo->currentIndex(); }
int WidgetNewStandard::heightUnit() const { return m_heightUnitCombo->currentIndex(); }
QString WidgetNewStandard::widthText() const { return m_widthEdit->text(); }
QString WidgetNewStandard::heightText() const { return m_heightEdit->text(); }
int WidgetNewStandard::resolution() const { return resolutionFromText(m_resolutionCombo->currentText()); }
int WidgetNewStandard::initialLayerIndex() const { return m_layerCombo->currentIndex(); }
int WidgetNewStandard::backgroundIndex() const { return m_backgroundCombo->currentIndex(); }
uint32_t WidgetNewStandard::backgroundColor() const { return m_swatch->color(); }

// Writes a plain pixel number without looking at the unit, so it fits while the width unit is
// pixels.
void WidgetNewStandard::setWidthPixels(int pixels)
{
    m_widthPixels = pixels;
    m_widthEdit->setText(QString::number(pixels));
}

void WidgetNewStandard::setHeightPixels(int pixels)
{
    m_heightPixels = pixels;
    m_heightEdit->setText(QString::number(pixels));
}

// A changed text runs onDpiChanged, which rereads both pixel counts and returns the template combo
// to its empty entry. A template that should stay selected has to be set after the resolution.
void WidgetNewStandard::setResolution(int dpi) { m_resolutionCombo->setEditText(QString::number(dpi)); }

void WidgetNewStandard::setInitialLayerIndex(int index)
{
    if (index >= 0 && index < m_layerCombo->count())
        m_layerCombo->setCurrentIndex(index);
}

void WidgetNewStandard::setWidthUnit(int unit)
{
    if (unit < kSizeUnitPixel || unit > kSizeUnitInch)
        return;
    // Called by hand because setCurrentIndex does not emit activated. It converts the displayed
    // text, which selecting the index alone would leave in the old unit.
    onUnitXChanged(unit);
    m_widthUnitCombo->setCurrentIndex(unit);
}

void WidgetNewStandard::setHeightUnit(int unit)
{
    if (unit < kSizeUnitPixel || unit > kSizeUnitInch)
        return;
    onUnitYChanged(unit);
    m_heightUnitCombo->setCurrentIndex(unit);
}

// Replaces the text alone: setText does not emit textEdited, so the pixel count and the template
// entry stay as they are.
void WidgetNewStandard::setWidthText(const QString& text) { m_widthEdit->setText(text); }
void WidgetNewStandard::setHeightText(const QString& text) { m_heightEdit->setText(text); }

void WidgetNewStandard::setStandardBackgroundIndex(int index)
{
    if (index >= 0 && index < m_backgroundCombo->count())
        m_backgroundCombo->setCurrentIndex(index);
}

// ---- Slots ----

void WidgetNewStandard::onWidthKeyUp()
{
    // The text is read in m_widthUnitKind, at the current resolution, and the result goes into the
    // pixel count.
    pixelsFromEdit(m_widthPixels, resolution(), m_widthUnitKind, m_widthEdit);
    // A typed size no longer stands for the chosen template. Selecting row 0 runs
    // onTemplateSelect, which ignores that row, so the typed text survives.
    m_templateCombo->setCurrentIndex(0);
}

void WidgetNewStandard::onHeightKeyUp()
{
    pixelsFromEdit(m_heightPixels, resolution(), m_heightUnitKind, m_heightEdit);
    m_templateCombo->setCurrentIndex(0);
}

void WidgetNewStandard::onUnitXChanged(int unit)
{
    // The combo already shows the new unit when this runs, so the old one is known from
    // m_widthUnitKind. Picking the same unit again returns early and leaves the typed text as it
    // is.
    if (unit == m_widthUnitKind)
        return;
    // Starts from the pixel count, not from the displayed text, so rounding in one unit's text is
    // not carried into the next. At 350 dpi, 1600 pixels are about 4.571 inch or 11.611 cm.
    showPixelsInUnit(m_widthPixels, resolution(), unit, m_widthEdit);
    m_widthUnitKind = unit;
}

void WidgetNewStandard::onUnitYChanged(int unit)
{
    if (unit == m_heightUnitKind)
        return;
    showPixelsInUnit(m_heightPixels, resolution(), unit, m_heightEdit);
    m_heightUnitKind = unit;
}

void WidgetNewStandard::onDpiChanged(const QString&)
{
    // The texts keep their meaning and the pixels follow: 21 cm is about 2893.7 pixels at 350 dpi
    // and 4960.6 at 600. Both calls also clear the template entry.
    onWidthKeyUp();
    onHeightKeyUp();
}

// Runs when a list entry is picked, even if it equals the present text and editTextChanged stays
// silent.
void WidgetNewStandard::onDpiChanged2(int)
{
    onWidthKeyUp();
    onHeightKeyUp();
}

void WidgetNewStandard::onTemplateSelect(int index)
{
    // Row 0 means no template. It is also selected by the key handlers, so it must leave the sizes
    // alone.
    if (index <= 0 || index >= kTemplateCount)
        return;
    const TPaperTemplate& t = kPaperTemplates[index];
    const QString width = QString::fromLatin1(t.width);
    const QString height = QString::fromLatin1(t.height);
    m_widthEdit->setText(width);
    m_heightEdit->setText(height);
    m_widthUnitCombo->setCurrentIndex(t.unit);
    m_heightUnitCombo->setCurrentIndex(t.unit);
    // The combos were set by code and emit no activated, so the kinds are set here. Otherwise the
    // next keystroke would read the new text in the old unit.
    m_widthUnitKind = m_heightUnitKind = t.unit;
    if (t.unit == kSizeUnitCm) {
        const int dpi = resolution();
        // For A4 at 350 dpi, 21.0 cm gives 21.0 / 2.54 * 350, about 2893.7, and 29.7 cm about
        // 4092.5, before conversion to whole pixels.
        m_widthPixels = CmToPixelsInt(width.toDouble(), dpi);
        m_heightPixels = CmToPixelsInt(height.toDouble(), dpi);
    } else {
        // This branch takes the text as whole pixels. toInt would give 0 for "42.0", and a row in
        // inches would need its own conversion.
        m_widthPixels = width.toInt();
        m_heightPixels = height.toInt();
    }
}

void WidgetNewStandard::onExchange()
{
    // Text, combo unit, pixel count and unit kind move together, so 10 cm by 300 px becomes 300 px
    // by 10 cm. Nothing is converted, so no rounding occurs.
    const QString width = m_widthEdit->text();
    m_widthEdit->setText(m_heightEdit->text());
    m_heightEdit->setText(width);
    const int widthUnit = m_widthUnitCombo->currentIndex();
    m_widthUnitCombo->setCurrentIndex(m_heightUnitCombo->currentIndex());
    m_heightUnitCombo->setCurrentIndex(widthUnit);
    std::swap(m_widthPixels, m_heightPixels);
    std::swap(m_widthUnitKind, m_heightUnitKind);
}

void WidgetNewStandard::onComboBG(int)
{
    m_swatch->setIndex(m_backgroundCombo->currentIndex());
}

void WidgetNewStandard::onHistoryClick(const QModelIndex& index)
{
    // View rows match m_history as of the last refreshHistoryList. The bounds test covers a list
    // that has become shorter since then.
    if (m_history.empty() || !index.isValid() || index.row() < 0 || size_t(index.row()) >= m_history.size())
        return;
    const TSizeHistoryEntry entry = m_history[size_t(index.row())];
    m_widthUnitCombo->setCurrentIndex(entry.widthUnit);
    m_heightUnitCombo->setCurrentIndex(entry.heightUnit);
    // Kinds and texts must be in place before the resolution is set below, because onDpiChanged
    // rereads the texts in these units.
    m_widthUnitKind = entry.widthUnit;
    m_heightUnitKind = entry.heightUnit;
    m_widthEdit->setText(HistoryLengthText(entry.width, entry.widthUnit));
    m_heightEdit->setText(HistoryLengthText(entry.height, entry.heightUnit));
    // A changed text runs onDpiChanged, which shows the empty template entry.
    m_resolutionCombo->setEditText(QString::number(entry.resolution));
    // Needed even after onDpiChanged: an entry with the resolution already shown changes no text
    // and so sends no signal. These values also come from the stored length, not from its
    // six-digit text.
    m_widthPixels = HistoryLengthPixels(entry.width, entry.widthUnit, entry.resolution);
    m_heightPixels = HistoryLengthPixels(entry.height, entry.heightUnit, entry.resolution);
    updateDeleteButton();
}

void WidgetNewStandard::onHistoryDelete()
{
    const QModelIndex current = m_historyView->currentIndex();
    if (m_history.empty() || !current.isValid() || current.row() < 0 || size_t(current.row()) >= m_history.size())
        return;
    m_history.erase(m_history.begin() + current.row());
    // Resetting the model's strings clears the view's current row, so the button update has to
    // follow it. The button then goes off until a row is current again.
    refreshHistoryList();
    updateDeleteButton();
}

// ---- History ----

void WidgetNewStandard::addHistory()
{
    TSizeHistoryEntry entry;
    entry.width = m_widthEdit->text().toDouble();
    entry.height = m_heightEdit->text().toDouble();
    entry.widthUnit = m_widthUnitCombo->currentIndex();
    entry.heightUnit = m_heightUnitCombo->currentIndex();
    // The resolution the document was made with.
    entry.resolution = resolution();
    // An equal entry is removed first, so using a size again moves it to the front instead of
    // listing it twice.
    const auto same = std::find(m_history.begin(), m_history.end(), entry);
    if (same != m_history.end())
        m_history.erase(same);
    m_history.insert(m_history.begin(), entry);
    // One call adds at most one entry, so dropping the last one is enough to return to the limit.
    if (m_history.size() > size_t(kMaxHistory))
        m_history.pop_back();
}

void WidgetNewStandard::loadHistory(const QString& path)
{
    // The old list is dropped before the file is checked, so a refused file leaves the history
    // empty.
    m_history.clear();
    // Values Qt would decode from a data stream are refused whole (a damaged stream can crash its reader).
    if (!IniFileHasOnlyPlainVariants(path))
        return;
    std::unique_ptr<QSettings> file(newIniSettings(path));
    for (int n = 0; n < kMaxHistory; ++n) {
        const QString group = QString::number(n) + QLatin1Char('/');
        const QVariant width = file->value(group + QStringLiteral("width"));
        // Groups are numbered from 0 without gaps, as saveHistory writes them, so the first one
        // lacking a width ends the list.
        if (!width.isValid())
            break;
        TSizeHistoryEntry entry;
        // A missing or unreadable value keeps what a fresh entry starts with, so one bad field
        // does not discard the rest of the entry.
        entry.width = ReadLength(width, entry.width);
        entry.height = ReadLength(file->value(group + QStringLiteral("height")), entry.height);
        const QVariant widthUnit = file->value(group + QStringLiteral("widthUnit"));
        if (widthUnit.isValid())
            entry.widthUnit = UnitOfWord(widthUnit.toString());
        const QVariant heightUnit = file->value(group + QStringLiteral("heightUnit"));
        if (heightUnit.isValid())
            entry.heightUnit = UnitOfWord(heightUnit.toString());
        bool ok = false;
        const int dpi = file->value(group + QStringLiteral("dpi")).toInt(&ok);
        // A number outside the typed range is pulled to the nearest limit, while a missing or
        // non-numeric one keeps the entry's initial resolution.
        if (ok)
            entry.resolution = std::clamp(dpi, kMinTypedDpi, kMaxTypedDpi);
        m_history.push_back(entry);
    }
}

bool WidgetNewStandard::saveHistory(const QString& path) const
{
    if (m_history.empty())
        return true;
    // The whole file is rewritten: a damaged one is set aside, not read first.
    const std::unique_ptr<QSettings> file = OpenPlainIniFile(path);
    if (!file)
        return false;
    // Removes the groups of a longer earlier list. If five entries were stored and three remain,
    // groups 3 and 4 would otherwise be loaded again.
    file->clear();
    for (size_t n = 0; n < m_history.size(); ++n) {
        const TSizeHistoryEntry& entry = m_history[n];
        const QString group = QString::number(n) + QLatin1Char('/');
        file->setValue(group + QStringLiteral("width"), entry.width);
        file->setValue(group + QStringLiteral("height"), entry.height);
        file->setValue(group + QStringLiteral("widthUnit"), QString::fromLatin1(UnitWord(entry.widthUnit)));
        file->setValue(group + QStringLiteral("heightUnit"), QString::fromLatin1(UnitWord(entry.heightUnit)));
        file->setValue(group + QStringLiteral("dpi"), entry.resolution);
    }
    // QSettings may delay writing, so the status is read after sync, when a failed write can show
    // up in it.
    file->sync();
    return file->status() == QSettings::NoError;
}

void WidgetNewStandard::refreshHistoryList()
{
    // Rebuilds the strings in the order of m_history, which is what lets a clicked row serve as an
    // index into it. A line reads like "21 cm * 29.7 cm (350 dpi)".
    m_historyTexts.clear();
    for (const TSizeHistoryEntry& entry : m_history) {
        const QString width = HistoryLengthText(entry.width, entry.widthUnit);
        const QString height = HistoryLengthText(entry.height, entry.heightUnit);
        m_historyTexts << width + QLatin1Char(' ') + QLatin1String(UnitWord(entry.widthUnit)) +
                              QStringLiteral(" * ") + height + QLatin1Char(' ') +
                              QLatin1String(UnitWord(entry.heightUnit)) + QStringLiteral(" (") +
                              QString::number(entry.resolution) + QStringLiteral(" dpi)");
    }
    m_historyModel->setStringList(m_historyTexts);
    m_historyView->setModel(m_historyModel);
}

void WidgetNewStandard::updateDeleteButton()
{
    // Depends on the view's current row, so it has to be called after a click or a list refresh.
    const QModelIndex current = m_historyView->currentIndex();
    m_deleteButton->setEnabled(current.isValid() && current.row() >= 0 && current.column() >= 0 &&
                               m_historyView->model() && !m_history.empty());
}
