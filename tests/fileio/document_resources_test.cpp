/*
 * Checks the ways of using a packed document without opening it as one: its title, its header, its
 * layers as brush tips and its bottom layer as a texture. A shared helper builds and saves the
 * documents, painting a patch of known position and size so that cropping can be measured. The
 * readers go through a private temporary folder, and several tests end by checking that it is
 * empty, after failures too.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "brush/base/brush_info.h"
#include "brush/base/brush_kind.h"
#include "brush/base/tip_image.h"
#include "core/util/file_system.h"
#include "fileio/document_resources.h"
#include "fileio/load_options.h"
#include "fileio/save_options.h"
#include "tests/fileio/document_file_fixture.h"

namespace {

// Saves a document of the layer kinds (bottom first), each named and, unless empty, painted.
QString SaveDocument(const TScratch& scratch, const char* file, std::vector<int> kinds,
                     std::vector<QString> names = {}, int w = 300, int h = 200, std::vector<bool> empty = {})
{
    // The document lives just for this call; the caller gets the path, or an empty string when a
    // layer can't be made or the save fails.
    TTestDocument t;
    t.doc.Reset(w, h);
    for (size_t i = 0; i < kinds.size(); ++i) {
        int index = -1;
        CLayer* layer = nullptr;
        switch (kinds[i]) {
        case kLayer32bpp: layer = t.doc.AddLayer32bpp(index, false, false); break;
        case kLayer8bpp: layer = t.doc.AddLayer8bpp(index, false, 0); break;
        case kLayer1bpp: layer = t.doc.AddLayer1bpp(index, false); break;
        case kLayer64bpp: layer = t.doc.AddLayer64bpp(index, false, false); break;
        case kLayerFolder: layer = t.doc.AddFolder(index, false); break;
        }
        if (!layer)
            return QString();
        if (i < names.size())
            layer->SetName(names[i]);
        // Layers beyond the end of the list count as painted, so an omitted list means that no
        // layer is left empty.
        const bool paint = i >= empty.size() || !empty[i];
        // The patch is 30 by 40 pixels at (10, 20), which makes a cropped tip 30 wide. The seed is
        // the layer's index, so layers of one kind differ.
        if (paint && kinds[i] == kLayer32bpp)
            PaintPattern(layer->GetTiles32(), 10, 20, 30, 40, int(i));
        if (paint && kinds[i] == kLayer8bpp)
            PaintPattern(layer->GetTiles8(), 10, 20, 30, 40, int(i));
        if (paint && kinds[i] == kLayer1bpp)
            PaintPattern(layer->GetTiles1(), 10, 20, 30, 40, int(i));
        if (paint && kinds[i] == kLayer64bpp)
            PaintPattern(layer->GetTiles64(), 10, 20, 30, 40, int(i));
    }
    const QString path = scratch.Path(file);
    TSaveOptions options;
    if (!t.doc.SaveKVP(path, options))
        return QString();
    return path;
}

// Counts whatever is in the folder, so a test expecting 0 also needs it to be free of files from
// elsewhere.
int PrivateLeftovers()
{
    return QDir(GetPrivateTempFolder()).entryList(QDir::Files).size();
}

TEST(DocumentResources, TitleFromLayerNames)
{
    // The first marker wins over the second, and either wins over a plain name: "plain" with
    // "en:Title" gives "Title". Without a marker the bottom layer's name is the title. A marker
    // may stand in the middle of a name, as in "en:e ja:both".
    struct Case {
        std::vector<QString> names;
        const char* expected;
    } cases[] = {
        {{"ja:タイトル", "en:Title"}, "タイトル"},
        {{"plain", "en:Title"}, "Title"},
        {{"first", "second"}, "first"},
        {{"[ja:中(1)]", "x"}, "中(1)]"},                  // the rest of the name after the marker
        {{"ja:old", "ja:new", "en:e"}, "new"},           // a later layer overrides
        {{"en:e ja:both"}, "both"},
    };
    TScratch scratch;
    for (const Case& c : cases) {
        const QString path = SaveDocument(scratch, "t.kvp", std::vector<int>(c.names.size(), kLayer32bpp), c.names);
        ASSERT_FALSE(path.isEmpty());
        EXPECT_EQ(GetDocumentTitle(path, "ja:", "en:"), QString::fromUtf8(c.expected));
    }
    EXPECT_EQ(PrivateLeftovers(), 0);
    QFile junk(scratch.Path("junk.kvp"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // The length is given because the text contains a zero byte: 7 characters, the zero and 11
    // more make 19. Without it the write would stop after "kvipack".
    junk.write("kvipack\0 not really", 19);
    junk.close();
    EXPECT_EQ(GetDocumentTitle(scratch.Path("junk.kvp"), "ja:", "en:"), QString());
    EXPECT_EQ(GetDocumentTitle(scratch.Path("missing.kvp"), "ja:", "en:"), QString());
    EXPECT_EQ(PrivateLeftovers(), 0);
}

TEST(DocumentResources, HeaderOfALargeCanvas)
{
    TScratch scratch;
    const QString path = SaveDocument(scratch, "big.kvp", {kLayer8bpp, kLayer8bpp}, {}, 4000, 3000);
    TDocumentHeader header;
    ASSERT_TRUE(ReadPackedDocumentHeader(path, header));
    EXPECT_EQ(header.width, 4000);
    EXPECT_EQ(header.height, 3000);
    EXPECT_EQ(header.layerCount, 2);
    // A failed read must leave the caller's header at its defaults, a width of 1 and a dpi of 600.
    TDocumentHeader untouched;
    EXPECT_FALSE(ReadPackedDocumentHeader(scratch.Path("missing.kvp"), untouched));
    EXPECT_EQ(untouched.width, 1);
    EXPECT_EQ(untouched.dpi, 600);
    EXPECT_EQ(PrivateLeftovers(), 0);
}

TEST(DocumentResources, LayersAsTips)
{
    struct Case {
        const char* name;
        std::vector<int> kinds;
        std::vector<bool> empty;
        int brushKind;
        // Slots are filled without gaps while the tag keeps the layer's place: with the folder at
        // index 1 skipped, slot 1 carries tag 2.
        std::vector<int> tags;  // the layer index of each filled slot
    } cases[] = {
        {"folder skipped", {kLayer32bpp, kLayerFolder, kLayer8bpp}, {}, kBrushBitmap, {0, 2}},
        {"empty layer gives no tip while cropping", {kLayer32bpp, kLayer1bpp}, {true, false}, kBrushBitmap, {1}},
        {"roller takes whole layers", {kLayer32bpp, kLayer1bpp}, {true, false}, kBrushRoller, {0, 1}},
        {"64-bit never a tip", {kLayer64bpp}, {}, kBrushBitmap, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TScratch scratch;
        const QString path = SaveDocument(scratch, "tips.kvp", c.kinds, {}, 300, 200, c.empty);
        ASSERT_FALSE(path.isEmpty());
        TTipImageSet set;
        // Empties the set first, so that LoadedCount covers just the tips of this document.
        set.FreeAllSlots();
        // Succeeds when at least one tip was made; a document with no usable layer counts as a
        // failure.
        EXPECT_EQ(LoadDocumentAsTipImages(set, path, c.brushKind), !c.tags.empty());
        ASSERT_EQ(set.LoadedCount(), int(c.tags.size()));
        for (size_t i = 0; i < c.tags.size(); ++i) {
            const TTipImage* tip = set.Slot(int(i));
            ASSERT_NE(tip, nullptr);
            EXPECT_EQ(tip->tag, c.tags[i]);
            EXPECT_EQ(tip->name, path);
            // The roller keeps the full canvas width of 300, while the bitmap brush crops to the
            // painted 30.
            if (c.brushKind == kBrushRoller)
                EXPECT_EQ(tip->Width(), 300);
            else
                EXPECT_EQ(tip->Width(), 30);
        }
    }
    TTipImageSet set;
    EXPECT_FALSE(LoadDocumentAsTipImages(set, "/no/such/file.kvp", kBrushBitmap));
}

TEST(DocumentResources, FirstLayerAsTexture)
{
    TScratch scratch;
    // The two documents have the same kinds in opposite order. The bottom layer decides, so the
    // 32-bit layer above doesn't matter in the first, and the 8-bit one above doesn't help the
    // second.
    const QString grey = SaveDocument(scratch, "grey.kvp", {kLayer8bpp, kLayer32bpp}, {}, 150, 140);
    const QString colour = SaveDocument(scratch, "colour.kvp", {kLayer32bpp, kLayer8bpp});
    koru::CImage8 image;
    ASSERT_TRUE(LoadDocumentFirstLayer8(grey, image));
    EXPECT_EQ(image.Width(), 150);
    EXPECT_EQ(image.Height(), 140);
    TTestDocument reference;
    TLoadOptions load;
    // The full load serves as the reference, and the texture must match it pixel by pixel. Neither
    // 150 nor 140 is a multiple of 128, so partly used tiles at the edges are compared too.
    ASSERT_TRUE(reference.doc.OpenKVP(grey, load, nullptr));
    const koru::CImageTile8& tiles = reference.doc.GetLayers().GetAt(0)->GetTiles8();
    int64_t diff = 0;
    for (int y = 0; y < 140; ++y)
        for (int x = 0; x < 150; ++x) {
            uint8_t v = 0;
            tiles.GetPixel(&v, x, y);
            diff += image.RowAddress(y)[x] != v;
        }
    EXPECT_EQ(diff, 0);
    EXPECT_FALSE(LoadDocumentFirstLayer8(colour, image));

    // Through a brush block: the 8-bit document attaches, the 32-bit one leaves the block without texture.
    CBrushInfo brush;
    brush.SetKind(kBrushPen);
    ASSERT_TRUE(brush.UsesTexture());
    koru::CImage8 texture, prepared;
    brush.blocks[0].uTextureFile = "grey.kvp";
    EXPECT_TRUE(brush.LoadTextureFromFolder(0, &texture, &prepared, scratch.Path("")));
    // The block points at the caller's image, which therefore has to outlive its use by the brush.
    EXPECT_EQ(brush.blocks[0].textureSource, &texture);
    // The block still has the texture from the success above; the failed load must clear that
    // pointer, not leave the old texture attached.
    brush.blocks[0].uTextureFile = "colour.kvp";
    EXPECT_FALSE(brush.LoadTextureFromFolder(0, &texture, &prepared, scratch.Path("")));
    EXPECT_EQ(brush.blocks[0].textureSource, nullptr);
    EXPECT_EQ(PrivateLeftovers(), 0);
}

}  // namespace
