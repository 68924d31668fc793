#include "objects/base/material.h"

#include <utility>

void CMaterial::CopyFrom(const CMaterial& src, CDocument* document)
{
    m_owner = document;
    if (&src == this)
        return;
    m_params = src.m_params;
    ClearBitmap();
    // A depth without an image yet (a text not rendered) is copied as it is.
    bool ok = true;
    switch (src.m_depth) {
    case 32: ok = src.m_bitmap32.Width() == 0 || m_bitmap32.CopyFrom(src.m_bitmap32); break;
    case 8: ok = src.m_bitmap8.Width() == 0 || m_bitmap8.CopyFrom(src.m_bitmap8); break;
    case 1: ok = src.m_bitmap1.Width() == 0 || m_bitmap1.CopyFrom(src.m_bitmap1); break;
    default: break;
    }
    m_depth = ok ? src.m_depth : 0;
}

// ---- Setters by kind ----

void CMaterial::SetRect(int x, int y, int w, int h)
{
    m_params.kind = kKindRect;
    m_params.rect = TRect(x, y, w, h);
}

void CMaterial::SetEllipse(int x, int y, int w, int h)
{
    m_params.kind = kKindEllipse;
    m_params.rect = TRect(x, y, w, h);
}

void CMaterial::SetFrameRect(int x, int y, int w, int h, int width)
{
    if (w < 0) {
        x += w;
        w = -w;
    }
    if (h < 0) {
        y += h;
        h = -h;
    }
    m_params.kind = kKindFrameRect;
    m_params.rect = TRect(x, y, w, h);
    m_params.r = width;
}

void CMaterial::SetPolygon(const std::vector<TPointD>& points, bool round, double roundRate)
{
    m_params.kind = kKindPolygon;
    m_params.points = points;
    m_params.round = round;
    m_params.roundRate = roundRate;
}

void CMaterial::SetFrame(const std::vector<TPointD>& points, int width)
{
    m_params.kind = kKindFrame;
    m_params.points = points;
    m_params.r = width;
}

void CMaterial::SetLine(const std::vector<TPointD>& points, bool round, double roundRate, int width)
{
    m_params.kind = kKindLine;
    m_params.points = points;
    m_params.round = round;
    m_params.roundRate = roundRate;
    m_params.r = width;
}

void CMaterial::SetStroke(const std::vector<TPoint3D>& points, int width, double m)
{
    m_params.kind = kKindStroke;
    m_params.points3 = points;
    m_params.r = width;
    m_params.m = m;
}

void CMaterial::SetTextKind(const QString& name)
{
    m_params.kind = kKindText;
    m_depth = 32;
    SetName(name);
}

void CMaterial::SetComicPageGuide(const QString& name)
{
    m_params.kind = kKindComic;
    SetName(name);
}

void CMaterial::SetStage3D(const QString& name)
{
    m_params.kind = kKind3D;
    SetName(name);
    m_params.rect = TRect(0, 0, 640, 480);
    m_params.stage.Reset();
}

void CMaterial::SetPosition(int x, int y)
{
    switch (m_params.kind) {
    case kKindRect:
    case kKindEllipse:
    case kKindFrameRect:
    case kKindImage:
    case kKindText:
    case kKind3D:
        m_params.rect.x = x;
        m_params.rect.y = y;
        break;
    default:
        break;
    }
}

// ---- Bitmaps ----

int CMaterial::GetBitmapWidth() const
{
    return m_depth == 32 ? m_bitmap32.Width() : m_depth == 8 ? m_bitmap8.Width() : m_depth == 1 ? m_bitmap1.Width() : 1;
}

int CMaterial::GetBitmapHeight() const
{
    return m_depth == 32   ? m_bitmap32.Height()
           : m_depth == 8 ? m_bitmap8.Height()
           : m_depth == 1 ? m_bitmap1.Height()
                          : 1;
}

void CMaterial::ClearBitmap()
{
    m_bitmap32.FreeTiles();
    m_bitmap8.FreeTiles();
    m_bitmap1.FreeTiles();
    m_depth = 0;
}

namespace {

constexpr int kMaxBitmapSide = 65536;

bool SideInRange(int w, int h) { return w >= 1 && h >= 1 && w <= kMaxBitmapSide && h <= kMaxBitmapSide; }

}  // namespace

