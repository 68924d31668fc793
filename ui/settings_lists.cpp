/*
 * Reads and writes palettes, colour history and brush sizes as INI files, one numbered group for
 * each entry. Readers count up from 0 and stop at the first number whose marker key is missing, so
 * the numbering must have no gaps. Writers clear the file, write the entries from 0 and report
 * whether the sync succeeded. Both directions open the file through the same check, and a refused
 * file is neither read nor overwritten.
 */
#include "ui/settings_lists.h"

#include <QFileInfo>
#include <QSettings>

#include <cmath>
#include <memory>

#include "app/interface_helpers.h"
#include "canvas/base/ini_guard.h"
#include "ui/settings_table.h"

// The check runs before any QSettings object is made for the path. Null means refused, so each
// caller tests it; otherwise the caller owns the settings object.
std::unique_ptr<QSettings> OpenListFile(const QString& path)
{
    if (!IniFileHasOnlyPlainVariants(path))
        return nullptr;
    return std::unique_ptr<QSettings>(newIniSettings(path));
}

// The slash makes the number a QSettings group: entry 3 keeps its red under "3/r".
QString ListEntryPrefix(int n) { return QString::number(n) + QLatin1Char('/'); }

namespace {

// A missing or unreadable channel reads 0.
int ListChannel(const QSettings& s, const QString& key)
{
    return ConvertSettingValue(s.value(key), ESettingType::UChar).toInt();
}

// Alpha is not stored, so it is set to opaque here: r 18, g 52 and b 86 give 0xFF123456.
uint32_t ReadListColour(const QSettings& s, const QString& prefix)
{
    return 0xFF000000u | uint32_t(ListChannel(s, prefix + QLatin1String("r"))) << 16 |
           uint32_t(ListChannel(s, prefix + QLatin1String("g"))) << 8 | uint32_t(ListChannel(s, prefix + QLatin1String("b")));
}

void WriteListColour(QSettings& s, const QString& prefix, uint32_t colour)
{
    s.setValue(prefix + QLatin1String("r"), StoredSettingValue(int(colour >> 16 & 0xFF), ESettingType::UChar));
    s.setValue(prefix + QLatin1String("g"), StoredSettingValue(int(colour >> 8 & 0xFF), ESettingType::UChar));
    s.setValue(prefix + QLatin1String("b"), StoredSettingValue(int(colour & 0xFF), ESettingType::UChar));
}

// QSettings holds changes back until it syncs, so a failed write shows in the status only after
// sync().
bool FinishListFile(QSettings& s)
{
    s.sync();
    return s.status() == QSettings::NoError;
}

}  // namespace

// The list is emptied first, so a false return leaves it empty. A file that opens but has no
// entries still returns true, which tells an empty palette from a missing one.
bool ReadPaletteFile(const QString& path, std::vector<TPaletteColor>& colors)
{
    colors.clear();
    if (!QFileInfo(path).isFile())
        return false;
    std::unique_ptr<QSettings> s = OpenListFile(path);
    if (!s)
        return false;
    for (int n = 0;; ++n) {
        const QString p = ListEntryPrefix(n);
        // The name marks an entry as present, and the first gap ends the list: with 0, 1 and 3
        // stored, only two colours are read.
        if (!s->contains(p + QLatin1String("name")))
            break;
        colors.push_back(TPaletteColor{ReadListColour(*s, p), s->value(p + QLatin1String("name")).toString()});
    }
    return true;
}

bool WritePaletteFile(const QString& path, const std::vector<TPaletteColor>& colors)
{
    std::unique_ptr<QSettings> s = OpenListFile(path);
    if (!s)
        return false;
    // Without this, entries beyond the new end would survive: saving three colours over five would
    // read back as five.
    s->clear();
    for (size_t i = 0; i < colors.size(); ++i) {
        const QString p = ListEntryPrefix(int(i));
        s->setValue(p + QLatin1String("name"), colors[i].name);
        WriteListColour(*s, p, colors[i].colour);
    }
    return FinishListFile(*s);
}

void ReadColorHistoryFile(const QString& path, std::vector<TPaletteColor>& colors, size_t maxCount)
{
    colors.clear();
    if (!QFileInfo(path).isFile())
        return;
    std::unique_ptr<QSettings> s = OpenListFile(path);
    if (!s)
        return;
    // No name is stored for history colours, so red serves as the marker key and a fixed name is
    // filled in. A maxCount of 0 reads nothing.
    for (int n = 0; colors.size() < maxCount; ++n) {
        const QString p = ListEntryPrefix(n);
        if (!s->contains(p + QLatin1String("r")))
            break;
        colors.push_back(TPaletteColor{ReadListColour(*s, p), QStringLiteral("NONAME")});
    }
}

