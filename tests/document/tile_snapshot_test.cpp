#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "core/image/dirty_grid.h"
#include "core/tile/tiled_image.h"
#include "core/util/fastlz.h"
#include "core/util/parallel_for.h"
#include "document/undo/tile_snapshot.h"

using namespace koru;

namespace {

// Per format: a detailed pattern and two non-zero one-colour values.
template <class TTiles>
struct TFormat;

template <>
struct TFormat<CImageTile1> {
    static uint8_t Pattern(int x, int y) { return (x * 7 + y * 3) % 5 == 0 ? 1 : 0; }
    static constexpr uint8_t kFill = 1;
    static constexpr uint8_t kOther = 1;
};
template <>
struct TFormat<CImageTile8> {
    static uint8_t Pattern(int x, int y) { return uint8_t(x * 5 + y * 3); }
    static constexpr uint8_t kFill = 0x5A;
    static constexpr uint8_t kOther = 0xC3;
};
template <>
struct TFormat<CImageTile16> {
    static uint16_t Pattern(int x, int y) { return uint16_t(x * 311 + y * 17); }
    static constexpr uint16_t kFill = 0x8001;
    static constexpr uint16_t kOther = 0x1234;
};
template <>
struct TFormat<CImageTile32> {
    static uint32_t Pattern(int x, int y) { return 0xFF000000u | uint32_t(x * 0x010203 + y * 0x030201); }
    static constexpr uint32_t kFill = 0x80402010u;
    static constexpr uint32_t kOther = 0xFF00FF00u;
};
template <>
struct TFormat<CImageTile64> {
    static uint64_t Pattern(int x, int y) { return 0xFFFF000000000000ull | (uint64_t(x) * 0x100030005ull + uint64_t(y)); }
    static constexpr uint64_t kFill = 0x8000400020001000ull;
    static constexpr uint64_t kOther = 0xFFFF0000FFFF0000ull;
};

template <class TTiles>
std::vector<typename TTiles::Value> Pixels(const TTiles& image)
{
    std::vector<typename TTiles::Value> out;
    out.reserve(size_t(image.Width()) * image.Height());
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) {
            typename TTiles::Value v = 0;
            image.GetPixel(&v, x, y);
            out.push_back(v);
        }
    return out;
}

// Allocation and uniform value of every tile.
template <class TTiles>
std::vector<std::pair<bool, uint64_t>> TileStates(const TTiles& image)
{
    std::vector<std::pair<bool, uint64_t>> out;
    for (int r = 0; r < image.TilesY(); ++r)
        for (int c = 0; c < image.TilesX(); ++c)
            out.emplace_back(image.GetTile(c, r) != nullptr,
                             image.GetTile(c, r) ? 0 : uint64_t(image.UniformValue(c, r)));
    return out;
}

template <class TTiles>
void FillDetailed(TTiles& image, int col, int row)
{
    for (int y = row * 128; y < row * 128 + 128; ++y)
        for (int x = col * 128; x < col * 128 + 128; ++x)
            image.SetPixel(x, y, TFormat<TTiles>::Pattern(x, y));
}

// 300 x 200, 3 x 2 tiles: detailed; allocated of one value; unallocated of a value; unallocated 0; allocated
// with two different pixels; allocated all 0.
template <class TTiles>
void MakeFixture(TTiles& image)
{
    using F = TFormat<TTiles>;
    ASSERT_TRUE(image.Resize(300, 200));
    FillDetailed(image, 0, 0);
    image.TileAlloc(1, 0)->Fill(F::kFill);
    image.SetTileValue(2, 0, F::kFill);
    image.TileAlloc(1, 1)->Fill(0);
    image.SetPixel(129, 130, F::kOther);
    image.TileAlloc(2, 1);
}

// Every tile changed: a different value throughout and a marked pixel.
template <class TTiles>
void Scramble(TTiles& image)
{
    image.FillUniform(TFormat<TTiles>::kOther);
    for (int r = 0; r < image.TilesY(); ++r)
        for (int c = 0; c < image.TilesX(); ++c)
            image.SetPixel(c * 128 + 3, r * 128 + 5, 0);
}

struct TEntry {
    int32_t col, row, code, length;
    int32_t codeOffset;  // of the code field
};

