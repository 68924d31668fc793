/*
 * Saves a document as a PSD in three shapes: RGB with layers, a single flat layer written as the
 * merged image, or a merged CMYK picture. WritePsdLayered adds a background layer for the time of
 * the save, picks the layered or flat shape and hands the bytes to a writer, which puts out
 * header, resources, layer section and merged image in that order. Lengths and row counts that are
 * known only after the data go out as zeros and are patched later, so the output class can
 * overwrite earlier bytes. Pixels travel as row sources, small closures over tiles and shared
 * scratch buffers, and each source must be used up before those buffers serve another. Both save
 * functions go through SaveFileReplace with a write step and a size check, and the size checked is
 * the one noted at the end of that write step.
 */
#include "fileio/psd_writer.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>

#if defined(__linux__)
#include <fcntl.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <vector>

#include "core/blend/blend_context.h"
#include "core/blend/blend_mode.h"
#include "core/blend/channel_math.h"
#include "core/image/rect.h"
#include "core/tile/tiled_blit.h"
#include "core/util/byte_buffer.h"
#include "core/util/file_stream.h"
#include "core/util/file_system.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/layer_mask.h"
#include "fileio/base/color_manager.h"
#include "render/base/composite_hooks.h"
#include "render/base/composite_options.h"

namespace {

// The merged image is composed in bands of this many rows, and the compositor is given the band's
// number: canvas row 300 is row 44 of band 2.
constexpr int kPsdBandRows = 128;

// The save rule's check of a written file: it holds every byte the writer wrote.
bool PsdWrittenFileHasSize(const QString& path, int64_t expected)
{
    // The expected size starts as -1 and is set only when a write has reached its end, so a write
    // that stopped early fails here whatever the file's size.
    return expected >= 0 && GetFileSize(path) == expected;
}

// The file written through a large block, so that rows reach the stream in few writes. Patches of bytes
// still in the block change them there; others seek, so they flush first. On Linux the disk writes of
// what was written start every few megabytes, so that the save rule's final flush has less to wait for.
class CPsdOut {
public:
    CPsdOut() = default;
    CPsdOut(const CPsdOut&) = delete;
    CPsdOut& operator=(const CPsdOut&) = delete;
    // Closes just the descriptor used for early disk writes. Bytes still in the block are not
    // flushed here, so a write that is to count must end with Close.
    ~CPsdOut() { CloseSync(); }

    bool OpenWrite(const QString& path)
    {
        // Reserving the full block up front means the inserts in Write, which stay within
        // kBlockBytes, do not reallocate.
        block.reserve(kBlockBytes);
        if (!file.OpenWrite(path))
            return false;
#if defined(__linux__)
        // A second, read-only descriptor on the same file, used for nothing but starting disk
        // writes. If it cannot be opened it is negative, and Flush then skips that step while the
        // save goes on.
        syncFd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        syncedTo = 0;
#endif
        return true;
    }
    // Appends n bytes. Small pieces gather in the block, while a piece of a block's size or more
    // goes straight to the file after what was gathered before it.
    void Write(const void* bytes, size_t n)
    {
        if (n == 0)
            return;
        // This flush also keeps the order for big pieces: with anything in the block, a piece of
        // kBlockBytes or more does not fit, so the older bytes reach the file first.
        if (block.size() + n > kBlockBytes)
            Flush();
        if (n >= kBlockBytes) {
            const uint8_t* p = static_cast<const uint8_t*>(bytes);
            // The stream takes a 32-bit signed count, so a big piece is cut into steps of 1 GiB;
            // 2.5 GiB goes out as 1, 1 and 0.5.
            for (size_t at = 0; at < n; at += size_t(1) << 30)
                file.Write(p + at, int32_t(std::min(n - at, size_t(1) << 30)));
            return;
        }
        const uint8_t* p = static_cast<const uint8_t*>(bytes);
        block.insert(block.end(), p, p + n);
    }
    // The logical end of the output, counting bytes still in the block. Length fields and their
    // patches are worked out from this, so it must not depend on when a flush happened.
    int64_t GetPosition() const { return file.GetPosition() + int64_t(block.size()); }
    // Overwrites n bytes at `at`, an earlier position, and stays at the end.
    void PutAt(int64_t at, const void* bytes, size_t n)
    {
        // The block starts at file position `flushed`. With 1048576 bytes flushed and 1000 in the
        // block, a 4-byte patch at 1048600 is copied to block offset 24. A patch that begins
        // before the block, even if it ends inside it, takes the seeking way below.
        const int64_t flushed = file.GetPosition();
        if (at >= flushed && at + int64_t(n) <= GetPosition()) {
            std::memcpy(block.data() + (at - flushed), bytes, n);
            return;
        }
        // After the flush the stream stands at the true end, and both skips are relative to where
        // it stands: back to the patch, then forward again. The patch must lie wholly before the
        // end, and its size must fit a signed 32-bit count.
        Flush();
        const int64_t end = file.GetPosition();
        file.Skip(at - end);
        file.Write(bytes, int32_t(n));
        file.Skip(end - file.GetPosition());
    }
    // Must come before HasWriteError is asked: the last block is written only here, and an error
    // in it would otherwise go unseen.
    void Close()
    {
        Flush();
        file.Close();
        CloseSync();
    }
    bool HasWriteError() const { return file.HasWriteError(); }

private:
    // 1 MiB. It also bounds what Flush hands over, so the cast to a 32-bit count there cannot
    // overflow.
    static constexpr size_t kBlockBytes = size_t(1) << 20;

    void Flush()
    {
        if (!block.empty())
            file.Write(block.data(), int32_t(block.size()));
        // Clearing keeps the reserved capacity, so the next block fills the same memory.
        block.clear();
#if defined(__linux__)
        // Flush runs with the stream at its end, since PutAt returns there after each patch, so
        // this position is the length written so far. The call starts the disk write of the new
        // range without waiting for it, and its result is ignored because it only saves time
        // later. Bytes patched behind syncedTo are not started a second time.
        const int64_t at = file.GetPosition();
        if (syncFd >= 0 && at - syncedTo >= kSyncBytes) {
            ::sync_file_range(syncFd, syncedTo, at - syncedTo, SYNC_FILE_RANGE_WRITE);
            syncedTo = at;
        }
#endif
    }
    void CloseSync()
    {
#if defined(__linux__)
        if (syncFd >= 0)
            ::close(syncFd);
        // Marking the descriptor closed lets both Close and the destructor call this without
        // closing it twice.
        syncFd = -1;
#endif
    }

