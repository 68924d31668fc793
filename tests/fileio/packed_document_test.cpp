/*
 * Saves documents, reads the result back and compares it with the source, down to the bytes where
 * two ways of writing must agree. A packed file is a 20-byte header, the XML part and a sequence
 * of chunks; helpers here build, rewrite or read such files directly, while most document tests go
 * through SaveKVP and OpenKVP. Layers are made and painted by kind, and the same kind picks the
 * tile image to compare. Thread use and the write fault hook are set outside the document, so the
 * tests that change them set them back at the end.
 */
#include <gtest/gtest.h>

#include "core/util/file_stream.h"
#include "core/util/file_system.h"
#include "core/util/parallel_for.h"
#include "document/animation.h"
#include "fileio/base/color_manager.h"
#include "tests/fileio/icc_test_profiles.h"
#include "fileio/document_xml.h"
#include "fileio/load_options.h"
#include "fileio/packed_document.h"
#include "fileio/pac_chunk.h"
#include "fileio/save_options.h"
#include "tests/fileio/document_file_fixture.h"

#include <QByteArray>
#include <QFile>

#include <zlib.h>

#include <algorithm>
#include <vector>

namespace {

// ASSERT_TRUE needs a function returning void and leaves just this helper, so after a failed open
// the calling test carries on with whatever the path holds.
void PackedDocumentWriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The index starts at -1, which puts the new layer above the ones already there; the round trip
// relies on this when it looks for the layer at index 1. A kind that is not listed gives null, so
// callers assert the result.
CLayer* AddKindLayer(CDocument& doc, int kind)
{
    int index = -1;
    switch (kind) {
    case kLayer64bpp: return doc.AddLayer64bpp(index, false, false);
    case kLayer32bpp: return doc.AddLayer32bpp(index, false, false);
    case kLayer8bpp: return doc.AddLayer8bpp(index, false, 0);
    case kLayer1bpp: return doc.AddLayer1bpp(index, false);
    case kLayerFolder: return doc.AddFolder(index, false);
    case kLayerVector: return doc.AddVectorLayer(index, false);
    case kLayerPen: return doc.AddPenLayer(index, false);
    default: return nullptr;
    }
}

// The kind of a decides which tiles are compared, so b should be of that kind too. Folder, vector
// and pen layers have no tiles compared here and give 0, which says nothing about their content.
int64_t KindDifferences(const CLayer& a, const CLayer& b)
{
    switch (a.GetKind()) {
    case kLayer64bpp: return CountDifferences(a.GetTiles64(), b.GetTiles64());
    case kLayer32bpp: return CountDifferences(a.GetTiles32(), b.GetTiles32());
    case kLayer8bpp: return CountDifferences(a.GetTiles8(), b.GetTiles8());
    case kLayer1bpp: return CountDifferences(a.GetTiles1(), b.GetTiles1());
    default: return 0;
    }
}

void PaintKind(CLayer& layer, int seed)
{
    // Rectangles that cross tile edges.
    switch (layer.GetKind()) {
    // The tile side is 128. Here x runs from 120 to 139 and y from 5 to 144, so the rectangle
    // touches four tiles; the 8-bit one, 300 wide from y 126 to 130, covers three columns and two
    // rows.
    case kLayer64bpp: PaintPattern(layer.GetTiles64(), 120, 5, 20, 140, seed); break;
    case kLayer32bpp: PaintPattern(layer.GetTiles32(), 100, 100, 60, 60, seed); break;
    case kLayer8bpp: PaintPattern(layer.GetTiles8(), 0, 126, 300, 5, seed); break;
    case kLayer1bpp: PaintPattern(layer.GetTiles1(), 127, 0, 3, 200, seed); break;
    default: break;
    }
    layer.Touch();
}


// The packed file with every zlib tile record of its image and mask chunks deflated again by zlib itself,
// with these settings, and the chunk and pack sizes set to match.
QByteArray RewriteWithZlib(const QByteArray& file, int level, int windowBits, int strategy)
{
    auto u32 = [](const QByteArray& b, int at) { return ReadLE32(reinterpret_cast<const uint8_t*>(b.constData()) + at); };
    auto put = [](QByteArray& b, uint32_t v) {
        uint8_t bytes[4];
        WriteLE32(bytes, v);
        b.append(reinterpret_cast<const char*>(bytes), 4);
    };
    // The pack header holds an 8-byte tag, a reserved word at 8, the XML size at 12 and the chunk
    // data size at 16. These 20 bytes and the XML are carried over unchanged apart from that last
    // size, which must follow the rewritten chunks.
    const int xmlSize = int(u32(file, 12));
    const int binStart = 20 + xmlSize;
    QByteArray bin;
    // A chunk is taken while a whole header still fits. The position moves past header and payload
    // before the payload is rewritten, because the stored size read here describes the input.
    for (int at = binStart; at + TPacChunkHeader::kSize <= file.size();) {
        const QByteArray head = file.mid(at, TPacChunkHeader::kSize);
        const int stored = int(u32(head, 12));
        const QByteArray payload = file.mid(at + TPacChunkHeader::kSize, stored);
        at += TPacChunkHeader::kSize + stored;
        // Built from a plain char pointer, the name ends at its first zero byte and the rest of
        // the field is left out.
        const QByteArray name(head.constData() + 68);
        QByteArray out = payload;
        // Tile records are opened in stored image and mask chunks alone. Other chunks, such as the
        // thumbnail or a compressed one, pass through with their payload unchanged.
        if (u32(head, 8) == kPacStored && (name.endsWith("img") || name.endsWith("mask")) && payload.size() >= 8) {
            out = payload.left(8);
            int p = 8;
            for (uint32_t i = 0; i < u32(payload, 0); ++i) {
                // A record is 16 bytes, with the method at 8 and the data length at 12, followed
                // by data padded to a multiple of 4. A length of 10 rounds up to 12, so p moves on
                // by 28.
                const uint32_t method = u32(payload, p + 8), length = u32(payload, p + 12);
                QByteArray data = payload.mid(p + 16, int(length));
                p += 16 + int((length + 3) & ~3u);
                // Method 0 marks zlib data. Records of another method keep their data and are
                // written out again with the same length.
                if (method == 0) {
                    // 262144 bytes, twice what a 128 by 128 tile takes at 8 bytes a pixel.
                    // uncompress reads rawSize as the capacity and replaces it with the inflated
                    // size.
                    std::vector<uint8_t> raw(size_t(1) << 18);
                    uLongf rawSize = uLongf(raw.size());
                    EXPECT_EQ(uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(data.constData()),
                                         uLong(data.size())),
                              Z_OK);
                    z_stream zs{};
                    EXPECT_EQ(deflateInit2(&zs, level, Z_DEFLATED, windowBits, 8, strategy), Z_OK);
                    // deflateBound, asked after the init, allows for the level, window and
                    // strategy chosen, so one call with Z_FINISH can end the stream in this
                    // buffer.
                    std::vector<uint8_t> again(deflateBound(&zs, rawSize));
                    zs.next_in = raw.data();
                    zs.avail_in = uInt(rawSize);
                    zs.next_out = again.data();
                    zs.avail_out = uInt(again.size());
                    EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
                    data = QByteArray(reinterpret_cast<const char*>(again.data()), int(zs.total_out));
                    deflateEnd(&zs);
                }
                // By now p points past the record, so its old padded size is taken off again to
                // find the start. The first 12 bytes are kept and the new length replaces the
                // fourth word.
                out.append(payload.mid(p - 16 - int((length + 3) & ~3u), 12));
                put(out, uint32_t(data.size()));
                out.append(data);
                // Pads to the next multiple of 4: 10 bytes get 2 zeros, and the outer % 4 turns
                // the 4 that a length of 12 would give into 0.
                out.append(QByteArray(int((4 - data.size() % 4) % 4), '\0'));
            }
        }
        QByteArray header = head;
        uint8_t* h = reinterpret_cast<uint8_t*>(header.data());
        // The record size counts the header, the stored size does not. A stored chunk must also
        // state an equal unpacked size; a compressed chunk was not altered, so its unpacked size
        // stays.
        WriteLE32(h + 4, uint32_t(TPacChunkHeader::kSize + out.size()));
        WriteLE32(h + 12, uint32_t(out.size()));
        if (u32(head, 8) == kPacStored)
            WriteLE32(h + 16, uint32_t(out.size()));
        bin += header + out;
    }
    QByteArray result = file.left(binStart);
    WriteLE32(reinterpret_cast<uint8_t*>(result.data()) + 16, uint32_t(bin.size()));
    return result + bin;
}
}  // namespace

