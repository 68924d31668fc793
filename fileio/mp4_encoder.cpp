#include "fileio/mp4_encoder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHash>
#include <QImageWriter>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVector>
#include <QtConcurrent/QtConcurrentMap>

#include <atomic>
#include <memory>

#include "core/util/file_system.h"

namespace {

// The file ffmpeg writes inside the temporary folder.
const char kMp4OutputName[] = "out.mp4";
// zlib level of the temporary PNG frames.
constexpr int kMp4FrameCompression = 1;

}  // namespace

class Mp4EncoderPrivate {
public:
    explicit Mp4EncoderPrivate(Mp4Encoder* encoder) : owner(encoder) {}

    // One frame of the job as "<folder>/<i in six digits>.png"; skipped once the job is stopped.
    void WriteMp4FrameTask(int i)
    {
        if (!running.load())
            return;
        const QString file = folderPath + QStringLiteral("/%1.png").arg(i, 6, 10, QLatin1Char('0'));
        // The frames are read once by ffmpeg and then deleted: zlib's fastest level (lossless as every
        // other) keeps the compression from dominating the job.
        QImageWriter writer(file, QByteArrayLiteral("png"));
        writer.setCompression(kMp4FrameCompression);
        if (writer.write(jobFrames.at(i))) {
            int done = 0;
            {
                QMutexLocker lock(&mutex);
                done = ++progress;
            }
            emit owner->preparingProgress(done, total);
        } else {
            qDebug() << "cannot write temporary image:" << file;
        }
    }

    Mp4Encoder* owner;
    std::atomic<bool> running{false};
    int total = 0;
    int progress = 0;
    QMutex mutex;
    QProcess process;
    QList<QImage> frames;
    const QString outputName = QString::fromLatin1(kMp4OutputName);
    QFutureWatcher<void> imageJob;

    // The job under way.
    QList<QImage> jobFrames;
    QVector<int> jobIndices;
    std::unique_ptr<QTemporaryDir> folder;
    QString folderPath;
    QString destination;
    int frameRate = 12;
};

Mp4Encoder::Mp4Encoder(QObject* parent) : QObject(parent), d(new Mp4EncoderPrivate(this))
{
    connect(&d->imageJob, &QFutureWatcher<void>::finished, this, &Mp4Encoder::onImagesWritten);
}

Mp4Encoder::~Mp4Encoder()
{
    cancel();
    delete d;
}

bool Mp4Encoder::isRunning() const { return d->running.load(); }

void Mp4Encoder::appendFrame(const QImage& frame)
{
    const int w = frame.width() & ~1, h = frame.height() & ~1;
    const QImage copy = (w == frame.width() && h == frame.height()) ? frame : frame.copy(0, 0, w, h);
    QMutexLocker lock(&d->mutex);
    d->frames.append(copy);
}

void Mp4Encoder::clear()
{
    QMutexLocker lock(&d->mutex);
    d->frames.clear();
}

void Mp4Encoder::start(const QString& path, int frameRate, const QString& ffmpegPath)
{
    // One job at a time: a second start fails, and the job under way ends as cancelled.
    if (d->imageJob.isRunning() || d->process.state() != QProcess::NotRunning) {
        emit error();
        emit finished();
        d->running = false;
        return;
    }
    d->running = true;
    if (d->progress != 0) {
        d->progress = 0;
        emit preparingProgress(0, d->total);
    }
    d->destination = path;
    d->frameRate = frameRate;
    const QString temp = GetPrivateTempFolder();
    d->folder.reset(temp.isEmpty() ? nullptr : new QTemporaryDir(temp + QStringLiteral("mp4-XXXXXX")));
    if (!d->folder || !d->folder->isValid()) {
        qDebug() << "cannnot create temporary directory";
        endJob(true);
        return;
    }
    d->folderPath = d->folder->path();
    const QString program = GetMp4FfmpegProgram(ffmpegPath);
    d->process.setProgram(program);
    if (!QFileInfo(program).isExecutable() || QFileInfo(program).isDir()) {
        qDebug() << "invalid ffmpeg executable:" << program;
        endJob(true);
        return;
    }
    {
        QMutexLocker lock(&d->mutex);
        d->jobFrames.clear();
        d->jobFrames.swap(d->frames);
        d->total = d->jobFrames.size();
    }
    d->jobIndices.resize(d->total);
    for (int i = 0; i < d->total; ++i)
        d->jobIndices[i] = i;
    Mp4EncoderPrivate* p = d;
    d->imageJob.setFuture(QtConcurrent::map(d->jobIndices, [p](int& i) { p->WriteMp4FrameTask(i); }));
}

