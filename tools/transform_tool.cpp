#include "tools/transform_tool.h"

#include <cmath>
#include <new>

#include "document/document.h"
#include "document/layer.h"
#include "objects/base/object_tool.h"
#include "tools/base/selection.h"
#include "tools/transform_pixels.h"

namespace {

using namespace transform_pixels;

void Grow(TRect& r)
{
    if (!r.IsEmpty() && r.w > 0 && r.h > 0)
        r.Inflate(1, 1);
}

template <class TPyramid>
void BuildPyramid(TPyramid& pyramid, typename TPyramid::Source* image)
{
    pyramid.SetSourceAndResize(image);
    if constexpr (std::is_same_v<TPyramid, CMipmap1>)
        pyramid.ResizeAndRebuild();
    else
        pyramid.Rebuild();
}

// The copies of image's part r (image pixels) into out; sel, when set, lies at (selX, selY) relative to
// the copy and limits the moving part. False when memory ran out.
template <class TTiled, class TPyramid>
bool CaptureImage(TTransformImage<TTiled, TPyramid>& out, const TTiled& image, const TRect& r,
                  const koru::CImageTile8* sel, int selX, int selY)
{
    out.saved.reset(new (std::nothrow) TTiled());
    out.moving.reset(new (std::nothrow) TTiled());
    out.pyramid.reset(new (std::nothrow) TPyramid());
    if (!out.saved || !out.moving || !out.pyramid || r.w <= 0 || r.h <= 0 || !out.saved->Resize(r.w, r.h)) {
        out.Release();
        return false;
    }
    CopyRect(*out.saved, 0, 0, image, r.x, r.y, r.w, r.h);
    if (!out.moving->CopyFrom(*out.saved)) {
        out.Release();
        return false;
    }
    if (sel)
        KeepSelected(*out.moving, *sel, selX, selY);
    BuildPyramid(*out.pyramid, out.moving.get());
    return true;
}

// The cut: the selected part erased, or without a selection the whole image cleared.
template <class TTiled>
void TransformToolCutImage(TTiled& image, const koru::CImageTile8* sel, int selX, int selY)
{
    if (sel)
        EraseSelected(image, *sel, selX, selY);
    else
        image.Clear();
}

template <class TTiled, class TPyramid>
void RestoreImage(const TTransformImage<TTiled, TPyramid>& in, TTiled& image, int x, int y)
{
    if (in.saved)
        CopyRect(image, x, y, *in.saved, 0, 0, in.saved->Width(), in.saved->Height());
}

// The tight bounds of the kind's image content, in layer pixels.
TRect KindContentRect(const CLayer& layer)
{
    switch (layer.GetKind()) {
    case kLayer64bpp: return layer.GetTiles64().GetContentRect();
    case kLayer32bpp: return layer.GetTiles32().GetContentRect();
    case kLayer16bpp: return layer.GetTiles16().GetContentRect();
    case kLayer8bpp: return layer.GetTiles8().GetContentRect();
    case kLayer1bpp: return layer.GetTiles1().GetContentRect();
    default: return TRect();
    }
}

bool TakesPart(const CLayer& layer)
{
    return layer.IsPixelLayer();
}

}  // namespace

const koru::CImageTile8* GetSelectionContent(const CDocument& document)
{
    return document.HasSelectionContent() ? &document.GetCurrentSelection()->GetMask() : nullptr;
}

bool CTransformTool::BeginFree(CDocument* document)
{
    if (!Capture(document, true))
        return false;
    m_active = true;
    m_moveFlag = false;
    return true;
}

bool CTransformTool::BeginFloating(CDocument* document, bool cut)
{
    if (!Capture(document, cut))
        return false;
    m_active = true;
    m_moveStarted = true;
    m_moveFlag = true;
    return true;
}

bool CTransformTool::Capture(CDocument* document, bool cut)
{
    Reset();
    if (!document)
        return false;
    m_document = document;
    m_cutSource = cut;
    m_mode = 0;
    m_flipped = false;
    m_offsetX = m_offsetY = m_angle = 0.0;
    m_scaleX = m_scaleY = 1.0;

    const std::vector<int> roots = document->GetSelectionRoots();
    const koru::CImageTile8* sel = GetSelectionContent(*document);
    m_sourceRect.SetEmpty();
    if (sel) {
        m_sourceRect = sel->GetContentRect();
    } else {
        for (int i : roots) {
            CLayer* layer = document->GetLayer(i);
            if (!layer || !TakesPart(*layer))
                continue;
            bool pixels = false, mask = false;
            layer->GetEditTargets(pixels, mask);
            TRect r = pixels ? KindContentRect(*layer) : TRect();
            if (!r.IsEmpty()) {
                r.Offset(layer->GetOffsetX(), layer->GetOffsetY());
                m_sourceRect.Unite(r);
            }
            if (mask && layer->GetMask()) {
                TRect m = layer->GetMask()->GetImage().GetContentRect();
                if (!m.IsEmpty()) {
                    m.Offset(layer->GetMask()->GetOffsetX(), layer->GetMask()->GetOffsetY());
                    m_sourceRect.Unite(m);
                }
            }
        }
    }
    Grow(m_sourceRect);

    for (int i : roots) {
        CLayer* layer = document->GetLayer(i);
        if (layer && TakesPart(*layer))
            CaptureLayer(*layer, i, sel);
    }
    return true;
}

