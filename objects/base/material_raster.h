#pragma once
// A vector layer's objects drawn as pixels: outlines built once on the calling thread, then bands of 128 rows
// rendered on the parallel-for into one band image per worker and copied into the target.

#include <atomic>
#include <vector>

#include "core/tile/tiled_image.h"
#include "core/util/ptr_list.h"
#include "objects/base/material.h"

// The target rows and columns an object's outline can reach; all of them for kinds drawn from more than
// their outline.
struct TMaterialRowSpan {
    bool visible = false;
    double top = -1e300;
    double bottom = 1e300;
    double left = -1e300;
    double right = 1e300;
};

// One band: target rows 128 b to 128 b + 127, rowOffset = -128 b.
struct TMaterialBandTask {
    koru::CImageTile32* target = nullptr;
    const CSelectableList<CMaterial>* objects = nullptr;
    int rowOffset = 0;
    int aaMode = 0;
    const std::vector<TMaterialRowSpan>* spans = nullptr;  // one per object; null: all drawn
    // kMaxParallelThreads band images, one per worker slot, kept between the bands of one run and empty
    // between them; null: each band takes its own.
    koru::CImageTile32* scratch = nullptr;
    // Shared by the bands of one run: the next band a bucket takes, so that a slow worker holds up nobody;
    // null: each bucket renders its own bands.
    std::atomic<int>* next = nullptr;
};

// Every visible object in list order into target, which must be empty where objects land. The document
// size maps objects onto the target (a target of half the size draws at half scale); selected objects are
// drawn displaced by (dx, dy). Writes each visible object's outline cache.
void RasterizeMaterialsMoved(const CSelectableList<CMaterial>& objects, int docWidth, int docHeight,
                             koru::CImageTile32& target, int aaMode, int dx, int dy);
inline void RasterizeMaterials(const CSelectableList<CMaterial>& objects, int docWidth, int docHeight,
                               koru::CImageTile32& target, int aaMode)
{
    RasterizeMaterialsMoved(objects, docWidth, docHeight, target, aaMode, 0, 0);
}

// One band with the worker's row-buffer slot (0..15).
void RenderMaterialBand(const TMaterialBandTask& task, int slot);
// Parallel-for workers: one band, or one bucket of bands.
void RenderMaterialBandTask(void* param);
void RenderMaterialBandBucket(void* param);
