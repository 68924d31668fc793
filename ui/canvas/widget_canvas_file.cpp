// The canvas window's file operations: open, save by format, save as, and the failure messages. Every save
// goes through the save rule: a failure keeps the old file, the document's name and its modified state.

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QStringList>

#include "app/interface_helpers.h"
#include "canvas/app_core.h"
#include "canvas/base/app_context.h"
#include "canvas/base/app_services.h"
#include "canvas/base/main_window_host.h"
#include "canvas/base/perf_counters.h"
#include "canvas/canvas_controller.h"
#include "core/util/file_error.h"
#include "core/util/file_system.h"
#include "document/document.h"
#include "fileio/document_backup.h"
#include "fileio/load_options.h"
#include "fileio/packed_document.h"
#include "fileio/psd_reader.h"
#include "fileio/psd_writer.h"
#include "fileio/save_options.h"
#include "render/band_composition.h"
#include "render/composite_option_sets.h"
#include "i18n/reason_texts.h"
#include "i18n/save_close_texts.h"
#include "i18n/tool_texts.h"
#include "ui/canvas/canvas_prompts.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/dialogs/export/dialog_save_formats.h"
#include "ui/main_window.h"
#include "ui/main_window_global.h"
#include "ui/widget_central.h"

namespace {

// The filter only helps the user pick a name. saveFile decides the format from the path's suffix,
// so an entry added here also needs a branch there.
QString SaveFilter()
{
    return QLatin1String(CAppContext::kProductName) +
           QStringLiteral(" (*.kvp);;PNG (*.png);;JPEG (*.jpg);;Bitmap (*.bmp);;PSD (*.psd)");
}

QString Ms(qint64 ms) { return QString::number(ms) + QStringLiteral(" [ms]"); }

// The question before a layered PSD save that does not keep everything; empty when it keeps everything. Text
// layers alone keep their own question.
QString PsdLeftOutQuestion(uint32_t leftOut)
{
    // An exact comparison, not a bit test: text alone gets its own question, while text together
    // with, say, vector layers goes on to the list below, which then has one line for each of the
    // two.
    if (leftOut == 0)
        return QString();
    if (leftOut == kPsdWriteLeftOutText)
        return trSaveClose(13);
    static const struct {
        uint32_t kind;
        int text;
    } kItems[] = {
        {kPsdWriteLeftOutMasking, kSaveClosePsdMasking}, {kPsdWriteLeftOutText, kSaveClosePsdText},
        {kPsdWriteLeftOutVector, kSaveClosePsdVector},   {kPsdWriteLeftOutPen, kSaveClosePsdPen},
        {kPsdWriteLeftOut16Bit, kSaveClosePsd16Bit},     {kPsdWriteLeftOut64Bit, kSaveClosePsd64Bit},
        {kPsdWriteLeftOutAdjust, kSaveClosePsdAdjust},   {kPsdWriteLeftOutFrames, kSaveClosePsdFrames},
        {kPsdWriteLeftOutEdge, kSaveClosePsdEdge},
    };
    QString text = trSaveClose(kSaveClosePsdLeftOut) + QLatin1Char('\n');
    // The lines follow the order of the table, not of the bits. A bit without a table entry adds
    // no line, though the question is still asked.
    for (const auto& item : kItems)
        if (leftOut & item.kind)
            text += QStringLiteral("\n- ") + trSaveClose(item.text);
    return text + QStringLiteral("\n\n") + trSaveClose(kSaveClosePsdProceed);
}

}  // namespace

// The reason is optional; an empty one is left out together with its blank line.
QString OpenRefusedText(const QString& path, const QString& reason)
{
    QString text = trTool(67) + QStringLiteral("\n\n") + path;
    if (!reason.isEmpty())
        text += QStringLiteral("\n\n") + reason;
    return text;
}

// Without a reason the plain sentence is enough. Otherwise the sentence and the reason become the
// two arguments of the joining text, so a translation can place them as its grammar needs.
QString KvpNotValidMessage(const TReason& error)
{
    if (error.IsEmpty())
        return trTool(91);
    return FillReasonArgs(trReasonText(kReasonBecause), {trTool(91), trReason(error)});
}

