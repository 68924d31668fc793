/*
 * Builds the brush dock, its list above the button row, and carries out the row's duplicate and
 * remove commands. Both commands act on the list shared by dock and row, then bring the row up to
 * date.
 */
#include "ui/brush/widget_brush_panels.h"

#include <QMessageBox>
#include <QVBoxLayout>

#include "brush/base/paint_context.h"
#include "canvas/app_core.h"
#include "core/util/display_scale.h"
#include "i18n/panel_texts.h"
#include "ui/panel_manager.h"
#include "ui/brush/dialog_brush_edit.h"
#include "ui/brush/widget_brush_list.h"

WidgetBrush::WidgetBrush(QWidget* parent) : PanelWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    m_list = new WidgetBrushList(this);
    installBrushEditor(m_list);
    m_bottom = new WidgetBrushBottom(m_list, this);
    // Stretch 100 to 1 gives nearly all spare height to the list.
    layout->addWidget(m_list, 100);
    layout->addWidget(m_bottom, 1);
    setMinimumHeight(ScaleByDpiCeil(100));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    setAcceptDrops(true);
}

void WidgetBrushBottom::onDuplicate()
{
    m_list->duplicateActiveBrush();
    refresh();
}

void WidgetBrushBottom::onRemove()
{
    CBrushInfo* entry = m_list->activeEntry();
    // Checked before asking, so no question appears for a removal that cannot happen; the last
    // brush stays.
    if (m_list->count() <= 1 || !entry || WidgetBrushList::isInputBusy())
        return;
    const QString text = trBrushList(3) + QStringLiteral("\n\n") + entry->name;
    if (QMessageBox::question(this, QString(), text, QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    m_list->removeActiveBrush();
    updatePanel();
    // The preview panel may be absent.
    if (WidgetBrushPreview* preview = PanelManager::instance().brushPreview) {
        preview->setBrush();
        preview->renderPreview();
    }
}
