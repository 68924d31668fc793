#pragma once
// The application's drawing state with the brush engine; every document keeps a pointer to it.

#include <cstdint>

class CPaintContext {
public:
    CPaintContext() = default;
    CPaintContext(const CPaintContext&) = delete;
    CPaintContext& operator=(const CPaintContext&) = delete;

    // ---- Layer commands (paint_context.h) ----
    // The foreground colour (ARGB) with alpha forced to 255.
    uint32_t ForeColor() const { return m_foreColor | 0xFF000000u; }
    void SetForeColor(uint32_t colour) { m_foreColor = colour; }
    // The mean of the foreground's red, green and blue is below 128.
    bool IsForeDark() const
    {
        const uint32_t c = m_foreColor;
        return ((c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF)) < 3 * 128;
    }

private:
    uint32_t m_foreColor = 0xFF000000u;
};
