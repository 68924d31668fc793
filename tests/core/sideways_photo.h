#pragma once
// A photo as cameras and phones store it: 67 x 45 pixels with an Exif orientation of 6 (turn it a quarter
// clockwise to show it), so that it shows 45 x 67. Its stored top-left quarter is red, the rest blue;
// upright, the red quarter is at the top right.

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <cstdint>

constexpr int kSidewaysPhotoW = 45;  // the upright size
constexpr int kSidewaysPhotoH = 67;

inline QByteArray SidewaysPhotoJpeg()
{
    QImage stored(kSidewaysPhotoH, kSidewaysPhotoW, QImage::Format_RGB32);
    stored.fill(0xFF0000FFu);
    for (int y = 0; y < kSidewaysPhotoW / 2; ++y)
        for (int x = 0; x < kSidewaysPhotoH / 2; ++x)
            stored.setPixel(x, y, 0xFFFF0000u);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!stored.save(&buffer, "JPEG", 95) || !jpeg.startsWith("\xFF\xD8"))
        return QByteArray();
    // APP1: "Exif", a big-endian TIFF header and one directory entry, 0x0112 (orientation) = 6.
    static const char kApp1[] = "\xFF\xE1\x00\x22"
                                "Exif\x00\x00"
                                "MM\x00\x2A\x00\x00\x00\x08"
                                "\x00\x01"
                                "\x01\x12\x00\x03\x00\x00\x00\x01\x00\x06\x00\x00"
                                "\x00\x00\x00\x00";
    jpeg.insert(2, QByteArray(kApp1, int(sizeof kApp1) - 1));
    return jpeg;
}

// Whether the pixel is the photo's red or its blue (the JPEG's rounding aside).
inline bool SidewaysPhotoRed(uint32_t argb) { return ((argb >> 16) & 0xFF) > 200 && (argb & 0xFF) < 60; }
inline bool SidewaysPhotoBlue(uint32_t argb) { return ((argb >> 16) & 0xFF) < 60 && (argb & 0xFF) > 200; }

// Whether pixel(x, y) shows the photo upright: red at the top right, blue at the top left and the bottom.
template <class Pixel>
bool SidewaysPhotoUpright(int w, int h, Pixel pixel)
{
    return w == kSidewaysPhotoW && h == kSidewaysPhotoH && SidewaysPhotoRed(pixel(40, 5)) &&
           SidewaysPhotoBlue(pixel(5, 5)) && SidewaysPhotoBlue(pixel(40, 60)) && SidewaysPhotoBlue(pixel(5, 60));
}