    static constexpr int64_t kSyncBytes = int64_t(8) << 20;
    CFileStream file;
    std::vector<uint8_t> block;
    int syncFd = -1;
    // File position up to which disk writes have been started; it moves on in steps of at least
    // kSyncBytes.
    int64_t syncedTo = 0;
};

// Writes the low 16 bits, high byte first, as PSD wants its numbers. Signed values come in through
// an int16_t cast: -2 arrives as 0xFFFE and goes out as FF FE.
void PsdPut16(CPsdOut& out, uint32_t v)
{
    const uint8_t b[2] = {uint8_t(v >> 8), uint8_t(v)};
    out.Write(b, 2);
}

// High byte first, like PsdPut16. Negative canvas coordinates pass as two's complement, so -1 goes
// out as four FF bytes.
void PsdPut32(CPsdOut& out, uint32_t v)
{
    const uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    out.Write(b, 4);
}

void PsdPutBuffer(CPsdOut& out, const CByteBuffer& b)
{
    if (b.GetLength() > 0)
        out.Write(b.GetData(), size_t(b.GetLength()));
}

// Fills in a length field that was written as zero earlier; `at` is the position noted before that
// zero went out.
void PsdPutAt32(CPsdOut& out, int64_t at, uint32_t v)
{
    const uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    out.PutAt(at, b, 4);
}

// Writes the 26-byte PSD header and the empty colour mode section after it. Height goes out before
// width, the reverse of the parameters. The channel count, depth and mode must match the planes
// the caller later writes as merged image, because a reader sizes that image from them.
void PsdWriteHeader(CPsdOut& out, int channels, int width, int height, int depth, int mode)
{
    out.Write("8BPS", 4);
    PsdPut16(out, 1);
    const uint8_t zero[6] = {};
    out.Write(zero, 6);
    PsdPut16(out, uint32_t(channels));
    PsdPut32(out, uint32_t(height));
    PsdPut32(out, uint32_t(width));
    PsdPut16(out, uint32_t(depth));
    PsdPut16(out, uint32_t(mode));
    PsdPut32(out, 0);  // colour mode data
}

// Row source of one channel: fills w bytes of row y of the rectangle, or names one value for every row.
struct TPsdRows {
    int w = 0;
    int h = 0;
    bool uniform = false;
    uint8_t value = 0;
    // Needed unless `uniform` is set or the source is empty. The closures refer to images and
    // scratch buffers by reference, so a source is good only while those live and until another
    // source is made over the same buffers.
    std::function<void(int y, uint8_t* row)> fill;
};

// Writes rows raw or as PackBits with their count table; the byte count after the compression field.
int64_t PsdWriteRows(CPsdOut& out, const TPsdRows& rows, bool compress, std::vector<uint8_t>& row,
                     std::vector<uint8_t>& coded)
{
    // An empty channel has no rows and no count table. WriteChannels then records a length of 2,
    // the compression field alone.
    if (rows.w <= 0 || rows.h <= 0)
        return 0;
    const int64_t start = out.GetPosition();
    row.resize(size_t(rows.w));
    if (!compress) {
        for (int y = 0; y < rows.h; ++y) {
            if (rows.uniform)
                std::memset(row.data(), rows.value, row.size());
            else
                rows.fill(y, row.data());
            out.Write(row.data(), rows.w);
        }
        return out.GetPosition() - start;
    }
    // The count table stands before the rows, but a row's coded length is known only once it is
    // coded. The table is therefore written as zeros to hold its place and patched at the end.
    // Each entry is 16 bits, so a coded row must stay below 65536 bytes.
    std::vector<uint8_t> counts(size_t(rows.h) * 2, 0);
    out.Write(counts.data(), int32_t(counts.size()));
    coded.resize(PackBitsBound(size_t(rows.w)));
    for (int y = 0; y < rows.h; ++y) {
        size_t n;
        if (rows.uniform) {
            // A row of one value is coded from the value itself, without filling the row first.
            n = PackBitsEncodeRun(rows.value, size_t(rows.w), coded.data());
        } else {
            rows.fill(y, row.data());
            n = PackBitsEncodeRow(row.data(), size_t(rows.w), coded.data());
        }
        counts[2 * size_t(y)] = uint8_t(n >> 8);
        counts[2 * size_t(y) + 1] = uint8_t(n);
        out.Write(coded.data(), int32_t(n));
    }
    out.PutAt(start, counts.data(), counts.size());
    return out.GetPosition() - start;
}

// The byte at bit `shift` of each of n pixels.
template <class TValue>
__attribute__((noinline, optimize("tree-vectorize"))) void PsdChannelBytes(const TValue* __restrict p, int n,
                                                                          int shift, uint8_t* __restrict out)
{
    // The cast keeps the low byte after the shift: for 0x80FF4010 a shift of 16 gives 0xFF and a
    // shift of 24 gives 0x80. The restrict qualifiers promise that input and output do not
    // overlap, which callers must keep.
    for (int x = 0; x < n; ++x)
        out[x] = uint8_t(p[x] >> shift);
}

// The byte at bit `shift` of the pixels x..x+w-1 of row y, read from the tiles in place (an unallocated
// tile as its uniform value); the run lies in the image.
template <class TTiles>
void PsdTileChannelBytes(const TTiles& image, int x, int y, int w, int shift, uint8_t* out)
{
    // Shift and mask stand in for division and remainder, so a tile's side must be 2 to the power
    // kShift.
    const int row = y >> TTiles::kShift, ty = y & (TTiles::kSide - 1);
    for (int at = x, end = x + w; at < end;) {
        const int col = at >> TTiles::kShift;
        // The run is cut at tile borders. With tiles 128 wide, 200 pixels from x = 100 are read as
        // 100..127, 128..255 and 256..299, pieces of 28, 128 and 44.
        const int stop = std::min(end, (col + 1) << TTiles::kShift);
        if (const auto* tile = image.GetTile(col, row))
            PsdChannelBytes(tile->Data() + ptrdiff_t(ty) * TTiles::kSide + (at & (TTiles::kSide - 1)), stop - at,
                            shift, out + (at - x));
        else
            std::memset(out + (at - x), uint8_t(image.UniformValue(col, row) >> shift), size_t(stop - at));
        at = stop;
    }
}

// The channel rows of a 32- or 64-bit image: the byte at bit `shift` of each pixel.
template <class TTiles>
TPsdRows PsdRowsOf(const TTiles& image, const TRect& r, int shift, std::vector<typename TTiles::Value>& buffer)
{
    TPsdRows rows;
    rows.w = r.w;
    rows.h = r.h;
    // The width is tested against the tile grid and not the image width, since reading in place
    // needs only that a tile column exists. A rectangle that passes is read straight from the
    // tiles with no row buffer.
    const bool inImage = r.x >= 0 && r.y >= 0 && r.x + r.w <= image.TilesX() * TTiles::kSide &&
                         r.y + r.h <= image.Height();
    if (inImage) {
        // Captures the image by reference and the rectangle by value, so the image must outlive
        // the returned rows.
        rows.fill = [&image, r, shift](int y, uint8_t* out) {
            PsdTileChannelBytes(image, r.x, r.y + y, r.w, shift, out);
        };
        return rows;
    }
    // GetRow's pointer is indexed by image column, which is why r.x is added to it below. The
    // buffer therefore spans the full width of the tile grid at 128 pixels a tile, not just the
    // rectangle's width.
    buffer.resize(size_t(image.TilesX()) * 128);
    rows.fill = [&image, r, shift, &buffer](int y, uint8_t* out) {
        const typename TTiles::Value* p = image.GetRow(buffer.data(), r.x, r.y + y, r.w);
        if (!p) {
            std::memset(out, 0, size_t(r.w));
            return;
        }
        PsdChannelBytes(p + r.x, r.w, shift, out);
    };
    return rows;
}

TPsdRows PsdRows32(const koru::CImageTile32& image, const TRect& r, int shift, std::vector<uint32_t>& buffer)
{
    return PsdRowsOf(image, r, shift, buffer);
}

// 64-bit images reduced to the high byte of each 16-bit sample.
TPsdRows PsdRows64(const koru::CImageTile64& image, const TRect& r, int shift, std::vector<uint64_t>& buffer)
{
    // Turns a 32-bit pixel's shift into that of the 64-bit pixel's high byte: red 16 becomes 40,
    // the upper half of bits 32 to 47, and alpha 24 becomes 56.
    return PsdRowsOf(image, r, shift * 2 + 8, buffer);
}

// A mask or stencil layer written as the layer mask of its clip base: the canvas rectangle of the channel,
// the value outside it, and the mask value of each pair of the base's written alpha and the coverage byte,
// at values[alpha << 8 | coverage].
struct TPsdCarriedMask {
    // Null means that nothing is carried; HasMaskChannel tests this. The pointer is not owned, so
    // the masking layer must stay in the document until the channels are written.
    const CLayer* layer = nullptr;
    TRect rect;
    uint8_t outside = 255;
    bool enabled = true;
    // 65536 bytes once filled, one row of 256 coverages for each alpha.
    std::vector<uint8_t> values;
};

// One layer record in the making. BuildEntries fills the rectangles and the carried mask,
// WriteRecord notes where the channel lengths stand, and WriteChannels reads the pixels and
// patches those lengths.
struct TPsdEntry {
    CLayer* layer = nullptr;  // null: a section divider
    TRect rect;               // content in the layer's image coordinates
    // File positions of the channel length fields, in the order red, green, blue, alpha, mask.
    // They mean something only after WriteRecord has run for this entry.
    int64_t lengthFields[5] = {};
    // When set, `rect` is measured in this image, and PixelRows reads it in place of the layer's
    // own tiles. It has the layer's size and origin, so the layer offset still applies to it.
    std::unique_ptr<koru::CImageTile32> composed;  // frames joined with the layer's pixels
    // In the mask image's own coordinates; the mask's offset is added when the record is written.
    TRect maskRect;
    TPsdCarriedMask carried;

