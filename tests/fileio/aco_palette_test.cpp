/*
 * Tests import and export of colour palettes as ACO files. Input files are put together from
 * big-endian 16-bit fields, written to a temporary folder and imported; exports are compared with
 * byte strings built the same way and then read back. The rules checked are that import adds to
 * the caller's palette, that a refused file leaves it unchanged, and that a failed export keeps
 * the old file. The last test sets a global fault hook and has to clear it again.
 */
#include "fileio/aco_palette.h"

#include <gtest/gtest.h>

#include <QDir>

#include <initializer_list>
#include <iterator>
#include <vector>

#include "core/util/file_stream.h"
#include "tests/core/temp_dir_test.h"

namespace {

// The byte counts in these tests rest on the file layout: a header of two fields, version and
// count, then five fields for each record, the colour space and four values. That is 4 bytes and
// 10 bytes.
class AcoPaletteTest : public TempDirTest {
protected:
    // Writes the high byte first and keeps just the low 16 bits of a number: 5000 is 0x1388 and
    // becomes the bytes 13 88.
    static QByteArray Be(std::initializer_list<int> fields)
    {
        QByteArray b;
        for (int v : fields) {
            b.append(char((v >> 8) & 0xFF));
            b.append(char(v & 0xFF));
        }
        return b;
    }

