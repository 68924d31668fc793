/*
 * Tests the language manager and the text table lookup against tables of expected results. Both
 * read process-wide state: the current language id, the translation switch, the message argument
 * and the default QLocale. A test sets that state for a row, calls the function and compares, and
 * the fixture's TearDown puts the state back. The first tests cover the start choice, the
 * predicates, the locale names and the percent text. The last two look texts up in a small table
 * defined here, so they don't depend on the wording of the program's own texts.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "i18n/language_manager.h"
#include "i18n/text_table.h"

namespace {

// Restores the language manager and the default locale after each test.
class LanguageManagerFixture : public ::testing::Test {
protected:
    // This state is static, so without the reset the next test in the same binary would start in
    // whatever language the last row had set. TearDown also runs after a failed expectation.
    void TearDown() override
    {
        LanguageManager::setLanguage(LanguageManager::kEnglish);
        LanguageManager::setTranslationEnabled(true);
        LanguageManager::setMessageArg(QString());
        // A fixed locale rather than the machine's, so that later tests don't depend on where they
        // run.
        QLocale::setDefault(QLocale::c());
    }
};

using LanguageManagerRules = LanguageManagerFixture;
using TextLookupRule = LanguageManagerFixture;

}  // namespace

// ChooseLanguage is given just the stored index; the system side reaches it through the default
// QLocale, which the loop replaces for each row.
TEST_F(LanguageManagerRules, StartChoiceFromSystemLocaleAndStoredIndex)
{
    // An id of 0 has two origins: English was chosen, or the system's language has no id here. The
    // translate flag tells them apart.
    struct Case {
        QLocale system;
        int index;
        bool translate;
        int id;
    };
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    // With index 0 a British system gives translate false and id 0, while an Italian one gives
    // translate true and id 0. A stated index is shifted by one: 4 gives id 3,
    // kChineseTraditional, and 14 gives id 13, kHiragana. Index 15 is the first past the end; it
    // yields id 0 even on a Japanese system, which shows that a bad index doesn't fall back to
    // index 0.
    const Case cases[] = {
        // Automatic (also a missing key).
        {japanese, 0, true, LanguageManager::kJapanese},
        {english, 0, false, 0},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), 0, false, 0},
        {QLocale(QLocale::Italian, QLocale::Italy), 0, true, 0},
        {QLocale(QLocale::Chinese, QLocale::China), 0, true, LanguageManager::kChineseSimplified},
        {QLocale(QLocale::Chinese, QLocale::Singapore), 0, true, LanguageManager::kChineseSimplified},
        {QLocale(QLocale::Chinese, QLocale::Macau), 0, true, LanguageManager::kChineseSimplified},
        {QLocale(QLocale::Chinese, QLocale::Taiwan), 0, true, LanguageManager::kChineseTraditional},
        {QLocale(QLocale::Chinese, QLocale::HongKong), 0, true, LanguageManager::kChineseTraditional},
        {QLocale(QLocale::Korean, QLocale::SouthKorea), 0, true, LanguageManager::kKorean},
        {QLocale(QLocale::Portuguese, QLocale::Brazil), 0, true, LanguageManager::kPortuguese},
        {QLocale(QLocale::Spanish, QLocale::Mexico), 0, true, LanguageManager::kSpanish},
        {QLocale(QLocale::German, QLocale::Austria), 0, true, LanguageManager::kGerman},
        {QLocale(QLocale::French, QLocale::Canada), 0, true, LanguageManager::kFrench},
        {QLocale(QLocale::Russian, QLocale::Russia), 0, true, LanguageManager::kRussian},
        {QLocale(QLocale::Hindi, QLocale::India), 0, true, LanguageManager::kHindi},
        {QLocale(QLocale::Bengali, QLocale::Bangladesh), 0, true, LanguageManager::kBengali},
        {QLocale(QLocale::Polish, QLocale::Poland), 0, true, LanguageManager::kPolish},
        // Stated: English switches translation off even on a Japanese system; 2..14 give id index - 1.
        {japanese, 1, false, 0},
        {english, 2, true, LanguageManager::kJapanese},
        {japanese, 4, true, LanguageManager::kChineseTraditional},
        {english, 11, true, LanguageManager::kHindi},
        {english, 13, true, LanguageManager::kPolish},
        {english, 14, true, LanguageManager::kHiragana},
        // Out of range: English with translation on, not the automatic choice.
        {japanese, 15, true, 0},
        {japanese, -1, true, 0},
        {english, 1000, true, 0},
    };
    for (const Case& c : cases) {
        // Must come before ChooseLanguage, which has no locale parameter.
        QLocale::setDefault(c.system);
        const TLanguageChoice choice = ChooseLanguage(c.index);
        EXPECT_EQ(choice.translate, c.translate) << c.index << " " << c.system.name().toStdString();
        EXPECT_EQ(choice.id, c.id) << c.index << " " << c.system.name().toStdString();
        // The choice asks for a language to be set just when the id isn't 0. For index 15,
        // translate is true but setLanguage is false.
        EXPECT_EQ(choice.setLanguage, c.id != 0) << c.index << " " << c.system.name().toStdString();
    }
}

TEST_F(LanguageManagerRules, PredicatesFollowTheIdAndTheSwitch)
{
    using Predicate = bool (*)();
    // The position in the array is the language id, so the order must follow the enum. English has
    // no predicate, hence the null at 0 and the loop from 1. If kLanguageCount grows without a new
    // entry here, the last slot is null and the loop would call it.
    const Predicate predicates[LanguageManager::kLanguageCount] = {
        nullptr,
        LanguageManager::isJapanese,
        LanguageManager::isChineseSimplified,
        LanguageManager::isChineseTraditional,
        LanguageManager::isKorean,
        LanguageManager::isPortuguese,
        LanguageManager::isSpanish,
        LanguageManager::isGerman,
        LanguageManager::isFrench,
        LanguageManager::isRussian,
        LanguageManager::isHindi,
        LanguageManager::isBengali,
        LanguageManager::isPolish,
        LanguageManager::isHiragana,
    };
    // In the second pass the switch is off, and even the predicate whose id matches must answer
    // false.
    for (bool on : {true, false}) {
        LanguageManager::setTranslationEnabled(on);
        // Starts one below the first id and ends one past the last, so at -1 and 14 no predicate
        // may be true.
        for (int id = -1; id <= LanguageManager::kLanguageCount; ++id) {
            LanguageManager::setLanguage(id);
            EXPECT_EQ(LanguageManager::language(), id);  // stored as given
            for (int p = 1; p < LanguageManager::kLanguageCount; ++p)
                EXPECT_EQ(predicates[p](), on && p == id) << "predicate " << p << " id " << id << " on " << on;
        }
    }
}

TEST_F(LanguageManagerRules, LocaleNamesFromTheIdAlone)
{
    // Indexed by language id. The last entry, Hiragana, shares "ja" with Japanese, so a locale
    // name can't be turned back into a single id.
    const char* const names[] = {"en", "ja", "zh_Hans", "zh_Hant", "ko", "pt", "es",
                                 "de", "fr", "ru",      "hi",      "bn", "pl", "ja"};
    LanguageManager& manager = LanguageManager::instance();
    EXPECT_EQ(&manager, &LanguageManager::instance());
    for (int id = 0; id < LanguageManager::kLanguageCount; ++id) {
        EXPECT_EQ(LanguageManager::localeName(id), QString::fromLatin1(names[id])) << id;
        manager.setLanguage(id);
        manager.setTranslationEnabled(false);  // the locale keeps the id
        EXPECT_EQ(manager.localeName(), QString::fromLatin1(names[id])) << id;
        EXPECT_EQ(manager.locale(), QLocale(QString::fromLatin1(names[id]))) << id;
    }
    // 14 is the first id past the end. An unknown id gives an empty name, and its locale equals
    // one built from an empty name.
    for (int id : {-1, 14, 99}) {
        EXPECT_TRUE(LanguageManager::localeName(id).isEmpty()) << id;
        EXPECT_EQ(localeForLanguage(id), QLocale(QString())) << id;
    }
    // These read the fields Qt parsed from the name. The script checks matter because both Chinese
    // ids have the same language and differ in the script alone.
    EXPECT_EQ(localeForLanguage(LanguageManager::kHiragana).language(), QLocale::Japanese);
    EXPECT_EQ(localeForLanguage(LanguageManager::kGerman).language(), QLocale::German);
    EXPECT_EQ(localeForLanguage(LanguageManager::kChineseTraditional).script(), QLocale::TraditionalChineseScript);
    EXPECT_EQ(localeForLanguage(LanguageManager::kChineseSimplified).script(), QLocale::SimplifiedChineseScript);
}

TEST_F(LanguageManagerRules, PercentText)
{
    // The input runs from 0 to 255 and is rounded to the nearest percent: 1 is 0.39 and gives 0, 2
    // is 0.78 and gives 1, 128 is 50.2 and gives 50, 254 is 99.6 and gives 100. Values outside the
    // range are clamped, so -5 gives 0 and 300 gives 100.
    const std::pair<int, const char*> cases[] = {
        {0, "0 %"}, {1, "0 %"}, {2, "1 %"}, {128, "50 %"}, {254, "100 %"}, {255, "100 %"}, {-5, "0 %"}, {300, "100 %"},
    };
    LanguageManager::setLanguage(LanguageManager::kGerman);  // no language of its own
    for (const auto& c : cases)
        EXPECT_EQ(LanguageManager::instance().percentText(c.first), QString::fromLatin1(c.second)) << c.first;
}

namespace {

// A small table for the routes: id 1 in every section, 2 English only, 3 Korean only, 4 empty in Korean.
constexpr TTextEntry kLookupEnglish[] = {{1, "One"}, {2, "Two"}, {4, "Four"}, {5, "%1 and %1"}};
constexpr TTextEntry kLookupKorean[] = {{1, "\xED\x95\x98\xEB\x82\x98"}, {3, "Three (ko)"}, {4, ""}};
constexpr TTextEntry kLookupHiragana[] = {{1, "\xE3\x81\x84\xE3\x81\xA1"}};
// There is no Japanese section, so the rows for kJapanese and for Hiragana id 2 can tell a
// fallback to English from a borrowed neighbour.
constexpr TTextSection kLookupSections[] = {
    TextSection(LanguageManager::kEnglish, kLookupEnglish),
    TextSection(LanguageManager::kKorean, kLookupKorean),
    TextSection(LanguageManager::kHiragana, kLookupHiragana),
};
constexpr TTextTable kLookupTable = TextTable(kLookupSections);

}  // namespace

TEST_F(TextLookupRule, RoutesHitFallbackMissingAndSwitch)
{
    struct Case {
        int language;
        bool on;
        TTextRoute route;
        int id;
        const char* text;  // nullptr: a null text
    };
    // The routes part ways at ids 4 and 9 in Korean. For the empty id 4, kLanguageFirst and
    // kEnglishFirstNull keep the empty text, while kEnglishWhileEmpty goes on to "Four". For the
    // missing id 9, the first two routes give an empty text and kEnglishFirstNull gives a null
    // one.
    const TTextRoute common = TTextRoute::kLanguageFirst;
    const TTextRoute status = TTextRoute::kEnglishWhileEmpty;
    const TTextRoute transform = TTextRoute::kEnglishFirstNull;
    const Case cases[] = {
        {LanguageManager::kKorean, true, common, 1, "\xED\x95\x98\xEB\x82\x98"},  // hit
        {LanguageManager::kKorean, true, common, 2, "Two"},                          // fallback
        {LanguageManager::kKorean, true, common, 3, "Three (ko)"},                   // only the language has it
        {LanguageManager::kKorean, true, common, 4, ""},                             // an empty literal stays
        {LanguageManager::kKorean, true, common, 9, ""},                             // missing: empty, not null
        {LanguageManager::kKorean, false, common, 1, "One"},                         // switch off
        {LanguageManager::kKorean, false, common, 3, ""},
        {LanguageManager::kGerman, true, common, 1, "One"},  // no section
        {LanguageManager::kHiragana, true, common, 1, "\xE3\x81\x84\xE3\x81\xA1"},
        {LanguageManager::kHiragana, true, common, 2, "Two"},  // English, never another section
        {LanguageManager::kJapanese, true, common, 1, "One"},
        {99, true, common, 1, "One"},
        {LanguageManager::kKorean, true, status, 4, "Four"},  // English while still empty
        {LanguageManager::kKorean, true, status, 9, ""},
        {LanguageManager::kKorean, true, transform, 1, "\xED\x95\x98\xEB\x82\x98"},
        {LanguageManager::kKorean, true, transform, 4, ""},
        {LanguageManager::kKorean, true, transform, 3, "Three (ko)"},
        {LanguageManager::kKorean, true, transform, 9, nullptr},
        {LanguageManager::kEnglish, true, transform, -1, nullptr},
    };
    for (const Case& c : cases) {
        LanguageManager::setLanguage(c.language);
        LanguageManager::setTranslationEnabled(c.on);
        TTextOptions options;
        options.route = c.route;
        const QString text = LookupText(kLookupTable, c.id, options);
        const auto where = ::testing::Message() << "language " << c.language << " on " << c.on << " route "
                                                << int(c.route) << " id " << c.id;
        // Needs its own check, since QString's == treats a null and an empty string as equal.
        EXPECT_EQ(text.isNull(), c.text == nullptr) << where;
        if (c.text) {
            EXPECT_EQ(text, QString::fromUtf8(c.text)) << where;
        }
    }
}

TEST_F(TextLookupRule, MessageArgumentFillsEveryPlaceholderOfItsIdOnly)
{
    TTextOptions options;
    options.messageArgId = 5;
    // The argument holds a "%1" itself. Both placeholders of id 5 must be filled in one pass;
    // filling them one after the other would put the second copy inside the first.
    LanguageManager::setMessageArg(QStringLiteral("a%1.kvp"));
    EXPECT_EQ(LookupText(kLookupTable, 5, options), QStringLiteral("a%1.kvp and a%1.kvp"));
    // Without messageArgId the placeholders stay as they are, even though an argument is set.
    EXPECT_EQ(LookupText(kLookupTable, 5), QStringLiteral("%1 and %1"));
    EXPECT_EQ(LookupText(kLookupTable, 2, options), QStringLiteral("Two"));
}
