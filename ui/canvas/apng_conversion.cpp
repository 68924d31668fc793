// The APNG-to-GIF conversion: the options dialog, then the frames read one by one and written (kept or
// dropped to fit a length) into an endlessly looping GIF by the save rule.

#include <QDialog>
#include <QFileInfo>

#include <cstdio>
#include <vector>

#include "app/interface_helpers.h"
#include "core/util/file_error.h"
#include "core/util/file_system.h"
#include "core/util/memory.h"
#include "core/util/progress.h"
#include "fileio/apng_reader.h"
#include "fileio/gif_encoder.h"
#include "fileio/gif_export.h"
#include "i18n/save_close_texts.h"
#include "i18n/tool_texts.h"
#include "ui/canvas/canvas_prompts.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/dialogs/export/dialog_animation_export.h"
#include "ui/main_window.h"
#include "ui/main_window_global.h"
#include "ui/widget_central.h"

// Returns one of the kGifConversion codes. The result starts as done, and the writing lambda
// changes it for a bad source or lack of memory; a limit of 0 or less keeps all usable frames.
int writeGifFromApng(const QString& apngPath, const QString& gifPath, int limitSeconds, double playSeconds)
{
    int width = 0, height = 0, frames = 0, plays = 0;
    if (!GetApngInfo(apngPath, width, height, frames, plays))
        return kGifConversionSourceFailed;
    double limit = limitSeconds > 0 ? limitSeconds : 0.0;
    // An animation that already fits is not thinned out. From here on a limit of 0 means that no
    // frame is dropped for length.
    if (playSeconds <= limit)
        limit = 0.0;
    const double ratio = limit > 0.0 && playSeconds > 0.0 ? limit / playSeconds : 0.0;
    int result = kGifConversionDone;
    // The returns inside the lambda only leave the lambda, so endProcessing below is reached after
    // failures as well.
    beginProcessing();
    const bool saved = SaveFileReplace(gifPath, [&](const QString& newPath) {
        CApngReader reader;
        if (!reader.Open(apngPath)) {
            result = kGifConversionSourceFailed;
            return false;
        }
        FILE* file = OpenFileW(newPath, "wb");
        CGifEncoder encoder;
        if (!file || !encoder.Begin(file, width, height, 1, false)) {
            if (file)
                std::fclose(file);
            return false;
        }
        double acc = 1.0;
        int written = 0;
        bool more = true;
        while (more) {
            koru::CImage32 frame;
            bool got = false;
            int index = 0, numerator = 0, denominator = 0;
            // A call may bring no frame although more follow, and the last frame may come together
            // with more = false. So got decides whether there is a frame to handle, and more is
            // tested only at the loop's head.
            more = reader.ReadChunk(frame, got, index, numerator, denominator);
            if (!got)
                continue;
            // A frame with a negative delay is left out entirely and doesn't advance acc.
            const int delay = GetGifDelayOfApngFrame(numerator, denominator);
            if (delay < 0)
                continue;
            // acc gains ratio per frame and pays 1 for each one written. For 12 seconds cut to 6
            // the ratio is 0.5: frame 0 is written and acc goes 1, 0, 0.5; frame 1 is dropped and
            // acc reaches 1, so frame 2 is written, and so on. Written frames keep their own
            // delay, which is why dropping half of them halves the length. The animation's last
            // frame is kept whatever acc says, so the GIF ends on the same picture.
            if (limit == 0.0 || acc >= 1.0 || index + 1 == frames) {
                std::vector<uint8_t> rgba;
                if (!PackGifRgba(frame, rgba)) {
                    result = kGifConversionNoMemory;
                    return false;
                }
                if (!encoder.WriteFrame(rgba.data(), width, height, delay, 8, false))
                    return false;
                ++written;
                acc -= 1.0;
            }
            ReportProgressPercent(progressCallback, frames > 0 ? index * 100.0 / frames : 0.0);
            acc += ratio;
        }
        // The loop also ends when reading fails, so the failure is checked here and frames written
        // so far don't count as success. A source without one usable frame is treated the same
        // way.
        if (reader.HasFailed() || written == 0) {
            result = kGifConversionSourceFailed;
            return false;
        }
        return encoder.Finish();
    });
    endProcessing();
    // A failure the lambda gave no reason for, such as opening, encoding or finishing the file,
    // counts as a write failure.
    if (!saved && result == kGifConversionDone)
        result = kGifConversionWriteFailed;
    return result;
}

// Reads the source's data first, since the dialog shows its frame count and length, then asks for
// the limit and the target file. Cancelling either prompt ends without a message.
void convertApngToGif(const QString& path)
{
    TCanvasPrompts& prompts = CanvasPrompts();
    QWidget* parent = mainWindow;
    const QString openFailed = trTool(67) + QStringLiteral("\n\n") + path;
    int width = 0, height = 0, frames = 0, plays = 0;
    if (!GetApngInfo(path, width, height, frames, plays)) {
        prompts.warn(parent, openFailed);
        return;
    }
    const double playSeconds = GetApngDuration(path);
    DialogConvertGif dialog;
    dialog.setTexts(trSaveClose(25) + QStringLiteral("  ") + path,
                    QString::number(frames) + QLatin1Char(' ') + trSaveClose(23) + QStringLiteral("  ") +
                        QString::number(playSeconds, 'f', 1) + QLatin1Char(' ') + trSaveClose(24));
    if (prompts.exec(&dialog) != QDialog::Accepted)
        return;
    const int limit = dialog.limitSeconds();
    const QFileInfo info(path);
    // The suggested name is the source's path without its last suffix: walk.cycle.png gives
    // walk.cycle in the same folder.
    const QString gifPath = prompts.saveFile(parent, QString(),
                                             info.absolutePath() + QLatin1Char('/') + info.completeBaseName(),
                                             QStringLiteral("Animation GIF (*.gif)"));
    if (gifPath.isEmpty())
        return;
    // The system's reason of a failed write goes into the box, as for every other save.
    const CFileErrorScope errors;
    // A source that fails only during the conversion gets the same message as one that could not
    // be read at the start; success shows none.
    switch (writeGifFromApng(path, gifPath, limit, playSeconds)) {
    case kGifConversionSourceFailed:
        prompts.warn(parent, openFailed);
        break;
    case kGifConversionNoMemory:
        prompts.warn(parent, trSaveClose(kSaveCloseNoMemory));
        break;
    case kGifConversionWriteFailed:
        prompts.warn(parent, SaveFailedText(gifPath, errors.Error()));
        break;
    default:
        break;
    }
}
