#include "core/util/zlib_helpers.h"

#include "core/util/byte_buffer.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>

#include <cstring>
#include <random>
#include <vector>

namespace {

std::vector<uint8_t> ZlibHelpersSample(size_t n, unsigned seed)
{
    // Compressible but not trivial: runs and noise.
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = (i / 64) % 3 ? uint8_t(i / 64) : uint8_t(rng());
    return v;
}

// The plain zlib stream Qt makes: qCompress without its 4-byte size prefix.
std::vector<uint8_t> QtStream(const std::vector<uint8_t>& data)
{
    const QByteArray q = qCompress(data.data(), int(data.size()));
    return std::vector<uint8_t>(q.constData() + 4, q.constData() + q.size());
}

std::vector<uint8_t> ZlibHelpersCompress(const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> out(data.size() + 1024);
    int length = -1;
    EXPECT_TRUE(ZlibCompress(data.data(), int(data.size()), out.data(), length, int(out.size())));
    out.resize(size_t(length));
    return out;
}

}  // namespace

TEST(Zlib, CompressRoundTripsAndZlibReadsIt)
{
    for (size_t n : {1u, 100u, 16384u, 65536u, 300000u}) {
        const std::vector<uint8_t> data = ZlibHelpersSample(n, unsigned(n));
        const std::vector<uint8_t> stream = ZlibHelpersCompress(data);
        ASSERT_GE(stream.size(), 6u);
        EXPECT_EQ(stream[0], 0x78);  // zlib header, default level
        EXPECT_EQ(stream[1], 0x9C);
        // Not zlib's own bytes, but about as small.
        EXPECT_LE(stream.size(), QtStream(data).size() * 105 / 100 + 16) << n;

        std::vector<uint8_t> back(n, 0);
        int length = -1;
        ASSERT_TRUE(ZlibUncompress(stream.data(), int(stream.size()), back.data(), length, int(n)));
        EXPECT_EQ(length, int(n));
        EXPECT_EQ(back, data);

        // Qt (zlib itself) reads it back, with the size in front.
        QByteArray prefixed(4, '\0');
        prefixed[0] = char(n >> 24);
        prefixed[1] = char(n >> 16);
        prefixed[2] = char(n >> 8);
        prefixed[3] = char(n);
        prefixed.append(reinterpret_cast<const char*>(stream.data()), int(stream.size()));
        const QByteArray q = qUncompress(prefixed);
        EXPECT_EQ(std::vector<uint8_t>(q.constData(), q.constData() + q.size()), data);

        // The kept deflater writes the same stream.
        CZlibDeflater deflater;
        std::vector<uint8_t> kept(n + 1024);
        ASSERT_TRUE(deflater.Compress(data.data(), int(n), kept.data(), length, int(kept.size())));
        kept.resize(size_t(length));
        EXPECT_EQ(kept, stream);
    }
}

// Streams zlib itself wrote, at other levels, strategies and window sizes, read back through every door.
TEST(Zlib, ReadsStreamsZlibWrote)
{
    struct Case {
        int level, windowBits, memLevel, strategy;
    } const cases[] = {
        {0, 15, 8, Z_DEFAULT_STRATEGY}, {1, 15, 8, Z_DEFAULT_STRATEGY}, {6, 15, 8, Z_DEFAULT_STRATEGY},
        {9, 15, 9, Z_DEFAULT_STRATEGY}, {6, 9, 1, Z_DEFAULT_STRATEGY},  {6, 15, 8, Z_FIXED},
        {6, 15, 8, Z_HUFFMAN_ONLY},      {6, 15, 8, Z_RLE},
    };
    const std::vector<uint8_t> data = ZlibHelpersSample(150000, 9);
    for (const Case& c : cases) {
        z_stream zs{};
        ASSERT_EQ(deflateInit2(&zs, c.level, Z_DEFLATED, c.windowBits, c.memLevel, c.strategy), Z_OK);
        std::vector<uint8_t> stream(deflateBound(&zs, uLong(data.size())));
        zs.next_in = const_cast<Bytef*>(data.data());
        zs.avail_in = uInt(data.size());
        zs.next_out = stream.data();
        zs.avail_out = uInt(stream.size());
        ASSERT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
        stream.resize(zs.total_out);
        deflateEnd(&zs);
        SCOPED_TRACE(testing::Message() << "level " << c.level << " window " << c.windowBits << " strategy "
                                        << c.strategy);

        std::vector<uint8_t> back(data.size(), 0);
        int length = -1;
        ASSERT_TRUE(ZlibUncompress(stream.data(), int(stream.size()), back.data(), length, int(back.size())));
        EXPECT_EQ(back, data);

        CByteBuffer buffer;
        ASSERT_TRUE(ZlibUncompressAppend(stream.data(), int(stream.size()), buffer));
        ASSERT_EQ(buffer.GetLength(), data.size());
        EXPECT_EQ(std::memcmp(buffer.GetData(), data.data(), data.size()), 0);

        // The exact form takes only the exact size.
        CZlibInflater inflater;
        std::fill(back.begin(), back.end(), 0);
        ASSERT_TRUE(inflater.InflateExact(stream.data(), int(stream.size()), back.data(), int(back.size())));
        EXPECT_EQ(back, data);
        EXPECT_FALSE(inflater.InflateExact(stream.data(), int(stream.size()), back.data(), int(back.size()) - 1));
        back.push_back(0);
        EXPECT_FALSE(inflater.InflateExact(stream.data(), int(stream.size()), back.data(), int(back.size())));
        EXPECT_FALSE(inflater.InflateExact(stream.data(), int(stream.size()) - 1, back.data(), int(data.size())));

        // The bounded form takes any room that holds the stream and tells its length; less room, or a cut
        // stream, is refused.
        int got = -1;
        ASSERT_TRUE(inflater.InflateAtMost(stream.data(), int(stream.size()), back.data(), int(back.size()), got));
        EXPECT_EQ(got, int(data.size()));
        EXPECT_TRUE(std::equal(data.begin(), data.end(), back.begin()));
        EXPECT_FALSE(inflater.InflateAtMost(stream.data(), int(stream.size()), back.data(), int(data.size()) - 1, got));
        EXPECT_FALSE(inflater.InflateAtMost(stream.data(), int(stream.size()) - 1, back.data(), int(back.size()), got));
    }
}

