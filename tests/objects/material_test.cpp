// Materials: the record and its copies, outlines and bounds per kind, geometry edits, rendering into small
// targets, bitmaps, previews and text rasterisation.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "core/tile/tiled_blit.h"
#include "core/util/display_scale.h"
#include "objects/base/material.h"
#include "text_test_support.h"

namespace {

// A fake owner: the query ignores the pointer and reads this canvas.
TMaterialCanvas g_matTestCanvas;
TMaterialCanvas MatTestCanvas(const CDocument*) { return g_matTestCanvas; }
// Installs the canvas query and returns the address of a static int as the owner. There is no
// document behind it, so it may be passed around and compared but never dereferenced. A test fills
// g_matTestCanvas before it measures or draws anything that depends on the canvas.
CDocument* MatTestOwner()
{
    static int token = 0;
    SetMaterialCanvasQuery(&MatTestCanvas);
    return reinterpret_cast<CDocument*>(&token);
}

// The value is preset to 0, so a read that writes nothing counts as a transparent pixel.
uint32_t MatPixel(const koru::CImageTile32& image, int x, int y)
{
    uint32_t v = 0;
    image.GetPixel(&v, x, y);
    return v;
}

// With fill 0 nothing is written after the resize. The checks that HasTiles() is false depend on
// this, because a fill could create tiles before the drawing under test starts.
void MatTarget(koru::CImageTile32& t, int w, int h, uint32_t fill = 0)
{
    t.Resize(w, h);
    if (fill)
        t.FillRect(0, 0, w, h, fill);
}

TMaterialRenderParams MatParams()
{
    TMaterialRenderParams p;
    p.aaMode = 2;
    return p;
}

}  // namespace

TEST(Material, NewCopiesAndKindSetters)
{
    CMaterial empty;
    EXPECT_EQ(empty.GetKind(), 0);
    EXPECT_EQ(empty.GetBounds(), TRect(0, 0, 1, 1));
    TMaterialOutline o;
    empty.BuildOutline(o, TMaterialTransform());
    EXPECT_TRUE(o.handles.empty() && o.fill.empty() && o.polygons.empty());

    CMaterial frame;
    // Negative sizes are normalised: the corner moves to 100 - 40 = 60 and 100 - 30 = 70, and the
    // width and height become positive.
    frame.SetFrameRect(100, 100, -40, -30, 5);
    EXPECT_EQ(frame.GetRect(), TRect(60, 70, 40, 30));
    EXPECT_EQ(frame.Params().width, 5);

    TComicPageParams page;
    page.SetA5();
    EXPECT_EQ(page.innerWidth, 12.5);
    EXPECT_EQ(page.outerHeight, 21.0);
    // SetB4 must put back every field SetA5 changed, since the page is compared as a whole with a
    // default one.
    page.SetB4();
    EXPECT_EQ(page, TComicPageParams());

    // A stage copy has its own objects and an empty bitmap until Render3D.
    CMaterial stage;
    stage.MakeStage3D();
    stage.AppendBox(10, 10, 10);
    stage.AppendBox(20, 20, 20);
    stage.GetRect() = TRect(0, 0, 64, 48);
    stage.Render3D();
    ASSERT_EQ(stage.GetBitmap32().Width(), 64);
    CMaterial copy;
    copy.CopyFrom(stage, nullptr);
    EXPECT_EQ(copy.GetBitmap32().Width(), 0);
    ASSERT_NE(copy.GetObjects(), stage.GetObjects());
    // Removing from the copy must leave both boxes in the source, which shows that the lists are
    // separate and not merely two handles on one list.
    copy.Get3DObjects().RemoveAt(0);
    EXPECT_EQ(copy.Get3DObjects().GetCount(), 1);
    EXPECT_EQ(stage.Get3DObjects().GetCount(), 2);
    // The renderer keeps a pointer to an object list. After a copy it has to point at the copy's
    // own list, or the copy would draw the source's objects and depend on the source's lifetime.
    EXPECT_EQ(copy.Get3DRenderer().GetObjectList(), copy.GetObjects());

    // An image copy owns its bitmap and a pyramid of its own.
    CMaterial image;
    koru::CImage32 pixels(8, 8);
    pixels.Fill(0xFF102030u);
    ASSERT_TRUE(image.SetImage32(pixels, CMaterial::kKindImage));
    CMaterial imageCopy;
    imageCopy.CopyFrom(image, nullptr);
    // The source is painted white after the copy was made, so a shared bitmap would show up as
    // white in the next check.
    image.GetBitmap32().FillRect(0, 0, 8, 8, 0xFFFFFFFFu);
    EXPECT_EQ(MatPixel(imageCopy.GetBitmap32(), 3, 3), 0xFF102030u);
    ASSERT_NE(imageCopy.GetPyramid32().GetLevel(1), nullptr);
    EXPECT_EQ(imageCopy.GetPyramid32().GetLevel(1)->Width(), 4);
    // Level 1 halves 8 pixels to 4. The bitmap has one colour, so averaging keeps that colour
    // exactly.
    EXPECT_EQ(MatPixel(*imageCopy.GetPyramid32().GetLevel(1), 1, 1), 0xFF102030u);
}

