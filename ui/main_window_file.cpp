// The File menu's commands, the file opener by suffix and the remembered folders of the file dialogs.

#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QUrl>

#include <cmath>

#include "app/clipboard_exchange.h"
#include "app/interface_helpers.h"
#include "app/qt_settings_store.h"
#include "canvas/app_core.h"
#include "canvas/base/app_context.h"
#include "canvas/base/app_services.h"
#include "canvas/base/document_holder.h"
#include "canvas/base/main_window_host.h"
#include "canvas/base/view_options.h"
#include "canvas/canvas_controller.h"
#include "canvas/rasterize_settings.h"
#include "canvas/tool_controller.h"
#include "core/image/picture_file.h"
#include "document/animation.h"
#include "document/document.h"
#include "document/image_frame_list.h"
#include "document/layer.h"
#include "fileio/apng_reader.h"
#include "fileio/base/color_manager.h"
#include "fileio/packed_document.h"
#include "i18n/common_texts.h"
#include "i18n/reason_texts.h"
#include "i18n/tool_texts.h"
#include "render/band_composition.h"
#include "ui/dialogs/newimage/dialog_new.h"
#include "ui/dialogs/export/dialog_print.h"
#include "ui/dialogs/export/dialog_raster.h"
#include "ui/file_dialogs.h"
#include "ui/dialogs/canvas/dialog_clip_select.h"
#include "ui/dialogs/export/dialog_open_apng.h"
#include "ui/main_window.h"
#include "ui/canvas/canvas_prompts.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/widget_central.h"

namespace {

// Creates, opens, saves and exports canvases for the File menu. Opening goes through
// openDocumentFile, which checks the path, picks a loader by suffix and reports a refusal in one
// box. Loaders take a canvas from NewCanvas, fill it, and hand it to addCanvasWindow only once its
// document is set; a canvas that fails to load is deleted before it gets a window. Menu commands
// end a floating edit before they act on the document. Wait cursor calls come in pairs and are
// closed before a message box is shown.
constexpr double kDotsPerMeterPerInch = 39.37007874015748;

// A key never stored reads as an empty string, which dialogFolder turns into the folder to use.
QString FolderSetting(const char* key)
{
    return dialogFolder(QString::fromStdString(AppSettings().GetString(key, std::string())));
}

void SetFolderSetting(const char* key, const QString& folder) { AppSettings().SetString(key, folder.toStdString()); }

// A new canvas in a free document slot of the core, or null when there is none.
WidgetCanvas* NewCanvas()
{
    // The canvas reports through IsReady whether it got its slot. Callers own the result until it
    // goes to addCanvasWindow and must handle null.
    auto* canvas = new WidgetCanvas(CAppCore::Get(), &MainWindowHost());
    if (!canvas->IsReady()) {
        delete canvas;
        return nullptr;
    }
    return canvas;
}

}  // namespace

// ---- Remembered folders ----

QString MainWindow::openFolder() const { return FolderSetting("main/openFolder"); }
void MainWindow::setOpenFolder(const QString& folder) { SetFolderSetting("main/openFolder", folder); }
QString MainWindow::openLayerFolder() const { return FolderSetting("main/openLayerFolder"); }
void MainWindow::setOpenLayerFolder(const QString& folder) { SetFolderSetting("main/openLayerFolder", folder); }
QString MainWindow::saveFolder() const { return FolderSetting("main/saveFolder"); }
void MainWindow::setSaveFolder(const QString& folder) { SetFolderSetting("main/saveFolder", folder); }
// Keeps only the directory: "/art/a/cat.png" stores "/art/a".
void MainWindow::setSaveFolderFromFile(const QString& path) { setSaveFolder(QFileInfo(path).absolutePath()); }

// ---- The opener ----

