/*
 * Loads the overlay pictures from the embedded Qt resources, registering those resources before
 * the first read.
 */
#include "canvas/overlay_images.h"

#include <mutex>

#include "canvas/overlay_renderer.h"
#include "core/image/picture_file.h"

// Stays outside any namespace, because Q_INIT_RESOURCE declares an external function and would
// otherwise look for it in that namespace.
static void InitOverlayResources() { Q_INIT_RESOURCE(overlay_images); }

bool LoadOverlayImage(const QString& path, koru::CImage32& image)
{
    static std::once_flag once;
    std::call_once(once, InitOverlayResources);
    return LoadImage32(path, image);
}

const koru::CImage32& GetCurveRulerIcon(int index)
{
    static koru::CImage32 icons[4] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
    static const koru::CImage32 none(0, 0);
    static std::once_flag once;
    // Runs once for the process; the icons are static, so returned references stay valid, and a
    // failed load leaves its icon 0 x 0.
    std::call_once(once, [] {
        static const char* const kPaths[kCurveIconCount] = {":/images/curve_close.png", ":/images/curve_mirror.png",
                                                            ":/images/curve_updown.png", ":/images/curve_rotate.png"};
        for (int i = 0; i < 4; ++i)
            LoadOverlayImage(QString::fromLatin1(kPaths[i]), icons[i]);
    });
    return index >= 0 && index < 4 ? icons[index] : none;
}

void LoadToolbarIcons(COverlayRenderer& renderer)
{
    static const char* const kPaths[5] = {":/images/material_op_rot.png", ":/images/material_op_up.png",
                                          ":/images/material_op_down.png", ":/images/material_op_delete.png",
                                          ":/images/material_op_prop.png"};
    for (int i = 0; i < 5; ++i) {
        // A picture that cannot be read leaves the renderer's slot untouched.
        koru::CImage32 icon(0, 0);
        if (LoadOverlayImage(QString::fromLatin1(kPaths[i]), icon))
            renderer.SetToolbarIcon(i, icon);
    }
}
