/*
 * Runs Mp4Encoder as a caller would: frames go in through appendFrame, start launches an encoding
 * program, and the results are judged by signals, progress values, the destination file and
 * leftover temporary folders. Except in the last test, the program is a small file made on the
 * spot, usually a shell script that logs how it was called. Run connects the signals before start,
 * waits in an event loop for finished and returns what arrived. Success is expected to give
 * finished alone, and failure to give error followed by finished.
 */
#include "fileio/mp4_encoder.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/util/file_system.h"

namespace {

// Qt allows one application object per process, so an existing one is reused. One created here is
// kept until the process ends and is never deleted.
QCoreApplication& Mp4TestApplication()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        return *app;
    // QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so these
    // must be static rather than locals.
    static int argc = 1;
    static char name[] = "fileio_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return *app;
}

// Record of one job, filled by the slots that Run connects and read by the test after Run has
// returned.
struct TMp4TestRun {
    std::vector<std::string> events;  // "error" and "finished" in order
    // Atomic because its slot is connected directly and so runs in whichever thread emits the
    // signal.
    std::atomic<int> preparing{0};
    // First argument of each encodingProgress signal, in order of arrival. Its slot runs in the
    // thread of Run, so a plain vector is enough.
    std::vector<int> encoding;
    bool timedOut = false;
};

// Fills the image with opaque noise that depends on the seed alone. The output of mt19937 is fixed
// by the C++ standard, so equal seeds and sizes give equal frames everywhere.
QImage Mp4TestFrame(int w, int h, uint32_t seed)
{
    QImage image(w, h, QImage::Format_ARGB32);
    std::mt19937 random(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, 0xFF000000u | (random() & 0xFFFFFFu));
    return image;
}

// A file that cannot be opened gives the same empty array as an empty file, so comparing with
// non-empty text also proves that the file exists.
QByteArray Mp4TestRead(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the content of an existing file. Permissions left at their default are not applied, and
// the file then keeps the mode the system gave it.
bool Mp4TestWrite(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions = {})
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return false;
    // Closing flushes the buffered bytes before the mode changes, possibly to one without write
    // access.
    f.close();
    return permissions == QFileDevice::Permissions() || QFile::setPermissions(path, permissions);
}

// The encoder's temporary folders still present.
QStringList Mp4TestLeftovers()
{
    // Matches by name alone, so a folder left by an earlier job would show up in a later check as
    // well.
    return QDir(GetPrivateTempFolder()).entryList({"mp4-*"}, QDir::Dirs | QDir::NoDotAndDotDot);
}

