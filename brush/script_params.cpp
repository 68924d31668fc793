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
    auto note = [&] {
        const std::string& error = engine.LastScriptError();
        if (!error.empty() || result.isEmpty())
            result = QString::fromStdString(error);
    };
    for (int i = 0; i < TBrushOptions::kMaxOptions; ++i) {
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
    if (engine.QueryScriptUseBase(list, useBase))
        options.useBase = useBase;
    note();
    if (setValues) {
        double size = 10.0, fraction = 0.0;
        if (!engine.QueryScriptDefaultSize(list, size, fraction)) {
            size = 10.0;
            fraction = 0.0;
        }
        note();
        brush.SetRadius(size, true);
        brush.minR = fraction;
    }
    if (setName) {
        QString name;
        if (engine.QueryScriptDefaultName(list, name) && !name.isEmpty())
            brush.name = name;
        note();
    }
    return result;
}
