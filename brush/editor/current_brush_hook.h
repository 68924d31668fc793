#pragma once
// The current brush of the tool settings as the script editor sees it: a provider the user interface
// installs. Without one there is no current brush, so no script brush to import.

class CBrushInfo;

using TCurrentBrushProvider = CBrushInfo* (*)();

// Installs the provider; null removes it.
void SetCurrentBrushProvider(TCurrentBrushProvider provider);
// The current brush record, or null.
CBrushInfo* currentBrush();
// The current brush when it is a script brush, else null.
CBrushInfo* currentScriptBrush();
