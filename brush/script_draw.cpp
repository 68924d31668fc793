// The drawing primitives behind the script API: where each shape goes by merge mode and target format,
// through a scratch image when a selection, an erasing stroke on an 8- or 1-bit layer or the coverage
// buffer asks for it, and what each records as dirty in the current slot. Coordinates are layer pixels;
// the stroke and coverage buffers and the selection are in canvas pixels (layer + offset).

#include <algorithm>
#include <cmath>

#include "brush/base/brush_info.h"
#include "brush/brush_engine.h"
#include "brush/disc_pickup.h"
#include "brush/disc_tiled.h"
#include "brush/script_draw.h"
#include "brush/script_host.h"
#include "core/blend/blend_mode.h"
#include "core/image/pixel_helpers.h"
#include "core/raster/poly_fill.h"
#include "core/tile/tiled_blit.h"
#include "document/document.h"
#include "document/layer.h"

using koru::CImageTile1;
using koru::CImageTile32;
using koru::CImageTile8;

namespace {

// Bundles the operation, strength and colour for one blend call. The colour stays 0 for copies and
// masking steps, which take their pixels from an image; the grey blit through a mask passes one.
template <class TCtx>
TCtx Context(int op, int opacity, typename TCtx::Pixel colour = 0)
{
    TCtx ctx;
    ctx.op = op;
    ctx.opacity = typename TCtx::Opacity(opacity);
    ctx.colour = colour;
    return ctx;
}

// A shape the dispatcher can fill into any target, moved by (dx, dy).
struct TScriptShape {
    virtual ~TScriptShape() = default;
    // The shift carries a shape from layer to canvas pixels. DrawShape passes a nonzero one only
    // when it fills the 32-bit stroke buffer directly; scratch images and layers are filled at (0,
    // 0). Fill1 takes no opacity because a 1-bit pixel is either set or clear.
    virtual void Fill32(CImageTile32& target, int dx, int dy, uint32_t colour, int opacity) const = 0;
    virtual void Fill8(CImageTile8& target, int dx, int dy, uint8_t value, int opacity) const = 0;
    virtual void Fill1(CImageTile1& target, int dx, int dy, uint8_t bit) const = 0;
};

// Works on a copy, so the caller's points stay in layer pixels. Whole-number shifts keep the
// fraction of each point: 10.25 moved by 3 is 13.25, and an antialiased edge looks the same in
// either coordinate system.
TPolygon Moved(const TPolygon& points, int dx, int dy)
{
    TPolygon out(points);
    for (TPointD& p : out) {
        p.x += dx;
        p.y += dy;
    }
    return out;
}

// Holds the points by reference, so the shape must not outlive the caller's vector.
// ScriptFillPolygon builds it as a temporary that lasts just for the DrawShape call.
struct TPolygonShape : TScriptShape {
    const TPolygon& points;
    CPolyFill fill;
    TPolygonShape(const TPolygon& p, bool antialias) : points(p)
    {
        fill.Init(antialias);
        // With non-zero winding an outline that overlaps itself in the same direction stays
        // filled; the even-odd rule would leave the doubly covered part empty.
        fill.SetNonZeroWinding();
    }
    void Fill32(CImageTile32& t, int dx, int dy, uint32_t c, int o) const override
    {
        fill.FillTile32(t, Moved(points, dx, dy), c, o);
    }
    void Fill8(CImageTile8& t, int dx, int dy, uint8_t v, int o) const override
    {
        fill.FillTile8(t, Moved(points, dx, dy), v, o);
    }
    void Fill1(CImageTile1& t, int dx, int dy, uint8_t bit) const override
    {
        fill.FillTile1(t, Moved(points, dx, dy), bit, 255);
    }
};

struct TPolylinesShape : TScriptShape {
    const TPolygonList& lines;
    CPolyFill fill;  // even-odd: inner contours cut holes
    TPolylinesShape(const TPolygonList& l, bool antialias) : lines(l) { fill.Init(antialias); }
    TPolygonList Moved(int dx, int dy) const
    {
        TPolygonList out;
        out.reserve(lines.size());
        // The leading :: selects the free function for one polygon. Without it the name would
        // resolve to this member, which takes two integers and does not match.
        for (const TPolygon& p : lines)
            out.push_back(::Moved(p, dx, dy));
        return out;
    }
    void Fill32(CImageTile32& t, int dx, int dy, uint32_t c, int o) const override
    {
        // All contours go into a single fill call. Filled one after another, an inner contour
        // would be painted over the outer one instead of cutting a hole in it.
        fill.FillPolylinesTile32(t, Moved(dx, dy), c, o);
    }
    void Fill8(CImageTile8& t, int dx, int dy, uint8_t v, int o) const override
    {
        fill.FillPolylinesTile8(t, Moved(dx, dy), v, o);
    }
    void Fill1(CImageTile1& t, int dx, int dy, uint8_t bit) const override
    {
        fill.FillPolylinesTile1(t, Moved(dx, dy), bit, 255);
    }
};

struct TRectShape : TScriptShape {
    TRect rect;
    explicit TRectShape(const TRect& r) : rect(r) {}
    void Fill32(CImageTile32& t, int dx, int dy, uint32_t c, int o) const override
    {
        const auto ctx = Context<TBlendContext32>(kOpNormal, o, c);
        t.ApplyRect(&ctx, rect.x + dx, rect.y + dy, rect.w, rect.h);
    }
    void Fill8(CImageTile8& t, int dx, int dy, uint8_t v, int o) const override
    {
        // The run is given by its first and last column, so a rectangle at x = 10 with width 4
        // passes 10 and 13.
        for (int y = 0; y < rect.h; ++y)
            t.DrawHLine(rect.x + dx, rect.x + dx + rect.w - 1, rect.y + dy + y, v, o);
    }
    void Fill1(CImageTile1& t, int dx, int dy, uint8_t bit) const override
    {
        t.FillRect(rect.x + dx, rect.y + dy, rect.w, rect.h, bit);
    }
};

// Callers run this before computing bounds, since a NaN or an infinity has no usable integer pixel
// position. An empty list passes, so emptiness has to be tested separately.
bool FinitePoints(const TPolygon& points)
{
    for (const TPointD& p : points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return false;
    return true;
}

// The bounding box of the points inflated by 2 on each side, truncated.
TRect InflatedBounds(const TPolygonList& lists)
{
    TPointBounds b;
    for (const TPolygon& points : lists)
        for (const TPointD& p : points)
            b.Add(p.x, p.y);
    if (!b.any)
        return TRect();
    // The width is the difference of the two truncated edges, not a truncated width. For x from
    // 10.5 to 20.2 the edges are 8.5 and 22.2, giving left 8, right 22 and width 14. The margin
    // leaves room for both the truncation and the soft edge of an antialiased fill.
    const int l = ScriptToInt(b.x0 - 2), t = ScriptToInt(b.y0 - 2);
    return TRect(l, t, ScriptToInt(b.x1 + 2) - l, ScriptToInt(b.y1 + 2) - t);
}

}  // namespace

// ---- The shared rule of the shapes ----

namespace {

// The caller's b must enclose the shape, because only that rectangle is carried from a scratch
// image to the target. The scratch images are shared between calls and are expected to be empty on
// entry, so each path clears the one it used. Combinations of format and mode without a branch
// draw nothing, though the callers still record the area as dirty.
void DrawShape(CBrush& e, const TScriptShape& shape, const TRect& b, uint32_t colour, int opacity)
{
    const int mode = GetScriptMergeMode(e.ScriptEngineState());
    const int ox = e.layerOffsetX, oy = e.layerOffsetY;
    koru::CImageTile8* sel = e.selection;
    TScriptDrawState& s = e.script;
    const bool erasing = e.erase != 0;
    const bool inMode = mode >= 0 && mode <= 2;
    if (e.targetFormat == kTargetBits32 && (mode == 0 || mode == 2)) {
        CImageTile32* dest = mode == 0 ? e.buffers.color32 : e.layer32;
        const int dx = mode == 0 ? ox : 0, dy = mode == 0 ? oy : 0;
        if (!dest)
            return;
        // The shape's opacity is spent when it is filled into the scratch image. The two later
        // steps run at 255, otherwise the opacity would be applied a second time.
        if (sel && s.work32) {
            shape.Fill32(*s.work32, 0, 0, colour, opacity);
            auto outside = Context<TBlendContext32>(kOpEraseOutside, 255);
            // b is in layer pixels and the selection in canvas pixels. With ox = 20, layer column
            // 5 is masked by selection column 25. This has to happen before the composite, while
            // the shape is still alone in the scratch image.
            koru::PaintMasked32(&outside, *s.work32, b.x, b.y, *sel, b.x + ox, b.y + oy, b.w, b.h, nullptr);
            auto over = Context<TBlendContext32>(kOpNormal, 255);
            koru::BltRectTile32ToTile32(&over, *dest, b.x + dx, b.y + dy, *s.work32, b.x, b.y, b.w, b.h, nullptr);
            s.work32->Clear();
        } else {
            shape.Fill32(*dest, dx, dy, colour, opacity);
        }
    } else if (e.targetFormat == kTargetBits8 && (mode == 0 || mode == 2)) {
        if (!e.layer8)
            return;
        const uint8_t grey = uint8_t(InvertedGrey(colour));
        if ((sel || erasing) && s.work8) {
            // Here the scratch image holds a full-strength mask only. The grey value and the
            // opacity are given to the last blit, so one mask serves both painting and erasing.
            shape.Fill8(*s.work8, 0, 0, 255, 255);
            if (sel) {
                auto keep = Context<TBlendContext8>(kOpSubtractOutside, 255);
                s.work8->BltRect(&keep, b.x, b.y, *sel, b.x + ox, b.y + oy, b.w, b.h, nullptr);
            }
            auto blend = Context<TBlendContext8>(erasing ? kOpSubLocked : kOpNormalLocked, opacity, grey);
            e.layer8->BltRect(&blend, b.x, b.y, *s.work8, b.x, b.y, b.w, b.h, nullptr);
            s.work8->Clear();
        } else {
            shape.Fill8(*e.layer8, 0, 0, grey, opacity);
        }
    } else if ((e.targetFormat == kTargetBits32 || e.targetFormat == kTargetBits8) && mode == 1) {
        if (!s.work8 || !e.buffers.coverage8)
            return;
        // Coverage has no colour, so the colour argument plays no part here. The scratch image is
        // needed even without a selection, because the shape has to be merged by maximum rather
        // than painted in.
        shape.Fill8(*s.work8, 0, 0, 255, opacity);
        if (sel) {
            auto keep = Context<TBlendContext8>(kOpSubtractOutside, 255);
            s.work8->BltRect(&keep, b.x, b.y, *sel, b.x + ox, b.y + oy, b.w, b.h, nullptr);
        }
        // The maximum keeps overlapping shapes from adding up: a shape of 100 over coverage of 150
        // leaves 150, and drawing the same shape twice changes nothing.
        auto max = Context<TBlendContext8>(kOpMax, 255);
        e.buffers.coverage8->BltRect(&max, b.x + ox, b.y + oy, *s.work8, b.x, b.y, b.w, b.h, nullptr);
        s.work8->Clear();
    } else if (e.targetFormat == kTargetBits1 && inMode) {
        if (!e.layer1)
            return;
        // A dark colour sets pixels; a light colour, or an erasing stroke with any colour, clears
        // them.
        const uint8_t bit = IsDarkColor(colour) && !erasing ? 1 : 0;
        if ((sel || erasing) && s.work1) {
            // The shape is drawn as ones even when it is meant to clear, since zeros would leave
            // no trace in an empty scratch image. The value of bit then decides whether the final
            // blit sets or removes the marked pixels.
            shape.Fill1(*s.work1, 0, 0, 1);
            if (sel) {
                auto keep = Context<TBlendContextBits>(kOpSubtractOutside, 255);
                koru::PaintMasked1(&keep, *s.work1, b.x, b.y, *sel, b.x + ox, b.y + oy, b.w, b.h, nullptr);
            }
            auto combine = Context<TBlendContextBits>(bit ? kOpOr : kOpSubLocked, 255);
            koru::BltRectTile1ToTile1(&combine, *e.layer1, b.x, b.y, *s.work1, b.x, b.y, b.w, b.h, nullptr);
            s.work1->Clear();
        } else {
            shape.Fill1(*e.layer1, 0, 0, bit);
        }
    }
}

}  // namespace

void CBrush::ScriptFillPolygon(const std::vector<TPointD>& points, uint32_t colour, int opacity)
{
    if (points.empty() || !FinitePoints(points))
        return;
    // The polygon is wrapped in a list of one so that both polygon entry points share the same
    // bounds code. Empty input has already returned, so there is at least one point to measure.
    const TRect bounds = InflatedBounds(TPolygonList{points});
    DrawShape(*this, TPolygonShape(points, script.antialias != 0), bounds, colour, opacity);
    ScriptDirtyRect(bounds);
}

void CBrush::ScriptFillPolylines(const std::vector<std::vector<TPointD>>& polylines, uint32_t colour, int opacity)
{
    // One bad point drops the whole set. Leaving out just its contour could turn a hole into a
    // filled area or the reverse.
    for (const TPolygon& p : polylines)
        if (!FinitePoints(p))
            return;
    const TRect bounds = InflatedBounds(polylines);
    // This catches a set with no points at all. A single point at x = 5 still gets edges 3 and 7,
    // hence width 4, and goes on to the fill.
    if (bounds.w <= 0 || bounds.h <= 0)
        return;
    DrawShape(*this, TPolylinesShape(polylines, script.antialias != 0), bounds, colour, opacity);
    ScriptDirtyRect(bounds);
}

void CBrush::ScriptFillRect(int x, int y, int w, int h, uint32_t colour, int opacity)
{
    if (w <= 0 || h <= 0)
        return;
    // Whole-pixel edges have no soft fringe, so the rectangle serves as its own bounds without a
    // margin.
    const TRect rect(x, y, w, h);
    DrawShape(*this, TRectShape(rect), rect, colour, opacity);
    ScriptDirtyRect(rect);
}

// ---- The round dab ----

void CBrush::ScriptDrawDisc(double cx, double cy, double r, uint32_t colour, int opacity, bool hard, double factor)
{
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(r) || !std::isfinite(factor))
        return;
    const TRect dirty(ScriptToInt(cx - r - 1), ScriptToInt(cy - r - 1), ScriptToInt(2 * r + 2), ScriptToInt(2 * r + 2));
    const int mode = GetScriptMergeMode(scriptEngine);
    const int ox = layerOffsetX, oy = layerOffsetY;
    // The clamp must come before the narrowing to eight bits below. Opacity 200 with factor 2
    // gives 400, which is held at 255; narrowed directly it would wrap to 144.
    const int alpha = std::clamp(int(opacity * factor), 0, 255);
    const int grid = r < 5 ? 5 : 4;
    (void)hard;
    if ((targetFormat == kTargetBits32 || targetFormat == kTargetBits8) && mode == 1) {
        if (buffers.coverage8) {
            TDabParams8 p;
            // Only strength matters in the coverage buffer, so the colour is fixed at 255 and
            // alpha carries the dab's opacity. The disc is moved to canvas pixels, where the
            // selection already is, so the mask needs no offset.
            p.colour = 255;
            p.opacity = uint8_t(alpha);
            p.antialias = script.antialias;
            p.gridSize = grid;
            p.maxMode = 1;
            DrawDiscTiledAuto8(p, *buffers.coverage8, TDisc{cx + ox, cy + oy, r}, TDabMaskRef{selection, 0, 0, nullptr});
        }
    } else if (targetFormat == kTargetBits32 && (mode == 0 || mode == 2)) {
        CImageTile32* dest = mode == 0 ? buffers.color32 : layer32;
        if (dest) {
            TDabParams32 p;
            p.colour = colour;
            p.opacity = uint8_t(alpha);
            p.antialias = script.antialias;
            p.gridSize = grid;
            // Disc and mask offset have to be chosen together. In the stroke buffer the disc is
            // shifted and the mask offset is 0; on the layer the disc stays put and the mask is
            // looked up at (ox, oy). Using both shifts at once would displace the selection by
            // twice the offset.
            const TDisc disc = mode == 0 ? TDisc{cx + ox, cy + oy, r} : TDisc{cx, cy, r};
            const TDabMaskRef mask = mode == 0 ? TDabMaskRef{selection, 0, 0, nullptr}
                                               : TDabMaskRef{selection, ox, oy, nullptr};
            DrawDiscTiled32(p, *dest, disc, mask);
        }
    } else if (targetFormat == kTargetBits8 && (mode == 0 || mode == 2)) {
        if (layer8) {
            TDabParams8 p;
            p.opacity = uint8_t(alpha);
            p.antialias = script.antialias;
            p.gridSize = grid;
            const TDabMaskRef mask{selection, ox, oy, nullptr};
            // An erasing dab is first drawn as a mask, with selection and opacity already in it,
            // and then subtracted from the layer. The subtraction runs at 255 so that the opacity
            // counts once, and the scratch image is emptied for the next shape.
            if (erase && script.work8) {
                p.colour = 255;
                DrawDiscTiledAuto8(p, *script.work8, TDisc{cx, cy, r}, mask);
                auto sub = Context<TBlendContext8>(kOpSubLocked, 255);
                layer8->BltRect(&sub, dirty.x, dirty.y, *script.work8, dirty.x, dirty.y, dirty.w, dirty.h, nullptr);
                script.work8->Clear();
            } else {
                p.colour = uint8_t(InvertedGrey(colour));
                DrawDiscTiledAuto8(p, *layer8, TDisc{cx, cy, r}, mask);
            }
        }
    } else if (targetFormat == kTargetBits1 && mode >= 0 && mode <= 2) {
        if (layer1) {
            const uint8_t bit = IsDarkColor(colour) && !erase ? 1 : 0;
            // The dab renderer is used here because it can apply the selection; without one, plain
            // row fills are enough. The computed alpha is not used in either case.
            if (selection) {
                TDabParams8 p;
                p.colour = bit;
                p.antialias = script.antialias;
                p.gridSize = grid;
                DrawDiscTiledAuto1(p, *layer1, TDisc{cx, cy, r}, TDabMaskRef{selection, ox, oy, nullptr});
            } else {
                FillDiscTile1(bit, *layer1, cx, cy, r);
            }
        }
    }
    ScriptDirtyRect(dirty);
}

