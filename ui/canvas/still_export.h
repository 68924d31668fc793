#pragma once
// The stages of the still-image exports, each checked: the composite into tiles or one image, the flatten
// onto white, the fitted resample, the copy into a QImage and the write by the save rule. Memory that
// cannot be had (a failed allocation or the core's out-of-memory flag) makes a stage return false and
// nothing is written; the document is never changed.

#include <QImage>
#include <QString>

#include "core/image/image.h"
#include "core/tile/tiled_image.h"
#include "render/base/composite_options.h"

class CDocument;

// The export formats of the export dialog.
enum : int { kExportPng24 = 0, kExportPngAlpha = 1, kExportJpeg = 2, kExportBmp = 3 };

// The whole document into tiles of its size (band composites spread over the pool).
bool ComposeExportTiles(CDocument& document, const TCompositeOptions& options, koru::CImageTile32& out);
// The whole document into one image of its size.
bool ComposeExportImage(CDocument& document, const TCompositeOptions& options, koru::CImage32& out);
// Every tile (allocated where empty) flattened onto the opaque colour (white), alpha 255.
bool FlattenTilesOnto(koru::CImageTile32& tiles, uint32_t colour);
inline bool FlattenTilesOntoWhite(koru::CImageTile32& tiles) { return FlattenTilesOnto(tiles, 0xFFFFFFFFu); }
// The size a w x h canvas takes under the limit (FitSizeKeepAspect); false, the outputs untouched, when
// the canvas fits the limit already (the limit never enlarges).
bool ExportFittedSize(int width, int height, int limitW, int limitH, int& outW, int& outH);
// The whole of src resampled by area averaging into out of w x h.
bool ResampleExportTiles(const koru::CImageTile32& src, int w, int h, koru::CImageTile32& out);
// A picture of the image's size (ARGB32 with alpha, else RGB888) with the pixels and the resolution; a
// null picture when it cannot be made.
QImage ExportPicture(const koru::CImageTile32& tiles, bool alpha, int dpi);
QImage ExportPicture(const koru::CImage32& image, int dpi);
// The format's Qt writer name ("png", "jpg", "bmp") and file-dialog filter.
const char* ExportFormatName(int format);
QString ExportFormatFilter(int format);
// The picture written to path by the save rule (an existing file keeps every byte on failure).
bool SaveExportPicture(const QImage& picture, const QString& path, const char* format, int quality);
// The picture encoded as PNG into the temporary file, its bytes as one line of Base64 (standard alphabet,
// "=" padding) written to path by the save rule; the temporary file is removed in every case.
bool SaveBase64Png(const QImage& picture, const QString& temporary, const QString& path);
// Where an export dialog starts: the folder of the last export (else the desktop folder) + "/" + the
// document's file name without its extension ("Untitled" for a document without a name).
QString ExportProposal(const QString& documentName);
// The written file's folder, where the next export dialog starts.
void RememberExportFolder(const QString& path);
// The temporary PNG of the Base64 export: "base64_tmp.png" in the process's private temporary folder;
// empty when that folder cannot be made.
QString Base64TemporaryPath();
