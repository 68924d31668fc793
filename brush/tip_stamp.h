#pragma once
// Stamping a prepared image tip: into the colour work buffer (32- and 64-bit layers), straight into the
// 8-bit layer, or into the 1-bit layer; in the drawing colour with colour and hue jitter, in the colour a
// wet brush carries, or in the colour picked from under the tip. Also the selection cut of a tip and the
// texture fields of a blit context.

#include <cstdint>

#include "core/blend/blend_context.h"

class CBrush;
class CBrushInfo;
struct TDabSample;
struct TPickupColor;
struct TPreparedTip;

// The tip in the stroke's colour, moved toward the second colour by a random share of colourJitter
// percent and (32- and 64-bit targets) turned in hue by up to hueJitter percent; random draws in that
// order, each only when its jitter is above 0. 32- and 64-bit targets blend into colorWork[0] at the tip's
// position plus the layer offset; 8- and 1-bit targets into the layer image at the tip's position. Other
// targets draw nothing.
void StampTip(CBrush& engine, const TDabSample& sample, const TPreparedTip& tip, int colourJitter, int hueJitter);

// The 8-bit tip in the carried colour: into colorWork[0] on 32-bit targets, into the 8-bit layer on 8-bit
// targets; nothing elsewhere.
void StampTipCarriedColor(CBrush& engine, const TDabSample& sample, const TPreparedTip& tip,
                          const TPickupColor& carried);

// The 8-bit tip in the colour under it: the layer loaded into the work buffer over the tip's rectangle,
// averaged in a disc of radius max(1, (width + height) / 4) about the tip's centre, stamped with the
// paint-unless-equal op. 32-bit targets skip a transparent average; 8-bit targets stamp whatever value.
void StampTipPickedColor(CBrush& engine, const TDabSample& sample, const TPreparedTip& tip);

// Cuts the tip to the selection: what lies outside the engine's selection mask is cleared from the 8-bit
// tip and erased from the 32-bit tip. Nothing without a selection.
void ClipTipToSelection(const CBrush& engine, TPreparedTip& tip);

// Turns the colour's hue by int(Random01 x (a x 360 / 100)) - a x 360 / 200 degrees, folded into 0..360
// (alpha kept). Nothing, and no random draw, for an amount of 0 or below.
void JitterHue(uint32_t& colour, int amount);

// The texture of block slot (its prepared image, op, strength 255 x effect x control, clamped to
// 0..255) and the engine's texture offset of the slot; no texture when the block has none.
template <class TContext>
void SetTipTextureFields(TContext& ctx, const CBrushInfo& brush, int slot, const CBrush& engine);

extern template void SetTipTextureFields(TBlendContext8&, const CBrushInfo&, int, const CBrush&);
extern template void SetTipTextureFields(TBlendContext16&, const CBrushInfo&, int, const CBrush&);
extern template void SetTipTextureFields(TBlendContext64&, const CBrushInfo&, int, const CBrush&);
