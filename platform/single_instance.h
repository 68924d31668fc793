#pragma once
// One running program per window title: a lock file in the per-user runtime folder, named from the title.
// A live holder is never taken over, however old its lock; the lock of a process that is gone is.

#include <QString>

#include <memory>

class QLockFile;

class CSingleInstanceLock {
public:
    // folder: where the lock file lives; empty for the per-user runtime folder (the temporary folder when
    // the system gives none).
    explicit CSingleInstanceLock(const QString& title, const QString& folder = QString());
    ~CSingleInstanceLock();
    CSingleInstanceLock(const CSingleInstanceLock&) = delete;
    CSingleInstanceLock& operator=(const CSingleInstanceLock&) = delete;

    // Takes the lock; false while another holder (of this or another process) keeps it, or when the
    // lock file cannot be made.
    bool TryAcquire();
    void Release();
    bool IsHeld() const { return m_held; }
    // The lock file's path.
    const QString& Path() const { return m_path; }

    // The lock file's name for a title: letters, digits and '-' kept, every other character as '_' and its
    // code in hex, so different titles never share a file.
    static QString FileNameForTitle(const QString& title);

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    bool m_held = false;
};