    // The record and the channel data both ask this to choose between 4 and 5 channels. They must
    // agree, or every channel after the difference would be read from the wrong place.
    bool HasMaskChannel() const { return (layer && layer->HasMask()) || carried.layer; }
    // The record's rectangle on the canvas: the content moved by the layer offset (and a text layer's text
    // offset); 0, 0, 0, 0 when empty.
    TRect RecordRect() const
    {
        if (rect.w <= 0 || rect.h <= 0)
            return TRect(0, 0, 0, 0);
        int dx = layer ? layer->GetOffsetX() : 0, dy = layer ? layer->GetOffsetY() : 0;
        if (layer && layer->IsText()) {
            dx += layer->GetText().GetTextOffsetX();
            dy += layer->GetText().GetTextOffsetY();
        }
        return TRect(rect.x + dx, rect.y + dy, rect.w, rect.h);
    }
};

// The layer's pixels with its comic frames blended over them, in a 32-bit image of the layer's size.
std::unique_ptr<koru::CImageTile32> PsdComposeFrames(CLayer& layer, uint32_t colour)
{
    // Memory failure gives a null result here rather than an exception, and the caller tests for
    // it.
    std::unique_ptr<koru::CImageTile32> img(new (std::nothrow) koru::CImageTile32());
    const int w = layer.GetWidth(), h = layer.GetHeight();
    if (!img || !img->Resize(w, h))
        return nullptr;
    if (layer.UsesImage32() || layer.IsVector()) {
        img->CopyFrom(layer.GetTiles32());
    } else if (layer.IsLayer8Bit() || layer.Is1bpp()) {
        // A coverage layer has no colours of its own, so its pixels are made from the layer
        // colour. 8-bit coverage becomes the alpha, and a set bit of a 1-bit layer becomes an
        // opaque pixel.
        std::vector<uint32_t> row(size_t(img->TilesX()) * 128);
        std::vector<uint8_t> cover(size_t(layer.GetTiles8().TilesX()) * 128);
        for (int y = 0; y < h; ++y) {
            // Needed for each row, since the loops below write just the covered pixels and would
            // leave the previous row's in the gaps.
            std::fill(row.begin(), row.end(), 0u);
            if (layer.IsLayer8Bit()) {
                const uint8_t* c = layer.GetTiles8().GetRow(cover.data(), 0, y, w);
                for (int x = 0; c && x < w; ++x)
                    if (c[x])
                        row[size_t(x)] = (colour & 0xFFFFFFu) | uint32_t(c[x]) << 24;
            } else {
                for (int x = 0; x < w; ++x) {
                    uint8_t bit = 0;
                    layer.GetTiles1().GetPixel(&bit, x, y);
                    if (bit)
                        row[size_t(x)] = colour | 0xFF000000u;
                }
            }
            img->SetRow(row.data(), 0, y, w);
        }
    }
    TBlendContext<uint32_t> ctx;
    ctx.op = kOpNormal;
    const koru::CImageTile32& frames = layer.GetFrameList().GetImage();
    // Subtracting the layer offset brings the frames into the layer's coordinates: with an offset
    // of (10, 5) the frame image's corner lands at (-10, -5).
    img->BltRect(&ctx, -layer.GetOffsetX(), -layer.GetOffsetY(), frames, 0, 0, frames.Width(), frames.Height());
    img->Optimize();
    return img;
}

bool PsdHasTransparentPixel(const koru::CImageTile32& image)
{
    std::vector<uint32_t> row(size_t(image.TilesX()) * 128);
    for (int y = 0; y < image.Height(); ++y) {
        const uint32_t* p = image.GetRow(row.data(), 0, y, image.Width());
        for (int x = 0; p && x < image.Width(); ++x)
            if ((p[x] >> 24) != 0xFF)
                return true;
    }
    return false;
}

// True when the merged image alone can hold the layer: it lies exactly on the canvas, with no mask
// or frames and in a storage that has a flat form.
bool PsdSingleLayerIsFlat(const CDocument& document, const CLayer& l)
{
    if (l.IsVector() || l.IsFolder() || l.Is16bpp() || l.Is64bpp() || l.GetKind() == kLayerAdjust)
        return false;
    if (l.GetFrameList().HasFrames() || l.HasMask() || !l.HasNoOffset())
        return false;
    if (l.GetWidth() != document.GetWidth() || l.GetHeight() != document.GetHeight())
        return false;
    // The search through the pixels comes last because it may read the whole image; the cheap
    // tests above settle most other cases first.
    return !(l.Is32bpp() && PsdHasTransparentPixel(l.GetTiles32()));
}

uint32_t PsdLayerColour(const CLayer& layer, const TPsdSaveOptions& options)
{
    return options.monoColor ? CDocument::MonoColor(layer.GetColor()) : layer.GetColor();
}

// The background layer the writer adds below the list, as the layer a mask is carried onto.
constexpr int kPsdBelowList = -2;

// A masking layer that the compositor draws from its 8-bit coverage alone.
bool PsdMaskingLayerExpressible(const CLayer& l)
{
    return l.IsLayer8Bit() && !l.HasMask() && !l.GetFrameList().HasFrames() && !l.HasEdgeEffect() &&
           l.GetHalftoneType() == 0;
}

// A layer whose record carries its pixels and that has no mask of its own.
bool PsdCanTakeLayerMask(const CLayer& l)
{
    // A record here has room for a single mask channel, id -2, so a base with its own mask cannot
    // take another.
    if (l.HasMask() || l.Is16bpp() || l.GetKind() == kLayerAdjust)
        return false;
    return l.IsPixelLayer() || l.IsVector() || l.IsText() || l.IsPen();
}

// Per layer index: for a masking layer carried over, the index of the layer whose layer mask it becomes
// (kPsdBelowList for the background layer still to be added when `background`); else -1. It is carried over
// when its group is its base and itself alone.
std::vector<int> PsdMaskTargets(const CDocument& doc, bool background)
{
    const int n = doc.GetLayerCount();
    std::vector<int> targets(size_t(n), -1);
    for (int i = 0; i < n; ++i) {
        const CLayer& m = *doc.GetLayer(i);
        if (!m.IsMasking() || !PsdMaskingLayerExpressible(m))
            continue;
        // Below zero means that no base is found in the list. That is acceptable only at the top
        // level, where the background layer still to be added will lie underneath.
        const int base = doc.FindMemberBase(i);
        if (base < 0 ? !(background && m.GetParentId() == -1) : !PsdCanTakeLayerMask(*doc.GetLayer(base)))
            continue;
        int members = 0;
        // Counts the base's group upwards. Layers of other folders are passed over, and the first
        // sibling that is not a group member ends the group. Two is enough to decide: with the
        // base at 3, the mask at 4 and a clipping layer at 5, the count reaches 2 and the mask is
        // not carried, since as the base's mask it would act on that layer differently.
        for (int k = base + 1; k < n && members < 2; ++k) {
            const CLayer& above = *doc.GetLayer(k);
            if (above.GetParentId() != m.GetParentId())
                continue;
            if (!above.IsGroupMember())
                break;
            ++members;
        }
        if (members == 1)
            targets[size_t(i)] = base < 0 ? kPsdBelowList : base;
    }
    return targets;
}

// The mask values of a masking layer over a base at `opacity`. The group keeps of the base's alpha A (its
// alpha a at its opacity) A - e, at least 0, e being the erase of the coverage at the masking layer's opacity
// (a mask erases by its coverage, a stencil by its absence). The format multiplies instead: a x m / 255 at
// the opacity. Of the values m that give A - e exactly as our layer masks apply (a - a x (255 - m) / 255, then
// the opacity, each step rounded), the one nearest the exact quotient; where no m gives it, that quotient. An
// alpha of 0 (or opacity 0) keeps the mask's look: 255 - e.
void PsdCarriedMaskValues(uint32_t opacity, const uint8_t erase[256], std::vector<uint8_t>& values)
{
    values.resize(size_t(256) * 256);
    for (uint32_t a = 0; a < 256; ++a) {
        uint8_t* row = values.data() + (a << 8);
        // What the base shows before any erasing. Zero here leaves nothing to divide by further
        // down, so that row is filled separately.
        const uint32_t full = opacity == 255 ? a : R8(opacity * a);
        if (full == 0) {
            for (int c = 0; c < 256; ++c)
                row[c] = uint8_t(255 - erase[c]);
            continue;
        }
        // The values m that give each kept alpha t: an interval, the kept alpha growing with m.
        int lo[256], hi[256];
        // A low end of 256 with a high end of -1 marks a kept alpha that no m has given; the lo <=
        // hi test further down then leaves the quotient unclamped.
        std::fill(lo, lo + 256, 256);
        std::fill(hi, hi + 256, -1);
        for (int m = 0; m < 256; ++m) {
            // Follows how a layer mask is applied, step by step and in the same order. The
            // intervals are right only as long as this arithmetic matches the reader's.
            const uint32_t kept = a - R8(uint32_t(255 - m) * a);
            const uint32_t t = opacity == 255 ? kept : R8(opacity * kept);
            lo[t] = std::min(lo[t], m);
            hi[t] = std::max(hi[t], m);
        }
        // Not zero here, because an alpha or opacity of 0 has given full == 0 and been handled
        // above.
        const uint32_t product = a * opacity;
        for (int c = 0; c < 256; ++c) {
            const uint32_t e = erase[c];
            const uint32_t t = e == 255 || e >= full ? 0 : full - e;
            // The rounded quotient t x 255 x 255 / (a x opacity). With a = 200, opacity 255 and e
            // = 50, t is 150 and the product 51000, so (150 x 130050 + 51000) / 102000 gives 191.
            // The largest numerator is near 33 million, well inside 32 bits.
            int m = int(std::min<uint32_t>((t * 65025u * 2 + product) / (2 * product), 255));
            if (lo[t] <= hi[t])
                m = std::clamp(m, lo[t], hi[t]);
            row[c] = uint8_t(m);
        }
    }
}

// The layer mask of a masking layer over a base at `opacity`, only over the masking layer's image.
void PsdCarryMask(const CLayer& m, int opacity, int canvasW, int canvasH, TPsdCarriedMask& c)
{
    c.layer = &m;
    const uint32_t o = uint32_t(m.GetOpacity());
    const bool stencil = m.GetMaskingType() == 1;
    uint8_t erase[256];
    // The erase for each coverage at the masking layer's own opacity. At opacity 255, a coverage
    // of 200 erases 200 under a mask and 55 under a stencil.
    for (uint32_t v = 0; v < 256; ++v) {
        const uint32_t e = stencil ? 255 - v : v;
        erase[v] = uint8_t(o == 255 ? e : R8(o * e));
    }
    PsdCarriedMaskValues(uint32_t(opacity), erase, c.values);
    const koru::CImageTile8& cover = m.GetTiles8();
    const int ox = m.GetOffsetX(), oy = m.GetOffsetY();
    // The content rectangle is in the masking layer's image and is moved to canvas coordinates
    // here, as the record needs it.
    c.rect = cover.GetContentRect();
    c.rect.x += ox;
    c.rect.y += oy;
    // Beyond its content a stencil erases what no coverage leaves; when what remains depends on the base's
    // alpha, or the stencil leaves part of the canvas uncovered (which stays as it is), the channel spans the
    // canvas.
    bool uniform = true;
    // Compares the entries for coverage 0 over every base alpha. One value outside the rectangle
    // can stand for the uncovered area only if they are all equal; a stencil at opacity 255 erases
    // everything there, and each entry is 0.
    for (int a = 1; a < 256 && uniform; ++a)
        uniform = c.values[size_t(a) << 8] == c.values[0];
    // A plain mask erases nothing where it has no coverage, so outside it 255 is right. A stencil
    // takes its own value for no coverage.
    c.outside = stencil ? c.values[0] : 255;
    if (stencil && (!uniform || ox > 0 || oy > 0 || ox + cover.Width() < canvasW || oy + cover.Height() < canvasH))
        c.rect = TRect(0, 0, canvasW, canvasH);
    // A hidden or draft masking layer is still carried over, but as a switched-off mask, so its
    // shape is kept without acting on the picture.
    c.enabled = m.IsVisible() && !m.IsDraft();
}

// Row buffers of the channel sources.
struct TPsdBuffers {
    // Scratch rows, one vector for each pixel size. Row sources read into them when called, so two
    // sources in use at the same time need separate sets.
    std::vector<uint32_t> buffer32;
    std::vector<uint64_t> buffer64;
    std::vector<uint8_t> buffer8;
};

// Writes one file from a document. For the layered form BuildEntries must run before Write, and
// Written has a size only after Write. Entries keep plain pointers to layers and the options are
// held by reference, so neither the layer list nor the options may change or go away in between.
class CPsdLayeredWriter {
public:
    CPsdLayeredWriter(CDocument& doc, const TPsdSaveOptions& opt, TProgressFunc prog)
        : document(doc), options(opt), progress(prog)
    {
    }
    // Collects the records and their rectangles without touching a file.
    void BuildEntries();
    bool Write(const QString& path, const CByteBuffer& resources, bool layered);
    // Stays -1 while no write has reached its end, which PsdWrittenFileHasSize turns into a failed
    // check.
    int64_t Written() const { return written; }

private:
    void WriteRecord(CPsdOut& out, TPsdEntry& e);
    void WriteChannels(CPsdOut& out);
    void WriteLayeredMerged(CPsdOut& out);
    void WriteFlatMerged(CPsdOut& out);
    void WritePlanes(CPsdOut& out, int planes, const std::function<TPsdRows(int plane)>& source);
    // The merged image of the layered form can be transparent: the document has no background colour.
    bool HasTransparentMerged() const { return document.IsCheckerBg(); }