QString MainWindow::showOpenImageDialog(const QString& folder)
{
    // Qt splits filters at ";;" and preselects the first, so the combined entry leads the list. A
    // format added here also needs a branch in openDocumentFile.
    const QString filter = trTool(56) + QStringLiteral(" (*.kvp *.png *.jpg *.jpeg *.jpe *.bmp *.gif *.psd)") +
                           QStringLiteral(";;") + QLatin1String(CAppContext::kProductName) +
                           QStringLiteral(" (*.kvp)") + QStringLiteral(";;PNG (*.png)") +
                           QStringLiteral(";;JPEG (*.jpg *.jpeg *.jpe)") + QStringLiteral(";;Bitmap (*.bmp)") +
                           QStringLiteral(";;GIF (*.gif)") + QStringLiteral(";;PSD (*.psd)");
    return openFileDialog(this, trTool(55), folder, filter);
}

void MainWindow::warnOpen(const QString& text) { QMessageBox::warning(this, QString(), text, QMessageBox::Ok); }

void MainWindow::warnOpenRefused(const QString& path, const QString& reason)
{
    warnOpen(OpenRefusedText(path, reason));
}

// Loads a flat picture into a new canvas. Null means failure, with reason filled only when the
// file could not be read. The suffix must already be in lower case, since it is compared with
// lower-case literals.
WidgetCanvas* MainWindow::openPlainImage(const QString& path, const QString& suffix, QString& reason)
{
    BeginWaitCursor();
    QImage picture;
    koru::CImage32 image(0, 0);
    WidgetCanvas* canvas = nullptr;
    TReason why, notice;
    const bool read = ReadPictureFile(path, picture, &why, &notice);
    if (!read)
        reason = trReason(why);
    if (read) {
        // The copy into CImage32 works on 32-bit pixels, so an 8-bit palette picture, for example,
        // is converted to ARGB first.
        if (picture.depth() != 32)
            picture = picture.convertToFormat(QImage::Format_ARGB32);
        // An image whose pixels cannot be had gives no canvas.
        if (!picture.isNull() && copyQImageToImage32(picture, image) && image.Width() == picture.width() &&
            image.Height() == picture.height())
            canvas = NewCanvas();
    }
    // No window holds the canvas yet, so it can be deleted directly.
    if (canvas && !canvas->setDocumentImage32(image)) {
        delete canvas;
        canvas = nullptr;
    }
    if (canvas) {
        CDocument* doc = DocumentOf(canvas);
        // Qt stores dots per metre as a whole number, so the quotient is rounded: 2835 / 39.37 is
        // about 72.01 and becomes 72.
        doc->SetDpi(int(std::lround(picture.dotsPerMeterX() / kDotsPerMeterPerInch)));
        if (CColorManager* cms = doc->GetColorManager()) {
            // The colour profile is read from the file again by its path. BMP and GIF are skipped,
            // and any other suffix that is not PNG is read as JPEG.
            if (suffix == QLatin1String("png"))
                cms->ReadPngIccProfile(path);
            else if (suffix != QLatin1String("bmp") && suffix != QLatin1String("gif"))
                cms->ReadJpegIccProfile(path);
        }
    }
    EndWaitCursor();
    // Shown once the wait is over: a canvas is laid out only while nothing is processing.
    if (canvas)
        addCanvasWindow(canvas, path);
    // Opened from a file that ends early: the user is told once, with the canvas in view.
    if (canvas && !notice.IsEmpty())
        warnOpen(trReason(notice) + QStringLiteral("\n\n") + path);
    return canvas;
}

