// Script brushes: one dab through the script routine (an empty main, one bs_ellipse, a 9-point bs_fill)
// beside the pen routine's dab of the same radius; the Lua states a stroke start creates for 1, 2 and 8
// symmetry copies and a 10 x 10 grid; a Lua loop in the sandbox (count hook, counting allocator) beside
// a plain state; and a long stroke whose main asks bs_stroke_length at every dab beside an empty main.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <cmath>
#include <lua.hpp>
#include <string>

#include "brush/base/brush_info.h"
#include "brush/base/stroke_buffers.h"
#include "brush/base/stroke_list.h"
#include "brush/base/stroke_style.h"
#include "brush/brush_engine.h"
#include "brush/dab_routines.h"
#include "brush/script_dab.h"
#include "brush/script_host.h"

namespace {

constexpr int kSide = 1024;
constexpr double kRadius = 10.0;

QString WriteScript(const char* name, const std::string& text)
{
    const QString path = QDir::temp().filePath(QString::fromUtf8(name));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(text.data(), qint64(text.size()));
    return path;
}

struct TSetup {
    CBrush engine;
    TStrokeBuffers buffers;
    koru::CImageTile32 layer, backup;
    CBrushInfo brush;
    CStrokeList list;
    TStrokeStyle style;

    explicit TSetup(const std::string& script)
    {
        buffers.Resize(kSide, kSide);
        layer.Resize(kSide, kSide);
        backup.Resize(kSide, kSide);
        brush.MakeScript();
        brush.SetSimple(kRadius, false, false, 0.0);
        brush.options.scriptFile = WriteScript("inkthistle_script_bench.bs", script);
        list.brush = &brush;
        list.curveInterp = false;
        list.Add(TStrokePoint(100, 100, 1.0));
        list.Add(TStrokePoint(900, 900, 1.0));
        style.radius = kRadius;
        engine.SetDabKind(kBrushScript);
        engine.SetCanvasInfo(kSide, kSide, 350, 0.0, 1.0);
        engine.SetStrokeTarget32(nullptr, &layer, &backup, nullptr, &buffers);
    }
    TDabSample Sample(int i) const
    {
        TDabSample s;
        s.strokeList = &list;
        s.style = &style;
        s.radius = kRadius;
        s.x = s.y = 100 + (i % 800);
        s.t = (i % 800) / 800.0;
        return s;
    }
};

const char* const kScripts[] = {
    "function main(x, y, p) end",
    "function main(x, y, p) bs_ellipse(x, y, 20, 20, 0, 0, 0, 0, 255) end",
    "function main(x, y, p) for i = 0, 8 do local a = i * 2 * math.pi / 9 "
    "bs_polygon(x + 10 * math.cos(a), y + 10 * math.sin(a)) end bs_fill(0, 0, 0, 255) end",
};

void BM_ScriptDab(benchmark::State& state)
{
    TSetup s(kScripts[state.range(0)]);
    s.engine.currentCopy = 0;
    s.engine.ResetScriptStroke(s.list);
    s.engine.LoadScript(s.list);
    if (!s.engine.GetScriptSlot(0).loaded) {
        state.SkipWithError(s.engine.LastScriptError().c_str());
        return;
    }
    int i = 0;
    for (auto _ : state) {
        TDabSample sample = s.Sample(i++);
        bool drew = false;
        ScriptDab(s.engine, sample, drew);
        benchmark::DoNotOptimize(drew);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(state.range(0) == 0 ? "empty main" : state.range(0) == 1 ? "bs_ellipse" : "9-point bs_fill");
}
BENCHMARK(BM_ScriptDab)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The reference: the pen routine's dab of the same radius.
void BM_PenDab(benchmark::State& state)
{
    TSetup s(kScripts[0]);
    s.engine.SetDabKind(kBrushPen);
    s.brush.SetKindPen();
    int i = 0;
    for (auto _ : state) {
        TDabSample sample = s.Sample(i++);
        bool drew = false;
        PenDab(s.engine, sample, drew);
        benchmark::DoNotOptimize(drew);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PenDab)->Unit(benchmark::kMicrosecond);

// A stroke start: every copy's state created and the script loaded.
void BM_ScriptStateCreation(benchmark::State& state)
{
    TSetup s("bs_setmode(0)\nfunction main(x, y, p) end\nfunction last(x, y, p) end\n");
    const int copies = int(state.range(0));
    s.engine.scriptSlots.resize(size_t(copies));
    for (auto _ : state) {
        s.engine.ResetScriptStroke(s.list);
        for (int k = 0; k < copies; ++k) {
            s.engine.currentCopy = k;
            s.engine.LoadScript(s.list);
        }
    }
    state.SetItemsProcessed(state.iterations() * copies);
    state.SetLabel(copies == 100 ? "10 x 10 grid" : std::to_string(copies) + " copies");
}
BENCHMARK(BM_ScriptStateCreation)->Arg(1)->Arg(2)->Arg(8)->Arg(100)->Unit(benchmark::kMicrosecond);

const char kLoop[] = "local t = {} for i = 1, 20000 do t[i % 64 + 1] = {i, tostring(i)} end return #t";

// The loop in the sandbox: count hook and counting allocator.
void BM_SandboxLoop(benchmark::State& state)
{
    TScriptEngineState engine;
    lua_State* L = NewScriptState(&engine);
    for (auto _ : state) {
        LoadScriptText(L, kLoop, sizeof kLoop - 1, "loop");
        CallScriptProtected(L, 0, 1);
        lua_settop(L, 0);
    }
    lua_close(L);
}
BENCHMARK(BM_SandboxLoop)->Unit(benchmark::kMicrosecond);

// The reference: a plain state, default allocator, no hook.
void BM_PlainLuaLoop(benchmark::State& state)
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    for (auto _ : state) {
        luaL_loadbuffer(L, kLoop, sizeof kLoop - 1, "loop");
        lua_pcall(L, 0, 1, 0);
        lua_settop(L, 0);
    }
    lua_close(L);
}
BENCHMARK(BM_PlainLuaLoop)->Unit(benchmark::kMicrosecond);

// A long stroke whose main reads bs_stroke_length at every dab, beside an empty main.
void BM_StrokeLength(benchmark::State& state)
{
    TSetup s(state.range(0) ? "function main(x, y, p) local l = bs_stroke_length() end"
                            : "function main(x, y, p) end");
    s.list.Clear();
    for (int i = 0; i <= 200; ++i)
        s.list.Add(TStrokePoint(20 + i * 4.9, 500 + 300 * std::sin(i * 0.1), 1.0));
    size_t dabs = 0;
    for (auto _ : state) {
        s.engine.walkEnd = CBrush::kNoWalkEnd;
        TRect rect;
        CDirtyGrid grid(kSide, kSide, 128);
        s.engine.DrawStroke(s.list, s.style, 0, s.list.Count() - 1, rect, grid);
        dabs = s.engine.BlockSamples(0).size();
    }
    state.counters["dabs"] = double(dabs);
    state.SetLabel(state.range(0) ? "bs_stroke_length every dab" : "empty main");
}
BENCHMARK(BM_StrokeLength)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
