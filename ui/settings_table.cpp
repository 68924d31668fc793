/*
 * Turns one setting from the store's QVariant into the type its table row asks for, and back. An
 * invalid QVariant stands for "no value" on the way in, so a missing key, unreadable text and a
 * null store all end at the row's absent value.
 */
#include "ui/settings_table.h"

#include <cmath>

#include "app/qt_settings_store.h"
#include "canvas/base/app_services.h"

QVariant ConvertSettingValue(const QVariant& stored, ESettingType type)
{
    if (!stored.isValid())
        return QVariant();
    bool ok = false;
    switch (type) {
    case ESettingType::Bool: {
        if (stored.type() == QVariant::Bool)
            return stored;
        bool b = false;
        return ParseSettingBool(stored.toString().trimmed().toStdString(), b) ? QVariant(b) : QVariant();
    }
    case ESettingType::Int: {
        const int v = stored.toInt(&ok);
        return ok ? QVariant(v) : QVariant();
    }
    case ESettingType::UInt: {
        const uint v = stored.toUInt(&ok);
        return ok ? QVariant(v) : QVariant();
    }
    case ESettingType::Double: {
        const double v = stored.toDouble(&ok);
        // Text such as "nan" or "inf" can parse as a double; isfinite turns it away.
        return ok && std::isfinite(v) ? QVariant(v) : QVariant();
    }
    case ESettingType::UChar: {
        // Parsed as int, so that a number outside the range is clamped instead of wrapping: 300
        // gives 255, -5 gives 0.
        const int v = stored.toInt(&ok);
        return ok ? QVariant(v < 0 ? 0 : v > 255 ? 255 : v) : QVariant();
    }
    case ESettingType::String:
        return stored.canConvert<QString>() ? QVariant(stored.toString()) : QVariant();
    case ESettingType::Call:
        break;
    }
    return QVariant();
}

QVariant StoredSettingValue(const QVariant& value, ESettingType type)
{
    if (type == ESettingType::UChar) {
        const int v = value.toInt();
        // fromValue keeps the type uchar; QVariant(uchar) would promote to int and store a plain
        // number.
        return QVariant::fromValue<uchar>(uchar(v < 0 ? 0 : v > 255 ? 255 : v));
    }
    return value;
}

QVariant ReadSettingRow(const CQtSettingsStore* store, const char* key, ESettingType type, const QVariant& absent)
{
    const QVariant value = store ? ConvertSettingValue(store->Value(QLatin1String(key)), type) : QVariant();
    return value.isValid() ? value : absent;
}

void WriteSettingRow(CQtSettingsStore& store, const char* key, ESettingType type, const QVariant& value)
{
    store.SetValue(QLatin1String(key), StoredSettingValue(value, type));
}
