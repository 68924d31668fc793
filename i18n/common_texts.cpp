#include "i18n/common_texts.h"

#include "i18n/text_table.h"

// One namespace per table keeps the section names apart in the unity build.
namespace common_table {

// Ids in blocks of 100, one block per dialog or area.
constexpr TTextEntry kEnglish[] = {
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
    {36, "pixiv Sketch Post Settings"},
    {37, "Fits in the following size"},
    {38, "Your post is not ready. Please check your network connection and try again later. The service [%1] may "
         "also be unavailable."},
    {39, "Post a Canvas Image"},
    {40, "Post a Workspace Image"},
    {100, "Export Settings"},
    {101, "Fits in the following size"},
    {102, "File Format"},
    {103, "Export Image"},
    {900, "Edit Brush Size"},
    {901, "Initialize Brush Size"},
    {1701, "Do not save alpha channel (24bpp)"},
    {2000, "Brush Script Editor"},
    {2001, "Sample script"},
    {2002, "Import current brush"},
    {2003, "Save as\xE3\x80\x80(Executable script only)"},
    {2004, "Execute"},
    {2005, "Import from file"},
    {2006, "Select File"},
    {2010, "Sample 1 (Simple main)"},
    {2011, "Sample 2 (Interval)"},
    {2012, "Sample 3 (Triangle)"},
    {2013, "Sample 4 (Pen)"},
    {2020, "Are you sure to import script?"},
    {2022, "Width"},
    {2023, "Brush Script (*.bs)"},
    {2024, "Save Brush Script File"},
    {2025, "Sample 5 (Debug Output)"},
    {2026, "Sample 6 (last() function)"},
    {2027, "Sample 7 (Interval)"},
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
    {2700, "APNG Settings"},
    {2701, "Transparent Background"},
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

constexpr TTextSection kSections[] = {
    TextSection(LanguageManager::kEnglish, kEnglish),
};

constexpr TTextTable kTable = TextTable(kSections);

}  // namespace common_table

QString trCommon(int id) { return LookupText(common_table::kTable, id); }

QString trAnimationExport(int id) { return trCommon(kCommonAnimationExport + id); }
