#include <QAbstractNativeEventFilter>
#include <QString>

#include "app/qt_clipboard.h"
#include "app/qt_input.h"
#include "app/qt_window_under_point.h"
#include "app/tablet_application.h"
#include "brush/pen_replay.h"
#include "canvas/app_core.h"
#include "canvas/base/app_context.h"
#include "canvas/base/main_window_host.h"
#include "canvas/view_previews.h"
#include "fileio/image_readers.h"
#include "platform/single_instance.h"
#include "platform/system_info.h"
#include "render/compositor.h"
#include "ui/main_window.h"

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

// The pen-input handler's place as the native event filter: no system pointer messages reach the program
// here (the pen comes through Qt's tablet events), so every message passes on.
class CPenInputNativeFilter : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray&, void*, long*) override { return false; }
};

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

    int result = 0;
    {
        MainWindow window;
        window.setWindowTitle(title);
        app.setMainWindow(&window);
        input.SetTabletState(&CAppCore::Get()->GetTabletState());
        CPenInputNativeFilter penFilter;
        app.installNativeEventFilter(&penFilter);
        window.show();
        result = app.exec();
        app.removeNativeEventFilter(&penFilter);
        input.SetTabletState(nullptr);
        app.setMainWindow(nullptr);
    }
    SetSystemClipboard(nullptr);
    SetWindowUnderPointProvider(nullptr);
    return result;
}