int32_t ReadInt(const uint8_t* p)
{
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// What a FastLZ stream stores of a payload that is not one value: its FastLZ bytes in packed and code 1, or
// code 0 (raw) when FastLZ does not make it smaller, or, for payloads of 16 KiB and more, when none of four
// 1 KiB windows at its quarters compresses.
int32_t FastLZEntry(const uint8_t* payload, size_t bytes, std::vector<uint8_t>& packed)
{
    packed.assign(2 * bytes, 0);
    if (bytes >= 16384) {
        bool any = false;
        for (int k = 0; k < 4; ++k)
            any |= fastlz_compress_skipping(payload + k * (bytes / 4), 1024, packed.data()) < 1024;
        if (!any)
            return 0;
    }
    const int n = fastlz_compress_skipping(payload, int(bytes), packed.data());
    packed.resize(size_t(n));
    return n < int(bytes) ? 1 : 0;
}

// The entries as laid out; fails the test on a layout error.
std::vector<TEntry> ParseEntries(const TTileSnapshot& snap, int valueBytes)
{
    std::vector<TEntry> out;
    const uint8_t* d = snap.GetData();
    const int32_t n = snap.GetLength();
    EXPECT_GE(n, 4);
    if (n < 4)
        return out;
    const int32_t count = ReadInt(d);
    int32_t pos = 4;
    for (int32_t i = 0; i < count; ++i) {
        EXPECT_EQ(pos % 4, 0);
        TEntry e{ReadInt(d + pos), ReadInt(d + pos + 4), ReadInt(d + pos + 8), 0, pos + 8};
        pos += 12;
        if (e.code == 255) {
            pos += (valueBytes + 3) & ~3;
        } else if (e.code == 0 || e.code == 1) {
            e.length = ReadInt(d + pos);
            pos += 4 + ((e.length + 3) & ~3);
        } else {
            EXPECT_EQ(e.code, 128);
        }
        out.push_back(e);
    }
    EXPECT_EQ(pos, n);
    return out;
}

template <class TTiles>
struct TileSnapshotFormatTest : ::testing::Test {};

using Formats = ::testing::Types<CImageTile1, CImageTile8, CImageTile16, CImageTile32, CImageTile64>;
TYPED_TEST_SUITE(TileSnapshotFormatTest, Formats);

TYPED_TEST(TileSnapshotFormatTest, RectRoundTripInBothModes)
{
    using TTiles = TypeParam;
    constexpr int kValueBytes = int(sizeof(typename TTiles::Value));
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        TTiles image;
        MakeFixture(image);
        const auto pixels = Pixels(image);
        std::vector<uint8_t> detailed(image.GetTile(0, 0)->Pixels(), image.GetTile(0, 0)->Pixels() + TTiles::kTileBytes);
        std::vector<uint8_t> twoPixels(image.GetTile(1, 1)->Pixels(),
                                       image.GetTile(1, 1)->Pixels() + TTiles::kTileBytes);

        TTileSnapshot snap(mode);
        EXPECT_EQ(snap.GetSize(), 0);
        ASSERT_TRUE(snap.CaptureRect(image, nullptr));
        EXPECT_TRUE(snap.IsComplete());

        // Stored tiles carry the mode (a FastLZ stream's tiles that FastLZ does not shrink are raw), one-value
        // tiles 255, the unallocated 0 tile 128.
        const std::vector<TEntry> entries = ParseEntries(snap, kValueBytes);
        ASSERT_EQ(entries.size(), 6u);
        std::vector<uint8_t> packed;
        const int32_t detailedCode = mode == 0 ? 0 : FastLZEntry(detailed.data(), detailed.size(), packed);
        const int32_t codes[6] = {detailedCode, 255, 255, 128, mode, 255};
        for (size_t i = 0; i < 6; ++i) {
            EXPECT_EQ(entries[i].col, int32_t(i % 3));
            EXPECT_EQ(entries[i].row, int32_t(i / 3));
            EXPECT_EQ(entries[i].code, codes[i]);
        }
        const uint8_t* d = snap.GetData();
        if (detailedCode == 0) {
            EXPECT_EQ(entries[0].length, int32_t(TTiles::kTileBytes));
            EXPECT_EQ(std::memcmp(d + entries[0].codeOffset + 8, detailed.data(), detailed.size()), 0);
        }
        if (mode == 1) {
            std::vector<uint8_t> unpacked(TTiles::kTileBytes);
            EXPECT_EQ(fastlz_decompress(d + entries[4].codeOffset + 8, entries[4].length, unpacked.data(),
                                        int(unpacked.size())),
                      int(TTiles::kTileBytes));
            EXPECT_EQ(unpacked, twoPixels);
        }
        typename TTiles::Value fill = 0;
        std::memcpy(&fill, d + entries[1].codeOffset + 4, kValueBytes);
        EXPECT_EQ(fill, TFormat<TTiles>::kFill);
        for (int b = kValueBytes; b < ((kValueBytes + 3) & ~3); ++b)
            EXPECT_EQ(d[entries[1].codeOffset + 4 + b], 0) << "padding";
        // The kept stream is allocated once at its length taken up to the next 1,024.
        EXPECT_EQ(snap.GetSize(), 1024 * (snap.GetLength() / 1024 + 1));

        // Restored twice over a scrambled image: the same pixels; one-value tiles unallocated.
        for (int pass = 0; pass < 2; ++pass) {
            Scramble(image);
            ASSERT_TRUE(snap.Restore(image));
            EXPECT_EQ(Pixels(image), pixels);
            ASSERT_NE(image.GetTile(0, 0), nullptr);
            ASSERT_NE(image.GetTile(1, 1), nullptr);
            EXPECT_EQ(std::memcmp(image.GetTile(0, 0)->Pixels(), detailed.data(), detailed.size()), 0);
            EXPECT_EQ(std::memcmp(image.GetTile(1, 1)->Pixels(), twoPixels.data(), twoPixels.size()), 0);
            using TStates = std::vector<std::pair<bool, uint64_t>>;
            const uint64_t fillValue = TFormat<TTiles>::kFill;
            const TStates expected = {{true, 0}, {false, fillValue}, {false, fillValue},
                                      {false, 0}, {true, 0},         {false, 0}};
            EXPECT_EQ(TileStates(image), expected);
        }
    }
}

