/*
 * Carries a still export from document to written file in separate stages that the caller chains:
 * compose, optionally flatten or resample, copy into a QImage, then save. Each stage reports
 * failure by false or a null picture, and the save functions refuse a null picture, so a failed
 * copy cannot reach the disk. The memory-heavy stages run under a COutOfMemoryWatch, because some
 * of their calls give no result of their own. The last export folder is kept in the application
 * settings between exports.
 */
#include "ui/canvas/still_export.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <vector>

#include "app/interface_helpers.h"
#include "canvas/base/app_services.h"
#include "core/image/rect.h"
#include "core/util/file_system.h"
#include "core/util/memory.h"
#include "document/document.h"
#include "render/band_composition.h"

bool ComposeExportTiles(CDocument& document, const TCompositeOptions& options, koru::CImageTile32& out)
{
    // The watch stands before Resize so that it covers every allocation of the stage, and it is
    // asked last.
    koru::COutOfMemoryWatch watch;
    if (!out.Resize(document.GetWidth(), document.GetHeight()))
        return false;
    const bool composed = CompositeDocumentToTiles(document, out, options);
    return composed && !watch.Failed();
}

bool ComposeExportImage(CDocument& document, const TCompositeOptions& options, koru::CImage32& out)
{
    koru::COutOfMemoryWatch watch;
    if (!out.Resize(document.GetWidth(), document.GetHeight()))
        return false;
    const bool composed = CompositeDocumentToImage(document, out, options, nullptr);
    // An image left on its inline buffer counts as a failure even when the compositor reports
    // success.
    return composed && !out.IsOnInlineBuffer() && !watch.Failed();
}

bool FlattenTilesOnto(koru::CImageTile32& tiles, uint32_t colour)
{
    koru::COutOfMemoryWatch watch;
    for (int row = 0; row < tiles.TilesY(); ++row)
        for (int col = 0; col < tiles.TilesX(); ++col) {
            // Empty tiles are allocated as well, since a skipped one would not receive the colour.
            // On false the tiles before this one are already flattened, so the caller has to
            // discard the whole set.
            koru::CImage32* tile = tiles.TileAllocChecked(col, row);
            if (!tile)
                return false;
            tile->BitOpAll(5, colour);
        }
    return !watch.Failed();
}

bool ExportFittedSize(int width, int height, int limitW, int limitH, int& outW, int& outH)
{
    // Both sides must fit for the early return: an 800 x 600 canvas under a limit of 1000 x 500
    // goes on to be fitted, because its height is over.
    if (limitW >= width && limitH >= height)
        return false;
    TRect fitted;
    FitSizeKeepAspect(limitW, limitH, width, height, fitted);
    outW = fitted.w;
    outH = fitted.h;
    return true;
}

bool ResampleExportTiles(const koru::CImageTile32& src, int w, int h, koru::CImageTile32& out)
{
    koru::COutOfMemoryWatch watch;
    // A size below one pixel is refused before out is touched. out must not be the same object as
    // src, as it is resized before src is read.
    if (w < 1 || h < 1 || !out.Resize(w, h))
        return false;
    // No result is taken from the stretch, so the watch is what reveals a failure in it.
    out.StretchFrom(src, 0, 0, w, h, 3, nullptr);
    return !watch.Failed();
}

QImage ExportPicture(const koru::CImageTile32& tiles, bool alpha, int dpi)
{
    QImage picture(tiles.Width(), tiles.Height(), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB888);
    // QImage signals a failed allocation by a null image, so this is tested before any pixels are
    // copied.
    if (picture.isNull() || picture.width() != tiles.Width() || picture.height() != tiles.Height() ||
        !copyTileImageToQImage(tiles, picture, dpi))
        return QImage();
    return picture;
}

QImage ExportPicture(const koru::CImage32& image, int dpi)
{
    QImage picture(image.Width(), image.Height(), QImage::Format_ARGB32);
    if (picture.isNull() || picture.width() != image.Width() || picture.height() != image.Height() ||
        !copyImage32ToQImage(image, picture, dpi))
        return QImage();
    return picture;
}

const char* ExportFormatName(int format)
{
    // Both PNG formats, and values outside the enum, end as "png"; whether alpha is kept is
    // decided by ExportPicture's alpha argument.
    return format == kExportJpeg ? "jpg" : format == kExportBmp ? "bmp" : "png";
}

QString ExportFormatFilter(int format)
{
    return format == kExportJpeg  ? QStringLiteral("JPEG (*.jpg)")
           : format == kExportBmp ? QStringLiteral("Bitmap (*.bmp)")
                                  : QStringLiteral("PNG (*.png)");
}

bool SaveExportPicture(const QImage& picture, const QString& path, const char* format, int quality)
{
    if (picture.isNull())
        return false;
    // The lambda must write to newPath, not to path, or the replace rule is bypassed. The format
    // is passed explicitly, so the suffix of newPath does not matter.
    return SaveFileReplace(path, [&](const QString& newPath) { return picture.save(newPath, format, quality); });
}

QString Base64TemporaryPath()
{
    const QString folder = GetPrivateTempFolder();
    // The name is joined without a separator, so the folder string has to end with one.
    return folder.isEmpty() ? QString() : folder + QStringLiteral("base64_tmp.png");
}

bool SaveBase64Png(const QImage& picture, const QString& temporary, const QString& path)
{
    bool saved = false;
    if (!picture.isNull() && !temporary.isEmpty() && picture.save(temporary, "png")) {
        QFile file(temporary);
        QByteArray bytes;
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
        // Closed before the removal below, since Windows does not delete a file that is still open
        // in this way.
        file.close();
        if (!bytes.isEmpty()) {
            // Three bytes become four characters, so a PNG of 300 bytes gives 400 characters of
            // text.
            const QByteArray text = bytes.toBase64();
            saved = SaveBytesReplace(path, reinterpret_cast<const uint8_t*>(text.constData()), uint32_t(text.size()));
        }
    }
    // Reached on failure too, because a failed save can leave a partial temporary file behind.
    if (!temporary.isEmpty())
        RemoveFile(temporary);
    return saved;
}

namespace {

// Read by ExportProposal and written by RememberExportFolder; both have to use the same key.
constexpr const char* kExportFolderKey = "main/exportFolder";

}  // namespace

QString ExportProposal(const QString& documentName)
{
    const QString folder =
        dialogFolder(QString::fromStdString(AppSettings().GetString(kExportFolderKey, std::string())));
    const QString title = ReplaceExtension(GetFileName(documentName), QString());
    return folder + QLatin1Char('/') + (title.isEmpty() ? QStringLiteral("Untitled") : title);
}

void RememberExportFolder(const QString& path)
{
    // The path is made absolute so that it does not depend on the working directory later. It is
    // stored as UTF-8, which is what QString::fromStdString expects in ExportProposal, so
    // non-ASCII folder names survive.
    AppSettings().SetString(kExportFolderKey, QFileInfo(path).absolutePath().toUtf8().toStdString());
}
