/*
 * Sorts files by suffix, copies tip pictures and scripts into the application's folders under
 * time-stamped free names, fills brush records from them and times a script before it becomes a
 * brush. The copy functions return the bare new file name, which is the form the make functions
 * store; the trial takes a full path instead, so it can run on a script that has not been copied.
 * No state is kept between calls.
 */
#include "ui/brush/brush_dock_files.h"

#include <QDateTime>
#include <QFileInfo>

#include "brush/base/brush_info.h"
#include "brush/base/stroke_list.h"
#include "brush/brush_engine.h"
#include "brush/brush_preview.h"
#include "brush/script_globals.h"
#include "brush/script_host.h"
#include "canvas/base/app_context.h"
#include "canvas/base/app_services.h"
#include "core/image/image.h"
#include "core/util/file_system.h"
#include "core/util/progress.h"
#include "fileio/image_read.h"
#include "fileio/packed_document.h"

EBrushDropKind brushDropKindOf(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("png") || suffix == QLatin1String("kvp"))
        return EBrushDropKind::kTip;
    if (suffix == QLatin1String("kvb"))
        return EBrushDropKind::kBrush;
    if (suffix == QLatin1String("bs"))
        return EBrushDropKind::kScript;
    return EBrushDropKind::kNone;
}

bool isUsableTipFile(const QString& path)
{
    if (QFileInfo(path).suffix().toLower() == QLatin1String("kvp")) {
        // The header alone tells whether the document can be used, so its pixels are not decoded;
        // header and size are dropped afterwards. Any other suffix goes through a full decode
        // below.
        TKvpPackHeader header;
        int64_t size = 0;
        return ReadPackHeader(path, header, size);
    }
    koru::CImage32 image;
    return ReadImageFile32(path, image);
}

namespace {

QString CopyIntoFolder(const QString& path, const QString& folder, QString& baseName)
{
    const QFileInfo source(path);
    // The name is cut at its first point, so "soft.round.png" gives "soft". It is set before the
    // checks, so the caller has it even when nothing is copied.
    baseName = source.fileName().section(QLatin1Char('.'), 0, 0);
    if (folder.isEmpty() || !source.isFile())
        return QString();
    const QString stamped =
        QString::number(QDateTime::currentSecsSinceEpoch()) + QLatin1Char('_') + source.fileName();
    // Folder and name are joined without a separator, so the folder path must end in one. The
    // stamp counts whole seconds, so a second copy of the same file within one second depends on
    // the free-name search.
    const QString target = MakeFreeFilePath(folder + stamped);
    if (!CopyFileReplace(path, target))
        return QString();
    return QFileInfo(target).fileName();
}

}  // namespace

QString copyImageToTipFolder(const QString& path, QString& baseName)
{
    return CopyIntoFolder(path, AppContext().BrushTipFolder(), baseName);
}

QString copyScriptToScriptFolder(const QString& path, QString& baseName)
{
    return CopyIntoFolder(path, AppContext().BrushScriptFolder(), baseName);
}

void makeBitmapBrush(CBrushInfo& brush, const QString& tipFile, const QString& name)
{
    brush.InitBitmapKind();
    brush.FirstTip().SetFile(tipFile);
    brush.name = name;
    brush.SetMinRadius(0.8);
    brush.SetRadius(70, true);
}

void makeScriptBrush(CBrushInfo& brush, const QString& scriptFile, const QString& name)
{
    brush.MakeScript();
    brush.options.scriptFile = scriptFile;
    brush.name = name;
    brush.SetMinRadius(0.8);
    brush.SetRadius(70, true);
}

TScriptTrial tryBrushScript(const QString& path)
{
    TScriptTrial trial;
    // A script name with a folder part is read as it stands, so the full path needs no folder change.
    CBrushInfo brush;
    brush.SetDefaults();
    brush.MakeScript();
    brush.options.scriptFile = path;
    CStrokeList list;
    list.brush = &brush;

    BeginWaitCursor();
    CBrush engine;
    const int64_t start = GetElapsedMs();
    const bool ran = engine.CallScriptMainOnce(list);
    const int64_t took = GetElapsedMs() - start;
    EndWaitCursor();
    // The host stops a call that runs past its limit with its own message.
    if (took > kScriptTrialLimitMs || (!ran && engine.LastScriptError() == kScriptTimedOut)) {
        trial.result = TScriptTrial::kTooSlow;
        return trial;
    }

    brush.SetRadius(50, true);
    koru::CImage32 image(512, 256);
    BeginWaitCursor();
    const int64_t previewStart = GetElapsedMs();
    PreviewStrokeToImage(brush, image, 0);
    const int64_t previewTook = GetElapsedMs() - previewStart;
    EndWaitCursor();
    if (previewTook > kScriptTrialLimitMs) {
        trial.result = TScriptTrial::kTooSlow;
        return trial;
    }
    // A failed main is reported only after the sample stroke, so a script that fails and also
    // draws too slowly ends as kTooSlow with no error text.
    if (!ran) {
        trial.result = TScriptTrial::kFailed;
        trial.error = QString::fromStdString(engine.LastScriptError());
    }
    return trial;
}
