#pragma once
// A layer's kind and its property block.

#include <QString>

#include <cstdint>

// What a layer holds; the kind decides which pixel image is the layer's image.
using TLayerKind = int;
enum : int {
    kLayer1bpp = 1,
    kLayer8bpp = 2,
    kLayer16bpp = 3,
    kLayer32bpp = 4,
    kLayer64bpp = 5,
    kLayerFolder = 6,
    kLayerVector = 7,  // also the 3D layer
    kLayerText = 8,
    kLayerPen = 9,
    kLayerAdjust = 10,
};

struct TLayerProps {
    int id = 0;                      // unique within the document
    int parentId = -1;               // id of the enclosing folder; -1 at top level
    int kind = kLayer32bpp;
    int mode = 1;                    // blend mode; 0 pass-through (folders)
    uint8_t lumi = 0;                // add mode only: the luminous add ops
    uint8_t visible = 1;
    uint8_t alpha = 255;             // opacity
    uint32_t color = 0xFF000000;     // drawing colour of 1- and 8-bit layers
    uint8_t draft = 0;
    uint8_t locked = 0;
    uint8_t clipping = 0;            // clipped to the layer below
    uint8_t protectAlpha = 0;
    int frameNum = 1;                // frames of a top-level layer in animation mode
    uint8_t folderOpen = 1;
    int maskTarget = 0;              // 0 edit the pixels, 1 edit the mask
    uint8_t maskLink = 1;            // moves and transforms take pixels and mask together
    int ofsx = 0;                    // offset of the layer image on the canvas
    int ofsy = 0;
    double moveX = 0.0;              // pending move while the move tool drags
    double moveY = 0.0;
    double moveRefX = 0.0;
    double moveRefY = 0.0;
    uint8_t masking = 0;             // erases from its clipping group instead of drawing into it
    int maskingType = 0;             // 0 mask layer (op 50), 1 stencil layer (op 51)
    int halftoneType = 0;            // 8-bit layers: 0 none, 1 circle, 2 xline, 3 yline
    int halftoneLine = 60;           // screen lines; never below 5
    int halftoneDensityType = 0;     // 1 fixed density
    int halftoneDensityValue = 10;
    int aa = 0;                      // anti-alias setting of a vector layer
    QString name;

    // Every field, the name included.
    void Assign(const TLayerProps& src) { *this = src; }
};
