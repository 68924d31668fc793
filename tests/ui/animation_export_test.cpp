#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QComboBox>
#include <QSpinBox>
#include <QTemporaryDir>

#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "canvas/app_core.h"
#include "canvas/base/main_window_host.h"
#include "canvas/canvas_controller.h"
#include "core/util/file_stream.h"
#include "document/animation.h"
#include "document/document.h"
#include "document/layer.h"
#include "fileio/apng_writer.h"
#include "i18n/save_close_texts.h"
#include "i18n/tool_texts.h"
#include "ui/canvas/animation_frames.h"
#include "ui/canvas/canvas_prompts.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/dialogs/export/dialog_animation_export.h"
#include "ui/dialogs/export/dialog_mp4.h"
#include "ui_application.h"

namespace {

// A canvas window on a private core with one 32-bit frame of a red square on a transparent background; the
// test adds frames. The option dialogs are changed by `gif`/`apng` and accepted, the save dialog answers
// `target`, warnings are kept.
struct AnimationWindow {
    QTemporaryDir dir;
    CAppCore core;
    TMainWindowHost host;
    std::unique_ptr<WidgetCanvas> widget;
    std::function<void(DialogAGIF&)> gif;
    std::function<void(DialogAPNG&)> apng;
    QString target;
    QStringList warnings;

