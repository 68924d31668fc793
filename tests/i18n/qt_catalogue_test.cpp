/*
 * Checks that Qt's own translation catalogue can be installed for a language and leaves the
 * application's text tables alone. Both tests first make sure a QCoreApplication exists, since
 * translators are installed on it. One watches Qt's "Cancel" change under Japanese and expects a
 * null result for two other languages; the other compares every registered table text before and
 * after an installation. A translator that was installed is removed again, so the next lookup
 * starts untranslated.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QTranslator>

#include <memory>

#include "i18n/language_manager.h"
#include "text_checks.h"

namespace {

QCoreApplication& QtCatalogueApplication()
{
    // Qt allows one application object per process, so an existing one is reused.
    if (QCoreApplication* app = QCoreApplication::instance())
        return *app;
    // Qt keeps references to argc and argv, so they must live as long as the application.
    static int argc = 1;
    static char name[] = "i18n_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);  // kept for the process's life
    return *app;
}

QString QtCancel() { return QCoreApplication::translate("QPlatformTheme", "Cancel"); }

}  // namespace

TEST(QtCatalogue, LoadsForAShippedLocaleAndRefusesAnother)
{
    QtCatalogueApplication();
    ASSERT_EQ(QtCancel(), QStringLiteral("Cancel"));
    {
        QObject owner;
        QTranslator* translator = InstallQtCatalogue(localeForLanguage(LanguageManager::kJapanese), &owner);
        ASSERT_NE(translator, nullptr) << "Qt's catalogues (qttranslations5-l10n) are not installed";
        EXPECT_EQ(translator->parent(), &owner);
        EXPECT_NE(QtCancel(), QStringLiteral("Cancel"));  // Qt's own texts are Japanese now
        QCoreApplication::removeTranslator(translator);
    }
    QObject owner;
    for (int language : {LanguageManager::kHindi, LanguageManager::kBengali}) {
        EXPECT_EQ(InstallQtCatalogue(localeForLanguage(language), &owner), nullptr) << language;
        EXPECT_TRUE(owner.children().isEmpty()) << language;  // the refused translator is gone
    }
    EXPECT_EQ(QtCancel(), QStringLiteral("Cancel"));
}

TEST(QtCatalogue, TranslatesNoTableText)
{
    // Every literal passes through Qt's translation; the catalogue Qt ships has nothing for them.
    QtCatalogueApplication();
    for (int language = 1; language < LanguageManager::kLanguageCount; ++language) {
        QObject owner;
        std::vector<QString> before;
        LanguageManager::setLanguage(language);
        for (const TTextTableCheck& table : TextTableChecks())
            for (int id = 0; id <= table.lastId; ++id)
                before.push_back(table.lookup(id));
        QTranslator* translator = InstallQtCatalogue(localeForLanguage(language), &owner);
        // Without a catalogue for this language nothing was installed, so there is nothing to
        // compare.
        if (!translator)
            continue;
        // Walks the earlier texts by position, so these loops must visit tables and ids in the
        // same order as those that filled them.
        size_t i = 0;
        for (const TTextTableCheck& table : TextTableChecks())
            for (int id = 0; id <= table.lastId; ++id)
                EXPECT_EQ(table.lookup(id), before[i++]) << table.name << " " << id << " language " << language;
        QCoreApplication::removeTranslator(translator);
    }
    LanguageManager::setLanguage(LanguageManager::kEnglish);
}
