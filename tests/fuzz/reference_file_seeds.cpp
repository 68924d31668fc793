// Writes reference settings files with our own writer:
//   reference_file_seeds <corpus folder>
// fills <corpus folder>/reference_file with one path, every slot, and paths of spaces, quotes and non-Latin
// letters.
// fuzz-link: app_services

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>

#include "tests/fuzz/seed_files.h"
// Compiled here as in the harness, without the user-interface library.
#include "ui/panels/reference_settings.cpp"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: reference_file_seeds <corpus folder>\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/Reference.ini");

    TReferenceSlots paths;
    paths[0] = QStringLiteral("/home/user/Pictures/pose.png");
    writeReferenceSettings(path, paths);
    CopySeed(root, path, QStringLiteral("reference_file"), QStringLiteral("one.ini"));

    for (int i = 0; i < int(paths.size()); ++i)
        paths[size_t(i)] = QStringLiteral("/refs/picture %1.jpg").arg(i + 1);
    writeReferenceSettings(path, paths);
    CopySeed(root, path, QStringLiteral("reference_file"), QStringLiteral("all.ini"));

    paths = TReferenceSlots();
    paths[0] = QString::fromUtf8("/home/user/資料/\"quoted\" name;x=1.kvp");
    paths[6] = QStringLiteral("C:\\Users\\me\\Desktop\\back slash.bmp");
    writeReferenceSettings(path, paths);
    CopySeed(root, path, QStringLiteral("reference_file"), QStringLiteral("odd.ini"));
    return 0;
}
