/*
 * Checks the FastLZ decoder and compressors against stored blocks, structure rules and round
 * trips. Inputs come from files or from a small deterministic generator, so blocks can be compared
 * byte for byte. Where output is expected, Compress and Decode wrap the library calls, add a guard
 * zone behind the buffer and watch it for overruns. CheckBlockRules walks the instructions without
 * the decoder, so an error shared by compressor and decoder can still show. The last test feeds
 * damaged blocks and asks just for bounded output, not for particular bytes.
 */
#include "core/util/fastlz.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

const std::string kVectorDir = std::string(INKTHISTLE_TEST_DATA) + "/fastlz-vectors/";
constexpr int kFastlzGuard = 64;
// Not zero, so that stray zero bytes in the guard zone still show.
constexpr uint8_t kFill = 0xA5;

// Replaces what data held. A failed open returns false and leaves data alone; an empty file counts
// as success.
bool ReadFile(const std::string& path, Bytes* data)
{
    std::ifstream f(path, std::ios::binary);
    if (!f)
        return false;
    data->assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return true;
}

// A missing file fails the test without stopping it, and the caller goes on with an empty vector.
Bytes Load(const std::string& name)
{
    Bytes data;
    EXPECT_TRUE(ReadFile(kVectorDir + name, &data)) << name;
    return data;
}

std::string Sha256(const uint8_t* data, size_t size)
{
    // fromRawData does not copy the bytes; that is enough here because the hash is finished before
    // the caller's buffer can go away. The hex digits are lower case, and the manifest comparison
    // is case-sensitive.
    return QCryptographicHash::hash(QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size)),
                                    QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

// s = s * 1103515245 + 12345, byte = bits 16..23.
struct Lcg {
    uint32_t s;
    uint8_t Next()
    {
        // The product wraps at 32 bits, which is well defined for unsigned values, so the bytes
        // are the same on any platform. Seed 7 gives the state 3429651764 and from it the byte
        // 108.
        s = s * 1103515245u + 12345u;
        return uint8_t(s >> 16);
    }
};

Bytes LcgBytes(uint32_t seed, size_t n)
{
    Lcg lcg{seed};
    Bytes b(n);
    for (auto& v : b)
        v = lcg.Next();
    return b;
}

// 128 x 128 x 4: a disc, a gradient band, a flat ground and the same noise patch twice, 32 KiB apart.
Bytes ReferenceTile()
{
    // 65536 bytes is the smallest size for which the automatic choice is level 2.
    Bytes b(65536);
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            uint8_t* px = &b[4 * (128 * y + x)];
            // The disc has a radius just under 40 and reaches up to row 25, so it must be tested
            // before the band, which it covers in rows 25 to 31.
            if ((x - 64) * (x - 64) + (y - 64) * (y - 64) < 1600) {
                px[0] = 200, px[1] = 40, px[2] = 40;
            } else if (y < 32) {
                px[0] = uint8_t(2 * x), px[1] = uint8_t(255 - 2 * x), px[2] = uint8_t(8 * y);
            } else {
                px[0] = 250, px[1] = 250, px[2] = 240;
            }
            px[3] = 255;
        }
    }
    for (int base : {8, 72}) {
        // Restarting from the same seed makes the two patches identical. They start 64 rows of 512
        // bytes apart, which is 32768 bytes: too far for level 1, within reach for level 2. They
        // are painted last, so the disc cannot cover part of the lower one.
        Lcg lcg{7};
        for (int y = base; y < base + 16; ++y) {
            for (int x = 96; x < 120; ++x) {
                uint8_t* px = &b[4 * (128 * y + x)];
                px[0] = lcg.Next(), px[1] = lcg.Next(), px[2] = lcg.Next(), px[3] = 255;
            }
        }
    }
    return b;
}

struct TInputCase {
    std::string name;
    Bytes data;
};

