// The stroke page's tips: the tip list, selection, the add, duplicate and delete buttons, the shape and the
// bitmap material.

#include <QComboBox>
#include <QSignalBlocker>

#include <algorithm>

#include "brush/base/brush_info.h"
#include "brush/base/paint_context.h"
#include "brush/brush_images.h"
#include "canvas/app_core.h"
#include "canvas/base/app_services.h"
#include "core/util/progress.h"
#include "ui/brush/brush_edit_pages.h"
#include "ui/brush/brush_edit_widgets.h"
#include "ui/brush/dialog_brush_edit.h"
#include "ui/brush/widget_brush_edit_stroke.h"
#include "ui/brush/widget_brush_input.h"
#include "ui/brush/widget_brush_tip_list.h"

namespace {

// Quietly does nothing while no core exists, because the tip images live in the core's paint
// context.
void StrokeReloadTipImages(CBrushInfo& brush, int layer)
{
    if (CAppCore* core = CAppCore::Get())
        ReloadUnifiedTipImages(core->GetPaintContext().brushImages, brush, layer);
}

}  // namespace

// The selected tip is kept as the combo's current row. Qt reports -1 when no row is selected, so
// the shape and material handlers check the range before they index the layer's tips.
int WidgetBrushEditStroke::currentTipIndex() const { return m_combos[kComboTipList]->currentIndex(); }

// Index 2 with a bitmap tip and file "a.png" gives "[2] ビットマップ (a.png)". The file is used for
// bitmap tips alone, and a type outside the three leaves nothing after the bracketed number.
QString WidgetBrushEditStroke::tipEntryText(int index, int type, const QString& file)
{
    QString shape;
    if (type == kTipCircle)
        shape = QStringLiteral("円");
    else if (type == kTipBmp)
        shape = QStringLiteral("ビットマップ (") + file + QStringLiteral(")");
    else if (type == kTipPath)
        shape = QStringLiteral("パス");
    return QStringLiteral("[") + QString::number(index) + QStringLiteral("] ") + shape;
}

void WidgetBrushEditStroke::reloadTipList(const CBrushInfo& brush, int si, int ti)
{
    // The rebuild runs with signals blocked: adding the first item to an empty combo makes it
    // current, which would announce a selection while the list is still half filled.
    QComboBox* combo = m_combos[kComboTipList];
    {
        QSignalBlocker block(combo);
        combo->clear();
        if (si >= 0 && si < CBrushInfo::kBlockCount) {
            const TUnifiedBrushParams& layer = brush.blocks[si];
            for (int i = 0; i < layer.TipCount(); ++i)
                combo->addItem(tipEntryText(i, layer.tips[size_t(i)].uType, layer.tips[size_t(i)].uFile));
        }
        // A block index out of range leaves the combo empty, and a tip index without a row selects
        // none, so currentTipIndex then returns -1.
        combo->setCurrentIndex(ti >= 0 && ti < combo->count() ? ti : -1);
    }
    updateTipHeaders();
}

void WidgetBrushEditStroke::selectTip(int ti)
{
    CBrushInfo* brush = targetBrush();
    TUnifiedBrushParams* layer = targetLayer();
    if (!brush || !layer || ti < 0 || ti >= layer->TipCount())
        return;
    {
        // The row may already be current when the call comes from onComboTipList. When it comes
        // from elsewhere, the blocker keeps this change from starting a second selection.
        QSignalBlocker block(m_combos[kComboTipList]);
        m_combos[kComboTipList]->setCurrentIndex(ti);
    }
    getBrushUnified(*brush, m_strokeIndex, ti);
    updateTipHeaders();
    enableDisable(*brush, m_strokeIndex, ti);
    m_tipStrip->update();
    m_tipStrip->updateScrollBar();
}

void WidgetBrushEditStroke::onComboTipList(int index) { selectTip(index); }

// Common tail of edits to a tip. The strip is refreshed even when no editor instance exists, so
// the two parts must stay independent.
void WidgetBrushEditStroke::refreshAfterTipChange()
{
    if (DialogBrushEdit* editor = DialogBrushEdit::instance()) {
        editor->setBrushInfo();
        editor->update();
    }
    m_tipStrip->update();
    m_tipStrip->updateScrollBar();
}

// Common tail of the add, duplicate and remove buttons. The layer's tips are already changed when
// it runs, and ti is the row to select afterwards. The list is rebuilt first so that its rows
// match the tips again before the controls and images are reloaded.
void WidgetBrushEditStroke::applyTipListChange(int ti)
{
    CBrushInfo* brush = targetBrush();
    if (!brush || !targetLayer())
        return;
    reloadTipList(*brush, m_strokeIndex, ti);
    getBrushUnified(*brush, m_strokeIndex, ti);
    StrokeReloadTipImages(*brush, m_strokeIndex);
    refreshAfterTipChange();
}