// ---- The pack header and the checks ----

TEST(PackedDocument, SizeCheckAndHeader)
{
    TScratch scratch;
    QByteArray file("kvipack\0", 8);
    // Three little-endian words: reserved 0, XML size 100 and chunk data size 0, which make a file
    // of 20 + 100 + 0 = 120 bytes.
    const char sizes[12] = {0, 0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0};
    file.append(sizes, 12);
    file.append(QByteArray(100, 'x'));
    const QString path = scratch.Path("a.kvp");
    PackedDocumentWriteAll(path, file);
    EXPECT_TRUE(CheckPackedSize(path));
    // The length must match exactly: one byte too many fails, and so do 19 bytes, which are one
    // short of a header.
    PackedDocumentWriteAll(path, file + "y");
    EXPECT_FALSE(CheckPackedSize(path));
    PackedDocumentWriteAll(path, file.left(19));
    EXPECT_FALSE(CheckPackedSize(path));

    struct Case {
        const char* what;
        QByteArray bytes;
        const char* reason;
    };
    QByteArray reserved = file;
    reserved[8] = 1;
    QByteArray tag = file;
    tag[0] = 'K';
    QByteArray longXml = file;
    longXml[13] = 1;  // xmlSize 356 in a 120-byte file
    const Case cases[] = {
        {"reserved word", reserved, "not a packed document: reserved word is not 0"},
        {"tag", tag, "not a packed document"},
        {"short", file.left(10), "not a packed document: shorter than its header"},
        {"xml past end", longXml, "XML part runs past the end of the file"},
    };
    for (const Case& c : cases) {
        PackedDocumentWriteAll(path, c.bytes);
        QString xml, error;
        int64_t start = 0, expected = 0;
        // Failure does not leave xml empty in these cases, so a caller has to go by the return
        // value and not by that string.
        EXPECT_FALSE(ExtractDocumentXml(path, xml, start, expected, &error)) << c.what;
        EXPECT_EQ(error, QString::fromLatin1(c.reason)) << c.what;
        EXPECT_FALSE(xml.isEmpty()) << c.what;
    }
    QString xml;
    int64_t start = 0, expected = 0;
    EXPECT_FALSE(ExtractDocumentXml(scratch.Path("none.kvp"), xml, start, expected));
}

