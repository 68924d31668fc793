/*
 * Builds the brush editing dialog and carries values both ways between its controls and the brush
 * it is pointed at. Loading fills the controls from the brush and records where the bars stand. An
 * edit then goes through one commit path that writes the controls back, updates labels and
 * previews, and refreshes the brush panels. Commits that come while canvas input is busy, and
 * slider changes still settling, are kept as flags that a timer works off. File-level variables
 * hold the current editor, which the plain-function callbacks look up, and the last tab and window
 * placement.
 */
#include "ui/brush/dialog_brush_edit.h"

#include <QGuiApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabWidget>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <cmath>

#include "brush/base/paint_context.h"
#include "brush/brush_images.h"
#include "brush/editor/dialog_helpers.h"
#include "canvas/app_core.h"
#include "canvas/base/app_services.h"
#include "canvas/base/canvas_record.h"
#include "canvas/base/main_window_host.h"
#include "canvas/base/tool_state.h"
#include "core/util/progress.h"
#include "core/util/text_helpers.h"
#include "i18n/brush_texts.h"
#include "ui/brush/brush_edit_pages.h"
#include "ui/brush/brush_edit_widgets.h"
#include "ui/brush/widget_brush_edit_stroke.h"
#include "ui/brush/widget_brush_list.h"
#include "ui/brush/widget_brush_control.h"
#include "ui/brush/widget_brush_panels.h"
#include "ui/brush/widget_brush_preview.h"
#include "ui/panel_manager.h"
#include "ui/panels/widget_layer.h"
#include "ui/panels/widget_trackbar.h"

namespace {

// Set at the end of the constructor and cleared by the destructor. The track-bar callbacks and the
// list hooks carry no dialog pointer, so they find the editor here.
DialogBrushEdit* g_brushEditor = nullptr;
// Tab the user last chose. It may be higher than the tab count of the next brush, so load checks
// it before use.
int g_brushEditorTab = 0;
// Position and size are recorded by hideEvent and mean nothing until g_brushEditorPlaced is true.
QPoint g_brushEditorPos;
QSize g_brushEditorSize;
bool g_brushEditorPlaced = false;

// Knob 0 is created by the first call and moved by later ones, so repeated loads never pile up
// knobs. The constructor calls this for both simple bars, so EditorKnob has a knob to read from
// then on.
void EditorSetKnob(WidgetTrackbarSimple* bar, double value)
{
    CTrackbar& m = bar->model();
    if (m.knobCount() == 0)
        m.addKnob(value);
    else
        m.SetTrackbarValue(0, value);
    bar->update();
}

double EditorKnob(WidgetTrackbarSimple* bar) { return bar->model().TrackbarValue(0); }

// The model is rendered again before the widget repaints, so the new value is in the picture that
// update shows.
void EditorSetMapped(WidgetTrackbarSimple2* bar, double value)
{
    bar->model().setValue(value);
    bar->model().render();
    bar->update();
}

// Takes a fraction and rounds to a whole percent: 0.256 becomes 25.6 and shows as "26 %".
QString EditorPercentText(double fraction) { return QString::number(std::lround(fraction * 100.0)) + QStringLiteral(" %"); }

CPaintContext* EditorPaintContext()
{
    CAppCore* core = CAppCore::Get();
    return core ? &core->GetPaintContext() : nullptr;
}

// Loads the textures the brush refers to into the paint context's image store. Without an app core
// it does nothing, so callers need no check of their own.
void EditorReloadImages(CBrushInfo& brush)
{
    if (CPaintContext* pc = EditorPaintContext())
        LoadBrushTextures(pc->brushImages, brush);
}

bool EditorEraserToolCurrent()
{
    CAppCore* core = CAppCore::Get();
    return core && core->GetToolState().IsEraserTool();
}

// Classic type list rows: kind, pressTrans, pressWidth, alpha, minR, width.
struct TEditorTypeDefaults {
    int kind;
    bool pressTrans, pressWidth;
    double alpha, minR, width;
};
// The row order is shared with the classic branch of typeListTexts: a combo row is used directly
// as an index here, both to find a kind's row and to apply its defaults. Add, remove or move a row
// in both places together. alpha and minR are fractions, so 0.7 shows as 70 % on its bar.
const TEditorTypeDefaults kEditorTypeDefaults[] = {
    {kBrushPen, false, true, 1.0, 0.0, 10},      {kBrushAir, true, false, 0.3, 0.8, 70},
    {kBrushEraser, true, true, 1.0, 0.5, 20},    {kBrushWatercolour, true, true, 0.7, 0.5, 80},
    {kBrushBlur, true, true, 1.0, 0.8, 50},      {kBrushFinger, false, true, 1.0, 0.0, 50},
    {kBrushEdge, false, true, 1.0, 0.6, 15},     {kBrushEdge2, false, true, 1.0, 0.6, 15},
    {kBrushMix, true, true, 0.3, 0.6, 80},
};
constexpr int kEditorTypeDefaultCount = int(sizeof(kEditorTypeDefaults) / sizeof(kEditorTypeDefaults[0]));
// Same pairing with the kTypesBitmap texts. typeIndexFor and onTypeSelect both use the literal 7
// for this array's length, so a new kind means changing those as well.
const int kEditorBitmapKinds[] = {kBrushBitmap,     kBrushBitmapWc, kBrushScatter, kBrushScatterWc,
                            kBrushScatterMix, kBrushPattern,  kBrushRoller};

}  // namespace