// Opens an animated PNG as a document with frames. It asks the user one question between two
// separate waits, so the wait cursor is not showing while the box is up.
WidgetCanvas* MainWindow::openApngCanvas(const QString& path, QString& reason)
{
    BeginWaitCursor();
    TImageFrameList frames;
    TReason error, damage;
    LoadApngFrames(path, frames, &error, &damage);
    EndWaitCursor();
    // Refused: the reason goes into the caller's one box.
    if (frames.GetCount() < 1) {
        reason = trReason(error);
        return nullptr;
    }
    // Yes passes true for folders to SetFromFrames; No, or closing the box, passes false.
    const bool folders = QMessageBox::question(this, QString(), trTool(96), QMessageBox::Yes | QMessageBox::No) ==
                         QMessageBox::Yes;
    WidgetCanvas* canvas = NewCanvas();
    // Reached when no document slot is free; reason stays empty, and the caller still shows its
    // refusal box.
    if (!canvas)
        return nullptr;
    BeginWaitCursor();
    DocumentOf(canvas)->SetFromFrames(frames, folders);
    canvas->finishDocumentSetup();
    EndWaitCursor();
    addCanvasWindow(canvas, path);
    // Damaged: the frames before the damage are open, and the user is told the rest was not read.
    if (!damage.IsEmpty())
        warnOpen(ApngDamageNotice(damage, trReason));
    return canvas;
}

// Opens a file of any supported kind. Null can mean refused, cancelled, or converted to GIF
// without a canvas; the early returns have shown their own message or need none, and only the end
// of the method shows the general refusal.
WidgetCanvas* MainWindow::openDocumentFile(const QString& givenPath, bool remember)
{
    // The native form is used from here on, for the search among open canvases, the window and the
    // recent list, so one file is not known under two spellings.
    const QString path = QDir::toNativeSeparators(givenPath);
    const QFileInfo info(path);
    if (!info.exists()) {
        warnOpen(trTool(51) + QStringLiteral("\n\n") + path);
        return nullptr;
    }
    // While the current canvas has an operation running, nothing is opened, not even in another
    // window.
    if (WidgetCanvas* current = currentCanvas(); current && current->GetRecord().operationActive) {
        warnOpen(trTool(121));
        return nullptr;
    }
    // The file is already open. Ok carries on and opens it a second time; any other answer brings
    // the existing window to the front and returns null.
    if (TCanvasRecord* open = AppContext().findCanvasWindow(path)) {
        LanguageManager::setMessageArg(info.fileName());
        const auto answer = QMessageBox::question(this, QString(), trTool(kToolAlreadyOpened) +
                                                  QStringLiteral("\n\n") + path,
                                                  QMessageBox::Ok | QMessageBox::Cancel);
        if (answer != QMessageBox::Ok) {
            for (QMdiSubWindow* sub : m_central->mdiArea()->subWindowList())
                if (auto* canvas = dynamic_cast<WidgetCanvas*>(sub->widget()); canvas && &canvas->GetRecord() == open)
                    m_central->mdiArea()->setActiveSubWindow(sub);
            return nullptr;
        }
    }
    // The folder is remembered before loading, so it is kept even when the file is refused or the
    // APNG dialog cancelled. The recent list below gets the file only after success.
    if (remember)
        setOpenFolder(QDir::toNativeSeparators(info.absolutePath()));

    // Only the part after the last dot counts, in lower case: "Cat.v2.PNG" gives "png".
    const QString suffix = info.suffix().toLower();
    bool apngCanvas = false;
    if (suffix == QLatin1String("png") || suffix == QLatin1String("apng")) {
        // The content decides, not the name: a file ending in .png may hold an animation, and a
        // still one skips the dialog and goes on to the normal image branch.
        if (IsApng(path)) {
            DialogOpenApng dialog;
            if (dialog.exec() != QDialog::Accepted)
                return nullptr;
            if (dialog.convertToGif()) {
                // The conversion replaces opening, so null is returned without a refusal box.
                convertApngToGif(path);
                return nullptr;
            }
            apngCanvas = true;
        }
    }
    WidgetCanvas* canvas = nullptr;
    QString reason;
    // The animation test comes first, since "png" would otherwise be taken by the plain image
    // branch. A suffix that no branch knows leaves canvas null and reason empty, and ends in the
    // refusal below.
    if (apngCanvas) {
        canvas = openApngCanvas(path, reason);
    } else if (isImageExtension(suffix)) {
        canvas = openPlainImage(path, suffix, reason);
    } else if (suffix == QLatin1String("kvp")) {
        // Checked before a canvas is made, so an invalid file takes no slot. It has its own box
        // and returns directly, which avoids a second message.
        if (!IsValidKvpFile(path)) {
            QMessageBox box(QMessageBox::Critical, QString(), trTool(91), QMessageBox::Ok, this);
            box.setInformativeText(trTool(92).arg(path));
            box.exec();
            return nullptr;
        }
        canvas = NewCanvas();
        // A failed load fills reason and leaves an unusable canvas, which is deleted so that the
        // shared null test below handles it.
        if (canvas && !canvas->OpenKVP(path, &reason)) {
            delete canvas;
            canvas = nullptr;
        }
        if (canvas)
            addCanvasWindow(canvas, path);
    } else if (suffix == QLatin1String("psd")) {
        canvas = NewCanvas();
        if (canvas && !canvas->openPsd(path, &reason)) {
            delete canvas;
            canvas = nullptr;
        }
        if (canvas)
            addCanvasWindow(canvas, path);
    }
    if (!canvas) {
        warnOpenRefused(path, reason);
        return nullptr;
    }
    if (remember)
        AppContext().addRecentFile(path);
    return canvas;
}

