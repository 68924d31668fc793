#pragma once
// The replay of a pen layer's recorded strokes through the stroke engine, in time slices.

// Makes every pen layer's replay draw through the engine; called once at start-up.
void InstallPenStrokeReplay();
