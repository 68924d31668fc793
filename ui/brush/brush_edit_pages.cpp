/*
 * Builds the brush editor's pages for script options, strokes, texture and pressure, and moves
 * values between their controls and the edited brush. Loading fills the controls from the brush;
 * the option and pressure pages also remember what each control then showed, so a store writes
 * back what differs and the brush keeps values a control cannot show exactly. The texture page
 * writes its choices straight into the brush's first block before it notifies the editor. Handlers
 * reach the brush through the DialogBrushEdit instance, and without one no brush is changed. The
 * texture and material lists pair each combo entry with a file name at the same index, and both
 * must stay in step.
 */
#include "ui/brush/brush_edit_pages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

#include "brush/base/brush_info.h"
#include "brush/base/paint_context.h"
#include "brush/base/tip_image.h"
#include "brush/brush_images.h"
#include "canvas/app_core.h"
#include "canvas/base/app_context.h"
#include "canvas/base/main_window_host.h"
#include "core/util/display_scale.h"
#include "core/util/progress.h"
#include "fileio/document_resources.h"
#include "i18n/brush_texts.h"
#include "i18n/common_texts.h"
#include "ui/brush/brush_edit_widgets.h"
#include "ui/brush/dialog_brush_edit.h"
#include "ui/brush/widget_brush_edit_option.h"
#include "ui/brush/widget_brush_edit_stroke.h"
#include "ui/panels/widget_trackbar.h"

namespace {


// Null both when no editor exists and when it has no brush, so callers need a single test.
CBrushInfo* PageEditorTarget()
{
    DialogBrushEdit* editor = DialogBrushEdit::instance();
    return editor ? editor->target() : nullptr;
}

// Does nothing without an editor, so a handler may call it after changing controls without a check
// of its own.
void PageEditorCommit()
{
    if (DialogBrushEdit* editor = DialogBrushEdit::instance()) {
        editor->setBrushInfo();
        editor->update();
    }
}

// The plain files of a folder in name order ignoring case.
QFileInfoList BrushFolderFiles(const QString& folder)
{
    return QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
}

// Rounding is needed because a product can fall just below the whole number: 0.29 * 100 gives
// 28.999..., which a plain cast would turn into 28 instead of 29.
int PagePercent(double fraction) { return int(std::lround(fraction * 100.0)); }

}  // namespace

// ---- WidgetBrushEditOption ----

WidgetBrushEditOption::WidgetBrushEditOption(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Minimum);
    build();
}

QSize WidgetBrushEditOption::sizeHint() const { return QSize(ScaleByDpiCeil(400), ScaleByDpiCeil(50)); }

void WidgetBrushEditOption::build()
{
    auto* layout = new QVBoxLayout(this);
    m_none = new QLabel(trBrushEdit(51), this);
    layout->addWidget(m_none);
    // The rows are built once and reused for each brush; load then shows, hides and fills them,
    // which replaces the texts given here.
    for (int i = 0; i < kRows; ++i) {
        auto* row = new QHBoxLayout();
        m_rows[i] = row;
        m_captions[i] = new QLabel(QStringLiteral("Test"), this);
        m_sliders[i] = new QSlider(Qt::Horizontal, this);
        m_checks[i] = new QCheckBox(this);
        m_values[i] = new QLabel(QStringLiteral("100"), this);
        // Slider and check box both get stretch 6 because load hides one of them and a hidden
        // widget takes no room: a slider row divides 3:6:1, a check row 3:6.
        row->addWidget(m_captions[i], 3);
        row->addWidget(m_sliders[i], 6);
        row->addWidget(m_checks[i], 6);
        row->addWidget(m_values[i], 1);
        layout->addLayout(row);
    }
    layout->addStretch();
}

// Tells what the last load decided for the row. A row beyond that brush's option count keeps an
// older answer, and i must be a valid row since it is not checked.
bool WidgetBrushEditOption::isCheckRow(int i) const { return m_isCheck[i]; }

