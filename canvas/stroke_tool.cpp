// The stroke tool from pen down through every move: the checks, the stroke start, the point intake and
// the drawing of the new segments with their repaint.

#include "canvas/stroke_tool.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "brush/base/brush_info.h"
#include "brush/base/brush_kind.h"
#include "brush/base/paint_context.h"
#include "brush/base/stroke_buffers.h"
#include "brush/base/stroke_list.h"
#include "brush/brush_engine.h"
#include "canvas/base/brush_display.h"
#include "canvas/base/canvas_view.h"
#include "canvas/base/perf_counters.h"
#include "canvas/base/tool_state.h"
#include "canvas/base/view_options.h"
#include "canvas/tool_controller.h"
#include "core/util/progress.h"
#include "core/util/random.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/layer_mask.h"
#include "objects/base/pen_strokes.h"
#include "tools/base/selection.h"
#include "tools/base/snap.h"

namespace {

// Slot numbers handed to CPerfScope. kPerfBind spans both the binding of the target and the
// drawing of the segments, and kPerfDerived8 is opened inside a running kPerfLayerUpdate scope.
constexpr int kPerfBind = 8;
constexpr int kPerfLayerUpdate = 9;
constexpr int kPerfRepaint = 10;
constexpr int kPerfDerived8 = 11;

}  // namespace

// The tests run by precedence: the selection pen wins over everything, then a missing layer, then
// an edited mask, and only then the layer's own kind. An 8 bpp layer whose mask is being edited
// therefore gives 16, not 8. Pen layers and folders fall to the default of 32, matching the 32-bit
// tiles that BindLayerTarget gives them.
int StrokeTargetCode(const CLayer* layer, bool selectionPen)
{
    if (selectionPen)
        return 8;
    if (!layer)
        return 0;
    if (layer->IsEditingMask())
        return 16;
    switch (layer->GetKind()) {
    case kLayer1bpp: return 1;
    case kLayer8bpp: return 8;
    case kLayer64bpp: return 64;
    default: return 32;
    }
}

// Keys are tested independently and their names are joined, so Space and Alt held together give
// "[Space][Alt]". CanStartStroke takes any non-empty result as a refusal, so a key added here also
// blocks strokes.
QString HeldKeyBlockText(int shapeMode)
{
    QString text;
    if (IsKeyDown(kKeySpace))
        text += QStringLiteral("[Space]");
    if (IsKeyDown(kKeyAlt))
        text += QStringLiteral("[Alt]");
    if (IsKeyDown(kKeyNonConvert))
        text += QStringLiteral("[") + QString::fromUtf8("無変換") + QStringLiteral("]");
    if (IsKeyDown(kKeyA))
        text += QStringLiteral("[A]");
    if (shapeMode == 0 && IsKeyDown(kKeyShift))
        text += QStringLiteral("[Shift]");
    return text;
}

// Gives null for a tool without an owner, which lets BlockReason answer 1 and CanStartStroke
// refuse instead of dereferencing a missing controller.
CDocument* CStrokeTool::Document() const { return m_owner ? m_owner->GetDocument() : nullptr; }

CPaintContext* CStrokeTool::Paint() const { return m_owner ? m_owner->GetPaintContext() : nullptr; }

// Read from the view options at each call rather than stored at the stroke's start. The target,
// the coordinate offset and the colours all depend on it.
bool CStrokeTool::SelectionPenMode() const
{
    const CDocument* doc = Document();
    return doc && doc->GetViewOptions() && doc->GetViewOptions()->selectionPen;
}

// With editTime at 1000, shapes are refused up to 1299 ms and allowed from 1300. Unlike
// CanStartStroke, this looks at neither the Ctrl key nor curveReady.
bool CStrokeTool::MayDrawShape() const
{
    const CDocument* doc = const_cast<CStrokeTool*>(this)->Document();
    const CSnapRuler* ruler = doc ? doc->GetSnapRuler() : nullptr;
    return !(ruler && ruler->kind == CSnapRuler::kCurve && uint64_t(GetElapsedMs()) < ruler->editTime + 300);
}

