/*
 * Writes pac chunk files through a CFileStream, reads them back through a CPacReader and checks
 * what is accepted and what is refused. As the tests pin it down, a record is a 132-byte header
 * followed by its payload, with the number fields in the first 20 bytes and the name from byte 68.
 * A writer is opened, filled and closed in that order before the file is read. The damaged cases
 * assemble header bytes by hand, so that they can disagree with the payload.
 */
#include "fileio/pac_chunk.h"

#include "core/util/file_stream.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

class PacChunkTest : public ::testing::Test {
protected:
    QString Path(const char* name = "chunks.pac") const { return dir.path() + "/" + name; }

    QByteArray Bytes(const QString& path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void Save(const QString& path, const QByteArray& bytes) const
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // The payload of the named chunk, or "<none>" when ReadPacChunk fails.
    std::string Read(const QString& path, const char* name, int64_t start = 0, TPacChunkHeader* out = nullptr) const
    {
        CPacReader reader;
        EXPECT_TRUE(reader.Open(path));
        reader.SetChunkStart(start);
        TPacChunkHeader header;
        void* data = nullptr;
        const bool ok = ReadPacChunk(reader, name, header, data);
        if (out)
            *out = header;
        // The explicit length keeps zero bytes in the payload and makes a zero-size chunk an empty
        // string, which stays distinct from the marker for a failure.
        std::string result = ok ? std::string(static_cast<const char*>(data), header.unpackedSize) : "<none>";
        if (!ok)
            EXPECT_EQ(data, nullptr);
        // ReadPacChunk hands over a buffer that the caller releases with free; after a failure the
        // pointer is null and free does nothing.
        std::free(data);
        return result;
    }

    QTemporaryDir dir;
};

// The name field covers bytes 68 to 131, 64 in total, so 63 characters and a terminating zero fit
// and 64 characters do not.
const std::string kName63(63, 'n');
const std::string kName64(64, 'n');

TEST_F(PacChunkTest, WrittenChunksReadBackByName)
{
    const std::string text = "some bytes that repeat, some bytes that repeat, some bytes that repeat";
    CFileStream s;
    ASSERT_TRUE(OpenChunkWriter(s, Path()));
    EXPECT_TRUE(WritePacChunk(s, text.data(), int(text.size()), "stored", kPacStored));
    EXPECT_TRUE(WritePacChunk(s, text.data(), int(text.size()), "zlib", kPacZlib));
    EXPECT_TRUE(WritePacChunk(s, "x", 1, "stored", kPacStored));  // the first of a name wins
    EXPECT_TRUE(WritePacChunk(s, nullptr, 0, "empty0", kPacStored));
    EXPECT_TRUE(WritePacChunk(s, nullptr, 0, "empty1", kPacZlib));
    EXPECT_TRUE(WritePacChunk(s, "63", 2, kName63.c_str(), kPacStored));
    EXPECT_FALSE(WritePacChunk(s, "64", 2, kName64.c_str(), kPacStored));
    EXPECT_FALSE(WritePacChunk(s, "c2", 2, "other", 2));
    const int64_t before = s.GetPosition();
    int64_t at = -1;
    // The placeholder reserves room for a header before the payload is written. Its offset comes
    // back in at, the payload follows, and PatchPacChunk then fills the header in. 132 bytes of
    // header and 8 of payload put the end at before + 140.
    WritePacPlaceholder(s, at);
    EXPECT_EQ(at, before);
    s.Write("patched!", 8);
    EXPECT_FALSE(PatchPacChunk(s, at, 8, kName64.c_str()));
    EXPECT_TRUE(PatchPacChunk(s, at, 8, "patch"));
    EXPECT_EQ(s.GetPosition(), before + 140);
    EXPECT_TRUE(WritePacChunk(s, "tail", 4, "tail", kPacStored));  // lands after the payload
    ASSERT_TRUE(CloseChunkWriter(s));
    EXPECT_TRUE(VerifyPacChunkFile(Path()));

    TPacChunkHeader h;
    EXPECT_EQ(Read(Path(), "stored", 0, &h), text);
    EXPECT_EQ(h.recordSize, 132 + text.size());
    EXPECT_EQ(Read(Path(), "zlib", 0, &h), text);
    EXPECT_EQ(h.compression, kPacZlib);
    EXPECT_LT(h.storedSize, text.size());
    EXPECT_EQ(Read(Path(), "empty0"), "");
    EXPECT_EQ(Read(Path(), "empty1"), "");
    EXPECT_EQ(Read(Path(), kName63.c_str()), "63");
    EXPECT_EQ(Read(Path(), "patch", 0, &h), "patched!");
    EXPECT_EQ(h.recordSize, 140u);
    EXPECT_EQ(h.compression, kPacStored);
    EXPECT_EQ(Read(Path(), "tail"), "tail");
    // A prefix, a longer name, the name whose write was refused and an empty name must not match:
    // names compare whole.
    for (const char* missing : {"stor", "storedX", "other", ""})
        EXPECT_EQ(Read(Path(), missing), "<none>") << missing;
}

TEST_F(PacChunkTest, SequenceInsideALargerFile)
{
    CFileStream s;
    ASSERT_TRUE(OpenChunkWriter(s, Path()));
    s.Write("<xml part/>", 11);
    WritePacChunk(s, "abc", 3, "a", kPacZlib);
    WritePacChunk(s, "def", 3, "b", kPacStored);
    // 140 bytes are more than a 132-byte header, so the scan can read a complete header here and
    // has to reject it by its content.
    const QByteArray trailing(140, 'T');  // bytes that are no chunk header
    s.Write(trailing.constData(), trailing.size());
    ASSERT_TRUE(CloseChunkWriter(s));
    EXPECT_EQ(Read(Path(), "b", 11), "def");
    EXPECT_EQ(Read(Path(), "a", 11), "abc");
    EXPECT_EQ(Read(Path(), "c", 11), "<none>");  // the scan stops at the trailing bytes
    EXPECT_EQ(Read(Path(), "a", 0), "<none>");
    // Without an end the verification runs into the trailing bytes and fails; with the end given
    // as the file size less 140 it covers just the two chunks.
    EXPECT_FALSE(VerifyPacChunkFile(Path(), 11));
    EXPECT_TRUE(VerifyPacChunkFile(Path(), 11, Bytes(Path()).size() - 140));
}

TEST_F(PacChunkTest, CopyKeepsEverythingButTheName)
{
    const std::string text(5000, 'q');
    CFileStream s;
    ASSERT_TRUE(OpenChunkWriter(s, Path()));
    WritePacChunk(s, text.data(), int(text.size()), "src", kPacZlib);
    ASSERT_TRUE(CloseChunkWriter(s));
    QByteArray bytes = Bytes(Path());
    bytes[30] = 0x5A;  // a reserved byte
    Save(Path(), bytes);

    CPacReader reader;
    ASSERT_TRUE(reader.Open(Path()));
    CFileStream out;
    ASSERT_TRUE(OpenChunkWriter(out, Path("copy.pac")));
    EXPECT_TRUE(CopyPacChunk(reader, "src", "dst", out));
    EXPECT_FALSE(CopyPacChunk(reader, "nope", "dst2", out));
    EXPECT_FALSE(CopyPacChunk(reader, "src", kName64.c_str(), out));
    ASSERT_TRUE(CloseChunkWriter(out));
    const QByteArray copy = Bytes(Path("copy.pac"));
    ASSERT_EQ(copy.size(), bytes.size());
    // Bytes 0 to 67 include the altered reserved byte 30, so the copy must carry the header over
    // as it is instead of building a new one. The name in bytes 68 to 131 is the part that
    // changes.
    EXPECT_EQ(copy.left(68), bytes.left(68));
    EXPECT_EQ(copy.mid(132), bytes.mid(132));
    EXPECT_EQ(copy.mid(68, 4), QByteArray("dst\0", 4));
    EXPECT_EQ(Read(Path("copy.pac"), "dst"), text);
}

TEST_F(PacChunkTest, CopyReportsAShortSource)
{
    CFileStream s;
    ASSERT_TRUE(OpenChunkWriter(s, Path()));
    WritePacChunk(s, "0123456789", 10, "src", kPacStored);
    ASSERT_TRUE(CloseChunkWriter(s));
    CPacReader reader;
    ASSERT_TRUE(reader.Open(Path()));
    Save(Path(), Bytes(Path()).left(136));  // shrinks under the open reader
    CFileStream out;
    ASSERT_TRUE(OpenChunkWriter(out, Path("copy.pac")));
    EXPECT_FALSE(CopyPacChunk(reader, "src", "dst", out));
}

TEST_F(PacChunkTest, WriterErrorsReachClose)
{
    CFileStream never;
    EXPECT_FALSE(CloseChunkWriter(never));
    CFileStream s;
    if (!OpenChunkWriter(s, "/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    const std::string big(1 << 20, 'x');
    // Writes to /dev/full fail for lack of space. Whatever WritePacChunk returns here, the stream
    // has to remember the error until CloseChunkWriter reports it.
    WritePacChunk(s, big.data(), int(big.size()), "a", kPacStored);
    EXPECT_FALSE(CloseChunkWriter(s));
}

// Crafted headers: each reads as missing, quickly, without allocating what it claims.
TEST_F(PacChunkTest, DamagedChunksReadAsMissing)
{
    // The record size is stored + 132 in 32 bits, so it wraps in the case near 2^32: 0xFFFFFFF0 +
    // 132 gives 116, less than a header.
    auto header = [](uint32_t compression, uint32_t stored, uint32_t unpacked, uint32_t magic = 0x20434150u) {
        QByteArray h(132, '\0');
        const uint32_t fields[] = {magic, stored + 132, compression, stored, unpacked};
        std::memcpy(h.data(), fields, sizeof fields);
        std::memcpy(h.data() + 68, "a", 1);
        return h;
    };
    QByteArray z(64, '\0');
    {
        CFileStream s;
        ASSERT_TRUE(OpenChunkWriter(s, Path("z.pac")));
        const std::string text(1000, 'z');
        WritePacChunk(s, text.data(), int(text.size()), "a", kPacZlib);
        ASSERT_TRUE(CloseChunkWriter(s));
        z = Bytes(Path("z.pac")).mid(132);
    }
    const uint32_t zs = uint32_t(z.size());
    struct Case {
        const char* what;
        QByteArray file;
    };
    // The real zlib payload inflates to 1000 bytes, so the claims of 1001 and 999 miss by one in
    // either direction. Deflate cannot expand beyond about 1032 to 1, so a claim of 1032 * zs +
    // 65537 can be refused from the header alone.
    const Case cases[] = {
        {"stored size past the end", header(0, 100, 100) + QByteArray(99, 'x')},
        {"stored size near 2^32", header(0, 0xFFFFFFF0u, 0xFFFFFFF0u) + QByteArray(10, 'x')},
        {"stored sizes differ", header(0, 4, 5) + QByteArray(4, 'x')},
        {"huge zlib claim", header(1, zs, 0xFFFFFFFFu) + z},
        {"zlib claim over the ratio", header(1, zs, 1032 * zs + 65537) + z},
        {"zlib inflates short", header(1, zs, 1001) + z},
        {"zlib inflates long", header(1, zs, 999) + z},
        {"zlib garbage", header(1, 8, 100) + QByteArray("garbage!")},
        {"other compression", header(7, 4, 4) + QByteArray(4, 'x')},
        {"bad magic", header(0, 4, 4, 0x20434151u) + QByteArray(4, 'x')},
        {"header cut", header(0, 4, 4).left(100)},
    };
    for (const Case& c : cases) {
        Save(Path("bad.pac"), c.file);
        EXPECT_EQ(Read(Path("bad.pac"), "a"), "<none>") << c.what;
    }
    // A skip over a chunk that claims more than the file holds ends the scan too.
    Save(Path("bad.pac"), header(0, 0x7FFFFFF0u, 0x7FFFFFF0u).replace(68, 1, "b") + header(0, 1, 1) + "x");
    // The second record is intact at byte 132, but the 265-byte file ends long before the place
    // where the first one says the next begins.
    EXPECT_EQ(Read(Path("bad.pac"), "a"), "<none>");
    EXPECT_FALSE(VerifyPacChunkFile(Path("bad.pac")));
}

}  // namespace
