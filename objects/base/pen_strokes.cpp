/*
 * Keeps a list of pen strokes as editable points and turns them back into pixels tile by tile. An
 * edit changes points and flags the stroke dirty; a resample has the registered replay step turn
 * the points into dab samples, from which the bounds and the touched tiles follow. Render passes
 * then draw the pending tiles into the list's own image and copy them to the layer. StartRender
 * must come before RenderPass, which is called again until it reports done. Moving or
 * handle-scaling a stroke resamples at once, while the whole-list edits only flag.
 */
#include "objects/base/pen_strokes.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "core/util/parallel_for.h"
#include "core/util/progress.h"

namespace {

// Holds a bare pointer, so the registered step has to outlive the renders that use it. Atomic
// because RenderTile reads it from parallel tasks.
std::atomic<const TPenReplayStep*> g_penReplayStep{nullptr};
// Centres and radii past this draw nothing (the disc rasterisers' limit).
constexpr double kPenMaxCoord = 16777216.0;

}  // namespace

void SetPenReplayStep(const TPenReplayStep* step) { g_penReplayStep.store(step); }
const TPenReplayStep* GetPenReplayStep() { return g_penReplayStep.load(); }

// ---- TPenStroke ----

TPenStroke::TPenStroke(const TPenStroke& other)
    : dirty(other.dirty), selected(other.selected), colour(other.colour), brushInfo(other.brushInfo),
      dabKind(other.dabKind), symmetry(other.symmetry), points(other.points), samples(other.samples),
      bounds(other.bounds), tiles(other.tiles), drawTime(other.drawTime), seed(other.seed)
{
    // The copied samples still point into the other stroke's points and colour, and would dangle
    // once that stroke is gone.
    RepointParts();
}

TPenStroke& TPenStroke::operator=(const TPenStroke& other)
{
    if (this == &other)
        return *this;
    dirty = other.dirty;
    selected = other.selected;
    colour = other.colour;
    brushInfo = other.brushInfo;
    dabKind = other.dabKind;
    symmetry = other.symmetry;
    points = other.points;
    samples = other.samples;
    bounds = other.bounds;
    tiles = other.tiles;
    drawTime = other.drawTime;
    seed = other.seed;
    RepointParts();
    return *this;
}

// A stroke points into itself: its points refer to brushInfo, its samples to points and colour.
// Anything that copies the members one by one must end with this call.
void TPenStroke::RepointParts()
{
    points.brush = &brushInfo;
    for (TDabSample& s : samples) {
        s.strokeList = &points;
        s.style = &colour;
    }
}

TPenStroke TPenStroke::FromPoints(const std::vector<TPointD>& pts, double radius)
{
    TPenStroke s;
    // The radius is stored twice, in the brush settings and in the colour record, and both have to
    // agree.
    s.brushInfo.curR = radius;
    s.colour.radius = radius;
    for (const TPointD& p : pts)
        s.points.Add(TStrokePoint(p.x, p.y, 1.0));
    s.dirty = true;
    return s;
}

std::vector<TPointD> TPenStroke::Positions() const
{
    std::vector<TPointD> out;
    out.reserve(points.Points().size());
    for (const TStrokePoint& p : points.Points())
        out.push_back(TPointD(p.x, p.y));
    return out;
}

// ---- The list ----

CPenStrokes::CPenStrokes() : m_buffers(std::make_unique<TStrokeBuffers>()) {}

CPenStrokes::~CPenStrokes() = default;

void CPenStrokes::AssignStrokes(const CPenStrokes& other)
{
    // Takes over the stroke records alone; this list's image, pending tiles and render state stay
    // as they are.
    if (&other != this)
        m_strokes = other.m_strokes;
}

void CPenStrokes::AddStroke(const CStrokeList& stroke, int dabKind, const CSymmetry& symmetry,
                            const TStrokeColor& colour, const TRect& rect, const CDirtyGrid& grid, int64_t seed)
{
    TPenStroke record;
    // No samples are passed in, so the stroke starts dirty; the given bounds and tiles serve until
    // the next resample replaces them.
    record.dirty = true;
    record.colour = colour;
    // The settings are taken by value so the record does not depend on the caller's brush staying
    // alive. A stroke without a brush keeps the default settings.
    if (stroke.brush)
        record.brushInfo = *stroke.brush;
    record.dabKind = dabKind;
    record.symmetry = symmetry;
    record.points = stroke;
    record.bounds = rect;
    record.tiles = grid;
    record.seed = seed;
    m_strokes.push_back(record);  // the copy re-points its own parts
}