TEST(Material, OutlinePointCountsPerKind)
{
    // The expected sizes of the three outline lists. Filled shapes use fill, while frames leave it
    // empty and use two polygons, the edges of their band.
    struct Case {
        const char* what;
        std::function<void(CMaterial&)> make;
        size_t fill, polygons, handles;
    };
    // Closed shapes carry one handle more than their points, because the ring ends where it began:
    // 4 for this triangle, 9 for a rectangle. An open line has one per point. Its fill has two
    // points per vertex, so three vertices give 6, and a single point gives no fill at all.
    const std::vector<TPointD> tri{{0, 0}, {40, 0}, {20, 30}};
    const Case cases[] = {
        {"rect", [](CMaterial& m) { m.SetRect(0, 0, 20, 10); }, 4, 0, 9},
        {"round rect", [](CMaterial& m) { m.SetRect(0, 0, 10, 10), m.Params().round = true; }, 68, 0, 9},
        {"ellipse 8", [](CMaterial& m) { m.SetEllipse(0, 0, 8, 8); }, 32, 0, 9},
        {"ellipse 2000", [](CMaterial& m) { m.SetEllipse(0, 0, 2000, 1000); }, 512, 0, 9},
        {"polygon", [&](CMaterial& m) { m.SetPolygon(tri, false, 1.0); }, 3, 0, 4},
        {"frame rect", [](CMaterial& m) { m.SetFrameRect(0, 0, 20, 20, 0); }, 0, 2, 9},
        {"frame", [&](CMaterial& m) { m.SetFrame(tri, 2); }, 0, 2, 4},
        {"line", [&](CMaterial& m) { m.SetLine(tri, false, 1.0, 4); }, 6, 0, 3},
        {"line of one point", [](CMaterial& m) { m.SetLine({{1, 1}}, false, 1.0, 4); }, 0, 0, 1},
        {"triples", [](CMaterial& m) { m.SetPointTriples({{1, 1, 0}, {2, 2, 0}, {3, 1, 0}}, 2, 0); }, 0, 0, 0},
        {"comic", [](CMaterial& m) { m.SetComicPage(QString()); }, 0, 0, 0},
        {"unknown kind", [](CMaterial& m) { m.Params().kind = 4; }, 0, 0, 0},
    };
    for (const Case& c : cases) {
        CMaterial m;
        c.make(m);
        TMaterialOutline o;
        m.BuildOutline(o, TMaterialTransform());
        EXPECT_EQ(o.fill.size(), c.fill) << c.what;
        EXPECT_EQ(o.polygons.size(), c.polygons) << c.what;
        EXPECT_EQ(o.handles.size(), c.handles) << c.what;
    }
    // A frame of width 0 still has a one-pixel band; the fill is in target coordinates, the handles only
    // shifted.
    CMaterial frame;
    frame.SetFrameRect(10, 10, 20, 20, 0);
    TMaterialTransform t;
    // Polygon points go through (x + dx) * sx + ox, so the outer corner at x = 10 becomes (10 + 1)
    // * 2 + 5 = 27. Handles take only dx and stay at 11. The inner edge, polygons[0], lies one
    // target pixel further in.
    t.sx = t.sy = 2, t.dx = 1, t.ox = 5;
    TMaterialOutline o;
    frame.BuildOutline(o, t);
    ASSERT_EQ(o.polygons.size(), 2u);
    EXPECT_EQ(o.polygons[1][0], TPointD(27, 20));
    EXPECT_EQ(o.polygons[0][0], TPointD(28, 21));
    EXPECT_EQ(o.handles[0], TPointD(11, 10));
}

