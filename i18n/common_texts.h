#pragma once
// The common text table (messages and small dialogs in blocks of 100 ids: the web posting texts, brush size
// editing, the Brush menu, the script editor, the animation export dialogs, the pen-input and clipboard
// choices). The interface language is LanguageManager (i18n/language_manager.h).

#include <QString>

#include "i18n/language_manager.h"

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
