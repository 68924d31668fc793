/*
 * Resizes, scales, rotates and crops a layer together with its mask, frames, text, strokes and
 * objects. Pixel images reach the tiled_geometry functions through WithPixelImage, whereas pen and
 * vector layers change their points or objects and are drawn again. Resample and Rotate treat
 * pixels and mask separately: change the image, set its new offset, then call MoveTargetsBy with
 * zero distance to re-fit that one target. The layer size is set after these steps, from the sizes
 * they leave behind.
 */
#include <algorithm>
#include "core/util/numeric.h"
#include <cmath>
#include <memory>

#include "document/document.h"
#include "document/layer.h"
#include "document/tiled_geometry.h"

namespace {


// f(the kind's pixel image) for kinds 1-5; false for every other kind.
template <class F>
bool WithPixelImage(CLayer& layer, const F& f)
{
    // The images have different types, so f is compiled for each of the five and is passed as a
    // generic lambda. Its result is handed back, which lets callers tell a finished edit from a
    // failed one.
    switch (layer.GetKind()) {
    case kLayer1bpp:
        return f(layer.GetTiles1());
    case kLayer8bpp:
        return f(layer.GetTiles8());
    case kLayer16bpp:
        return f(layer.GetTiles16());
    case kLayer32bpp:
        return f(layer.GetTiles32());
    case kLayer64bpp:
        return f(layer.GetTiles64());
    default:
        return false;
    }
}

// The box a w x h image turned by angle needs, 4 pixels wider and higher, and the shift of its corner.
struct TTurnedBox {
    int w = 1;
    int h = 1;
    // How far the corner moves left and up when the box is centred on the old image; callers
    // subtract it from the offset. It is negative where the box is narrower or lower than the
    // image.
    int dx = 0;
    int dy = 0;
};

TTurnedBox TurnedBox(int w, int h, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    double mx = 0.0, my = 0.0;
    // Finds the farthest turned corner on each axis, measured from the centre. For 100 x 50 turned
    // by a quarter, mx is 25 and my is 50, so bw is 54, bh is 104, dx is -23 and dy is 27.
    for (int corner = 0; corner < 4; ++corner) {
        const double x = (corner & 1 ? 0.5 : -0.5) * w, y = (corner & 2 ? 0.5 : -0.5) * h;
        mx = std::max(mx, std::fabs(x * c - y * s));
        my = std::max(my, std::fabs(x * s + y * c));
    }
    const double bw = 2.0 * mx + 4.0, bh = 2.0 * my + 4.0;
    TTurnedBox box;
    box.w = tiled_geometry::RoundSize(std::trunc(bw));
    box.h = tiled_geometry::RoundSize(std::trunc(bh));
    box.dx = tiled_geometry::TruncToInt((bw - w) * 0.5);
    box.dy = tiled_geometry::TruncToInt((bh - h) * 0.5);
    return box;
}

// v folded into [-pi, pi].
double FoldAngle(double v)
{
    // The number of whole turns to add or take off is worked out in one step instead of a loop.
    // For v = 4 the quotient is 0, plus 1 makes one turn, and the result is about -2.28.
    if (v < -kPi)
        v += (int((-kPi - v) / (2.0 * kPi)) + 1) * 2.0 * kPi;
    if (v > kPi)
        v -= (int((v - kPi) / (2.0 * kPi)) + 1) * 2.0 * kPi;
    return v;
}

// Every stroke point turned about (cx, cy) as the rotated blit turns the pixels: by -angle.
void RotatePenStrokes(CPenStrokes& strokes, double angle, double cx, double cy)
{
    const double c = std::cos(angle), s = std::sin(angle);
    for (TPenStroke& stroke : strokes.Strokes()) {
        for (TStrokePoint& p : stroke.points.Points()) {
            const double x = p.x - cx, y = p.y - cy;
            // Both coordinates are computed from the saved x and y, since p.x is overwritten
            // first. At a quarter turn, a point 10 to the right of the centre ends up 10 above it,
            // with y counted downwards.
            p.x = cx + x * c + y * s;
            p.y = cy - x * s + y * c;
        }
        stroke.dirty = true;
    }
}

}  // namespace

// ---- Size changes ----

void CLayer::Resize(int w, int h)
{
    // Sets the size for the whole layer, not just its current kind: the images of all kinds, the
    // work images, the frames and the edge effect follow, so none keeps the old dimensions.
    m_width = w;
    m_height = h;
    ResizeAllImages(w, h);
    ResizeWorkImages();
    m_frameList.Resize(w, h);
    m_frameList.Redraw();
    m_edgeEffect.Resize(w, h);
}

// A pyramid's Resize takes no size, so each one is called after its image already has the new
// dimensions.
void CLayer::ResizeAllImages(int w, int h)
{
    m_image1.Resize(w, h);
    m_pyramid1.Resize();
    m_image8.Resize(w, h);
    m_pyramid8.Resize();
    m_image16.Resize(w, h);
    m_pyramid16.Resize();
    m_image32.Resize(w, h);
    m_pyramid32.Resize();
    m_image64.Resize(w, h);
    m_pyramid64.Resize();
}

