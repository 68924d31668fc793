#pragma once
// The script brush host's shared state. What scripts change (merge mode, guide, dab interval) and the
// preview flag belong to each engine, whose record every Lua state carries, so a query or the editor's
// test on another thread never redirects a running stroke. Process-wide: the script stroke counter and
// the interface language code, set once at start.

#include <QString>
#include <cstddef>
#include <cstdint>
#include <string>

struct lua_State;
class CBrushInfo;

// The time limit of a host call that new engines take: 2,000 ms; tests and fuzzing lower it.
int64_t DefaultScriptTimeLimitMs();
void SetDefaultScriptTimeLimitMs(int64_t ms);

// What the host keeps of each engine.
struct TScriptEngineState {
    void* owner = nullptr;  // the CBrush this record belongs to
    bool preview = false;   // the engine draws a brush preview
    int mergeMode = 0;      // bs_setmode
    int guide = 0;          // bs_setguide; nothing reads it
    double interval = 0.0;  // bs_setinterval: non-zero makes every walker step emit a dab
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

// Merge mode 0, guide 0, dab interval 0.
void ResetScriptGlobals(TScriptEngineState* engine);

inline int GetScriptMergeMode(const TScriptEngineState& e) { return e.mergeMode; }
// bs_setmode: any value; modes other than 0..2 draw nothing.
inline void SetScriptMergeMode(TScriptEngineState& e, int mode) { e.mergeMode = mode; }
inline int GetScriptGuide(const TScriptEngineState& e) { return e.guide; }
inline void SetScriptGuide(TScriptEngineState& e, int guide) { e.guide = guide; }
inline double ScriptInterval(const TScriptEngineState& e) { return e.interval; }
// bs_setinterval: clamped to 0.01..1 (NaN to 0.01).
void SetScriptInterval(TScriptEngineState& e, double interval);
inline bool ScriptPreviewFlag(const TScriptEngineState& e) { return e.preview; }

// The engine record a Lua state was made for (kept in its registry); null for a state of no engine.
TScriptEngineState* ScriptEngineOf(lua_State* state);
void* ScriptEngineRegistryKey();

// The number of script strokes begun since the program started (brush previews included).
int32_t ScriptStrokeCount();
int32_t CountScriptStroke();

// The interface language code ("en", "ja", ...), set once by the main window; a copy.
std::string GetLanguageCode();
void SetLanguageCode(const std::string& code);

// Registers the 86 bs_ functions as globals of the Lua state, in the API's order (script_api.cpp); false
// when the state is null or out of memory.
bool RegisterBrushScriptApi(lua_State* state);
int BrushScriptApiCount();
// Name i of the API in registration order; null outside it.
const char* BrushScriptApiName(int i);

// The parameters of a script brush (kind 10) read from its script (script_params.cpp): option count,
// captions, ranges and (with setValues) values and the size, use_base and, with setName, the name. The
// script runs in the sandbox on an engine of its own. Other kinds are left as they are, with an empty
// result. The result: the script's load error (also "cannot read script file: " + path); empty on success.
QString ReadScriptParams(CBrushInfo& brush, bool setValues, bool setName);