bool CStrokeTool::CanStartStroke()
{
    CDocument* doc = Document();
    CPaintContext* paint = Paint();
    if (!doc || !paint || !m_owner)
        return false;
    const CSnapRuler* ruler = doc->GetSnapRuler();
    // A refusal by the curve ruler returns before the held keys are read, so it leaves the status
    // text as it was.
    if (ruler && ruler->kind == CSnapRuler::kCurve) {
        if (IsKeyDown(kKeyControl) || !ruler->curveReady)
            return false;
        if (uint64_t(GetElapsedMs()) < ruler->editTime + 300)
            return false;
    }
    // Only a block by held keys writes the status text. CanAcceptInput and AllowsThreadedInput go
    // through here too, so those queries can also change what the status shows.
    const QString text = HeldKeyBlockText(paint->brushShapeMode);
    if (text.isEmpty())
        return true;
    m_owner->SetStatusText(0, text);
    return false;
}

bool CStrokeTool::CanAcceptInput()
{
    // This has to come first: it establishes that the owner, the document and the paint context
    // exist, and the lines below dereference them without testing again.
    if (!CanStartStroke())
        return false;
    CDocument* doc = Document();
    const TToolState* tool = doc->GetToolState();
    if (!(tool && tool->IsDrawKind()) && !SelectionPenMode())
        return false;
    if (Paint()->brushShapeMode != 0)
        return false;
    // Modes 0 and 4 of the object tool never accept a stroke. Mode 2 is refused only while the
    // pointerToolSwitch option is on.
    const int mode = m_owner->GetMoveTool().GetMode();
    if (mode == 0 || mode == 4)
        return false;
    const CViewOptions* options = doc->GetViewOptions();
    if (mode == 2 && options && options->pointerToolSwitch)
        return false;
    return m_owner->CanDrawNow();
}

// The first matching reason wins, so a layer that is both hidden and locked reports 1. A missing
// document also reports 1. AddPoint asks for every sample it takes, so a layer that becomes
// blocked during a stroke stops taking points.
int CStrokeTool::BlockReason() const
{
    const CDocument* doc = Document();
    if (!doc)
        return 1;
    const int index = doc->GetCurrentLayerIndex();
    if (!doc->IsLayerVisible(index))
        return 1;
    if (doc->IsLayerLocked(index))
        return 2;
    const CLayer* layer = doc->GetCurrentLayer();
    if (layer && layer->IsPenRendering())
        return 3;
    if (layer && layer->IsFolder() && !SelectionPenMode()) {
        // Without a brush a folder reports 5, while other layers get past this block and report 4
        // through IsBrushUsableOnTarget.
        const CBrushInfo* brush = Paint() ? Paint()->strokeList.brush : nullptr;
        if (!brush || !doc->IsCurrentLayerEditable(brush->IsEraseThrough(), brush->IsKind20()))
            return 5;
    }
    if (!IsBrushUsableOnTarget())
        return 4;
    return 0;
}

// The depth is compared only when the brush tool is active; with another tool, having a brush is
// enough. Code 0, meaning no current layer, also passes.
bool CStrokeTool::IsBrushUsableOnTarget() const
{
    const CPaintContext* paint = Paint();
    const CDocument* doc = Document();
    if (!paint || !paint->strokeList.brush)
        return false;
    const TToolState* tool = doc ? doc->GetToolState() : nullptr;
    if (!tool || !tool->IsBrushTool())
        return true;
    const int code = StrokeTargetCode(doc->GetCurrentLayer(), SelectionPenMode());
    return code == 0 || BrushKindAllowsDepth(paint->strokeList.brush->kind, code);
}

// Sets the stroke list's smoothing and window before the first point enters it. A brush correction
// of 0 or more overrides the paint context's value, and a pen in proximity adds one: a brush value
// of 3 gives 4, while -1 with a context value of 5 gives 6.
void CStrokeTool::ConfigureStabiliser()
{
    CPaintContext* paint = Paint();
    CStrokeList& list = paint->strokeList;
    const CBrushInfo* brush = list.brush;
    int n = brush && brush->correction >= 0 ? brush->correction : paint->brushCorrection;
    if (m_owner->IsPenInProximity())
        ++n;
    list.SetSmoothPosition(true);
    list.SetSmoothPressure(true);
    const CDocument* doc = Document();
    const CSnapRuler* ruler = doc ? doc->GetSnapRuler() : nullptr;
    // Placed after the increment so that an active ruler gives exactly 0 in freehand mode, even
    // with the pen in proximity.
    if (ruler && ruler->kind != CSnapRuler::kOff && paint->brushShapeMode == 0)
        n = 0;
    list.windowLength = n;
    // Any interpolation mode other than 0 or 1 leaves curveInterp as the list already has it.
    if (paint->interpolationMode == 0)
        list.curveInterp = false;
    else if (paint->interpolationMode == 1)
        list.curveInterp = true;
}

