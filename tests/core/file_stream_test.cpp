/*
 * Checks CFileStream and CFileBuffer on real files: what calls return, where the position goes and
 * which error flags stay set. The read and write flags are separate, both are set before any open,
 * and a successful open in the matching direction clears one. While a file is open the position
 * counts the bytes asked for, even when a read or write fails; closing puts it back to 0. Tests
 * close a written file before reading it back, since small writes may still be buffered.
 */
#include "core/util/file_stream.h"

#include <gtest/gtest.h>

#include "tests/core/temp_dir_test.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

class FileStreamTest : public TempDirTest {
protected:
    static QByteArray Counting(int n)
    {
        QByteArray bytes(n, '\0');
        // The values step by 7 and repeat only after 256 bytes, so a read from a slightly wrong
        // offset gives a wrong value: index 8 holds 59 and index 7 holds 52.
        for (int i = 0; i < n; ++i)
            bytes[i] = static_cast<char>(i * 7 + 3);
        return bytes;
    }
};

TEST_F(FileStreamTest, NeverOpenedStreamReportsErrorsAndDoesNothing)
{
    CFileStream s;
    uint8_t buffer[8] = {};
    EXPECT_TRUE(s.HasReadError());
    EXPECT_TRUE(s.HasWriteError());
    EXPECT_FALSE(s.Read(buffer, 4));
    EXPECT_FALSE(s.Write(buffer, 4));
    EXPECT_FALSE(s.WriteInt32(1));
    EXPECT_FALSE(s.WriteIntBytes(1, 2));
    EXPECT_FALSE(s.PadTo4(3, true));
    EXPECT_FALSE(s.Skip(4));
    EXPECT_FALSE(s.Rewind());
    s.SkipToAlign(4);
    CFileStream other;
    s.CopyFrom(other, buffer, 4, 100);
    // With nothing open, requests are not counted, unlike failed ones on an open stream.
    EXPECT_EQ(s.GetPosition(), 0);
    EXPECT_TRUE(s.HasReadError());
    EXPECT_TRUE(s.HasWriteError());
}

TEST_F(FileStreamTest, WritesIntegersLittleEndianAndPads)
{
    const QString path = PathOf("out.bin");
    CFileStream s;
    ASSERT_TRUE(s.OpenWrite(path));
    EXPECT_FALSE(s.HasWriteError());
    EXPECT_TRUE(s.HasReadError());  // only an open for reading clears it
    EXPECT_TRUE(s.Write("ab", 2));
    // Writing zero bytes returns false but is no error: the flag is still clear at the end of the
    // test.
    EXPECT_FALSE(s.Write("ab", 0));
    EXPECT_TRUE(s.WriteInt32(0x11223344));
    EXPECT_TRUE(s.WriteInt32(-2));
    // The low n bytes go out, lowest first, which makes 1 + 2 + 3 + 4 = 10 bytes. Counts outside 1
    // to 4 return false and write nothing.
    for (int n = 1; n <= 4; ++n)
        EXPECT_TRUE(s.WriteIntBytes(0x0A0B0C0D, n));
    EXPECT_FALSE(s.WriteIntBytes(0x0A0B0C0D, 0));
    EXPECT_FALSE(s.WriteIntBytes(0x0A0B0C0D, 5));
    EXPECT_EQ(s.GetPosition(), 2 + 4 + 4 + 10);
    // The padding follows from the length passed in, not from the stream position, which is 20
    // here. 10 needs 2 bytes and 13 needs 3, so the position ends at 25.
    EXPECT_TRUE(s.PadTo4(10, true));   // two 0xFF
    EXPECT_TRUE(s.PadTo4(12, false));  // nothing
    EXPECT_TRUE(s.PadTo4(13, false));  // three 0x00
    EXPECT_TRUE(s.PadTo4(0, true));
    EXPECT_FALSE(s.PadTo4(-1, true));
    EXPECT_EQ(s.GetPosition(), 25);
    s.Close();
    EXPECT_EQ(s.GetPosition(), 0);
    EXPECT_FALSE(s.HasWriteError());

    // The explicit length keeps the zero bytes at the end; without it QByteArray would stop at the
    // first of them.
    const QByteArray expected("ab"
                              "\x44\x33\x22\x11"
                              "\xFE\xFF\xFF\xFF"
                              "\x0D"
                              "\x0D\x0C"
                              "\x0D\x0C\x0B"
                              "\x0D\x0C\x0B\x0A"
                              "\xFF\xFF"
                              "\x00\x00\x00",
                              25);
    EXPECT_EQ(ReadAll(path), expected);
}

