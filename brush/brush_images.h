#pragma once
// Loading a brush's tip pictures and textures into image sets (the paint context's, or a private set of
// the same shape), from the brush-tip folder of the application context.

#include <QString>

struct TBrushImages;
struct TUnifiedBrushParams;
class CBrushInfo;

// The brush's images: a unified brush through LoadBrushTexturesUnified, any other through
// LoadBrushTexturesSimple.
void LoadBrushTextures(TBrushImages& images, CBrushInfo& brush);
// Tips of every enabled block of a unified brush; disabled blocks keep their sets.
void LoadBrushTexturesUnified(TBrushImages& images, CBrushInfo& brush);
// Block 0: the bitmap file of a kind that uses one (tip folder), the texture (texture folder), and a
// script's parameters read again.
void LoadBrushTexturesSimple(TBrushImages& images, CBrushInfo& brush);
// The textures of the three stroke layers of a unified brush from the texture folder, under the wait
// cursor: a layer without a file, or whose file is not there, is left without one; a "kvp" document gives
// its 8-bit layer, a "png" picture its darkness over alpha (opaque black 255, white and clear 0), each into
// the layer's slots of images. The time and the count go to the debug log; the result is the number of
// files found.
int LoadBrushTexture(CBrushInfo& brush, TBrushImages& images);
// The tips of all three blocks, enabled or not.
void LoadAllTipImages(TBrushImages& images, CBrushInfo& brush);
// The tips of one block (0..2; others are ignored).
void LoadBlockTipImages(TBrushImages& images, TUnifiedBrushParams* blocks, int blockIndex);
// The same for stroke layer `layer` of a brush.
void ReloadUnifiedTipImages(TBrushImages& images, CBrushInfo& brush, int layer);
// One picture into slot 0 of set `index`, or, for a native document ("kvp", any case), one image per layer
// into consecutive slots. True when a picture was stored.
bool LoadTextureImage(TBrushImages& images, const QString& path, int brushKind, int index);
