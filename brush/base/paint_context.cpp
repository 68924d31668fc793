/*
 * Gives the shared drawing state its starting brushes and holds operations that do more than store
 * one value, such as handing over the engine, choosing colours and building the gradient tables.
 */
#include "brush/base/paint_context.h"

#include <utility>

TGradientPreviewCache::TGradientPreviewCache()
{
    image8.SetDefaultValue(255);
    image16.SetDefaultValue(0xFFFF);
}

CPaintContext::CPaintContext()
{
    patternBrush.SetKind(kBrushPattern);
    patternBrush.SetSimple(30.0, true, false, 0.8);
    liquifyBrush.SetKind20();
    liquifyBrush.SetSimple(80.0, true, true, 0.8);
    dotBrush.SetKindDot();
    // Points to a member of this same object, which holds because the class cannot be copied.
    strokeList.brush = &defaultBrush;
}

CPaintContext::~CPaintContext() = default;

void CPaintContext::SetEngine(CBrush* engine, TEngineDelete release)
{
    // The former engine goes through its own release function during this assignment, so passing
    // the engine already held would release the one being stored.
    m_engine = std::unique_ptr<CBrush, TPaintEngineRelease>(engine, TPaintEngineRelease{release});
}

void CPaintContext::SetForeColor(uint32_t colour)
{
    if ((colour >> 24) == 0) {
        transparentColor = true;
        return;
    }
    transparentColor = false;
    foreColor = colour | 0xFF000000u;
}

void CPaintContext::SwapColors() { std::swap(foreColor, backColor); }

void CPaintContext::ResetColors()
{
    foreColor = 0xFF000000u;
    transparentColor = false;
}

int CPaintContext::LeakSizeFromIndex(int index)
{
    switch (index) {
    case 1: return 4;
    case 2: return 8;
    case 3: return 12;
    case 4: return 15;
    default: return 2;
    }
}

bool CPaintContext::RebuildGradientTables(const CGradient& gradient)
{
    gradientCustomType = gradient.GetType();
    gradientCustomSpread = gradient.GetSpread();
    gradientCustomAA = gradient.GetAA();
    // Kept in a variable so that a failure here does not make && skip the second table.
    const bool built8 = gradient.BuildLut(gradientLut, ForeColor(), BackColor());
    return gradient.BuildLut64(gradientLut64, ForeColor(), BackColor()) && built8;
}
