#pragma once
// View and edit options shared by every canvas; every document keeps a pointer to them.

#include <cstdint>

class CViewOptions {
public:
    CViewOptions() = default;
    CViewOptions(const CViewOptions&) = delete;
    CViewOptions& operator=(const CViewOptions&) = delete;

    int32_t layerThumbnailSize = 36;  // pixels
    bool cropThumbnails = false;      // layer thumbnails show only the used part of the layer
};
