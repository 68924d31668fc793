#include "fileio/timelapse_recorder.h"

#include <algorithm>

#include "core/image/rect.h"
#include "core/util/progress.h"

CTimelapseRecorder::CTimelapseRecorder() = default;

CTimelapseRecorder::~CTimelapseRecorder()
{
    Stop();
}

bool CTimelapseRecorder::Start(const QString& path, int w, int h, int fps, bool mirrorView)
{
    if (recording)
        Stop();
    width = std::clamp(w, 1, kMaxSide);
    height = std::clamp(h, 1, kMaxSide);
    framesPerSecond = std::max(fps, 1);
    mirror = mirrorView;
    fileName = path;
    renderTime = stretchTime = diffTime = addTime = 0;
    // The frame before the file, so that a frame that cannot be had creates no file.
    if (!frame.Resize(width, height) || frame.Width() != width || frame.Height() != height)
        return false;
    frame.Fill(kFrameBackground);
    previousFrame.Resize(1, 1);
    lastComposite.Resize(1, 1);
    if (!writer.Open(path, framesPerSecond, 0, true))
        return false;
    recording = true;
    return true;
}

bool CTimelapseRecorder::Tick(CTimelapseSource& source)
{
    return Capture(source, false, 1);
}

bool CTimelapseRecorder::Capture(CTimelapseSource& source, bool force, int delayNumerator)
{
    if (!recording)
        return false;
    const int64_t now = GetElapsedMs();
    if (source.IsTransformActive() || source.HasPendingEdit())
        return false;
    if (!force && now - lastCaptureTime < 1000 / framesPerSecond)
        return false;

    int64_t t = GetElapsedMs();
    const koru::CImage32& composite = source.GetFittedComposite(2 * width, 2 * height, mirror, true);
    renderTime += GetElapsedMs() - t;
    // A document too small to be composed leaves the image unrendered.
    if (composite.Width() < 2 || composite.Height() < 2)
        return false;
    if (!force && composite.Equals(lastComposite))
        return false;

    t = GetElapsedMs();
    const TRect fit = GetFitRect(width, height, composite.Width(), composite.Height());
    const int fw = std::clamp(fit.w, 1, width), fh = std::clamp(fit.h, 1, height);
    // StretchFrom maps the whole source onto the whole destination: the composite is scaled to its own
    // image of the fitted size, then copied centred into the frame.
    if (!scaled.Resize(fw, fh) || scaled.Width() != fw || scaled.Height() != fh)
        return false;
    scaled.StretchFrom(composite, 0, 0, fw, fh, 3, nullptr);
    frame.Fill(kFrameBackground);
    frame.CopyImage(width / 2 - fw / 2, height / 2 - fh / 2, scaled);
    stretchTime += GetElapsedMs() - t;

    bool written = false;
    if (writer.GetFrameCount() == 0) {
        t = GetElapsedMs();
        written = writer.AddWholeFrame(frame, delayNumerator);
        addTime += GetElapsedMs() - t;
    } else {
        t = GetElapsedMs();
        const TRect changed = frame.GetDiffRect(previousFrame);
        diffTime += GetElapsedMs() - t;
        // An unchanged frame would need an fcTL of no pixels, which APNG does not allow.
        if (!changed.IsEmpty()) {
            t = GetElapsedMs();
            written = writer.AddFrame(frame, changed, delayNumerator);
            addTime += GetElapsedMs() - t;
        }
    }
    lastCaptureTime = now;
    lastComposite.Copy(composite);
    if (written)
        previousFrame.Copy(frame);
    return written;
}

bool CTimelapseRecorder::Stop()
{
    if (!recording)
        return false;
    recording = false;
    const bool added = writer.AddWholeFrame(frame, framesPerSecond);
    return writer.Close() && added;
}