// Zero means there is nothing to add: with error 0 and errorCode 5 the text has the failure, the
// path and "Error Code = 5", but no reason. A negative errorCode is left out too.
QString SaveFailedText(const QString& path, int error, int errorCode)
{
    QString text = trSaveClose(kSaveCloseFailed) + QStringLiteral("\n\n") + path;
    if (error != 0)
        text += QStringLiteral("\n\n") + trReason(FileErrorReason(error));
    if (errorCode > 0)
        text += QStringLiteral("\n\nError Code = ") + QString::number(errorCode);
    return text;
}

// Writes a single flattened picture. The controller and the document must exist, which saveFile
// has checked. Each question is asked before composing, so a cancel costs no work and leaves the
// file alone.
WidgetCanvas::TSaveResult WidgetCanvas::WriteFlat(const QString& path, const QString& suffix)
{
    CDocument& doc = *m_controller->GetDocument();
    // A flat format can't hold layers, so the user has to agree before more than one layer is
    // merged in the file. The document itself keeps its layers.
    if (doc.GetLayerCount() > 1 && !CanvasPrompts().okCancel(this, trSaveClose(4)))
        return kSaveCancelled;
    bool transparent = false;
    // These defaults serve BMP, which has no dialog; -1 leaves the quality to Qt.
    int quality = -1;
    const char* format = "BMP";
    if (suffix == QLatin1String("png")) {
        DialogPng dialog(this);
        dialog.setTransparent(doc.IsCheckerBg());
        if (CanvasPrompts().exec(&dialog) != QDialog::Accepted)
            return kSaveCancelled;
        transparent = dialog.isTransparent();
        format = "PNG";
    } else if (suffix != QLatin1String("bmp")) {
        // saveFile passes only png, bmp and the JPEG suffixes here, so what is left is jpg, jpeg
        // or jpe.
        DialogJpeg dialog(this);
        dialog.setQuality(AppContext().jpegQuality);
        if (CanvasPrompts().exec(&dialog) != QDialog::Accepted)
            return kSaveCancelled;
        quality = dialog.quality();
        // Remembered as soon as the dialog is accepted, so the next JPEG save proposes it even if
        // this one fails later.
        AppContext().jpegQuality = quality;
        format = "JPG";
    }
    // A transparent PNG is composited over nothing; the other flat formats over the document's background,
    // white when that is transparent.
    TCompositeOptions options = compositeOption();
    options.applyColorManagement = true;
    if (transparent)
        options.background = 0u;
    else
        SetCompositeBackground(options, doc, 0xFFFFFFFFu);
    koru::CImage32 image;
    QImage picture;
    waitCursorBegin();
    // The conditions run in order and stop at the first failure, so the document is composited
    // only into an image that has got its full size.
    bool made = image.Resize(doc.GetWidth(), doc.GetHeight()) && !image.IsOnInlineBuffer() &&
                CompositeDocumentToImage(doc, image, options, nullptr);
    if (made) {
        // An opaque PNG uses a format without alpha, so the file carries no alpha channel. A
        // transparent PNG, and the other formats, go through ARGB32.
        picture = QImage(doc.GetWidth(), doc.GetHeight(),
                         format == QLatin1String("PNG") && !transparent ? QImage::Format_RGB888 : QImage::Format_ARGB32);
        made = !picture.isNull() && copyImage32ToQImage(image, picture, doc.GetDpi());
    }
    waitCursorEnd();
    if (!made) {
        CanvasPrompts().warn(this, trSaveClose(5));
        return kSaveFailed;
    }
    // The picture is encoded in memory first. If the encoder fails or yields nothing, the target
    // file has not been touched; only complete bytes reach SaveBytesReplace.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, format, quality) || bytes.isEmpty())
        return kSaveFailed;
    return SaveBytesReplace(path, reinterpret_cast<const uint8_t*>(bytes.constData()), uint32_t(bytes.size()))
               ? kSaveDone
               : kSaveFailed;
}

