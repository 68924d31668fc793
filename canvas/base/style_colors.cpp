/*
 * Picks interface colours from dark and light pairs by one shared flag, and tints rectangles for
 * selection and hover. The colour getters load the flag anew on each call, so code that keeps a
 * returned colour must ask again after setDarkStyle.
 */
#include "canvas/base/style_colors.h"

#include <atomic>

#include "core/image/image.h"

namespace {

// Relaxed order is enough because no other data is published through the flag. Two colours fetched
// around a change can still come from different styles.
std::atomic<bool> g_darkStyle{false};

constexpr uint32_t kHighlightColor = 0xFF80C4F7u;

uint32_t ByStyle(uint32_t dark, uint32_t light) { return IsDarkStyle() ? dark : light; }

}  // namespace

void setDarkStyle(bool dark) { g_darkStyle.store(dark, std::memory_order_relaxed); }
bool IsDarkStyle() { return g_darkStyle.load(std::memory_order_relaxed); }

uint32_t PreviewBackColor() { return ByStyle(0xFF202020u, 0xFFFFFFFFu); }
uint32_t PreviewForeColor() { return ByStyle(0xFFC0C0C0u, 0xFF000000u); }
uint32_t ListBackColor() { return ByStyle(0xFF505050u, 0xFFFFFFFFu); }
uint32_t ListMidColor() { return ByStyle(0xFFA0A0A0u, 0xFF808080u); }
uint32_t ListTextColor() { return ByStyle(0xFF707070u, 0xFF000000u); }
uint32_t SurroundColor() { return ByStyle(0xFF4A4747u, 0xFF707070u); }
uint32_t SwatchBackColor() { return ByStyle(0xFF585858u, 0xFFFFFFFFu); }
uint32_t SwatchFrameColor() { return ByStyle(0xFF404040u, 0xFFE8E8E8u); }
uint32_t PanelBackColor() { return ByStyle(0xFF5C5C5Cu, 0xFFFFFFFFu); }
uint32_t PanelLineColor() { return ByStyle(0xFF4A4747u, 0xFF808080u); }
uint32_t PanelTextColor() { return ByStyle(0xFFFFFFFFu, 0xFF000000u); }

void FillSelectionHighlight(koru::CImage32& image, int x, int y, int w, int h, bool strong)
{
    image.BlendRect(x, y, w, h, kHighlightColor, strong ? 196 : 148);
}

void FillHoverHighlight(koru::CImage32& image, int x, int y, int w, int h)
{
    if (IsDarkStyle())
        image.BlendRect(x, y, w, h, 0xFFFFFFFFu, 12);
    else
        image.BlendRect(x, y, w, h, kHighlightColor, 24);
}
