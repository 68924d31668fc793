// The text renderer's character rectangles, the 1-bit section's copy, the font list's order and one real
// font drawn through Qt.

#include <gtest/gtest.h>

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRawFont>

#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "core/image/image.h"
#include "document/document.h"
#include "document/layer.h"
#include "objects/base/font_list.h"
#include "objects/base/mono_dib_section.h"
#include "objects/base/text_object.h"
#include "objects/base/text_renderer.h"
#include "text_test_support.h"

TEST(TextRenderer, BoundsFollowAdvancesAndSpacing)
{
    struct Case {
        const char* text;
        int x, y, spacing;
        TRect bounds;
    };
    // A 7, B 8, cells 20 high.
    const Case cases[] = {
        {"AB", 0, 0, 2, TRect(0, 0, 19, 20)},
        {"AB", 0, 0, -2, TRect(0, 0, 13, 20)},
        {"AB", 5, 6, 0, TRect(5, 6, 15, 20)},
        {"", 5, 6, 3, TRect(5, 6, 1, 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " " << c.spacing);
        CFakeGlyphs glyphs;
        glyphs.advances = {{u'A', 7}, {u'B', 8}};
        CTextRenderer r(&glyphs);
        r.SetSpacing(c.spacing);
        TRect bounds(1, 2, 3, 4);
        r.DrawString(nullptr, QString::fromLatin1(c.text), c.x, c.y, bounds, false);
        EXPECT_EQ(bounds, c.bounds);
    }
}

TEST(TextRenderer, MonoSectionCopiesBitsLeastSignificantFirst)
{
    CMonoDibSection section;
    EXPECT_FALSE(section.Create(0, 4));
    EXPECT_EQ(section.GetDC(), nullptr);
    ASSERT_TRUE(section.Create(9, 2));
    QImage* dc = section.GetDC();
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(dc->bytesPerLine(), 12);  // rows padded to 4 bytes
    dc->scanLine(0)[8] = 255;
    dc->scanLine(1)[0] = 128;  // half counts as set
    dc->scanLine(1)[1] = 127;
    dc->scanLine(1)[7] = 200;
    koru::CImage1 bits;
    ASSERT_TRUE(section.CopyTo(bits));
    ASSERT_EQ(bits.Width(), 9);
    ASSERT_EQ(bits.Height(), 2);
    EXPECT_EQ(bits.RowAddress(0)[0], 0x00);
    EXPECT_EQ(bits.RowAddress(0)[1], 0x01);  // pixel 8: bit 0 of the second byte
    EXPECT_EQ(bits.RowAddress(1)[0], 0x81);
    EXPECT_EQ(bits.RowAddress(1)[1], 0x00);
    section.Release();
    EXPECT_FALSE(section.CopyTo(bits));
}

TEST(TextRenderer, FontListKeepsEachFamilyOnceAtItsFirstPlace)
{
    const std::map<QFontDatabase::WritingSystem, QStringList> installed = {
        {QFontDatabase::Japanese, {"Mincho", "Both"}},
        {QFontDatabase::Latin, {"Both", "Serif", "mincho", "Mincho", "@Vertical"}},
    };
    const CFontList::TFamilyQuery query = [&](QFontDatabase::WritingSystem system) {
        const auto it = installed.find(system);
        return it == installed.end() ? QStringList() : it->second;
    };
    CFontList list;
    list.Enumerate(query, true);
    ASSERT_EQ(list.GetCount(), 5);
    const char* order[] = {"Mincho", "Both", "Serif", "mincho", "@Vertical"};
    const int charsets[] = {128, 128, 0, 0, 0};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(list.GetName(i), QString::fromLatin1(order[i]));
        EXPECT_EQ(list.GetCharset(list.GetName(i)), charsets[i]);
    }
    EXPECT_EQ(list.GetName(5), QString());
    EXPECT_EQ(list.GetName(-1), QString());
    EXPECT_EQ(list.IndexOf(QStringLiteral("Serif")), 2);
    EXPECT_EQ(list.IndexOf(QStringLiteral("Absent")), -1);
    EXPECT_EQ(list.GetCharset(QStringLiteral("Absent")), 0);

    // Without the Japanese pass the Latin order stands, all with charset 0; enumerating empties the list first.
    list.Enumerate(query, false);
    ASSERT_EQ(list.GetCount(), 5);
    EXPECT_EQ(list.GetName(0), QStringLiteral("Both"));
    EXPECT_EQ(list.GetName(3), QStringLiteral("Mincho"));
    EXPECT_EQ(list.GetCharset(QStringLiteral("Mincho")), 0);
}