TYPED_TEST(TileSnapshotFormatTest, RectCoversTouchedTilesOnly)
{
    using TTiles = TypeParam;
    TTiles image;
    MakeFixture(image);
    struct Case {
        TRect rect;
        std::vector<std::pair<int, int>> cells;
    };
    const Case cases[] = {
        {TRect(10, 10, 20, 20), {{0, 0}}},
        {TRect(127, 0, 2, 1), {{0, 0}, {1, 0}}},
        {TRect(200, 150, 1, 1), {{1, 1}}},
        {TRect(0, 0, 0, 0), {}},
        {TRect(5, 5, 0, 3), {}},
    };
    for (const Case& c : cases) {
        TTileSnapshot snap(1);
        ASSERT_TRUE(snap.CaptureRect(image, &c.rect));
        const std::vector<TEntry> entries = ParseEntries(snap, int(sizeof(typename TTiles::Value)));
        ASSERT_EQ(entries.size(), c.cells.size()) << c.rect.x << "," << c.rect.y;
        for (size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].col, c.cells[i].first);
            EXPECT_EQ(entries[i].row, c.cells[i].second);
        }
    }
    // An empty capture is the four bytes of count 0 in a 1,024-byte buffer, and restores nothing.
    TTileSnapshot empty(0);
    const TRect none;
    ASSERT_TRUE(empty.CaptureRect(image, &none));
    EXPECT_EQ(empty.GetLength(), 4);
    EXPECT_EQ(empty.GetSize(), 1024);
    const auto before = Pixels(image);
    EXPECT_TRUE(empty.Restore(image));
    EXPECT_EQ(Pixels(image), before);
}

// ---- Rounds of tiles on the parallel-for ----

void PutInt(std::vector<uint8_t>& out, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(uint32_t(v) >> (8 * i)));
}

void PutBytes(std::vector<uint8_t>& out, const void* p, size_t n)
{
    out.insert(out.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
    while (out.size() % 4)
        out.push_back(0);
}

// The stream of the cells written one entry after another, as the stream layout describes it.
template <class TTiles>
std::vector<uint8_t> ReferenceStream(const TTiles& image, const std::vector<TTilePos>& cells, int mode)
{
    std::vector<uint8_t> out;
    PutInt(out, int32_t(cells.size()));
    for (const TTilePos& p : cells) {
        PutInt(out, p.col);
        PutInt(out, p.row);
        const auto* tile = image.GetTile(p.col, p.row);
        typename TTiles::Value value = image.UniformValue(p.col, p.row);
        if (tile && !tile->IsUniform(&value)) {
            std::vector<uint8_t> packed;
            const int32_t code = mode == 0 ? 0 : FastLZEntry(tile->Pixels(), TTiles::kTileBytes, packed);
            PutInt(out, code);
            if (code == 0) {
                PutInt(out, int32_t(TTiles::kTileBytes));
                PutBytes(out, tile->Pixels(), TTiles::kTileBytes);
            } else {
                PutInt(out, int32_t(packed.size()));
                PutBytes(out, packed.data(), packed.size());
            }
        } else if (!tile && value == 0) {
            PutInt(out, 128);
        } else {
            PutInt(out, 255);
            PutBytes(out, &value, sizeof value);
        }
    }
    return out;
}

// 12 x 6 tiles (more than two rounds) of every kind, detailed tiles each with its own pattern so that
// their compressed sizes differ.
template <class TTiles>
void MakeWideFixture(TTiles& image)
{
    using F = TFormat<TTiles>;
    ASSERT_TRUE(image.Resize(12 * 128, 6 * 128 - 50));
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 12; ++c) {
            const int i = r * 12 + c;
            switch (i % 5) {
            case 0:
            case 3: {
                image.TileAlloc(c, r);
                for (int y = 0; y < 128; y += 1 + i % 3)
                    for (int x = 0; x < 128 - i; ++x)
                        image.SetPixel(c * 128 + x, r * 128 + y, F::Pattern(x * (i + 1), y + i));
                break;
            }
            case 1:
                image.TileAlloc(c, r)->Fill(F::kFill);
                break;
            case 2:
                image.SetTileValue(c, r, i % 2 ? F::kOther : 0);
                break;
            default:
                image.TileAlloc(c, r);
                break;
            }
        }
}

std::vector<uint8_t> StreamOf(const TTileSnapshot& snap)
{
    return std::vector<uint8_t>(snap.GetData(), snap.GetData() + snap.GetLength());
}