// Writes the layered native format. errorCode is an output for the failure message and is filled
// on success as well; no message is shown here.
WidgetCanvas::TSaveResult WidgetCanvas::WriteNative(const QString& path, bool askAgain, int& errorCode)
{
    CDocument& doc = *m_controller->GetDocument();
    // The fast save is used only when the file is saved again under its known name. saveAs and
    // saveAsDate pass askAgain as true and so get the full save; without a main window to ask, the
    // fast one is the default.
    const bool fast = !askAgain && (mainWindow ? mainWindow->saveKvpFast() : true);
    TSaveOptions options;
    waitCursorBegin();
    beginProcessing();
    QElapsedTimer timer;
    timer.start();
    const bool saved = SaveDocumentToTarget(doc, path, fast, &options);
    if (fast) {
        Host().AddBenchLog(QStringLiteral("SaveKVPFast: ") + Ms(timer.elapsed()));
    } else {
        Host().AddBenchLog(QStringLiteral("SaveKVP: ") + Ms(timer.elapsed()));
        // The encode time must be read before ResetFile clears the file counters for the next
        // measurement.
        Host().AddBenchLog(QStringLiteral("(Encode) ") + QString::number(GetPerfCounters().GetMilliseconds(39)) +
                           QStringLiteral(" [ms], "));
        GetPerfCounters().ResetFile();
    }
    endProcessing();
    waitCursorEnd();
    // The code goes into the failure's one box.
    errorCode = options.errorCode;
    return saved ? kSaveDone : kSaveFailed;
}

// True when the document can go into a PSD without layers. WritePsd then offers the alpha choice;
// false also covers a missing document.
bool WidgetCanvas::isPsdAlphaOptional() const
{
    const CDocument* doc = DocumentOf(this);
    return doc && !NeedsLayeredPsd(*doc);
}

WidgetCanvas::TSaveResult WidgetCanvas::WritePsd(const QString& path)
{
    CDocument& doc = *m_controller->GetDocument();
    TPsdWriteOptions options;
    options.compress = 1;
    // Two different questions: a flat PSD asks about alpha, a layered one asks only if something
    // in the document would be left out. Refusing either one cancels before anything is written.
    if (isPsdAlphaOptional()) {
        DialogPsd dialog(this);
        dialog.setDocument(&doc);
        if (CanvasPrompts().exec(&dialog) != QDialog::Accepted)
            return kSaveCancelled;
        options.noAlpha = dialog.noAlpha() ? 1 : 0;
    } else {
        const QString question = PsdLeftOutQuestion(PsdLeftOut(doc));
        if (!question.isEmpty() && !CanvasPrompts().okCancel(this, question))
            return kSaveCancelled;
    }
    koru::CImage32 thumbnail;
    // The thumbnail is a bonus: if it can't be made, the writer gets null and the save goes on. It
    // is a local passed by address, so it has to live until the writer returns.
    const bool hasThumbnail = FlattenPsdThumbnail(doc, thumbnail);
    waitCursorBegin();
    beginProcessing();
    const bool saved = WritePsdLayered(path, doc, options, hasThumbnail ? &thumbnail : nullptr,
                                       WritePsdThumbnailJpeg, progressCallback);
    endProcessing();
    waitCursorEnd();
    return saved ? kSaveDone : kSaveFailed;
}

