#pragma once
// One entry of a colour palette.

#include <QString>

#include <cstdint>

struct TPaletteColor {
    uint32_t colour = 0;  // 0xAARRGGBB
    QString name;
};
