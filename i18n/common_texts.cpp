/*
 * Answers common text ids from two English sources: a dense array for 2000 to 2027, indexed by the
 * id, and a sparse list of id and text rows for the other blocks. trCommon picks the source by
 * range, and trAnimationExport goes through trCommon after adding a base to its small id. The
 * language functions here work on the file-level language id, translation switch and message
 * argument; the locale functions turn the id into a name and the name into a QLocale.
 */
#include "i18n/common_texts.h"

#include <atomic>

#include "i18n/text_table.h"

namespace {

// Both ends belong to the range, and together they size kCommonEnglish: 2027 - 2000 + 1 = 28
// entries. Raising kLast means adding entries at the array's end, because an entry left out would
// be a null pointer.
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

// The position is the language id, so the order must follow the enum in LanguageManager, and a new
// language needs its name at the matching place.
const char* const kLocaleNames[LanguageManager::kLanguageCount] = {
    "en", "ja", "zh_Hans", "zh_Hant", "ko", "pt", "es", "de", "fr", "ru", "hi", "bn", "pl", "ja",
};

// The texts of the other blocks.
const TTextEntry kCommonTexts[] = {
    {0, "Are you sure you want to initialize the brush?"},
    {1, "Are you sure you want to initialize the gradients?"},
    {10, "TamrelGet Settings"},
    {11, "Publication Duration"},
    {12, "3 minutes"},
    {13, "3 hours"},
    {14, "3 days"},
    {15, "33 days"},
    {16, "Failed to allocate memory for share."},
    {17, "Transparent Background"},
    {20, "Posting image to TamrelGET..."},
    {21, "Done"},
    {30, "Clear Layer"},
    {31, "Share Image on TamrelGET ..."},
    {32, "Open TamrelGET's Website ..."},
    {34, "Post to pixiv Sketch..."},
    {35, "Open pixiv Sketch's Website ..."},
    {36, "pixiv Sketch Post Settings"},
    {37, "Fits in the following size"},
    {38, "Your post is not ready. Please check your network connection and try again later. The service [%1] may "
         "also be unavailable."},
    {39, "Post a Canvas Image"},
    {40, "Post a Workspace Image"},
    {41, "Save a Workspace Image..."},
    {42, "Start Timelapse Recording..."},
    {43, "End Timelapse Recording"},
    {100, "Export Settings"},
    {101, "Fits in the following size"},
    {102, "File Format"},
    {103, "Export Image"},
    {900, "Edit Brush Size"},
    {901, "Initialize Brush Size"},
    {1700, "Save PSD Settings"},
    {1701, "Do not save alpha channel (24bpp)"},
    {2100, "Brush"},
    {2101, "Previous Brush"},
    {2102, "Next Brush"},
    {2103, "Previous Size"},
    {2104, "Next Size"},
    {2105, "Brush Script Editor..."},
    {2106, "Initialize Base Point"},
    {2107, "Add a Brush from the Brush Store..."},
    {2108, "Export as File..."},
    {2109, "Import from File..."},
    {2110, "Brush Edit Dialog..."},
    {2200, "(Global)"},
    {2201, "Use Global Settings"},
    {2205, "Anti-aliasing"},
    {2206, "Enable"},
    {2207, "Disable"},

    {2300, "Copy"},
    {2301, "Paste"},
    {2400, "Import from File..."},
    {2401, "Import from Clipboard"},
    {2500, "Select Preset Brush"},
    {2501, "Name"},
    {2700, "APNG Settings"},
    {2701, "Make the background transparent"},
    {2702, "Animated GIF Settings"},
    {2703, "Infinite Loop"},
    {2704, "Loop Count"},
    {2705, "MP4 Settings"},
    {2800, "Brush Store"},
    {2900, "Specify Opacity"},
    {2901, "Opacity"},
    {2902, "Custom..."},
    {3200, "Select Pen Pressure API"},
    {3201, "Once selected, it can be set again from the File menu"},
    {3300, "Animated GIF Conversion"},
    {3301, "Fit within the Specified Number of Seconds"},
    {3302, "sec"},
    {3400, "Loading APNG Files"},
    {3401, "Convert to Animated GIF File"},
    {3402, "Load as Canvas"},
    {3500, "Clipboard Selection"},
    {3501, "Clipboard with Multiple Layers"},
    {3502, "OS Standard Clipboard"},
};

// The id and the switch are two separate atomics: a reader on another thread gets a whole value of
// each, but not necessarily both from the same moment.
std::atomic<int> g_language{0};
std::atomic<bool> g_translationEnabled{true};
// A plain QString without a lock, so it must be set and read on one thread, the user-interface
// thread.
QString g_messageArg;

}  // namespace

QString trCommon(int id)
{
    // Ids in this range never reach kCommonTexts, so a row added there for 2000 to 2027 would not
    // be found. For 2023 the index is 23, "Brush Script (*.bs)"; 2007 gives an empty text. The
    // entries are decoded as UTF-8 because the one for 2003 holds bytes outside ASCII.
    if (id >= kFirst && id <= kLast)
        return QString::fromUtf8(kCommonEnglish[id - kFirst]);
    return LookupText(kCommonTexts, id);
}

LanguageManager& LanguageManager::instance()
{
    static LanguageManager manager;
    return manager;
}

// For example, 5 becomes 2705, "MP4 Settings". The sum is not bounded, so id has to stay within 0
// to 5: 100 would reach 2800, "Brush Store".
QString trAnimationExport(int id) { return trCommon(kCommonAnimationExport + id); }

int LanguageManager::language() { return g_language.load(std::memory_order_relaxed); }

// Relaxed order is enough for a lone number, but the store orders no other data, so it cannot
// serve as a signal that something else is ready.
void LanguageManager::setLanguage(int id) { g_language.store(id, std::memory_order_relaxed); }

void LanguageManager::setTranslationEnabled(bool on) { g_translationEnabled.store(on, std::memory_order_relaxed); }

bool LanguageManager::isTranslationEnabled() { return g_translationEnabled.load(std::memory_order_relaxed); }

// False for every id while translation is off, even for the stored one, though language() still
// returns that id.
bool LanguageManager::isLanguage(int id) { return isTranslationEnabled() && language() == id; }

QString LanguageManager::localeName() { return localeName(language()); }

QString LanguageManager::localeName(int id)
{
    // setLanguage stores any number, so this check is what keeps the index within 0 to 13; -1 or
    // 14 gives an empty name.
    if (id < 0 || id >= kLanguageCount)
        return QString();
    return QString::fromLatin1(kLocaleNames[id]);
}

QLocale LanguageManager::locale() { return localeForLanguage(language()); }

QLocale LanguageManager::localeForLanguage(int id) { return QLocale(localeName(id)); }

void LanguageManager::setMessageArg(const QString& arg) { g_messageArg = arg; }

QString LanguageManager::messageArg() { return g_messageArg; }