void WidgetBrushEditOption::load(const CBrushInfo& brush)
{
    const TBrushOptions& o = brush.options;
    // The count comes from the brush and may be negative or larger than the page, so it is clamped
    // before it decides which rows show.
    const int n = o.count < 0 ? 0 : o.count > kRows ? kRows : o.count;
    m_none->setVisible(n == 0);
    const int images = LoadedCount(brush.blocks[0].tipImages);
    for (int i = 0; i < kRows; ++i) {
        // Changing a slider's range or value emits signals; they are held back until the end of
        // each pass so that a load is not taken for an edit.
        QSignalBlocker blockSlider(m_sliders[i]);
        QSignalBlocker blockCheck(m_checks[i]);
        m_rows[i]->setEnabled(i < n);
        if (i >= n) {
            for (QWidget* w : std::initializer_list<QWidget*>{m_captions[i], m_sliders[i], m_checks[i], m_values[i]})
                w->hide();
            continue;
        }
        m_captions[i]->show();
        m_captions[i]->setText(o.caption[i]);
        m_captions[i]->setToolTip(QString());
        // An option whose maximum is below 2 is an on/off choice: a maximum of 1 gives a check
        // box, a maximum of 2 a slider.
        m_isCheck[i] = o.max[i] < 2;
        if (m_isCheck[i]) {
            m_checks[i]->show();
            m_sliders[i]->hide();
            m_values[i]->hide();
            m_checks[i]->setChecked(o.value[i] == 1);
            // The state the control shows is remembered, not the brush's value: a value of 5 in a
            // check row shows as off and is remembered as 0, so a store without a click leaves the
            // 5 alone.
            m_loaded[i] = m_checks[i]->isChecked() ? 1 : 0;
        } else {
            m_checks[i]->hide();
            m_sliders[i]->show();
            m_values[i]->show();
            // The range has to be set before the value, because a slider clamps to the range it
            // has at that moment and would otherwise use the previous brush's limits.
            m_sliders[i]->setMinimum(o.min[i]);
            m_sliders[i]->setMaximum(o.max[i]);
            m_sliders[i]->setValue(o.value[i]);
            m_values[i]->setText(QString::number(o.value[i]));
            // Read back after clamping: with a range of 0 to 10 and a brush value of 15 the slider
            // stands at 10 and 10 is remembered, so store sees no change and the brush keeps 15.
            m_loaded[i] = m_sliders[i]->value();
        }
        // An option that needs several tips is greyed out while the first block has at most one
        // loaded tip image; its value is still shown.
        const bool usable = !(o.needsSeveralTips[i] && images <= 1);
        for (QWidget* w : std::initializer_list<QWidget*>{m_captions[i], m_checks[i], m_sliders[i]})
            w->setEnabled(usable);
    }
    setOptionCaptions(brush, m_captions);
    adjustSize();
}

// Writes back the rows whose control differs from what the load remembered. The comparison is by
// value, so a slider moved from 10 to 7 and back to 10 before the store counts as untouched.
void WidgetBrushEditOption::store(CBrushInfo& brush)
{
    TBrushOptions& o = brush.options;
    for (int i = 0; i < kRows && i < o.count; ++i) {
        const int shown = m_isCheck[i] ? (m_checks[i]->isChecked() ? 1 : 0) : m_sliders[i]->value();
        if (shown == m_loaded[i])
            continue;  // untouched since the load: the brush keeps its own value
        o.value[i] = shown;
        // The stored value becomes the new reference, so a later store does not write it again
        // over a value the brush got in the meantime.
        m_loaded[i] = shown;
    }
}

// Shows the brush's stored values plus their display offset: a value of 3 with an offset of 1
// reads "4". A slider position that has not been stored yet does not appear here; showSliderValues
// covers that case.
void WidgetBrushEditOption::updateLabels(const CBrushInfo& brush)
{
    const TBrushOptions& o = brush.options;
    for (int i = 0; i < kRows && i < o.count; ++i)
        m_values[i]->setText(QString::number(o.value[i] + o.displayOffset[i]));
}

// Takes the numbers from the sliders instead of the brush, so the labels can follow a drag before
// store has run.
void WidgetBrushEditOption::showSliderValues(const CBrushInfo& brush)
{
    const TBrushOptions& o = brush.options;
    for (int i = 0; i < kRows && i < o.count; ++i)
        if (!m_isCheck[i])
            m_values[i]->setText(QString::number(m_sliders[i]->value() + o.displayOffset[i]));
}

// ---- WidgetBrushEditOption2 ----

namespace {
// Shared by all pages of this class, so a newly built page opens on the tab used last once init
// runs.
int g_lastStrokeTab = 0;
}

int WidgetBrushEditOption2::lastStrokeTab() { return g_lastStrokeTab; }
// Changes the remembered index only; a page that is already open follows at its next init.
void WidgetBrushEditOption2::setLastStrokeTab(int index) { g_lastStrokeTab = index; }