TEST(Material, BoundsHandlesAndScale)
{
    g_matTestCanvas = TMaterialCanvas{1000, 600, 300, false};
    CMaterial image;
    image.SetOwner(MatTestOwner());
    koru::CImageTile32 bits;
    bits.Resize(400, 200);
    ASSERT_TRUE(image.SetBitmap32(bits, CMaterial::kKindImage));
    // The shown size is the bitmap size times canvas dpi over image dpi: 400 * 300 / 600 = 200 and
    // 200 * 300 / 600 = 100. Handle 4 is the bottom right corner, and handle 8 is back at the top
    // left.
    image.Params().dpi = 600;
    EXPECT_EQ(image.GetHandlePoint(4), TPointD(200, 100));
    EXPECT_EQ(image.GetHandlePoint(8), TPointD(0, 0));
    // Repeats widen the bounds to 3 * 200 = 600, while the display rectangle still describes one
    // copy.
    image.Params().repeatx = 3;
    EXPECT_EQ(image.GetBounds(), TRect(0, 0, 600, 100));
    EXPECT_EQ(image.GetDisplayRect(), TRect(0, 0, 200, 100));

    CMaterial poly;
    // Bounds are whole pixels and never empty here: 5.5 to 5.9 lies within column 5 and 7.2 to 7.9
    // within row 7, which gives 1 x 1.
    poly.SetPolygon({{5.5, 7.2}, {5.5, 7.2}, {5.9, 7.9}}, false, 1.0);
    EXPECT_EQ(poly.GetBounds(), TRect(5, 7, 1, 1));
    CMaterial comic;
    comic.SetOwner(MatTestOwner());
    comic.SetComicPage(QString());
    // The page has no size of its own in this case; its bounds are the canvas size that the query
    // returns for the owner.
    EXPECT_EQ(comic.GetBounds(), TRect(0, 0, 1000, 600));

    // The flag keeps the top left corner in place. Without it the position is scaled as well, so
    // (10, 20) moves to (20, 40). The size doubles either way.
    struct Case {
        bool corner;
        TRect expected;
    } cases[] = {{false, TRect(20, 40, 60, 80)}, {true, TRect(10, 20, 60, 80)}};
    for (const Case& c : cases) {
        CMaterial rect;
        rect.SetRect(10, 20, 30, 40);
        rect.Scale(2, 2, c.corner);
        EXPECT_EQ(rect.GetRect(), c.expected);
    }
    CMaterial line;
    line.SetLine({{10, 10}, {20, 10}}, false, 1.0, 3);
    // Points scale about the corner: 10 + (20 - 10) * 2 = 30. The line width takes one value from
    // both factors, so 3 becomes 4, between the unscaled 3 and the doubled 6.
    line.Scale(2, 1, true);
    EXPECT_EQ(line.Params().width, 4);
    EXPECT_EQ(line.GetPoints()[1], TPointD(30, 10));
    CMaterial none;
    none.SetLine({}, false, 1.0, 3);
    // Without points there is nothing to scale, and the width must stay as it was too.
    none.Scale(2, 2);
    EXPECT_EQ(none.Params().width, 3);
    CMaterial text;
    text.SetTextKind(QString());
    text.GetRect() = TRect(10, 10, 50, 20);
    text.Scale(2, 2);
    EXPECT_EQ(text.GetRect(), TRect(20, 20, 50, 20));  // the text bitmap keeps its size
}

