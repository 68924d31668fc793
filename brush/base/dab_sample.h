#pragma once
// One dab emitted by the stroke walker: a plain value, copied freely. Positions are in layer coordinates.

#include <cstdint>

#include "core/image/rect.h"

class CStrokeList;
struct TStrokeStyle;

struct TDabSample {
    TRect bounds;                          // layer pixels the dab routine touched; grown by the routine
    const CStrokeList* strokeList = nullptr;  // not owned
    const TStrokeStyle* style = nullptr;      // not owned
    int32_t serial = 0;                    // running number within the block's stroke
    int32_t block = 0;                     // parameter block 0..2
    int32_t copy = 0;                      // symmetry copy (0 = the drawn stroke)
    uint8_t enabled = 1;                   // 0: the dab loop skips it
    double x = 0.0;
    double y = 0.0;
    double pressure = 1.0;                 // after the dynamics
    double speed = 0.0;
    double altitude = 1.0;                 // -1 marks eraser input
    double azimuth = 0.25;
    double radius = 0.0;
    double distance = 1.0;                 // from the block's last dab
    int32_t subSamples = 5;
    int32_t subSamplesX = 1;
    int32_t subSamplesY = 1;
    double lastX = 0.0;                    // the block's last dab when sampled
    double lastY = 0.0;
    uint8_t firstDab = 0;
    int32_t pointIndex = 0;                // segment from point pointIndex to pointIndex + 1
    double t = 0.0;                        // fraction within the segment
    double opacity = 1.0;
    double pressureOpacity = 1.0;          // the pressure factor of the opacity alone
    int32_t tipIndex = 0;
    double angle = 0.0;                    // radians
    double size = 1.0;                     // drawn size, twice the radius unless scaled
    double random1 = 0.0;
    double random2 = 0.0;
    double random3 = 0.0;
};