// Resizes just the pyramid the current kind uses; vector and pen layers draw into the 32-bit image
// and so share its pyramid. An 8-bit layer also needs its halftone brought up to date.
void CLayer::ResizePyramid()
{
    switch (GetKind()) {
    case kLayer1bpp:
        m_pyramid1.Resize();
        break;
    case kLayer8bpp:
        m_pyramid8.Resize();
        UpdateHalftone();
        break;
    case kLayer16bpp:
        m_pyramid16.Resize();
        break;
    case kLayer32bpp:
    case kLayerVector:
    case kLayerPen:
        m_pyramid32.Resize();
        break;
    case kLayer64bpp:
        m_pyramid64.Resize();
        break;
    default:
        break;
    }
}

// Moves the pixels, the mask or both through MoveBy, which knows no such choice, by changing the
// mask state for the length of the call. Asking for the mask alone does nothing on a layer without
// one.
void CLayer::MoveTargetsBy(int dx, int dy, bool pixels, bool mask)
{
    if (!pixels && !m_mask)
        return;
    const int target = m_props.maskTarget;
    const uint8_t link = m_props.maskLink;
    std::unique_ptr<CLayerMask> detached;
    // With the mask taken off the layer, MoveBy can't reach it and it keeps its offset. It has to
    // be put back afterwards, or it would be destroyed with detached.
    if (!mask)
        detached = std::move(m_mask);
    else if (pixels)
        m_props.maskLink = 1;
    else {
        // Makes the mask the edit target and unlinks it, so that the pixels stay where they are.
        m_props.maskTarget = 1;
        m_props.maskLink = 0;
    }
    MoveBy(dx, dy);
    if (detached)
        m_mask = std::move(detached);
    // The user's own target and link settings come back in all cases, whichever branch changed
    // them.
    m_props.maskTarget = target;
    m_props.maskLink = link;
}

// ---- Resample ----

void CLayer::Resample(double sx, double sy, TProgressFunc progress)
{
    using tiled_geometry::RoundSize;
    using tiled_geometry::TruncToInt;
    const int kind = GetKind();
    int newW = 1, newH = 1;
    if (IsPixelLayer()) {
        const int w = RoundSize(GetWidth() * sx), h = RoundSize(GetHeight() * sy);
        WithPixelImage(*this, [&](auto& image) { return tiled_geometry::Resample(image, w, h, progress); });
        // Scaling can take the offset off the tile grid: 128 at a factor of 0.75 gives 96. The
        // move by zero below puts it right.
        SetOffset(TruncToInt(m_props.ofsx * sx), TruncToInt(m_props.ofsy * sy));
        // The scaled offset is re-fitted to multiples of 128 on the new canvas, as every geometry edit does.
        MoveTargetsBy(0, 0, true, false);
        // Read back after the re-fit instead of using w and h, so that a size changed by it is
        // counted.
        newW = GetWidth();
        newH = GetHeight();
    } else if (kind == kLayerText) {
        m_text.SetTextOffset(TruncToInt(m_text.tofsx * sx), TruncToInt(m_text.tofsy * sy));
    } else if (kind == kLayerPen || kind == kLayerVector) {
        // The image is only given its new size here. Its content comes from the scaled strokes or
        // objects, which are drawn again further down.
        newW = RoundSize(m_width * sx);
        newH = RoundSize(m_height * sy);
        m_image32.Resize(newW, newH);
        if (kind == kLayerPen) {
            m_penStrokes.Resample(sx, sy, true);
        } else {
            for (int i = 0; i < m_objects.GetCount(); ++i)
                m_objects.GetAt(i)->Scale(sx, sy);
        }
    }
    // The mask is scaled by the same steps for any kind of layer, and its size then replaces the
    // one found above.
    if (m_mask) {
        koru::CImageTile16& image = m_mask->GetImage();
        tiled_geometry::Resample(image, RoundSize(image.Width() * sx), RoundSize(image.Height() * sy), progress);
        m_mask->SetOffset(TruncToInt(m_mask->GetOffsetX() * sx), TruncToInt(m_mask->GetOffsetY() * sy));
        MoveTargetsBy(0, 0, false, true);
        newW = m_mask->GetWidth();
        newH = m_mask->GetHeight();
    }
    m_frameList.Scale(sx, sy);
    // SetSize refreshes, which draws a vector layer's objects again.
    SetSize(newW, newH);
    // Strokes are redrawn once the layer has its final size, and only if it belongs to a document.
    if (kind == kLayerPen && m_owner)
        RedrawAllPenStrokes();
    Touch();
}

// ---- Rotation ----