// Fills the disc row by row, using the half chord at each row. With centre (10, 10) and r = 5, row
// 13 has dy = 3, so half is the root of 25 - 9, which is 4, and columns 6 to 14 are filled.
// Opacity and antialiasing do not apply.
void FillDiscTile1(uint8_t value, koru::CImageTile1& image, double cx, double cy, double r)
{
    if (!(r > 0) || !std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(r))
        return;
    const int h = image.Height(), w = image.Width();
    const int y0 = std::max(0, ScriptToInt(cy - r)), y1 = std::min(h - 1, ScriptToInt(cy + r));
    for (int i = y0; i <= y1; ++i) {
        const double dy = i - cy;
        const double sq = r * r - dy * dy;
        // Rows that only touch the circle are skipped: in the same example row 15 gives sq = 0.
        // The negated comparison also keeps a negative value away from the square root.
        if (!(sq > 0))
            continue;
        const double half = std::sqrt(sq);
        const int a = std::max(0, ScriptToInt(cx - half)), b = std::min(w, ScriptToInt(cx + half));
        // b can equal w, one past the last column, so the count is capped at w - a. With w = 100,
        // a = 95 and b = 100 the span is 5 pixels, not 6.
        if (b >= a)
            image.FillRect(a, i, b - a + 1 > w - a ? w - a : b - a + 1, 1, value);
    }
}