TEST(Material, WholeCanvasEdits)
{
    g_matTestCanvas = TMaterialCanvas{1000, 600, 600, false};
    // A rectangle is moved by its far edge and a vertex by itself. Mirroring gives 1000 - 100 -
    // 200 = 700 for the rectangle but 1000 - 100 = 900 for the vertex. A left turn maps (x, y) to
    // (y, 1000 - x), a right turn to (600 - y, x), and both swap width and height.
    struct Case {
        const char* what;
        void (CMaterial::*edit)(int, int);
        TRect rect;
        TPointD vertex;
    } cases[] = {
        {"mirror", &CMaterial::MirrorWithCanvas, TRect(700, 0, 200, 50), {900, 20}},
        {"flip", &CMaterial::FlipWithCanvas, TRect(100, 550, 200, 50), {100, 580}},
        {"half turn", &CMaterial::Rotate180WithCanvas, TRect(700, 550, 200, 50), {900, 580}},
        {"left", &CMaterial::RotateLeftWithCanvas, TRect(0, 700, 50, 200), {20, 900}},
        {"right", &CMaterial::RotateRightWithCanvas, TRect(550, 100, 50, 200), {580, 100}},
    };
    for (const Case& c : cases) {
        CMaterial rect, poly, comic;
        rect.SetRect(100, 0, 200, 50);
        poly.SetPolygon({{100, 20}}, false, 1.0);
        comic.SetComicPage(QString());
        (rect.*c.edit)(1000, 600);
        (poly.*c.edit)(1000, 600);
        (comic.*c.edit)(1000, 600);
        EXPECT_EQ(rect.GetRect(), c.rect) << c.what;
        EXPECT_EQ(poly.GetPoints()[0], c.vertex) << c.what;
        // The comic page ignores all five edits; it has no owner here, so its bounds stay at the 1
        // x 1 default.
        EXPECT_EQ(comic.GetBounds(), TRect(0, 0, 1, 1)) << c.what;
    }
    CMaterial rect;
    rect.SetRect(100, 50, 200, 80);
    rect.RotateLeftWithCanvas(1000, 600);
    // With a y other than 0: the new x is the old y, 50, and the new y is 1000 - 100 - 200 = 700.
    EXPECT_EQ(rect.GetRect(), TRect(50, 700, 80, 200));

    // An image turns its bitmap and exchanges its zooms on quarter turns.
    CMaterial image;
    koru::CImageTile32 bits;
    bits.Resize(3, 2);
    // One marked corner shows the direction of the turn: in a 3 x 2 bitmap (2, 0) goes to (2 - 1 -
    // 0, 2) = (1, 2).
    bits.SetPixel(2, 0, 0xFFFF0000u);
    ASSERT_TRUE(image.SetBitmap32(bits, CMaterial::kKindImage));
    image.Params().zoomx = 2, image.Params().zoomy = 0.5;
    image.RotateRightWithCanvas(1000, 600);
    // The new x uses the zoomed height, 2 * 0.5 = 1, so 600 - 1 = 599. The rectangle's own size
    // stays in bitmap pixels, 2 x 3.
    EXPECT_EQ(image.GetRect(), TRect(599, 0, 2, 3));
    EXPECT_EQ(image.Params().zoomx, 0.5);
    EXPECT_EQ(image.Params().zoomy, 2);
    EXPECT_EQ(MatPixel(image.GetBitmap32(), 1, 2), 0xFFFF0000u);
    EXPECT_EQ(image.GetPyramid32().GetLevel(1)->Width(), 2);
}