void CPenStrokes::AddStrokeUnrendered(const CStrokeList& stroke, int dabKind, const TStrokeColor& colour)
{
    // Empty bounds and an empty grid are enough here, because AddStroke flags the record dirty and
    // the resample fills both.
    AddStroke(stroke, dabKind, CSymmetry(), colour, TRect(), CDirtyGrid());
}

int CPenStrokes::GetSelectedCount() const
{
    int n = 0;
    for (const TPenStroke& s : m_strokes)
        n += s.selected ? 1 : 0;
    return n;
}

// Unites the dab bounds of the last resample, so brush width counts but a dirty stroke still
// reports its old place. GetSelectionBox reads the points instead.
TRect CPenStrokes::GetSelectedBounds() const
{
    TRect bounds;
    for (const TPenStroke& s : m_strokes)
        if (s.selected)
            bounds.Unite(s.bounds);
    return bounds;
}

// ---- Whole-list edits ----

namespace {

// Rewrites the coordinates in place through references and leaves samples, bounds and tiles stale
// until a resample.
template <class F>
void MapPenPoints(std::vector<TPenStroke>& strokes, F map)
{
    for (TPenStroke& stroke : strokes) {
        for (TStrokePoint& p : stroke.points.Points())
            map(p.x, p.y);
        stroke.dirty = true;
    }
}

}  // namespace

void CPenStrokes::Resample(double sx, double sy, bool scaleWidth)
{
    MapPenPoints(m_strokes, [&](double& x, double& y) {
        x *= sx;
        y *= sy;
    });
    // The width follows the mean of the two factors: with sx 2 and sy 1, a radius of 10 becomes
    // 15.
    if (scaleWidth)
        for (TPenStroke& stroke : m_strokes)
            stroke.brushInfo.SetRadius((sx + sy) * 0.5 * stroke.brushInfo.GetRadius(), true);
}

// ---- Selection ----

int CPenStrokes::HitTestStroke(double x, double y, double zoom) const
{
    // The negated comparison also rejects NaN. An infinite zoom would make the reach 0 and the
    // scaled distance of an exact hit 0 x infinity, which is NaN.
    if (!(zoom > 0.0) || !std::isfinite(zoom))
        return -1;
    // d x zoom < 7 compared squared; segments whose box lies beyond reach are skipped before projecting.
    const double reach = kHitRadius / zoom * (1.0 + 1e-9);
    // Searched from the end, so where strokes overlap the one added last is found.
    for (int i = Count() - 1; i >= 0; --i) {
        const std::vector<TStrokePoint>& pts = m_strokes[size_t(i)].points.Points();
        const size_t n = pts.size();
        bool hit = false;
        // Points go first: this covers strokes of a single point and the round ends of segments.
        // At zoom 2, a point 3 pixels away gives 9 x 4 = 36 < 49, a hit; 4 pixels away gives 64, a
        // miss.
        for (size_t j = 0; j < n && !hit; ++j) {
            const double dx = pts[j].x - x, dy = pts[j].y - y;
            hit = (dx * dx + dy * dy) * zoom * zoom < kHitRadius * kHitRadius;
        }
        for (size_t j = 1; j < n && !hit; ++j) {
            const double x0 = pts[j - 1].x, y0 = pts[j - 1].y, x1 = pts[j].x, y1 = pts[j].y;
            if ((x0 > x + reach && x1 > x + reach) || (x0 < x - reach && x1 < x - reach) ||
                (y0 > y + reach && y1 > y + reach) || (y0 < y - reach && y1 < y - reach))
                continue;
            const double sx = x1 - x0, sy = y1 - y0, len2 = sx * sx + sy * sy;
            // Both ends coincide and were tested as points already; going on would divide by zero.
            if (len2 <= 0.0)
                continue;
            // t is the position of the foot of the perpendicular along the segment. Outside 0 to 1
            // the nearest spot is an end point, which the first loop has tested.
            const double t = ((x - x0) * sx + (y - y0) * sy) / len2;
            if (t < 0.0 || t > 1.0)
                continue;
            // Squared cross product over squared length is the squared distance to the line, with
            // no root needed. For (0,0)-(10,0) and the point (5,3): cross = -30, 900 / 100 = 9.
            const double cross = (x - x0) * sy - (y - y0) * sx;
            hit = cross * cross / len2 * zoom * zoom < kHitRadius * kHitRadius;
        }
        if (hit)
            return i;
    }
    return -1;
}

