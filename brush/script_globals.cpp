/*
 * Keeps the script host's state in two scopes. Merge mode, guide and interval live in the engine
 * record, which is passed in or found through the Lua registry. The stroke counter and default
 * time limit are process-wide relaxed atomics, and the language string sits behind a mutex.
 */
#include "brush/script_globals.h"

#include <atomic>
#include <mutex>

#include <lua.hpp>

namespace {

std::atomic<int64_t> g_defaultTimeLimitMs{2000};
std::atomic<int32_t> g_strokeCounter{0};
std::mutex g_languageMutex;
std::string g_language;

}  // namespace

void ResetScriptGlobals(TScriptEngineState* engine)
{
    if (!engine)
        return;
    engine->mergeMode = kScriptMergeColor;
    engine->guide = 0;
    engine->interval = 0.0;
}

void SetScriptInterval(TScriptEngineState& e, double interval)
{
    // NaN fails the first comparison and gets 0.01. So does 0, so this setter cannot bring the
    // interval back to 0.
    e.interval = interval >= 0.01 ? (interval < 1.0 ? interval : 1.0) : 0.01;
}

void* ScriptEngineRegistryKey()
{
    // Only the address of this static serves as the key, its value is never read.
    static char key;
    return &key;
}

TScriptEngineState* ScriptEngineOf(lua_State* state)
{
    if (!state)
        return nullptr;
    // A light-userdata key and a raw read: nothing is allocated, nothing can raise.
    lua_pushlightuserdata(state, ScriptEngineRegistryKey());
    lua_rawget(state, LUA_REGISTRYINDEX);
    void* engine = lua_touserdata(state, -1);
    lua_pop(state, 1);
    return static_cast<TScriptEngineState*>(engine);
}

int32_t ScriptStrokeCount() { return g_strokeCounter.load(std::memory_order_relaxed); }
// fetch_add returns the value before the addition, so the first stroke gets 1.
int32_t CountScriptStroke() { return g_strokeCounter.fetch_add(1, std::memory_order_relaxed) + 1; }

std::string GetLanguageCode()
{
    std::lock_guard<std::mutex> lock(g_languageMutex);
    return g_language;
}

void SetLanguageCode(const std::string& code)
{
    std::lock_guard<std::mutex> lock(g_languageMutex);
    g_language = code;
}

int64_t DefaultScriptTimeLimitMs() { return g_defaultTimeLimitMs.load(std::memory_order_relaxed); }
void SetDefaultScriptTimeLimitMs(int64_t ms) { g_defaultTimeLimitMs.store(ms, std::memory_order_relaxed); }