// The inputs behind the reference blocks.
std::vector<TInputCase> VectorInputs()
{
    std::vector<TInputCase> cases;
    for (const char* name : {"one", "text20", "run16", "pattern300", "lcg4096"})
        cases.push_back({name, Load(std::string(name) + ".in.bin")});
    cases.push_back({"zeros16384", Bytes(16384, 0)});
    Bytes tile = ReferenceTile();
    cases.push_back({"tile65536", tile});
    // One byte less puts the tile just under the switch to level 2, so the two tile cases hold
    // that limit from both sides.
    tile.pop_back();
    cases.push_back({"tile65535", tile});
    return cases;
}

struct TManifestRow {
    std::string file;
    int maxout;
    // 0 stands for a block the decoder must refuse at this maxout; the hash is then not compared.
    int expectSize;
    std::string sha;
};

std::vector<TManifestRow> ReadManifest()
{
    std::vector<TManifestRow> rows;
    std::ifstream f(kVectorDir + "manifest.tsv");
    EXPECT_TRUE(f.good());
    std::string line;
    std::getline(f, line);  // column names
    while (std::getline(f, line)) {
        std::istringstream fields(line);
        std::string file, maxout, size, sha;
        // A row needs four tab-separated fields. Blank lines are skipped, and so is a row whose
        // last field is empty, since getline then finds nothing to read.
        if (!std::getline(fields, file, '\t') || !std::getline(fields, maxout, '\t') ||
            !std::getline(fields, size, '\t') || !std::getline(fields, sha, '\t'))
            continue;
        if (maxout == "-")
            continue;  // an input, not a block
        rows.push_back({file, std::stoi(maxout), std::stoi(size), sha});
    }
    return rows;
}

struct TDecoded {
    int result = 0;
    Bytes out;  // maxout bytes, kFill where nothing was written
    bool guardIntact = true;
};

// Decodes from an exactly sized copy (so a sanitizer sees over-reads) into maxout bytes plus a guard zone.
TDecoded Decode(const Bytes& block, int maxout)
{
    std::unique_ptr<uint8_t[]> in(new uint8_t[block.size()]);
    // An empty vector may return a null data pointer, which memcpy must not get even for zero
    // bytes.
    if (!block.empty())
        std::memcpy(in.get(), block.data(), block.size());
    // Only the buffer size is clamped; a negative maxout still reaches the decoder as it is.
    Bytes buffer(size_t(std::max(maxout, 0)) + kFastlzGuard, kFill);
    TDecoded d;
    d.result = fastlz_decompress(in.get(), int(block.size()), buffer.data(), maxout);
    // The guard has to be checked before the resize below cuts it off and leaves just the maxout
    // bytes.
    d.guardIntact = std::all_of(buffer.end() - kFastlzGuard, buffer.end(), [](uint8_t v) { return v == kFill; });
    buffer.resize(buffer.size() - kFastlzGuard);
    d.out = std::move(buffer);
    return d;
}

// A literal run holds at most 32 bytes and costs one byte of its own. 33 bytes need two runs, so
// the limit is 33 + 2 = 35.
size_t WorstCase(size_t n) { return n + (n + 31) / 32; }

// Compresses into a buffer of exactly the worst-case size plus a guard zone; fails the test on overrun.
Bytes Compress(int level, const Bytes& input)
{
    Bytes buffer(WorstCase(input.size()) + kFastlzGuard, kFill);
    // Level 0: the automatic level; -1: the skipping compressor.
    const int size = level == -1 ? fastlz_compress_skipping(input.data(), int(input.size()), buffer.data())
                     : level == 0 ? fastlz_compress(input.data(), int(input.size()), buffer.data())
                                  : fastlz_compress_level(level, input.data(), int(input.size()), buffer.data());
    EXPECT_TRUE(std::all_of(buffer.end() - kFastlzGuard, buffer.end(), [](uint8_t v) { return v == kFill; }));
    EXPECT_GE(size, 0);
    EXPECT_LE(size_t(size), WorstCase(input.size()));
    // A negative size has already failed the check above; clamping it keeps the resize from asking
    // for a huge vector.
    buffer.resize(size_t(std::max(size, 0)));
    return buffer;
}