// ---- Construction ----

DialogBrushEdit::DialogBrushEdit(QWidget* parent) : QDialog(parent)
{
    removeHelpButton(this);
    setWindowTitle(trBrushEdit(9));
    auto* outer = new QHBoxLayout(this);
    auto* left = new QVBoxLayout();
    auto* right = new QVBoxLayout();
    outer->addLayout(left, 1);
    outer->addLayout(right, 1);

    m_mainPreview = new WidgetBrushEditPreview(-1, this);
    left->addWidget(m_mainPreview);

    // Holds the right-hand cell of the row made last. The material row copies it straight after
    // its row call, so that loadMaterialRow can hide the cell along with the label and combo.
    QWidget* lastCell = nullptr;
    auto row = [&](int text, QWidget* control, QWidget* last) {
        auto* h = new QHBoxLayout();
        auto* label = new QLabel(trBrushEdit(text), this);
        h->addWidget(label, 6);
        h->addWidget(control, 15);
        lastCell = last ? last : new QLabel(this);
        h->addWidget(lastCell, 5);
        left->addLayout(h);
        return label;
    };
    m_name = new QLineEdit(this);
    row(0, m_name, nullptr);
    m_type = new QComboBox(this);
    row(1, m_type, nullptr);
    m_blend = new QComboBox(this);
    m_blend->setMaxVisibleItems(20);
    WidgetLayerPanel::addLayerBlend(m_blend);
    row(52, m_blend, nullptr);
    m_material = new QComboBox(this);
    m_material->setMaxVisibleItems(20);
    m_materialLabel = row(104, m_material, nullptr);
    m_materialCell = lastCell;

    {
        // Built by hand because it needs two cells after the bar. Their stretches of 3 and 2 add
        // up to the 5 of the other rows' last cell, which keeps the columns in line.
        auto* h = new QHBoxLayout();
        h->addWidget(new QLabel(trBrushEdit(5), this), 6);
        m_widthBar = new WidgetTrackbarSimple2(this);
        WidgetBrushControl::setupWidgetTrackbarSimple2(m_widthBar);
        h->addWidget(m_widthBar, 15);
        m_widthEdit = new QLineEdit(QStringLiteral("100"), this);
        h->addWidget(m_widthEdit, 3);
        h->addWidget(new QLabel(QStringLiteral("px"), this), 2);
        left->addLayout(h);
    }
    m_minWidthBar = new WidgetTrackbarSimple(this);
    m_minWidthBar->model().setRange(0, 100, 100);
    m_minWidthLabel = new QLabel(QStringLiteral("100 %"), this);
    row(6, m_minWidthBar, m_minWidthLabel);
    m_opacityBar = new WidgetTrackbarSimple(this);
    m_opacityBar->model().setRange(0, 100, 100);
    m_opacityLabel = new QLabel(QStringLiteral("100 %"), this);
    row(102, m_opacityBar, m_opacityLabel);
    EditorSetKnob(m_minWidthBar, 100);
    EditorSetKnob(m_opacityBar, 100);

    {
        auto* h = new QHBoxLayout();
        m_pressWidth = new QCheckBox(trBrushEdit(7), this);
        m_pressTrans = new QCheckBox(trBrushEdit(8), this);
        m_softEdge = new QCheckBox(trBrushEdit(16), this);
        h->addWidget(m_pressWidth, 1);
        h->addWidget(m_pressTrans, 1);
        h->addWidget(m_softEdge, 1);
        left->addLayout(h);
    }
    // Added in the order 2, 1, 0, so stroke 2 is at the top of the column and stroke 0 at the
    // bottom, while the array index remains the stroke index. They start hidden, and
    // updateStrokePreviews shows those that apply.
    for (int i : {2, 1, 0}) {
        m_strokePreviews[i] = new WidgetBrushEditPreview(i, this);
        m_strokePreviews[i]->hide();
        m_strokePreviews[i]->setCurrentStrokeSource([this] { return currentStrokeIndex(); });
        // Uses m_option2, which is created further down. That works because the callback runs on a
        // later choice by the user, not during construction.
        m_strokePreviews[i]->setStrokeChosen([this](int index) {
            WidgetBrushEditOption2::setLastStrokeTab(index);
            m_option2->strokeTabs()->setCurrentIndex(index);
            update();
            for (WidgetBrushEditPreview* p : m_strokePreviews)
                p->update();
        });
        left->addWidget(m_strokePreviews[i]);
    }
    left->addStretch();

    m_tabs = new QTabWidget(this);
    right->addWidget(m_tabs);
    {
        auto* h = new QHBoxLayout();
        m_revert = new QPushButton(trBrushEdit(101), this);
        h->addWidget(m_revert);
        h->addStretch();
        m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        h->addWidget(m_buttons);
        right->addLayout(h);
    }

    // The pages are created once and kept for the dialog's life. load puts the ones that suit the
    // brush into the tab widget, whose clear() removes pages without deleting them.
    m_option = new WidgetBrushEditOption(this);
    m_option2 = new WidgetBrushEditOption2(this);
    m_pressure = new WidgetBrushEditPressure(this);
    m_texture = new WidgetBrushEditTexture(this);
    // Made without a parent because setWidget below hands its ownership to the scroll area.
    m_pp = new WidgetBrushEditPP();
    m_ppScroll = new QScrollArea(this);
    m_ppScroll->setContentsMargins(0, 0, 0, 0);
    m_ppScroll->setFrameShape(QFrame::NoFrame);
    m_ppScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_ppScroll->setWidgetResizable(true);
    m_ppScroll->setWidget(m_pp);
    // Until load adds them to the tabs, the pages are plain children of the dialog outside any
    // layout and would be drawn over its other controls.
    for (QWidget* page : std::initializer_list<QWidget*>{m_option, m_option2, m_pressure, m_texture, m_ppScroll})
        page->hide();

    connect(m_revert, &QPushButton::clicked, this, [this](bool on) { onRevert(on); });
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, [this] { onReject(); });
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& t) { onBrushName(t); });
    // clicked, activated and textEdited fire for user actions and not for setChecked,
    // setCurrentIndex or setText, so filling the controls in load does not write back into the
    // brush. Switching to toggled, currentIndexChanged or textChanged would break that.
    for (QCheckBox* c : {m_pressWidth, m_pressTrans, m_softEdge})
        connect(c, &QCheckBox::clicked, this, [this] { setBrushInfo(); });
    connect(m_type, QOverload<int>::of(&QComboBox::activated), this, [this](int i) { onTypeSelect(i); });
    connect(m_blend, QOverload<int>::of(&QComboBox::activated), this, [this](int i) { onBlendSelect(i); });
    connect(m_material, QOverload<int>::of(&QComboBox::activated), this, [this](int i) { onBmpSelect(i); });
    connect(m_widthEdit, &QLineEdit::textEdited, this, [this](const QString& t) { onEditWidthUp(t); });
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int i) { onTabChanged(i); });
    // Press and move write just the bar values and labels, which keeps dragging light. Release
    // runs the full commit with previews and panels.
    for (TTrackbarCallbacks* bar : std::initializer_list<TTrackbarCallbacks*>{m_widthBar, m_minWidthBar, m_opacityBar}) {
        bar->onPress = onEditorTrackbarMoved;
        bar->onMove = onEditorTrackbarMoved;
        bar->onRelease = onEditorTrackbarReleased;
    }
    m_pressure->gamma()->setReleaseCallback(onEditorTrackbarReleased);
    for (int i = 0; i < WidgetBrushEditOption::kRows; ++i) {
        // Unlike the signals above, valueChanged also fires when code sets the slider, which is
        // why onSlideChanged checks m_loading.
        connect(m_option->slider(i), &QSlider::valueChanged, this, [this](int v) { onSlideChanged(v); });
        connect(m_option->slider(i), &QSlider::sliderReleased, this, [this] { setBrushInfo(); });
        connect(m_option->check(i), &QCheckBox::clicked, this, [this] { setBrushInfo(); });
    }

    g_brushEditor = this;
    // Runs from here to the destructor, hidden or not, so a commit still waiting when the user
    // presses OK is written afterwards.
    m_timerId = startTimer(kTimerMs, Qt::CoarseTimer);
}

