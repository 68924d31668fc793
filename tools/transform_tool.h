#pragma once
// The transform state of one canvas: the layers taking part, copies of their content from before the
// transform, and the geometry the user edits. The view owns one for its lifetime.
//
// A transform begins with BeginFree, BeginDistort or BeginMesh (the transform commands) or BeginMove (a
// drag or nudge of the selection's contents, cut or copied): the capture takes the source rectangle, keeps
// per layer an exact copy of its pixels there (saved) and a copy limited to the selection (moving) with its
// display pyramid, and with the cut flag erases the moving content from the layer. RestoreSaved puts the
// saved pixels back; End frees the records and ends the transform. Records refer to layers by index: the
// layer list must not change while one is active. With nothing to capture the transform is active with no
// records, and neither commit nor cancel changes a layer.
//
// Modes: 0 free (offsets, angle, scales, flip about the source rectangle's centre), 1 four-corner distort
// (corners 0 top-left .. 3 bottom-left, optionally in perspective), 2 mesh (columns x rows points, row
// major). Geometry is in canvas pixels, y down; an angle turns clockwise on screen. The geometry, the mesh
// size, the fixed centre, the mesh lock and the perspective flag outlive the transform.

#include <cassert>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "core/image/point.h"
#include "core/image/rect.h"
#include "core/tile/tiled_image.h"
#include "document/layer.h"
#include "render/base/mipmap.h"

class CDocument;

// A view of the three copies of one image of a transformed layer: as it was, the part that moves, and the
// moving part's display pyramid. TPtr and TPyramidPtr are the record's owning pointers (const for reads).
template <class TPtr, class TPyramidPtr>
struct TTransformImage {
    using Tiled = typename std::remove_const_t<TPtr>::element_type;
    using Pyramid = typename std::remove_const_t<TPyramidPtr>::element_type;
    TPtr& saved;
    TPtr& moving;
    TPyramidPtr& pyramid;

    bool IsPresent() const { return saved && moving; }
};

template <class TPtr, class TPyramidPtr>
TTransformImage<TPtr, TPyramidPtr> MakeTransformImage(TPtr& saved, TPtr& moving, TPyramidPtr& pyramid)
{
    return {saved, moving, pyramid};
}

// The levels of a layer's own pyramid from before the cut, one pointer for the layer's kind, which the
// restore gives back in place of a rebuild.
struct TKeptLevels {
    std::unique_ptr<CMipmap64> p64;
    std::unique_ptr<CMipmap32> p32;
    std::unique_ptr<CMipmap16> p16;
    std::unique_ptr<CMipmap8> p8;
    std::unique_ptr<CMipmap1> p1;
};

// One layer of a transform; only the images of the layer's kind are present. A 16-bit layer keeps its own
// pixels in saved16 and moving16. A folder holds its composite in moving32 (saved32 empty) and full copies
// of its members (and itself, last) in children.
struct TTransformLayer {
    int layerIndex = -1;
    std::unique_ptr<koru::CImageTile64> saved64;
    std::unique_ptr<koru::CImageTile32> saved32;
    std::unique_ptr<koru::CImageTile16> saved16;
    std::unique_ptr<koru::CImageTile8> saved8;
    std::unique_ptr<koru::CImageTile1> saved1;
    std::unique_ptr<koru::CImageTile16> savedMask;
    std::vector<std::unique_ptr<CLayer>> children;
    std::unique_ptr<koru::CImageTile64> moving64;
    std::unique_ptr<koru::CImageTile32> moving32;
    std::unique_ptr<koru::CImageTile16> moving16;
    std::unique_ptr<koru::CImageTile8> moving8;
    std::unique_ptr<koru::CImageTile1> moving1;
    std::unique_ptr<koru::CImageTile16> movingMask;
    std::unique_ptr<CMipmap64> pyramid64;
    std::unique_ptr<CMipmap32> pyramid32;
    std::unique_ptr<CMipmap16> pyramid16;
    std::unique_ptr<CMipmap8> pyramid8;
    std::unique_ptr<CMipmap1> pyramid1;
    std::unique_ptr<CMipmap16> pyramidMask;
    TKeptLevels layerLevels;
    // After a 32-bit layer's selected cut: the tiles it cleared whole, in the layer's grid, and one flag a
    // layer tile, set where it may have changed it; the restore puts the former back and copies the rest.
    std::unique_ptr<koru::CImageTile32> cutTiles32;
    std::vector<uint8_t> cutTouched;
    // The 32-bit saved copy holds only the tiles the restore after the cut copies: a restore without the
    // cut's tiles and flags (none yet, or used up by an earlier restore) leaves the layer as it is.
    bool savedPartial = false;

