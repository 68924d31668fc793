#pragma once
// The data checks of the text tables. A table registers once, from its test file:
//
//   const bool kStatusChecked = RegisterTextTableCheck({
//       "trStatus", trStatus, 35, TTextCheckKind::kPlain,
//       {{LanguageManager::kEnglish, "0-10,12-35"}, {LanguageManager::kJapanese, "0-5,13-35"}, ...},
//       {{LanguageManager::kKorean, 12}},  // (language, id) pairs whose quoted text breaks a form rule
//   });
//
// and the checks in text_checks.cpp then run over every registered table and every language:
// - the ids of each language's set show that language's text; every other id shows English (the English set:
//   the ids with a non-empty English text; every other id gives an empty text that is not null);
// - in Japanese, both Chinese forms and Korean an id of the set never shows the English literal;
// - the form rules of every entry against its English text: "%1", line breaks, a leading or trailing blank,
//   names kept in Latin letters, and for menus the accelerator group and the final "...".
// Exceptions are the quoted texts that break a rule on purpose, named by (language, id).

#include <QString>

#include <utility>
#include <vector>

enum class TTextCheckKind {
    kPlain,
    kMenu,  // accelerator groups and final dots
};

struct TTextIdSet {
    int language;
    const char* ids;  // "0-5,13-35"
};

struct TTextTableCheck {
    const char* name;
    QString (*lookup)(int);
    int lastId;  // ids -2 .. lastId + 2 are probed
    TTextCheckKind kind;
    std::vector<TTextIdSet> languages;            // English first; languages left out have no texts
    std::vector<std::pair<int, int>> exceptions;  // (language, id)
    bool nullWhenMissing = false;                 // the table gives a null text for an id it lacks
};

bool RegisterTextTableCheck(const TTextTableCheck& check);
const std::vector<TTextTableCheck>& TextTableChecks();

// The ids of a set text ("0-5,13,20-22").
std::vector<int> ParseTextIds(const char* ids);