DialogBrushEdit::~DialogBrushEdit()
{
    killTimer(m_timerId);
    // The comparison keeps the pointer intact if it already refers to another editor.
    if (g_brushEditor == this)
        g_brushEditor = nullptr;
}

DialogBrushEdit* DialogBrushEdit::instance() { return g_brushEditor; }

int DialogBrushEdit::lastTabIndex() { return g_brushEditorTab; }
void DialogBrushEdit::setLastTabIndex(int index) { g_brushEditorTab = index; }

// With no current canvas there is no input to wait for, so the answer is false and writes go
// ahead.
bool DialogBrushEdit::inputBusy()
{
    TCanvasRecord* canvas = MainWindowHost().CurrentCanvas();
    return canvas && canvas->IsInputBusy();
}

// ---- Type lists ----

int DialogBrushEdit::typeListFor(const CBrushInfo& brush, bool eraserTool)
{
    // The order of the tests matters. A unified brush keeps its own list even with the eraser tool
    // current, while the eraser tool takes precedence over the bitmap, script and classic kinds.
    if (brush.kind == kBrushUnified)
        return kTypesUnified;
    if (eraserTool)
        return kTypesEraserTool;
    for (int k : kEditorBitmapKinds)
        if (brush.kind == k)
            return kTypesBitmap;
    if (brush.kind == kBrushScript)
        return kTypesScript;
    return kTypesClassic;
}