// Settles the dab kind in layers: the brush's kind, then clone or pattern from the tool, then the
// eraser substitute, and finally the selection pen, which overrides the kind again. It needs a
// brush in the stroke list and a document, both of which AddPoint has checked.
void CStrokeTool::ChooseDabKind(CBrush& engine, bool eraserInput)
{
    CPaintContext* paint = Paint();
    const CDocument* doc = Document();
    const TToolState* tool = doc->GetToolState();
    const CBrushInfo& brush = *paint->strokeList.brush;
    // The seed is stored before use, so strokeSeed is exactly the value the generator started from
    // for this stroke.
    strokeSeed = uint32_t(GetElapsedMs() * 10);
    SeedRandom(strokeSeed);
    // The engine belongs to the paint context and outlives the stroke, so source images and the
    // erase flag are cleared here. Otherwise a pattern or an erasing stroke would carry over into
    // the next one.
    engine.SetSourceImages(nullptr, nullptr, nullptr);
    engine.SetErase(false);
    engine.SetSymmetry(paint->brushSymmetry);
    const bool erase = eraserInput || m_owner->GetKeyHistory().isOnlyKeyHeld(kKeyZ) || paint->transparentColor ||
                       paint->penButtonErase || brush.blocks[0].uStrokeColor == kColorTransparent;
    int kind = brush.kind;
    if (tool && tool->IsDrawSubKind3()) {
        if (paint->patternMode == 0) {
            kind = kBrushClone;
        } else if (paint->patternMode == 1) {
            kind = kBrushPattern;
            engine.SetSourceImages(paint->patternSource32, paint->patternSource8, paint->patternSource1);
        }
    }
    if (erase) {
        engine.SetErase(true);
        // These five kinds are replaced by the plain eraser when erasing. Other kinds keep their
        // own dab and erase through the flag alone.
        if (kind == kBrushBlur || kind == kBrushFinger || kind == kBrushMix || kind == kBrushClone ||
            kind == kBrushPattern)
            kind = kBrushEraser;
    }
    // The selection pen returns to the brush's own kind, dropping any clone, pattern or eraser
    // substitution made above. An erase flag already set stays set, and selectionPenMode 1 sets it
    // as well.
    if (SelectionPenMode()) {
        kind = brush.kind;
        if (doc->GetViewOptions()->selectionPenMode == 1)
            engine.SetErase(true);
    }
    engine.SetDabKind(kind);
}

// Copies colours, size and antialiasing into the style that DrawNewSegments receives. It reads
// engine.erase, so ChooseDabKind must have run first. Later assignments override earlier ones,
// with the selection pen last.
void CStrokeTool::FillStrokeStyle(TStrokeStyle& out, const CBrushInfo& brush, const CPaintContext& paint,
                                  const CBrush& engine) const
{
    out.color = paint.ForeColor();
    out.backColor = paint.BackColor();
    out.erase = engine.erase;
    out.pressureGamma = paint.brushPressureGamma;
    out.radius = brush.curR;
    out.opacity = brush.alpha;
    out.antialias = paint.brushAA ? 1 : 0;
    // Brushes other than the unified kind may override the context through their first block. A
    // uAA that is neither on nor off keeps the context's antialiasing. A specified colour is made
    // opaque: 0x00112233 becomes 0xFF112233.
    if (brush.kind != kBrushUnified) {
        const TUnifiedBrushParams& block = brush.blocks[0];
        if (block.uAA == kAAOn)
            out.antialias = 1;
        else if (block.uAA == kAAOff)
            out.antialias = 0;
        if (block.uStrokeColor == kColorSpec)
            out.color = block.uStrokeColorSpec | 0xFF000000u;
    }
    if (brush.kind == kBrushDot)
        out.radius = brush.options.dotSize;
    if (SelectionPenMode()) {
        const CDocument* doc = Document();
        const bool eraser = doc->GetViewOptions()->selectionPenMode == 1 ||
                            m_owner->GetKeyHistory().isOnlyKeyHeld(kKeyZ);
        // The selection pen ignores the user's colours and works with opaque white for erasing and
        // opaque black for adding.
        out.color = eraser ? 0xFFFFFFFFu : 0xFF000000u;
        out.antialias = paint.selectPenAA ? 1 : 0;
    }
}

