/*
 * Holds the registry of text tables and the data checks that run over it. Test files add their
 * tables during static initialisation; the two tests at the end then probe each table from id -2
 * to lastId + 2. The first compares the English texts with the declared English ids, the second
 * compares each other language with its own set and with English. Translated entries also go
 * through FormFaults, which lists the broken form rules as text. Every lookup depends on the
 * language and the translation switch in LanguageManager, so the helpers set both before they
 * read.
 */
#include "text_checks.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <set>

#include "canvas/base/app_context_text.h"
#include "i18n/language_manager.h"

namespace {

std::vector<TTextTableCheck>& Registry()
{
    // Built on the first call, so a registration from another file's static initialiser finds it
    // ready whatever the order in which files are initialised.
    static std::vector<TTextTableCheck> checks;
    return checks;
}

bool IsAsian(int language)
{
    // Relies on the values of both Chinese forms lying between Japanese and Korean.
    return language >= LanguageManager::kJapanese && language <= LanguageManager::kKorean;
}

// Restores English after each check.
class TextTableData : public ::testing::Test {
protected:
    void TearDown() override
    {
        LanguageManager::setLanguage(LanguageManager::kEnglish);
        LanguageManager::setTranslationEnabled(true);
    }
};

QString TextIn(const TTextTableCheck& table, int language, int id)
{
    LanguageManager::setLanguage(language);
    // English() leaves translation off, so it has to be switched on again before a translated text
    // is read.
    LanguageManager::setTranslationEnabled(true);
    return table.lookup(id);
}

QString English(const TTextTableCheck& table, int id)
{
    LanguageManager::setLanguage(LanguageManager::kEnglish);
    // With translation off the lookup gives the English literal, the reference for the
    // comparisons.
    LanguageManager::setTranslationEnabled(false);
    return table.lookup(id);
}

// The letter of the accelerator: the final group "(&X)" before an optional "...", or an ampersand inside
// the words; 0 for none.
QChar AcceleratorLetter(const QString& text)
{
    // For "Save(&S)..." the dots go first, so that the group stands at the end where the pattern
    // is anchored, and the result is S. "&File" has no such group and gives F by the search below.
    QString body = text;
    if (body.endsWith(QLatin1String("...")))
        body.chop(3);
    static const QRegularExpression group(QStringLiteral("\\(&(.)\\)$"));
    const QRegularExpressionMatch m = group.match(body);
    if (m.hasMatch())
        return m.captured(1).at(0);
    const int amp = text.indexOf(QLatin1Char('&'));
    // An ampersand as the last character marks no letter and gives the null QChar.
    return amp >= 0 && amp + 1 < text.size() ? text.at(amp + 1) : QChar();
}

bool HasFinalGroup(const QString& text) { return stripAcceleratorSuffix(text) != text; }

// The Latin names an English text holds that every translation keeps.
QStringList LatinNames(const QString& english)
{
    static const char* const names[] = {"Inkthistle", "KVP",  "PNG",   "JPEG",  "APNG",   "GIF",  "ICO",
                                        "PSD",        "MP4",  "CMYK",  "RGB",   "ICC",    "Wintab", "pixiv Sketch",
                                        "TamrelGET",  "Ctrl", "Shift", "Alt",   "(*.bs)", "(*.kvb)", "(*.qpl)",
                                        "(*.aco)"};
    QStringList found;
    for (const char* name : names) {
        const QString n = QString::fromLatin1(name);
        // A name counts only when no Latin letter touches it: "RGB" is found in "RGB 8" but not in
        // "sRGB". Escaping is needed for entries such as "(*.bs)", whose signs have a meaning in a
        // pattern.
        const QRegularExpression word(QStringLiteral("(^|[^A-Za-z])") + QRegularExpression::escape(n) +
                                      QStringLiteral("($|[^A-Za-z])"));
        if (word.match(english).hasMatch())
            found << n;
    }
    return found;
}

// The form rules of one translated entry; the broken rules as text, empty when none.
QStringList FormFaults(const TTextTableCheck& table, const QString& text, const QString& english)
{
    QStringList faults;
    const QString placeholder = QStringLiteral("%1");
    // A translation needs the placeholder once even if the English repeats it, and must not have
    // it when the English has none.
    if (text.count(placeholder) != std::min(english.count(placeholder), 1))
        faults << QStringLiteral("\"%1\" count");
    // The count alone is not enough: "a\nb\nc" and "a\n\nb" both have two breaks, but only the
    // second has an empty line.
    if (text.count(QLatin1Char('\n')) != english.count(QLatin1Char('\n')) ||
        text.contains(QLatin1String("\n\n")) != english.contains(QLatin1String("\n\n")))
        faults << QStringLiteral("line breaks");
    if (english.startsWith(QLatin1Char(' ')) != text.startsWith(QLatin1Char(' ')))
        faults << QStringLiteral("leading blank");
    if (english.endsWith(QLatin1Char(' ')) != text.endsWith(QLatin1Char(' ')))
        faults << QStringLiteral("trailing blank");
    for (const QString& name : LatinNames(english))
        if (!text.contains(name))
            faults << QStringLiteral("name ") + name;
    if (table.kind == TTextCheckKind::kMenu) {
        if (text.contains(QLatin1Char('\n')))
            faults << QStringLiteral("line break in a menu");
        if (text.endsWith(QLatin1String("...")) != english.endsWith(QLatin1String("...")))
            faults << QStringLiteral("final dots");
        if (AcceleratorLetter(text) != AcceleratorLetter(english))
            faults << QStringLiteral("accelerator letter");
        if (text.count(QLatin1Char('&')) > 1)
            faults << QStringLiteral("two accelerators");
        // A translated entry marks with a final group (the inline form is English's own).
        if (!AcceleratorLetter(text).isNull() && !HasFinalGroup(text))
            faults << QStringLiteral("accelerator not a final group");
        if (HasFinalGroup(text) && stripAcceleratorSuffix(text).endsWith(QLatin1Char(' ')))
            faults << QStringLiteral("blank before the group");
        if (plainCommandText(text).contains(QLatin1String("(&")))
            faults << QStringLiteral("group left after cleaning");
    }
    return faults;
}

}  // namespace