void Mp4Encoder::onImagesWritten()
{
    d->jobFrames.clear();
    if (!d->running.load()) {
        endJob(true);
        return;
    }
    QObject::disconnect(&d->process, nullptr, this, nullptr);
    d->process.setArguments(GetMp4FfmpegArguments(d->frameRate, GetMp4VideoEncoder(d->process.program())));
    d->process.setWorkingDirectory(d->folderPath);
    connect(&d->process, &QProcess::readyReadStandardError, this, &Mp4Encoder::onStandardError);
    connect(&d->process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            [this](int code, QProcess::ExitStatus status) { onProcessFinished(code, int(status)); });
    connect(&d->process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            onProcessFailedToStart();
    });
    d->process.start(QIODevice::ReadWrite);
}

void Mp4Encoder::onStandardError()
{
    static const QRegularExpression frameCount(QStringLiteral("^frame= *(\\d+)"));
    const QString text = QString::fromUtf8(d->process.readAllStandardError());
    const QRegularExpressionMatch match = frameCount.match(text);
    if (!match.hasMatch())
        return;
    const int n = match.captured(1).toInt();
    if (n != d->progress) {
        d->progress = n;
        emit encodingProgress(n, d->total);
    }
}

void Mp4Encoder::onProcessFinished(int exitCode, int exitStatus)
{
    bool failed = true;
    const QString video = d->folderPath + QLatin1Char('/') + d->outputName;
    const QFileInfo target(d->destination);
    if (!d->running.load()) {
        // stopped
    } else if (exitCode != 0 || exitStatus != QProcess::NormalExit) {
        qDebug() << "ffmpeg error:" << exitCode << exitStatus << QString::fromUtf8(d->process.readAllStandardError());
    } else if (target.exists() && (target.isDir() || !target.isWritable())) {
        qDebug() << "cannnot remove file:" << d->destination;
    } else if (!CopyFileReplace(video, d->destination)) {
        // A copy beside the destination renamed over it: the old file stays until the new one is whole.
        qDebug() << "cannot rename to" << d->destination;
    } else {
        failed = false;
        if (d->progress != 100) {
            d->progress = 100;
            emit encodingProgress(100, d->total);
        }
    }
    endJob(failed);
}

void Mp4Encoder::onProcessFailedToStart()
{
    qDebug() << "ffmpeg error:" << d->process.errorString();
    endJob(true);
}

void Mp4Encoder::endJob(bool failed)
{
    if (failed)
        emit error();
    d->folder.reset();
    emit finished();
    d->running = false;
}

void Mp4Encoder::cancel()
{
    d->running = false;
    if (d->process.state() != QProcess::NotRunning) {
        d->process.kill();
        d->process.waitForFinished(30000);
    }
    d->imageJob.waitForFinished();
}

QString GetMp4FfmpegProgram(const QString& configured)
{
    if (!configured.isEmpty())
        return configured;
#ifdef Q_OS_WIN
    const QString suffix = QStringLiteral(".exe");
#else
    const QString suffix;
#endif
    const QString local = QCoreApplication::applicationDirPath() + QStringLiteral("/ffmpeg/bin/ffmpeg") + suffix;
    if (QFileInfo(local).isExecutable())
        return local;
    const QString found = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    return found.isEmpty() ? local : found;
}

QString GetMp4VideoEncoder(const QString& program)
{
    static QMutex cacheMutex;
    static QHash<QString, QString> cache;
    const QFileInfo info(program);
    const QString key = info.absoluteFilePath() + QLatin1Char('|') +
                        QString::number(info.lastModified().toMSecsSinceEpoch());
    {
        QMutexLocker lock(&cacheMutex);
        const auto it = cache.constFind(key);
        if (it != cache.constEnd())
            return it.value();
    }
    QString encoder = QStringLiteral("libx264");
    QProcess probe;
    probe.start(program, {QStringLiteral("-hide_banner"), QStringLiteral("-encoders")}, QIODevice::ReadOnly);
    if (probe.waitForStarted(5000) && probe.waitForFinished(10000)) {
        const QList<QByteArray> lines = probe.readAllStandardOutput().split('\n');
        for (const QByteArray& line : lines) {
            const QList<QByteArray> words = line.simplified().split(' ');
            if (words.size() >= 2 && words[1] == "libopenh264") {
                encoder = QStringLiteral("libopenh264");
                break;
            }
        }
    } else if (probe.state() != QProcess::NotRunning) {
        probe.kill();
        probe.waitForFinished(5000);
    }
    QMutexLocker lock(&cacheMutex);
    cache.insert(key, encoder);
    return encoder;
}

QStringList GetMp4FfmpegArguments(int frameRate, const QString& videoEncoder)
{
    return {QStringLiteral("-framerate"), QString::number(frameRate), QStringLiteral("-i"), QStringLiteral("%06d.png"),
            QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-stats"), QStringLiteral("-vcodec"),
            videoEncoder, QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QString::fromLatin1(kMp4OutputName)};
}
