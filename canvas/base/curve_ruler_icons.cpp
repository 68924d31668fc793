/*
 * Keeps the icons in one array shared by the loader, the setter and the getter, with slot numbers
 * checked on both access paths.
 */
#include "canvas/base/curve_ruler_icons.h"

namespace {

QImage g_icons[kCurveIconCount];

}  // namespace

const QImage& CurveRulerIcon(int slot)
{
    // Returned by reference, so the null image has to outlive the call.
    static const QImage none;
    return slot >= 0 && slot < kCurveIconCount ? g_icons[slot] : none;
}

void SetCurveRulerIcon(int slot, const QImage& image)
{
    if (slot >= 0 && slot < kCurveIconCount)
        g_icons[slot] = image;
}

bool LoadCurveRulerIcons()
{
    static const char* const kPaths[kCurveIconCount] = {":/images/curve_close.png", ":/images/curve_mirror.png",
                                                        ":/images/curve_updown.png", ":/images/curve_rotate.png"};
    bool all = true;
    for (int i = 0; i < kCurveIconCount; ++i) {
        QImage image(QString::fromLatin1(kPaths[i]));
        // One failure makes the result false, yet the later slots are still filled.
        all = all && !image.isNull();
        g_icons[i] = image;
    }
    return all;
}