// Structure rules every block we write must follow, checked without decoding the data: literal runs
// first and last, every match instruction shorter than what it covers, distances legal for the level
// and never before the start, the whole input covered. Returns an empty string when all hold.
std::string CheckBlockRules(const Bytes& b, int level, size_t inputSize)
{
    if (b.empty())
        return "empty block";
    // The top three bits of the first byte hold the level minus one.
    if ((b[0] >> 5) != level - 1)
        return "wrong level tag";
    size_t i = 0, produced = 0;
    bool lastWasLiteral = false;
    bool first = true;
    while (i < b.size()) {
        const size_t start = i;
        // In the first byte those three bits are the tag and not part of the instruction. Masked
        // off, they leave a value below 32, so a block opens with a literal run.
        const uint32_t op = first ? (b[i] & 31u) : b[i];
        first = false;
        ++i;
        if (op < 32) {
            // Values 0 to 31 stand for 1 to 32 literals. This may move i past the end, which ends
            // the loop and is caught by the size check after it.
            i += op + 1;
            produced += op + 1;
            lastWasLiteral = true;
            continue;
        }
        auto next = [&]() -> int { return i < b.size() ? b[i++] : -1; };
        // The top three bits are 1 to 7 here, giving lengths 3 to 9. A 9 means that extra length
        // bytes follow.
        size_t len = (op >> 5) + 2;
        size_t distance = 0;
        if (len == 9) {
            int c;
            // Level 1 reads one extra byte, so its longest match is 9 + 255 = 264. Level 2 goes on
            // for as long as it reads 255: the bytes 255 and 10 give 9 + 255 + 10 = 274.
            do {
                if ((c = next()) < 0)
                    return "truncated length";
                len += size_t(c);
            } while (level == 2 && c == 255);
        }
        const int lo = next();
        if (lo < 0)
            return "truncated distance";
        // Five bits from the instruction and eight from the next byte, plus one, give distances 1
        // to 8192.
        distance = ((op & 31u) << 8) + size_t(lo) + 1;
        // At level 2 the largest near distance is a marker: two more bytes, high one first, are
        // added to it. The far range is therefore 8192 to 8192 + 65535 = 73727, and a distance of
        // exactly 8192 is written with two zero bytes.
        if (level == 2 && distance == 8192) {
            const int h2 = next(), l2 = next();
            if (h2 < 0 || l2 < 0)
                return "truncated far distance";
            distance = 8192 + size_t(h2) * 256 + size_t(l2);
        }
        // i - start is the number of bytes the instruction took. A plain near match takes 2 and
        // covers at least 3; a far one takes 4 and so must cover at least 5.
        if (i - start >= len)
            return "match not shorter than what it covers at byte " + std::to_string(start);
        // Equality is legal: the match then starts at the very first byte of the output.
        if (distance > produced)
            return "distance before the start";
        if (level == 1 && (distance > 8192 || len > 264))
            return "level-1 match out of range";
        if (distance > 73727)
            return "far distance out of range";
        produced += len;
        lastWasLiteral = false;
    }
    if (i != b.size())
        return "literal runs past the end";
    if (!lastWasLiteral)
        return "block does not end with a literal run";
    if (produced != inputSize)
        return "covers " + std::to_string(produced) + " bytes instead of " + std::to_string(inputSize);
    return {};
}

enum class ETileKind { Uniform, Gradient, Noise, Sparse };

