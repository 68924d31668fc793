#include "i18n/filter_texts.h"

#include "i18n/text_table.h"

namespace {

// English, by id - 1000: the pattern list in its order.
const char* const kFilterPatternEnglish[kFilterPatternLast - kFilterPatternFirst + 1] = {
    "Sea (Seigaiha)",
    "Sea (Hishi Seigaiha)",
    "Sippou",
    "Sippou 2",
    "Sanki Kuzushi",
    "Arrow (Yagasuri)",
    "Arrow 2 (Yagasuri)",
    "Scale (Uroko)",
    "Hound's Tooth",
    "Polka Dot",
    "Suri Bitta",
    "Turtle (Kikkou)",
    "Checker Board",
    "Asanoha",
    "Tatewaku",
    "Hundou Tsunagi",
    "Sayagata",
    "Vertical Stripes",
    "Horizontal Stripes",
};

// The dialogs' texts.
const TTextEntry kFilterTexts[] = {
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
};

}  // namespace

QString trFilter(int id)
{
    if (id < kFilterPatternFirst || id > kFilterPatternLast)
        return LookupText(kFilterTexts, id);
    return QString::fromUtf8(kFilterPatternEnglish[id - kFilterPatternFirst]);
}
