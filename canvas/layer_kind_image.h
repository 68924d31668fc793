#pragma once
// The pixel image of a layer's kind seen through one generic call, and the per-format pieces the layer
// commands run on it: the undo push of a rectangle, the paint through an 8-bit coverage, the flips.

#include <cstdint>
#include <string>
#include <type_traits>

#include "core/blend/blend_context.h"
#include "core/blend/blend_mode.h"
#include "core/tile/tiled_blit.h"
#include "core/tile/tiled_image.h"
#include "document/layer.h"
#include "document/undo/undo_manager.h"

namespace layer_kind {

// Calls f with the tiled image of a 64-, 32-, 8- or 1-bit layer; false, f not called, for other kinds.
template <class F>
bool Visit(CLayer& layer, F&& f)
{
    switch (layer.GetKind()) {
    case kLayer64bpp: f(layer.GetTiles64()); return true;
    case kLayer32bpp: f(layer.GetTiles32()); return true;
    case kLayer8bpp: f(layer.GetTiles8()); return true;
    case kLayer1bpp: f(layer.GetTiles1()); return true;
    default: return false;
    }
}

// 32- and 64-bit images hold colour; the others coverage or values.
template <class T>
constexpr bool kColourFormat = std::is_same_v<T, koru::CImageTile32> || std::is_same_v<T, koru::CImageTile64>;

// The op that erases what lies under a coverage, in the image's format.
template <class T>
constexpr int EraseOp()
{
    return kColourFormat<T> ? kOpErase : kOpSubLocked;
}

// The rectangle step of the image's format (kinds 8, 4, 5, 6 and 9).
inline void PushRect(CUndoManager& undo, const koru::CImageTile64& image, const TRect& r, int index,
                     const std::string& caption)
{
    undo.PushRect64bpp(image, r, index, caption);
}
inline void PushRect(CUndoManager& undo, const koru::CImageTile32& image, const TRect& r, int index,
                     const std::string& caption)
{
    undo.PushRect32bpp(image, r, index, caption);
}
inline void PushRect(CUndoManager& undo, const koru::CImageTile8& image, const TRect& r, int index,
                     const std::string& caption)
{
    undo.PushRect8bpp(image, r, index, caption);
}
inline void PushRect(CUndoManager& undo, const koru::CImageTile1& image, const TRect& r, int index,
                     const std::string& caption)
{
    undo.PushRect1bpp(image, r, index, caption);
}
inline void PushRect(CUndoManager& undo, const koru::CImageTile16& mask, const TRect& r, int index,
                     const std::string& caption)
{
    undo.PushRectMask(mask, r, index, caption);
}

// What one paint writes in each format.
struct TTargetValues {
    uint64_t colour64 = 0;
    uint32_t colour32 = 0;
    uint8_t value8 = 0;
    uint16_t value16 = 0;
    uint8_t bit = 1;
};

// op through the coverage rectangle r (coverage pixels) placed at (x, y) of the image, at full opacity.
inline bool PaintThrough(koru::CImageTile64& image, int op, const TTargetValues& v, int x, int y,
                         const koru::CImageTile8& cover, const TRect& r)
{
    TBlendContext64 ctx;
    ctx.Init(op);
    ctx.colour = v.colour64;
    return koru::PaintMasked64(&ctx, image, x, y, cover, r.x, r.y, r.w, r.h, nullptr);
}
inline bool PaintThrough(koru::CImageTile32& image, int op, const TTargetValues& v, int x, int y,
                         const koru::CImageTile8& cover, const TRect& r)
{
    TBlendContext32 ctx = InitBlendParams32(op);
    ctx.colour = v.colour32;
    return koru::PaintMasked32(&ctx, image, x, y, cover, r.x, r.y, r.w, r.h, nullptr);
}
inline bool PaintThrough(koru::CImageTile8& image, int op, const TTargetValues& v, int x, int y,
                         const koru::CImageTile8& cover, const TRect& r)
{
    TBlendContext8 ctx = InitBlendParams8(op);
    ctx.colour = v.value8;
    return image.BltRect(&ctx, x, y, cover, r.x, r.y, r.w, r.h, nullptr);
}
inline bool PaintThrough(koru::CImageTile1& image, int op, const TTargetValues& v, int x, int y,
                         const koru::CImageTile8& cover, const TRect& r)
{
    TBlendContextBits ctx;
    ctx.Init(op);
    ctx.colour = v.bit;
    return koru::PaintMasked1(&ctx, image, x, y, cover, r.x, r.y, r.w, r.h, nullptr);
}
inline bool PaintThrough(koru::CImageTile16& image, int op, const TTargetValues& v, int x, int y,
                         const koru::CImageTile8& cover, const TRect& r)
{
    TBlendContext16 ctx;
    ctx.Init(op);
    ctx.colour = v.value16;
    return koru::PaintMasked16(&ctx, image, x, y, cover, r.x, r.y, r.w, r.h, nullptr);
}

// The value of the image's format for a whole-image fill.
inline uint64_t FillValue(const koru::CImageTile64&, const TTargetValues& v) { return v.colour64; }
inline uint32_t FillValue(const koru::CImageTile32&, const TTargetValues& v) { return v.colour32; }
inline uint8_t FillValue(const koru::CImageTile8&, const TTargetValues& v) { return v.value8; }
inline uint8_t FillValue(const koru::CImageTile1&, const TTargetValues& v) { return v.bit; }
inline uint16_t FillValue(const koru::CImageTile16&, const TTargetValues& v) { return v.value16; }

}  // namespace layer_kind