TEST_F(FileStreamTest, ReadPastEndSetsFlagAndFillsZeros)
{
    const QString path = WriteFile("five.bin", "12345");
    CFileStream s;
    ASSERT_TRUE(s.OpenRead(path));
    EXPECT_FALSE(s.HasReadError());
    EXPECT_TRUE(s.HasWriteError());
    uint8_t buffer[8];
    // The filler shows that the zeros found later were written by Read and were not there before.
    std::memset(buffer, 0xCC, sizeof(buffer));
    EXPECT_FALSE(s.Read(buffer, 8));
    EXPECT_TRUE(s.HasReadError());
    EXPECT_TRUE(s.HasWriteError());
    EXPECT_EQ(s.GetPosition(), 8);
    const uint8_t expected[8] = {'1', '2', '3', '4', '5', 0, 0, 0};
    EXPECT_EQ(std::memcmp(buffer, expected, 8), 0);

    // The stream goes on: the flag stays, the position still counts.
    std::memset(buffer, 0xCC, sizeof(buffer));
    // Starting from position 8 there is nothing left to read, so the bytes come back as zeros;
    // expected + 5 points at three zeros to compare with.
    EXPECT_FALSE(s.Read(buffer, 4));
    EXPECT_EQ(s.GetPosition(), 12);
    EXPECT_EQ(std::memcmp(buffer, expected + 5, 3), 0);
    EXPECT_TRUE(s.Rewind());
    // The five bytes are there and the read succeeds, yet the flag from the earlier failure
    // remains.
    EXPECT_TRUE(s.Read(buffer, 5));
    EXPECT_TRUE(s.HasReadError());

    // Only the next successful open for reading clears it.
    ASSERT_TRUE(s.OpenRead(path));
    EXPECT_FALSE(s.HasReadError());
}

TEST_F(FileStreamTest, FailedOpensLeaveNoFileAndFlagsUnchanged)
{
    const QString good = WriteFile("good.bin", "abcd");
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    const QString unreadable[] = {PathOf("missing.bin"), PathOf("folder"), PathOf("no/dir/x.bin")};
    for (const QString& bad : unreadable) {
        CFileStream s;
        ASSERT_TRUE(s.OpenRead(good));
        uint8_t byte;
        // Reading a byte first moves the position off 0, so the check after the failed open proves
        // that it was reset.
        ASSERT_TRUE(s.Read(&byte, 1));
        EXPECT_FALSE(s.OpenRead(bad)) << bad.toStdString();
        // The previous file is closed, nothing is open, the flag is as it was.
        EXPECT_EQ(s.GetPosition(), 0);
        EXPECT_FALSE(s.Read(&byte, 1));
        // A read with nothing open returns false without setting the flag.
        EXPECT_FALSE(s.HasReadError());
    }
    const QString unwritable[] = {PathOf("folder"), PathOf("no/dir/x.bin")};
    for (const QString& bad : unwritable) {
        CFileStream s;
        EXPECT_FALSE(s.OpenWrite(bad)) << bad.toStdString();
        EXPECT_FALSE(s.OpenAppend(bad)) << bad.toStdString();
        EXPECT_TRUE(s.HasWriteError());
        ASSERT_TRUE(s.OpenWrite(PathOf("w.bin")));
        // This closes w.bin although the new open fails, so the write below has no file to go to.
        // Neither failure sets the flag that the good open cleared.
        EXPECT_FALSE(s.OpenWrite(bad));
        EXPECT_FALSE(s.Write("x", 1));
        EXPECT_FALSE(s.HasWriteError());
    }
    // A failed open creates neither the file nor its missing folders.
    EXPECT_FALSE(QFile::exists(PathOf("missing.bin")));
    EXPECT_FALSE(QFile::exists(PathOf("no")));
}

