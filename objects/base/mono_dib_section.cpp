/*
 * Makes a black greyscale QImage to paint on through GetDC, then packs what was painted into one
 * bit per pixel in CopyTo.
 */
#include "objects/base/mono_dib_section.h"

#include <QImage>

#include <cstdint>

// Defined here because the unique_ptr can destroy a QImage only where that class is complete.
CMonoDibSection::CMonoDibSection() = default;
CMonoDibSection::~CMonoDibSection() = default;

bool CMonoDibSection::Create(int w, int h)
{
    Release();
    if (w < 1 || h < 1)
        return false;
    auto image = std::make_unique<QImage>(w, h, QImage::Format_Grayscale8);
    if (image->isNull())
        return false;
    image->fill(0);
    m_image = std::move(image);
    m_width = w;
    m_height = h;
    m_bitCount = 1;
    return true;
}

bool CMonoDibSection::CopyTo(koru::CImage1& out) const
{
    if (!m_image || m_bitCount != 1)
        return false;
    if (!out.Resize(m_width, m_height) || out.Width() != m_width || out.Height() != m_height)
        return false;
    const int fullBytes = m_width / 8, rest = m_width % 8;
    for (int y = 0; y < m_height; ++y) {
        const uint8_t* src = m_image->constScanLine(y);
        uint8_t* dst = out.RowAddress(y);
        // The top bit of a byte is the threshold: 127 >> 7 is 0, 128 >> 7 is 1. The leftmost pixel
        // of eight goes to bit 0.
        for (int b = 0; b < fullBytes; ++b, src += 8) {
            uint8_t bits = 0;
            for (int i = 0; i < 8; ++i)
                bits |= uint8_t((src[i] >> 7) << i);
            dst[b] = bits;
        }
        // A width of 10 leaves 2 pixels for a last byte whose upper 6 bits stay 0.
        if (rest) {
            uint8_t bits = 0;
            for (int i = 0; i < rest; ++i)
                bits |= uint8_t((src[i] >> 7) << i);
            dst[fullBytes] = bits;
        }
    }
    return true;
}

void CMonoDibSection::Release()
{
    m_image.reset();
    m_width = m_height = 0;
}
