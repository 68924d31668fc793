#include "brush/script_host.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <lua.hpp>

#include "brush/script_globals.h"
#include "core/util/progress.h"
#include "core/util/random.h"

const char kScriptTimedOut[] = "script timed out (a call ran longer than 2 s)";
const char kScriptBinaryChunk[] = "binary chunks are not accepted";

namespace {

constexpr int kHookCount = 1000;
// Room past the memory limit for the host's own pushes between calls (a global's name, the arguments,
// an error message), so a script that filled the state cannot make an unprotected push fail.
constexpr size_t kHostReserve = size_t(64) << 10;

TScriptEngineState* ScriptHostEngineOf(lua_State* state)
{
    void* ud = nullptr;
    lua_getallocf(state, &ud);
    return static_cast<TScriptEngineState*>(ud);
}

void* Allocate(void* ud, void* ptr, size_t osize, size_t nsize)
{
    auto* engine = static_cast<TScriptEngineState*>(ud);
    if (nsize == 0) {
        std::free(ptr);
        engine->luaBytes -= std::min(engine->luaBytes, osize);
        return nullptr;
    }
    const size_t limit = engine->memoryLimit + (engine->callStart < 0 ? kHostReserve : 0);
    if (nsize > osize && engine->luaBytes + (nsize - osize) > limit)
        return nullptr;
    void* p = std::realloc(ptr, nsize);
    if (!p)
        return nullptr;
    engine->luaBytes = engine->luaBytes - std::min(engine->luaBytes, osize) + nsize;
    return p;
}

// Once a call has run past its limit, every further instruction raises again, so a pcall inside the
// script cannot swallow the time-out.
void CountHook(lua_State* state, lua_Debug*)
{
    TScriptEngineState* engine = ScriptHostEngineOf(state);
    if (!engine || engine->callStart < 0)
        return;
    if (!engine->timedOut && GetElapsedMs() - engine->callStart <= engine->timeLimitMs)
        return;
    if (!engine->timedOut) {
        engine->timedOut = true;
        lua_sethook(state, CountHook, LUA_MASKCOUNT, 1);
    }
    luaL_error(state, "%s", kScriptTimedOut);
}

bool IsBinary(const char* data, size_t size) { return size > 0 && data[0] == 27; }

// loadstring(text [, name]): text chunks only.
int LoadStringText(lua_State* state)
{
    size_t size = 0;
    const char* text = luaL_checklstring(state, 1, &size);
    const char* name = luaL_optstring(state, 2, text);
    if (LoadScriptText(state, text, size, name) != 0) {
        lua_pushnil(state);
        lua_insert(state, -2);
        return 2;
    }
    return 1;
}

// load(reader [, name]): the pieces are joined, then loaded as text.
int LoadFromReader(lua_State* state)
{
    luaL_checktype(state, 1, LUA_TFUNCTION);
    const char* name = luaL_optstring(state, 2, "=(load)");
    luaL_Buffer buffer;
    luaL_buffinit(state, &buffer);
    for (;;) {
        lua_pushvalue(state, 1);
        lua_call(state, 0, 1);
        if (lua_isnil(state, -1)) {
            lua_pop(state, 1);
            break;
        }
        if (!lua_isstring(state, -1))
            return luaL_error(state, "reader function must return a string");
        luaL_addvalue(&buffer);
    }
    luaL_pushresult(&buffer);
    size_t size = 0;
    const char* text = lua_tolstring(state, -1, &size);
    if (LoadScriptText(state, text, size, name) != 0) {
        lua_pushnil(state);
        lua_insert(state, -2);
        return 2;
    }
    return 1;
}

// math.random and math.randomseed on the program's per-thread generator, with Lua 5.1's formulas and
// argument checks.
int MathRandom(lua_State* state)
{
    const lua_Number r = lua_Number(RandomInt() % kRandomMax) / lua_Number(kRandomMax);
    switch (lua_gettop(state)) {
    case 0:
        lua_pushnumber(state, r);
        break;
    case 1: {
        const int u = luaL_checkint(state, 1);
        luaL_argcheck(state, 1 <= u, 1, "interval is empty");
        lua_pushnumber(state, std::floor(r * u) + 1);
        break;
    }
    case 2: {
        const int l = luaL_checkint(state, 1);
        const int u = luaL_checkint(state, 2);
        luaL_argcheck(state, l <= u, 2, "interval is empty");
        lua_pushnumber(state, std::floor(r * (u - l + 1)) + l);
        break;
    }
    default:
        return luaL_error(state, "wrong number of arguments");
    }
    return 1;
}

int MathRandomSeed(lua_State* state)
{
    SeedRandom(uint32_t(luaL_checkint(state, 1)));
    return 0;
}

// The string library's matcher and string.rep run in C, where the time-out hook never fires. A pattern
// whose backtracking could outlast the call's time on the subject, and a repeat count that would loop
// without growing the result, are refused before the library runs.
constexpr double kPatternStepLimit = 5e7;
constexpr double kRepeatLimit = 1e7;

// Steps a backtracking match may take in the worst case: every way of sharing the subject among the
// repeated items, from every start.
double PatternSteps(size_t subject, const char* p, size_t size)
{
    size_t i = 0;
    const bool anchored = size > 0 && p[0] == '^';
    if (anchored)
        i = 1;
    double steps = anchored ? 1.0 : double(subject) + 1.0;
    int repeats = 0;
    while (i < size) {
        // One single-character item: an escape, a set or a plain character.
        if (p[i] == '%' && i + 1 < size) {
            const char c = p[i + 1];
            i += 2;
            if (c == 'b') {
                i += 2;
                continue;
            }
            if (c == 'f') {
                if (i < size && p[i] == '[') {
                    for (++i; i < size && p[i] != ']'; ++i)
                        if (p[i] == '%')
                            ++i;
                    ++i;
                }
                continue;
            }
        } else if (p[i] == '[') {
            ++i;
            if (i < size && p[i] == '^')
                ++i;
            if (i < size)
                ++i;  // a ']' first is a member
            for (; i < size && p[i] != ']'; ++i)
                if (p[i] == '%')
                    ++i;
            ++i;
        } else {
            ++i;
        }
        if (i < size && (p[i] == '*' || p[i] == '+' || p[i] == '-')) {
            ++repeats;
            steps *= (double(subject) + repeats) / repeats;
            ++i;
        } else if (i < size && p[i] == '?') {
            steps *= 2.0;
            ++i;
        }
        if (steps > kPatternStepLimit)
            return steps;
    }
    return steps;
}

// find, match, gmatch and gsub: the library's function is the first upvalue.
int GuardedPattern(lua_State* state)
{
    size_t subject = 0, size = 0;
    luaL_checklstring(state, 1, &subject);
    const char* pattern = luaL_checklstring(state, 2, &size);
    const bool plain = lua_toboolean(state, lua_upvalueindex(2)) && lua_toboolean(state, 4);
    if (!plain && PatternSteps(subject, pattern, size) > kPatternStepLimit)
        return luaL_error(state, "pattern too complex for a subject of %d characters", int(subject));
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    lua_call(state, lua_gettop(state) - 1, LUA_MULTRET);
    return lua_gettop(state);
}

int GuardedRepeat(lua_State* state)
{
    size_t size = 0;
    luaL_checklstring(state, 1, &size);
    const lua_Number count = luaL_checknumber(state, 2);
    if (size == 0 && count > kRepeatLimit)
        return luaL_error(state, "repeat count too large");
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    lua_call(state, lua_gettop(state) - 1, LUA_MULTRET);
    return lua_gettop(state);
}

// Wraps string[name] in fn, with the library's function and the flag as upvalues; the string table is on
// top of the stack.
void WrapStringFunction(lua_State* state, const char* name, lua_CFunction fn, bool flag)
{
    lua_getfield(state, -1, name);
    lua_pushboolean(state, flag);
    lua_pushcclosure(state, fn, 2);
    lua_setfield(state, -2, name);
}

int OpenLibraries(lua_State* state)
{
    // The engine this state belongs to, in the registry under the host's own key.
    auto* engine = static_cast<TScriptEngineState*>(lua_touserdata(state, 1));
    lua_pushlightuserdata(state, ScriptEngineRegistryKey());
    lua_pushlightuserdata(state, engine);
    lua_rawset(state, LUA_REGISTRYINDEX);
    const struct {
        lua_CFunction open;
        const char* name;
    } libs[] = {{luaopen_base, ""},
                {luaopen_math, LUA_MATHLIBNAME},
                {luaopen_string, LUA_STRLIBNAME},
                {luaopen_table, LUA_TABLIBNAME},
                {luaopen_debug, LUA_DBLIBNAME}};
    for (const auto& lib : libs) {
        lua_pushcfunction(state, lib.open);
        lua_pushstring(state, lib.name);
        lua_call(state, 1, 0);
    }
    lua_getglobal(state, LUA_MATHLIBNAME);
    lua_pushcfunction(state, MathRandom);
    lua_setfield(state, -2, "random");
    lua_pushcfunction(state, MathRandomSeed);
    lua_setfield(state, -2, "randomseed");
    lua_pop(state, 1);
    lua_getglobal(state, LUA_STRLIBNAME);
    WrapStringFunction(state, "find", GuardedPattern, true);
    WrapStringFunction(state, "match", GuardedPattern, false);
    WrapStringFunction(state, "gmatch", GuardedPattern, false);
    WrapStringFunction(state, "gsub", GuardedPattern, false);
    WrapStringFunction(state, "rep", GuardedRepeat, false);
    lua_pop(state, 1);
    lua_pushnil(state);
    lua_setglobal(state, "dofile");
    lua_pushnil(state);
    lua_setglobal(state, "loadfile");
    lua_pushcfunction(state, LoadStringText);
    lua_setglobal(state, "loadstring");
    lua_pushcfunction(state, LoadFromReader);
    lua_setglobal(state, "load");
    // debug keeps traceback and getinfo only, so a script cannot lift the hook.
    lua_getglobal(state, LUA_DBLIBNAME);
    lua_createtable(state, 0, 2);
    lua_getfield(state, -2, "traceback");
    lua_setfield(state, -2, "traceback");
    lua_getfield(state, -2, "getinfo");
    lua_setfield(state, -2, "getinfo");
    lua_setglobal(state, LUA_DBLIBNAME);
    lua_pop(state, 1);
    return 0;
}

}  // namespace

