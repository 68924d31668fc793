#pragma once
// Hand-made BMP files as other programs write them: a BITMAPINFOHEADER (40 bytes) or BITMAPV4HEADER (108
// bytes) picture of 16 or 32 bits, and palette pictures after a BITMAPINFOHEADER or an OS/2
// BITMAPCOREHEADER (12 bytes, 3-byte palette entries). Rows bottom-up, each padded to 4 bytes; pixels given
// top row first.

#include <QByteArray>

#include <cstdint>
#include <vector>

inline void BmpFixturePut(QByteArray& b, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b.append(char(v >> (8 * i)));
}

// Rows of w pixels of bits (1, 4, 8, 16, 32) each, bottom-up and padded.
inline QByteArray BmpFixtureRows(int w, int h, int bits, const std::vector<uint32_t>& pixels)
{
    QByteArray rows;
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row;
        uint32_t acc = 0;
        int filled = 0;
        for (int x = 0; x < w; ++x) {
            const uint32_t p = pixels[size_t(y * w + x)];
            if (bits >= 8) {
                BmpFixturePut(row, p, bits / 8);
                continue;
            }
            acc = acc << bits | p;
            filled += bits;
            if (filled == 8) {
                row.append(char(acc));
                acc = 0;
                filled = 0;
            }
        }
        if (filled > 0)
            row.append(char(acc << (8 - filled)));
        while (row.size() % 4)
            row.append('\0');
        rows += row;
    }
    return rows;
}

// A 16- or 32-bit picture: compression 0 (BI_RGB) or 3 (BI_BITFIELDS) with masks (red, green, blue and, in a
// header of 56 bytes or more, alpha), after a 40-byte header or inside a longer one (52, 56, 64 or 108 bytes).
inline QByteArray BmpFieldsFile(int headerSize, int bits, uint32_t compression, const std::vector<uint32_t>& masks,
                                int w, int h, const std::vector<uint32_t>& pixels)
{
    const QByteArray rows = BmpFixtureRows(w, h, bits, pixels);
    QByteArray info;
    BmpFixturePut(info, uint32_t(headerSize), 4);
    BmpFixturePut(info, uint32_t(w), 4);
    BmpFixturePut(info, uint32_t(h), 4);
    BmpFixturePut(info, 1, 2);
    BmpFixturePut(info, uint32_t(bits), 2);
    BmpFixturePut(info, compression, 4);
    BmpFixturePut(info, uint32_t(rows.size()), 4);
    for (int i = 0; i < 4; ++i)  // resolution, colours used and important
        BmpFixturePut(info, i < 2 ? 2835u : 0u, 4);
    for (size_t i = 0; compression == 3 && i < masks.size() && (headerSize > 40 ? 44 + 4 * int(i) <= headerSize : i < 3);
         ++i)
        BmpFixturePut(info, masks[i], 4);
    while (headerSize > 40 && info.size() < headerSize)
        info.append('\0');
    QByteArray file("BM");
    BmpFixturePut(file, uint32_t(14 + info.size() + rows.size()), 4);
    BmpFixturePut(file, 0, 4);
    BmpFixturePut(file, uint32_t(14 + info.size()), 4);
    return file + info + rows;
}

// A picture of 1, 4 or 8 bits with the palette given (0xRRGGBB, as many entries as given, which may be fewer
// than the depth holds), the pixels right after it: after an OS/2 header (headerSize 12) in 3-byte entries,
// after a 40-byte header that counts no colours in 4-byte ones.
inline QByteArray PaletteBmpFile(int headerSize, int bits, int w, int h, const std::vector<uint32_t>& palette,
                                 const std::vector<uint32_t>& indices)
{
    const QByteArray rows = BmpFixtureRows(w, h, bits, indices);
    QByteArray info;
    BmpFixturePut(info, uint32_t(headerSize), 4);
    const int side = headerSize == 12 ? 2 : 4;
    BmpFixturePut(info, uint32_t(w), side);
    BmpFixturePut(info, uint32_t(h), side);
    BmpFixturePut(info, 1, 2);
    BmpFixturePut(info, uint32_t(bits), 2);
    if (headerSize == 40) {
        BmpFixturePut(info, 0, 4);  // BI_RGB
        BmpFixturePut(info, uint32_t(rows.size()), 4);
        for (int i = 0; i < 4; ++i)  // resolution, colours used (none told) and important
            BmpFixturePut(info, i < 2 ? 2835u : 0u, 4);
    }
    for (uint32_t c : palette)
        BmpFixturePut(info, c, headerSize == 12 ? 3 : 4);  // blue, green, red (, 0)
    QByteArray file("BM");
    BmpFixturePut(file, uint32_t(14 + info.size() + rows.size()), 4);
    BmpFixturePut(file, 0, 4);
    BmpFixturePut(file, uint32_t(14 + info.size()), 4);
    return file + info + rows;
}

// A picture of 1, 4 or 8 bits after a 40-byte header that counts its palette's entries, with the pixel offset
// given (-1: right after the palette; 54 with a palette puts the pixels where the palette is).
inline QByteArray CountedPaletteBmpFile(int bits, int w, int h, const std::vector<uint32_t>& palette,
                                        const std::vector<uint32_t>& indices, int pixelsAt = -1)
{
    const QByteArray rows = BmpFixtureRows(w, h, bits, indices);
    QByteArray info;
    for (uint32_t v : {40u, uint32_t(w), uint32_t(h)})
        BmpFixturePut(info, v, 4);
    BmpFixturePut(info, 1, 2);
    BmpFixturePut(info, uint32_t(bits), 2);
    for (uint32_t v : {0u, uint32_t(rows.size()), 2835u, 2835u, uint32_t(palette.size()), 0u})
        BmpFixturePut(info, v, 4);
    for (uint32_t c : palette)
        BmpFixturePut(info, c, 4);
    QByteArray file("BM");
    BmpFixturePut(file, uint32_t(14 + info.size() + rows.size()), 4);
    BmpFixturePut(file, 0, 4);
    BmpFixturePut(file, uint32_t(pixelsAt >= 0 ? pixelsAt : 14 + info.size()), 4);
    return file + info + rows;
}

// A run-length coded picture (8 bits: compression 1, 4 bits: 2) of h rows, bottom-up, with the palette given
// and its codes as they stand.
inline QByteArray RunsBmpFile(int bits, int w, int h, const std::vector<uint32_t>& palette,
                              const std::vector<uint8_t>& codes)
{
    QByteArray info;
    for (uint32_t v : {40u, uint32_t(w), uint32_t(h)})
        BmpFixturePut(info, v, 4);
    BmpFixturePut(info, 1, 2);
    BmpFixturePut(info, uint32_t(bits), 2);
    for (uint32_t v : {bits == 8 ? 1u : 2u, uint32_t(codes.size()), 2835u, 2835u, uint32_t(palette.size()), 0u})
        BmpFixturePut(info, v, 4);
    for (uint32_t c : palette)
        BmpFixturePut(info, c, 4);
    QByteArray file("BM");
    BmpFixturePut(file, uint32_t(14 + info.size() + int(codes.size())), 4);
    BmpFixturePut(file, 0, 4);
    BmpFixturePut(file, uint32_t(14 + info.size()), 4);
    return file + info + QByteArray(reinterpret_cast<const char*>(codes.data()), int(codes.size()));
}
