#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <lua.hpp>
#include <string>

#include "brush/base/brush_info.h"
#include "brush/base/stroke_list.h"
#include "brush/brush_engine.h"
#include "brush/script_globals.h"
#include "canvas/base/app_context.h"

namespace {

struct ScriptHooksTest : ::testing::Test {
    QTemporaryDir dir;
    CBrush engine;
    CBrushInfo brush;
    CStrokeList list;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        AppContext().SetBrushScriptFolder(dir.path());
        brush.MakeScript();
        list.brush = &brush;
    }
    void TearDown() override { AppContext().SetBrushScriptFolder(QString()); }

    // Writes the script under name and makes it the brush's script.
    void Script(const char* text, const char* name = "s.lua")
    {
        QFile f(dir.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        brush.options.scriptFile = QString::fromUtf8(name);
    }
};

}  // namespace

TEST_F(ScriptHooksTest, ParameterQueriesClampTheirValues)
{
    Script("function param1() return 'Width', -5, 250, 7 end\n"
           "function param3() return 'Tone', 80, 20, 300 end\n"
           "function default_size() return 5000, 2 end\n"
           "function default_name() return 'Kasuri \\227\\129\\130' end\n"
           "function use_base() return true end\n");
    QString caption;
    int lo = -1, hi = -1, def = -1;
    ASSERT_TRUE(engine.QueryScriptParam(list, 2, caption, lo, hi, def));
    EXPECT_EQ(caption, QStringLiteral("Tone"));
    EXPECT_EQ(lo, 20);
    EXPECT_EQ(hi, 80);
    EXPECT_EQ(def, 300);  // the brush clamps its values
    ASSERT_TRUE(engine.QueryScriptParam(list, 0, caption, lo, hi, def));
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 100);
    // A missing function: false, outputs unchanged.
    EXPECT_FALSE(engine.QueryScriptParam(list, 1, caption, lo, hi, def));
    EXPECT_EQ(caption, QStringLiteral("Width"));
    EXPECT_FALSE(engine.QueryScriptParam(list, 10, caption, lo, hi, def));
    double size = 0, minR = 0;
    ASSERT_TRUE(engine.QueryScriptDefaultSize(list, size, minR));
    EXPECT_DOUBLE_EQ(size, 2000.0);
    EXPECT_DOUBLE_EQ(minR, 1.0);
    // No Lua state survives a query.
    for (int i = 0; i < engine.ScriptSlotCount(); ++i)
        EXPECT_EQ(engine.GetScriptSlot(i).state, nullptr);

    // The reader stores each parameter at its own index, the count of the defined ones, use_base and, when
    // asked, the values, the size and the name.
    EXPECT_EQ(ReadScriptParams(brush, true, true), QString());
    EXPECT_EQ(brush.options.count, 2);
    EXPECT_EQ(brush.options.caption[2], QStringLiteral("Tone"));
    EXPECT_EQ(brush.options.min[2], 20);
    EXPECT_EQ(brush.options.value[2], 80);  // default 300 clamped
    EXPECT_EQ(brush.options.value[0], 7);
    EXPECT_TRUE(brush.options.useBase);
    EXPECT_DOUBLE_EQ(brush.curR, 2000.0);
    EXPECT_DOUBLE_EQ(brush.R, 2000.0);
    EXPECT_EQ(brush.name, QString::fromUtf8("Kasuri \xE3\x81\x82"));

    Script("function default_size() return 0, -1 end\n");
    ASSERT_TRUE(engine.QueryScriptDefaultSize(list, size, minR));
    EXPECT_DOUBLE_EQ(size, 0.1);
    EXPECT_DOUBLE_EQ(minR, 0.0);
    // Without default_size the reader applying defaults sets radius 10 and fraction 0; without the
    // defaults flag the size is left alone.
    Script("x = 1\n");
    brush.name = QStringLiteral("keep");
    EXPECT_EQ(ReadScriptParams(brush, false, true), QString());
    EXPECT_DOUBLE_EQ(brush.curR, 2000.0);
    EXPECT_EQ(ReadScriptParams(brush, true, false), QString());
    EXPECT_DOUBLE_EQ(brush.curR, 10.0);
    EXPECT_DOUBLE_EQ(brush.minR, 0.0);
    EXPECT_EQ(brush.options.count, 0);
    EXPECT_FALSE(brush.options.useBase);
    EXPECT_EQ(brush.name, QStringLiteral("keep"));
    // Other kinds are left alone.
    CBrushInfo pen;
    pen.options.scriptFile = brush.options.scriptFile;
    EXPECT_EQ(ReadScriptParams(pen, true, true), QString());
}

