// Writes the seeds of the profile harnesses: ICC profiles made by Little CMS (sRGB, another gamma, the
// synthetic CMYK profile), Qt-written JPEGs with the profiles inserted as APP2 segments, and small PNGs put
// together with an "iCCP" chunk:
//   icc_seeds <corpus folder>     (fills <folder>/icc_profile, <folder>/jpeg_icc and <folder>/png_icc)
// fuzz-link: fileio_base

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdio>

#include "tests/fileio/icc_test_profiles.h"
#include "tests/fuzz/icc_containers.h"

namespace {

QString g_iccSeedRoot;

void PutIccSeed(const char* harness, const char* name, const QByteArray& bytes)
{
    const QString folder = g_iccSeedRoot + "/" + harness;
    QDir().mkpath(folder);
    QFile f(folder + "/" + name);
    if (bytes.isEmpty() || !f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    g_iccSeedRoot = QString::fromLocal8Bit(argv[1]);
    const QByteArray srgb = icc_test::SrgbProfile();
    const QByteArray gamma = icc_test::GammaRgbProfile(1.8, "Gamma 1.8");
    const QByteArray cmyk = icc_test::CmykProfile("Test CMYK", 5, 3);  // small grids: a small seed
    PutIccSeed("icc_profile", "srgb.icc", srgb);
    PutIccSeed("icc_profile", "gamma.icc", gamma);
    PutIccSeed("icc_profile", "cmyk.icc", cmyk);
    PutIccSeed("icc_profile", "grey.icc", icc_test::GreyProfile());

    const QByteArray jpeg = icc_test::QtJpeg(4, 4);
    PutIccSeed("jpeg_icc", "one.jpg", icc_test::JpegWithProfile(jpeg, gamma, 1, false));
    PutIccSeed("jpeg_icc", "three.jpg", icc_test::JpegWithProfile(jpeg, srgb, 3, true));
    PutIccSeed("jpeg_icc", "plain.jpg", jpeg);

    PutIccSeed("png_icc", "method0.png", icc_test::PngWithIccp(gamma, 0));
    PutIccSeed("png_icc", "method1.png", icc_test::PngWithIccp(srgb, 1));
    PutIccSeed("png_icc", "plain.png", icc_test::PngWith({}));
    return 0;
}