// ---- The pixel ----

void CBrush::ScriptSetPixel(int x, int y, int r, int g, int b, int opacity)
{
    const int mode = GetScriptMergeMode(scriptEngine);
    const int cx = x + layerOffsetX, cy = y + layerOffsetY;
    // Only the low eight bits count, so the value wraps instead of being clamped: 256 acts as 0.
    int a = opacity & 255;
    uint8_t selValue = 255;
    if (selection) {
        // v stays 0 for a point outside the selection image, so such a point counts as unselected.
        uint8_t v = 0;
        if (unsigned(cx) < unsigned(selection->Width()) && unsigned(cy) < unsigned(selection->Height()))
            selection->GetPixel(&v, cx, cy);
        selValue = v;
        // Divides the product by 255 without a division, rounding down. For a = 200 and v = 100, t
        // is 20001 and the result 78; 255 times 255 gives exactly 255, so a fully selected pixel
        // loses no strength.
        const uint32_t t = uint32_t(a) * v + 1;
        a = int(((t >> 8) + t) >> 8);
    }
    const uint32_t colour = 0xFF000000u | uint32_t(r & 255) << 16 | uint32_t(g & 255) << 8 | uint32_t(b & 255);
    const uint32_t luma = koru::GetLuma32(&colour);
    if ((targetFormat == kTargetBits32 || targetFormat == kTargetBits8) && mode == 1) {
        if (buffers.coverage8 && a > 0 &&
            unsigned(cx) < unsigned(buffers.coverage8->Width()) && unsigned(cy) < unsigned(buffers.coverage8->Height())) {
            uint8_t v = 0;
            buffers.coverage8->GetPixel(&v, cx, cy);
            // Follows the same maximum rule as the shapes: a weaker pixel never lowers coverage
            // that is already there.
            if (v < a)
                buffers.coverage8->SetPixel(cx, cy, uint8_t(a));
        }
    } else if (targetFormat == kTargetBits32 && (mode == 0 || mode == 2)) {
        if (a > 0) {
            if (mode == 0 && buffers.color32)
                buffers.color32->BlendPixel(cx, cy, colour, a);
            else if (mode == 2 && layer32)
                layer32->BlendPixel(x, y, colour, a);
        }
    } else if (targetFormat == kTargetBits8 && (mode == 0 || mode == 2)) {
        if (layer8 && a > 0) {
            if (erase)
                layer8->SetPixel(x, y, 0);
            else
                layer8->BlendPixel(x, y, uint8_t(255 - luma), a);
        }
    } else if (targetFormat == kTargetBits1 && mode >= 0 && mode <= 2) {
        // A 1-bit pixel cannot be partly selected, so the selection is cut at the middle: 127
        // leaves the pixel alone and 128 writes it. Opacity has no influence here.
        if (layer1 && !(selection && selValue < 128))
            layer1->SetPixel(x, y, uint8_t(!erase && luma < 128 ? 1 : 0));
    }
    ScriptDirtyPoint(x, y);
}