// Takes a canvas-space sample, starts the stroke if the list is empty, converts the sample to
// layer coordinates, gives it a speed, and passes the points along the ruler path to ProcessMove.
// Samples that fail a check are dropped silently.
void CStrokeTool::AddPoint(const TStrokePoint& point, bool force, bool draw)
{
    if (!m_owner)
        return;
    CMoveTool& objectTool = m_owner->GetMoveTool();
    if (!force && !objectTool.IsMouseDown())
        return;
    CDocument* doc = Document();
    CPaintContext* paint = Paint();
    CBrush* engine = paint ? paint->Engine() : nullptr;
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    if (!layer || !engine || !paint->strokeList.brush || BlockReason() != 0)
        return;
    CStrokeList& list = paint->strokeList;
    const CBrushInfo& brush = *list.brush;
    const bool selectionPen = SelectionPenMode();
    if (!selectionPen && !doc->IsCurrentLayerEditable(brush.IsEraseThrough(), brush.IsKind20()))
        return;
    if (brush.UsesScriptBase(brush.kind) && IsKeyDown(kKeyControl))
        return;
    engine->SetRuler(doc->GetSnapRuler());

    CCanvasView* view = m_owner->GetView();
    TStrokePoint sample = point;
    sample.Clamp();  // before the ruler path interpolates from it
    // An empty stroke list is what marks the start of a stroke; inProgress is set from it, not
    // tested.
    const bool first = list.IsEmpty();
    // The order matters here: the stabiliser is set before any point is added, the dab kind is
    // chosen before the style that reads the erase flag, and a negative altitude counts as eraser
    // input.
    if (first) {
        slow = false;
        inProgress = true;
        rulerLocked = false;
        view->GetInputTrail().Clear();
        lastPoint = sample;
        accepted.clear();
        ConfigureStabiliser();
        ChooseDabKind(*engine, sample.altitude < 0.0);
        FillStrokeStyle(style, brush, *paint, *engine);
        doc->BeginStroke(brush);
        engine->MarkStrokeStart();
        // The backup is bound next to the layer's tiles when drawing, so it must belong to this
        // layer. It is copied before the first dab changes any pixel, and skipped when the
        // document already holds this layer's backup.
        if (doc->GetBackupLayerId() != layer->GetId())
            doc->BackupCurrentLayer();
        engine->BuildRulerPath(doc->GetSnapRuler(), sample.x, sample.y, layer->GetOffsetX(), layer->GetOffsetY());
    }
    // The trail gets the sample while it is still in canvas coordinates and before the pressure
    // changes below.
    view->GetInputTrail().Add(sample);
    // Only the first point's pressure is altered. With pointerPenInput 0.8 becomes 0.28, and
    // brushBothZero then overrides that with 0.
    if (first) {
        if (paint->pointerPenInput)
            sample.pressure *= 0.35;
        if (paint->brushBothZero)
            sample.pressure = 0.0;
    }
    objectTool.SetPointerPos(TPointD(sample.x, sample.y));
    // The pointer position above needs canvas coordinates, so the offset comes off only now. With
    // an edit offset of (100, 50), a sample at (500, 300) becomes (400, 250). The selection mask
    // has no offset, so the selection pen skips this.
    if (!selectionPen) {
        sample.x -= layer->GetEditOffsetX();
        sample.y -= layer->GetEditOffsetY();
    }
    sample.speed = 0.0;
    // Speed is the window-pixel distance from the last stabilised point, not from the last raw
    // sample, divided by speedDivisor and held within 0 to 1. A distance of 30 with a divisor of
    // 60 gives 0.5. The first point, or a zero divisor, keeps speed 0.
    if (!accepted.empty() && paint->speedDivisor != 0) {
        const TPointD a = view->CanvasToWindow(TPointD(sample.x, sample.y));
        const TPointD b = view->CanvasToWindow(TPointD(accepted.back().x, accepted.back().y));
        const double d = std::hypot(a.x - b.x, a.y - b.y) / paint->speedDivisor;
        sample.speed = ClampSampleValue(d, 0.0, 1.0);
    }
    std::vector<TStrokePoint> points = engine->FollowRulerPath(doc->GetSnapRuler(), sample, lastPoint);
    // Replaced only after the call above, which needs the previous sample and the new one
    // together.
    lastPoint = sample;
    ProcessMove(points, draw);
}

