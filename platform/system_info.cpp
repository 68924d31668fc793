/*
 * Turns the primary screen's logical DPI into the display scale, passes on the colour folder query
 * and gives fixed answers for what this layer does not offer.
 */
#include "platform/system_info.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

#include "core/util/display_scale.h"
#include "fileio/base/color_profile_list.h"

double PrimaryScreenLogicalDpiX()
{
    // A plain QCoreApplication has no screens to ask, so the GUI type is checked first.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return 0.0;
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchX() : 0.0;
}

double UiScaleForDpi(double dpi)
{
    if (!std::isfinite(dpi))
        return 0.0;
    // A DPI of 120.7 is cut to 120 and gives 1.25.
    return std::trunc(dpi) / 96.0;
}

double ApplyPrimaryScreenDisplayScale()
{
    const double dpi = PrimaryScreenLogicalDpiX();
    if (dpi > 0.0)
        SetDisplayScale(UiScaleForDpi(dpi));
    return GetDisplayScale();
}

QString SystemColorFolder() { return GetColorDirectory(); }

int OsVersionRequestField() { return 0; }

bool IsPointerInputAvailable() { return false; }

bool IsDarkTitleBarAvailable() { return false; }
