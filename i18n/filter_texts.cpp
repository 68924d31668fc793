#include "i18n/filter_texts.h"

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

struct TFilterText {
    int id;
    const char* english;
};

// English of the dialogs' other ids.
const TFilterText kFilterEnglish[] = {
    {700, "Motion Blur"},
    {701, "Intensity"},
    {702, "Preview"},
    {1050, "Japanese Pattern"},
    {1051, "Name"},
    {1052, "Size"},
    {1053, "Transparent Background"},
    {1054, "Color Exchange"},
    {1055, "Random Color"},
    {1056, "Density"},
    {1057, "Angle"},
    {1100, "Concentrated Line"},
    {1101, "Length"},
    {1102, "Length (Random)"},
    {1103, "Line Width"},
    {1104, "Density"},
    {1105, "Density (Random)"},
    {1106, "Aspect Ratio"},
    {1107, "Square"},
    {1108, "Landscape"},
    {1109, "Portrait"},
    {1110, "Reset"},
    {1111, "Update Randomness"},
    {1112, "Specify Center"},
    {1200, "Parallel Lines"},
    {1201, "Length"},
    {1202, "Length (Random)"},
    {1203, "Line Width"},
    {1204, "Density"},
    {1205, "Density (Random)"},
    {1206, "Reset"},
    {1207, "Update Randomness"},
    {1208, "Specify Direction"},
    {1300, "Sea Urchin Flash"},
    {1301, "Length"},
    {1302, "Length (Random)"},
    {1303, "Line Width"},
    {1304, "Density"},
    {1305, "Density (Random)"},
    {1306, "Offset (Random)"},
    {1307, "Fade In/Out Pos"},
    {1308, "Reset"},
    {1309, "Update Randomness"},
};

}  // namespace

QString trFilter(int id)
{
    if (id >= kFilterPatternFirst && id <= kFilterPatternLast)
        return QString::fromUtf8(kFilterPatternEnglish[id - kFilterPatternFirst]);
    for (const TFilterText& text : kFilterEnglish)
        if (text.id == id)
            return QString::fromUtf8(text.english);
    return QString();
}