TEST(PackedDocument, VerifyNeedsImageAndMaskChunks)
{
    TScratch scratch;
    // Packs the XML with a chunk file holding one chunk of the given name, or no chunk for null,
    // and returns the verdict of the verification. Calls reuse the same three paths, so a call
    // replaces the files of the one before.
    auto pack = [&](const char* xmlText, const char* chunkName) {
        const QString xml = scratch.Path("x.kvi"), bin = scratch.Path("x.kvibin"), out = scratch.Path("x.kvp");
        PackedDocumentWriteAll(xml, QByteArray(xmlText));
        CFileStream stream;
        EXPECT_TRUE(OpenChunkWriter(stream, bin));
        if (chunkName)
            WritePacChunk(stream, "abcd", 4, chunkName, kPacStored);
        EXPECT_TRUE(CloseChunkWriter(stream));
        EXPECT_TRUE(PackDocumentFile(xml, bin, out));
        return VerifyPackedDocument(out);
    };
    const char* layer32 = "<Kviapp><Layers><Layer type=\"32bpp\" bin=\"layer0img\"/></Layers></Kviapp>";
    const char* masked = "<Kviapp><Layers><Layer type=\"folder\" bin=\"layer0img\"><LayerMask bin=\"layer0mask\"/>"
                         "</Layer></Layers></Kviapp>";
    EXPECT_TRUE(pack(layer32, "layer0img"));
    EXPECT_FALSE(pack(layer32, nullptr));
    EXPECT_FALSE(pack(layer32, "layer1img"));
    // A vector layer passes without the chunk its bin names. For the masked folder below the same
    // holds for layer0img, but the mask chunk is required.
    EXPECT_TRUE(pack("<Kviapp><Layers><Layer type=\"vector\" bin=\"layer0img\"/></Layers></Kviapp>", nullptr));
    EXPECT_FALSE(pack(masked, nullptr));
    EXPECT_TRUE(pack(masked, "layer0mask"));
    EXPECT_TRUE(pack("<Other/>", nullptr));
    EXPECT_FALSE(pack("<Kviapp><Layers>", nullptr));
}

// ---- Round trips ----

struct TRoundTripCase {
    const char* what;
    int kind;
    int ofsx, ofsy;
    bool mask;
    bool zlib;
};

// Each case saves two layers, a 32-bit base and the tested kind above it, and compares the loaded
// document with the source still in memory. A new scratch folder and new documents keep the cases
// apart.
TEST(DocumentFile, RoundTripOverLayerKinds)
{
    const TRoundTripCase cases[] = {
        {"64-bit", kLayer64bpp, 0, 0, false, true},
        {"32-bit zlib", kLayer32bpp, 0, 0, false, true},
        {"32-bit FastLZ", kLayer32bpp, 0, 0, false, false},
        {"32-bit masked", kLayer32bpp, 0, 0, true, true},
        {"32-bit negative offset", kLayer32bpp, -128, -256, false, false},
        {"8-bit", kLayer8bpp, 0, 0, true, false},
        {"1-bit", kLayer1bpp, 0, 0, false, true},
        {"folder", kLayerFolder, 0, 0, true, true},
        {"vector", kLayerVector, 0, 0, false, true},
        {"pen", kLayerPen, 0, 0, false, true},
    };
    for (const TRoundTripCase& c : cases) {
        SCOPED_TRACE(c.what);
        TScratch scratch;
        TTestDocument src;
        src.doc.Reset(300, 200);
        int index = -1;
        CLayer* base = src.doc.AddLayer32bpp(index, false, false);
        PaintKind(*base, 3);
        CLayer* layer = AddKindLayer(src.doc, c.kind);
        ASSERT_TRUE(layer);
        // The accent and the angle brackets check encoding and escaping, since the name has to
        // survive being kept in XML.
        layer->SetName(QStringLiteral("Layer \u00e9 <%1>").arg(c.what));
        layer->SetOpacity(200);
        layer->SetBlendMode(3);
        layer->Props().lumi = 0;
        layer->SetLocked(true);
        layer->SetVisible(false);
        // The offsets in the table, -128 and -256, are whole tiles: one to the left and two up.
        if (c.ofsx || c.ofsy)
            layer->MoveBy(c.ofsx, c.ofsy);
        PaintKind(*layer, 7);
        if (c.mask) {
            CLayerMask* mask = layer->GetOrCreateMask(0);
            ASSERT_TRUE(mask);
            PaintPattern(mask->GetImage(), 10, 120, 200, 20, 11);
            // A switched-off mask must still be written with its pixels and come back switched
            // off.
            mask->SetEnabled(false);
        }
        TSaveOptions options;
        options.useZlib = c.zlib;
        const QString path = scratch.Path("doc.kvp");
        ASSERT_TRUE(src.doc.SaveKVP(path, options)) << options.errorCode;
        EXPECT_TRUE(VerifyPackedDocument(path));
        EXPECT_FALSE(layer->IsChanged());

        TTestDocument dst;
        TLoadOptions load;
        ASSERT_TRUE(dst.doc.OpenKVP(path, load, nullptr)) << qPrintable(load.error.english);
        EXPECT_TRUE(load.missingChunks.empty());
        EXPECT_EQ(load.layerTimes.size(), 2u);
        ASSERT_EQ(dst.doc.GetLayerCount(), 2);
        EXPECT_EQ(dst.doc.GetWidth(), 300);
        EXPECT_EQ(dst.doc.GetCurrentLayerIndex(), 1);
        EXPECT_EQ(KindDifferences(*base, *dst.doc.GetLayer(0)), 0);
        const CLayer& got = *dst.doc.GetLayer(1);
        EXPECT_EQ(got.GetKind(), c.kind);
        EXPECT_EQ(got.GetNameRef(), layer->GetNameRef());
        EXPECT_EQ(got.GetId(), layer->GetId());
        EXPECT_EQ(got.GetOpacity(), 200);
        EXPECT_EQ(got.GetBlendMode(), 3);
        EXPECT_EQ(got.GetProps().lumi, 0);
        EXPECT_TRUE(got.IsLocked());
        EXPECT_FALSE(got.IsVisible());
        EXPECT_EQ(got.GetOffsetX(), layer->GetOffsetX());
        EXPECT_EQ(got.GetOffsetY(), layer->GetOffsetY());
        EXPECT_EQ(got.GetWidth(), layer->GetWidth());
        // For folder, vector and pen layers this is 0 by construction, so for them the property
        // checks around it carry the case.
        EXPECT_EQ(KindDifferences(*layer, got), 0);
        EXPECT_FALSE(got.IsNew());
        ASSERT_EQ(got.HasMask(), c.mask);
        if (c.mask) {
            EXPECT_EQ(CountDifferences(layer->GetMask()->GetImage(), got.GetMask()->GetImage()), 0);
            EXPECT_FALSE(got.GetMask()->IsEnabled());
        }
        // Saving and opening both record the identity of the file, so the source and the loaded
        // document have to recognise the same one.
        CDocument::TFileIdentity identity;
        ASSERT_TRUE(ReadFileIdentity(path, identity));
        EXPECT_TRUE(dst.doc.IsFileIdentity(identity));
        EXPECT_TRUE(src.doc.IsFileIdentity(identity));
        EXPECT_EQ(identity.revision, src.doc.GetRevision());
    }
}