// Threads on and off give the stream of one pass in tile order, for the whole grid and for a dirty grid
// in its own order; restoring it with and without threads gives the same image.
TYPED_TEST(TileSnapshotFormatTest, ParallelCaptureAndRestoreEqualOnePassInOrder)
{
    using TTiles = TypeParam;
    TTiles image;
    MakeWideFixture(image);
    const auto pixels = Pixels(image);
    std::vector<std::pair<bool, uint64_t>> restored;  // the tile states of the first restore
    std::vector<TTilePos> all;
    for (int r = 0; r < image.TilesY(); ++r)
        for (int c = 0; c < image.TilesX(); ++c)
            all.push_back(TTilePos{c, r});
    CDirtyGrid grid(image.Width(), image.Height(), 128);
    grid.MarkRect(0, 0, 5 * 128, 3 * 128);
    grid.MarkRect(900, 200, 600, 400);
    std::vector<TRect> dirty;
    grid.GetDirtyCells(dirty);
    std::vector<TTilePos> dirtyCells;
    for (const TRect& cell : dirty)
        dirtyCells.push_back(TTilePos{cell.x / 128, cell.y / 128});
    ASSERT_GT(dirtyCells.size(), 32u);

    const bool saved = IsMultiThreadEnabled();
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        for (bool threads : {true, false}) {
            SCOPED_TRACE(threads);
            SetMultiThreadEnabled(threads);
            TTileSnapshot whole(mode), part(mode);
            ASSERT_TRUE(whole.CaptureRect(image, nullptr));
            EXPECT_EQ(StreamOf(whole), ReferenceStream(image, all, mode));
            if constexpr (!std::is_same_v<TTiles, CImageTile16>) {
                ASSERT_TRUE(part.CaptureTiles(image, grid));
                EXPECT_EQ(StreamOf(part), ReferenceStream(image, dirtyCells, mode));
            }
            EXPECT_EQ(whole.GetSize(), 1024 * (whole.GetLength() / 1024 + 1));

            for (bool restoreThreads : {true, false}) {
                SetMultiThreadEnabled(restoreThreads);
                TTiles target;
                ASSERT_TRUE(target.Resize(image.Width(), image.Height()));
                Scramble(target);
                ASSERT_TRUE(whole.Restore(target));
                EXPECT_EQ(Pixels(target), pixels);
                if (restored.empty())
                    restored = TileStates(target);
                EXPECT_EQ(TileStates(target), restored);
            }
        }
    }
    SetMultiThreadEnabled(saved);
}

// A damaged tile in a later round: the entries before it are applied, the tiles made for it and for the
// rest of its round are given back, so everything from it on reads as before.
TEST(TileSnapshotTest, BadTileInALaterRoundKeepsTheEntriesBeforeIt)
{
    CImageTile32 image;
    MakeWideFixture(image);
    TTileSnapshot probe(1);
    ASSERT_TRUE(probe.CaptureRect(image, nullptr));
    std::vector<uint8_t> s = StreamOf(probe);
    const std::vector<TEntry> entries = ParseEntries(probe, 4);
    const size_t bad = 45;  // a detailed tile of the second round
    ASSERT_EQ(entries[bad].code, 1);
    uint8_t& tag = s[size_t(entries[bad].codeOffset + 8)];
    tag = uint8_t((tag & 0x1F) | 0xE0);

    TTileSnapshot snap(1);
    ASSERT_TRUE(snap.SetStreamForTest(s.data(), int32_t(s.size())));
    for (bool threads : {true, false}) {
        SetMultiThreadEnabled(threads);
        CImageTile32 target;
        ASSERT_TRUE(target.Resize(image.Width(), image.Height()));
        target.FillUniform(0x11223344u);
        EXPECT_FALSE(snap.Restore(target));
        for (size_t i = 0; i < entries.size(); ++i) {
            const int c = entries[i].col, r = entries[i].row;
            SCOPED_TRACE(i);
            if (i < bad) {
                const bool payload = entries[i].code == 0 || entries[i].code == 1;
                ASSERT_EQ(target.GetTile(c, r) != nullptr, image.GetTile(c, r) && payload);
                if (payload) {
                    EXPECT_EQ(std::memcmp(target.GetTile(c, r)->Pixels(), image.GetTile(c, r)->Pixels(),
                                          CImageTile32::kTileBytes),
                              0);
                }
            } else {
                EXPECT_EQ(target.GetTile(c, r), nullptr);
                EXPECT_EQ(target.UniformValue(c, r), 0x11223344u);
            }
        }
    }
    SetMultiThreadEnabled(true);
}

// One position listed again and again applies in stream order, also within what would be one round.
TEST(TileSnapshotTest, RepeatedPositionsApplyInOrder)
{
    CImageTile8 a, b;
    ASSERT_TRUE(a.Resize(256, 128));
    ASSERT_TRUE(b.Resize(256, 128));
    FillDetailed(a, 0, 0);
    a.SetTileValue(1, 0, 7);
    FillDetailed(b, 1, 0);
    b.TileAlloc(0, 0)->Fill(9);
    b.SetPixel(5, 5, 1);
    std::vector<uint8_t> s;
    PutInt(s, 40);
    for (int i = 0; i < 20; ++i) {
        // Entry pairs from a and b in turn; the last pair is from b.
        const CImageTile8& from = i % 2 ? b : a;
        for (int c = 0; c < 2; ++c) {
            std::vector<uint8_t> one = ReferenceStream(from, {TTilePos{c, 0}}, 1);
            s.insert(s.end(), one.begin() + 4, one.end());
        }
    }
    TTileSnapshot snap(1);
    ASSERT_TRUE(snap.SetStreamForTest(s.data(), int32_t(s.size())));
    for (bool threads : {true, false}) {
        SetMultiThreadEnabled(threads);
        CImageTile8 target;
        ASSERT_TRUE(target.Resize(256, 128));
        ASSERT_TRUE(snap.Restore(target));
        EXPECT_EQ(Pixels(target), Pixels(b));
    }
    SetMultiThreadEnabled(true);
}

