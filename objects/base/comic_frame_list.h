#pragma once
// The comic frames of a layer: panel borders and placed bitmaps, drawn together into the list's own 32-bit
// frame image, which the compositor draws over the layer's pixels. The frame image takes the layer's size
// only while the list holds items, so a layer without frames holds no frame image.

#include <cstdint>
#include <vector>

#include "core/image/point.h"
#include "core/image/rect.h"
#include "core/tile/tiled_image.h"
#include "core/util/ptr_list.h"
#include "render/base/mipmap.h"

// The description an item is made from.
struct TComicFrameDesc {
    double x = 0.0;  // centre of a placed bitmap
    double y = 0.0;
    double mulx = 1.0;
    double muly = 1.0;
    double rot = 0.0;  // radians, clockwise on screen
    double x0 = 0.0;  // corners of a rectangle frame
    double y0 = 0.0;
    double x1 = 100.0;
    double y1 = 100.0;
    std::vector<TPointD> points;  // polygon frame, the last point joined to the first
    uint32_t colour = 0xFF000000;
    int fw = 1;                   // border width

    void SetRect(double ax0, double ay0, double ax1, double ay1, int width)
    {
        x0 = ax0, y0 = ay0, x1 = ax1, y1 = ay1, fw = width;
    }
    void SetPoints(const std::vector<TPointD>& pts, int width)
    {
        points = pts;
        fw = width;
    }
    void SetPlacement(double cx, double cy, double sx, double sy, double angle)
    {
        x = cx, y = cy, mulx = sx, muly = sy, rot = angle;
    }
    // (trunc x0, trunc y0, trunc(x1 - x0), trunc(y1 - y0)).
    TRect GetRect() const;
};

// One item: kind 0 placed bitmap, 1 rectangle frame, 2 polygon frame.
struct TComicFrame {
    enum : int { kKindBitmap = 0, kKindRect = 1, kKindPolygon = 2 };

    TComicFrame();
    TComicFrame(const TComicFrame&) = delete;
    TComicFrame& operator=(const TComicFrame&) = delete;

    koru::CImageTile32 image;  // the pixels of a placed bitmap at scale 1
    CMipmap32 pyramid;         // level 0 = image
    int kind = kKindRect;
    TComicFrameDesc desc;

    void SetRect(double x0, double y0, double x1, double y1, int fw) { desc.SetRect(x0, y0, x1, y1, fw); }
    void SetPoints(const std::vector<TPointD>& points, int fw) { desc.SetPoints(points, fw); }
    void SetPlacement(double x, double y, double mulx, double muly, double rot)
    {
        desc.SetPlacement(x, y, mulx, muly, rot);
    }

    // Top-left, top-right, bottom-right, bottom-left: a placed bitmap's rectangle scaled and rotated about
    // its centre, a rectangle's stored corners; four zero points for a polygon.
    void GetCorners(TPointD out[4]) const;
    // Corners and side midpoints clockwise from the top-left corner; 8, or 0 (nothing written) for a polygon.
    int GetHandlePoints(TPointD out[8]) const;
    // The mean of the four corners, or of a polygon's points.
    TPointD GetCenter() const;
    TPointD GetCentroid() const { return GetCenter(); }
    // The corner (of a polygon: the point) with the largest y; the earlier one on equal y.
    TPointD GetLowestCorner() const;
    // (|px - x| / (w / 2), |py - y| / (h / 2)) of a placed bitmap.
    TPointD GetStretchRatio(double px, double py) const;
    // The bitmap pixel under the canvas point; 0 outside the image.
    uint32_t GetPixelAt(double px, double py) const;
    // The convex-outline test over the corners or the points; points on an edge are inside.
    bool Contains(double px, double py) const;
    // Rectangle corners ordered and, like polygon points, rounded to integers (halves away from zero).
    void Normalize();

    // Into the frame image.
    void DrawBitmap(koru::CImageTile32& target) const;
    // Into a frame pyramid level of scale b: from the item's own level for its scale times b, nearest
    // sampling (a blit where that scale is exactly 1 and nothing is turned), centred at the truncated b x.
    void DrawPreview(koru::CImageTile32& target, double b) const;
    void DrawRect(koru::CImageTile32& target) const;
    void DrawPolygon(koru::CImageTile32& target) const;
    // Bytes of the allocated tiles of the image and its pyramid.
    uint64_t GetMemorySize() const;

private:
    void DrawBorder(koru::CImageTile32& target, const std::vector<TPointD>& outline) const;
};

class CComicFrameList {
public:
    static constexpr int kCapacity = 1024;
    static constexpr int kMaxImageSide = 32760;

    CComicFrameList();
    CComicFrameList(const CComicFrameList&) = delete;
    CComicFrameList& operator=(const CComicFrameList&) = delete;

