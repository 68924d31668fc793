#pragma once
// The stroke engine: everything one stroke needs between pen down and pen up apart from the brush
// settings and the input points: the dab kind, the target layer image and work buffers, canvas and view
// values, the symmetry, the per-block walking state, the wet colour of each symmetry copy, one script slot
// per copy and the state of the script drawing functions. One thread uses an engine at a time; it is not
// copied.

#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "brush/base/dab_sample.h"
#include "brush/base/stroke_list.h"
#include "brush/base/stroke_style.h"
#include "brush/dab_routines.h"
#include "brush/pickup_color.h"
#include "brush/script_globals.h"
#include "brush/script_slot.h"
#include "core/image/dirty_grid.h"
#include "core/image/point.h"
#include "core/image/rect.h"
#include "core/tile/tiled_image.h"
#include "tools/base/bezier_path.h"
#include "tools/base/symmetry.h"

class CBrushInfo;
class CDocument;
class CSnapRuler;
class CStrokeList;
struct TStrokeBuffers;

// Target pixel formats of the engine.
enum : int {
    kTargetNone = 0,
    kTargetBits1 = 1,
    kTargetBits8 = 2,
    kTargetBits16 = 3,
    kTargetBits32 = 4,
    kTargetBits64 = 5
};

// What the roller and unified dab routines keep per block and symmetry copy.
struct TPerCopyState {
    std::vector<TPointD> recent;  // recent dab positions
    double accumulator = 0.0;
};

// The work images of a document's TStrokeBuffers that dab routines draw into, in that record's order
// (all but the second liquify image).
struct TBufferRefs {
    static constexpr int kBlocks = 3;

    koru::CImageTile8* coverage8 = nullptr;
    koru::CImageTile32* color32 = nullptr;
    koru::CImageTile8* edgeFore8 = nullptr;
    koru::CImageTile8* edgeBack8 = nullptr;
    koru::CImageTile64* work64a = nullptr;
    koru::CImageTile16* blockCoverage16[kBlocks] = {};
    koru::CImageTile64* blockColor64[kBlocks] = {};
    koru::CImageTile16* compose16 = nullptr;
    koru::CImageTile32* compose32 = nullptr;
    koru::CImageTile64* compose64 = nullptr;
    koru::CImageTile32* blur32 = nullptr;
    koru::CImageTile8* blur8 = nullptr;
};

// The state of the script drawing functions.
struct TScriptDrawState {
    static constexpr int kWorkImages = 32;
    static constexpr int kParams = 10;

    koru::CImageTile32 images[kWorkImages];  // addressed by index from scripts
    TPointD direction;                       // unit vector of the stroke
    TPointD normal;                          // the direction turned by +90 degrees
    std::vector<TPointD> polygon;
    CBezierPath path;
    uint32_t foreColor = 0xFF000000u;
    uint32_t backColor = 0xFFFFFFFFu;
    double width1 = 1.0;
    double width2 = 1.0;
    double width3 = 0.5;
    double opacity = 1.0;
    uint8_t antialias = 1;
    int32_t params[kParams] = {};
    double reference[2] = {-1.0, -1.0};      // set from the brush by the stroke tool at every move
    std::unique_ptr<koru::CImageTile32> work32;  // null until a script is loaded
    std::unique_ptr<koru::CImageTile8> work8;
    std::unique_ptr<koru::CImageTile1> work1;
    std::string lastError;                   // empty when none
    double pathLength = 0.0;                 // bs_stroke_length over the first pathCount samples
    size_t pathCount = 0;
};

// The work-image paints of op 27 at full opacity: over the whole image, over a rectangle.
void ScriptImageFillNormal(koru::CImageTile32& image, uint32_t argb);
void ScriptImageFillRectNormal(koru::CImageTile32& image, const TRect& rect, uint32_t argb);

class CBrush {
public:
    static constexpr int kBlocks = 3;
    static constexpr int kNoWalkEnd = 999999;

