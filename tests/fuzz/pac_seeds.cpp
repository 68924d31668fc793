// Writes the seeds of the chunk and payload harnesses with our own writers:
//   pac_seeds <corpus folder>     (fills <folder>/pac_chunk, tile_payload and row_payload)
// fuzz-link: fileio

#include "core/util/bit_stream.h"
#include "core/util/file_stream.h"
#include "core/util/file_system.h"
#include "fileio/pac_chunk.h"
#include "tests/fuzz/payload_input.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <string>

using namespace koru;

namespace {

// Builds small tiled images and chunk files with the project's writers, reads the result back and
// saves it behind the header bytes its harness expects. Tile and row payloads get the five bytes
// of Prefix, chunk files a single byte with the offset of their first chunk. Tile payloads and
// chunk files pass through scratch files in the private temp folder, which have to be closed
// before they are read. main sets the root first, since Save builds every path from it.
QString g_root;

// WriteOnly alone truncates in QFile, so an older, longer seed leaves no tail behind.
void Save(const QString& harness, const QString& name, const QByteArray& bytes)
{
    QDir().mkpath(g_root + "/" + harness);
    QFile f(g_root + "/" + harness + "/" + name);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
}

// A file that cannot be opened gives an empty array, so the seed would then hold its prefix alone.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Stores width and height less one, low byte first, so 1 to 65536 fit in 16 bits and zero cannot
// be expressed. Format 3 at 200 x 150 becomes 3, 199, 0, 149, 0.
QByteArray Prefix(int format, int w, int h)
{
    QByteArray p(5, '\0');
    p[0] = char(format);
    p[1] = char((w - 1) & 0xFF);
    p[2] = char((w - 1) >> 8);
    p[3] = char((h - 1) & 0xFF);
    p[4] = char((h - 1) >> 8);
    return p;
}

// Content over a tile edge, one uniform tile, the rest empty.
template <class TTiled>
void Paint(TTiled& image, typename TTiled::Value a, typename TTiled::Value b)
{
    // Paints 4 of every 11 neighbouring pixels in a row, left of x = 140. In row 0, x = 2 gives 14
    // % 11 = 3 and takes b, x = 5 gives 35 % 11 = 2 and takes a, and x = 1 gives 7 and stays
    // empty.
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            if ((x * 7 + y * 3) % 11 < 4 && x < 140)
                image.SetPixel(x, y, ((x + y) & 4) ? a : b);
    // Comes after the pixel loop, so that no pattern pixel can break up the uniform tile. An image
    // with a single row or column of tiles has no tile (1, 1).
    if (image.TilesX() > 1 && image.TilesY() > 1)
        image.SetTileValue(1, 1, a);
}

// Writes the same image once per compression, so the two seeds of a format differ only in how the
// payload is packed.
template <class TTiled>
void TileSeeds(int format, typename TTiled::Value a, typename TTiled::Value b)
{
    TTiled image;
    image.Resize(200, 150);
    Paint(image, a, b);
    const QString temp = GetPrivateTempFolder() + "payload.bin";
    for (bool zlib : {true, false}) {
        CFileStream s;
        s.OpenWrite(temp);
        image.WriteTilePayloadSerial(s, zlib);
        s.Close();
        Save("tile_payload", QString("format%1_%2").arg(format).arg(zlib ? "zlib" : "fastlz"),
             Prefix(format, 200, 150) + ReadAll(temp));
    }
}

// The row payload is built in memory, so no scratch file is needed; GetLength limits the copy to
// the bytes written.
template <class TTiled>
void RowSeed(int format, typename TTiled::Value a, typename TTiled::Value b)
{
    TTiled image;
    image.Resize(70, 12);
    Paint(image, a, b);
    CBitStream s(1024);
    image.WriteRowPayload(s);
    Save("row_payload", QString("format%1").arg(format),
         Prefix(format, 70, 12) + QByteArray(reinterpret_cast<const char*>(s.GetData()), s.GetLength()));
}

void ChunkSeeds()
{
    const QString temp = GetPrivateTempFolder() + "chunks.pac";
    // sizeof counts the terminating zero, so the payload is 32 bytes.
    const char text[] = "a stored payload of a few bytes";
    CImageTile32 image;
    image.Resize(130, 130);
    Paint(image, 0xFF102030u, 0x80FFFFFFu);

    CFileStream s;
    OpenChunkWriter(s, temp);
    // The chunk names are ones the chunk harness looks up, so its reads and copies find them.
    WritePacChunk(s, text, sizeof text, "layer0img", kPacStored);
    WritePacChunk(s, text, sizeof text, "thumb", kPacZlib);
    WritePacChunk(s, nullptr, 0, "_Property_", kPacZlib);
    CloseChunkWriter(s);
    // The leading 0 says that the first chunk header is at the very start of the file.
    Save("pac_chunk", "stored_zlib_empty", QByteArray(1, '\0') + ReadAll(temp));

    // A placeholder patched around a tile payload, behind 16 bytes that are not chunks.
    OpenChunkWriter(s, temp);
    s.Write("sixteen bytes...", 16);
    int64_t at = 0;
    WritePacPlaceholder(s, at);
    // Taken after the placeholder, so the size patched in below covers the payload alone. That
    // size is known only once the tiles are written, which is why the header is filled in last.
    const int64_t start = s.GetPosition();
    image.WriteTilePayloadSerial(s, true);
    PatchPacChunk(s, at, s.GetPosition() - start, "layer0img");
    WritePacChunk(s, text, sizeof text, "thumb", kPacZlib);
    CloseChunkWriter(s);
    // The leading 16 makes the reader skip the filler text, which is written without its
    // terminating zero.
    Save("pac_chunk", "patched_after_16", QByteArray(1, char(16)) + ReadAll(temp));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    g_root = QString::fromLocal8Bit(argv[1]);
    // The format number must go with the tile class beside it, because the prefix carries only the
    // number. Format 2 gets tile seeds but no row seed.
    TileSeeds<CImageTile1>(0, 1, 0);
    TileSeeds<CImageTile8>(1, 200, 17);
    TileSeeds<CImageTile16>(2, 0xFFFF, 0x1234);
    TileSeeds<CImageTile32>(3, 0xFF8040C0u, 0x00FFFFFFu);
    TileSeeds<CImageTile64>(4, 0xFFFF800040000100ull, 0x0000FFFFFFFFFFFFull);
    RowSeed<CImageTile1>(0, 1, 0);
    RowSeed<CImageTile8>(1, 200, 17);
    RowSeed<CImageTile32>(3, 0xFF8040C0u, 0x00FFFFFFu);
    RowSeed<CImageTile64>(4, 0xFFFF800040000100ull, 0x0000FFFFFFFFFFFFull);
    ChunkSeeds();
    return 0;
}
