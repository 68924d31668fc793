#include "ui/panels/widget_palette.h"

#include <QComboBox>
#include <QMessageBox>
#include <QVBoxLayout>

#include "brush/base/paint_context.h"
#include "canvas/app_core.h"

void WidgetPaletteList::relayout()
{
    updateGeometry();
    update();
}

WidgetPalette::WidgetPalette(QWidget* parent) : PanelWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_selector = new QComboBox(this);
    for (int i = 0; i < kPageCount; ++i)
        m_selector->addItem(pageName(i));
    m_list = new WidgetPaletteList(this);
    layout->addWidget(m_selector);
    layout->addWidget(m_list);
}

WidgetPalette::Page* WidgetPalette::page(int slot)
{
    return slot >= 0 && slot < kPageCount ? &m_palettes[size_t(slot)] : nullptr;
}

QString WidgetPalette::pageName(int slot) const
{
    return QStringLiteral("#%1").arg(slot + 1);
}

void WidgetPalette::selectPalette(int slot)
{
    if (slot >= 0 && slot < kPageCount) {
        m_current = slot;
        if (m_selector->currentIndex() != slot)
            m_selector->setCurrentIndex(slot);
        m_list->setSelected(-1);
        m_list->relayout();
    }
    update();
}

void WidgetPalette::syncPalette()
{
    const uint32_t fore = CAppCore::Get()->GetPaintContext().ForeColor() & 0xFFFFFFu;
    const Page& colors = m_palettes[size_t(m_current)];
    int found = -1;
    for (size_t i = 0; i < colors.size(); ++i)
        if ((colors[i].colour & 0xFFFFFFu) == fore) {
            found = int(i);
            break;
        }
    m_list->setSelected(found);
    m_list->update();
}

void WidgetPalette::clearCurrentPalette()
{
    const QString text = QStringLiteral("All palettes in the group will be deleted. Are you sure?") +
                         QStringLiteral("\n\n") + pageName(m_current);
    if (QMessageBox::warning(this, QString(), text, QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    m_palettes[size_t(m_current)].clear();
    m_list->relayout();
    syncPalette();
}

WidgetColorHistory::WidgetColorHistory(QWidget* parent) : PanelWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_list = new WidgetPaletteList(this);
    layout->addWidget(m_list);
}

void WidgetColorHistory::addColor(uint32_t colour)
{
    colour |= 0xFF000000u;
    for (auto it = m_colors.begin(); it != m_colors.end(); ++it)
        if (it->colour == colour) {
            m_colors.erase(it);
            break;
        }
    m_colors.insert(m_colors.begin(), TPaletteColor{colour, QStringLiteral("NONAME")});
    if (m_colors.size() > size_t(kMaxColors))
        m_colors.resize(size_t(kMaxColors));
    refresh();
}

void WidgetColorHistory::addCurrentColor() { addColor(CAppCore::Get()->GetPaintContext().ForeColor()); }

void WidgetColorHistory::refresh() { m_list->relayout(); }