    CBrush();
    ~CBrush();
    CBrush(const CBrush&) = delete;
    CBrush& operator=(const CBrush&) = delete;

    // ---- Stroke target ----
    // Each binds the buffers with its format code, then stores the document, layer image, its pre-stroke
    // copy and the selection (null when nothing is selected). The 16-bit form takes a layer mask.
    void SetStrokeTarget1(CDocument* doc, koru::CImageTile1* layer, koru::CImageTile1* backup,
                          koru::CImageTile8* selection, TStrokeBuffers* buffers);
    void SetStrokeTarget8(CDocument* doc, koru::CImageTile8* layer, koru::CImageTile8* backup,
                          koru::CImageTile8* selection, TStrokeBuffers* buffers);
    void SetStrokeTarget16(CDocument* doc, koru::CImageTile16* layer, koru::CImageTile16* backup,
                           koru::CImageTile8* selection, TStrokeBuffers* buffers);
    void SetStrokeTarget32(CDocument* doc, koru::CImageTile32* layer, koru::CImageTile32* backup,
                           koru::CImageTile8* selection, TStrokeBuffers* buffers);
    void SetStrokeTarget64(CDocument* doc, koru::CImageTile64* layer, koru::CImageTile64* backup,
                           koru::CImageTile8* selection, TStrokeBuffers* buffers);
    // Stores the format, clears every target pointer (document, layers, backups, selection) and stores the
    // buffer pointers (all null without buffers).
    void BindBuffers(int format, TStrokeBuffers* buffers);
    // The size of the layer image of targetFormat; 1 without one.
    int TargetWidth() const;
    int TargetHeight() const;

    // ---- Canvas, view and layer ----
    void SetCanvasInfo(int width, int height, int dpi, double angle, double zoom);
    int CanvasWidth() const { return canvasWidth; }
    int CanvasHeight() const { return canvasHeight; }
    int CanvasDpi() const { return canvasDpi; }
    double ViewAngle() const { return viewAngle; }
    double ViewZoom() const { return viewZoom; }
    void SetLayerOffset(int x, int y)
    {
        layerOffsetX = x;
        layerOffsetY = y;
    }
    int LayerOffsetX() const { return layerOffsetX; }
    int LayerOffsetY() const { return layerOffsetY; }
    void SetProtectAlpha(bool on) { protectAlpha = on; }
    // Erasing draws blur, finger, mix, clone and pattern as the eraser (EffectiveDabKind).
    void SetErase(bool on)
    {
        erase = on;
        dabKind = EffectiveDabKind(requestedKind, erase != 0);
    }
    void SetSourceImages(koru::CImage32* image32, koru::CImage8* image8, koru::CImage1* image1);
    void SetSymmetry(const CSymmetry& s) { symmetry = s; }
    void GetSymmetry(CSymmetry& out) const { out = symmetry; }
    bool IsSymmetryOff() const { return symmetry.GetCopyCount() == 1; }
    void SetRuler(CSnapRuler* r) { ruler = r; }
    CSnapRuler* GetRuler() const { return ruler; }

    // ---- Dab kind ----
    // The kind the stroke asks for; dabKind is the one that draws and merges.
    void SetDabKind(int kind)
    {
        requestedKind = kind;
        dabKind = EffectiveDabKind(kind, erase != 0);
    }
    int DabKind() const { return dabKind; }

