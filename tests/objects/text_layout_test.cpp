// The text object's layouts through a glyph source of fixed advances: sizes, line and character positions,
// alignment, edges, vertical writing and rotation; and the renderer's set-up from the text.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "core/image/image.h"
#include "objects/base/text_object.h"
#include "objects/base/text_renderer.h"
#include "text_test_support.h"

namespace {

constexpr double kLayoutPi = 3.14159265358979323846;
constexpr uint32_t kInk = 0xFF102030u;
constexpr uint32_t kEdge1 = 0xFFFF0000u;
constexpr uint32_t kEdge2 = 0xFF00FF00u;

// Advances: A 7, B 8, i 1, everything else 10; cells 20 high.
CFakeGlyphs MakeLayoutGlyphs()
{
    CFakeGlyphs g;
    g.advances = {{u'A', 7}, {u'B', 8}, {u'i', 1}};
    return g;
}

// Builds a text of 20-pixel size, so the resolution passed to the render calls does not change its
// layout. The edge colours are set here, but an edge shows only once a test gives it a width.
CTextObject PixelText(std::initializer_list<const char*> lines)
{
    CTextObject t;
    t.unit = CTextObject::kUnitPixel;
    t.size = 20.0;
    t.colour = kInk;
    t.edgeColour = kEdge1;
    t.edgeColour2 = kEdge2;
    for (const char* line : lines)
        t.AppendLine(QString::fromLatin1(line));
    return t;
}

// Square distance from (x, y) to the nearest box, 0 inside one.
int DistanceToInk(const std::vector<TRect>& ink, int x, int y)
{
    // This start value is also the answer for an empty list, which puts each pixel beyond any edge
    // the tests use.
    int best = 1 << 30;
    for (const TRect& r : ink) {
        // Right() lies one past the last column. A box at x 5 with width 7 covers 5 to 11, so x 3
        // and x 13 are both 2 away.
        const int dx = std::max({r.x - x, 0, x - (r.Right() - 1)});
        const int dy = std::max({r.y - y, 0, y - (r.Bottom() - 1)});
        best = std::min(best, std::max(dx, dy));
    }
    return best;
}

// One pixel to check by its alpha: inked means fully opaque, and anything less counts as not
// inked.
struct TProbe {
    int x, y;
    bool inked;
};

}  // namespace