// Refreshes everything SnapPoint and the ruler lock read. ProcessMove calls it at the start of
// each step because the layer, its offset and the zoom may differ from the last one.
void CStrokeTool::SyncSnapContext()
{
    CDocument* doc = Document();
    if (!doc)
        return;
    SetRuler(doc->GetSnapRuler());
    SetStartPosition(m_owner->GetMoveTool().GetPressPos());
    const CLayer* layer = doc->GetCurrentLayer();
    if (SelectionPenMode() || !layer)
        SetCoordinateOffset(0, 0);
    else
        SetCoordinateOffset(layer->GetEditOffsetX(), layer->GetEditOffsetY());
    const CViewOptions* options = doc->GetViewOptions();
    SetGridContext(options ? &options->grid : nullptr, m_owner->GetView()->GetTransform().GetZoom(),
                   doc->GetWidth(), doc->GetHeight(), doc->GetDpi());
}

// The returned format tells the caller which follow-up work applies, such as UpdateDerived8.
// kTargetNone means nothing was bound, and the caller must then not draw.
int CStrokeTool::BindLayerTarget(CLayer* layer)
{
    CDocument* doc = Document();
    CBrush* engine = Paint()->Engine();
    CSelection* sel = doc->GetCurrentSelection();
    // Without selection content the clip is null, not an empty mask.
    koru::CImageTile8* clip = sel && doc->HasSelectionContent() ? &sel->GetMask() : nullptr;
    TStrokeBuffers* buffers = &doc->GetStrokeBuffers();
    switch (layer->GetKind()) {
    case kLayer64bpp:
        engine->SetStrokeTarget64(doc, &layer->GetTiles64(), &doc->GetBackup64(), clip, buffers);
        return kTargetBits64;
    case kLayer8bpp:
        engine->SetStrokeTarget8(doc, &layer->GetTiles8(), &doc->GetBackup8(), clip, buffers);
        return kTargetBits8;
    case kLayer1bpp:
        engine->SetStrokeTarget1(doc, &layer->GetTiles1(), &doc->GetBackup1(), clip, buffers);
        return kTargetBits1;
    case kLayer32bpp:
    case kLayerPen:
    case kLayerFolder:
        engine->SetStrokeTarget32(doc, &layer->GetTiles32(), &doc->GetBackup32(), clip, buffers);
        return kTargetBits32;
    default:
        return kTargetNone;
    }
}

// Takes the rectangle and grid in layer pixels. Layer updates use them as they are, while the view
// and RefreshLayersInRect get them shifted by the layer's offset into canvas pixels. The layer is
// updated before the repaint so that the screen shows the new pixels.
void CStrokeTool::PushToScreen(CLayer* layer, int format, const TRect& rect, const CDirtyGrid& grid,
                               bool eraseThrough)
{
    CDocument* doc = Document();
    CCanvasView* view = m_owner->GetView();
    CBrush* engine = Paint()->Engine();
    const int ox = layer->GetOffsetX(), oy = layer->GetOffsetY();
    // Separate cells avoid updating the whole bounding rectangle when the changed areas lie far
    // apart. The inner braces end the update's timing before the repaint's begins.
    if (SplitMergeByParts(grid, engine->IsSymmetryOff())) {
        for (const TRect& cell : grid.GetDirtyRects()) {
            {
                CPerfScope perf(kPerfLayerUpdate);
                layer->UpdatePyramidsRect(cell);
                if (format == kTargetBits8) {
                    CPerfScope derived(kPerfDerived8);
                    layer->UpdateDerived8(cell);
                }
            }
            CPerfScope perf(kPerfRepaint);
            view->InvalidateCanvasRect(cell.Translated(ox, oy));
            view->RepaintRect(cell.Translated(ox, oy), true);
        }
        return;
    }
    {
        CPerfScope perf(kPerfLayerUpdate);
        if (eraseThrough && format != kTargetBits1) {
            doc->RefreshLayersInRect(rect.Translated(ox, oy));
        } else {
            layer->UpdatePyramidsRect(rect);
            if (format == kTargetBits8) {
                CPerfScope derived(kPerfDerived8);
                layer->UpdateDerived8(rect);
            }
        }
    }
    CPerfScope perf(kPerfRepaint);
    view->InvalidateCanvasRect(rect.Translated(ox, oy));
    view->RepaintRect(rect.Translated(ox, oy), true);
}