// Documents whose tile payloads zlib itself deflated (other levels, a small window, other strategies) open
// with the same pixels: any valid zlib stream reads.
TEST(DocumentFile, OpensPayloadsZlibWrote)
{
    TScratch scratch;
    TTestDocument src;
    src.doc.Reset(300, 200);
    // One layer for each kind with tiles that KindDifferences compares, and a mask on the 32-bit
    // one, so that image and mask chunks are both rewritten.
    for (int kind : {kLayer32bpp, kLayer8bpp, kLayer64bpp, kLayer1bpp}) {
        CLayer* layer = AddKindLayer(src.doc, kind);
        ASSERT_TRUE(layer);
        PaintKind(*layer, kind);
        if (kind == kLayer32bpp)
            PaintPattern(layer->GetOrCreateMask(0)->GetImage(), 10, 120, 200, 20, 11);
    }
    TSaveOptions options;
    options.useZlib = true;
    const QString path = scratch.Path("doc.kvp");
    ASSERT_TRUE(src.doc.SaveKVP(path, options));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray saved = f.readAll();
    // Level 0 gives stored blocks without compression, window bits 9 a 512-byte window in place of
    // 32 KB, and Z_FIXED the fixed Huffman codes.
    struct Case {
        int level, windowBits, strategy;
    } const cases[] = {{6, 15, Z_DEFAULT_STRATEGY}, {1, 15, Z_DEFAULT_STRATEGY}, {9, 15, Z_DEFAULT_STRATEGY},
                       {0, 15, Z_DEFAULT_STRATEGY}, {6, 9, Z_DEFAULT_STRATEGY},  {6, 15, Z_FIXED}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " window " << c.windowBits);
        const QByteArray rewritten = RewriteWithZlib(saved, c.level, c.windowBits, c.strategy);
        // Guards against a rewrite that changed nothing, which would let the rest of the case pass
        // without testing other zlib streams.
        ASSERT_NE(rewritten, saved);
        const QString zlibPath = scratch.Path("zlib.kvp");
        PackedDocumentWriteAll(zlibPath, rewritten);
        ASSERT_TRUE(VerifyPackedDocument(zlibPath));
        TTestDocument dst;
        TLoadOptions load;
        ASSERT_TRUE(dst.doc.OpenKVP(zlibPath, load, nullptr)) << qPrintable(load.error.english);
        EXPECT_TRUE(load.missingChunks.empty());
        ASSERT_EQ(dst.doc.GetLayerCount(), src.doc.GetLayerCount());
        for (int i = 0; i < src.doc.GetLayerCount(); ++i) {
            EXPECT_EQ(KindDifferences(*src.doc.GetLayer(i), *dst.doc.GetLayer(i)), 0) << i;
            ASSERT_EQ(dst.doc.GetLayer(i)->HasMask(), src.doc.GetLayer(i)->HasMask());
            if (src.doc.GetLayer(i)->HasMask())
                EXPECT_EQ(CountDifferences(src.doc.GetLayer(i)->GetMask()->GetImage(),
                                           dst.doc.GetLayer(i)->GetMask()->GetImage()),
                          0);
        }
    }
}

