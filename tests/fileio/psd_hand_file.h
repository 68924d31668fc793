#pragma once
// PSD files built by hand to the format's public structure, in the forms other programs write: RGB at 8 bits,
// no resources, raw channels, the layer records bottom first.

#include <QByteArray>

#include <cstdint>
#include <vector>

namespace psd_hand {

inline void Be(QByteArray& b, uint32_t v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

// One layer record over the whole canvas: its pixels (0xAARRGGBB, row-major; none for a folder part), its blend
// key and clipping byte, and for a folder part (section 1 open folder, 3 divider) an "lsct" block of lsctLength
// bytes: 4, or 12 with lsctKey.
struct TRecord {
    std::vector<uint32_t> pixels;
    const char* key = "norm";
    int clipping = 0;
    int section = 0;
    int lsctLength = 0;
    const char* lsctKey = "";
};

// A file of w x h with the records, the layer count negative when asked, and the merged image's w x h pixels.
inline QByteArray File(int w, int h, const std::vector<TRecord>& records, bool negativeCount,
                       const std::vector<uint32_t>& merged)
{
    QByteArray f("8BPS");
    Be(f, 1, 2);
    f.append(QByteArray(6, '\0'));
    Be(f, 4, 2);  // channels
    Be(f, uint32_t(h), 4);
    Be(f, uint32_t(w), 4);
    Be(f, 8, 2);
    Be(f, 3, 2);
    Be(f, 0, 4);  // colour mode data
    Be(f, 0, 4);  // resources
    QByteArray info;
    const int count = int(records.size());
    Be(info, uint32_t(uint16_t(int16_t(negativeCount ? -count : count))), 2);
    QByteArray channels;
    const int ids[4] = {0, 1, 2, -1}, shifts[4] = {16, 8, 0, 24};
    for (const TRecord& r : records) {
        const bool pixels = !r.pixels.empty();
        Be(info, 0, 4);
        Be(info, 0, 4);
        Be(info, pixels ? uint32_t(h) : 0, 4);
        Be(info, pixels ? uint32_t(w) : 0, 4);
        Be(info, 4, 2);
        for (int c = 0; c < 4; ++c) {
            Be(info, uint32_t(uint16_t(int16_t(ids[c]))), 2);
            Be(info, uint32_t(2 + r.pixels.size()), 4);
            Be(channels, 0, 2);
            for (const uint32_t p : r.pixels)
                channels.append(char((p >> shifts[c]) & 0xFF));
        }
        info.append("8BIM");
        info.append(r.key, 4);
        info.append(char(0xFF));  // opacity
        info.append(char(r.clipping));
        info.append("\x08\x00", 2);  // flags, filler
        QByteArray extra;
        Be(extra, 0, 4);  // no mask
        Be(extra, 0, 4);  // no blending ranges
        Be(extra, 0, 4);  // an empty name, padded
        if (r.lsctLength) {
            extra.append("8BIMlsct");
            Be(extra, uint32_t(r.lsctLength), 4);
            Be(extra, uint32_t(r.section), 4);
            if (r.lsctLength >= 12) {
                extra.append("8BIM");
                extra.append(r.lsctKey, 4);
            }
        }
        Be(info, uint32_t(extra.size()), 4);
        info.append(extra);
    }
    info.append(channels);
    if (info.size() & 1)
        info.append('\0');
    Be(f, uint32_t(4 + info.size() + 4), 4);
    Be(f, uint32_t(info.size()), 4);
    f.append(info);
    Be(f, 0, 4);  // global layer mask info
    Be(f, 0, 2);  // raw merged image
    for (const int shift : shifts)
        for (const uint32_t p : merged)
            f.append(char((p >> shift) & 0xFF));
    return f;
}

}  // namespace psd_hand
