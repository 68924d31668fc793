// Reads arbitrary bytes as a ".kvg" and as a gradient set, builds both colour tables of what it read, then
// writes it and reads that again.
// fuzz-link: fileio

#include "fileio/gradient_file.h"
#include "tests/fuzz/packed_input.h"
#include "tools/base/gradient_lut.h"

#include <QByteArray>

#include <cstdlib>

namespace {

// The tables of the first gradients (a set of thousands would only repeat the work).
void BuildTables(const std::vector<CGradient>& set)
{
    CGradientLut lut(255), lut64(65535);
    for (size_t i = 0; i < set.size() && i < 4; ++i) {
        if (!set[i].BuildLut(lut, 0xFF102030u, 0xFFF0E0D0u) || !set[i].BuildLut64(lut64, 0xFF102030u, 0xFFF0E0D0u))
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<CGradient> imported;
    if (ImportGradient(QByteArray(reinterpret_cast<const char*>(data), int(size)), QStringLiteral("f.kvg"), imported, 0)) {
        BuildTables(imported);
        const QString path = WriteFuzzInput("fuzz_out.kvg", nullptr, 0);
        std::vector<CGradient> again;
        if (path.isEmpty() || !ExportGradient(path, imported[0]) || !ImportGradient(path, again, 0) ||
            again[0].GetStopCount() != imported[0].GetStopCount() || !(again[0].prop == imported[0].prop))
            std::abort();
    }
    const QString path = WriteFuzzInput("grad.xml", data, size);
    if (path.isEmpty())
        return 0;
    std::vector<CGradient> set;
    if (!LoadGradientSet(path, set))
        return 0;
    BuildTables(set);
    const QString out = path + QStringLiteral(".out");
    std::vector<CGradient> again;
    if (!SaveGradientSet(out, set) || !LoadGradientSet(out, again) || again.size() != set.size())
        std::abort();
    return 0;
}