TEST_F(FileStreamTest, AppendCreatesOrExtends)
{
    const QString path = PathOf("log.bin");
    CFileStream s;
    ASSERT_TRUE(s.OpenAppend(path));
    EXPECT_TRUE(s.Write("abc", 3));
    s.Close();
    EXPECT_EQ(ReadAll(path), QByteArray("abc"));

    ASSERT_TRUE(s.OpenAppend(path));
    // The position counts from this open and not from the start of the file: it is 0 although 3
    // bytes exist, and 2 after the next write.
    EXPECT_EQ(s.GetPosition(), 0);
    EXPECT_TRUE(s.Rewind());  // writes still go to the end
    EXPECT_TRUE(s.Write("de", 2));
    EXPECT_EQ(s.GetPosition(), 2);
    s.Close();
    EXPECT_FALSE(s.HasWriteError());
    EXPECT_EQ(ReadAll(path), QByteArray("abcde"));
}

TEST_F(FileStreamTest, SkipAlignAndRewind)
{
    const QByteArray bytes = Counting(32);
    CFileStream s;
    ASSERT_TRUE(s.OpenRead(WriteFile("data.bin", bytes)));
    uint8_t b[2];
    ASSERT_TRUE(s.Read(b, 2));
    EXPECT_TRUE(s.Skip(4));
    EXPECT_EQ(s.GetPosition(), 6);
    s.SkipToAlign(4);  // 6 -> 8
    EXPECT_EQ(s.GetPosition(), 8);
    s.SkipToAlign(4);  // already aligned
    EXPECT_EQ(s.GetPosition(), 8);
    ASSERT_TRUE(s.Read(b, 1));
    EXPECT_EQ(b[0], static_cast<uint8_t>(bytes[8]));
    // The position is 9, which is no multiple of 4, so a step taken for 0 or -4 would show.
    s.SkipToAlign(0);  // no alignment, no division by zero
    s.SkipToAlign(-4);
    EXPECT_EQ(s.GetPosition(), 9);
    s.SkipToAlign(16);
    EXPECT_EQ(s.GetPosition(), 16);
    ASSERT_TRUE(s.Read(b, 1));
    EXPECT_EQ(b[0], static_cast<uint8_t>(bytes[16]));
    // The read has moved the position to 17, so going back 10 lands on byte 7.
    EXPECT_TRUE(s.Skip(-10));
    ASSERT_TRUE(s.Read(b, 1));
    EXPECT_EQ(b[0], static_cast<uint8_t>(bytes[7]));

    // A seek before the start fails but the position still moves.
    EXPECT_FALSE(s.Skip(-100));
    EXPECT_EQ(s.GetPosition(), 8 - 100);
    // Going back to the start makes the stream usable again after the negative position.
    EXPECT_TRUE(s.Rewind());
    EXPECT_EQ(s.GetPosition(), 0);
    ASSERT_TRUE(s.Read(b, 2));
    EXPECT_EQ(b[1], static_cast<uint8_t>(bytes[1]));
}

