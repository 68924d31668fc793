#include <algorithm>

#include "canvas/base/view_options.h"
#include "document/document.h"
#include "document/layer.h"
#include "filters/base/histogram.h"

namespace {

constexpr int kLevels = 10;
constexpr int kDefaultThumbnailSize = 36;
constexpr int kHistogramSide = 768;

template <class TTiles>
bool HasContent(const TTiles& tiles)
{
    return !tiles.GetUsedRect().IsEmpty();
}

// Target pixel (i, j) takes the pixel of the region at its nearest position.
template <class TTiles, class TTarget, class TConvert>
void SampleRegion(const TTiles& src, const TRect& region, TTarget& dst, const TConvert& convert)
{
    const int tw = dst.Width(), th = dst.Height();
    for (int j = 0; j < th; ++j) {
        const int sy = region.y + int(int64_t(j) * region.h / th);
        auto* row = dst.RowAddress(j);
        for (int i = 0; i < tw; ++i) {
            const int sx = region.x + int(int64_t(i) * region.w / tw);
            typename TTiles::Value v = 0;
            src.GetPixel(&v, sx, sy);
            row[i] = convert(v);
        }
    }
}

template <class TTiles, class TTarget>
void SampleRegion(const TTiles& src, const TRect& region, TTarget& dst)
{
    SampleRegion(src, region, dst, [](typename TTiles::Value v) { return v; });
}

// The region of level l for a used rectangle of level 0.
TRect ScaleRegion(const TRect& used, int level, const TSize& levelSize, bool crop)
{
    if (!crop)
        return TRect(0, 0, levelSize.width, levelSize.height);
    const double f = HalfPower(level);
    TRect r(int(used.x * f), int(used.y * f), std::max(1, int(used.w * f)), std::max(1, int(used.h * f)));
    return r;
}

// Draws the pyramid level of a thumbnail into target: empty levels give 0.
template <class TMipmap, class TTarget>
void DrawThumbnailLevel(const TMipmap& pyramid, int level, const TRect& used, bool crop, TTarget& target)
{
    const auto* image = pyramid.GetLevel(level);
    if (!image || !HasContent(*image)) {
        target.Fill(0);
        return;
    }
    SampleRegion(*image, ScaleRegion(used, level, image->Size(), crop), target);
}

}  // namespace

// ---- Whole and rectangle refresh ----

void CLayer::Refresh(bool withThumbnail)
{
    const int w = GetWidth(), h = GetHeight();
    switch (GetKind()) {
    case kLayer64bpp:
        m_pyramid64.Rebuild();
        m_pyramid64.CompactRect(0, 0, w, h);
        break;
    case kLayer32bpp:
    case kLayerPen:
    case kLayerText:
        m_pyramid32.Rebuild();
        m_pyramid32.CompactRect(0, 0, w, h);
        break;
    case kLayer16bpp:
        m_pyramid16.Rebuild();
        m_pyramid16.CompactRect(0, 0, w, h);
        break;
    case kLayer8bpp:
        m_pyramid8.Rebuild();
        m_pyramid8.CompactRect(0, 0, w, h);
        break;
    case kLayer1bpp:
        m_pyramid1.ResizeAndRebuild();
        m_pyramid1.CompactRect(0, 0, w, h);
        break;
    case kLayerVector:
        RasterizeVector();
        break;
    default:
        break;
    }
    UpdateEdgeEffect(nullptr);
    if (GetKind() == kLayer8bpp)
        RenderHalftone();
    UpdateBoundsCache();
    if (withThumbnail)
        UpdateThumbnail();
}

void CLayer::RefreshRect(int x, int y, int w, int h, bool withThumbnail)
{
    switch (GetKind()) {
    case kLayer64bpp:
        m_pyramid64.RebuildRect(x, y, w, h, kLevels);
        m_pyramid64.CompactRect(x, y, w, h);
        break;
    case kLayer32bpp:
    case kLayerPen:
        m_pyramid32.RebuildRect(x, y, w, h, kLevels);
        m_pyramid32.CompactRect(x, y, w, h);
        break;
    case kLayer16bpp:
        m_pyramid16.RebuildRect(x, y, w, h, kLevels);
        m_pyramid16.CompactRect(x, y, w, h);
        break;
    case kLayer8bpp:
        m_pyramid8.RebuildRect(x, y, w, h, kLevels);
        m_pyramid8.CompactRect(x, y, w, h);
        break;
    case kLayer1bpp:
        m_pyramid1.RebuildRectFromBits(TRect(x, y, w, h), kLevels);
        m_pyramid1.CompactRect(x, y, w, h);
        break;
    case kLayerVector:
        RasterizeVector();
        break;
    default:
        break;
    }
    const TRect rect(x, y, w, h);
    UpdateEdgeEffect(&rect);
    RenderHalftoneRect(x, y, w, h);
    UpdateBoundsCache();
    if (withThumbnail)
        UpdateThumbnail();
}