TEST_F(ScriptHooksTest, ScriptPathAndLoadFailures)
{
    // A bare name comes from the script folder; a name with a folder part is used as it stands.
    Script("function main() return 1 end\n", "found.lua");
    EXPECT_TRUE(engine.CallScriptMainOnce(list));
    brush.options.scriptFile = dir.filePath("found.lua");
    EXPECT_TRUE(engine.CallScriptMainOnce(list));
    AppContext().SetBrushScriptFolder(QStringLiteral("/nonexistent/"));
    brush.options.scriptFile = QStringLiteral("found.lua");
    EXPECT_FALSE(engine.CallScriptMainOnce(list));
    EXPECT_FALSE(engine.LastScriptError().empty());
    AppContext().SetBrushScriptFolder(dir.path());

    const struct {
        const char* text;
        const char* error;  // part of the last error text
    } cases[] = {
        {"", "attempt to call a nil value"},  // an empty file loads; main is missing
        {"function main( return end", "[string \"function main( return end\"]:1:"},
        {"error('broken at load')", "broken at load"},
        {"\x1bLuaQ\x00\x01\x04", "binary chunks are not accepted"},
        {"function main() error('in main') end", "in main"},
    };
    for (const auto& c : cases) {
        Script(c.text);
        EXPECT_FALSE(engine.CallScriptMainOnce(list)) << c.text;
        EXPECT_NE(engine.LastScriptError().find(c.error), std::string::npos) << engine.LastScriptError();
        QString caption;
        int lo = 0, hi = 0, def = 0;
        EXPECT_FALSE(engine.QueryScriptParam(list, 0, caption, lo, hi, def));
    }
    Script("function param1( return 'x', 0, 1, 0 end");
    EXPECT_FALSE(ReadScriptParams(brush, true, true).isEmpty());
}

TEST_F(ScriptHooksTest, SandboxLeavesOutIoOsPackageAndMostOfDebug)
{
    Script("function use_base()\n"
           "  local bin = loadstring(string.dump(function() end))\n"
           "  return io == nil and os == nil and package == nil and require == nil and dofile == nil\n"
           "    and loadfile == nil and debug.sethook == nil and debug.getinfo ~= nil\n"
           "    and debug.traceback ~= nil and bin == nil and loadstring('return 1')() == 1\n"
           "    and math.floor(2.5) == 2 and string.upper('a') == 'A' and table.concat({1, 2}) == '12'\n"
           "end\n");
    bool useBase = false;
    ASSERT_TRUE(engine.QueryScriptUseBase(list, useBase));
    EXPECT_TRUE(useBase);
    // An allocation past the engine's memory cap fails inside the script.
    engine.ScriptEngineState().memoryLimit = size_t(8) << 20;
    Script("function main() local s = string.rep('x', 20 * 1048576) return #s end\n");
    EXPECT_FALSE(engine.CallScriptMainOnce(list));
    EXPECT_NE(engine.LastScriptError().find("memory"), std::string::npos) << engine.LastScriptError();
}

// The host's own pushes between calls must not fail or run script code outside a protected call: a
// failure there ends the process.
TEST_F(ScriptHooksTest, FullStateOrHookedGlobalsStayInsideTheCall)
{
    engine.ScriptEngineState().memoryLimit = size_t(1) << 20;
    engine.ScriptEngineState().timeLimitMs = 50;
    const char* scripts[] = {
        "function main() local t = {} for i = 1, 1e9 do t[i] = string.rep('x', 0) .. i end end\n"
        "function last() return main() end\n",
        "setmetatable(_G, {__index = function() error('hooked') end})\n"
        "function main() return 1 end\n",
        "setmetatable(_G, {__index = function() while true do end end})\n",
    };
    TStrokeStyle style;
    for (const char* text : scripts) {
        Script(text);
        engine.CallScriptMainOnce(list);
        engine.currentCopy = 0;
        engine.firstDab[0] = 1;
        engine.CallScriptLast(list, style, 1, 2, 0.5);
        engine.CloseScripts();
    }
    Script("function main() return 1 end\n");
    EXPECT_TRUE(engine.CallScriptMainOnce(list));
}