    // The rows of channel c (0..3: red, green, blue, alpha) of the entry's record, read through b.
    TPsdRows PixelRows(TPsdEntry& e, int c, TPsdBuffers& b) const;
    TPsdRows MaskRows(TPsdEntry& e);
    TPsdRows CarriedMaskRows(TPsdEntry& e);

    CDocument& document;
    const TPsdSaveOptions& options;
    TProgressFunc progress;
    std::vector<TPsdEntry> entries;  // bottom first
    // Scratch for one row's bytes and for its coded form, shared by the layer channels and the
    // merged image, which are written one after the other.
    std::vector<uint8_t> row, coded;
    TPsdBuffers buffers;
    std::vector<uint16_t> buffer16;
    // A carried mask reads the base's alpha rows beside the coverage.
    TPsdBuffers carriedBuffers;
    // Kept as a member because the closure from CarriedMaskRows calls it later, row by row, after
    // that method has returned.
    TPsdRows baseAlpha;
    // alphaLine has two parts: first the alpha under the mask row, then one full row of the base
    // that it is copied from.
    std::vector<uint8_t> cover8, alphaLine;
    int64_t written = -1;  // the file size of the last write
};

void CPsdLayeredWriter::BuildEntries()
{
    // Masking layers get no record of their own. One that can be carried over lives on as its
    // base's mask channel.
    std::vector<int> filtered;
    for (int i = 0; i < document.GetLayerCount(); ++i)
        if (!document.GetLayer(i)->IsMasking())
            filtered.push_back(i);
    // No background is passed because by now it is a real layer in the list; a masking layer above
    // it finds it as an ordinary base.
    const std::vector<int> targets = PsdMaskTargets(document, false);
    // The targets turned round, from base to masking layer. One slot is enough, as a masking layer
    // is carried only when it is alone on its base.
    std::vector<int> carriedOnto(size_t(document.GetLayerCount()), -1);
    for (int i = 0; i < document.GetLayerCount(); ++i)
        if (targets[size_t(i)] >= 0)
            carriedOnto[size_t(targets[size_t(i)])] = i;
    std::vector<int> topDown;  // document indices, -1 for a divider
    int context = -1, prevDepth = 0;
    bool prevFolder = false;
    // Walks from the top down, where a folder comes before its contents and a divider must follow
    // them. When the parent changes, the drop in depth tells how many folders have ended, one more
    // if the layer before was itself an empty folder. Folder F at depth 0, its child A at depth 1,
    // then B at depth 0: at B the count is 1 + 0 - 0, giving F, A, divider, B.
    for (auto it = filtered.rbegin(); it != filtered.rend(); ++it) {
        const CLayer* l = document.GetLayer(*it);
        const int depth = document.GetLayerDepth(*it);
        if (l->GetParentId() != context)
            for (int n = prevDepth + (prevFolder ? 1 : 0) - depth; n > 0; --n)
                topDown.push_back(-1);
        topDown.push_back(*it);
        context = l->IsFolder() ? l->GetId() : l->GetParentId();
        prevDepth = depth;
        prevFolder = l->IsFolder();
    }
    // Folders still open at the bottom of the list are closed as well, so that every folder gets
    // its divider.
    if (!filtered.empty())
        for (int n = prevDepth + (prevFolder ? 1 : 0); n > 0; --n)
            topDown.push_back(-1);
    // Turned round again because the file lists its records bottom first: the example above is
    // stored as B, divider, A, F.
    for (auto it = topDown.rbegin(); it != topDown.rend(); ++it) {
        TPsdEntry e;
        if (*it >= 0) {
            CLayer* l = document.GetLayer(*it);
            e.layer = l;
            if (l->GetFrameList().HasFrames() && !l->IsFolder() && !l->Is16bpp() && !l->Is64bpp() &&
                l->GetKind() != kLayerAdjust) {
                // Frames have no place of their own in the record, so they are joined into the
                // pixels, and the rectangle then comes from the joined image.
                e.composed = PsdComposeFrames(*l, PsdLayerColour(*l, options));
                if (e.composed)
                    e.rect = e.composed->GetContentRect();
            } else if (l->Is64bpp()) {
                e.rect = l->GetTiles64().GetContentRect();
            } else if (l->Is32bpp() || l->IsVector() || l->IsText() || l->IsPen()) {
                e.rect = l->GetTiles32().GetContentRect();
            } else if (l->IsLayer8Bit()) {
                e.rect = l->GetTiles8().GetContentRect();
            } else if (l->Is1bpp()) {
                e.rect = l->GetTiles1().GetContentRect();
            }
            if (l->HasMask())
                e.maskRect = l->GetMask()->GetImage().GetContentRect();
            // The base's opacity goes into the mask values, so this mask belongs to this base and
            // must not be used with another opacity.
            if (carriedOnto[size_t(*it)] >= 0)
                PsdCarryMask(*document.GetLayer(carriedOnto[size_t(*it)]), l->GetOpacity(), document.GetWidth(),
                             document.GetHeight(), e.carried);
        }
        entries.push_back(std::move(e));
    }
}

// Writes everything about a layer but its pixels. The channel lengths go out as zeros and their
// positions are kept in the entry for WriteChannels to patch.
void CPsdLayeredWriter::WriteRecord(CPsdOut& out, TPsdEntry& e)
{
    const CLayer* l = e.layer;
    const TRect r = e.RecordRect();
    // Order in the file is top, left, bottom, right, with bottom and right just past the last row
    // and column.
    PsdPut32(out, uint32_t(r.y));
    PsdPut32(out, uint32_t(r.x));
    PsdPut32(out, uint32_t(r.y + r.h));
    PsdPut32(out, uint32_t(r.x + r.w));
    const bool mask = e.HasMaskChannel();
    PsdPut16(out, mask ? 5 : 4);
    // Channel ids: 0 to 2 are the colours, -1 is transparency and -2 the layer mask. WriteChannels
    // goes through the channels by the same index, so the two orders must stay alike.
    const int ids[5] = {0, 1, 2, -1, -2};
    for (int c = 0; c < (mask ? 5 : 4); ++c) {
        PsdPut16(out, uint32_t(uint16_t(int16_t(ids[c]))));
        e.lengthFields[c] = out.GetPosition();
        PsdPut32(out, 0);
    }
    out.Write("8BIM", 4);
    out.Write(l ? PsdBlendKey(l->GetBlendMode()) : "norm", 4);
    // Opacity, clipping, flags and a filler byte. The flag with value 2 means hidden, not visible,
    // so a hidden layer with protected alpha gets 1 | 2 | 8 = 11.
    const uint8_t props[4] = {uint8_t(l ? l->GetOpacity() : 255), uint8_t(l && l->IsClipping() ? 1 : 0),
                              uint8_t((l && l->IsProtectAlpha() ? 1 : 0) | (l && !l->IsVisible() ? 2 : 0) | 8), 0};
    out.Write(props, 4);
    // The variable part is gathered in memory first, because its length has to stand in front of
    // it.
    CByteBuffer extra;
    if (e.carried.layer) {
        const TRect& m = e.carried.rect;
        const bool none = m.w <= 0 || m.h <= 0;
        // 20 bytes of mask data: four coordinates, the value outside the rectangle, the flags and
        // two bytes of padding. In the flags, 2 switches the mask off.
        extra.AppendBE32(20);
        extra.AppendBE32(uint32_t(none ? 0 : m.y));
        extra.AppendBE32(uint32_t(none ? 0 : m.x));
        extra.AppendBE32(uint32_t(none ? 0 : m.y + m.h));
        extra.AppendBE32(uint32_t(none ? 0 : m.x + m.w));
        extra.AppendByte(e.carried.outside);
        extra.AppendByte(e.carried.enabled ? 0 : 2);
        extra.AppendBE16(0);
    } else if (mask) {
        const TRect& m = e.maskRect;
        const bool none = m.w <= 0 || m.h <= 0;
        // An empty mask gets a rectangle of zeros, without the offset, so that it agrees with a
        // channel that has no rows.
        const int mt = none ? 0 : m.y + l->GetMask()->GetOffsetY(), ml = none ? 0 : m.x + l->GetMask()->GetOffsetX();
        extra.AppendBE32(20);
        extra.AppendBE32(uint32_t(mt));
        extra.AppendBE32(uint32_t(ml));
        extra.AppendBE32(uint32_t(none ? 0 : mt + m.h));
        extra.AppendBE32(uint32_t(none ? 0 : ml + m.w));
        // Beyond its content our mask holds 0, and MaskRows writes that as 255, so the outside
        // value has to be 255 too.
        extra.AppendByte(255);
        extra.AppendByte(l->GetMask()->IsEnabled() ? 0 : 2);
        extra.AppendBE16(0);
    } else {
        extra.AppendBE32(0);
    }
    extra.AppendBE32(0);  // blending ranges
    const QString name = l ? l->GetNameRef() : QString();
    PsdAppendPascalName(extra, name);
    PsdAppendUnicodeName(extra, name);
    if (!l) {
        extra.Append("8BIMlsct", 8);
        extra.AppendBE32(4);
        extra.AppendBE32(kPsdSectionDivider);
    } else if (l->IsFolder()) {
        // The folder's blend key goes in the block too: readers take a folder's mode (pass-through) from it.
        extra.Append("8BIMlsct", 8);
        // 12 bytes: the section type, the signature and the blend key, 4 bytes each. A divider has
        // the type alone and so a length of 4.
        extra.AppendBE32(12);
        extra.AppendBE32(l->IsFolderOpen() ? kPsdSectionOpen : kPsdSectionClosed);
        extra.Append("8BIM", 4);
        extra.Append(PsdBlendKey(l->GetBlendMode()), 4);
    }
    PsdPut32(out, uint32_t(extra.GetLength()));
    PsdPutBuffer(out, extra);
}

// Channel data follows after all records, in the same order of entries and channels. Readers find
// each piece by adding up the lengths, so neither order may change alone.
void CPsdLayeredWriter::WriteChannels(CPsdOut& out)
{
    int total = 0, done = 0;
    for (const TPsdEntry& e : entries)
        total += e.HasMaskChannel() ? 5 : 4;
    for (TPsdEntry& e : entries) {
        const int channels = e.HasMaskChannel() ? 5 : 4;
        for (int c = 0; c < channels; ++c) {
            ReportProgressCount(progress, done++, total);
            PsdPut16(out, options.compress ? 1 : 0);
            const TPsdRows rows = c < 4 ? PixelRows(e, c, buffers) : e.carried.layer ? CarriedMaskRows(e) : MaskRows(e);
            const int64_t n = PsdWriteRows(out, rows, options.compress != 0, row, coded);
            // The length counts the 2-byte compression field as well as the rows.
            PsdPutAt32(out, e.lengthFields[c], uint32_t(n + 2));
        }
    }
}

// Chooses a source by how the layer stores its pixels. Dividers, folders, empty layers and kinds
// without a branch here give an empty source, which PsdWriteRows accepts.
TPsdRows CPsdLayeredWriter::PixelRows(TPsdEntry& e, int c, TPsdBuffers& b) const
{
    static const int shifts[4] = {16, 8, 0, 24};
    TPsdRows rows;
    CLayer* l = e.layer;
    if (!l || l->IsFolder() || e.rect.w <= 0 || e.rect.h <= 0)
        return rows;
    // Tested first, as a layer with joined frames would otherwise be written from its own tiles,
    // without the frames.
    if (e.composed)
        return PsdRows32(*e.composed, e.rect, shifts[c], b.buffer32);
    if (l->Is32bpp() || l->IsVector() || l->IsText() || l->IsPen())
        return PsdRows32(l->GetTiles32(), e.rect, shifts[c], b.buffer32);
    if (l->Is64bpp())
        return PsdRows64(l->GetTiles64(), e.rect, shifts[c], b.buffer64);
    if (!l->IsLayer8Bit() && !l->Is1bpp())
        return rows;
    const uint32_t colour = PsdLayerColour(*l, options);
    rows.w = e.rect.w;
    rows.h = e.rect.h;
    const TRect r = e.rect;
    if (c < 3) {
        // A coverage layer has one colour throughout, so its colour planes are uniform and its
        // shape is in the alpha alone. A colour of 0xFF8000 gives planes of 255, 128 and 0.
        rows.uniform = true;
        rows.value = uint8_t(colour >> shifts[c]);
    } else if (l->IsLayer8Bit() && (l->GetHalftoneType() == 0 || options.ignoreHalftone)) {
        const koru::CImageTile8& cover = l->GetTiles8();
        b.buffer8.resize(size_t(cover.TilesX()) * 128);
        // The closure keeps a reference to the caller's buffer, so `b` must outlive the returned
        // rows.
        std::vector<uint8_t>& buffer = b.buffer8;
        rows.fill = [&cover, &buffer, r](int y, uint8_t* o) {
            const uint8_t* p = cover.GetRow(buffer.data(), r.x, r.y + y, r.w);
            if (p)
                std::memcpy(o, p + r.x, size_t(r.w));
            else
                std::memset(o, 0, size_t(r.w));
        };
    } else {
        // Reached by 1-bit layers, and by 8-bit layers with a halftone unless the options ignore
        // it; these are written from their 1-bit tiles as 0 or 255.
        const koru::CImageTile1& bits = l->GetTiles1();
        rows.fill = [&bits, r](int y, uint8_t* o) {
            for (int x = 0; x < r.w; ++x) {
                uint8_t bit = 0;
                bits.GetPixel(&bit, r.x + x, r.y + y);
                o[x] = bit ? 255 : 0;
            }
        };
    }
    return rows;
}

TPsdRows CPsdLayeredWriter::MaskRows(TPsdEntry& e)
{
    const TRect m = e.maskRect;
    const koru::CImageTile16& mask = e.layer->GetMask()->GetImage();
    buffer16.resize(size_t(mask.TilesX()) * 128);
    TPsdRows rows;
    rows.w = m.w;
    rows.h = m.h;
    rows.fill = [this, &mask, m](int y, uint8_t* o) {
        const uint16_t* p = mask.GetRow(buffer16.data(), m.x, m.y + y, m.w);
        // The high byte of the 16-bit sample, inverted, since our mask stores what is hidden and
        // the file what is shown: 0xC000 becomes 192 and is written as 63. A missing row is
        // written as 255.
        for (int x = 0; x < m.w; ++x)
            o[x] = uint8_t(255 - (p ? p[m.x + x] >> 8 : 0));
    };
    return rows;
}

// Each value of the carried mask by the base's written alpha there (0 beyond the record) and the coverage;
// outside the masking layer's image nothing is erased.
TPsdRows CPsdLayeredWriter::CarriedMaskRows(TPsdEntry& e)
{
    const TPsdCarriedMask& cm = e.carried;
    const koru::CImageTile8& cover = cm.layer->GetTiles8();
    // Read through its own set of buffers, so that preparing the alpha does not disturb a source
    // made over the usual ones.
    baseAlpha = PixelRows(e, 3, carriedBuffers);
    const TRect base = e.RecordRect();
    cover8.resize(size_t(cover.TilesX()) * 128);
    const TRect r = cm.rect;
    // Sized here for both parts, because the closure takes plain pointers into it for each row.
    alphaLine.resize(size_t(std::max(base.w, 0)) + size_t(r.w));
    TPsdRows rows;
    rows.w = r.w;
    rows.h = r.h;
    rows.fill = [this, &cm, &cover, r, base](int y, uint8_t* o) {
        // The base's alpha under the row, at alpha[0 .. r.w).
        uint8_t* alpha = alphaLine.data();
        std::memset(alpha, 0, size_t(r.w));
        // The part of the row that the base covers. For a mask at x = 10, 50 wide, over a base at
        // x = 30, 100 wide, the overlap is 30..60: 30 bytes go from the start of the base's row to
        // alpha + 20. Pixels outside it keep alpha 0.
        const int by = r.y + y - base.y, bx0 = std::max(r.x, base.x), bx1 = std::min(r.x + r.w, base.x + base.w);
        if (baseAlpha.w > 0 && by >= 0 && by < base.h && bx1 > bx0) {
            uint8_t* line = alphaLine.data() + r.w;
            if (baseAlpha.uniform)
                std::memset(line, baseAlpha.value, size_t(base.w));
            else
                baseAlpha.fill(by, line);
            std::memcpy(alpha + (bx0 - r.x), line + (bx0 - base.x), size_t(bx1 - bx0));
        }
        std::memset(o, 255, size_t(r.w));
        const int ox = cm.layer->GetOffsetX(), ly = r.y + y - cm.layer->GetOffsetY();
        // x0 and x1 are columns of the masking layer's image, and `at` turns x0 back into a column
        // of the channel. With the channel at 0 and 100 wide, an offset of 20 and a coverage image
        // 50 wide, x runs from 0 to 50 and `at` is 20.
        const int x0 = std::max(r.x - ox, 0), x1 = std::min(r.x + r.w - ox, cover.Width());
        if (ly < 0 || ly >= cover.Height() || x1 <= x0)
            return;
        const uint8_t* p = cover.GetRow(cover8.data(), x0, ly, x1 - x0);
        const int at = x0 + ox - r.x;
        const uint8_t* values = cm.values.data();
        // A missing row counts as coverage 0, which still erases under a stencil, so the table is
        // used here as well.
        if (!p) {
            for (int x = 0; x < x1 - x0; ++x)
                o[at + x] = values[size_t(alpha[at + x]) << 8];
            return;
        }
        for (int x = 0; x < x1 - x0; ++x)
            o[at + x] = values[size_t(alpha[at + x]) << 8 | p[x0 + x]];
    };
    return rows;
}

// Writes a whole merged image from row sources. Unlike layer channels, all planes share one
// compression field and one count table ahead of the data. Each source must have a fill function,
// as the uniform case is not looked at here, and as many rows as the document, since the table is
// laid out by that height.
void CPsdLayeredWriter::WritePlanes(CPsdOut& out, int planes, const std::function<TPsdRows(int)>& source)
{
    const int h = document.GetHeight();
    PsdPut16(out, options.compress ? 1 : 0);
    const int64_t countsAt = out.GetPosition();
    std::vector<uint8_t> counts;
    if (options.compress) {
        // Two bytes for each row of each plane: 4 planes of 1000 rows take 8000 bytes.
        counts.assign(size_t(planes) * h * 2, 0);
        out.Write(counts.data(), int32_t(counts.size()));
    }
    for (int p = 0; p < planes; ++p) {
        const TPsdRows rows = source(p);
        // The width comes from the source, not the document, because a bitmap row holds eight
        // pixels to the byte.
        row.resize(size_t(rows.w));
        coded.resize(PackBitsBound(size_t(rows.w)));
        for (int y = 0; y < rows.h; ++y) {
            ReportProgressCount(progress, p * h + y, planes * h);
            rows.fill(y, row.data());
            if (!options.compress) {
                out.Write(row.data(), rows.w);
                continue;
            }
            const size_t n = PackBitsEncodeRow(row.data(), size_t(rows.w), coded.data());
            counts[(size_t(p) * h + y) * 2] = uint8_t(n >> 8);
            counts[(size_t(p) * h + y) * 2 + 1] = uint8_t(n);
            out.Write(coded.data(), int32_t(n));
        }
    }
    if (options.compress)
        out.PutAt(countsAt, counts.data(), counts.size());
}

// Composes the canvas band by band and writes it as red, green, blue and alpha planes, each
// complete before the next. Since one composed row holds all four, it is either kept aside in
// memory or composed again; with the memory the canvas is composed twice, without it four times.
void CPsdLayeredWriter::WriteLayeredMerged(CPsdOut& out)
{
    const int w = document.GetWidth(), h = document.GetHeight();
    // A transparent document's composite goes onto white, its transparency in the alpha plane.
    const bool transparent = HasTransparentMerged();
    koru::CImage32 band;
    const bool haveBand = band.Resize(w, kPsdBandRows) && band.Width() == w;
    TCompositeOptions composite;
    composite.background = DocumentBackground(document.IsCheckerBg(), document.GetBgColor());
    const int shifts[4] = {16, 8, 0, 24};
    const bool compress = options.compress != 0;
    PsdPut16(out, compress ? 1 : 0);
    const int64_t countsAt = out.GetPosition();
    std::vector<uint8_t> counts;
    if (compress) {
        counts.assign(size_t(4) * h * 2, 0);
        out.Write(counts.data(), counts.size());
    }
    // Large enough for a coded row, and also used for the plain row when there is no compression.
    coded.resize(PackBitsBound(size_t(w)));
    row.resize(size_t(w));
    int composedBand = -1;
    // Row y of the composed canvas; null without a band.
    auto bandRow = [&](int y) -> const uint32_t* {
        if (!haveBand)
            return nullptr;
        const int b = y / kPsdBandRows;
        // Composing happens only when the wanted row lies in another band, so rows must be asked
        // for in order to keep this to once per band.
        if (composedBand != b) {
            // The compositor fills the band with the background; a band it does not draw is filled here.
            const TCompositorFront* front = document.GetCompositor();
            if (!front || !CompositeLayersSerial(*front, &band, nullptr, composite, b, 0))
                for (int r = 0; r < kPsdBandRows; ++r)
                    std::fill(band.RowAddress(r), band.RowAddress(r) + w, composite.background);
            // Done once, right after composing. Doing it again on the same band would work on
            // colours that are already matted.
            if (transparent)
                for (int r = 0; r < kPsdBandRows; ++r)
                    PsdMatteRowOnWhite(band.RowAddress(r), w);
            composedBand = b;
        }
        return band.RowAddress(y - b * kPsdBandRows);
    };
    // Row y of the plane, raw or coded, into `to`; its byte count.
    auto codeRow = [&](const uint32_t* src, int plane, int y, uint8_t* to) -> size_t {
        // With compression the plane's bytes go to `row` first and are coded into `to`; without it
        // they go straight into `to`. Without a band the plane is written as zeros, so the file
        // keeps its layout.
        uint8_t* bytes = compress ? row.data() : to;
        if (src)
            PsdChannelBytes(src, w, shifts[plane], bytes);
        else
            std::memset(bytes, 0, size_t(w));
        if (!compress)
            return size_t(w);
        const size_t n = PackBitsEncodeRow(bytes, size_t(w), to);
        counts[(size_t(plane) * h + y) * 2] = uint8_t(n >> 8);
        counts[(size_t(plane) * h + y) * 2 + 1] = uint8_t(n);
        return n;
    };
    // Each pass composes the canvas once for two planes: the first goes out as it comes, the second is held
    // until the first is complete. Without memory to hold it, the second plane composes the canvas again.
    const size_t rowBound = compress ? PackBitsBound(size_t(w)) : size_t(w);
    // Room for one whole plane at its worst coded size. The array is left null when the memory is
    // not there, and the loop below then takes the slower way.
    std::unique_ptr<uint8_t[]> held(new (std::nothrow) uint8_t[rowBound * size_t(h)]);
    for (int first = 0; first < 4; first += 2) {
        composedBand = -1;
        size_t heldBytes = 0;
        for (int y = 0; y < h; ++y) {
            // With a held plane each row serves two planes, so progress moves by two; otherwise
            // this loop and the next cover one plane each. Either way it runs up to 4 x h.
            ReportProgressCount(progress, first * h + (held ? 2 * y : y), 4 * h);
            const uint32_t* src = bandRow(y);
            out.Write(coded.data(), codeRow(src, first, y, coded.data()));
            if (held)
                heldBytes += codeRow(src, first + 1, y, held.get() + heldBytes);
        }
        if (held) {
            out.Write(held.get(), heldBytes);
            continue;
        }
        composedBand = -1;
        for (int y = 0; y < h; ++y) {
            ReportProgressCount(progress, (first + 1) * h + y, 4 * h);
            out.Write(coded.data(), codeRow(bandRow(y), first + 1, y, coded.data()));
        }
    }
    if (compress)
        out.PutAt(countsAt, counts.data(), counts.size());
}

// Writes the one layer as the merged image. Its choice by layer kind must match the one in Write,
// which has already put the channel count and depth in the header.
void CPsdLayeredWriter::WriteFlatMerged(CPsdOut& out)
{
    CLayer* l = document.GetCurrentLayer() ? document.GetCurrentLayer() : document.GetLayer(0);
    const int w = document.GetWidth(), h = document.GetHeight();
    const int shifts[4] = {16, 8, 0, 24};
    if (l->IsLayer8Bit()) {
        const koru::CImageTile8& cover = l->GetTiles8();
        buffers.buffer8.resize(size_t(cover.TilesX()) * 128);
        WritePlanes(out, 1, [&](int) {
            TPsdRows rows;
            rows.w = w;
            rows.h = h;
            rows.fill = [&](int y, uint8_t* o) {
                const uint8_t* p = cover.GetRow(buffers.buffer8.data(), 0, y, w);
                // In a grey file 0 is black, so full coverage is written as 0 and no coverage as
                // 255. The layer's colour plays no part.
                for (int x = 0; x < w; ++x)
                    o[x] = uint8_t(255 - (p ? p[x] : 0));
            };
            return rows;
        });
    } else if (l->Is1bpp()) {
        const koru::CImageTile1& bits = l->GetTiles1();
        WritePlanes(out, 1, [&](int) {
            TPsdRows rows;
            // Eight pixels to a byte, rounded up: a width of 10 takes 2 bytes.
            rows.w = (w + 7) / 8;
            rows.h = h;
            rows.fill = [&bits, w](int y, uint8_t* o) {
                // Cleared for each row because the loop only sets bits. The leftmost pixel is the
                // highest bit: x = 10 sets 0x20 in byte 1. In a bitmap file a set bit is black, so
                // nothing needs inverting.
                std::memset(o, 0, size_t((w + 7) / 8));
                for (int x = 0; x < w; ++x) {
                    uint8_t bit = 0;
                    bits.GetPixel(&bit, x, y);
                    if (bit)
                        o[x >> 3] |= uint8_t(0x80 >> (x & 7));
                }
            };
            return rows;
        });
    } else {
        const koru::CImageTile32& image = l->GetTiles32();
        const TRect all(0, 0, w, h);
        WritePlanes(out, options.noAlpha ? 3 : 4,
                    [&](int plane) { return PsdRows32(image, all, shifts[plane], buffers.buffer32); });
    }
}

// Writes the sections in the order the format fixes. The result is true only if the file opened
// and no write failed up to and including the last flush.
bool CPsdLayeredWriter::Write(const QString& path, const CByteBuffer& resources, bool layered)
{
    CPsdOut out;
    if (!out.OpenWrite(path))
        return false;
    CLayer* current = document.GetCurrentLayer() ? document.GetCurrentLayer() : document.GetLayer(0);
    if (layered || !current) {
        PsdWriteHeader(out, 4, document.GetWidth(), document.GetHeight(), 8, kPsdModeRgb);
    } else if (current->IsLayer8Bit()) {
        PsdWriteHeader(out, 1, document.GetWidth(), document.GetHeight(), 8, kPsdModeGrey);
    } else if (current->Is1bpp()) {
        PsdWriteHeader(out, 1, document.GetWidth(), document.GetHeight(), 1, kPsdModeBitmap);
    } else {
        PsdWriteHeader(out, options.noAlpha ? 3 : 4, document.GetWidth(), document.GetHeight(), 8, kPsdModeRgb);
    }
    PsdPut32(out, uint32_t(resources.GetLength()));
    PsdPutBuffer(out, resources);
    // A document without layers also counts as layered but has no entries; it gets an empty layer
    // section and a composed merged image.
    if (layered && !entries.empty()) {
        // Two nested lengths start here: that of the whole section, and 4 bytes later that of the
        // layer info within it.
        const int64_t l1At = out.GetPosition();
        PsdPut32(out, 0);
        PsdPut32(out, 0);
        // A negative count tells that the merged image's alpha plane is its transparency.
        const int count = int(entries.size());
        // Three entries over a transparent canvas are stored as -3, the bytes FF FD. The field has
        // 16 signed bits, and dividers count as entries too.
        PsdPut16(out, uint32_t(uint16_t(int16_t(HasTransparentMerged() ? -count : count))));
        for (TPsdEntry& e : entries) {
            ReportProgressCount(progress, int(&e - entries.data()), int(entries.size()));
            WriteRecord(out, e);
        }
        WriteChannels(out);
        // The layer info must have an even length, so an odd one gets one more byte, which is
        // counted in it.
        if ((out.GetPosition() - (l1At + 8)) & 1)
            out.Write("", 1);
        const int64_t infoEnd = out.GetPosition();
        PsdPut32(out, 0);  // global layer mask info
        // Each length counts from just after its own field. With l1At = 100 and the layer info
        // ending at 1108, the section ends at 1112 and the lengths are 1008 and 1000; the 4 bytes
        // of global mask info belong to the section alone.
        PsdPutAt32(out, l1At, uint32_t(out.GetPosition() - (l1At + 4)));
        PsdPutAt32(out, l1At + 4, uint32_t(infoEnd - (l1At + 8)));
    } else {
        PsdPut32(out, 0);
    }
    if (layered || !current)
        WriteLayeredMerged(out);
    else
        WriteFlatMerged(out);
    // Taken before closing, while the position still counts the bytes in the block.
    written = out.GetPosition();
    out.Close();
    return !out.HasWriteError();
}

// The resources both writers share: resolution, then what `middle` adds, thumbnail, guides and profile.
void PsdAppendCommonResources(CByteBuffer& res, const CDocument& document, const std::function<void()>& middle,
                              const koru::CImage32* thumbnail, TPsdThumbnailEncoder encoder, const QByteArray* profile)
{
    PsdAppendResolutionResource(res, document.GetDpi());
    if (middle)
        middle();
    if (thumbnail && encoder)
        PsdAppendThumbnailResource(res, *thumbnail, encoder);
    if (!document.GetGuides().empty())
        PsdAppendGuidesResource(res, document.GetGuides());
    if (profile)
        PsdAppendIccResource(res, *profile);
}

}  // namespace