TEST(DocumentFile, CanvasSettingsRoundTrip)
{
    TScratch scratch;
    TTestDocument src;
    src.doc.InitSingleLayer(1000, 500, kLayer32bpp);
    src.doc.SetDpi(350);
    src.doc.SetBgColor(0xFF102030);
    src.doc.SetCheckerBg(false);
    src.doc.SetCheckerDark(true);
    // Twelve snaps are made but ten come back, the first ten in order. Types run from 0 to 4 and
    // repeat, so among those ten each type occurs twice. The same fields are filled in whatever
    // the type; the checks after loading look just at the ones that belong to it.
    for (int i = 0; i < 12; ++i) {
        TSnap snap;
        snap.type = i % 5;
        snap.name = QStringLiteral("s%1").arg(i);
        snap.rad = 0.25 * i;
        snap.x = 10 + i;
        snap.y = -5 - i;
        snap.points = {TPointD{1.5, 2.5}, TPointD{3, 4}};
        snap.ellipse = true;
        snap.vanishCount = 2;
        for (int k = 0; k < 4; ++k)
            snap.vanishPoints[k] = TPointD{double(k), 0.5 * k};
        src.doc.GetSnaps().push_back(snap);
    }
    src.doc.GetGuides().push_back(TGuide{1, 12.5});
    src.doc.GetGuides().push_back(TGuide{0, -3});
    const QByteArray rgb = icc_test::GammaRgbProfile(1.8, "Gamma 1.8"), cmyk = icc_test::CmykProfile();
    CColorManager& cm = *src.doc.GetColorManager();
    cm.SetEnabled(true);
    cm.SetIntent(CColorManager::kIntentRelative);
    cm.SetBlackPointCompensation(false);
    ASSERT_TRUE(cm.LoadRgbProfile(rgb.constData(), rgb.size()));
    ASSERT_TRUE(cm.LoadCmykProfile(cmyk.constData(), cmyk.size()));
    EXPECT_FALSE(cm.SetProfileFromMemory(4, rgb.constData(), rgb.size()));
    TComicGuide& guide = src.doc.GetComicGuide();
    guide.present = true;
    guide.visible = true;
    guide.spread = true;
    guide.outerWidth = 18.2;
    guide.innerHeightUnit = TComicGuide::kUnitPixels;
    src.doc.GetAnimation()->SetEnabled(true);
    src.doc.GetAnimation()->SetFps(12);
    src.doc.GetAnimation()->SetShowNextPrev(false);
    // The creation time is 0 until the first save sets it; the loaded document must then report
    // the same time.
    EXPECT_EQ(src.doc.GetCreateTime(), 0);

    const QString path = scratch.Path("settings.kvp");
    TSaveOptions options;
    ASSERT_TRUE(src.doc.SaveKVP(path, options));
    EXPECT_NE(src.doc.GetCreateTime(), 0);
    EXPECT_EQ(src.doc.GetRevision(), 1);

    TTestDocument dst;
    TLoadOptions load;
    ASSERT_TRUE(dst.doc.OpenKVP(path, load, nullptr));
    CDocument& d = dst.doc;
    EXPECT_EQ(d.GetWidth(), 1000);
    EXPECT_EQ(d.GetDpi(), 350);
    EXPECT_EQ(d.GetBgColor() & 0xFFFFFF, 0x102030u);
    EXPECT_FALSE(d.IsCheckerBg());
    EXPECT_TRUE(d.IsCheckerDark());
    EXPECT_EQ(d.GetCreateTime(), src.doc.GetCreateTime());
    EXPECT_EQ(load.createTime, src.doc.GetCreateTime());
    EXPECT_EQ(load.noCreateTime, 0);
    EXPECT_EQ(d.GetRevision(), 1);
    ASSERT_EQ(d.GetSnaps().size(), 10u);
    for (int i = 0; i < 10; ++i) {
        const TSnap& s = d.GetSnaps()[size_t(i)];
        SCOPED_TRACE(i);
        EXPECT_EQ(s.type, i % 5);
        EXPECT_EQ(s.name, QStringLiteral("s%1").arg(i));
        if (s.type == TSnap::kParallel) {
            EXPECT_DOUBLE_EQ(s.rad, 0.25 * i);
        }
        if (s.type == TSnap::kRadial || s.type == TSnap::kCircle) {
            EXPECT_EQ(s.x, 10 + i);
            EXPECT_EQ(s.y, -5 - i);
        }
        if (s.type == TSnap::kCurve) {
            EXPECT_TRUE(s.ellipse);
            ASSERT_EQ(s.points.size(), 2u);
            EXPECT_EQ(s.points[0].x, 1.5);
        }
        if (s.type == TSnap::kVanish) {
            // The source said 2, yet a count of 4 comes back, and the points beyond the second are
            // kept: point 3 has y 0.5 * 3 = 1.5.
            EXPECT_EQ(s.vanishCount, 4);
            EXPECT_EQ(s.vanishPoints[3].y, 1.5);
        }
    }
    ASSERT_EQ(d.GetGuides().size(), 2u);
    EXPECT_EQ(d.GetGuides()[0].dir, 1);
    EXPECT_EQ(d.GetGuides()[0].pos, 12.5);
    const CColorManager& got = *d.GetColorManager();
    EXPECT_TRUE(got.IsEnabled());
    EXPECT_EQ(got.GetIntent(), CColorManager::kIntentRelative);
    EXPECT_FALSE(got.IsBlackPointCompensation());
    EXPECT_EQ(got.GetRgbProfileBytes(), rgb);
    EXPECT_EQ(got.GetCmykProfileBytes(), cmyk);
    EXPECT_EQ(got.GetRgbProfileName(), "Gamma 1.8");
    EXPECT_TRUE(d.GetComicGuide().present);
    EXPECT_TRUE(d.GetComicGuide().spread);
    EXPECT_DOUBLE_EQ(d.GetComicGuide().outerWidth, 18.2);
    EXPECT_EQ(d.GetComicGuide().innerHeightUnit, TComicGuide::kUnitPixels);
    EXPECT_TRUE(d.GetAnimation()->IsEnabled());
    EXPECT_EQ(d.GetAnimation()->GetFps(), 12);
    EXPECT_FALSE(d.GetAnimation()->IsShowNextPrev());

    // A second save raises the revision again.
    ASSERT_TRUE(d.SaveKVP(path, options));
    EXPECT_EQ(d.GetRevision(), 2);
}

