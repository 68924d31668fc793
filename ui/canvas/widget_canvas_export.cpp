// The canvas window's still-image exports: PNG, JPEG or BMP through the export dialog, Base64 PNG text, a
// flattened CMYK PSD and an icon. Each composes the whole document (never changing it), checks every stage
// and its write, and tells the user of a failure: the memory message when a stage runs out of memory, the
// save failure with the path when the write fails (an existing file is kept as it was).

#include <QDialog>

#include <algorithm>
#include <memory>

#include "canvas/base/app_services.h"
#include "canvas/canvas_controller.h"
#include "core/util/file_error.h"
#include "core/util/file_system.h"
#include "document/document.h"
#include "fileio/base/color_manager.h"
#include "fileio/ico_export.h"
#include "fileio/psd_writer.h"
#include "i18n/common_texts.h"
#include "i18n/save_close_texts.h"
#include "render/composite_option_sets.h"
#include "ui/canvas/canvas_prompts.h"
#include "ui/canvas/still_export.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/dialogs/dialog_support.h"
#include "ui/dialogs/export/dialog_export.h"
#include "ui/dialogs/export/dialog_export.h"

namespace {

// The composite of the Base64 and icon exports: the document's background and its show-active flag.
TCompositeOptions PlainExportOptions(const CDocument& doc)
{
    // Starts from the canvas's own options and replaces only the background, so the other display
    // settings carry over into the export.
    TCompositeOptions options = CanvasCompositeOptions(doc);
    options.background = DocumentBackground(doc);
    return options;
}

}  // namespace

void WidgetCanvas::WarnExport(const QString& text) { CanvasPrompts().warn(this, text); }

// The two numbers are separate: error is the file error caught by a CFileErrorScope, errorCode a
// code from the writer itself. The exports here pass only the first.
void WidgetCanvas::WarnSaveFailed(const QString& path, int error, int errorCode)
{
    WarnExport(SaveFailedText(path, error, errorCode));
}

// Composes and scales before asking for a path, so a lack of memory is reported before the user
// has chosen a file. Returns true only when the file was written; a cancelled dialog gives false
// without a message.
bool WidgetCanvas::exportImage()
{
    CDocument* doc = DocumentOf(this);
    if (!doc)
        return false;
    DialogExport dialog(doc);
    TCanvasPrompts& prompts = CanvasPrompts();
    if (prompts.exec(&dialog) != QDialog::Accepted)
        return false;
    const int format = dialog.formatIndex();
    const TCompositeOptions options = ExportCompositeOptions(*doc, dialog.forceBlackWhite());

    // Held by pointer so that the full picture can be swapped for the scaled one and released
    // early, before the encoding.
    auto tiles = std::make_unique<koru::CImageTile32>();
    bool ok = false;
    {
        CWaitCursorScope wait;
        ok = ComposeExportTiles(*doc, options, *tiles);
        // A document with a transparent background is laid onto white for the other formats; only
        // the PNG with alpha keeps its transparency.
        if (ok && doc->IsCheckerBg() && format != kExportPngAlpha)
            ok = FlattenTilesOntoWhite(*tiles);
    }
    int limitW = 0;
    int limitH = 0;
    int fitW = 0;
    int fitH = 0;
    // Scaling happens only when the dialog has a limit set and ExportFittedSize returns true;
    // otherwise the tiles keep the document's size.
    if (ok && dialog.sizeLimit(limitW, limitH) &&
        ExportFittedSize(doc->GetWidth(), doc->GetHeight(), limitW, limitH, fitW, fitH)) {
        CWaitCursorScope wait;
        auto fitted = std::make_unique<koru::CImageTile32>();
        // A side that the fit brings down to 0 is raised to 1, so a very long, thin picture still
        // has a valid size.
        ok = ResampleExportTiles(*tiles, std::max(1, fitW), std::max(1, fitH), *fitted);
        // The move frees the full-size tiles. It is done even after a failed resample, which is
        // harmless because ok is then false and the tiles are not used again.
        tiles = std::move(fitted);
    }
    if (!ok) {
        WarnExport(trSaveClose(kSaveCloseNoMemory));
        return false;
    }

    const QString path = prompts.saveFile(this, trCommon(103), ExportProposal(doc->GetName()), ExportFormatFilter(format));
    if (path.isEmpty())
        return false;

    bool saved = false;
    // Opened just before the write, and still alive when Error is read for the message below.
    const CFileErrorScope errors;
    {
        CWaitCursorScope wait;
        const QImage picture = ExportPicture(*tiles, format == kExportPngAlpha, doc->GetDpi());
        if (picture.isNull()) {
            ok = false;
        } else {
            // The picture now holds the pixels, so the tiles are released before encoding to keep
            // the peak memory lower.
            tiles.reset();
            // The dialog's quality counts for JPEG only; -1 asks Qt for its default setting.
            saved = SaveExportPicture(picture, path, ExportFormatName(format),
                                      format == kExportJpeg ? dialog.quality() : -1);
        }
    }
    // Earlier failures have already returned, so ok can be false here only because the picture
    // could not be made.
    if (!ok) {
        WarnExport(trSaveClose(kSaveCloseNoMemory));
        return false;
    }
    if (!saved) {
        WarnSaveFailed(path, errors.Error());
        return false;
    }
    RememberExportFolder(path);
    return true;
}