TEST(TileSnapshotTest, EmptyImageIsAllUnallocatedEntries)
{
    CImageTile32 image;
    ASSERT_TRUE(image.Resize(1000, 300));
    TTileSnapshot snap(1);
    ASSERT_TRUE(snap.CaptureRect(image, nullptr));
    const std::vector<TEntry> entries = ParseEntries(snap, 4);
    ASSERT_EQ(entries.size(), size_t(8 * 3));
    for (const TEntry& e : entries)
        EXPECT_EQ(e.code, 128);
    EXPECT_EQ(snap.GetLength(), 4 + 24 * 12);
}

TEST(TileSnapshotTest, PositionsOutsideTheGridAreSkippedOnRestore)
{
    CImageTile8 image;
    ASSERT_TRUE(image.Resize(256, 128));
    image.SetDefaultValue(7);
    FillDetailed(image, 0, 0);
    image.SetTileValue(1, 0, 40);
    const auto pixels = Pixels(image);

    // One tile of margin on every side: the outside positions hold the default value.
    const TRect rect(-128, -128, 512, 384);
    TTileSnapshot snap(1);
    ASSERT_TRUE(snap.CaptureRect(image, &rect));
    const std::vector<TEntry> entries = ParseEntries(snap, 1);
    ASSERT_EQ(entries.size(), size_t(4 * 3));
    for (const TEntry& e : entries) {
        const bool inside = e.row == 0 && (e.col == 0 || e.col == 1);
        EXPECT_EQ(e.code, inside ? (e.col == 0 ? 1 : 255) : 255);
    }

    Scramble(image);
    ASSERT_TRUE(snap.Restore(image));
    EXPECT_EQ(Pixels(image), pixels);
    EXPECT_EQ(image.TilesX(), 2);
    EXPECT_EQ(image.TilesY(), 1);
}

TEST(TileSnapshotTest, UnallocatedEntryRestoresValueZeroNotTheDefault)
{
    CImageTile16 image;
    ASSERT_TRUE(image.Resize(128, 128));
    TTileSnapshot snap(1);
    ASSERT_TRUE(snap.CaptureRect(image, nullptr));
    image.SetDefaultValue(9);
    image.SetTileValue(0, 0, 5);
    ASSERT_TRUE(snap.Restore(image));
    EXPECT_EQ(image.GetTile(0, 0), nullptr);
    EXPECT_EQ(image.UniformValue(0, 0), 0);
}

template <class TTiles>
void CheckDirtyGridRoundTrip(int mode)
{
    TTiles image;
    MakeFixture(image);
    CDirtyGrid grid(300, 200, 128);
    grid.MarkRect(250, 10, 5, 5);   // cell (1, 0)
    grid.MarkRect(10, 150, 1, 1);   // (0, 1)
    grid.MarkRect(260, 190, 9, 9);  // (2, 1)
    grid.MarkRect(5, 5, 1, 1);      // (0, 0)
    std::vector<TRect> cells;
    grid.GetDirtyCells(cells);
    const auto pixels = Pixels(image);

    TTileSnapshot snap(mode);
    ASSERT_TRUE(snap.CaptureTiles(image, grid));
    const std::vector<TEntry> entries = ParseEntries(snap, int(sizeof(typename TTiles::Value)));
    ASSERT_EQ(entries.size(), cells.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        EXPECT_EQ(entries[i].col, cells[i].x / 128);
        EXPECT_EQ(entries[i].row, cells[i].y / 128);
    }

    Scramble(image);
    const auto scrambled = Pixels(image);
    ASSERT_TRUE(snap.Restore(image));
    const auto restored = Pixels(image);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) {
            const size_t i = size_t(y) * 300 + x;
            const TDirtyCell* cell = grid.CellAt(x / 128, y / 128);
            ASSERT_EQ(restored[i], cell->dirty ? pixels[i] : scrambled[i]) << x << "," << y;
        }
}

TEST(TileSnapshotTest, DirtyGridRoundTripPerFormat)
{
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        CheckDirtyGridRoundTrip<CImageTile1>(mode);
        CheckDirtyGridRoundTrip<CImageTile8>(mode);
        CheckDirtyGridRoundTrip<CImageTile32>(mode);
        CheckDirtyGridRoundTrip<CImageTile64>(mode);
    }
}

TEST(TileSnapshotTest, CleanGridLeavesTheSnapshotAsItWas)
{
    CImageTile32 image;
    MakeFixture(image);
    CDirtyGrid clean(300, 200, 128);

    TTileSnapshot fresh(1);
    EXPECT_TRUE(fresh.CaptureTiles(image, clean));
    EXPECT_FALSE(fresh.IsCaptured());
    EXPECT_EQ(fresh.GetSize(), 0);
    const auto before = Pixels(image);
    EXPECT_FALSE(fresh.Restore(image));
    EXPECT_EQ(Pixels(image), before);

    TTileSnapshot kept(1);
    ASSERT_TRUE(kept.CaptureRect(image, nullptr));
    const std::vector<uint8_t> bytes(kept.GetData(), kept.GetData() + kept.GetLength());
    EXPECT_TRUE(kept.CaptureTiles(image, clean));
    EXPECT_EQ(std::vector<uint8_t>(kept.GetData(), kept.GetData() + kept.GetLength()), bytes);
}