// ---- Blits with the work images ----

void CBrush::ScriptImageBltCopy(int d, int dx, int dy, int s, int sx, int sy, int w, int h)
{
    // Index -1 stands for the brush's own layer or buffer, and indices from 0 up to kWorkImages -
    // 1 for the work images. The range must be checked before the images are indexed.
    if (d < -1 || d >= TScriptDrawState::kWorkImages || s < -1 || s >= TScriptDrawState::kWorkImages)
        return;
    // Reading from the layer works for 32-bit targets only. In other formats a source of -1 leaves
    // src null and no pixels are copied.
    const CImageTile32* src = s >= 0 ? &script.images[s] : (targetFormat == kTargetBits32 ? layer32 : nullptr);
    const int mode = GetScriptMergeMode(scriptEngine);
    if (src) {
        // Work images have their own coordinates and ignore the selection. The blits to the
        // brush's target take no selection either, so that branch is skipped entirely while one is
        // active.
        if (d >= 0) {
            BltTile32Copy(script.images[d], dx, dy, *src, sx, sy, w, h);
        } else if (!selection) {
            if (targetFormat == kTargetBits32 && mode == 0 && buffers.color32)
                BltTile32Copy(*buffers.color32, dx + layerOffsetX, dy + layerOffsetY, *src, sx, sy, w, h);
            else if (targetFormat == kTargetBits32 && mode == 2 && layer32)
                BltTile32Copy(*layer32, dx, dy, *src, sx, sy, w, h);
            else if (targetFormat == kTargetBits8 && (mode == 0 || mode == 2) && layer8)
                BltTile32ToTile8Copy(*layer8, dx, dy, *src, sx, sy, w, h);
            else if ((targetFormat == kTargetBits32 || targetFormat == kTargetBits8) && mode == 1 && buffers.coverage8)
                BltTile32ToTile8Copy(*buffers.coverage8, dx + layerOffsetX, dy + layerOffsetY, *src, sx, sy, w, h);
        }
    }
    // Changes to a work image are not recorded; they matter to the stroke only once they are
    // copied to the target.
    if (d < 0)
        ScriptDirtyRect(TRect(dx, dy, w, h));
}