TPointD CPenStrokes::SelectionHandle(const TRect& box, int i)
{
    const double x = box.x, y = box.y, w = box.w, h = box.h;
    // Handles run row by row: 0 to 2 along the top, 3 left, 4 right, 5 to 7 along the bottom. This
    // is not the clockwise numbering of frames and transforms, so the indices must not be mixed.
    // For the box (10, 20, 100, 50), handle 4 is (110, 45).
    static const double kPenHandleU[8] = {0, 0.5, 1, 0, 1, 0, 0.5, 1};
    static const double kPenHandleV[8] = {0, 0, 0, 0.5, 0.5, 1, 1, 1};
    if (i < 0 || i > 7)
        return TPointD(x, y);
    return TPointD(x + w * kPenHandleU[i], y + h * kPenHandleV[i]);
}

int CPenStrokes::HitTestSelectionHandle(double x, double y, double zoom) const
{
    const TRect box = GetSelectionBox();
    // On a small box several handles can lie within reach; the lowest index wins.
    for (int i = 0; i < 8; ++i) {
        const TPointD p = SelectionHandle(box, i);
        if (std::hypot(p.x - x, p.y - y) * zoom < kHitRadius)
            return i;
    }
    return -1;
}

TRect CPenStrokes::GetSelectionBox() const
{
    TRect box;
    for (const TPenStroke& s : m_strokes)
        if (s.selected)
            for (const TStrokePoint& p : s.points.Points())
                box.UnionPoint(int(p.x), int(p.y));
    // Returned without the margin, so an empty selection still tests as empty.
    if (box.IsEmpty())
        return box;
    box.x -= kSelectionMargin;
    box.y -= kSelectionMargin;
    box.w += 2 * kSelectionMargin;
    box.h += 2 * kSelectionMargin;
    return box;
}

std::vector<int> CPenStrokes::GetSelectedIndices() const
{
    std::vector<int> out;
    for (int i = 0; i < Count(); ++i)
        if (m_strokes[size_t(i)].selected)
            out.push_back(i);
    return out;
}

int CPenStrokes::FindNearestStroke(int x, int y) const
{
    // Without a single point the answer is 0, which is no valid index for an empty list; the
    // caller has to check for that first.
    int best = 0;
    double bestD = 0.0;
    bool any = false;
    for (int i = 0; i < Count(); ++i)
        for (const TStrokePoint& p : m_strokes[size_t(i)].points.Points()) {
            const double dx = p.x - x, dy = p.y - y, d = dx * dx + dy * dy;
            // The strict comparison keeps the lower index when two strokes are equally near.
            if (!any || d < bestD) {
                best = i;
                bestD = d;
                any = true;
            }
        }
    return best;
}

void CPenStrokes::SelectInRect(int x, int y, int w, int h, int mode)
{
    if (m_strokes.empty())
        return;
    NormalizeRectSize(x, y, w, h);
    const TRect rect(x, y, w, h);
    bool caught = false;
    for (TPenStroke& s : m_strokes) {
        // Mode 0 replaces the selection, so the old flag goes before the points are tested; mode 2
        // takes the caught strokes out and other modes add them.
        if (mode == 0)
            s.selected = false;
        // Points decide, not segments: a stroke that merely crosses the rectangle between two
        // points is not caught.
        for (const TStrokePoint& p : s.points.Points())
            if (rect.Contains(int(p.x), int(p.y))) {
                s.selected = mode != 2;
                caught = true;
                break;
            }
    }
    // A rectangle that holds no stroke point, such as a plain click, falls back to the nearest
    // stroke. The early return above guarantees that the index is valid.
    if (!caught)
        m_strokes[size_t(FindNearestStroke(x, y))].selected = true;
}

