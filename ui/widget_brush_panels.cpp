/*
 * Hosts the brush list in a panel and sets or steps the size of the paint context's current brush.
 * A step looks up the neighbour of the present radius in a size list and passes it to the brush
 * control, whose setBrushSize writes the brush and then updates the control.
 */
#include "ui/widget_brush_panels.h"

#include <QVBoxLayout>

#include "brush/base/paint_context.h"
#include "canvas/app_core.h"
#include "ui/panel_manager.h"
#include "ui/widget_brush_list.h"

WidgetBrush::WidgetBrush(QWidget* parent) : PanelWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_list = new WidgetBrushList(this);
    layout->addWidget(m_list);
}

void WidgetBrushControl::setBrushSize(double size)
{
    // Must stay a reference: the write has to reach the context's own brush, and its address is
    // compared below with the brush the list applied. With any other current brush the list entry
    // is left alone.
    CBrushInfo& brush = CAppCore::Get()->GetPaintContext().CurrentBrush();
    brush.SetRadius(size, true);
    // The list entry the brush was copied from keeps the size too.
    if (WidgetBrushList* list = PanelManager::instance().brushList())
        if (CBrushInfo* entry = list->currentEntry())
            if (&brush == list->appliedBrush())
                entry->SetRadius(size, true);
    updateControl();
}

void WidgetBrushPreview::setBrush() { m_brush = CAppCore::Get()->GetPaintContext().CurrentBrush(); }

std::vector<double> WidgetBrushSize::defaultSizes()
{
    return {0.5, 0.7, 1,   1.5, 2,   3,   4,   5,   7,   10,   12,   15,   20,   25,
            30,  40,  50,  70,  100, 150, 200, 300, 400, 500, 700, 1000, 1500, 2000};
}

// Takes the first size not below current, so the list must ascend. With the default sizes 6 gives
// 7, while an exact 7 moves on to 10. The last size, 2000, gives itself; above it the result is
// false and out is untouched.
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

// The same search from the end: 6 gives 5, an exact 7 also gives 5, and 0.5 gives itself. Below
// the smallest size the result is false.
bool WidgetBrushSize::previousSize(const std::vector<double>& sizes, double current, double& out)
{
    if (sizes.empty())
        return false;
    // The test comes before the decrement, so the unsigned index still visits 0 and then stops.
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
