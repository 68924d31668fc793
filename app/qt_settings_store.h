#pragma once
// The settings store on a Qt ini file with the UTF-8 codec. A missing file reads as empty; so does a file
// that cannot be read or parsed, and then nothing is written back over it.

#include <QSettings>
#include <QString>

#include <memory>

#include "canvas/base/app_services.h"

class CQtSettingsStore : public CAppSettings {
public:
    explicit CQtSettingsStore(const QString& path);

    // The file read (or did not exist yet).
    bool IsReadable() const { return m_readable; }
    // Writes pending changes; false when the file could not be written or was not readable.
    bool Sync();

    bool Contains(const std::string& key) const override;
    int GetInt(const std::string& key, int fallback) const override;
    bool GetBool(const std::string& key, bool fallback) const override;
    double GetDouble(const std::string& key, double fallback) const override;
    uint32_t GetUInt(const std::string& key, uint32_t fallback) const override;
    void SetInt(const std::string& key, int value) override;
    void SetBool(const std::string& key, bool value) override;
    void SetDouble(const std::string& key, double value) override;
    void SetUInt(const std::string& key, uint32_t value) override;

private:
    // The stored text of a key, or false when it is missing or the file is unreadable.
    bool Text(const std::string& key, std::string& out) const;
    void Store(const std::string& key, const QString& text);

    std::unique_ptr<QSettings> m_settings;
    bool m_readable = false;
};
