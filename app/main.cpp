#include <QApplication>
#include <QMainWindow>
#include <QString>

#include "render/compositor.h"

namespace {
const char kProductName[] = "Inkthistle";
}

int main(int argc, char* argv[])
{
    const QString title = QString::fromLatin1(kProductName) + QStringLiteral(" (64bit)");
    InstallCompositor();
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(title);
    window.resize(1024, 768);
    window.show();
    return app.exec();
}
