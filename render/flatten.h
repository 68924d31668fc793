#pragma once
// Small pictures of a document composed from the display pyramids: the thumbnail, the navigator image and
// the layer list's previews. The layer model is that of CompositeLayers (render/compositor.h), read at one
// pyramid level: every visible layer of the shown frame draws (drafts too), 8-bit layers as coverage in
// their colour, vector layers through their 32-bit image, masks through their levels, and no overlays.

#include <cstdint>
#include <vector>

class CCanvasView;

namespace koru {
class CImage32;
}  // namespace koru

// Pyramid level and what is left of the scale after it: scale > 0.5 gives level 0 and the scale itself;
// otherwise the first k in 1..9 with scale > 0.5^(k+1) and scale / 0.5^k; level -1 and 1 below that. Layers
// draw only when the residual is exactly 1.
struct TPreviewLevel {
    int level = -1;
    double residual = 1.0;
};
TPreviewLevel PreviewLevelForScale(double scale);

// The document of view at scale into destination (a whole image, or a strip of it whose first row is
// -yOffset): filled with the background (0 for a transparent document, flattened onto the background at the
// end unless the background's alpha is 0), the layers at the scale's level when the scale is a power of two from 1 to 0.5^9, then the selection
// tint when asked. jobSlot -1 serial or 0..15 for a task; only the document is read.
void FlattenDocument(CCanvasView& view, koru::CImage32& destination, double scale, uint32_t background,
                     bool selectionTint, int jobSlot, int yOffset);
// No tint, slot -1, offset 0.
void FlattenDocumentSerial(CCanvasView& view, koru::CImage32& destination, double scale, uint32_t background);

// One strip of the parallel form.
struct TFlattenStrip {
    CCanvasView* view = nullptr;
    koru::CImage32* image = nullptr;
    double scale = 1.0;
    uint32_t background = 0;
    bool selectionTint = false;
    int yOffset = 0;
};
// The destination in GetMaxThreadCount strips of ceil(height / n) rows, one task each on its own slot; the
// same pixels as FlattenDocument.
void FlattenDocumentParallel(CCanvasView& view, koru::CImage32& destination, double scale, uint32_t background,
                             bool selectionTint);
// The strips on the parallel-for, each task with its thread index as job slot.
void RunFlattenTasks(std::vector<TFlattenStrip*>& strips);
void FlattenStripTask(void* param);

// Twice the largest power of two not above 1 at which the canvas fits w x h, at most 1.
double ChoosePreviewScale(const CCanvasView& view, int w, int h);

// One layer (single mode), or a folder with its contents blended by its mode and opacity (folder mode), into
// destination at scale, over the background fill; nothing above the layer, no masks. Slot -1.
void RenderLayerPreviewAtScale(CCanvasView& view, koru::CImage32& destination, int index, double scale,
                               uint32_t background);