class Mp4EncoderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Event loops and queued signals need an application object, so it has to exist before a
        // test creates an encoder.
        Mp4TestApplication();
        log = dir.path() + "/log";
        QDir().mkpath(log);
    }

    // A stand-in for ffmpeg in a folder whose name a shell would take apart: it records its working
    // folder, the files there and its arguments into the log folder, copies the first frame, reports two
    // frames on its error output and then runs body. listOpenH264: what it answers to the encoder list.
    QString FakeFfmpeg(const QString& name, const QString& body, bool listOpenH264 = false)
    {
        // The name gives each script its own folder, so one test can hold several programs that
        // are all called ffmpeg.
        const QString folder = dir.path() + "/fake $HOME; `x` " + name;
        QDir().mkpath(folder);
        const QString path = folder + "/ffmpeg";
        // A call with -hide_banner is answered with the encoder list and exits before the log is
        // touched, so args.txt exists only if an encoding run was started. The three-argument arg
        // replaces %1, %2 and %3 in one pass, so percent signs in the log path or body are not
        // expanded again. The progress text ends in a carriage return without a newline.
        const QString script = QStringLiteral(
                                   "#!/bin/sh\n"
                                   "if [ \"$1\" = \"-hide_banner\" ]; then\n"
                                   "  echo ' V....D libx264              H.264'\n"
                                   "  %1\n"
                                   "  exit 0\n"
                                   "fi\n"
                                   "log='%2'\n"
                                   "pwd > \"$log/cwd.txt\"\n"
                                   "ls > \"$log/files.txt\"\n"
                                   "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$log/args.txt\"\n"
                                   "cp 000000.png \"$log/first.png\" 2> /dev/null\n"
                                   "printf 'frame=    2 fps=0.0 q=0.0\\r' >&2\n"
                                   "sleep 0.1\n"
                                   "%3\n")
                                   .arg(QString::fromLatin1(listOpenH264 ? "echo ' V....D libopenh264  OpenH264 H.264'" : "true"), log,
                                        body);
        EXPECT_TRUE(Mp4TestWrite(path, script.toUtf8(),
                                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        return path;
    }

    // Runs one job to its end and returns the record. Extra signals that come after finished are
    // recorded too, so comparing events also catches duplicates.
    std::unique_ptr<TMp4TestRun> Run(Mp4Encoder& encoder, const QString& path, int rate, const QString& program,
                                     const std::function<void()>& afterStart = {})
    {
        auto run = std::make_unique<TMp4TestRun>();
        TMp4TestRun* r = run.get();
        QEventLoop loop;
        // Context object of the connections. Its destruction on return disconnects the slots,
        // which hold references to locals of this function.
        QObject guard;
        bool done = false;
        QObject::connect(&encoder, &Mp4Encoder::error, &guard, [r] { r->events.push_back("error"); });
        QObject::connect(&encoder, &Mp4Encoder::finished, &guard, [&, r] {
            r->events.push_back("finished");
            done = true;
            loop.quit();
        });
        // A direct connection counts at the moment of emission. A queued one would count only once
        // the event loop gets to it.
        QObject::connect(&encoder, &Mp4Encoder::preparingProgress, &guard, [r](int, int) { ++r->preparing; },
                         Qt::DirectConnection);
        QObject::connect(&encoder, &Mp4Encoder::encodingProgress, &guard,
                         [r](int n, int) { r->encoding.push_back(n); });
        encoder.start(path, rate, program);
        // Runs before the event loop starts, so a cancel made here comes before any queued signal
        // has been delivered.
        if (afterStart)
            afterStart();
        // start may emit finished before it returns. Calling quit on a loop that is not running
        // has no effect, so exec would then wait for the full timeout.
        if (!done) {
            // Gives up after two minutes. The loop is the timer's context, so a pending timer
            // cannot fire once Run has returned.
            QTimer::singleShot(120000, &loop, [&, r] {
                r->timedOut = true;
                loop.quit();
            });
            loop.exec();
        }
        // Delivers what is still queued while the slots are connected.
        QCoreApplication::processEvents();
        return run;
    }

    QTemporaryDir dir;
    QString log;
};

const std::vector<std::string> kMp4Done = {"finished"};
const std::vector<std::string> kMp4Failed = {"error", "finished"};

}  // namespace

// Runs the job once for each codec and checks the whole contract of a success: signals, arguments,
// frame files, replaced destination and cleanup.
TEST_F(Mp4EncoderTest, WritesNumberedFramesAndRunsFfmpegWithItsArguments)
{
    for (bool openH264 : {false, true}) {
        SCOPED_TRACE(openH264);
        // Emptied for each pass, so that files from the first cannot satisfy the checks of the
        // second.
        QDir(log).removeRecursively();
        QDir().mkpath(log);
        const QString program = FakeFfmpeg(openH264 ? "a" : "b", "printf video > out.mp4\nexit 0", openH264);
        const QString destination = dir.path() + "/my video; $(touch x).mp4";
        // The old content shows that a successful job replaces an existing file.
        ASSERT_TRUE(Mp4TestWrite(destination, "old"));

        Mp4Encoder encoder;
        encoder.appendFrame(Mp4TestFrame(801, 601, 1));  // odd sides lose a column and a row
        encoder.appendFrame(Mp4TestFrame(800, 600, 2));
        encoder.appendFrame(Mp4TestFrame(10, 7, 3));
        const auto run = Run(encoder, destination, 24, program);
        ASSERT_FALSE(run->timedOut);
        EXPECT_EQ(run->events, kMp4Done);
        EXPECT_EQ(run->preparing.load(), 3);
        // The 2 comes from the script's error output, and 100 is the closing value after success.
        EXPECT_EQ(run->encoding, (std::vector<int>{2, 100}));
        EXPECT_FALSE(encoder.isRunning());
        EXPECT_EQ(Mp4TestRead(destination), "video");

        const QStringList args = QString::fromUtf8(Mp4TestRead(log + "/args.txt")).split('\n', Qt::SkipEmptyParts);
        // The script lists libx264 in both passes, so the first choice is libopenh264 whenever it
        // is listed.
        const QString codec = openH264 ? "libopenh264" : "libx264";
        EXPECT_EQ(args, QStringList({"-framerate", "24", "-i", "%06d.png", "-v", "error", "-stats", "-vcodec", codec,
                                     "-pix_fmt", "yuv420p", "out.mp4"}));
        EXPECT_EQ(args, GetMp4FfmpegArguments(24, codec));
        EXPECT_EQ(QString::fromUtf8(Mp4TestRead(log + "/files.txt")).split('\n', Qt::SkipEmptyParts),
                  QStringList({"000000.png", "000001.png", "000002.png"}));
        // The 801 x 601 frame became 800 x 600, since yuv420p halves the colour planes and H.264
        // encoders want even sides for it.
        EXPECT_EQ(QImage(log + "/first.png").size(), QSize(800, 600));
        // The temporary folder is gone, and nothing of the copy is left beside the destination.
        const QString cwd = QString::fromUtf8(Mp4TestRead(log + "/cwd.txt")).trimmed();
        EXPECT_TRUE(cwd.startsWith(GetPrivateTempFolder())) << cwd.toStdString();
        EXPECT_FALSE(QFileInfo::exists(cwd));
        EXPECT_TRUE(Mp4TestLeftovers().isEmpty());
        // The log and script folders are directories and not listed here, so the destination must
        // be the only file.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"my video; $(touch x).mp4"});
    }
}

