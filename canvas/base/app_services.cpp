#include "canvas/base/app_services.h"

#include <map>

namespace {

int g_busyDepth = 0;
TBusyHook g_busyHook = nullptr;
TCursorHandle g_waitCursor = nullptr;
TCursorHandle g_savedCursor = nullptr;
TProgressFunc g_progress = nullptr;

class CMemorySettings final : public CAppSettings {
public:
    int GetInt(const std::string& key, int fallback) const override
    {
        auto it = m_values.find(key);
        return it == m_values.end() ? fallback : it->second;
    }
    bool GetBool(const std::string& key, bool fallback) const override
    {
        auto it = m_values.find(key);
        return it == m_values.end() ? fallback : it->second != 0;
    }
    void SetInt(const std::string& key, int value) override { m_values[key] = value; }
    void SetBool(const std::string& key, bool value) override { m_values[key] = value ? 1 : 0; }

private:
    std::map<std::string, int> m_values;
};

CMemorySettings g_memorySettings;
CAppSettings* g_settings = nullptr;

}  // namespace

void BeginBusyCursor(bool flag)
{
    if (g_busyDepth++ == 0) {
        g_savedCursor = flag ? SetCursorHandle(g_waitCursor) : nullptr;
        if (g_busyHook)
            g_busyHook(true);
    }
}

void EndBusyCursor()
{
    if (g_busyDepth == 0)
        return;
    if (--g_busyDepth == 0) {
        if (g_savedCursor)
            SetCursorHandle(g_savedCursor);
        g_savedCursor = nullptr;
        if (g_busyHook)
            g_busyHook(false);
    }
}

int GetBusyDepth() { return g_busyDepth; }
void SetBusyHook(TBusyHook hook) { g_busyHook = hook; }
void SetWaitCursor(TCursorHandle cursor) { g_waitCursor = cursor; }
TCursorHandle GetWaitCursor() { return g_waitCursor; }
void SetAppProgress(TProgressFunc progress) { g_progress = progress; }
TProgressFunc GetAppProgress() { return g_progress; }

CAppSettings& AppSettings() { return g_settings ? *g_settings : g_memorySettings; }
void SetAppSettings(CAppSettings* settings) { g_settings = settings; }
