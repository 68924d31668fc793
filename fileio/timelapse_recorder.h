#pragma once
// Records the painting of a document as an APNG: at every tick of its canvas window it takes a frame when
// enough time has passed and the picture changed, draws the document fitted into a fixed frame on a dark
// grey background, and appends it, the first frame whole and every later one as the rectangle in which it
// differs from the frame before (blend source, dispose none). Every captured frame lasts 1 / fps seconds;
// Stop appends the last frame once more, lasting one second. The file grows in place (CApngWriter's
// growsInPlace): killed at any moment, it is the complete animation of the frames finished before.

#include <QString>

#include <cstdint>

#include "core/image/image.h"
#include "fileio/apng_writer.h"
#include "fileio/base/timelapse_source.h"

class CTimelapseRecorder;
using CTimeLapseRecorder = CTimelapseRecorder;

class CTimelapseRecorder {
public:
    static constexpr int kMaxSide = 2048;
    static constexpr uint32_t kFrameBackground = 0xFF202020u;

    CTimelapseRecorder();
    // Stop.
    ~CTimelapseRecorder();
    CTimelapseRecorder(const CTimelapseRecorder&) = delete;
    CTimelapseRecorder& operator=(const CTimelapseRecorder&) = delete;

    // Opens the file (delay denominator framesPerSecond, endless) and starts recording; a recording under
    // way is stopped first. Sides are cut to 1..2,048, a rate below 1 counts as 1; the frame starts filled
    // with the background. False, not recording, when the file cannot be created or the frame allocated.
    bool Start(const QString& path, int width, int height, int framesPerSecond, bool mirror);
    // Capture, not forced, delay numerator 1.
    bool Tick(CTimelapseSource& source);
    // Takes and writes one frame; true when a frame was written. Refused while a transform or a pending edit
    // is under way and, unless forced, before 1000 / fps ms have passed since the last capture or when the
    // composite equals the last one. A frame equal to the one written last is not written (the capture still
    // counts).
    bool Capture(CTimelapseSource& source, bool force, int delayNumerator);
    // When recording: the last frame once more lasting one second, then the file finished. True when the
    // recording was finished without a write error; false without a recording.
    bool Stop();

    // The canvas window's names: Begin is Start, Finish is Stop.
    bool Begin(const QString& path, int width, int height, int framesPerSecond, bool mirror)
    {
        return Start(path, width, height, framesPerSecond, mirror);
    }
    bool Finish() { return Stop(); }
    // The path of the last Start.
    const QString& GetFileName() const { return fileName; }

    bool IsRecording() const { return recording; }
    const koru::CImage32& GetFrame() const { return frame; }
    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    int GetFramesPerSecond() const { return framesPerSecond; }
    // Milliseconds spent, since Start, composing, scaling, comparing and writing.
    int64_t GetRenderTime() const { return renderTime; }
    int64_t GetStretchTime() const { return stretchTime; }
    int64_t GetDiffTime() const { return diffTime; }
    int64_t GetAddTime() const { return addTime; }

private:
    CApngWriter writer;
    QString fileName;
    bool recording = false;
    koru::CImage32 frame;
    koru::CImage32 previousFrame;
    koru::CImage32 lastComposite;
    // The composite scaled to the fitted size, before it is centred in the frame.
    koru::CImage32 scaled;
    int64_t lastCaptureTime = 0;
    int width = 1;
    int height = 1;
    int framesPerSecond = 1;
    bool mirror = false;
    int64_t renderTime = 0;
    int64_t stretchTime = 0;
    int64_t diffTime = 0;
    int64_t addTime = 0;
};
