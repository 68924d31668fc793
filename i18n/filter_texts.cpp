#include "i18n/filter_texts.h"

#include "i18n/text_table.h"

namespace filter_table {

constexpr TTextEntry kEnglish[] = {
    {0, "Input"},
    {1, "Output"},
    {2, "Levels"},
    {3, "Extracting Lines"},
    {100, "Hue"},
    {101, "Saturation"},
    {102, "Brightness"},
    {103, "Hue Saturation Brightness"},
    {200, "Tone Curve"},
    {201, "Reset"},
    {300, "Channel Operation"},
    {301, "RGB Average"},
    {302, "255 - (RGB Average)"},
    {303, "Reset"},
    {304, "Preset"},
    {310, "R Component"},
    {311, "G Component"},
    {312, "B Component"},
    {313, "Line Extraction"},
    {314, "Monochromatization"},
    // The traditional patterns, 1000 + the pattern kind.
    {1000, "Sea (Seigaiha)"},
    {1001, "Sea (Hishi Seigaiha)"},
    {1002, "Sippou"},
    {1003, "Sippou 2"},
    {1004, "Sanki Kuzushi"},
    {1005, "Arrow (Yagasuri)"},
    {1006, "Arrow 2 (Yagasuri)"},
    {1007, "Scale (Uroko)"},
    {1008, "Hound's Tooth"},
    {1009, "Polka Dot"},
    {1010, "Suri Bitta"},
    {1011, "Turtle (Kikkou)"},
    {1012, "Checker Board"},
    {1013, "Asanoha"},
    {1014, "Tatewaku"},
    {1015, "Hundou Tsunagi"},
    {1016, "Sayagata"},
    {1017, "Vertical Stripes"},
    {1018, "Horizontal Stripes"},
};

constexpr TTextSection kSections[] = {
    TextSection(LanguageManager::kEnglish, kEnglish),
};

constexpr TTextTable kTable = TextTable(kSections);

}  // namespace filter_table

QString trFilter(int id) { return LookupText(filter_table::kTable, id); }
