#pragma once
// What a brush looks like: a real stroke of the real engine along a fixed S-shaped curve with a pressure
// swell, drawn into a private one-layer document with a private paint context and engine on every call, so
// the user's canvas, undo history and shared engine are never touched. Also the brush editor's tip cells.
//
// Random numbers come from the calling thread's generator, which the preview seeds; the script preview flag
// is the private engine's own. User-interface thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "core/tile/tiled_image.h"

class CBrushInfo;
class CStrokeList;

// The preview strokes in PreviewForeColor on PreviewBackColor of the style (edge kinds: black on white).

// The 65 points of the preview curve for a width x height target into list (whose brush becomes brush),
// pressure-corrected by the brush's preset when it is on. Lowers the brush's curR to at most height / 2.
void BuildPreviewStrokePoints(int width, int height, CBrushInfo& brush, CStrokeList& list);

// The layer picture under the stroke: 0xFFB0B0B0 for a brush that erases, a checkerboard for the smearing
// and liquify kinds, stripes for a unified brush mixing on the layer; else transparent.
void PreviewBackground(const CBrushInfo& brush, koru::CImage32& image);

// Draws the stroke of list with a private environment of the result's size; result receives the layer's
// pixels. The script error text, empty when none. With log, it receives the debug-log lines of the script's
// first slot (emptied first).
std::string DrawPreviewStroke(CBrushInfo& brush, const CStrokeList& list, koru::CImageTile32& result,
                              std::vector<std::string>* log = nullptr);

// The preview of the brush at the target's size into result, the thread's generator seeded with seed; curR is
// left as it was. Nothing, and an empty text, without a brush or for an empty target.
std::string RenderBrushPreviewStroke(CBrushInfo* brush, const koru::CImage32& target, koru::CImageTile32& result,
                                     uint32_t seed, std::vector<std::string>* log = nullptr);

// The preview over the checkerboard with the colour swatch.
std::string PreviewStrokeToImage(CBrushInfo& brush, koru::CImage32& target, uint32_t seed,
                                 std::vector<std::string>* log = nullptr);
// The preview alone on a cleared target (the brush list's items).
std::string PreviewToCleanImage(CBrushInfo& brush, koru::CImage32& target, uint32_t seed);
// The same on a copy of the brush with images of its own, so the current brush's shared images stay as they
// are.
void PreviewBrushIcon(const CBrushInfo& brush, koru::CImage32& target, uint32_t seed);
// One stroke layer (0..2) of a unified brush alone, in normal merge at full opacity; an empty text and
// nothing drawn for another index.
std::string PreviewStrokeLayer(const CBrushInfo& brush, int blockIndex, koru::CImage32& target, uint32_t seed);

// A brush that is not unified gets a small swatch at its corner: the transparent pattern for the colour
// source "trans", the fixed colour for "spec".
void PreviewColourSwatch(const CBrushInfo& brush, koru::CImage32& image, int block);

// One tip of a block into a cell of the brush editor's tip list (the whole target), in the colour.
void PaintTipList(const CBrushInfo& brush, koru::CImage32& target, int block, int tipIndex, uint32_t colour);
