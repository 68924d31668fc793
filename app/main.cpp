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
#include "canvas/base/brush_display.h"
#include "brush/pen_replay.h"
#include "canvas/view_previews.h"
#include "render/compositor.h"

namespace {
const char kProductName[] = "Inkthistle";
}

int main(int argc, char* argv[])
{
    const QString title = QString::fromLatin1(kProductName) + QStringLiteral(" (64bit)");
    InstallCompositor();
    InstallPenStrokeReplay();
    InstallViewPreviews();
    QApplication app(argc, argv);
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
    QMainWindow window;
    window.setWindowTitle(title);
    window.resize(1024, 768);
    window.show();
    const int result = app.exec();
    if (settings)
        settings->Sync();
    SetAppSettings(nullptr);
    SetSystemClipboard(nullptr);
    SetWindowUnderPointProvider(nullptr);
    return result;
}
