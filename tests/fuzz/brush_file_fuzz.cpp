// Reads arbitrary bytes as a brush file, restoring its embedded files into scratch folders that are emptied
// after every input.
// fuzz-link: fileio brush brush_base document objects_base

#include <QDir>

#include "brush/base/brush_info.h"
#include "canvas/base/app_context.h"
#include "fileio/brush_file.h"
#include "tests/fuzz/packed_input.h"

namespace {

QString Scratch(const char* name)
{
    const QString folder = GetPrivateTempFolder() + QString::fromLatin1(name) + QLatin1Char('/');
    QDir().mkpath(folder);
    return folder;
}

void Empty(const QString& folder)
{
    QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
        dir.remove(name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = WriteFuzzInput("brush.kvb", data, size);
    if (path.isEmpty())
        return 0;
    static const QString tips = Scratch("tips"), textures = Scratch("textures"), scripts = Scratch("scripts");
    AppContext().SetBrushScriptFolder(scripts);
    CBrushInfo brush;
    QString error;
    (void)ReadBrushFile(path, brush, tips, textures, &error);
    Empty(tips);
    Empty(textures);
    Empty(scripts);
    return 0;
}
