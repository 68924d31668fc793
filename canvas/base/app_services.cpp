#include "canvas/base/app_services.h"

#include <charconv>
#include <cmath>

namespace {

int g_busyDepth = 0;
int g_cursorDepth = 0;  // the busy level that shows the wait cursor; 0 while none does
TBusyHook g_busyHook = nullptr;
TCursorHandle g_waitCursor = nullptr;
TCursorHandle g_savedCursor = nullptr;
TWaitCursorProvider g_cursorProvider;
TProgressFunc g_progress = nullptr;
int g_waitCursorCalls = 0;

CMemorySettings g_memorySettings;
CAppSettings* g_settings = nullptr;

void ShowWaitCursor() { g_savedCursor = SetWaitCursor(); }

void RestoreCursor()
{
    if (g_cursorProvider.restore) {
        g_cursorProvider.restore();
    } else {
        if (g_savedCursor)
            SetCursorHandle(g_savedCursor);
        g_savedCursor = nullptr;
    }
}

}  // namespace

void BeginBusyCursor(bool flag)
{
    ++g_busyDepth;
    if (flag && g_cursorDepth == 0) {
        g_cursorDepth = g_busyDepth;
        ShowWaitCursor();
    }
    if (g_busyDepth == 1 && g_busyHook)
        g_busyHook(true);
}

void EndBusyCursor()
{
    if (g_busyDepth == 0)
        return;
    if (g_cursorDepth == g_busyDepth) {
        g_cursorDepth = 0;
        RestoreCursor();
    }
    if (--g_busyDepth == 0 && g_busyHook)
        g_busyHook(false);
}

int GetBusyDepth() { return g_busyDepth; }
void SetBusyHook(TBusyHook hook) { g_busyHook = hook; }
void SetWaitCursor(TCursorHandle cursor) { g_waitCursor = cursor; }

TCursorHandle SetWaitCursor()
{
    if (g_cursorProvider.show) {
        g_cursorProvider.show();
        return nullptr;
    }
    return SetCursorHandle(g_waitCursor);
}
TCursorHandle GetWaitCursor() { return g_waitCursor; }
void SetWaitCursorProvider(const TWaitCursorProvider& provider) { g_cursorProvider = provider; }

TCursorHandle setWaitCursor()
{
    ++g_waitCursorCalls;
    return SetWaitCursor();
}

void restoreCursor(TCursorHandle previous)
{
    if (g_cursorProvider.restore)
        g_cursorProvider.restore();
    else if (previous)
        SetCursorHandle(previous);
}

int GetWaitCursorCallCount() { return g_waitCursorCalls; }
TProgressFunc GetBusyProgressCallback() { return nullptr; }
void SetAppProgress(TProgressFunc progress) { g_progress = progress; }
TProgressFunc GetAppProgress() { return g_progress; }

CAppSettings& AppSettings() { return g_settings ? *g_settings : g_memorySettings; }
void SetAppSettings(CAppSettings* settings) { g_settings = settings; }

// ---- Parsers ----

bool ParseSettingInt(const std::string& text, int& out)
{
    const char* end = text.data() + text.size();
    const char* begin = text.data();
    if (begin != end && *begin == '+')
        ++begin;
    int v = 0;
    const auto r = std::from_chars(begin, end, v);
    if (r.ec != std::errc() || r.ptr != end || begin == end)
        return false;
    out = v;
    return true;
}

bool ParseSettingUInt(const std::string& text, uint32_t& out)
{
    const char* end = text.data() + text.size();
    uint32_t v = 0;
    const auto r = std::from_chars(text.data(), end, v);
    if (r.ec != std::errc() || r.ptr != end || text.empty())
        return false;
    out = v;
    return true;
}

bool ParseSettingDouble(const std::string& text, double& out)
{
    const char* end = text.data() + text.size();
    double v = 0;
    const auto r = std::from_chars(text.data(), end, v);
    if (r.ec != std::errc() || r.ptr != end || text.empty() || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

bool ParseSettingBool(const std::string& text, bool& out)
{
    if (text == "true" || text == "1") {
        out = true;
        return true;
    }
    if (text == "false" || text == "0") {
        out = false;
        return true;
    }
    return false;
}

std::string FormatSettingDouble(double value)
{
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return r.ec == std::errc() ? std::string(buffer, r.ptr) : std::string("0");
}

// ---- In-memory store ----

const std::string* CMemorySettings::Find(const std::string& key) const
{
    const auto it = m_values.find(key);
    return it == m_values.end() ? nullptr : &it->second;
}

bool CTextSettings::Contains(const std::string& key) const
{
    std::string text;
    return ReadText(key, text);
}

int CTextSettings::GetInt(const std::string& key, int fallback) const
{
    std::string text;
    int v = fallback;
    return ReadText(key, text) && ParseSettingInt(text, v) ? v : fallback;
}

bool CTextSettings::GetBool(const std::string& key, bool fallback) const
{
    std::string text;
    bool v = fallback;
    return ReadText(key, text) && ParseSettingBool(text, v) ? v : fallback;
}

double CTextSettings::GetDouble(const std::string& key, double fallback) const
{
    std::string text;
    double v = fallback;
    return ReadText(key, text) && ParseSettingDouble(text, v) ? v : fallback;
}

uint32_t CTextSettings::GetUInt(const std::string& key, uint32_t fallback) const
{
    std::string text;
    uint32_t v = fallback;
    return ReadText(key, text) && ParseSettingUInt(text, v) ? v : fallback;
}

void CTextSettings::SetInt(const std::string& key, int value) { WriteText(key, std::to_string(value)); }
void CTextSettings::SetBool(const std::string& key, bool value) { WriteText(key, value ? "true" : "false"); }
void CTextSettings::SetDouble(const std::string& key, double value) { WriteText(key, FormatSettingDouble(value)); }
void CTextSettings::SetUInt(const std::string& key, uint32_t value) { WriteText(key, std::to_string(value)); }

std::string CTextSettings::GetString(const std::string& key, const std::string& fallback) const
{
    std::string text;
    return ReadText(key, text) ? text : fallback;
}

void CTextSettings::SetString(const std::string& key, const std::string& value) { WriteText(key, value); }

bool CMemorySettings::ReadText(const std::string& key, std::string& out) const
{
    const std::string* text = Find(key);
    if (!text)
        return false;
    out = *text;
    return true;
}

std::string CMemorySettings::GetText(const std::string& key) const
{
    const std::string* text = Find(key);
    return text ? *text : std::string();
}

void CMemorySettings::SetText(const std::string& key, const std::string& text) { m_values[key] = text; }
void CMemorySettings::Clear() { m_values.clear(); }
