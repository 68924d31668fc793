#pragma once
// The dab routine of each dab kind, the preparation of every emitted sample and the tip choice.
//
// Contract of a routine, called with the engine, one sample and drew = false: it reads the sample and the
// engine (target format, layer offset, buffers, backup, selection and source images, erase, protect
// alpha, texture offsets, block colours, the pickup colour of the sample's copy); it draws into the work
// buffers only, never into the layer image (the snapshot copies excepted); it grows the sample's bounds
// over every layer pixel it may have changed; it sets drew when it drew. The script routine tracks its
// cells in its script slot instead.

#include "brush/base/dab_sample.h"

class CBrush;
class CBrushInfo;
struct TUnifiedBrushParams;

using TDabRoutine = void (*)(CBrush& engine, TDabSample& sample, bool& drew);

// The routine of a dab kind; a kind outside 0..20 gives the pen routine.
TDabRoutine GetDabRoutine(int dabKind);

// The pen: a disc of the sample's radius at its pressure opacity into coverage8 (1-, 8- and 32-bit
// targets) or blockCoverage16[0] (16- and 64-bit targets).
void PenDab(CBrush& engine, TDabSample& sample, bool& drew);

// The kind's preparation of an emitted sample: size = 2 x radius.
void PrepareSample(const CBrushInfo& brush, CBrush& engine, TDabSample& sample);

// The tip of dab n among the block's tips by its tip-index mode and order; seed picks the weighted random
// tip (mode 3). 0 for a block without tips.
int PickTipIndex(int n, double pressure, double speed, uint32_t seed, const TUnifiedBrushParams& block);
