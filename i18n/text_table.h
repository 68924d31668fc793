#pragma once
// The lookup every text table shares. A table is a list of sections, one per language, each a list of
// (id, UTF-8 literal) entries sorted by id. A table function asks LookupText for an id: the active
// language's section, else the English one, else an empty text that is not null. Every literal goes through
// Qt's translation (context "QObject"), so an installed translator could replace it.
//
// A table file declares its sections with TextSection and the table with TextTable, both constexpr, so that
// an entry out of order, a repeated id, a repeated language or a missing English section stops the build:
//
//   constexpr TTextEntry kEnglish[] = {{0, "Layer"}, {1, "Paste"}};
//   constexpr TTextEntry kJapanese[] = {{0, "..."}};
//   constexpr TTextSection kSections[] = {
//       TextSection(LanguageManager::kEnglish, kEnglish),
//       TextSection(LanguageManager::kJapanese, kJapanese),
//   };
//   constexpr TTextTable kTable = TextTable(kSections);
//   QString trSomething(int id) { return LookupText(kTable, id); }
//
// Each table keeps its sections in a namespace of its own (status_table, menu_file_table, ...), so that the
// names stay apart when several table files share one unity build.

#include <QString>

#include <cstddef>

#include "i18n/language_manager.h"

struct TTextEntry {
    int id;
    const char* text;  // UTF-8
};

// The entries of one language, sorted by id without repeats.
struct TTextSection {
    int language;  // LanguageManager's id; 0 is English
    const TTextEntry* begin;
    const TTextEntry* end;
};

struct TTextTable {
    const TTextSection* begin;
    const TTextSection* end;
};

// How a table reaches its text; the outcome differs only where a section holds an empty literal or where no
// section holds the id.
enum class TTextRoute {
    // The language's literal where its section has the id, else the English literal.
    kLanguageFirst,
    // The language's literal, then the English one while the text is still empty (the status table).
    kEnglishWhileEmpty,
    // The English literal, replaced by the language's where its section has the id; a null text for an id
    // no section holds (the transform bar).
    kEnglishFirstNull,
};

struct TTextOptions {
    TTextRoute route = TTextRoute::kLanguageFirst;
    // The id whose "%1" (every one, case-sensitive) becomes LanguageManager::messageArg; -1 for none.
    int messageArgId = -1;
};

namespace text_table_detail {
// Evaluated at compile time: a throw there is a build error that names the rule.
[[noreturn]] inline void Fail(const char* rule) { throw rule; }
}  // namespace text_table_detail

template <size_t N>
constexpr TTextSection TextSection(int language, const TTextEntry (&entries)[N])
{
    for (size_t i = 1; i < N; ++i)
        if (entries[i - 1].id >= entries[i].id)
            text_table_detail::Fail("text section: ids must ascend, without repeats");
    return TTextSection{language, entries, entries + N};
}

template <size_t N>
constexpr TTextTable TextTable(const TTextSection (&sections)[N])
{
    bool english = false;
    for (size_t i = 0; i < N; ++i) {
        if (sections[i].language == 0)
            english = true;
        for (size_t j = 0; j < i; ++j)
            if (sections[j].language == sections[i].language)
                text_table_detail::Fail("text table: one section per language");
    }
    if (!english)
        text_table_detail::Fail("text table: an English section is needed");
    return TTextTable{sections, sections + N};
}

// The text of the id in the interface language (LanguageManager), by the route of the options.
QString LookupText(const TTextTable& table, int id, const TTextOptions& options = TTextOptions());
