// The canvas window's animation exports: an animated GIF and an APNG of the document's frames (each top-level
// layer or folder, held for its frame count, the base layer under every frame when the animation has one).
// Each file is written by the save rule, so a failure leaves an old file as it was and is shown with the
// path; a frame that cannot be had shows the memory message. The document is never changed.

#include <QDialog>
#include <QEventLoop>
#include <QFileInfo>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/interface_helpers.h"
#include "canvas/base/app_services.h"
#include "canvas/canvas_controller.h"
#include "core/util/file_error.h"
#include "core/util/file_system.h"
#include "core/util/memory.h"
#include "core/util/parallel_for.h"
#include "document/animation.h"
#include "document/document.h"
#include "document/layer.h"
#include "fileio/apng_writer.h"
#include "fileio/gif_encoder.h"
#include "fileio/gif_export.h"
#include "fileio/mp4_encoder.h"
#include "i18n/save_close_texts.h"
#include "render/band_composition.h"
#include "ui/canvas/animation_frames.h"
#include "ui/canvas/canvas_prompts.h"
#include "ui/canvas/still_export.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/dialogs/dialog_support.h"
#include "ui/dialogs/export/dialog_animation_export.h"
#include "ui/dialogs/export/dialog_mp4.h"
#include "ui/widget_central.h"

namespace {

struct TFrameList {
    std::vector<int> frames;
    int base = 0;
};

TFrameList FramesOf(const CDocument& doc)
{
    TFrameList list;
    if (const CAnimation* animation = doc.GetAnimation())
        animation->GetFramesExceptBase(list.frames, list.base);
    return list;
}

int AnimationFps(const CDocument& doc) { return doc.GetAnimation() ? doc.GetAnimation()->GetFps() : 24; }

// How many animation frames frame i stays: its layer's hold count, 1 when the index names no layer.
int HoldOf(const CDocument& doc, const TFrameList& list, int i)
{
    const int index = list.frames[size_t(i)];
    const CLayer* layer = index >= 0 && index < doc.GetLayerCount() ? doc.GetLayer(index) : nullptr;
    return layer ? std::clamp(layer->GetFrameNum(), 1, 9999) : 1;
}

// The colour a frame is flattened onto: the document's background when it is opaque, else white.
uint32_t FlattenColour(const CDocument& doc) { return doc.IsCheckerBg() ? 0xFFFFFFFFu : doc.GetBgColor(); }

// Frame i rendered, flattened onto the colour when asked, as one image; false when memory ran out.
bool RenderFrame(CDocument& doc, const TFrameList& list, int i, bool flatten, uint32_t colour, koru::CImage32& out)
{
    koru::COutOfMemoryWatch watch;
    koru::CImageTile32 tiles;
    if (!CompositeLayerFrame(tiles, doc, list.frames, i, list.base))
        return false;
    if (flatten && !FlattenTilesOnto(tiles, colour))
        return false;
    return tiles.CopyToImage(out) && !out.IsOnInlineBuffer() && !watch.Failed();
}

struct TPictureTask {
    CDocument* doc;
    const TFrameList* list;
    int index;
    uint32_t colour;
    QImage* picture;
};

void RenderPictureTask(void* param)
{
    auto* task = static_cast<TPictureTask*>(static_cast<koru::TParallelFuncParam*>(param)->task);
    koru::CImage32 frame;
    if (RenderFrame(*task->doc, *task->list, task->index, true, task->colour, frame))
        *task->picture = ExportPicture(frame, 0);
}

}  // namespace

bool RenderAnimationPictures(CDocument& doc, std::vector<QImage>& pictures)
{
    const TFrameList list = FramesOf(doc);
    pictures.assign(list.frames.size(), QImage());
    std::vector<TPictureTask> tasks(list.frames.size());
    std::vector<void*> pointers;
    const uint32_t colour = FlattenColour(doc);
    for (size_t i = 0; i < tasks.size(); ++i) {
        tasks[i] = {&doc, &list, int(i), colour, &pictures[i]};
        pointers.push_back(&tasks[i]);
    }
    koru::COutOfMemoryWatch watch;
    CParallelRunner runner(RenderPictureTask);
    runner.Run(pointers);
    const bool ok = !watch.Failed() &&
                    std::none_of(pictures.begin(), pictures.end(), [](const QImage& p) { return p.isNull(); });
    if (!ok)
        pictures.clear();
    return ok;
}