    // One entry before the import, which a refused file must leave alone.
    std::vector<TPaletteColor> palette{{0xFF123456u, QStringLiteral("kept")}};
};

TEST_F(AcoPaletteTest, ImportsRgbAndGreyRecordsAndSkipsOtherSpaces)
{
    // The count 9 includes the records that are skipped. Six of the nine are imported, which with
    // the entry already there gives seven.
    const QByteArray file = Be({1, 9}) +
                            Be({0, 0xFFFF, 0x8000, 0x00FF, 0}) +  // RGB: the high bytes
                            Be({2, 100, 200, 300, 400}) +          // CMYK: skipped
                            Be({8, 0, 0, 0, 0}) +                  // grey 0 is white
                            Be({8, 5000, 0, 0, 0}) +               // 5000 / 39.0625 = 128
                            Be({7, 1, 2, 3, 0}) +                  // Lab: skipped
                            Be({8, 10000, 0, 0, 0}) + Be({8, 65535, 0, 0, 0}) +
                            Be({1, 0, 0, 0, 0}) +                  // HSB: skipped
                            Be({0, 0x1234, 0x5678, 0x9ABC, 7}) +
                            Be({2, 1}) + QByteArray("a version-2 section is never read");
    ASSERT_TRUE(ImportAcoPalette(WriteFile(QStringLiteral("in.aco"), file), palette));
    // Grey is 255 minus the value divided by 39.0625: 5000 gives 255 - 128 = 127, or 0x7F. 10000
    // gives 256, one past the range, and must stop at black, as must 65535. The old entry stays in
    // front because import appends.
    const uint32_t expected[] = {0xFF123456u, 0xFFFF8000u, 0xFFFFFFFFu, 0xFF7F7F7Fu,
                                 0xFF000000u, 0xFF000000u, 0xFF12569Au};
    ASSERT_EQ(palette.size(), std::size(expected));
    for (size_t i = 0; i < palette.size(); ++i) {
        EXPECT_EQ(palette[i].colour, expected[i]) << i;
        EXPECT_EQ(palette[i].name, i == 0 ? QStringLiteral("kept") : QStringLiteral("NONAME")) << i;
    }

    std::vector<TPaletteColor> empty;
    // A count of 0 makes a valid file with no colours, not a refused one.
    EXPECT_TRUE(ImportAcoPalette(WriteFile(QStringLiteral("none.aco"), Be({1, 0})), empty));
    EXPECT_TRUE(empty.empty());
}

TEST_F(AcoPaletteTest, RefusedFilesLeaveThePaletteAsItWas)
{
    // 24 bytes: the header and two records. mid(4) drops the header, so that a case can put
    // another one before the same records. A count of 3 would need 34 bytes.
    const QByteArray two = Be({1, 2}) + Be({0, 0xFF00, 0, 0, 0}) + Be({0, 0, 0xFF00, 0, 0});
    const struct {
        const char* what;
        QByteArray file;
    } cases[] = {
        {"version 2", Be({2, 2}) + two.mid(4)},
        {"count past the end", Be({1, 3}) + two.mid(4)},
        {"record cut short", two.left(two.size() - 1)},
        {"header cut short", two.left(3)},
        {"empty", QByteArray()},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(ImportAcoPalette(WriteFile(QStringLiteral("bad.aco"), c.file), palette)) << c.what;
        ASSERT_EQ(palette.size(), 1u) << c.what;
        EXPECT_EQ(palette[0].colour, 0xFF123456u);
    }
    EXPECT_FALSE(ImportAcoPalette(PathOf(QStringLiteral("missing.aco")), palette));

    // Every truncation is refused and every single-bit flip is read safely.
    for (int n = 0; n < two.size(); ++n)
        EXPECT_FALSE(ImportAcoPalette(WriteFile(QStringLiteral("cut.aco"), two.left(n)), palette)) << n;
    // 24 bytes of 8 bits make 192 files. A flip may leave the file readable, so the result is not
    // fixed, but the 20 bytes after the header cannot hold more than two records.
    for (int i = 0; i < two.size(); ++i)
        for (int bit = 0; bit < 8; ++bit) {
            QByteArray b = two;
            b[i] = char(b[i] ^ (1 << bit));
            std::vector<TPaletteColor> read;
            if (ImportAcoPalette(WriteFile(QStringLiteral("flip.aco"), b), read)) {
                EXPECT_LE(read.size(), 2u);
            }
        }
    EXPECT_EQ(palette.size(), 1u);
}

TEST_F(AcoPaletteTest, ExportWritesRgbRecordsThatImportBackExactly)
{
    const std::vector<TPaletteColor> colours = {
        {0xFFFFFFFFu, QStringLiteral("white")}, {0x80102030u, QStringLiteral("half")}, {0x00000000u, QString()}};
    const QString path = PathOf(QStringLiteral("out.aco"));
    ASSERT_TRUE(ExportAcoPalette(path, colours));
    // An 8-bit component goes into the high byte with a zero low byte: 0xFF becomes 0xFF00, which
    // is 65280. Import reads the high byte, so the colour comes back exactly.
    EXPECT_EQ(ReadAll(path), Be({1, 3}) + Be({0, 65280, 65280, 65280, 0}) + Be({0, 0x1000, 0x2000, 0x3000, 0}) +
                                 Be({0, 0, 0, 0, 0}));
    std::vector<TPaletteColor> back;
    ASSERT_TRUE(ImportAcoPalette(path, back));
    ASSERT_EQ(back.size(), 3u);
    for (size_t i = 0; i < back.size(); ++i) {
        // The file has no place for alpha or, in this version, for names, so colours come back
        // opaque and named NONAME.
        EXPECT_EQ(back[i].colour, colours[i].colour | 0xFF000000u) << i;
        EXPECT_EQ(back[i].name, QStringLiteral("NONAME"));
    }

    ASSERT_TRUE(ExportAcoPalette(path, {}));
    EXPECT_EQ(ReadAll(path), Be({1, 0}));

    // Beyond the 16-bit count the first 65,535 entries are written.
    std::vector<TPaletteColor> many(70000, TPaletteColor{0xFF010203u, QString()});
    // Index 65534 is the last entry that fits the count of 65,535. Its own colour shows that the
    // cut falls right behind it.
    many[65534].colour = 0xFFFF0000u;
    ASSERT_TRUE(ExportAcoPalette(path, many));
    back.clear();
    ASSERT_TRUE(ImportAcoPalette(path, back));
    ASSERT_EQ(back.size(), 65535u);
    EXPECT_EQ(back.back().colour, 0xFFFF0000u);
}

// Makes each write step fail and lets the other steps through.
bool AcoFailEveryWrite(int step) { return step == kFaultWrite; }

TEST_F(AcoPaletteTest, AFailedExportKeepsTheOldFile)
{
    const QString path = PathOf(QStringLiteral("keep.aco"));
    ASSERT_TRUE(ExportAcoPalette(path, {{0xFF0000FFu, QString()}}));
    const QByteArray before = ReadAll(path);
    SetFileFaultHook(AcoFailEveryWrite);
    EXPECT_FALSE(ExportAcoPalette(path, {{0xFFFF0000u, QString()}, {0xFF00FF00u, QString()}}));
    // Cleared before anything else is written, as the hook is global and would also reach the
    // tests that follow.
    SetFileFaultHook(nullptr);
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_FALSE(ExportAcoPalette(PathOf(QStringLiteral("no/such/folder/x.aco")), {}));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);  // nothing left beside it
}

}  // namespace