QStringList DialogBrushEdit::typeListTexts(int list)
{
    switch (list) {
    case kTypesUnified: return {QStringLiteral("Unified")};
    case kTypesEraserTool: return {trBrushEdit(4)};
    case kTypesBitmap:
        return {trBrushEdit(17), trBrushEdit(36), trBrushEdit(22), trBrushEdit(29),
                trBrushEdit(66), trBrushEdit(35), trBrushEdit(43)};
    case kTypesScript: return {trBrushEdit(31)};
    default:
        return {trBrushEdit(2),  trBrushEdit(3),  trBrushEdit(4),  trBrushEdit(13),
                trBrushEdit(10), trBrushEdit(30), trBrushEdit(33), trBrushEdit(33) + QStringLiteral("2"),
                trBrushEdit(48)};
    }
}

// A kind with no row in the list gives 0, as do the single-row lists, so the result can always be
// used as a combo row.
int DialogBrushEdit::typeIndexFor(const CBrushInfo& brush, int list)
{
    if (list == kTypesBitmap) {
        for (int i = 0; i < 7; ++i)
            if (kEditorBitmapKinds[i] == brush.kind)
                return i;
        return 0;
    }
    if (list != kTypesClassic)
        return 0;
    for (int i = 0; i < kEditorTypeDefaultCount; ++i)
        if (kEditorTypeDefaults[i].kind == brush.kind)
            return i;
    return 0;
}

void DialogBrushEdit::fillTypeList(const CBrushInfo& brush)
{
    // m_typeList records which list the combo now shows. onTypeSelect gets nothing but a row
    // number and reads it against this value, so the two must change together.
    m_typeList = typeListFor(brush, EditorEraserToolCurrent());
    QSignalBlocker block(m_type);
    m_type->clear();
    m_type->addItems(typeListTexts(m_typeList));
    m_type->setCurrentIndex(typeIndexFor(brush, m_typeList));
}

void DialogBrushEdit::loadMaterialRow(const CBrushInfo& brush)
{
    // Passes false for the eraser tool on purpose: with the real state, a bitmap brush would be
    // classed as kTypesEraserTool and lose its material row.
    const bool shown = !brush.IsUnified() && typeListFor(brush, false) == kTypesBitmap;
    m_materialLabel->setVisible(shown);
    m_material->setVisible(shown);
    m_materialCell->setVisible(shown);
    if (!shown)
        return;
    QSignalBlocker block(m_material);
    // m_materialFiles is filled alongside the combo, and onBmpSelect uses the chosen row as an
    // index into it.
    fillMaterialCombo(m_material, m_materialFiles);
    selectMaterialByName(m_material, m_materialFiles, brush.FirstTip().uFile);
}

// For example, 30 gives "30", 12.005 gives "12" because its fraction is under 0.01, and 12.5 gives
// "12.5".
QString DialogBrushEdit::widthText(double width)
{
    const double fraction = width - std::floor(width);
    return QString::fromStdString(DoubleToStringFixed(width, fraction < 0.01 ? 0 : 1));
}

// ---- Loading ----

void DialogBrushEdit::getBrushInfo(CBrushInfo* brush, bool selectName) { load(brush, selectName, true); }

// Reads the values back from the bars instead of taking them from the brush, so any rounding
// inside a bar's model is not mistaken for a user's move when applySliders compares.
void DialogBrushEdit::noteLoadedBars()
{
    m_loadedWidth = m_widthBar->model().value();
    m_loadedOpacity = EditorKnob(m_opacityBar);
    m_loadedMinWidth = EditorKnob(m_minWidthBar);
    m_loadedEffect = m_texture->effectTrackbar()->model().value();
}

