#pragma once
// One object of a 3D stage: a plane or a box with its size, colour and view settings. The 3D stage of a
// material holds them in a std::vector (objects/base/material.h).

#include <QString>

#include <cstdint>
#include <vector>

#include "core/image/rect.h"

class C3DObject {
public:
    enum : int { kKindBox = 2, kKindPlane = 3 };

    int kind = 0;
    QString typeName;  // "plane_xz", "box"
    double sizeX = 0.0;
    double sizeY = 0.0;
    double sizeZ = 0.0;
    int segmentsX = 1;
    int segmentsY = 1;
    uint32_t colour = 0xFFFFFFFF;
    uint8_t alpha = 255;
    QString name;
    int viewSettings[2] = {0, 0};
    bool flag = false;
    double posX = 0.0;
    double posY = 0.0;  // height of the centre above the floor
    double posZ = 0.0;

    // Lifts the object so that it stands on the floor (y = 0).
    void PlaceOnFloor() { posY = kind == kKindPlane ? 0.0 : sizeY / 2.0; }
};
