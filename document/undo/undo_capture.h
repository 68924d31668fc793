#pragma once
// Captures shared by the undo pushes and the redo side of undo.

#include <memory>

#include "document/undo/undo_record.h"
#include "objects/base/comic_frame_list.h"

using TSnapField = std::unique_ptr<TTileSnapshot> TUndoRecord::*;

// A tile snapshot of the image over rect (null: the whole image) into the record's field; a capture short of
// memory marks the record invalid.
template <class TImage>
void CaptureInto(TUndoRecord* r, TSnapField field, int mode, const TImage& image, const TRect* rect)
{
    auto snap = std::make_unique<TTileSnapshot>(mode);
    if (!snap->CaptureRect(image, rect))
        r->MarkInvalid();
    r->*field = std::move(snap);
}

// The fields a comic-frame step keeps of an item, read as the item kind given (0 placed bitmap, 1 rectangle
// frame, 2 polygon frame): the placement or geometry into num0.., the points, the attribute word.
inline void RecordFrameFields(TUndoRecord* r, const TComicFrame& item, int kind)
{
    const TComicFrameDesc& d = item.desc;
    r->frameAttr = int(d.colour);
    switch (kind) {
    case 0:
        r->num0 = d.x;
        r->num1 = d.y;
        r->num2 = d.mulx;
        r->num3 = d.muly;
        r->num4 = d.rot;
        break;
    case 1:
        r->num0 = d.x0;
        r->num1 = d.y0;
        r->num2 = d.x1;
        r->num3 = d.y1;
        r->num4 = d.fw;
        break;
    default:
        r->num0 = d.fw;
        r->points = d.points;
        break;
    }
}

// frameImage := a deep copy of image; a copy short of memory marks the record invalid.
inline void CopyFrameImage(TUndoRecord* r, const koru::CImageTile32& image)
{
    r->frameImage = std::make_unique<koru::CImageTile32>();
    // A frame item has no image of its own: nothing to copy.
    if (image.Width() > 0 && image.Height() > 0 && !r->frameImage->CopyFrom(image))
        r->MarkInvalid();
}