bool WriteColorHistoryFile(const QString& path, const std::vector<TPaletteColor>& colors)
{
    std::unique_ptr<QSettings> s = OpenListFile(path);
    if (!s)
        return false;
    s->clear();
    for (size_t i = 0; i < colors.size(); ++i)
        WriteListColour(*s, ListEntryPrefix(int(i)), colors[i].colour);
    return FinishListFile(*s);
}

// Appends to the caller's list without clearing it, unlike the colour readers. A missing or
// refused file therefore leaves the sizes already there in place.
void ReadBrushSizeFile(const QString& path, std::vector<double>& sizes)
{
    if (!QFileInfo(path).isFile())
        return;
    std::unique_ptr<QSettings> s = OpenListFile(path);
    if (!s)
        return;
    for (int n = 0;; ++n) {
        const QString key = ListEntryPrefix(n) + QLatin1String("size");
        if (!s->contains(key))
            break;
        bool ok = false;
        const double size = s->value(key).toDouble(&ok);
        // A value that is not a number, not finite or not above zero is skipped, but the count
        // goes on: 20, -3, 5 yields 20 and 5. Only a missing key ends the list.
        if (ok && std::isfinite(size) && size > 0)
            sizes.push_back(size);
    }
}

bool WriteBrushSizeFile(const QString& path, const std::vector<double>& sizes)
{
    std::unique_ptr<QSettings> s = OpenListFile(path);
    if (!s)
        return false;
    s->clear();
    for (size_t i = 0; i < sizes.size(); ++i)
        s->setValue(ListEntryPrefix(int(i)) + QLatin1String("size"), sizes[i]);
    return FinishListFile(*s);
}

std::vector<TPaletteColor> BuiltinPalette()
{
    // The bound and the reserve below must change together with the list. Too few values for the
    // bound would leave zeros at the end, which would be added as fully transparent entries.
    static const uint32_t kColours[110] = {
        0xFF000000, 0xFF1A1A1A, 0xFF343434, 0xFF4C4C4C, 0xFF656565, 0xFF7F7F7F, 0xFF9A9A9A, 0xFFB3B3B3, 0xFFCCCCCC,
        0xFFE5E5E5, 0xFFFFF6DF, 0xFFFFD79B, 0xFFFFBB7E, 0xFFF1A570, 0xFFDF7D4E, 0xFFD75C36, 0xFFB72129, 0xFFB7215A,
        0xFFB7215A, 0xFF7C156D, 0xFFFFF1DF, 0xFFFFF1DF, 0xFFFCA68E, 0xFFFF867E, 0xFFFC676B, 0xFFD0907E, 0xFFC27662,
        0xFFC56764, 0xFFBE5068, 0xFFB33F89, 0xFFFFE4D4, 0xFFF1B8A3, 0xFFEDAC93, 0xFFED9C7F, 0xFFEA8A6D, 0xFFDB5E4D,
        0xFFCC5448, 0xFFBA4032, 0xFF962229, 0xFF6A2528, 0xFFFFDCE1, 0xFFFFC6CD, 0xFFFFA6AF, 0xFFFF8994, 0xFFFF737E,
        0xFFFF505B, 0xFFF53E5D, 0xFFF5225A, 0xFFFC1C67, 0xFFDB0986, 0xFFFFFCD9, 0xFFFFF144, 0xFFFFC400, 0xFFFFAB36,
        0xFFFF8325, 0xFFFD510A, 0xFFFF1408, 0xFFFF3671, 0xFFFF0DA1, 0xFFFF37CB, 0xFFF8FF24, 0xFFDEFF25, 0xFFC8F150,
        0xFFB1E91D, 0xFFACD833, 0xFF49D11D, 0xFF21B84F, 0xFF259B71, 0xFF007B79, 0xFF00A9A6, 0xFF3DD1C3, 0xFF74F5E9,
        0xFF72F8FF, 0xFFB9FFF8, 0xFFE3FFFF, 0xFFCAF3FF, 0xFF8EE5FF, 0xFF47D5FF, 0xFF00A8FF, 0xFF0068C6, 0xFF0068C6,
        0xFF08367E, 0xFFDCE7FF, 0xFFA7C4FF, 0xFF64A1FF, 0xFF0065FF, 0xFF595EFF, 0xFF9595FF, 0xFFC3CAFF, 0xFFD9C3FF,
        0xFFC892FF, 0xFFAB64DC, 0xFF7C18C3, 0xFFE626C8, 0xFFDCDBCF, 0xFFE3D4CF, 0xFFF0D8DC, 0xFFE9CFDD, 0xFFDFD5E6,
        0xFFCAD9E6, 0xFFCAE2E6, 0xFFD8E9E0, 0xFFE2E9D8, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF,
        0xFFFFFF00, 0xFFFFFFFF};
    std::vector<TPaletteColor> colors;
    colors.reserve(110);
    for (uint32_t c : kColours)
        colors.push_back(TPaletteColor{c, QStringLiteral("NONAME")});
    return colors;
}