// Three cases: a brush becomes the target, and also the revert point if newRevertPoint is set;
// null with a target restores that target from m_backup; null without one does nothing. The
// controls are then filled from the target. Pointer and copy differ in kind: m_target is the
// caller's object and must stay alive until releaseTarget, while m_backup belongs to the dialog.
void DialogBrushEdit::load(CBrushInfo* brush, bool selectName, bool newRevertPoint)
{
    BrushEditDebugLog(QStringLiteral("DialogBrushEdit::getBrushInfo"));
    const int64_t start = GetElapsedMs();
    if (brush) {
        m_target = brush;
        if (newRevertPoint)
            m_backup = *brush;
    } else if (m_target) {
        m_target->CopyFrom(m_backup);
    }
    if (!m_target)
        return;
    CBrushInfo& b = *m_target;
    const bool unified = b.IsUnified();

    fillTypeList(b);
    loadMaterialRow(b);

    // Clearing and adding tabs emits currentChanged, which would overwrite the remembered tab
    // through onTabChanged. The flag also silences the option sliders while m_option->load sets
    // them.
    m_loading = true;
    m_tabs->clear();
    if (unified) {
        m_tabs->addTab(m_option2, trBrushEdit(49));
        m_tabs->addTab(m_pressure, trBrushEdit(50));
        m_tabs->addTab(m_ppScroll, trBrushEdit(68));
        m_option2->init(b);
    } else {
        // The stroke pages serve unified brushes, so they let go of the brush they were last given
        // before a classic one is shown.
        for (int i = 0; i < CBrushInfo::kBlockCount; ++i)
            m_option2->strokePage(i)->releaseBrush();
        m_tabs->addTab(m_option, trBrushEdit(49));
        m_tabs->addTab(m_pressure, trBrushEdit(50));
        m_tabs->addTab(m_texture, trBrushEdit(60));
        m_tabs->addTab(m_ppScroll, trBrushEdit(68));
        m_option->load(b);
    }
    // A remembered tab 3 is the fourth classic tab, but a unified brush has just three, so it
    // opens on tab 0. The remembered 3 is untouched and applies again to the next classic brush.
    m_tabs->setCurrentIndex(g_brushEditorTab < m_tabs->count() ? g_brushEditorTab : 0);
    m_loading = false;

    m_blend->setCurrentIndex(BlendToListIndex(b.blend, false));
    m_loadedBlendRow = m_blend->currentIndex();
    m_blend->setEnabled(b.HasBlendChoice());
    m_pp->load(b.pressurePreset, b.HasEntryExit());

    for (QCheckBox* c : {m_pressWidth, m_pressTrans, m_softEdge})
        c->setVisible(!unified);
    m_pressWidth->setChecked(b.blocks[0].uSizeControl.enabled[kInputPressure]);
    m_pressTrans->setChecked(b.blocks[0].uOpacityControl.enabled[kInputPressure]);
    m_pressTrans->setEnabled(!b.IsScript());
    m_softEdge->setChecked(b.FirstTip().uSoftEdge);
    m_softEdge->setEnabled(b.HasSoftEdge());

    m_name->setText(b.name);
    EditorSetMapped(m_widthBar, b.curR);
    EditorSetKnob(m_opacityBar, b.alpha * 100.0);
    EditorSetKnob(m_minWidthBar, b.minR * 100.0);

    m_pressure->gamma()->setExponent(b.control);
    m_pressure->gamma()->redraw();
    m_pressure->gamma()->update();
    m_pressure->update();

    if (!unified) {
        const TUnifiedBrushParams& b0 = b.blocks[0];
        m_texture->selectTexture(b0.uTextureFile);
        m_texture->textureCombo()->setEnabled(b.UsesTexture());
        m_texture->blendCombo()->setCurrentIndex(b0.uTextureOp);
        EditorSetMapped(m_texture->effectTrackbar(), b0.uTextureEffect * 100.0);
        m_texture->randomCheck()->setChecked(b0.uTextureRandomOfs);
        m_texture->updateEnabled();
    }
    // Has to come after the bars are set and before applySliders below. With old values recorded,
    // applySliders would take the load itself for a move and write the bars into the brush.
    noteLoadedBars();

    m_mainPreview->updateBrushPreview(m_target);
    applySliders();
    updateOptionLabels();
    updateStrokePreviews();

    if (selectName)
        m_name->selectAll();
    // The controls now match the brush, so there is nothing to revert. Callers that load in the
    // middle of an edit must call enableRevert afterwards.
    m_revert->setEnabled(false);
    BrushEditDebugLog(QStringLiteral("<- DialogBrushEdit::getBrushInfo (") + QString::number(GetElapsedMs() - start) +
             QStringLiteral(" ms)"));
}

// ---- Writing ----

void DialogBrushEdit::releaseTarget(const CBrushInfo* entry)
{
    // Compares addresses, so releasing some other entry leaves the current edit alone.
    if (!entry || entry != m_target)
        return;
    m_target = nullptr;
    for (int i = 0; i < CBrushInfo::kBlockCount; ++i)
        m_option2->strokePage(i)->releaseBrush();
    // Both flags are dropped with the target, so a write meant for this entry cannot reach the
    // brush loaded next.
    m_commitPending = false;
    m_optionPending = false;
}

void DialogBrushEdit::setBrushInfoName()
{
    if (!m_target)
        return;
    const QString text = m_name->text();
    // An emptied field keeps the old name, so the user can clear the text and type a new one
    // without leaving the brush nameless.
    if (!text.isEmpty())
        m_target->name = text;
}

void DialogBrushEdit::setBrushInfo()
{
    if (!m_target)
        return;
    // Just the need to commit is remembered, not the values. When tick retries, the controls are
    // read as they stand then, so several blocked edits end in one write of the latest state.
    if (inputBusy()) {
        m_commitPending = true;
        return;
    }
    m_commitPending = false;
    // The brush is written in two parts, first the controls and then the bars in applySliders.
    // Labels, previews and panels read the brush, so they follow both.
    writeControls();
    applySliders();
    updateOptionLabels();
    updatePreviews();
    enableRevert();
    ApplyInfo();
}

