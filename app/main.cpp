#include <QApplication>
#include <QMainWindow>
#include <QString>

#include "app/qt_clipboard.h"
#include "brush/pen_replay.h"
#include "render/compositor.h"

namespace {
const char kProductName[] = "Inkthistle";
}

int main(int argc, char* argv[])
{
    const QString title = QString::fromLatin1(kProductName) + QStringLiteral(" (64bit)");
    InstallCompositor();
    InstallPenStrokeReplay();
    QApplication app(argc, argv);
    CQtClipboard clipboard;
    SetSystemClipboard(&clipboard);
    QMainWindow window;
    window.setWindowTitle(title);
    window.resize(1024, 768);
    window.show();
    const int result = app.exec();
    SetSystemClipboard(nullptr);
    return result;
}
