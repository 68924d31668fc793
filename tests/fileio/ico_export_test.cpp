/*
 * Exports small images as icons and checks that each file is a single-entry ICO wrapped round a
 * whole PNG, and that a failed export leaves the file on disk as it was. One test takes the bytes
 * apart: fixed header, size and offset fields, then the PNG decoded through Qt. The other makes
 * writes and renames fail through a fault hook, which has to be cleared again before the next
 * ordinary export.
 */
#include "fileio/ico_export.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/util/file_stream.h"
#include "core/util/file_system.h"
#include "png_chunk_builder.h"

using koru::CImage32;

namespace {

uint32_t IcoTestLe32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

class IcoExportTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString Path(const char* name) const { return dir.path() + "/" + name; }
    // Runs even when an ASSERT leaves a test early, so a fault hook cannot carry over into the
    // next test.
    void TearDown() override { SetFileFaultHook(nullptr); }
};

}  // namespace

TEST_F(IcoExportTest, HeaderAndEmbeddedPng)
{
    struct Case {
        int w, h;
        // Each side is stored in one byte, so 256 becomes 0; 1 x 256 shows that the two sides are
        // handled separately.
        uint8_t wByte, hByte;
    } cases[] = {{16, 48, 16, 48}, {256, 256, 0, 0}, {1, 256, 1, 0}};
    for (const Case& c : cases) {
        CImage32 image(c.w, c.h);
        image.Fill(0x80C04020u);
        image.SetPixel(0, 0, 0xFF0000FFu);
        ASSERT_TRUE(ExportIco(Path("a.ico"), image)) << c.w << "x" << c.h;
        const std::vector<uint8_t> bytes = ReadPngTestFile(Path("a.ico"));
        ASSERT_GT(bytes.size(), 22u);
        const std::vector<uint8_t> head(bytes.begin(), bytes.begin() + 14);
        EXPECT_EQ(head, (std::vector<uint8_t>{0, 0, 1, 0, 1, 0, c.wByte, c.hByte, 0, 0, 1, 0, 32, 0}));
        // The 6-byte header and one 16-byte directory entry make 22 bytes; the PNG starts there
        // and runs to the end of the file.
        EXPECT_EQ(IcoTestLe32(bytes, 14), bytes.size() - 22);
        EXPECT_EQ(IcoTestLe32(bytes, 18), 22u);
        // The PNG that SavePng writes, animation chunks and all.
        const std::vector<uint8_t> png(bytes.begin() + 22, bytes.end());
        const std::vector<TPngTestChunk> chunks = ParsePngTestChunks(png);
        ASSERT_EQ(chunks.size(), 5u);
        EXPECT_EQ(chunks[1].type, "acTL");
        QImage picture;
        ASSERT_TRUE(picture.loadFromData(png.data(), int(png.size()), "PNG"));
        ASSERT_EQ(picture.size(), QSize(c.w, c.h));
        EXPECT_EQ(uint32_t(picture.pixel(0, 0)), 0xFF0000FFu);
        EXPECT_EQ(uint32_t(picture.pixel(c.w - 1, c.h - 1)), c.w * c.h > 1 ? 0x80C04020u : 0xFF0000FFu);
    }
    // Nothing left behind in the private folder.
    EXPECT_TRUE(QDir(GetPrivateTempFolder()).entryList(QStringList{"ico_image*"}, QDir::Files).isEmpty());
}

TEST_F(IcoExportTest, TooLargeAndFailedWritesKeepTheOldFile)
{
    EXPECT_FALSE(ExportIco(Path("big.ico"), CImage32(257, 10)));
    EXPECT_FALSE(ExportIco(Path("big.ico"), CImage32(10, 257)));
    EXPECT_FALSE(FileExists(Path("big.ico")));

    CImage32 image(32, 32);
    image.Fill(0xFF123456u);
    ASSERT_TRUE(ExportIco(Path("keep.ico"), image));
    const std::vector<uint8_t> old = ReadPngTestFile(Path("keep.ico"));
    image.Fill(0xFF654321u);
    // Each write in turn fails (the PNG's first, then the icon's), and the rename.
    for (int n = 0; n < 12; ++n) {
        // Static, so the lambda can reach it without a capture. The countdown moves on write steps
        // only: with n = 2 two writes pass and the third fails.
        static int s_left;
        s_left = n;
        SetFileFaultHook([](int step) { return step == kFaultWrite && s_left-- == 0; });
        const bool ok = ExportIco(Path("keep.ico"), image);
        SetFileFaultHook(nullptr);
        if (ok)
            break;  // past the last write
        EXPECT_EQ(ReadPngTestFile(Path("keep.ico")), old) << n;
    }
    // The loop may have ended with this very picture saved, so a different one goes in first;
    // otherwise a rename that went through would not show.
    ASSERT_TRUE(ExportIco(Path("keep.ico"), CImage32(8, 8)));
    const std::vector<uint8_t> again = ReadPngTestFile(Path("keep.ico"));
    SetFileFaultHook([](int step) { return step == kFaultRename; });
    EXPECT_FALSE(ExportIco(Path("keep.ico"), image));
    SetFileFaultHook(nullptr);
    EXPECT_EQ(ReadPngTestFile(Path("keep.ico")), again);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
    EXPECT_FALSE(ExportIco(Path("no/such/folder/a.ico"), image));
}
