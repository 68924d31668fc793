#pragma once
// What the brush lists do when an entry becomes the current brush.

#include <functional>

class CBrushInfo;

// Releases the curve tables of the brush that was current (may be null), builds those of the new one,
// then loads the new brush's textures and tips through loadImages when given.
void ApplyCurrentBrush(CBrushInfo* previous, CBrushInfo& next,
                       const std::function<void(CBrushInfo&)>& loadImages = {});