TEST(DocumentFile, ThumbnailSize)
{
    // The longer side becomes 256 and the other follows: 500 * 256 / 1000 = 128, and 10 * 256 / 30
    // = 85.3 is cut to 85. The second document is smaller than its thumbnail, so it is scaled up.
    struct Case {
        int w, h, tw, th;
    } cases[] = {{1000, 500, 256, 128}, {10, 30, 85, 256}};
    for (const Case& c : cases) {
        TScratch scratch;
        TTestDocument src;
        src.doc.InitSingleLayer(c.w, c.h, kLayer32bpp);
        const QString path = scratch.Path("t.kvp");
        TSaveOptions options;
        ASSERT_TRUE(src.doc.SaveKVP(path, options));
        CPacReader reader;
        ASSERT_TRUE(reader.Open(path));
        TKvpPackHeader header;
        int64_t size = 0;
        ASSERT_TRUE(ReadPackHeader(path, header, size));
        reader.SetChunkStart(20 + header.xmlSize);
        TPacChunkHeader chunk;
        ASSERT_TRUE(FindPacChunkHeader(reader, "thumb", chunk));
        EXPECT_EQ(chunk.unpackedSize, uint32_t(c.tw * c.th * 4));
    }
}

TEST(DocumentFile, ContentLayersRoundTrip)
{
    TScratch scratch;
    TTestDocument src;
    src.doc.Reset(300, 200);
    int index = -1;
    CLayer* text = src.doc.AddTextLayer(index, false);
    ASSERT_TRUE(text);
    text->GetText().text.lines = QStringList{QStringLiteral("one"), QStringLiteral("two \u00e9")};
    text->GetText().text.bold = true;
    text->GetText().SetTextOffset(12, -7);
    text->GetText().text.aa = false;
    text->SetColor(0xFF123456);
    CLayer* pen = src.doc.AddPenLayer(index, false);
    TPenStroke stroke = TPenStroke::FromPoints({TPointD{1, 2}, TPointD{30.5, 40}}, 3.5);
    stroke.points.Points()[0].pressure = 0.5;
    stroke.colour.color = 0xFF00FF80;
    stroke.colour.erase = 1;
    stroke.colour.antialias = 0;
    // The opacity is given as the brush alpha here and read back from colour.opacity; the radius
    // 3.5 likewise has to appear both in colour.radius and in brushInfo.curR.
    stroke.brushInfo.alpha = 0.5;
    pen->GetPenStrokes().Strokes().push_back(stroke);
    CLayer* framed = src.doc.AddLayer32bpp(index, false, false);
    TComicFrameDesc rect;
    rect.x0 = 5;
    rect.y0 = 6;
    rect.x1 = 100.5;
    rect.y1 = 90;
    rect.fw = 3;
    rect.colour = 0xFF102030;
    ASSERT_TRUE(framed->GetFrameList().AddFrame(rect, true, false));
    TComicFrameDesc poly;
    poly.points = {TPointD{1, 1}, TPointD{50, 2}, TPointD{20, 40}};
    ASSERT_TRUE(framed->GetFrameList().AddFrame(poly, false, false));
    koru::CImageTile32 bitmap;
    ASSERT_TRUE(bitmap.Resize(130, 20));
    PaintPattern(bitmap, 0, 0, 130, 20, 1);
    TComicFrameDesc placed;
    // Truncation turns 12.7 into 12 and -3.5 into -3, where rounding down would give -4. Frame
    // corners keep their fraction, as the 100.5 read back below shows.
    placed.x = 12.7;
    placed.y = -3.5;
    placed.mulx = 2;
    // Index 2 puts the bitmap after the two drawn frames. It comes back with kind 0, while the
    // rectangle at index 0 has kind 1.
    ASSERT_TRUE(framed->GetFrameList().InsertBitmap(2, bitmap, placed, false));

    const QString path = scratch.Path("c.kvp");
    TSaveOptions options;
    ASSERT_TRUE(src.doc.SaveKVP(path, options));
    TTestDocument dst;
    TLoadOptions load;
    ASSERT_TRUE(dst.doc.OpenKVP(path, load, nullptr));
    ASSERT_EQ(dst.doc.GetLayerCount(), 3);
    const CLayer& t = *dst.doc.GetLayer(0);
    ASSERT_TRUE(t.IsText());
    EXPECT_EQ(t.GetText().text.lines, text->GetText().text.lines);
    EXPECT_TRUE(t.GetText().text.bold);
    EXPECT_EQ(t.GetText().tofsx, 12);
    EXPECT_EQ(t.GetText().tofsy, -7);
    EXPECT_FALSE(t.GetText().text.aa);
    EXPECT_EQ(t.GetColor(), 0xFF123456u);
    const CLayer& p = *dst.doc.GetLayer(1);
    ASSERT_EQ(p.GetPenStrokes().Strokes().size(), 1u);
    const TPenStroke& s = p.GetPenStrokes().Strokes()[0];
    ASSERT_EQ(s.points.Count(), 2);
    EXPECT_EQ(s.points.PointAt(1).x, 30.5);
    EXPECT_EQ(s.points.PointAt(0).pressure, 0.5);
    EXPECT_EQ(s.points.PointAt(1).pressure, 1.0);
    EXPECT_EQ(s.colour.radius, 3.5);
    EXPECT_EQ(s.brushInfo.curR, 3.5);
    EXPECT_EQ(s.colour.opacity, 0.5);
    EXPECT_EQ(s.colour.color, 0xFF00FF80u);
    EXPECT_TRUE(s.colour.erase);
    EXPECT_FALSE(s.colour.antialias);
    EXPECT_EQ(s.dabKind, s.brushInfo.kind);
    EXPECT_EQ(s.seed, 0);
    // The points hold a pointer to the brush of their own stroke. It has to refer to the stroke at
    // its final place in the list, as a pointer to an earlier copy would dangle once that copy is
    // gone.
    EXPECT_EQ(s.points.brush, &s.brushInfo);
    const CComicFrameList& frames = dst.doc.GetLayer(2)->GetFrameList();
    ASSERT_EQ(frames.GetCount(), 3);
    EXPECT_EQ(frames.GetAt(0)->kind, 1);
    EXPECT_EQ(frames.GetAt(0)->desc.x1, 100.5);
    EXPECT_EQ(frames.GetAt(0)->desc.fw, 3);
    EXPECT_EQ(frames.GetAt(0)->desc.colour, 0xFF102030u);
    EXPECT_EQ(frames.GetAt(1)->desc.points.size(), 3u);
    EXPECT_EQ(frames.GetAt(2)->kind, 0);
    EXPECT_EQ(frames.GetAt(2)->desc.x, 12.0);  // written truncated toward zero
    EXPECT_EQ(frames.GetAt(2)->desc.y, -3.0);
    EXPECT_EQ(frames.GetAt(2)->desc.mulx, 2.0);
    EXPECT_EQ(CountDifferences(frames.GetAt(2)->image, bitmap), 0);
}