TEST(TextLayout, RenderText32SizesPlacesAndEdgesLines)
{
    TextTestApplication();
    struct Case {
        const char* name;
        CTextObject text;
        int w, h;
        std::vector<TRect> ink;      // glyph boxes; every other pixel without ink (and edges)
        std::vector<TProbe> probes;  // for turned images instead
        // Glyph height given to the fake source. The pi/6 case uses 37, because the 3 extra rows
        // then make its unturned image exactly 40 high.
        int cell = 20;
    };
    // Takes the text by value and returns the changed copy, so a case can adjust its settings
    // inside the initializer.
    auto with = [](CTextObject t, auto&& change) {
        change(t);
        return t;
    };
    // An unturned image is 20 rows per line plus 3 more. Positive spacing also counts after the
    // last glyph or line: 7 + 2 + 8 + 2 = 19 wide, and 2 x (20 + 4) + 3 = 51 high. Negative
    // spacing does not cut the last glyph: 7 - 2 + 8 = 13.
    const Case cases[] = {
        {"spacing +2", with(PixelText({"AB"}), [](CTextObject& t) { t.charSpacing = 2; }), 19, 23,
         {{0, 0, 7, 20}, {9, 0, 8, 20}}, {}},
        {"spacing -2 overlaps", with(PixelText({"AB"}), [](CTextObject& t) { t.charSpacing = -2; }), 13, 23,
         {{0, 0, 7, 20}, {5, 0, 8, 20}}, {}},
        // 200 and 101 wide: the second line starts at 100 - 50.
        {"centre", with(PixelText({"WWWWWWWWWWWWWWWWWWWW", "WWWWWWWWWWi"}),
                        [](CTextObject& t) { t.align = CTextObject::kAlignCenter; }),
         200, 43, {{0, 0, 200, 20}, {50, 20, 101, 20}}, {}},
        {"end", with(PixelText({"WW", "A"}), [](CTextObject& t) { t.align = CTextObject::kAlignBottom; }), 20, 43,
         {{0, 0, 20, 20}, {13, 20, 7, 20}}, {}},
        // Half the font height wider, glyphs where they were.
        {"italic", with(PixelText({"AB"}), [](CTextObject& t) { t.italic = true; }), 25, 23, {{0, 0, 15, 20}}, {}},
        // Lines start at 0, 15 and 30; the image keeps the height of three whole lines.
        {"line spacing -5", with(PixelText({"A", " A", "  A"}), [](CTextObject& t) { t.lineSpacing = -5; }), 27,
         63, {{0, 0, 7, 20}, {10, 15, 7, 20}, {20, 30, 7, 20}}, {}},
        {"line spacing +4", with(PixelText({"A", "A"}), [](CTextObject& t) { t.lineSpacing = 4; }), 7, 51,
         {{0, 0, 7, 20}, {0, 24, 7, 20}}, {}},
        // Grown by 2 x (2 + 3) each way: the inner edge reaches 2 pixels, the outer 5.
        {"edges 2 and 3", with(PixelText({"A"}),
                               [](CTextObject& t) {
                                   // The margin of 5 on each side makes the image 7 + 10 = 17 wide
                                   // and 23 + 10 = 33 high, with the glyph box starting at (5, 5).
                                   t.edgeWidth = 2;
                                   t.edgeWidth2 = 3;
                               }),
         17, 33, {{5, 5, 7, 20}}, {}},
        {"outer edge only", with(PixelText({"A"}), [](CTextObject& t) { t.edgeWidth2 = 2; }), 11, 27,
         {{2, 2, 7, 20}}, {}},
        {"negative edges count as 0", with(PixelText({"A"}),
                                           [](CTextObject& t) {
                                               t.edgeWidth = -4;
                                               t.edgeWidth2 = -1;
                                           }),
         7, 23, {{0, 0, 7, 20}}, {}},
        // "AB" over "C": A above B in the right column, C at the top of the left one.
        {"vertical", with(PixelText({"AB", "C"}), [](CTextObject& t) { t.column = true; }), 43, 15,
         {{23, 0, 20, 7}, {23, 7, 20, 8}, {3, 0, 20, 10}}, {}},
        {"block cut at 20000", PixelText({std::string(2001, 'W').c_str()}), 20000, 23, {{0, 0, 20000, 20}}, {}},
        // A 100 x 40 image turned by pi/6 needs 106.6 x 84.6.
        {"rotated pi/6", with(PixelText({"WWWWWWWWWW"}), [](CTextObject& t) { t.angle = kLayoutPi / 6; }), 107, 85,
         {}, {}, 37},
        // A quarter turn clockwise: the line's start at the top, its empty rows on the left.
        {"rotated clockwise", with(PixelText({"A "}),
                                   [](CTextObject& t) {
                                       // The unturned image is 7 + 10 = 17 wide and 23 high, so
                                       // the turned one is 23 x 17. The probes hit the A, the
                                       // space below it and the 3 empty rows, now columns 0 to 2.
                                       t.angle = kLayoutPi / 2;
                                       t.aa = false;
                                   }),
         23, 17, {}, {{12, 3, true}, {12, 12, false}, {1, 3, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFakeGlyphs glyphs = MakeLayoutGlyphs();
        glyphs.height = c.cell;
        koru::CImage32 out;
        ASSERT_TRUE(RenderText32(c.text, out, 72, &glyphs));
        ASSERT_EQ(out.Width(), c.w);
        ASSERT_EQ(out.Height(), c.h);
        // Negative widths are clamped one by one, so a negative inner edge cannot eat into the
        // outer one.
        const int e1 = std::max(0, c.text.edgeWidth), e2 = std::max(0, c.text.edgeWidth2);
        int wrong = 0;
        // Cases without ink boxes skip the comparison of every pixel; the turned images are
        // checked by size and, where given, by probes.
        for (int y = 0; y < out.Height() && !c.ink.empty(); ++y)
            for (int x = 0; x < out.Width(); ++x) {
                uint32_t p = 0;
                out.GetPixel(&p, x, y);
                const int d = DistanceToInk(c.ink, x, y);
                // Ink wins over the inner edge and the inner over the outer. With widths 2 and 3,
                // distances 1 and 2 take the first edge colour, 3 to 5 the second, and 6 onwards
                // nothing.
                const uint32_t want = d == 0 ? kInk : d <= e1 ? kEdge1 : d <= e1 + e2 ? kEdge2 : 0;
                // Where nothing should be drawn only the alpha has to be 0; the colour bits of
                // such a pixel may hold anything.
                const bool ok = want ? p == want : (p >> 24) == 0;
                // The counter rises for each wrong pixel, but only the first three are reported,
                // which keeps a shifted layout from flooding the output.
                if (!ok && ++wrong <= 3)
                    ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << p << " not " << want;
            }
        EXPECT_EQ(wrong, 0);
        for (const TProbe& probe : c.probes) {
            uint32_t p = 0;
            out.GetPixel(&p, probe.x, probe.y);
            EXPECT_EQ((p >> 24) == 255, probe.inked) << probe.x << "," << probe.y;
        }
    }
}

// Edges cut to what can show on the canvas: the inner edge first, the outer one gets what is left.
TEST(TextLayout, EdgesAreCutToTheirReachOnTheCanvas)
{
    TextTestApplication();
    EXPECT_EQ(TextEdgeReach(300, 200), 361);  // the diagonal, 360.6, rounded up
    EXPECT_EQ(TextEdgeReach(60, 80), 100);
    EXPECT_EQ(TextEdgeReach(3, 4), 64);  // never below the dialog's two widest edges
    // A canvas with a zero side sets no limit at all, rather than the minimum of 64.
    EXPECT_EQ(TextEdgeReach(0, 40), INT_MAX);
    struct Case {
        int inner, outer, reach;
        int e1, e2;  // the edges drawn
    };
    // The reach limits the sum of both edges. Within 4, the inner edge keeps 2 and the outer 3 is
    // cut to 2; within 1, nothing is left for the outer. The two widths of 1 << 30 add up to more
    // than an int holds, so they must be cut before they are summed.
    const Case cases[] = {
        {2, 3, INT_MAX, 2, 3},
        {2, 3, 5, 2, 3},
        {2, 3, 4, 2, 2},
        {2, 3, 1, 1, 0},
        {1 << 30, 1 << 30, 50, 50, 0},  // a damaged file's widths
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.inner << " and " << c.outer << " within " << c.reach);
        CTextObject t = PixelText({"A"});
        t.edgeWidth = c.inner;
        t.edgeWidth2 = c.outer;
        CFakeGlyphs glyphs = MakeLayoutGlyphs();
        koru::CImage32 out;
        ASSERT_TRUE(RenderText32(t, out, 72, &glyphs, c.reach));
        // The image grows by the edges actually drawn, not by those asked for: 2 and 3 within 4
        // give a margin of 4 and an image of 15 x 31.
        const int m = c.e1 + c.e2;
        ASSERT_EQ(out.Width(), 7 + 2 * m);
        ASSERT_EQ(out.Height(), 23 + 2 * m);
        const std::vector<TRect> ink = {{m, m, 7, 20}};
        int wrong = 0;
        for (int y = 0; y < out.Height(); ++y)
            for (int x = 0; x < out.Width(); ++x) {
                uint32_t p = 0;
                out.GetPixel(&p, x, y);
                const int d = DistanceToInk(ink, x, y);
                const uint32_t want = d == 0 ? kInk : d <= c.e1 ? kEdge1 : d <= m ? kEdge2 : 0;
                wrong += want ? p != want : (p >> 24) != 0;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(TextLayout, RenderText1SetsTheBitsOfTheSameLayoutWithoutExtraRows)
{
    TextTestApplication();
    struct Case {
        const char* name;
        CTextObject text;
        int w, h;
        std::vector<TRect> ink;
    };
    // A covers columns 0 to 6 and B 5 to 12, so their bits merge into one box 13 wide.
    CTextObject overlap = PixelText({"AB"});
    overlap.charSpacing = -2;
    // The lines are 7 and 17 wide. Aligned to the end, the first starts at 10, and the space of
    // the second also puts its A at 10. The second line begins at row 15, yet the height stays at
    // two whole lines, 40.
    CTextObject spaced = PixelText({"A", " A"});
    spaced.lineSpacing = -5;
    spaced.align = CTextObject::kAlignBottom;
    CTextObject vertical = PixelText({"AB", "C"});
    vertical.column = true;
    // The slant's room is still added, 7 + 10 = 17 columns, while the fake glyph fills only its
    // upright box.
    CTextObject italic = PixelText({"A"});
    italic.italic = true;
    italic.aa = false;
    const Case cases[] = {
        {"spacing -2", overlap, 13, 20, {{0, 0, 13, 20}}},
        {"line spacing -5, end", spaced, 17, 40, {{10, 0, 7, 20}, {10, 15, 7, 20}}},
        {"vertical", vertical, 40, 15, {{20, 0, 20, 15}, {0, 0, 20, 10}}},
        {"italic", italic, 17, 20, {{0, 0, 7, 20}}},
        {"no lines", PixelText({}), 1, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFakeGlyphs glyphs = MakeLayoutGlyphs();
        koru::CImage1 out;
        ASSERT_TRUE(RenderText1(c.text, out, 72, &glyphs));
        ASSERT_EQ(out.Width(), c.w);
        ASSERT_EQ(out.Height(), c.h);
        int wrong = 0;
        for (int y = 0; y < out.Height(); ++y)
            for (int x = 0; x < out.Width(); ++x) {
                uint8_t bit = 0;
                out.GetPixel(&bit, x, y);
                // For the text without lines the box list is empty, so the single pixel of its 1 x
                // 1 image must be clear.
                if ((bit != 0) != (DistanceToInk(c.ink, x, y) == 0) && ++wrong <= 3)
                    ADD_FAILURE() << "bit " << x << "," << y;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(TextLayout, MakeRendererConvertsCapsAndPassesTheStyle)
{
    struct Case {
        int unit;
        double size, charSpacing, lineSpacing;
        int dpi;
        int height, spacing, lineSpacingPx;
    };
    // Point sizes and spacings scale by dpi / 72, so at 144 dpi 12 becomes 24 and -2.5 becomes -5;
    // pixel values ignore the resolution. Results above 5000 are cut to 5000. Negative spacings
    // have no such cap and stop only at the lowest int, as -1e300 shows.
    const Case cases[] = {
        {CTextObject::kUnitPoint, 10, 0, 0, 600, 83, 0, 0},           // int(10 / 72 x 600)
        {CTextObject::kUnitPixel, 10, 3, 4, 600, 10, 3, 4},
        {CTextObject::kUnitPoint, 100000, 100000, 100000, 600, 5000, 5000, 5000},
        {CTextObject::kUnitPixel, 12, -3, -7.9, 600, 12, -3, -7},     // negative spacings pass, truncated
        {CTextObject::kUnitPoint, 12, -2.5, -5, 144, 24, -5, -10},
        {CTextObject::kUnitPixel, 1e300, -1e300, 0, 72, 5000, -2147483647 - 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " " << c.unit);
        CTextObject t;
        t.unit = c.unit;
        t.size = c.size;
        t.charSpacing = c.charSpacing;
        t.lineSpacing = c.lineSpacing;
        // Starting from 99 proves that MakeRenderer writes the line spacing even when the result
        // is 0.
        int ls = 99;
        CFakeGlyphs glyphs;
        const CTextRenderer r = t.MakeRenderer(c.dpi, ls, &glyphs);
        EXPECT_EQ(r.GetHeight(), c.height);
        EXPECT_EQ(r.GetSpacing(), c.spacing);
        EXPECT_EQ(ls, c.lineSpacingPx);
    }
    CTextObject styled;
    styled.SetFontFace(QStringLiteral("Face"), 128);
    styled.bold = styled.strike = true;
    styled.aa = false;
    int ls = 0;
    CFakeGlyphs glyphs;
    const TTextFontSpec f = styled.MakeRenderer(72, ls, &glyphs).Font();
    EXPECT_EQ(f.face, QStringLiteral("Face"));
    EXPECT_EQ(f.charset, 128);
    EXPECT_EQ(f.source, TTextFontSpec::kSourceCreated);
    EXPECT_TRUE(f.bold && f.strikeOut);
    // Italic and underline were not set, so they must stay off beside bold and strike, and the
    // text's aa setting must arrive as antialias.
    EXPECT_FALSE(f.italic || f.underline || f.antialias);
}

TEST(TextLayout, AssignCopiesEveryFieldAndTheLines)
{
    CTextObject a = PixelText({"one", "two"});
    a.SetFontFace(QStringLiteral("F"), 128);
    a.bold = a.italic = a.strike = a.underline = a.column = true;
    a.charSpacing = 1.5;
    a.lineSpacing = -2;
    a.align = CTextObject::kAlignCenter;
    a.aa = false;
    a.angle = 0.25;
    // The two widths differ, as do the two edge colours, so a copy that swapped the edges would
    // fail.
    a.edgeWidth = 3;
    a.edgeWidth2 = 4;
    CTextObject b;
    // The target starts with a line of its own; the count of 2 below shows that Assign replaces
    // the lines instead of appending to them.
    b.AppendLine(QStringLiteral("old"));
    b.Assign(a);
    EXPECT_EQ(b.GetFontFace(), QStringLiteral("F"));
    EXPECT_EQ(b.charset, 128);
    EXPECT_TRUE(b.bold && b.italic && b.strike && b.underline && b.column);
    EXPECT_FALSE(b.aa);
    EXPECT_EQ(b.unit, a.unit);
    EXPECT_EQ(b.size, a.size);
    EXPECT_EQ(b.charSpacing, 1.5);
    EXPECT_EQ(b.lineSpacing, -2);
    EXPECT_EQ(b.align, a.align);
    EXPECT_EQ(b.GetColour(), kInk);
    EXPECT_EQ(b.angle, 0.25);
    EXPECT_EQ(b.edgeColour, kEdge1);
    EXPECT_EQ(b.edgeColour2, kEdge2);
    EXPECT_EQ(b.edgeWidth, 3);
    EXPECT_EQ(b.edgeWidth2, 4);
    ASSERT_EQ(b.GetLineCount(), 2);
    EXPECT_EQ(b.GetFirstLine(), QStringLiteral("one"));
    EXPECT_EQ(b.GetLine(1), QStringLiteral("two"));
    // An index past the last line gives an empty string, and so does the first line of a text
    // without any.
    EXPECT_EQ(b.GetLine(2), QString());
    EXPECT_EQ(CTextObject().GetFirstLine(), QString());
}
