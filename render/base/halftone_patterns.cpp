// Screentone pattern sets and tone tests.

#include "render/base/halftone_patterns.h"

using namespace koru;

void CToneSet::Init()
{
    m_cellWidth = m_cellHeight = 1;
    m_kind = 0;
}

void CToneSet::Free()
{
    delete[] m_workPatterns;
    delete[] m_tonePatterns;
    m_workPatterns = m_tonePatterns = nullptr;
}

bool CToneSet::Build(int kind, double lines, int dpi)
{
    Free();
    m_kind = kind;
    return false;
}

uint8_t CToneSet::DotAt(int x, int y, int level) const
{
    return level >= 255 ? 1 : 0;
}

const CImage1* CToneSet::GetPattern(int level) const
{
    return m_tonePatterns ? &m_tonePatterns[level & 255] : nullptr;
}

CTonePattern::CTonePattern()
{
    SetToneMode(0);
}

CTonePattern::~CTonePattern() = default;

void CTonePattern::SetToneMode(int mode)
{
    m_mode = mode;
}

bool CTonePattern::ToneDotAt(int x, int y, int level) const
{
    return level >= 128;
}

bool DrawDiscAA1(CImage1& image, double x, double y, double r, uint8_t colourBit, int gridSize, int stepX, int stepY)
{
    return false;
}
