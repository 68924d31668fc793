#pragma once
// One layer of a document: its property block, a pixel image of every format with its display pyramid, the
// optional mask, the edge effect, the objects of a vector layer, the strokes of a pen layer, the text of a text
// layer, thumbnails, work images of an edit in progress, per-slot compositing buffers and change marks.
//
// Every layer carries all five pixel images whatever its kind; the kind decides which one holds the pixels
// and the others hold no tiles. Scratch state is taken when first used: the work images and the dirty grid take
// the layer's size at their first access after a resize, the per-slot buffers are created by their getters,
// the thumbnails of a new layer are rendered when first read, the edge effect sizes its images only while it
// is on, and the comic frame list only while it holds frames.
//
// Threads: one thread changes a layer at a time. Compositing tasks read the images and pyramids and write
// only the per-slot buffers, flags and rectangles of their own slot 0..15.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/image/dirty_grid.h"
#include "core/image/image.h"
#include "core/image/point.h"
#include "core/image/rect.h"
#include "core/tile/tiled_image.h"
#include "core/tile/tiled_layer.h"
#include "document/layer_mask.h"
#include "document/layer_props.h"
#include "document/ptr_list.h"
#include "filters/base/histogram.h"
#include "objects/base/comic_frame_list.h"
#include "objects/base/material.h"
#include "objects/base/material_list.h"
#include "objects/base/pen_strokes.h"
#include "objects/base/text_object.h"
#include "render/base/halftone_patterns.h"
#include "render/base/mipmap.h"

class CDocument;
namespace koru {
struct ToneTileJob;
}

class CLayer {
public:
    static constexpr int kSlotCount = 16;

    // Every field at its default; nominal size 1 x 1, images 0 x 0.
    CLayer();
    ~CLayer();
    CLayer(const CLayer&) = delete;
    CLayer& operator=(const CLayer&) = delete;

    // ---- Lifetime ----
    // Owner, size (every image cleared), kind; the thumbnails follow when first read.
    void Create(int kind, int width, int height, CDocument* document);
    // Owner and size; the kind stays.
    void Init(int width, int height, CDocument* document);
    CDocument* GetOwner() const { return m_owner; }

    // ---- Property block ----
    const TLayerProps& GetProps() const { return m_props; }
    TLayerProps& Props() { return m_props; }
    void SetProps(const TLayerProps& props) { m_props.Assign(props); }
    int GetId() const { return m_props.id; }
    void SetId(int id) { m_props.id = id; }
    int GetParentId() const { return m_props.parentId; }
    void SetParentId(int id) { m_props.parentId = id; }
    // The ids of a layer pasted from the clipboard document: id = baseId + (clipLayer's id - the lowest id
    // of clipDoc) + 1; the parent moves by the same amount, or becomes -1 when clipLayer's folder is not in
    // clipDoc.
    void RenumberForPaste(const CDocument& clipDoc, const CLayer& clipLayer, int baseId);
    bool IsTopLevel() const { return m_props.parentId == -1; }
    int GetKind() const { return m_props.kind; }
    // No other field changes.
    void SetKind(int kind) { m_props.kind = kind; }
    int GetBlendMode() const { return m_props.mode; }
    void SetBlendMode(int mode) { m_props.mode = mode; }
    bool IsPassThrough() const { return m_props.mode == 0; }
    bool IsVisible() const { return m_props.visible != 0; }
    void SetVisible(bool on) { m_props.visible = on ? 1 : 0; }
    int GetOpacity() const { return m_props.alpha; }
    void SetOpacity(int alpha) { m_props.alpha = uint8_t(alpha); }
    // alpha x 65535 / 255.
    int GetOpacity16() const { return m_props.alpha * 65535 / 255; }
    uint32_t GetColor() const { return m_props.color; }
    void SetColor(uint32_t colour) { m_props.color = colour; }
    bool IsDraft() const { return m_props.draft != 0; }
    void SetDraft(bool on) { m_props.draft = on ? 1 : 0; }
    bool IsLocked() const { return m_props.locked != 0; }
    void SetLocked(bool on) { m_props.locked = on ? 1 : 0; }
    bool IsHiddenOrLocked() const { return !IsVisible() || IsLocked(); }
    bool IsClipping() const { return m_props.clipping != 0; }
    void SetClipping(bool on) { m_props.clipping = on ? 1 : 0; }
    bool IsProtectAlpha() const { return m_props.protectAlpha != 0; }
    void SetProtectAlpha(bool on) { m_props.protectAlpha = on ? 1 : 0; }
    // The hold count of a top-level layer in animation frames (1..9999 as stored).
    int GetFrameNum() const { return m_props.frameNum; }
    void SetFrameNum(int n) { m_props.frameNum = n; }
    bool IsFolderOpen() const { return m_props.folderOpen != 0; }
    void SetFolderOpen(bool on) { m_props.folderOpen = on ? 1 : 0; }
    // The value while the layer has an enabled mask, else 0.
    void SetMaskEditTarget(int target) { m_props.maskTarget = IsMaskEnabled() ? target : 0; }
    int GetOffsetX() const { return m_props.ofsx; }
    int GetOffsetY() const { return m_props.ofsy; }
    void SetOffset(int x, int y)
    {
        m_props.ofsx = x;
        m_props.ofsy = y;
    }
    bool IsMasking() const { return m_props.masking != 0; }
    void SetMasking(bool on) { m_props.masking = on ? 1 : 0; }
    int GetMaskingType() const { return m_props.maskingType; }
    void SetMaskingType(int type) { m_props.maskingType = type; }
    int GetHalftoneType() const { return m_props.halftoneType; }
    int GetHalftoneLines() const { return m_props.halftoneLine; }
    int GetAntialias() const { return m_props.aa; }
    void SetAntialias(int aa) { m_props.aa = aa; }
    const QString& GetNameRef() const { return m_props.name; }
    void SetName(QString name) { m_props.name = std::move(name); }
    // The name from units UTF-16 code units, most significant byte first.
    void SetNameFromUtf16Be(const uint8_t* bytes, int units);
    int GetLastActiveId() const { return m_lastActiveId; }
    void SetLastActiveId(int id) { m_lastActiveId = id; }

