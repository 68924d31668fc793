/*
 * Stores the script language code first, then returns the icon loader's result unchanged.
 */
#include "canvas/main_window_startup.h"

#include "brush/script_globals.h"
#include "canvas/base/curve_ruler_icons.h"

bool ApplyMainWindowStartup(const QString& localeName)
{
    SetLanguageCode(localeName.toStdString());
    return LoadCurveRulerIcons();
}
