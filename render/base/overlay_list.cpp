// The document's overlay images.

#include "render/base/overlay_list.h"

#include <new>

TOverlayItem::TOverlayItem()
{
    pyramid.SetSourceAndResize(&image);
}

TOverlayItem* TOverlayList::Add()
{
    if (count >= kMaxItems)
        return nullptr;
    auto* item = new (std::nothrow) TOverlayItem();
    if (!item)
        return nullptr;
    items[count++] = item;
    return item;
}

void TOverlayList::Clear()
{
    for (int i = 0; i < count; ++i) {
        delete items[i];
        items[i] = nullptr;
    }
    count = 0;
}

bool TOverlayList::CopyItem(TOverlayItem& dst, const TOverlayItem& src)
{
    const bool ok = dst.image.CopyFrom(src.image);
    // Comes after the image copy so that the pyramid takes the new size, and names dst's image,
    // not src's.
    dst.pyramid.SetSourceAndResize(&dst.image);
    dst.pyramid.Rebuild();
    dst.x = src.x;
    dst.y = src.y;
    return ok;
}

bool TOverlayList::CopyFrom(const TOverlayList& src)
{
    // Without this test Clear would delete the very items about to be copied.
    if (&src == this)
        return true;
    Clear();
    bool ok = true;
    for (int i = 0; i < src.count; ++i) {
        TOverlayItem* item = Add();
        if (!item)
            return false;
        // A failed image copy does not stop the loop: the item stays listed and the result turns
        // false.
        ok &= CopyItem(*item, *src.items[i]);
    }
    return ok;
}