void CBrush::ScriptImageBltNormal(int d, int dx, int dy, int s, int sx, int sy, int w, int h)
{
    // Unlike the plain copy, the source here must be a work image. Rejecting negative s first is
    // what allows the reference below to be taken directly.
    if (d < -1 || d >= TScriptDrawState::kWorkImages || s < 0 || s >= TScriptDrawState::kWorkImages)
        return;
    const CImageTile32& src = script.images[s];
    const int mode = GetScriptMergeMode(scriptEngine);
    auto ctx = Context<TBlendContext32>(kOpNormal, 255);
    auto ctx8 = Context<TBlendContext8>(kOpNormal, 255);
    if (d >= 0) {
        koru::BltRectTile32ToTile32(&ctx, script.images[d], dx, dy, src, sx, sy, w, h, nullptr);
    } else if (!selection) {
        if (targetFormat == kTargetBits32 && mode == 0 && buffers.color32)
            koru::BltRectTile32ToTile32(&ctx, *buffers.color32, dx + layerOffsetX, dy + layerOffsetY, src, sx, sy, w,
                                        h, nullptr);
        else if (targetFormat == kTargetBits32 && mode == 2 && layer32)
            koru::BltRectTile32ToTile32(&ctx, *layer32, dx, dy, src, sx, sy, w, h, nullptr);
        else if (targetFormat == kTargetBits8 && (mode == 0 || mode == 2) && layer8)
            koru::BltRectTile32ToTile8(&ctx8, *layer8, dx, dy, src, sx, sy, w, h, nullptr);
        else if (targetFormat == kTargetBits32 && mode == 1 && buffers.coverage8)
            koru::BltRectTile32ToTile8(&ctx8, *buffers.coverage8, dx + layerOffsetX, dy + layerOffsetY, src, sx, sy,
                                       w, h, nullptr);
    }
    if (d < 0)
        ScriptDirtyRect(TRect(dx, dy, w, h));
}

