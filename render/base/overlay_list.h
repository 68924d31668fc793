#pragma once
// The document's overlay images: up to eight positioned 32-bit images, each with its display pyramid,
// drawn over all layers by the full-resolution compositor.

#include <cstdint>

#include "core/tile/tiled_image.h"
#include "render/base/mipmap.h"

class CDocument;

struct TOverlayItem {
    TOverlayItem();
    TOverlayItem(const TOverlayItem&) = delete;
    TOverlayItem& operator=(const TOverlayItem&) = delete;

    koru::CImageTile32 image;
    CMipmap32 pyramid;  // level 0 = image
    int32_t x = 0;      // canvas position of the image's top left pixel
    int32_t y = 0;
};

struct TOverlayList {
    static constexpr int kMaxItems = 8;

    explicit TOverlayList(CDocument* document) : document(document) {}
    ~TOverlayList() { Clear(); }
    TOverlayList(const TOverlayList&) = delete;
    TOverlayList& operator=(const TOverlayList&) = delete;

    // A new empty item at the end; null when the list already holds eight.
    TOverlayItem* Add();
    // Deletes every item.
    void Clear();
    TOverlayItem* GetItem(int i) const
    {
        return unsigned(i) < unsigned(count) && unsigned(i) < unsigned(kMaxItems) ? items[i] : nullptr;
    }
    int GetCount() const { return count; }
    // dst becomes a copy of src: image, rebuilt pyramid and position. False when the image copy failed.
    static bool CopyItem(TOverlayItem& dst, const TOverlayItem& src);
    // Clear, then a copy of every item of src that fits. False when an item could not be copied.
    bool CopyFrom(const TOverlayList& src);

    CDocument* document;
    TOverlayItem* items[kMaxItems] = {};
    int32_t count = 0;
};
