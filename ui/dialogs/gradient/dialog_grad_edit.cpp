/*
 * Builds the gradient list and its tool bar beside the property panel, and turns the tool bar's
 * commands into changes of the gradient vector. The current index belongs to the main window, so
 * commands read it through currentIndex() and write it back through selectIndex(), which moves the
 * list's row along with it. Add, duplicate, remove and import run in one order: change the vector,
 * select a valid index, then afterSetChange(). Map mode adds the filter preview on the canvas. The
 * free functions at the end manage one modeless instance kept in a QPointer.
 */
#include "ui/dialogs/gradient/dialog_grad_edit.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QToolBar>
#include <QVBoxLayout>

#include "app/interface_helpers.h"
#include "canvas/canvas_controller.h"
#include "core/util/display_scale.h"
#include "core/util/progress.h"
#include "fileio/gradient_file.h"
#include "i18n/common_texts.h"
#include "i18n/save_close_texts.h"
#include "ui/canvas/canvas_prompts.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/dialogs/dialog_support.h"
#include "ui/dialogs/gradient/gradient_widgets.h"
#include "ui/dialogs/gradient/widget_grad_prop.h"
#include "ui/icon_manager.h"
#include "ui/main_window.h"
#include "ui/main_window_global.h"
#include "ui/widget_central.h"

namespace {

constexpr CTextForwarder kGradText(trCommon, 3000);

// One place for the whole run, shared by the modeless editor and a map mode instance: whichever
// hides last decides where the next one opens.
TDialogPlace& GradEditPlace()
{
    static TDialogPlace place;
    return place;
}

// The QPointer turns null by itself when the dialog is deleted, for instance along with its parent
// window, so later calls find no editor instead of a dangling pointer.
QPointer<DialogGradEdit>& GradEditorInstance()
{
    static QPointer<DialogGradEdit> editor;
    return editor;
}

// The proposal without its extension: from the last "." of the file name, never of a folder.
QString GradCutExtension(const QString& path)
{
    // In "/a.b/warm" the last dot (2) lies before the last slash (4), so the path stays whole;
    // "/a/warm.kvg" becomes "/a/warm". With no dot at all the index is -1, which is never greater
    // than the slash's.
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    return dot > path.lastIndexOf(QLatin1Char('/')) ? path.left(dot) : path;
}

QString GradFileFilter() { return kGradText(37) + QStringLiteral(" (*.kvg)"); }

}  // namespace

DialogGradEdit::DialogGradEdit(QWidget* parent) : QDialog(parent)
{
    removeHelpButton(this);
    m_toolBar = new QToolBar(this);
    m_toolBar->setIconSize(QSize(20, 20));
    // One row per button: icon, text number and slot. The row with a null icon becomes the
    // separator between the set commands and the file commands.
    const struct {
        const char* icon;
        int text;
        void (DialogGradEdit::*slot)();
    } actions[] = {
        {":/images/icon_file", 55, &DialogGradEdit::onAdd},
        {":/images/icon_copy", 56, &DialogGradEdit::onDuplicate},
        {":/images/icon_trash", 57, &DialogGradEdit::onRemove},
        {nullptr, 0, nullptr},
        {":/images/grad_export", 58, &DialogGradEdit::onExport},
        {":/images/grad_import", 59, &DialogGradEdit::onImport},
    };
    for (const auto& a : actions) {
        if (!a.icon) {
            m_toolBar->addSeparator();
            continue;
        }
        QAction* action = newIconAction(QString::fromLatin1(a.icon), QString(), this, true);
        action->setToolTip(kGradText(a.text));
        connect(action, &QAction::triggered, this, a.slot);
        m_toolBar->addAction(action);
    }
    m_list = new WidgetGradList(this);
    m_prop = new WidgetGradProp(this);

    auto* left = new QVBoxLayout;
    left->setContentsMargins(0, 0, 0, 0);
    left->addWidget(m_list, 99);
    left->addWidget(m_toolBar, 1);
    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->addWidget(m_prop);
    auto* columns = new QHBoxLayout(this);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->addLayout(left, 2);
    columns->addLayout(right, 3);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
}

DialogGradEdit::~DialogGradEdit() = default;

// The height of 1 is no real wish: the layout's minimum size keeps the dialog as tall as its
// contents need.
QSize DialogGradEdit::sizeHint() const { return QSize(ScaleByDpiCeil(500), 1); }