// Each case breaks one stage of the job: starting the program, its exit code, its output file, or
// the copy to the destination.
TEST_F(Mp4EncoderTest, FailuresEndWithErrorThenFinishedAndKeepTheDestination)
{
    const QString missing = dir.path() + "/none/ffmpeg";
    const QString plain = dir.path() + "/plain";
    ASSERT_TRUE(Mp4TestWrite(plain, "#!/bin/sh\nexit 0\n", QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    const QString junk = dir.path() + "/junk";
    // Has the execute bit but no format the system can run, so it fails at a later point than the
    // file without the bit.
    ASSERT_TRUE(Mp4TestWrite(junk, QByteArray("\x7f\x01\x02 not a program"),
                             QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const QString fails = FakeFfmpeg("fails", "echo broken >&2\nexit 3");
    // Exit code 0 without an out.mp4 still has to count as a failure.
    const QString silent = FakeFfmpeg("silent", "exit 0");
    const QString good = FakeFfmpeg("good", "printf video > out.mp4\nexit 0");
    const QString into = dir.path() + "/out.mp4";
    struct Case {
        const char* label;
        QString program;
        QString destination;
        // The destination is made read-only while its folder stays writable, so the mode of the
        // file itself has to stop the replacement.
        bool readOnly;
        bool ran;  // ffmpeg was started
    } cases[] = {
        {"missing program", missing, into, false, false},
        {"not executable", plain, into, false, false},
        {"not a program", junk, into, false, false},
        {"ffmpeg fails", fails, into, false, true},
        {"no video written", silent, into, false, true},
        {"destination folder missing", good, dir.path() + "/missing/out.mp4", false, true},
        {"read-only destination", good, into, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.readOnly && geteuid() == 0) {
            std::printf("skipped \"%s\": permissions do not stop root\n", c.label);
            continue;
        }
        // Removed for each case, so that its presence later tells whether this very case started
        // the program.
        QFile::remove(log + "/args.txt");
        QFile::remove(into);
        const bool existing = c.destination == into;
        if (existing) {
            ASSERT_TRUE(Mp4TestWrite(into, "old", c.readOnly ? QFileDevice::ReadOwner : QFileDevice::Permissions()));
        }
        Mp4Encoder encoder;
        encoder.appendFrame(Mp4TestFrame(4, 4, 9));
        const auto run = Run(encoder, c.destination, 12, c.program);
        ASSERT_FALSE(run->timedOut);
        EXPECT_EQ(run->events, kMp4Failed);
        EXPECT_FALSE(encoder.isRunning());
        EXPECT_EQ(QFileInfo::exists(log + "/args.txt"), c.ran);
        if (existing) {
            EXPECT_EQ(Mp4TestRead(into), "old");
        } else {
            EXPECT_FALSE(QFileInfo::exists(c.destination));
        }
        EXPECT_TRUE(Mp4TestLeftovers().isEmpty());
        // Gives back write access after the read-only case. Where the file does not exist the call
        // just returns false.
        QFile::setPermissions(into, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

// Stops a job in three ways while frames are being written: by cancel, by a second start and by
// destroying the encoder.
TEST_F(Mp4EncoderTest, CancelWhileWritingFramesSkipsTheRest)
{
    const QString program = FakeFfmpeg("cancel", "printf video > out.mp4\nexit 0");
    const QString destination = dir.path() + "/c.mp4";
    std::vector<QImage> frames;
    for (int i = 0; i < 120; ++i)
        frames.push_back(Mp4TestFrame(320, 240, uint32_t(i)));
    {
        Mp4Encoder encoder;
        for (const QImage& f : frames)
            encoder.appendFrame(f);
        const auto run = Run(encoder, destination, 12, program, [&] { encoder.cancel(); });
        ASSERT_FALSE(run->timedOut);
        EXPECT_EQ(run->events, kMp4Failed);
        // Fewer than 120 signals show that frames still waiting were dropped rather than written
        // after the cancel.
        EXPECT_LT(run->preparing.load(), 120);
        EXPECT_FALSE(QFileInfo::exists(log + "/args.txt"));  // ffmpeg never started
        EXPECT_FALSE(QFileInfo::exists(destination));
    }
    {
        // A second start while the first job runs fails at once, and the first job ends as cancelled.
        Mp4Encoder encoder;
        for (const QImage& f : frames)
            encoder.appendFrame(f);
        std::vector<std::string> events;
        QEventLoop wait;
        QObject::connect(&encoder, &Mp4Encoder::error, &wait, [&] { events.push_back("error"); });
        QObject::connect(&encoder, &Mp4Encoder::finished, &wait, [&] {
            events.push_back("finished");
            // Two events come from the refused second start and two from the first job.
            if (events.size() == 4)
                wait.quit();
        });
        encoder.start(destination, 12, program);
        encoder.start(destination, 12, program);
        // Checked before the loop runs, so the refusal must be signalled inside the second start
        // call itself.
        EXPECT_EQ(events, kMp4Failed);
        QTimer::singleShot(120000, &wait, &QEventLoop::quit);
        wait.exec();
        EXPECT_EQ(events, (std::vector<std::string>{"error", "finished", "error", "finished"}));
        EXPECT_FALSE(QFileInfo::exists(log + "/args.txt"));
        EXPECT_FALSE(QFileInfo::exists(destination));
    }
    {
        // Destroyed while writing: the tasks end first, nothing stays behind.
        auto encoder = std::make_unique<Mp4Encoder>();
        for (const QImage& f : frames)
            encoder->appendFrame(f);
        encoder->start(destination, 12, program);
        // No event loop has run since start, so the destructor has to stop the work by itself. The
        // processEvents call then delivers anything still queued.
        encoder.reset();
        QCoreApplication::processEvents();
        EXPECT_FALSE(QFileInfo::exists(destination));
    }
    EXPECT_TRUE(Mp4TestLeftovers().isEmpty());
}

// Encodes with the installed ffmpeg and lets ffprobe describe the result, and is skipped where
// either is not available.
TEST_F(Mp4EncoderTest, EncodesAnOddSizedClipWithFfmpeg)
{
    const QString ffmpeg = GetMp4FfmpegProgram(QString());
    const QString ffprobe = QStandardPaths::findExecutable("ffprobe");
    if (!QFileInfo(ffmpeg).isExecutable() || ffprobe.isEmpty())
        GTEST_SKIP() << "ffmpeg and ffprobe are not installed (setup.sh installs the Debian package ffmpeg)";
    const QString destination = dir.path() + "/clip.mp4";
    {
        Mp4Encoder encoder;
        for (int i = 0; i < 5; ++i)
            encoder.appendFrame(Mp4TestFrame(33, 17, uint32_t(i)));
        const auto run = Run(encoder, destination, 10, QString());
        ASSERT_FALSE(run->timedOut);
        ASSERT_EQ(run->events, kMp4Done);
        ASSERT_FALSE(run->encoding.empty());
        EXPECT_EQ(run->encoding.back(), 100);
    }
    QProcess probe;
    // With -count_frames ffprobe decodes the stream, so nb_read_frames is a real count and not a
    // header value.
    probe.start(ffprobe, {"-v", "error", "-select_streams", "v:0", "-count_frames", "-show_entries",
                          "stream=codec_name,width,height,nb_read_frames", "-of", "default=noprint_wrappers=1",
                          destination});
    ASSERT_TRUE(probe.waitForFinished(60000));
    const QStringList lines = QString::fromUtf8(probe.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // Sides of 33 x 17 lose one column and one row and give 32 x 16.
    EXPECT_EQ(lines, QStringList({"codec_name=h264", "width=32", "height=16", "nb_read_frames=5"}));

    // No frames: ffmpeg runs, finds no input and fails.
    Mp4Encoder empty;
    const auto run = Run(empty, dir.path() + "/empty.mp4", 10, QString());
    ASSERT_FALSE(run->timedOut);
    EXPECT_EQ(run->events, kMp4Failed);
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/empty.mp4"));
    EXPECT_TRUE(Mp4TestLeftovers().isEmpty());
}
