#pragma once
// "Initialize.ini": the built-in layout of this run, written at the start before anything is restored
// ("main/geometry2", "main/windowState2", "main/style" = "Default") and read back by the Window menu's
// Initialize. A file the ini guard refuses is set aside: it reads as empty, and the write replaces it.

#include <QByteArray>
#include <QString>

void WriteLayoutFile(const QString& path, const QByteArray& geometry, const QByteArray& state);
// Empty values for a missing key or file.
void ReadLayoutFile(const QString& path, QByteArray& geometry, QByteArray& state);