// ---- New, open and the recent lists ----

void MainWindow::onFileNew()
{
    if (isMenuForbidden())
        return;
    endFloating(true);
    QSettings* settings = m_configSettings ? m_configSettings->Settings() : nullptr;
    // Null, as after a cancelled dialog, adds no window.
    if (WidgetCanvas* canvas = runNewImageDialog(this, settings, m_newHistoryPath))
        addCanvasWindow(canvas, QStringLiteral("Untitled"));
}

void MainWindow::onFileNewClip()
{
    if (isMenuForbidden())
        return;
    endFloating(true);
    // Only 0 and 1 start anything; another value, such as a cancelled choice, creates no canvas.
    const int source = ChooseClipboardSource(this);
    if (source == 0)
        newFromOwnClipboard();
    else if (source == 1)
        newFromSystemClipboard();
}

// Copies the application's own clipboard document into a new canvas, so later edits do not reach
// the clipboard. When that clipboard is empty, the system clipboard is tried instead.
void MainWindow::newFromOwnClipboard()
{
    const TDocumentHolder* holder = CAppCore::Get()->GetOwnClipboard().holder;
    const CDocument* own = holder ? holder->document : nullptr;
    if (!own) {
        newFromSystemClipboard();
        return;
    }
    WidgetCanvas* canvas = NewCanvas();
    if (!canvas)
        return;
    DocumentOf(canvas)->CopyFrom(*own);
    // The document was filled directly and not through a setDocument call, so the canvas has to
    // finish its setup before it gets a window.
    canvas->finishDocumentSetup();
    addCanvasWindow(canvas, QStringLiteral("Untitled"));
}

void MainWindow::newFromSystemClipboard()
{
    koru::CImage32 image32(0, 0);
    koru::CImage8 image8(0, 0);
    koru::CImage1 image1(0, 0);
    int depth = 0;
    // The reader fills one of the three images and reports which through depth; without an image
    // no canvas is made.
    if (!readClipboardImage(image32, image8, image1, depth))
        return;
    WidgetCanvas* canvas = NewCanvas();
    if (!canvas)
        return;
    // Depth 32 and 1 pick their own image, and any other value falls to the 8-bit one.
    const bool set = depth == 32  ? canvas->setDocumentImage32(image32)
                     : depth == 1 ? canvas->setDocumentImage1(image1)
                                  : canvas->setDocumentImage8(image8);
    if (!set) {
        delete canvas;
        return;
    }
    // The resolution comes from the view options, not from the clipboard image.
    DocumentOf(canvas)->SetDpi(CAppCore::Get()->GetViewOptions().GetCopyResolution());
    addCanvasWindow(canvas, QStringLiteral("Untitled"));
}

