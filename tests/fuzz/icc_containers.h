#pragma once
// Test-side builders of the files that carry an embedded ICC profile: a JPEG (written by Qt) with APP2
// segments inserted after its start marker, and a small PNG put together chunk by chunk with an "iCCP"
// chunk before its image data.

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <vector>

#include "core/util/crc32.h"
#include "core/util/zlib_helpers.h"

namespace icc_test {

inline void AppendBE16(QByteArray& b, int v)
{
    b.append(char((v >> 8) & 0xFF));
    b.append(char(v & 0xFF));
}

inline void AppendBE32(QByteArray& b, uint32_t v)
{
    AppendBE16(b, int(v >> 16));
    AppendBE16(b, int(v & 0xFFFF));
}

// A small picture saved by Qt as JPEG (no profile of its own).
inline QByteArray QtJpeg(int w = 8, int h = 8)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 30, y * 30, 128));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return image.save(&buffer, "JPG") ? bytes : QByteArray();
}

// An APP2 segment: the 12-byte identifier, sequence number, count and payload.
inline QByteArray JpegApp2(const QByteArray& identifier12, int sequence, int count, const QByteArray& payload)
{
    QByteArray s("\xFF\xE2", 2);
    AppendBE16(s, 2 + 12 + 2 + payload.size());
    QByteArray id = identifier12.left(12);
    id.append(QByteArray(12 - id.size(), '\0'));
    s.append(id);
    s.append(char(sequence));
    s.append(char(count));
    s.append(payload);
    return s;
}

inline QByteArray IccIdentifier() { return QByteArray("ICC_PROFILE\0", 12); }

// The JPEG with the segments inserted right after its start-of-image marker.
inline QByteArray JpegWithSegments(const QByteArray& jpeg, const std::vector<QByteArray>& segments)
{
    QByteArray out = jpeg.left(2);
    for (const QByteArray& s : segments)
        out.append(s);
    out.append(jpeg.mid(2));
    return out;
}

// The profile split into `parts` ICC segments (nearly equal payloads), with a foreign APP2 segment after
// the first one when foreign is set.
inline QByteArray JpegWithProfile(const QByteArray& jpeg, const QByteArray& profile, int parts, bool foreign)
{
    std::vector<QByteArray> segments;
    const int step = (profile.size() + parts - 1) / parts;
    for (int i = 0; i < parts; ++i) {
        segments.push_back(JpegApp2(IccIdentifier(), i + 1, parts, profile.mid(i * step, step)));
        if (foreign && i == 0)
            segments.push_back(JpegApp2(QByteArray("MPF\0", 4), 0, 0, QByteArray(40, '\x5A')));
    }
    return JpegWithSegments(jpeg, segments);
}

// length, type, data, CRC of type and data.
inline QByteArray PngChunk(const char* type, const QByteArray& data)
{
    QByteArray c;
    AppendBE32(c, uint32_t(data.size()));
    QByteArray body(type, 4);
    body.append(data);
    c.append(body);
    CCrc32 crc;
    AppendBE32(c, crc.Compute(body.constData(), size_t(body.size())));
    return c;
}

inline QByteArray ZlibStream(const QByteArray& data)
{
    QByteArray out(data.size() + data.size() / 8 + 1024, '\0');
    int n = 0;
    if (!ZlibCompress(data.constData(), data.size(), out.data(), n, out.size()))
        return QByteArray();
    out.resize(n);
    return out;
}

// The iCCP chunk's data: name, NUL, method byte, the profile compressed by zlib.
inline QByteArray IccpData(const QByteArray& profile, int method, const QByteArray& name = "ICC Profile")
{
    QByteArray d = name;
    d.append('\0');
    d.append(char(method));
    d.append(ZlibStream(profile));
    return d;
}

// A 2 x 2 opaque RGB PNG with the given chunks between IHDR and IDAT.
inline QByteArray PngWith(const std::vector<QByteArray>& chunks)
{
    QByteArray png("\x89PNG\r\n\x1A\n", 8);
    QByteArray ihdr;
    AppendBE32(ihdr, 2);
    AppendBE32(ihdr, 2);
    ihdr.append("\x08\x02\x00\x00\x00", 5);
    png.append(PngChunk("IHDR", ihdr));
    for (const QByteArray& c : chunks)
        png.append(c);
    const QByteArray rows("\x00\xFF\x00\x00\x00\xFF\x00\x00\x00\x00\xFF\x80\x80\x80", 14);
    png.append(PngChunk("IDAT", ZlibStream(rows)));
    png.append(PngChunk("IEND", QByteArray()));
    return png;
}

inline QByteArray PngWithIccp(const QByteArray& profile, int method)
{
    return PngWith({PngChunk("iCCP", IccpData(profile, method))});
}

}  // namespace icc_test
