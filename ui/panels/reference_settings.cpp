#include "ui/panels/reference_settings.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <memory>

#include "app/interface_helpers.h"

QString referenceSettingsKey(int slot)
{
    return slot == 0 ? QStringLiteral("path") : QStringLiteral("path") + QString::number(slot + 1);
}

bool readReferenceSettings(const QString& path, TReferenceSlots& paths)
{
    if (!QFileInfo(path).isFile())
        return false;
    std::unique_ptr<QSettings> settings(newIniSettings(path));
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
    if (!any) {
        QFile::remove(path);
        return;
    }
    std::unique_ptr<QSettings> settings(newIniSettings(path));
    for (int i = 0; i < int(paths.size()); ++i) {
        const QString key = referenceSettingsKey(i);
        if (!paths[size_t(i)].isEmpty())
            settings->setValue(key, paths[size_t(i)]);
        else
            settings->remove(key);
    }
    settings->sync();
}
