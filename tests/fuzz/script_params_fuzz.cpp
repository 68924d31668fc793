// Reads arbitrary bytes as a script brush's script: the parameter reader loads it in the sandbox and runs
// its queries (the time limit lowered so runaway inputs end quickly).
// fuzz-link: brush
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "brush/base/brush_info.h"
#include "brush/script_globals.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString path =
        QDir::temp().filePath(QStringLiteral("inkthistle_script_fuzz_%1.lua").arg(QCoreApplication::applicationPid()));
    SetDefaultScriptTimeLimitMs(20);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    CBrushInfo brush;
    brush.MakeScript();
    brush.options.scriptFile = path;
    const QString error = ReadScriptParams(brush, (size & 1) != 0, true);
    (void)error;
    for (int i = 0; i < TBrushOptions::kMaxOptions; ++i)
        if (brush.options.value[i] < brush.options.min[i] || brush.options.value[i] > brush.options.max[i])
            __builtin_trap();
    if (brush.curR < 0.1 || brush.curR > 2000.0 || brush.minR < 0.0 || brush.minR > 1.0)
        __builtin_trap();
    return 0;
}