void CLayer::UpdateEdgeEffect(const TRect* rect)
{
    if (m_edgeEffect.GetKind() == 0)
        return;
    switch (GetKind()) {
    case kLayer32bpp:
    case kLayerText:
    case kLayerPen:
        m_edgeEffect.RenderFrom32(m_image32, rect);
        break;
    case kLayer8bpp:
        m_edgeEffect.RenderFrom8(m_image8, rect, m_props.color);
        break;
    case kLayer1bpp:
        m_edgeEffect.RenderFrom1(m_image1, rect, m_props.color);
        break;
    default:
        break;
    }
}

void CLayer::RasterizeVector()
{
    if (!IsVector())
        return;
    m_image32.Clear();
    m_pyramid32.Rebuild();
}

// ---- Halftone ----

void CLayer::RenderHalftone()
{
    if (GetKind() != kLayer8bpp)
        return;
    m_image1.Clear();
    m_pyramid1.ClearLevels();
    const TRect used = m_image8.GetUsedRect();
    RenderHalftoneRect(used.x, used.y, used.w, used.h);
}

void CLayer::RenderHalftoneRect(int x, int y, int w, int h)
{
    if (GetKind() != kLayer8bpp || m_props.halftoneType == 0 || !m_halftone || !m_halftone->IsBuilt())
        return;
    TRect r(x, y, w, h);
    if (!ClipRectToSize(m_image1.Size(), r))
        return;
    r.AlignOutward(128);
    const CHalftonePatterns& patterns = *m_halftone;
    auto phase = [](int offset, int cell) {
        if (cell <= 0)
            return 0;
        const int rem = offset % cell;
        return offset < 0 && rem != 0 ? cell + rem : 0;
    };
    const int doubled = patterns.GetKind() == 1 ? 2 : 1;
    const int phaseX = phase(m_props.ofsx, patterns.GetCellWidth() * doubled);
    const int phaseY = phase(m_props.ofsy, patterns.GetCellHeight() * doubled);
    const int c0 = r.x / 128, c1 = std::min((r.x + r.w + 127) / 128, m_image1.TilesX());
    const int r0 = r.y / 128, r1 = std::min((r.y + r.h + 127) / 128, m_image1.TilesY());
    for (int row = r0; row < r1; ++row) {
        for (int col = c0; col < c1; ++col) {
            const koru::CImage8* src = m_image8.GetTile(col, row);
            const uint8_t uniform = m_image8.UniformValue(col, row);
            if (!src && uniform == 0) {
                m_image1.SetTileValue(col, row, m_image1.DefaultValue());
                continue;
            }
            koru::CImage1* dst = m_image1.TileAllocChecked(col, row);
            if (!dst)
                continue;
            for (int j = 0; j < 128; ++j) {
                const uint8_t* srcRow = src ? src->RowAddress(j) : nullptr;
                for (int i = 0; i < 128; ++i) {
                    const uint8_t v = srcRow ? srcRow[i] : uniform;
                    dst->SetPixelUnchecked(i, j,
                                           patterns.DotAt(col * 128 + phaseX + i, row * 128 + phaseY + j, v));
                }
            }
        }
    }
    m_pyramid1.RebuildRectFromBits(r, kLevels);
}

// ---- Thumbnails ----

void CLayer::UpdateThumbnail()
{
    RenderThumbnail(&m_thumb64, &m_thumb32, &m_thumb16, &m_thumb8);
    m_thumbPending = false;
}

void CLayer::ReadyThumbnails() const
{
    if (!m_thumbPending)
        return;
    RenderThumbnail(&m_thumb64, &m_thumb32, &m_thumb16, &m_thumb8);
    m_thumbPending = false;
}

