#pragma once
// A hand-made GIF of four colours: one frame covering the screen, its pixels (0..3, top row first) as
// 3-bit LZW codes with a clear code before every second pixel, so that the code size never grows. A row of
// 16 pixels takes 9 bytes of the data; the data is one sub-block while it is under 256 bytes.

#include <QByteArray>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

struct TGifFixture {
    QByteArray bytes;
    int dataAt = 0;  // the first byte of the frame's LZW data
};

inline TGifFixture FourColourGif(int w, int h, const std::vector<uint32_t>& palette, const std::vector<uint8_t>& pixels,
                                 bool interlaced, int transparent = -1)
{
    const auto le16 = [](QByteArray& b, int v) {
        b.append(char(v & 0xFF));
        b.append(char(v >> 8 & 0xFF));
    };
    TGifFixture gif;
    QByteArray& b = gif.bytes;
    b = "GIF89a";
    le16(b, w);
    le16(b, h);
    b.append(char(0x81));  // a global table of four colours
    b.append('\0');
    b.append('\0');
    for (size_t i = 0; i < 4; ++i) {
        const uint32_t c = i < palette.size() ? palette[i] : 0u;
        b.append(char(c >> 16 & 0xFF));
        b.append(char(c >> 8 & 0xFF));
        b.append(char(c & 0xFF));
    }
    if (transparent >= 0) {
        b.append("\x21\xF9\x04\x01\x00\x00", 6);
        b.append(char(transparent));
        b.append('\0');
    }
    b.append(char(0x2C));
    le16(b, 0);
    le16(b, 0);
    le16(b, w);
    le16(b, h);
    b.append(char(interlaced ? 0x40 : 0));
    b.append(char(2));  // minimum code size: clear 4, end 5
    // The rows in stream order: an interlaced frame's passes.
    std::vector<int> order;
    for (const auto& pass : {std::pair<int, int>{0, 8}, {4, 8}, {2, 4}, {1, 2}})
        for (int y = pass.first; interlaced && y < h; y += pass.second)
            order.push_back(y);
    for (int y = 0; !interlaced && y < h; ++y)
        order.push_back(y);
    QByteArray codes;
    uint32_t bits = 0;
    int count = 0, emitted = 0;
    const auto put = [&](int code) {
        bits |= uint32_t(code) << count;
        count += 3;
        while (count >= 8) {
            codes.append(char(bits & 0xFF));
            bits >>= 8;
            count -= 8;
        }
    };
    for (int y : order)
        for (int x = 0; x < w; ++x) {
            if (emitted++ % 2 == 0)
                put(4);
            put(pixels[size_t(y * w + x)] & 3);
        }
    put(5);
    if (count > 0)
        codes.append(char(bits & 0xFF));
    for (int at = 0; at < codes.size(); at += 255) {
        const int n = std::min(255, int(codes.size()) - at);
        b.append(char(n));
        if (at == 0)
            gif.dataAt = b.size();
        b.append(codes.mid(at, n));
    }
    b.append('\0');
    b.append(char(0x3B));
    return gif;
}
