/*
 * Runs small scripts through ReadScriptParams and checks what reaches the brush: parameter
 * captions, ranges and values, and, with both flags true, the script's default values, size and
 * name as well. The fixture points the data folder at a temporary directory, where Script writes
 * the source under brush_script and returns a brush that refers to it by its bare file name. An
 * empty result string means success; a script that fails gives a text instead and leaves the
 * parameter count at 0.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "brush/base/brush_info.h"
#include "brush/script_globals.h"
#include "brush/script_host.h"
#include "canvas/base/brush_display.h"

namespace {

class ScriptParamsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkpath("brush_script"));
        SetDataFolder(dir.path());
    }
    // The data folder setting lives outside the fixture, so it is reset here, before dir is
    // destroyed and removes the directory it points to.
    void TearDown() override { SetDataFolder(QString()); }

    // Each call rewrites the same s.bs, so a brush must be read before the next call replaces its
    // source. The open is checked with EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    CBrushInfo Script(const char* source)
    {
        QFile f(dir.path() + "/brush_script/s.bs");
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(source);
        f.close();
        CBrushInfo b;
        b.MakeScript();
        b.options.scriptFile = QStringLiteral("s.bs");
        return b;
    }

    QTemporaryDir dir;
};

}  // namespace

TEST_F(ScriptParamsTest, ParametersRangesBaseSizeAndName)
{
    // Function paramN fills slot N - 1. Here param2 is absent and param5 raises an error, so the
    // count is 3 and the filled slots are 0, 2 and 3.
    CBrushInfo b = Script(
        "bs_setmode(1)\n"
        "function param1() return 'Opacity by Pressure', 0, 1, 1 end\n"
        "function param3() if bs_lang() == 'ja' then return 'x', 0, 1, 0 end return 'Lines', 32, 2, 5 end\n"
        "function param4() return 'Wide', -20, 500, 400 end\n"
        "function param5() error('broken') end\n"
        "function use_base() return true end\n"
        "function default_size() return 12, 0.1 end\n"
        "function default_name() return 'Sample' end\n");
    b.options.value[0] = 7;
    EXPECT_TRUE(ReadScriptParams(b, false, false).isEmpty());
    EXPECT_EQ(b.options.count, 3);
    EXPECT_EQ(b.options.caption[0], QStringLiteral("Opacity by Pressure"));
    EXPECT_EQ(b.options.value[0], 1);  // kept, then clamped into 0..1
    EXPECT_EQ(b.options.caption[2], QStringLiteral("Lines"));
    EXPECT_EQ(b.options.min[2], 2);  // swapped
    EXPECT_EQ(b.options.max[2], 32);
    // The script's range of -20 to 500 is cut to 0..100.
    EXPECT_EQ(b.options.min[3], 0);
    EXPECT_EQ(b.options.max[3], 100);
    EXPECT_TRUE(b.options.useBase);
    EXPECT_EQ(b.R, 10.0);
    EXPECT_EQ(b.name, QStringLiteral("NONAME"));

    EXPECT_TRUE(ReadScriptParams(b, true, true).isEmpty());
    EXPECT_EQ(b.options.value[0], 1);
    EXPECT_EQ(b.options.value[2], 5);
    EXPECT_EQ(b.options.value[3], 100);  // the default 400, clamped
    EXPECT_EQ(b.R, 12.0);
    EXPECT_EQ(b.curR, 12.0);
    EXPECT_EQ(b.minR, 0.1);
    EXPECT_EQ(b.name, QStringLiteral("Sample"));
}

TEST_F(ScriptParamsTest, ScriptsThatFailOrMisbehave)
{
    const struct {
        const char* source;
        bool errorText;
    } cases[] = {
        {"function param1( return 1 end", true},             // does not load
        {"error('at the top')", true},                        // fails when run
        {"while true do end", true},                          // runs too long
        {"local t = {} while true do t[#t + 1] = string.rep('x', 1000) end", true},  // too much memory
        {"io.open('x', 'w')", true},                          // no file access
        {"os.execute('true')", true},
        {"dofile('/etc/passwd')", true},
        {"function param1() return 'a', 0, 10, 3 end", false},
    };
    for (const auto& c : cases) {
        CBrushInfo b = Script(c.source);
        const QString error = ReadScriptParams(b, true, false);
        EXPECT_EQ(!error.isEmpty(), c.errorText) << c.source;
        EXPECT_EQ(b.options.count, c.errorText ? 0 : 1) << c.source;
    }
    // A top level that never ends is reported as the time-out, once for all the queries, and the brush
    // takes the plain defaults.
    CBrushInfo endless = Script("function default_size() return 50, 0.5 end while true do end");
    // Starting from 33 shows that the read itself writes the 10 expected below. The 50 of
    // default_size is not used either, although the function is defined before the endless loop.
    endless.SetRadius(33.0, true);
    EXPECT_EQ(ReadScriptParams(endless, true, true), QString::fromLatin1(kScriptTimedOut));
    EXPECT_DOUBLE_EQ(endless.R, 10.0);
    CBrushInfo missing;
    missing.MakeScript();
    missing.options.scriptFile = QStringLiteral("none.bs");
    EXPECT_FALSE(ReadScriptParams(missing, false, false).isEmpty());
}

TEST_F(ScriptParamsTest, BuiltInScriptsLoadByTheirResourcePaths)
{
    // No set-up: the host registers the compiled-in scripts on the first ":/" path.
    CBrushInfo b;
    b.MakeScript();
    b.options.scriptFile = QStringLiteral(":/bs/kakeami.bs");
    EXPECT_TRUE(ReadScriptParams(b, true, true).isEmpty());
    EXPECT_EQ(b.name, QStringLiteral("Kakeami"));
    EXPECT_DOUBLE_EQ(b.R, 50.0);
    EXPECT_DOUBLE_EQ(b.minR, 0.8);
}