// A 128 x 128 tile of 1 or 4 bytes per pixel (BGRA for 4).
Bytes MakeTile(int bytesPerPixel, ETileKind kind)
{
    Bytes b(size_t(128 * 128 * bytesPerPixel), 0);
    Lcg lcg{12345};
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            uint8_t* px = &b[size_t((128 * y + x) * bytesPerPixel)];
            for (int c = 0; c < bytesPerPixel; ++c) {
                uint8_t v = 0;
                switch (kind) {
                // The channels differ, so with four bytes per pixel this tile repeats every 4
                // bytes and is not a run of one value.
                case ETileKind::Uniform: v = uint8_t(0x80 + 0x21 * c); break;
                case ETileKind::Gradient: v = c == 3 ? 255 : uint8_t(x + 2 * y + 40 * c); break;
                case ETileKind::Noise: v = lcg.Next(); break;
                // In a row of 128 pixels just two or three meet this condition, which leaves long
                // zero runs between them.
                case ETileKind::Sparse: v = (x * 7 + y * 13) % 61 == 0 ? uint8_t(255 - c) : 0; break;
                }
                px[c] = v;
            }
        }
    }
    return b;
}

// Noise with a few copied stretches: near, just past the near limit, far, and beyond the far limit.
Bytes RepeatsAtDistances()
{
    Bytes b = LcgBytes(99, 150000);
    for (size_t distance : {100, 8191, 8192, 8200, 40000, 73724, 73727, 80000}) {
        // The source starts at 200 + 1000 * (distance % 7) and the copy exactly distance bytes
        // later: for 100 that is 2200 and 2300. The furthest copy ends at 84240, well inside the
        // 150000 bytes.
        const size_t at = 200 + distance + 1000 * (distance % 7);
        for (size_t k = 0; k < 40; ++k)
            b[at + k] = b[at + k - distance];
    }
    return b;
}

TEST(FastLz, DecodesEveryVectorAsTheManifestSays)
{
    const std::vector<TManifestRow> rows = ReadManifest();
    // Without this check a missing or cut-off manifest would let the loop pass with little or
    // nothing tested.
    ASSERT_GT(rows.size(), 50u);
    for (const TManifestRow& row : rows) {
        SCOPED_TRACE(row.file + " maxout " + std::to_string(row.maxout));
        Bytes block;
        ASSERT_TRUE(ReadFile(kVectorDir + row.file, &block));
        const TDecoded d = Decode(block, row.maxout);
        EXPECT_EQ(d.result, row.expectSize);
        EXPECT_TRUE(d.guardIntact);
        // At the wrong size the hash would differ anyway and only add a second failure.
        if (row.expectSize > 0 && d.result == row.expectSize) {
            EXPECT_EQ(Sha256(d.out.data(), size_t(d.result)), row.sha);
        }
        // A compressor's block needs all its room: one byte less must fail, not truncate.
        if (row.file.find('/') == std::string::npos && row.expectSize > 0) {
            const TDecoded shortOut = Decode(block, row.expectSize - 1);
            EXPECT_EQ(shortOut.result, 0);
            EXPECT_TRUE(shortOut.guardIntact);
        }
    }
}

TEST(FastLz, FailingInstructionWritesNothingButEarlierOnesStay)
{
    // With room for 2 bytes the literal run does not fit, and not even its first 2 bytes may be
    // written.
    const TDecoded literal = Decode(Load("edge/v01_l1_literal.bin"), 2);
    EXPECT_EQ(literal.result, 0);
    EXPECT_EQ(literal.out, Bytes(2, kFill));

    // The 4 literals fit in 6 bytes but the match after them does not. The call fails as a whole,
    // yet the literals stay in the buffer.
    const TDecoded match = Decode(Load("edge/v02_l1_short.bin"), 6);
    EXPECT_EQ(match.result, 0);
    EXPECT_EQ(match.out, (Bytes{'A', 'B', 'C', 'D', kFill, kFill}));
}

TEST(FastLz, DecoderRejectsLengthThatWouldWrapIn32Bits)
{
    // Level-2 length 9 + 16843008 * 255 + 251 = 2^32 + 4: a 32-bit sum would read it as 4.
    Bytes block = {0x20, 'A', 0xE0};
    // 0x20 is the level-2 tag with one literal, and 0xE0 opens a match of base length 9. Each 0xFF
    // adds 255 and calls for another byte, until 0xFB adds 251 and ends the chain. The closing
    // 0x00 gives distance 1.
    block.insert(block.end(), 16843008, 0xFF);
    block.push_back(0xFB);
    block.push_back(0x00);
    // A match wrapped to 4 bytes would fit easily into 16, so a result of 0 shows that the full
    // length was seen.
    const TDecoded d = Decode(block, 16);
    EXPECT_EQ(d.result, 0);
    EXPECT_TRUE(d.guardIntact);
}

