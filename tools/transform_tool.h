#pragma once
// The transform state of one canvas: the layers taking part, copies of their content from before the
// transform, and the geometry of the free transform. This form holds the free mode only.
//
// A transform begins with BeginFree (a transform command) or BeginFloating (a drag or nudge of the
// selection's contents): the capture takes the source rectangle, keeps per layer an exact copy of its
// pixels there (saved) and a copy limited to the selection (moving) with its display pyramid, and with the
// cut flag erases the moving content from the layer. RestoreSources puts the saved pixels back; Reset ends
// the transform. Entries refer to layers by index: the layer list must not change while one is active.
//
// Modes: 0 free (offset, angle, scales, flip), 1 four-corner distort (the corners, optionally in
// perspective), 2 mesh (a grid of points, 5 x 5 when new). The geometry outlives the transform.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/image/point.h"
#include "core/image/rect.h"
#include "core/tile/tiled_image.h"
#include "document/layer.h"
#include "render/base/mipmap.h"

class CDocument;

// The copies of one image of a transformed layer: as it was, the part that moves, and the moving part's
// display pyramid.
template <class TTiled, class TPyramid>
struct TTransformImage {
    std::unique_ptr<TTiled> saved;
    std::unique_ptr<TTiled> moving;
    std::unique_ptr<TPyramid> pyramid;

    bool IsPresent() const { return saved && moving; }
    void Release()
    {
        pyramid.reset();
        moving.reset();
        saved.reset();
    }
};

// One layer of a transform; only the image of the layer's kind is present.
struct TTransformLayer {
    int layerIndex = -1;
    TTransformImage<koru::CImageTile64, CMipmap64> image64;
    TTransformImage<koru::CImageTile32, CMipmap32> image32;
    TTransformImage<koru::CImageTile16, CMipmap16> image16;  // a 16-bit layer's own pixels
    TTransformImage<koru::CImageTile8, CMipmap8> image8;
    TTransformImage<koru::CImageTile1, CMipmap1> image1;
    TTransformImage<koru::CImageTile16, CMipmap16> mask;
};

// f(image, entry image) for the layer image of the layer's kind (1 to 5); false for other kinds.
template <class F>
bool ForKindImage(CLayer& layer, TTransformLayer& entry, const F& f)
{
    switch (layer.GetKind()) {
    case kLayer64bpp: f(layer.GetTiles64(), entry.image64); return true;
    case kLayer32bpp: f(layer.GetTiles32(), entry.image32); return true;
    case kLayer16bpp: f(layer.GetTiles16(), entry.image16); return true;
    case kLayer8bpp: f(layer.GetTiles8(), entry.image8); return true;
    case kLayer1bpp: f(layer.GetTiles1(), entry.image1); return true;
    default: return false;
    }
}

// The current selection's mask while it holds anything, else null.
const koru::CImageTile8* GetSelectionContent(const CDocument& document);

class CCanvasView;
struct TTransformHit;

class CTransformTool {
public:
    CTransformTool() = default;
    // Owned by the view: not active, move flag clear, a 5 x 5 mesh.
    explicit CTransformTool(CCanvasView* owner) : m_owner(owner) {}
    CCanvasView* GetOwner() const { return m_owner; }
    CTransformTool(const CTransformTool&) = delete;
    CTransformTool& operator=(const CTransformTool&) = delete;

    // ---- Entry points ----
    // Captures the selected layers (their folders not selected) of kinds 1 to 5 with the cut flag set.
    bool BeginFree(CDocument* document);
    // The same for a drag or nudge of the selection's contents, with the given cut flag (false: a copy).
    bool BeginFloating(CDocument* document, bool cut);
    // Puts every entry's saved pixels (and mask) back into its layer; the entries stay.
    void RestoreSources();
    // Ends the transform: frees every entry, clears the active and floating flags; the geometry stays.
    void Reset();

    // ---- State ----
    bool IsActive() const { return m_active; }
    bool IsFloating() const { return m_moveStarted; }
    bool IsCut() const { return m_cutSource; }
    int GetMode() const { return m_mode; }
    bool IsFree() const { return m_mode == 0; }
    bool IsDistort() const { return m_mode == 1; }
    bool IsMesh() const { return m_mode == 2; }
    bool IsModeOne() const { return m_mode == 1; }
    // Set when the move or pointer tool started the transform, clear for the Transform command.
    bool IsMoveStarted() const { return m_moveFlag; }
    void SetMoveStarted(bool on) { m_moveFlag = on; }
    // 0 free, 1 distort, 2 mesh; other values are ignored.
    void SetMode(int mode)
    {
        if (mode >= 0 && mode <= 2)
            m_mode = mode;
    }
    // Whether a distort is drawn as a projective mapping (else a bilinear grid).
    bool IsPerspective() const { return m_perspective; }
    void SetPerspective(bool on) { m_perspective = on; }
    CDocument* GetDocument() const { return m_document; }
    const TRect& GetSourceRect() const { return m_sourceRect; }
    // False only for the free mode with offset 0, angle 0, scales 1 and no flip.
    bool HasEffect() const;

