// Writes shortcut files with our own writer:
//   shortcut_seeds <corpus folder>
// fills <corpus folder>/shortcut_file with the defaults, a map without chords and a hand-edited map.
// fuzz-link: core canvas_base

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

#include "tests/fuzz/seed_files.h"
#include "ui/shortcut_key_map.cpp"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: shortcut_seeds <corpus folder>\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/Shortcut.ini");

    ShortcutKeyMap map;
    map.save(path);
    CopySeed(root, path, QStringLiteral("shortcut_file"), QStringLiteral("defaults.ini"));

    map.clearAll();
    map.save(path);
    CopySeed(root, path, QStringLiteral("shortcut_file"), QStringLiteral("cleared.ini"));

    map.resetToDefaults();
    ShortcutEntry chord;
    chord.id = QStringLiteral("FileExport");
    chord.ctrl = chord.shift = chord.alt = true;
    chord.key = QStringLiteral("F24");
    map.setChord(chord);
    chord.id = QStringLiteral("EditCut");
    chord.shift = chord.alt = false;
    chord.key = QStringLiteral("W");  // the reserved chord
    map.setChord(chord);
    chord.id = QStringLiteral("BrushBS");
    chord.key = QStringLiteral("\\");
    map.setChord(chord);
    map.save(path);
    CopySeed(root, path, QStringLiteral("shortcut_file"), QStringLiteral("edited.ini"));
    return 0;
}
