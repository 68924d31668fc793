// Reads arbitrary bytes as each of the main window's list files (palette, colour history, brush sizes,
// the legacy brush and group lists) and as its layout file; a palette and a layout read are written back
// out and read again.
// fuzz-link: ui

#include <QCoreApplication>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "canvas/base/ini_guard.h"
#include "core/util/file_system.h"
#include "tests/fuzz/packed_input.h"
#include "ui/layout_file.h"
#include "ui/settings_lists.h"
#include "ui/brush/widget_brush_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "settings_lists_fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    (void)app;
    const QString path = WriteFuzzInput("in.ini", data, size);
    if (path.isEmpty())
        return 0;
    const QString out = GetPrivateTempFolder() + QStringLiteral("out.ini");

    // Read, written back and read again: neither may crash (whether odd values survive is the unit tests'
    // concern).
    std::vector<TPaletteColor> palette, back;
    ReadPaletteFile(path, palette);
    if (!palette.empty() && WritePaletteFile(out, palette))
        ReadPaletteFile(out, back);

    std::vector<TPaletteColor> history;
    ReadColorHistoryFile(path, history, 256);
    if (history.size() > 256)
        __builtin_trap();

    std::vector<double> sizes;
    ReadBrushSizeFile(path, sizes);
    for (double s : sizes)
        if (!std::isfinite(s) || s <= 0)
            __builtin_trap();

    BrushListEntries brushes;
    int current = 0;
    readLegacyBrushList(path, brushes, current);
    std::vector<BrushListGroup> groups;
    loadLegacyBrushGroups(path, groups);
    dropUnknownGroups(brushes, groups);
    for (const auto& brush : brushes)
        if (brush->group < -1 || brush->group >= int(groups.size()))
            __builtin_trap();

    // Last: a refused file is set aside by the layout reader.
    QByteArray geometry, state, geometryBack, stateBack;
    ReadLayoutFile(path, geometry, state);
    const QString layout = GetPrivateTempFolder() + QStringLiteral("Initialize.ini");
    WriteLayoutFile(layout, geometry, state);
    // Bytes holding the variant tag's text make a file the guard refuses: it reads as empty.
    const bool readable = IniFileHasOnlyPlainVariants(layout);
    ReadLayoutFile(layout, geometryBack, stateBack);
    if (readable && (geometryBack != geometry || stateBack != state))
        __builtin_trap();
    return 0;
}
