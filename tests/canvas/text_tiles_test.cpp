// A text rendered straight into a tiled image, on the thread pool, against a copy of its plain image.

#include <gtest/gtest.h>

#include <QFontDatabase>

#include <initializer_list>
#include <string>
#include <vector>

#include "core/image/image.h"
#include "core/tile/tiled_image.h"
#include "document/document.h"
#include "document/layer.h"
#include "objects/base/text_object.h"
#include "render/base/mipmap.h"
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

// Every level of got as the whole rebuild of a pyramid over want's level 0 gives it.
void ExpectLevelsOfAWholeRebuild(const CMipmap32& got, koru::CImageTile32& level0)
{
    CMipmap32 want;
    ASSERT_TRUE(want.SetSourceAndResize(&level0));
    want.ClearLevels();
    want.RebuildAllParallel();
    for (int i = 1; i <= CMipmap32::kLevelCount; ++i) {
        SCOPED_TRACE(testing::Message() << "level " << i);
        ExpectSameTextTiles(*got.GetLevel(i), *want.GetLevel(i));
    }
}

}  // namespace

// Texts rendered one after another over the same image keep the tiles that stay and report the tiles that
// changed: after each, the tiles are those of a fresh render, and the levels rebuilt over the changed area
// alone are those of a whole rebuild.
TEST(TextTilesThreaded, RenderOverKeptTilesMatchesAFreshRender)
{
    TextTestApplication();
    CFakeGlyphs glyphs;
    constexpr int kSide = koru::CImageTile32::kSide;
    // 1600 x 1303: 13 x 11 tiles (enough for the thread pool), the last column 64 wide, the last row 23
    // high; eight full lines, blank lines and a last line with one box, in tile (0, 10).
    const auto page = [](int lines, uint32_t colour, int blank = -1, const char* last = "W") {
        CTextObject t;
        t.unit = CTextObject::kUnitPixel;
        t.size = 20.0;
        t.colour = colour;
        for (int i = 0; i < lines; ++i) {
            QString line = i < 8 ? QString(160, QLatin1Char('W')) : QStringLiteral(" ");
            if (i == 0 && blank >= 0)
                line[blank] = QLatin1Char(' ');
            t.AppendLine(i == lines - 1 ? QString::fromLatin1(last) : line);
        }
        return t;
    };
    const auto tiles = [](int col0, int row0, int col1, int row1, int w, int h) {
        return TRect(col0 * kSide, row0 * kSide, std::min((col1 + 1) * kSide, w) - col0 * kSide,
                     std::min((row1 + 1) * kSide, h) - row0 * kSide);
    };
    const std::string kFullLine(160, 'W');
    CTextObject edged = page(66, 0xFF102030u);
    edged.edgeWidth = 2;
    struct Step {
        const char* name;
        CTextObject text;
        bool whole;    // the whole image reported changed
        TRect changed;  // else the area reported
        bool dirtyPastPage = false;  // pixels of tile (12, 10) past the page set beforehand
    };
    const Step steps[] = {
        {"first", page(65, 0xFF000000u), true, {}},
        {"same again", page(65, 0xFF000000u), false, {}},
        {"one character", page(65, 0xFF000000u, 20), false, tiles(1, 0, 1, 0, 1600, 1303)},
        {"last line blank", page(65, 0xFF000000u, 20, " "), false, tiles(0, 10, 0, 10, 1600, 1303)},
        {"last line back", page(65, 0xFF000000u, 20), false, tiles(0, 10, 0, 10, 1600, 1303)},
        {"another line", page(66, 0xFF000000u), true, {}},
        {"coloured", page(66, 0xFF102030u), true, {}},
        {"past the page", page(66, 0xFF102030u), false, tiles(12, 10, 12, 10, 1600, 1323), true},
        {"past the page and on it", page(66, 0xFF102030u, -1, kFullLine.c_str()), false,
         tiles(0, 10, 12, 10, 1600, 1323), true},
        {"edges", edged, true, {}},
        {"plain again", page(66, 0xFF000000u), true, {}},
    };
    koru::CImageTile32 kept;
    CMipmap32 levels;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.dirtyPastPage) {
            koru::CImage32* corner = kept.GetTile(12, 10);
            ASSERT_NE(corner, nullptr);
            *corner->PixelAtUnchecked(100, 3) = 0xFF0000FFu;  // right of the page
            *corner->PixelAtUnchecked(8, 50) = 0x80FF0000u;   // below it
        }
        const int w = kept.Width(), h = kept.Height();
        TRect changed;
        ASSERT_TRUE(RenderText32Tiles(step.text, kept, 72, &glyphs, &changed));
        koru::CImageTile32 fresh;
        ASSERT_TRUE(RenderText32Tiles(step.text, fresh, 72, &glyphs));
        ExpectSameTextTiles(kept, fresh);
        EXPECT_EQ(changed, step.whole ? TRect(0, 0, fresh.Width(), fresh.Height()) : step.changed);

        if (kept.Width() != w || kept.Height() != h) {
            ASSERT_TRUE(levels.SetSourceAndResize(&kept));
            levels.ClearLevels();
            levels.RebuildAllParallel();
        } else if (changed.w > 0) {
            levels.RebuildRectAsWhole(changed);
        }
        ExpectLevelsOfAWholeRebuild(levels, fresh);
    }
}