TEST_F(FileStreamTest, FailedWritesSetTheFlag)
{
    // On Linux this device accepts an open but fails writes as if the disk were full. Elsewhere
    // the test is skipped.
    if (!QFile::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    {
        // Small writes are buffered; the loss shows when the file is closed.
        CFileStream s;
        ASSERT_TRUE(s.OpenWrite("/dev/full"));
        EXPECT_TRUE(s.Write("abcd", 4));
        s.Close();
        EXPECT_TRUE(s.HasWriteError());
    }
    {
        CFileStream s;
        ASSERT_TRUE(s.OpenWrite("/dev/full"));
        // 1 MiB is more than the stream holds back, so the failure shows in the write itself and
        // not first at the close.
        std::vector<uint8_t> big(1 << 20, 1);
        EXPECT_FALSE(s.Write(big.data(), static_cast<int32_t>(big.size())));
        EXPECT_TRUE(s.HasWriteError());
        EXPECT_EQ(s.GetPosition(), 1 << 20);
        EXPECT_FALSE(s.Write(big.data(), static_cast<int32_t>(big.size())));
        EXPECT_EQ(s.GetPosition(), 2 << 20);
        s.WriteInt32(1);  // buffered, may succeed: the flag stays set
        EXPECT_TRUE(s.HasWriteError());
        // A new open for writing clears it.
        ASSERT_TRUE(s.OpenWrite(PathOf("fine.bin")));
        EXPECT_FALSE(s.HasWriteError());
    }
}

TEST_F(FileStreamTest, CopyFromInChunks)
{
    const QByteArray bytes = Counting(10000);
    const QString src = WriteFile("src.bin", bytes);
    // The buffer is smaller than the file and does not divide it evenly: 10000 bytes are two full
    // buffers and 1808 more.
    std::vector<uint8_t> buffer(4096);
    {
        CFileStream in, out;
        ASSERT_TRUE(in.OpenRead(src));
        ASSERT_TRUE(out.OpenWrite(PathOf("copy.bin")));
        out.CopyFrom(in, buffer.data(), 4096, 10000);
        EXPECT_EQ(in.GetPosition(), 10000);
        EXPECT_EQ(out.GetPosition(), 10000);
        EXPECT_FALSE(in.HasReadError());
        out.Close();
        EXPECT_FALSE(out.HasWriteError());
        EXPECT_EQ(ReadAll(PathOf("copy.bin")), bytes);
    }
    {
        // Asking for more than the source holds: the read flag is set and the tail is zeros, not
        // whatever the buffer held before.
        CFileStream in, out;
        ASSERT_TRUE(in.OpenRead(src));
        ASSERT_TRUE(out.OpenWrite(PathOf("long.bin")));
        // This asks for 100 bytes more than the file has. After two full buffers 1908 are still
        // wanted and 1808 are left.
        out.CopyFrom(in, buffer.data(), 4096, 10100);
        EXPECT_TRUE(in.HasReadError());
        out.Close();
        EXPECT_EQ(ReadAll(PathOf("long.bin")), bytes + QByteArray(100, '\0'));
    }
}

// Copies of more than the kernel's pieces (16 MiB): the bytes of the buffered copy, from a source read
// partly and into a destination written partly through the streams' buffers, with the streams going on at
// the right places after it; a source shorter than asked, and a write that fails.
TEST_F(FileStreamTest, LargeCopyFromGivesTheBufferedBytes)
{
    // The size is two pieces of 16 MiB, then 1 MiB and 12345 bytes, so the copy needs several
    // pieces and ends on an uneven one.
    const int size = (33 << 20) + 12345;
    QByteArray bytes(size, '\0');
    // The unsigned product wraps and scatters the values, so a piece copied from or to the wrong
    // offset does not match.
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
    const QString src = WriteFile("big.bin", bytes);
    std::vector<uint8_t> buffer(1 << 16);
    struct Case {
        const char* what;
        int skip;     // bytes read from the source first
        int64_t count;
        bool fault;   // every write fails
    };
    // The second case stops 100 bytes before the end of the source, and the third asks for 3 bytes
    // beyond it.
    const Case cases[] = {
        {"whole", 0, size, false},
        {"after buffered reads and writes", 5, size - 5 - 100, false},
        {"past the source's end", 3, size, false},
        {"failing writes", 0, size, true},
    };
    for (const Case& c : cases) {
        CFileStream in, out;
        ASSERT_TRUE(in.OpenRead(src));
        ASSERT_TRUE(out.OpenWrite(PathOf("copy.bin")));
        char head[8] = {};
        if (c.skip > 0)
            ASSERT_TRUE(in.Read(head, c.skip));
        // These 3 bytes may still be buffered when the copy starts, and they must reach the file
        // ahead of the copied data.
        ASSERT_TRUE(out.Write("pre", 3));
        if (c.fault)
            SetFileFaultHook([](int step) { return step == kFaultWrite; });
        out.CopyFrom(in, buffer.data(), int32_t(buffer.size()), c.count);
        // The hook is shared state. It is removed right after the copy so that later writes and
        // other tests do not fail through it.
        SetFileFaultHook(nullptr);
        EXPECT_EQ(out.GetPosition(), 3 + c.count) << c.what;
        // After failed writes neither the file's contents nor the source position is checked, just
        // the flag and the output position.
        if (c.fault) {
            EXPECT_TRUE(out.HasWriteError()) << c.what;
            continue;
        }
        EXPECT_EQ(in.GetPosition(), c.skip + c.count) << c.what;
        // In the third case this is size - 3, so 3 zeros have to fill the gap and the read flag
        // must be set.
        const int64_t present = std::min<int64_t>(c.count, size - c.skip);
        EXPECT_EQ(in.HasReadError(), present < c.count) << c.what;
        // The streams go on where the copy ended.
        char next[4] = {};
        const bool more = c.skip + c.count < size;
        // The flag was checked before this read on purpose: when the copy took the whole source,
        // this read fails and would set it.
        EXPECT_EQ(in.Read(next, 4), more) << c.what;
        ASSERT_TRUE(out.Write("post", 4));
        out.Close();
        EXPECT_FALSE(out.HasWriteError()) << c.what;
        // The order shows that buffered bytes, copied bytes, zero fill and later writes follow
        // each other without gap or overlap.
        QByteArray expected = "pre" + bytes.mid(c.skip, int(present)) + QByteArray(int(c.count - present), '\0') + "post";
        if (more)
            EXPECT_EQ(QByteArray(next, 4), bytes.mid(int(c.skip + c.count), 4)) << c.what;
        EXPECT_TRUE(ReadAll(PathOf("copy.bin")) == expected) << c.what;
    }
}

TEST_F(FileStreamTest, FileBufferLoad)
{
    const QByteArray bytes = Counting(5000);
    CFileBuffer buffer;
    EXPECT_EQ(buffer.GetData(), nullptr);
    ASSERT_TRUE(buffer.Load(WriteFile("a.bin", bytes)));
    ASSERT_EQ(buffer.GetSize(), 5000);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(buffer.GetData()), 5000), bytes);

    // Missing, empty and folder paths fail and keep what was loaded.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    const QString bad[] = {PathOf("missing.bin"), WriteFile("empty.bin", QByteArray()),
                           PathOf("folder")};
    for (const QString& path : bad) {
        EXPECT_FALSE(buffer.Load(path)) << path.toStdString();
        // A failed load must not release the old data first, so size and contents are compared
        // after each bad path.
        ASSERT_EQ(buffer.GetSize(), 5000);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(buffer.GetData()), 5000), bytes);
    }

    // A later successful load replaces the 5000 bytes without a call to Free in between.
    ASSERT_TRUE(buffer.Load(WriteFile("b.bin", "xyz")));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(buffer.GetData()), 3), QByteArray("xyz"));
    buffer.Free();
    EXPECT_EQ(buffer.GetData(), nullptr);
    EXPECT_EQ(buffer.GetSize(), 0);
}

}  // namespace