TEST(FastLz, CompressorReproducesReferenceBlocks)
{
    for (const TInputCase& c : VectorInputs()) {
        SCOPED_TRACE(c.name);
        Bytes expected;
        ASSERT_TRUE(ReadFile(kVectorDir + c.name + ".auto.bin", &expected));
        // Byte equality is stricter than a round trip: a different choice of matches fails here
        // even if the block still decodes correctly.
        EXPECT_TRUE(Compress(0, c.data) == expected);
        if (c.name == "tile65535")
            continue;  // only the automatic block is kept for it
        EXPECT_TRUE(Compress(1, c.data) == Load(c.name + ".l1.bin"));
        EXPECT_TRUE(Compress(2, c.data) == Load(c.name + ".l2.bin"));
    }
}

TEST(FastLz, GeneratedInputsMatchTheirRecordedHashes)
{
    // The reference blocks of these inputs decode to the recorded hashes; our generators must agree.
    for (const TInputCase& c : VectorInputs()) {
        const Bytes block = Load(c.name + ".auto.bin");
        // No hash is computed here: the stored block is decoded and its bytes are compared with
        // the generated ones.
        const TDecoded d = Decode(block, int(c.data.size()));
        ASSERT_EQ(d.result, int(c.data.size())) << c.name;
        EXPECT_TRUE(d.out == c.data) << c.name;
    }
}

TEST(FastLz, RoundTripsAtBothLevelsAndAuto)
{
    std::vector<TInputCase> cases = VectorInputs();
    const std::pair<const char*, ETileKind> kinds[] = {{"uniform", ETileKind::Uniform},
                                                       {"gradient", ETileKind::Gradient},
                                                       {"noise", ETileKind::Noise},
                                                       {"sparse", ETileKind::Sparse}};
    for (int bpp : {1, 4})
        for (const auto& kind : kinds)
            cases.push_back({std::string("tile") + std::to_string(bpp * 8) + "-" + kind.first,
                             MakeTile(bpp, kind.second)});
    cases.push_back({"repeats", RepeatsAtDistances()});
    // 17 is the first length at which a match may be used at all; 31 to 33 and 64, 65 lie around
    // multiples of the 32-byte literal run.
    for (size_t n : {17, 18, 31, 32, 33, 64, 65, 1000})
        cases.push_back({"run" + std::to_string(n), Bytes(n, 7)});
    cases.push_back({"noise65536", LcgBytes(5, 65536)});

    for (const TInputCase& c : cases) {
        for (int level : {0, 1, 2}) {
            SCOPED_TRACE(c.name + " level " + std::to_string(level));
            const Bytes block = Compress(level, c.data);
            const int tagLevel = level != 0 ? level : (c.data.size() < 65536 ? 1 : 2);
            EXPECT_EQ(CheckBlockRules(block, tagLevel, c.data.size()), "");
            // Growth is limited to 5 percent, so 1000 bytes may become 1050; the floor of 66 gives
            // very short inputs some room.
            EXPECT_LE(block.size(), std::max<size_t>(66, (c.data.size() * 105 + 99) / 100));
            const TDecoded d = Decode(block, int(c.data.size()));
            ASSERT_EQ(d.result, int(c.data.size()));
            EXPECT_TRUE(d.out == c.data);
        }
    }
}