bool BltTile32Copy(CImageTile32& dst, int dx, int dy, const CImageTile32& src, int sx, int sy, int w, int h)
{
    // The copy operation replaces the destination, including where the source is transparent; the
    // normal operation would let the old pixels show there.
    auto ctx = Context<TBlendContext32>(kOpCopy, 255);
    return koru::BltRectTile32ToTile32(&ctx, dst, dx, dy, src, sx, sy, w, h, nullptr);
}

bool BltTile32ToTile8Copy(CImageTile8& dst, int dx, int dy, const CImageTile32& src, int sx, int sy, int w, int h)
{
    auto ctx = Context<TBlendContext8>(kOpCopy, 255);
    return koru::BltRectTile32ToTile8(&ctx, dst, dx, dy, src, sx, sy, w, h, nullptr);
}

void ScriptImageFillNormal(CImageTile32& image, uint32_t argb)
{
    ScriptImageFillRectNormal(image, TRect(0, 0, image.Width(), image.Height()), argb);
}

// Blends the colour over the existing pixels instead of replacing them, so a half-transparent argb
// lets the old content show through.
void ScriptImageFillRectNormal(CImageTile32& image, const TRect& rect, uint32_t argb)
{
    const auto ctx = Context<TBlendContext32>(kOpNormal, 255, argb);
    image.ApplyRect(&ctx, rect.x, rect.y, rect.w, rect.h);
}

