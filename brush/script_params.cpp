// A script brush's parameters read from its script through the engine's queries, on an engine of its own.

#include "brush/base/brush_info.h"
#include "brush/base/stroke_list.h"
#include "brush/brush_engine.h"
#include "brush/script_globals.h"

QString ReadScriptParams(CBrushInfo& brush, bool setValues, bool setName)
{
    if (!brush.IsScript())
        return QString();
    CBrush engine;
    CStrokeList list;
    list.brush = &brush;
    // The script must load; its error is the result and the brush stays as it is.
    engine.currentCopy = 0;
    engine.LoadScript(list);
    const bool loaded = engine.ScriptSlotCount() > 0 && engine.GetScriptSlot(0).loaded;
    const QString loadError = QString::fromStdString(engine.LastScriptError());
    engine.CloseScripts();
    if (!loaded)
        return loadError.isEmpty() ? QStringLiteral("the script did not load") : loadError;

    // A query that fails only because the function is missing is no error; one that times out is.
    QString error;
    auto note = [&] {
        if (error.isEmpty() && !engine.LastScriptError().empty())
            error = QString::fromStdString(engine.LastScriptError());
    };
    TBrushOptions& options = brush.options;
    int count = 0;
    for (int i = 0; i < TBrushOptions::kMaxOptions; ++i) {
        QString caption;
        int lo = 0, hi = 0, def = 0;
        // Stored at its own index even where lower parameters are missing.
        const bool defined = engine.QueryScriptParam(list, i, caption, lo, hi, def);
        note();
        if (!defined)
            continue;
        ++count;
        options.caption[i] = caption;
        options.min[i] = lo;
        options.max[i] = hi;
        options.defaultValue[i] = def;
        if (setValues)
            options.value[i] = def;
    }
    options.count = count;
    options.Clamp();
    bool useBase = false;
    options.useBase = engine.QueryScriptUseBase(list, useBase) && useBase;
    note();
    if (setName) {
        double size = 10.0, minRadius = 0.0;
        if (!engine.QueryScriptDefaultSize(list, size, minRadius)) {
            size = 10.0;
            minRadius = 0.0;
        }
        note();
        brush.SetRadius(size, true);
        brush.minR = minRadius;
        QString name;
        if (engine.QueryScriptDefaultName(list, name) && !name.isEmpty())
            brush.name = name;
        note();
    }
    return error;
}
