#include "brush/script_globals.h"

#include <atomic>
#include <cstring>

#include <lua.hpp>

#include "brush/base/brush_info.h"

namespace {

// Written and read on the thread that runs the script stroke.
TScriptEngineState* g_runningEngine = nullptr;
int g_mergeMode = kScriptMergeColor;
int g_guide = 0;
double g_dabInterval = 0.0;
std::atomic<int64_t> g_defaultTimeLimitMs{2000};

}  // namespace

void ResetScriptGlobals(TScriptEngineState* engine)
{
    g_runningEngine = engine;
    g_mergeMode = kScriptMergeColor;
    g_guide = 0;
    g_dabInterval = 0.0;
}

void ClearRunningEngine(const TScriptEngineState* engine)
{
    if (g_runningEngine == engine)
        g_runningEngine = nullptr;
}

TScriptEngineState* GetRunningEngine() { return g_runningEngine; }

int GetScriptMergeMode() { return g_mergeMode; }

void SetScriptMergeMode(int mode)
{
    if (mode >= kScriptMergeColor && mode <= kScriptMergeLayer)
        g_mergeMode = mode;
}

int GetScriptGuide() { return g_guide; }
void SetScriptGuide(int guide) { g_guide = guide; }
double ScriptInterval() { return g_dabInterval; }
void SetScriptInterval(double interval) { g_dabInterval = interval; }
bool ScriptPreviewFlag() { return g_runningEngine && g_runningEngine->preview; }

namespace {

int DoNothing(lua_State*) { return 0; }

// Until the drawing and query functions are registered, every bs_ name reads as a function that does nothing,
// so scripts load and answer their parameter queries.
int MissingGlobal(lua_State* state)
{
    const char* name = lua_tostring(state, 2);
    if (name && std::strncmp(name, "bs_", 3) == 0) {
        lua_pushcfunction(state, DoNothing);
        return 1;
    }
    return 0;
}

}  // namespace

void RegisterBrushScriptApi(lua_State* state)
{
    if (!state)
        return;
    lua_pushvalue(state, LUA_GLOBALSINDEX);
    lua_newtable(state);
    lua_pushcfunction(state, MissingGlobal);
    lua_setfield(state, -2, "__index");
    lua_setmetatable(state, -2);
    lua_pop(state, 1);
}

int64_t DefaultScriptTimeLimitMs() { return g_defaultTimeLimitMs.load(std::memory_order_relaxed); }
void SetDefaultScriptTimeLimitMs(int64_t ms) { g_defaultTimeLimitMs.store(ms, std::memory_order_relaxed); }