    // ---- Contained objects ----
    CLayerEdgeEffect& GetEdgeEffect() { return m_edgeEffect; }
    const CLayerEdgeEffect& GetEdgeEffect() const { return m_edgeEffect; }
    CPenStrokes& GetPenStrokes() { return m_penStrokes; }
    const CPenStrokes& GetPenStrokes() const { return m_penStrokes; }
    TLayerText& GetText() { return m_text; }
    const TLayerText& GetText() const { return m_text; }
    CMaterialList& GetObjectList() { return m_objects; }
    const CMaterialList& GetObjectList() const { return m_objects; }
    CComicFrameList& GetFrameList() { return m_frameList; }
    const CComicFrameList& GetFrameList() const { return m_frameList; }
    // Null without a mask.
    CLayerMask* GetMask() const { return m_mask.get(); }

    koru::CImageTile1& GetTiles1() { return m_image1; }
    koru::CImageTile8& GetTiles8() { return m_image8; }
    koru::CImageTile16& GetTiles16() { return m_image16; }
    koru::CImageTile32& GetTiles32() { return m_image32; }
    koru::CImageTile64& GetTiles64() { return m_image64; }
    const koru::CImageTile1& GetTiles1() const { return m_image1; }
    const koru::CImageTile8& GetTiles8() const { return m_image8; }
    const koru::CImageTile16& GetTiles16() const { return m_image16; }
    const koru::CImageTile32& GetTiles32() const { return m_image32; }
    const koru::CImageTile64& GetTiles64() const { return m_image64; }
    CMipmap1& GetPyramid1() { return m_pyramid1; }
    CMipmap8& GetPyramid8() { return m_pyramid8; }
    CMipmap16& GetPyramid16() { return m_pyramid16; }
    CMipmap32& GetPyramid32() { return m_pyramid32; }
    CMipmap64& GetPyramid64() { return m_pyramid64; }
    const CMipmap1& GetPyramid1() const { return m_pyramid1; }
    const CMipmap8& GetPyramid8() const { return m_pyramid8; }
    const CMipmap16& GetPyramid16() const { return m_pyramid16; }
    const CMipmap32& GetPyramid32() const { return m_pyramid32; }
    const CMipmap64& GetPyramid64() const { return m_pyramid64; }
    // The halftone pattern set of an 8-bit layer; null while the halftone type is 0.
    const CHalftonePatterns* GetHalftonePatterns() const { return m_halftone.get(); }

    // ---- Kind tests ----
    bool Is1bpp() const { return GetKind() == kLayer1bpp; }
    bool IsLayer8Bit() const { return GetKind() == kLayer8bpp; }
    bool Is16bpp() const { return GetKind() == kLayer16bpp; }
    bool Is32bpp() const { return GetKind() == kLayer32bpp; }
    bool Is64bpp() const { return GetKind() == kLayer64bpp; }
    bool IsFolder() const { return GetKind() == kLayerFolder; }
    bool IsVector() const { return GetKind() == kLayerVector; }
    bool IsText() const { return GetKind() == kLayerText; }
    bool IsPen() const { return GetKind() == kLayerPen; }
    bool IsPixelLayer() const { return GetKind() >= kLayer1bpp && GetKind() <= kLayer64bpp; }
    bool IsMonoLayer() const { return GetKind() == kLayer1bpp || GetKind() == kLayer8bpp; }
    bool HasLayerColor() const { return IsMonoLayer(); }
    bool IsColorLayer() const { return GetKind() == kLayer32bpp || GetKind() == kLayer64bpp; }
    bool Has32bppImage() const { return GetKind() == kLayer32bpp || GetKind() == kLayerPen; }
    bool UsesImage32() const { return Has32bppImage() || GetKind() == kLayerText; }
    bool IsPixelOrPen() const { return IsPixelLayer() || IsPen(); }
    bool IsPixelOrFolder() const { return IsPixelLayer() || IsFolder(); }
    bool IsPixelFolderOrPen() const { return IsPixelOrFolder() || IsPen(); }
    // What a transform moves: pixel layers (kinds 1 to 5), folders and pen layers.
    bool IsTransformable() const { return IsPixelFolderOrPen(); }