// The one path through which the save commands write. askAgain marks a newly chosen path;
// updateName tells whether the document takes that path as its own. Nothing of the document's name
// or saved state changes until the write has succeeded.
bool WidgetCanvas::saveFile(const QString& path, bool askAgain, bool updateName)
{
    CDocument* doc = m_controller ? m_controller->GetDocument() : nullptr;
    if (!doc)
        return false;
    uint64_t size = 0;
    // Memory is checked before the writers start. The size is in bytes, and the shift by 20 turns
    // it into megabytes: 734003200 is shown as 700.
    if (!m_core->HeapTest(doc, size)) {
        CanvasPrompts().warn(this, trSaveClose(26) + QStringLiteral("\n\n") + QString::number(size >> 20) +
                                       QStringLiteral(" MB"));
        if (mainWindow)
            mainWindow->heapSecure();
        return false;
    }
    Host().AddDebugLogLines({QStringLiteral("HeapTest: ") + QString::number(size >> 20) + QStringLiteral(" MB")});
    // Lower-cased, so "Picture.PNG" is treated as png. A suffix that no branch below knows leaves
    // result at kSaveFailed and ends in the failure message.
    const QString suffix = QFileInfo(path).suffix().toLower();
    TSaveResult result = kSaveFailed;
    int errorCode = 0;
    // Opened before the writers run, so that the reason for their failure is still there for the
    // message.
    const CFileErrorScope errors;
    // GIF has no writer: that branch hands over to saveAs, which asks for another name, and
    // returns its answer as the result.
    if (suffix == QLatin1String("png") || suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg") ||
        suffix == QLatin1String("jpe") || suffix == QLatin1String("bmp"))
        result = WriteFlat(path, suffix);
    else if (suffix == QLatin1String("gif"))
        return saveAs();
    else if (suffix == QLatin1String("kvp"))
        result = WriteNative(path, askAgain, errorCode);
    else if (suffix == QLatin1String("psd"))
        result = WritePsd(path);
    // A cancel returns silently, as the user already knows; only a real failure gets a box.
    if (result == kSaveCancelled)
        return false;
    if (result == kSaveFailed) {
        WarnSaveFailed(path, errors.Error(), errorCode);
        return false;
    }
    // Skipped for a dated copy: the document then keeps its own name and modified state, and the
    // copy does not enter the recent files.
    if (updateName) {
        doc->SetName(path);
        doc->ClearModified();
        markSaved();
    }
    settingsChanged = false;
    updateTitle();
    // The other canvases refresh their titles too. The list may contain null entries or records
    // without a title callback, so both are tested.
    for (TCanvasRecord* canvas : Host().CanvasList())
        if (canvas && canvas->updateTitle)
            canvas->updateTitle();
    if (mainWindow)
        mainWindow->setSaveFolderFromFile(path);
    if (updateName)
        AppContext().addRecentFile(path);
    // Comes only after a successful write, so a failed save never costs the user the auto-saved
    // copy.
    if (m_record.holder)
        Host().DiscardAutoSave(m_record.holder->autoSaveId);
    m_backup->ResetSaved();
    return true;
}

bool WidgetCanvas::save()
{
    CDocument* doc = m_controller ? m_controller->GetDocument() : nullptr;
    if (!doc)
        return false;
    // A document that has no file yet, recognised by the name "Untitled" or an empty one, can't be
    // saved in place and gets the dialog instead.
    if (doc->GetName() == QLatin1String("Untitled") || doc->GetName().isEmpty())
        return saveAs();
    return saveFile(doc->GetName(), false, true);
}

bool WidgetCanvas::saveAs()
{
    const CDocument* doc = m_controller ? m_controller->GetDocument() : nullptr;
    if (!doc)
        return false;
    // A document without a file proposes its title in the folder of the last save.
    const QString folder = mainWindow ? mainWindow->saveFolder() : desktopFolderPath();
    // An existing name is proposed whole, with folder and suffix, so accepting it unchanged aims
    // at the same file.
    const QString proposal = doc->GetName() == QLatin1String("Untitled") || doc->GetName().isEmpty()
                                 ? folder + QStringLiteral("/Untitled")
                                 : doc->GetName();
    const QString path = CanvasPrompts().saveFile(this, trSaveClose(2), proposal, SaveFilter());
    if (path.isEmpty())
        return false;
    // The path becomes the document's name, so it is first given the platform's own separators.
    return saveFile(QDir::toNativeSeparators(path), true, true);
}

// Saves a copy under a proposed date and time. The last argument is false, so the document goes on
// under its old name and still counts as modified if it was.
bool WidgetCanvas::saveAsDate()
{
    if (!m_controller)
        return false;
    const QString folder = mainWindow ? mainWindow->saveFolder() : QString();
    // The parts run from year to second with fixed widths, so the copies sort by time in a file
    // list. The time has no colons, which Windows does not allow in file names.
    const QString proposal =
        folder + QLatin1Char('/') + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_hhmmss"));
    const QString path = CanvasPrompts().saveFile(this, trSaveClose(2), proposal, SaveFilter());
    if (path.isEmpty())
        return false;
    return saveFile(QDir::toNativeSeparators(path), true, false);
}