void CPenStrokes::DeselectAll()
{
    for (TPenStroke& s : m_strokes)
        s.selected = false;
}

// ---- Edits ----

void CPenStrokes::MoveStroke(int index, double dx, double dy)
{
    // A zero move ends here and saves a resample.
    if ((dx == 0.0 && dy == 0.0) || index < 0 || index >= Count())
        return;
    TPenStroke& s = m_strokes[size_t(index)];
    s.dirty = true;
    for (TStrokePoint& p : s.points.Points()) {
        p.x += dx;
        p.y += dy;
    }
    UpdateStroke(index);
}

void CPenStrokes::MoveStrokes(std::vector<int> indices, double dx, double dy)
{
    // An index listed twice moves its stroke twice; one outside the list is ignored by MoveStroke.
    for (int i : indices)
        MoveStroke(i, dx, dy);
}

void CPenStrokes::MoveAll(double dx, double dy)
{
    for (int i = 0; i < Count(); ++i)
        MoveStroke(i, dx, dy);
}

void CPenStrokes::MoveSelected(double dx, double dy) { MoveStrokes(GetSelectedIndices(), dx, dy); }

void CPenStrokes::ScaleSelectedByHandle(const std::vector<TPenStroke>& saved, const TRect& box, int handle, double x,
                                        double y)
{
    // Equal counts are needed because saved strokes are matched to current ones by index. A box
    // without width or height would divide by zero below.
    if (box.w == 0 || box.h == 0 || m_strokes.empty() || saved.size() != m_strokes.size() || handle < 0 ||
        handle > 7)
        return;
    const double bx = box.x, by = box.y, bw = box.w, bh = box.h, r = bx + bw, b = by + bh;
    // A corner sets one flag per axis; edge handles set one flag in all, which leaves the other
    // coordinate as saved.
    const bool left = handle == 0 || handle == 3 || handle == 5, right = handle == 2 || handle == 4 || handle == 7;
    const bool top = handle <= 2, bottom = handle >= 5;
    for (int i = 0; i < Count(); ++i) {
        TPenStroke& s = m_strokes[size_t(i)];
        if (!s.selected)
            continue;
        s.dirty = true;
        std::vector<TStrokePoint>& pts = s.points.Points();
        // Scaling starts from the saved points, not the current ones, so repeated drag steps do
        // not add up.
        const std::vector<TStrokePoint>& from = saved[size_t(i)].points.Points();
        for (size_t j = 0; j < pts.size() && j < from.size(); ++j) {
            const double u = (from[j].x - bx) / bw, v = (from[j].y - by) / bh;
            // The edge opposite the handle stays fixed. With a box from 0 to 100 and x = 150 at
            // the right handle, a point at 50 has u = 0.5 and lands on 75. Dragging past the fixed
            // edge mirrors the stroke.
            pts[j].x = left ? x + u * (r - x) : right ? bx + u * (x - bx) : from[j].x;
            pts[j].y = top ? y + v * (b - y) : bottom ? by + v * (y - by) : from[j].y;
        }
        UpdateStroke(i);
    }
}

// Scales about the centre, then rotates, then shifts; another order would skew an uneven scale.
// With centre (10, 10), scale 2, a quarter turn and no shift, (20, 10) becomes (20, 0) relative to
// the centre, then (0, 20), so the result is (10, 30).
TPointD CPenStrokes::TransformPoint(const TPointD& p, const TStrokeTransform& t)
{
    const double x1 = (p.x - t.cx) * t.sx, y1 = (p.y - t.cy) * t.sy;
    const double c = std::cos(t.angle), s = std::sin(t.angle);
    return TPointD(x1 * c - y1 * s + t.cx + t.tx, y1 * c + x1 * s + t.cy + t.ty);
}