// ---- Reset and reading ----

void CBrush::ScriptReset()
{
    // The layer and the stroke buffers are shared by all symmetry copies, so only copy 0 restores
    // them. If a later copy did so too, it would wipe out what the earlier copies had just drawn.
    if (currentCopy == 0) {
        switch (targetFormat) {
        case kTargetBits32: if (layer32 && backup32) layer32->CopyFrom(*backup32); break;
        case kTargetBits8: if (layer8 && backup8) layer8->CopyFrom(*backup8); break;
        case kTargetBits1: if (layer1 && backup1) layer1->CopyFrom(*backup1); break;
        case kTargetBits16: if (layer16 && backup16) layer16->CopyFrom(*backup16); break;
        case kTargetBits64: if (layer64 && backup64) layer64->CopyFrom(*backup64); break;
        default: break;
        }
        if (buffers.color32)
            buffers.color32->Clear();
        if (buffers.coverage8)
            buffers.coverage8->Clear();
        for (koru::CImageTile16* b : buffers.blockCoverage16)
            if (b)
                b->Clear();
        for (koru::CImageTile64* b : buffers.blockColor64)
            if (b)
                b->Clear();
    }
    // Each copy has its own slot and therefore forgets its own dirty area, whether or not it
    // restored the layer. The index is checked because the slot may not exist.
    if (currentCopy >= 0 && size_t(currentCopy) < scriptSlots.size()) {
        TScriptSlot& slot = scriptSlots[size_t(currentCopy)];
        slot.dirtyRect = TRect();
        slot.dirtyGrid.Clear();
    }
}

namespace {

// The unsigned comparison covers both ends at once: -1 becomes the largest unsigned value and
// fails. An image of zero width or height contains no point.
bool Inside(int x, int y, int w, int h) { return unsigned(x) < unsigned(w) && unsigned(y) < unsigned(h); }

// An 8-bit layer stores darkness, so the value is inverted for the script: 0 reads as opaque
// white, 255 as opaque black, and 55 as grey 200.
uint32_t Grey8Argb(uint8_t v)
{
    const uint32_t g = 255u - v;
    return 0xFF000000u | g << 16 | g << 8 | g;
}

}  // namespace

// Reads the layer alone and does not consult the stroke or coverage buffer. Outside the layer a
// 32-bit target gives transparent 0, while 8- and 1-bit targets give opaque white, the colour of
// their empty pixels.
uint32_t CBrush::ScriptGetPixel(int x, int y) const
{
    switch (targetFormat) {
    case kTargetBits32:
        if (layer32 && Inside(x, y, layer32->Width(), layer32->Height())) {
            uint32_t c = 0;
            layer32->GetPixel(&c, x, y);
            return c;
        }
        return 0;
    case kTargetBits8: {
        uint8_t v = 0;
        if (layer8 && Inside(x, y, layer8->Width(), layer8->Height()))
            layer8->GetPixel(&v, x, y);
        return Grey8Argb(v);
    }
    case kTargetBits1: {
        uint8_t v = 0;
        if (layer1 && Inside(x, y, layer1->Width(), layer1->Height()))
            layer1->GetPixel(&v, x, y);
        return v ? 0xFF000000u : 0xFFFFFFFFu;
    }
    default: return 0;
    }
}

