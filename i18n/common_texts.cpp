#include "i18n/common_texts.h"

#include <atomic>

namespace {

constexpr int kFirst = 2000;
constexpr int kLast = 2027;

// English, by id - 2000; empty entries have no text in any language.
const char* const kCommonEnglish[kLast - kFirst + 1] = {
    "Brush Script Editor",
    "Sample script",
    "Import current brush",
    "Save as\xE3\x80\x80(Executable script only)",
    "Execute",
    "Import from file",
    "Select File",
    "",
    "",
    "",
    "Sample 1 (Simple main)",
    "Sample 2 (Interval)",
    "Sample 3 (Triangle)",
    "Sample 4 (Pen)",
    "",
    "",
    "",
    "",
    "",
    "",
    "Are you sure to import script?",
    "",
    "Width",
    "Brush Script (*.bs)",
    "Save Brush Script File",
    "Sample 5 (Debug Output)",
    "Sample 6 (last() function)",
    "Sample 7 (Interval)",
};

// The export settings dialogs' texts, by id - 2700.
constexpr int kExportFirst = 2700;
constexpr int kExportLast = 2705;
const char* const kCommonExportEnglish[kExportLast - kExportFirst + 1] = {
    "APNG Settings", "Transparent Background", "Animated GIF Settings", "Infinite Loop", "Loop Count", "MP4 Settings",
};

const char* const kLocaleNames[LanguageManager::kLanguageCount] = {
    "en", "zh_Hans", "zh_Hant", "ko", "pt", "es", "de", "fr", "ru", "hi", "bn", "pl", "ja",
};

std::atomic<int> g_language{0};

}  // namespace

QString trCommon(int id)
{
    if (id >= kExportFirst && id <= kExportLast)
        return QString::fromUtf8(kCommonExportEnglish[id - kExportFirst]);
    if (id < kFirst || id > kLast)
        return QString();
    return QString::fromUtf8(kCommonEnglish[id - kFirst]);
}

int LanguageManager::language() { return g_language.load(std::memory_order_relaxed); }

void LanguageManager::setLanguage(int id)
{
    if (id >= 0 && id < kLanguageCount)
        g_language.store(id, std::memory_order_relaxed);
}

QString LanguageManager::localeName() { return localeName(language()); }

QString LanguageManager::localeName(int id)
{
    if (id < 0 || id >= kLanguageCount)
        return QStringLiteral("en");
    return QString::fromLatin1(kLocaleNames[id]);
}
