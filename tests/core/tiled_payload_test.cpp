/*
 * Tests how tiled images of five pixel formats are saved to and loaded from tile payloads and row
 * payloads. A tile payload is a count, a tile side and then records of column, row, method, size
 * and data padded to 4 bytes; with a count of 0 it ends after the count. The round-trip tests
 * write through a temporary file, load the bytes into a fresh image and compare tile for tile,
 * with the serial path as the reference for the parallel one and for writing in parts. The damage
 * tests build payloads by hand and check both the result and what is left in the image.
 */
#include "core/tile/tiled_image.h"
#include "core/tile/tiled_payload_scope.h"

#include "core/util/bit_stream.h"
#include "core/util/fastlz.h"
#include "core/util/file_stream.h"
#include "core/util/parallel_for.h"
#include "core/util/zlib_helpers.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <optional>
#include <set>
#include <utility>
#include <vector>

using namespace koru;

namespace {

// Two values of each format (for 1 bit: the bits); b has alpha 0 for the colour formats.
template <class T>
struct TValues;
template <>
struct TValues<CImageTile1> {
    static constexpr uint8_t a = 1, b = 0;
};
template <>
struct TValues<CImageTile8> {
    static constexpr uint8_t a = 200, b = 17;
};
template <>
struct TValues<CImageTile16> {
    static constexpr uint16_t a = 0xFFFF, b = 0x1234;
};
template <>
struct TValues<CImageTile32> {
    static constexpr uint32_t a = 0xFF8040C0u, b = 0x80FFFFFFu;
};
template <>
struct TValues<CImageTile64> {
    static constexpr uint64_t a = 0xFFFF800040000100ull, b = 0x7FFF0000FFFF1234ull;
};

// A pattern over the tile edges and one uniform tile of value a; the rest stays empty.
template <class T>
void TiledPayloadPaint(T& image)
{
    // The pattern stops at x = 139, just past the first tile edge, and sets 4 of every 11 pixels
    // along a row. At y = 0, x = 2 gives 14 % 11 = 3 and takes b because 2 & 4 is 0, while x = 5
    // gives 35 % 11 = 2 and takes a.
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < std::min(image.Width(), 140); ++x)
            if ((x * 7 + y * 3) % 11 < 4)
                image.SetPixel(x, y, ((x + y) & 4) ? TValues<T>::a : TValues<T>::b);
    // Comes last because it replaces what the loop painted there: in a 129 x 129 image the last
    // tile, (1, 1), is also under the pattern.
    image.SetTileValue(image.TilesX() - 1, image.TilesY() - 1, TValues<T>::a);
}

// Tile for tile the same pixels (an unallocated tile as its uniform value), and the same allocation.
template <class T>
::testing::AssertionResult SameTiles(const T& a, const T& b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return ::testing::AssertionFailure() << "sizes differ";
    std::vector<typename T::Value> fa(T::kTileBytes / sizeof(typename T::Value));
    std::vector<typename T::Value> fb(fa.size());
    for (int row = 0; row < a.TilesY(); ++row)
        for (int col = 0; col < a.TilesX(); ++col) {
            const auto* ta = a.GetTile(col, row);
            const auto* tb = b.GetTile(col, row);
            // Negating both pointers compares whether they are null, not where they point.
            if (!ta != !tb)
                return ::testing::AssertionFailure() << "allocation differs at " << col << "," << row;
            // Without an allocated tile there are no pixels to compare, only the value that stands
            // for all of them. Allocated tiles are compared over their full size, including pixels
            // beyond the image's right and bottom edges.
            if (!ta) {
                if (a.UniformValue(col, row) != b.UniformValue(col, row))
                    return ::testing::AssertionFailure() << "uniform value differs at " << col << "," << row;
            } else if (std::memcmp(ta->Pixels(), tb->Pixels(), T::kTileBytes) != 0) {
                return ::testing::AssertionFailure() << "pixels differ at " << col << "," << row;
            }
        }
    return ::testing::AssertionSuccess();
}