bool WidgetCanvas::exportAnimatedGif()
{
    CDocument* doc = DocumentOf(this);
    if (!doc)
        return false;
    TCanvasPrompts& prompts = CanvasPrompts();
    const QString path = prompts.saveFile(this, trSaveClose(kSaveCloseGifTitle), ExportProposal(doc->GetName()),
                                          QStringLiteral("Animated GIF (*.gif)"));
    if (path.isEmpty())
        return false;
    const TFrameList list = FramesOf(*doc);
    DialogAGIF dialog;
    dialog.setFrameRate(AnimationFps(*doc));
    if (prompts.exec(&dialog) != QDialog::Accepted)
        return false;
    if (list.frames.empty())
        return true;
    const int fps = dialog.frameRate();
    const bool loop = dialog.isInfiniteLoop();
    const int w = doc->GetWidth();
    const int h = doc->GetHeight();
    bool noMemory = false;
    const CFileErrorScope errors;
    const bool saved = SaveFileReplace(path, [&](const QString& newPath) {
        FILE* file = OpenFileW(newPath, "wb");
        CGifEncoder encoder;
        if (!file || !encoder.Begin(file, w, h, loop ? 1 : 0, false)) {
            if (file)
                std::fclose(file);
            return false;
        }
        for (int i = 0; i < int(list.frames.size()); ++i) {
            CWaitCursorScope wait;
            koru::CImage32 picture;
            std::vector<uint8_t> rgba;
            if (!RenderFrame(*doc, list, i, true, FlattenColour(*doc), picture) || !PackGifRgba(picture, rgba)) {
                noMemory = true;
                return false;
            }
            if (!encoder.WriteFrame(rgba.data(), w, h, GetGifDelayOfHeldFrames(HoldOf(*doc, list, i), fps), 8, false))
                return false;
        }
        return encoder.Finish();
    });
    if (noMemory) {
        WarnExport(trSaveClose(kSaveCloseNoMemory));
    } else if (!saved) {
        WarnSaveFailed(path, errors.Error());
    } else {
        dialog.rememberValues();
        RememberExportFolder(path);
    }
    return true;
}

bool WidgetCanvas::exportApng()
{
    CDocument* doc = DocumentOf(this);
    if (!doc)
        return false;
    TCanvasPrompts& prompts = CanvasPrompts();
    const QString path = prompts.saveFile(this, trSaveClose(kSaveCloseApngTitle), ExportProposal(doc->GetName()),
                                          QStringLiteral("APNG (*.png)"));
    if (path.isEmpty())
        return false;
    const TFrameList list = FramesOf(*doc);
    DialogAPNG dialog;
    dialog.setFrameRate(AnimationFps(*doc));
    if (prompts.exec(&dialog) != QDialog::Accepted)
        return false;
    if (list.frames.empty())
        return true;
    const int fps = dialog.frameRate();
    const bool transparent = dialog.isTransparent();
    const bool loop = dialog.isInfiniteLoop();
    const int count = dialog.loopCount();
    // An opaque background is always composited in; a transparent one is kept only when asked for.
    const bool flatten = !doc->IsCheckerBg() || !transparent;
    bool noMemory = false;
    const CFileErrorScope errors;
    const bool saved = SaveFileReplace(path, [&](const QString& newPath) {
        CApngWriter writer;
        if (!writer.Open(newPath, fps, loop ? 0 : count))
            return false;
        for (int i = 0; i < int(list.frames.size()); ++i) {
            CWaitCursorScope wait;
            koru::CImage32 picture;
            if (!RenderFrame(*doc, list, i, flatten, FlattenColour(*doc), picture)) {
                noMemory = true;
                return false;
            }
            if (!writer.AddWholeFrame(picture, HoldOf(*doc, list, i)))
                return false;
        }
        return writer.Close();
    });
    if (noMemory) {
        WarnExport(trSaveClose(kSaveCloseNoMemory));
    } else if (!saved) {
        WarnSaveFailed(path, errors.Error());
    } else {
        dialog.rememberValues();
        RememberExportFolder(path);
    }
    return true;
}

void WidgetCanvas::exportMp4()
{
    CDocument* doc = DocumentOf(this);
    if (!doc)
        return;
    TCanvasPrompts& prompts = CanvasPrompts();
    const QString path = prompts.saveFile(this, trSaveClose(kSaveCloseMp4Title), ExportProposal(doc->GetName()),
                                          QStringLiteral("MP4 (*.mp4)"));
    if (path.isEmpty())
        return;
    const TFrameList list = FramesOf(*doc);
    DialogMP4 dialog(this);
    dialog.setFrameRate(AnimationFps(*doc));
    if (prompts.exec(&dialog) != QDialog::Accepted || list.frames.empty())
        return;
    const int fps = dialog.frameRate();

    // Every frame is had before ffmpeg starts; one that cannot be had ends the export. Holds do not lengthen
    // frames in the video.
    Mp4Encoder encoder;
    bool failed = false;
    bool noMemory = false;
    {
        CWaitCursorScope wait;
        std::vector<QImage> pictures;
        noMemory = !RenderAnimationPictures(*doc, pictures);
        for (QImage& picture : pictures)
            encoder.appendFrame(picture);
    }
    if (noMemory) {
        WarnExport(trSaveClose(kSaveCloseNoMemory));
        return;
    }
    // The wait runs inside the processing pair, so that neither this window nor the main window closes.
    QEventLoop loop;
    QObject::connect(&encoder, &Mp4Encoder::error, &loop, [&failed] { failed = true; });
    QObject::connect(&encoder, &Mp4Encoder::finished, &loop, &QEventLoop::quit);
    beginProcessing();
    {
        CWaitCursorScope wait;
        encoder.start(path, fps, QString());
        if (encoder.isRunning())
            loop.exec();
    }
    endProcessing();
    if (failed || !QFileInfo(path).isFile())
        WarnSaveFailed(path);
    else
        RememberExportFolder(path);
}
