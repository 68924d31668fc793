// The engine side of script brushes: a sandboxed Lua state per symmetry copy, the script's global
// functions called under the host's time limit, and the merge of what `last` drew.

#include <QFile>
#include <algorithm>
#include <memory>
#include <type_traits>
#include <lua.hpp>
#include <vector>

#include "brush/base/brush_info.h"
#include "brush/base/stroke_list.h"
#include "brush/brush_engine.h"
#include "brush/builtin_scripts.h"
#include "brush/script_host.h"
#include "canvas/base/app_context.h"

namespace {

// The script path: a bare name joins the brush-script folder; a name with a folder part stays.
QString ScriptPath(const CBrushInfo& brush)
{
    QString path = brush.options.scriptFile;
    if (path.startsWith(QLatin1String(":/")))
        InitBrushScriptResources();  // the built-in scripts
    const QString folder = AppContext().BrushScriptFolder();
    // A path starting with ":/" holds a slash too, so built-in scripts are never joined to the
    // folder.
    if (!folder.isEmpty() && !path.isEmpty() && !path.contains(QLatin1Char('/')) &&
        !path.contains(QLatin1Char('\\')))
        path = folder + path;
    return path;
}

// The global function name on the stack; false (with the stack unchanged) when it is not a function.
bool PushGlobalFunction(lua_State* state, const char* name)
{
    PushScriptGlobal(state, name);
    if (lua_isfunction(state, -1))
        return true;
    lua_pop(state, 1);
    return false;
}

std::string PopMessage(lua_State* state)
{
    // lua_tostring gives null for an error value that is neither string nor number, such as a
    // table. The text is copied before the pop because Lua may free it once it leaves the stack.
    const char* text = lua_tostring(state, -1);
    std::string message = text ? text : "script error";
    lua_pop(state, 1);
    return message;
}

}  // namespace

// Expects the function and its nargs arguments on the slot's stack. After an ordinary error the
// message is still on the stack for the caller to pop. After a timeout it is already in
// script.lastError and slot.state is null, so callers must test slot.state before touching the
// stack again.
int CBrush::CallScriptFunction(TScriptSlot& slot, int nargs, int nresults)
{
    const int status = CallScriptProtected(slot.state, nargs, nresults);
    if (status != 0 && scriptEngine.timedOut) {
        // A slot that ran past its limit is closed and draws nothing more in this stroke.
        script.lastError = PopMessage(slot.state);
        // The message has to be taken before this, since closing the state frees its strings.
        lua_close(slot.state);
        slot.state = nullptr;
        slot.loaded = false;
        // The flag belongs to the engine, not the slot. Left set, it would make the next ordinary
        // error of another copy close that copy as well.
        scriptEngine.timedOut = false;
    }
    return status;
}

// Puts the engine back to the start of a stroke: scripts closed, settings at their defaults,
// parameters taken from the brush (0 without one) and fresh scratch images. It loads nothing;
// LoadScript does that per copy.
void CBrush::ResetScriptStroke(const CStrokeList& list)
{
    CloseScripts();
    ResetScriptGlobals(&scriptEngine);
    script.width1 = 1.0;
    script.width2 = 1.0;
    script.width3 = 0.5;
    script.opacity = 1.0;
    script.pathLength = 0.0;
    script.pathCount = 0;
    const CBrushInfo* brush = list.brush;
    for (int i = 0; i < TScriptDrawState::kParams; ++i)
        script.params[i] = brush ? brush->options.value[i] : 0;
    // The scratch images the primitives need for this target, in layer coordinates.
    const int w = TargetWidth(), h = TargetHeight();
    const bool masked = selection != nullptr || erase;
    auto make = [&](auto& image) {
        image = std::make_unique<typename std::decay_t<decltype(image)>::element_type>();
        image->Resize(w, h);
    };
    // For example, a 32-bit target with a selection gets work32 and work8, and without selection,
    // erasing or alpha protection work8 alone. A 1-bit target gets work1 only when masked.
    if (targetFormat == kTargetBits32) {
        if (masked || protectAlpha)
            make(script.work32);
        make(script.work8);
    } else if (targetFormat == kTargetBits1) {
        if (masked)
            make(script.work1);
        make(script.work8);
    } else if (targetFormat == kTargetBits8) {
        make(script.work8);
    }
}