    // ---- Size and bounds ----
    // The size of the kind's image; the nominal size for kinds without one (pen layers included).
    int GetWidth() const;
    int GetHeight() const;
    int GetNominalWidth() const { return m_width; }
    int GetNominalHeight() const { return m_height; }
    // The tile-granular used rectangle of the kind's image; for a text layer its image at the text position;
    // else the nominal size.
    TRect GetUsedRect() const;
    // GetUsedRect moved by the offset for pixel layers.
    TRect GetUsedRectOnCanvas() const;
    // UpdateContentRect, then the cache.
    TRect GetContentRect();
    const TRect& GetBoundsCache() const { return m_boundsCache; }
    // The kind's image at full tile count, in bytes; 0 for kinds without an image.
    int64_t GetImageBytes() const;
    // Kinds 4, 2 and 1: the content (crop) or the whole image drawn black-on-transparent into image.
    bool ExtractToImage32(koru::CImage32& image, bool crop) const;
    bool CopyToImage32(koru::CImage32& image, bool crop) const { return ExtractToImage32(image, crop); }

    // ---- Move and offsets (layer_move.cpp) ----
    bool HasNoOffset() const { return m_props.ofsx == 0 && m_props.ofsy == 0; }
    // Both offsets are multiples of 128, of either sign.
    bool IsOffsetTileAligned() const { return m_props.ofsx % 128 == 0 && m_props.ofsy % 128 == 0; }
    // Moves the content by whole pixels on the owner's canvas (without an owner, one of the nominal size):
    // by the edit targets the pixels of kinds 1-5 and the mask, each re-made to cover the canvas and the
    // moved content with its offset 0 or a negative multiple of 128 per axis (the mask's size starts from
    // the layer's new size when the pixels were re-made too); with the pixels also a text layer's position
    // and a pen layer's strokes. An empty image only takes the canvas size and offset 0, an empty mask that
    // start size. When memory runs out nothing changes.
    void MoveBy(int dx, int dy);
    // The same for a canvas of the given size.
    void MoveBy(int dx, int dy, int canvasWidth, int canvasHeight);
    // MoveBy(0, 0) without refreshing the re-made pixels (pyramid, bounds, thumbnail): for callers that
    // refresh the layer themselves afterwards. compacted marks the image's tiles (one byte per tile in grid
    // order) that the caller compacted since its last change to them; they are not compacted again.
    // True when the image's tiles stayed where they were (the in-place refit of an unmoved layer).
    bool Refit(const std::vector<uint8_t>* compacted = nullptr);
    // Level 1 of the pixels' pyramid taken from level1, which the caller reduced from the marked tiles of
    // the image (one byte per tile in grid order; CMipmap::PrepareLevel1, ReduceIntoLevel1) since their last
    // change: the next Refresh reduces only the rest of level 1 (tiles of a last column or row cut by the
    // image's edges excepted). Any other refresh of the pyramid, or its resizing, drops the marks. False,
    // changing nothing, for a layer of another kind than the raster kind of that format or another size.
    bool AdoptPyramidLevel1(CMipmap8::Level& level1, const std::vector<uint8_t>& reduced);
    bool AdoptPyramidLevel1(CMipmap16::Level& level1, const std::vector<uint8_t>& reduced);
    bool AdoptPyramidLevel1(CMipmap32::Level& level1, const std::vector<uint8_t>& reduced);
    bool AdoptPyramidLevel1(CMipmap64::Level& level1, const std::vector<uint8_t>& reduced);
    // The marks of AdoptPyramidLevel1 dropped: the next Refresh rebuilds every level.
    void DropAdoptedLevel1() { std::vector<uint8_t>().swap(m_level1Reduced); }
    // A layer read from a file: re-fitted to the canvas and refreshed unless it has that size and offset 0.
    void FitToCanvas(int width, int height);
    // The pending move of a drag and its reference copy.
    void SetMoveDelta(double x, double y);
    // The reference copy stays.
    void AddMoveDelta(double dx, double dy);
    // The reference copy takes the pending move; returns it.
    TPointD SyncMoveRef();
    // While the owner's object Shift state is set, the component of the shorter axis is 0 (equal
    // magnitudes keep both). The deltas are rounded as floor(v + 0.5).
    int GetMoveDeltaX() const;
    int GetMoveDeltaY() const;
    double GetMoveX() const;
    double GetMoveY() const;
    double GetMoveRefX() const;
    double GetMoveRefY() const;

