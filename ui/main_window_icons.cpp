// The tool bars' icon sizes for small windows.

#include <QHash>
#include <QPointer>
#include <QToolBar>

#include <cmath>

#include "ui/main_window.h"

namespace {

// The icon sizes before the first adjustment, taken once for the newest window that adjusted.
struct TToolBarIconSizes {
    QPointer<MainWindow> window;
    QHash<const QToolBar*, QSize> sizes;
};

TToolBarIconSizes& ToolBarIconSizes()
{
    static TToolBarIconSizes table;
    return table;
}

}  // namespace

void MainWindow::setSmallIcon(bool small)
{
    if (!m_adjustIconSize || small == m_smallIcons)
        return;
    TToolBarIconSizes& table = ToolBarIconSizes();
    const QList<QToolBar*> bars = findChildren<QToolBar*>();
    if (table.window != this) {
        table.window = this;
        table.sizes.clear();
        for (const QToolBar* bar : bars)
            table.sizes.insert(bar, bar->iconSize());
    }
    m_smallIcons = small;
    const double factor = small ? 0.75 : 1.0;
    for (QToolBar* bar : bars) {
        const QSize recorded = table.sizes.value(bar, QSize(-1, -1));
        QSize size(int(std::lround(recorded.width() * factor)), int(std::lround(recorded.height() * factor)));
        if (size.width() < 18)
            size = QSize(18, 18);
        bar->setIconSize(size);
    }
}