    explicit AnimationWindow(int width = 16)
    {
        UiTestApplication();
        DialogAGIF::resetRemembered();
        DialogAPNG::resetRemembered();
        TCanvasPrompts& p = CanvasPrompts();
        p.exec = [this](QDialog* d) {
            if (auto* g = dynamic_cast<DialogAGIF*>(d); g && gif)
                gif(*g);
            if (auto* a = dynamic_cast<DialogAPNG*>(d); a && apng)
                apng(*a);
            if (auto* m = dynamic_cast<DialogMP4*>(d))
                m->setFrameRate(12);
            return int(QDialog::Accepted);
        };
        p.saveFile = [this](QWidget*, const QString&, const QString&, const QString&) { return target; };
        p.warn = [this](QWidget*, const QString& text) { warnings << text; };
        widget = std::make_unique<WidgetCanvas>(&core, &host);
        koru::CImage32 image(width, 8);
        image.Fill(0);
        image.FillRect(0, 0, 4, 4, 0xFFFF0000u);
        widget->setDocumentImage32(image);
        Doc().SetCheckerBg(true);
        target = dir.path() + QStringLiteral("/out");
    }
    ~AnimationWindow()
    {
        widget.reset();
        CanvasPrompts() = DefaultCanvasPrompts();
        SetFileFaultHook(nullptr);
    }
    CDocument& Doc() { return *widget->GetController()->GetDocument(); }
    // A top-level 32-bit frame above the others, held for `hold` frames.
    void AddFrame(int hold)
    {
        int index = 0;
        CLayer* layer = Doc().AddLayer32bpp(index, false, 0);
        ASSERT_NE(layer, nullptr);
        layer->SetFrameNum(hold);
    }
    QByteArray Bytes() const
    {
        QFile file(target);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

// The delays of a GIF's graphic control extensions, in hundredths of a second.
std::vector<int> GifDelays(const QByteArray& gif)
{
    std::vector<int> delays;
    for (int i = gif.indexOf("\x21\xF9\x04"); i >= 0 && i + 6 < gif.size(); i = gif.indexOf("\x21\xF9\x04", i + 1))
        delays.push_back(uint8_t(gif[i + 4]) | uint8_t(gif[i + 5]) << 8);
    return delays;
}

uint32_t Be32(const QByteArray& b, int at)
{
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
           uint8_t(b[at + 3]);
}

// (delay numerator, delay denominator) of each fcTL chunk.
std::vector<std::pair<int, int>> ApngDelays(const QByteArray& png)
{
    std::vector<std::pair<int, int>> delays;
    for (int i = png.indexOf("fcTL"); i >= 0; i = png.indexOf("fcTL", i + 1))
        delays.push_back({uint8_t(png[i + 24]) << 8 | uint8_t(png[i + 25]), uint8_t(png[i + 26]) << 8 | uint8_t(png[i + 27])});
    return delays;
}

}  // namespace

TEST(AnimationExport, GifDelaysFollowHoldsAndFrameRate)
{
    struct Case {
        int fps;
        std::vector<int> holds;  // of the frames added above the first (held 1)
        std::vector<int> delays;
    } cases[] = {
        {8, {2}, {12, 25}},
        {3, {3}, {33, 99}},
        {60, {1, 1}, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fps);
        AnimationWindow w;
        for (int hold : c.holds)
            w.AddFrame(hold);
        w.gif = [&](DialogAGIF& d) { d.setFrameRate(c.fps); };
        w.widget->exportAnimatedGif();
        EXPECT_TRUE(w.warnings.isEmpty());
        const QByteArray gif = w.Bytes();
        ASSERT_TRUE(gif.startsWith("GIF89a"));
        EXPECT_EQ(GifDelays(gif), c.delays);
        EXPECT_EQ(gif.right(1), QByteArray(";"));
    }
}

// The loop block follows the check box, and the choice opens the next export.
TEST(AnimationExport, GifLoopChoiceIsWrittenAndRemembered)
{
    AnimationWindow w;
    bool seenLoop = false;
    w.gif = [&](DialogAGIF& d) {
        seenLoop = d.isInfiniteLoop();
        d.setInfiniteLoop(false);
    };
    w.widget->exportAnimatedGif();
    EXPECT_TRUE(seenLoop);
    EXPECT_EQ(w.Bytes().indexOf("NETSCAPE2.0"), -1);
    w.gif = [&](DialogAGIF& d) {
        seenLoop = d.isInfiniteLoop();
        d.setInfiniteLoop(true);
    };
    w.widget->exportAnimatedGif();
    EXPECT_FALSE(seenLoop);
    EXPECT_GE(w.Bytes().indexOf("NETSCAPE2.0"), 0);
}

TEST(AnimationExport, ApngDelaysPlaysAndTransparency)
{
    struct Case {
        bool transparentBg;
        bool keepAlpha;
        uint32_t corner;  // an empty pixel of the first frame
    } cases[] = {
        {true, true, 0x00000000u},
        {true, false, 0xFFFFFFFFu},
        {false, true, 0xFF00FF00u},  // an opaque background stays opaque
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.transparentBg * 2 + c.keepAlpha);
        AnimationWindow w;
        w.Doc().SetCheckerBg(c.transparentBg);
        w.Doc().SetBgColor(0xFF00FF00u);
        w.AddFrame(3);
        w.apng = [&](DialogAPNG& d) {
            d.setFrameRate(24);
            d.setTransparent(c.keepAlpha);
            d.setInfiniteLoop(false);
            d.setLoopCount(4);
        };
        w.widget->exportApng();
        EXPECT_TRUE(w.warnings.isEmpty());
        const QByteArray png = w.Bytes();
        const std::vector<std::pair<int, int>> expected{{1, 24}, {3, 24}};
        EXPECT_EQ(ApngDelays(png), expected);
        const int actl = png.indexOf("acTL");
        ASSERT_GE(actl, 0);
        EXPECT_EQ(Be32(png, actl + 4), 2u);
        EXPECT_EQ(Be32(png, actl + 8), 4u);
        const QImage first = QImage::fromData(png, "png").convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(first.pixel(10, 6), c.corner);
        EXPECT_EQ(first.pixel(1, 1), 0xFFFF0000u);
    }
    // The choices open the next dialog.
    AnimationWindow w;
    w.apng = [](DialogAPNG& d) {
        d.setTransparent(true);
        d.setInfiniteLoop(false);
        d.setLoopCount(7);
    };
    w.widget->exportApng();
    bool transparent = false, loop = true, countEnabled = false;
    int count = 0;
    w.apng = [&](DialogAPNG& d) {
        transparent = d.isTransparent();
        loop = d.isInfiniteLoop();
        count = d.loopCount();
        countEnabled = d.countBox()->isEnabled();
    };
    w.widget->exportApng();
    EXPECT_TRUE(transparent);
    EXPECT_FALSE(loop);
    EXPECT_EQ(count, 7);
    EXPECT_TRUE(countEnabled);
}

// Frames B, F1, F2 with the base option: two frames, each over B; one frame alone ignores the option.
TEST(AnimationExport, BaseLayerIsDrawnUnderEveryFrame)
{
    AnimationWindow w;
    w.Doc().GetAnimation()->SetBaseLayer(true);
    w.widget->exportApng();
    EXPECT_EQ(ApngDelays(w.Bytes()).size(), 1u);
    w.AddFrame(1);
    w.AddFrame(1);
    w.widget->exportApng();
    const QByteArray png = w.Bytes();
    EXPECT_EQ(ApngDelays(png).size(), 2u);
    // The first written frame (F1, empty) shows the base's red square.
    EXPECT_EQ(QImage::fromData(png, "png").convertToFormat(QImage::Format_ARGB32).pixel(1, 1), 0xFFFF0000u);
}

TEST(AnimationExport, FailedWritesKeepTheOldFile)
{
    for (bool gif : {true, false}) {
        SCOPED_TRACE(gif);
        AnimationWindow w;
        WriteBytes(w.target, "old");
        SetFileFaultHook([](int step) { return step == kFaultRename; });
        gif ? w.widget->exportAnimatedGif() : w.widget->exportApng();
        SetFileFaultHook(nullptr);
        EXPECT_EQ(w.Bytes(), QByteArray("old"));
        EXPECT_EQ(w.warnings, QStringList{trSaveClose(3) + QStringLiteral("\n\n") + w.target +
                                          "\n\nPermission denied: the folder or the file cannot be written."});
        EXPECT_EQ(QDir(w.dir.path()).entryList(QDir::Files).size(), 1);
    }
}

namespace {

// An APNG of `frames` 4 x 4 frames of one tenth of a second each, every frame a different grey.
void WriteTestApng(const QString& path, int frames)
{
    CApngWriter writer;
    ASSERT_TRUE(writer.Open(path, 10, 0));
    koru::CImage32 image(4, 4);
    for (int i = 0; i < frames; ++i) {
        image.Fill(0xFF000000u | uint32_t(i) * 0x010101u);
        ASSERT_TRUE(writer.AddWholeFrame(image, 1));
    }
    ASSERT_TRUE(writer.Close());
}

}  // namespace

// A 20-second APNG of 200 frames: a 10-second limit keeps about half, the first and the last among them;
// a limit above the play time or no limit keeps every frame.
TEST(AnimationExport, ConversionKeepsFramesToFitTheLimit)
{
    struct Case {
        bool fit;
        const char* seconds;
        int minFrames, maxFrames;
    } cases[] = {{true, "10", 99, 101}, {true, "30", 200, 200}, {false, "10", 200, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds + std::string(c.fit ? " fit" : ""));
        AnimationWindow w;
        const QString apng = w.dir.path() + QStringLiteral("/rec.png");
        WriteTestApng(apng, 200);
        QString length;
        w.target = w.dir.path() + QStringLiteral("/rec.gif");
        CanvasPrompts().exec = [&](QDialog* d) {
            auto* dialog = dynamic_cast<DialogConvertGif*>(d);
            EXPECT_NE(dialog, nullptr);
            if (!dialog)
                return int(QDialog::Rejected);
            length = dialog->lengthText();
            dialog->fitBox()->setChecked(c.fit);
            dialog->secondsBox()->setCurrentText(QLatin1String(c.seconds));
            return int(QDialog::Accepted);
        };
        convertApngToGif(apng);
        EXPECT_TRUE(w.warnings.isEmpty()) << w.warnings.join('|').toStdString();
        EXPECT_EQ(length, QStringLiteral("200 frames  20.0 sec"));
        const QByteArray gif = w.Bytes();
        ASSERT_TRUE(gif.startsWith("GIF89a"));
        EXPECT_GE(gif.indexOf("NETSCAPE2.0"), 0);
        const std::vector<int> delays = GifDelays(gif);
        EXPECT_GE(int(delays.size()), c.minFrames);
        EXPECT_LE(int(delays.size()), c.maxFrames);
    }
}

namespace {

// The process's files limited to `bytes` while it lives: a write past it fails with EFBIG, as on a file
// system that holds no larger file (the signal such a write sends is ignored meanwhile).
struct FileSizeLimit {
    rlimit saved{};
    void (*savedHandler)(int) = SIG_DFL;
    bool set = false;

