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

}  // namespace

QString trFilter(int id)
{
    if (id < kFilterPatternFirst || id > kFilterPatternLast)
        return QString();
    return QString::fromUtf8(kFilterPatternEnglish[id - kFilterPatternFirst]);
}