void WidgetCanvas::exportBase64Png()
{
    CDocument* doc = DocumentOf(this);
    if (!doc)
        return;
    const QString path = CanvasPrompts().saveFile(this, trSaveClose(kSaveCloseBase64Title), ExportProposal(doc->GetName()),
                                                  QStringLiteral("Base64 PNG (*.txt)"));
    if (path.isEmpty())
        return;
    QImage picture;
    bool saved = false;
    const CFileErrorScope errors;
    {
        CWaitCursorScope wait;
        koru::CImage32 image;
        // If composing fails, the picture stays null, just as when the conversion fails, so one
        // null test below covers both stages.
        if (ComposeExportImage(*doc, PlainExportOptions(*doc), image))
            picture = ExportPicture(image, doc->GetDpi());
        if (!picture.isNull())
            saved = SaveBase64Png(picture, Base64TemporaryPath(), path);
    }
    if (picture.isNull())
        WarnExport(trSaveClose(kSaveCloseNoMemory));
    else if (!saved)
        WarnSaveFailed(path, errors.Error());
    else
        RememberExportFolder(path);
}

void WidgetCanvas::exportCmykPsd()
{
    CDocument* doc = DocumentOf(this);
    if (!doc)
        return;
    CColorManager* colour = doc->GetColorManager();
    // The tests run from left to right, so the transforms are created only for an enabled colour
    // manager in CMYK view. The refusal comes before the file dialog, so no path is chosen in
    // vain.
    if (!colour || !colour->IsEnabled() || !colour->IsCmykView() || !colour->CreateTransforms()) {
        WarnExport(trSaveClose(kSaveCloseCmykRefused));
        return;
    }
    const QString path = CanvasPrompts().saveFile(this, trSaveClose(kSaveCloseCmykTitle), ExportProposal(doc->GetName()),
                                                  QStringLiteral("PSD (*.psd)"));
    if (path.isEmpty())
        return;
    bool saved = false;
    const CFileErrorScope errors;
    {
        CWaitCursorScope wait;
        // Only success or failure comes back, so any failure is shown as a failed save; the reason
        // is added to the message only when the scope holds an error.
        saved = WritePsdCmyk(path, *doc, nullptr, nullptr, nullptr);
    }
    if (!saved)
        WarnSaveFailed(path, errors.Error());
    else
        RememberExportFolder(path);
}

void WidgetCanvas::exportIco()
{
    CDocument* doc = DocumentOf(this);
    if (!doc)
        return;
    // Either side over the limit refuses the export; the picture is not scaled down to fit.
    if (doc->GetWidth() > kIcoMaxSide || doc->GetHeight() > kIcoMaxSide) {
        WarnExport(trSaveClose(kSaveCloseIcoTooLarge));
        return;
    }
    const QString path = CanvasPrompts().saveFile(this, trSaveClose(kSaveCloseIcoTitle), ExportProposal(doc->GetName()),
                                                  QStringLiteral("ICO (*.ico)"));
    if (path.isEmpty())
        return;
    bool composed = false;
    bool saved = false;
    const CFileErrorScope errors;
    {
        CWaitCursorScope wait;
        koru::CImage32 image;
        composed = ComposeExportImage(*doc, PlainExportOptions(*doc), image);
        // The write is skipped when composing failed. Keeping the two results apart lets the code
        // below choose between the memory message and the save failure.
        saved = composed && ExportIco(path, image);
    }
    if (!composed)
        WarnExport(trSaveClose(kSaveCloseNoMemory));
    else if (!saved)
        WarnSaveFailed(path, errors.Error());
    else
        RememberExportFolder(path);
}
