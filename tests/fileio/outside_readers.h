#pragma once
// Other programs that read our files, or pictures we read, run by the tests where they are installed:
// psd-tools and PIL (Python libraries) and ImageMagick. Each leaves what it read as PNG files, or PIL as
// RGBA bytes.

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <vector>

// Runs the program; its exit code, or -1 when it does not start, crashes or runs past a minute. Its output
// into output: both channels, or with errors given the standard output alone and the errors there.
inline int RunOutsideReader(const QString& program, const QStringList& arguments, QByteArray* output = nullptr,
                            QByteArray* errors = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(errors ? QProcess::SeparateChannels : QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        return -1;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    if (output)
        *output = errors ? process.readAllStandardOutput() : process.readAll();
    if (errors)
        *errors = process.readAllStandardError();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// A Python 3 that imports the module, or empty.
inline QString PythonImporting(const QString& module)
{
    QStringList candidates;
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (!onPath.isEmpty())
        candidates << onPath;
    candidates << QStringLiteral("/usr/bin/python3");
    for (const QString& python : candidates)
        if (RunOutsideReader(python, {QStringLiteral("-c"), QStringLiteral("import ") + module}) == 0)
            return python;
    return QString();
}

// A Python 3 that imports psd_tools, or empty.
inline QString PsdToolsPython()
{
    static const QString found = PythonImporting(QStringLiteral("psd_tools"));
    return found;
}

// A Python 3 that imports PIL, or empty.
inline QString PilPython()
{
    static const QString found = PythonImporting(QStringLiteral("PIL"));
    return found;
}

// PIL's reading of an animated PNG: its frame count, and every frame composed as RGBA into
// folder/<index>.png. -1 when PIL fails.
inline int PilApngFrames(const QString& png, const QString& folder, QByteArray* log)
{
    static const char kScript[] = "import sys\n"
                                  "from PIL import Image\n"
                                  "im = Image.open(sys.argv[1])\n"
                                  "n = getattr(im, 'n_frames', 1)\n"
                                  "for i in range(n):\n"
                                  "    im.seek(i)\n"
                                  "    im.convert('RGBA').save('%s/%d.png' % (sys.argv[2], i))\n"
                                  "print('frames', n)\n";
    QByteArray output;
    const int code = RunOutsideReader(PilPython(), {QStringLiteral("-c"), QLatin1String(kScript), png, folder}, &output);
    if (log)
        *log = output;
    const int at = output.lastIndexOf("frames ");
    return code != 0 || at < 0 ? -1 : output.mid(at + 7).trimmed().toInt();
}

// PIL's reading of several animated PNGs in one run: for each file its frame count (-1 where PIL fails on
// it), and its frames composed as RGBA into folder/<file index>_<frame index>.png. Empty when PIL does not run.
inline std::vector<int> PilApngFramesOfEach(const QStringList& pngs, const QString& folder, QByteArray* log)
{
    static const char kScript[] = "import sys\n"
                                  "from PIL import Image\n"
                                  "for f, path in enumerate(sys.argv[2:]):\n"
                                  "    try:\n"
                                  "        im = Image.open(path)\n"
                                  "        n = getattr(im, 'n_frames', 1)\n"
                                  "        for i in range(n):\n"
                                  "            im.seek(i)\n"
                                  "            im.convert('RGBA').save('%s/%d_%d.png' % (sys.argv[1], f, i))\n"
                                  "    except Exception as e:\n"
                                  "        print('error', f, e)\n"
                                  "        n = -1\n"
                                  "    print('frames', f, n)\n";
    QByteArray output;
    const int code =
        RunOutsideReader(PilPython(), QStringList{QStringLiteral("-c"), QLatin1String(kScript), folder} + pngs, &output);
    if (log)
        *log = output;
    std::vector<int> counts(size_t(pngs.size()), -1);
    int told = 0;
    for (const QByteArray& line : output.split('\n')) {
        const QList<QByteArray> words = line.trimmed().split(' ');
        if (words.size() != 3 || words[0] != "frames")
            continue;
        const int file = words[1].toInt();
        if (file >= 0 && file < pngs.size()) {
            counts[size_t(file)] = words[2].toInt();
            ++told;
        }
    }
    return code == 0 && told == pngs.size() ? counts : std::vector<int>();
}

// ImageMagick's converter when it reads PSD files, or empty.
inline QString ImageMagickConvert()
{
    static const QString found = [] {
        for (const char* name : {"magick", "convert"}) {
            const QString program = QStandardPaths::findExecutable(QLatin1String(name));
            QByteArray version, formats;
            if (program.isEmpty() || RunOutsideReader(program, {QStringLiteral("-version")}, &version) != 0 ||
                !version.contains("ImageMagick"))
                continue;
            if (RunOutsideReader(program, {QStringLiteral("-list"), QStringLiteral("format")}, &formats) == 0 &&
                formats.contains("PSD"))
                return program;
        }
        return QString();
    }();
    return found;
}

// Runs a Python script with psd-tools (PsdToolsPython) on the PSD file and further arguments (sys.argv[2]
// on), the file opened as `psd` first; true when it exits with 0.
inline bool RunPsdToolsScript(const char* script, const QString& psd, const QStringList& arguments, QByteArray* log)
{
    const QString program = QStringLiteral("import sys\n"
                                           "from psd_tools import PSDImage\n"
                                           "psd = PSDImage.open(sys.argv[1])\n") +
                            QLatin1String(script);
    return RunOutsideReader(PsdToolsPython(), QStringList{QStringLiteral("-c"), program, psd} + arguments, log) == 0;
}

// psd-tools' composites of the file: from its merged image into mergedPng and from its layers into
// layersPng (one run of the interpreter).
inline bool PsdToolsComposites(const QString& psd, const QString& mergedPng, const QString& layersPng,
                               QByteArray* log)
{
    static const char kScript[] = "psd.composite().convert('RGBA').save(sys.argv[2])\n"
                                  "psd.composite(ignore_preview=True).convert('RGBA').save(sys.argv[3])\n";
    return RunPsdToolsScript(kScript, psd, {mergedPng, layersPng}, log);
}

// ImageMagick's picture of the file's merged image (its first image) into png.
inline bool ImageMagickMerged(const QString& psd, const QString& png, QByteArray* log)
{
    return RunOutsideReader(ImageMagickConvert(), {psd + QStringLiteral("[0]"), QStringLiteral("PNG32:") + png},
                            log) == 0;
}

// PIL's picture of the file's first image as 8-bit RGBA bytes (R, G, B, A per pixel, rows top to bottom).
inline bool PilRgba(const QString& png, QByteArray& rgba, QByteArray* log = nullptr)
{
    static const char kScript[] = "import sys\n"
                                  "from PIL import Image\n"
                                  "sys.stdout.buffer.write(Image.open(sys.argv[1]).convert('RGBA').tobytes())\n";
    QByteArray errors;
    const bool ok = RunOutsideReader(PilPython(), {QStringLiteral("-c"), QLatin1String(kScript), png}, &rgba, &errors) == 0;
    if (log)
        *log = errors;
    return ok;
}

// PIL's reading of the picture, as RGBA, into png.
inline bool PilRgbaPng(const QString& picture, const QString& png, QByteArray* log)
{
    static const char kScript[] = "import sys\n"
                                  "from PIL import Image\n"
                                  "Image.open(sys.argv[1]).convert('RGBA').save(sys.argv[2])\n";
    return RunOutsideReader(PilPython(), {QStringLiteral("-c"), QLatin1String(kScript), picture, png}, log) == 0;
}

// psd-tools' layer masks: a line "mask: index left top right bottom background disabled" for each layer with a
// mask, its pixels into maskPngStem + index + ".png", and the composite from the layers into layersPng.
inline bool PsdToolsLayerMasks(const QString& psd, const QString& maskPngStem, const QString& layersPng,
                               QByteArray* output)
{
    static const char kScript[] = "for i, layer in enumerate(psd.descendants()):\n"
                                  "    m = layer.mask\n"
                                  "    if m is None:\n"
                                  "        continue\n"
                                  "    print('mask:', i, m.left, m.top, m.right, m.bottom, m.background_color,"
                                  " int(m.disabled))\n"
                                  "    p = m.topil()\n"
                                  "    if p is not None:\n"
                                  "        p.save(sys.argv[2] + str(i) + '.png')\n"
                                  "psd.composite(ignore_preview=True).convert('RGBA').save(sys.argv[3])\n";
    return RunPsdToolsScript(kScript, psd, {maskPngStem, layersPng}, output);
}
