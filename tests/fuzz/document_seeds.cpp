// Writes the seeds of the packed document, header and brush list harnesses with our own writers:
//   document_seeds <corpus folder>   (fills <folder>/kvp_open, kvp_verify, document_header and brush_list)
// fuzz-link: fileio brush brush_base document objects_base

#include "core/util/file_system.h"
#include "document/document.h"
#include "document/layer.h"
#include "fileio/brush_list_xml.h"
#include "fileio/packed_document.h"
#include "fileio/save_options.h"
#include "tests/fuzz/seed_files.h"

#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

// Corpus folder from the command line. main sets it before the first Copy, which hands it to
// CopySeed as the root.
QString g_root;

void Copy(const QString& from, const QString& harness, const QString& name) { CopySeed(g_root, from, harness, name); }

// A small document of every kind that has no objects, with a mask, a frame and canvas settings.
void BuildDocument(CDocument& doc, bool zlib, const QString& out)
{
    doc.Reset(140, 70);
    int index = -1;
    // The folder is added before the layer because SetParentId below needs its id.
    CLayer* folder = doc.AddFolder(index, false);
    CLayer* a = doc.AddLayer32bpp(index, false, false);
    a->SetParentId(folder->GetId());
    // The product x * y fits in the low 24 bits, so the alpha byte stays 0xFF: 120 * 60 = 7200
    // gives 0xFF001C20, and the largest, 134 * 69 = 9246, gives 0xFF00241E.
    for (int y = 60; y < 70; ++y)
        for (int x = 120; x < 135; ++x)
            a->GetTiles32().SetPixel(x, y, 0xFF000000u | uint32_t(x * y));
    a->GetOrCreateMask(0)->GetImage().SetPixel(3, 3, 0x8000);
    CLayer* b = doc.AddLayer8bpp(index, false, 0);
    b->GetTiles8().SetPixel(129, 1, 77);
    doc.AddLayer1bpp(index, false)->GetTiles1().SetPixel(5, 5, 1);
    doc.AddLayer64bpp(index, false, false)->GetTiles64().SetPixel(0, 0, 0xFFFF123412341234ull);
    TComicFrameDesc rect;
    b->GetFrameList().AddFrame(rect, true, false);
    TSnap snap;
    snap.type = TSnap::kVanish;
    doc.GetSnaps().push_back(snap);
    doc.GetGuides().push_back(TGuide{1, 3.5});
    doc.GetComicGuide().present = true;
    TSaveOptions options;
    // The only input that differs between main's two calls, so both seeds hold the same content,
    // packed in two ways.
    options.useZlib = zlib;
    if (!doc.SaveKVP(out, options))
        std::fprintf(stderr, "cannot save %s\n", qPrintable(out));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: document_seeds <corpus folder>\n");
        return 1;
    }
    g_root = QString::fromLocal8Bit(argv[1]);
    // File names are appended to this path without a separator, so it has to end in one.
    const QString work = GetPrivateTempFolder();
    for (int zlib = 0; zlib < 2; ++zlib) {
        // Declared before the document that is built on it, so that it is destroyed after the
        // document.
        TDocumentContext context;
        CDocument doc(context);
        // Both passes save to this one path, so each must copy its file out before the next one
        // saves.
        const QString path = work + QStringLiteral("seed.kvp");
        BuildDocument(doc, zlib != 0, path);
        const QString name = zlib ? QStringLiteral("layers_zlib.kvp") : QStringLiteral("layers_fastlz.kvp");
        Copy(path, "kvp_open", name);
        Copy(path, "kvp_verify", name);
        QString xml;
        int64_t start = 0, expected = 0;
        // The header harness reads bare XML, so its seed is the XML part taken out of the package
        // just saved. start and expected only receive results of the call.
        if (ExtractDocumentXml(path, xml, start, expected))
            Copy(xml, "document_header", zlib ? QStringLiteral("layers_zlib.kvi") : QStringLiteral("layers_fastlz.kvi"));
    }
    {
        TDocumentContext context;
        CDocument doc(context);
        doc.InitSingleLayer(8, 8, kLayer32bpp);
        TSaveOptions options;
        const QString path = work + QStringLiteral("one.kvp");
        doc.SaveKVP(path, options);
        Copy(path, "kvp_open", QStringLiteral("one_layer.kvp"));
    }
    std::vector<CBrushInfo> brushes(2);
    brushes[0].name = QStringLiteral("Pen");
    brushes[0].group = 0;
    brushes[1].MakeUnifiedSmudge();
    const std::vector<TBrushGroup> groups = {{true, QStringLiteral("Ink")}};
    const QString list = work + QStringLiteral("BrushNew.xml");
    // 1 and 0 are the active and scroll values that ReadBrushList gives back.
    if (WriteBrushList(list, brushes, groups, 1, 0))
        Copy(list, "brush_list", QStringLiteral("two_brushes.xml"));
    return 0;
}
