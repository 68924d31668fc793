/*
 * Holds a QLockFile whose path is derived from the window title: the constructor only chooses the
 * path, TryAcquire takes the lock, and Release or the destructor gives it up.
 */
#include "platform/single_instance.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

CSingleInstanceLock::CSingleInstanceLock(const QString& title, const QString& folder)
{
    QString dir = folder;
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    m_path = QDir(dir).filePath(FileNameForTitle(title));
    m_lock = std::make_unique<QLockFile>(m_path);
    // 0: never stale by age; only a lock whose process is gone is taken over.
    m_lock->setStaleLockTime(0);
}

CSingleInstanceLock::~CSingleInstanceLock() { Release(); }

bool CSingleInstanceLock::TryAcquire()
{
    // tryLock runs only while nothing is held, so repeated calls keep a single lock for Release to
    // undo.
    if (!m_held)
        m_held = m_lock->tryLock(0);
    return m_held;
}

void CSingleInstanceLock::Release()
{
    if (m_held)
        m_lock->unlock();
    m_held = false;
}

QString CSingleInstanceLock::FileNameForTitle(const QString& title)
{
    QString name;
    for (const QChar c : title) {
        // '_' is escaped too: "a b_" becomes "a_20_b_5f_.lock", so a title cannot imitate another
        // title's escape.
        const ushort u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-')
            name += c;
        else
            name += QLatin1Char('_') + QString::number(u, 16) + QLatin1Char('_');
    }
    return name + QStringLiteral(".lock");
}