    // ---- Per-stroke values ----
    // strokeStartTime = now (the elapsed-time clock).
    void MarkStrokeStart();
    uint64_t StrokeStartTime() const { return strokeStartTime; }
    double StrokeRandom() const { return strokeRandom; }
    // Whether block slot's dabs turn with the stroke (the first dab then waits for movement). The
    // classic image kinds follow it only while the direction switch is on.
    bool UsesStrokeDirection(const CBrushInfo& brush, int slot) const { return FollowsDirection(brush, slot); }
    void SetDirectionEnabled(bool on) { directionEnabled = on; }
    bool DirectionEnabled() const { return directionEnabled; }
    void SetFirstDab(bool on);
    TRect& DirtyRect() { return dirtyRect; }
    CDirtyGrid& DirtyGrid() { return dirtyGrid; }
    int64_t CurrentCopy() const { return currentCopy; }
    bool IsFirstCopy() const { return currentCopy == 0; }
    // No range test.
    TScriptSlot& GetScriptSlot(int i) { return scriptSlots[size_t(i)]; }
    int ScriptSlotCount() const { return int(scriptSlots.size()); }
    // No range test.
    TPickupColor& PickupAt(int i) { return pickup[size_t(i)]; }
    int PickupCount() const { return int(pickup.size()); }
    TPerCopyState& PerCopyState(int block, int i) { return perCopyState[block][size_t(i)]; }
    int PerCopyCount(int block) const { return int(perCopyState[block].size()); }
    const std::vector<TDabSample>& BlockSamples(int block) const { return history[block]; }
    TScriptEngineState& ScriptEngineState() { return scriptEngine; }

    // ---- Stroke walker (brush_walk.cpp) ----
    // Per-stroke start or continuation over [a, b); false when the stroke has no points.
    bool BeginStroke(const CStrokeList& list, const TStrokeStyle& style, int a, int b, const CDirtyGrid& grid);
    // The stroke reset from the first point p0.
    void InitStrokeState(const CStrokeList& list, const TStrokeStyle& style, const CDirtyGrid& grid,
                         const TPointD& p0);
    // The wet colour of copy k from the target layer under p (p already mapped to the copy): the average
    // over the pickup grid of side curR / 2 mixed into the stroke colour by the kind's refill.
    void InitPickupColor(int k, const CStrokeList& list, const TStrokeStyle& style, const TPointD& p);
    // Sizes the script slots, pickup colours and per-copy states to the symmetry's copy count.
    void PrepareSymmetryCopies(const CStrokeList& list, const TStrokeStyle& style, const TPointD& p0);
    // Walks [a, b) for block c: appends the samples of every symmetry copy (grouped by copy) to out and to
    // the block's history. False when the stroke has no points.
    bool WalkStroke(const CStrokeList& list, const TStrokeStyle& style, int a, int b, std::vector<TDabSample>& out,
                    int c);
    // BeginStroke and WalkStroke over the whole list; out becomes the block's complete history.
    bool SampleStroke(std::vector<TDabSample>& out, const CStrokeList& list, const TStrokeStyle& style,
                      const CDirtyGrid& grid, int c);
    // One step of the dynamics at segment i, fraction t; L the segment's length, ratio the distance from the
    // last dab over the mean radius.
    bool SampleAt(TDabSample& sampler, int i, double t, double& L, double& ratio, int c);
    // The advance of the walk in point-index units.
    double StepSize(const CBrushInfo& brush, double r, double L, double s, bool scatter) const;
    // Dab spacing as a fraction of the mean dab radius.
    double DabSpacingFactor(const CBrushInfo& brush, int c) const;
    // Maps a point in layer coordinates to symmetry copy k.
    void ApplySymmetry(int k, double& x, double& y) const;

    // ---- Statistics of a block's samples (brush_walk.cpp) ----
    // Sum of the samples' distances from the previous dab; 0 below two samples.
    double SumSampleDistances(int block) const;
    // Sum of the straight distances between consecutive samples; 0 below two samples.
    double SamplePathLength(int block) const;

    // ---- Pattern merge per target format (pattern_merge.cpp) ----
    // For every pixel of rect (layer coordinates) covered in coverage8 (at the pixel plus the layer
    // offset), the pattern at that pixel, read with wrap-around from the first tip image of block 0 or,
    // without one, from the source images, applied to the target layer of the format.
    void PatternMerge1(const CBrushInfo& brush, const TRect& rect);
    void PatternMerge8(const CBrushInfo& brush, const TRect& rect);
    void PatternMerge32(const CBrushInfo& brush, const TStrokeStyle& style, const TRect& rect);