TEST(FastLz, SkippingCompressorDiffersOnlyAfterLongMissRunsAndStillFindsLaterMatches)
{
    const Bytes noise = LcgBytes(99, 65536);
    // 7 and 61 share no factor, so the pattern runs through 61 different values and then repeats.
    Bytes pattern(40000);
    for (size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = uint8_t((i * 7) % 61);
    Bytes noiseThenPattern = noise;
    noiseThenPattern.insert(noiseThenPattern.end(), pattern.begin(), pattern.end());
    // The two pattern parts start 20000 + 30000 = 50000 bytes apart. That is within the level-2
    // reach of 73727, and the total of 70000 bytes selects level 2.
    Bytes patternNoisePattern(pattern.begin(), pattern.begin() + 20000);
    patternNoisePattern.insert(patternNoisePattern.end(), noise.begin(), noise.begin() + 30000);
    patternNoisePattern.insert(patternNoisePattern.end(), pattern.begin(), pattern.begin() + 20000);

    std::vector<TInputCase> cases = VectorInputs();
    cases.push_back({"noise", noise});
    cases.push_back({"noiseThenPattern", noiseThenPattern});
    cases.push_back({"patternNoisePattern", patternNoisePattern});
    for (const TInputCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes block = Compress(-1, c.data);
        EXPECT_EQ(CheckBlockRules(block, c.data.size() < 65536 ? 1 : 2, c.data.size()), "");
        const TDecoded d = Decode(block, int(c.data.size()));
        ASSERT_EQ(d.result, int(c.data.size()));
        EXPECT_TRUE(std::equal(c.data.begin(), c.data.end(), d.out.begin()));
        // Inputs without long runs of misses give the plain compressor's block.
        if (c.name == "one" || c.name == "text20" || c.name == "run16" || c.name == "pattern300" ||
            c.name == "zeros16384") {
            EXPECT_TRUE(block == Compress(0, c.data));
        }
    }
    // Noise costs no more than stored literals; what follows it still compresses, and so does a repeat from
    // before it.
    EXPECT_LE(Compress(-1, noise).size(), WorstCase(noise.size()));
    // The 40000 pattern bytes may add fewer than 1000 to the 67584 allowed for the noise, so a
    // compressor that kept skipping after the noise would fail.
    EXPECT_LT(Compress(-1, noiseThenPattern).size(), WorstCase(noise.size()) + 1000);
    EXPECT_LT(Compress(-1, patternNoisePattern).size(), WorstCase(30000) + 1000);
    EXPECT_EQ(fastlz_compress_skipping(noise.data(), 0, Bytes(64).data()), 0);
    // A null input with a positive length is refused with 0 and not read.
    EXPECT_EQ(fastlz_compress_skipping(nullptr, 100, Bytes(200).data()), 0);
}

TEST(FastLz, FarMatchesAreUsedOnlyAtLevel2)
{
    // The reference tile repeats its noise patch 32 KiB back: only level 2 can reach it.
    const Bytes tile = ReferenceTile();
    const size_t l1 = Compress(1, tile).size(), l2 = Compress(2, tile).size();
    // The repeated patch holds 16 * 24 * 4 = 1536 bytes, so a far match can save well over the
    // 1000 asked for.
    EXPECT_LT(l2 + 1000, l1);
}

TEST(FastLz, SmallAndInvalidCompressCalls)
{
    Bytes out(80, kFill);
    const Bytes input = LcgBytes(3, 16);
    // The library has no level -1; that value has a meaning only in the Compress helper above.
    for (int level : {0, -1, 3, 100})
        EXPECT_EQ(fastlz_compress_level(level, input.data(), 16, out.data()), 0) << level;
    EXPECT_EQ(fastlz_compress_level(1, input.data(), 0, out.data()), 0);
    EXPECT_EQ(fastlz_compress_level(2, input.data(), 0, out.data()), 0);
    EXPECT_EQ(fastlz_compress(input.data(), 0, out.data()), 0);
    EXPECT_EQ(fastlz_compress_level(2, input.data(), -5, out.data()), 0);
    // The calls above share this buffer, so one comparison shows that none of them wrote to it.
    EXPECT_EQ(out, Bytes(80, kFill));

    // Up to 16 bytes nothing is matched, even a run: one literal run with the level tag.
    const Bytes same(16, 'z');
    for (const Bytes* data : {&input, &same}) {
        for (int n = 1; n <= 16; ++n) {
            for (int level : {1, 2}) {
                const Bytes part(data->begin(), data->begin() + n);
                Bytes expected(size_t(n) + 1);
                // The byte joins tag and run length minus one: level 2 with n = 16 gives 0x20 | 15
                // = 0x2F.
                expected[0] = uint8_t(((level - 1) << 5) | (n - 1));
                std::copy(part.begin(), part.end(), expected.begin() + 1);
                EXPECT_EQ(Compress(level, part), expected) << "n " << n << " level " << level;
            }
        }
    }
}

TEST(FastLz, AutomaticLevelSwitchesAt65536Bytes)
{
    const Bytes zeros(65536, 0);
    EXPECT_EQ(Compress(0, Bytes(zeros.begin(), zeros.end() - 1))[0] >> 5, 0);
    EXPECT_EQ(Compress(0, zeros)[0] >> 5, 1);
}

TEST(FastLz, DamagedBlocksNeverCrashOrOverrun)
{
    std::mt19937 rng(20240802u);
    // Both ends are included. The standard fixes the output of mt19937 but not that of its
    // distributions, so a plain remainder keeps the damage the same with any library.
    auto uniform = [&](uint32_t lo, uint32_t hi) { return lo + uint32_t(rng() % (hi - lo + 1)); };

    std::vector<std::pair<Bytes, int>> seeds;  // block, its decoded size
    for (uint32_t i = 0; i < 24; ++i) {
        Bytes input = LcgBytes(i, uniform(1, 400));
        for (size_t k = 0; k < input.size(); ++k)  // make some of it compressible
            if ((k / 16 + i) % 3 == 0)
                input[k] = uint8_t(k % (i + 2));
        for (int level : {1, 2})
            seeds.push_back({Compress(level, input), int(input.size())});
    }
    for (const char* name : {"edge/v04_l1_long.bin", "edge/v06_l2_cont255.bin", "edge/v13_l2_far8192.bin",
                             "edge/v15_l2_dist256_lo255.bin", "pattern300.old-l2.bin"}) {
        const Bytes block = Load(name);
        // The 128 KiB of room is there to learn the decoded size, which later sets the range for
        // maxout.
        seeds.push_back({block, Decode(block, 1 << 17).result});
    }

    for (int iter = 0; iter < 4000; ++iter) {
        const auto& seed = seeds[rng() % seeds.size()];
        Bytes block = seed.first;
        switch (iter % 4) {
        case 0:  // truncated
            // The length may become 0, so the decoder also meets empty blocks.
            block.resize(uniform(0, uint32_t(block.size())));
            break;
        case 1:  // bits flipped
            for (uint32_t k = uniform(1, 3); k > 0; --k)
                block[rng() % block.size()] ^= uint8_t(1u << (rng() % 8));
            break;
        case 2:  // bytes replaced, then truncated
            for (uint32_t k = uniform(1, 4); k > 0; --k)
                block[rng() % block.size()] = uint8_t(rng());
            block.resize(uniform(1, uint32_t(block.size())));
            break;
        default:  // random bytes, level tag 0 or 1 most of the time
            block.resize(uniform(1, 64));
            for (auto& v : block)
                v = uint8_t(rng());
            // iter % 8 is 3 or 7 in this branch, so half of these blocks are masked to tag 0 or 1.
            // The rest keep a random tag, of which 2 in 8 are legal as well.
            if (iter % 8 != 3)
                block[0] &= 0x3F;
            break;
        }
        // The limit runs from 0 to 64 above the seed's decoded size, so there is sometimes too
        // little room and sometimes some to spare.
        const int maxout = int(uniform(0, uint32_t(seed.second) + 64));
        const TDecoded d = Decode(block, maxout);
        ASSERT_TRUE(d.guardIntact) << "iteration " << iter;
        ASSERT_GE(d.result, 0);
        ASSERT_LE(d.result, maxout);
    }
}

}  // namespace
