#pragma once
// An 8-bit greyscale paint surface for text drawn white on black, read back as a 1-bit image.

#include <memory>

#include "core/image/image.h"

class QImage;

class CMonoDibSection {
public:
    CMonoDibSection();
    ~CMonoDibSection();
    CMonoDibSection(const CMonoDibSection&) = delete;
    CMonoDibSection& operator=(const CMonoDibSection&) = delete;

    // A new black section of w x h (rows padded to 4 bytes); any previous one is released first. False, with
    // no section, for a side below 1 or when it cannot be allocated.
    bool Create(int w, int h);
    // The surface to paint on; null while there is no section.
    QImage* GetDC() { return m_image.get(); }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // out becomes w x h, each pixel set where the section's byte is at least half (128), rows top to bottom.
    // False, out unchanged, without a section or when out cannot be sized.
    bool CopyTo(koru::CImage1& out) const;
    void Release();

private:
    std::unique_ptr<QImage> m_image;
    int m_width = 0;
    int m_height = 0;
    int m_bitCount = 1;
};

// The one-bit surface of the multi-line text rasteriser, by the name the panels use.
using CTextMonoSurface = CMonoDibSection;
