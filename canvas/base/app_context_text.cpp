#include "canvas/base/app_context_text.h"

#include <QFileInfo>

#include <cmath>

#include "core/util/progress.h"
#include "i18n/tool_texts.h"

namespace {

const QString kStatusBlanks = QStringLiteral("   ");

// Centimetres of pixels at dpi, rounded half away from zero to one decimal, in the shortest form.
QString StatusCentimetres(int pixels, int dpi)
{
    const double cm = dpi == 0 ? 0.0 : pixels * 2.54 / dpi;
    return QString::number(std::round(cm * 10.0) / 10.0, 'g', 6);
}

const char* const kRefreshBitNames[] = {
    "LAYER",         "OBJECT",       "BRUSHCONTROL", "COLOR",  "NAVI",           "NAVI_R",
    "ALIGN",         "OBJECT_R",     "CHILD",        "CHILD_R", "BRUSHLIST",     "LAYER_R",
    "COLOR_CHANGE",  "TOOL",         "TOOL_R",       "DISPOSE_CACHE", "CONTROL", "LAYERACTIVE",
    "CHILD_SCROLL",  "CHILD_LAYERPREVIEW", "BRUSHCONTROLFIXED",
};

}  // namespace

void ReadStatusHeldKeys(TStatusTextParts& parts)
{
    parts.space = IsKeyDown(kKeySpace);
    parts.ctrl = IsKeyDown(kKeyControl);
    parts.shift = IsKeyDown(kKeyShift);
    parts.alt = IsKeyDown(kKeyAlt);
}

QString BuildStatusText(const TStatusTextParts& p)
{
    QString text;
    if (p.space)
        text += QStringLiteral("[Space] ");
    if (p.ctrl)
        text += QStringLiteral("[Ctrl] ");
    if (p.shift)
        text += QStringLiteral("[Shift] ");
    if (p.alt)
        text += QStringLiteral("[Alt] ");
    if (!text.isEmpty())
        text += kStatusBlanks;
    text += QString::number(p.width) + QStringLiteral(" * ") + QString::number(p.height) + QStringLiteral(" pixel") +
            kStatusBlanks;
    text += QLatin1Char('(') + StatusCentimetres(p.width, p.dpi) + QStringLiteral(" * ") +
            StatusCentimetres(p.height, p.dpi) + QStringLiteral("cm)") + kStatusBlanks;
    text += QString::number(p.dpi) + QStringLiteral(" dpi") + kStatusBlanks;
    text += QString::number(int(p.zoom * 100.0)) + QStringLiteral(" %");
    if (p.mirrored)
        text += QLatin1Char(' ') + trTool(50);
    text += kStatusBlanks + p.toolText1 + kStatusBlanks + p.toolText2;
    return text;
}

QString CanvasWindowTitle(const QString& documentName, bool fullPath, int viewCount, int viewIndex,
                          const QString& profileName)
{
    const QString fileName = QFileInfo(documentName).fileName();
    QString title = fileName;
    if (fullPath && documentName != QLatin1String("Untitled"))
        title += QStringLiteral(" - ") + documentName;
    if (viewCount > 1)
        title += QStringLiteral(" #") + QString::number(viewIndex + 1);
    if (!profileName.isEmpty())
        title += QStringLiteral(" < ") + profileName + QStringLiteral(" >");
    return title;
}

QString updateFlagNames(unsigned bits)
{
    QString text;
    for (int i = 0; i < int(sizeof(kRefreshBitNames) / sizeof(kRefreshBitNames[0])); ++i)
        if (bits & (1u << i))
            text += QLatin1String(kRefreshBitNames[i]) + QStringLiteral(", ");
    return text;
}

QString stripAcceleratorSuffix(const QString& text)
{
    const int open = text.lastIndexOf(QStringLiteral("(&"));
    const int close = text.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close < 0 || close != open + 3)
        return text;
    QString out = text;
    out.remove(open, 4);
    return out;
}

QString plainCommandText(const QString& text)
{
    QString out = stripAcceleratorSuffix(text);
    const int dots = out.lastIndexOf(QStringLiteral("..."));
    if (dots >= 0)
        out.remove(dots, 3);
    return out;
}