    // ---- Lazy copies of the layer into the work buffers (layer_snapshot.cpp) ----
    // Each marks the rectangle (canvas coordinates) in its snapshot grid (snapshotGrid, or the block's own)
    // and copies every newly marked cell from the layer image (at the cell's position minus the layer
    // offset) into the block's buffer: 32- and 64-bit layers into blockColor64 (8-bit channels widened to
    // 16), the 8-bit layer into blockCoverage16 of block 0. So each cell is copied once per stroke, just
    // before it is first needed.
    void SnapshotLayer32(const TRect& rect);
    void SnapshotLayer32Block(const TRect& rect, int block);
    void SnapshotLayer64(const TRect& rect);
    void SnapshotLayer64Block(const TRect& rect, int block);
    void SnapshotLayer8(const TRect& rect);

    // ---- Merges of several layers and blocks (erase_through.cpp, unified_merge.cpp) ----
    // Erases the 16-bit coverage (canvas coordinates) out of every eligible layer of the bound document:
    // visible and unlocked with its folders, of kind 1, 2, 4 or 5, not a clipping layer while the view
    // options leave those out of multi-layer edits. Each layer saves the tiles it has not saved yet in this
    // stroke into its work image (its pre-stroke copy), is restored from it over the rectangle and then
    // erased as the kind's plain merge erases: at the brush's opacity for the unified kind, at full opacity
    // (8-bit values lowered proportionally) for the eraser kind, whose coverage holds its opacity. Nothing
    // without a document.
    void EraseThroughLayers(const CBrushInfo& brush, const TRect& canvasRect, const koru::CImageTile16& coverage);
    // The merge of the unified kind into the 16-, 32- or 64-bit target (format 3, 4 or 5) over the
    // rectangle (layer coordinates): the blocks by their merge modes, destination and order. Returns the
    // erase-through flag, or for the destination "layer" the result of the last copy.
    bool MergeUnified(const CBrushInfo& brush, const TStrokeStyle& style, const TRect& rect, int format);

    // ---- The stroke merge (stroke_merge.cpp) ----
    // Merges what the work buffers hold over the cells of the pass grid (layer coordinates) into the
    // target: each rectangle is restored from the pre-stroke copy and the buffers composited again, so a
    // flush is repeatable. False, with out empty, when the grid has no dirty cell; else true with the merged
    // bounds in out, which dirtyRect and dirtyGrid take too.
    bool FlushStroke(const CBrushInfo& brush, const TStrokeStyle& style, TRect& out, CDirtyGrid& pass);
    // The merge of targetFormat over one rectangle (layer coordinates).
    void MergeStroke(const CBrushInfo& brush, const TStrokeStyle& style, const TRect& rect);
    void MergeStroke1(const CBrushInfo& brush, const TStrokeStyle& style, const TRect& rect);
    void MergeStroke8(const CBrushInfo& brush, const TStrokeStyle& style, const TRect& rect);
    void MergeStroke16(const CBrushInfo& brush, const TStrokeStyle& style, const TRect& rect);
    void MergeStroke32(const CBrushInfo& brush, const TStrokeStyle& style, const TRect& rect);
    void MergeStroke64(const CBrushInfo& brush, const TStrokeStyle& style, const TRect& rect);
    // The blur kind: the pre-stroke pixels blurred around the rectangle into the blur buffer, then mixed
    // with the pre-stroke pixels by coverage8.
    void MergeBlurred(const CBrushInfo& brush, const TRect& rect);
    void MergeBlur32(const TRect& rect, koru::CImageTile32& target, const koru::CImageTile32& blurred,
                     const koru::CImageTile32& backup, const koru::CImageTile8& coverage);
    void MergeBlur8(const TRect& rect, koru::CImageTile8& target, const koru::CImageTile8& blurred,
                    const koru::CImageTile8& backup, const koru::CImageTile8& coverage);