void DialogGradEdit::setEditorMode()
{
    setWindowTitle(kGradText(0));
    m_prop->shapeCombo->setEnabled(true);
    m_prop->spreadCombo->setEnabled(true);
    m_prop->buttonBox->hide();
    m_mapMode = false;
}

void DialogGradEdit::setMapMode()
{
    setWindowTitle(kGradText(1));
    m_prop->shapeCombo->setEnabled(false);
    m_prop->spreadCombo->setEnabled(false);
    m_prop->buttonBox->show();
    m_mapMode = true;
}

// The result is a reference to the live vector. Pointers to its elements, such as the one from
// selectedGradient(), go stale once an insert or erase moves the elements.
std::vector<CGradient>& DialogGradEdit::gradients()
{
    static std::vector<CGradient> none;  // without a main window: an empty set
    return mainWindow ? mainWindow->gradients() : none;
}

int DialogGradEdit::currentIndex() const { return mainWindow ? mainWindow->GetCurrentGradientIndex() : 0; }

CGradient* DialogGradEdit::selectedGradient()
{
    // The index is checked on both sides because the main window's value may be negative or past
    // the end; callers must be ready for null.
    std::vector<CGradient>& set = gradients();
    const int i = currentIndex();
    return i >= 0 && i < int(set.size()) ? &set[size_t(i)] : nullptr;
}

void DialogGradEdit::selectIndex(int index)
{
    m_list->setSelectedRow(index);
    if (mainWindow)
        mainWindow->setGradIndex(index);
}

TGradientStop* DialogGradEdit::selectedStop()
{
    CGradient* g = selectedGradient();
    return g ? g->GetStop(m_prop->stopEditor()->selectedStop()) : nullptr;
}

// The preview is optional because it runs the filter on the canvas; changes to the set itself and
// refreshes from outside skip it.
void DialogGradEdit::refreshCycle(bool withPreview)
{
    m_list->relayout();
    update();
    if (mainWindow)
        mainWindow->updateGradPreview(-1);
    if (withPreview)
        previewGradientMap();
}

void DialogGradEdit::afterSetChange()
{
    // Rows are cached by index, so after an insert or erase the pictures would belong to the wrong
    // gradients. The cache therefore goes before the relayout and repaint.
    m_list->emptyCache();
    m_prop->refresh();
    refreshCycle(false);
}

void DialogGradEdit::applyGradientMap()
{
    // A non-null canvas also proves that mainWindow is set, which the log line below relies on.
    WidgetCanvas* canvas = mainWindow ? mainWindow->currentCanvas() : nullptr;
    if (!canvas)
        return;
    const int64_t start = GetElapsedMs();
    // The begin and end calls must stay paired around the filter, with no return between them. The
    // elapsed time is taken after the end call and so includes both.
    beginProcessing();
    canvas->GetController()->FilterGradMap(selectedGradient(), progressCallback);
    endProcessing();
    const int64_t elapsed = GetElapsedMs() - start;
    mainWindow->addBenchLog(QStringLiteral("Gradient Map: ") + QString::number(elapsed) + QStringLiteral(" [ms]"));
    canvas->onUpdateDirty();
}

void DialogGradEdit::previewGradientMap()
{
    if (!m_mapMode || !mainWindow)
        return;
    WidgetCanvas* canvas = mainWindow->currentCanvas();
    if (!canvas)
        return;
    canvas->GetController()->PreviewGradMap(selectedGradient());
    canvas->repaintDirty();
}

void DialogGradEdit::onAdd()
{
    std::vector<CGradient>& set = gradients();
    const int n = int(set.size()), current = currentIndex();
    // The insert position is clamped to 0..n: with three gradients an index of 5 gives 3, which
    // appends, and -1 gives 0. Otherwise the new gradient takes the current place and pushes the
    // old one down.
    const int i = current < 0 ? 0 : (current > n ? n : current);
    CGradient g;
    g.SetName(kGradText(37), kGradientLinear, kGradientPad);
    g.SetHasSource(false);  // "Restore Settings" stays off for a new gradient
    // Opaque black at position 0 and opaque white at 1: the two end stops that the stop editor
    // keeps pinned there.
    g.AddStop(0xFF000000u, 1.0, kStopCurveLinear, 0.0);
    g.AddStop(0xFFFFFFFFu, 1.0, kStopCurveLinear, 1.0);
    set.insert(set.begin() + i, g);
    selectIndex(i);
    afterSetChange();
}