// Needs a non-null m_target and idle input, both checked by setBrushInfo. Width, opacity, minimum
// width and texture effect are left to applySliders.
void DialogBrushEdit::writeControls()
{
    CBrushInfo& b = *m_target;
    setBrushInfoName();
    // A mode the list has no row for stays until the user picks a row.
    if (m_blend->currentIndex() != m_loadedBlendRow) {
        m_loadedBlendRow = m_blend->currentIndex();
        b.blend = ListIndexToBlend(m_loadedBlendRow, false);
    }
    m_blend->setEnabled(b.HasBlendChoice());
    // For a unified brush these three boxes are hidden and still hold what load gave them, so
    // writing them would put old values back.
    if (!b.IsUnified()) {
        b.blocks[0].uSizeControl.enabled[kInputPressure] = m_pressWidth->isChecked();
        b.blocks[0].uOpacityControl.enabled[kInputPressure] = m_pressTrans->isChecked();
        b.FirstTip().uSoftEdge = m_softEdge->isChecked();
    }
    b.control = m_pressure->gamma()->exponent();
    m_pp->store(b.pressurePreset);
    if (b.IsUnified()) {
        b.uDest = m_option2->drawTargetIndex();
        b.uOrder = m_option2->drawOrderIndex();
        b.uEraser = m_option2->isEraserChecked();
        b.uEraseThrough = m_option2->isEraseThroughChecked();
        for (int i = 0; i < CBrushInfo::kBlockCount; ++i)
            b.blocks[i].uEnabled = m_option2->isStrokeChecked(i);
        // Each page also rebuilds its layer's input tables and prepared texture.
        for (int i = 0; i < CBrushInfo::kBlockCount; ++i) {
            m_option2->strokePage(i)->setBrushUnified(b, i);
            b.blocks[i].ReparsePaths();
        }
    } else {
        m_option->store(b);
    }
}

// Writes each bar that has moved since its recorded value, then sets the labels from the brush.
// While input is busy nothing is written and the recorded values stay as they were, so the move is
// still detected by a later call.
void DialogBrushEdit::applySliders()
{
    if (!m_target)
        return;
    CBrushInfo& b = *m_target;
    const bool write = !inputBusy();
    // A bar that moved since the field was last written from it converts; once written, the field and the
    // bar agree again.
    double w = m_widthBar->model().value();
    if (write && w != m_loadedWidth) {
        // Records the raw bar value, before rounding, because that is what the next call compares
        // with. A bar at 23.6 stores 23.6 here and writes 24 to the brush; at 14.7, below 15, the
        // brush gets 14.7 unrounded.
        m_loadedWidth = w;
        if (w >= 15)
            w = std::round(w);
        b.curR = w;
        b.R = w;
    }
    const double opacity = EditorKnob(m_opacityBar), minWidth = EditorKnob(m_minWidthBar);
    if (write && opacity != m_loadedOpacity) {
        m_loadedOpacity = opacity;
        b.alpha = opacity / 100.0;
    }
    if (write && minWidth != m_loadedMinWidth) {
        m_loadedMinWidth = minWidth;
        b.minR = minWidth / 100.0;
    }
    m_widthEdit->setText(widthText(b.curR));
    m_minWidthLabel->setText(EditorPercentText(b.minR));
    m_opacityLabel->setText(EditorPercentText(b.alpha));
    if (!b.IsUnified()) {
        const double effect = m_texture->effectTrackbar()->model().value();
        if (write && effect != m_loadedEffect) {
            m_loadedEffect = effect;
            b.blocks[0].uTextureEffect = effect / 100.0;
        }
        m_texture->setEffectLabel(b.blocks[0].uTextureEffect * 100.0);
    }
}

void DialogBrushEdit::updateOptionLabels()
{
    if (m_target && !m_target->IsUnified())
        m_option->updateLabels(*m_target);
}

// Moves the opacity bar to the brush's alpha and records the new position, so the next
// applySliders does not count it as a user's move.
void DialogBrushEdit::syncOpacityTrackbar()
{
    if (!m_target)
        return;
    EditorSetKnob(m_opacityBar, m_target->alpha * 100.0);
    m_loadedOpacity = EditorKnob(m_opacityBar);
}

void DialogBrushEdit::enableRevert() { m_revert->setEnabled(true); }

// ---- Previews ----

void DialogBrushEdit::updateMainPreview()
{
    m_mainPreview->updateBrushPreview(m_target);
    m_mainPreview->update();
}

void DialogBrushEdit::updateStrokePreviews()
{
    const bool unified = m_target && m_target->IsUnified();
    for (int i = 0; i < 3; ++i) {
        const bool enabled = m_target && m_target->blocks[i].uEnabled;
        if (enabled && unified)
            m_strokePreviews[i]->updateBrushPreview(m_target);
        // A stroke preview shows for an enabled stroke of a unified brush. With no target both
        // conditions are false and all three are hidden.
        m_strokePreviews[i]->setVisible(unified && enabled);
        if (m_strokePreviews[i]->isVisible())
            m_strokePreviews[i]->update();
    }
}

void DialogBrushEdit::updatePreviews()
{
    updateMainPreview();
    updateStrokePreviews();
}

int DialogBrushEdit::currentStrokeIndex() const { return m_option2->strokeTabs()->currentIndex(); }

int DialogBrushEdit::currentTipIndex() const
{
    WidgetBrushEditStroke* page = m_option2->currentStrokePage();
    return page ? page->currentTipIndex() : 0;
}

void DialogBrushEdit::selectTip(int tipIndex)
{
    if (WidgetBrushEditStroke* page = m_option2->currentStrokePage())
        page->selectTip(tipIndex);
}