void CPenStrokes::TransformAffine(const TStrokeTransform& t, bool all)
{
    // Absolute values keep the radius positive under mirroring: sx = -1 and sy = 1 give a scale of
    // 1.
    const double scale = (std::fabs(t.sx) + std::fabs(t.sy)) * 0.5;
    for (TPenStroke& s : m_strokes) {
        if (!all && !s.selected)
            continue;
        s.dirty = true;
        s.brushInfo.SetRadius(s.brushInfo.GetRadius() * scale, true);
        // Works on the current points, so a second call builds on the first.
        for (TStrokePoint& p : s.points.Points()) {
            const TPointD q = TransformPoint(TPointD(p.x, p.y), t);
            p.x = q.x;
            p.y = q.y;
        }
    }
}

// Bilinear mapping of the source rectangle onto four corners given clockwise from the top left.
// Brush radii stay as they are.
void CPenStrokes::MapToQuad(const TRect& source, const TPointD corners[4], bool all)
{
    if (source.w == 0 || source.h == 0)
        return;
    const TPointD c0 = corners[0], c1 = corners[1], c2 = corners[2], c3 = corners[3];
    for (TPenStroke& s : m_strokes) {
        if (!all && !s.selected)
            continue;
        s.dirty = true;
        for (TStrokePoint& p : s.points.Points()) {
            // u and v are not clamped, so points outside the source are carried on beyond the
            // quad.
            const double u = (p.x - source.x) / source.w, v = (p.y - source.y) / source.h;
            const double topX = c0.x + u * (c1.x - c0.x), topY = c0.y + u * (c1.y - c0.y);
            const double botX = c3.x + u * (c2.x - c3.x), botY = c3.y + u * (c2.y - c3.y);
            // Goes from the top edge to the bottom edge by v; at u = v = 0.5 the result is the
            // mean of the four corners.
            p.x = topX + v * (botX - topX);
            p.y = topY + v * (botY - topY);
        }
    }
}

void CPenStrokes::RotateWithCanvas(int code, int width, int height)
{
    if (code < 0 || code > 4)
        return;
    // The size is the canvas before the turn. Code 0 is a quarter turn clockwise: on a 200 x 100
    // canvas (10, 20) goes to (80, 10). Code 1 turns the other way and gives (20, 190).
    const double w = width, h = height;
    MapPenPoints(m_strokes, [&](double& x, double& y) {
        // x and y are references, so both old values are kept before the first assignment
        // overwrites one.
        const double ox = x, oy = y;
        switch (code) {
        case 0: x = h - oy; y = ox; break;
        case 1: x = oy; y = w - ox; break;
        case 2: x = w - ox; break;
        case 3: y = h - oy; break;
        default: x = w - ox; y = h - oy; break;
        }
    });
}

void CPenStrokes::MarkAllDirty()
{
    for (TPenStroke& s : m_strokes)
        s.dirty = true;
}

// ---- Re-render ----

void CPenStrokes::StartRender(koru::CImageTile32& layerImage, koru::CImageTile32& workImage, int dpi)
{
    // Holds the start time while rendering runs; the pass that finishes turns it into a duration.
    m_renderTime = GetElapsedMs();
    m_dpi = dpi;
    m_rendering = true;
    Prepare(layerImage, workImage);
}

void CPenStrokes::Prepare(koru::CImageTile32& layerImage, koru::CImageTile32& workImage)
{
    (void)workImage;
    const int w = layerImage.Width(), h = layerImage.Height();
    // The image takes its size first, because ResampleDirtyStrokes lays out the stroke grids by
    // it.
    m_image.Resize(w, h);
    m_image.Clear();
    m_renderedTiles.Reset(w, h, 128, false);
    m_renderedTiles.Clear();
    m_lastStrokeTiles.Reset(w, h, 128, false);
    // A grid that already fits is kept, since it may hold tiles queued by earlier edits that still
    // have to be drawn.
    if (m_pendingTiles.Width() != w || m_pendingTiles.Height() != h || m_pendingTiles.CellSize() != 128)
        m_pendingTiles.Reset(w, h, 128, false);
    m_buffers->Resize(w, h);
    // One-time rebuild: strokes are resampled before their tiles are united, otherwise the union
    // would miss the places of the dirty ones.
    if (m_fullRebuild) {
        m_fullRebuild = false;
        ResampleDirtyStrokes();
        m_pendingTiles.Merge(UnionStrokeTiles(w, h));
    }
}