// ---- Damaged streams ----

// A 1-bit image of three tiles: one value, detailed, detailed with two pixels.
struct TDamageFixture {
    CImageTile1 image;
    std::vector<uint8_t> stream[2];  // by mode

    TDamageFixture()
    {
        image.Resize(384, 128);
        image.SetTileValue(0, 0, 1);
        FillDetailed(image, 1, 0);
        image.SetPixel(300, 20, 1);
        image.SetPixel(301, 90, 1);
        for (int mode : {0, 1}) {
            TTileSnapshot snap(mode);
            snap.CaptureRect(image, nullptr);
            stream[mode].assign(snap.GetData(), snap.GetData() + snap.GetLength());
        }
    }

    static void Put(std::vector<uint8_t>& s, size_t at, int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            s[at + i] = uint8_t(uint32_t(v) >> (8 * i));
    }
};

TEST(TileSnapshotTest, TruncatedStreamsRestoreNothing)
{
    TDamageFixture f;
    CImageTile1 target;
    ASSERT_TRUE(target.Resize(384, 128));
    target.FillUniform(0);
    for (int mode : {0, 1}) {
        const std::vector<uint8_t>& good = f.stream[mode];
        for (size_t n = 0; n < good.size(); ++n) {
            TTileSnapshot snap(mode);
            ASSERT_TRUE(snap.SetStreamForTest(good.data(), int32_t(n)));
            ASSERT_FALSE(snap.Restore(target)) << mode << " " << n;
            ASSERT_FALSE(target.HasTiles()) << mode << " " << n;
            ASSERT_EQ(target.UniformValue(0, 0), 0) << mode << " " << n;
        }
        // Bytes behind the last entry are damage too.
        std::vector<uint8_t> longer = good;
        longer.insert(longer.end(), 4, 0);
        TTileSnapshot snap(mode);
        ASSERT_TRUE(snap.SetStreamForTest(longer.data(), int32_t(longer.size())));
        EXPECT_FALSE(snap.Restore(target));
        EXPECT_FALSE(target.HasTiles());
    }
}

TEST(TileSnapshotTest, DamagedFieldsRestoreNothing)
{
    TDamageFixture f;
    struct Case {
        const char* name;
        int mode;
        int entry;   // -1: the entry count
        int field;   // 0 col, 1 row, 2 code, 3 length
        int32_t value;
        bool extend = false;  // the stream grows or shrinks to end with that entry's L bytes
    };
    const int32_t rawBytes = int32_t(CImageTile1::kTileBytes);
    const Case cases[] = {
        {"count + 1", 1, -1, 0, 4},
        {"count - 1", 1, -1, 0, 2},
        {"negative count", 1, -1, 0, -1},
        {"unknown code", 1, 1, 2, 7},
        {"raw code over a FastLZ payload", 1, 1, 2, 0},
        {"FastLZ code in a raw stream", 0, 1, 2, 1},
        {"uniform code over a payload", 1, 1, 2, 255},
        {"unallocated code over a payload", 0, 2, 2, 128},
        {"raw count short", 0, 1, 3, rawBytes - 4},
        {"raw count long", 0, 1, 3, rawBytes + 4},
        {"raw count huge", 0, 1, 3, 0x7FFFFFF0},
        {"raw count negative", 0, 2, 3, -4},
        {"FastLZ length 0", 1, 1, 3, 0},
        {"FastLZ length past the scratch", 1, 2, 3, 2 * rawBytes + 1, true},
        {"FastLZ length past the end", 1, 2, 3, 4000},
        {"FastLZ length negative", 1, 2, 3, -8},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> s = f.stream[c.mode];
        TTileSnapshot probe(c.mode);
        probe.SetStreamForTest(s.data(), int32_t(s.size()));
        const std::vector<TEntry> entries = ParseEntries(probe, 1);
        ASSERT_EQ(entries.size(), 3u);
        const size_t at = c.entry < 0 ? 0 : size_t(entries[size_t(c.entry)].codeOffset - 8 + 4 * c.field);
        TDamageFixture::Put(s, at, c.value);
        if (c.extend)
            s.resize(size_t(entries[size_t(c.entry)].codeOffset + 8 + ((c.value + 3) & ~3)), 0);

        CImageTile1 target;
        ASSERT_TRUE(target.Resize(384, 128));
        TTileSnapshot snap(c.mode);
        ASSERT_TRUE(snap.SetStreamForTest(s.data(), int32_t(s.size())));
        EXPECT_FALSE(snap.Restore(target)) << c.name;
        EXPECT_FALSE(target.HasTiles()) << c.name;
        EXPECT_EQ(target.UniformValue(0, 0), 0) << c.name;
    }
}