    // ---- Engine utilities of the dab routines (engine_utils.cpp) ----
    // The colours at the four corners (x -/+ d, y -/+ d) of the sample, in the order top-left, top-right,
    // bottom-right, bottom-left, handed to the carried colour's pick-up with the three factors (mix,
    // refill, use). 32 and 64 bits: the work image of block 0 (at the corner plus the layer offset) laid
    // over the layer pixel; 8 bits: the layer values. Points outside an image read 0.
    void PickCornerColors32(const TDabSample& sample, TPickupColor& carried, double d, double mix, double refill,
                            double use) const;
    void PickCornerColors64(const TDabSample& sample, TPickupColor& carried, double d, double mix, double refill,
                            double use) const;
    void PickCornerColors8(const TDabSample& sample, TPickupColor& carried, double d, double mix, double refill,
                           double use) const;
    // The coverage tile of block 0 at the cell of (cell.x / 128, cell.y / 128) blended (normal, the
    // sample's colour) onto the 32-bit layer's tile, then freed. Nothing for a cell outside the grid, an
    // unallocated coverage tile or a layer tile that cannot be had.
    void MergeCoverageTileToLayer32(const TDabSample& sample, const TRect& cell);
    // The tile redraw of a recorded pen dab (engine_tile_utils.cpp): a 16-bit disc of value 65535 into the
    // coverage16[0] tile of the cell of (cell.x / 128, cell.y / 128), created when missing, at the sample's
    // buffer position minus the tile's origin; the radius is half the tip size and the opacity lowered by
    // random3 when block 0 scatters. No mask or texture. Nothing outside the grid or for no disc.
    void RedrawDabInTile16(const TDabSample& sample, const TRect& cell);
    // Frees the 32-bit layer's tile at the cell of the rectangle's top-left corner, its uniform value the
    // layer's default value. Nothing outside the grid.
    void ResetLayerTile32(const TRect& cell);
    // Every stroke-target member to none or zero: the format, document, layer images, pre-stroke copies,
    // selection and buffer pointers. Reset is the same under the name the target binding uses.
    void ClearStrokeTarget();
    void ResetStrokeTarget() { ClearStrokeTarget(); }

    // ---- Dab loop (dab_loop.cpp) ----
    // Draws the stroke from point index a up to b: every enabled block's samples in block order, then one
    // flush of the cells they touched. False when nothing drew or the flush merged nothing.
    bool DrawStroke(const CStrokeList& list, const TStrokeStyle& style, int a, int b, TRect& rect, CDirtyGrid& grid);
    // Draws what the points added since a call with previousCount points make drawable.
    bool DrawNewSegments(const CStrokeList& list, const TStrokeStyle& style, int previousCount, TRect& rect,
                         CDirtyGrid& grid);
    // The whole stroke again, from a reset walker, up to the end index.
    bool RedrawStroke(const CStrokeList& list, const TStrokeStyle& style, int end, TRect& rect, CDirtyGrid& grid);
    // DrawStroke with every corner point a segment end (polygon outlines of the shape tools).
    bool DrawShapeStroke(const CStrokeList& list, const TStrokeStyle& style, int a, int b, TRect& rect,
                         CDirtyGrid& grid);
    // The stroke from point a to b in one call with the segment snap set (the name the path tools use).
    bool DrawStrokePath(const CStrokeList& list, const TStrokeStyle& style, int a, int b, TRect& rect,
                        CDirtyGrid& grid)
    {
        return DrawShapeStroke(list, style, a, b, rect, grid);
    }
    // Every enabled sample through the routine of the dab kind; true when any drew.
    bool DrawSamples(std::vector<TDabSample>& samples, CDirtyGrid& grid);
    // One sample; the cells of what it drew are marked in the grid (scripts track their own).
    bool DrawSample(TDabRoutine routine, TDabSample& sample, CDirtyGrid& grid);
    // Replays stored samples from index next for about budgetMs, then flushes what this call drew. A
    // sample that does not draw is skipped. next becomes 0 once the last sample is drawn. False when
    // nothing was merged.
    bool DrawPendingDabs(std::vector<TDabSample>& samples, const CStrokeList& list, const TStrokeStyle& style,
                         TRect& rect, CDirtyGrid& grid, int& next, int64_t budgetMs);

