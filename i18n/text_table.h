#pragma once
// The lookup every text table shares: a table of (id, English) entries, searched by id, the English passed
// through Qt's translation so that installed translators can replace it.

#include <QString>

struct TTextEntry {
    int id;
    const char* english;  // UTF-8
};

// The text of the id in [begin, end); empty for an id the table does not hold.
QString LookupText(const TTextEntry* begin, const TTextEntry* end, int id);

template <size_t N>
QString LookupText(const TTextEntry (&table)[N], int id)
{
    return LookupText(table, table + N, id);
}
