// Writes list files with our own writers:  settings_lists_seeds <corpus folder>
// fills <corpus folder>/settings_lists with a palette, a colour history, brush sizes, a legacy brush list and
// a layout file.
// fuzz-link: ui

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

#include "tests/fuzz/seed_files.h"
#include "ui/layout_file.h"
#include "ui/settings_lists.h"

// Each list is written to one shared temporary file, which CopySeed then copies into the corpus
// under its own name. A copy has to come before the next write, since that write reuses the same
// path.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: settings_lists_seeds <corpus folder>\n");
        return 1;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    const QString tmp = QDir::tempPath() + QStringLiteral("/settings_lists_seeds.ini");
    std::vector<TPaletteColor> palette = BuiltinPalette();
    // Fixes the length at 12 whatever the built-in palette holds, so index 3 below is in range.
    palette.resize(12);
    palette[3].name = QStringLiteral("named");
    WritePaletteFile(tmp, palette);
    CopySeed(root, tmp, QStringLiteral("settings_lists"), QStringLiteral("palette.ini"));
    WriteColorHistoryFile(tmp, {{0xFF102030u, QStringLiteral("NONAME")}, {0xFFFFFFFFu, QStringLiteral("NONAME")}});
    CopySeed(root, tmp, QStringLiteral("settings_lists"), QStringLiteral("history.ini"));
    WriteBrushSizeFile(tmp, {0.5, 3, 2000});
    CopySeed(root, tmp, QStringLiteral("settings_lists"), QStringLiteral("sizes.ini"));
    QFile legacy(tmp);
    if (legacy.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        legacy.write("version=0\nactiveIndex=1\n[0]\nname=pen\nwidth=12\npGamma=0.1\n"
                     "[1]\nname=tip\ntype=bitmap\noption=5\noption2=6\noption3=1\nbitmapFile=a.png\n"
                     "[2]\nname=group\nexpand=false\n");
        // Closing flushes QFile's buffer; CopySeed reads the file by path and could otherwise copy
        // it short.
        legacy.close();
    }
    CopySeed(root, tmp, QStringLiteral("settings_lists"), QStringLiteral("legacy.ini"));
    // Keeps the legacy text out of the layout seed, however the layout writer treats an existing
    // file.
    QFile::remove(tmp);
    // The explicit length 6 keeps the embedded zero bytes: without it the first array would end
    // after 4 bytes and the second would be empty.
    WriteLayoutFile(tmp, QByteArray("\x01\xd9\xd0\xcb\0\x03", 6), QByteArray("\0\0\0\xff\0\0", 6));
    CopySeed(root, tmp, QStringLiteral("settings_lists"), QStringLiteral("layout.ini"));
    QFile::remove(tmp);
    return 0;
}