// Rebuilds the slot of currentCopy from nothing, so currentCopy must be set first. loaded turns
// true only on the last line; each earlier return leaves it false, with the reason in
// script.lastError unless there is simply no script path.
void CBrush::LoadScript(const CStrokeList& list)
{
    const int k = int(currentCopy);
    if (k < 0)
        return;
    if (size_t(k) >= scriptSlots.size())
        scriptSlots.resize(size_t(k) + 1);
    // Taken after the resize, which may move the slots and would leave an earlier reference
    // dangling.
    TScriptSlot& slot = scriptSlots[size_t(k)];
    slot.debugLines.clear();
    slot.dirtyGrid.Reset(TargetWidth(), TargetHeight(), 128, false);
    slot.dirtyGrid.Clear();
    slot.dirtyRect = TRect();
    if (slot.state) {
        lua_close(slot.state);
        slot.state = nullptr;
    }
    slot.loaded = false;
    script.lastError.clear();
    slot.state = NewScriptState(&scriptEngine);
    if (slot.state && !RegisterBrushScriptApi(slot.state)) {
        lua_close(slot.state);
        slot.state = nullptr;
    }
    if (!slot.state) {
        script.lastError = "not enough memory";
        return;
    }

    const CBrushInfo* brush = list.brush;
    const QString path = brush ? ScriptPath(*brush) : QString();
    if (path.isEmpty())
        return;  // no script: unloaded and silent
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        script.lastError = "cannot read script file: " + path.toStdString();
        return;
    }
    QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        script.lastError = "cannot read script file: " + path.toStdString();
        return;
    }
    // The chunk is named by its own text, so messages read [string "..."]:line:.
    if (LoadScriptText(slot.state, text.constData(), size_t(text.size()), text.constData()) != 0) {
        script.lastError = PopMessage(slot.state);
        return;
    }
    // Running the chunk is what defines the script's global functions. It goes through the same
    // time limit as later calls, so an endless loop at the top level of a script ends here too.
    if (CallScriptFunction(slot, 0, LUA_MULTRET) != 0) {
        if (slot.state)
            script.lastError = PopMessage(slot.state);
        return;
    }
    // LUA_MULTRET keeps whatever the chunk returned; later calls start from an empty stack.
    lua_settop(slot.state, 0);
    slot.loaded = true;
}

// Loads the script, calls main(0, 0, 1) once and closes everything again. The result of main is
// not read, as closing the state discards it; only script.lastError outlives the call.
bool CBrush::CallScriptMainOnce(const CStrokeList& list)
{
    currentCopy = 0;
    ResetScriptStroke(list);
    LoadScript(list);
    bool ok = false;
    if (!scriptSlots.empty() && scriptSlots[0].loaded) {
        TScriptSlot& slot = scriptSlots[0];
        PushScriptGlobal(slot.state, "main");
        lua_pushnumber(slot.state, 0);
        lua_pushnumber(slot.state, 0);
        lua_pushnumber(slot.state, 1);
        if (CallScriptFunction(slot, 3, 1) != 0) {
            if (slot.state)
                script.lastError = PopMessage(slot.state);
        } else {
            ok = true;
        }
    }
    CloseScripts();
    return ok;
}

namespace {

// Loads the script into slot 0 and calls fn with the slot; the scripts are closed afterwards.
template <class Fn>
bool RunQuery(CBrush& engine, const CStrokeList& list, Fn fn)
{
    // LoadScript fills the slot of currentCopy, so copy 0 is chosen first. The reset closes the
    // scripts of a stroke in progress, so a query needs an engine that is not drawing.
    engine.currentCopy = 0;
    engine.ResetScriptStroke(list);
    engine.LoadScript(list);
    bool ok = false;
    if (engine.ScriptSlotCount() > 0 && engine.GetScriptSlot(0).loaded)
        ok = fn(engine.GetScriptSlot(0));
    engine.CloseScripts();
    return ok;
}

}  // namespace

bool CBrush::QueryScriptUseBase(const CStrokeList& list, bool& useBase)
{
    return RunQuery(*this, list, [&](TScriptSlot& slot) {
        PushScriptGlobal(slot.state, "use_base");
        if (CallScriptFunction(slot, 0, 1) != 0)
            return false;
        // Lua counts only nil and false as false, so a script returning 0 means true here. A
        // function that returns nothing yields nil, hence false.
        useBase = lua_toboolean(slot.state, -1) != 0;
        lua_pop(slot.state, 1);
        return true;
    });
}

bool CBrush::QueryScriptDefaultName(const CStrokeList& list, QString& name)
{
    return RunQuery(*this, list, [&](TScriptSlot& slot) {
        PushScriptGlobal(slot.state, "default_name");
        if (CallScriptFunction(slot, 0, 1) != 0)
            return false;
        size_t size = 0;
        const char* text = lua_tolstring(slot.state, -1, &size);
        if (!text) {
            lua_pop(slot.state, 1);
            return false;
        }
        // At most 1,048,576 bytes are taken, which also keeps the length within int. The copy is
        // made before the pop, while Lua still holds the text.
        name = QString::fromUtf8(text, int(std::min<size_t>(size, 1u << 20)));
        lua_pop(slot.state, 1);
        return true;
    });
}

