#pragma once
// PSD files as other programs write them, built byte by byte to the format's public structure: layer
// records with any channel list, mask data of 20 or 36 bytes or with mask parameters, blending ranges and
// additional blocks, and a raw merged image. For the reader's tests and the fuzz seeds.

#include <QByteArray>

#include <cstdint>
#include <cstring>
#include <vector>

namespace psd_test {

inline void AppendBe(QByteArray& b, uint32_t v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

struct TPsdRect {
    int top = 0, left = 0, bottom = 0, right = 0;
};

// One channel: its id, its compression field and the bytes after it (rows of its rectangle when raw).
struct TPsdChannelBytes {
    int id = 0;
    std::vector<uint8_t> data;
    int compression = 0;
};

// A channel of the rectangle's size, every byte v.
inline TPsdChannelBytes PsdPlane(int id, const TPsdRect& r, uint8_t v)
{
    return TPsdChannelBytes{id, std::vector<uint8_t>(size_t((r.bottom - r.top) * (r.right - r.left)), v), 0};
}

struct TPsdRecordBytes {
    TPsdRect rect;
    std::vector<TPsdChannelBytes> channels;
    const char* key = "norm";
    int opacity = 255;
    int clipping = 0;
    int flags = 8;
    QByteArray mask;    // the layer mask data, without its length
    QByteArray ranges;  // the blending ranges, without their length
    QByteArray blocks;  // additional blocks, as from PsdBlock
};

// Mask data: the rectangle, default colour and flags (20 bytes), or with the second rectangle, default colour
// and flags that the format adds beside a vector mask (36 bytes).
inline QByteArray PsdMaskData(const TPsdRect& r, int defaultColour, int flags)
{
    QByteArray m;
    for (int v : {r.top, r.left, r.bottom, r.right})
        AppendBe(m, uint32_t(v), 4);
    m.append(char(defaultColour));
    m.append(char(flags));
    m.append(QByteArray(2, '\0'));
    return m;
}
inline QByteArray PsdMaskData36(const TPsdRect& first, int firstDefault, int flags, const TPsdRect& real,
                                int realDefault, int realFlags)
{
    QByteArray m = PsdMaskData(first, firstDefault, flags).left(18);
    m.append(char(realFlags));
    m.append(char(realDefault));
    for (int v : {real.top, real.left, real.bottom, real.right})
        AppendBe(m, uint32_t(v), 4);
    return m;
}

// Mask data whose flags have bit 4: the rectangle, default colour and flags, the real mask's flags, default
// colour and rectangle when `real` holds them (18 bytes), then the parameter block, padded to a multiple of 4
// bytes. The block holds the pixel mask's density and feather and the vector mask's, each that is not
// negative.
inline QByteArray PsdMaskDataWithParameters(const TPsdRect& r, int defaultColour, int flags, const QByteArray& real,
                                            int density, double feather, int vectorDensity, double vectorFeather)
{
    QByteArray m = PsdMaskData(r, defaultColour, flags | 0x10).left(18) + real;
    const int which = (density >= 0 ? 1 : 0) | (feather >= 0 ? 2 : 0) | (vectorDensity >= 0 ? 4 : 0) |
                      (vectorFeather >= 0 ? 8 : 0);
    m.append(char(which));
    auto appendDouble = [&m](double v) {
        uint64_t bits = 0;
        std::memcpy(&bits, &v, 8);
        AppendBe(m, uint32_t(bits >> 32), 4);
        AppendBe(m, uint32_t(bits), 4);
    };
    if (density >= 0)
        m.append(char(density));
    if (feather >= 0)
        appendDouble(feather);
    if (vectorDensity >= 0)
        m.append(char(vectorDensity));
    if (vectorFeather >= 0)
        appendDouble(vectorFeather);
    return m + QByteArray((4 - m.size() % 4) % 4, '\0');
}

// An image resource block with an empty name.
inline QByteArray PsdResource(int id, const QByteArray& data)
{
    QByteArray b("8BIM");
    AppendBe(b, uint32_t(id), 2);
    b.append(QByteArray(2, '\0'));
    AppendBe(b, uint32_t(data.size()), 4);
    return b + data + QByteArray(data.size() & 1, '\0');
}

inline QByteArray PsdBlock(const char* key, const QByteArray& data)
{
    QByteArray b("8BIM");
    b.append(key, 4);
    AppendBe(b, uint32_t(data.size()), 4);
    return b + data;
}

struct TPsdFileBytes {
    const char* signature = "8BPS";
    int version = 1;
    int channels = 3;
    int width = 1, height = 1;
    int depth = 8;
    int mode = 3;
    std::vector<TPsdRecordBytes> records;
    bool negativeCount = false;  // the layer count written negative
    uint8_t mergedValue = 255;   // every sample of the raw merged image
    QByteArray merged;           // or its planes (row counts first with PackBits), when given
    int mergedCompression = 0;
    QByteArray resources;  // the image resource blocks
};

// The file: no colour data, the resources, the records bottom first, their channels, and the merged image
// (raw: channels x height x width bytes of mergedValue, unless merged is given).
inline QByteArray PsdFileBytes(const TPsdFileBytes& file)
{
    QByteArray f(file.signature, 4);
    AppendBe(f, uint32_t(file.version), 2);
    f.append(QByteArray(6, '\0'));
    AppendBe(f, uint32_t(file.channels), 2);
    AppendBe(f, uint32_t(file.height), 4);
    AppendBe(f, uint32_t(file.width), 4);
    AppendBe(f, uint32_t(file.depth), 2);
    AppendBe(f, uint32_t(file.mode), 2);
    AppendBe(f, 0, 4);  // colour mode data
    AppendBe(f, uint32_t(file.resources.size()), 4);
    f.append(file.resources);
    if (!file.records.empty()) {
        QByteArray info, channelData;
        const int count = int(file.records.size());
        AppendBe(info, uint32_t(uint16_t(int16_t(file.negativeCount ? -count : count))), 2);
        for (const TPsdRecordBytes& r : file.records) {
            for (int v : {r.rect.top, r.rect.left, r.rect.bottom, r.rect.right})
                AppendBe(info, uint32_t(v), 4);
            AppendBe(info, uint32_t(r.channels.size()), 2);
            for (const TPsdChannelBytes& c : r.channels) {
                AppendBe(info, uint32_t(uint16_t(int16_t(c.id))), 2);
                AppendBe(info, uint32_t(2 + c.data.size()), 4);
                AppendBe(channelData, uint32_t(c.compression), 2);
                channelData.append(reinterpret_cast<const char*>(c.data.data()), int(c.data.size()));
            }
            info.append("8BIM");
            info.append(r.key, 4);
            info.append(char(r.opacity));
            info.append(char(r.clipping));
            info.append(char(r.flags));
            info.append('\0');
            QByteArray extra;
            AppendBe(extra, uint32_t(r.mask.size()), 4);
            extra.append(r.mask);
            AppendBe(extra, uint32_t(r.ranges.size()), 4);
            extra.append(r.ranges);
            AppendBe(extra, 0, 4);  // an empty name, padded
            extra.append(r.blocks);
            AppendBe(info, uint32_t(extra.size()), 4);
            info.append(extra);
        }
        info.append(channelData);
        if (info.size() & 1)
            info.append('\0');
        AppendBe(f, uint32_t(4 + info.size() + 4), 4);
        AppendBe(f, uint32_t(info.size()), 4);
        f.append(info);
        AppendBe(f, 0, 4);  // global layer mask info
    } else {
        AppendBe(f, 0, 4);
    }
    AppendBe(f, uint32_t(file.mergedCompression), 2);
    f.append(file.merged.isEmpty() ? QByteArray(file.channels * file.width * file.height, char(file.mergedValue))
                                   : file.merged);
    return f;
}

// A 2 x 2 file of one opaque layer of colour (200, 40, 10) with the blend key.
inline QByteArray TwoPixelPsd(const char* key = "norm")
{
    TPsdFileBytes file;
    file.width = file.height = 2;
    TPsdRecordBytes r;
    r.rect = TPsdRect{0, 0, 2, 2};
    r.channels = {PsdPlane(0, r.rect, 200), PsdPlane(1, r.rect, 40), PsdPlane(2, r.rect, 10),
                  PsdPlane(-1, r.rect, 255)};
    r.key = key;
    file.records = {r};
    return PsdFileBytes(file);
}

}  // namespace psd_test