// A kept page redraws only the lines an edit changed: after each edit the tiles are those of a fresh render,
// and the area reported is the one a render over the previous tiles without the page finds by comparing
// every tile. Translucent boxes show a line blended twice or out of order where lines overlap.
TEST(TextTilesThreaded, KeptPageRedrawsOnlyTheChangedLines)
{
    TextTestApplication();
    struct CTranslucentGlyphs : CFakeGlyphs {
        void DrawUnit(QPainter& painter, char16_t unit, int x, int y, int advance, uint32_t) override
        {
            if (unit != u' ')
                painter.fillRect(QRect(x, y, advance, height), QColor(0, 0, 0, 128));
        }
    } glyphs;
    glyphs.advances = {{u'A', 7}, {u'i', 4}};
    // 30 boxes wide: three tile columns; 14 lines of 20: three tile rows.
    const auto text = [](std::vector<std::string> edits, int align = CTextObject::kAlignTop, double spacing = 0.0,
                         uint32_t colour = 0xFF000000u, bool italic = false) {
        CTextObject t;
        t.unit = CTextObject::kUnitPixel;
        t.size = 20.0;
        t.colour = colour;
        t.align = align;
        t.lineSpacing = spacing;
        t.italic = italic;
        for (int i = 0; i < 14; ++i)
            t.AppendLine(QString(30, QLatin1Char('W')));
        for (size_t i = 0; i + 1 < edits.size(); i += 2)
            t.lines[std::stoi(edits[i])] = QString::fromStdString(edits[i + 1]);
        return t;
    };
    struct Step {
        const char* name;
        CTextObject text;
    };
    const int centre = CTextObject::kAlignCenter;
    const Step steps[] = {
        {"first", text({})},
        {"same again", text({})},
        {"one line", text({"7", "WWWWAWWW"})},
        {"two lines apart", text({"7", "WWWWAWWW", "1", "iiii", "12", "WAW"})},
        {"a line back", text({"1", "iiii", "12", "WAW"})},
        {"coloured", text({"1", "iiii", "12", "WAW"}, CTextObject::kAlignTop, 0.0, 0xFF4080C0u)},
        {"centred", text({"1", "iiii"}, centre)},
        {"centred line shorter", text({"1", "ii"}, centre)},
        {"overlapping lines", text({"1", "ii"}, centre, -8.0)},
        {"overlapping line edited", text({"1", "ii", "6", "AAAAAAA"}, centre, -8.0)},
        {"italic", text({"6", "AAAAAAA"}, centre, -8.0, 0xFF000000u, true)},
        {"italic line edited", text({"6", "AAAA"}, centre, -8.0, 0xFF000000u, true)},
    };
    TTextPageCache pages;
    koru::CImageTile32 kept, compared;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        TRect changed, found;
        ASSERT_TRUE(RenderText32Tiles(step.text, kept, 72, &glyphs, &changed, &pages));
        ASSERT_TRUE(RenderText32Tiles(step.text, compared, 72, &glyphs, &found));
        koru::CImageTile32 fresh;
        ASSERT_TRUE(RenderText32Tiles(step.text, fresh, 72, &glyphs));
        ExpectSameTextTiles(kept, fresh);
        ExpectSameTextTiles(compared, fresh);
        EXPECT_EQ(changed, found);
    }
    EXPECT_EQ(pages.target, &kept);
}

// A text layer rendered again after edits ends as a fresh layer would: its image as a fresh render, its
// levels as a whole rebuild, also after something else emptied them; with a kept page as without.
TEST(TextTilesThreaded, TextLayerRenderedAgainMatchesAFreshOne)
{
    TextTestApplication();
    if (!QFontDatabase().families().contains(QStringLiteral("DejaVu Sans")))
        GTEST_SKIP() << "DejaVu Sans is not installed";
    struct Step {
        const char* name;
        std::vector<const char*> lines;
        bool clearLevels = false;  // the layer's derived images emptied beforehand
    };
    const Step steps[] = {
        {"first", {"Line one of the text", "Line two", "Line three of it"}},
        {"same again", {"Line one of the text", "Line two", "Line three of it"}},
        {"one character", {"Line one of the text", "Line twa", "Line three of it"}},
        {"levels emptied", {"Line one of the text", "Line twa", "Line three of it"}, true},
        {"levels emptied, an edit", {"Line one of the text", "Line tw", "Line three of it"}, true},
        {"a line fewer", {"Line one of the text", "Line twa"}},
    };
    for (const bool withPages : {false, true}) {
        SCOPED_TRACE(withPages ? "with a kept page" : "without");
        TDocumentContext context;
        CDocument document(context);
        document.SetDpi(300);
        CLayer layer;
        layer.Create(kLayerText, 64, 64, &document);
        layer.SetColor(0x00336699u);
        layer.GetText().text.SetFontFace(QStringLiteral("DejaVu Sans"), 0);
        TTextPageCache pages;
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            if (step.clearLevels)
                layer.ClearDerivedImages();
            CTextObject& text = layer.GetText().text;
            text.ClearLines();
            for (const char* line : step.lines)
                text.AppendLine(QString::fromLatin1(line));
            layer.RenderText(nullptr, withPages ? &pages : nullptr);

            CTextObject ink;
            ink.Assign(text);
            ink.colour = 0xFF336699u;
            koru::CImageTile32 fresh;
            ASSERT_TRUE(RenderText32Tiles(ink, fresh, 300));
            ExpectSameTextTiles(layer.GetTiles32(), fresh);
            ExpectLevelsOfAWholeRebuild(layer.GetPyramid32(), fresh);
        }
    }
}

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
