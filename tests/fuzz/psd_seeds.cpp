// Writes the seeds of the PSD harnesses with our own writers:
//   psd_seeds <corpus folder>
// fills <folder>/psd_read with layered files (folders, masks, mask and stencil layers as layer masks, names,
// guides, profile, thumbnail; raw and PackBits), flat RGB files with and without alpha, grey and bitmap files
// and a CMYK export, and <folder>/image_import with the same files behind the byte that chooses ".psd". The
// older_* files beside them are layered files of the earlier form (folder blocks of 4 bytes, a positive layer
// count and the merged colours as they are), which the reader still takes. The foreign_* files are built by
// hand in the forms other programs write: a pixel mask beside a vector mask (36-byte mask data, channel -3, a
// spot channel), a mask of default colour 0, the empty-layer rectangle, blocks and keys the reader leaves out,
// a grey layer with a mask, mask parameters (density and feather) and a ZIP-compressed channel.
// fuzz-link: fileio render

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

#include "document/document.h"
#include "fileio/base/color_manager.h"
#include "fileio/psd_writer.h"
#include "render/compositor.h"
#include "tests/fileio/icc_test_profiles.h"
#include "tests/fileio/psd_file_builder.h"
#include "tests/fileio/psd_fixture.h"

namespace {

QString g_psdSeedRoot;

void PsdSeedPut(const QString& harness, const QString& name, const QByteArray& bytes)
{
    QDir().mkpath(g_psdSeedRoot + "/" + harness);
    QFile f(g_psdSeedRoot + "/" + harness + "/" + name);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
}

void PsdSeedBoth(const QString& name, const QByteArray& bytes)
{
    PsdSeedPut("psd_read", name, bytes);
    PsdSeedPut("image_import", name, QByteArray(1, '\0') + bytes);
}

void PsdSeedKeep(const QString& temp, const QString& name)
{
    QFile f(temp);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(temp));
        return;
    }
    PsdSeedBoth(name, f.readAll());
}

