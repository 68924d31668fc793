// Filter work areas.

#include "core/tile/filter_area.h"

void TFilterArea::Init()
{
    callback = nullptr;
    mask = nullptr;
    offsetX = 0;
    offsetY = 0;
    bounds.SetEmpty();
}

void TFilterArea::Setup(const TSize& size, int offX, int offY, const koru::CImageTile8& selection,
                        TProgressFunc progress)
{
    offsetX = offX;
    offsetY = offY;
    callback = progress;
    // A selection that Optimize turned into uniform tiles has no tile left but still limits the filter.
    const TRect used = selection.GetUsedRect();
    if (!used.IsEmpty())
        mask = &selection;
    bounds.SetSize(size.width, size.height);
    if (mask)
        bounds = (mask == &selection ? used : mask->GetUsedRect()).Translated(-offX, -offY);
}
