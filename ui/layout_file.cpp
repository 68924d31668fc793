/*
 * Saves the window's geometry and dock state to an ini file and reads them back under the same
 * keys. The settings object writes its values out when it is destroyed at the end of the function.
 */
#include "ui/layout_file.h"

#include <QSettings>

#include <memory>

#include "canvas/base/ini_guard.h"

void WriteLayoutFile(const QString& path, const QByteArray& geometry, const QByteArray& state)
{
    const std::unique_ptr<QSettings> layout = OpenPlainIniFile(path);
    if (!layout)
        return;
    layout->setValue(QStringLiteral("main/geometry2"), geometry);
    layout->setValue(QStringLiteral("main/windowState2"), state);
    layout->setValue(QStringLiteral("main/style"), QStringLiteral("Default"));
}

void ReadLayoutFile(const QString& path, QByteArray& geometry, QByteArray& state)
{
    // Cleared first, so the caller never keeps old bytes when the file can't be opened.
    geometry.clear();
    state.clear();
    const std::unique_ptr<QSettings> layout = OpenPlainIniFile(path);
    if (!layout)
        return;
    geometry = layout->value(QStringLiteral("main/geometry2")).toByteArray();
    state = layout->value(QStringLiteral("main/windowState2")).toByteArray();
}
