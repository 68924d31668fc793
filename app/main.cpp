#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QStandardPaths>
#include <QString>

#include <memory>

#include "app/qt_clipboard.h"
#include "app/qt_input.h"
#include "app/qt_settings_store.h"
#include "app/qt_window_under_point.h"
#include "brush/base/brush_info.h"
#include "brush/base/paint_context.h"
#include "canvas/app_core.h"
#include "canvas/base/main_window_host.h"
#include "canvas/base/tablet_state.h"
#include "canvas/canvas_controller.h"
#include "canvas/main_window_startup.h"
#include "canvas/tool_controller.h"
#include "document/layer_props.h"
#include "ui/widget_canvas.h"
#include "canvas/base/brush_display.h"
#include "canvas/base/color_profile_setup.h"
#include "brush/pen_replay.h"
#include "canvas/view_previews.h"
#include "render/compositor.h"
#include "fileio/image_readers.h"
#include "platform/single_instance.h"
#include "platform/system_info.h"

namespace {
const char kProductName[] = "Inkthistle";
// The canvas the program opens with until documents can be made and opened from the window.
constexpr int kStartWidth = 1600;
constexpr int kStartHeight = 1200;
constexpr int kStartDpi = 350;
}

int main(int argc, char* argv[])
{
    const QString title = QString::fromLatin1(kProductName) + QStringLiteral(" (64bit)");
    // Held to the end of the process: a second start returns at once.
    CSingleInstanceLock instance(title);
    if (!instance.TryAcquire())
        return 0;
    InstallCompositor();
    InstallImageReaders();
    InstallPenStrokeReplay();
    InstallViewPreviews();
    QApplication app(argc, argv);
    ApplyPrimaryScreenDisplayScale();
    CQtClipboard clipboard;
    SetSystemClipboard(&clipboard);
    CInputEventFilter input;
    input.Install();
    SetWindowUnderPointProvider(QtWindowUnderPoint);
    if (GetDataFolder().isEmpty()) {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        if (!folder.isEmpty() && QDir().mkpath(folder))
            SetDataFolder(folder + QLatin1Char('/'));
    }
    // Without a data folder the settings live in memory for the session.
    std::unique_ptr<CQtSettingsStore> settings;
    if (!GetDataFolder().isEmpty()) {
        settings = std::make_unique<CQtSettingsStore>(GetDataFolder() + QStringLiteral("Config.ini"));
        SetAppSettings(settings.get());
    }
    CAppCore* core = CAppCore::Get();
    core->ApplyStartupViewDefaults();
    LoadMonitorProfileSetting();
    ScanColorProfiles(core->GetPaintContext().ColorManagement());
    ApplyMainWindowStartup(QStringLiteral("en"));
    CBrushInfo pen;
    pen.SetKindPen();
    pen.SetSimple(3.0, true, false, 0.0);
    pen.curR = 3.0;
    core->GetPaintContext().SetCurrentBrush(&pen);

    // The canvas window on its own: the main window around it comes later.
    QMainWindow window;
    window.setWindowTitle(title);
    window.resize(1024, 768);
    auto* canvas = new WidgetCanvas(core, nullptr, &window);
    window.setCentralWidget(canvas);
    TCanvasRecord* record = &canvas->GetRecord();
    MainWindowHost().currentCanvas = [record] { return record; };
    if (CCanvasController* controller = canvas->GetController()) {
        controller->ResetCanvas(kStartWidth, kStartHeight, kLayer32bpp, kStartDpi);
        CToolController* tools = controller->GetToolController();
        input.SetKeyTarget(&tools->GetKeyHistory());
        input.SetKeysChangedHook([tools] { tools->UpdateKeyMode(); });
    }
    input.SetTabletState(&core->GetTabletState());
    window.show();
    const int result = app.exec();
    input.SetKeyTarget(nullptr);
    input.SetKeysChangedHook(nullptr);
    input.SetTabletState(nullptr);
    MainWindowHost().currentCanvas = nullptr;
    delete window.takeCentralWidget();
    core->GetPaintContext().SetCurrentBrush(nullptr);
    if (settings)
        settings->Sync();
    SetAppSettings(nullptr);
    SetSystemClipboard(nullptr);
    SetWindowUnderPointProvider(nullptr);
    return result;
}