TEST(DocumentFile, KindsWithoutFormAreListedNotStored)
{
    TScratch scratch;
    TTestDocument src;
    src.doc.InitSingleLayer(64, 64, kLayer32bpp);
    int index = -1;
    CLayer* deep = src.doc.AddLayer16bpp(index, false, 0);
    ASSERT_TRUE(deep);
    deep->SetName(QStringLiteral("Deep"));
    TSaveOptions options;
    const QString path = scratch.Path("k.kvp");
    // A kind that cannot be stored does not fail the save; the layer is named in skippedLayers, so
    // the caller can report what was left out.
    ASSERT_TRUE(src.doc.SaveKVP(path, options));
    ASSERT_EQ(options.skippedLayers.size(), 1u);
    EXPECT_EQ(options.skippedLayers[0], QStringLiteral("Deep"));
    TTestDocument dst;
    TLoadOptions load;
    ASSERT_TRUE(dst.doc.OpenKVP(path, load, nullptr));
    EXPECT_EQ(dst.doc.GetLayerCount(), 1);
    EXPECT_EQ(load.layerTimes.size(), 2u);  // the unknown kind still gets its time entry
}

QByteArray ReadWhole(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A save writes the file the XML part and the chunk file packed make, byte for byte: zlib and FastLZ, one
// thread and several, over documents of one to three layers with sides across tile edges, a mask, a
// tile that compacts to a uniform one, and chunks over the size at which the disk is started on them.
TEST(DocumentFile, SaveIsThePackedParts)
{
    struct Case {
        int width, height, layers;
    };
    // 300 is two full tiles and 44 pixels, 129 one full tile and a single row. At 4 bytes a pixel
    // the last size has 18,000,000 bytes in its bottom layer.
    const Case cases[] = {{1, 1, 1}, {300, 129, 3}, {2500, 1800, 2}};
    for (const Case& c : cases) {
        TTestDocument src;
        src.doc.Reset(c.width, c.height);
        for (int l = 0; l < c.layers; ++l) {
            int index = -1;
            CLayer* layer = src.doc.AddLayer32bpp(index, false, false);
            ASSERT_TRUE(layer);
            const int w = l == 0 ? c.width : std::min(c.width, 200);
            const int h = l == 0 ? c.height : std::min(c.height, 150);
            PaintPattern(layer->GetTiles32(), 0, 0, w, h, l + 1);
            // Tile (0, 0) left allocated with one value all over: the save compacts it.
            for (int y = 0; y < std::min(c.height, 128); ++y)
                for (int x = 0; x < std::min(c.width, 128); ++x)
                    layer->GetTiles32().SetPixel(x, y, 0xFF102030u);
            if (l == 1)
                PaintPattern(layer->GetOrCreateMask(0)->GetImage(), 3, 3, 120, 140, 9);
            layer->Touch();
        }
        for (bool zlib : {true, false})
            for (bool parallel : {false, true}) {
                SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "x" << c.layers
                                                << (zlib ? " zlib" : " FastLZ") << (parallel ? " parallel" : ""));
                SetMultiThreadEnabled(parallel);
                TScratch scratch;
                // SaveKVP raises the revision. Putting the old number back lets WriteParts start
                // from the same one; otherwise the revision in the two XML parts would differ.
                const int64_t revision = src.doc.GetRevision();
                TSaveOptions options;
                options.useZlib = zlib;
                ASSERT_TRUE(src.doc.SaveKVP(scratch.Path("doc.kvp"), options));
                src.doc.SetRevision(revision);
                TSaveOptions parts;
                parts.useZlib = zlib;
                ASSERT_TRUE(src.doc.WriteParts(scratch.Path("doc.kvi"), parts));
                ASSERT_TRUE(PackDocumentFile(scratch.Path("doc.kvi"), scratch.Path("doc.kvibin"),
                                             scratch.Path("packed.kvp")));
                const QByteArray saved = ReadWhole(scratch.Path("doc.kvp"));
                // ReadWhole gives an empty array when a file cannot be read; this keeps two empty
                // results from passing as equal.
                EXPECT_GT(saved.size(), 20);
                // The save time is taken out because the two files are written at different
                // moments.
                EXPECT_TRUE(WithoutSaveTime(saved) == WithoutSaveTime(ReadWhole(scratch.Path("packed.kvp"))));
                TTestDocument back;
                TLoadOptions load;
                ASSERT_TRUE(back.doc.OpenKVP(scratch.Path("doc.kvp"), load, nullptr));
                ASSERT_EQ(back.doc.GetLayerCount(), c.layers);
                EXPECT_EQ(KindDifferences(*src.doc.GetLayer(0), *back.doc.GetLayer(0)), 0);
            }
        SetMultiThreadEnabled(true);
    }
}

