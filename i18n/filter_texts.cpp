#include "i18n/filter_texts.h"

#include "i18n/text_table.h"

namespace {

const TTextEntry kFilterTexts[] = {
    {1700, "Brightness/Contrast"},
    {1701, "Brightness"},
    {1702, "Contrast"},
    {1703, "Preview"},
};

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

}  // namespace

QString trFilter(int id)
{
    if (id < kFilterPatternFirst || id > kFilterPatternLast)
        return LookupText(kFilterTexts, id);
    return QString::fromUtf8(kFilterPatternEnglish[id - kFilterPatternFirst]);
}
