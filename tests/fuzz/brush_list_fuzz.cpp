// Reads arbitrary bytes as a brush list, then writes what it read and reads that again.
// fuzz-link: fileio brush brush_base

#include "fileio/brush_list_xml.h"
#include "tests/fuzz/packed_input.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = WriteFuzzInput("BrushNew.xml", data, size);
    if (path.isEmpty())
        return 0;
    std::vector<CBrushInfo> brushes;
    std::vector<TBrushGroup> groups;
    int active = 0, scroll = 0;
    const bool read = ReadBrushList(path, brushes, groups, active, scroll);
    if (!read)
        return 0;
    const QString again = path + QStringLiteral(".out");
    if (!WriteBrushList(again, brushes, groups, active, scroll))
        std::abort();
    std::vector<CBrushInfo> brushes2;
    std::vector<TBrushGroup> groups2;
    if (!ReadBrushList(again, brushes2, groups2, active, scroll) || brushes2.size() != brushes.size() ||
        groups2.size() != groups.size())
        std::abort();
    return 0;
}
