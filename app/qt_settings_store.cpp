#include "app/qt_settings_store.h"

#include <QFileInfo>

#include "canvas/base/ini_guard.h"

CQtSettingsStore::CQtSettingsStore(const QString& path)
{
    const QFileInfo info(path);
    // A folder or an unreadable file in the settings' place gives the defaults and is left as it is.
    m_readable = !info.exists() || (info.isFile() && info.isReadable());
    // A variant Qt's reader would trust with its sizes: the file is not read, nor written over.
    if (m_readable && !IniFileHasOnlyPlainVariants(path))
        m_readable = false;
    m_settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    m_settings->setIniCodec("UTF-8");
    if (m_settings->status() != QSettings::NoError)
        m_readable = false;
}

bool CQtSettingsStore::Sync()
{
    if (!m_readable)
        return false;
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

bool CQtSettingsStore::ReadText(const std::string& key, std::string& out) const
{
    if (!m_readable)
        return false;
    const QString k = QString::fromStdString(key);
    if (!m_settings->contains(k))
        return false;
    const QVariant v = m_settings->value(k);
    // A value with commas reads as a list; it is not a single number or flag.
    if (v.type() == QVariant::StringList)
        return false;
    out = v.toString().trimmed().toStdString();
    return true;
}

void CQtSettingsStore::WriteText(const std::string& key, const std::string& text)
{
    if (m_readable)
        m_settings->setValue(QString::fromStdString(key), QString::fromStdString(text));
}

QVariant CQtSettingsStore::Value(const QString& key) const
{
    if (!m_readable || !m_settings->contains(key))
        return QVariant();
    return m_settings->value(key);
}

void CQtSettingsStore::SetValue(const QString& key, const QVariant& value)
{
    if (m_readable)
        m_settings->setValue(key, value);
}

void CQtSettingsStore::Remove(const QString& key)
{
    if (m_readable)
        m_settings->remove(key);
}