TEST(TextRenderer, RealFontDrawsAtTheCellHeight)
{
    TextTestApplication();
    CFontList fonts;
    fonts.Enumerate(true);
    if (fonts.GetCount() == 0)
        GTEST_SKIP() << "no font installed";
    const QString face =
        fonts.IndexOf(QStringLiteral("DejaVu Serif")) >= 0 ? QStringLiteral("DejaVu Serif") : fonts.GetName(0);

    CTextObject t;
    t.SetFontFace(face, 0);
    t.AppendLine(QStringLiteral("Hello"));
    int ls = 0;
    CTextRenderer r = t.MakeRenderer(600, ls);
    TRect bounds;
    r.DrawString(nullptr, t.GetLine(0), 0, 0, bounds, false);
    EXPECT_NEAR(bounds.h, 83, 1) << face.toStdString();  // 10 pt at 600 dpi
    EXPECT_GT(bounds.w, 83);

    koru::CImage32 plain;
    ASSERT_TRUE(RenderText32(t, plain, 600));
    EXPECT_EQ(plain.Width(), bounds.w);
    EXPECT_EQ(plain.Height(), bounds.h + 3);
    const auto inkRows = [](const koru::CImage32& image, int& lowest) {
        int count = 0;
        lowest = -1;
        for (int y = 0; y < image.Height(); ++y)
            for (int x = 0; x < image.Width(); ++x) {
                uint32_t p = 0;
                image.GetPixel(&p, x, y);
                if ((p >> 24) >= 128) {
                    ++count;
                    lowest = y;
                }
            }
        return count;
    };
    int lowest = 0, lowestUnderlined = 0;
    const int ink = inkRows(plain, lowest);
    EXPECT_GT(ink, 500);
    EXPECT_LT(ink, plain.Width() * plain.Height() / 2);

    // The underline runs below the glyphs of a text without descenders.
    t.underline = true;
    koru::CImage32 underlined;
    ASSERT_TRUE(RenderText32(t, underlined, 600));
    EXPECT_GT(inkRows(underlined, lowestUnderlined), ink);
    EXPECT_GT(lowestUnderlined, lowest);

    // The dialog's sample: the bounds' size, opaque, ink in the renderer's colour on white.
    r.SetColor(0xFFFF0000u);
    koru::CImage32 sample;
    ASSERT_TRUE(r.DrawPreviewImage(sample, t.GetLine(0)));
    EXPECT_EQ(sample.Width(), bounds.w);
    EXPECT_EQ(sample.Height(), bounds.h);
    int red = 0, opaque = 0;
    for (int y = 0; y < sample.Height(); ++y)
        for (int x = 0; x < sample.Width(); ++x) {
            uint32_t p = 0;
            sample.GetPixel(&p, x, y);
            opaque += (p >> 24) == 255;
            red += p == 0xFFFF0000u;
        }
    EXPECT_EQ(opaque, sample.Width() * sample.Height());
    EXPECT_GT(red, 100);

    // The 1-bit layout sets the bits of about the same glyphs.
    t.underline = false;
    t.aa = false;
    koru::CImage1 bits;
    ASSERT_TRUE(RenderText1(t, bits, 600));
    EXPECT_EQ(bits.Width(), bounds.w);
    EXPECT_EQ(bits.Height(), bounds.h);
    int set = 0;
    for (int y = 0; y < bits.Height(); ++y)
        for (int x = 0; x < bits.Width(); ++x) {
            uint8_t b = 0;
            bits.GetPixel(&b, x, y);
            set += b;
        }
    EXPECT_GT(set, ink * 3 / 4);
    EXPECT_LT(set, ink * 4 / 3);
}

// A text layer whose edge widths a damaged file gave huge keeps its edges within the canvas's reach: its
// image stays near the canvas's size instead of the largest image there is.
TEST(TextRenderer, TextLayerWithHugeEdgesStaysNearTheCanvasSize)
{
    TextTestApplication();
    TDocumentContext context;
    CDocument document(context);
    const int reach = TextEdgeReach(300, 200);
    for (const int width : {2000, 1 << 30}) {
        SCOPED_TRACE(width);
        CLayer layer;
        layer.Create(kLayerText, 300, 200, &document);
        CTextObject& text = layer.GetText().text;
        text.unit = CTextObject::kUnitPixel;
        text.size = 12;
        text.AppendLine(QStringLiteral("Ink"));
        text.edgeWidth = width;
        text.edgeWidth2 = width;
        layer.RenderText();
        const koru::CImageTile32& image = layer.GetTiles32();
        EXPECT_GE(image.Width(), 2 * reach);
        EXPECT_LE(image.Width(), 2 * reach + 100);
        EXPECT_LE(image.Height(), 2 * reach + 100);
        // Halfway between the image's side and the text: the inner edge.
        uint32_t ring = 0;
        image.GetPixel(&ring, reach / 2, image.Height() / 2);
        EXPECT_EQ(ring, text.edgeColour);
    }
}