    // ---- Edit targets ----
    bool HasMask() const { return m_mask != nullptr; }
    bool IsMaskEnabled() const { return m_mask && m_mask->IsEnabled(); }
    bool IsEditingMask() const { return m_mask && m_props.maskTarget == 1; }
    bool IsEditingPixels() const { return !m_mask || m_props.maskTarget == 0; }
    // What a move or a transform takes along.
    void GetEditTargets(bool& pixels, bool& mask) const;
    int GetEditOffsetX() const { return IsEditingMask() ? m_mask->GetOffsetX() : m_props.ofsx; }
    int GetEditOffsetY() const { return IsEditingMask() ? m_mask->GetOffsetY() : m_props.ofsy; }
    int GetEditWidth() const { return IsEditingMask() ? m_mask->GetWidth() : GetWidth(); }
    int GetEditHeight() const { return IsEditingMask() ? m_mask->GetHeight() : GetHeight(); }
    bool HasPaintableTarget() const { return IsEditingMask() || IsPixelLayer(); }
    bool IsVectorTarget() const { return !IsEditingMask() && IsVector(); }
    bool HasMovableContent() const;

    // ---- Mask and edge effect (layer_mask.cpp) ----
    // The mask, created (enabled, layer-sized, empty; maskTarget = target) when there is none; null when it
    // cannot be allocated.
    CLayerMask* GetOrCreateMask(int target);
    CLayerMask* CreateMask() { return GetOrCreateMask(1); }
    // False without a mask.
    bool RemoveMask();
    // Kinds 1, 2, 4 and 5: the mask at its place relative to the layer lowers the pixels (alpha, value or
    // bit), then it is removed. False, the mask kept, without a mask and for kinds without such pixels.
    // The caller refreshes the layer.
    bool ApplyMask();

    // ---- Change marks ----
    void Touch();
    bool IsChanged() const { return m_changed != 0; }
    void SetChanged(bool value)
    {
        m_changed = value ? 1 : 0;
        m_new = 0;
    }
    int64_t GetChangeCount() const { return m_changeCount; }
    int64_t GetChangeTime() const { return m_changeTime; }
    bool IsNew() const { return m_new != 0; }
    void SetNew(bool value) { m_new = value ? 1 : 0; }
    void SetNewMark() { SetNew(true); }
    // The layer came from a file: it is not new.
    void SetLoadedMark() { SetNew(false); }
    // The second loader flag, which the layer list shows as "H" (set by the PSD reader).
    bool HasMarkH() const { return m_markH != 0; }
    void SetMarkH(bool value) { m_markH = value ? 1 : 0; }
    bool IsHistogramStale() const { return m_histogramStale != 0; }
    void SetHistogramStale(bool value) { m_histogramStale = value ? 1 : 0; }
    // Returns the changed-since-taken flag and clears it.
    bool TakeChanged();

    // ---- Copies ----
    // Properties, size, change marks, edge settings, halftone, objects, text, pen strokes and thumbnails of
    // source; no pixels.
    void CopyPropertiesFrom(const CLayer& source, CDocument* document);
    // CopyPropertiesFrom, then the kind's pixels and pyramid, the frames and the mask.
    void CopyFrom(const CLayer& source, CDocument* document);

    // ---- Composition (the compositor) ----
    int GetBlendOp() const;
    int GetBlendOpAlphaLocked() const;
    bool IsClipBase() const { return (IsFolder() && IsPassThrough()) || (!IsClipping() && !IsMasking()); }
    bool JoinsClipGroup() const { return IsClipping() || IsMasking(); }
    // The group rules of the composite walks: a clipping or mask layer is a group member; a pass-through
    // folder never is, whatever its own clipping and masking flags say. Every other layer starts a group.
    bool IsGroupMember() const { return JoinsClipGroup() && !(IsFolder() && IsPassThrough()); }
    bool IsGroupStart() const { return !IsGroupMember(); }
    // Level 0 the image, 1..10 the pyramid; the edge effect's result while it is on; null for other levels.
    const koru::CImageTile32* GetImage32Level(int level) const;
    const koru::CImageTile64* GetImage64Level(int level) const;
    // Per compositing slot 0..15 (-1 means slot 0): the folder buffer, the group buffer and its rectangle,
    // created on first use; null from slot 16 up.
    koru::CImage32* GetFolderBuffer(int slot);
    koru::CImage64* GetFolderBuffer64(int slot);
    koru::CImage32* GetGroupBuffer(int slot);
    koru::CImage64* GetGroupBuffer64(int slot);
    TRect* GetGroupRect(int slot);
    // The stale flags of the slot's buffers; a slot of 16 or more has no buffers: always stale, never set.
    bool IsFolderBufferStale(int slot) const { return !HasSlot(slot) || m_folderStale[SlotIndex(slot)] != 0; }
    void SetFolderBufferStale(bool value, int slot)
    {
        if (HasSlot(slot))
            m_folderStale[SlotIndex(slot)] = value ? 1 : 0;
    }
    bool IsGroupBufferStale(int slot) const { return !HasSlot(slot) || m_groupStale[SlotIndex(slot)] != 0; }
    void SetGroupBufferStale(bool value, int slot)
    {
        if (HasSlot(slot))
            m_groupStale[SlotIndex(slot)] = value ? 1 : 0;
    }
    // The enclosing pass-through folders, nearest first (filled by the document).
    std::vector<CLayer*>& GetPassThroughChain() { return m_passThroughChain; }
    const std::vector<CLayer*>& GetPassThroughChain() const { return m_passThroughChain; }

