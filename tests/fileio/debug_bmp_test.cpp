#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <functional>

#include "core/image/dirty_grid.h"
#include "core/image/image.h"
#include "fileio/debug_bmp.h"

namespace {

QByteArray DebugBmpRead(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

uint32_t DebugBmpU32(const QByteArray& bytes, int at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | uint8_t(bytes[at + i]);
    return v;
}

uint16_t DebugBmpU16(const QByteArray& bytes, int at)
{
    return uint16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8);
}

// The two headers every dump shares.
void ExpectDebugBmpHeaders(const QByteArray& bmp, int width, int height, int bits, uint32_t offset, uint32_t colours)
{
    ASSERT_GE(bmp.size(), 54);
    EXPECT_EQ(bmp.left(2), QByteArray("BM"));
    EXPECT_EQ(DebugBmpU32(bmp, 2), uint32_t(bmp.size()));
    EXPECT_EQ(DebugBmpU32(bmp, 10), offset);
    EXPECT_EQ(DebugBmpU32(bmp, 14), 40u);
    EXPECT_EQ(int32_t(DebugBmpU32(bmp, 18)), width);
    EXPECT_EQ(int32_t(DebugBmpU32(bmp, 22)), height);
    EXPECT_EQ(DebugBmpU16(bmp, 26), 1);
    EXPECT_EQ(DebugBmpU16(bmp, 28), bits);
    EXPECT_EQ(DebugBmpU32(bmp, 30), 0u);
    EXPECT_EQ(DebugBmpU32(bmp, 38), 23622u);
    EXPECT_EQ(DebugBmpU32(bmp, 42), 23622u);
    EXPECT_EQ(DebugBmpU32(bmp, 46), colours);
}

}  // namespace

// The four forms byte by byte on images that cross a tile edge: bottom-up padded rows, palettes, inverted
// 1- and 8-bit values, native 32-bit pixels, and unallocated tiles as their uniform value.
TEST(DebugBmp, FourFormsByteChecked)
{
    QTemporaryDir folder;
    const int w = 130, h = 3;  // two tile columns; the second one stays unallocated in most images

    koru::CImageTile1 bits;
    ASSERT_TRUE(bits.Resize(w, h));
    bits.SetPixel(0, 0, 1);  // top-left set: black, so its bit is clear in the last row of the file
    const QString path1 = folder.filePath("one.bmp");
    ASSERT_TRUE(writeBmp1(path1, bits));
    const QByteArray bmp1 = DebugBmpRead(path1);
    const int row1 = (w + 31) / 32 * 4;  // 20
    ExpectDebugBmpHeaders(bmp1, w, h, 1, 62, 2);
    EXPECT_EQ(bmp1.size(), 62 + row1 * h);
    EXPECT_EQ(DebugBmpU32(bmp1, 54), 0x000000u);
    EXPECT_EQ(DebugBmpU32(bmp1, 58), 0xFFFFFFu);
    const int top1 = 62 + row1 * (h - 1);
    EXPECT_EQ(uint8_t(bmp1[top1]), 0x7F);       // pixel 0 black, 1..7 white
    EXPECT_EQ(uint8_t(bmp1[62]), 0xFF);         // the bottom row is all clear: white
    EXPECT_EQ(uint8_t(bmp1[62 + 16]), 0xC0);    // pixels 128, 129 then padding bits
    EXPECT_EQ(uint8_t(bmp1[62 + 17]), 0x00);    // padding bytes

    koru::CImageTile8 grey;
    ASSERT_TRUE(grey.Resize(w, h));
    grey.SetPixel(1, 2, 200);
    const QString path8 = folder.filePath("eight.bmp");
    ASSERT_TRUE(writeBmp8(path8, grey));
    const QByteArray bmp8 = DebugBmpRead(path8);
    const int row8 = (w + 3) / 4 * 4;  // 132
    ExpectDebugBmpHeaders(bmp8, w, h, 8, 1078, 256);
    EXPECT_EQ(bmp8.size(), 1078 + row8 * h);
    EXPECT_EQ(DebugBmpU32(bmp8, 54 + 4 * 77), 0x4D4D4Du);
    EXPECT_EQ(uint8_t(bmp8[1078 + 1]), 255 - 200);  // row 2 is the file's first row
    EXPECT_EQ(uint8_t(bmp8[1078 + 129]), 255);      // unallocated: 0, inverted
    EXPECT_EQ(uint8_t(bmp8[1078 + 130]), 0);        // padding

    koru::CImageTile32 colour;
    ASSERT_TRUE(colour.Resize(w, h));
    colour.SetPixel(129, 0, 0x80112233u);
    const QString path32 = folder.filePath("tiled.bmp");
    ASSERT_TRUE(writeBmp32Tiled(path32, colour));
    const QByteArray bmp32 = DebugBmpRead(path32);
    ExpectDebugBmpHeaders(bmp32, w, h, 32, 54, 0);
    EXPECT_EQ(bmp32.size(), 54 + w * 4 * h);
    EXPECT_EQ(DebugBmpU32(bmp32, 54 + w * 4 * 2 + 129 * 4), 0x80112233u);
    EXPECT_EQ(DebugBmpU32(bmp32, 54), 0u);

    koru::CImage32 plain(3, 2);
    plain.Fill(0xFF0000FFu);
    plain.SetPixel(2, 0, 0x01020304u);
    const QString pathPlain = folder.filePath("plain.bmp");
    ASSERT_TRUE(writeBmp32(pathPlain, plain));
    const QByteArray bmpPlain = DebugBmpRead(pathPlain);
    ExpectDebugBmpHeaders(bmpPlain, 3, 2, 32, 54, 0);
    EXPECT_EQ(DebugBmpU32(bmpPlain, 54 + 12 + 8), 0x01020304u);
    EXPECT_EQ(DebugBmpU32(bmpPlain, 54), 0xFF0000FFu);

    // An empty image and a folder that does not exist write nothing.
    koru::CImageTile32 empty;
    EXPECT_FALSE(writeBmp32Tiled(folder.filePath("empty.bmp"), empty));
    EXPECT_FALSE(writeBmp32(folder.filePath("missing/plain.bmp"), plain));
    EXPECT_FALSE(QFile::exists(folder.filePath("empty.bmp")));
}