int g_writeSteps = 0;
int g_failWriteAt = 0;  // the write step that fails (1-based), 0 none

// Returning true makes the step fail. Steps other than writes neither count nor fail, because &&
// stops at the first test. The count is at least 1 when compared, so a limit of 0 matches nothing,
// while a limit of 3 fails the third write and lets the fourth through.
bool CountOrFailWrite(int step)
{
    return step == kFaultWrite && ++g_writeSteps == g_failWriteAt;
}

// A save whose write fails anywhere, in the header, the XML part or the chunks, fails as the pack did and
// leaves the old file in place, byte for byte, and nothing beside it.
TEST(DocumentFile, FailedWriteKeepsTheOldFile)
{
    TScratch scratch;
    TTestDocument src;
    src.doc.Reset(700, 300);
    int index = -1;
    CLayer* layer = src.doc.AddLayer32bpp(index, false, false);
    ASSERT_TRUE(layer);
    PaintPattern(layer->GetTiles32(), 0, 0, 700, 300, 4);
    const QString path = scratch.Path("doc.kvp");
    TSaveOptions first;
    ASSERT_TRUE(src.doc.SaveKVP(path, first));
    const QByteArray old = ReadWhole(path);
    // A trial run without a failure counts the writes of one save, and the failing positions are
    // chosen from that count.
    g_writeSteps = 0;
    g_failWriteAt = 0;
    SetFileFaultHook(&CountOrFailWrite);
    TSaveOptions counted;
    ASSERT_TRUE(src.doc.SaveKVP(scratch.Path("counted.kvp"), counted));
    const int steps = g_writeSteps;
    // With at least 9 steps the six positions below differ: 9 steps give 1, 2, 3, 4, 8 and 9.
    ASSERT_GT(steps, 8);
    ASSERT_TRUE(QFile::remove(scratch.Path("counted.kvp")));
    for (int at : {1, 2, 3, steps / 2, steps - 1, steps}) {
        SCOPED_TRACE(at);
        g_writeSteps = 0;
        g_failWriteAt = at;
        // Changes the pixels, so a save that wrongly replaced the old file would show in the byte
        // comparison.
        PaintPattern(layer->GetTiles32(), 10, 10, 5, 5, at);
        layer->Touch();
        TSaveOptions options;
        EXPECT_FALSE(src.doc.SaveKVP(path, options));
        EXPECT_NE(options.errorCode, 0);
        EXPECT_TRUE(ReadWhole(path) == old);
        // Hidden files are listed too, so a leftover temporary file with a leading dot would be
        // found.
        EXPECT_EQ(QDir(scratch.dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"doc.kvp"});
    }
    SetFileFaultHook(nullptr);
}

TEST(DocumentFile, WriterErrorCodes)
{
    TScratch scratch;
    TTestDocument src;
    src.doc.InitSingleLayer(64, 64, kLayer32bpp);
    // Each of the three calls gets its own options object, so a code left by an earlier failure
    // cannot satisfy a later check.
    TSaveOptions options;
    // The binary part cannot be created in a folder that does not exist.
    EXPECT_FALSE(src.doc.WriteXml(scratch.Path("x.kvi"), scratch.Path("none/x.kvibin"), options));
    EXPECT_EQ(options.errorCode, 300);
    // The XML part cannot be created.
    TSaveOptions second;
    EXPECT_FALSE(src.doc.WriteXml(scratch.Path("none/x.kvi"), scratch.Path("x.kvibin"), second));
    EXPECT_EQ(second.errorCode, 302);
    // A target in a missing folder: the pack fails, nothing is left.
    TSaveOptions third;
    EXPECT_FALSE(src.doc.SaveKVP(scratch.Path("none/doc.kvp"), third));
    // The code tells which stage failed: 300 for the chunk part, 302 for the XML part and 100 for
    // the packed file.
    EXPECT_EQ(third.errorCode, 100);
    // A failed save must not mark the layer as stored, or its unsaved pixels would no longer be
    // known as such.
    EXPECT_TRUE(src.doc.GetLayer(0)->IsNew() || src.doc.GetLayer(0)->IsChanged());
}
