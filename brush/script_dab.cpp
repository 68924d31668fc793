/*
 * Runs one dab of a script brush: it puts the stroke's state at the sample into engine.script,
 * then calls the Lua function main of the current copy's slot. The dab point and a second point
 * slightly ahead go through the same symmetry mapping, so the direction between them already fits
 * the copy. The script is loaded on the first dab, before the slots are looked up. The slot's
 * dirty rectangle is emptied before the call and added to the sample's bounds afterwards.
 */
#include "brush/script_dab.h"

#include <cmath>
#include <lua.hpp>

#include "brush/base/brush_info.h"
#include "brush/base/stroke_list.h"
#include "brush/base/stroke_style.h"
#include "brush/brush_engine.h"
#include "brush/script_host.h"

void ScriptDab(CBrush& engine, TDabSample& sample, bool& drew)
{
    const CStrokeList* list = sample.strokeList;
    if (!list || list->IsEmpty())
        return;
    const int k = int(engine.currentCopy);
    if (k < 0)
        return;
    if (sample.firstDab)
        engine.LoadScript(*list);
    if (size_t(k) >= engine.scriptSlots.size())
        return;
    TScriptDrawState& script = engine.script;
    const CBrushInfo* brush = list->brush;
    const TStrokeStyle* style = sample.style;
    const double size = style ? style->radius : brush ? brush->curR : 1.0;
    if (brush) {
        script.width2 = brush->RadiusFor(0, size, 1.0, 0.5);
        script.width3 = brush->RadiusFor(0, size, 0.0, 0.5);
    }
    TScriptSlot& slot = engine.scriptSlots[size_t(k)];
    if (!slot.loaded || !slot.state)
        return;

    // The stroke here and 0.01 further along, both mapped to the copy.
    TStrokePoint p, q;
    if (!list->SampleAt(sample.pointIndex, sample.t, p))
        p = TStrokePoint(sample.x, sample.y, sample.pressure);
    int nextIndex = sample.pointIndex;
    double nextT = sample.t + 0.01;
    // At t = 0.995 the step gives 1.005, so the second point is taken from the next index at
    // 0.005. If that sample fails, q equals p and the direction becomes (0, 0).
    if (nextT >= 1.0) {
        ++nextIndex;
        nextT -= 1.0;
    }
    if (!list->SampleAt(nextIndex, nextT, q))
        q = p;
    // A NaN pressure fails the comparison and becomes 0.
    const double pressure = p.pressure >= 0.0 ? std::fmin(p.pressure, 1.0) : 0.0;
    double x = p.x, y = p.y, x2 = q.x, y2 = q.y;
    engine.ApplySymmetry(k, x, y);
    engine.ApplySymmetry(k, x2, y2);
    const double dx = x2 - x, dy = y2 - y;
    const double length = std::sqrt(dx * dx + dy * dy);
    script.direction = length > 0.0 && std::isfinite(length) ? TPointD(dx / length, dy / length) : TPointD(0, 0);
    const double c = std::cos(M_PI / 2), s = std::sin(M_PI / 2);
    script.normal = TPointD(script.direction.x * c - script.direction.y * s,
                            script.direction.x * s + script.direction.y * c);
    if (style) {
        script.foreColor = style->color;
        script.backColor = style->backColor;
        script.antialias = style->antialias;
    }
    if (brush)
        script.opacity = brush->alpha;
    script.width1 = sample.radius * 2.0;

    slot.dirtyRect = TRect();
    drew = true;
    lua_State* L = slot.state;
    PushScriptGlobal(L, "main");
    lua_pushnumber(L, x);
    lua_pushnumber(L, y);
    lua_pushnumber(L, pressure);
    const int status = engine.CallScriptFunction(slot, 3, 1);
    // The state is tested again because the call may have changed it. One value is popped either
    // way, the result or the error message.
    if (slot.state) {
        if (status != 0) {
            const char* text = lua_tostring(L, -1);
            script.lastError = text ? text : "script error";
        }
        lua_pop(L, 1);
    }
    if (sample.firstDab && slot.dirtyRect.IsEmpty())
        slot.dirtyRect = TRect(ScriptToInt(x), ScriptToInt(y), 1, 1);
    sample.bounds.Unite(slot.dirtyRect);
}