// A stream of unknown size that inflates far beyond its own length (a run of one byte) grows its block
// until it fits, and one that claims to go on forever is refused.
TEST(Zlib, UnknownSizesGrowAndStop)
{
    const std::vector<uint8_t> zeros(size_t(40) << 20, 0);
    const std::vector<uint8_t> stream = ZlibHelpersCompress(zeros);
    EXPECT_LT(stream.size(), zeros.size() / 500);
    CByteBuffer buffer;
    ASSERT_TRUE(ZlibUncompressAppend(stream.data(), int(stream.size()), buffer));
    EXPECT_EQ(buffer.GetLength(), zeros.size());
    int length = -1;
    EXPECT_FALSE(ZlibUncompress(stream.data(), int(stream.size()), nullptr, length, 0));
    EXPECT_EQ(length, int(zeros.size()));
    // With a limit: a result of exactly the limit is taken, one byte more stops the inflation.
    CByteBuffer limited;
    ASSERT_TRUE(ZlibUncompressAppend(stream.data(), int(stream.size()), limited, zeros.size()));
    EXPECT_EQ(limited.GetLength(), zeros.size());
    CByteBuffer refused;
    EXPECT_FALSE(ZlibUncompressAppend(stream.data(), int(stream.size()), refused, zeros.size() - 1));
    EXPECT_EQ(refused.GetLength(), 0u);

    // Stored blocks that never set the final bit: truncated, however long.
    std::vector<uint8_t> endless = {0x78, 0x01};
    for (int i = 0; i < 200; ++i) {
        const uint8_t block[] = {0x00, 0x04, 0x00, 0xFB, 0xFF, 1, 2, 3, 4};
        endless.insert(endless.end(), block, block + sizeof block);
    }
    CByteBuffer none;
    EXPECT_FALSE(ZlibUncompressAppend(endless.data(), int(endless.size()), none));
    EXPECT_EQ(none.GetLength(), 0u);
}

TEST(Zlib, CompressTooSmallCapacity)
{
    const std::vector<uint8_t> data = ZlibHelpersSample(5000, 1);
    const size_t full = ZlibHelpersCompress(data).size();
    for (int capacity : {0, 1, int(full) - 1}) {
        std::vector<uint8_t> out(full + 8, 0xAB);
        int length = -1;
        EXPECT_FALSE(ZlibCompress(data.data(), int(data.size()), out.data(), length, capacity));
        EXPECT_EQ(length, int(full));
        EXPECT_EQ(out, std::vector<uint8_t>(full + 8, 0xAB)) << "nothing copied";
    }
    std::vector<uint8_t> out(full);
    int length = -1;
    EXPECT_TRUE(ZlibCompress(data.data(), int(data.size()), out.data(), length, int(full)));
    EXPECT_EQ(length, int(full));

    // An empty input gives an empty stream; a negative size is refused.
    EXPECT_TRUE(ZlibCompress(data.data(), 0, out.data(), length, 0));
    EXPECT_EQ(length, 0);
    EXPECT_FALSE(ZlibCompress(data.data(), -1, out.data(), length, int(full)));
}

