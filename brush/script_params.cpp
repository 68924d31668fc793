// Reading a script brush's parameters: the script is loaded into a fresh Lua state for every query, the
// query's function is called, and the state is closed again.

#include <lua.hpp>

#include <QFile>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "brush/base/brush_info.h"
#include "brush/script_globals.h"
#include "canvas/base/brush_display.h"

namespace {

// A script that runs longer than this many instructions, or takes more memory than this, fails.
constexpr int kHookInterval = 10000;
constexpr int kMaxHookCalls = 200;  // 2 million instructions
constexpr size_t kMaxMemory = size_t(32) << 20;

struct TBudget {
    size_t used = 0;
    int hookCalls = 0;
};

void* BudgetAlloc(void* ud, void* block, size_t oldSize, size_t newSize)
{
    TBudget* budget = static_cast<TBudget*>(ud);
    if (newSize == 0) {
        std::free(block);
        budget->used -= oldSize;
        return nullptr;
    }
    if (newSize > oldSize && budget->used - oldSize + newSize > kMaxMemory)
        return nullptr;
    void* p = std::realloc(block, newSize);
    if (p)
        budget->used = budget->used - oldSize + newSize;
    return p;
}

void CountHook(lua_State* L, lua_Debug*)
{
    void* ud = nullptr;
    lua_getallocf(L, &ud);
    if (++static_cast<TBudget*>(ud)->hookCalls > kMaxHookCalls)
        luaL_error(L, "the script ran too long");
}

int DoNothing(lua_State*) { return 0; }

// The drawing functions of the script API draw nothing while a script is only asked for its parameters.
int MissingGlobal(lua_State* L)
{
    const char* name = lua_tostring(L, 2);
    if (name && std::strncmp(name, "bs_", 3) == 0) {
        lua_pushcfunction(L, DoNothing);
        return 1;
    }
    return 0;
}

void OpenLibrary(lua_State* L, lua_CFunction open, const char* name)
{
    lua_pushcfunction(L, open);
    lua_pushstring(L, name);
    lua_call(L, 1, 0);
}

class CScriptQuery {
public:
    ~CScriptQuery()
    {
        if (m_state)
            lua_close(m_state);
    }

    // Loads and runs the script; false with the error text set when it does not load or run.
    bool Load(const QByteArray& source)
    {
        m_state = lua_newstate(BudgetAlloc, &m_budget);
        if (!m_state) {
            m_error = QStringLiteral("not enough memory for the script");
            return false;
        }
        lua_State* L = m_state;
        OpenLibrary(L, luaopen_base, "");
        OpenLibrary(L, luaopen_math, LUA_MATHLIBNAME);
        OpenLibrary(L, luaopen_string, LUA_STRLIBNAME);
        OpenLibrary(L, luaopen_table, LUA_TABLIBNAME);
        for (const char* name : {"dofile", "loadfile"}) {
            lua_pushnil(L);
            lua_setglobal(L, name);
        }
        lua_pushvalue(L, LUA_GLOBALSINDEX);
        lua_newtable(L);
        lua_pushcfunction(L, MissingGlobal);
        lua_setfield(L, -2, "__index");
        lua_setmetatable(L, -2);
        lua_pop(L, 1);
        lua_sethook(L, CountHook, LUA_MASKCOUNT, kHookInterval);
        if (luaL_loadbuffer(L, source.constData(), size_t(source.size()), "=script") != 0 ||
            lua_pcall(L, 0, LUA_MULTRET, 0) != 0) {
            const char* message = lua_tostring(L, -1);
            m_error = QString::fromUtf8(message ? message : "the script does not run");
            return false;
        }
        lua_settop(L, 0);
        return true;
    }

    // Calls the global function with no arguments for results results; false when it is missing or fails.
    bool Call(const char* function, int results)
    {
        lua_State* L = m_state;
        lua_getglobal(L, function);
        if (!lua_isfunction(L, -1)) {
            lua_pop(L, 1);
            return false;
        }
        return lua_pcall(L, 0, results, 0) == 0;
    }

    lua_State* State() const { return m_state; }
    const QString& Error() const { return m_error; }

private:
    TBudget m_budget;
    lua_State* m_state = nullptr;
    QString m_error;
};

int TruncToInt(lua_Number v)
{
    return v >= 2147483647.0 ? 2147483647 : v <= -2147483648.0 ? -2147483647 - 1 : std::isnan(v) ? 0 : int(v);
}

QString ScriptPath(const QString& file)
{
    if (file.contains(QLatin1Char('/')) || file.contains(QLatin1Char('\\')))
        return file;
    const QString folder = GetBrushScriptFolder();
    return folder.isEmpty() ? file : folder + file;
}

}  // namespace

QString ReadScriptParams(CBrushInfo& brush, bool setValues, bool setName)
{
    if (!brush.IsScript())
        return QString();
    brush.options.count = 0;
    QFile file(ScriptPath(brush.options.scriptFile));
    if (brush.options.scriptFile.isEmpty() || !file.open(QIODevice::ReadOnly))
        return QStringLiteral("the script file cannot be read");
    const QByteArray source = file.readAll();

    // A script that does not load fails every query the same way: its error, with nothing changed.
    {
        CScriptQuery q;
        if (!q.Load(source))
            return q.Error();
    }
    QString error;
    for (int i = 0; i < TBrushOptions::kMaxOptions; ++i) {
        CScriptQuery q;
        if (!q.Load(source)) {
            error = q.Error();
            continue;
        }
        error.clear();
        const std::string function = "param" + std::to_string(i + 1);
        if (!q.Call(function.c_str(), 4))
            continue;
        lua_State* L = q.State();
        const char* caption = lua_tostring(L, -4);
        int lo = TruncToInt(lua_tonumber(L, -3));
        int hi = TruncToInt(lua_tonumber(L, -2));
        const int value = TruncToInt(lua_tonumber(L, -1));
        if (hi < lo)
            std::swap(lo, hi);
        brush.options.caption[i] = QString::fromUtf8(caption ? caption : "");
        brush.options.min[i] = lo < 0 ? 0 : lo;
        brush.options.max[i] = hi > 100 ? 100 : hi;
        if (setValues)
            brush.options.value[i] = value;
        ++brush.options.count;
    }
    brush.ClampOptions();

    brush.options.useBase = false;
    {
        CScriptQuery q;
        if (q.Load(source) && q.Call("use_base", 1))
            brush.options.useBase = lua_toboolean(q.State(), -1) != 0;
    }
    if (setValues) {
        double size = 10.0, fraction = 0.0;
        CScriptQuery q;
        if (q.Load(source) && q.Call("default_size", 2)) {
            const double s = lua_tonumber(q.State(), -2), f = lua_tonumber(q.State(), -1);
            size = s > 0.1 ? (s < 2000.0 ? s : 2000.0) : 0.1;
            fraction = f > 0.0 ? (f < 1.0 ? f : 1.0) : 0.0;
        }
        brush.curR = brush.R = size;
        brush.minR = fraction;
    }
    if (setName) {
        CScriptQuery q;
        if (q.Load(source) && q.Call("default_name", 1)) {
            const char* name = lua_tostring(q.State(), -1);
            if (name && *name)
                brush.name = QString::fromUtf8(name);
        }
    }
    return error;
}
