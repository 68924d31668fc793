#pragma once
// The parameter block of one blend operation: op code, opacity, colour and options for the spans,
// the position the blit writes before each row, and the dirty rectangle it grows.

#include <cstdint>

#include "core/image/pixel_helpers.h"
#include "core/image/rect.h"

struct TFalloff;

namespace koru {
class CImage8;
}

// Opacity has the width of the destination's channels.
template <typename T>
struct TBlendOpacityOf {
    using Type = uint8_t;
    static constexpr Type kFull = 0xFF;
};
template <>
struct TBlendOpacityOf<uint16_t> {
    using Type = uint16_t;
    static constexpr Type kFull = 0xFFFF;
};
template <>
struct TBlendOpacityOf<uint64_t> {
    using Type = uint16_t;
    static constexpr Type kFull = 0xFFFF;
};

// T is the destination's pixel type: uint8_t for 1- and 8-bit rows (the bit in bit 0 for 1-bit
// rows), uint16_t, uint32_t (0xAARRGGBB) or uint64_t (16-bit channels, alpha on top).
template <typename T>
struct TBlendContext {
    using Pixel = T;
    using Opacity = typename TBlendOpacityOf<T>::Type;
    static constexpr Opacity kFullOpacity = TBlendOpacityOf<T>::kFull;

    int slot = -1;                       // row-buffer slot of tiled images; -1 means 0
    int op = 0;                          // op code
    Opacity opacity = kFullOpacity;
    uint8_t gamma = 0;                   // normal-mode spans mix through the gamma tables
    T colour = DefaultColour();          // what coverage, 1-bit and fill spans paint
    T key = 0;                           // op 61: source pixels equal to it are skipped
    uint32_t refColour = 0;              // op 63
    int tolerance = 1;                   // op 63
    const koru::CImage8* texture = nullptr;  // not owned
    int textureMode = 1;                 // 0 blend toward c x texel, 1 subtract inverted texel, 2 multiply
    int textureStrength = 255;
    int textureOffsetX = 0;
    int textureOffsetY = 0;
    const TFalloff* falloff = nullptr;   // not owned
    int curX = 0;                        // destination x of the span's first pixel
    int curY = 0;                        // destination row of the span
    TRect dirty;                         // grown by every blit through this context

    // The opaque default of the destination format (the 8-bit one for byte layouts).
    static T DefaultColour()
    {
        T v = 0;
        if constexpr (sizeof(T) == 1)
            koru::SetOpaque8(&v);
        else if constexpr (sizeof(T) == 2)
            koru::SetOpaque16(&v);
        else if constexpr (sizeof(T) == 4)
            koru::SetOpaque32(&v);
        else
            koru::SetOpaque64(&v);
        return v;
    }

    // Defaults of this layout with the given op; for the byte layout those of a 1-bit destination.
    void Init(int opCode)
    {
        *this = TBlendContext();
        op = opCode;
        if constexpr (sizeof(T) == 1)
            koru::SetOpaque1(&colour);
    }
    void InitCopy() { Init(0); }
    // The defaults with the op and the row-buffer slot (op 0, opacity full, opaque colour for InitForSlot).
    void InitOpForSlot(int opCode, int jobSlot)
    {
        Init(opCode);
        slot = jobSlot;
    }
    void InitForSlot(int jobSlot) { InitOpForSlot(0, jobSlot); }

    // The row buffer a blit takes from a tiled image.
    int RowSlot() const { return slot == -1 ? 0 : slot; }

    // After a row: the dirty rectangle reaches two pixels past the last pixel written, unclipped.
    void GrowDirty(int dstX, int y, int w)
    {
        dirty.UnionPoint(dstX, y);
        dirty.UnionPoint(dstX + w + 1, y);
    }
};

using TBlendContextBits = TBlendContext<uint8_t>;
using TBlendContext8 = TBlendContext<uint8_t>;
using TBlendContext16 = TBlendContext<uint16_t>;
using TBlendContext32 = TBlendContext<uint32_t>;
using TBlendContext64 = TBlendContext<uint64_t>;

// Defaults of the 8-bit layout (colour 255) with the given op.
inline TBlendContext8 InitBlendParams8(int op)
{
    TBlendContext8 c;
    c.op = op;
    return c;
}

// Defaults of the 32-bit layout (opaque black, full opacity) with the given op.
inline TBlendContext32 InitBlendParams32(int op)
{
    TBlendContext32 c;
    c.op = op;
    return c;
}