TEST(TileSnapshotTest, BadCompressedTileEndsTheRestoreThere)
{
    TDamageFixture f;
    std::vector<uint8_t> s = f.stream[1];
    TTileSnapshot probe(1);
    probe.SetStreamForTest(s.data(), int32_t(s.size()));
    const std::vector<TEntry> entries = ParseEntries(probe, 1);
    ASSERT_EQ(entries[1].code, 1);
    // An undefined level tag in the first byte of the second tile's block.
    uint8_t& tag = s[size_t(entries[1].codeOffset + 8)];
    tag = uint8_t((tag & 0x1F) | 0xE0);

    CImageTile1 target;
    ASSERT_TRUE(target.Resize(384, 128));
    TTileSnapshot snap(1);
    ASSERT_TRUE(snap.SetStreamForTest(s.data(), int32_t(s.size())));
    EXPECT_FALSE(snap.Restore(target));
    EXPECT_EQ(target.UniformValue(0, 0), 1);  // the entry before it
    EXPECT_EQ(target.GetTile(1, 0), nullptr);
    EXPECT_EQ(target.GetTile(2, 0), nullptr);
}

// A FastLZ stream keeps raw the tiles FastLZ cannot shrink: noise goes raw, a tile with noise in one quarter
// only and a sparse one are compressed. Over several rounds of mixed entries, threads on and off write the
// same stream and restore the same tiles.
TEST(TileSnapshotTest, FastLZStreamsStoreRawOnlyWhatDoesNotCompress)
{
    CImageTile32 image;
    ASSERT_TRUE(image.Resize(10 * 128, 8 * 128));
    uint32_t h = 1;
    const auto next = [&h] {
        h = h * 1664525u + 1013904223u;
        return h ^ (h >> 13);
    };
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 10; ++c) {
            uint32_t* p = image.TileAllocChecked(c, r)->Data();
            for (int i = 0; i < 128 * 128; ++i)
                switch ((r * 10 + c) % 3) {
                case 0: p[i] = next() | 0x20000000u; break;                          // noise
                case 1: p[i] = i < 32 * 128 ? next() | 0x20000000u : 0xFF336699u; break;  // noise, then flat
                default: p[i] = i % 97 == 0 ? next() : 0x80102030u; break;                // sparse
                }
        }
    const auto pixels = Pixels(image);
    std::vector<uint8_t> first;
    for (bool threads : {true, false}) {
        SCOPED_TRACE(threads);
        SetMultiThreadEnabled(threads);
        TTileSnapshot snap(TTileSnapshot::kModeFastLZ);
        ASSERT_TRUE(snap.CaptureRect(image, nullptr));
        const std::vector<TEntry> entries = ParseEntries(snap, 4);
        ASSERT_EQ(entries.size(), 80u);
        for (size_t i = 0; i < entries.size(); ++i)
            EXPECT_EQ(entries[i].code, i % 3 == 0 ? 0 : 1) << "tile " << i;
        if (first.empty())
            first = StreamOf(snap);
        else
            EXPECT_EQ(StreamOf(snap), first);
        for (bool restoreThreads : {true, false}) {
            SetMultiThreadEnabled(restoreThreads);
            Scramble(image);
            ASSERT_TRUE(snap.Restore(image));
            EXPECT_EQ(Pixels(image), pixels) << "restore threads " << restoreThreads;
        }
    }
    SetMultiThreadEnabled(true);
}

TEST(TileSnapshotTest, NeverCapturedRestoresNothing)
{
    CImageTile8 image;
    ASSERT_TRUE(image.Resize(128, 128));
    image.SetTileValue(0, 0, 3);
    TTileSnapshot snap(1);
    EXPECT_FALSE(snap.Restore(image));
    EXPECT_EQ(image.UniformValue(0, 0), 3);
}

// ---- Out of memory ----

// A 32-bit image whose tiles do not compress: captures need several growths of the capture stream.
struct TNoiseImage {
    CImageTile32 image;
    explicit TNoiseImage(int tiles)
    {
        image.Resize(tiles * 128, 128);
        uint32_t seed = 12345;
        for (int c = 0; c < tiles; ++c) {
            uint32_t* p = reinterpret_cast<uint32_t*>(image.TileAlloc(c, 0)->Pixels());
            for (int i = 0; i < 128 * 128; ++i) {
                seed = seed * 1664525u + 1013904223u;
                p[i] = seed;
            }
        }
    }
};

TEST(TileSnapshotTest, CaptureOutOfMemoryKeepsTheEmptyCapture)
{
    TNoiseImage noise(40);  // about 2.6 MB of stream
    const auto pixels = Pixels(noise.image);
    for (int mode : {0, 1}) {
        int failures = 0;
        for (int after = 0;; ++after) {
            TTileSnapshot snap(mode);
            ASSERT_TRUE(snap.CaptureRect(noise.image, nullptr));  // an earlier good capture is replaced
            FailSnapshotAllocationsForTest(1, after);
            const bool ok = snap.CaptureRect(noise.image, nullptr);
            FailSnapshotAllocationsForTest(0);
            if (ok)
                break;  // every request of the capture passed
            ++failures;
            SCOPED_TRACE(after);
            EXPECT_TRUE(snap.IsFailed());
            EXPECT_FALSE(snap.IsComplete());
            ASSERT_EQ(snap.GetLength(), 4);
            EXPECT_EQ(ReadInt(snap.GetData()), 0);
            EXPECT_LE(snap.GetSize(), 1024);

            CImageTile32 target;
            ASSERT_TRUE(target.Resize(40 * 128, 128));
            EXPECT_FALSE(snap.Restore(target));
            EXPECT_FALSE(target.HasTiles());

            // The next capture that gets its memory works again.
            ASSERT_TRUE(snap.CaptureRect(noise.image, nullptr));
            EXPECT_FALSE(snap.IsFailed());
            ASSERT_TRUE(snap.Restore(target));
            EXPECT_EQ(Pixels(target), pixels);
        }
        // The slot buffers (FastLZ only) and the growths of the capture stream.
        EXPECT_GE(failures, mode == 1 ? 4 : 3) << mode;
    }
}

