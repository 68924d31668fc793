/*
 * Holds 32-bit pixels in a form QPainter can draw. CImageView lets a QImage own the pixels, while
 * CImageViewWin32 allocates the block itself and wraps a QImage around it. In both, Resize keeps
 * the buffer when the size is unchanged; otherwise it releases the old one first, so the old
 * pixels are lost, and sets the geometry once the outcome is known. A failed allocation leaves a
 * size of 0 x 0.
 */
#include "core/image/display_image.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstddef>
#include <new>

#include "core/util/memory.h"

namespace koru {

// ---- CImageView ----

CImageView::CImageView() : CImageView(8, 8) {}

CImageView::CImageView(int w, int h) : CImage32(TViewInit{})
{
    CImageView::Resize(w, h);
}

CImageView::~CImageView()
{
    delete m_image;
    m_image = nullptr;
    m_pixels = nullptr;
}

void CImageView::ReleaseBuffer()
{
    delete m_image;
    m_image = nullptr;
    m_pixels = nullptr;
}

bool CImageView::Resize(int w, int h)
{
    if (w == m_width && h == m_height)
        return true;
    CImageView::ReleaseBuffer();
    w = std::max(w, 0);
    h = std::max(h, 0);
    // A side of 0 is a valid size here: no QImage is made, Resize still succeeds, and the
    // accessors and drawing calls test for the null image.
    if (w > 0 && h > 0) {
        QImage* image = new (std::nothrow) QImage(w, h, QImage::Format_RGB32);
        // nothrow covers only the QImage object; when Qt cannot allocate the pixels, the object
        // exists but is null, so both are tested.
        if (!image || image->isNull()) {
            delete image;
            // 0 x 0, so that nothing walks rows that do not exist and a retry at the same size allocates.
            SetGeometry(0, 0, 4);
            SetOutOfMemory(true);
            return false;
        }
        m_image = image;
    }
    SetGeometry(w, h, 4);
    return true;
}

uint32_t* CImageView::PixelAddress(int x, int y)
{
    // As unsigned, a negative coordinate becomes a huge value, so one comparison per axis covers
    // both ends.
    if (unsigned(x) >= unsigned(m_width) || unsigned(y) >= unsigned(m_height) || !m_image)
        return nullptr;
    return reinterpret_cast<uint32_t*>(m_image->scanLine(y)) + x;
}

const uint32_t* CImageView::PixelAddress(int x, int y) const
{
    if (unsigned(x) >= unsigned(m_width) || unsigned(y) >= unsigned(m_height) || !m_image)
        return nullptr;
    // constScanLine never detaches, whereas scanLine on a shared QImage would first make a deep
    // copy of the pixels.
    return reinterpret_cast<const uint32_t*>(m_image->constScanLine(y)) + x;
}

uint32_t* CImageView::PixelAddressUnchecked(int x, int y)
{
    // Only the image is tested; x and y must already be in range.
    return m_image ? reinterpret_cast<uint32_t*>(m_image->scanLine(y)) + x : nullptr;
}

const uint32_t* CImageView::PixelAddressUnchecked(int x, int y) const
{
    return m_image ? reinterpret_cast<const uint32_t*>(m_image->constScanLine(y)) + x : nullptr;
}

void CImageView::Draw(QPainter* painter) const
{
    DrawAt(painter, 0, 0);
}

void CImageView::DrawAt(QPainter* painter, int x, int y) const
{
    if (painter && m_image)
        painter->drawImage(x, y, *m_image, 0, 0, m_width, m_height);
}

void CImageView::DrawRect(QPainter* painter, const TRect& rect) const
{
    if (!painter || !m_image)
        return;
    // Clipped here: QPainter reads a source width or height of 0 as "to the image's edge".
    const TRect r = TRect::Intersected(rect, TRect(m_width, m_height));
    // Source and target positions are the same, so a partial repaint lands exactly where Draw puts
    // those pixels.
    if (r.w > 0 && r.h > 0)
        painter->drawImage(r.x, r.y, *m_image, r.x, r.y, r.w, r.h);
}

// ---- CImageViewWin32 ----

CImageViewWin32::CImageViewWin32() : CImage32(TViewInit{})
{
    CImageViewWin32::Resize(8, 8);
}

CImageViewWin32::~CImageViewWin32()
{
    CImageViewWin32::ReleaseBuffer();
}

void CImageViewWin32::ReleaseBuffer()
{
    // The QImage goes first: it only borrows the block.
    delete m_paintImage;
    m_paintImage = nullptr;
    FreeBuffer();
}

bool CImageViewWin32::Resize(int w, int h)
{
    if (w == m_width && h == m_height)
        return true;
    CImageViewWin32::ReleaseBuffer();
    w = std::max(w, 1);
    h = std::max(h, 1);
    const uint64_t rowBytes = uint64_t(w) * 4;
    const uint64_t bytes = rowBytes * uint64_t(h);
    // QImage takes the bytes per line as int, which limits the width to 536,870,911 pixels
    // (2,147,483,644 bytes).
    void* block = (rowBytes <= uint64_t(INT32_MAX) && bytes <= uint64_t(PTRDIFF_MAX)) ? AllocPixels(size_t(bytes))
                                                                                    : AllocPixels(0);
    QImage* image = nullptr;
    if (block) {
        image = new (std::nothrow)
            QImage(static_cast<uchar*>(block), w, h, int(rowBytes), QImage::Format_RGB32);
        if (!image || image->isNull()) {
            delete image;
            image = nullptr;
            // A QImage built on foreign memory does not free it, so the block has to be released
            // separately.
            FreePixels(block);
            block = nullptr;
        }
    }
    if (!block) {
        // 0 x 0 with no pixels: nothing can be drawn into it, and a retry at the same size allocates.
        SetGeometry(0, 0, 4);
        return false;
    }
    // The members are set only after both allocations succeeded, so a failure leaves no pointer to
    // a freed block.
    m_pixels = static_cast<uint8_t*>(block);
    m_paintImage = image;
    SetGeometry(w, h, 4);
    return true;
}

}  // namespace koru
