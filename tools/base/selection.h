#pragma once
// A saved selection of a document: an 8-bit coverage mask of canvas size with its display pyramid, its
// state and a small preview image.

#include "core/image/image.h"
#include "core/tile/tiled_image.h"
#include "core/util/progress.h"
#include "render/base/mipmap.h"

class CDocument;

class CSelection {
public:
    enum : int { kStateNone = 0, kStatePartial = 1, kStateWhole = 2 };
    static constexpr int kThumbnailBox = 50;

    CSelection();
    CSelection(const CSelection&) = delete;
    CSelection& operator=(const CSelection&) = delete;

    CDocument* GetOwner() const { return m_owner; }
    void SetOwner(CDocument* document) { m_owner = document; }
    // Sizes the mask (which clears it) and its pyramid, and fits the preview into 50 x 50, cleared.
    bool Resize(int width, int height);
    // Mask, pyramid, state and preview copied from src; false when the mask copy failed.
    bool CopyFrom(const CSelection& src);
    // Mask and pyramid emptied; state 0.
    void Clear();
    void RebuildPyramid() { m_pyramid.Rebuild(); }
    // Pyramid levels emptied and the preview filled with 0 (the mask is left alone).
    void SetEmpty();
    // Pyramid levels and the preview filled with 255 (the mask is left alone).
    void SetWhole();
    // Marks the cached outline stale; the outline is drawn from the mask, which holds no cache yet.
    void ResetOutlineCache() {}
    // After an edit of the mask over rect: the pyramid's 10 levels, from which each zoom's outline is
    // drawn, rebuilt over rect aligned outward to 128, and the outline cache marked stale. False when a
    // level could not be rebuilt.
    bool RebuildOutline(const TRect& rect);

    int GetState() const { return m_state; }
    void SetState(int state) { m_state = state; }
    koru::CImageTile8& GetMask() { return m_mask; }
    const koru::CImageTile8& GetMask() const { return m_mask; }
    CMipmap8& GetPyramid() { return m_pyramid; }
    koru::CImage8& GetThumbnail() { return m_thumbnail; }
    const koru::CImage8& GetThumbnail() const { return m_thumbnail; }

private:
    CDocument* m_owner = nullptr;  // not owned
    koru::CImageTile8 m_mask;
    CMipmap8 m_pyramid;  // level 0 = m_mask
    int m_state = kStateNone;
    koru::CImage8 m_thumbnail;
};

// ---- Layer commands (selection_grow.cpp) ----
// Grow (the coverage's maximum) or shrink (its minimum; outside the image counts as 0) an 8-bit coverage
// in place by width pixels: the first method over a square, the second over a disc of that radius.
// Progress hears of every row; false when it asked to stop (the mask is then unchanged) or memory ran out.
bool ExpandSelectionMask(koru::CImageTile8& mask, int width, TProgressFunc progress);
bool ExpandSelectionMask2(koru::CImageTile8& mask, int width, TProgressFunc progress);
bool ShrinkSelectionMask(koru::CImageTile8& mask, int width, TProgressFunc progress);
bool ShrinkSelectionMask2(koru::CImageTile8& mask, int width, TProgressFunc progress);
