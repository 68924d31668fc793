#pragma once
// The optional mask of a layer and its watercolour-edge effect.

#include <cstdint>

#include "core/image/image.h"
#include "core/image/rect.h"
#include "core/tile/tiled_image.h"
#include "render/base/mipmap.h"

class CDocument;

// A 16-bit image with its own canvas offset: 0 leaves the layer as it is, larger values hide it more.
class CLayerMask {
public:
    CLayerMask();
    CLayerMask(const CLayerMask&) = delete;
    CLayerMask& operator=(const CLayerMask&) = delete;

    CDocument* GetOwner() const { return m_owner; }
    void SetOwner(CDocument* document) { m_owner = document; }
    bool IsEnabled() const { return m_enabled != 0; }
    void SetEnabled(bool on) { m_enabled = on ? 1 : 0; }
    int GetOffsetX() const { return m_ofsx; }
    int GetOffsetY() const { return m_ofsy; }
    void SetOffset(int x, int y)
    {
        m_ofsx = x;
        m_ofsy = y;
    }
    bool HasNoOffset() const { return m_ofsx == 0 && m_ofsy == 0; }
    int GetWidth() const { return m_image.Width(); }
    int GetHeight() const { return m_image.Height(); }

    koru::CImageTile16& GetImage() { return m_image; }
    const koru::CImageTile16& GetImage() const { return m_image; }
    CMipmap16& GetPyramid() { return m_pyramid; }
    const CMipmap16& GetPyramid() const { return m_pyramid; }
    koru::CImage16& GetThumbnail() { return m_thumbnail; }
    const koru::CImage16& GetThumbnail() const { return m_thumbnail; }

    // Sizes the image (all values 0) and its pyramid.
    bool Resize(int w, int h);
    // Every tile freed (all values 0) and pyramid levels 1..10 cleared.
    void Clear();
    // Image, enabled flag and offset copied from src; pyramid rebuilt and compacted, thumbnail rendered.
    bool CopyFrom(const CLayerMask& src);
    // After the image changed size.
    void ResizePyramid();
    void ResizeMipmaps() { ResizePyramid(); }
    // The whole pyramid rebuilt and compacted, then the thumbnail.
    void RebuildMipmaps();
    // The pyramid over a rectangle of mask pixels, rebuilt and compacted there, then the thumbnail.
    void RebuildMipmapsRect(int x, int y, int w, int h);
    void RebuildMipmapsRect(const TRect& r) { RebuildMipmapsRect(r.x, r.y, r.w, r.h); }
    // The thumbnail: the mask size fitted into size x size, area-resampled from the smallest pyramid level
    // that is at most twice as large; 0 where the level holds nothing. Without a size: the owner's
    // layer thumbnail size.
    void UpdateThumbnail(int size);
    void UpdateThumbnail();

private:
    CDocument* m_owner = nullptr;  // not owned
    uint8_t m_enabled = 1;
    int m_ofsx = 0;
    int m_ofsy = 0;
    koru::CImageTile16 m_image;
    CMipmap16 m_pyramid;  // level 0 = m_image
    koru::CImage16 m_thumbnail;
};

// The watercolour-edge look of a layer: the rim of painted areas darkened and saturated in a result image
// that the compositor draws in place of the layer's 32-bit pixels. Its images take the layer's size only
// while the kind is not 0, so a layer without the effect holds none of them.
//
// The 32-bit render: an edge map (strength 0..255 from the alpha gradient, written above 16), widened by a
// falloff maximum filter of radius width - 1, recolours a copy of the pixels (more saturation, then black
// over it with the alpha kept). A rectangle render reads the source width + 1 pixels around the rectangle
// and changes the edge map and the result only inside it. The 1- and 8-bit renders detect no edge: the
// result is the source drawn in the layer colour.
class CLayerEdgeEffect {
public:
    static constexpr int kMaxWidth = 10;

    CLayerEdgeEffect();
    CLayerEdgeEffect(const CLayerEdgeEffect&) = delete;
    CLayerEdgeEffect& operator=(const CLayerEdgeEffect&) = delete;

    int GetKind() const { return m_kind; }
    // Any value; a kind other than 0 gives the images the layer's size.
    void SetKind(int kind);
    int GetWidth() const { return m_width; }
    // 1..10.
    void SetWidth(int width) { m_width = width <= 0 ? 1 : width > kMaxWidth ? kMaxWidth : width; }
    int GetStrength() const { return m_strength; }
    // Any value; the renders use it held to 0..255.
    void SetStrength(int strength) { m_strength = strength; }
    // Kind 1 or 2 (what a file stores).
    bool IsOn() const { return m_kind == 1 || m_kind == 2; }
    // Kind, width and strength; no image.
    void CopySettingsFrom(const CLayerEdgeEffect& src);

    // The layer's size; the images follow it while the kind is not 0 (cleared).
    void Resize(int w, int h);
    // Both edge maps and the result emptied; result pyramid levels cleared.
    void Clear();
    // Re-renders the result from the layer's pixels, over a rectangle of layer pixels or (null) the whole
    // image; kind 0 clears. The images take the source's size when it differs.
    void RenderFrom32(const koru::CImageTile32& image32, const TRect* rect);
    void RenderFrom8(const koru::CImageTile8& image8, const TRect* rect, uint32_t colour);
    void RenderFrom1(const koru::CImageTile1& image1, const TRect* rect, uint32_t colour);

    koru::CImageTile8& GetEdgeMap() { return m_edgeMap; }
    const koru::CImageTile8& GetEdgeMap() const { return m_edgeMap; }
    koru::CImageTile8& GetRectEdgeMap() { return m_rectEdgeMap; }
    koru::CImageTile32& GetResult() { return m_result; }
    const koru::CImageTile32& GetResult() const { return m_result; }
    CMipmap32& GetResultPyramid() { return m_resultPyramid; }
    const CMipmap32& GetResultPyramid() const { return m_resultPyramid; }

private:
    // The images sized w x h (cleared when the size changes); false, with everything cleared, for an
    // empty size or when memory runs out.
    bool SizeImages(int w, int h);
    void FreeImages();
    // 0 for kind 1, 1 for kind 2, -1 for any other kind.
    int Mode() const { return m_kind == 1 ? 0 : m_kind == 2 ? 1 : -1; }

    koru::CImageTile8 m_edgeMap;
    koru::CImageTile8 m_rectEdgeMap;  // empty between renders
    koru::CImageTile32 m_result;
    CMipmap32 m_resultPyramid;  // level 0 = m_result
    int m_kind = 0;             // 0 none, 1 watercolour edge, 2 with stronger darkening
    int m_width = 3;            // edge width in pixels
    int m_strength = 255;
    int m_layerWidth = 0;
    int m_layerHeight = 0;
};