void CPenStrokes::ResampleDirtyStrokes()
{
    const TPenReplayStep* step = GetPenReplayStep();
    const int w = m_image.Width(), h = m_image.Height();
    for (TPenStroke& stroke : m_strokes) {
        if (!stroke.dirty)
            continue;
        stroke.tiles.Reset(w, h, 128, false);
        stroke.tiles.Clear();
        stroke.bounds = TRect();
        stroke.samples.clear();
        // With no step registered a dirty stroke ends up without samples or tiles and still counts
        // as clean, so the step has to be set before the first resample.
        if (step && step->resample)
            step->resample(*this, stroke);
        // Points read from files may be anything: samples outside the drawable range are dropped.
        stroke.samples.erase(std::remove_if(stroke.samples.begin(), stroke.samples.end(),
                                            [](const TDabSample& d) {
                                                // Written as a negated range test so that NaN, which
                                                // fails every comparison, is dropped too. It also
                                                // keeps the int conversions below in range.
                                                return !(std::fabs(d.x) < kPenMaxCoord && std::fabs(d.y) < kPenMaxCoord &&
                                                         d.radius >= 0.0 && d.radius < kPenMaxCoord);
                                            }),
                             stroke.samples.end());
        // Bounds and tiles are rebuilt from the surviving samples alone, whatever the step left in
        // them.
        stroke.tiles.Clear();
        stroke.bounds = TRect();
        for (TDabSample& s : stroke.samples) {
            // The samples were just produced by the step, so their back pointers are set to this
            // stroke here.
            s.strokeList = &stroke.points;
            s.style = &stroke.colour;
            // The 2 extra pixels make up for cutting off the fractions of centre and radius. For x
            // = 50.9 and radius 3.7, grow is 5 and the rectangle covers 45 to 55, around a dab
            // reaching from 47.2 to 54.6.
            const int grow = int(s.radius) + 2;
            const TRect r(int(s.x) - grow, int(s.y) - grow, 1 + 2 * grow, 1 + 2 * grow);
            stroke.tiles.MarkRect(r);
            stroke.bounds.Unite(r);
        }
        stroke.dirty = false;
    }
}

void CPenStrokes::UpdateStroke(int index)
{
    if (index < 0 || index >= Count())
        return;
    // The stroke's own tiles before the resample are redrawn too, so nothing of its old place stays.
    const CDirtyGrid former = m_strokes[size_t(index)].tiles;
    m_previousStrokeTiles = m_lastStrokeTiles;
    // Resamples all dirty strokes, but only the tiles of this index are queued. MoveStroke and
    // ScaleSelectedByHandle therefore flag one stroke and update it before touching the next.
    ResampleDirtyStrokes();
    m_lastStrokeTiles = m_strokes[size_t(index)].tiles;
    const int w = m_image.Width(), h = m_image.Height();
    if (m_pendingTiles.Width() != w || m_pendingTiles.Height() != h || m_pendingTiles.CellSize() != 128)
        m_pendingTiles.Reset(w, h, 128, false);
    // A grid laid out for another canvas size has cells that mean other places, so it is left out.
    for (const CDirtyGrid* g : {static_cast<const CDirtyGrid*>(&m_lastStrokeTiles), static_cast<const CDirtyGrid*>(&m_previousStrokeTiles), &former})
        if (g->Width() == w && g->Height() == h && g->CellSize() == 128)
            m_pendingTiles.Merge(*g);
}

CDirtyGrid CPenStrokes::UnionStrokeTiles(int w, int h) const
{
    CDirtyGrid grid(w, h, 128);
    // Strokes whose grid has not been laid out for this size are skipped.
    for (const TPenStroke& s : m_strokes)
        if (s.tiles.Width() == w && s.tiles.Height() == h && s.tiles.CellSize() == 128)
            grid.Merge(s.tiles);
    return grid;
}