void CTransformTool::CaptureLayer(CLayer& layer, int index, const koru::CImageTile8* sel)
{
    auto entry = std::make_unique<TTransformLayer>();
    entry->layerIndex = index;
    bool pixels = false, mask = false;
    layer.GetEditTargets(pixels, mask);
    const int ox = layer.GetOffsetX(), oy = layer.GetOffsetY();
    const TRect& s = m_sourceRect;
    if (pixels) {
        const TRect r = s.Translated(-ox, -oy);
        ForKindImage(layer, *entry, [&](auto& image, auto& slot) {
            CaptureImage(slot, image, r, sel, -s.x, -s.y);
            if (m_cutSource) {
                TransformToolCutImage(image, sel, -ox, -oy);
                layer.RefreshRect(r, !layer.Is32bpp());
            }
        });
    }
    if (mask && layer.GetMask()) {
        CLayerMask& m = *layer.GetMask();
        CaptureImage(entry->mask, m.GetImage(), s.Translated(-m.GetOffsetX(), -m.GetOffsetY()), sel, -s.x, -s.y);
    }
    m_layers.push_back(std::move(entry));
}

void CTransformTool::RestoreSources()
{
    if (!m_document)
        return;
    const TRect& s = m_sourceRect;
    for (const auto& e : m_layers) {
        CLayer* layer = m_document->GetLayer(e->layerIndex);
        if (!layer)
            continue;
        bool pixels = false, mask = false;
        layer->GetEditTargets(pixels, mask);
        if (pixels) {
            const int x = s.x - layer->GetOffsetX(), y = s.y - layer->GetOffsetY();
            if (ForKindImage(*layer, *e, [&](auto& image, auto& slot) { RestoreImage(slot, image, x, y); }))
                layer->RefreshRect(TRect(x, y, s.w, s.h), true);
        }
        if (mask && layer->GetMask() && e->mask.saved) {
            CLayerMask& m = *layer->GetMask();
            const int x = s.x - m.GetOffsetX(), y = s.y - m.GetOffsetY();
            RestoreImage(e->mask, m.GetImage(), x, y);
            m.RebuildMipmapsRect(x, y, s.w, s.h);
        }
    }
}

void CTransformTool::Reset()
{
    m_layers.clear();
    m_active = false;
    m_moveStarted = false;
    m_moveFlag = false;
}

TPointD CTransformTool::GetFramePoint(int i) const
{
    const int k = ClampIndex(i, 8);
    const TPointD& a = m_corners[k / 2];
    if (k % 2 == 0)
        return a;
    const TPointD& b = m_corners[(k / 2 + 1) % 4];
    return TPointD((a.x + b.x) * 0.5, (a.y + b.y) * 0.5);
}

bool CTransformTool::HitTest(double /*wx*/, double /*wy*/, TTransformHit& hit) const
{
    hit.handle = -1;
    hit.flags[0] = hit.flags[1] = hit.flags[2] = 0;
    return false;
}

bool CTransformTool::HasEffect() const
{
    return !(m_mode == 0 && m_offsetX == 0.0 && m_offsetY == 0.0 && m_angle == 0.0 && m_scaleX == 1.0 &&
             m_scaleY == 1.0 && !m_flipped);
}

double CTransformTool::GetOffsetXSnapped() const
{
    return (m_scaleX == 1.0 && m_scaleY == 1.0) || m_fixCenter ? std::floor(m_offsetX + 0.5) : m_offsetX;
}

double CTransformTool::GetOffsetYSnapped() const
{
    return (m_scaleX == 1.0 && m_scaleY == 1.0) || m_fixCenter ? std::floor(m_offsetY + 0.5) : m_offsetY;
}

void CTransformTool::SetAngle(double radians)
{
    constexpr double kTwoPi = 6.283185307179586;
    double a = std::fmod(radians, kTwoPi);
    if (a < 0)
        a += kTwoPi;
    m_angle = a;
}

void CTransformTool::ShiftBy(double dx, double dy)
{
    for (TPointD& p : m_corners) {
        p.x += dx;
        p.y += dy;
    }
    for (TPointD& p : m_meshPoints) {
        p.x += dx;
        p.y += dy;
    }
}

void CTransformTool::SyncCornersFromFree()
{
    const double hw = m_sourceRect.w / 2.0, hh = m_sourceRect.h / 2.0;
    const double cx = m_sourceRect.x + hw + m_offsetX, cy = m_sourceRect.y + hh + m_offsetY;
    const double c = std::cos(m_angle), s = std::sin(m_angle);
    const double local[4][2] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
    for (int i = 0; i < 4; ++i) {
        const double lx = local[i][0] * m_scaleX, ly = local[i][1] * m_scaleY;
        m_corners[i].x = cx + lx * c - ly * s;
        m_corners[i].y = cy + lx * s + ly * c;
    }
}

double CTransformTool::GetDistortScale() const
{
    const double diag = std::hypot(double(m_sourceRect.w), double(m_sourceRect.h));
    if (m_sourceRect.w <= 0 || m_sourceRect.h <= 0 || diag == 0.0)
        return 1.0;
    const double d0 = std::hypot(m_corners[2].x - m_corners[0].x, m_corners[2].y - m_corners[0].y);
    const double d1 = std::hypot(m_corners[3].x - m_corners[1].x, m_corners[3].y - m_corners[1].y);
    return (d0 + d1) / 2.0 / diag;
}

int CTransformTool::FindLayerEntry(int layerIndex) const
{
    for (size_t i = 0; i < m_layers.size(); ++i)
        if (m_layers[i]->layerIndex == layerIndex)
            return int(i);
    return -1;
}
