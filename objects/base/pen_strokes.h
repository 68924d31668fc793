#pragma once
// The recorded strokes of a pen layer and their time-sliced re-render into the layer's 32-bit image.
// Resampling and the tile replay need the stroke engine, which the brush library installs through
// SetPenReplayStep at start-up; without it strokes stay unsampled and tiles render transparent.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "brush/base/brush_info.h"
#include "brush/base/dab_sample.h"
#include "brush/base/stroke_buffers.h"
#include "brush/base/stroke_list.h"
#include "brush/base/stroke_style.h"
#include "core/image/dirty_grid.h"
#include "core/image/rect.h"
#include "core/tile/tiled_image.h"
#include "core/util/task_buckets.h"
#include "tools/base/symmetry.h"

class CLayer;

// The colour record of one stroke is the stroke tool's style record.
using TStrokeColor = TStrokeStyle;

struct TPenStroke {
    bool dirty = false;     // points or width changed: resample before drawing
    bool selected = false;
    TStrokeColor colour;
    CBrushInfo brushInfo;
    int dabKind = 0;
    CSymmetry symmetry;
    CStrokeList points;     // its brush pointer is always &brushInfo
    std::vector<TDabSample> samples;  // each refers to points and colour of this record
    TRect bounds;
    CDirtyGrid tiles;
    int64_t drawTime = 0;
    int64_t seed = 0;       // the low 32 bits seed the generator before resampling

    TPenStroke() { points.brush = &brushInfo; }
    TPenStroke(const TPenStroke& other);
    TPenStroke& operator=(const TPenStroke& other);
    ~TPenStroke() = default;

    // A stroke of plain points at pressure 1 drawn with brush settings of the given radius (tests, readers).
    static TPenStroke FromPoints(const std::vector<TPointD>& pts, double radius);
    // The accepted points' positions.
    std::vector<TPointD> Positions() const;

private:
    void RepointParts();
};

// Free-transform parameters of strokes: centre, scale factors, angle (radians) and translation.
struct TStrokeTransform {
    double cx = 0, cy = 0, sx = 1, sy = 1, angle = 0, tx = 0, ty = 0;
};

// One task of a re-render pass: one 128 x 128 tile of the strokes' image.
struct TPenTileTask {
    class CPenStrokes* strokes = nullptr;
    TRect tile;
};

using TTaskBucket = TTaskBucketOf<TPenTileTask>;

class CPenStrokes {
public:
    static constexpr int kChunkTiles = 64;

    CPenStrokes();
    explicit CPenStrokes(CLayer* owner) : CPenStrokes() { m_owner = owner; }
    CPenStrokes(const CPenStrokes&) = delete;
    CPenStrokes& operator=(const CPenStrokes&) = delete;
    ~CPenStrokes();

    void SetOwner(CLayer* owner) { m_owner = owner; }
    CLayer* GetLayer() const { return m_owner; }

    // ---- The list ----
    // The strokes become copies of other's (nothing else changes).
    void AssignStrokes(const CPenStrokes& other);
    // Appends one dirty record: brush settings from stroke's brush, dab kind, symmetry and seed as given.
    void AddStroke(const CStrokeList& stroke, int dabKind, const CSymmetry& symmetry, const TStrokeColor& colour,
                   const TRect& rect, const CDirtyGrid& grid, int64_t seed = 0);
    // The same with an empty rectangle and grid (the document reader).
    void AddStrokeUnrendered(const CStrokeList& stroke, int dabKind, const TStrokeColor& colour);
    int Count() const { return int(m_strokes.size()); }
    const TPenStroke& At(int index) const { return m_strokes[size_t(index)]; }
    std::vector<TPenStroke>& Strokes() { return m_strokes; }
    const std::vector<TPenStroke>& Strokes() const { return m_strokes; }
    void RemoveLast()
    {
        if (!m_strokes.empty())
            m_strokes.pop_back();
    }
    void SetSelected(int index, bool on) { m_strokes[size_t(index)].selected = on; }
    int GetSelectedCount() const;
    // The union of the selected strokes' bounds; empty when none is selected.
    TRect GetSelectedBounds() const;

    // ---- Selection (hits are in window pixels: distance times zoom strictly below kHitRadius) ----
    static constexpr double kHitRadius = 7.0;
    static constexpr int kSelectionMargin = 5;
    // The topmost stroke with a point, or a segment whose perpendicular foot lies on it, within reach; -1.
    int HitTestStroke(double x, double y, double zoom) const;
    // The first of the eight selection-box handles within reach, or -1.
    int HitTestSelectionHandle(double x, double y, double zoom) const;
    bool SelectionBoxContains(double x, double y) const { return GetSelectionBox().Contains(int(x), int(y)); }
    // The integer bounding box of the selected strokes' points grown by 5; empty when none is selected.
    TRect GetSelectionBox() const;
    // Handle i (0..7: top-left, top-middle, top-right, middle-left, middle-right, bottom-left,
    // bottom-middle, bottom-right) of a box.
    static TPointD SelectionHandle(const TRect& box, int i);
    std::vector<int> GetSelectedIndices() const;
    // The stroke owning the point nearest to (x, y); 0 when no stroke has a point.
    int FindNearestStroke(int x, int y) const;
    // Mode 0 replaces, 1 adds, 2 removes the strokes with a point inside; catching none selects the
    // nearest stroke whatever the mode.
    void SelectInRect(int x, int y, int w, int h, int mode);
    void DeselectAll();