bool NeedsLayeredPsd(const CDocument& document)
{
    // WritePsdLayered asks this after adding its background, so a single layer over a background
    // colour makes two layers and the layered form.
    if (document.GetLayerCount() != 1)
        return true;
    return !PsdSingleLayerIsFlat(document, *document.GetLayer(0));
}

uint32_t PsdLeftOut(const CDocument& document)
{
    uint32_t out = 0;
    // Asked before saving, when the background is not in the list yet. Passing whether one will be
    // added makes the answer agree with what BuildEntries finds later.
    const std::vector<int> targets = PsdMaskTargets(document, !document.IsCheckerBg());
    for (int i = 0; i < document.GetLayerCount(); ++i) {
        const CLayer& l = *document.GetLayer(i);
        if (l.IsMasking()) {
            // Compared with -1 exactly, because kPsdBelowList is negative too and means that the
            // mask is carried over.
            if (targets[size_t(i)] == -1)
                out |= kPsdWriteLeftOutMasking;
            continue;
        }
        // Text, vector and pen layers are reported even though their pixels are written, since the
        // record holds nothing of them beyond the pixels. A 64-bit layer is reported because it is
        // written with 8 bits a channel.
        if (l.IsText())
            out |= kPsdWriteLeftOutText;
        else if (l.IsVector())
            out |= kPsdWriteLeftOutVector;
        else if (l.IsPen())
            out |= kPsdWriteLeftOutPen;
        else if (l.Is16bpp())
            out |= kPsdWriteLeftOut16Bit;
        else if (l.Is64bpp())
            out |= kPsdWriteLeftOut64Bit;
        else if (l.GetKind() == kLayerAdjust)
            out |= kPsdWriteLeftOutAdjust;
        if (!l.IsFolder() && l.GetFrameList().HasFrames())
            out |= kPsdWriteLeftOutFrames;
        if (l.HasEdgeEffect())
            out |= kPsdWriteLeftOutEdge;
    }
    return out;
}

