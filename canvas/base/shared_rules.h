#pragma once
// Small rules the canvas, the shape tools and the compositors share.

// A drag's two components made equal in size: when |dx| > |dy|, dy becomes |dx| with dy's sign (positive only
// when dy > 0); otherwise dx becomes |dy| with dx's sign, so a zero dx turns negative.
void ConstrainToSquare(double& dx, double& dy);
void ConstrainToSquare(int& dx, int& dy);
// Each side cut into 1..32760.
void ClampCanvasSize(int& w, int& h);
inline void ClampImageSize(int& w, int& h) { ClampCanvasSize(w, h); }
// How a layer joins a composite: 3 a clipping base with its own buffer, else 2 a mask or stencil layer,
// else 1 a clipped layer, else 0.
int LayerCompositeClass(bool clipped, bool mask, bool base);