void MainWindow::onFileOpen()
{
    endFloating(true);
    const QString path = showOpenImageDialog(openFolder());
    // An empty path is a cancelled dialog.
    if (!path.isEmpty())
        openDocumentFile(path, true);
}

void MainWindow::onFileMRU(int index)
{
    endFloating(true);
    const std::vector<QString>& files = AppContext().recentFiles();
    // The menu has eight fixed slots while the list may be shorter: with three files, index 5 does
    // nothing. The entry is copied because openDocumentFile updates the recent list, which could
    // invalidate a reference into it.
    if (index >= 0 && index < int(files.size()))
        openDocumentFile(QString(files[size_t(index)]), true);
}

void MainWindow::onFileMRUFolder(int index)
{
    endFloating(true);
    const std::vector<QString>& folders = AppContext().recentFolders();
    // Unlike onFileMRU, the index picks a starting folder for the dialog and not a file.
    if (index < 0 || index >= int(folders.size()))
        return;
    const QString path = showOpenImageDialog(folders[size_t(index)]);
    if (!path.isEmpty())
        openDocumentFile(path, true);
}

// One slot for each menu entry, because the slots take no argument; the number is the position in
// the recent file list.
void MainWindow::onFileMRU0() { onFileMRU(0); }
void MainWindow::onFileMRU1() { onFileMRU(1); }
void MainWindow::onFileMRU2() { onFileMRU(2); }
void MainWindow::onFileMRU3() { onFileMRU(3); }
void MainWindow::onFileMRU4() { onFileMRU(4); }
void MainWindow::onFileMRU5() { onFileMRU(5); }
void MainWindow::onFileMRU6() { onFileMRU(6); }
void MainWindow::onFileMRU7() { onFileMRU(7); }
// The same scheme for the recent folders, with the range check left to onFileMRUFolder.
void MainWindow::onFileMRUFolder0() { onFileMRUFolder(0); }
void MainWindow::onFileMRUFolder1() { onFileMRUFolder(1); }
void MainWindow::onFileMRUFolder2() { onFileMRUFolder(2); }
void MainWindow::onFileMRUFolder3() { onFileMRUFolder(3); }
void MainWindow::onFileMRUFolder4() { onFileMRUFolder(4); }
void MainWindow::onFileMRUFolder5() { onFileMRUFolder(5); }
void MainWindow::onFileMRUFolder6() { onFileMRUFolder(6); }
void MainWindow::onFileMRUFolder7() { onFileMRUFolder(7); }

// ---- Canvas operations ----

#define INKTHISTLE_CANVAS_SLOT(slot, operation) \
    void MainWindow::slot()                     \
    {                                           \
        endFloating(true);                      \
        if (WidgetCanvas* canvas = currentCanvas()) \
            canvas->operation();                \
    }

// Each slot ends the floating edit first, even when no canvas is open, so that the canvas
// operation works on the finished document. Further steps belong in the canvas method.
INKTHISTLE_CANVAS_SLOT(onFileOpenAsLayer, openAsLayer)
INKTHISTLE_CANVAS_SLOT(onFileSave, save)
INKTHISTLE_CANVAS_SLOT(onFileSaveAs, saveAs)
INKTHISTLE_CANVAS_SLOT(onFileSaveAsDate, saveAsDate)
INKTHISTLE_CANVAS_SLOT(onFileExport, exportImage)
INKTHISTLE_CANVAS_SLOT(onFileExportAGIF, exportAnimatedGif)
INKTHISTLE_CANVAS_SLOT(onFileExportAPNG, exportApng)
INKTHISTLE_CANVAS_SLOT(onFileExportCMYK, exportCmykPsd)
INKTHISTLE_CANVAS_SLOT(onFileExportICO, exportIco)
INKTHISTLE_CANVAS_SLOT(onFileExportBase64, exportBase64Png)
INKTHISTLE_CANVAS_SLOT(onFileExportMP4, exportMp4)
INKTHISTLE_CANVAS_SLOT(onFileLapseBegin, beginTimeLapse)
INKTHISTLE_CANVAS_SLOT(onFileLapseEnd, endTimeLapse)

