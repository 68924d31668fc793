#pragma once
// The common text table (messages and small dialogs in blocks of 100 ids: the web posting texts, brush size
// editing, the Brush menu, the script editor, the animation export dialogs, the pen-input and clipboard
// choices) and the interface language. English only for now; an id without a text gives an empty text.

#include <QLocale>
#include <QString>

enum : int {
    kCommonBsEditorTitle = 2000,
    kCommonBsSample = 2001,
    kCommonBsImportBrush = 2002,
    kCommonBsSaveAs = 2003,
    kCommonBsExecute = 2004,
    kCommonBsImportFile = 2005,
    kCommonBsSelectFile = 2006,
    kCommonBsSample1 = 2010,
    kCommonBsSample2 = 2011,
    kCommonBsSample3 = 2012,
    kCommonBsSample4 = 2013,
    kCommonBsAskImport = 2020,
    kCommonBsWidth = 2022,
    kCommonBsFilter = 2023,
    kCommonBsSaveTitle = 2024,
    kCommonBsSample5 = 2025,
    kCommonBsSample6 = 2026,
    kCommonBsSample7 = 2027,
    kCommonAnimationExport = 2700,  // + 0..5: see trAnimationExport
};

// The text of the id in the interface language, English as the fallback.
QString trCommon(int id);
// The animation export dialogs' texts: entry 2700 + id of the common table; 0 "APNG Settings",
// 1 "Make the background transparent", 2 "Animated GIF Settings", 3 "Infinite Loop", 4 "Loop Count", 5 "MP4 Settings".
QString trAnimationExport(int id);

// The one interface language of the process: a language id, a translation switch (off: English whatever
// the id) and the message argument of the tool table. Set by the main window at start; read anywhere on
// the user-interface thread (the id and the switch from any thread).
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
        kHiragana = 13,  // Japanese written in hiragana
        kLanguageCount = 14,
    };

    // The members are static; the instance is there for callers that hold the manager.
    static LanguageManager& instance();

    static int language();
    // Stored as given; an id outside the table behaves as English with an empty locale name.
    static void setLanguage(int id);
    static void setTranslationEnabled(bool on);
    static bool isTranslationEnabled();
    // The translation switch is on and the language is id (no test for English).
    static bool isLanguage(int id);
    static bool isJapanese() { return isLanguage(kJapanese); }
    static bool isHiragana() { return isLanguage(kHiragana); }

    // The locale name of the current language ("en", "ja", "zh_Hans", ...), whatever the switch.
    static QString localeName();
    // The locale name of a language id; empty for an id outside the table. Ids 1 and 13 share "ja".
    static QString localeName(int id);
    // QLocale of the current language's locale name.
    static QLocale locale();
    static QLocale localeForLanguage(int id);

    // The text the tool table puts in place of "%1" of its message of an already opened file.
    static void setMessageArg(const QString& arg);
    static QString messageArg();
};
