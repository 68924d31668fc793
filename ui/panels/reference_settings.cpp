#include "ui/panels/reference_settings.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <memory>

#include "canvas/base/ini_guard.h"

QString referenceSettingsKey(int slot)
{
    return slot == 0 ? QStringLiteral("path") : QStringLiteral("path") + QString::number(slot + 1);
}

bool readReferenceSettings(const QString& path, TReferenceSlots& paths)
{
    if (!QFileInfo(path).isFile())
        return false;
    // A value Qt would decode from a data stream can crash its reader: such a file is set aside unread.
    const bool plain = IniFileHasOnlyPlainVariants(path);
    const std::unique_ptr<QSettings> settings = OpenPlainIniFile(path);
    if (!plain || !settings)
        return false;
    for (int i = 0; i < int(paths.size()); ++i) {
        const QString key = referenceSettingsKey(i);
        if (settings->contains(key))
            paths[size_t(i)] = settings->value(key).toString();
    }
    return true;
}

void writeReferenceSettings(const QString& path, const TReferenceSlots& paths)
{
    bool any = false;
    for (const QString& s : paths)
        any = any || !s.isEmpty();
    // A refused file is kept aside rather than read, removed or written over.
    if (!SetAsideRefusedIniFile(path))
        return;
    if (!any) {
        QFile::remove(path);
        return;
    }
    const std::unique_ptr<QSettings> settings = OpenPlainIniFile(path);
    if (!settings)
        return;
    for (int i = 0; i < int(paths.size()); ++i) {
        const QString key = referenceSettingsKey(i);
        if (!paths[size_t(i)].isEmpty())
            settings->setValue(key, paths[size_t(i)]);
        else
            settings->remove(key);
    }
    settings->sync();
}
