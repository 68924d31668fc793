#include "canvas/base/ini_guard.h"

#include <QFile>
#include <QFileInfo>

#include "core/util/file_system.h"

namespace {

bool IsOctal(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('7'); }

int HexValue(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Every backslash escape of Qt's ini values decoded, wherever it stands (a superset of what the reader
// decodes, so nothing it would see is missed). The reader drops a backslash with any other character than
// an escape's; keepUnknown keeps that character instead, the reading of an escape the reader might know.
QString Unescape(const QString& in, bool keepUnknown)
{
    QString out;
    out.reserve(in.size());
    for (int i = 0; i < in.size(); ++i) {
        const QChar c = in[i];
        if (c != QLatin1Char('\\') || i + 1 >= in.size()) {
            out += c;
            continue;
        }
        const QChar n = in[++i];
        switch (n.unicode()) {
        case 'a': out += QChar(7); break;
        case 'b': out += QChar(8); break;
        case 'f': out += QChar(12); break;
        case 'n': out += QChar(10); break;
        case 'r': out += QChar(13); break;
        case 't': out += QChar(9); break;
        case 'v': out += QChar(11); break;
        case '\n': break;
        case 'x': {
            uint value = 0;
            while (i + 1 < in.size() && HexValue(in[i + 1]) >= 0)
                value = (value << 4) | uint(HexValue(in[++i]));
            out += QChar(ushort(value));
            break;
        }
        default:
            if (IsOctal(n)) {
                uint value = uint(n.unicode() - '0');
                while (i + 1 < in.size() && IsOctal(in[i + 1]))
                    value = (value << 3) | uint(in[++i].unicode() - '0');
                out += QChar(ushort(value));
            } else if (keepUnknown || n == QLatin1Char('"') || n == QLatin1Char('\'') || n == QLatin1Char('?') ||
                       n == QLatin1Char('\\')) {
                out += n;
            }
        }
    }
    return out;
}

// Qt 4 stream type ids (the ini reader's stream version): bool, int, uint, long long, unsigned long long,
// double, QChar, and long, short, char, unsigned long, unsigned short, unsigned char, float.
bool IsPlainVariantType(uint32_t id) { return id <= 7 || (id >= 129 && id <= 135); }

}  // namespace

bool IniTextHasOnlyPlainVariants(const QByteArray& text)
{
    // Without an at sign or an escape (one may stand for it, or split the tag) no variant can be read.
    if (!text.contains('@') && !text.contains('\\'))
        return true;
    // The whole text: the ini reader goes on past a NUL byte, so the scan must too. Both readings of an
    // unknown escape are scanned.
    const QString raw = QString::fromUtf8(text.constData(), text.size());
    static const QString kTag = QStringLiteral("@Variant(");
    for (bool keepUnknown : {false, true}) {
        const QString plain = Unescape(raw, keepUnknown);
        for (int at = plain.indexOf(kTag); at >= 0; at = plain.indexOf(kTag, at + 1)) {
            const int start = at + kTag.size();
            if (start + 4 > plain.size())
                continue;  // too short to name a type: Qt reads nothing
            uint32_t id = 0;
            for (int k = 0; k < 4; ++k) {
                const ushort u = plain[start + k].unicode();
                id = (id << 8) | (u <= 0xFF ? u : uint32_t('?'));
            }
            if (!IsPlainVariantType(id))
                return false;
        }
    }
    return true;
}

bool IniFileHasOnlyPlainVariants(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return true;
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    return IniTextHasOnlyPlainVariants(file.readAll());
}

QString RefusedIniFilePath(const QString& path) { return path + QStringLiteral(".refused"); }

bool SetAsideRefusedIniFile(const QString& path)
{
    QFile file(path);
    // What Qt cannot open it cannot decode either.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return true;
    const bool plain = IniTextHasOnlyPlainVariants(file.readAll());
    file.close();
    return plain || RenameFileReplace(path, RefusedIniFilePath(path));
}

std::unique_ptr<QSettings> OpenPlainIniFile(const QString& path)
{
    if (!SetAsideRefusedIniFile(path))
        return nullptr;
    auto settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    settings->setIniCodec("UTF-8");
    return settings;
}
