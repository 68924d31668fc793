#pragma once
// Run-time services of the application core that document commands call: the busy state around a long
// operation, the registered progress callback and the settings store. The application installs the real
// providers at start-up; without them the busy state only counts, progress is not reported and settings
// live in memory.

#include <string>

#include "core/util/progress.h"

// Shows the busy state (flag: also the wait cursor) and counts nesting; EndBusyCursor ends one level and
// restores the saved cursor when the last level ends.
void BeginBusyCursor(bool flag);
void EndBusyCursor();
int GetBusyDepth();
// Called with true when the outermost busy state begins and false when it ends; null removes it.
using TBusyHook = void (*)(bool busy);
void SetBusyHook(TBusyHook hook);
// The wait cursor handle shown by BeginBusyCursor (opaque, from the user interface; null by default).
void SetWaitCursor(TCursorHandle cursor);
TCursorHandle GetWaitCursor();

// The application's registered progress callback; null reports nothing.
void SetAppProgress(TProgressFunc progress);
TProgressFunc GetAppProgress();

// Settings keys of the layer commands.
inline constexpr const char* kSettingLayerFolderType = "env/layerFolderType";   // int, 1 = new folders blend 1
inline constexpr const char* kSettingUndoLayerVisible = "env/undoLayerVisible"; // bool

// The settings store: an in-memory map by default; the application installs one backed by its settings
// file. Not thread-safe: read and written on the UI thread.
class CAppSettings {
public:
    virtual ~CAppSettings() = default;
    virtual int GetInt(const std::string& key, int fallback) const = 0;
    virtual bool GetBool(const std::string& key, bool fallback) const = 0;
    virtual void SetInt(const std::string& key, int value) = 0;
    virtual void SetBool(const std::string& key, bool value) = 0;
};
// The installed store, or the in-memory default (never null).
CAppSettings& AppSettings();
// Installs a store (not owned); null returns to the in-memory default.
void SetAppSettings(CAppSettings* settings);
