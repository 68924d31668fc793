#pragma once
// Run-time services of the application core that document commands call: the busy state around a long
// operation, the registered progress callback and the settings store. The application installs the real
// providers at start-up; without them the busy state only counts, progress is not reported and settings
// live in memory.

#include <cstdint>
#include <map>
#include <string>

#include "core/util/progress.h"

// Shows the busy state (flag: also the wait cursor) and counts nesting; EndBusyCursor ends one level and
// restores the cursor the wait cursor replaced when the level that showed it ends. Extra ends are ignored.
void BeginBusyCursor(bool flag = true);
void EndBusyCursor();
// The canvas window's names of the pair.
inline void waitCursorBegin() { BeginBusyCursor(); }
inline void waitCursorEnd() { EndBusyCursor(); }
// The same under the filter commands' names.
inline void BeginWaitCursor() { BeginBusyCursor(true); }
inline void EndWaitCursor() { EndBusyCursor(); }
int GetBusyDepth();
// Called with true when the outermost busy state begins and false when it ends; null removes it.
using TBusyHook = void (*)(bool busy);
void SetBusyHook(TBusyHook hook);
// The wait cursor handle shown by BeginBusyCursor through the cursor provider (opaque, from the user
// interface; null by default).
void SetWaitCursor(TCursorHandle cursor);
TCursorHandle GetWaitCursor();
// Shows the wait cursor now; the cursor it replaced (null when the provider pair below keeps its own
// stack, or without a cursor provider).
TCursorHandle SetWaitCursor();
// A user interface that keeps a cursor stack of its own shows and restores the wait cursor through this
// pair instead of the handles; both null removes it.
struct TWaitCursorProvider {
    void (*show)() = nullptr;
    void (*restore)() = nullptr;
};
void SetWaitCursorProvider(const TWaitCursorProvider& provider);
// The dialogs' pair: setWaitCursor shows the wait cursor and returns the token of the cursor it replaced,
// counting its calls; restoreCursor takes that token back through the same provider.
TCursorHandle setWaitCursor();
void restoreCursor(TCursorHandle previous);
// How often setWaitCursor was called in this run.
int GetWaitCursorCallCount();
// The progress callback long commands pass on: none.
TProgressFunc GetBusyProgressCallback();

// The application's registered progress callback; null reports nothing.
void SetAppProgress(TProgressFunc progress);
TProgressFunc GetAppProgress();

// Settings keys of the layer commands.
inline constexpr const char* kSettingLayerFolderType = "env/layerFolderType";   // int, 1 = new folders blend 1
inline constexpr const char* kSettingUndoLayerVisible = "env/undoLayerVisible"; // bool

// The settings store: an in-memory map by default; the application installs one backed by its settings
// file. A getter gives the fallback for a missing key and for a value that does not read as its type. Not
// thread-safe: read and written on the UI thread.
class CAppSettings {
public:
    virtual ~CAppSettings() = default;
    virtual bool Contains(const std::string& key) const = 0;
    virtual int GetInt(const std::string& key, int fallback) const = 0;
    virtual bool GetBool(const std::string& key, bool fallback) const = 0;
    virtual double GetDouble(const std::string& key, double fallback) const = 0;
    virtual uint32_t GetUInt(const std::string& key, uint32_t fallback) const = 0;
    virtual void SetInt(const std::string& key, int value) = 0;
    virtual void SetBool(const std::string& key, bool value) = 0;
    virtual void SetDouble(const std::string& key, double value) = 0;
    virtual void SetUInt(const std::string& key, uint32_t value) = 0;
    // Text values (UTF-8); a store without text values gives the fallback and keeps nothing.
    virtual std::string GetString(const std::string& key, const std::string& fallback) const { return fallback; }
    virtual void SetString(const std::string& key, const std::string& value) {}
};

// A store that keeps every value as text, written as a settings file writes it: the typed getters and
// setters over ReadText and WriteText.
class CTextSettings : public CAppSettings {
public:
    bool Contains(const std::string& key) const override;
    int GetInt(const std::string& key, int fallback) const override;
    bool GetBool(const std::string& key, bool fallback) const override;
    double GetDouble(const std::string& key, double fallback) const override;
    uint32_t GetUInt(const std::string& key, uint32_t fallback) const override;
    void SetInt(const std::string& key, int value) override;
    void SetBool(const std::string& key, bool value) override;
    void SetDouble(const std::string& key, double value) override;
    void SetUInt(const std::string& key, uint32_t value) override;
    std::string GetString(const std::string& key, const std::string& fallback) const override;
    void SetString(const std::string& key, const std::string& value) override;

protected:
    // The stored text of a key; false when it is missing or cannot be read.
    virtual bool ReadText(const std::string& key, std::string& out) const = 0;
    virtual void WriteText(const std::string& key, const std::string& text) = 0;
};

// A store of text values in memory.
class CMemorySettings : public CTextSettings {
public:
    // The stored text of a key (empty when missing); SetText stores any text, as a hand-edited file may.
    std::string GetText(const std::string& key) const;
    void SetText(const std::string& key, const std::string& text);
    void Clear();

protected:
    bool ReadText(const std::string& key, std::string& out) const override;
    void WriteText(const std::string& key, const std::string& text) override { m_values[key] = text; }

private:
    const std::string* Find(const std::string& key) const;
    std::map<std::string, std::string> m_values;
};

// Parsers shared by the stores: the whole text must read as the type.
bool ParseSettingInt(const std::string& text, int& out);
bool ParseSettingUInt(const std::string& text, uint32_t& out);
bool ParseSettingDouble(const std::string& text, double& out);
bool ParseSettingBool(const std::string& text, bool& out);
std::string FormatSettingDouble(double value);

// The installed store, or the in-memory default (never null).
CAppSettings& AppSettings();
// Installs a store (not owned); null returns to the in-memory default.
void SetAppSettings(CAppSettings* settings);