TEST(Material, RenderShapesAndFrames)
{
    // Alpha 255 replaces the target, alpha included; alpha 128 blends.
    for (int alpha : {255, 128}) {
        CMaterial rect;
        rect.SetRect(2, 2, 4, 4);
        rect.Params().colour = 0xFF0000FFu;
        rect.Params().alpha = uint8_t(alpha);
        koru::CImageTile32 t;
        MatTarget(t, 10, 10, 0x80FF0000u);
        rect.Draw(t, MatParams(), 0);
        const uint32_t inside = MatPixel(t, 3, 3);
        if (alpha == 255)
            EXPECT_EQ(inside, 0xFF0000FFu);
        else
            EXPECT_TRUE(inside != 0x80FF0000u && inside != 0xFF0000FFu && (inside & 0xFF) > 0);
        EXPECT_EQ(MatPixel(t, 6, 6), 0x80FF0000u);
    }
    // A fractional rectangle covers floor(x) .. floor(x) + ceil(w) - 1; the row offset moves it.
    CMaterial rect;
    rect.SetRect(0, 0, 3, 2);
    TMaterialRenderParams p = MatParams();
    // Column 1.5 floors to 1, so three columns cover 1 to 3. Row 0.25 floors to 0, and the row
    // offset 3 passed to Render moves the two rows to 3 and 4.
    p.transform.ox = 1.5;
    p.transform.oy = 0.25;
    koru::CImageTile32 t;
        MatTarget(t, 10, 10);
    TMaterialOutline o;
    // Render takes the outline ready-made, so it has to be built with the same transform as the
    // one in the parameters.
    rect.BuildOutline(o, p.transform);
    rect.Render(t, p, o, 3, -1);
    EXPECT_EQ(MatPixel(t, 1, 3), 0xFF000000u);
    EXPECT_EQ(MatPixel(t, 3, 4), 0xFF000000u);
    EXPECT_EQ(MatPixel(t, 4, 3), 0u);
    EXPECT_EQ(MatPixel(t, 1, 5), 0u);

    // A frame draws its band, not its inside, and the guides only when asked.
    CMaterial frame;
    frame.SetFrameRect(10, 10, 20, 20, 3);
    koru::CImageTile32 f;
        MatTarget(f, 40, 40);
    frame.Draw(f, MatParams(), 0);
    EXPECT_EQ(MatPixel(f, 11, 20), 0xFF000000u);
    EXPECT_EQ(MatPixel(f, 20, 20), 0u);
    EXPECT_EQ(MatPixel(f, 5, 5), 0u);
    TMaterialRenderParams guides = MatParams();
    guides.frameGuides = true;
    // With a gap of 1 the guide stands at 10 - 1 = 9, just outside the frame's left edge.
    guides.frameGapInPixels = 1;
    koru::CImageTile32 g;
        MatTarget(g, 40, 40);
    frame.Draw(g, guides, 0);
    EXPECT_EQ(MatPixel(g, 9, 0) >> 24, 128u);  // the guide line at x - 1 over the whole height
    EXPECT_NE(MatPixel(g, 9, 5), 0u);           // the gap rectangle
    EXPECT_EQ(MatPixel(g, 2, 2), 0u);

    // A polygon: even-odd leaves the middle of a doubled star, non-zero fills it; triples draw nothing.
    CMaterial tri;
    // Triples give an empty outline, so drawing them must not create even a single tile in the
    // target.
    tri.SetPointTriples({{1, 1, 0}, {9, 1, 0}, {5, 9, 0}}, 2, 0);
    koru::CImageTile32 e;
        MatTarget(e, 10, 10);
    tri.Draw(e, MatParams(), 0);
    EXPECT_FALSE(e.HasTiles());
}

TEST(Material, RenderBitmapsFromPyramidLevels)
{
    // 8 x 8 bitmap: at scale 0.25 level 2 (2 x 2) is blitted at residual 1.
    CMaterial image;
    koru::CImage32 pixels(8, 8);
    pixels.Fill(0xFF00FF00u);
    ASSERT_TRUE(image.SetImage32(pixels, CMaterial::kKindImage));
    // 8 * 0.25 leaves 2 pixels. Only zoomx is set, yet row 2 stays clear as well, so the height
    // follows it.
    image.Params().zoomx = 0.25;
    image.Params().repeatx = 0;  // one copy
    koru::CImageTile32 t;
        MatTarget(t, 8, 8);
    image.Draw(t, MatParams(), 0);
    EXPECT_EQ(MatPixel(t, 1, 1), 0xFF00FF00u);
    EXPECT_EQ(MatPixel(t, 2, 0), 0u);
    EXPECT_EQ(MatPixel(t, 0, 2), 0u);

    // Repeat counts come from documents unbounded: only the copies over the target are drawn.
    CMaterial tiles;
    koru::CImage32 four(4, 4);
    four.Fill(0xFF00FF00u);
    ASSERT_TRUE(tiles.SetImage32(four, CMaterial::kKindImage));
    // The full width, 4 * 2000000000, does not fit in a 32-bit int, and a loop over every copy
    // would practically never end. The visible range has to be worked out first.
    tiles.Params().repeatx = tiles.Params().repeaty = 2000000000;
    // Copies start at -6, -2, 2 and so on, so pixel 0 lies inside the second copy and pixel 15
    // inside the one starting at 14. This tests partly cut copies at both edges.
    tiles.SetPosition(-6, -6);
    koru::CImageTile32 w;
    MatTarget(w, 16, 16);
    tiles.Draw(w, MatParams(), 0);
    EXPECT_EQ(MatPixel(w, 0, 0), 0xFF00FF00u);
    EXPECT_EQ(MatPixel(w, 15, 15), 0xFF00FF00u);

    // A 1-bit bitmap at full size in the material's colour; a text bitmap is left out on request.
    CMaterial text;
    koru::CImage1 bits(4, 4);
    bits.Fill(0);
    // Only the set bit takes the material's colour; clear bits leave the target untouched.
    bits.SetPixel(1, 1, 1);
    ASSERT_TRUE(text.SetImage1(bits, CMaterial::kKindText));
    text.Params().colour = 0xFF0000FFu;
    koru::CImageTile32 u;
        MatTarget(u, 4, 4);
    text.Draw(u, MatParams(), 0);
    EXPECT_EQ(MatPixel(u, 1, 1), 0xFF0000FFu);
    EXPECT_EQ(MatPixel(u, 2, 1), 0u);
    TMaterialRenderParams hide = MatParams();
    hide.hideText = true;
    koru::CImageTile32 v;
        MatTarget(v, 4, 4);
    text.Draw(v, hide, 0);
    EXPECT_FALSE(v.HasTiles());
}