#undef INKTHISTLE_CANVAS_SLOT

void MainWindow::onFileAutoBackup()
{
    endFloating(true);
    BeginWaitCursor();
    // The folder must be turned into a file URL, since a bare path such as "C:/x" would be parsed
    // with "C" as its scheme.
    QDesktopServices::openUrl(QUrl::fromLocalFile(m_autoSave.GetBackupFolder()));
    EndWaitCursor();
}

void MainWindow::onFilePrint()
{
    endFloating(true);
    if (WidgetCanvas* canvas = currentCanvas())
        runPrintDialog(this, canvas);
}

void MainWindow::onFileClose()
{
    endFloating(true);
    // The window is closed through close(), not deleted, so its close event runs and may refuse.
    if (QMdiSubWindow* sub = m_central->mdiArea()->activeSubWindow())
        sub->close();
}

// ---- Rasterize ----

void MainWindow::onFileRasterize()
{
    endFloating(true);
    // The dialog runs an event loop in which the canvas could be destroyed. QPointer then becomes
    // null, and the second DocumentOf test after the dialog catches it.
    const QPointer<WidgetCanvas> source = currentCanvas();
    CDocument* sourceDoc = DocumentOf(source);
    // The result needs a document slot of its own.
    if (!sourceDoc || !CAppCore::Get()->HasFreeSlot())
        return;
    auto* dialog = new DialogRaster;
    dialog->fillKinds(sourceDoc);
    if (CanvasPrompts().exec(dialog) == QDialog::Accepted && DocumentOf(source))
        rasterizeInto(*source, *dialog);
    delete dialog;
}

// Renders the source document with the dialog's choices and puts the result in a new canvas, which
// is returned, or null if none could be made. The source must have a controller with a tool
// controller, as both are used unchecked.
WidgetCanvas* MainWindow::rasterizeInto(WidgetCanvas& source, const DialogRaster& dialog)
{
    WidgetCanvas* canvas = NewCanvas();
    BeginWaitCursor();
    TRasterizeOptions options;
    options.forceBlackWhite = dialog.forceBlackWhite();
    options.excludeText = dialog.excludeText();
    options.noHalftone = dialog.noHalftone();
    options.depth = DialogRaster::outputKind(dialog.outputIndex());
    options.area = dialog.areaIndex();
    CToolController* tools = source.GetController()->GetToolController();
    QElapsedTimer timer;
    timer.start();
    // The options object carries the settings in and the picture out, so it must stay alive until
    // the switch below has used it.
    tools->Rasterize(options);
    addBenchLog(QStringLiteral("Rasterize: ") + QString::number(timer.elapsed()) + QStringLiteral(" [ms]"));
    if (canvas) {
        // Has to agree with outputKind above: index 1 reads the 8-bit result, index 2 the 1-bit
        // one, and the rest the 32-bit one.
        switch (dialog.outputIndex()) {
        case 1: canvas->setDocumentTiles8(options.image8); break;
        case 2: canvas->setDocumentTiles1(options.image1); break;
        default: canvas->setDocumentTiles32(options.image32); break;
        }
        // Page settings are copied once the new canvas has its document, and before it is shown.
        tools->CopyPageSettings(DocumentOf(canvas));
        addCanvasWindow(canvas, QStringLiteral("Untitled"));
    }
    EndWaitCursor();
    dialog.rememberChoices();
    return canvas;
}

// ---- Numbered frame export ----