    // ---- Work images (copies of tiles an edit in progress changed) ----
    // Sizes the work images and the dirty grid to the layer (cleared).
    void ResizeWorkImages();
    void ClearWorkImages();
    bool HasDirtyCells() const { return m_dirtyReady && !m_dirtyGrid.IsClean(); }
    void RestoreDirtyTiles();
    // Kinds 1-5: the tiles of the dirty cells trade places between the kind's image and its work image (the
    // pre-edit copy), so a second call undoes the first. Nothing is refreshed.
    void SwapScratchTiles();
    koru::CImageTile64& GetWork64() { return ReadyWork(m_work64); }
    koru::CImageTile32& GetWork32() { return ReadyWork(m_work32); }
    koru::CImageTile16& GetWork16() { return ReadyWork(m_work16); }
    koru::CImageTile8& GetWork8() { return ReadyWork(m_work8); }
    koru::CImageTile1& GetWork1() { return ReadyWork(m_work1); }
    CDirtyGrid& GetDirtyGrid();

    // ---- Housekeeping of images ----
    // After a format conversion: the pixel images and pyramid levels of formats the kind does not use.
    void FreeUnusedImages();
    void ClearThumbnails();
    // After the pixel images took a new size: nominal size, frames, edge effect, pyramid, work images,
    // refresh with the thumbnail, mask pyramid and thumbnail.
    void SetSize(int width, int height);
    // Erases what lies outside the selection (an 8-bit canvas-sized image) from the kind's image.
    void ClearOutside(const koru::CImageTile8& selection);
    // 8-bit layers: the type, lines (at least 5) and pattern set; rerender resizes the halftone image.
    void SetHalftone(int type, int lines, bool rerender);
    void UpdateHalftone();
    // Kinds 4 and 2 (used by the PSD reader); false for other kinds.
    bool ReduceDepth();
    void Rasterize() { RasterizeVector(); }
    void Render3DObjects();
    bool IsPenRendering() const { return IsPen() && m_penStrokes.IsRendering(); }

    // ---- Pixel services (layer_pixels.cpp) ----
    // Kinds 4, 2 and 1: the cells (layer pixel squares of 128-pixel cells newly dirty in the dirty grid) first
    // keep the layer's tiles there in the work image; then every layer tile under rect (canvas pixels) whose
    // work tile holds something is rebuilt from the work image displaced by the map (canvas pixels, dx in
    // the low and dy in the high 32 bits, 16.16), sampled by interpolation (0 nearest, 1 bilinear, 2
    // bicubic; 1-bit layers always nearest; 0 outside the work image). Displacements are read at the canvas
    // pixels each layer pixel covers, whatever the offset. A tile that cannot be created is skipped.
    void ApplyLiquifyTiles(const std::vector<TRect>& cells, const koru::CImageTile64& map, int interpolation,
                           const TRect& rect);
    // Kinds 1-5: the work image of the kind's format becomes a copy of the layer image.
    void SaveWorkImage();
    // The eyedropper colour at canvas (x, y) averaged over the square of side 2 radius + 1: kind 1 opaque black
    // where the average is not 0, kind 2 grey 255 - average (always found), kinds 4 and 5 the average colour
    // where it is not 0. Starts from transparent black (found) with transparentBase, else opaque white (not
    // found); without transparentBase the alpha becomes 255. Returns whether a colour was found.
    bool PickColor(int x, int y, uint32_t& out, int radius, bool transparentBase) const;
    // The kind's image (the 32-bit one for pen layers) has an allocated tile or a non-zero uniform value.
    bool HasPixels() const;
    // Frees the uniform tiles of the kind's image (after a filter).
    void Optimize();
    void OptimizeImages() { Optimize(); }
    // A 32-bit layer of one colour becomes an 8-bit (some alpha below 255) or 1-bit layer whose colour is
    // that colour; false, nothing changed, for more than one colour or when memory runs out.
    bool ReduceDepth32();
    // An 8-bit layer whose values are all 0 or 255 becomes a 1-bit layer; false, nothing changed, otherwise.
    bool ReduceDepth8();
    // An unlocked vector layer with a selected rectangle, polygon, frame or kind 9 or 10 object.
    bool HasSelectedShapeObject() const;