WidgetBrushEditOption2::WidgetBrushEditOption2(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Minimum);
    auto* layout = new QVBoxLayout(this);

    auto* destRow = new QHBoxLayout();
    destRow->addWidget(new QLabel(QStringLiteral("描画先"), this), 2);
    // The position of an entry is the value of the brush's uDest, as init sets the index straight
    // from it, so entries must not be reordered. The draw order combo below depends on uOrder in
    // the same way.
    m_dest = new QComboBox(this);
    m_dest->addItem(QStringLiteral("Aバッファに描画後、レイヤーに合成"));
    m_dest->addItem(QStringLiteral("RGBバッファに描画後、レイヤーに合成"));
    m_dest->addItem(QStringLiteral("レイヤー直接描画 (ブレンドなし)"));
    destRow->addWidget(m_dest, 4);
    destRow->addStretch(1);
    layout->addLayout(destRow);

    auto* orderRow = new QHBoxLayout();
    orderRow->addWidget(new QLabel(QStringLiteral("描画順"), this), 2);
    m_order = new QComboBox(this);
    m_order->addItem(QStringLiteral("レイヤーの上から描画"));
    m_order->addItem(QStringLiteral("レイヤーの下に描画"));
    orderRow->addWidget(m_order, 4);
    orderRow->addStretch(1);
    layout->addLayout(orderRow);

    auto* eraserRow = new QHBoxLayout();
    m_eraser = new QCheckBox(QStringLiteral("消しゴム"), this);
    m_eraseThrough = new QCheckBox(QStringLiteral("貫通消し"), this);
    eraserRow->addWidget(m_eraser);
    eraserRow->addWidget(m_eraseThrough);
    eraserRow->addStretch();
    layout->addLayout(eraserRow);
    layout->addSpacing(ScaleByDpiCeil(10));

    auto* strokeRow = new QHBoxLayout();
    for (int i = 0; i < kStrokes; ++i) {
        m_strokeChecks[i] = new QCheckBox(QStringLiteral("Stroke ") + QString::number(i), this);
        strokeRow->addWidget(m_strokeChecks[i]);
    }
    m_swap = new QPushButton(QStringLiteral(" 右のストロークと交換 "), this);
    strokeRow->addWidget(m_swap);
    strokeRow->addStretch();
    layout->addLayout(strokeRow);

    m_tabs = new QTabWidget(this);
    for (int i = 0; i < kStrokes; ++i) {
        auto* scroll = new QScrollArea(m_tabs);
        scroll->setContentsMargins(0, 0, 0, 0);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        m_pages[i] = new WidgetBrushEditStroke(this);
        // The scroll area takes ownership of the page here, whatever parent it was built with;
        // m_pages is just a way to reach it.
        scroll->setWidget(m_pages[i]);
        m_tabs->addTab(scroll, QStringLiteral("Stroke ") + QString::number(i));
    }
    layout->addWidget(m_tabs);

    // The buttons, boxes and combos use clicked and activated, which fire for the user and not for
    // changes made by code, so init can fill them without starting a store. The tab signal further
    // down differs: it also fires when init switches the tab.
    connect(m_swap, &QPushButton::clicked, this, [this](bool on) { onButtonSwap(on); });
    for (QComboBox* c : {m_dest, m_order})
        connect(c, QOverload<int>::of(&QComboBox::activated), this, [this](int i) { onCombo(i); });
    for (QCheckBox* c : {m_eraser, m_eraseThrough, m_strokeChecks[0], m_strokeChecks[1], m_strokeChecks[2]})
        connect(c, &QCheckBox::clicked, this, [this](bool on) { onCheck(on); });
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int i) { onTabIndex(i); });
}

QSize WidgetBrushEditOption2::sizeHint() const { return QSize(ScaleByDpiCeil(400), ScaleByDpiCeil(300)); }

int WidgetBrushEditOption2::drawTargetIndex() const { return m_dest->currentIndex(); }
int WidgetBrushEditOption2::drawOrderIndex() const { return m_order->currentIndex(); }
bool WidgetBrushEditOption2::isEraserChecked() const { return m_eraser->isChecked(); }
bool WidgetBrushEditOption2::isEraseThroughChecked() const { return m_eraseThrough->isChecked(); }
// An index outside the strokes counts as not checked.
bool WidgetBrushEditOption2::isStrokeChecked(int i) const
{
    return i >= 0 && i < kStrokes && m_strokeChecks[i]->isChecked();
}

WidgetBrushEditStroke* WidgetBrushEditOption2::currentStrokePage() const
{
    const int i = m_tabs->currentIndex();
    // A tab widget reports -1 when it has no current tab, which gives null here.
    return i >= 0 && i < kStrokes ? m_pages[i] : nullptr;
}

