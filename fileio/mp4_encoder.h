#pragma once
// MP4 export through an outside ffmpeg program: the queued frames are written as numbered PNG files into a
// temporary folder, in parallel on the global thread pool, then ffmpeg, started as a child process in that
// folder with an argument list (never through a shell), encodes them to H.264 and the video replaces the
// destination once it is complete. Every job ends with exactly one finished(), preceded by error() when it
// failed or was cancelled.

#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>

class Mp4EncoderPrivate;

class Mp4Encoder : public QObject {
    Q_OBJECT

public:
    explicit Mp4Encoder(QObject* parent = nullptr);
    // Stops a job as cancel() does.
    ~Mp4Encoder() override;

    // Starts a job on the queued frames (the queue becomes empty). ffmpegPath empty: the program is found
    // by GetMp4FfmpegProgram.
    void start(const QString& path, int frameRate, const QString& ffmpegPath);
    bool isRunning() const;

signals:
    void preparingProgress(int done, int total);
    void encodingProgress(int done, int total);
    void finished();
    void error();

public slots:
    // Queues a copy of the frame; an odd width or height loses its rightmost column or bottom row (the
    // 4:2:0 encoding needs even sides). Any thread may call it.
    void appendFrame(const QImage& frame);
    void clear();
    // Stops the job: frames not yet written are skipped, a running ffmpeg is killed.
    void cancel();

private:
    void onImagesWritten();
    void onStandardError();
    void onProcessFinished(int exitCode, int exitStatus);
    void onProcessFailedToStart();
    // Removes the temporary folder, emits finished() and clears the running flag.
    void endJob(bool failed);

    Mp4EncoderPrivate* d;
    friend class Mp4EncoderPrivate;
};

// The ffmpeg program: the configured path when not empty, else the application folder's
// "/ffmpeg/bin/ffmpeg" when that is an executable, else the one found on PATH (else the application
// folder's path, which then fails the executable check).
QString GetMp4FfmpegProgram(const QString& configured);
// The H.264 encoder: "libopenh264" when the program lists it among its encoders, else "libx264".
QString GetMp4VideoEncoder(const QString& program);
// ffmpeg's arguments for a job at the frame rate.
QStringList GetMp4FfmpegArguments(int frameRate, const QString& videoEncoder);