void DialogBrushEdit::onMainWindowActivated()
{
    if (!isVisible() || !m_target || !m_target->IsUnified())
        return;
    if (WidgetBrushEditStroke* page = m_option2->currentStrokePage())
        page->ReloadTipCombo();
}

// ---- Slots ----

void DialogBrushEdit::onSlideChanged(int)
{
    if (!m_target || m_loading)
        return;
    // The numbers beside the sliders follow at once, but the write waits until the slider has
    // rested. Each change restarts the wait, and tick commits once more than kOptionIdleMs has
    // passed. This also covers keyboard and wheel changes, which emit no sliderReleased.
    m_option->showSliderValues(*m_target);
    m_optionPending = true;
    m_lastOptionMove = GetElapsedMs();
}

void DialogBrushEdit::onTabChanged(int index)
{
    if (!m_loading)
        g_brushEditorTab = index;
}

void DialogBrushEdit::onBrushName(const QString&)
{
    if (!m_target)
        return;
    if (inputBusy()) {
        m_commitPending = true;
        return;
    }
    setBrushInfoName();
    ApplyInfo();
}

void DialogBrushEdit::onBlendSelect(int) { setBrushInfo(); }

void DialogBrushEdit::onEditWidthUp(const QString& text)
{
    if (!m_target || inputBusy())
        return;
    bool ok = false;
    double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return;
    // Too large a number is replaced in the field, so 5000 turns into 2000. One that is too small
    // is raised to 0.1 for the brush but left as typed, since "0" may be the start of "0.5". The
    // literal text must match kMaxWidth.
    if (value > kMaxWidth)
        m_widthEdit->setText(QStringLiteral("2000"));
    value = value < kMinWidth ? kMinWidth : value > kMaxWidth ? kMaxWidth : value;
    m_target->SetRadius(value, true);
    m_mainPreview->updateBrushPreview(m_target);
    EditorSetMapped(m_widthBar, value);
    // The bar was moved by code, so its new value is recorded to stop the next applySliders from
    // writing it back over the typed width.
    m_loadedWidth = m_widthBar->model().value();
    enableRevert();
    ApplyInfo();
}

// index must be a valid row of kEditorTypeDefaults, which onTypeSelect checks. Only the brush is
// changed here; the caller reloads the controls.
void DialogBrushEdit::setTypeDefaults(int index)
{
    CBrushInfo& b = *m_target;
    const TEditorTypeDefaults& d = kEditorTypeDefaults[index];
    b.SetKind(d.kind);
    b.blocks[0].uOpacityControl.enabled[kInputPressure] = d.pressTrans;
    b.blocks[0].uSizeControl.enabled[kInputPressure] = d.pressWidth;
    b.alpha = d.alpha;
    b.minR = d.minR;
    b.SetRadius(d.width, true);
    // Number of leading options to reset: two for watercolour, one for blur and both edge kinds,
    // none for the rest. The loop also stops at the brush's own option count.
    int defaults = 0;
    if (d.kind == kBrushWatercolour) {
        b.FirstTip().uSoftEdge = false;
        defaults = 2;
    } else if (d.kind == kBrushBlur || d.kind == kBrushEdge || d.kind == kBrushEdge2) {
        defaults = 1;
    }
    for (int i = 0; i < defaults && i < b.options.count; ++i)
        b.options.value[i] = b.options.defaultValue[i];
}

void DialogBrushEdit::onTypeSelect(int index)
{
    if (!m_target)
        return;
    CBrushInfo& b = *m_target;
    if (inputBusy()) {
        // The combo already shows the row the user picked, so it is refilled to show the brush's
        // actual kind again.
        fillTypeList(b);
        return;
    }
    // These lists have a single row, so there is no other type to change to.
    if (b.IsScript() || m_typeList == kTypesUnified || m_typeList == kTypesEraserTool ||
        m_typeList == kTypesScript)
        return;
    if (m_typeList == kTypesBitmap) {
        if (index < 0 || index >= 7 || kEditorBitmapKinds[index] == b.kind)
            return;
        b.SetKind(kEditorBitmapKinds[index]);
    } else {
        // Picking the current kind again returns here, which keeps the user's width, opacity and
        // other settings from being reset to the defaults.
        if (index < 0 || index >= kEditorTypeDefaultCount || kEditorTypeDefaults[index].kind == b.kind)
            return;
        setTypeDefaults(index);
    }
    // The revert point stays the brush as the list loaded it.
    load(m_target, false, false);
    update();
    // Must follow load, which disables the Revert button.
    enableRevert();
    ApplyInfo();
}

void DialogBrushEdit::onBmpSelect(int index)
{
    if (!m_target || index < 0 || index >= m_materialFiles.size())
        return;
    if (inputBusy()) {
        // The pick is refused, so the combo goes back to the file the brush still uses.
        QSignalBlocker block(m_material);
        selectMaterialByName(m_material, m_materialFiles, m_target->FirstTip().uFile);
        return;
    }
    BeginBusyCursor(true);
    // The file is set before the images are loaded, because loading works from what the brush
    // names.
    m_target->FirstTip().SetFile(m_materialFiles[index]);
    EditorReloadImages(*m_target);
    enableRevert();
    ApplyInfo();
    updateMainPreview();
    updateStrokePreviews();
    EndBusyCursor();
}

