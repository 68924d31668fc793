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
    // The stored value as Qt reads it (serialised variants keep their type); invalid when the key is
    // missing or the file is unreadable.
    QVariant Value(const QString& key) const;
    // Nothing is written over a file that was not readable.
    void SetValue(const QString& key, const QVariant& value);
    void Remove(const QString& key);
    // The file's QSettings for readers and writers of whole groups; null when the file is unreadable, so
    // nothing reads from it or writes over it.
    QSettings* Settings() { return m_readable ? m_settings.get() : nullptr; }

protected:
    // The stored text of a key, or false when it is missing or the file is unreadable.
    bool ReadText(const std::string& key, std::string& out) const override;
    // Nothing is written over a file that was not readable.
    void WriteText(const std::string& key, const std::string& text) override;

private:
    std::unique_ptr<QSettings> m_settings;
    bool m_readable = false;
};