    // ---- Size changes (layer_geometry.cpp) ----
    // Nominal size, every pixel image with its pyramid, work images, frames and edge effect: all cleared.
    void Resize(int w, int h);
    void ResizeAllImages(int w, int h);
    // After the kind's image changed size.
    void ResizePyramid();
    // Scales by sx, sy (new size / old size): the pixel image of kinds 1-5 (area average, 1-bit nearest)
    // to round(size x s) with its offset truncated, the text position, pen strokes, vector objects, the mask
    // and the frames; then the new size (the mask's when there is one, else the nominal size of a vector
    // layer, the image size of kinds 1-5 and 9, 1 x 1 for other kinds).
    void Resample(double sx, double sy, TProgressFunc progress);
    // Turns about the centre of the kind's image (radians; interpolation 0 nearest, 1 bilinear, nearest at
    // exactly +-pi/2 and +-pi and for 1-bit layers): kinds 1-5 into the turned bounding box plus 4 and
    // re-fitted, a text layer's angle, a pen layer's strokes about the image centre, the mask alike. Vector
    // layers are left alone; folders, text and adjustment layers keep their size.
    void Rotate(double angle, int interpolation, TProgressFunc progress);
    // The canvas becomes r (old canvas pixels). clip: kinds 1-5 and the mask are cut to r.w x r.h at
    // offset 0; otherwise they are shifted by (-r.x, -r.y) through MoveBy, whatever the edit targets.
    // Text, pen strokes, vector objects and frames move by (-r.x, -r.y) in both modes.
    void Crop(const TRect& r, bool clip);

    // ---- Pyramids and thumbnails (layer_refresh.cpp) ----
    // Everything derived from the pixels is rebuilt here: the pyramid of the kind's image, the halftone image
    // of an 8-bit layer, the edge effect, the rendered pixels of vector and text layers, the bounds cache and
    // the thumbnails. Rectangles are in the layer's own pixels (canvas minus offset).
    //
    // Whole rebuild: pyramid (compacted), vector objects, edge effect, halftone, bounds, thumbnail.
    void Refresh(bool withThumbnail);
    void RefreshAll() { Refresh(true); }
    // The same over a rectangle; a text layer's pyramid is left to RenderText and Refresh.
    void RefreshRect(int x, int y, int w, int h, bool withThumbnail);
    void RefreshRect(int x, int y, int w, int h) { RefreshRect(x, y, w, h, true); }
    void RefreshRect(const TRect& r) { RefreshRect(r.x, r.y, r.w, r.h, true); }
    void RefreshRect(const TRect& r, bool withThumbnail) { RefreshRect(r.x, r.y, r.w, r.h, withThumbnail); }
    // RefreshRect less the pyramid and the vector and text rendering: for a caller that gave the pyramid
    // its levels back itself.
    void RefreshDerivedRect(int x, int y, int w, int h, bool withThumbnail);
    // While a stroke is in progress: the pyramid (not compacted) and the edge effect over the rectangle.
    void UpdatePyramidsRect(int x, int y, int w, int h);
    void UpdatePyramidsRect(const TRect& r) { UpdatePyramidsRect(r.x, r.y, r.w, r.h); }
    void UpdateRect(const TRect& r) { UpdatePyramidsRect(r.x, r.y, r.w, r.h); }
    // The same for every pixel image's pyramid, whatever the kind.
    void UpdateRectAll(const TRect& r);
    // 8-bit layers with a halftone: the 1-bit halftone image and its pyramid over the rectangle.
    void UpdateDerived8(const TRect& r) { RenderHalftoneRect(r.x, r.y, r.w, r.h); }
    // Drops the pyramid levels and thumbnails of the edit target (the mask's while the mask is edited).
    void ClearDerivedImages();
    void ClearDerived() { ClearDerivedImages(); }
    // RenderThumbnail into the layer's own four images.
    void UpdateThumbnail();
    // The thumbnails rendered again at their next read, not now.
    void InvalidateThumbnail() { m_thumbPending = true; }
    // The layer at thumbnail size (the view's size, cropped to the used area when the view asks) into the
    // image of its format; the others are only resized. A null image of the needed format ends the render.
    void RenderThumbnail(koru::CImage64* thumb64, koru::CImage32* thumb32, koru::CImage16* thumb16,
                         koru::CImage8* thumb8) const;
    // 8-bit layers: the 1-bit halftone image from the 8-bit pixels, whole or over a rectangle, and its pyramid.
    void RenderHalftone();
    void RenderHalftoneRect(int x, int y, int w, int h);
    void RenderHalftoneRect(const TRect& r) { RenderHalftoneRect(r.x, r.y, r.w, r.h); }
    // Vector layers: the objects drawn again into the cleared 32-bit image, shifted by the pending move.
    void RasterizeVector();
    // Text layers: the text rendered into the 32-bit image, which takes its size; pyramid and thumbnail.
    // changed: the part of the image whose pixels changed (the whole image when its size changed or the
    // pyramid was built afresh; empty when nothing changed). pages (may be null): kept by the caller between
    // renders of this layer's text, so that an edit draws again only what it changed.
    void RenderText(TRect* changed = nullptr, TTextPageCache* pages = nullptr);
    // Pen layers: starts a re-render of the strokes with the document's resolution (nothing without one).
    void RedrawPenStrokes();
    // Pen layers: a full rebuild: every stroke dirty and resampled, every tile of the layer pending.
    void RedrawAllPenStrokes();
    // One pass of a re-render in progress within budgetMs; the rendered tiles are refreshed and their
    // bounds given in changed; done once nothing is pending.
    void ContinuePenRender(koru::CImageTile32& work, unsigned budgetMs, TRect& changed, bool& done);
    void UpdateEdgeEffect(const TRect* rect);
    void UpdateBoundsCache() { m_boundsCache = GetUsedRect(); }
    void UpdateContentRect();
    void UpdateHistograms();
    void ComputeHistograms() { UpdateHistograms(); }
    const THistogramSet& GetHistograms() const;
    // Bytes of every allocated tile of the layer's tiled images and of its compositing buffers.
    int64_t GetMemorySize() const;
    // Bytes of the per-slot compositing buffers that exist (layer.cpp).
    int64_t GetSlotBufferBytes() const;
    bool HasEdgeEffect() const { return m_edgeEffect.GetKind() != 0; }
    // The thumbnails, rendered first when a render is pending.
    const koru::CImage64& GetThumb64() const
    {
        ReadyThumbnails();
        return m_thumb64;
    }
    const koru::CImage32& GetThumb32() const
    {
        ReadyThumbnails();
        return m_thumb32;
    }
    const koru::CImage16& GetThumb16() const
    {
        ReadyThumbnails();
        return m_thumb16;
    }
    const koru::CImage8& GetThumb8() const
    {
        ReadyThumbnails();
        return m_thumb8;
    }
    bool IsThumbnailPending() const { return m_thumbPending; }

