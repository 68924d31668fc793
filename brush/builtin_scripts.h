#pragma once
// The nine script brushes compiled in under ":/bs/", in the order of the built-in brush table. The script
// host registers them on the first load of a ":/" path; BuiltinScriptPath does too.

#include <QString>

constexpr int kBuiltinScriptCount = 9;

// Registers the compiled-in scripts with Qt's resource system (once; any thread may call it first).
void InitBrushScriptResources();
// ":/bs/marker.bs" ... ":/bs/analog.bs" for index 0..8; empty outside.
QString BuiltinScriptPath(int index);
