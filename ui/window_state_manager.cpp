/*
 * Saves window geometry and dock state and brings them back through loadState(), which serves both
 * passes and tells them apart by m_settling. restore() runs the first pass directly, then sets the
 * flag and installs the event filter. From there each move or resize restarts a single-shot timer,
 * whose timeout runs the second pass; that pass may put itself off through waitForWindowSize().
 */
#include "ui/window_state_manager.h"

#include <QDataStream>
#include <QEvent>
#include <QMainWindow>
#include <QSettings>
#include <QTimer>

#include <cstdlib>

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

QSize WindowStateManager::savedFrameSize(const QByteArray& geometry)
{
    // QWidget::saveGeometry: magic, version, frame and normal rectangles, screen, then fields this does not
    // need.
    QDataStream in(geometry);
    // saveGeometry() writes in this stream format, so reading must use the same one.
    in.setVersion(QDataStream::Qt_4_0);
    quint32 magic = 0;
    quint16 major = 0, minor = 0;
    QRect frame, normal;
    qint32 screen = 0;
    in >> magic >> major >> minor >> frame >> normal >> screen;
    // Reading past the end sets the status, so empty or truncated bytes also give an invalid size.
    if (in.status() != QDataStream::Ok || magic != 0x1D9D0CBu || major < 1 || !frame.isValid())
        return QSize();
    return frame.size();
}

void WindowStateManager::restore()
{
    if (m_settling || !m_window)
        return;
    m_savedSize = QSize();
    // Without a stored dock state the size stays invalid, and the second pass then waits for none.
    if (m_settings && m_settings->contains(QLatin1String(kWindowStateKey)))
        m_savedSize = savedFrameSize(m_settings->value(QLatin1String(kGeometryKey)).toByteArray());
    m_waitClock.invalidate();
    // m_settling must still be false here, so that this pass restores the geometry and returns
    // without emitting restoreFinished.
    loadState();
    m_settling = true;
    m_window->installEventFilter(this);
    // Started now as well, so that a window that never moves or resizes still settles.
    m_settleTimer->start(kSettleMs);
}

bool WindowStateManager::waitForWindowSize()
{
    // A pixel or two apart counts as there: Qt's frame of a window never shown is a pixel smaller.
    const QSize frame = m_window->frameGeometry().size();
    if (!m_savedSize.isValid() ||
        (std::abs(frame.width() - m_savedSize.width()) <= 2 && std::abs(frame.height() - m_savedSize.height()) <= 2))
        return false;
    // Started at the first miss and not restarted, so the waits share one limit: 300 ms in, the
    // timer gets the remaining 700.
    if (!m_waitClock.isValid())
        m_waitClock.start();
    const qint64 left = kSizeWaitMs - m_waitClock.elapsed();
    if (left <= 0)
        return false;
    // A move or resize before then restarts the short settle.
    m_settleTimer->start(int(left));
    return true;
}

bool WindowStateManager::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && m_settling &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        m_settleTimer->start(kSettleMs);
    return false;
}

void WindowStateManager::loadState()
{
    if (m_settling && waitForWindowSize())
        return;
    if (m_settings && m_window) {
        const QVariant geometry = m_settings->value(QLatin1String(kGeometryKey));
        const QVariant state = m_settings->value(QLatin1String(kWindowStateKey));
        if (geometry.isValid() && state.isValid()) {
            // The geometry belongs to the first pass; applied again, it could override a size or
            // position the window was given since.
            if (!m_settling)
                m_window->restoreGeometry(geometry.toByteArray());
            m_window->restoreState(state.toByteArray(), 0);
        }
    }
    if (!m_settling)
        return;
    // Cleared before the signal, so that a connected slot can call restore() again without being
    // turned away.
    m_settling = false;
    m_settleTimer->stop();
    m_window->removeEventFilter(this);
    emit restoreFinished();
}
