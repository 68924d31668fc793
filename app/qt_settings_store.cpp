#include "app/qt_settings_store.h"

#include <QFileInfo>

CQtSettingsStore::CQtSettingsStore(const QString& path)
{
    const QFileInfo info(path);
    // A folder or an unreadable file in the settings' place gives the defaults and is left as it is.
    m_readable = !info.exists() || (info.isFile() && info.isReadable());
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

bool CQtSettingsStore::Text(const std::string& key, std::string& out) const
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

bool CQtSettingsStore::Contains(const std::string& key) const
{
    std::string text;
    return Text(key, text);
}

int CQtSettingsStore::GetInt(const std::string& key, int fallback) const
{
    std::string text;
    int v = fallback;
    return Text(key, text) && ParseSettingInt(text, v) ? v : fallback;
}

bool CQtSettingsStore::GetBool(const std::string& key, bool fallback) const
{
    std::string text;
    bool v = fallback;
    return Text(key, text) && ParseSettingBool(text, v) ? v : fallback;
}

double CQtSettingsStore::GetDouble(const std::string& key, double fallback) const
{
    std::string text;
    double v = fallback;
    return Text(key, text) && ParseSettingDouble(text, v) ? v : fallback;
}

uint32_t CQtSettingsStore::GetUInt(const std::string& key, uint32_t fallback) const
{
    std::string text;
    uint32_t v = fallback;
    return Text(key, text) && ParseSettingUInt(text, v) ? v : fallback;
}

void CQtSettingsStore::Store(const std::string& key, const QString& text)
{
    if (m_readable)
        m_settings->setValue(QString::fromStdString(key), text);
}

void CQtSettingsStore::SetInt(const std::string& key, int value) { Store(key, QString::number(value)); }
void CQtSettingsStore::SetBool(const std::string& key, bool value)
{
    Store(key, value ? QStringLiteral("true") : QStringLiteral("false"));
}
void CQtSettingsStore::SetDouble(const std::string& key, double value)
{
    Store(key, QString::fromStdString(FormatSettingDouble(value)));
}
void CQtSettingsStore::SetUInt(const std::string& key, uint32_t value) { Store(key, QString::number(value)); }