TEST(TileSnapshotTest, RestoreStopsAtATileThatCannotBeCreated)
{
    CImageTile8 image;
    ASSERT_TRUE(image.Resize(512, 128));
    image.SetTileValue(0, 0, 9);
    FillDetailed(image, 1, 0);
    FillDetailed(image, 2, 0);
    image.SetTileValue(3, 0, 4);
    TTileSnapshot snap(1);
    ASSERT_TRUE(snap.CaptureRect(image, nullptr));

    CImageTile8 target;
    ASSERT_TRUE(target.Resize(512, 128));
    target.FillUniform(77);
    FailTileAllocationsForTest(1);
    EXPECT_FALSE(snap.Restore(target));
    FailTileAllocationsForTest(0);
    EXPECT_EQ(target.UniformValue(0, 0), 9);
    EXPECT_EQ(target.GetTile(1, 0), nullptr);
    EXPECT_EQ(target.UniformValue(1, 0), 77);
    EXPECT_EQ(target.GetTile(2, 0), nullptr);
    EXPECT_EQ(target.UniformValue(3, 0), 77);

    // One-value and unallocated entries need no memory.
    image.FillUniform(0);
    image.SetTileValue(1, 0, 200);
    ASSERT_TRUE(snap.CaptureRect(image, nullptr));
    FailTileAllocationsForTest(100);
    EXPECT_TRUE(snap.Restore(target));
    FailTileAllocationsForTest(0);
    EXPECT_EQ(target.UniformValue(0, 0), 0);
    EXPECT_EQ(target.UniformValue(1, 0), 200);
    EXPECT_FALSE(target.HasTiles());
}

}  // namespace

// The stream block of a large snapshot that went away is written again by the next capture, whose size the
// budget sees fitted to its own stream all the same.
TEST(TileSnapshotTest, ReusedStreamBlockIsFittedToTheNewCapture)
{
    TNoiseImage large(40);
    {
        TTileSnapshot gone(0);
        ASSERT_TRUE(gone.CaptureRect(large.image, nullptr));
        ASSERT_GT(gone.GetSize(), 2 << 20);
    }
    TNoiseImage small(3);
    TTileSnapshot snap(0);
    ASSERT_TRUE(snap.CaptureRect(small.image, nullptr));
    EXPECT_EQ(snap.GetSize(), 1024 * (snap.GetLength() / 1024 + 1));
    std::vector<TTilePos> cells = {{0, 0}, {1, 0}, {2, 0}};
    EXPECT_EQ(StreamOf(snap), ReferenceStream(small.image, cells, 0));
}

// Captures whose worst case passes 8 MiB take their room at once, or write a parked block first and grow
// it: the same stream and fitted size as ever with no parked block, with one smaller than the stream and
// with one large enough, and out of memory at each of their requests still leaves the empty capture.
TEST(TileSnapshotTest, LargeCaptureReservesAtOnceAndWritesTheSameStream)
{
    TNoiseImage noise(136);  // about 9 MB of stream either way
    std::vector<TTilePos> cells;
    for (int c = 0; c < 136; ++c)
        cells.push_back({c, 0});
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        const std::vector<uint8_t> want = ReferenceStream(noise.image, cells, mode);
        for (int parked : {3, 40, 200}) {
            {
                TNoiseImage earlier(parked);  // leaves its stream block parked when it goes
                TTileSnapshot gone(0);
                ASSERT_TRUE(gone.CaptureRect(earlier.image, nullptr));
            }
            TTileSnapshot snap(mode);
            ASSERT_TRUE(snap.CaptureRect(noise.image, nullptr));
            EXPECT_EQ(StreamOf(snap), want);
            EXPECT_EQ(snap.GetSize(), 1024 * (snap.GetLength() / 1024 + 1));
        }
        int failures = 0;
        for (int after = 0;; ++after) {
            TTileSnapshot snap(mode);
            FailSnapshotAllocationsForTest(1, after);
            const bool ok = snap.CaptureRect(noise.image, nullptr);
            FailSnapshotAllocationsForTest(0);
            if (ok)
                break;
            ++failures;
            EXPECT_TRUE(snap.IsFailed());
            ASSERT_EQ(snap.GetLength(), 4);
            EXPECT_EQ(ReadInt(snap.GetData()), 0);
        }
        // FastLZ asks for its slot buffers at least; a raw capture into the parked block asks for nothing.
        if (mode == 1)
            EXPECT_GE(failures, 1);
    }
}
