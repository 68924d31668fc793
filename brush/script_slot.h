#pragma once
// One Lua slot of a script brush, one per symmetry copy: its state, load flag and what it drew.

#include <string>
#include <vector>

#include "core/image/dirty_grid.h"
#include "core/image/rect.h"

struct lua_State;

struct TScriptSlot {
    lua_State* state = nullptr;  // owned; null when closed
    bool loaded = false;         // the script's chunk ran without error
    TRect dirtyRect;             // drawn in this stroke, layer coordinates
    CDirtyGrid dirtyGrid;        // 128-pixel cells over the target layer
    bool large = false;          // a merged rectangle reached 256 pixels in width or height
    std::vector<std::string> debugLines;
};