    explicit FileSizeLimit(rlim_t bytes)
    {
        if (::getrlimit(RLIMIT_FSIZE, &saved) != 0)
            return;
        savedHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved;
        limit.rlim_cur = bytes;
        set = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        if (set)
            ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, savedHandler);
    }
};

}  // namespace

// A GIF export and an APNG-to-GIF conversion that cannot write their file (a full disk at a write, a file
// size limit met when the buffered bytes go out) show one box with the system's reason, and the old file keeps
// every byte with nothing left beside it.
TEST(AnimationExport, AFailedGifWriteSaysWhyAndKeepsTheOldFile)
{
    struct Case {
        bool conversion;
        bool sizeLimit;
        const char* reason;
    };
    const Case cases[] = {
        {false, false, "There is no space left on the disk."},
        {false, true, "File too large."},
        {true, false, "There is no space left on the disk."},
        {true, true, "File too large."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.conversion ? "conversion" : "export") << (c.sizeLimit ? ", size limit" : ", full disk"));
        AnimationWindow w;
        w.AddFrame(1);
        const QString apng = w.dir.path() + QStringLiteral("/rec.png");
        WriteTestApng(apng, 3);
        w.target = w.dir.path() + QStringLiteral("/old.gif");
        WriteBytes(w.target, "old");
        {
            std::unique_ptr<FileSizeLimit> limit(c.sizeLimit ? new FileSizeLimit(256) : nullptr);
            ASSERT_TRUE(!limit || limit->set);
            if (!c.sizeLimit)
                SetFileFaultHook([](int step) { return step == kFaultWrite; });
            c.conversion ? convertApngToGif(apng) : void(w.widget->exportAnimatedGif());
            SetFileFaultHook(nullptr);
        }
        EXPECT_EQ(w.warnings, QStringList{trSaveClose(3) + QStringLiteral("\n\n") + w.target + "\n\n" + c.reason})
            << w.warnings.join('|').toStdString();
        EXPECT_EQ(w.Bytes(), QByteArray("old"));
        EXPECT_EQ(QDir(w.dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }
}

TEST(AnimationExport, ConversionOfADamagedSourceNamesIt)
{
    AnimationWindow w;
    const QString bad = w.dir.path() + QStringLiteral("/bad.png");
    WriteBytes(bad, QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(20, '\0'));
    bool asked = false;
    CanvasPrompts().exec = [&](QDialog*) {
        asked = true;
        return int(QDialog::Accepted);
    };
    convertApngToGif(bad);
    EXPECT_FALSE(asked);
    EXPECT_EQ(w.warnings, QStringList{trTool(67) + QStringLiteral("\n\n") + bad});
    EXPECT_FALSE(QFile::exists(w.target));
}

namespace {

// A stand-in ffmpeg first on PATH for its life: it lists libx264, records the first frame, the number of
// frames and the frame rate into the log folder, then writes the output (or fails when `fails`).
struct FakeFfmpegOnPath {
    QTemporaryDir dir;
    QByteArray oldPath = qgetenv("PATH");
    QString log = dir.path() + QStringLiteral("/log");

    explicit FakeFfmpegOnPath(bool fails)
    {
        QDir().mkpath(log);
        const QString script = QStringLiteral(
                                   "#!/bin/sh\n"
                                   "if [ \"$1\" = \"-hide_banner\" ]; then echo ' V....D libx264  H.264'; exit 0; fi\n"
                                   "cp 000000.png '%1/first.png'\n"
                                   "ls *.png | wc -l > '%1/count.txt'\n"
                                   "echo \"$2\" > '%1/rate.txt'\n"
                                   "%2\n")
                                   .arg(log, fails ? QStringLiteral("exit 1") : QStringLiteral("echo video > out.mp4"));
        const QString path = dir.path() + QStringLiteral("/ffmpeg");
        WriteBytes(path, script.toUtf8());
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("PATH", dir.path().toUtf8() + ":" + oldPath);
    }
    ~FakeFfmpegOnPath() { qputenv("PATH", oldPath); }
    QByteArray Log(const char* name) const
    {
        QFile file(log + QLatin1Char('/') + QLatin1String(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
    }
};

}  // namespace

// The video's pictures, rendered on the pool, are the frames in order, flattened onto white.
TEST(AnimationExport, Mp4PicturesAreTheFramesInOrder)
{
    AnimationWindow w(40);
    w.AddFrame(2);
    w.AddFrame(1);
    w.Doc().GetLayer(2)->GetTiles32().FillRect(10, 2, 3, 3, 0xFF00FF00u);
    std::vector<QImage> pictures;
    ASSERT_TRUE(RenderAnimationPictures(w.Doc(), pictures));
    ASSERT_EQ(pictures.size(), 3u);
    EXPECT_EQ(pictures[0].pixel(1, 1), 0xFFFF0000u);
    EXPECT_EQ(pictures[0].pixel(11, 3), 0xFFFFFFFFu);
    EXPECT_EQ(pictures[2].pixel(11, 3), 0xFF00FF00u);
    EXPECT_EQ(pictures[2].pixel(1, 1), 0xFFFFFFFFu);
}

// One video frame per animation frame (holds ignored), an odd width cut to even; a failing ffmpeg shows the
// save failure and keeps the old file.
TEST(AnimationExport, Mp4ThroughAStandInFfmpeg)
{
    {
        FakeFfmpegOnPath ffmpeg(false);
        AnimationWindow w(101);
        w.AddFrame(3);
        w.target = w.dir.path() + QStringLiteral("/out.mp4");
        w.widget->exportMp4();
        EXPECT_TRUE(w.warnings.isEmpty()) << w.warnings.join('|').toStdString();
        EXPECT_EQ(w.Bytes().trimmed(), QByteArray("video"));
        EXPECT_EQ(ffmpeg.Log("count.txt"), QByteArray("2"));
        EXPECT_EQ(ffmpeg.Log("rate.txt"), QByteArray("12"));
        EXPECT_EQ(QImage(ffmpeg.log + QStringLiteral("/first.png")).width(), 100);
    }
    FakeFfmpegOnPath ffmpeg(true);
    AnimationWindow w;
    w.target = w.dir.path() + QStringLiteral("/out.mp4");
    WriteBytes(w.target, "old");
    w.widget->exportMp4();
    EXPECT_EQ(w.Bytes(), QByteArray("old"));
    EXPECT_EQ(w.warnings, QStringList{trSaveClose(3) + QStringLiteral("\n\n") + w.target});
}
