/*
 * Gives all ten option slots a usable range on construction, lets a slot be replaced together with
 * its value, and limits values against whatever ranges the slots then hold.
 */
#include "brush/base/brush_options.h"

TBrushOptions::TBrushOptions()
{
    for (int i = 0; i < kMaxOptions; ++i) {
        caption[i] = QStringLiteral("name");
        value[i] = 50;
        min[i] = 0;
        max[i] = 100;
        defaultValue[i] = 50;
        displayOffset[i] = 0;
        needsSeveralTips[i] = false;
    }
}

void TBrushOptions::Set(int i, const char* captionUtf8, int32_t minValue, int32_t maxValue, int32_t defaultVal,
                        int32_t offset, bool severalTips)
{
    caption[i] = QString::fromUtf8(captionUtf8);
    min[i] = minValue;
    max[i] = maxValue;
    defaultValue[i] = defaultVal;
    value[i] = defaultVal;
    displayOffset[i] = offset;
    needsSeveralTips[i] = severalTips;
}

void TBrushOptions::Clamp()
{
    // Slots past count are limited too; the constructor gave them bounds, so nothing uninitialised
    // is read.
    for (int i = 0; i < kMaxOptions; ++i) {
        if (value[i] < min[i])
            value[i] = min[i];
        if (value[i] > max[i])
            value[i] = max[i];
    }
}

bool TBrushOptions::IsOptionSwitch(int index) const
{
    return index >= 0 && index < kMaxOptions && min[index] == 0 && max[index] == 1;
}