// Names run on with four digits; dumps write only while on with a folder; the dirty grid's picture.
TEST(DebugBmp, DumpNamesSwitchAndGrid)
{
    QTemporaryDir folder;
    const QString base = folder.path() + "/";
    SetDebugDump(false, QString());
    ResetDebugDumpCounter();
    koru::CImageTile8 grey;
    ASSERT_TRUE(grey.Resize(4, 4));
    EXPECT_FALSE(dumpImage8(grey, "off"));
    SetDebugDump(true, QString());
    EXPECT_FALSE(dumpImage8(grey, "nofolder"));
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());

    SetDebugDump(true, folder.path());
    ResetDebugDumpCounter();
    EXPECT_EQ(debugDumpName("img"), base + "0000_img.bmp");
    EXPECT_EQ(debugDumpName(QString()), base + "0001.bmp");
    EXPECT_TRUE(dumpImage8(grey, "copy"));
    EXPECT_TRUE(QFile::exists(base + "0002_copy.bmp"));

    CDirtyGrid grid(300, 130);  // 3 x 2 cells
    grid.MarkCell(2, 1, nullptr);
    koru::CImage32 picture;
    ASSERT_TRUE(drawDirtyGridImage(grid, picture));
    EXPECT_EQ(picture.Width(), 384);
    EXPECT_EQ(picture.Height(), 256);
    uint32_t pixel = 0;
    const struct {
        int x, y;
        uint32_t expected;
    } probes[] = {{258, 130, 0xFFFFFFFFu}, {381, 253, 0xFFFFFFFFu}, {257, 130, 0xFF000000u},
                  {382, 253, 0xFF000000u}, {2, 2, 0xFF000000u}};
    for (const auto& p : probes) {
        picture.GetPixel(&pixel, p.x, p.y);
        EXPECT_EQ(pixel, p.expected) << p.x << "," << p.y;
    }
    EXPECT_TRUE(dumpDirtyGrid(grid, "cd"));
    EXPECT_EQ(DebugBmpRead(base + "0003_cd.bmp").size(), 54 + 384 * 4 * 256);
    SetDebugDump(false, QString());
}
