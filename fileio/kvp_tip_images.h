#pragma once
// Native documents as the tip images of a bitmap brush.

#include <QString>

struct TTipImageSet;

// Each layer of the document into the next slot of the set; true when at least one image was stored.
// Always false until the native document reader exists.
bool LoadKvpLayersAsImages(TTipImageSet& set, const QString& path, int brushKind);