    auto Image64() { return MakeTransformImage(saved64, moving64, pyramid64); }
    auto Image32() { return MakeTransformImage(saved32, moving32, pyramid32); }
    auto Image16() { return MakeTransformImage(saved16, moving16, pyramid16); }
    auto Image8() { return MakeTransformImage(saved8, moving8, pyramid8); }
    auto Image1() { return MakeTransformImage(saved1, moving1, pyramid1); }
    auto Mask() { return MakeTransformImage(savedMask, movingMask, pyramidMask); }
    auto Image64() const { return MakeTransformImage(saved64, moving64, pyramid64); }
    auto Image32() const { return MakeTransformImage(saved32, moving32, pyramid32); }
    auto Image16() const { return MakeTransformImage(saved16, moving16, pyramid16); }
    auto Image8() const { return MakeTransformImage(saved8, moving8, pyramid8); }
    auto Image1() const { return MakeTransformImage(saved1, moving1, pyramid1); }
    auto Mask() const { return MakeTransformImage(savedMask, movingMask, pyramidMask); }
    // The saved copy of the member with the layer id, null when none.
    const CLayer* FindChild(int id) const
    {
        for (const auto& c : children)
            if (c && c->GetId() == id)
                return c.get();
        return nullptr;
    }
};

// f(layer image, entry image) for the pixel image of a layer of kind 1 to 5 or a pen layer (its 32-bit
// image); false for other kinds.
template <class TLayer, class TEntry, class F>
bool ForKindImage(TLayer& layer, TEntry& entry, const F& f)
{
    switch (layer.GetKind()) {
    case kLayer64bpp: f(layer.GetTiles64(), entry.Image64()); return true;
    case kLayer32bpp:
    case kLayerPen: f(layer.GetTiles32(), entry.Image32()); return true;
    case kLayer16bpp: f(layer.GetTiles16(), entry.Image16()); return true;
    case kLayer8bpp: f(layer.GetTiles8(), entry.Image8()); return true;
    case kLayer1bpp: f(layer.GetTiles1(), entry.Image1()); return true;
    default: return false;
    }
}

// The layer's tiled image of the format TTiled (1, 8, 16, 32 or 64 bits).
template <class TTiled, class TLayer>
auto& LayerTilesOf(TLayer& layer)
{
    if constexpr (std::is_same_v<TTiled, koru::CImageTile64>)
        return layer.GetTiles64();
    else if constexpr (std::is_same_v<TTiled, koru::CImageTile32>)
        return layer.GetTiles32();
    else if constexpr (std::is_same_v<TTiled, koru::CImageTile16>)
        return layer.GetTiles16();
    else if constexpr (std::is_same_v<TTiled, koru::CImageTile8>)
        return layer.GetTiles8();
    else
        return layer.GetTiles1();
}

// f(image) for the pixel image of a layer of kind 1 to 5 or a pen layer (its 32-bit image); false for
// other kinds.
template <class TLayer, class F>
bool ForLayerImage(TLayer& layer, const F& f)
{
    switch (layer.GetKind()) {
    case kLayer64bpp: f(layer.GetTiles64()); return true;
    case kLayer32bpp:
    case kLayerPen: f(layer.GetTiles32()); return true;
    case kLayer16bpp: f(layer.GetTiles16()); return true;
    case kLayer8bpp: f(layer.GetTiles8()); return true;
    case kLayer1bpp: f(layer.GetTiles1()); return true;
    default: return false;
    }
}

// The current selection's mask while it holds anything, else null.
const koru::CImageTile8* GetSelectionContent(const CDocument& document);

class CCanvasView;
struct TTransformGrab;