// Replaces the document's content with the file. A caller that passes reason gets the text and
// shows it itself; with null the warning appears here, so a failure is told once either way.
bool WidgetCanvas::OpenKVP(const QString& path, QString* reason)
{
    CDocument* doc = m_controller ? m_controller->GetDocument() : nullptr;
    if (!doc)
        return false;
    TLoadOptions options;
    waitCursorBegin();
    beginProcessing();
    QElapsedTimer timer;
    timer.start();
    const bool ok = doc->OpenKVP(path, options, progressCallback);
    CPerfCounters& counters = GetPerfCounters();
    // The empty first string sets a blank line before each report. The counters are read into the
    // lines before ResetFile clears them.
    QStringList lines{QString(), QStringLiteral("OpenKVP: ") + Ms(timer.elapsed()),
                      QStringLiteral("(Decode) ") + Ms(counters.GetMilliseconds(38)) + QStringLiteral(", ") +
                          QStringLiteral("(Mipmap) ") + Ms(counters.GetMilliseconds(40)) + QStringLiteral(", ")};
    counters.ResetFile();
    for (const TLayerLoadTime& step : options.layerTimes)
        lines << step.name + QStringLiteral(" -> ") + Ms(step.ms);
    Host().AddBenchLogLines(lines);
    // The bracket is closed on success and failure alike, and before finishDocumentSetup, whose
    // layout would only be postponed during processing.
    endProcessing();
    waitCursorEnd();
    if (!ok) {
        if (reason)
            *reason = KvpNotValidMessage(options.error);
        else
            CanvasPrompts().warn(this, OpenRefusedText(path, KvpNotValidMessage(options.error)));
        return false;
    }
    finishDocumentSetup();
    // Missing chunks do not make the open fail: the document is set up and shown, the user is told
    // their names, and the result is still true.
    if (!options.missingChunks.empty()) {
        QString names;
        for (const QString& name : options.missingChunks)
            names += name + QStringLiteral(", ");
        CanvasPrompts().warn(this, trSaveClose(11) + QStringLiteral("\n\n") + names);
    }
    return true;
}

// Follows the same steps and the same rule for reason as OpenKVP, but with a result that can also
// report a file read only in part.
bool WidgetCanvas::openPsd(const QString& path, QString* reason)
{
    CDocument* doc = m_controller ? m_controller->GetDocument() : nullptr;
    if (!doc)
        return false;
    TPsdLoadResult result;
    waitCursorBegin();
    beginProcessing();
    const bool ok = ReadPsd(path, *doc, result, progressCallback);
    endProcessing();
    waitCursorEnd();
    if (!ok) {
        if (reason)
            *reason = PsdNotValidMessage(result, trReason);
        else
            CanvasPrompts().warn(this, OpenRefusedText(path, PsdNotValidMessage(result, trReason)));
        return false;
    }
    finishDocumentSetup();
    // One box after opening: a read that did not end cleanly or bytes after the end, and what the file holds
    // that was left out.
    QStringList notes;
    // Success and validity are separate: a read can return true with valid false, and what was
    // read is then kept with a note. Extra bytes are mentioned only when the read itself ended
    // cleanly.
    if (!result.valid)
        notes << PsdKeptMessage(result, trReason);
    else if (result.extraBytes > 0)
        notes << PsdExtraBytesNotice(result.extraBytes, trReason);
    // Independent of the note above, so a file can produce two notes; they are joined by a blank
    // line into a single warning.
    const QString leftOut = PsdLeftOutNotice(result.leftOut, trReason);
    if (!leftOut.isEmpty())
        notes << leftOut;
    if (!notes.isEmpty())
        CanvasPrompts().warn(this, notes.join(QStringLiteral("\n\n")));
    return true;
}

void WidgetCanvas::openAsLayer()
{
    const QString folder = mainWindow ? mainWindow->openLayerFolder() : QString();
    const QString filter = trTool(56) + QStringLiteral(" (*.kvp *.png *.jpg *.jpeg *.jpe *.bmp *.gif)") +
                           QStringLiteral(";;") + QLatin1String(CAppContext::kProductName) +
                           QStringLiteral(" (*.kvp);;PNG (*.png);;JPEG (*.jpg *.jpeg *.jpe);;Bitmap (*.bmp);;GIF (*.gif)");
    const QStringList files = CanvasPrompts().openFiles(this, trSaveClose(12), folder, filter);
    // The files are imported one after another in the order the dialog returned them. A cancelled
    // dialog gives an empty list, so nothing is imported.
    for (const QString& file : files)
        Host().ImportLayerFile(file);
    // The folder is taken from the first file and is remembered only if something was chosen, so a
    // cancel keeps the earlier one.
    if (!files.isEmpty() && mainWindow)
        mainWindow->setOpenLayerFolder(QFileInfo(files.front()).absolutePath());
}