    // ---- Layer conversion (layer_convert.cpp) ----
    // The layer becomes kind to (1, 2, 4 or 5): the pixels of its image are converted, tile by tile (a
    // tile's uniform value converts as a value), into the image of the new format at the same size; kind,
    // change mark, compaction, the other formats' images and pyramids freed (the 16-bit image stays), the
    // pyramid resized and everything derived rebuilt. 1- and 8-bit targets turn the placed bitmaps of the
    // comic frames grey. The 32-bit target also takes vector layers (objects rendered at the canvas size),
    // text layers (the text image placed on a canvas-sized image) and pen layers (kind change only).
    // colourDensity: a 1-bit layer's set bits become 255 - luma of the layer colour instead of 255, and the
    // colour becomes opaque black. Progress is reported per tile row. True at once when the kind already is
    // to; false, nothing changed, for any other source (16-bit layers included) or target.
    bool ConvertTo(int to, bool colourDensity, TProgressFunc progress);
    // Whether ConvertTo accepts the layer's kind for the target kind.
    bool CanConvertTo(int to) const;

    // ---- Fill barriers (layer_barrier.cpp) ----
    // The bucket's "Active Layer" barrier in document coordinates: 255 in barrier (the document's size)
    // wherever the edit target differs from its pixel at the seed under its format's colour test. The
    // pixels of kinds 5, 4, 2 and 1, or the mask, are used as they are when they cover the canvas at offset
    // 0, else laid onto a document-sized copy (PlaceTiles); a 32-bit layer's comic frames are drawn over
    // them. False, building nothing, for other kinds (16-bit layers included), without an owner, and when
    // memory runs short.
    bool BuildLayerBarrier(koru::CImageTile8& barrier, int seedX, int seedY, int tolerance) const;
    // The wand's barrier in the layer's own coordinates (the seed moved by the edit target's offset, the
    // barrier of the size the wand chose): the edit target itself, a 32-bit layer's frames drawn over a
    // copy at (-offsetX, -offsetY). False as above.
    bool BuildLayerBarrierForWand(koru::CImageTile8& barrier, int seedX, int seedY, int tolerance) const;

