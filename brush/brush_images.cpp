/*
 * Fills a brush's tip and texture slots from picture files in the two folders named by the
 * application context. The pixels go into the caller's TBrushImages, while the brush's blocks
 * receive pointers into it, so that object has to live as long as the brush draws with it.
 * LoadBrushTextures picks the route by IsUnified: the unified one ends in LoadTips for each
 * enabled block, the simple one goes through LoadTextureImage for block 0. LoadBrushTexture is a
 * separate step for the textures of the blocks, which the unified route does not load.
 */
#include "brush/brush_images.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QStringList>

#include "brush/base/paint_context.h"
#include "brush/script_globals.h"
#include "canvas/base/app_context.h"
#include "canvas/base/app_services.h"
#include "canvas/base/main_window_host.h"
#include "core/image/picture_file.h"
#include "core/blend/blend_context.h"
#include "core/image/pixel_helpers.h"
#include "core/tile/tiled_blit.h"
#include "fileio/image_read.h"
#include "fileio/document_resources.h"

namespace {

bool IsKvp(const QString& path) { return QFileInfo(path).suffix().toLower() == QLatin1String("kvp"); }

// A picture under the wait cursor; false when it cannot be read.
bool ReadUnderWaitCursor(const QString& path, koru::CImage32& image)
{
    BeginBusyCursor(true);
    const bool ok = ReadImageFile32(path, image);
    EndBusyCursor();
    return ok;
}

// Slot i belongs to tip i, so the numbering has gaps where a tip is not a bitmap: with a circle
// first and two bitmaps after it, slots 1 and 2 are filled and slot 0 stays free.
void LoadTips(TTipImageSet& set, TUnifiedBrushParams& block)
{
    // The old pictures have to go first: a tip that is skipped or cannot be read below writes no
    // slot and would otherwise keep showing the picture of the previous load.
    set.FreeAllSlots();
    block.tipImages = &set;
    const QString folder = AppContext().BrushTipFolder();
    for (int i = 0; i < block.TipCount() && i < TTipImageSet::kSlotCount; ++i) {
        const TBrushTip& tip = block.TipAt(i);
        if (tip.uType != kTipBmp)
            continue;
        if (tip.uFile.isEmpty()) {
            set.LoadSlot(koru::CImage32(), i, 0);
            continue;
        }
        const QString path = folder + tip.uFile;
        // A document fills several consecutive slots, one per layer, which does not fit the rule
        // of one slot per tip; such a tip keeps a free slot here.
        if (IsKvp(path))
            continue;
        koru::CImage32 image;
        if (ReadUnderWaitCursor(path, image))
            set.LoadSlot(image, path, i, 0);
    }
}

// The whole picture as ink values through op 0 of the 32-to-8 blit: opaque black 255, white or clear 0.
bool DarknessImage32ToImage8(const koru::CImage32& src, koru::CImage8& dst)
{
    // The blit below is told to write the full w x h, so it runs once dst is confirmed to have
    // that size.
    const int w = src.Width(), h = src.Height();
    if (w <= 0 || h <= 0 || !dst.Resize(w, h) || dst.Width() != w || dst.Height() != h)
        return false;
    TBlendContext8 ctx = InitBlendParams8(kOpCopy);
    ctx.opacity = 255;
    return koru::BltRectImage32ToImage8(&ctx, dst, 0, 0, src, 0, 0, w, h);
}

}  // namespace