void WidgetBrushEditOption2::init(CBrushInfo& brush)
{
    BrushEditDebugLog(QStringLiteral("WidgetBrushEditOption2::init"));
    const int64_t start = GetElapsedMs();
    // When this really changes the tab, onTabIndex runs at once and repaints the stroke previews,
    // before the controls below are filled.
    m_tabs->setCurrentIndex(g_lastStrokeTab);
    m_dest->setCurrentIndex(brush.uDest);
    m_order->setCurrentIndex(brush.uOrder);
    m_eraser->setChecked(brush.uEraser);
    m_eraseThrough->setChecked(brush.uEraseThrough);
    for (int i = 0; i < kStrokes; ++i) {
        m_strokeChecks[i]->setChecked(brush.blocks[i].uEnabled);
        m_pages[i]->getBrushUnified(brush, i, 0);
    }
    // Runs after the fields are filled and works from the brush, so the enabled states fit the
    // values just shown.
    enableDisable(brush);
    BrushEditDebugLog(QStringLiteral("<- WidgetBrushEditOption2::init (") + QString::number(GetElapsedMs() - start) +
             QStringLiteral(" ms)"));
}

// Derives what may be edited from the brush's flags, not from the check boxes, so the brush must
// already hold the latest input when this is called.
void WidgetBrushEditOption2::enableDisable(const CBrushInfo& brush)
{
    BrushEditDebugLog(QStringLiteral("WidgetBrushEditOption2::enableDisable"));
    const int64_t start = GetElapsedMs();
    m_swap->setEnabled(m_tabs->currentIndex() != kStrokes - 1);
    m_dest->setEnabled(!brush.uEraser);
    // The draw order counts neither for an eraser nor for drawing straight onto the layer, so
    // either one locks the choice.
    m_order->setEnabled(brush.uDest != kDestLayer && !brush.uEraser);
    m_eraser->setEnabled(true);
    m_eraseThrough->setEnabled(brush.uEraser);
    for (int i = 0; i < kStrokes; ++i) {
        // Drawing straight onto the layer leaves stroke 0 as the single one available.
        m_strokeChecks[i]->setEnabled(i == 0 || brush.uDest != kDestLayer);
        // Reads the state set on the line before, so the order matters. With the layer as target
        // and stroke 1 switched on, its box is disabled and so its page is too, while the brush
        // keeps the stroke's own flag.
        m_pages[i]->setEnabled(brush.blocks[i].uEnabled && m_strokeChecks[i]->isEnabled());
        m_pages[i]->enableDisableForCurrentTip(brush, i);
    }
    BrushEditDebugLog(QStringLiteral("<- WidgetBrushEditOption2::enableDisable (") + QString::number(GetElapsedMs() - start) +
             QStringLiteral(" ms)"));
}

void WidgetBrushEditOption2::onButtonSwap(bool)
{
    DialogBrushEdit* editor = DialogBrushEdit::instance();
    CBrushInfo* brush = PageEditorTarget();
    if (!editor || !brush || DialogBrushEdit::inputBusy())
        return;
    const int i = m_tabs->currentIndex();
    // Needs a right neighbour, so i must be below kStrokes - 1; enableDisable and onTabIndex
    // guarantee this by disabling the button on the last tab. From tab 0 it exchanges blocks 0 and
    // 1.
    brush->SwapBlocks(i, i + 1);
    // The swap changed the brush behind the controls, so the pages are reloaded from it. The tab
    // stays where it was and now shows the settings that came from the right.
    init(*brush);
    enableDisable(*brush);
    editor->updateMainPreview();
    editor->updateStrokePreviews();
    editor->enableRevert();
}

void WidgetBrushEditOption2::onCheck(bool)
{
    DialogBrushEdit* editor = DialogBrushEdit::instance();
    if (!editor || !editor->target())
        return;
    // The editor takes over the input first, because enableDisable below reads the brush: in the
    // other order the erase-through box would follow the eraser's previous state.
    editor->setBrushInfo();
    enableDisable(*editor->target());
    editor->updateStrokePreviews();
}

void WidgetBrushEditOption2::onCombo(int)
{
    DialogBrushEdit* editor = DialogBrushEdit::instance();
    if (!editor || !editor->target())
        return;
    // As in onCheck, the editor goes first so that the enabled states follow the newly chosen
    // target.
    editor->setBrushInfo();
    enableDisable(*editor->target());
}

void WidgetBrushEditOption2::onTabIndex(int index)
{
    // Also reached when init switches the tab by code, so the work here must not assume a user's
    // click or an existing editor.
    g_lastStrokeTab = index;
    // The last stroke has no right neighbour to swap with.
    m_swap->setEnabled(index != kStrokes - 1);
    if (DialogBrushEdit* editor = DialogBrushEdit::instance()) {
        editor->update();
        for (int i = 0; i < kStrokes; ++i)
            editor->strokePreview(i)->update();
    }
}