QString MainWindow::serialFrameName(const QString& folder, int index)
{
    // Pads to three digits so that names sort in frame order: 7 gives "007.png", 42 gives
    // "042.png", 120 gives "120.png". From 1000 on the number is simply longer.
    const QString pad = index < 10 ? QStringLiteral("00") : index < 100 ? QStringLiteral("0") : QString();
    return folder + QLatin1Char('/') + pad + QString::number(index) + QStringLiteral(".png");
}

void MainWindow::onFileSerial()
{
    endFloating(true);
    CDocument* doc = DocumentOf(currentCanvas());
    if (!doc)
        return;
    QFileDialog dialog(nullptr, QString(), QString(), QString());
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // A cancelled dialog and an empty selection both end the command before any file is touched.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    exportSerialFrames(*doc, dialog.selectedFiles().first());
}

// Writes the animation's frames, without the base, as numbered PNG files and returns how many were
// written. Without an animation the list stays empty and the result is 0.
int MainWindow::exportSerialFrames(CDocument& doc, const QString& folder)
{
    std::vector<int> frames;
    int base = -1;
    if (CAnimation* animation = doc.GetAnimation())
        animation->GetFramesExceptBase(frames, base);
    // The names are checked in a pass of their own before anything is written. If "002.png"
    // exists, the export stops with 0 files written instead of leaving 000 and 001 behind, and no
    // existing file is replaced.
    for (int i = 0; i < int(frames.size()); ++i) {
        const QString name = serialFrameName(folder, i);
        if (QFileInfo::exists(name)) {
            warnOpen(trTool(93) + QLatin1Char('\n') + name);
            return 0;
        }
    }
    bool transparent = true;
    // Asked only for a checkered background, once for the whole export and before the wait cursor.
    // With a plain background the answer is not needed, because its colour is put under the
    // frames.
    if (doc.IsCheckerBg())
        transparent = QMessageBox::question(this, QString(), trTool(95), QMessageBox::Yes | QMessageBox::No) ==
                      QMessageBox::Yes;
    int written = 0;
    BeginWaitCursor();
    for (int i = 0; i < int(frames.size()); ++i) {
        const QString name = serialFrameName(folder, i);
        koru::CImageTile32 image;
        bool ok = CompositeLayerFrame(image, doc, frames, i, base);
        // Three cases: a plain background is filled with its own colour, a checkered one answered
        // No is filled with white, and a checkered one answered Yes stays transparent.
        const bool under = !doc.IsCheckerBg() || !transparent;
        if (ok && under) {
            const uint32_t colour = doc.IsCheckerBg() ? 0xFFFFFFFFu : doc.GetBgColor();
            // Tiles are allocated before the loop, since the fill must also reach areas where the
            // frame has no pixels; tiles missing there would stay transparent.
            image.AllocateAllTiles();
            for (int row = 0; row < image.TilesY(); ++row)
                for (int col = 0; col < image.TilesX(); ++col)
                    if (koru::CImage32* tile = image.GetTile(col, row))
                        tile->BitOpAll(5, colour);
        }
        QImage picture;
        if (ok) {
            picture = QImage(image.Width(), image.Height(), QImage::Format_ARGB32);
            // The steps are chained, so the first failure, whether in allocation, copying or
            // saving, skips the rest and leads to the warning below.
            ok = !picture.isNull() && copyTile32ToQImage(image, picture, doc.GetDpi()) &&
                 picture.save(name, "PNG");
        }
        // A frame that is not written ends the export with a warning that names it.
        if (!ok) {
            // The wait ends before the box opens. Frames saved earlier stay on disk, and the
            // result counts them: a failure at index 2 returns 2.
            EndWaitCursor();
            warnOpen(QStringLiteral("Failed to save") + QStringLiteral("\n\n") + name);
            return written;
        }
        ++written;
    }
    EndWaitCursor();
    return written;
}