bool WritePsdLayered(const QString& path, CDocument& document, const TPsdSaveOptions& options,
                     const koru::CImage32* thumbnail, TPsdThumbnailEncoder encoder, TProgressFunc progress)
{
    // Adding the background at the bottom moves the other layers up by one, so the index is noted
    // before that and set again after the removal.
    const int remembered = document.GetCurrentLayerIndex();
    bool background = false;
    if (!document.IsCheckerBg()) {
        if (!document.AddBackgroundLayer(document.GetBgColor()))
            return false;
        background = true;
    }
    // Must come after the background has been added, since that changes the layer count the answer
    // depends on.
    const bool layered = NeedsLayeredPsd(document);
    CByteBuffer resources;
    const CColorManager* cm = document.GetColorManager();
    PsdAppendCommonResources(
        resources, document,
        [&] { PsdAppendTargetLayerResource(resources, document.GetCurrentLayerIndex()); }, thumbnail, encoder,
        cm && cm->HasRgbProfile() ? &cm->GetRgbProfileBytes() : nullptr);
    CPsdLayeredWriter writer(document, options, progress);
    if (layered)
        writer.BuildEntries();
    // The size check asks the writer only when it runs, after the write, so it sees the size of
    // that write. Resources that failed to build stop the save before any file is made.
    bool ok = !resources.IsFailed() &&
              SaveFileReplace(
                  path, [&](const QString& file) { return writer.Write(file, resources, layered); },
                  [&](const QString& file) { return PsdWrittenFileHasSize(file, writer.Written()); });
    // Runs after a failed save as well as a good one, so the document gets its layer list back
    // either way. From here on the writer's entries may point at the removed layer and must not be
    // used.
    if (background) {
        document.GetLayers().RemoveAndReselect(0);
        document.SetCurrentLayer(remembered);
    }
    document.FreeCompositeCache();
    return ok;
}