void CLayer::RenderThumbnail(koru::CImage64* thumb64, koru::CImage32* thumb32, koru::CImage16* thumb16,
                             koru::CImage8* thumb8) const
{
    if (!thumb64 || !thumb32 || !thumb16 || !thumb8)
        return;
    const int kind = GetKind();
    if (kind == kLayerAdjust) {
        thumb64->Resize(1, 1);
        thumb32->Resize(1, 1);
        thumb16->Resize(1, 1);
        thumb8->Resize(1, 1);
        return;
    }
    const CViewOptions* view = m_owner ? m_owner->GetViewOptions() : nullptr;
    const int box = view ? view->layerThumbnailSize : kDefaultThumbnailSize;
    int srcW = kind == kLayerFolder || kind == kLayerVector || kind == kLayerPen ? m_width : GetWidth();
    int srcH = kind == kLayerFolder || kind == kLayerVector || kind == kLayerPen ? m_height : GetHeight();
    const int fullW = srcW, fullH = srcH;
    TRect used;
    bool crop = false;
    if (IsPixelLayer() && view && view->cropThumbnails) {
        used = GetUsedRect();
        crop = !used.IsEmpty();
        if (crop) {
            srcW = used.w;
            srcH = used.h;
        }
    }
    TRect fit;
    FitSizeKeepAspect(box, box, srcW, srcH, fit);
    thumb64->Resize(fit.w, fit.h);
    thumb32->Resize(fit.w, fit.h);
    thumb16->Resize(fit.w, fit.h);
    thumb8->Resize(fit.w, fit.h);
    thumb64->Fill(0);
    thumb32->Fill(0);
    thumb16->Fill(0);
    thumb8->Fill(0);
    const int tw = thumb32->Width(), th = thumb32->Height();
    const int level = CMipmap32::LevelForSize(srcW, srcH, tw, th);
    const TRect region0 = crop ? used : TRect(0, 0, fullW, fullH);
    switch (kind) {
    case kLayer64bpp:
        if (level == 0)
            HasContent(m_image64) ? SampleRegion(m_image64, region0, *thumb64) : thumb64->Fill(0);
        else
            DrawThumbnailLevel(m_pyramid64, level, used, crop, *thumb64);
        break;
    case kLayer32bpp:
    case kLayerVector:
    case kLayerText:
    case kLayerPen:
        if (level == 0)
            HasContent(m_image32) ? SampleRegion(m_image32, region0, *thumb32) : thumb32->Fill(0);
        else
            DrawThumbnailLevel(m_pyramid32, level, used, crop, *thumb32);
        break;
    case kLayer16bpp:
        if (level == 0)
            HasContent(m_image16) ? SampleRegion(m_image16, region0, *thumb16) : thumb16->Fill(0);
        else
            DrawThumbnailLevel(m_pyramid16, level, used, crop, *thumb16);
        break;
    case kLayer8bpp:
        if (level == 0)
            HasContent(m_image8) ? SampleRegion(m_image8, region0, *thumb8) : thumb8->Fill(0);
        else
            DrawThumbnailLevel(m_pyramid8, level, used, crop, *thumb8);
        break;
    case kLayer1bpp:
        if (level == 0) {
            if (HasContent(m_image1))
                SampleRegion(m_image1, region0, *thumb8, [](uint8_t bit) { return uint8_t(bit & 1 ? 255 : 0); });
        } else {
            DrawThumbnailLevel(m_pyramid1, level, used, crop, *thumb8);
        }
        break;
    default:
        break;
    }
}

// ---- Histograms ----

void CLayer::UpdateHistograms()
{
    m_histogramStale = 0;
    m_histograms.reset();
    const int kind = GetKind();
    if (kind != kLayer64bpp && kind != kLayer32bpp && kind != kLayer8bpp)
        return;
    const int w = GetWidth(), h = GetHeight();
    int level = kLevels;
    for (int l = 0; l < kLevels; ++l) {
        const double f = HalfPower(l + 1);
        if (w * f <= kHistogramSide && h * f <= kHistogramSide) {
            level = l;
            break;
        }
    }
    auto set = std::make_unique<THistogramSet>();
    if (kind == kLayer64bpp) {
        const koru::CImageTile64* image = level == 0 ? &m_image64 : m_pyramid64.GetLevel(level);
        if (image) {
            AccumulateHistogramTile64(*image, set->all);
            AccumulateHistogramRgbTile64(*image, set->red, set->green, set->blue);
        }
    } else if (kind == kLayer32bpp) {
        const koru::CImageTile32* image = level == 0 ? &m_image32 : m_pyramid32.GetLevel(level);
        if (image) {
            AccumulateHistogramTile32(*image, set->all);
            AccumulateHistogramRgbTile32(*image, set->red, set->green, set->blue);
        }
    } else {
        const koru::CImageTile8* image = level == 0 ? &m_image8 : m_pyramid8.GetLevel(level);
        if (image)
            AccumulateHistogramTile8(*image, set->all);
    }
    m_histograms = std::move(set);
}

const THistogramSet& CLayer::GetHistograms() const
{
    static const THistogramSet kZero;
    return m_histograms ? *m_histograms : kZero;
}
