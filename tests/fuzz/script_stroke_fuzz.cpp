// Runs arbitrary bytes as a script brush's script through a short stroke on a small 32-bit layer with a
// selection, then the pen-up hook: the host loads it in the sandbox and calls main and last under a lowered
// time and memory limit, so runaway inputs end quickly.
// fuzz-link: brush
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "brush/base/brush_info.h"
#include "brush/base/stroke_buffers.h"
#include "brush/base/stroke_list.h"
#include "brush/base/stroke_style.h"
#include "brush/brush_engine.h"
#include "brush/script_globals.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString path =
        QDir::temp().filePath(QStringLiteral("inkthistle_stroke_fuzz_%1.bs").arg(QCoreApplication::applicationPid()));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    constexpr int kW = 160, kH = 140;
    static TStrokeBuffers buffers;
    buffers.Resize(kW, kH);
    buffers.ClearStrokeBuffers(true, true);
    koru::CImageTile32 layer, backup;
    koru::CImageTile8 selection;
    layer.Resize(kW, kH);
    backup.Resize(kW, kH);
    selection.Resize(kW, kH);
    selection.FillRect(0, 0, kW / 2, kH, 255);
    CBrushInfo brush;
    brush.MakeScript();
    brush.options.scriptFile = path;
    CBrush engine;
    engine.ScriptEngineState().timeLimitMs = 20;
    // Small enough that a growing script is refused within a few steps on every dab, and a short stroke:
    // a script that fills the state runs to the cap on each of its dabs.
    engine.ScriptEngineState().memoryLimit = size_t(256) << 10;
    engine.SetDabKind(kBrushScript);
    engine.SetCanvasInfo(kW, kH, 350, 0.0, 1.0);
    engine.SetLayerOffset(7, -5);
    engine.SetStrokeTarget32(nullptr, &layer, &backup, (size & 2) ? &selection : nullptr, &buffers);
    CSymmetry mirror;
    mirror.mode = (size & 4) ? CSymmetry::kMirror : CSymmetry::kOff;
    engine.SetSymmetry(mirror);
    CStrokeList list;
    list.brush = &brush;
    list.curveInterp = false;
    for (int i = 0; i < 3; ++i)
        list.Add(TStrokePoint(20.0 + 4 * i, 30.0 + 3 * (i & 1), 0.3 * (i + 1)));
    TStrokeStyle style;
    style.radius = 6.0;
    TRect rect;
    CDirtyGrid grid(kW, kH, 128);
    engine.DrawStroke(list, style, 0, list.Count() - 1, rect, grid);
    const TStrokePoint last = list.LastPoint();
    engine.CallScriptLast(list, style, last.x, last.y, last.pressure);
    return 0;
}