// Writes only the merged picture, converted to CMYK, with no layers and no compression. The
// document is not changed, and everything is computed in memory before the file is opened.
bool WritePsdCmyk(const QString& path, CDocument& document, const koru::CImage32* thumbnail,
                  TPsdThumbnailEncoder encoder, TProgressFunc progress)
{
    CColorManager* cm = document.GetColorManager();
    const int w = document.GetWidth(), h = document.GetHeight();
    const size_t plane = size_t(w) * size_t(h);
    // Four whole planes, since the conversion gives the four inks of a pixel together while the
    // file wants one complete plane after another.
    std::unique_ptr<uint8_t[]> planes(new (std::nothrow) uint8_t[plane * 4]);
    std::unique_ptr<uint8_t[]> rgb(new (std::nothrow) uint8_t[size_t(w) * 3]);
    std::unique_ptr<uint16_t[]> cmyk(new (std::nothrow) uint16_t[size_t(w) * 4]);
    koru::CImageTile32 composite;
    // Nothing has been written at this point, so a missing colour manager or too little memory
    // leaves the target as it was.
    if (!cm || !planes || !rgb || !cmyk || !composite.Resize(w, h))
        return false;
    TCompositeOptions options;
    options.background = DocumentBackground(document.IsCheckerBg(), document.GetBgColor());
    if (const TCompositorFront* front = document.GetCompositor())
        CompositeDocumentToTiles(*front, composite, options);
    std::vector<uint32_t> buffer(size_t(composite.TilesX()) * 128);
    const bool onWhite = document.IsCheckerBg();
    for (int y = 0; y < h; ++y) {
        ReportProgressCount(progress, y, h);
        const uint32_t* p = composite.GetRow(buffer.data(), 0, y, w);
        for (int x = 0; x < w; ++x) {
            uint32_t v = p ? p[x] : 0;
            if (onWhite)
                v = PsdMatteOnWhite(v) | 0xFF000000u;  // over white by the alpha, then opaque
            rgb[3 * size_t(x)] = uint8_t(v >> 16);
            rgb[3 * size_t(x) + 1] = uint8_t(v >> 8);
            rgb[3 * size_t(x) + 2] = uint8_t(v);
        }
        std::fill(cmyk.get(), cmyk.get() + size_t(w) * 4, uint16_t(0));
        cm->TransformRgbToCmyk(rgb.get(), cmyk.get(), unsigned(w));
        // Keeps the high byte and inverts it, as a PSD stores 255 for no ink: 0 becomes 255,
        // 0x8000 becomes 127 and 0xFFFF becomes 0. The index goes by plane, then row, then column.
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c)
                planes[size_t(c) * plane + size_t(y) * w + x] = uint8_t(255 - (cmyk[4 * size_t(x) + c] >> 8));
    }
    CByteBuffer resources;
    PsdAppendCommonResources(resources, document, nullptr, thumbnail, encoder,
                             cm->HasCmykProfile() ? &cm->GetCmykProfileBytes() : nullptr);
    if (resources.IsFailed())
        return false;
    // Set at the end of the write step and read by the check after it; it is still -1 if the file
    // could not be opened.
    int64_t expected = -1;
    auto write = [&](const QString& file) {
        CPsdOut out;
        if (!out.OpenWrite(file))
            return false;
        PsdWriteHeader(out, 4, w, h, 8, kPsdModeCmyk);
        PsdPut32(out, uint32_t(resources.GetLength()));
        PsdPutBuffer(out, resources);
        // An empty layer section, followed by compression 0 for plain rows.
        PsdPut32(out, 0);
        PsdPut16(out, 0);
        // Counted in size_t because four planes of a large canvas can pass the 32-bit range, while
        // each step fits it.
        for (size_t at = 0; at < plane * 4; at += size_t(1) << 30)
            out.Write(planes.get() + at, int32_t(std::min(plane * 4 - at, size_t(1) << 30)));
        expected = out.GetPosition();
        out.Close();
        return !out.HasWriteError();
    };
    return SaveFileReplace(path, write, [&](const QString& file) { return PsdWrittenFileHasSize(file, expected); });
}

