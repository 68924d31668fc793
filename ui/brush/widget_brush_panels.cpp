#include "ui/brush/widget_brush_panels.h"

#include <QMessageBox>
#include <QVBoxLayout>

#include "brush/base/paint_context.h"
#include "canvas/app_core.h"
#include "i18n/panel_texts.h"
#include "ui/panel_manager.h"
#include "ui/brush/dialog_brush_edit.h"
#include "ui/brush/widget_brush_list.h"

WidgetBrush::WidgetBrush(QWidget* parent) : PanelWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_list = new WidgetBrushList(this);
    installBrushEditor(m_list);
    m_bottom = new WidgetBrushBottom(m_list, this);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_bottom);
}

void WidgetBrushBottom::onDuplicate()
{
    m_list->duplicateActiveBrush();
}

void WidgetBrushBottom::onRemove()
{
    CBrushInfo* entry = m_list->activeEntry();
    if (m_list->count() <= 1 || !entry || WidgetBrushList::isInputBusy())
        return;
    const QString text = trBrushList(3) + QStringLiteral("\n\n") + entry->name;
    if (QMessageBox::question(this, QString(), text, QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    m_list->removeActiveBrush();
}

void WidgetBrushControl::setBrushSize(double size)
{
    // The current brush is the list's entry itself.
    if (WidgetBrushList::isInputBusy())
        return;
    CAppCore::Get()->GetPaintContext().CurrentBrush().SetRadius(size, true);
    updateControl();
}

void WidgetBrushPreview::setBrush() { m_brush = CAppCore::Get()->GetPaintContext().CurrentBrush(); }

std::vector<double> WidgetBrushSize::defaultSizes()
{
    return {0.5, 0.7, 1,   1.5, 2,   3,   4,   5,   7,   10,   12,   15,   20,   25,
            30,  40,  50,  70,  100, 150, 200, 300, 400, 500, 700, 1000, 1500, 2000};
}

bool WidgetBrushSize::nextSize(const std::vector<double>& sizes, double current, double& out)
{
    if (sizes.empty())
        return false;
    for (size_t i = 0; i < sizes.size(); ++i) {
        if (sizes[i] < current)
            continue;
        out = sizes[i] == current && i + 1 < sizes.size() ? sizes[i + 1] : sizes[i];
        return true;
    }
    return false;
}

bool WidgetBrushSize::previousSize(const std::vector<double>& sizes, double current, double& out)
{
    if (sizes.empty())
        return false;
    for (size_t i = sizes.size(); i-- > 0;) {
        if (sizes[i] > current)
            continue;
        out = sizes[i] == current && i > 0 ? sizes[i - 1] : sizes[i];
        return true;
    }
    return false;
}

void WidgetBrushSize::selectNextSize()
{
    double size = 0;
    if (!m_sizes || !nextSize(*m_sizes, CAppCore::Get()->GetPaintContext().CurrentBrush().GetRadius(), size))
        return;
    if (WidgetBrushControl* control = PanelManager::instance().brushControl)
        control->setBrushSize(size);
}

void WidgetBrushSize::selectPreviousSize()
{
    double size = 0;
    if (!m_sizes || !previousSize(*m_sizes, CAppCore::Get()->GetPaintContext().CurrentBrush().GetRadius(), size))
        return;
    if (WidgetBrushControl* control = PanelManager::instance().brushControl)
        control->setBrushSize(size);
}
