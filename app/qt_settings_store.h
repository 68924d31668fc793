#pragma once
// The settings store on a Qt ini file with the UTF-8 codec. A missing file reads as empty; so does a file
// that cannot be read or parsed, and then nothing is written back over it.

#include <QSettings>
#include <QString>

#include <memory>

#include "canvas/base/app_services.h"

class CQtSettingsStore : public CTextSettings {
public:
    explicit CQtSettingsStore(const QString& path);

    // The file read (or did not exist yet).
    bool IsReadable() const { return m_readable; }
    // Writes pending changes; false when the file could not be written or was not readable.
    bool Sync();

protected:
    // The stored text of a key, or false when it is missing or the file is unreadable.
    bool ReadText(const std::string& key, std::string& out) const override;
    // Nothing is written over a file that was not readable.
    void WriteText(const std::string& key, const std::string& text) override;

private:
    std::unique_ptr<QSettings> m_settings;
    bool m_readable = false;
};
