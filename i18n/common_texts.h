#pragma once
// The common text table (the script editor's texts, ids 2000 to 2027, and the export settings' texts, ids
// 2700 to 2705) and the locale names of the interface languages. English only for now; any other id gives an empty text.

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
    kCommonApngSettings = 2700,
    kCommonTransparentBackground = 2701,
    kCommonGifSettings = 2702,
    kCommonInfiniteLoop = 2703,
    kCommonLoopCount = 2704,
    kCommonMp4Settings = 2705,
};

// The text of the id in the interface language, English as the fallback.
QString trCommon(int id);

// The interface languages by id: English, Simplified and Traditional Chinese, Korean, Portuguese,
// Spanish, German, French, Russian, Hindi, Bengali, Polish, Japanese.
class LanguageManager {
public:
    enum : int { kLanguageCount = 13 };
    // The current interface language (0 = English until set); ids outside 0..12 are ignored.
    static int language();
    static void setLanguage(int id);
    // The locale name of the current language ("en", "zh_Hans", ... "ja").
    static QString localeName();
    // The locale name of a language id; "en" for an id outside the table.
    static QString localeName(int id);
};
