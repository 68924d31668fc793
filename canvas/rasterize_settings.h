#pragma once
// What the rasterize command is asked for and where it leaves its output image.

#include "core/tile/tiled_image.h"

struct TRasterizeSettings {
    enum : int { kDepth1 = 1, kDepth8 = 2, kDepth32 = 4, kDepth64 = 5 };
    enum : int { kAreaCanvas = 0, kAreaTombo = 1, kAreaOuterFrame = 2, kAreaInnerFrame = 3 };

    bool forceBlackWhite = false;  // passed to the compositor
    bool excludeText = false;
    bool noHalftone = false;
    int depth = kDepth32;
    int area = kAreaCanvas;
    koru::CImageTile64 image64;  // output for depth 5
    koru::CImageTile32 image32;  // output for depth 4, the work image of every depth
    koru::CImageTile8 image8;    // output for depth 2
    koru::CImageTile1 image1;    // output for depth 1
};

// The rasterize record under the main window's name.
using TRasterizeOptions = TRasterizeSettings;
