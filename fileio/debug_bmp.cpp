/*
 * Encodes tiled and flat images as BMP files through one shared writer, WriteBmp, which builds the
 * header and asks a callback for one image row at a time. The dump functions go through DumpTo,
 * which checks the size and the dump switch, takes a numbered path from debugDumpName and then
 * runs the matching writer. Switch, folder and counter share one mutex, held only while they are
 * read or changed, not while a file is written. The writeBmp functions don't touch that state.
 */
#include "fileio/debug_bmp.h"

#include <QFile>

#include <cstring>
#include <functional>
#include <mutex>
#include <vector>

#include "core/image/dirty_grid.h"
#include "core/image/image.h"
#include "core/image/pixel_helpers.h"
#include "core/util/file_system.h"

namespace {

constexpr uint32_t kBmpFileHeader = 14;
constexpr uint32_t kBmpInfoHeader = 40;
// 600 dots per inch in pixels per metre.
constexpr uint32_t kBmpPixelsPerMetre = 23622;
// A 124-pixel mark inset by 2 leaves 2 black pixels on each side of a 128-pixel cell (2 + 124 +
// 2), so neighbouring marks stay 4 pixels apart.
constexpr int kDumpCell = 128;
constexpr int kDumpMark = 124;

// The lock guards the three fields below it; code that reads or changes them must hold it.
struct TDumpState {
    std::mutex lock;
    bool on = false;
    QString folder;
    int counter = 0;
};

// The local static is built on first use, which C++ makes thread-safe. The reference comes back
// unlocked, so the caller takes the lock itself.
TDumpState& DumpState()
{
    static TDumpState state;
    return state;
}

// Low byte first, as BMP stores its numbers: 0x1234 goes out as 34 12. Bits above the sixteenth
// are dropped.
void PutU16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// Fills one bottom-up row (its file bytes, padding zeroed) for image row y.
using TRowFill = std::function<void(int y, uint8_t* row)>;

// The fill callback gets a zeroed row and cannot report failure; a row it leaves alone is written
// as zeros. A false from the save callback, for a short write or a stopped progress, makes the
// whole save fail.
bool WriteBmp(const QString& path, int width, int height, int bitsPerPixel, const std::vector<uint32_t>& palette,
              const TRowFill& fill, TProgressFunc progress)
{
    if (width < 1 || height < 1)
        return false;
    // Rounds the row up to whole 32-bit words: 10 pixels at 1 bit give (10 + 31) / 32 * 4 = 4
    // bytes, 3 pixels at 24 bits would give (72 + 31) / 32 * 4 = 12. The 64-bit arithmetic keeps
    // large sizes from overflowing before the limit is tested.
    const uint64_t rowBytes = (uint64_t(width) * uint64_t(bitsPerPixel) + 31) / 32 * 4;
    const uint64_t offset = kBmpFileHeader + kBmpInfoHeader + 4 * uint64_t(palette.size());
    const uint64_t total = offset + rowBytes * uint64_t(height);
    // Must come before the header is built: once the total fits in 32 bits, the narrowing casts of
    // total, offset and data size below lose nothing.
    if (total > 0xFFFFFFFFu)
        return false;
    std::vector<uint8_t> header;
    header.reserve(size_t(offset));
    header.push_back('B');
    header.push_back('M');
    PutU32(header, uint32_t(total));
    PutU32(header, 0);
    PutU32(header, uint32_t(offset));
    PutU32(header, kBmpInfoHeader);
    PutU32(header, uint32_t(width));
    // A positive height declares bottom-up rows, which the reversed row index in the write loop
    // has to match.
    PutU32(header, uint32_t(height));
    PutU16(header, 1);
    PutU16(header, uint32_t(bitsPerPixel));
    PutU32(header, 0);
    PutU32(header, uint32_t(rowBytes * uint64_t(height)));
    PutU32(header, kBmpPixelsPerMetre);
    PutU32(header, kBmpPixelsPerMetre);
    PutU32(header, uint32_t(palette.size()));
    PutU32(header, 0);
    // Written low byte first, an entry 0xRRGGBB lands in the file as blue, green, red, zero, the
    // order of a BMP palette.
    for (const uint32_t entry : palette)
        PutU32(header, entry);

    return SaveFileReplace(path, [&](const QString& newPath) {
        QFile file(newPath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        if (file.write(reinterpret_cast<const char*>(header.data()), qint64(header.size())) != qint64(header.size()))
            return false;
        std::vector<uint8_t> row(static_cast<size_t>(rowBytes));
        for (int i = 0; i < height; ++i) {
            // One buffer serves every row, so it is cleared each time: writeBmp1 only ORs bits in,
            // and the padding bytes are not set by the fillers.
            std::fill(row.begin(), row.end(), uint8_t(0));
            // The file starts with the bottom row: for height 3 the callback is asked for rows 2,
            // 1, 0.
            fill(height - 1 - i, row.data());
            if (file.write(reinterpret_cast<const char*>(row.data()), qint64(rowBytes)) != qint64(rowBytes))
                return false;
            if (progress && !ReportProgressCount(progress, i + 1, height))
                return false;
        }
        // Pushes out what QFile still buffers, so that a late write error fails the save instead
        // of going unnoticed.
        return file.flush();
    });
}

std::vector<uint32_t> GreyPalette()
{
    std::vector<uint32_t> palette(256);
    for (uint32_t i = 0; i < 256; ++i)
        palette[i] = i << 16 | i << 8 | i;
    return palette;
}

// An empty image takes no number.
bool DumpTo(const QString& name, int width, int height, const std::function<bool(const QString& path)>& write)
{
    if (width < 1 || height < 1)
        return false;
    {
        // The inner scope ends the lock before debugDumpName is called. That function locks the
        // same non-recursive mutex, so holding it on would deadlock.
        TDumpState& state = DumpState();
        std::lock_guard<std::mutex> guard(state.lock);
        if (!state.on || state.folder.isEmpty())
            return false;
    }
    // The number is taken before the file is written, so a failed write uses it up too.
    return write(debugDumpName(name));
}

}  // namespace

bool writeBmp1(const QString& path, const koru::CImageTile1& image, TProgressFunc progress)
{
    const int width = image.Width();
    return WriteBmp(path, width, image.Height(), 1, {0x000000u, 0xFFFFFFu},
                    [&](int y, uint8_t* row) {
                        // The leftmost pixel is the highest bit of its byte: x = 10 goes to row[1]
                        // with mask 0x80 >> 2 = 0x20.
                        for (int x = 0; x < width; ++x) {
                            uint8_t bit = 0;
                            image.GetPixel(&bit, x, y);
                            // A set pixel is written black (palette entry 0).
                            if (!bit)
                                row[x >> 3] |= uint8_t(0x80u >> (x & 7));
                        }
                    },
                    progress);
}

bool writeBmp8(const QString& path, const koru::CImageTile8& image, TProgressFunc progress)
{
    const int width = image.Width();
    // Sized in whole tile columns of 128 pixels rather than by the width. The callback reuses it
    // for each row, as WriteBmp asks for one row at a time.
    std::vector<uint8_t> buffer(size_t(image.TilesX()) * 128);
    return WriteBmp(path, width, image.Height(), 8, GreyPalette(),
                    [&](int y, uint8_t* row) {
                        // When no row is delivered, the file row keeps the zeros set by WriteBmp.
                        if (!image.GetRow(buffer.data(), 0, y, width))
                            return;
                        for (int x = 0; x < width; ++x)
                            row[x] = uint8_t(255 - buffer[size_t(x)]);
                    },
                    progress);
}

bool writeBmp32Tiled(const QString& path, const koru::CImageTile32& image, TProgressFunc progress)
{
    const int width = image.Width();
    std::vector<uint32_t> buffer(size_t(image.TilesX()) * 128);
    // At 32 bits a row is exactly width * 4 bytes, so there is no padding, and the empty palette
    // puts the pixels right after the header.
    return WriteBmp(path, width, image.Height(), 32, {},
                    [&](int y, uint8_t* row) {
                        if (image.GetRow(buffer.data(), 0, y, width))
                            std::memcpy(row, buffer.data(), size_t(width) * 4);
                    },
                    progress);
}

bool writeBmp32(const QString& path, const koru::CImage32& image, TProgressFunc progress)
{
    const int width = image.Width();
    return WriteBmp(path, width, image.Height(), 32, {},
                    [&](int y, uint8_t* row) { std::memcpy(row, image.RowAddress(y), size_t(width) * 4); },
                    progress);
}

// The counter is left alone, so numbering runs on in a new folder until ResetDebugDumpCounter. An
// empty folder stays empty, without a separator, because DumpTo takes emptiness as "no folder
// set".
void SetDebugDump(bool on, const QString& folder)
{
    TDumpState& state = DumpState();
    std::lock_guard<std::mutex> guard(state.lock);
    state.on = on;
    state.folder = folder;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        state.folder += QLatin1Char('/');
}

// Tells only the switch; with no folder set DumpTo still refuses to write.
bool IsDebugDumpOn()
{
    TDumpState& state = DumpState();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.on;
}

QString debugDumpName(const QString& name)
{
    TDumpState& state = DumpState();
    std::lock_guard<std::mutex> guard(state.lock);
    // Read and increment happen under one lock, so two threads cannot get the same number. With
    // folder "d/", counter 7 and name "mask" the result is "d/0007_mask.bmp"; from 10000 on the
    // number simply gets wider.
    QString path = state.folder + QStringLiteral("%1").arg(state.counter++, 4, 10, QLatin1Char('0'));
    if (!name.isEmpty())
        path += QLatin1Char('_') + name;
    return path + QStringLiteral(".bmp");
}

void ResetDebugDumpCounter()
{
    TDumpState& state = DumpState();
    std::lock_guard<std::mutex> guard(state.lock);
    state.counter = 0;
}

bool dumpImage1(const koru::CImageTile1& image, const QString& name)
{
    return DumpTo(name, image.Width(), image.Height(), [&](const QString& path) { return writeBmp1(path, image); });
}

bool dumpImage8(const koru::CImageTile8& image, const QString& name)
{
    return DumpTo(name, image.Width(), image.Height(), [&](const QString& path) { return writeBmp8(path, image); });
}

bool dumpImage32(const koru::CImageTile32& image, const QString& name)
{
    return DumpTo(name, image.Width(), image.Height(),
                  [&](const QString& path) { return writeBmp32Tiled(path, image); });
}

bool dumpImage32Converted(const koru::CImageTile64& image, const QString& name)
{
    // The conversion sits inside the callback, so its buffers are not allocated while dumping is
    // off.
    return DumpTo(name, image.Width(), image.Height(), [&](const QString& path) {
        koru::CImage32 converted;
        if (!converted.Resize(image.Width(), image.Height()))
            return false;
        std::vector<uint64_t> buffer(size_t(image.TilesX()) * 128);
        for (int y = 0; y < image.Height(); ++y) {
            uint32_t* dst = converted.RowAddress(y);
            if (!image.GetRow(buffer.data(), 0, y, image.Width()))
                continue;
            for (int x = 0; x < image.Width(); ++x)
                dst[x] = koru::Pixel64To32(&buffer[size_t(x)]);
        }
        return writeBmp32(path, converted);
    });
}

bool drawDirtyGridImage(const CDirtyGrid& grid, koru::CImage32& image)
{
    if (!image.Resize(grid.Cols() * kDumpCell, grid.Rows() * kDumpCell))
        return false;
    image.Fill(0xFF000000u);
    for (int row = 0; row < grid.Rows(); ++row)
        for (int col = 0; col < grid.Cols(); ++col)
            if (const TDirtyCell* cell = grid.CellAt(col, row); cell && cell->dirty)
                image.FillRect(kDumpCell * col + 2, kDumpCell * row + 2, kDumpMark, kDumpMark, 0xFFFFFFFFu);
    return true;
}

bool dumpDirtyGrid(const CDirtyGrid& grid, const QString& name)
{
    // Columns and rows stand in for width and height here: DumpTo only tests them for emptiness,
    // so a grid without cells takes no number.
    return DumpTo(name, grid.Cols(), grid.Rows(), [&](const QString& path) {
        koru::CImage32 image;
        return drawDirtyGridImage(grid, image) && writeBmp32(path, image);
    });
}