bool RegisterTextTableCheck(const TTextTableCheck& check)
{
    // The returned true only gives callers a value to initialise a constant with, which is what
    // makes the call run before main.
    Registry().push_back(check);
    return true;
}

const std::vector<TTextTableCheck>& TextTableChecks() { return Registry(); }

std::vector<int> ParseTextIds(const char* ids)
{
    std::vector<int> out;
    // "0-2,13" gives 0, 1, 2, 13. The hyphen always separates a range, so a negative id cannot be
    // written.
    for (const QString& part : QString::fromLatin1(ids).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList range = part.trimmed().split(QLatin1Char('-'));
        const int first = range.at(0).toInt();
        const int last = range.size() > 1 ? range.at(1).toInt() : first;
        for (int id = first; id <= last; ++id)
            out.push_back(id);
    }
    return out;
}

TEST_F(TextTableData, EnglishIdsHaveTextAndOthersAreEmpty)
{
    // With an empty registry the loops would check nothing and pass.
    ASSERT_FALSE(TextTableChecks().empty());
    for (const TTextTableCheck& table : TextTableChecks()) {
        ASSERT_FALSE(table.languages.empty()) << table.name;
        // The first set is taken as the English one below, so its position matters.
        ASSERT_EQ(table.languages.front().language, LanguageManager::kEnglish) << table.name;
        const std::vector<int> ids = ParseTextIds(table.languages.front().ids);
        const std::set<int> english(ids.begin(), ids.end());
        for (int id = -2; id <= table.lastId + 2; ++id) {
            const QString text = English(table, id);
            EXPECT_EQ(!text.isEmpty(), english.count(id) == 1) << table.name << " " << id;
            if (english.count(id) == 0 && !table.nullWhenMissing) {
                // An empty QString and a null one compare equal, so this needs its own check.
                EXPECT_FALSE(text.isNull()) << table.name << " " << id;
            }
        }
    }
}

TEST_F(TextTableData, EachLanguageShowsItsSetAndEnglishElsewhere)
{
    for (const TTextTableCheck& table : TextTableChecks()) {
        for (int language = 1; language < LanguageManager::kLanguageCount; ++language) {
            // Stays empty for a language the table does not list; every id must then read as
            // English.
            std::set<int> set;
            for (const TTextIdSet& s : table.languages)
                if (s.language == language)
                    for (int id : ParseTextIds(s.ids))
                        set.insert(id);
            const std::set<std::pair<int, int>> exceptions(table.exceptions.begin(), table.exceptions.end());
            for (int id = -2; id <= table.lastId + 2; ++id) {
                const QString english = English(table, id);
                const QString text = TextIn(table, language, id);
                const auto where = ::testing::Message() << table.name << " language " << language << " id " << id
                                                        << " \"" << text.toStdString() << "\"";
                if (set.count(id) == 0) {
                    EXPECT_EQ(text, english) << where;
                    continue;
                }
                // An exception skips all the checks below, not just the rule it breaks.
                if (exceptions.count({language, id}))
                    continue;
                // Other languages may share a word with English, as the French "Soft Edge" of
                // trTool 71 does.
                if (IsAsian(language)) {
                    EXPECT_NE(text, english) << where;
                }
                EXPECT_FALSE(text.isEmpty()) << where;
                EXPECT_EQ(FormFaults(table, text, english).join(QStringLiteral(", ")).toStdString(), "") << where;
            }
        }
    }
}
