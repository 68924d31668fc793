#pragma once
// A saved selection of a document: an 8-bit coverage mask of canvas size with its display pyramid, its
// state, a small preview image and its marching-ants outline cached per pyramid level.

#include "core/image/image.h"
#include "core/tile/tiled_image.h"
#include "core/util/progress.h"
#include "render/base/mipmap.h"
#include "tools/base/selection_outline.h"

class CDocument;

class CSelection {
public:
    // What the last command left in the mask.
    enum ESelectionState : int {
        None = 0,   // nothing selected
        Rect = 1,   // exactly one axis-aligned rectangle
        All = 2,    // the whole canvas
        Shape = 3,  // any other shape
    };
    static constexpr int kThumbnailBox = 50;

    CSelection();
    CSelection(const CSelection&) = delete;
    CSelection& operator=(const CSelection&) = delete;

    CDocument* GetOwner() const { return m_owner; }
    void SetOwner(CDocument* document) { m_owner = document; }
    // Sizes the mask (which clears it) and its pyramid, and fits the preview into 50 x 50, cleared.
    bool Resize(int width, int height);
    // Owner, mask, pyramid, preview, the outlines' edges and state copied from src; the outline cache is
    // reset (no level traced, level -1, zoom 1). False when the mask copy failed.
    bool CopyFrom(const CSelection& src);
    // Mask and pyramid emptied, edge arrays emptied; state None.
    void Clear();

    // ---- Derived data ----
    void ClearThumbnail() { m_thumbnail.Fill(uint8_t(0)); }
    // The preview fitted into 50 x 50 with the canvas's aspect ratio.
    void ResizeThumbnail();
    void RebuildPyramid() { m_pyramid.Rebuild(); }
    // The pyramid rebuilt over rect aligned outward to 128; false when a level could not be rebuilt.
    bool UpdatePyramidRect(const TRect& rect);
    bool UpdatePyramidRect(int x, int y, int w, int h) { return UpdatePyramidRect(TRect(x, y, w, h)); }
    // After the mask was cleared: pyramid levels emptied and the preview filled with 0.
    void ClearDerived();
    // After select all: pyramid levels uniform 255 and the preview filled with 255.
    void FillDerived();
    void SetDerivedEmpty() { ClearDerived(); }
    void SetDerivedFull() { FillDerived(); }
    // After the mask was cleared and redrawn inside rect: levels cleared and rebuilt over rect, preview 0.
    void ResetDerivedRect(int x, int y, int w, int h);
    // Every tile of pyramid levels 1..10 set to the uniform value.
    void FillPyramidLevels(uint8_t value);
    // After an edit of the mask over rect: UpdatePyramidRect and ResetOutlineCache.
    bool RebuildOutline(const TRect& rect);

    // ---- Canvas edits ----
    // The canvas rescaled: the mask's content area-averaged onto the new size; uniform tiles kept.
    bool Resample(int newWidth, int newHeight, TProgressFunc progress);
    // The canvas trimmed or resized with an offset: mask pixel (rect.x, rect.y) moves to (0, 0).
    bool Crop(const TRect& rect);
    // The pyramid's bytes plus 16,384 for every allocated mask tile.
    int64_t GetMemorySize() const;

    // ---- Outline cache ----
    // Every level marked not traced and the level -1; the edges stay until the next trace.
    void ResetOutlineCache() { m_outlines.Reset(); }
    void ClearOutlines() { m_outlines.ClearOutlines(); }
    bool NeedsTrace(double zoom) { return m_outlines.NeedsTrace(zoom); }
    void Prepare(int offsetX, int offsetY, double angle, double zoom, bool mirrored)
    {
        m_outlines.Prepare(offsetX, offsetY, angle, zoom, mirrored);
    }
    void SetClipRect(int x, int y, int w, int h) { m_outlines.SetClipRect(x, y, w, h); }
    TOutlineCache& GetOutlines() { return m_outlines; }
    const TOutlineCache& GetOutlines() const { return m_outlines; }

    int GetState() const { return m_state; }
    void SetState(int state) { m_state = state; }
    bool IsNotEmpty() const { return m_mask.IsNotEmpty(); }
    // The mask itself, whatever it holds.
    koru::CImageTile8& GetMask() { return m_mask; }
    const koru::CImageTile8& GetMask() const { return m_mask; }
    // The mask that limits painting and filters: the mask whenever it holds anything (allocated or
    // uniform non-zero tiles), else null (the work is then not limited).
    const koru::CImageTile8* GetLimitMask() const { return IsNotEmpty() ? &m_mask : nullptr; }
    CMipmap8& GetPyramid() { return m_pyramid; }
    const CMipmap8& GetPyramid() const { return m_pyramid; }
    koru::CImage8& GetThumbnail() { return m_thumbnail; }
    const koru::CImage8& GetThumbnail() const { return m_thumbnail; }

private:
    // After a resample or crop: pyramid resized and rebuilt, outlines emptied and the cache reset.
    void RefreshAfterResize();

    CDocument* m_owner = nullptr;  // not owned
    koru::CImageTile8 m_mask;
    CMipmap8 m_pyramid;  // level 0 = m_mask
    koru::CImage8 m_thumbnail;
    TOutlineCache m_outlines;
    int m_state = None;
};

// ---- Layer commands (selection_grow.cpp) ----
// Grow (the coverage's maximum) or shrink (its minimum; outside the image counts as 0) an 8-bit coverage
// in place by width pixels: the first method over a square, the second over a disc of that radius.
// Progress hears of every row; false when it asked to stop (the mask is then unchanged) or memory ran out.
bool ExpandSelectionMask(koru::CImageTile8& mask, int width, TProgressFunc progress);
bool ExpandSelectionMask2(koru::CImageTile8& mask, int width, TProgressFunc progress);
bool ShrinkSelectionMask(koru::CImageTile8& mask, int width, TProgressFunc progress);
bool ShrinkSelectionMask2(koru::CImageTile8& mask, int width, TProgressFunc progress);
// A plain 8-bit coverage grown by distance pixels through ExpandSelectionMask on a tiled copy; false, the
// image unchanged, when memory runs out. A distance of 0 or less changes nothing.
bool GrowCoverage8(koru::CImage8& image, int distance);
