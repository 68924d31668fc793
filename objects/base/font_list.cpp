/*
 * Keeps font family names and their charsets in two parallel vectors, where one index describes
 * one family. Enumerate empties both and sends every family through Add, whose linear, exact
 * IndexOf search drops repeats; GetCharset finds names by the same search.
 */
#include "objects/base/font_list.h"

#include <QCoreApplication>
#include <QGuiApplication>

void CFontList::Free()
{
    m_count = 0;
    m_records.clear();
    m_names.clear();
}

void CFontList::Enumerate(bool includeJapanese)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        Free();
        return;
    }
    const QFontDatabase database;
    Enumerate([&database](QFontDatabase::WritingSystem system) { return database.families(system); },
              includeJapanese);
}

void CFontList::Enumerate(const TFamilyQuery& families, bool includeJapanese)
{
    Free();
    const auto pass = [&](QFontDatabase::WritingSystem system, int charset) {
        for (const QString& family : families(system))
            Add(family, TFontRecord{family, charset});
    };
    // This pass must run first because Add keeps the earlier record: a family returned by both
    // queries stays at 128 instead of 0.
    if (includeJapanese)
        pass(QFontDatabase::Japanese, kCharsetShiftJis);
    pass(QFontDatabase::Latin, kCharsetAnsi);
}

bool CFontList::Add(const QString& name, const TFontRecord& record)
{
    if (IndexOf(name) >= 0)
        return false;
    m_names.push_back(name);
    m_records.push_back(record);
    ++m_count;
    return true;
}

int CFontList::IndexOf(const QString& name) const
{
    for (int i = 0; i < m_count; ++i)
        if (m_names[size_t(i)] == name)
            return i;
    return -1;
}

int CFontList::GetCharset(const QString& name) const
{
    const int i = IndexOf(name);
    // An unlisted name gives 0, the same as kCharsetAnsi; only IndexOf tells the two apart.
    return i < 0 ? 0 : m_records[size_t(i)].charset;
}

QString CFontList::GetName(int i) const { return i >= 0 && i < m_count ? m_names[size_t(i)] : QString(); }