class CTransformTool {
public:
    static constexpr int kMinMeshSide = 2;
    static constexpr int kMaxMeshSide = 13;

    CTransformTool() = default;
    // Owned by the view: not active, a 5 x 5 mesh.
    explicit CTransformTool(CCanvasView* owner) : m_owner(owner) {}
    CCanvasView* GetOwner() const { return m_owner; }
    CTransformTool(const CTransformTool&) = delete;
    CTransformTool& operator=(const CTransformTool&) = delete;

    // ---- Entry points ----
    // Each captures the selected layers (their folders not selected) of kinds 1 to 6 and pen layers, and
    // makes the transform active. A pen layer moves its whole part of the source rectangle, whatever the
    // selection's shape. False without a document, or when memory for a copy ran out: then no layer is
    // changed and no transform is active. Free: mode 0, content cut.
    bool BeginFree(CDocument* document);
    // Mode 1 with the corners of the unchanged rectangle; content cut.
    bool BeginDistort(CDocument* document);
    // Mode 2 with a regular grid of the current mesh size over the rectangle; content cut.
    bool BeginMesh(CDocument* document);
    // A move of the selection's contents: mode 0, started by a move; cut false leaves the layers' pixels
    // (the moving content is a copy).
    bool BeginMove(CDocument* document, bool cut);
    // Puts every record's saved pixels (and mask) back into its layer; the records stay.
    void RestoreSaved();
    void RestorePlacement() { RestoreSaved(); }
    // Ends the transform (ReleaseSources); the geometry stays.
    void End() { ReleaseSources(); }
    // Frees every record with its copies and pyramids, clears active and the move flag.
    void ReleaseSources();
    void Release() { ReleaseSources(); }
    // What the window point (x, y) is over, through the view (the owner when null): -1 nothing, 0 a handle,
    // 1 inside (move), 2 outside (rotate); the grabbed handle (the last within the view options' handle
    // radius), the press point on a free-mode handle and the last result are written, the flags cleared.
    // Free mode: the eight box handles, none for a move-started transform (always inside); four-corner
    // mode or free mode with Ctrl: the corners then the edge midpoints; mesh: every point, row by row.
    // keepOutline: a free-mode handle hit keeps the eight outline points as the press outline. Without a
    // view: -1, handle -1, the last result untouched.
    int HitTestTransformHandle(int x, int y, TTransformGrab& grab, bool keepOutline,
                               const CCanvasView* view = nullptr);

    // ---- State ----
    bool IsActive() const { return m_active; }
    // Set when a move of the selection started the transform, clear for the transform commands.
    bool IsMoveStarted() const { return m_moveStarted; }
    bool IsCut() const { return m_cutSource; }
    int GetMode() const { return m_mode; }
    bool IsFree() const { return m_mode == 0; }
    bool IsDistort() const { return m_mode == 1; }
    bool IsMesh() const { return m_mode == 2; }
    // 0 free, 1 distort, 2 mesh; other values are ignored.
    void SetMode(int mode)
    {
        if (mode >= 0 && mode <= 2)
            m_mode = mode;
    }
    // Whether a distort is drawn as a projective mapping (else a bilinear grid); on when new.
    bool IsPerspective() const { return m_perspective; }
    void SetPerspective(bool on) { m_perspective = on; }
    // Mesh editing may not move or rotate the whole mesh.
    bool IsLockMesh() const { return m_lockMesh; }
    void SetLockMesh(bool on) { m_lockMesh = on; }
    // Mesh editing mirrors point moves left-right (x) or top-bottom (y); every capture clears both.
    bool IsSymmetricX() const { return m_symmetricX; }
    bool IsSymmetricY() const { return m_symmetricY; }
    void SetSymmetricX(bool on) { m_symmetricX = on; }
    void SetSymmetricY(bool on) { m_symmetricY = on; }
    CDocument* GetDocument() const { return m_document; }
    const TRect& GetSourceRect() const { return m_sourceRect; }
    // False only for the free mode with offsets 0, angle 0, scales 1 and no flip; a distort or a mesh
    // always counts as changed.
    bool IsChanged() const;
    bool HasChanges() const { return IsChanged(); }
    // The transform commands' kinds: 0 free, 2 distorting free, 1 mesh; false for another kind.
    bool Start(CDocument* document, int kind)
    {
        return kind == 0 ? BeginFree(document) : kind == 2 ? BeginDistort(document) : kind == 1 && BeginMesh(document);
    }