    // ---- Pen-layer replay (pen_replay.cpp) ----
    // A sample's dab square: (trunc(x) - d / 2, trunc(y) - d / 2, d, d), d = ceil(2 radius), grown by 2;
    // for a bitmap tip of the unified kind's first block, united with the prepared tip's rectangle grown
    // by 2. The replay's samples of a brush drawing with tips carry half the tip size as their radius and
    // the tip's share of the opacity (the pen replay's resampling sets them).
    static TRect GetDabRect(const TDabSample& sample);
    // The tile freed, reading as the image's default value.
    static void ClearTargetTile(koru::CImageTile32& image, int col, int row);
    // The sample's disc into a 128 x 128 coverage tile whose origin is (originX, originY): 65535 x opacity
    // at the centre, hard edges without antialias, each pixel keeping the larger value.
    static bool DrawReplayDab(koru::CImage16& coverage, int originX, int originY, const TDabSample& sample,
                              bool antialias);
    // The coverage tile laid onto tile (col, row) in the colour by the normal blend, or erased with erase.
    static void MergeReplayCoverage(koru::CImageTile32& image, int col, int row, const koru::CImage16& coverage,
                                    uint32_t colour, bool erase);

    // ---- Stroke points along a ruler (ruler_path.cpp) ----
    // The path a circle or curve ruler gives the stroke (layer coordinates), built at pen down; empty for
    // other rulers or none. rulerIndex = -1.
    void BuildRulerPath(const CSnapRuler* r, double x, double y, int offsetX, int offsetY);
    // One step along the path toward (x, y) from the point reached last (the nearest point on the first
    // call); the origin without a path.
    TPointD NearestOnPath(double x, double y, bool closed);
    // The points the stroke tool appends in place of n: steps along the path while they come nearer to n,
    // the inputs of previous blended toward n's over them. n alone without a circle or curve ruler.
    std::vector<TStrokePoint> FollowRulerPath(const CSnapRuler* r, const TStrokePoint& n, const TStrokePoint& previous);
    // A circle ruler's path, or a curve ruler's whose ends lie less than a pixel apart.
    bool IsRulerPathClosed(const CSnapRuler* r) const;

    // ---- Scripts (script_hooks.cpp) ----
    // Closes every slot's Lua state, frees the three script work images and clears the running engine.
    void CloseScripts();
    // The per-stroke reset at the start of a script stroke (and before every query): every slot closed,
    // merge mode, guide and interval 0, widths 1, 1, 0.5, opacity 1, the brush's option values, and the
    // scratch images the target needs (32-bit target: 32-bit with a selection, erase or alpha lock, and
    // 8-bit; 1-bit target: 1-bit with a selection or erase, and 8-bit; 8-bit target: 8-bit).
    void ResetScriptStroke(const CStrokeList& list);
    // Loads the brush's script (a bare name from the "brush_script" folder) into a fresh sandboxed state
    // in the slot of currentCopy, touching no other slot. An empty name leaves the slot unloaded and
    // silent; an unreadable file, a load or top-level error leaves it unloaded with the error as the last
    // error text.
    void LoadScript(const CStrokeList& list);
    // The brush panel's test: main(0, 0, 1) once.
    bool CallScriptMainOnce(const CStrokeList& list);
    // The queries: each loads the script, calls one global function and closes the scripts again. False,
    // with the outputs unchanged, when the script does not load or the call fails.
    bool QueryScriptUseBase(const CStrokeList& list, bool& useBase);
    bool QueryScriptDefaultName(const CStrokeList& list, QString& name);
    // size clamped to 0.1..2000, the minimum-radius fraction to 0..1.
    bool QueryScriptDefaultSize(const CStrokeList& list, double& size, double& minRadius);
    // param1..param10 for index 0..9; max < min are swapped, then min >= 0 and max <= 100.
    bool QueryScriptParam(const CStrokeList& list, int index, QString& caption, int& min, int& max, int& def);
    // At pen up: last(x, y, pressure) in every loaded slot, each slot's cells merged after its call. False
    // when no slot ran it, or at the first loaded slot without a last function.
    bool CallScriptLast(const CStrokeList& list, const TStrokeStyle& style, double x, double y, double pressure);
    // The script drawing functions' record of what they changed, in the slot of currentCopy.
    void ScriptDirtyPoint(int x, int y);
    void ScriptDirtyRect(const TRect& rect);
    const std::string& LastScriptError() const { return script.lastError; }