    // ---- Layer list, ids and folders (document_layers.cpp) ----
    void SetOwner(CDocument* document) { m_owner = document; }
    // On a fresh copy of sourceLayer (still carrying its ids): the id becomes base + (id - lowest id of
    // sourceDocument + 1); a parent that sourceDocument lacks becomes -1, any other parent id is shifted alike.
    void RebaseId(const CDocument* sourceDocument, const CLayer* sourceLayer, int base);

private:
    bool MoveImagesBy(int dx, int dy, int canvasWidth, int canvasHeight, bool refresh,
                      const std::vector<uint8_t>* compacted = nullptr);
    template <class TPyramid>
    bool AdoptLevel1Of(int kind, TPyramid& pyramid, typename TPyramid::Level& level1,
                       const std::vector<uint8_t>& reduced);
    // ---- Size changes (layer_geometry.cpp) ----
    // MoveBy over the given targets, whatever the edit targets say.
    void MoveTargetsBy(int dx, int dy, bool pixels, bool mask);

    static bool HasSlot(int slot) { return slot < kSlotCount; }
    static int SlotIndex(int slot) { return slot < 0 ? 0 : slot; }
    template <class TTiles>
    TTiles& ReadyWork(TTiles& image)
    {
        if (image.Width() != m_workWidth || image.Height() != m_workHeight)
            image.Resize(m_workWidth, m_workHeight);
        return image;
    }
    // Renders the layer's own thumbnails when a render is pending (user-interface thread only).
    void ReadyThumbnails() const;
    struct TSlotBuffers;
    TSlotBuffers* Slot(int slot);

    CDocument* m_owner = nullptr;  // not owned
    TLayerProps m_props;
    int m_lastActiveId = -1;
    uint8_t m_folderStale[kSlotCount] = {};
    uint8_t m_groupStale[kSlotCount] = {};
    std::unique_ptr<CLayerMask> m_mask;
    CComicFrameList m_frameList;
    CLayerEdgeEffect m_edgeEffect;
    CMaterialList m_objects;
    CPenStrokes m_penStrokes{this};
    TLayerText m_text;
    koru::CImageTile64 m_image64;
    koru::CImageTile32 m_image32;
    koru::CImageTile16 m_image16;
    koru::CImageTile8 m_image8;
    koru::CImageTile1 m_image1;
    koru::CImageTile64 m_work64;
    koru::CImageTile32 m_work32;
    koru::CImageTile16 m_work16;
    koru::CImageTile8 m_work8;
    koru::CImageTile1 m_work1;
    CDirtyGrid m_dirtyGrid;
    CMipmap64 m_pyramid64;
    CMipmap32 m_pyramid32;
    CMipmap16 m_pyramid16;
    CMipmap8 m_pyramid8;
    CMipmap1 m_pyramid1;
    uint64_t m_textLevelsStamp = ~uint64_t(0);  // m_pyramid32's stamp after the last RenderText
    // AdoptPyramidLevel1's marks and the pyramid's stamp after the adoption.
    std::vector<uint8_t> m_level1Reduced;
    uint64_t m_level1Stamp = 0;
    mutable koru::CImage64 m_thumb64;
    mutable koru::CImage32 m_thumb32;
    mutable koru::CImage16 m_thumb16;
    mutable koru::CImage8 m_thumb8;
    std::unique_ptr<CHalftonePatterns> m_halftone;
    int m_width = 1;
    int m_height = 1;
    int m_workWidth = 0;   // the size the work images and the dirty grid take at first use
    int m_workHeight = 0;
    bool m_dirtyReady = false;
    mutable bool m_thumbPending = false;
    TRect m_boundsCache;
    TRect m_contentRect;
    std::unique_ptr<THistogramSet> m_histograms;  // null: all counters 0
    uint8_t m_changed = 0;
    int64_t m_changeTime = 0;
    int64_t m_changeCount = 0;
    uint8_t m_new = 1;
    uint8_t m_markH = 0;
    uint8_t m_histogramStale = 0;
    uint8_t m_changedSinceTaken = 0;
    std::vector<CLayer*> m_passThroughChain;  // not owned
    std::unique_ptr<TSlotBuffers> m_slots[kSlotCount];
};

// ---- Pixel services (layer_pixels.cpp) ----
// True when any tile is allocated or has a non-zero uniform value (1, 8, 16, 32 and 64 bits).
template <class TTiles>
bool HasTileContent(const TTiles& image);

// ---- Pyramids and thumbnails (layer_refresh.cpp) ----
// The halftone of an 8-bit image into the 1-bit image over a rectangle, aligned outward to whole tiles: one
// pool job per tile that has 8-bit content, the 1-bit tiles of the others freed. A negative layer offset
// shifts the pattern so that its cells keep to the canvas grid.
void RenderHalftoneTiles(const CHalftonePatterns& patterns, koru::CImageTile1& image1,
                         const koru::CImageTile8& image8, const TRect& rect, int ofsx, int ofsy);
// One job of RenderHalftoneTiles.
void RenderHalftoneTile(const koru::ToneTileJob& job);
