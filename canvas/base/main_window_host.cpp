/*
 * Provides the one shared host object and the check that gives canvas commands an idle canvas.
 */
#include "canvas/base/main_window_host.h"

#include "canvas/base/canvas_record.h"

TCanvasRecord* TMainWindowHost::CanvasForCommand() const
{
    TCanvasRecord* canvas = CurrentCanvas();
    return canvas && !canvas->IsInputBusy() ? canvas : nullptr;
}

TMainWindowHost& MainWindowHost()
{
    static TMainWindowHost host;
    return host;
}
