// Writes colour codes as the colour panel's copy commands put them on the clipboard:
//   color_code_seeds <corpus folder>
// fills <corpus folder>/color_code with the plain and the "#" form of a few colours.
// fuzz-link: core

#include <QDir>
#include <QFile>

#include <cstdio>

#include "ui/panels/color_code.cpp"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: color_code_seeds <corpus folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/color_code");
    QDir().mkpath(folder);
    int n = 0;
    bool ok = true;
    for (uint32_t colour : {0xFF000000u, 0xFFFFFFFFu, 0xFF00FF80u, 0xFF1A2B3Cu}) {
        for (const QString& text : {FormatColorCode(colour), QStringLiteral("#") + FormatColorCode(colour)}) {
            QFile file(folder + QStringLiteral("/code%1").arg(n++));
            const QByteArray bytes = text.toUtf8();
            ok = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && ok;
        }
    }
    if (!ok)
        std::fprintf(stderr, "cannot write into %s\n", qPrintable(folder));
    return ok ? 0 : 1;
}