TEST_F(ScriptHooksTest, RunawayScriptEndsWithTheTimeOut)
{
    engine.ScriptEngineState().timeLimitMs = 50;
    const char* scripts[] = {
        "function main() while true do end end\n",
        // A pcall in the script cannot swallow the time-out.
        "function main() for i = 1, 100 do pcall(function() while true do end end) end return 1 end\n",
        "while true do end\n",
    };
    for (const char* text : scripts) {
        Script(text);
        EXPECT_FALSE(engine.CallScriptMainOnce(list)) << text;
        EXPECT_EQ(engine.LastScriptError(), "script timed out (a call ran longer than 2 s)") << text;
    }
    // A slot that timed out is closed and counts as unloaded.
    Script("function last() while true do end end\n");
    engine.currentCopy = 0;
    engine.LoadScript(list);
    ASSERT_TRUE(engine.GetScriptSlot(0).loaded);
    engine.firstDab[0] = 0;
    TStrokeStyle style;
    EXPECT_TRUE(engine.CallScriptLast(list, style, 1, 2, 0.5));
    EXPECT_FALSE(engine.GetScriptSlot(0).loaded);
    EXPECT_EQ(engine.GetScriptSlot(0).state, nullptr);
    EXPECT_FALSE(engine.CallScriptLast(list, style, 1, 2, 0.5));
    engine.CloseScripts();
}

// The string library's matcher and string.rep loop in C, out of the time-out hook's reach: a call that
// would backtrack or repeat past any time limit fails at once, ordinary uses still work.
TEST_F(ScriptHooksTest, CostlyPatternsAndEmptyRepeatsFailInsteadOfHanging)
{
    engine.ScriptEngineState().timeLimitMs = 50;
    const struct {
        const char* call;
        const char* error;
    } refused[] = {
        {"string.find(string.rep('a', 26), string.rep('a*', 26) .. 'b')", "pattern too complex"},
        {"string.match(string.rep('a', 40), string.rep('a?', 40) .. string.rep('a', 40))",
         "pattern too complex"},
        {"string.gsub(string.rep('a', 30000), '[a]-%a*b', '')", "pattern too complex"},
        {"string.rep('', 1e15)", "repeat count too large"},
    };
    for (const auto& c : refused) {
        Script((std::string("function main() local r = ") + c.call + " return 1 end\n").c_str());
        EXPECT_FALSE(engine.CallScriptMainOnce(list)) << c.call;
        EXPECT_NE(engine.LastScriptError().find(c.error), std::string::npos)
            << c.call << ": " << engine.LastScriptError();
        engine.CloseScripts();
    }
    Script("function main()\n"
           "  assert(string.find('a+b', '+', 1, true) == 2 and ('  x y  '):match('^%s*(.-)%s*$') == 'x y')\n"
           "  assert(select(2, string.gsub('a,b,,c', ',', ';')) == 3 and string.rep('ab', 3) == 'ababab')\n"
           "  local n = 0 for w in string.gmatch('one two three', '%a+') do n = n + 1 end assert(n == 3)\n"
           "  assert(string.find(string.rep('x', 100000), 'y', 1, true) == nil and string.rep('', 5) == '')\n"
           "  return 1\n"
           "end\n");
    EXPECT_TRUE(engine.CallScriptMainOnce(list)) << engine.LastScriptError();
}

TEST_F(ScriptHooksTest, LastRunsInEveryLoadedSlot)
{
    TStrokeStyle style;
    // Without a last function: false, nothing merged.
    Script("function main() return 1 end\n");
    engine.currentCopy = 0;
    engine.LoadScript(list);
    engine.firstDab[0] = 0;
    EXPECT_FALSE(engine.CallScriptLast(list, style, 1, 2, 0.5));

    Script("calls = 0\nfunction last(x, y, p) calls = calls + 1 seen = p end\n");
    engine.firstDab[0] = 1;  // no dab drew yet: last loads the script first
    EXPECT_TRUE(engine.CallScriptLast(list, style, 1, 2, 7.0));
    ASSERT_TRUE(engine.GetScriptSlot(0).loaded);
    lua_State* state = engine.GetScriptSlot(0).state;
    lua_getglobal(state, "seen");
    EXPECT_DOUBLE_EQ(lua_tonumber(state, -1), 1.0);  // pressure clamped
    lua_pop(state, 1);

    // The dirty records of the current copy.
    engine.currentCopy = 0;
    engine.ScriptDirtyPoint(5, 6);
    engine.ScriptDirtyRect(TRect(200, 10, 4, 4));
    EXPECT_EQ(engine.GetScriptSlot(0).dirtyRect, TRect(5, 6, 199, 8));
    engine.CloseScripts();
    EXPECT_EQ(engine.GetScriptSlot(0).state, nullptr);
}
