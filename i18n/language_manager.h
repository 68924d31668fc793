#pragma once
// The one interface language of the process: a language id, a translation switch (off: English whatever the
// id) and the message argument of the tool table. Set by the main window at start, before any input or worker
// thread runs; read anywhere afterwards (the message argument on the user-interface thread only).

#include <QLocale>
#include <QString>

#include <atomic>

class QObject;
class QTranslator;

class LanguageManager {
public:
    enum : int {
        kEnglish = 0,
        kJapanese = 1,
        kChineseSimplified = 2,
        kChineseTraditional = 3,
        kKorean = 4,
        kPortuguese = 5,
        kSpanish = 6,
        kGerman = 7,
        kFrench = 8,
        kRussian = 9,
        kHindi = 10,
        kBengali = 11,
        kPolish = 12,
        kHiragana = 13,  // Japanese written in hiragana, in the File and Edit menus only
        kLanguageCount = 14,
    };

    // The one manager, made on the first call and kept until the process ends. The members below are static
    // and act on it, so callers may hold the instance or call through the class.
    static LanguageManager& instance();

    static int language();
    // Stored as given, without a range check; an id outside the table shows English and has an empty locale
    // name.
    static void setLanguage(int id);
    static void setTranslationEnabled(bool on);
    static bool isTranslationEnabled();

    // The translation switch is on and the language is id. There is no test for English.
    static bool isLanguage(int id);
    static bool isJapanese() { return isLanguage(kJapanese); }
    static bool isChineseSimplified() { return isLanguage(kChineseSimplified); }
    static bool isChineseTraditional() { return isLanguage(kChineseTraditional); }
    static bool isKorean() { return isLanguage(kKorean); }
    static bool isPortuguese() { return isLanguage(kPortuguese); }
    static bool isSpanish() { return isLanguage(kSpanish); }
    static bool isGerman() { return isLanguage(kGerman); }
    static bool isFrench() { return isLanguage(kFrench); }
    static bool isRussian() { return isLanguage(kRussian); }
    static bool isHindi() { return isLanguage(kHindi); }
    static bool isBengali() { return isLanguage(kBengali); }
    static bool isPolish() { return isLanguage(kPolish); }
    static bool isHiragana() { return isLanguage(kHiragana); }

    // The locale name of the current language ("en", "ja", "zh_Hans", ...), from the id alone, whatever the
    // switch.
    static QString localeName();
    // The locale name of a language id; empty for an id outside the table. Ids 1 and 13 share "ja".
    static QString localeName(int id);
    // QLocale of the current language's locale name.
    static QLocale locale();
    static QLocale localeForLanguage(int id);

    // An 8-bit opacity (0..255) as a whole percent followed by " %" ("50 %" for 128).
    static QString percentText(int value);

    // The text the tool table puts in place of "%1" of its message of an already opened file. Set on the
    // user-interface thread just before use; nothing clears it.
    static void setMessageArg(const QString& arg);
    static QString messageArg();

private:
    LanguageManager() = default;

    std::atomic<int> m_language{kEnglish};
    std::atomic<bool> m_translationEnabled{true};
    QString m_messageArg;
};

// QLocale built from the locale name of the language id (the C locale for an empty name).
QLocale localeForLanguage(int id);

// The language chosen at start. index is Language.ini's "language/index" (0 when the key is missing):
// 0 automatic from the system locale, 1 English, 2 to 14 the language id plus one. English (index 1, or
// automatic on an English system) switches translation off; a system language without texts and any other
// index keep id 0 with translation on.
struct TLanguageChoice {
    bool translate = true;
    bool setLanguage = false;  // the rule gave the id below
    int id = 0;
};
TLanguageChoice ChooseLanguage(int index, const QLocale& system = QLocale());

// Qt's own catalogue "qt" for the locale, from Qt's translations folder, installed on the application: the
// translator (a child of parent) when it loaded, else null (it is deleted; Qt ships none for Hindi or Bengali).
QTranslator* InstallQtCatalogue(const QLocale& locale, QObject* parent);
