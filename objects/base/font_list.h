#pragma once
// The installed font families for the text dialog, each listed once with the character set it was found
// under.

#include <QFontDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

struct TFontRecord {
    QString face;
    int charset = 0;  // 128 for the Japanese pass, 0 for the Latin one
};

class CFontList {
public:
    enum : int { kCharsetAnsi = 0, kCharsetShiftJis = 128 };
    // The families of one writing system, in the order to list them.
    using TFamilyQuery = std::function<QStringList(QFontDatabase::WritingSystem)>;

    void Free();
    // Empties the list, then adds the Japanese families (charset 128) when asked and then the Latin ones
    // (charset 0), in Qt's order; a family found twice keeps its first place and record. Needs a
    // QGuiApplication; without one the list stays empty.
    void Enumerate(bool includeJapanese);
    // The same over another source of families.
    void Enumerate(const TFamilyQuery& families, bool includeJapanese);
    // False when the name (compared exactly) is listed already.
    bool Add(const QString& name, const TFontRecord& record);
    int IndexOf(const QString& name) const;
    // The record's charset, 0 when the name is not listed.
    int GetCharset(const QString& name) const;
    // Empty outside 0 .. count - 1.
    QString GetName(int i) const;
    int GetCount() const { return m_count; }

private:
    int m_count = 0;
    std::vector<TFontRecord> m_records;
    std::vector<QString> m_names;
};