TEST(Material, RenderComicPageAndStage)
{
    g_matTestCanvas = TMaterialCanvas{300, 400, 25, false};  // 25 dpi: 1 cm is about 9.8 pixels
    CMaterial page;
    page.SetOwner(MatTestOwner());
    page.SetComicPage(QString());
    // Draws the page into a fresh target and scans every pixel. A strong blue part stands for the
    // guides. Black has to match exactly, so at least one mark pixel must be fully covered.
    auto colours = [&](const TMaterialRenderParams& p, bool& blue, bool& black) {
        koru::CImageTile32 t;
        MatTarget(t, 300, 400);
        page.Draw(t, p, 0);
        blue = black = false;
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 300; ++x) {
                const uint32_t c = MatPixel(t, x, y);
                blue = blue || (c != 0 && (c & 0xFF) > 0x80);
                black = black || c == 0xFF000000u;
            }
    };
    bool blue = false, black = false;
    colours(MatParams(), blue, black);
    EXPECT_TRUE(blue);
    EXPECT_TRUE(black);
    TMaterialRenderParams hide = MatParams();
    // Hiding the guides must remove the blue lines but leave the black marks, which belong to the
    // page itself.
    hide.hideGuides = true;
    colours(hide, blue, black);
    EXPECT_FALSE(blue);
    EXPECT_TRUE(black);

    // The stage panel: white under the picture at the rectangle; nothing with hidden guides.
    CMaterial stage;
    stage.MakeStage3D();
    // The panel covers columns 2 to 9 and rows 3 to 8, so (1, 3) and (10, 9) are the nearest
    // pixels just outside it.
    stage.GetRect() = TRect(2, 3, 8, 6);
    stage.Render3D();
    koru::CImageTile32 t;
        MatTarget(t, 20, 20);
    stage.Draw(t, MatParams(), 0);
    EXPECT_EQ(MatPixel(t, 2, 3) >> 24, 0xFFu);
    EXPECT_EQ(MatPixel(t, 1, 3), 0u);
    EXPECT_EQ(MatPixel(t, 10, 9), 0u);
    koru::CImageTile32 h;
        MatTarget(h, 20, 20);
    stage.Draw(h, hide, 0);
    EXPECT_FALSE(h.HasTiles());
}