int LoadBrushTexture(CBrushInfo& brush, TBrushImages& images)
{
    QElapsedTimer timer;
    timer.start();
    BeginBusyCursor(true);
    const QString folder = AppContext().BrushTextureFolder();
    int loaded = 0;
    for (int b = 0; b < TBrushImages::kBlocks; ++b) {
        TUnifiedBrushParams& block = brush.blocks[b];
        const QString& file = block.GetTextureFileName();
        const QString path = folder + file;
        // Clearing both pointers keeps the block from drawing with the texture of an earlier load.
        if (file.isEmpty() || !QFileInfo(path).isFile()) {
            block.SetTextureImages(nullptr, nullptr);
            continue;
        }
        ++loaded;
        const QString suffix = QFileInfo(file).suffix().toLower();
        if (suffix == QLatin1String("kvp")) {
            brush.LoadTextureFromFolder(b, &images.textures[b], &images.preparedTextures[b], folder);
        } else if (suffix == QLatin1String("png")) {
            QImage picture(path);
            koru::CImage32 image;
            koru::CImage8 grey;
            // The conditions run in order because each needs the output of the one before; the
            // block is pointed at its slots when all of them succeed.
            if (!picture.isNull() && copyQImageToImage32(picture, image) && DarknessImage32ToImage8(image, grey)) {
                images.textures[b].Copy(grey);
                block.SetTextureImages(&images.textures[b], &images.preparedTextures[b]);
            }
        }
    }
    // The loop leaves a block with continue and never returns, so the busy cursor begun above is
    // ended exactly once.
    EndBusyCursor();
    MainWindowHost().AddDebugLogLines(QStringList{QStringLiteral("LoadBrushTexture: ") +
                                                  QString::number(timer.elapsed()) + QStringLiteral(" [ms] ") +
                                                  QString::number(loaded) + QStringLiteral(" [texture]")});
    return loaded;
}

void LoadBrushTextures(TBrushImages& images, CBrushInfo& brush)
{
    if (brush.IsUnified())
        LoadBrushTexturesUnified(images, brush);
    else
        LoadBrushTexturesSimple(images, brush);
}

void LoadBrushTexturesUnified(TBrushImages& images, CBrushInfo& brush)
{
    for (int b = 0; b < TBrushImages::kBlocks; ++b)
        if (brush.blocks[b].uEnabled)
            LoadTips(images.tips[b], brush.blocks[b]);
}

void LoadAllTipImages(TBrushImages& images, CBrushInfo& brush)
{
    for (int b = 0; b < TBrushImages::kBlocks; ++b)
        LoadTips(images.tips[b], brush.blocks[b]);
}

void LoadBlockTipImages(TBrushImages& images, TUnifiedBrushParams* blocks, int blockIndex)
{
    // Only the index is checked, so blocks has to point at an array of at least kBlocks entries.
    if (!blocks || blockIndex < 0 || blockIndex >= TBrushImages::kBlocks)
        return;
    LoadTips(images.tips[blockIndex], blocks[blockIndex]);
}

void ReloadUnifiedTipImages(TBrushImages& images, CBrushInfo& brush, int layer)
{
    LoadBlockTipImages(images, brush.blocks, layer);
}

void LoadBrushTexturesSimple(TBrushImages& images, CBrushInfo& brush)
{
    TUnifiedBrushParams& block = brush.blocks[0];
    // Cleared first, so a kind without a bitmap file ends up with no tip set instead of an old
    // one.
    block.tipImages = nullptr;
    const QString folder = AppContext().BrushTipFolder();
    if (brush.UsesBitmapFile()) {
        const QString file = block.TipCount() > 0 ? block.TipAt(0).uFile : QString();
        LoadTextureImage(images, folder + file, brush.kind, 0);
        block.tipImages = &images.tips[0];
    }
    brush.LoadTextureFromFolder(0, &images.textures[0], &images.preparedTextures[0],
                                AppContext().BrushTextureFolder());
    if (brush.IsScript())
        ReadScriptParams(brush, false, false);
}

// The index is tested before anything changes, but the slots are freed before the file is tried: a
// false result for a valid index means the earlier pictures of that set are gone.
bool LoadTextureImage(TBrushImages& images, const QString& path, int brushKind, int index)
{
    if (index < 0 || index >= TBrushImages::kBlocks)
        return false;
    TTipImageSet& set = images.tips[index];
    set.FreeAllSlots();
    if (IsKvp(path))
        return LoadDocumentAsTipImages(set, path, brushKind);
    koru::CImage32 image;
    if (!ReadUnderWaitCursor(path, image))
        return false;
    set.LoadSlot(image, path, 0, 0);
    return true;
}
