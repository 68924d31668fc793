#pragma once
// The dab kinds that paint with colour taken from the canvas: water colour carries a colour that keeps
// mixing with what it passes over, finger drags the pixels under the previous dab to the current one,
// mix paints each dab in the average colour under it. On 32- and 64-bit targets they paint the colour
// work image of block 0; on 8-bit targets water colour paints the layer itself, finger and mix the 16-bit
// plane of block 0 (a 16-bit copy of the layer).

class CBrush;
struct TDabSample;

// Kind 2 (8-, 32- and 64-bit targets): the carried colour of the sample's symmetry copy picks up the
// four corners at radius / radiusScale, then a disc of it is drawn.
void WaterColorDab(CBrush& engine, TDabSample& sample, bool& drew);
// Kind 8 (8- and 32-bit targets): the buffer around the previous centre is loaded, snapshotted and
// smudged toward the current centre.
void FingerDab(CBrush& engine, TDabSample& sample, bool& drew);
// Kind 9 (8-, 32- and 64-bit targets): a disc of the average colour under the dab. drew is set on the
// handled formats even when the average is transparent and nothing is drawn.
void MixDab(CBrush& engine, TDabSample& sample, bool& drew);
