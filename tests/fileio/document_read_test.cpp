/*
 * Feeds hand-written XML and chunks, or documents built in memory, through the packed file code
 * and checks what comes back. The reading tests pack small texts in a scratch folder, open them
 * and compare the resulting layers, values and load options. The incremental tests save a painted
 * document, change it, save it again next to the old file and reopen the result. The safety tests
 * install a hook that makes one chosen write or the rename fail. That hook keeps its state in
 * globals, so one fault scope may be active at a time.
 */
#include <gtest/gtest.h>

#include "core/util/file_stream.h"
#include "core/util/file_system.h"
#include "document/animation.h"
#include "fileio/brush_list_xml.h"
#include "fileio/document_xml.h"
#include "fileio/load_options.h"
#include "fileio/packed_document.h"
#include "fileio/pac_chunk.h"
#include "fileio/save_options.h"
#include "tests/fileio/document_file_fixture.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <string>

namespace {

// A file that can't be opened gives an empty array, so a target that vanished also differs from
// the bytes read before.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opening with WriteOnly truncates, so shorter content leaves no tail of the old file. ASSERT_TRUE
// returns from this helper alone; the calling test goes on.
void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The name is a borrowed pointer, here to string literals, and must outlive the packing.
struct TChunk {
    const char* name;
    QByteArray bytes;
};

// A packed file of the XML text and the chunks (stored).
QString PackText(const TScratch& scratch, const std::string& xmlText, const std::vector<TChunk>& chunks = {})
{
    // The names are fixed, so a second call in the same scratch folder replaces the earlier file
    // and a test can keep just the latest one.
    const QString xml = scratch.Path("in.kvi"), bin = scratch.Path("in.kvibin"), out = scratch.Path("in.kvp");
    WriteAll(xml, QByteArray::fromStdString(xmlText));
    CFileStream stream;
    OpenChunkWriter(stream, bin);
    for (const TChunk& c : chunks)
        WritePacChunk(stream, c.bytes.constData(), c.bytes.size(), c.name, kPacStored);
    // The chunk file has to be closed before packing, because PackDocumentFile reads it by path.
    CloseChunkWriter(stream);
    PackDocumentFile(xml, bin, out);
    return out;
}

// The body goes in unescaped, which lets a case pass broken XML. The default root has no dpi, and
// the tests of default values rely on that.
std::string Doc(const std::string& body, const std::string& rootAttributes = "width=\"200\" height=\"100\"")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><Kviapp " + rootAttributes + ">" + body + "</Kviapp>";
}

// A stack layer appended at the top with the given id and parent.
CLayer* Append(CDocument& doc, int kind, int id, int parentId)
{
    // The parent id is set without looking for that parent, so a child can be appended before the
    // folder that holds it.
    int index = -1;
    CLayer* layer = doc.GetLayers().AppendNewLayer(index);
    layer->Create(kind, doc.GetWidth(), doc.GetHeight(), &doc);
    layer->SetId(id);
    layer->SetParentId(parentId);
    layer->SetName(QStringLiteral("L%1").arg(id));
    return layer;
}

}  // namespace

// ---- Damaged and unusual files ----