TEST(TextRenderer, TextLayerRendersInTheLayerColourAtTheDocumentResolution)
{
    TextTestApplication();
    // The line height below is DejaVu Sans's (setup.sh installs it); the first family of the
    // machine's font list depends on whatever else is installed.
    const QStringList families = QFontDatabase().families();
    if (!families.contains(QStringLiteral("DejaVu Sans")))
        GTEST_SKIP() << "DejaVu Sans is not installed";
    TDocumentContext context;
    CDocument document(context);
    document.SetDpi(144);
    CLayer layer;
    layer.Create(kLayerText, 64, 64, &document);
    layer.SetColor(0x00336699u);
    layer.GetText().text.SetFontFace(QStringLiteral("DejaVu Sans"), 0);
    layer.GetText().text.AppendLine(QStringLiteral("Ink"));
    layer.RenderText();

    koru::CImage32 expected;
    CTextObject ink;
    ink.Assign(layer.GetText().text);
    ink.colour = 0xFF336699u;
    ASSERT_TRUE(RenderText32(ink, expected, 144));
    const koru::CImageTile32& image = layer.GetTiles32();
    ASSERT_EQ(image.Width(), expected.Width());
    ASSERT_EQ(image.Height(), expected.Height());
    EXPECT_EQ(expected.Height(), 22);  // DejaVu Sans at 10 pt and 144 dpi: a 20-pixel em
    int inked = 0, wrong = 0;
    for (int y = 0; y < expected.Height(); ++y)
        for (int x = 0; x < expected.Width(); ++x) {
            uint32_t want = 0;
            expected.GetPixel(&want, x, y);
            uint32_t got = 0;
            image.GetPixel(&got, x, y);
            wrong += got != want;
            inked += (got >> 24) == 255 && (got & 0xFFFFFFu) == 0x336699u;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(inked, 8);
}

namespace {

// The pixels darker than mid-grey, as (x, y) pairs in row order.
std::vector<std::pair<int, int>> InkOf(const QImage& image)
{
    std::vector<std::pair<int, int>> ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ink.emplace_back(x, y);
    return ink;
}

}  // namespace

// The panels' small texts (the brush list's rows, the size grid's numbers) are drawn without antialiasing:
// each glyph must be the font's own one-bit glyph, as Qt draws that font's text (characters the face lacks
// from Qt's fallback, on the face's baseline), not its outline filled without antialiasing, which loses the
// thin strokes at these sizes ("0.5" showed as a broken "0" and "5").
TEST(TextRenderer, OneBitGlyphsAreTheFontsOwn)
{
    TextTestApplication();
    if (QFontDatabase().families().isEmpty())
        GTEST_SKIP() << "no font installed";
    struct Case {
        int height;
        bool bold;
        const char* text;
    };
    const Case cases[] = {
        {10, false, "0.5 1.5 2000"},              // the size grid
        {13, false, "12.0 Pencil (Fade In/Out)"},  // a brush row
        {13, true, "15.0 Pen"},                    // the selected row
        {13, false, "鉛筆 エアブラシ"},
        {13, false, "Alpha schützen"},
    };
    for (const Case& c : cases) {
        CTextRenderer r;  // the default face, as the panels use it
        r.SetHeight(c.height);
        r.SetBold(c.bold);
        // The face the renderer found for the default name (any face has digits).
        const QRawFont face = r.UnitFont(u'0');
        ASSERT_TRUE(face.isValid());
        QFont font(face.familyName());
        font.setPixelSize(int(std::lround(face.pixelSize())));
        font.setWeight(face.weight());
        font.setStyle(face.style());
        font.setStyleStrategy(QFont::NoAntialias);
        for (const QChar ch : QString::fromUtf8(c.text)) {
            if (ch.isSpace())
                continue;
            ASSERT_TRUE(r.UnitFont(ch.unicode()).isValid()) << c.text;
            TRect bounds;
            koru::CImage32 drawn;
            r.DrawToImage(drawn, QString(ch), 0, 0, bounds, false);
            const int w = bounds.w + c.height, h = bounds.h;
            ASSERT_TRUE(drawn.Resize(w, h));
            drawn.Fill(0xFFFFFFFFu);
            r.DrawToImage(drawn, QString(ch), 0, 0, bounds, true);
            QImage ours(w, h, QImage::Format_RGB32);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    uint32_t p = 0;
                    drawn.GetPixel(&p, x, y);
                    ours.setPixel(x, y, p);
                }

            QImage qt(w, h, QImage::Format_RGB32);
            qt.fill(Qt::white);
            {
                QPainter painter(&qt);
                painter.setFont(font);
                painter.setPen(Qt::black);
                painter.drawText(QPointF(0, QFontMetrics(font).ascent()), QString(ch));
            }
            EXPECT_FALSE(InkOf(qt).empty()) << c.text;
            EXPECT_EQ(InkOf(ours), InkOf(qt)) << QString(ch).toStdString() << " of " << c.text << " at "
                                              << c.height << " px in " << r.UnitFont(ch.unicode()).familyName().toStdString();
        }
    }
}
