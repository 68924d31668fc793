#pragma once
// PSD files of whole-canvas layers built by hand, in the forms other programs write: RGB at 8 bits, no
// resources, raw channels, the layer records bottom first.

#include <QByteArray>

#include <cstdint>
#include <vector>

#include "tests/fileio/psd_file_builder.h"

namespace psd_hand {

// One record over the whole canvas: its pixels (0xAARRGGBB, row-major; none for a folder part), its blend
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
    psd_test::TPsdFileBytes file;
    file.channels = 4;
    file.width = w;
    file.height = h;
    file.negativeCount = negativeCount;
    const int ids[4] = {0, 1, 2, -1}, shifts[4] = {16, 8, 0, 24};
    for (const int shift : shifts)
        for (const uint32_t p : merged)
            file.merged.append(char((p >> shift) & 0xFF));
    for (const TRecord& r : records) {
        const bool pixels = !r.pixels.empty();
        psd_test::TPsdRecordBytes rec;
        rec.rect = psd_test::TPsdRect{0, 0, pixels ? h : 0, pixels ? w : 0};
        for (int c = 0; c < 4; ++c) {
            psd_test::TPsdChannelBytes channel{ids[c], {}, 0};
            for (const uint32_t p : r.pixels)
                channel.data.push_back(uint8_t(p >> shifts[c]));
            rec.channels.push_back(channel);
        }
        rec.key = r.key;
        rec.clipping = r.clipping;
        if (r.lsctLength) {
            QByteArray data;
            psd_test::AppendBe(data, uint32_t(r.section), 4);
            if (r.lsctLength >= 12)
                data.append(QByteArray("8BIM") + QByteArray(r.lsctKey, 4));
            rec.blocks = psd_test::PsdBlock("lsct", data);
        }
        file.records.push_back(rec);
    }
    return psd_test::PsdFileBytes(file);
}

}  // namespace psd_hand