bool CBrush::QueryScriptDefaultSize(const CStrokeList& list, double& size, double& minRadius)
{
    return RunQuery(*this, list, [&](TScriptSlot& slot) {
        PushScriptGlobal(slot.state, "default_size");
        if (CallScriptFunction(slot, 0, 2) != 0)
            return false;
        // The first result lies deeper, at -2. Values that are not numbers read as 0, so a missing
        // size becomes 0.1; results 5000 and -1 become 2000 and 0.
        const double s = lua_tonumber(slot.state, -2);
        const double m = lua_tonumber(slot.state, -1);
        lua_pop(slot.state, 2);
        // NaN falls to the lower bound.
        size = s >= 0.1 ? std::min(s, 2000.0) : 0.1;
        minRadius = m >= 0.0 ? std::min(m, 1.0) : 0.0;
        return true;
    });
}

bool CBrush::QueryScriptParam(const CStrokeList& list, int index, QString& caption, int& min, int& max, int& def)
{
    if (index < 0 || index >= TScriptDrawState::kParams)
        return false;
    return RunQuery(*this, list, [&](TScriptSlot& slot) {
        // Indices count from 0 and the script's functions from 1: index 0 calls param1, which
        // returns caption, minimum, maximum and default in that order.
        const QByteArray fn = "param" + QByteArray::number(index + 1);
        PushScriptGlobal(slot.state, fn.constData());
        if (CallScriptFunction(slot, 0, 4) != 0)
            return false;
        const char* text = lua_tostring(slot.state, -4);
        caption = text ? QString::fromUtf8(text) : QString();
        auto toInt = [&](int i) { return ScriptToInt(lua_tonumber(slot.state, i)); };
        int lo = toInt(-3), hi = toInt(-2);
        def = toInt(-1);
        lua_pop(slot.state, 4);
        // A reversed range is turned round: 80 and 20 become 20..80.
        if (hi < lo)
            std::swap(lo, hi);
        min = std::max(lo, 0);
        max = std::min(hi, 100);
        min = std::min(min, max);  // 150..200 ends at 100..100
        return true;
    });
}

bool CBrush::CallScriptLast(const CStrokeList& list, const TStrokeStyle& style, double x, double y, double pressure)
{
    // While firstDab[0] is set, copy 0 is loaded here so that last has a state to run in.
    if (firstDab[0]) {
        currentCopy = 0;
        LoadScript(list);
    }
    const CBrushInfo* brush = list.brush;
    script.foreColor = style.color;
    script.backColor = style.backColor;
    script.antialias = style.antialias;
    if (brush) {
        script.opacity = brush->alpha;
        script.width1 = script.width2 = brush->RadiusFor(0, brush->curR, 1.0, 0.5);
        script.width3 = brush->RadiusFor(0, brush->curR, 0.0, 0.5);
    }
    // NaN fails the comparison and becomes 0; 1.5 becomes 1.
    pressure = pressure >= 0.0 ? std::min(pressure, 1.0) : 0.0;
    bool ran = false;
    std::vector<TRect> runs;
    for (int k = 0; k < int(scriptSlots.size()); ++k) {
        TScriptSlot& slot = scriptSlots[size_t(k)];
        // ScriptDirtyRect marks the slot of currentCopy, so this must be set before the script
        // draws.
        currentCopy = k;
        if (!slot.loaded || !slot.state)
            continue;
        if (!PushGlobalFunction(slot.state, "last"))
            return false;
        lua_pushnumber(slot.state, x);
        lua_pushnumber(slot.state, y);
        lua_pushnumber(slot.state, pressure);
        CallScriptFunction(slot, 3, 1);  // an error in last is not reported
        // Drops the result or the error message; after a timeout there is no state left to clear.
        if (slot.state)
            lua_settop(slot.state, 0);
        ran = true;
        if (brush) {
            // The grid lives in the slot, not in the Lua state, so whatever was marked before an
            // error or timeout is still merged.
            slot.dirtyGrid.GetRowRuns(runs);
            for (const TRect& run : runs)
                MergeStroke(*brush, style, run);
        }
    }
    return ran;
}

void CBrush::ScriptDirtyPoint(int x, int y) { ScriptDirtyRect(TRect(x, y, 1, 1)); }

void CBrush::ScriptDirtyRect(const TRect& rect)
{
    // Marks made outside a valid copy are dropped, and so are empty rectangles.
    if (currentCopy < 0 || size_t(currentCopy) >= scriptSlots.size() || rect.w <= 0 || rect.h <= 0)
        return;
    TScriptSlot& slot = scriptSlots[size_t(currentCopy)];
    // dirtyRect grows into one box around everything, while the merge in CallScriptLast takes its
    // areas from the grid, so both must be updated together.
    slot.dirtyRect.Unite(rect);
    slot.dirtyGrid.MarkRect(rect);
}
