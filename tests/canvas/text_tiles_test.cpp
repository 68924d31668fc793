// A text rendered straight into a tiled image, on the thread pool, against a copy of its plain image.

#include <gtest/gtest.h>

#include <initializer_list>

#include "core/image/image.h"
#include "core/tile/tiled_image.h"
#include "objects/base/text_object.h"
#include "tests/objects/text_test_support.h"

namespace {

// Boxes 20 high and 10 wide (A 7); pixel sizes.
CTextObject TextTilesText(std::initializer_list<const char*> lines, uint32_t colour)
{
    CTextObject t;
    t.unit = CTextObject::kUnitPixel;
    t.size = 20.0;
    t.colour = colour;
    for (const char* line : lines)
        t.AppendLine(QString::fromLatin1(line));
    return t;
}

// Same size, the same tiles allocated, the same uniform values and the same pixels in every tile.
void ExpectSameTextTiles(const koru::CImageTile32& got, const koru::CImageTile32& want)
{
    ASSERT_EQ(got.Width(), want.Width());
    ASSERT_EQ(got.Height(), want.Height());
    for (int row = 0; row < want.TilesY(); ++row)
        for (int col = 0; col < want.TilesX(); ++col) {
            SCOPED_TRACE(testing::Message() << "tile " << col << ", " << row);
            const koru::CImage32* a = got.GetTile(col, row);
            const koru::CImage32* b = want.GetTile(col, row);
            EXPECT_EQ(got.UniformValue(col, row), want.UniformValue(col, row));
            ASSERT_EQ(a != nullptr, b != nullptr);
            if (a)
                EXPECT_TRUE(a->Equals(*b));
        }
}

}  // namespace

// The tiled render gives what a row copy of RenderText32's image gives: plain texts recoloured straight into
// the tiles (tiles without ink left out when the ink is black), the others copied; into fresh images and
// over the previous case's tiles.
TEST(TextTilesThreaded, TiledRenderMatchesACopyOfThePlainImage)
{
    TextTestApplication();
    CFakeGlyphs glyphs;
    glyphs.advances = {{u'A', 7}};
    // 300 x 343, three tile rows; below the eighth line only the last line's first box is inked.
    const auto page = [](uint32_t colour) {
        return TextTilesText({"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW",
                              "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", "WWWW  WWWW  WWWW  WWWW  WWWW",
                              "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW",
                              "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", " ", " ", " ", " ",
                              " ", " ", " ", " ", "W"},
                             colour);
    };
    CTextObject edged = page(0xFF102030u);
    edged.edgeWidth = 2;
    CTextObject turned = page(0xFF000000u);
    turned.angle = 0.3;
    struct Case {
        const char* name;
        CTextObject text;
        int emptyTiles;  // tiles the render leaves out; -1 not checked
    };
    const Case cases[] = {
        {"black", page(0xFF000000u), 2},
        {"coloured", page(0xFF102030u), 0},
        {"black again", page(0xFF000000u), 2},
        {"edges", edged, -1},
        {"turned", turned, -1},
        {"one tile", TextTilesText({"AA"}, 0xFF102030u), 0},
    };
    koru::CImageTile32 reused;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        koru::CImage32 flat;
        ASSERT_TRUE(RenderText32(c.text, flat, 72, &glyphs));
        koru::CImageTile32 want;
        ASSERT_TRUE(want.Resize(flat.Width(), flat.Height()));
        want.CopyImage(0, 0, flat);

        koru::CImageTile32 fresh;
        ASSERT_TRUE(RenderText32Tiles(c.text, fresh, 72, &glyphs));
        ExpectSameTextTiles(fresh, want);
        if (c.emptyTiles >= 0) {
            int empty = 0;
            for (int i = 0; i < fresh.TileCount(); ++i)
                empty += fresh.Tiles()[i] == nullptr;
            EXPECT_EQ(empty, c.emptyTiles);
        }
        ASSERT_TRUE(RenderText32Tiles(c.text, reused, 72, &glyphs));
        ExpectSameTextTiles(reused, want);
    }
}