// ---- Texture and material lists ----

QString textureLanguagePrefix() { return LanguageManager::localeName() + QStringLiteral(":"); }

// Fills the combo and fileNames in parallel: entry 0 is "---" with an empty name, meaning no
// texture, and a file with another suffix is added to neither. The handlers look a name up by
// combo index, so one must not be changed without the other.
void fillTextureList(QComboBox* combo, QStringList& fileNames, const QString& languagePrefix)
{
    fileNames.clear();
    combo->clear();
    fileNames.append(QString());
    combo->addItem(QStringLiteral("---"));
    const QString folder = AppContext().BrushTextureFolder();
    for (const QFileInfo& file : BrushFolderFiles(folder)) {
        const QString suffix = file.suffix().toLower();
        if (suffix == QLatin1String("kvp")) {
            fileNames.append(file.fileName());
            // A document is listed by its title in the given language with English as the second
            // choice, so the entry's text cannot serve as a file name; the name is kept at the
            // same index in fileNames.
            combo->addItem(GetDocumentTitle(file.filePath(), languagePrefix, QStringLiteral("en:")));
        } else if (suffix == QLatin1String("png")) {
            fileNames.append(file.fileName());
            combo->addItem(file.fileName());
        }
    }
}

// Keeps the same pairing as fillTextureList, but lists documents by file name too. Refilling drops
// the current choice and returns to entry 0, so a selection has to be restored afterwards with
// selectMaterialByName.
void fillMaterialCombo(QComboBox* combo, QStringList& files)
{
    combo->clear();
    files.clear();
    combo->addItem(QStringLiteral("-----"));
    files.append(QString());
    for (const QFileInfo& file : BrushFolderFiles(AppContext().BrushTipFolder())) {
        const QString suffix = file.suffix().toLower();
        if (suffix == QLatin1String("kvp") || suffix == QLatin1String("png")) {
            combo->addItem(file.fileName());
            files.append(file.fileName());
        }
    }
    combo->setCurrentIndex(0);
}

void selectMaterialByName(QComboBox* combo, const QStringList& files, const QString& name)
{
    // An empty name matches entry 0, and a name that is not listed, such as that of a deleted
    // file, falls back to it as well.
    const int i = files.indexOf(name);
    combo->setCurrentIndex(i < 0 ? 0 : i);
}

// ---- WidgetBrushEditTexture ----

WidgetBrushEditTexture::WidgetBrushEditTexture(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Minimum);
    setContentsMargins(4, 4, 4, 4);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* textureRow = new QHBoxLayout();
    textureRow->addWidget(new QLabel(trBrushEdit(61), this), 1);
    m_texture = new QComboBox(this);
    m_texture->setMaxVisibleItems(20);
    textureRow->addWidget(m_texture, 2);
    layout->addLayout(textureRow);

    auto* blendRow = new QHBoxLayout();
    blendRow->addWidget(new QLabel(trBrushEdit(62), this), 1);
    m_op = new QComboBox(this);
    // The index of an entry is stored as the block's uTextureOp, 0 to 2, so the order of these
    // three is part of the brush's data.
    m_op->addItem(trBrushEdit(64));
    m_op->addItem(trBrushEdit(65));
    m_op->addItem(trBrushEdit(64) + QStringLiteral("2"));
    blendRow->addWidget(m_op, 2);
    layout->addLayout(blendRow);

    auto* effectRow = new QHBoxLayout();
    effectRow->addWidget(new QLabel(trBrushEdit(63), this), 2);
    m_effect = new WidgetTrackbarSimple2(this);
    m_effect->model().addPoint(0, 0);
    m_effect->model().addPoint(1, 100);
    m_effect->model().setMinimum(0);
    m_effect->model().setValue(12);
    effectRow->addWidget(m_effect, 3);
    m_effectLabel = new QLabel(QStringLiteral("100 %"), this);
    effectRow->addWidget(m_effectLabel, 1);
    layout->addLayout(effectRow);

    m_random = new QCheckBox(trBrushEdit(103), this);
    layout->addWidget(m_random);
    layout->addStretch();

    fillTextureList(m_texture, m_fileNames, textureLanguagePrefix());
    m_effect->onPress = onEditorTrackbarMoved;
    m_effect->onMove = onEditorTrackbarMoved;
    m_effect->onRelease = onTextureTrackbarReleased;

    connect(m_texture, QOverload<int>::of(&QComboBox::activated), this, [this](int i) { onComboTexture(i); });
    connect(m_op, QOverload<int>::of(&QComboBox::activated), this, [this](int i) { onComboOp(i); });
    connect(m_random, &QCheckBox::clicked, this, [this](bool on) { onCheckRandom(on); });
}

