#pragma once
// What the time-lapse recorder asks of a canvas: its document fitted into a box, and whether an edit is
// under way. The canvas controller implements it; tests use a fake.

#include "core/image/image.h"

class CTimelapseSource {
public:
    virtual ~CTimelapseSource() = default;
    // The document's layers over its background (0xFFF0F0F0 for a transparent one) at the largest of the
    // scales 1, 1/2, 1/4, ... at which it fits maxWidth x maxHeight, mirrored with the view when mirror is
    // set. With useCache the image of the last call comes back while the document is unchanged. The image
    // belongs to the source and stays valid until its next call.
    virtual const koru::CImage32& GetFittedComposite(int maxWidth, int maxHeight, bool mirror, bool useCache) = 0;
    // A free, four-corner or mesh transform is in progress.
    virtual bool IsTransformActive() const = 0;
    // An edit is in progress whose pixels are not yet in the layers.
    virtual bool HasPendingEdit() const = 0;
};