bool CMaterial::NewBitmap(int depth, int w, int h, int kind)
{
    if ((depth != 32 && depth != 8 && depth != 1) || !SideInRange(w, h))
        return false;
    ClearBitmap();
    const bool ok = depth == 32 ? m_bitmap32.Resize(w, h) : depth == 8 ? m_bitmap8.Resize(w, h) : m_bitmap1.Resize(w, h);
    if (!ok) {
        ClearBitmap();
        return false;
    }
    m_depth = depth;
    m_params.kind = kind;
    m_params.rect = TRect(0, 0, w, h);
    UpdatePreview();
    DrawPreview();
    return true;
}

template <class TTiled>
static bool CopyBitmap(TTiled& dst, const TTiled& src)
{
    return SideInRange(src.Width(), src.Height()) && dst.CopyFrom(src);
}

bool CMaterial::SetBitmap32(const koru::CImageTile32& image, int kind)
{
    koru::CImageTile32 copy;
    if (!CopyBitmap(copy, image) || !NewBitmap(32, image.Width(), image.Height(), kind))
        return false;
    return m_bitmap32.CopyFrom(copy);
}

bool CMaterial::SetBitmap8(const koru::CImageTile8& image, int kind)
{
    koru::CImageTile8 copy;
    if (!CopyBitmap(copy, image) || !NewBitmap(8, image.Width(), image.Height(), kind))
        return false;
    return m_bitmap8.CopyFrom(copy);
}

bool CMaterial::SetBitmap1(const koru::CImageTile1& image, int kind)
{
    koru::CImageTile1 copy;
    if (!CopyBitmap(copy, image) || !NewBitmap(1, image.Width(), image.Height(), kind))
        return false;
    return m_bitmap1.CopyFrom(copy);
}

bool CMaterial::SetImage(const koru::CImage32* image32, const koru::CImage8* image8, const koru::CImage1* image1,
                         int x, int y, int dpi)
{
    const koru::CImageBase* image = image32 ? static_cast<const koru::CImageBase*>(image32)
                                    : image8 ? static_cast<const koru::CImageBase*>(image8)
                                             : static_cast<const koru::CImageBase*>(image1);
    if (!image || !SideInRange(image->Width(), image->Height()))
        return false;
    const int w = image->Width(), h = image->Height();
    bool ok;
    if (image32) {
        koru::CImageTile32 tiled;
        ok = tiled.CopyFromImage32(*image32) && SetBitmap32(tiled, m_params.kind);
    } else if (image8) {
        koru::CImageTile8 tiled;
        ok = tiled.CopyFromImage(*image8) && SetBitmap8(tiled, m_params.kind);
    } else {
        koru::CImageTile1 tiled;
        ok = tiled.Resize(w, h);
        for (int yy = 0; ok && yy < h; ++yy)
            for (int xx = 0; xx < w; ++xx) {
                uint8_t bit = 0;
                image1->GetPixel(&bit, xx, yy);
                if (bit)
                    tiled.SetPixel(xx, yy, 1);
            }
        ok = ok && SetBitmap1(tiled, m_params.kind);
    }
    if (!ok)
        return false;
    m_params.rect = TRect(x, y, w, h);
    m_params.dpi = dpi;
    return true;
}

void CMaterial::ComputeOutline(std::vector<std::vector<TPointD>>& outline, double dx, double dy) const
{
    outline.clear();
    const TMaterialParams& p = m_params;
    switch (p.kind) {
    case kKindPolygon:
    case kKindFrame:
    case kKindLine: {
        std::vector<TPointD> line;
        line.reserve(p.points.size());
        for (const TPointD& q : p.points)
            line.emplace_back(q.x + dx, q.y + dy);
        outline.push_back(std::move(line));
        break;
    }
    case kKindRect:
    case kKindEllipse:
    case kKindFrameRect:
    case kKindImage:
    case kKindText:
    case kKind3D: {
        const double x0 = p.rect.x + dx, y0 = p.rect.y + dy;
        const double x1 = x0 + p.rect.w, y1 = y0 + p.rect.h;
        outline.push_back({TPointD(x0, y0), TPointD(x1, y0), TPointD(x1, y1), TPointD(x0, y1)});
        break;
    }
    default:
        break;
    }
}