TEST(DocumentRead, DamagedAndUnusualFiles)
{
    // 300 opening tags and no closing ones. The expected reason for this case is the common start
    // of the message, without the line number part.
    const std::string deep = [] {
        std::string s;
        for (int i = 0; i < 300; ++i)
            s += "<a>";
        return s;
    }();
    // The chunk is stored under the right name, so it is found, and the trouble shows when its
    // bytes are decoded as an image. The load still succeeds but lists the chunk as missing and
    // gives a reason.
    QByteArray garbage(64, '\x7f');
    struct Case {
        const char* what;
        std::string xml;
        std::vector<TChunk> chunks;
        bool result;
        int layers;          // layers of the document afterwards
        int times;           // layerTimes entries
        int missing;         // missingChunks entries
        const char* error;   // start of the reason, or null
        int kind;            // kind of the first layer afterwards
    };
    // Shared by three cases that differ in what the pack holds under layer0img: no chunk, garbage
    // or zero bytes.
    const std::string layer32 = "<Layer name=\"A\" width=\"200\" height=\"100\" id=\"1\" binType=\"2\" bin=\"layer0img\" type=\"32bpp\"/>";
    // The last column shows whether the old document survived. A parse failure or a foreign root
    // leaves the 8-bit layer in place, while a valid root without usable layers ends with one
    // 32-bit layer. Layers refused for their size add no layerTimes entry; a layer with an empty
    // type does add one and loads as 32-bit.
    const Case cases[] = {
        {"does not parse", Doc("<Layers>"), {}, false, 1, 0, 0, "XML part does not parse at line", kLayer8bpp},
        {"nested too deeply", Doc(deep), {}, false, 1, 0, 0, "XML part does not parse", kLayer8bpp},
        {"no root", "<Other/>", {}, true, 1, 0, 0, nullptr, kLayer8bpp},
        {"no layers", Doc(""), {}, true, 1, 0, 0, nullptr, kLayer32bpp},
        {"width 0", Doc("<Layers><Layer width=\"0\" height=\"5\" type=\"32bpp\"/></Layers>"), {}, true, 1, 0, 0, nullptr, kLayer32bpp},
        {"side too large", Doc("<Layers><Layer width=\"70000\" height=\"5\" type=\"32bpp\"/></Layers>"), {}, true, 1, 0, 0,
         nullptr, kLayer32bpp},
        {"width not a number", Doc("<Layers><Layer width=\"1x\" height=\"5\" type=\"32bpp\"/></Layers>"), {}, true, 1, 0,
         0, nullptr, kLayer32bpp},
        {"empty type", Doc("<Layers><Layer width=\"5\" height=\"5\" type=\"\"/></Layers>"), {}, true, 1, 1, 0, nullptr, kLayer32bpp},
        {"missing chunk", Doc("<Layers>" + layer32 + "</Layers>"), {}, true, 1, 1, 1, nullptr, kLayer32bpp},
        {"damaged chunk", Doc("<Layers>" + layer32 + "</Layers>"), {{"layer0img", garbage}}, true, 1, 1, 1,
         "layer A: image data damaged", kLayer32bpp},
        {"empty chunk", Doc("<Layers>" + layer32 + "</Layers>"), {{"layer0img", QByteArray()}}, true, 1, 1, 1, nullptr, kLayer32bpp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TScratch scratch;
        const QString path = PackText(scratch, c.xml, c.chunks);
        TTestDocument dst;
        // The target starts with an 8-bit layer, a kind that none of the texts contains, so the
        // kind afterwards tells old content from loaded content.
        dst.doc.InitSingleLayer(50, 50, kLayer8bpp);
        TLoadOptions load;
        EXPECT_EQ(dst.doc.OpenKVP(path, load, nullptr), c.result);
        EXPECT_EQ(dst.doc.GetLayerCount(), c.layers);
        EXPECT_EQ(int(load.layerTimes.size()), c.times);
        EXPECT_EQ(int(load.missingChunks.size()), c.missing);
        if (c.error) {
            EXPECT_TRUE(load.error.english.startsWith(QString::fromLatin1(c.error))) << qPrintable(load.error.english);
        }
        EXPECT_EQ(dst.doc.GetLayer(0)->GetKind(), c.kind);
        // The XML part is unpacked to a temporary file, which must be gone after a failed load as
        // well as after a good one.
        EXPECT_FALSE(QFile::exists(TempXmlPartPath()));
    }
}

// One byte too many and one too few must both be refused, so the file size has to equal what the
// header says exactly.
TEST(DocumentRead, SizeMustMatchHeader)
{
    TScratch scratch;
    const QString path = PackText(scratch, Doc(""));
    QByteArray bytes = ReadAll(path);
    // Both variants are built from the original bytes before the loop first overwrites the file,
    // so the second isn't derived from the first.
    for (const QByteArray& changed : {bytes + "x", bytes.left(bytes.size() - 1)}) {
        WriteAll(path, changed);
        TTestDocument dst;
        TLoadOptions load;
        EXPECT_FALSE(dst.doc.OpenKVP(path, load, nullptr));
    }
}

TEST(DocumentRead, ValuesAndDefaults)
{
    struct Case {
        const char* what;
        std::string xml;
    };
    TScratch scratch;
    // Uses EXPECT because ASSERT needs a function returning void, and this one returns the load
    // options for further checks. Each call repacks under the same file names.
    auto open = [&](const std::string& xml, TTestDocument& dst) {
        TLoadOptions load;
        EXPECT_TRUE(dst.doc.OpenKVP(PackText(scratch, xml), load, nullptr));
        return load;
    };
    {
        TTestDocument d;
        open(Doc("<Animation/>"), d);
        EXPECT_EQ(d.doc.GetAnimation()->GetFps(), 24);
        EXPECT_EQ(d.doc.GetDpi(), 600);  // the document turns 0 into 600
    }
    // Numbers out of range are clamped to 1..120, so 500 becomes 120 and 0 becomes 1. Text that
    // isn't a number falls back to the default 24 instead.
    const std::pair<const char*, int> fps[] = {{"500", 120}, {"0", 1}, {"x", 24}};
    for (const auto& f : fps) {
        TTestDocument d;
        open(Doc(std::string("<Animation fps=\"") + f.first + "\"/>"), d);
        EXPECT_EQ(d.doc.GetAnimation()->GetFps(), f.second) << f.first;
    }
    {
        // With onionSkin="true" and no enabled attribute the animation is on; an explicit
        // enabled="false" wins over it.
        TTestDocument d;
        open(Doc("<Animation onionSkin=\"true\"/>"), d);
        EXPECT_TRUE(d.doc.GetAnimation()->IsEnabled());
        TTestDocument e;
        open(Doc("<Animation onionSkin=\"true\" enabled=\"false\"/>"), e);
        EXPECT_FALSE(e.doc.GetAnimation()->IsEnabled());
    }
    {
        // Twelve snaps are offered and ten are kept; the surplus is dropped without failing the
        // load.
        std::string snaps = "<Snaps>";
        for (int i = 0; i < 12; ++i)
            snaps += "<Snap type=\"para\" rad=\"" + std::to_string(i) + "\"/>";
        snaps += "</Snaps>";
        TTestDocument d;
        TLoadOptions load = open(Doc(snaps), d);
        EXPECT_EQ(d.doc.GetSnaps().size(), 10u);
        EXPECT_EQ(load.noCreateTime, 1);
        // A vanish snap keeps at most four points, so six give 4 and two give 2. The unknown type
        // "spiral" becomes a parallel snap, and its rad of 3 isn't taken over: it stays 0.
        std::string vanish = "<Snaps><Snap type=\"vanish\">";
        for (int i = 0; i < 6; ++i)
            vanish += "<point x=\"1\" y=\"2\"/>";
        vanish += "</Snap><Snap type=\"vanish\"><point/><point/></Snap><Snap type=\"spiral\" rad=\"3\"/></Snaps>";
        TTestDocument v;
        open(Doc(vanish), v);
        ASSERT_EQ(v.doc.GetSnaps().size(), 3u);
        EXPECT_EQ(v.doc.GetSnaps()[0].vanishCount, 4);
        EXPECT_EQ(v.doc.GetSnaps()[1].vanishCount, 2);
        EXPECT_EQ(v.doc.GetSnaps()[2].type, TSnap::kParallel);
        EXPECT_EQ(v.doc.GetSnaps()[2].rad, 0.0);
    }
    {
        // Retiling: an offset off the 128 grid is moved onto it; a bad number ends the property group, so the
        // layer keeps the id the document gave it.
        const std::string layers =
            "<Layers active=\"1\">"
            "<Layer name=\"a\" width=\"200\" height=\"100\" id=\"5\" ofsx=\"100\" type=\"folder\"/>"
            "<Layer name=\"b\" width=\"200\" height=\"100\" id=\"6\" ofsx=\"256\" ofsy=\"-128\" type=\"folder\"/>"
            "<Layer name=\"c\" width=\"200\" height=\"100\" id=\"20\" alpha=\"x\" type=\"folder\"/>"
            "</Layers>";
        TTestDocument d;
        open(Doc(layers), d);
        ASSERT_EQ(d.doc.GetLayerCount(), 3);
        EXPECT_EQ(d.doc.GetLayer(0)->GetId(), 5);
        // 256 and -128 are multiples of 128 already, so they come through unchanged.
        EXPECT_EQ(d.doc.GetLayer(1)->GetOffsetX(), 256);
        EXPECT_EQ(d.doc.GetLayer(1)->GetOffsetY(), -128);
        // The bad alpha keeps the written id 20 from being applied; 7 is one above the 6 of the
        // layer before.
        EXPECT_EQ(d.doc.GetLayer(2)->GetId(), 7);  // the id the document gave it
        EXPECT_EQ(d.doc.GetCurrentLayerIndex(), 1);
    }
}

TEST(DocumentRead, DamagedParentChainsAreCut)
{
    // 1 names itself, 2 and 3 are folders that hold each other, 4 names a pixel layer, 5 a missing id,
    // 6 a folder that is fine.
    const std::string layers =
        "<Layers>"
        "<Layer width=\"10\" height=\"10\" id=\"1\" parentId=\"1\" type=\"folder\"/>"
        "<Layer width=\"10\" height=\"10\" id=\"2\" parentId=\"3\" type=\"folder\"/>"
        "<Layer width=\"10\" height=\"10\" id=\"3\" parentId=\"2\" type=\"folder\"/>"
        "<Layer width=\"10\" height=\"10\" id=\"4\" parentId=\"7\" type=\"folder\"/>"
        "<Layer width=\"10\" height=\"10\" id=\"5\" parentId=\"99\" type=\"folder\"/>"
        "<Layer width=\"10\" height=\"10\" id=\"6\" parentId=\"8\" type=\"folder\"/>"
        "<Layer width=\"10\" height=\"10\" id=\"7\" type=\"32bpp\"/>"
        "<Layer width=\"10\" height=\"10\" id=\"8\" type=\"folder\"/>"
        "</Layers>";
    // Layer 6 must keep parent 8 although 8 comes later in the text, so a parent can't be judged
    // while its child is being read.
    TScratch scratch;
    TTestDocument d;
    TLoadOptions load;
    ASSERT_TRUE(d.doc.OpenKVP(PackText(scratch, Doc(layers, "width=\"10\" height=\"10\"")), load, nullptr));
    ASSERT_EQ(d.doc.GetLayerCount(), 8);
    // The cycle is cut at its first member; the chain left ends.
    const int parents[] = {-1, -1, 2, -1, -1, 8, -1, -1};
    // Indexes are one below the ids. Layer 2 loses its parent 3, after which layer 3 can keep
    // parent 2 and its chain ends there. Layers 1, 4 and 5 go to the root (-1), and layer 6 keeps
    // 8.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(d.doc.GetLayer(i)->GetParentId(), parents[i]) << i;
}

// ---- Merge, reuse and the header ----

TEST(DocumentRead, MergeShiftsIdsPastTheDocument)
{
    TScratch scratch;
    TTestDocument src;
    src.doc.Reset(64, 64);
    // Both layers name folder 3 before it exists, so the file holds children below their parent,
    // as the merge has to handle them.
    Append(src.doc, kLayer32bpp, 1, 3);
    Append(src.doc, kLayer32bpp, 2, 3);
    Append(src.doc, kLayerFolder, 3, -1);
    const QString path = scratch.Path("m.kvp");
    TSaveOptions options;
    ASSERT_TRUE(src.doc.SaveKVP(path, options));

    TTestDocument dst;
    dst.doc.Reset(64, 64);
    Append(dst.doc, kLayer32bpp, 7, -1);
    dst.doc.SetCurrentLayer(0);
    TLoadOptions load;
    // With merge set, the layers already in the document stay and those of the file go on top of
    // them.
    load.merge = true;
    ASSERT_TRUE(dst.doc.OpenKVP(path, load, nullptr));
    ASSERT_EQ(dst.doc.GetLayerCount(), 4);
    EXPECT_EQ(dst.doc.GetLayer(0)->GetId(), 7);
    // The highest id present is 7, so the file's ids are shifted by 8: 1 becomes 9 and folder 3
    // becomes 11. Parent ids need the same shift, or the children would lose their folder or join
    // a foreign one.
    EXPECT_EQ(dst.doc.GetLayer(1)->GetId(), 9);
    EXPECT_EQ(dst.doc.GetLayer(1)->GetParentId(), 11);
    EXPECT_EQ(dst.doc.GetLayer(2)->GetParentId(), 11);
    EXPECT_EQ(dst.doc.GetLayer(3)->GetId(), 11);
    // The topmost merged layer becomes the current one, in place of layer 7 chosen before the
    // load.
    EXPECT_EQ(dst.doc.GetCurrentLayer()->GetId(), 11);
    EXPECT_EQ(load.noCreateTime, 1);
    EXPECT_TRUE(dst.doc.GetLayer(1)->IsNew());
}

// With reuseLayers the file's layers are matched by id to those already present. A match gets the
// file's properties and pixels; a layer without a partner isn't added.
TEST(DocumentRead, ReuseLayersById)
{
    TScratch scratch;
    TTestDocument src;
    src.doc.Reset(200, 150);
    CLayer* a = Append(src.doc, kLayer32bpp, 4, -1);
    PaintPattern(a->GetTiles32(), 0, 0, 150, 150, 2);
    a->SetOpacity(99);
    Append(src.doc, kLayer8bpp, 5, -1);
    const QString path = scratch.Path("r.kvp");
    TSaveOptions options;
    ASSERT_TRUE(src.doc.SaveKVP(path, options));

    TTestDocument dst;
    dst.doc.Reset(200, 150);
    CLayer* b = Append(dst.doc, kLayer32bpp, 4, -1);
    // Opacity 10 and empty tiles differ from the file's 99 and its pattern, so both checks below
    // fail if the matching layer is left as it was.
    b->SetOpacity(10);
    TLoadOptions load;
    load.reuseLayers = true;
    ASSERT_TRUE(dst.doc.OpenKVP(path, load, nullptr));
    ASSERT_EQ(dst.doc.GetLayerCount(), 1);  // the file's layer 5 is skipped
    EXPECT_EQ(dst.doc.GetLayer(0)->GetOpacity(), 99);
    EXPECT_EQ(CountDifferences(a->GetTiles32(), dst.doc.GetLayer(0)->GetTiles32()), 0);
}

TEST(DocumentRead, Header)
{
    TScratch scratch;
    const QString xml = scratch.Path("h.kvi");
    // Three "comic" entries are present, but one sits in a 32-bit layer. The vector layer's two
    // count and its "rect" doesn't, which gives 2 page guides.
    WriteAll(xml, QByteArray::fromStdString(
                      Doc("<Layers><Layer type=\"32bpp\"><S type=\"comic\"/></Layer><Layer type=\"vector\"><S type=\"rect\"/>"
                          "<S type=\"comic\" cutSize=\"0.75\"/><S type=\"comic\"/></Layer></Layers>",
                          "width=\"30\" height=\"20\"")));
    TDocumentHeader header;
    ASSERT_TRUE(ReadDocumentHeader(header, xml));
    EXPECT_EQ(header.width, 30);
    EXPECT_EQ(header.height, 20);
    // The header reports a missing dpi as 0, whereas an opened document turns it into 600.
    EXPECT_EQ(header.dpi, 0);
    EXPECT_EQ(header.layerCount, 2);
    ASSERT_EQ(header.pageGuides.size(), 2u);  // only those of vector layers
    // A foreign root is an error here, while OpenKVP accepts such a file and leaves the document
    // alone.
    WriteAll(xml, "<Other/>");
    EXPECT_FALSE(ReadDocumentHeader(header, xml));
    WriteAll(xml, "<Kviapp");
    EXPECT_FALSE(ReadDocumentHeader(header, xml));
}

// ---- Incremental save ----

namespace {

// A document of three painted 32-bit layers saved to path.
void MakeSavedDocument(TTestDocument& d, const QString& path)
{
    // The result is the same at each call, pixels included, and the mask sits on the middle layer
    // alone. Tests rely on this when they ask for the chunks layer1img and layer1mask.
    d.doc.Reset(300, 200);
    for (int i = 0; i < 3; ++i) {
        CLayer* layer = Append(d.doc, kLayer32bpp, i + 1, -1);
        PaintPattern(layer->GetTiles32(), 10 * i, 100, 150, 60, i);
        if (i == 1)
            PaintPattern(layer->GetOrCreateMask(0)->GetImage(), 0, 0, 140, 20, 9);
    }
    TSaveOptions options;
    ASSERT_TRUE(d.doc.SaveKVP(path, options));
}

// Returns the unpacked bytes of one chunk. "?" stands for a file that can't be read and an empty
// array for a chunk that isn't found, so the two can be told apart.
QByteArray ChunkBytes(const QString& path, const char* name)
{
    TKvpPackHeader header;
    int64_t size = 0;
    CPacReader reader;
    if (!ReadPackHeader(path, header, size) || !reader.Open(path))
        return QByteArray("?");
    // The chunks follow the XML part, so the search by name has to start at 20 plus its size: with
    // an xmlSize of 500, at 520.
    reader.SetChunkStart(20 + header.xmlSize);
    TPacChunkHeader chunk;
    void* data = nullptr;
    if (!ReadPacChunk(reader, name, chunk, data))
        return QByteArray();
    // The array copies the data, because the buffer belongs to the caller and is freed right
    // after.
    QByteArray bytes(static_cast<const char*>(data), int(chunk.unpackedSize));
    std::free(data);
    return bytes;
}

}  // namespace

// Changes a saved document, saves it incrementally and checks how many layers were reused. Where
// the previous file is gone or belongs to another document, the save must fall back to a full one
// and still succeed.
TEST(DocumentFile, IncrementalSave)
{
    struct Case {
        const char* what;
        int change;  // 0 add a layer on top, 1 add one at the bottom (every layer moves), 2 previous file gone,
                     // 3 previous file of another document
        bool fullSave;
        int reused;
    };
    const Case cases[] = {
        {"added layer", 0, false, 3},
        {"moved layers", 1, false, 3},
        {"missing previous file", 2, true, 0},
        {"another document's file", 3, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TScratch scratch;
        const QString path = scratch.Path("doc.kvp");
        TTestDocument d;
        MakeSavedDocument(d, path);
        // Read now, because some cases delete or replace this file further down.
        const QByteArray oldImg1 = ChunkBytes(path, "layer1img");
        const QByteArray oldMask1 = ChunkBytes(path, "layer1mask");
        int index = -1;
        if (c.change == 0) {
            // Layer 2 is the topmost, and the new layer goes above the current one.
            d.doc.SetCurrentLayer(2);
            PaintPattern(d.doc.AddLayer32bpp(index, false, false)->GetTiles32(), 0, 0, 20, 20, 5);
        } else if (c.change == 1) {
            koru::CImageTile32 image;
            ASSERT_TRUE(image.Resize(300, 200));
            PaintPattern(image, 0, 0, 20, 20, 5);
            ASSERT_TRUE(d.doc.InsertLayerFromImages(0, &image, nullptr, nullptr));
            (void)index;
        } else if (c.change == 2) {
            QFile::remove(path);
        } else {
            // The other document has the same layers, ids and pixels, so the contents can't show
            // that the file is foreign. The save has to notice it by the file's identity.
            TTestDocument other;
            MakeSavedDocument(other, path);
        }
        TFastSaveStats stats;
        QString newPath;
        ASSERT_TRUE(d.doc.SaveKVPFast(stats, path, scratch.Path(""), newPath));
        // The fast save writes a new tmp_ file in the given folder and reports its path; putting
        // it in place of the old one is left to the caller.
        EXPECT_TRUE(newPath.startsWith(scratch.Path("tmp_")));
        EXPECT_EQ(stats.fullSave, c.fullSave);
        EXPECT_EQ(stats.reusedLayers, c.reused);
        EXPECT_TRUE(VerifyPackedDocument(newPath));
        // Chunk names follow the position in the stack. A layer inserted at the bottom turns
        // layer1 into layer2, yet the bytes must be the same as in the old file.
        if (c.change == 1) {
            EXPECT_EQ(ChunkBytes(newPath, "layer2img"), oldImg1);
            EXPECT_EQ(ChunkBytes(newPath, "layer2mask"), oldMask1);
        }
        TTestDocument back;
        TLoadOptions load;
        ASSERT_TRUE(back.doc.OpenKVP(newPath, load, nullptr));
        ASSERT_EQ(back.doc.GetLayerCount(), d.doc.GetLayerCount());
        for (int i = 0; i < d.doc.GetLayerCount(); ++i) {
            EXPECT_EQ(CountDifferences(d.doc.GetLayer(i)->GetTiles32(), back.doc.GetLayer(i)->GetTiles32()), 0) << i;
            EXPECT_EQ(d.doc.GetLayer(i)->HasMask(), back.doc.GetLayer(i)->HasMask()) << i;
        }
        EXPECT_TRUE(load.missingChunks.empty());
        // Only the new file and the old one are left in the folder.
        QStringList names = QDir(scratch.dir.path()).entryList(QDir::Files);
        // At most two, since the case with the removed previous file leaves just the new one.
        EXPECT_LE(names.size(), 2) << qPrintable(names.join(","));
    }
}

TEST(DocumentFile, SaveToTargetFastAndFull)
{
    TScratch scratch;
    const QString path = scratch.Path("doc.kvp");
    TTestDocument d;
    MakeSavedDocument(d, path);
    PaintPattern(d.doc.GetLayer(0)->GetTiles32(), 0, 0, 10, 10, 4);
    // The pixels were written straight into the tiles, so the layer is touched before the save;
    // the comparison after reopening requires them in the file.
    d.doc.GetLayer(0)->Touch();
    EXPECT_TRUE(SaveDocumentToTarget(d.doc, path, true));
    // One file left means that the temporary file of the fast save has taken the target's place.
    EXPECT_EQ(QDir(scratch.dir.path()).entryList(QDir::Files).size(), 1);
    TTestDocument back;
    TLoadOptions load;
    ASSERT_TRUE(back.doc.OpenKVP(path, load, nullptr));
    EXPECT_EQ(CountDifferences(d.doc.GetLayer(0)->GetTiles32(), back.doc.GetLayer(0)->GetTiles32()), 0);
    // Nothing exists at this path yet, so there is no earlier file to build on, and the same call
    // must still write a complete one.
    EXPECT_TRUE(SaveDocumentToTarget(d.doc, scratch.Path("new.kvp"), true));
    EXPECT_TRUE(CheckPackedSize(scratch.Path("new.kvp")));
}

// ---- Save safety ----

namespace {

int g_writes = 0;
int g_failAt = -1;       // the write that fails (1-based); -1 none
bool g_failRename = false;

bool FaultHook(int step)
{
    if (step == kFaultRename)
        return g_failRename;
    // Counts first, so the first write is number 1. With g_failAt at 3, writes 1 and 2 pass, 3
    // fails and 4 passes again; -1 never matches. Renames return earlier and aren't counted.
    return ++g_writes == g_failAt;
}

// Resets the counter and installs the hook for its lifetime. The destructor removes the hook
// instead of restoring an earlier one, so scopes must not be nested.
struct TFaultScope {
    TFaultScope(int failAt, bool rename)
    {
        g_writes = 0;
        g_failAt = failAt;
        g_failRename = rename;
        SetFileFaultHook(&FaultHook);
    }
    ~TFaultScope() { SetFileFaultHook(nullptr); }
};

// Runs the save under a fault at every write (a sample when there are many) and at the rename: each must
// fail and leave the old file byte for byte and no stray file beside it.
template <class TSave>
void CheckSaveSafety(const TScratch& scratch, const QString& target, TSave save)
{
    const QByteArray before = ReadAll(target);
    int total = 0;
    {
        TFaultScope scope(-1, false);
        // A dry run on another target counts the writes.
        ASSERT_TRUE(save(scratch.Path("count.out")));
        // The hook counts while nothing fails. The extra file is then removed, because the file
        // count at the end would include it.
        total = g_writes;
        QFile::remove(scratch.Path("count.out"));
    }
    ASSERT_GE(total, 1);
    // Up to 119 writes the step is 1 and each write is tried. With 150 the step is 2, giving 1, 3,
    // up to 149.
    const int step = total > 60 ? total / 60 : 1;
    std::vector<int> points;
    for (int n = 1; n <= total; n += step)
        points.push_back(n);
    // The stride can miss the last write, so it is added explicitly; when it is there already, it
    // merely runs twice.
    points.push_back(total);
    for (int n : points) {
        bool result = true;
        {
            TFaultScope scope(n, false);
            result = save(target);
        }
        EXPECT_FALSE(result) << "write " << n << " of " << total;
        EXPECT_EQ(ReadAll(target), before) << "write " << n;
    }
    {
        // Here the writes succeed and the rename fails, so a finished new file has to be
        // discarded.
        TFaultScope scope(-1, true);
        EXPECT_FALSE(save(target)) << "rename";
    }
    EXPECT_EQ(ReadAll(target), before);
    const QStringList names = QDir(scratch.dir.path()).entryList(QDir::Files);
    // The caller must have put exactly one other file beside the target, or this count doesn't
    // hold.
    EXPECT_EQ(names.size(), 2) << qPrintable(names.join(","));  // the target and the previous file
}

}  // namespace

TEST(DocumentFile, SaveSafety)
{
    TScratch scratch;
    const QString previous = scratch.Path("prev.kvp");
    TTestDocument d;
    MakeSavedDocument(d, previous);
    const QString target = scratch.Path("doc.kvp");
    TSaveOptions first;
    ASSERT_TRUE(d.doc.SaveKVP(target, first));
    {
        SCOPED_TRACE("SaveKVP");
        CheckSaveSafety(scratch, target, [&](const QString& path) {
            // Marks the layers as changed before each run, so that the runs under a fault start
            // like the dry run that counted the writes.
            d.doc.TouchAllLayers();
            TSaveOptions options;
            const bool ok = d.doc.SaveKVP(path, options);
            EXPECT_TRUE(ok || options.errorCode > 0);
            return ok;
        });
    }
    {
        // The fast save never writes the target; a fault either fails it with no new file left, or its
        // fallback to the full save gives a new file that verifies.
        SCOPED_TRACE("SaveKVPFast");
        ASSERT_TRUE(d.doc.SaveKVP(target, first));
        const QByteArray before = ReadAll(target);
        // Kept so that each pass can start from the same link between document and file, whatever
        // the pass before did to it.
        const CDocument::TFileIdentity identity = d.doc.GetFileIdentity();
        int total = 0;
        // The number of writes isn't known at first, so n grows until a pass ends before its fault
        // is reached. With seven writes, pass 8 sets total to 7, and the loop stops at n = 9.
        for (int n = 1; total == 0 || n <= total + 1; ++n) {
            d.doc.SetFileIdentity(identity);
            d.doc.GetLayer(1)->Touch();
            TFastSaveStats stats;
            QString newPath;
            bool ok = false;
            {
                TFaultScope scope(n, false);
                ok = d.doc.SaveKVPFast(stats, target, scratch.Path(""), newPath);
                if (total == 0 && g_writes < n)
                    total = n - 1;  // no write failed: every write is counted
            }
            EXPECT_EQ(ReadAll(target), before) << n;
            if (ok) {
                EXPECT_TRUE(VerifyPackedDocument(newPath)) << n;
                // A save that met its fault may succeed only through the full save; otherwise the
                // fault must not have been reached.
                EXPECT_TRUE(stats.fullSave || g_writes < n) << n;
            }
            EXPECT_EQ(QFile::exists(newPath), ok) << n;
            QFile::remove(newPath);
            // Ends the test if no pass ever gets through without a fault, since total would stay 0
            // and the loop would go on.
            ASSERT_LT(n, 5000);
        }
        EXPECT_EQ(QDir(scratch.dir.path()).entryList(QDir::Files).size(), 2);
    }
}

TEST(BrushList, SaveSafety)
{
    TScratch scratch;
    const QString target = scratch.Path("BrushNew.xml");
    std::vector<CBrushInfo> brushes(4);
    std::vector<TBrushGroup> groups = {{true, QStringLiteral("g")}};
    ASSERT_TRUE(WriteBrushList(target, brushes, groups, 1, 0));
    // Stands in for the previous file, because CheckSaveSafety expects two files in the folder at
    // the end.
    WriteAll(scratch.Path("prev.kvp"), "x");
    // Passes 2 where the target was written with 1, so the attempted list isn't the same call as
    // the one that made the target.
    CheckSaveSafety(scratch, target, [&](const QString& path) { return WriteBrushList(path, brushes, groups, 2, 0); });
}
