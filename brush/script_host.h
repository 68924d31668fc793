#pragma once
// The sandbox every brush script runs in: a Lua 5.1 state whose allocator counts the bytes of all states
// of one engine and refuses past the engine's memory limit (256 MiB); only the base, math, string, table and debug
// libraries (debug cut to traceback and getinfo; no dofile or loadfile; load and loadstring take text
// only); a count hook that ends any host call running past the engine's time limit.

#include <cstddef>
#include <cstdint>

struct lua_State;
struct TScriptEngineState;

// The one conversion of script numbers to integers: NaN gives 0, the rest is clamped to -2^30..2^30 and
// truncated toward zero.
inline int ScriptToInt(double v)
{
    if (!(v == v))
        return 0;
    constexpr double kLimit = 1073741824.0;
    return int(v < -kLimit ? -kLimit : v > kLimit ? kLimit : v);
}

// The error of a call that ran past the limit, and of a precompiled chunk.
extern const char kScriptTimedOut[];
extern const char kScriptBinaryChunk[];

// A new sandboxed state charged to the engine; null when it cannot be made.
lua_State* NewScriptState(TScriptEngineState* engine);
// Loads text as a chunk (a first byte of 27 is refused); the Lua status, with the function or the message
// on the stack.
int LoadScriptText(lua_State* state, const char* data, size_t size, const char* name);
// The global `name` on the stack, read raw: a metatable the script set on the globals table runs no code
// outside a protected call.
void PushScriptGlobal(lua_State* state, const char* name);
// lua_pcall with the engine's time limit armed for the call; the Lua status.
int CallScriptProtected(lua_State* state, int nargs, int nresults);
