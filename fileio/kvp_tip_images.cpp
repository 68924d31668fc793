#include "fileio/kvp_tip_images.h"

bool LoadKvpLayersAsImages(TTipImageSet& set, const QString& path, int brushKind) { return false; }
