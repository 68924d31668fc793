/*
 * Binds a stroke to its target and work buffers, reports the target's size and releases the script
 * states. Each SetStrokeTarget call goes through BindBuffers, which wipes the previous binding,
 * and then fills in the pointers of one pixel format. The format code stored there later selects
 * the layer that TargetWidth and TargetHeight measure. Images and buffers are held as plain
 * pointers that the destructor does not free, while the Lua states are closed by CloseScripts.
 */
#include "brush/brush_engine.h"

#include <lua.hpp>

#include "brush/base/stroke_buffers.h"
#include "core/util/progress.h"

// One slot exists from the start, so currentCopy 0 has a valid index before any symmetry is
// prepared. The script state keeps this object's address.
CBrush::CBrush() : scriptSlots(1) { scriptEngine.owner = this; }

CBrush::~CBrush()
{
    CloseScripts();
}

void CBrush::BindBuffers(int format, TStrokeBuffers* set)
{
    // Clearing also resets the format, so it must come before the store below. For the same reason
    // the SetStrokeTarget methods call this first and assign their pointers afterwards.
    ClearStrokeTarget();
    targetFormat = format;
    if (!set)
        return;
    // These are addresses inside the caller's record, so it must outlive the binding.
    buffers.coverage8 = &set->coverage8;
    buffers.color32 = &set->color32;
    buffers.edgeFore8 = &set->edgeFore8;
    buffers.edgeBack8 = &set->edgeBack8;
    buffers.work64a = &set->work64a;
    // The bound is CBrush::kBlocks but the arrays are sized by TBufferRefs::kBlocks; both are 3
    // and must change together.
    for (int i = 0; i < kBlocks; ++i) {
        buffers.blockCoverage16[i] = &set->blockCoverage16[i];
        buffers.blockColor64[i] = &set->blockColor64[i];
    }
    buffers.compose16 = &set->compose16;
    buffers.compose32 = &set->compose32;
    buffers.compose64 = &set->compose64;
    buffers.blur32 = &set->blur32;
    buffers.blur8 = &set->blur8;
}

void CBrush::SetStrokeTarget1(CDocument* doc, koru::CImageTile1* layer, koru::CImageTile1* backup,
                              koru::CImageTile8* sel, TStrokeBuffers* set)
{
    BindBuffers(kTargetBits1, set);
    document = doc;
    layer1 = layer;
    backup1 = backup;
    selection = sel;
}

void CBrush::SetStrokeTarget8(CDocument* doc, koru::CImageTile8* layer, koru::CImageTile8* backup,
                              koru::CImageTile8* sel, TStrokeBuffers* set)
{
    BindBuffers(kTargetBits8, set);
    document = doc;
    layer8 = layer;
    backup8 = backup;
    selection = sel;
}

void CBrush::SetStrokeTarget16(CDocument* doc, koru::CImageTile16* layer, koru::CImageTile16* backup,
                               koru::CImageTile8* sel, TStrokeBuffers* set)
{
    BindBuffers(kTargetBits16, set);
    document = doc;
    layer16 = layer;
    backup16 = backup;
    selection = sel;
}

void CBrush::SetStrokeTarget32(CDocument* doc, koru::CImageTile32* layer, koru::CImageTile32* backup,
                               koru::CImageTile8* sel, TStrokeBuffers* set)
{
    BindBuffers(kTargetBits32, set);
    document = doc;
    layer32 = layer;
    backup32 = backup;
    selection = sel;
}

void CBrush::SetStrokeTarget64(CDocument* doc, koru::CImageTile64* layer, koru::CImageTile64* backup,
                               koru::CImageTile8* sel, TStrokeBuffers* set)
{
    BindBuffers(kTargetBits64, set);
    document = doc;
    layer64 = layer;
    backup64 = backup;
    selection = sel;
}

namespace {

template <class TTiles>
TSize SizeOrOne(const TTiles* image)
{
    return image ? image->Size() : TSize{1, 1};
}

}  // namespace

int CBrush::TargetWidth() const
{
    switch (targetFormat) {
    case kTargetBits1: return SizeOrOne(layer1).width;
    case kTargetBits8: return SizeOrOne(layer8).width;
    case kTargetBits16: return SizeOrOne(layer16).width;
    case kTargetBits32: return SizeOrOne(layer32).width;
    case kTargetBits64: return SizeOrOne(layer64).width;
    default: return 1;
    }
}

int CBrush::TargetHeight() const
{
    switch (targetFormat) {
    case kTargetBits1: return SizeOrOne(layer1).height;
    case kTargetBits8: return SizeOrOne(layer8).height;
    case kTargetBits16: return SizeOrOne(layer16).height;
    case kTargetBits32: return SizeOrOne(layer32).height;
    case kTargetBits64: return SizeOrOne(layer64).height;
    default: return 1;
    }
}

void CBrush::SetCanvasInfo(int width, int height, int dpi, double angle, double zoom)
{
    canvasWidth = width;
    canvasHeight = height;
    canvasDpi = dpi;
    viewAngle = angle;
    viewZoom = zoom;
}

void CBrush::SetSourceImages(koru::CImage32* image32, koru::CImage8* image8, koru::CImage1* image1)
{
    source32 = image32;
    source8 = image8;
    source1 = image1;
}

void CBrush::MarkStrokeStart()
{
    strokeStartTime = uint64_t(GetElapsedMs());
}

void CBrush::SetFirstDab(bool on)
{
    for (uint8_t& f : firstDab)
        f = on ? 1 : 0;
}

void CBrush::CloseScripts()
{
    for (TScriptSlot& slot : scriptSlots) {
        if (slot.state) {
            // Closing frees everything the Lua state owns; nulling the pointer makes a repeated
            // call, such as the destructor's, skip the slot.
            lua_close(slot.state);
            slot.state = nullptr;
            slot.loaded = false;
        }
        // Reset even for slots that have no state.
        slot.large = false;
    }
    script.work32.reset();
    script.work8.reset();
    script.work1.reset();
}
