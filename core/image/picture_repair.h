#pragma once
// Where Qt's PNG and BMP readers misread a picture, what to change: the file as the reader is to see it,
// and the pixels it gave afterwards.
//   - PNG, 16-bit RGB with a tRNS colour: Qt reads the rows as if they had alpha. It reads the file without
//     the chunk, and the pixels of that colour become transparent.
//   - BMP, fields of fewer than 8 bits (16-bit pictures, 32-bit bit fields): Qt shifts each field up
//     (31 of 5 bits reads 248). Each is expanded by repeating its bits (v << 3 | v >> 2 for 5 bits).
//   - BMP whose header puts the pixels inside the palette it counts (an OS/2 header counts all its depth
//     holds): Qt reads a full palette and the pixels after it. Where the file holds the whole palette and
//     the rows after it, it reads the palette whole and the pixels from where the header puts them; where
//     the header puts them right after itself, the file is read as it is (the pixels after the palette).
//     A palette the file lacks is filled up with black to the full size, the pixels read from where the
//     header puts them.
//   - BMP of a 52- or 56-byte header, which Qt does not read, or of a 64-byte one with bit fields, whose
//     masks Qt looks for after it: read as a version 4 header with the masks each keeps inside.

#include <QByteArray>
#include <QImage>

#include <array>
#include <cstdint>
#include <vector>

#include "core/image/spliced_device.h"

class QIODevice;

// n bytes at offset at of the device, its position kept; fewer at its end.
QByteArray ReadAtKept(QIODevice& device, qint64 at, qint64 n);

struct TPictureRepair {
    std::vector<CSplicedDevice::TPiece> pieces;  // empty: the file is read as it is
    bool keyRgb16 = false;                       // the colour below becomes transparent
    std::array<uint16_t, 3> key = {0, 0, 0};
    std::array<int, 4> fieldBits = {0, 0, 0, 0};  // red, green, blue, alpha: 1..7 to expand, 0 as read
};

// The repair of the picture of the given format ("png", "bmp") that starts at start on the device; nothing
// for other formats, pictures Qt reads right, or a sequential device. Leaves the device's position as it was.
TPictureRepair PlanPictureRepair(QIODevice& device, qint64 start, const QByteArray& format);
// The pixels the plan changes, in place (the picture's format may change).
void ApplyPictureRepair(const TPictureRepair& repair, QImage& image);

// v of bits bits (1..8) as 8 bits, its bits repeated: 5 bits give v << 3 | v >> 2, 6 bits v << 2 | v >> 4.
uint8_t ExpandFieldTo8(uint32_t v, int bits);