// The hand-built files of other programs' forms.
void PsdSeedForeign()
{
    using namespace psd_test;
    const TPsdRect all{0, 0, 6, 8}, vector{1, 1, 4, 5}, pixel{2, 0, 6, 8}, painted{1, 2, 3, 6};
    auto ink = [&](const TPsdRect& r) {
        TPsdRecordBytes rec;
        rec.rect = r;
        rec.channels = {PsdPlane(0, r, 200), PsdPlane(1, r, 40), PsdPlane(2, r, 10), PsdPlane(-1, r, 255)};
        return rec;
    };
    TPsdFileBytes file;
    file.width = 8;
    file.height = 6;
    TPsdRecordBytes masks = ink(all);
    masks.mask = PsdMaskData36(vector, 255, 0, pixel, 255, 0x10);
    masks.channels.push_back(PsdPlane(-2, vector, 0));
    masks.channels.push_back(PsdPlane(-3, pixel, 128));
    masks.channels.push_back(PsdPlane(4, all, 9));
    masks.blocks = PsdBlock("vmsk", QByteArray("\0\0\0\3\0\0\0\0", 8));
    TPsdRecordBytes hideAll = ink(all);
    hideAll.mask = PsdMaskData(painted, 0, 0);
    hideAll.channels.push_back(PsdPlane(-2, painted, 255));
    TPsdRecordBytes empty;
    empty.rect = TPsdRect{0, 0, -1, 0};
    for (int id : {0, 1, 2, -1})
        empty.channels.push_back(TPsdChannelBytes{id, {}, 0});
    empty.blocks = PsdBlock("levl", QByteArray(4, '\0')) + PsdBlock("lfx2", QByteArray(8, '\0'));
    TPsdRecordBytes leftOut = ink(painted);
    leftOut.key = "diss";
    leftOut.ranges = QByteArray("\x00\x00\xFF\xFF\x20\x00\xFF\xFF", 8);
    leftOut.blocks = PsdBlock("iOpa", QByteArray("\x80\0\0\0", 4)) + PsdBlock("knko", QByteArray("\x01\0\0\0", 4)) +
                     PsdBlock("lsct", QByteArray("\x00\x00\x00\x00" "8BIMvLit", 12));
    file.records = {masks, hideAll, empty, leftOut};
    PsdSeedBoth("foreign_masks.psd", PsdFileBytes(file));

    TPsdFileBytes grey;
    grey.mode = 1;
    grey.channels = 1;
    grey.width = 8;
    grey.height = 6;
    TPsdRecordBytes greyLayer;
    greyLayer.rect = all;
    greyLayer.channels = {PsdPlane(0, all, 173), PsdPlane(-1, all, 255), PsdPlane(-2, painted, 255)};
    greyLayer.mask = PsdMaskData(painted, 0, 0);
    grey.records = {greyLayer};
    PsdSeedBoth("foreign_grey.psd", PsdFileBytes(grey));

    // Mask parameters: after the pixel mask beside a vector mask, and after the first rectangle alone.
    TPsdFileBytes parameters;
    parameters.width = 8;
    parameters.height = 6;
    TPsdRecordBytes beside = ink(all);
    QByteArray real;
    real.append(char(0x10));
    real.append(char(255));
    for (int v : {pixel.top, pixel.left, pixel.bottom, pixel.right})
        AppendBe(real, uint32_t(v), 4);
    beside.mask = PsdMaskDataWithParameters(vector, 255, 0, real, 200, 1.5, -1, -1);
    beside.channels.push_back(PsdPlane(-2, vector, 0));
    beside.channels.push_back(PsdPlane(-3, pixel, 128));
    TPsdRecordBytes alone = ink(painted);
    alone.mask = PsdMaskDataWithParameters(painted, 0, 0, QByteArray(), 128, 2.5, 100, 7.25);
    alone.channels.push_back(PsdPlane(-2, painted, 255));
    parameters.records = {beside, alone};
    PsdSeedBoth("foreign_mask_parameters.psd", PsdFileBytes(parameters));

    TPsdFileBytes zip;
    zip.width = 8;
    zip.height = 6;
    TPsdRecordBytes zipped = ink(all);
    zipped.channels[0] = TPsdChannelBytes{0, {0x78, 0x9C, 0x63, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01}, 2};
    zip.records = {zipped};
    PsdSeedBoth("foreign_zip.psd", PsdFileBytes(zip));
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    g_psdSeedRoot = QString::fromLocal8Bit(argv[1]);
    InstallCompositor();
    const QString temp = QDir::tempPath() + "/psd_seeds.psd";
    TDocumentContext context;
    CDocument doc(context);

    psd_test::BuildLayeredDocument(doc, 140, 80);
    const QByteArray srgb = icc_test::SrgbProfile();
    doc.GetColorManager()->LoadRgbProfile(srgb.constData(), srgb.size());
    koru::CImage32 thumbnail;
    FlattenPsdThumbnail(doc, thumbnail);
    for (int compress = 0; compress < 2; ++compress) {
        TPsdSaveOptions o;
        o.compress = uint8_t(compress);
        if (WritePsdLayered(temp, doc, o, &thumbnail, &WritePsdThumbnailJpeg, nullptr))
            PsdSeedKeep(temp, compress ? "layered_packbits.psd" : "layered_raw.psd");
    }
    doc.SetCheckerBg(false);
    doc.SetBgColor(0xFFF0E0D0u);
    TPsdSaveOptions packed;
    packed.compress = 1;
    if (WritePsdLayered(temp, doc, packed, nullptr, nullptr, nullptr))
        PsdSeedKeep(temp, "layered_background.psd");

    psd_test::BuildMaskedDocument(doc, 40, 24);
    if (WritePsdLayered(temp, doc, packed, nullptr, nullptr, nullptr))
        PsdSeedKeep(temp, "layered_masking.psd");

    struct Flat {
        const char* name;
        int kind;
        bool noAlpha;
        bool compress;
    };
    for (const Flat& f : {Flat{"flat_rgba.psd", kLayer32bpp, false, true}, Flat{"flat_rgb.psd", kLayer32bpp, true, false},
                          Flat{"flat_grey.psd", kLayer8bpp, false, true}, Flat{"flat_bitmap.psd", kLayer1bpp, false, false}}) {
        doc.Reset(37, 9);
        doc.SetCheckerBg(true);
        CLayer* l = psd_test::AppendLayer(doc, f.kind);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 37; ++x) {
                const uint32_t v = psd_test::PatternPixel(x, y, 3);
                if (f.kind == kLayer32bpp)
                    l->GetTiles32().SetPixel(x, y, v | 0xFF000000u);
                else if (f.kind == kLayer8bpp)
                    l->GetTiles8().SetPixel(x, y, uint8_t(x < 20 ? v : 77));
                else
                    l->GetTiles1().SetPixel(x, y, uint8_t(v & 1));
            }
        TPsdSaveOptions o;
        o.compress = f.compress;
        o.noAlpha = f.noAlpha;
        if (WritePsdLayered(temp, doc, o, nullptr, nullptr, nullptr))
            PsdSeedKeep(temp, f.name);
    }

    doc.Reset(40, 24);
    doc.SetCheckerBg(true);
    psd_test::Paint32(psd_test::AppendLayer(doc, kLayer32bpp)->GetTiles32(), 4, 4, 20, 12, 9, false);
    const QByteArray cmyk = icc_test::CmykProfile("Seed CMYK", 5, 3);
    CColorManager& cm = *doc.GetColorManager();
    cm.LoadRgbProfile(srgb.constData(), srgb.size());
    cm.LoadCmykProfile(cmyk.constData(), cmyk.size());
    cm.SetEnabled(true);
    cm.SetCmykView(true);
    if (WritePsdCmyk(temp, doc, nullptr, nullptr, nullptr))
        PsdSeedKeep(temp, "cmyk.psd");
    QFile::remove(temp);
    PsdSeedForeign();
    return 0;
}
