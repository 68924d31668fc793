#include "i18n/text_table.h"

#include <QCoreApplication>

QString LookupText(const TTextEntry* begin, const TTextEntry* end, int id)
{
    for (const TTextEntry* e = begin; e != end; ++e)
        if (e->id == id)
            return QCoreApplication::translate("QObject", e->english);
    return QString();
}