    // ---- Free state ----
    double GetOffsetX() const { return m_offsetX; }
    double GetOffsetY() const { return m_offsetY; }
    void SetOffsetX(double v) { m_offsetX = v; }
    void SetOffsetY(double v) { m_offsetY = v; }
    // The offsets rounded to whole pixels (floor of v + 0.5) when both scales are 1 or the centre is fixed;
    // the rendering, the commit and the outline use these.
    double GetOffsetXSnapped() const;
    double GetOffsetYSnapped() const;
    double GetAngle() const { return m_angle; }
    // Folded into 0 .. 2 pi inclusive (-2 pi gives 2 pi, 4 pi gives 0); a value that is not finite gives 0.
    void SetAngle(double radians);
    double GetScaleX() const { return m_scaleX; }
    double GetScaleY() const { return m_scaleY; }
    void SetScaleX(double v) { m_scaleX = v; }
    void SetScaleY(double v) { m_scaleY = v; }
    bool IsFlipped() const { return m_flipped; }
    void SetFlipped(bool on) { m_flipped = on; }
    // Scaling keeps the centre fixed ("Fix Center", true when new) or the opposite side ("Fix Diagonal").
    bool IsFixCenter() const { return m_fixCenter; }
    void SetFixCenter(bool on) { m_fixCenter = on; }
    // The offsets at the end of the last drag of a move-started transform (0 after a capture).
    double GetBaseOffsetX() const { return m_baseOffsetX; }
    double GetBaseOffsetY() const { return m_baseOffsetY; }
    void SetBaseOffsetX(double v) { m_baseOffsetX = v; }
    void SetBaseOffsetY(double v) { m_baseOffsetY = v; }
    // The eight outline points at the last pointer press (the order of GetFreeOutline); a capture leaves
    // them alone.
    std::vector<TPointD>& GetPressOutline() { return m_pressOutline; }
    const std::vector<TPointD>& GetPressOutline() const { return m_pressOutline; }
    // Replaces out with the free transform's eight outline points about the centre with the snapped offsets:
    // top-left, top-middle, top-right, right-middle, bottom-right, bottom-middle, bottom-left, left-middle
    // of the scaled rectangle, rotated by the angle. The flip moves none of them.
    void GetFreeOutline(std::vector<TPointD>& out) const;

    // ---- Corners ----
    // Corner i (0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left); i must be 0..3 (checked in debug
    // builds, clamped otherwise).
    TPointD* GetCorner(int i) { return &m_corners[CheckedCorner(i)]; }
    const TPointD* GetCorner(int i) const { return &m_corners[CheckedCorner(i)]; }
    // The corners from the free state: the source rectangle's corners about its centre scaled by the
    // scales, rotated by the angle and placed at the centre plus the unrounded offsets. The flip is not
    // applied to the corners.
    void ComputeCorners();
    TPointD GetCornerCentroid() const;
    // Every corner turned by a about (cx, cy).
    void RotateCorners(double cx, double cy, double a);
    // Moves the corners and every mesh point by (dx, dy).
    void TranslateShape(double dx, double dy);
    // The eight frame points of the corner quadrangle, clockwise from corner 0: the corners and the
    // midpoints of the sides between them (i clamped to 0..7).
    TPointD GetFramePoint(int i) const;
    // The mean length of the corner quadrangle's diagonals over the source rectangle's diagonal truncated
    // to an integer; 1 when that diagonal or the mean is 0. The commit reads a pre-reduced level at 0.5 or
    // less.
    double GetDistortScale() const;