bool WritePsdThumbnailJpeg(const koru::CImage32& image, uint8_t** bytes, uint32_t* size)
{
    *bytes = nullptr;
    *size = 0;
    // This format has the same 32-bit pixel layout as the image, so rows can be copied whole, 4
    // bytes a pixel.
    QImage q(image.Width(), image.Height(), QImage::Format_ARGB32);
    if (q.isNull())
        return false;
    for (int y = 0; y < image.Height(); ++y)
        std::memcpy(q.scanLine(y), image.RowAddress(y), size_t(image.Width()) * 4);
    QByteArray jpeg;
    QBuffer device(&jpeg);
    device.open(QIODevice::WriteOnly);
    QImageWriter writer(&device, "jpg");
    if (!writer.write(q) || jpeg.isEmpty())
        return false;
    *bytes = static_cast<uint8_t*>(std::malloc(size_t(jpeg.size())));
    // Each return of false leaves a null pointer and a size of 0. On success the bytes come from
    // malloc and belong to the caller, who must release them with free.
    if (!*bytes)
        return false;
    std::memcpy(*bytes, jpeg.constData(), size_t(jpeg.size()));
    *size = uint32_t(jpeg.size());
    return true;
}

bool FlattenPsdThumbnail(CDocument& document, koru::CImage32& image)
{
    // The thumbnail fits a box of 112 by 112. A fit that comes out with no width or height returns
    // false without flattening anything.
    const TRect fit = GetFitRect(112, 112, document.GetWidth(), document.GetHeight());
    return fit.w > 0 && fit.h > 0 && document.FlattenToImage(image, fit.w, fit.h);
}
