#pragma once
// A table of settings keys, read in table order from one settings store and written back in the same
// order. A row names its key, the type its value is read as, the value applied when the key is missing
// (invalid: nothing is applied), and its target: read receives the value converted to the type (a stored
// value that does not read as the type counts as missing), write gives the value to store (null: the key is
// never written). A row of type Call reads and writes the store itself (read then gets an invalid value); after
// runs once the row is done, whether or not its key was present.
//
// Adding a key is one row in the right place of the table.

#include <QVariant>

#include <vector>

class CQtSettingsStore;

enum class ESettingType { Bool, Int, UInt, Double, String, UChar, Call };

template <class Target>
struct TSettingsRow {
    const char* key;
    ESettingType type;
    QVariant absent;
    void (*read)(Target& target, const QVariant& value);
    QVariant (*write)(Target& target);
    void (*after)(Target& target) = nullptr;
};

// The stored value as the type: bool from "true"/"false"/"1"/"0", numbers from their text (a double must be
// finite), 8-bit values clamped to 0..255; invalid when it does not read.
QVariant ConvertSettingValue(const QVariant& stored, ESettingType type);
// The value in the form the file keeps it: 8-bit values as serialised unsigned chars, others as given.
QVariant StoredSettingValue(const QVariant& value, ESettingType type);
// The row's value from the store: converted, or the absent value when missing or unreadable (or without a
// store).
QVariant ReadSettingRow(const CQtSettingsStore* store, const char* key, ESettingType type, const QVariant& absent);
void WriteSettingRow(CQtSettingsStore& store, const char* key, ESettingType type, const QVariant& value);

template <class Target>
void ReadSettingsRows(const std::vector<TSettingsRow<Target>>& rows, Target& target, const CQtSettingsStore* store)
{
    for (const TSettingsRow<Target>& row : rows) {
        if (row.type == ESettingType::Call) {
            if (row.read)
                row.read(target, QVariant());
        } else if (row.read) {
            const QVariant value = ReadSettingRow(store, row.key, row.type, row.absent);
            if (value.isValid())
                row.read(target, value);
        }
        if (row.after)
            row.after(target);
    }
}

template <class Target>
void WriteSettingsRows(const std::vector<TSettingsRow<Target>>& rows, Target& target, CQtSettingsStore& store)
{
    for (const TSettingsRow<Target>& row : rows) {
        if (!row.write)
            continue;
        const QVariant value = row.write(target);
        if (row.type != ESettingType::Call && value.isValid())
            WriteSettingRow(store, row.key, row.type, value);
    }
}
