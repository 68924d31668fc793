#pragma once
// The script brush host's module state: the engine whose script runs (one at a time, so script strokes
// never run in parallel), the merge mode a script chose with bs_setmode, its guide and its dab interval.
// The preview flag that bs_preview reads belongs to each engine, so a brush preview's private engine
// never changes what a stroke's script sees.

#include <QString>
#include <cstddef>
#include <cstdint>

struct lua_State;
class CBrushInfo;

// The time limit of a host call that new engines take: 2,000 ms; tests and fuzzing lower it.
int64_t DefaultScriptTimeLimitMs();
void SetDefaultScriptTimeLimitMs(int64_t ms);

// What the host keeps of each engine.
struct TScriptEngineState {
    bool preview = false;  // the engine draws a brush preview
    // The script host's sandbox: the bytes all Lua states of the engine hold, the start of the host call
    // in progress (-1 outside one), its time limit and whether it ran past it.
    size_t luaBytes = 0;
    size_t memoryLimit = size_t(256) << 20;
    int64_t callStart = -1;
    int64_t timeLimitMs = DefaultScriptTimeLimitMs();
    bool timedOut = false;
};

// Merge modes of bs_setmode.
enum : int {
    kScriptMergeColor = 0,     // colour into color32 (32-bit targets)
    kScriptMergeCoverage = 1,  // coverage into coverage8
    kScriptMergeLayer = 2,     // straight into the layer; 1-bit targets always
};

// The running engine = engine; merge mode 0, guide 0, dab interval 0.
void ResetScriptGlobals(TScriptEngineState* engine);
// Clears the running engine when it is this one (the engine closing its scripts).
void ClearRunningEngine(const TScriptEngineState* engine);
TScriptEngineState* GetRunningEngine();

int GetScriptMergeMode();
// bs_setmode; values outside 0..2 are ignored.
void SetScriptMergeMode(int mode);
int GetScriptGuide();
void SetScriptGuide(int guide);
// The dab interval scripts set: non-zero makes every walker step emit a dab.
double ScriptInterval();
void SetScriptInterval(double interval);
// bs_preview: the running engine's preview flag; false without one.
bool ScriptPreviewFlag();

// Registers the bs_ functions as globals of the Lua state; the drawing and query functions join with the
// script hooks.
void RegisterBrushScriptApi(lua_State* state);

// The parameters of a script brush (kind 10) read from its script (script_params.cpp): option count,
// captions, ranges and (with setValues) values and the radii, use_base and, with setName, the name. The
// script runs in a private Lua state without file, system or module access and within an instruction and
// memory budget. Other kinds are left as they are, with an empty result. The error text: the script's
// load error, or a message when the file cannot be read; empty on success.
QString ReadScriptParams(CBrushInfo& brush, bool setValues, bool setName);
