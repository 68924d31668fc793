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

// The kind whose routine draws: when the stroke erases, blur, finger, mix, clone and pattern draw as the
// eraser; every other kind keeps its own.
int EffectiveDabKind(int dabKind, bool erasing);

// The coverage kinds (coverage_dabs.cpp).
// Pen: a disc at the pressure opacity into coverage8 (1-, 8-, 32-bit) or blockCoverage16[0] (16, 64).
void PenDab(CBrush& engine, TDabSample& sample, bool& drew);
// Air: a soft disc into blockCoverage16[0]; on 1-bit targets dithered straight into the layer.
void AirDab(CBrush& engine, TDabSample& sample, bool& drew);
// Eraser: a disc into blockCoverage16[0] on every target.
void EraseDab(CBrush& engine, TDabSample& sample, bool& drew);
// Dot pen: a pixel-aligned square of the dot size into coverage8 (1-, 8-, 32-bit).
void DotDab(CBrush& engine, TDabSample& sample, bool& drew);
// Edge and edge2: the outer disc into edgeFore8, the inner into edgeBack8.
void EdgeDab(CBrush& engine, TDabSample& sample, bool& drew);
void Edge2Dab(CBrush& engine, TDabSample& sample, bool& drew);
// Blur: a soft disc into coverage8 (8-, 32-bit).
void BlurDab(CBrush& engine, TDabSample& sample, bool& drew);
// Clone: a disc into coverage8 on 32-bit targets; on 8- and 1-bit targets the layer copied from the
// clone offset inside the disc.
void CloneDab(CBrush& engine, TDabSample& sample, bool& drew);
// Pattern: a disc into coverage8 (1-, 8-, 32-bit).
void PatternDab(CBrush& engine, TDabSample& sample, bool& drew);

// The image-tip kinds (image_tip_dabs.cpp): block 0's tip prepared for the sample, cut to the selection
// and stamped. Bitmap and scatter in the drawing colour with its jitters; the water-colour kinds in the
// carried colour of the sample's copy after its corner pick-up; scatter mix in the colour under the tip.
void BitmapDab(CBrush& engine, TDabSample& sample, bool& drew);
void BitmapWcDab(CBrush& engine, TDabSample& sample, bool& drew);
void ScatterDab(CBrush& engine, TDabSample& sample, bool& drew);
void ScatterWcDab(CBrush& engine, TDabSample& sample, bool& drew);
void ScatterMixDab(CBrush& engine, TDabSample& sample, bool& drew);

// Roller (roller_liquify_dabs.cpp): the ribbon between the last three dab positions of the sample's copy,
// textured with a strip of the brush's frames, into ribbon32 (32 bits) or coverage8 (1 and 8 bits); nothing
// before the third position. Liquify: a displacement dab into the displacement map only.
void RollerDab(CBrush& engine, TDabSample& sample, bool& drew);
void LiquifyDab(CBrush& engine, TDabSample& sample, bool& drew);
// The halved level the roller takes its frames from at scale s (dab diameter over frame height): 0 above
// 0.5 or without antialias, else the first i in 1..10 with s > 0.5^(i + 1), else 10.
int RollerFrameLevel(double s, bool antialias);

// The kind's preparation of an emitted sample (PrepareDabSample): size, angle, tip and scatter move.
void PrepareSample(const CBrushInfo& brush, CBrush& engine, TDabSample& sample);

// The tip of dab n among the block's tips by its tip-index mode and order. The random mode hashes n with
// the stroke's seed and picks by the tips' weights (negative weights count as 0). 0 for a block without tips.
int SelectTipIndex(int n, double pressure, double speed, uint32_t seed, const TUnifiedBrushParams& block);
