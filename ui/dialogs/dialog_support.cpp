/*
 * Keeps dialogs where they were left and holds previews back until input rests. The place lives in
 * a record owned by the caller, filled on hiding and read on showing. For previews, changed stamps
 * the time and takeDue, polled from a timer, compares against it.
 */
#include "ui/dialogs/dialog_support.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStyle>
#include <QTimer>
#include <QWidget>

#include "core/util/progress.h"
#include "ui/main_window.h"
#include "ui/main_window_global.h"

QWidget* DialogCentreWindow()
{
    if (mainWindow)
        return mainWindow;
    return QApplication::activeWindow();
}

void rememberPlace(const QWidget* dialog, TDialogPlace& place, bool withSize)
{
    place.point = dialog->pos();
    if (withSize)
        place.size = dialog->size();
    place.known = true;
}

void restorePlace(QWidget* dialog, const TDialogPlace& place, bool withSize, QWidget* centreOn)
{
    if (withSize && place.known && place.size.isValid())
        dialog->resize(place.size);
    if (place.known)
        dialog->move(place.point);
    else
        moveToCenterOf(dialog, centreOn ? centreOn : DialogCentreWindow());
}

void CPreviewDebounce::changed()
{
    m_lastChange = static_cast<uint64_t>(GetElapsedMs());
    m_pending = true;
}

bool CPreviewDebounce::takeDue()
{
    if (!m_pending)
        return false;
    const uint64_t now = static_cast<uint64_t>(GetElapsedMs());
    // The comparison is strict: with a quiet time of 300, a change at 1000 is still held at 1300
    // and due at 1301. A further change restarts the wait.
    if (now - m_lastChange <= m_quietMs)
        return false;
    m_pending = false;
    return true;
}

QTimer* startPreviewTick(QObject* owner, std::function<void()> onTick, int intervalMs)
{
    auto* timer = new QTimer(owner);
    timer->setTimerType(Qt::CoarseTimer);
    timer->setInterval(intervalMs);
    QObject::connect(timer, &QTimer::timeout, owner, std::move(onTick));
    timer->start();
    return timer;
}

int TitleFitWidth(const QWidget* window)
{
    QFont font = window->font();
    font.setBold(true);
    const int text = QFontMetrics(font).horizontalAdvance(window->windowTitle());
    const int bar = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    // Doubling the wider side keeps the title centred: a bar of 30 adds 2 * (90 + 15) = 210.
    return text + 2 * (3 * bar + bar / 2);
}
