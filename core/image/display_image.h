#pragma once
// 32-bit images whose pixels live in a window-system image, so that widgets can show them and the platform can
// draw into them without a copy. Both reach their pixels through the virtual addressing of CImage32, so the
// 32-bit operations work on them unchanged.

#include "core/image/image.h"

class QImage;
class QPainter;

namespace koru {

// Pixels in a QImage of Format_RGB32 (0xAARRGGBB words; the alpha byte is ignored when drawn). The rows are
// reached through QImage::scanLine only: Pixels() is null and the image is not contiguous.
class CImageView : public CImage32 {
public:
    // 8 x 8.
    CImageView();
    CImageView(int w, int h);
    ~CImageView() override;
    CImageView(const CImageView&) = delete;
    CImageView& operator=(const CImageView&) = delete;

    bool IsContiguous() const override { return false; }
    void ReleaseBuffer() override;
    // Same size: keeps the pixels. Otherwise a new QImage with undefined contents; sides are not clamped to 1
    // (a negative side counts as 0). False when the QImage cannot be allocated: the view is then 0 x 0 with
    // no pixels.
    bool Resize(int w, int h) override;
    // Null outside the view and while there is no QImage.
    uint32_t* PixelAddress(int x, int y) override;
    const uint32_t* PixelAddress(int x, int y) const override;
    uint32_t* PixelAddressUnchecked(int x, int y) override;
    const uint32_t* PixelAddressUnchecked(int x, int y) const override;

    // Draw at (0, 0), at (x, y), or the part inside rect at its own position. Nothing with a null painter,
    // without a QImage or for an empty rect.
    void Draw(QPainter* painter) const;
    void DrawAt(QPainter* painter, int x, int y) const;
    void DrawRect(QPainter* painter, const TRect& rect) const;

    // The pixel store; null while there is none.
    QImage* Image() { return m_image; }
    const QImage* Image() const { return m_image; }

private:
    QImage* m_image = nullptr;
};

// Pixels in one contiguous top-down block (stride 4 x width), with a QImage of Format_RGB32 over the same
// memory so that QPainter can draw into it (text, the layer list). The block and the QImage exist together,
// exactly when Pixels() is not null. Pixels the QPainter leaves untouched keep their bytes, alpha included;
// callers that need opaque pixels set the alpha afterwards.
class CImageViewWin32 : public CImage32 {
public:
    // 8 x 8.
    CImageViewWin32();
    ~CImageViewWin32() override;
    CImageViewWin32(const CImageViewWin32&) = delete;
    CImageViewWin32& operator=(const CImageViewWin32&) = delete;

    bool IsContiguous() const override { return true; }
    void ReleaseBuffer() override;
    // Same size: keeps the pixels. Otherwise a new block with undefined contents, each side at least 1. False
    // when it cannot be allocated: the view is then 0 x 0 with no pixels.
    bool Resize(int w, int h) override;

    // The QImage to paint into; null while there are no pixels.
    QImage* PaintImage() { return m_paintImage; }
    const QImage* PaintImage() const { return m_paintImage; }

private:
    QImage* m_paintImage = nullptr;
};

}  // namespace koru