    // ---- Script drawing primitives (script_draw.cpp) ----
    // Layer coordinates; each draws by the merge mode and target format and records its bounds in the
    // current slot. Colours are opaque 0xFFRRGGBB, opacities 0..255.
    void ScriptDrawDisc(double cx, double cy, double r, uint32_t colour, int opacity, bool hard, double factor);
    void ScriptFillPolygon(const std::vector<TPointD>& points, uint32_t colour, int opacity);
    void ScriptFillPolylines(const std::vector<std::vector<TPointD>>& polylines, uint32_t colour, int opacity);
    void ScriptFillRect(int x, int y, int w, int h, uint32_t colour, int opacity);
    void ScriptSetPixel(int x, int y, int r, int g, int b, int opacity);
    // Indices 0..31 are work images, -1 the stroke target.
    void ScriptImageBltCopy(int d, int dx, int dy, int s, int sx, int sy, int w, int h);
    void ScriptImageBltNormal(int d, int dx, int dy, int s, int sx, int sy, int w, int h);
    void ScriptReset();
    // ARGB of the target layer's pixel by its format; see bs_pixel_get.
    uint32_t ScriptGetPixel(int x, int y) const;
    int ScriptGetPixelAlpha(int x, int y) const;
    uint32_t ScriptGetLayerPixel(int x, int y, int n) const;
    // (r, g, b, a) of the disc average of the target layer.
    void ScriptCircleAverage(int x, int y, int w, int out[4]) const;
    // bs_stroke_length: the path through block 0's samples so far, summed incrementally.
    double ScriptStrokeLength();
    // A call into the script of a slot under the time limit; a time-out closes the slot. The Lua status.
    int CallScriptFunction(TScriptSlot& slot, int nargs, int nresults);

    // ---- Data ----
    struct TOffset {
        int32_t x = 0;
        int32_t y = 0;
    };