void WidgetBrushEditStroke::onButtonTipAdd(bool)
{
    TUnifiedBrushParams* layer = targetLayer();
    if (!layer || DialogBrushEdit::inputBusy())
        return;
    // The count is taken before the tip is added: with three tips listed, n is 3, which is the row
    // of a fourth tip once the list is rebuilt.
    const int n = m_combos[kComboTipList]->count();
    layer->AddTip();
    applyTipListChange(n);
}

void WidgetBrushEditStroke::onButtonTipDuplicate(bool)
{
    TUnifiedBrushParams* layer = targetLayer();
    if (!layer || DialogBrushEdit::inputBusy())
        return;
    const int i = currentTipIndex();
    layer->DuplicateTip(i);
    // Selects the row after the source, so duplicating row 1 moves the selection to row 2.
    applyTipListChange(i + 1);
}

void WidgetBrushEditStroke::onButtonTipRemove(bool)
{
    TUnifiedBrushParams* layer = targetLayer();
    if (!layer || DialogBrushEdit::inputBusy())
        return;
    const int i = currentTipIndex();
    layer->RemoveTip(i);
    // Selects the row before the removed one: removing row 2 selects row 1, while removing row 0
    // stays at 0.
    applyTipListChange(std::max(i - 1, 0));
}

void WidgetBrushEditStroke::onComboTipShape(int index)
{
    CBrushInfo* brush = targetBrush();
    TUnifiedBrushParams* layer = targetLayer();
    const int ti = currentTipIndex();
    if (!brush || !layer || ti < 0 || ti >= layer->TipCount())
        return;
    TBrushTip& tip = layer->tips[size_t(ti)];
    // A refused choice puts the combo back to the stored type, so the page does not show a shape
    // the tip lacks. The combo's row is stored directly as the type, so its rows must keep the
    // order of the kTip constants.
    if (DialogBrushEdit::inputBusy() || index < kTipCircle || index > kTipPath) {
        loadCombo(kComboShape, tip.uType);
        return;
    }
    // The file and the path stay, so switching back restores them.
    tip.uType = index;
    getBrushUnified(*brush, m_strokeIndex, ti);
    StrokeReloadTipImages(*brush, m_strokeIndex);
    refreshAfterTipChange();
}

// ---- Material ----

void WidgetBrushEditStroke::selectMaterialByName(const QString& name)
{
    ::selectMaterialByName(m_combos[kComboMaterial], m_materialFiles, name);
}

void WidgetBrushEditStroke::ReloadTipCombo()
{
    const int64_t start = GetElapsedMs();
    // Refilling and reselecting move the combo's current row. Blocked signals keep that from
    // looking like the user picking another file for the tip.
    QSignalBlocker block(m_combos[kComboMaterial]);
    ::fillMaterialCombo(m_combos[kComboMaterial], m_materialFiles);
    TUnifiedBrushParams* layer = targetLayer();
    // The material list is refilled even without a target layer; just the reselection and the
    // timing log are skipped.
    if (!layer)
        return;
    const int ti = currentTipIndex();
    if (ti >= 0 && ti < layer->TipCount())
        selectMaterialByName(layer->tips[size_t(ti)].uFile);
    BrushEditDebugLog(QStringLiteral("ReloadTipCombo (") + QString::number(GetElapsedMs() - start) +
                      QStringLiteral(" ms)"));
}

void WidgetBrushEditStroke::onButtonMaterial(bool)
{
    // The cursor calls must stay paired. The early return inside ReloadTipCombo comes back here,
    // so the busy cursor still ends.
    BeginBusyCursor(true);
    ReloadTipCombo();
    EndBusyCursor();
}

void WidgetBrushEditStroke::onComboMaterial(int index)
{
    CBrushInfo* brush = targetBrush();
    TUnifiedBrushParams* layer = targetLayer();
    const int ti = currentTipIndex();
    // The combo row doubles as the index into m_materialFiles, so both must be filled together and
    // in the same order.
    if (index < 0 || index >= m_materialFiles.size() || !brush || !layer || ti < 0 || ti >= layer->TipCount())
        return;
    TBrushTip& tip = layer->tips[size_t(ti)];
    if (DialogBrushEdit::inputBusy()) {
        // While input is busy the tip keeps its file, and the combo is moved back to that file's
        // name without emitting a change.
        QSignalBlocker block(m_combos[kComboMaterial]);
        selectMaterialByName(tip.uFile);
        return;
    }
    tip.SetFile(m_materialFiles[index]);
    // Only this row's text depends on the file, so it is replaced in place and the list's
    // selection is not disturbed.
    m_combos[kComboTipList]->setItemText(ti, tipEntryText(ti, tip.uType, tip.uFile));
    StrokeReloadTipImages(*brush, m_strokeIndex);
    refreshAfterTipChange();
}