    // ---- Geometry ----
    double GetOffsetX() const { return m_offsetX; }
    double GetOffsetY() const { return m_offsetY; }
    void SetOffsetX(double v) { m_offsetX = v; }
    void SetOffsetY(double v) { m_offsetY = v; }
    // The offsets rounded to whole pixels (floor of v + 0.5) when both scales are 1 or the centre is fixed.
    double GetOffsetXSnapped() const;
    double GetOffsetYSnapped() const;
    double GetAngle() const { return m_angle; }
    // Folded into 0 .. 2 pi.
    void SetAngle(double radians);
    double GetScaleX() const { return m_scaleX; }
    double GetScaleY() const { return m_scaleY; }
    void SetScaleX(double v) { m_scaleX = v; }
    void SetScaleY(double v) { m_scaleY = v; }
    bool IsFlipped() const { return m_flipped; }
    void SetFlipped(bool on) { m_flipped = on; }
    bool IsFixCenter() const { return m_fixCenter; }
    void SetFixCenter(bool on) { m_fixCenter = on; }
    // Corner i (0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left), i clamped to 0..3.
    TPointD* GetCorner(int i) { return &m_corners[ClampIndex(i, 4)]; }
    const TPointD* GetCorner(int i) const { return &m_corners[ClampIndex(i, 4)]; }
    // The corners from the free state: the source rectangle's corners about its centre scaled by the
    // scales, rotated by the angle and placed at the centre plus the unrounded offset. The flip is not
    // applied to the corners.
    void SyncCornersFromFree();
    // The eight frame points of the free transform, clockwise from the top-left corner: the corners and
    // the midpoints of the sides between them (i clamped to 0..7).
    TPointD GetFramePoint(int i) const;
    // What the pointer at the window point is over (handle -1, no flags, when nothing). The handles are
    // hit-tested by the transform's own tool; until it takes part there is never a hit.
    bool HitTest(double wx, double wy, TTransformHit& hit) const;
    // Shifts the corner and mesh points by (dx, dy).
    void ShiftBy(double dx, double dy);
    // The mean length of the corner quadrangle's diagonals over the source rectangle's diagonal; 1 for an
    // empty source.
    double GetDistortScale() const;
    double GetMeshScale() const { return 1.0; }
    int GetMeshColumns() const { return m_meshColumns; }
    int GetMeshRows() const { return m_meshRows; }
    // The mesh point at column c and row r, both clamped into the grid; the caller may write through it.
    TPointD* GetMeshPoint(int c, int r)
    {
        return &m_meshPoints[size_t(ClampIndex(r, m_meshRows) * m_meshColumns + ClampIndex(c, m_meshColumns))];
    }
    const TPointD* GetMeshPoint(int c, int r) const { return const_cast<CTransformTool*>(this)->GetMeshPoint(c, r); }

    // ---- Entries ----
    int GetLayerCount() const { return int(m_layers.size()); }
    int GetEntryLayerIndex(int i) const { return m_layers[size_t(i)]->layerIndex; }
    TTransformLayer& GetEntry(int i) { return *m_layers[size_t(i)]; }
    const TTransformLayer& GetEntry(int i) const { return *m_layers[size_t(i)]; }
    // The entry holding the layer, -1 when none.
    int FindLayerEntry(int layerIndex) const;
    int FindEntry(int layerIndex) const { return FindLayerEntry(layerIndex); }

private:
    static int ClampIndex(int i, int n) { return i < 0 ? 0 : i >= n ? n - 1 : i; }
    bool Capture(CDocument* document, bool cut);
    void CaptureLayer(CLayer& layer, int index, const koru::CImageTile8* sel);

    CCanvasView* m_owner = nullptr;   // not owned
    CDocument* m_document = nullptr;  // not owned
    bool m_active = false;
    bool m_moveFlag = false;
    bool m_moveStarted = false;
    bool m_cutSource = false;
    int m_mode = 0;
    bool m_fixCenter = true;
    TRect m_sourceRect;
    bool m_flipped = false;
    bool m_perspective = false;
    double m_offsetX = 0.0;
    double m_offsetY = 0.0;
    double m_angle = 0.0;
    double m_scaleX = 1.0;
    double m_scaleY = 1.0;
    TPointD m_corners[4];
    int m_meshColumns = 5;
    int m_meshRows = 5;
    std::vector<TPointD> m_meshPoints = std::vector<TPointD>(25);
    std::vector<std::unique_ptr<TTransformLayer>> m_layers;
};