TEST(Zlib, UncompressCapacity)
{
    const std::vector<uint8_t> data = ZlibHelpersSample(70000, 2);
    const std::vector<uint8_t> stream = ZlibHelpersCompress(data);

    // Too small: false, the true size reported, nothing copied.
    for (int capacity : {1, 69999, 65536}) {
        std::vector<uint8_t> out(size_t(capacity), 0xCD);
        int length = -1;
        EXPECT_FALSE(ZlibUncompress(stream.data(), int(stream.size()), out.data(), length, capacity));
        EXPECT_EQ(length, 70000) << capacity;
        EXPECT_EQ(out, std::vector<uint8_t>(size_t(capacity), 0xCD));
    }
    int length = -1;
    EXPECT_FALSE(ZlibUncompress(stream.data(), int(stream.size()), nullptr, length, 0));
    EXPECT_EQ(length, 70000);

    // Larger than needed: fits, and a huge bound costs no huge block.
    std::vector<uint8_t> out(80000, 0);
    EXPECT_TRUE(ZlibUncompress(stream.data(), int(stream.size()), out.data(), length, 80000));
    EXPECT_EQ(length, 70000);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), out.begin()));
    EXPECT_TRUE(ZlibUncompress(stream.data(), int(stream.size()), out.data(), length, 0x7FFFFFFF));
    EXPECT_EQ(length, 70000);
}

// A damaged or truncated stream is a failure, never an empty success.
TEST(Zlib, UncompressDamagedStreams)
{
    const std::vector<uint8_t> data = ZlibHelpersSample(20000, 3);
    const std::vector<uint8_t> stream = ZlibHelpersCompress(data);

    std::vector<std::vector<uint8_t>> bad;
    for (size_t cut : {size_t(1), size_t(2), size_t(10), stream.size() / 2, stream.size() - 1})
        bad.emplace_back(stream.begin(), stream.begin() + std::ptrdiff_t(cut));
    std::vector<uint8_t> flipped = stream;
    flipped[0] ^= 0x01;  // header check fails
    bad.push_back(flipped);
    flipped = stream;
    flipped[flipped.size() - 1] ^= 0xFF;  // Adler-32 mismatch
    bad.push_back(flipped);
    bad.push_back(std::vector<uint8_t>(64, 0x00));
    bad.push_back(std::vector<uint8_t>(64, 0xFF));

    for (const auto& s : bad) {
        std::vector<uint8_t> out(data.size(), 0xEE);
        int length = -1;
        EXPECT_FALSE(ZlibUncompress(s.data(), int(s.size()), out.data(), length, int(out.size())))
            << s.size();
        EXPECT_EQ(length, 0);
        EXPECT_EQ(out, std::vector<uint8_t>(data.size(), 0xEE));

        CByteBuffer buffer;
        ASSERT_TRUE(buffer.AppendString("head"));
        EXPECT_FALSE(ZlibUncompressAppend(s.data(), int(s.size()), buffer));
        EXPECT_EQ(buffer.GetLength(), 4u);
    }
}

TEST(Zlib, EmptyResults)
{
    // A valid stream of no bytes: fits only a capacity of 0.
    const std::vector<uint8_t> empty = QtStream({});
    EXPECT_TRUE(empty.empty());  // Qt's form of an empty input
    static const uint8_t emptyDeflate[] = {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01};
    uint8_t out[16];
    int length = -1;
    EXPECT_FALSE(ZlibUncompress(emptyDeflate, sizeof emptyDeflate, out, length, 16));
    EXPECT_EQ(length, 0);
    EXPECT_TRUE(ZlibUncompress(emptyDeflate, sizeof emptyDeflate, out, length, 0));
    EXPECT_EQ(length, 0);
    EXPECT_FALSE(ZlibUncompress(emptyDeflate, 0, out, length, 16));
    EXPECT_TRUE(ZlibUncompress(emptyDeflate, 0, out, length, 0));

    CByteBuffer buffer;
    EXPECT_FALSE(ZlibUncompressAppend(emptyDeflate, sizeof emptyDeflate, buffer));
    EXPECT_FALSE(ZlibUncompressAppend(emptyDeflate, 0, buffer));
    EXPECT_EQ(buffer.GetLength(), 0u);
}

TEST(Zlib, UncompressAppend)
{
    const std::vector<uint8_t> data = ZlibHelpersSample(200000, 4);
    const std::vector<uint8_t> stream = ZlibHelpersCompress(data);
    CByteBuffer buffer;
    ASSERT_TRUE(buffer.AppendString("IDAT"));
    ASSERT_TRUE(ZlibUncompressAppend(stream.data(), int(stream.size()), buffer));
    ASSERT_EQ(buffer.GetLength(), 4u + data.size());
    EXPECT_EQ(std::memcmp(buffer.GetData(), "IDAT", 4), 0);
    EXPECT_EQ(std::memcmp(buffer.GetData() + 4, data.data(), data.size()), 0);
    EXPECT_EQ(buffer.GetData()[buffer.GetLength()], 0);  // zero byte behind the contents
}
