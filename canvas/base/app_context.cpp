/*
 * Sets up the data folder, keeps the recent-file and recent-folder lists, and carries status text
 * and key state between Qt's events and the main window's host record. Status text travels in two
 * steps: updateStatusText composes it from the current canvas and setStatusText stores it with a
 * pending flag; showPendingStatus later hands it to the host, so several changes between two shows
 * cost one host call. The recent lists live in memory and reach the settings only through
 * loadRecentLists and saveRecentLists.
 */
#include "canvas/base/app_context.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>

#include "canvas/base/app_context_text.h"
#include "canvas/base/canvas_record.h"
#include "canvas/base/color_profile_setup.h"
#include "canvas/base/main_window_host.h"

namespace {

// The path to the front of the list: its last occurrence moves there, or it goes in and a ninth drops.
void RecentToFront(std::vector<QString>& list, const QString& path)
{
    const auto last = std::find(list.rbegin(), list.rend(), path);
    const bool found = last != list.rend();
    if (found)
        list.erase(std::next(last).base());
    list.insert(list.begin(), path);
    // Moving an entry leaves the length unchanged, so only a new path can need the cut.
    if (!found && int(list.size()) > CAppContext::kRecentCount)
        list.resize(CAppContext::kRecentCount);
}

void RecentLoad(QSettings& settings, const char* key, std::vector<QString>& list)
{
    // Missing keys are skipped, not padded: values under 0 and 2 become entries 0 and 1, and the
    // next save numbers them that way. A second load would append everything again.
    for (int i = 0; i < CAppContext::kRecentCount; ++i) {
        const QVariant value = settings.value(QLatin1String(key) + QString::number(i));
        if (value.isValid())
            list.push_back(value.toString());
    }
}

void RecentSave(QSettings& settings, const char* key, const std::vector<QString>& list)
{
    for (size_t i = 0; i < list.size(); ++i)
        settings.setValue(QLatin1String(key) + QString::number(i), list[i]);
}

}  // namespace

void CAppContext::setupDataFolder()
{
    // Qt builds the per-user location from these names, so they must be set before it is asked
    // for.
    QCoreApplication::setOrganizationName(QLatin1String(kProductName));
    QCoreApplication::setOrganizationDomain(QLatin1String(kOrganizationDomain));
    QCoreApplication::setApplicationName(QLatin1String(kProductName));
    const QStringList locations = QStandardPaths::standardLocations(QStandardPaths::AppLocalDataLocation);
    if (locations.isEmpty())
        return;
    const QString folder = QFileInfo(locations.first()).absoluteFilePath();
    QDir().mkpath(folder);
    // DataSub gives an empty string until the data folder is set, so this precedes the two
    // sub-folders.
    SetDataFolder(folder);
    QDir().mkpath(DataSub("tmp"));
    QDir().mkpath(DataSub("debug"));
}

void CAppContext::addRecentFile(const QString& path)
{
    // Separators are unified first, so that on Windows both spellings of a path compare equal and
    // share one entry.
    const QString file = QDir::fromNativeSeparators(path);
    RecentToFront(m_recentFiles, file);
    RecentToFront(m_recentFolders, QFileInfo(file).absoluteDir().absolutePath());
    MainWindowHost().RecentListsChanged();
}

void CAppContext::loadRecentLists(QSettings& settings)
{
    RecentLoad(settings, "mru/file", m_recentFiles);
    RecentLoad(settings, "mru/folder", m_recentFolders);
}

void CAppContext::saveRecentLists(QSettings& settings) const
{
    RecentSave(settings, "mru/file", m_recentFiles);
    RecentSave(settings, "mru/folder", m_recentFolders);
}

void CAppContext::scanIccProfiles(CColorProfileList& list) const { ScanColorProfiles(list); }

void CAppContext::setStatusText(const QString& text)
{
    // Equal text leaves the flag as it is: still pending if not yet shown, and not sent again if
    // it was.
    if (text == m_pendingStatus)
        return;
    m_pendingStatus = text;
    m_statusPending = true;
}

void CAppContext::showPendingStatus()
{
    if (!m_statusPending)
        return;
    MainWindowHost().SetStatusText(m_pendingStatus);
    m_statusPending = false;
}

void CAppContext::updateStatusText()
{
    const TCanvasRecord* canvas = MainWindowHost().CurrentCanvas();
    if (!canvas) {
        setStatusText(QString());
        return;
    }
    TStatusTextParts parts;
    // On false the earlier text and its pending flag stay as they were.
    if (!canvas->StatusParts(parts))
        return;
    ReadStatusHeldKeys(parts);
    setStatusText(BuildStatusText(parts));
}

void CAppContext::traceKeyEvent(QEvent* event, bool& keyEvent, bool& autoRepeat)
{
    // Cleared first, so a null event or a type not handled below reports false for both.
    keyEvent = false;
    autoRepeat = false;
    if (!event)
        return;
    const TMainWindowHost& host = MainWindowHost();
    switch (event->type()) {
    case QEvent::ActivationChange:
        if (const TCanvasRecord* canvas = host.CurrentCanvas())
            canvas->ResetHeldKeys();
        break;
    case QEvent::ShortcutOverride:
        keyEvent = true;
        host.SetDebugInfo(7, QStringLiteral("QEvent::ShortcutOverride"));
        break;
    case QEvent::KeyPress: {
        const auto* key = static_cast<const QKeyEvent*>(event);
        // Repeats leave before altHeld and the debug line are touched, so a held key is recorded
        // once.
        if (key->isAutoRepeat()) {
            autoRepeat = true;
            break;
        }
        keyEvent = true;
        if (key->key() == Qt::Key_Alt)
            altHeld = true;
        host.SetDebugInfo(7, QStringLiteral("QEvent::KeyPress: ") + QString::number(key->key()));
        break;
    }
    case QEvent::KeyRelease: {
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (key->isAutoRepeat()) {
            autoRepeat = true;
            break;
        }
        // keyEvent stays false for a release; only presses and shortcut overrides set it.
        if (key->key() == Qt::Key_Alt)
            altHeld = false;
        host.SetDebugInfo(7, QStringLiteral("QEvent::KeyRelease: ") + QString::number(key->key()));
        break;
    }
    default:
        break;
    }
}
