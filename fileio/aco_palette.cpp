/*
 * Converts between palette colours and swatch data made of a 4-byte header and 10-byte records.
 * Import decodes into a private list and touches the caller's palette last; export builds the
 * complete file in memory before saving it.
 */
#include "fileio/aco_palette.h"

#include <algorithm>
#include <cstdint>

#include "core/util/byte_buffer.h"
#include "core/util/byte_order.h"
#include "core/util/file_stream.h"
#include "core/util/file_system.h"

namespace {

enum : uint16_t { kAcoVersion = 1, kAcoSpaceRgb = 0, kAcoSpaceGrey = 8 };
constexpr int kAcoRecordBytes = 10;

uint16_t AcoField(const uint8_t* p)
{
    // Copying bytes avoids an unaligned 16-bit read. After the swap, bytes 00 08 give 8.
    uint16_t v;
    std::copy(p, p + 2, reinterpret_cast<uint8_t*>(&v));
    ByteSwap16(&v);
    return v;
}

}  // namespace

bool ImportAcoPalette(const QString& path, std::vector<TPaletteColor>& palette)
{
    CFileStream file;
    if (!file.OpenRead(path))
        return false;
    const int64_t fileSize = GetFileSize(path);
    uint8_t header[4];
    if (!file.Read(header, 4) || AcoField(header) != kAcoVersion)
        return false;
    const int count = AcoField(header + 2);
    const int64_t recordBytes = int64_t(count) * kAcoRecordBytes;
    // Checked before allocating, so a false count costs no memory. A longer file passes, which
    // lets a further section follow. At most 65535 records give 655350 bytes, which fits the
    // int32_t read length.
    if (4 + recordBytes > fileSize)
        return false;
    std::vector<uint8_t> records(static_cast<size_t>(recordBytes));
    if (count > 0 && !file.Read(records.data(), int32_t(recordBytes)))
        return false;
    std::vector<TPaletteColor> read;
    read.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const uint8_t* r = records.data() + i * kAcoRecordBytes;
        const uint16_t space = AcoField(r);
        uint32_t colour;
        if (space == kAcoSpaceRgb) {
            colour = 0xFF000000u | uint32_t(AcoField(r + 2) >> 8) << 16 | uint32_t(AcoField(r + 4) >> 8) << 8 |
                     uint32_t(AcoField(r + 6) >> 8);
        } else if (space == kAcoSpaceGrey) {
            // Grey runs from white to black: 0 gives 255, 5000 gives g 128 and so 127, and 10000
            // gives 256, which the clamp brings to 255 for black.
            const int g = std::clamp(int(AcoField(r + 2) / 39.0625), 0, 255);
            colour = 0xFF000000u | uint32_t(255 - g) * 0x010101u;
        } else {
            continue;
        }
        read.push_back({colour, QStringLiteral("NONAME")});
    }
    palette.insert(palette.end(), read.begin(), read.end());
    return true;
}

bool ExportAcoPalette(const QString& path, const std::vector<TPaletteColor>& palette)
{
    const int count = int(std::min<size_t>(palette.size(), kAcoMaxColours));
    CByteBuffer bytes;
    bytes.AppendBE16(kAcoVersion);
    bytes.AppendBE16(uint16_t(count));
    for (int i = 0; i < count; ++i) {
        const uint32_t c = palette[size_t(i)].colour;
        bytes.AppendBE16(kAcoSpaceRgb);
        // Channel 0xAB is stored as 0xAB00, so the import's shift by 8 returns it exactly.
        bytes.AppendBE16(uint16_t(((c >> 16) & 0xFF) << 8));
        bytes.AppendBE16(uint16_t(((c >> 8) & 0xFF) << 8));
        bytes.AppendBE16(uint16_t((c & 0xFF) << 8));
        bytes.AppendBE16(0);
    }
    // A buffer that failed to grow is never saved, which leaves the existing file alone.
    return !bytes.IsFailed() && SaveBytesReplace(path, bytes.GetData(), uint32_t(bytes.GetLength()));
}
