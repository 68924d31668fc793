// What the brush dock makes of files: suffixes, checked copies under free names, the bitmap and script
// brushes, and the timed script trial.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <unistd.h>

#include <gtest/gtest.h>

#include "brush/base/brush_info.h"
#include "brush/script_globals.h"
#include "canvas/base/app_context.h"
#include "tests/ui/ui_application.h"
#include "ui/brush/brush_dock_files.h"

namespace {

// Points the application's tip and script folders at subfolders of a temporary directory, so the
// copies the tests make can be found through path() and stay out of the configured folders. The
// old folders are read before they are replaced and go back in TearDown.
struct DockFilesFixture : ::testing::Test {
    QTemporaryDir dir;
    QString savedTips, savedScripts;

    void SetUp() override
    {
        UiTestApplication();
        savedTips = AppContext().BrushTipFolder();
        savedScripts = AppContext().BrushScriptFolder();
        QDir(dir.path()).mkpath(QStringLiteral("tips"));
        QDir(dir.path()).mkpath(QStringLiteral("scripts"));
        AppContext().SetBrushTipFolder(path(QStringLiteral("tips")));
        AppContext().SetBrushScriptFolder(path(QStringLiteral("scripts")));
    }
    void TearDown() override
    {
        AppContext().SetBrushTipFolder(savedTips);
        AppContext().SetBrushScriptFolder(savedScripts);
        // The script trial test lowers this limit to 100 ms. No earlier value was saved, so the
        // 2000 is written out here.
        SetDefaultScriptTimeLimitMs(2000);
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    // The QFile closes when it goes out of scope, so the bytes are written before the caller uses
    // the returned path. An existing file of that name is truncated, which lets one name serve
    // several cases.
    QString write(const QString& name, const QByteArray& bytes) const
    {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path(name);
    }
    QString picture(const QString& name) const
    {
        QImage image(4, 4, QImage::Format_ARGB32);
        image.fill(Qt::red);
        EXPECT_TRUE(image.save(path(name), "PNG"));
        return path(name);
    }
};

TEST(BrushDropKinds, SuffixesInAnyCase)
{
    struct Case {
        const char* path;
        EBrushDropKind kind;
    } cases[] = {{"/a/TIP.PNG", EBrushDropKind::kTip}, {"doc.kvp", EBrushDropKind::kTip},
                 {"b.KVB", EBrushDropKind::kBrush},    {"s.bs", EBrushDropKind::kScript},
                 {"t.txt", EBrushDropKind::kNone},     {"noext", EBrushDropKind::kNone}};
    for (const Case& c : cases)
        EXPECT_EQ(brushDropKindOf(QString::fromLatin1(c.path)), c.kind) << c.path;
}

TEST_F(DockFilesFixture, TipFilesAreCheckedAndCopiedUnderFreeNames)
{
    const QString good = picture(QStringLiteral("tip.v1.png"));
    EXPECT_TRUE(isUsableTipFile(good));
    // Right suffix, wrong content: the check has to open the file, as the suffix alone would pass
    // both of these.
    EXPECT_FALSE(isUsableTipFile(write(QStringLiteral("bad.png"), "not a picture")));
    EXPECT_FALSE(isUsableTipFile(write(QStringLiteral("bad.kvp"), "not a document at all")));
    EXPECT_FALSE(isUsableTipFile(path(QStringLiteral("missing.png"))));

    // Two copies of one file within the same second keep both pictures.
    QString base;
    const QString first = copyImageToTipFolder(good, base);
    const QString second = copyImageToTipFolder(good, base);
    // The base name ends at the first dot, so tip.v1.png gives "tip", while the copied file keeps
    // the full name behind a prefix and an underscore.
    EXPECT_EQ(base, QStringLiteral("tip"));
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    EXPECT_NE(first, second);
    EXPECT_TRUE(first.endsWith(QStringLiteral("_tip.v1.png")));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("tips/")) + first));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("tips/")) + second));

    EXPECT_TRUE(copyImageToTipFolder(path(QStringLiteral("missing.png")), base).isEmpty());
    // Root may write to a directory whatever its permission bits say, so the expected failure
    // could not be provoked there.
    if (geteuid() != 0) {
        QFile::setPermissions(path(QStringLiteral("scripts")), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        // The source goes into the fixture's top directory, which stays writable, so the empty
        // result comes from the copy and not from a source that could not be written.
        EXPECT_TRUE(copyScriptToScriptFolder(write(QStringLiteral("s.bs"), "x = 1"), base).isEmpty());
        QFile::setPermissions(path(QStringLiteral("scripts")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
}

TEST_F(DockFilesFixture, BitmapAndScriptBrushes)
{
    CBrushInfo brush;
    brush.SetDefaults();
    makeBitmapBrush(brush, QStringLiteral("1_tip.png"), QStringLiteral("tip"));
    EXPECT_EQ(brush.kind, kBrushBitmap);
    EXPECT_EQ(brush.FirstTip().uFile, QStringLiteral("1_tip.png"));
    EXPECT_EQ(brush.name, QStringLiteral("tip"));
    EXPECT_DOUBLE_EQ(brush.curR, 70);
    EXPECT_DOUBLE_EQ(brush.R, 70);
    EXPECT_DOUBLE_EQ(brush.minR, 0.8);
    EXPECT_GT(brush.options.count, 0);

    CBrushInfo script;
    script.SetDefaults();
    makeScriptBrush(script, QStringLiteral("1_s.bs"), QStringLiteral("s"));
    EXPECT_EQ(script.kind, kBrushScript);
    EXPECT_EQ(script.options.scriptFile, QStringLiteral("1_s.bs"));
    EXPECT_DOUBLE_EQ(script.curR, 70);
    EXPECT_DOUBLE_EQ(script.minR, 0.8);
}

TEST_F(DockFilesFixture, ScriptTrialRefusesFailingAndSlowScripts)
{
    // Bounds how long the endless loop below can hold up the run. Without a limit that case would
    // not return at all.
    SetDefaultScriptTimeLimitMs(100);
    struct Case {
        const char* source;
        TScriptTrial::EResult result;
    } cases[] = {
        {"function main(x, y, p) return 1 end\n", TScriptTrial::kPassed},
        {"function main(x, y, p) error('broken brush') end\n", TScriptTrial::kFailed},
        {"function main(x, y, p) while true do end end\n", TScriptTrial::kTooSlow},
        {"this is not lua", TScriptTrial::kFailed},
    };
    for (const Case& c : cases) {
        const QString file = write(QStringLiteral("trial.bs"), c.source);
        const TScriptTrial trial = tryBrushScript(file);
        EXPECT_EQ(trial.result, c.result) << c.source;
        // A trial stopped by the time limit is reported by kTooSlow alone; no message is required
        // of it here.
        if (c.result == TScriptTrial::kFailed)
            EXPECT_FALSE(trial.error.isEmpty()) << c.source;
    }
    const TScriptTrial broken = tryBrushScript(write(QStringLiteral("trial.bs"), "function main() error('broken brush') end"));
    // Lua puts the chunk name and line in front of an error text, so the script's own words are
    // looked for inside the message rather than compared with all of it.
    EXPECT_TRUE(broken.error.contains(QStringLiteral("broken brush")));
}

}  // namespace
