/*
 * Finds the text for an id in a table of per-language sections. LookupText asks ActiveEntry for
 * the entry in the interface language, fetches the English entry as well, and lets the route
 * decide which one wins. The tables are constant; the state that changes the result is
 * LanguageManager's, read anew on each call, so a text already fetched does not follow a later
 * language switch.
 */
#include "i18n/text_table.h"

#include <QCoreApplication>

#include <algorithm>

#include "i18n/language_manager.h"

namespace {

// The entry of the id in a sorted section, or null.
const TTextEntry* FindEntry(const TTextSection& section, int id)
{
    // The binary search relies on the ascending ids that TextSection checks.
    const TTextEntry* e = std::lower_bound(section.begin, section.end, id,
                                           [](const TTextEntry& entry, int key) { return entry.id < key; });
    // lower_bound gives the first id not below the key: with ids 5 and 13, key 8 lands on 13, so
    // equality must be tested.
    return e != section.end && e->id == id ? e : nullptr;
}

const TTextSection* FindSection(const TTextTable& table, int language)
{
    for (const TTextSection* s = table.begin; s != table.end; ++s)
        if (s->language == language)
            return s;
    return nullptr;
}

QString Translate(const TTextEntry& entry) { return QCoreApplication::translate("QObject", entry.text); }

// The entry of the active language's section, or null: none under English, with translation off or for a
// language the table has no section for.
const TTextEntry* ActiveEntry(const TTextTable& table, int id)
{
    if (!LanguageManager::isTranslationEnabled())
        return nullptr;
    const int language = LanguageManager::language();
    if (language == LanguageManager::kEnglish)
        return nullptr;
    const TTextSection* section = FindSection(table, language);
    return section ? FindEntry(*section, id) : nullptr;
}

}  // namespace

QString LookupText(const TTextTable& table, int id, const TTextOptions& options)
{
    const TTextEntry* active = ActiveEntry(table, id);
    // Dereferenced without a test because TextTable refuses a table without language 0, the value
    // of kEnglish.
    const TTextEntry* english = FindEntry(*FindSection(table, LanguageManager::kEnglish), id);
    QString text;
    switch (options.route) {
    case TTextRoute::kLanguageFirst:
        if (active)
            text = Translate(*active);
        else if (english)
            text = Translate(*english);
        break;
    case TTextRoute::kEnglishWhileEmpty:
        if (active)
            text = Translate(*active);
        if (text.isEmpty() && english)
            text = Translate(*english);
        break;
    case TTextRoute::kEnglishFirstNull:
        if (english)
            text = Translate(*english);
        // Overwrites the English text even when the translation is empty.
        if (active)
            text = Translate(*active);
        break;
    }
    if (text.isNull() && options.route != TTextRoute::kEnglishFirstNull)
        text = QLatin1String("");  // empty, not null
    if (id == options.messageArgId)
        text.replace(QStringLiteral("%1"), LanguageManager::messageArg());
    return text;
}