    bool HasFrames() const { return m_items.GetCount() > 0; }
    // Some item is a rectangle or polygon frame.
    bool HasOutlines() const;
    int GetCount() const { return m_items.GetCount(); }
    TComicFrame* GetAt(int index) const { return m_items.GetAt(index); }
    // The current item; -1 while the list is empty.
    int GetCurrentIndex() const { return m_items.GetCurrentIndex(); }
    // False, changing nothing, for an index outside the list.
    bool SetCurrentIndex(int index) { return m_items.SetCurrentIndex(index); }
    CSelectableList<TComicFrame>& GetItems() { return m_items; }
    const CSelectableList<TComicFrame>& GetItems() const { return m_items; }

    // Appends a new item of kind 1 (isRect) or 2, made current and alone selected; false when the list holds
    // 1,024 items. With redraw, Redraw's result.
    bool AddFrame(const TComicFrameDesc& desc, bool isRect, bool redraw) { return InsertFrame(-1, desc, isRect, redraw); }
    // As AddFrame at index (-1 or past the end appends).
    bool InsertFrame(int index, const TComicFrameDesc& desc, bool isRect, bool redraw);
    // A placed bitmap holding a copy of image, its pyramid built; false, changing nothing, when the list is full
    // or memory runs out.
    bool AddBitmap(const koru::CImageTile32& image, const TComicFrameDesc& desc, bool redraw)
    {
        return InsertBitmap(-1, image, desc, redraw);
    }
    bool InsertBitmap(int index, const koru::CImageTile32& image, const TComicFrameDesc& desc, bool redraw);
    bool AddBitmap(const koru::CImage32& image, const TComicFrameDesc& desc, bool redraw);
    bool AddBitmapCopy(const TComicFrame& source, const TComicFrameDesc& desc, bool redraw)
    {
        return InsertBitmap(-1, source.image, desc, redraw);
    }
    // Deletes every item, then Redraw.
    void Clear();
    // This list becomes a copy of other: items in order, frame-image size, then Redraw.
    void CopyFrom(const CComicFrameList& other);
    // The layer's size (the frame image is cleared); the owner redraws.
    void Resize(int w, int h);
    // Every item multiplied per axis; the frame image resized to the rounded scaled size (1..32760), redrawn.
    void Scale(double sx, double sy);
    // Every item moved; no redraw.
    void MoveBy(double dx, double dy);
    // Every item moved, the frame image resized to w x h and redrawn.
    void Offset(double dx, double dy, int w, int h);
    // Placed bitmaps turned grey (luma, alpha kept) and their pyramids rebuilt; the caller redraws.
    void ConvertBitmapsToGrey();
    // Clears the frame image, draws every item from the bottom and rebuilds the frame pyramid; false when the
    // pyramid has no image.
    bool Redraw();
    // While a bitmap is dragged: only the pyramid level of the zoom redrawn with its bitmaps (each from its
    // own pyramid level, nearest sampling), and the next level rebuilt under the tiles that held or now hold
    // pixels.
    void RedrawPreview(double zoom);
    // Bytes of every item's image and pyramid tiles; the frame image is not counted.
    uint64_t GetMemorySize() const;

    // ---- Items by index (undo, redo, layer commands) ----
    // A default item appended (index: its index, -1 when full) or inserted at index (outside the list: at
    // the end), current and alone selected; null, changing nothing, when full. The caller redraws.
    TComicFrame* AddNewComicFrame(int& index) { return m_items.AppendNew(index); }
    TComicFrame* InsertNewComicFrame(int index) { return m_items.InsertNew(index); }
    // Deletes every item with its image, pyramid and points; the caller redraws.
    void DeleteComicFrames();
    void SelectOnly(int index) { m_items.SelectOnly(index); }
    // Deletes the item and its flag; the current index stays inside the list. False outside the list.
    bool RemoveAt(int index) { return m_items.RemoveAndReselect(index); }
    // Takes the item at from out and puts it back at to, which becomes current. False for an index outside
    // the list or equal indices.
    bool Move(int to, int from);

    // From the top down, the first bitmap whose pixel under the point has alpha; -1 and alpha 0 when none.
    uint32_t HitTestBitmap(double x, double y, int& index) const;
    // From the top down, the first item whose outline holds the point; -1 when none.
    bool HitTestFrame(double x, double y, int& index) const;
    int HitTest(double x, double y) const
    {
        int index = -1;
        HitTestFrame(x, y, index);
        return index;
    }

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    koru::CImageTile32& GetImage() { return m_image; }
    const koru::CImageTile32& GetImage() const { return m_image; }
    CMipmap32& GetPyramid() { return m_pyramid; }
    const CMipmap32& GetPyramid() const { return m_pyramid; }

private:
    // A new default item at index (-1 appends), current and alone selected; null when full.
    TComicFrame* NewItem(int index);
    bool Finish(bool redraw) { return redraw ? Redraw() : true; }

    CSelectableList<TComicFrame> m_items;
    koru::CImageTile32 m_image;
    CMipmap32 m_pyramid;  // level 0 = m_image
    int m_width = 0;
    int m_height = 0;
};