TEST(Material, PreviewsAndSampling)
{
    // The preview sizes below, with a longer side of 40, hold for scale 1. The setting is shared,
    // so the test fixes it and does not rely on its present value.
    SetDisplayScale(1.0);
    struct Case {
        bool open;
        int w, h;
    } pages[] = {{false, 28, 40}, {true, 40, 28}};
    for (const Case& c : pages) {
        CMaterial page;
        // Set before SetComicPage, because that call already leaves a finished preview and no
        // update follows it.
        page.Params().page.open = c.open;
        page.SetComicPage(QString());
        EXPECT_EQ(page.GetPreview().Width(), c.w);
        EXPECT_EQ(page.GetPreview().Height(), c.h);
    }
    CMaterial rect;
    rect.SetRect(0, 0, 100, 50);
    rect.UpdatePreview();
    rect.DrawPreview();
    // The longer side is fitted to 40 and the other follows: 100 x 50 shrinks by 0.4 to 40 x 20.
    EXPECT_EQ(rect.GetPreview().Width(), 40);
    EXPECT_EQ(rect.GetPreview().Height(), 20);
    uint32_t centre = 0;
    rect.GetPreview().GetPixel(&centre, 20, 10);
    EXPECT_EQ(centre, 0xFF000000u);

    // A 1-bit bitmap of 10 x 10 previews by nearest pixels; 64 x 64 by area.
    koru::CImage1 bits(10, 10);
    bits.Fill(0);
    // Enlarged from 10 to 40, each source pixel becomes a 4 x 4 block. The set pixel covers 0 to
    // 3, so (3, 3) is full and (4, 0) is empty, with no soft edge between.
    bits.SetPixel(0, 0, 1);
    CMaterial small;
    ASSERT_TRUE(small.SetImage1(bits, CMaterial::kKindImage));
    uint8_t m = 0;
    small.GetPreviewMask().GetPixel(&m, 3, 3);
    EXPECT_EQ(m, 255);
    small.GetPreviewMask().GetPixel(&m, 4, 0);
    EXPECT_EQ(m, 0);
    koru::CImage1 big(64, 64);
    big.Fill(0);
    // Shrunk from 64 to 40, a preview pixel covers about 1.6 x 1.6 source pixels. One set pixel
    // fills only part of that area, so the mask value lies strictly between 0 and 255.
    big.SetPixel(0, 0, 1);
    CMaterial large;
    ASSERT_TRUE(large.SetImage1(big, CMaterial::kKindImage));
    large.GetPreviewMask().GetPixel(&m, 0, 0);
    EXPECT_GT(m, 0);
    EXPECT_LT(m, 255);

    koru::CImageTile1 full;
    full.Resize(16, 16);
    full.FillRect(0, 0, 16, 16, 1);
    // 4 << 16 is 4 in 16.16 fixed point. A fully set area must reach exactly 255, with nothing
    // lost to rounding.
    EXPECT_EQ(koru::SampleArea1(full, 4 << 16, 4 << 16, 1, 1), 255);
}

TEST(Material, TextRasterisationChoosesItsPath)
{
    TextTestApplication();
    CFakeGlyphs glyphs;
    // Plain text stays a 1-bit bitmap. Each later row changes one thing, smoothing, an inner edge,
    // an outer edge or an angle, and each of them alone is enough to need 32 bits.
    struct Case {
        bool aa;
        int inner, outer;
        double angle;
        int depth;
    } cases[] = {{false, 0, 0, 0, 1}, {true, 0, 0, 0, 32}, {false, 2, 0, 0, 32}, {false, 0, 3, 0, 32},
                 {false, 0, 0, 0.5, 32}};
    for (const Case& c : cases) {
        CMaterial text;
        text.SetTextKind(QStringLiteral("t"));
        text.GetText().AppendLine(QStringLiteral("AB"));
        text.GetText().unit = CTextObject::kUnitPixel;
        text.GetText().edgeWidth = c.inner;
        text.GetText().edgeWidth2 = c.outer;
        text.GetText().angle = c.angle;
        text.Params().aa = c.aa;
        // Rasterising replaces the size with that of the new bitmap but must keep the position set
        // here.
        text.SetPosition(7, 9);
        text.RasterizeText(&glyphs);
        EXPECT_EQ(text.GetBitmapDepth(), c.depth) << c.aa << c.inner << c.outer << c.angle;
        EXPECT_EQ(text.GetRect().x, 7);
        EXPECT_EQ(text.GetRect().y, 9);
        EXPECT_GT(text.GetRect().w, 0);
    }
}

TEST(Material, Render3DFillsWhiteAtTheRectangleSize)
{
    CMaterial stage;
    stage.MakeStage3D();
    stage.GetRect() = TRect(5, 5, 320, 240);
    stage.Render3D();
    ASSERT_EQ(stage.GetBitmap32().Width(), 320);
    ASSERT_EQ(stage.GetBitmap32().Height(), 240);
    // Without objects only the horizon crosses the white picture.
    int white = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            white += MatPixel(stage.GetBitmap32(), x, y) == 0xFFFFFFFFu;
    // The limit allows 10 rows of 320, or 3200 pixels, to be something other than white, which
    // leaves room for the horizon line.
    EXPECT_GT(white, 320 * 230);
    EXPECT_EQ(stage.GetRect().x, 5);

    // A damaged document's huge stage renders no bitmap instead of allocating gigabytes.
    stage.GetRect() = TRect(0, 0, 60000, 60000);
    stage.Render3D();
    EXPECT_EQ(stage.GetBitmap32().Width(), 0);
}