// Snaps the newest point, feeds the points through the stabiliser and draws what has not been
// drawn yet into one of three targets: the selection mask, the layer mask or the layer. The vector
// is modified in place by the snapping.
void CStrokeTool::ProcessMove(std::vector<TStrokePoint>& points, bool draw)
{
    CDocument* doc = Document();
    CPaintContext* paint = Paint();
    if (points.empty() || !doc || !paint)
        return;
    CLayer* layer = doc->GetCurrentLayer();
    CBrush* engine = paint->Engine();
    CStrokeList& list = paint->strokeList;
    if (!layer || !list.brush || !engine)
        return;
    const CBrushInfo& brush = *list.brush;
    CCanvasView* view = m_owner->GetView();
    CSnapRuler* ruler = doc->GetSnapRuler();

    SyncSnapContext();
    if (paint->brushShapeMode == 0 && ruler && ruler->kind != CSnapRuler::kOff && !ruler->IsRound()) {
        // The ruler direction is locked once more than two points are in the list and the stroke
        // spans at least 15 window pixels, so the threshold does not depend on zoom: at zoom 2, 8
        // canvas pixels are enough. Points are in layer coordinates, hence the offset before
        // conversion. rulerLocked keeps this from running again in the same stroke.
        if (ruler->IsStraight() && list.Count() > 2 && !rulerLocked) {
            const TPointD off(SelectionPenMode() ? 0 : layer->GetEditOffsetX(),
                              SelectionPenMode() ? 0 : layer->GetEditOffsetY());
            const TStrokePoint& f = list.PointAt(0);
            const TStrokePoint& l = points.back();
            const TPointD a = view->CanvasToWindow(TPointD(f.x + off.x, f.y + off.y));
            const TPointD b = view->CanvasToWindow(TPointD(l.x + off.x, l.y + off.y));
            if (std::hypot(a.x - b.x, a.y - b.y) >= 15.0) {
                LockRuler();
                rulerLocked = true;
            }
        }
        // Comes after the lock so that the point that triggered it is projected too. Only the last
        // point of the batch is snapped.
        const TPointD q = SnapPoint(TPointD(points.back().x, points.back().y));
        points.back().x = q.x;
        points.back().y = q.y;
    }

    const CViewTransform& transform = view->GetTransform();
    engine->SetCanvasInfo(doc->GetWidth(), doc->GetHeight(), doc->GetDpi(), transform.GetAngle(),
                          transform.GetZoom());
    engine->script.reference[0] = brush.options.basePoint[0];
    engine->script.reference[1] = brush.options.basePoint[1];

    const uint64_t now = uint64_t(GetElapsedMs());
    const CViewOptions* options = doc->GetViewOptions();
    // Once a step has been slow, drawing is limited to one step per 100 ms. After a draw at 1000,
    // a move at 1060 only collects its points and one at 1100 draws them all.
    if (options && options->threadedInput && slow && !finishing && now - lastDrawTime < 100)
        draw = false;
    for (TStrokePoint& p : points) {
        TStrokePoint out;
        // The stabiliser may yield nothing for a point; only the points it yields enter accepted.
        if (list.AddStabilised(p, out))
            accepted.push_back(out);
    }
    if (!draw)
        return;
    lastDrawTime = now;
    // The old count tells the engine where the undrawn points begin: with 5 drawn and 9 in the
    // list, from is 5 and drawnCount becomes 9. Steps that return before this leave the count
    // alone, so their points are drawn later.
    const int from = int(drawnCount);
    drawnCount = uint32_t(list.Count());
    TRect rect;
    const bool selectionPen = SelectionPenMode();
    CSelection* sel = doc->GetCurrentSelection();
    TStrokeBuffers* buffers = &doc->GetStrokeBuffers();

    if (selectionPen) {
        if (!sel)
            return;
        // The selection mask covers the canvas, so the grid has canvas size and the layer offset
        // is zero. No clip is passed, because the selection itself is being painted.
        CDirtyGrid grid(doc->GetWidth(), doc->GetHeight(), 128);
        engine->SetLayerOffset(0, 0);
        engine->SetProtectAlpha(false);
        engine->SetStrokeTarget8(doc, &sel->GetMask(), &doc->GetSelectionBackup(), nullptr, buffers);
        bool drew;
        {
            CPerfScope perf(kPerfBind);
            drew = engine->DrawNewSegments(list, style, from, rect, grid);
        }
        if (drew) {
            if (transform.GetZoom() < 1.0)
                sel->RebuildOutline(rect);
            if (rect.w > 0 && rect.h > 0) {
                view->InvalidateCanvasRect(rect);
                view->RepaintRect(rect, true);
            }
        }
    } else if (layer->IsEditingMask()) {
        // A mask has its own size and offset, so the returned rectangle is in mask pixels.
        CLayerMask* mask = layer->GetMask();
        CDirtyGrid grid(mask->GetWidth(), mask->GetHeight(), 128);
        engine->SetLayerOffset(mask->GetOffsetX(), mask->GetOffsetY());
        engine->SetProtectAlpha(false);
        koru::CImageTile8* clip = sel && doc->HasSelectionContent() ? &sel->GetMask() : nullptr;
        engine->SetStrokeTarget16(doc, &mask->GetImage(), &doc->GetMaskBackup(), clip, buffers);
        bool drew;
        {
            CPerfScope perf(kPerfBind);
            drew = engine->DrawNewSegments(list, style, from, rect, grid);
        }
        if (drew && rect.w > 0 && rect.h > 0) {
            const int mx = mask->GetOffsetX(), my = mask->GetOffsetY();
            mask->RebuildMipmapsRect(rect);
            // Mask pixels reach layer pixels through the difference of the offsets. With the mask
            // at 30 and the layer at 10, mask x 5 is layer x 25 and canvas x 35. The mask's
            // mipmaps are rebuilt before the layer's pyramids.
            layer->UpdatePyramidsRect(rect.Translated(mx - layer->GetOffsetX(), my - layer->GetOffsetY()));
            view->InvalidateCanvasRect(rect.Translated(mx, my));
            view->RepaintRect(rect.Translated(mx, my), true);
        }
    } else {
        CDirtyGrid grid(layer->GetWidth(), layer->GetHeight(), 128);
        engine->SetLayerOffset(layer->GetOffsetX(), layer->GetOffsetY());
        engine->SetProtectAlpha(layer->IsProtectAlpha());
        int format;
        bool drew;
        {
            CPerfScope perf(kPerfBind);
            format = BindLayerTarget(layer);
            // The short circuit keeps the engine from drawing when no target was bound.
            drew = format != kTargetNone && engine->DrawNewSegments(list, style, from, rect, grid);
        }
        if (drew && rect.w > 0 && rect.h > 0) {
            // An edge effect changes pixels around the painted ones, so the rectangle grows by its
            // width: with a width of 5, each side moves out by 5 pixels.
            if (format == kTargetBits32 && layer->GetEdgeEffect().GetKind() > 0) {
                const int grow = layer->GetEdgeEffect().GetWidth();
                rect.Inflate(grow, grow);
            }
            PushToScreen(layer, format, rect, grid, brush.IsEraseThrough());
        }
    }
    // Measured from the stabilising to the end of the repaint, and only above 50 ms. The flag then
    // stays on until the first sample of the next stroke clears it.
    if (uint64_t(GetElapsedMs()) - now > 50)
        slow = true;
}
