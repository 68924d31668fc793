#include <QString>

#include "app/qt_clipboard.h"
#include "app/qt_input.h"
#include "app/qt_window_under_point.h"
#include "app/tablet_application.h"
#include "app/windows_tablet_handler.h"
#include "brush/base/brush_info.h"
#include "brush/base/paint_context.h"
#include "brush/pen_replay.h"
#include "canvas/canvas_controller.h"
#include "canvas/app_core.h"
#include "canvas/base/app_context.h"
#include "canvas/base/main_window_host.h"
#include "canvas/view_previews.h"
#include "document/layer_props.h"
#include "fileio/image_readers.h"
#include "platform/single_instance.h"
#include "platform/system_info.h"
#include "render/compositor.h"
#include "ui/icon_manager.h"
#include "ui/main_window.h"
#include "ui/canvas/widget_canvas.h"

namespace {

// The compositor, image readers, stroke replay and view previews are installed before any other code
// of the program runs.
void InstallProcessServices()
{
    InstallCompositor();
    InstallImageReaders();
    InstallPenStrokeReplay();
    InstallViewPreviews();
}

// Until the file commands can make documents, a start without files opens one blank canvas with the
// default pen.
constexpr int kStartWidth = 1600;
constexpr int kStartHeight = 1200;
constexpr int kStartDpi = 350;

bool HasFileArguments(const QStringList& arguments)
{
    for (int i = 1; i < arguments.size(); ++i)
        if (!arguments[i].startsWith(QLatin1Char('-')))
            return true;
    return false;
}

void OpenStartCanvas(MainWindow& window, CBrushInfo& pen)
{
    CAppCore* core = CAppCore::Get();
    pen.SetKindPen();
    pen.SetSimple(3.0, true, false, 0.0);
    pen.curR = 3.0;
    core->GetPaintContext().SetCurrentBrush(&pen);
    auto* canvas = new WidgetCanvas(core, &MainWindowHost());
    CCanvasController* controller = canvas->GetController();
    if (!controller) {
        delete canvas;
        return;
    }
    controller->ResetCanvas(kStartWidth, kStartHeight, kLayer32bpp, kStartDpi);
    window.addCanvasWindow(canvas, QStringLiteral("Untitled"));
}

}  // namespace

int main(int argc, char* argv[])
{
    InstallProcessServices();
    const QString title = QLatin1String(CAppContext::kProductName) + QStringLiteral(" (64bit)");
    // Held to the end of the process: a second start returns at once, before any application object.
    CSingleInstanceLock instance(title);
    if (!instance.TryAcquire())
        return 0;

    TabletApplication app(argc, argv);
    // The UI scale, before the main window sizes anything.
    ApplyPrimaryScreenDisplayScale();
    CQtClipboard clipboard;
    SetSystemClipboard(&clipboard);
    CInputEventFilter input;
    input.Install();
    SetWindowUnderPointProvider(QtWindowUnderPoint);

    // The icon manager outlives the window; its theme starts empty.
    uiIconManager();
    int result = 0;
    {
        MainWindow window;
        window.setWindowTitle(title);
        app.setMainWindow(&window);
        input.SetTabletState(&CAppCore::Get()->GetTabletState());
        // No system pointer messages reach the program here: the handler passes every native event on.
        CWindowsTabletHandler& penFilter = TabletHandler();
        app.installNativeEventFilter(&penFilter);
        window.show();
        CBrushInfo startPen;
        if (!HasFileArguments(QCoreApplication::arguments()))
            OpenStartCanvas(window, startPen);
        result = app.exec();
        app.removeNativeEventFilter(&penFilter);
        input.SetTabletState(nullptr);
        app.setMainWindow(nullptr);
        CAppCore::Get()->GetPaintContext().SetCurrentBrush(nullptr);
    }
    SetSystemClipboard(nullptr);
    SetWindowUnderPointProvider(nullptr);
    return result;
}