void CLayer::Rotate(double angle, int interpolation, TProgressFunc progress)
{
    // A vector layer returns before anything is touched, so its mask isn't turned either.
    const int kind = GetKind();
    if (kind == kLayerVector)
        return;
    // Quarter and half turns map pixels onto pixels, so they use mode 0, as 1-bit layers do at
    // every angle. The comparison is exact: an angle that is off by rounding keeps the chosen
    // interpolation.
    if (angle == kPi / 2 || angle == -kPi / 2 || angle == kPi || angle == -kPi)
        interpolation = 0;
    const int kindInterpolation = kind == kLayer1bpp ? 0 : interpolation;
    bool sized = false;
    if (IsPixelLayer()) {
        const TTurnedBox box = TurnedBox(GetWidth(), GetHeight(), angle);
        const bool turned = WithPixelImage(*this, [&](auto& image) {
            return tiled_geometry::Rotate(image, box.w, box.h, angle, kindInterpolation, progress);
        });
        // Keeps the centre in place: in the 100 x 50 quarter turn the offset grows by 23 in x and
        // falls by 27 in y, and the centre stays at (50, 25). If the turn failed, the image has no
        // new box and the offset must stay.
        if (turned)
            SetOffset(m_props.ofsx - box.dx, m_props.ofsy - box.dy);
        MoveTargetsBy(0, 0, true, false);
        sized = true;
    } else if (kind == kLayerText) {
        // Subtracted because the pixels and strokes turn by -angle; folding keeps repeated turns
        // from growing the value.
        m_text.text.angle = FoldAngle(m_text.text.angle - angle);
        RenderText();
    } else if (kind == kLayerPen) {
        RotatePenStrokes(m_penStrokes, angle, GetWidth() * 0.5, GetHeight() * 0.5);
        if (m_owner)
            RedrawAllPenStrokes();
    }
    if (m_mask) {
        koru::CImageTile16& image = m_mask->GetImage();
        // The mask may differ in size from the pixels, so it gets a box of its own and turns about
        // its own centre.
        const TTurnedBox box = TurnedBox(image.Width(), image.Height(), angle);
        if (tiled_geometry::Rotate(image, box.w, box.h, angle, kindInterpolation, progress))
            m_mask->SetOffset(m_mask->GetOffsetX() - box.dx, m_mask->GetOffsetY() - box.dy);
        MoveTargetsBy(0, 0, false, true);
        SetSize(m_mask->GetWidth(), m_mask->GetHeight());
    } else if (sized) {
        SetSize(GetWidth(), GetHeight());
    }
    Touch();
}

// ---- Crop ----

void CLayer::Crop(const TRect& r, bool clip)
{
    // With clip the images are cut to r; without it pixel layers and masks are merely shifted, and
    // what lies outside r is kept.
    const int kind = GetKind();
    if (clip) {
        // The image's place as seen from r's corner: offset 50 with r.x = 80 gives -30, so its
        // first 30 columns fall outside. The cut image starts at that corner, hence the offset of
        // 0 afterwards.
        const int x = m_props.ofsx - r.x, y = m_props.ofsy - r.y;
        if (WithPixelImage(*this, [&](auto& image) { return tiled_geometry::Crop(image, r.w, r.h, x, y); }))
            SetOffset(0, 0);
        if (m_mask &&
            tiled_geometry::Crop(m_mask->GetImage(), r.w, r.h, m_mask->GetOffsetX() - r.x, m_mask->GetOffsetY() - r.y))
            m_mask->SetOffset(0, 0);
    } else if (IsPixelLayer()) {
        MoveTargetsBy(-r.x, -r.y, true, true);
    } else if (m_mask) {
        MoveTargetsBy(-r.x, -r.y, false, true);
    }

    int w = m_width, h = m_height;
    switch (kind) {
    case kLayerText:
        m_text.MoveTextBy(-r.x, -r.y);
        break;
    case kLayerPen:
        // Strokes are moved, not cut, so parts outside r remain in the data even though the image
        // shrinks to r.
        m_penStrokes.MoveAll(-r.x, -r.y);
        m_image32.Resize(r.w, r.h);
        w = r.w;
        h = r.h;
        break;
    case kLayerVector:
        for (int i = 0; i < m_objects.GetCount(); ++i) {
            CMaterial* object = m_objects.GetAt(i);
            object->MoveBy(-r.x, -r.y);
            object->DrawPreview();
        }
        m_image32.Resize(r.w, r.h);
        w = r.w;
        h = r.h;
        break;
    default:
        break;
    }
    m_frameList.MoveBy(-r.x, -r.y);
    // A clipped layer takes r's size whatever its kind. Otherwise pixel and text layers report
    // their own size, pen and vector layers keep r's from the switch, and other kinds keep the old
    // one.
    if (clip) {
        w = r.w;
        h = r.h;
    } else if (IsPixelLayer() || kind == kLayerText) {
        w = GetWidth();
        h = GetHeight();
    }
    // SetSize refreshes, which draws a vector layer's objects again.
    SetSize(w, h);
    if (kind == kLayerPen && m_owner)
        RedrawAllPenStrokes();
    Touch();
}