void DialogGradEdit::onDuplicate()
{
    const CGradient* g = selectedGradient();
    if (!g)
        return;
    const int i = currentIndex();
    std::vector<CGradient>& set = gradients();
    // A separate copy is needed because g points into the vector, and the insert may reallocate or
    // shift its elements.
    const CGradient copy = *g;
    // The copy goes in before its original, so index i, selected next, is the copy and the
    // original moves to i + 1.
    set.insert(set.begin() + i, copy);
    selectIndex(i);
    afterSetChange();
}

void DialogGradEdit::onRemove()
{
    std::vector<CGradient>& set = gradients();
    const CGradient* g = selectedGradient();
    // The last gradient cannot be removed, so a set never becomes empty here.
    if (set.size() < 2 || !g)
        return;
    if (!CanvasPrompts().okCancel(this, kGradText(52) + QStringLiteral("\n\n") + g->GetName()))
        return;
    const int i = currentIndex();
    set.erase(set.begin() + i);
    // The row above is selected; after removing row 0 the index stays 0, which is now the former
    // second gradient. Two or more existed before, so the index is valid in both cases.
    selectIndex(i > 0 ? i - 1 : 0);
    afterSetChange();
}

void DialogGradEdit::onExport()
{
    if (!mainWindow)
        return;
    // The copy is taken before the file prompt opens, so the exported gradient is the one that was
    // current when the command began.
    const CGradient copy = mainWindow->currentGradientCopy();
    const QString proposal = GradCutExtension(desktopFolderPath() + QLatin1Char('/') + copy.GetExportFileName());
    const QString path = CanvasPrompts().saveFile(this, QStringLiteral("Export KVG"), proposal, GradFileFilter());
    if (path.isEmpty())
        return;
    if (!ExportGradient(path, copy))
        CanvasPrompts().warn(this, trSaveClose(kSaveCloseFailed) + QStringLiteral("\n\n") + path);
}

void DialogGradEdit::onImport()
{
    const QStringList paths = CanvasPrompts().openFiles(this, QStringLiteral("Import KVG"), QString(), GradFileFilter());
    if (paths.isEmpty())
        return;
    std::vector<CGradient>& set = gradients();
    for (const QString& path : paths)
        ImportGradient(path, set, currentIndex());
    const int current = currentIndex();
    // The index is brought back into the set: with four gradients an index of 6 selects 3, a
    // negative one selects 0.
    selectIndex(current < 0 ? 0 : (current >= int(set.size()) ? int(set.size()) - 1 : current));
    afterSetChange();
}

void DialogGradEdit::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The stored place is applied on each show, and the panel is refreshed because the set or the
    // index may have changed while the dialog was hidden. The preview at the end does nothing
    // outside map mode.
    restorePlace(this, GradEditPlace());
    if (mainWindow)
        mainWindow->updateGradPreview(-1);
    m_prop->refresh();
    previewGradientMap();
}

void DialogGradEdit::hideEvent(QHideEvent* event)
{
    rememberPlace(this, GradEditPlace());
    QDialog::hideEvent(event);
}

// ---- The run-long editor ----

DialogGradEdit* gradientEditor() { return GradEditorInstance().data(); }

void showGradientEditor()
{
    if (!mainWindow)
        return;
    QPointer<DialogGradEdit>& editor = GradEditorInstance();
    // Deleting the old editor also clears the QPointer, so the next test sees null and builds one
    // under the present main window.
    if (editor && editor->parentWidget() != static_cast<QWidget*>(mainWindow))
        delete editor.data();  // an editor of an earlier main window
    if (!editor)
        editor = new DialogGradEdit(mainWindow);
    // The mode is set before show() because showEvent depends on it: with map mode off, opening
    // the editor leaves the canvas alone.
    editor->setEditorMode();
    mainWindow->setGradTool();
    mainWindow->selectCustomGradientSource();
    editor->show();
}

void hideGradientEditor()
{
    if (DialogGradEdit* editor = gradientEditor())
        editor->hide();
}

bool isGradientEditorVisible()
{
    const DialogGradEdit* editor = gradientEditor();
    return editor && editor->isVisible();
}

void refreshGradientEditor()
{
    DialogGradEdit* editor = gradientEditor();
    if (!editor || !editor->isVisible())
        return;
    CWaitCursorScope wait;
    editor->refreshCycle(false);
}
