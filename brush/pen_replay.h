#pragma once
// The re-render of pen layers through the stroke engine: resampling recorded strokes with the walker and
// replaying each tile from their dabs.

#include <cstdint>

class CBrush;
class CDirtyGrid;
class CPenStrokes;
class CStrokeList;
struct TRect;
struct TStrokeStyle;

// Makes every pen layer's re-render sample and draw through the engine; called once at start-up.
void InstallPenStrokeReplay();

// Records a finished stroke with the engine's dab kind and symmetry.
void AddPenStroke(CPenStrokes& strokes, const CStrokeList& stroke, const CBrush& engine, const TStrokeStyle& colour,
                  const TRect& rect, const CDirtyGrid& grid, int64_t seed);
