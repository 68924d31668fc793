// A script brush's parameters read from its script through the engine's queries, on an engine of its own.

#include "brush/base/brush_info.h"
#include "brush/base/stroke_list.h"
#include "brush/brush_engine.h"
#include "brush/script_globals.h"
#include "brush/script_host.h"

QString ReadScriptParams(CBrushInfo& brush, bool setValues, bool setName)
{
    if (!brush.IsScript())
        return QString();
    CBrush engine;
    CStrokeList list;
    list.brush = &brush;
    TBrushOptions& options = brush.options;
    options.count = 0;
    // The result is the last query's error text: the load error when the script does not load (a
    // missing or failing function leaves none); a query that ran out of time is reported too.
    QString result;
    // A script whose load runs out of time would do so at every query: the rest are skipped.
    bool timedOut = false;
    auto note = [&] {
        const std::string& error = engine.LastScriptError();
        if (!error.empty() || result.isEmpty())
            result = QString::fromStdString(error);
        if (error == kScriptTimedOut)
            timedOut = true;
    };
    for (int i = 0; i < TBrushOptions::kMaxOptions && !timedOut; ++i) {
        QString caption;
        int lo = 0, hi = 0, def = 0;
        // Stored at its own index even where lower parameters are missing.
        const bool defined = engine.QueryScriptParam(list, i, caption, lo, hi, def);
        note();
        if (!defined)
            continue;
        ++options.count;
        options.caption[i] = caption;
        options.min[i] = lo;
        options.max[i] = hi;
        options.defaultValue[i] = def;
        if (setValues)
            options.value[i] = def;
    }
    options.Clamp();
    options.useBase = false;
    bool useBase = false;
    if (!timedOut && engine.QueryScriptUseBase(list, useBase))
        options.useBase = useBase;
    note();
    if (setValues) {
        double size = 10.0, fraction = 0.0;
        if (timedOut || !engine.QueryScriptDefaultSize(list, size, fraction)) {
            size = 10.0;
            fraction = 0.0;
        }
        note();
        brush.SetRadius(size, true);
        brush.minR = fraction;
    }
    if (setName) {
        QString name;
        if (!timedOut && engine.QueryScriptDefaultName(list, name) && !name.isEmpty())
            brush.name = name;
        note();
    }
    return result;
}