QSize WidgetBrushEditTexture::sizeHint() const { return QSize(ScaleByDpiCeil(400), ScaleByDpiCeil(50)); }

// An unknown name leaves the current choice as it is, unlike selectMaterialByName, which falls
// back to entry 0. The signals are blocked and the enabled states are not refreshed, so that is
// left to updateEnabled.
void WidgetBrushEditTexture::selectTexture(const QString& fileName)
{
    const int i = m_fileNames.indexOf(fileName);
    if (i >= 0) {
        QSignalBlocker block(m_texture);
        m_texture->setCurrentIndex(i);
    }
}

void WidgetBrushEditTexture::updateEnabled()
{
    // Entry 0 means no texture, and then blend mode and effect have nothing to act on.
    const bool chosen = m_texture->currentIndex() != 0;
    m_op->setEnabled(chosen);
    m_effect->setEnabled(chosen);
    // The trackbar's model has an enabled flag of its own beside the widget's; both are set before
    // it is rendered again.
    m_effect->model().setEnabled(chosen);
    m_effect->model().render();
    update();
}

void WidgetBrushEditTexture::setEffectLabel(double percent)
{
    // Rounded to a whole percent: 49.6 reads "50 %".
    m_effectLabel->setText(QString::number(std::lround(percent)) + QStringLiteral(" %"));
}

// Stores the chosen file in block 0, whichever stroke tab is open, then loads its picture and
// informs the editor.
void WidgetBrushEditTexture::onComboTexture(int index)
{
    CBrushInfo* brush = PageEditorTarget();
    if (!brush || index < 0 || index >= m_fileNames.size())
        return;
    if (DialogBrushEdit::inputBusy()) {
        // The combo already shows the new entry when this runs, so a refused choice is put back to
        // the texture the brush still has.
        selectTexture(brush->blocks[0].uTextureFile);
        return;
    }
    brush->blocks[0].uTextureFile = m_fileNames[index];
    // The picture is loaded after the name is set, since the brush is what the loader is given,
    // and before the commit, so the editor works with the new texture. Without a core the name is
    // still stored.
    if (CAppCore* core = CAppCore::Get())
        LoadBrushTexture(*brush, core->GetPaintContext().brushImages);
    PageEditorCommit();
    updateEnabled();
}

void WidgetBrushEditTexture::onComboOp(int index)
{
    CBrushInfo* brush = PageEditorTarget();
    if (!brush)
        return;
    if (DialogBrushEdit::inputBusy()) {
        // Puts the refused choice back with signals blocked, so that the correction does not pass
        // for another edit.
        QSignalBlocker block(m_op);
        m_op->setCurrentIndex(brush->blocks[0].uTextureOp);
        return;
    }
    brush->blocks[0].uTextureOp = index;
    PageEditorCommit();
}

void WidgetBrushEditTexture::onCheckRandom(bool checked)
{
    CBrushInfo* brush = PageEditorTarget();
    if (!brush)
        return;
    if (DialogBrushEdit::inputBusy()) {
        // No blocker is needed here: setChecked does not emit clicked, so this handler is not
        // entered again.
        m_random->setChecked(brush->blocks[0].uTextureRandomOfs);
        return;
    }
    brush->blocks[0].uTextureRandomOfs = checked;
    PageEditorCommit();
}

// ---- WidgetBrushEditPP ----

