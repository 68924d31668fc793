#include "core/image/picture_repair.h"

#include "core/image/picture_short.h"

#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <bitset>

QByteArray ReadAtKept(QIODevice& device, qint64 at, qint64 n)
{
    const qint64 was = device.pos();
    QByteArray bytes;
    if (device.seek(at))
        bytes = device.read(n);
    device.seek(was);
    return bytes;
}

namespace {

template <class T>
T Be(const QByteArray& b, int i)
{
    return qFromBigEndian<T>(b.constData() + i);
}
template <class T>
T Le(const QByteArray& b, int i)
{
    return qFromLittleEndian<T>(b.constData() + i);
}

// A 16-bit RGB PNG's tRNS colour, as a file without the chunk and the colour to clear.
void PlanPng(QIODevice& device, qint64 start, TPictureRepair& repair)
{
    const QByteArray head = ReadAtKept(device, start, 33);
    if (head.size() < 33 || !head.startsWith("\x89PNG\r\n\x1a\n") || head.mid(12, 4) != "IHDR")
        return;
    const int depth = uint8_t(head[24]), colourType = uint8_t(head[25]);
    if (depth != 16 || colourType != 2)
        return;
    const qint64 end = device.size();
    qint64 at = start + 8;
    while (at + 12 <= end) {
        const QByteArray chunk = ReadAtKept(device, at, 8);
        if (chunk.size() < 8)
            return;
        const qint64 length = Be<quint32>(chunk, 0);
        const QByteArray type = chunk.mid(4, 4);
        if (type == "IDAT" || length > 0x7FFFFFFF)
            return;
        if (type == "tRNS") {
            const QByteArray key = ReadAtKept(device, at + 8, 6);
            // The reader leaves a chunk of another length alone, and so reads the picture right.
            if (length != 6 || key.size() < 6)
                return;
            repair.keyRgb16 = true;
            repair.key = {Be<quint16>(key, 0), Be<quint16>(key, 2), Be<quint16>(key, 4)};
            repair.pieces = {CSplicedDevice::TPiece::Source(start, at - start),
                             CSplicedDevice::TPiece::Source(at + 12 + length, end - (at + 12 + length))};
            return;
        }
        at += 12 + length;
    }
}

// The bits of a contiguous field mask, or 0.
int FieldBits(uint32_t mask)
{
    if (mask == 0)
        return 0;
    uint32_t m = mask;
    while (!(m & 1u))
        m >>= 1;
    return (m & (m + 1)) == 0 ? int(std::bitset<32>(m).count()) : 0;
}

// A version 4 header (108 bytes) of the fields of a 52-, 56- or 64-byte one and the masks it keeps
// inside (red, green, blue, and alpha but in 52 bytes), the file header before it.
QByteArray BmpVersion4Header(const QByteArray& head, uint32_t headerSize)
{
    QByteArray header = head.left(14 + 40);
    qToLittleEndian<quint32>(108u, header.data() + 14);
    header += head.mid(14 + 40, headerSize == 52 ? 12 : 16);
    header.append(QByteArray(14 + 108 - header.size(), '\0'));
    return header;
}

void PlanBmp(QIODevice& device, qint64 start, TPictureRepair& repair)
{
    const QByteArray head = ReadAtKept(device, start, 14 + 124);
    if (head.size() < 26 || !head.startsWith("BM"))
        return;
    const qint64 size = device.size() - start;
    const uint32_t pixelsAt = Le<quint32>(head, 10), headerSize = Le<quint32>(head, 14);
    const bool os2 = headerSize == 12;
    if (!BmpHeaderFormKnown(headerSize) || (!os2 && head.size() < int(14 + headerSize)))
        return;
    const int bits = Le<quint16>(head, os2 ? 24 : 28);
    const uint32_t compression = os2 ? 0u : Le<quint32>(head, 30);
    const bool fields = compression == 3 && (bits == 16 || bits == 32);
    // Qt reads neither the 52- nor the 56-byte form, and looks for the masks of a 64-byte one after it: each
    // is read as a version 4 header, its pixels and palette moved behind it.
    const qint64 headerEnd = 14 + qint64(headerSize);
    QByteArray header = head.left(int(headerEnd));
    if (headerSize == 52 || headerSize == 56 || (headerSize == 64 && fields))
        header = BmpVersion4Header(head, headerSize);
    const qint64 grown = header.size() - headerEnd;
    const auto rest = [&](qint64 from) { return CSplicedDevice::TPiece::Source(start + from, size - from); };
    const auto headerOnly = [&] {
        if (grown == 0)
            return;
        if (pixelsAt >= headerEnd)
            qToLittleEndian<quint32>(quint32(pixelsAt + grown), header.data() + 10);
        repair.pieces = {CSplicedDevice::TPiece::Own(header), rest(headerEnd)};
    };
    if (bits == 1 || bits == 4 || bits == 8) {
        // The palette right after the header, as many entries as the header counts (all the depth holds
        // when it counts none; an OS/2 header never does), of 3 bytes (OS/2) or 4.
        const qint64 tableAt = headerEnd, entry = os2 ? 3 : 4;
        const uint32_t counted = os2 ? 0u : Le<quint32>(head, 46);
        const qint64 full = counted ? qint64(counted) : qint64(1) << bits;
        if (pixelsAt < tableAt || full > 256) {
            headerOnly();
            return;
        }
        const qint64 have = (qint64(pixelsAt) - tableAt) / entry;
        // Pixels said to start right after the header of a file that holds the whole palette there: the
        // palette is whole and the pixels follow it, as Qt reads the file as it is.
        if (have >= full || (pixelsAt == tableAt && size >= tableAt + entry * full)) {
            headerOnly();
            return;
        }
        // Pixels said to start inside the palette of a file that holds it whole and its rows after it: the
        // palette is read whole, the pixels from where the header puts them.
        const qint64 w = os2 ? qint64(int16_t(Le<quint16>(head, 18))) : qint64(int32_t(Le<quint32>(head, 18)));
        const qint64 h = os2 ? qint64(int16_t(Le<quint16>(head, 20))) : qint64(int32_t(Le<quint32>(head, 22)));
        // (The last row's padding may be missing.)
        const qint64 stride = (w * bits + 31) / 32 * 4, rows = qAbs(h);
        const bool whole = compression == 0 && stride > 0 && rows > 0 &&
                           size >= tableAt + entry * full + stride * (rows - 1) + (w * bits + 7) / 8;
        qToLittleEndian<quint32>(quint32(header.size() + entry * full), header.data() + 10);
        if (whole) {
            repair.pieces = {CSplicedDevice::TPiece::Own(header),
                             CSplicedDevice::TPiece::Source(start + tableAt, entry * full), rest(pixelsAt)};
            return;
        }
        // A palette the file lacks: what it holds, then black.
        repair.pieces = {CSplicedDevice::TPiece::Own(header),
                         CSplicedDevice::TPiece::Source(start + tableAt, entry * have),
                         CSplicedDevice::TPiece::Own(QByteArray(int(entry * (full - have)), '\0')), rest(pixelsAt)};
        return;
    }
    headerOnly();
    if (os2)
        return;
    // The masks after a 40-byte header or in a longer one, alpha in those of 56 bytes and more.
    uint32_t masks[4] = {0x7C00u, 0x03E0u, 0x001Fu, 0};
    if (fields) {
        if (head.size() < 66)
            return;
        for (int i = 0; i < 3; ++i)
            masks[i] = Le<quint32>(head, 54 + 4 * i);
        masks[3] = headerSize >= 56 ? Le<quint32>(head, 66) : 0u;
    } else if (!(compression == 0 && bits == 16)) {
        return;
    }
    for (int i = 0; i < 4; ++i) {
        const int n = FieldBits(masks[i]);
        repair.fieldBits[size_t(i)] = n <= 7 ? n : 0;
    }
}

// 256 entries mapping what Qt read for a field of bits bits (the value shifted up to the top) to its expansion.
std::array<uint8_t, 256> FieldTable(int bits)
{
    std::array<uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[size_t(c)] = bits >= 1 && bits <= 7 ? ExpandFieldTo8(uint32_t(c) >> (8 - bits), bits) : uint8_t(c);
    return t;
}

void ClearKeyRgb16(const std::array<uint16_t, 3>& key, QImage& image)
{
    if (image.format() != QImage::Format_RGBA64)
        image = image.convertToFormat(QImage::Format_RGBA64);
    for (int y = 0; y < image.height(); ++y) {
        QRgba64* row = reinterpret_cast<QRgba64*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (row[x].red() == key[0] && row[x].green() == key[1] && row[x].blue() == key[2])
                row[x].setAlpha(0);
    }
}

void ExpandFields(const std::array<int, 4>& bits, QImage& image)
{
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
        return;
    const bool alpha = image.format() == QImage::Format_ARGB32;
    const std::array<uint8_t, 256> r = FieldTable(bits[0]), g = FieldTable(bits[1]), b = FieldTable(bits[2]),
                                   a = FieldTable(alpha ? bits[3] : 0);
    for (int y = 0; y < image.height(); ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const uint32_t p = row[x];
            row[x] = uint32_t(a[p >> 24]) << 24 | uint32_t(r[p >> 16 & 0xFF]) << 16 | uint32_t(g[p >> 8 & 0xFF]) << 8 |
                     b[p & 0xFF];
        }
    }
}

}  // namespace

uint8_t ExpandFieldTo8(uint32_t v, int bits)
{
    if (bits <= 0 || bits > 8)
        return 0;
    v &= (1u << bits) - 1u;
    uint32_t out = 0;
    for (int shift = 8 - bits; shift > -bits; shift -= bits)
        out |= shift >= 0 ? v << shift : v >> -shift;
    return uint8_t(out);
}

TPictureRepair PlanPictureRepair(QIODevice& device, qint64 start, const QByteArray& format)
{
    TPictureRepair repair;
    if (device.isSequential() || start < 0)
        return repair;
    if (format == "png")
        PlanPng(device, start, repair);
    else if (format == "bmp")
        PlanBmp(device, start, repair);
    return repair;
}

void ApplyPictureRepair(const TPictureRepair& repair, QImage& image)
{
    if (image.isNull())
        return;
    if (repair.keyRgb16)
        ClearKeyRgb16(repair.key, image);
    if (std::any_of(repair.fieldBits.begin(), repair.fieldBits.end(), [](int n) { return n != 0; }))
        ExpandFields(repair.fieldBits, image);
}