    TOffset texOffset[kBlocks];
    int32_t dabKind = 21;                      // none
    int32_t requestedKind = 21;
    int32_t targetFormat = kTargetNone;
    CSnapRuler* ruler = nullptr;
    std::vector<TPointD> rulerPath;            // layer coordinates
    int32_t rulerIndex = -1;
    int32_t canvasWidth = 100;
    int32_t canvasHeight = 100;
    int32_t canvasDpi = 600;
    double viewAngle = 0.0;
    double viewZoom = 1.0;
    CSymmetry symmetry;
    uint8_t segmentSnap = 0;
    double softRadiusScale = 1.5;
    uint8_t protectAlpha = 0;
    uint8_t erase = 0;
    std::vector<TDabSample> history[kBlocks];
    uint64_t strokeStartTime = 0;
    double strokeRandom = 0.0;
    bool directionEnabled = true;
    int32_t layerOffsetX = 0;
    int32_t layerOffsetY = 0;
    CDocument* document = nullptr;
    koru::CImageTile64* layer64 = nullptr;
    koru::CImageTile32* layer32 = nullptr;
    koru::CImageTile16* layer16 = nullptr;
    koru::CImageTile8* layer8 = nullptr;
    koru::CImageTile1* layer1 = nullptr;
    koru::CImageTile64* backup64 = nullptr;
    koru::CImageTile32* backup32 = nullptr;
    koru::CImageTile16* backup16 = nullptr;
    koru::CImageTile8* backup8 = nullptr;
    koru::CImageTile1* backup1 = nullptr;
    koru::CImageTile8* selection = nullptr;
    TBufferRefs buffers;
    koru::CImage32* source32 = nullptr;
    koru::CImage8* source8 = nullptr;
    koru::CImage1* source1 = nullptr;
    TRect dirtyRect;
    CDirtyGrid dirtyGrid{0, 0, 128};
    CDirtyGrid snapshotGrid{0, 0, 128};
    CDirtyGrid blockSnapshotGrids[kBlocks] = {CDirtyGrid(0, 0, 128), CDirtyGrid(0, 0, 128), CDirtyGrid(0, 0, 128)};
    std::vector<TPerCopyState> perCopyState[kBlocks];
    std::vector<TPickupColor> pickup;          // the colour each symmetry copy carries
    std::vector<TScriptSlot> scriptSlots;
    int64_t currentCopy = 0;
    uint8_t firstDab[kBlocks] = {1, 1, 1};
    uint8_t directionSkip[kBlocks] = {0, 0, 0};
    TPointD startPos[kBlocks];
    TPointD lastDabPos[kBlocks];
    double lastDabRadius[kBlocks] = {0, 0, 0};
    int32_t walkEnd = kNoWalkEnd;
    uint64_t blockColor[kBlocks] = {0, 0, 0};  // 16 bits per channel, alpha on top
    double blockRandom[kBlocks] = {0, 0, 0};
    TScriptDrawState script;

    // The stroke-target members under the names the dab routines use (aliases of the members above).
    koru::CImageTile64*& layerImage64 = layer64;
    koru::CImageTile32*& layerImage32 = layer32;
    koru::CImageTile16*& layerImage16 = layer16;
    koru::CImageTile8*& layerImage8 = layer8;
    koru::CImageTile1*& layerImage1 = layer1;
    koru::CImageTile8*& selectionMask = selection;
    koru::CImageTile8*& coverage8 = buffers.coverage8;
    koru::CImageTile32*& ribbon32 = buffers.color32;
    koru::CImageTile8*& edgeOuter8 = buffers.edgeFore8;
    koru::CImageTile8*& edgeInner8 = buffers.edgeBack8;
    koru::CImageTile64*& displacement64 = buffers.work64a;
    koru::CImageTile16* (&coverage16)[kBlocks] = buffers.blockCoverage16;
    koru::CImageTile64* (&colorWork)[kBlocks] = buffers.blockColor64;
    CDirtyGrid& loadedCells = snapshotGrid;
    CDirtyGrid (&loadedCellsBySlot)[kBlocks] = blockSnapshotGrids;
    uint64_t (&slotColor)[kBlocks] = blockColor;
    double (&slotRandom)[kBlocks] = blockRandom;
    uint8_t& eraseMode = erase;
    double& radiusScale = softRadiusScale;

private:
    // Whether block c of the brush follows the stroke direction (the first dab waits for movement).
    bool FollowsDirection(const CBrushInfo& brush, int c) const;
    bool IsScatterWalk(const CBrushInfo& brush, int c) const;

    TScriptEngineState scriptEngine;
};

// The index of the point nearest to (x, y) (squared distances, the first on ties) and its distance; index
// 0 and distance 0 for an empty list.
int NearestPointIndex(const std::vector<TPointD>& points, double x, double y, double* distance);
