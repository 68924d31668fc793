#pragma once
// The seed writers' copy of a written file into a harness's corpus folder.

#include <QDir>
#include <QFile>
#include <QString>

#include <cstdio>

// Copies `from` to <root>/<harness>/<name>, replacing a file of that name.
inline void CopySeed(const QString& root, const QString& from, const QString& harness, const QString& name)
{
    QDir().mkpath(root + "/" + harness);
    const QString to = root + "/" + harness + "/" + name;
    QFile::remove(to);
    if (!QFile::copy(from, to))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(to));
}