    // ---- Edits (each marks the strokes it changes dirty) ----
    // Moves and updates one stroke; zero moves and bad indices are ignored.
    void MoveStroke(int index, double dx, double dy);
    void MoveStrokes(std::vector<int> indices, double dx, double dy);
    void MoveAll(double dx, double dy);
    void MoveSelected(double dx, double dy);
    // Scales the selected strokes from their saved copy as handle is dragged to (x, y) on box.
    void ScaleSelectedByHandle(const std::vector<TPenStroke>& saved, const TRect& box, int handle, double x,
                               double y);
    // Selected strokes (every stroke when all) through t; the radius by the mean scale, in the brush's range.
    void TransformAffine(const TStrokeTransform& t, bool all);
    static TPointD TransformPoint(const TPointD& p, const TStrokeTransform& t);
    // Points of source mapped bilinearly onto corners (top-left, top-right, bottom-right, bottom-left).
    void MapToQuad(const TRect& source, const TPointD corners[4], bool all);
    // Every point multiplied per axis; with scaleWidth the radius by the mean factor (0.1..2000).
    void Resample(double sx, double sy, bool scaleWidth = true);
    // Every point moved with a whole-canvas turn of width x height: code 0 to (H - y, x), 1 to (y, W - x),
    // 2 to (W - x, y), 3 to (x, H - y), 4 to (W - x, H - y); other codes leave the points.
    void RotateWithCanvas(int code, int width, int height);
    void MarkAllDirty();

    // ---- Re-render ----
    bool IsRendering() const { return m_rendering; }
    void RequestFullRebuild(bool on)
    {
        m_fullRebuild = on;
        if (on)
            m_rendering = true;
    }
    bool IsFullRebuild() const { return m_fullRebuild; }
    // Starts a re-render: the clock, the resolution, then Prepare.
    void StartRender(koru::CImageTile32& layerImage, koru::CImageTile32& workImage, int dpi);
    void Prepare(koru::CImageTile32& layerImage, koru::CImageTile32& workImage);
    // Samples every dirty stroke again; its bounds and tiles follow its samples.
    void ResampleDirtyStrokes();
    // After stroke index changed: resample; its new tiles and those of the stroke updated before become
    // pending, and so do its own tiles from before the resample.
    void UpdateStroke(int index);
    CDirtyGrid UnionStrokeTiles(int w, int h) const;
    // Renders pending tiles in chunks until the budget is spent (tested after each chunk or tile); the
    // rendered tiles are copied into the layer image and the work image. done: no tile is left.
    void RenderPass(koru::CImageTile32& layerImage, koru::CImageTile32& workImage, bool& done, unsigned budgetMs);
    // Draws one tile of the re-render image from the strokes (worker threads).
    void RenderTile(const TRect& tile);
    // The workers of the dispatch: one task, or each task of one bucket in order.
    static void RenderTileTask(void* param);
    static void RenderTileBucket(void* param);
    // Stops a running re-render, keeping the pending tiles.
    void StopRender() { m_rendering = false; }

    // While rendering its start time, afterwards the last re-render's duration (ms).
    int64_t GetRenderTime() const { return m_renderTime; }
    int GetDpi() const { return m_dpi; }
    koru::CImageTile32& Image() { return m_image; }
    const koru::CImageTile32& Image() const { return m_image; }
    TStrokeBuffers& Buffers() { return *m_buffers; }
    CDirtyGrid& RenderedTiles() { return m_renderedTiles; }
    CDirtyGrid& PendingTiles() { return m_pendingTiles; }
    const CDirtyGrid& LastStrokeTiles() const { return m_lastStrokeTiles; }
    // The replay engine's own state, made by the installed replay.
    std::shared_ptr<void>& ReplayState() { return m_replayState; }

private:
    CLayer* m_owner = nullptr;  // not owned
    std::vector<TPenStroke> m_strokes;
    int64_t m_renderTime = 0;
    koru::CImageTile32 m_image;
    int m_dpi = 600;
    bool m_fullRebuild = true;
    std::unique_ptr<TStrokeBuffers> m_buffers;
    CDirtyGrid m_renderedTiles;
    CDirtyGrid m_lastStrokeTiles;
    CDirtyGrid m_previousStrokeTiles;
    CDirtyGrid m_pendingTiles;
    bool m_rendering = false;
    std::shared_ptr<void> m_replayState;
};

// What the layers panel shows after a pen layer's name: " [", the last re-render's milliseconds and " ms]";
// nothing while a re-render runs.
std::string PenRenderTimeSuffix(const CPenStrokes& strokes);

// One dispatch of tile tasks: one pool task per item when there are no more items than threads, else
// thread-count buckets with item j in bucket j mod n.
void RunTasksBucketed(std::vector<TPenTileTask>& tasks, int maxThreads);
void RunTasksEach(std::vector<TPenTileTask>& tasks);

// What the stroke engine supplies to the re-render: sampling one stroke (its samples, with its colour
// record's radius and opacity from its brush) and drawing one tile of strokes.Image() from scratch.
struct TPenReplayStep {
    void (*resample)(CPenStrokes& strokes, TPenStroke& stroke) = nullptr;
    void (*renderTile)(CPenStrokes& strokes, const TRect& tile) = nullptr;
};
// Installed once at start-up by the stroke engine (InstallPenStrokeReplay); null removes it.
void SetPenReplayStep(const TPenReplayStep* step);
const TPenReplayStep* GetPenReplayStep();
