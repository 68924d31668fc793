/*
 * Checks how a stored language index reaches the menus, the script language code and Qt's own
 * texts, and how a refused settings file is replaced. Each case writes or plants Language.ini in a
 * fresh data home before the window is built, since the window takes the language at construction.
 * The language manager works for the whole process, so both tests end by setting English and
 * switching translation off.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QSettings>

#include <memory>

#include "brush/script_globals.h"
#include "canvas/base/ini_guard.h"
#include "i18n/language_manager.h"
#include "i18n/menu_texts.h"
#include "ui/main_window.h"
#include "ui/ui_main_window.h"
#include "settings_child.h"
#include "ui_application.h"
#include "when_modal.h"

namespace {

// The QSettings object writes the file when it is destroyed at the end of this function, so a
// window built after the call finds the index.
void StoreLanguageIndex(const TestDataHome& home, int index)
{
    QDir().mkpath(home.DataFolder());
    QSettings language(home.DataFolder() + QStringLiteral("Language.ini"), QSettings::IniFormat);
    language.setValue(QStringLiteral("language/index"), index);
}

}  // namespace

// The stored index is one above the language constant, with 0 for the automatic choice. The locale
// alone does not identify a row: 2 and 14 both give ja but have different menu texts.
TEST(MainWindowLanguage, StoredLanguageReachesMenusScriptsAndQtsCatalogue)
{
    struct Case {
        int index;
        const char* locale;
        const char* fileTitle;
        const char* saveAs;
        bool qtTranslated;  // Qt's own texts (its catalogue loaded)
    };
    const Case cases[] = {
        {2, "ja", "ファイル(&F)", "名前をつけて保存(&A)...", true},
        {14, "ja", "ふぁいる", "Save As(&A)...", true},  // the hiragana form falls back to English
        {5, "ko", "파일(&F)", "다른 이름으로 저장(&A)...", true},
        {8, "de", "Datei(&F)", "Speichern unter(&A)...", true},
        {12, "bn", "File(&F)", "Save As(&A)...", false},  // English tables; Qt ships no Bengali
    };
    for (const Case& c : cases) {
        TestDataHome home;
        StoreLanguageIndex(home, c.index);
        auto window = std::make_unique<MainWindow>();
        EXPECT_EQ(window->languageIndex(), c.index);
        EXPECT_EQ(LanguageManager::localeName(), QString::fromLatin1(c.locale)) << c.index;
        EXPECT_EQ(GetLanguageCode(), std::string(c.locale)) << c.index;  // bs_lang()
        EXPECT_EQ(window->form().menu_File->title(), QString::fromUtf8(c.fileTitle)) << c.index;
        EXPECT_EQ(window->form().action_FileSaveAs->text(), QString::fromUtf8(c.saveAs)) << c.index;
        // Qt's own "Cancel" tells whether a Qt catalogue is loaded: any text other than the
        // English source means that it is.
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel") != QStringLiteral("Cancel"),
                  c.qtTranslated)
            << c.index;
        window.reset();  // its catalogue goes with it
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
    }
    // Destroying the window takes its catalogue away, but the manager's choice would remain for
    // the next test.
    LanguageManager::setLanguage(LanguageManager::kEnglish);
    LanguageManager::setTranslationEnabled(false);
}

// A Language.ini the guard refuses (a stored string) reads as the automatic choice; the close that a new
// choice asks for keeps it aside and writes a plain one, and the next start applies the choice.
TEST(MainWindowLanguage, ARefusedLanguageFileIsReplacedAtCloseAndTheChoiceApplies)
{
    TestDataHome home;
    QDir().mkpath(home.DataFolder());
    const QString path = home.DataFolder() + QStringLiteral("Language.ini");
    const QByteArray refused = "[language]\nindex=@Variant(\\0\\0\\0\\n\\0\\0\\0\\x2\\0\\x38)\n";
    // The refused bytes are kept in a variable so that the file set aside can be compared with
    // them exactly.
    WriteBytes(path, refused);
    {
        MainWindow window;
        EXPECT_EQ(window.languageIndex(), 0);
        window.show();
        // Armed before the language call, because that call does not return until the box is
        // closed.
        WhenModal<QMessageBox>([](QMessageBox* box) { box->accept(); });
        window.onHelpLangIndex(LanguageManager::kGerman + 1);
        EXPECT_FALSE(window.isVisible());
    }
    // The set-aside copy must match byte for byte, which shows it was moved or copied and not
    // written anew.
    EXPECT_EQ(ReadBytes(RefusedIniFilePath(path)), refused);
    ASSERT_TRUE(IniFileHasOnlyPlainVariants(path));
    // A separate QSettings object reads the index from disk, independently of the closed window.
    EXPECT_EQ(QSettings(path, QSettings::IniFormat).value(QStringLiteral("language/index")).toInt(),
              LanguageManager::kGerman + 1);
    QFile::remove(home.DataFolder() + QStringLiteral("_Abort.dat"));  // the start tick never ran
    {
        MainWindow window;
        EXPECT_EQ(window.languageIndex(), LanguageManager::kGerman + 1);
        EXPECT_EQ(LanguageManager::localeName(), QStringLiteral("de"));
    }
    LanguageManager::setLanguage(LanguageManager::kEnglish);
    LanguageManager::setTranslationEnabled(false);
}
