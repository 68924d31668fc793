#pragma once
// Rectangles dragged on the canvas: made non-negative, squared, and cut to the canvas.

// A negative width moves x by it and is negated; likewise the height.
void NormalizeDragRect(double& x, double& y, double& w, double& h);
// With square, the shorter side first takes the longer one's length, keeping its own sign (a side of 0
// counts as negative); then NormalizeDragRect.
void NormalizeDragRectSquare(double& x, double& y, double& w, double& h, bool square);
// Normalised, truncated to integers and cut to (0, 0, width, height); false, leaving the values as they
// were, when nothing is left, else the cut integer values are written back.
bool ClipRectToCanvas(int width, int height, double& x, double& y, double& w, double& h);
