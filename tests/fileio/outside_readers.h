#pragma once
// Other programs that read our files, run by the tests where they are installed: psd-tools (a Python
// library) and ImageMagick. Each leaves what it read as a PNG file.

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

// Runs the program; its exit code, or -1 when it does not start, crashes or runs past a minute. Its output
// (both channels) into output.
inline int RunOutsideReader(const QString& program, const QStringList& arguments, QByteArray* output = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        return -1;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    if (output)
        *output = process.readAll();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// A Python 3 that imports psd_tools, or empty.
inline QString PsdToolsPython()
{
    static const QString found = [] {
        QStringList candidates;
        const QString onPath = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (!onPath.isEmpty())
            candidates << onPath;
        candidates << QStringLiteral("/usr/bin/python3");
        for (const QString& python : candidates)
            if (RunOutsideReader(python, {QStringLiteral("-c"), QStringLiteral("import psd_tools")}) == 0)
                return python;
        return QString();
    }();
    return found;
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
