/*
 * Diverts tablet proximity events to the main window and returns true for them, so
 * QApplication::event sees only the other event types.
 */
#include "app/tablet_application.h"

#include "ui/main_window.h"

TabletApplication::TabletApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TabletApplication::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::TabletEnterProximity:
    case QEvent::TabletLeaveProximity:
        if (m_mainWindow)
            m_mainWindow->tabletProximity(event);
        return true;
    default:
        return QApplication::event(event);
    }
}
