// Reads arbitrary bytes as a colour swatch file and writes the colours read back out.
// fuzz-link: fileio

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/util/file_system.h"
#include "fileio/aco_palette.h"
#include "tests/fuzz/packed_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = WriteFuzzInput("in.aco", data, size);
    if (path.isEmpty())
        return 0;
    std::vector<TPaletteColor> palette;
    if (!ImportAcoPalette(path, palette))
        return 0;
    // What was read exports and imports again to the same colours.
    const QString out = GetPrivateTempFolder() + QStringLiteral("out.aco");
    std::vector<TPaletteColor> back;
    if (!ExportAcoPalette(out, palette) || !ImportAcoPalette(out, back) || back.size() != palette.size())
        __builtin_trap();
    for (size_t i = 0; i < back.size(); ++i)
        if (back[i].colour != palette[i].colour)
            __builtin_trap();
    return 0;
}
