/*
 * Builds reason records whose English text is filled at once from the format and the same
 * arguments the record keeps.
 */
#include "core/util/reason.h"

TReason MakeReason(int id, const char* format, const QStringList& args)
{
    TReason reason;
    reason.id = id;
    reason.args = args;
    reason.english = FillReasonArgs(QString::fromUtf8(format), args);
    return reason;
}

QString FillReasonArgs(const QString& format, const QStringList& args)
{
    QString out;
    out.reserve(format.size());
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == QLatin1Char('%') && i + 1 < format.size()) {
            // digitValue is -1 for a non-digit, so "%x" and "%0" are copied as they stand. Only
            // one digit is read: "%12" is argument 1 followed by "2".
            const int n = format[i + 1].digitValue();
            if (n >= 1 && n <= args.size()) {
                out += args[n - 1];
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}