    // ---- Mesh ----
    // Sets the mesh size (each 2..13: checked in debug builds, clamped otherwise), mode 2, and a regular
    // grid over the free rectangle (ResetMesh): mesh edits are discarded.
    void SetMeshSize(int columns, int rows);
    int GetMeshColumns() const { return m_meshColumns; }
    int GetMeshRows() const { return m_meshRows; }
    // The mesh point at column c and row r, both clamped into the grid; the caller may write through it.
    TPointD* GetMeshPoint(int c, int r)
    {
        return &m_meshPoints[size_t(ClampIndex(r, m_meshRows) * m_meshColumns + ClampIndex(c, m_meshColumns))];
    }
    const TPointD* GetMeshPoint(int c, int r) const { return const_cast<CTransformTool*>(this)->GetMeshPoint(c, r); }
    // The corners from the free state (ComputeCorners), then every mesh point interpolated between them.
    void ResetMesh();
    void TranslateMesh(double dx, double dy);
    void RotateMesh(double cx, double cy, double a);
    // The mean of the mesh points.
    TPointD GetMeshCentroid() const;
    // A mesh never draws from a pre-reduced level.
    double GetMeshScale() const { return 1.0; }

    // ---- Records ----
    int GetLayerCount() const { return int(m_layers.size()); }
    // Record i's layer index; i must be 0 .. count - 1 (checked in debug builds).
    int GetEntryLayerIndex(int i) const { return GetEntry(i).layerIndex; }
    TTransformLayer& GetEntry(int i)
    {
        assert(i >= 0 && size_t(i) < m_layers.size());
        return *m_layers[size_t(i)];
    }
    const TTransformLayer& GetEntry(int i) const { return const_cast<CTransformTool*>(this)->GetEntry(i); }
    // The record holding the layer, -1 when none.
    int FindLayerEntry(int layerIndex) const;
    int FindEntry(int layerIndex) const { return FindLayerEntry(layerIndex); }

private:
    static int ClampIndex(int i, int n) { return i < 0 ? 0 : i >= n ? n - 1 : i; }
    static size_t CheckedCorner(int i)
    {
        assert(i >= 0 && i < 4);
        return size_t(ClampIndex(i, 4));
    }
    // The records of every layer taking part, then the cut: all or nothing (false, nothing changed, no
    // record, when memory ran out).
    bool Capture(CDocument* document, bool cut);
    bool CaptureAndCut(CDocument* document, bool cut);
    // The record of one layer; false when memory ran out.
    bool CaptureLayer(CLayer& layer, int index, const koru::CImageTile8* sel);
    // What limits a layer's moving part: the selection, or for a pen layer with a selection a mask of the
    // selection's size that is full over the source rectangle (built on first use; null when memory ran
    // out, failed set).
    const koru::CImageTile8* SelectionFor(const CLayer& layer, const koru::CImageTile8* sel, bool& failed);
    bool CaptureFolder(TTransformLayer& entry, CLayer& folder, int index, const koru::CImageTile8* sel);
    // Erases the moving content of a captured layer (and of a folder's members); false when memory ran out.
    // A pixel layer cut whole hands its pyramid's levels to the record first and rebuilds them afresh.
    bool CutLayer(TTransformLayer& entry, CLayer& layer, const koru::CImageTile8* sel);

    CCanvasView* m_owner = nullptr;   // not owned
    CDocument* m_document = nullptr;  // not owned
    bool m_active = false;
    bool m_moveStarted = false;
    bool m_cutSource = false;
    int m_mode = 0;
    bool m_fixCenter = true;
    bool m_lockMesh = false;
    TRect m_sourceRect;
    bool m_flipped = false;
    double m_offsetX = 0.0;
    double m_offsetY = 0.0;
    double m_angle = 0.0;
    double m_scaleX = 1.0;
    double m_scaleY = 1.0;
    std::vector<TPointD> m_pressOutline;
    double m_baseOffsetX = 0.0;
    double m_baseOffsetY = 0.0;
    bool m_perspective = true;
    TPolygon m_corners = TPolygon(4);
    TPolygon m_meshPoints = TPolygon(25);
    int m_meshColumns = 5;
    int m_meshRows = 5;
    bool m_symmetricX = false;
    bool m_symmetricY = false;
    std::vector<std::unique_ptr<TTransformLayer>> m_layers;
    koru::CImageTile8 m_penMask;  // the pen layers' selection during a capture
    bool m_penMaskBuilt = false;
};
