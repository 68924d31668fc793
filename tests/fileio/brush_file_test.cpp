/*
 * Checks that a brush file carries a brush together with the tips, textures and script it needs,
 * and that reading it puts those files back. The fixture holds two installations, one to write
 * from and one to read into, so a file found in the second after a read came out of the brush
 * file. Tip and texture folders are passed as arguments, but the script folder is application-wide
 * state that a script test must switch between writing and reading. The later tests feed damaged
 * containers, injected write faults and a missing target folder, and check what is left unchanged.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "brush/base/brush_info.h"
#include "brush/base/brush_kind.h"
#include "brush/base/brush_tip.h"
#include "brush/script_globals.h"
#include "canvas/base/app_context.h"
#include "core/util/file_stream.h"
#include "core/util/file_system.h"
#include "fileio/brush_file.h"
#include "fileio/pac_chunk.h"

namespace {

// The assertion ends only this helper, so a test goes on after a failed open. The file is closed
// when f goes out of scope, so its bytes are on disk for the next reader.
void Put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A file that cannot be opened gives a marker text, so it is told apart from an empty file in a
// comparison.
QByteArray Get(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// One installation: tip, texture and script folders.
struct TInstall {
    QTemporaryDir dir;
    QString tips, textures, scripts;
    TInstall()
    {
        // The trailing slash matters, because the tests form a path by appending the bare file
        // name.
        tips = dir.path() + "/brush_bitmap/";
        textures = dir.path() + "/brush_texture/";
        scripts = dir.path() + "/brush_script/";
        for (const QString& f : {tips, textures, scripts})
            QDir().mkpath(f);
    }
    // Makes this installation's script folder the application's.
    void Use() const { AppContext().SetBrushScriptFolder(scripts); }
};

struct BrushFileTest : ::testing::Test {
    // The application context outlives the fixture, so the folder is reset before the temporary
    // folders vanish. This also runs when a test stops at a failed assertion.
    void TearDown() override { AppContext().SetBrushScriptFolder(QString()); }
    TInstall from, to;
    QTemporaryDir files;
    QString File(const char* name) const { return files.path() + "/" + name; }
};

void SetTip(TUnifiedBrushParams& block, int j, const QString& name)
{
    TBrushTip& tip = block.TipAt(j);
    tip.uType = kTipBmp;
    tip.uFile = name;
}

// The chunk names of a brush file in file order.
std::vector<std::string> ChunkNames(const QString& path)
{
    // Walks the headers: the name starts at byte 68, the payload's size stands at byte 12 with the
    // low byte first, and the next header follows that payload. The walk ends when no whole header
    // is left, so an empty file gives an empty list.
    std::vector<std::string> names;
    QByteArray bytes = Get(path);
    int64_t at = 0;
    while (at + TPacChunkHeader::kSize <= bytes.size()) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes.constData()) + at;
        names.push_back(std::string(reinterpret_cast<const char*>(p + 68)));
        at += TPacChunkHeader::kSize + ReadLE32(p + 12);
    }
    return names;
}

TEST_F(BrushFileTest, ScriptBrushRestoresScriptBeforeItsParameters)
{
    // Must come before ReadScriptParams, which is given only the script's name and finds it
    // through the application's script folder.
    from.Use();
    Put(from.scripts + "wide.bs", "function param1() return 'Wide', 0, 100, 10 end\n");
    CBrushInfo brush;
    brush.MakeScript();
    brush.options.scriptFile = "wide.bs";
    ReadScriptParams(brush, true, false);
    ASSERT_EQ(brush.options.count, 1);
    // Differs from the numbers in the script (0, 100, 10), so a value taken from the script
    // instead of the file would be noticed.
    brush.options.value[0] = 70;
    ASSERT_TRUE(WriteBrushFile(File("s.kvb"), brush, from.tips, from.textures));

    to.Use();
    // The same file is read three times. Unlike a tip, a script whose name is taken gets a
    // numbered copy even though the bytes are the same.
    for (const char* expected : {"wide.bs", "wide_2.bs", "wide_3.bs"}) {
        CBrushInfo back;
        ASSERT_TRUE(ReadBrushFile(File("s.kvb"), back, to.tips, to.textures));
        EXPECT_EQ(back.options.scriptFile, expected);
        EXPECT_EQ(Get(to.scripts + expected), Get(from.scripts + "wide.bs"));
        // Asked of the restored script: its caption and range, the stored value.
        EXPECT_EQ(back.options.count, 1);
        EXPECT_EQ(back.options.caption[0], "Wide");
        EXPECT_EQ(back.options.value[0], 70);
    }
}

TEST_F(BrushFileTest, UnifiedTipsInTwoBlocksAndTexturesRoundTrip)
{
    CBrushInfo brush;
    brush.SetKindUnified();
    brush.blocks[0].uEnabled = true;
    // With the middle block off, only blocks 0 and 2 are stored. They come back as blocks 0 and 1,
    // which the checks after reading rely on.
    brush.blocks[1].uEnabled = false;
    brush.blocks[2].uEnabled = true;
    SetTip(brush.blocks[0], 0, "a.png");
    SetTip(brush.blocks[0], 1, "b.png");
    SetTip(brush.blocks[2], 0, "c.png");
    brush.blocks[2].uTextureFile = "paper.kvp";
    Put(from.tips + "a.png", "AAAA");
    Put(from.tips + "b.png", "BB");
    Put(from.tips + "c.png", "CCCCCC");
    Put(from.textures + "paper.kvp", "paper bytes");
    ASSERT_TRUE(WriteBrushFile(File("u.kvb"), brush, from.tips, from.textures));
    const std::vector<std::string> names = ChunkNames(File("u.kvb"));
    // The first tip has the plain name; the others carry block and tip index. The block index
    // counts stored blocks: c.png belongs to block 2 but is the second one written, hence 1_0, and
    // its texture has 1 for the same reason.
    const std::vector<std::string> expected = {"_Version_", "_Property_", "_ImageFile_", "_ImageFile_0_1_",
                                               "_ImageFile_1_0_", "_TextureFile_1_", "_BrushFormat_"};
    EXPECT_EQ(names, expected);

    CBrushInfo back;
    ASSERT_TRUE(ReadBrushFile(File("u.kvb"), back, to.tips, to.textures));
    ASSERT_TRUE(back.blocks[0].uEnabled && back.blocks[1].uEnabled);
    EXPECT_EQ(back.blocks[0].TipAt(1).uFile, "b.png");
    EXPECT_EQ(back.blocks[1].TipAt(0).uFile, "c.png");
    for (const char* f : {"a.png", "b.png", "c.png"})
        EXPECT_EQ(Get(to.tips + f), Get(from.tips + f)) << f;
    EXPECT_EQ(back.blocks[1].uTextureFile, "paper.kvp");
    EXPECT_EQ(Get(to.textures + "paper.kvp"), "paper bytes");
}

TEST_F(BrushFileTest, RestoreRules)
{
    struct Case {
        const char* name;       // the tip's name in the brush
        const char* present;    // bytes already under the stored name, or null
        const char* expected;   // the name the brush uses after each of two imports
        const char* expected2;
        bool keepsExisting;     // the file under the stored name is left as it was
    } cases[] = {
        {"t.png", nullptr, "t.png", "t.png", false},
        {"t.png", "TIP!", "t.png", "t.png", false},          // same bytes: no new file
        {"t.png", "other", "t_2.png", "t_3.png", true},      // numbered copies on each import
        {"preset_t.png", "other", "preset_t.png", "preset_t.png", true},
        {"../up/t.png", nullptr, "t.png", "t.png", false},   // a folder part is dropped
        {"noext", "other", "noext_2", "noext_3", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + (c.present ? c.present : "-"));
        // Fresh folders for each case, as files left by an earlier case would change the
        // numbering.
        TInstall src, dst;
        CBrushInfo brush;
        brush.SetKind(kBrushBitmap);
        SetTip(brush.blocks[0], 0, c.name);
        const QString stored = GetFileName(QString(c.name));
        Put(src.tips + stored, "TIP!");
        // For "../up/t.png" the tip is put both in the tip folder and in the place the relative
        // path leads to, so the source exists under either reading of the name.
        if (QString(c.name).contains('/')) {
            QDir().mkpath(src.dir.path() + "/up");
            Put(src.tips + c.name, "TIP!");
        }
        ASSERT_TRUE(WriteBrushFile(File("b.kvb"), brush, src.tips, src.textures));
        if (c.present)
            Put(dst.tips + stored, c.present);
        for (const char* expected : {c.expected, c.expected2}) {
            CBrushInfo back;
            ASSERT_TRUE(ReadBrushFile(File("b.kvb"), back, dst.tips, dst.textures));
            EXPECT_EQ(back.blocks[0].TipAt(0).uFile, expected);
            // Skips the one combination where the brush goes on using the kept file: preset_t.png
            // must still hold "other", not the "TIP!" from the brush file.
            if (std::string(expected) != stored.toStdString() || !c.keepsExisting)
                EXPECT_EQ(Get(dst.tips + expected), "TIP!");
        }
        if (c.keepsExisting)
            EXPECT_EQ(Get(dst.tips + stored), c.present);
        // No file with ".new" in its name may be left in the tip folder after the imports.
        EXPECT_TRUE(QDir(dst.tips).entryList({"*.new*"}, QDir::Files).isEmpty());
    }
}

TEST_F(BrushFileTest, FormatChunks)
{
    auto chunkFile = [&](const char* path, std::vector<std::pair<const char*, QByteArray>> chunks) {
        CFileStream s;
        ASSERT_TRUE(OpenChunkWriter(s, File(path)));
        for (auto& c : chunks)
            ASSERT_TRUE(WritePacChunk(s, c.second.constData(), c.second.size(), c.first, kPacStored));
        ASSERT_TRUE(CloseChunkWriter(s));
    };
    auto le = [](uint32_t v) {
        QByteArray b(4, 0);
        WriteLE32(reinterpret_cast<uint8_t*>(b.data()), v);
        return b;
    };
    chunkFile("none.kvb", {{"_Other_", "x"}});
    chunkFile("wrong.kvb", {{"_BrushFormat_", le(999)}});
    // The two bytes are 0x3039, which is 12345, the number the next file gives in full. So the
    // value is right and only the length of the chunk is wrong.
    chunkFile("short.kvb", {{"_BrushFormat_", QByteArray("\x39\x30", 2)}});
    chunkFile("shortver.kvb", {{"_Version_", QByteArray("\x01", 1)}, {"_BrushFormat_", le(12345)}});
    Put(File("empty.kvb"), QByteArray());
    struct Case {
        const char* file;
        bool result;
    } cases[] = {{"none.kvb", false}, {"wrong.kvb", false},   {"short.kvb", false},
                 {"shortver.kvb", false}, {"empty.kvb", false}, {"missing.kvb", false}};
    for (const Case& c : cases) {
        CBrushInfo brush;
        // Values a fresh brush does not have, to show that a refused file leaves the caller's
        // brush as it was.
        brush.name = "as passed";
        brush.R = 33;
        EXPECT_EQ(ReadBrushFile(File(c.file), brush, to.tips, to.textures), c.result) << c.file;
        EXPECT_EQ(brush.name, "as passed") << c.file;
        EXPECT_EQ(brush.R, 33) << c.file;
    }
}

TEST_F(BrushFileTest, WriteFailuresKeepTheOldFile)
{
    CBrushInfo brush;
    brush.SetKind(kBrushBitmap);
    SetTip(brush.blocks[0], 0, "missing.png");  // left out, still true
    ASSERT_TRUE(WriteBrushFile(File("b.kvb"), brush, from.tips, from.textures));
    EXPECT_EQ(ChunkNames(File("b.kvb")), (std::vector<std::string>{"_Version_", "_Property_", "_BrushFormat_"}));
    const QByteArray old = Get(File("b.kvb"));
    // Makes the new content differ from the old, so a file that was replaced despite the fault
    // would show.
    brush.name = "changed";
    for (int kind : {kFaultWrite, kFaultRename})
        for (int n : {0, 1, 2}) {
            // Only the first rename is made to fail, while for writes n picks the first, second or
            // third one.
            if (kind == kFaultRename && n > 0)
                continue;
            // Static because the hook is a lambda without captures and can reach no local
            // variables.
            static int s_kind, s_left;
            s_kind = kind;
            s_left = n;
            // The counter goes down only on steps of the chosen kind: with n = 2 two writes pass
            // and the third fails. After that it is negative, so the fault strikes once.
            SetFileFaultHook([](int step) { return step == s_kind && s_left-- == 0; });
            EXPECT_FALSE(WriteBrushFile(File("b.kvb"), brush, from.tips, from.textures)) << kind << " " << n;
            SetFileFaultHook(nullptr);
            EXPECT_EQ(Get(File("b.kvb")), old);
            // One file means that the failed attempt left no temporary file beside the old one.
            EXPECT_EQ(QDir(files.path()).entryList(QDir::Files).size(), 1);
        }
    EXPECT_FALSE(WriteBrushFile(files.path() + "/no/such/b.kvb", brush, from.tips, from.textures));
}

TEST_F(BrushFileTest, FailedRestoreIsFalseAndKeepsTheName)
{
    CBrushInfo brush;
    brush.SetKind(kBrushBitmap);
    SetTip(brush.blocks[0], 0, "t.png");
    Put(from.tips + "t.png", "TIP!");
    ASSERT_TRUE(WriteBrushFile(File("b.kvb"), brush, from.tips, from.textures));
    CBrushInfo back;
    QString error;
    // The target tip folder does not exist, so the tip cannot be stored. The brush's own values
    // are still read, and the tip keeps its stored name instead of a numbered one.
    EXPECT_FALSE(ReadBrushFile(File("b.kvb"), back, to.dir.path() + "/gone/", to.textures, &error));
    EXPECT_EQ(back.blocks[0].TipAt(0).uFile, "t.png");
    EXPECT_FALSE(error.isEmpty());
}

}  // namespace