// Turns what a writer puts into a file stream into a byte array. The temporary directory goes away
// with the object, and successive writes reuse one path, so the returned array is what a test
// keeps.
class PayloadFile {
public:
    // The writer's own result is reported only through ok; a caller that passes none has to judge
    // by the bytes. A file that can't be opened for reading gives an empty array.
    QByteArray Write(const std::function<bool(CFileStream&)>& writer, bool* ok = nullptr)
    {
        CFileStream s;
        EXPECT_TRUE(s.OpenWrite(Path()));
        const bool result = writer(s);
        // Closed before reading so that bytes still buffered in the stream reach the file.
        s.Close();
        if (ok)
            *ok = result;
        QFile f(Path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QString Path() const { return dir.path() + "/payload.bin"; }
    QTemporaryDir dir;
};

// Copies the bytes instead of casting the pointer, so the offset needs no alignment. The value is
// in the machine's byte order, and 4 bytes must exist at the offset.
uint32_t U32(const QByteArray& p, int at)
{
    uint32_t v;
    std::memcpy(&v, p.constData() + at, 4);
    return v;
}

// The (column, row) of every record, checking that each begins at a multiple of 4.
std::set<std::pair<uint32_t, uint32_t>> RecordPositions(const QByteArray& p)
{
    std::set<std::pair<uint32_t, uint32_t>> out;
    const uint32_t count = U32(p, 0);
    // The first record follows the count and the tile side, 4 bytes each, so the payload must hold
    // at least one record for this to make sense.
    int at = 8;
    for (uint32_t i = 0; i < count; ++i) {
        EXPECT_EQ(at % 4, 0);
        out.insert({U32(p, at), U32(p, at + 4)});
        // 16 bytes of record head, then the data rounded up to a multiple of 4: a size of 5 moves
        // on by 16 + 8 = 24.
        at += 16 + int((U32(p, at + 12) + 3) & ~3u);
    }
    // The slack of 3 admits a last record without its padding.
    EXPECT_LE(at, p.size() + 3);
    return out;
}

template <class T>
class TilePayloadTest : public ::testing::Test {};
using TiledPayloadFormats = ::testing::Types<CImageTile1, CImageTile8, CImageTile16, CImageTile32, CImageTile64>;
// Runs each TYPED_TEST below once for every format in the list.
TYPED_TEST_SUITE(TilePayloadTest, TiledPayloadFormats);

TYPED_TEST(TilePayloadTest, RoundTripsAcrossTileEdges)
{
    PayloadFile file;
    TypeParam image;
    // One pixel past the tile side in both directions gives 2 x 2 tiles, three of them with a
    // single row or column of image pixels or just one pixel.
    ASSERT_TRUE(image.Resize(129, 129));
    TiledPayloadPaint(image);
    // Reading frees tiles that turn out uniform, so the source is compacted too; otherwise
    // SameTiles could report a difference in allocation for equal pixels.
    image.CompactAllTiles();
    for (bool zlib : {true, false}) {
        bool ok = false;
        const QByteArray payload = file.Write([&](CFileStream& s) { return image.WriteTilePayloadSerial(s, zlib); }, &ok);
        ASSERT_TRUE(ok);
        // The counts are the 2 x 2 tiles, all with content, and the tile side. Offset 16 is the
        // method of the first record, after its column and row: 0 for zlib, 2 for FastLZ.
        EXPECT_EQ(U32(payload, 0), 4u);
        EXPECT_EQ(U32(payload, 4), 128u);
        EXPECT_EQ(U32(payload, 16), zlib ? 0u : 2u);
        TypeParam back;
        ASSERT_TRUE(back.Resize(129, 129));
        ASSERT_TRUE(back.ReadTilePayload(payload.constData(), size_t(payload.size())));
        EXPECT_TRUE(SameTiles(image, back)) << (zlib ? "zlib" : "FastLZ");
    }
}

TYPED_TEST(TilePayloadTest, ParallelWritesTheSerialBytes)
{
    // Enough stored tiles for several jobs: a uniform fill is stored as whole tiles.
    constexpr int kTilesPerJob = int((size_t(4) << 20) / TypeParam::kTileBytes);
    // Sized to exceed one job of 4 MiB of pixels without making large formats slow. An 8-bit tile
    // has 16,384 bytes, so a job is 256 tiles and the image gets 24 x 24 = 576.
    const int side = 128 * (kTilesPerJob >= 2048 ? 64 : kTilesPerJob >= 256 ? 24 : 12);
    TypeParam image;
    // The height is 5 short of whole tiles, so the last tile row is partly outside the image.
    ASSERT_TRUE(image.Resize(side, side - 5));
    image.FillUniform(TValues<TypeParam>::a);
    TiledPayloadPaint(image);
    image.FreeTile(1, 2);  // one empty tile is left out
    SetMultiThreadEnabled(true);
    // Fixes the thread count so that the parallel path doesn't depend on the machine's cores.
    SetThreadCountOverride(4);
    PayloadFile file;
    // The second round inside a write scope: every payload after the first encodes into buffers that
    // earlier payloads (of the other method, so of other lengths) left behind.
    for (bool scoped : {false, true}) {
        // Declared inside the loop, so a scope lasts for all three payloads of its round and ends
        // with it. In the first round the optional stays empty and no scope exists.
        std::optional<CTilePayloadWriteScope> scope;
        if (scoped)
            scope.emplace();
        // The third payload repeats the first method after one of the other, so leftovers of a
        // different length would show in its bytes.
        for (bool zlib : {true, false, true}) {
            bool serialOk = false, parallelOk = false;
            const QByteArray serial =
                file.Write([&](CFileStream& s) { return image.WriteTilePayloadSerial(s, zlib); }, &serialOk);
            const QByteArray parallel =
                file.Write([&](CFileStream& s) { return image.WriteTilePayload(s, zlib); }, &parallelOk);
            ASSERT_TRUE(serialOk && parallelOk);
            // Every tile has content except the one freed above.
            EXPECT_EQ(U32(parallel, 0), uint32_t(image.TileCount() - 1));
            EXPECT_EQ(RecordPositions(serial), RecordPositions(parallel));
            // Record order matters here, which the set comparison before it can't see; that one
            // helps tell missing records from differing data.
            EXPECT_TRUE(parallel == serial) << "the parallel payload is the serial one byte for byte"
                                            << (scoped ? " (in a write scope)" : "");
            TypeParam back;
            ASSERT_TRUE(back.Resize(image.Width(), image.Height()));
            ASSERT_TRUE(back.ReadTilePayload(parallel.constData(), size_t(parallel.size())));
            EXPECT_TRUE(SameTiles(image, back));
        }
    }
    // Put back so that later tests in the same process run with the default thread count.
    SetThreadCountOverride(0);
}

// A payload written in parts (the head, then records a few or many tiles at a time, parallel where a part
// is large enough) is the whole payload byte for byte.
TYPED_TEST(TilePayloadTest, PartsMakeTheSamePayload)
{
    constexpr int kTilesPerJob = int((size_t(4) << 20) / TypeParam::kTileBytes);
    const int side = 128 * (kTilesPerJob >= 2048 ? 64 : kTilesPerJob >= 256 ? 24 : 12);
    TypeParam image;
    ASSERT_TRUE(image.Resize(side, side - 5));
    image.FillUniform(TValues<TypeParam>::a);
    TiledPayloadPaint(image);
    image.FreeTile(1, 2);
    SetMultiThreadEnabled(true);
    SetThreadCountOverride(4);
    PayloadFile file;
    std::vector<TTilePos> tiles;
    // One list serves the head and all the parts: the count in the head must match the records
    // that follow, in the same order.
    image.ListContentTiles(tiles);
    // With 8-bit tiles the list has 575 entries. Parts of 3 end with one of 2, parts of 513 are
    // followed by one of 62, and the last size writes all in one go.
    for (size_t part : {size_t(3), size_t(2 * kTilesPerJob + 1), tiles.size()}) {
        bool ok = false;
        const QByteArray whole = file.Write([&](CFileStream& s) { return image.WriteTilePayloadSerial(s, false); });
        const QByteArray parts = file.Write(
            [&](CFileStream& s) {
                bool good = image.WriteTilePayloadHead(s, tiles);
                // The final part may ask for more tiles than remain, so WriteTileRecordsPart has
                // to stop at the end of the list. A failed part ends the loop, since later records
                // would follow a broken one.
                for (size_t first = 0; good && first < tiles.size(); first += part)
                    good = image.WriteTileRecordsPart(s, false, tiles, first, part);
                return good;
            },
            &ok);
        ASSERT_TRUE(ok) << part;
        EXPECT_EQ(parts.size(), whole.size()) << part;
        EXPECT_EQ(RecordPositions(parts), RecordPositions(whole)) << part;
        EXPECT_TRUE(parts == whole) << part;
        TypeParam back;
        ASSERT_TRUE(back.Resize(image.Width(), image.Height()));
        ASSERT_TRUE(back.ReadTilePayload(parts.constData(), size_t(parts.size()))) << part;
        EXPECT_TRUE(SameTiles(image, back)) << part;
    }
    TypeParam empty;
    ASSERT_TRUE(empty.Resize(10, 10));
    std::vector<TTilePos> none;
    const QByteArray head = file.Write([&](CFileStream& s) { return empty.WriteTilePayloadHead(s, none); });
    // With no tiles the head is the count alone, without the tile side.
    EXPECT_EQ(head.size(), 4);
    SetThreadCountOverride(0);
}

// The parallel read gives what the serial read gives: whole payloads of dense and uniform tiles, one with a
// record that does not decode in the middle (the records before it stay, none after it), and one cut short,
// into fresh images and into images whose tiles hold a uniform value the failed records must leave them.
TYPED_TEST(TilePayloadTest, ParallelReadMatchesSerialRead)
{
    // Some three jobs of tiles.
    constexpr int kTilesPerJob = int((size_t(4) << 20) / TypeParam::kTileBytes);
    int tiles = 1;
    // Finds the smallest square with at least three jobs of tiles: for 8-bit, 768 are wanted, 27 x
    // 27 = 729 is too few and 28 x 28 = 784 is enough.
    while (tiles * tiles < 3 * kTilesPerJob)
        ++tiles;
    const int side = 128 * tiles;
    TypeParam image;
    ASSERT_TRUE(image.Resize(side, side - 5));
    image.FillUniform(TValues<TypeParam>::a);
    TiledPayloadPaint(image);
    // Scatters b through two of every three tile diagonals, so dense tiles alternate with tiles
    // that stay uniform and the records differ widely in length.
    for (int y = 0; y < image.Height(); y += 3)
        for (int x = (y * 5) % 7; x < image.Width(); x += 7)
            if ((x / 128 + y / 128) % 3 != 0)
                image.SetPixel(x, y, TValues<TypeParam>::b);
    image.FreeTile(1, 2);
    PayloadFile file;
    for (bool zlib : {true, false}) {
        const QByteArray whole = file.Write([&](CFileStream& s) { return image.WriteTilePayloadSerial(s, zlib); });
        QByteArray damaged = whole;
        const uint32_t count = U32(whole, 0);
        int at = 8;
        // Steps over half of the records by their size fields. For 8-bit tiles that is 783 / 2 =
        // 391 records, and at ends on the head of the next one.
        for (uint32_t i = 0; i < count / 2; ++i)
            at += 16 + int((U32(whole, at + 12) + 3) & ~3u);
        // The first data byte comes after the 16-byte record head. Writing to damaged detaches it
        // from whole, which keeps its bytes.
        damaged[at + 16] = '\xFF';  // neither a zlib header nor a FastLZ level
        const QByteArray cut = whole.left(whole.size() * 3 / 4);
        const QByteArray* payloads[] = {&whole, &damaged, &cut};
        // k % 3 picks the payload and k >= 3 the filled images: k = 4 reads the damaged payload
        // into images filled with b.
        for (int k = 0; k < 6; ++k) {
            const QByteArray* payload = payloads[k % 3];
            TypeParam serial, parallel;
            ASSERT_TRUE(serial.Resize(image.Width(), image.Height()));
            ASSERT_TRUE(parallel.Resize(image.Width(), image.Height()));
            if (k >= 3) {
                serial.FillUniform(TValues<TypeParam>::b);
                parallel.FillUniform(TValues<TypeParam>::b);
            }
            // The serial reference is read with threading off, then threading is turned on for the
            // same payload.
            SetMultiThreadEnabled(false);
            const bool serialOk = serial.ReadTilePayload(payload->constData(), size_t(payload->size()));
            SetMultiThreadEnabled(true);
            SetThreadCountOverride(4);
            const bool parallelOk = parallel.ReadTilePayload(payload->constData(), size_t(payload->size()));
            SetThreadCountOverride(0);
            // Only the whole payload succeeds; the other two must fail in both readers.
            EXPECT_EQ(serialOk, k % 3 == 0);
            EXPECT_EQ(parallelOk, serialOk);
            // Compared after failures as well, so the parallel reader must not keep tiles decoded
            // beyond the bad record.
            EXPECT_TRUE(SameTiles(serial, parallel)) << (zlib ? "zlib " : "FastLZ ") << k;
            // Not done for k = 3: the freed tile (1, 2) has no record, so there the image keeps
            // its earlier fill of b instead of becoming empty.
            if (k == 0) {
                EXPECT_TRUE(SameTiles(image, parallel));
            }
        }
    }
}

TYPED_TEST(TilePayloadTest, EmptyImageAndUniformTile)
{
    PayloadFile file;
    TypeParam image;
    ASSERT_TRUE(image.Resize(300, 200));
    const QByteArray empty = file.Write([&](CFileStream& s) { return image.WriteTilePayload(s, true); });
    // No content gives just the count, and those 4 bytes read back as a valid payload that changes
    // nothing.
    EXPECT_EQ(empty.size(), 4);
    EXPECT_TRUE(image.ReadTilePayload(empty.constData(), 4));
    EXPECT_FALSE(image.HasTiles());

    // A tile that is only a uniform value has content too and gets a record of its own, although
    // no pixels are allocated for it.
    image.SetTileValue(2, 1, TValues<TypeParam>::a);
    const QByteArray one = file.Write([&](CFileStream& s) { return image.WriteTilePayload(s, false); });
    EXPECT_EQ(U32(one, 0), 1u);
    TypeParam back;
    ASSERT_TRUE(back.Resize(300, 200));
    ASSERT_TRUE(back.ReadTilePayload(one.constData(), size_t(one.size())));
    EXPECT_FALSE(back.HasTiles());  // decoded uniform, freed again
    EXPECT_EQ(back.UniformValue(2, 1), TValues<TypeParam>::a);
}

TYPED_TEST(TilePayloadTest, RowPayloadRoundTrip)
{
    if constexpr (!std::is_same_v<TypeParam, CImageTile16>) {
        TypeParam image;
        ASSERT_TRUE(image.Resize(400, 300));
        TiledPayloadPaint(image);
        image.SetTileValue(2, 0, TValues<TypeParam>::a);
        // Empties tile row 1, rows 128 to 255, so the row writer has a gap to leave out between
        // two bands with content.
        for (int col = 0; col < image.TilesX(); ++col)
            image.FreeTile(col, 1);
        image.CompactAllTiles();
        CBitStream s(1024);
        ASSERT_TRUE(image.WriteRowPayload(s));
        ASSERT_FALSE(s.IsFailed());
        // Bands 0 and 2 hold content, band 1 is empty: 128 + 44 rows of 7 x 64 pixels.
        const size_t rowBytes = std::is_same_v<TypeParam, CImageTile1> ? 7 * 8 : 7 * 64 * sizeof(typename TypeParam::Value);
        // Each row is a 4-byte row number and its pixels, with the width of 400 rounded up to 448.
        // For 8-bit that is 172 x (4 + 448) = 77,744 bytes.
        EXPECT_EQ(size_t(s.GetLength()), (128 + 44) * (4 + rowBytes));
        TypeParam back;
        ASSERT_TRUE(back.Resize(400, 300));
        ASSERT_TRUE(back.ReadRowPayload(s.GetData(), size_t(s.GetLength())));
        for (int y = 0; y < 300; y += 7)
            for (int x = 0; x < 400; ++x) {
                typename TypeParam::Value va = 0, vb = 0;
                image.GetPixel(&va, x, y);
                back.GetPixel(&vb, x, y);
                ASSERT_EQ(va, vb) << x << "," << y;
            }
        // No row of the empty band is in the payload, so reading must not allocate its tiles.
        EXPECT_FALSE(back.GetTile(0, 1));
        EXPECT_FALSE(back.GetTile(2, 0));  // compacted after reading
        EXPECT_EQ(back.UniformValue(2, 0), TValues<TypeParam>::a);
    }
}

// ---- Damaged payloads ----

struct CPayload {
    QByteArray bytes;
    CPayload& U(uint32_t v)
    {
        bytes.append(reinterpret_cast<const char*>(&v), 4);
        return *this;
    }
    // A record whose size field tells the data's length.
    CPayload& Rec(uint32_t col, uint32_t row, uint32_t method, const QByteArray& d)
    {
        // The size field gives the length before padding, as the reader needs it to find the end
        // of the compressed data.
        return U(col).U(row).U(method).U(uint32_t(d.size())).Data(d);
    }
    CPayload& Data(const QByteArray& d)
    {
        bytes.append(d);
        // Pads the whole buffer, which equals padding the data because everything before it is
        // already a multiple of 4.
        while (bytes.size() % 4)
            bytes.append('\0');
        return *this;
    }
};

QByteArray Zlib(const QByteArray& raw)
{
    // Leaves 1,024 bytes beyond the input for data that doesn't shrink; the array is then cut to
    // the length that ZlibCompress reports.
    QByteArray out(raw.size() + 1024, '\0');
    int length = 0;
    EXPECT_TRUE(ZlibCompress(raw.constData(), raw.size(), out.data(), length, out.size()));
    out.resize(length);
    return out;
}

QByteArray FastLz(const QByteArray& raw)
{
    // The compressor isn't told the size of the output, which can exceed the input, so the buffer
    // has to be large enough from the start.
    QByteArray out(raw.size() * 2 + 66, '\0');
    out.resize(fastlz_compress(raw.constData(), raw.size(), out.data()));
    return out;
}

TEST(TilePayloadDamage, EveryDamagedPayloadFails)
{
    const QByteArray tile(16384, '\x07');  // one 8-bit tile
    const QByteArray good = Zlib(tile);
    struct Case {
        const char* what;
        QByteArray payload;
    };
    // Apart from the fault each case names, the payload is sound, so nothing else can cause the
    // failure. A size of 5 too many exceeds even the 3 bytes of padding that might follow.
    // 0xFFFFFFF0 plus the 16-byte head is 2^32, which wraps to 0 in 32 bits and would pass a
    // careless end check. Row 0xFFFFFFFF would be -1 if signed and slip under an upper limit. A
    // side of 64 needs 4,096 bytes and gets 4,000.
    const Case cases[] = {
        {"shorter than the count", CPayload().U(1).bytes.left(3)},
        {"no tile size", CPayload().U(1).bytes},
        {"record head cut", CPayload().U(1).U(128).U(0).U(0).bytes},
        {"huge count", CPayload().U(0xFFFFFFFFu).U(128).U(0).U(0).U(0).U(0).bytes},
        {"data past the end", CPayload().U(1).U(128).U(0).U(0).U(0).U(uint32_t(good.size() + 5)).Data(good).bytes},
        {"size near 2^32", CPayload().U(1).U(128).U(0).U(0).U(0).U(0xFFFFFFF0u).Data(good).bytes},
        {"column outside", CPayload().U(1).U(128).Rec(3, 0, 0, good).bytes},
        {"row read as unsigned", CPayload().U(1).U(128).Rec(0, 0xFFFFFFFFu, 0, good).bytes},
        {"tile size 0", CPayload().U(1).U(0).Rec(0, 0, 0, good).bytes},
        {"tile size 1,025", CPayload().U(1).U(1025).Rec(0, 0, 0, good).bytes},
        {"zlib short", CPayload().U(1).U(128).Rec(0, 0, 0, Zlib(tile.left(100))).bytes},
        {"zlib long", CPayload().U(1).U(128).Rec(0, 0, 0, Zlib(tile + tile)).bytes},
        {"zlib garbage", CPayload().U(1).U(128).Rec(0, 0, 0, "garbage!").bytes},
        {"FastLZ short", CPayload().U(1).U(128).Rec(0, 0, 2, FastLz(tile.left(5000))).bytes},
        {"FastLZ garbage", CPayload().U(1).U(128).Rec(0, 0, 2, "\x1f\xff\xff\xff\xff\xff\xff\xff").bytes},
        {"other tile size short", CPayload().U(1).U(64).Rec(0, 0, 0, Zlib(tile.left(4000))).bytes},
    };
    for (const Case& c : cases) {
        const QByteArray& p = c.payload;
        CImageTile8 image;
        ASSERT_TRUE(image.Resize(300, 200));
        EXPECT_FALSE(image.ReadTilePayload(p.constData(), size_t(p.size()))) << c.what;
        // The failing record must not leave a half-filled tile behind.
        EXPECT_FALSE(image.HasTiles()) << c.what;
    }
}

TEST(TilePayloadDamage, EarlierTilesStayAndUnknownMethodsAreSkipped)
{
    QByteArray tile(16384, '\x07');
    // One differing pixel keeps the tile from being uniform and gives the test a place to look.
    tile[5] = 9;
    const QByteArray z = Zlib(tile);
    CPayload p;
    // Three records: one good, one with a method the reader doesn't know, one that fails to
    // decode. The second holds valid zlib data, so treating its method as zlib would create tile
    // (0, 1).
    p.U(3).U(128);
    p.Rec(1, 0, 0, z);
    p.Rec(0, 1, 1, z);  // method 1: skipped
    p.Rec(2, 1, 0, "garbage!");
    CImageTile8 image;
    ASSERT_TRUE(image.Resize(300, 200));
    EXPECT_FALSE(image.ReadTilePayload(p.bytes.constData(), size_t(p.bytes.size())));
    uint8_t v = 0;
    // Pixel 5 of the first row of tile (1, 0): the good record stays although the payload as a
    // whole fails.
    image.GetPixel(&v, 128 + 5, 0);
    EXPECT_EQ(v, 9);
    EXPECT_FALSE(image.GetTile(0, 1));
    EXPECT_FALSE(image.GetTile(2, 1));
}

TEST(TilePayloadDamage, TransparentColoursReadAsZero)
{
    std::vector<uint32_t> pixels(128 * 128);
    // Varied colours with alpha 0, for example 0x003779B1 at i = 1. The tile is far from uniform
    // in the payload.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint32_t(i * 2654435761u) & 0x00FFFFFFu;
    const QByteArray raw(reinterpret_cast<const char*>(pixels.data()), int(pixels.size() * 4));
    const QByteArray z = Zlib(raw);
    CPayload p;
    p.U(1).U(128).Rec(0, 0, 0, z);
    CImageTile32 image;
    ASSERT_TRUE(image.Resize(128, 128));
    ASSERT_TRUE(image.ReadTilePayload(p.bytes.constData(), size_t(p.bytes.size())));
    // With the colours cleared all pixels are 0, so the tile is uniform and is freed.
    EXPECT_FALSE(image.HasTiles());
    EXPECT_EQ(image.UniformValue(0, 0), 0u);
}

TEST(TilePayloadDamage, OtherTileSidesArePlacedAndClipped)
{
    QByteArray tile(256 * 256, '\0');
    // Values run from 1 to 200 and are never 0, so an untouched pixel can't be taken for a written
    // one.
    for (int i = 0; i < tile.size(); ++i)
        tile[i] = char(1 + i % 200);
    const QByteArray z = Zlib(tile);
    CPayload p;
    // Column 1 of 256-pixel tiles starts at x = 256, so just 44 of its columns and 200 of its rows
    // lie inside the image.
    p.U(1).U(256).Rec(1, 0, 0, z);
    CImageTile8 image;
    ASSERT_TRUE(image.Resize(300, 200));
    ASSERT_TRUE(image.ReadTilePayload(p.bytes.constData(), size_t(p.bytes.size())));
    uint8_t v = 0;
    // The last column before the placed tile must stay empty; treating the column as one of 128
    // pixels would write here.
    image.GetPixel(&v, 255, 10);
    EXPECT_EQ(v, 0);
    image.GetPixel(&v, 256 + 3, 2);
    // Source position 2 x 256 + 3 = 515, which gives 1 + 115 = 116.
    EXPECT_EQ(v, uint8_t(1 + (2 * 256 + 3) % 200));
    // Column 2 of 256-pixel tiles lies outside a 300-pixel image.
    CPayload outside;
    outside.U(1).U(256).Rec(2, 0, 0, z);
    EXPECT_FALSE(image.ReadTilePayload(outside.bytes.constData(), size_t(outside.bytes.size())));
}

TEST(RowPayloadDamage, CutRecordFailsAfterTheWholeRows)
{
    // 16-bit images have no row writer but read row payloads: 70 pixels give 128 values a row.
    CPayload p;
    std::vector<uint16_t> row(128, 0x4321);
    const QByteArray bytes(reinterpret_cast<const char*>(row.data()), 256);
    // Row 3 is complete, row 500 lies outside the 10 rows but is complete too, and row 4 has 100
    // of its 256 bytes.
    p.U(3).Data(bytes).U(500).Data(bytes).U(4).Data(bytes.left(100));
    CImageTile16 image;
    ASSERT_TRUE(image.Resize(70, 10));
    EXPECT_FALSE(image.ReadRowPayload(p.bytes.constData(), size_t(p.bytes.size())));
    uint16_t v = 0;
    image.GetPixel(&v, 69, 3);
    EXPECT_EQ(v, 0x4321);
    // The cut row leaves no trace, not even in the pixels whose bytes were present.
    image.GetPixel(&v, 0, 4);
    EXPECT_EQ(v, 0);
    // The first two records, each 4 + 256 = 260 bytes.
    const QByteArray whole = p.bytes.left(2 * 260);
    EXPECT_TRUE(image.ReadRowPayload(whole.constData(), size_t(whole.size())));  // row 500 skipped
}

}  // namespace