// For 8- and 1-bit layers the stored darkness itself serves as alpha. A stored 55 gives alpha 55
// here, while ScriptGetPixel reports the same pixel as opaque grey 200.
int CBrush::ScriptGetPixelAlpha(int x, int y) const
{
    if (targetFormat == kTargetBits32 && layer32 && Inside(x, y, layer32->Width(), layer32->Height())) {
        uint32_t c = 0;
        layer32->GetPixel(&c, x, y);
        return int(c >> 24);
    }
    if (targetFormat == kTargetBits8 && layer8 && Inside(x, y, layer8->Width(), layer8->Height())) {
        uint8_t v = 0;
        layer8->GetPixel(&v, x, y);
        return v;
    }
    if (targetFormat == kTargetBits1 && layer1 && Inside(x, y, layer1->Width(), layer1->Height())) {
        uint8_t v = 0;
        layer1->GetPixel(&v, x, y);
        return v ? 255 : 0;
    }
    return 0;
}

uint32_t CBrush::ScriptGetLayerPixel(int x, int y, int n) const
{
    if (!document)
        return 0;
    // n counts from the current layer and comes from the script, so the sum is made in 64 bits; a
    // very large n then fails the range check instead of overflowing.
    const int64_t index = int64_t(document->GetCurrentLayerIndex()) + n;
    const CLayer* current = document->GetCurrentLayer();
    if (!current || index < 0 || index >= document->GetLayerCount())
        return 0;
    const CLayer* layer = document->GetLayer(int(index));
    if (!layer)
        return 0;
    // Goes from the current layer's pixels to the canvas and from there into the other layer. With
    // x = 10 and offsets 30 and 20, lx is 20.
    const int lx = x + current->GetOffsetX() - layer->GetOffsetX();
    const int ly = y + current->GetOffsetY() - layer->GetOffsetY();
    const koru::CImageTile1& t1 = layer->GetTiles1();
    const koru::CImageTile8& t8 = layer->GetTiles8();
    const koru::CImageTile32& t32 = layer->GetTiles32();
    // The layer's format is told by which tile image has a size, tried in the order 1, 8 and 32
    // bits. It can differ from the brush's target format, so that is not consulted.
    if (t1.Width() > 0 && t1.Height() > 0) {
        uint8_t v = 0;
        if (Inside(lx, ly, t1.Width(), t1.Height()))
            t1.GetPixel(&v, lx, ly);
        return v ? 0xFF000000u : 0xFFFFFFFFu;
    }
    if (t8.Width() > 0 && t8.Height() > 0) {
        uint8_t v = 0;
        if (Inside(lx, ly, t8.Width(), t8.Height()))
            t8.GetPixel(&v, lx, ly);
        return Grey8Argb(v);
    }
    uint32_t c = 0;
    if (Inside(lx, ly, t32.Width(), t32.Height()))
        t32.GetPixel(&c, lx, ly);
    return c;
}

void CBrush::ScriptCircleAverage(int x, int y, int w, int out[4]) const
{
    // Zeroed first, so formats without a branch below return four zeros. The order is red, green,
    // blue, alpha. w is a full width and is halved to a radius, 7 becoming 3.
    out[0] = out[1] = out[2] = out[3] = 0;
    const int r = int(int64_t(w) / 2);
    if (targetFormat == kTargetBits32 && layer32) {
        const uint32_t c = AverageInDisc32(*layer32, x, y, r);
        out[0] = int(c >> 16 & 255);
        out[1] = int(c >> 8 & 255);
        out[2] = int(c & 255);
        out[3] = int(c >> 24);
    } else if (targetFormat == kTargetBits8 && layer8) {
        // An 8-bit layer has no colour to average, so only the last entry is filled.
        out[3] = AverageInDisc8(*layer8, x, y, r);
    }
}

// Keeps a running total so that repeated calls add only the new segments. script.pathCount is the
// number of samples already summed; the loop starts there and connects the first new sample to the
// last old one. With 3 counted and 5 present it adds the segments 2 to 3 and 3 to 4.
double CBrush::ScriptStrokeLength()
{
    const std::vector<TDabSample>& samples = history[0];
    // Fewer samples than were counted means the history was started again, so the old total no
    // longer applies.
    if (samples.size() < script.pathCount) {
        script.pathLength = 0.0;
        script.pathCount = 0;
    }
    // Sample 0 has no predecessor, so the first pass starts at 1.
    for (size_t i = std::max<size_t>(script.pathCount, 1); i < samples.size(); ++i) {
        const double dx = samples[i].x - samples[i - 1].x, dy = samples[i].y - samples[i - 1].y;
        const double s = dx * dx + dy * dy;
        // A NaN distance fails the comparison and adds 0, so one bad sample does not spoil the
        // total for the rest of the stroke.
        script.pathLength += s > 0.0 ? std::sqrt(s) : 0.0;
    }
    script.pathCount = samples.size();
    return script.pathLength;
}
