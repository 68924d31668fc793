#include "ui/window_state_manager.h"

#include <QEvent>
#include <QMainWindow>
#include <QSettings>
#include <QTimer>

const char* const WindowStateManager::kGeometryKey = "main/geometry2";
const char* const WindowStateManager::kWindowStateKey = "main/windowState2";

WindowStateManager::WindowStateManager(QSettings* settings, QMainWindow* window)
    : QObject(window), m_settings(settings), m_window(window), m_settleTimer(new QTimer(this))
{
    m_settleTimer->setSingleShot(true);
    m_settleTimer->setInterval(kSettleMs);
    connect(m_settleTimer, &QTimer::timeout, this, &WindowStateManager::loadState);
}

WindowStateManager::~WindowStateManager() = default;

void WindowStateManager::save()
{
    if (!m_settings || !m_window)
        return;
    m_settings->setValue(QLatin1String(kGeometryKey), m_window->saveGeometry());
    m_settings->setValue(QLatin1String(kWindowStateKey), m_window->saveState(0));
}

void WindowStateManager::restore()
{
    if (m_settling || !m_window)
        return;
    loadState();
    m_settling = true;
    m_window->installEventFilter(this);
    // Started now as well, so that a window that never moves or resizes still settles.
    m_settleTimer->start();
}

bool WindowStateManager::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && m_settling &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        m_settleTimer->start();
    return false;
}

void WindowStateManager::loadState()
{
    if (m_settings && m_window) {
        const QVariant geometry = m_settings->value(QLatin1String(kGeometryKey));
        const QVariant state = m_settings->value(QLatin1String(kWindowStateKey));
        if (geometry.isValid() && state.isValid()) {
            if (!m_settling)
                m_window->restoreGeometry(geometry.toByteArray());
            m_window->restoreState(state.toByteArray(), 0);
        }
    }
    if (!m_settling)
        return;
    m_settling = false;
    m_settleTimer->stop();
    m_window->removeEventFilter(this);
    emit restoreFinished();
}
