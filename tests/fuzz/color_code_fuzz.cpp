// Reads arbitrary bytes as a pasted clipboard text (UTF-8) through the colour panel's code parser: a text it
// takes gives an opaque colour whose code is its six digits in upper case, and that code reads back the same.
// fuzz-link: core

// The parser needs Qt Core only; its source is compiled here, without the user-interface library.
#include "ui/panels/color_code.cpp"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    uint32_t colour = 0;
    QString digits;
    if (!ParseColorCodeText(text, &colour, &digits))
        return 0;
    if ((colour >> 24) != 0xFFu || digits.size() != 6 || FormatColorCode(colour) != digits.toUpper())
        std::abort();
    uint32_t again = 0;
    QString back;
    if (!ParseColorCodeText(FormatColorCode(colour), &again, &back) || again != colour)
        std::abort();
    return 0;
}
