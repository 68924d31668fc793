// Writes the seeds of the texture import harnesses:
//   import_seeds <corpus folder>
// fills <folder>/tiff_read with files of the test-side TIFF writer, <folder>/aco_palette with swatch files
// of ExportAcoPalette, and <folder>/image_import with those TIFF files and the pictures of
// <folder>/image_read (Qt-written PNG, BMP and JPEG, small GIFs), each behind the byte that chooses its
// extension.
// fuzz-link: fileio

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <vector>

#include "fileio/aco_palette.h"
#include "tests/fileio/tiff_fixture.h"
#include "tests/fuzz/seed_files.h"

namespace {

// Fills three harness folders below one root, which main sets before the first write. The
// tiff_read and aco_palette seeds are bare files, while each image_import seed is such a file
// behind one selector byte. Its pictures are read back from image_read, so that folder has to be
// filled before this program runs; if it is empty or absent, only the TIFF files reach
// image_import. A seed that fails is reported on stderr and the others are still written.
QString g_importSeedRoot;

// Truncates, so a rerun replaces the older seed. A short write is reported just like a failed
// open, and neither changes the exit code.
void PutImportSeed(const QString& harness, const QString& name, const QByteArray& bytes)
{
    QDir().mkpath(g_importSeedRoot + "/" + harness);
    QFile f(g_importSeedRoot + "/" + harness + "/" + name);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
}

// The byte of the import harness that chooses the extension.
char ImportSeedExtensionByte(const QString& suffix)
{
    // Must keep the order of kExtensions in the import harness, which takes the first byte modulo
    // 6: "tif" gives 1 here, and 1 % 6 picks ".tif" there.
    const char* const kSuffixes[] = {"psd", "tif", "png", "jpg", "bmp", "gif"};
    for (int i = 0; i < 6; ++i)
        if (suffix == QLatin1String(kSuffixes[i]))
            return char(i);
    // A suffix outside the table is labelled as png.
    return char(2);
}

// A fixed pattern instead of random data, so each run makes the same seeds: 11, 48, 85 and so on,
// with index 7 wrapping from 270 to 14.
QByteArray ImportSeedRows(int bytes)
{
    QByteArray rows(bytes, '\0');
    for (int i = 0; i < bytes; ++i)
        rows[i] = char((i * 37 + 11) & 0xFF);
    return rows;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    g_importSeedRoot = QString::fromLocal8Bit(argv[1]);

    // The row data is sized by layout: 5 x 3 pixels of 3 bytes need 45, and 10 bilevel pixels
    // round up to 2 bytes a row, so 6 for 3 rows.
    const struct {
        const char* name;
        CTiffFixture file;
    } tiffs[] = {
        {"rgb.tif", CTiffFixture::Rgb(5, 3, ImportSeedRows(45))
                        .SetRational(CTiffFixture::kXResolution, 72, 1)
                        .SetRational(CTiffFixture::kYResolution, 300, 1)},
        {"grey.tif", CTiffFixture::Grey(4, 4, ImportSeedRows(16), 1)},
        {"bilevel.tif", CTiffFixture::Bilevel(10, 3, ImportSeedRows(6), 0)},
        {"rgba.tif", CTiffFixture::Rgb(2, 2, ImportSeedRows(12)).Set(CTiffFixture::kSamplesPerPixel, 3, 1, 4)},
    };
    for (const auto& t : tiffs) {
        const QByteArray bytes = t.file.Bytes();
        PutImportSeed("tiff_read", t.name, bytes);
        PutImportSeed("image_import", t.name, QByteArray(1, ImportSeedExtensionByte("tif")) + bytes);
    }

    // ExportAcoPalette writes to a path, so each palette goes through this one scratch file and is
    // copied on before the next overwrites it.
    const QString temp = QDir::tempPath() + "/import_seeds.aco";
    const std::vector<std::vector<TPaletteColor>> palettes = {
        {},
        {{0xFFFFFFFFu, QString()}, {0xFF000000u, QString()}, {0xFF80FF20u, QString()}},
        {{0xFF123456u, QString()}},
    };
    for (size_t i = 0; i < palettes.size(); ++i) {
        if (!ExportAcoPalette(temp, palettes[i])) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(temp));
            continue;
        }
        CopySeed(g_importSeedRoot, temp, "aco_palette", QStringLiteral("palette_%1.aco").arg(i));
    }
    QFile::remove(temp);

    const QDir pictures(g_importSeedRoot + "/image_read");
    // The name filters ignore case, so "A.PNG" is listed too; the suffix is lowered because the
    // lookup compares exactly.
    for (const QFileInfo& info : pictures.entryInfoList({"*.png", "*.bmp", "*.jpg", "*.gif"}, QDir::Files)) {
        QFile f(info.filePath());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        PutImportSeed("image_import", info.fileName(),
                      QByteArray(1, ImportSeedExtensionByte(info.suffix().toLower())) + f.readAll());
    }
    return 0;
}