void DialogBrushEdit::onRevert(bool)
{
    if (!m_target || inputBusy())
        return;
    BeginBusyCursor(true);
    // Null asks load to restore the target from m_backup and refill the controls. The target was
    // checked above, so it is still valid afterwards.
    load(nullptr, true, false);
    if (!m_target->IsUnified())
        EditorReloadImages(*m_target);
    ApplyInfo();
    m_widthBar->model().render();
    for (QWidget* bar : std::initializer_list<QWidget*>{m_widthBar, m_minWidthBar, m_opacityBar})
        bar->update();
    m_pressure->gamma()->setExponent(m_target->control);
    m_pressure->gamma()->redraw();
    m_pressure->gamma()->update();
    EndBusyCursor();
}

void DialogBrushEdit::onReject() { onCancel(false); }

void DialogBrushEdit::onCancel(bool)
{
    // onRevert would refuse while input is busy, so the dialog stays open rather than closing with
    // the changes still in the brush.
    if (inputBusy())
        return;
    onRevert(false);
    hide();
}

// ---- Events ----

void DialogBrushEdit::tick()
{
    if (m_optionPending && GetElapsedMs() - m_lastOptionMove > kOptionIdleMs) {
        // Clearing the flag first loses nothing: if input is busy, setBrushInfo sets
        // m_commitPending and the test below picks it up on a later tick. If the commit succeeds,
        // m_commitPending is false and no second one follows.
        m_optionPending = false;
        setBrushInfo();
    }
    if (m_commitPending && !inputBusy())
        setBrushInfo();
}

void DialogBrushEdit::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timerId)
        tick();
    else
        QDialog::timerEvent(event);
}

void DialogBrushEdit::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A placement saved by an earlier hide wins, even if it came from a previous dialog object.
    // Otherwise the first show centres the dialog and makes it at least half the primary screen's
    // height, 540 on a screen 1080 high.
    if (g_brushEditorPlaced) {
        move(g_brushEditorPos);
        resize(g_brushEditorSize);
        return;
    }
    if (!m_shownOnce) {
        m_shownOnce = true;
        moveToCenterOf(this, parentWidget() ? parentWidget()->window() : nullptr);
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const int half = screen->geometry().height() / 2;
            if (height() < half)
                resize(width(), half);
        }
    }
}

void DialogBrushEdit::hideEvent(QHideEvent* event)
{
    // pos() and move() both count the window frame while size() and resize() both leave it out, so
    // the pairs restore the same place without drift.
    g_brushEditorPos = pos();
    g_brushEditorSize = size();
    g_brushEditorPlaced = true;
    QDialog::hideEvent(event);
}

// ---- Free functions ----

void ApplyInfo()
{
    const int64_t start = GetElapsedMs();
    PanelManager& panels = PanelManager::instance();
    if (panels.brushPreview)
        panels.brushPreview->refresh();
    if (WidgetBrushList* list = panels.brushList())
        list->updateLayout();
    if (panels.brushControl)
        panels.brushControl->updateControl();
    BrushEditDebugLog(QStringLiteral("ApplyInfo() ") + QString::number(GetElapsedMs() - start) + QStringLiteral(" [ms]"));
}

void onEditorTrackbarMoved()
{
    if (DialogBrushEdit* editor = DialogBrushEdit::instance())
        editor->applySliders();
}

void onEditorTrackbarReleased()
{
    if (DialogBrushEdit* editor = DialogBrushEdit::instance())
        editor->setBrushInfo();
}

void onTextureTrackbarReleased() { onEditorTrackbarReleased(); }

void installBrushEditor(WidgetBrushList* list)
{
    if (!list)
        return;
    // Creates the editor on demand, and its constructor sets the pointer that instance() returns,
    // so the next call finds the same one. The list is its parent and deletes it. Only load and
    // show use this; the other hooks do nothing when there is no editor.
    auto editorOf = [list] {
        DialogBrushEdit* editor = DialogBrushEdit::instance();
        return editor ? editor : new DialogBrushEdit(list);
    };
    TBrushEditorHooks hooks;
    hooks.isVisible = [] {
        DialogBrushEdit* editor = DialogBrushEdit::instance();
        return editor && editor->isVisible();
    };
    // Passes the address of the list's own entry, which the editor keeps and writes through. The
    // list must call release before that entry is destroyed or moved.
    hooks.load = [editorOf](CBrushInfo& brush) { editorOf()->getBrushInfo(&brush, true); };
    hooks.show = [editorOf] { editorOf()->show(); };
    hooks.hide = [] {
        if (DialogBrushEdit* editor = DialogBrushEdit::instance())
            editor->hide();
    };
    hooks.release = [](const CBrushInfo* entry) {
        if (DialogBrushEdit* editor = DialogBrushEdit::instance())
            editor->releaseTarget(entry);
    };
    list->setBrushEditor(std::move(hooks));
}
