#pragma once
// Whole documents, single layers, animation frames and folders composed band by band (128 canvas rows at a
// time) through CompositeLayers, serially or as parallel band tasks, and the colour-difference masks of the
// fill tools.
//
// The serial composers run bands 0 to H / 128 inclusive (H the destination's height), so a height that is a
// multiple of 128 composes one band below the canvas, clipped away; the parallel ones make ceil(H / 128)
// bands of the canvas, one task per band (or per group of bands), each on its own job slot, writing only its
// own rows of the destinations. The calling thread waits for them.

#include <cstdint>
#include <vector>

#include "core/image/rect.h"
#include "core/tile/tiled_image.h"
#include "core/util/progress.h"
#include "render/base/composite_options.h"

class CDocument;
class CLayer;

constexpr int kCompositeBandRows = 128;

// The whole document into dst band by band (copied in, replacing); progress b of H / 128 after each band.
// False when the band image cannot be made.
bool CompositeDocumentToImage(CDocument& document, koru::CImage32& dst, const TCompositeOptions& options,
                              TProgressFunc progress);
// The whole document into dst, which has the canvas size: each band copied in (op 0) and compacted.
bool CompositeDocumentToTiles(CDocument& document, koru::CImageTile32& dst, const TCompositeOptions& options);
bool CompositeDocumentToTiles64(CDocument& document, koru::CImageTile64& dst, const TCompositeOptions& options);
// As CompositeDocumentToTiles for the bands with 128 b + 128 >= firstRow and 128 b < firstRow + rowCount;
// progress b of H / 128 before each band.
bool CompositeDocumentRowsToTiles(CDocument& document, koru::CImageTile32& dst, const TCompositeOptions& options,
                                  int firstRow, int rowCount, TProgressFunc progress);

// dst takes the canvas size and holds the layer alone: a folder with its members, blend mode and opacity
// (FolderCompositeOptions); a 1-, 8-, 32- or 64-bit layer at its offset at full opacity in opaque black or its
// own colours, whatever its mode, opacity, mask, clipping and visibility; other kinds leave it empty.
bool CompositeSingleLayer(CDocument& document, koru::CImageTile32& dst, CLayer& layer);
// Frame n of the list of frame layer indices: empty (uniform 0) when its layer is hidden; else the layer alone,
// laid over the layer at baseIndex when the animation shows the base frame and that layer is visible.
bool CompositeLayerFrame(koru::CImageTile32& dst, CDocument& document, const std::vector<int>& frames, int n,
                         int baseIndex);

// The document, tile by tile, as an 8-bit mask of where it differs from the colour (op 63 with
// options.colorTolerance): a tile is left out when limit is given and the 3 x 3 tiles around it are empty there.
// False when a tile or the scratch image could not be had (the tiles done stay written).
bool CompositeToColorMaskTiles(CDocument& document, koru::CImageTile8& dst, const koru::CImageTile8* limit,
                               const TCompositeOptions& options, uint32_t refColour);
// The same by parallel bands; rowRange (may be null) keeps only the bands that meet its rows. False when a band
// or a tile could not be had or progress stopped the run (the bands done stay written).
struct TColorMaskBand {
    koru::CImageTile8* dst = nullptr;  // may be null
    CDocument* document = nullptr;
    const TCompositeOptions* options = nullptr;
    uint32_t refColour = 0;
    int band = 0;
    const TRect* clip = nullptr;  // when given, only the band's pixels inside it are written
    bool ok = true;               // set false by the task when its band could not be had
};
bool CompositeToColorMaskParallel(koru::CImageTile8& dst, CDocument& document, const TCompositeOptions& options,
                                  uint32_t refColour, const TRect* rowRange, TProgressFunc progress);
bool RunColorMaskBandTasks(std::vector<TColorMaskBand>& records, TProgressFunc progress);
// Task of the parallel-for: param is its koru::TParallelFuncParam over a TColorMaskBand.
void ColorMaskBandTask(void* param);

// One band of a parallel composite: composed on the job slot and copied (op 0) into the destinations; the
// 8-bit one receives the ink, alpha x (255 - luma).
struct CompositeBandJob {
    koru::CImageTile32* dst32 = nullptr;  // may be null
    koru::CImageTile8* dst8 = nullptr;    // may be null
    CDocument* document = nullptr;
    const TCompositeOptions* options = nullptr;
    int band = 0;

    void Run(int jobSlot) const;
};
// The document's canvas bands into the destinations (sized by the caller); with a progress callback one task a
// band, else the bands grouped by thread.
void CompositeBandsParallel(koru::CImageTile32* dst32, koru::CImageTile8* dst8, CDocument& document,
                            const TCompositeOptions& options, TProgressFunc progress);
void RunCompositeBandTasks(std::vector<CompositeBandJob>& jobs, TProgressFunc progress);
// n = GetThreadCount(0) groups, job j in group j mod n, when there are more jobs than n; else one task a job.
void RunCompositeBandTasksGrouped(std::vector<CompositeBandJob>& jobs);
void CompositeBandTask(void* param);
void CompositeBandGroupTask(void* param);

// The folder at index composed as the source of its transform (FolderTransformCompositeOptions, as if its
// opacity were 255) into dst32, resized to the canvas, and dst8 when given; nothing unless it is a folder.
bool CompositeFolderToTiles(int index, koru::CImageTile32& dst32, koru::CImageTile8* dst8, CDocument& document,
                            TProgressFunc progress);

// Installs the band composers in the document model's hook table (InstallCompositor calls it).
void InstallBandComposers();