void CPenStrokes::RenderPass(koru::CImageTile32& layerImage, koru::CImageTile32& workImage, bool& done,
                             unsigned budgetMs)
{
    done = false;
    const int w = layerImage.Width(), h = layerImage.Height();
    std::vector<TRect> cells;
    m_pendingTiles.GetDirtyCells(cells);
    const int n = int(cells.size());
    // Collects the cells of this pass alone, so the copy at the end moves no more than was drawn.
    CDirtyGrid rendered(w, h, 128);
    const int64_t t0 = GetElapsedMs();
    int i = 0, remaining = n;
    std::vector<TPenTileTask> tasks;
    while (true) {
        int end = i;
        if (IsMultiThreadEnabled()) {
            const int k = std::min(remaining, kChunkTiles);
            tasks.clear();
            for (int j = i; j < i + k; ++j) {
                const TRect& c = cells[size_t(j)];
                rendered.MarkRect(c);
                // Taken off the queue as it is handed out, so the next pass resumes with the
                // remaining cells.
                m_pendingTiles.ClearCell(c.x / 128, c.y / 128);
                tasks.push_back(TPenTileTask{this, c});
            }
            RunTasksBucketed(tasks, 0);
            remaining -= k;
            end = i + k;
        } else if (i < n) {
            const TRect& c = cells[size_t(i)];
            RenderTile(c);
            rendered.MarkRect(c);
            m_pendingTiles.ClearCell(c.x / 128, c.y / 128);
            remaining -= 1;
            end = i + 1;
        }
        // Checked after the work, so a pass with pending tiles draws at least one tile or chunk
        // however small the budget. If the last tile uses up the time, done stays false and is
        // left to a later call.
        if (GetElapsedMs() - t0 >= int64_t(budgetMs))
            break;
        if (end >= n) {
            done = true;
            break;
        }
        i = end;
    }
    m_renderedTiles = rendered;
    layerImage.CopyTilesFrom(m_image, rendered);
    workImage.CopyTilesFrom(m_image, rendered);
    if (done) {
        m_pendingTiles.Clear();
        m_rendering = false;
        // Wall time since StartRender, pauses between passes included.
        m_renderTime = GetElapsedMs() - m_renderTime;
    }
}

void CPenStrokes::RenderTile(const TRect& tile)
{
    // Several tiles may be drawn at once into the same image, so the step should write inside its
    // own tile only.
    const TPenReplayStep* step = GetPenReplayStep();
    if (step && step->renderTile) {
        step->renderTile(*this, tile);
        return;
    }
    // Without a step the tile is blanked instead of keeping old pixels. Tile corners are multiples
    // of 128, so the division gives the tile's column and row.
    m_image.SetTileUniform(tile.x / 128, tile.y / 128, m_image.DefaultValue());
}

std::string PenRenderTimeSuffix(const CPenStrokes& strokes)
{
    // While rendering runs the stored value is a start time, not a duration, so nothing is shown.
    if (strokes.IsRendering())
        return std::string();
    return " [" + std::to_string(strokes.GetRenderTime()) + " ms]";
}

// ---- Dispatch ----

void CPenStrokes::RenderTileTask(void* param)
{
    int32_t slot = 0, threads = 0, id = 0;
    // The parallel runner passes a wrapper as void*; Get returns the task itself and fills three
    // numbers that are not needed here.
    auto* task = static_cast<TPenTileTask*>(static_cast<koru::TParallelFuncParam*>(param)->Get(slot, threads, id));
    task->strokes->RenderTile(task->tile);
}

void CPenStrokes::RenderTileBucket(void* param)
{
    int32_t slot = 0, threads = 0, id = 0;
    auto* bucket = static_cast<TTaskBucket*>(static_cast<koru::TParallelFuncParam*>(param)->Get(slot, threads, id));
    // A bucket holds indices into the shared task vector, so that vector must not change while
    // buckets run.
    for (int j : bucket->indices) {
        TPenTileTask& task = (*bucket->tasks)[size_t(j)];
        task.strokes->RenderTile(task.tile);
    }
}

void RunTasksEach(std::vector<TPenTileTask>& tasks)
{
    // Picks the overload that takes the task function, so this is no recursion.
    RunTasksEach(tasks, &CPenStrokes::RenderTileTask);
}

void RunTasksBucketed(std::vector<TPenTileTask>& tasks, int maxThreads)
{
    // Both forms are passed: one draws a single tile, the other a whole bucket of tiles.
    RunTasksBucketed(tasks, maxThreads, &CPenStrokes::RenderTileTask, &CPenStrokes::RenderTileBucket);
}