WidgetBrushEditPP::WidgetBrushEditPP(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Minimum);
    setContentsMargins(4, 4, 4, 4);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    m_enable = new QCheckBox(trBrushEdit(70), this);
    layout->addWidget(m_enable);

    auto comboRow = [&](int text, QComboBox* combo) {
        auto* row = new QHBoxLayout();
        row->addWidget(new QLabel(trBrushEdit(text), this), 2);
        row->addWidget(combo, 4);
        row->addStretch(1);
        layout->addLayout(row);
    };
    // Creates the slider and the label at the given index. Each index below kSliderCount has to be
    // passed once before the loops at the end of the constructor, which use all of them.
    auto sliderRow = [&](int text, int index) {
        auto* row = new QHBoxLayout();
        row->addWidget(new QLabel(trBrushEdit(text), this), 2);
        m_sliders[index] = new QSlider(Qt::Horizontal, this);
        m_sliders[index]->setRange(0, 100);
        row->addWidget(m_sliders[index], 4);
        m_values[index] = new QLabel(this);
        row->addWidget(m_values[index], 1);
        layout->addLayout(row);
    };

    m_preset = new QComboBox(this);
    m_preset->addItems({QStringLiteral("---"), trBrushEdit(32), trBrushEdit(90), trBrushEdit(91)});
    comboRow(71, m_preset);
    sliderRow(72, kStylus);
    sliderRow(73, kMouse);
    sliderRow(74, kFadeIn);
    sliderRow(75, kFadeOut);
    m_fadeShape = new QComboBox(this);
    m_fadeShape->addItems({trBrushEdit(81), trBrushEdit(82)});
    comboRow(80, m_fadeShape);
    sliderRow(76, kInkInLen);
    sliderRow(77, kInkOutLen);
    sliderRow(78, kInkInAdd);
    sliderRow(79, kInkOutAdd);
    m_inkShape = new QComboBox(this);
    m_inkShape->addItems({trBrushEdit(81), trBrushEdit(83)});
    comboRow(84, m_inkShape);
    layout->addStretch();

    connect(m_enable, &QCheckBox::clicked, this, [this](bool on) { onClick(on); });
    // Unlike the other combos this one also reports changes made by code, which is why load has to
    // raise m_loading. Choosing the preset already shown emits nothing and so applies nothing.
    connect(m_preset, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int i) { onComboPreset(i); });
    for (QSlider* s : m_sliders) {
        // Fires during a drag and for changes made by code, so it refreshes the labels alone; the
        // commit is tied to the release.
        connect(s, &QSlider::valueChanged, this, [this](int v) { onSlider(v); });
        connect(s, &QSlider::sliderReleased, this, [this] { onSliderReleased(); });
    }
    for (QComboBox* c : {m_fadeShape, m_inkShape})
        connect(c, QOverload<int>::of(&QComboBox::activated), this, [this](int i) { onCombo(i); });
    // New sliders stand at 0 and emit nothing when load sets them to 0 again, so without this call
    // such a label would stay empty.
    updateLabels();
}

QSize WidgetBrushEditPP::sizeHint() const { return QSize(ScaleByDpiCeil(400), ScaleByDpiCeil(450)); }

void WidgetBrushEditPP::updateLabels()
{
    for (int i = 0; i < kSliderCount; ++i)
        m_values[i]->setText(QString::number(m_sliders[i]->value()) + QStringLiteral(" %"));
}

void WidgetBrushEditPP::enableRows()
{
    const bool on = m_enable->isChecked();
    m_preset->setEnabled(on);
    for (QSlider* s : m_sliders)
        s->setEnabled(on);
    m_fadeShape->setEnabled(on);
    m_inkShape->setEnabled(on);
}

void WidgetBrushEditPP::load(const TPressurePreset& record, bool usable)
{
    // Resetting the preset combo calls onComboPreset, which would commit in the middle of the
    // load, while the controls still show the previous record. The flag makes it return at once.
    m_loading = true;
    m_preset->setCurrentIndex(0);
    m_loading = false;
    m_enable->setEnabled(usable);
    // When the settings cannot be used the box is shown off whatever the record says; enableRows
    // reads the box and so locks the rest of the page too.
    m_enable->setChecked(record.enabled && usable);
    // The order has to match the slider indices, because store picks the values up again by those
    // names.
    const double fields[kSliderCount] = {record.ppStylusMul,    record.ppFingerMul,     record.ppFadeInLen,
                                         record.ppFadeOutLen,   record.ppInkPoolInLen,  record.ppInkPoolOutLen,
                                         record.ppInkPoolInAdd, record.ppInkPoolOutAdd};
    for (int i = 0; i < kSliderCount; ++i) {
        m_sliders[i]->setValue(PagePercent(fields[i]));
        // Read back after rounding and clamping. A field of 0.333 shows as 33 and one of 1.5 as
        // 100; as long as the slider stays there, store keeps the 0.333 or the 1.5.
        m_loaded[i] = m_sliders[i]->value();
    }
    // A shape other than 1 is shown as the first entry, and the record keeps its own number until
    // something in the fade group changes.
    m_fadeShape->setCurrentIndex(record.ppFadeFunc == 1 ? 1 : 0);
    m_inkShape->setCurrentIndex(record.ppInkFunc == 1 ? 1 : 0);
    m_loadedFade = m_fadeShape->currentIndex();
    m_loadedInk = m_inkShape->currentIndex();
    enableRows();
}

