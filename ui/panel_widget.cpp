/*
 * Both handlers pass the event on to QWidget whether or not the flag changed.
 */
#include "ui/panel_widget.h"

void PanelWidget::hideEvent(QHideEvent* event)
{
    if (!trackingSuspended)
        hiddenFlag = true;
    QWidget::hideEvent(event);
}

void PanelWidget::showEvent(QShowEvent* event)
{
    if (!trackingSuspended)
        hiddenFlag = false;
    QWidget::showEvent(event);
}