lua_State* NewScriptState(TScriptEngineState* engine)
{
    if (!engine)
        return nullptr;
    lua_State* state = lua_newstate(Allocate, engine);
    if (!state)
        return nullptr;
    lua_sethook(state, CountHook, LUA_MASKCOUNT, kHookCount);
    if (lua_cpcall(state, OpenLibraries, engine) != 0) {
        lua_close(state);
        return nullptr;
    }
    return state;
}

int LoadScriptText(lua_State* state, const char* data, size_t size, const char* name)
{
    if (IsBinary(data, size)) {
        lua_pushstring(state, kScriptBinaryChunk);
        return LUA_ERRSYNTAX;
    }
    return luaL_loadbuffer(state, data, size, name);
}

void PushScriptGlobal(lua_State* state, const char* name)
{
    lua_pushstring(state, name);
    lua_rawget(state, LUA_GLOBALSINDEX);
}

int CallScriptProtected(lua_State* state, int nargs, int nresults)
{
    TScriptEngineState* engine = ScriptHostEngineOf(state);
    engine->callStart = GetElapsedMs();
    engine->timedOut = false;
    lua_sethook(state, CountHook, LUA_MASKCOUNT, kHookCount);
    const int status = lua_pcall(state, nargs, nresults, 0);
    engine->callStart = -1;
    // What the failed call left behind is garbage now; free it before the host pushes again.
    if (status == LUA_ERRMEM)
        lua_gc(state, LUA_GCCOLLECT, 0);
    lua_sethook(state, CountHook, LUA_MASKCOUNT, kHookCount);
    return status;
}
