#pragma once
// The comic frames of a layer: panel borders and placed bitmaps, drawn together into the list's own 32-bit
// frame image, which the compositor draws over the layer's pixels. The frame image takes the layer's size
// only while the list holds items, so a layer without frames holds no frame image. The items are kept and
// copied here; drawing them into the frame image belongs to the frame tools.

#include <memory>
#include <vector>

#include "core/image/point.h"
#include "core/tile/tiled_image.h"
#include "render/base/mipmap.h"

// The description an item is made from.
struct TComicFrameDesc {
    double x = 0.0;  // centre of a placed bitmap
    double y = 0.0;
    double mulx = 1.0;
    double muly = 1.0;
    double rot = 0.0;
    double x0 = 0.0;  // corners of a rectangle frame
    double y0 = 0.0;
    double x1 = 100.0;
    double y1 = 100.0;
    std::vector<TPointD> points;  // polygon frame
    uint32_t colour = 0xFF000000;
    int fw = 1;                   // border width
};

// One item: kind 0 placed bitmap, 1 rectangle frame, 2 polygon frame.
struct TComicFrame {
    TComicFrame();
    TComicFrame(const TComicFrame&) = delete;
    TComicFrame& operator=(const TComicFrame&) = delete;

    koru::CImageTile32 image;  // the pixels of a placed bitmap
    CMipmap32 pyramid;         // level 0 = image
    int kind = 1;
    TComicFrameDesc desc;

    // The four corners clockwise from the top-left: a placed bitmap's rectangle scaled and rotated about
    // its centre, else (x0, y0) to (x1, y1). A polygon frame gives its box's corners.
    void GetCorners(TPointD out[4]) const;
    // Corners and side midpoints clockwise from the top-left corner (kinds 0 and 1).
    void GetHandlePoints(TPointD out[8]) const;
    // The mean of the four corners, or of a polygon frame's points.
    TPointD GetCentroid() const;
    // The corner with the largest y; of a polygon frame the point with the largest y among its first four.
    TPointD GetLowestCorner() const;
    // The canvas point lies inside the item's outline.
    bool Contains(double x, double y) const;
};

class CComicFrameList {
public:
    CComicFrameList();
    CComicFrameList(const CComicFrameList&) = delete;
    CComicFrameList& operator=(const CComicFrameList&) = delete;

    bool HasFrames() const { return !m_items.empty(); }
    int GetCount() const { return int(m_items.size()); }
    TComicFrame* GetAt(int index) const
    {
        return index >= 0 && index < GetCount() ? m_items[size_t(index)].get() : nullptr;
    }
    // The current item: the one added last unless set; -1 while the list is empty.
    int GetCurrentIndex() const { return HasFrames() ? m_current : -1; }
    // False, changing nothing, for an index outside the list.
    bool SetCurrentIndex(int index);
    // Appends a new item of kind 1 (isRect) or 2; false when the list holds 1,024 items.
    bool AddFrame(const TComicFrameDesc& desc, bool isRect, bool redraw);
    // Appends a placed bitmap holding a copy of image, placed by desc; false when the list is full.
    bool AddBitmap(const koru::CImageTile32& image, const TComicFrameDesc& desc, bool redraw)
    {
        return InsertBitmap(-1, image, desc, redraw);
    }
    // Deletes every item, then Redraw.
    void Clear();
    // This list becomes a copy of other: items, frame-image size, then Redraw.
    void CopyFrom(const CComicFrameList& other);
    // The layer's size (the frame image is cleared).
    void Resize(int w, int h);
    // Every item's geometry multiplied per axis (a placed bitmap's factors too) or moved; no redraw.
    void Scale(double sx, double sy);
    void MoveBy(double dx, double dy);
    // Clears the frame image, draws every item and rebuilds the frame pyramid.
    bool Redraw();

    // ---- Items by index (undo and redo) ----
    // The item at index becomes current (the items carry no selected flag of their own).
    void SelectOnly(int index) { SetCurrentIndex(index); }
    // Inserts an item of kind 1 (isRect) or 2 at index (outside 0..count: at the end), or a placed bitmap
    // holding a copy of image; it becomes current. False when the list is full or the copy fails.
    bool InsertFrame(int index, const TComicFrameDesc& desc, bool isRect, bool redraw);
    bool InsertBitmap(int index, const koru::CImageTile32& image, const TComicFrameDesc& desc, bool redraw);
    // Deletes the item; the current index stays inside the list. False outside the list.
    bool RemoveAt(int index);
    // Takes the item at from out and puts it back at to, which becomes current. False for an index outside
    // the list or equal indices.
    bool Move(int to, int from);

    // The topmost item under the canvas point, -1 for none.
    int HitTest(double x, double y) const;

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    koru::CImageTile32& GetImage() { return m_image; }
    const koru::CImageTile32& GetImage() const { return m_image; }
    CMipmap32& GetPyramid() { return m_pyramid; }
    const CMipmap32& GetPyramid() const { return m_pyramid; }

private:
    static constexpr int kCapacity = 1024;

    bool InsertItem(int index, std::unique_ptr<TComicFrame> item, bool redraw);

    std::vector<std::unique_ptr<TComicFrame>> m_items;
    int m_current = 0;
    koru::CImageTile32 m_image;
    CMipmap32 m_pyramid;  // level 0 = m_image
    int m_width = 0;
    int m_height = 0;
};