void WidgetBrushEditPP::store(TPressurePreset& record)
{
    // A disabled box was switched off by load and does not tell the record's state, so the
    // record's flag is left alone.
    if (m_enable->isEnabled())
        record.enabled = m_enable->isChecked();
    bool changed[kSliderCount];
    double v[kSliderCount];
    for (int i = 0; i < kSliderCount; ++i) {
        // The comparison has to come before m_loaded is overwritten; the new reference then keeps
        // the next store from writing the same value again.
        changed[i] = m_sliders[i]->value() != m_loaded[i];
        v[i] = m_sliders[i]->value() / 100.0;
        m_loaded[i] = m_sliders[i]->value();
    }
    // A control left as the load showed it keeps the record's own value.
    const bool fadeShapeChanged = m_fadeShape->currentIndex() != m_loadedFade;
    const bool inkShapeChanged = m_inkShape->currentIndex() != m_loadedInk;
    m_loadedFade = m_fadeShape->currentIndex();
    m_loadedInk = m_inkShape->currentIndex();
    // Called even when nothing changed, in which case it gets the record's own two factors back.
    // The mouse slider drives the finger factor.
    record.SetPressureFactors(changed[kStylus] ? v[kStylus] : record.ppStylusMul,
                              changed[kMouse] ? v[kMouse] : record.ppFingerMul);
    // The fade values are set as a group. With fade in moved from 33 to 40 and the rest untouched,
    // the call gets 0.4, the record's exact fade out length and the shape shown, which is then 0
    // or 1. With no change in the group the call is skipped and the record's shape number
    // survives.
    if (changed[kFadeIn] || changed[kFadeOut] || fadeShapeChanged)
        record.SetFade(changed[kFadeIn] ? v[kFadeIn] : record.ppFadeInLen,
                       changed[kFadeOut] ? v[kFadeOut] : record.ppFadeOutLen, m_fadeShape->currentIndex() == 1 ? 1 : 0);
    // Works like the fade group: one changed control rewrites the whole group, with the record's
    // exact values for the others.
    if (changed[kInkInLen] || changed[kInkOutLen] || changed[kInkInAdd] || changed[kInkOutAdd] || inkShapeChanged)
        record.SetInkPool(changed[kInkInLen] ? v[kInkInLen] : record.ppInkPoolInLen,
                          changed[kInkInAdd] ? v[kInkInAdd] : record.ppInkPoolInAdd, 0,
                          changed[kInkOutLen] ? v[kInkOutLen] : record.ppInkPoolOutLen,
                          changed[kInkOutAdd] ? v[kInkOutAdd] : record.ppInkPoolOutAdd, 0,
                          m_inkShape->currentIndex() == 1 ? 1 : 0);
}

void WidgetBrushEditPP::onSlider(int) { updateLabels(); }

void WidgetBrushEditPP::onSliderReleased()
{
    updateLabels();
    // The editor gets the value at the end of a drag, not at each step.
    PageEditorCommit();
}

void WidgetBrushEditPP::onClick(bool)
{
    enableRows();
    PageEditorCommit();
}

void WidgetBrushEditPP::onCombo(int)
{
    enableRows();
    PageEditorCommit();
}

// Copies a preset into the controls and lets one commit at the end carry it to the brush; setting
// the sliders on the way refreshes the labels only.
void WidgetBrushEditPP::onComboPreset(int index)
{
    if (m_loading)
        return;
    struct TPreset {
        int values[kSliderCount];  // stylus, mouse, fade in, fade out, ink in/out length, ink in/out strength
        int fadeShape, inkShape;
    };
    // Entry 1 of the combo is the first preset. The values are percentages: the second one sets
    // the stylus factor to 80, stored as 0.8, and both ink strengths to 30, stored as 0.3.
    static const TPreset kPresets[] = {
        {{100, 100, 50, 50, 0, 0, 0, 0}, 1, 1},
        {{80, 60, 0, 0, 15, 15, 30, 30}, 1, 1},
        {{80, 60, 0, 0, 75, 15, 40, 20}, 1, 0},
    };
    // The "---" entry changes no control, but the commit below still runs.
    if (index >= 1 && index <= 3) {
        const TPreset& p = kPresets[index - 1];
        // Every value of a preset is stored, also one the page already showed.
        for (int i = 0; i < kSliderCount; ++i) {
            m_sliders[i]->setValue(p.values[i]);
            // No slider can stand at -1, as their range is 0 to 100, so store sees each of them as
            // changed.
            m_loaded[i] = -1;
        }
        // The same mark for the two shapes, whose combos hold entries 0 and 1.
        m_loadedFade = m_loadedInk = -1;
        m_fadeShape->setCurrentIndex(p.fadeShape);
        m_inkShape->setCurrentIndex(p.inkShape);
    }
    PageEditorCommit();
}
