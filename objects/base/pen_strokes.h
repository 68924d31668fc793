#pragma once
// The recorded strokes of a pen layer.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/image/dirty_grid.h"
#include "core/image/point.h"
#include "core/tile/tiled_image.h"

class CBrushInfo;
class CLayer;
struct TStrokeBuffers;

struct TPenStroke {
    std::vector<TPointD> points;
    double width = 1.0;
    std::vector<double> pressures = {};       // one per point; missing entries count as 1
    std::shared_ptr<const CBrushInfo> brush = nullptr;  // the stroke's brush settings; null: the default
    uint32_t colour = 0xFF000000;
    bool aa = true;
    bool eraser = false;
    bool redraw = false;  // drawn again by the next replay
};

class CPenStrokes {
public:
    explicit CPenStrokes(CLayer* layer) : m_layer(layer) {}
    CPenStrokes(const CPenStrokes&) = delete;
    CPenStrokes& operator=(const CPenStrokes&) = delete;
    ~CPenStrokes() = default;

    // The recorded strokes become a copy of src's.
    void Assign(const CPenStrokes& src)
    {
        if (&src != this)
            m_strokes = src.m_strokes;
    }
    // A time-sliced re-render is still running.
    bool IsRendering() const { return m_rendering; }

    // ---- Replay into the layer's 32-bit image ----
    // Begins a time-sliced replay of every stroke marked for redrawing into target.
    void StartReplay(koru::CImageTile32* target, TStrokeBuffers* buffers, int dpi)
    {
        m_target = target;
        m_buffers = buffers;
        m_dpi = dpi;
        m_rendering = target != nullptr;
    }
    // Continues the replay for at most budgetMs into image (work holds the pixels before the stroke being
    // drawn), marks what it drew in the dirty grid and sets finished once the last marked stroke is done.
    // Drawn by the replay the stroke engine installs; without one every mark is dropped and nothing drawn.
    void StepReplay(koru::CImageTile32& image, koru::CImageTile32& work, bool& finished, int budgetMs);
    // Stops a replay; full also clears every stroke's redraw mark.
    void ResetRenderer(bool full)
    {
        m_rendering = false;
        m_replayStroke = -1;
        if (full)
            for (TPenStroke& stroke : m_strokes)
                stroke.redraw = false;
    }
    // Every point of every stroke moved, or multiplied per axis.
    void MoveBy(double dx, double dy)
    {
        for (TPenStroke& stroke : m_strokes)
            for (TPointD& p : stroke.points) {
                p.x += dx;
                p.y += dy;
            }
    }
    void Scale(double sx, double sy)
    {
        for (TPenStroke& stroke : m_strokes)
            for (TPointD& p : stroke.points) {
                p.x *= sx;
                p.y *= sy;
            }
    }
    // Every point moved with a whole-canvas turn of the canvas width x height: code 0 to (H - y, x), 1 to
    // (y, W - x), 2 to (W - x, y), 3 to (x, H - y), 4 to (W - x, H - y); other codes leave the points.
    void TransformForCanvas(int code, int width, int height)
    {
        const double w = width, h = height;
        for (TPenStroke& stroke : m_strokes)
            for (TPointD& p : stroke.points) {
                const TPointD o = p;
                switch (code) {
                case 0:
                    p = TPointD{h - o.y, o.x};
                    break;
                case 1:
                    p = TPointD{o.y, w - o.x};
                    break;
                case 2:
                    p.x = w - o.x;
                    break;
                case 3:
                    p.y = h - o.y;
                    break;
                case 4:
                    p = TPointD{w - o.x, h - o.y};
                    break;
                default:
                    break;
                }
            }
    }
    void MarkAllForRedraw()
    {
        for (TPenStroke& stroke : m_strokes)
            stroke.redraw = true;
    }
    // What the replay has drawn since the grid was last cleared.
    CDirtyGrid& GetDirtyGrid() { return m_dirtyGrid; }

    CLayer* GetLayer() const { return m_layer; }
    TStrokeBuffers* GetReplayBuffers() const { return m_buffers; }
    int GetReplayDpi() const { return m_dpi; }
    // The stroke the replay is drawing (-1 between strokes) and the replay's own state, owned here and
    // made by the installed replay.
    int& ReplayStroke() { return m_replayStroke; }
    std::shared_ptr<void>& ReplayState() { return m_replayState; }
    std::vector<TPenStroke>& Strokes() { return m_strokes; }
    const std::vector<TPenStroke>& Strokes() const { return m_strokes; }

private:
    CLayer* m_layer = nullptr;  // not owned
    std::vector<TPenStroke> m_strokes;
    CDirtyGrid m_dirtyGrid;
    koru::CImageTile32* m_target = nullptr;  // not owned
    TStrokeBuffers* m_buffers = nullptr;     // not owned
    int m_dpi = 600;
    bool m_rendering = false;
    int m_replayStroke = -1;
    std::shared_ptr<void> m_replayState;
};

// One slice of a replay: draws from the strokes marked for redrawing for about budgetMs.
using TPenReplayStep = void (*)(CPenStrokes& strokes, koru::CImageTile32& image, koru::CImageTile32& work,
                                bool& finished, int budgetMs);
// Installed once at start-up by the stroke engine (InstallPenStrokeReplay); null removes it.
void SetPenReplayStep(TPenReplayStep step);
