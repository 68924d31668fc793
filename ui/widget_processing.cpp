/*
 * Turns progress records into the range, value and text of one bar, while the clock restarted by
 * begin() decides when a report may bring the strip into view.
 */
#include "ui/widget_processing.h"

#include <QHBoxLayout>
#include <QProgressBar>

#include <cmath>

WidgetProcessing::WidgetProcessing(QWidget* parent) : QWidget(parent), m_startMs(GetElapsedMs())
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_bar = new QProgressBar(this);
    m_bar->setRange(0, 100);
    m_bar->setTextVisible(true);
    layout->addWidget(m_bar);
    hide();
}

void WidgetProcessing::begin()
{
    m_busy = true;
    m_startMs = GetElapsedMs();
}

void WidgetProcessing::end()
{
    hide();
    m_busy = false;
}

void WidgetProcessing::report(const TProgressInfo& info)
{
    if (m_busy && isHidden() && GetElapsedMs() - m_startMs > kShowDelayMs)
        show();
    switch (info.kind) {
    case 0:
        m_bar->setFormat(QStringLiteral("%p%"));
        m_bar->setRange(0, 100);
        // Casting NaN or infinity to int is undefined, so such a percent shows as 0; 42.9 shows as
        // 42.
        m_bar->setValue(std::isfinite(info.percent) ? int(info.percent) : 0);
        break;
    case 1:
        m_bar->setFormat(QStringLiteral("%v/%m"));
        m_bar->setRange(0, info.maximum);
        m_bar->setValue(info.value);
        break;
    case 2:
        m_bar->setFormat(QStringLiteral("%v"));
        m_bar->setRange(0, 100);
        // The range set just above makes the divisor 100, whatever maximum an earlier report left;
        // a counter of 250 shows 50.
        m_bar->setValue(info.counter % m_bar->maximum());
        break;
    default:
        break;
    }
}
