#pragma once
// The text of a text layer or a text object, its layout into 32-bit and 1-bit images, and, for a layer, its
// position on the canvas.

#include <QString>
#include <QStringList>

#include <climits>
#include <cstdint>
#include <vector>

#include "core/image/image.h"
#include "core/image/rect.h"
#include "core/tile/tiled_image.h"

class CTextGlyphSource;
class CTextRenderer;

class CTextObject {
public:
    enum : int { kUnitPoint = 0, kUnitPixel = 1 };
    enum : int { kAlignTop = 0, kAlignCenter = 1, kAlignBottom = 2 };
    // Font heights and spacings in pixels are cut at this.
    static constexpr double kMaxLengthPx = 5000.0;
    // Sides of the laid-out block are cut at this.
    static constexpr int kMaxBlockSide = 20000;
    // The widest edge the text dialog sets, each of the two.
    static constexpr int kMaxDialogEdgeWidth = 32;

    // Every field; the face through SetFontFace with the other's charset.
    void Assign(const CTextObject& other);
    void SetFontFace(const QString& name, int fontCharset)
    {
        font = name;
        charset = fontCharset;
    }
    QString GetFontFace() const { return font; }
    uint32_t GetColour() const { return colour; }
    void AppendLine(const QString& text) { lines.append(text); }
    void AddLine(const QString& text) { AppendLine(text); }
    void ClearLines() { lines.clear(); }
    // Empty outside the lines.
    QString GetLine(int i) const { return i >= 0 && i < lines.size() ? lines[i] : QString(); }
    int GetLineCount() const { return lines.size(); }
    QString GetFirstLine() const { return GetLine(0); }
    // The lines joined by line feeds.
    QString Text() const { return lines.join(QLatin1Char('\n')); }
    // An edge width as documents may hold it: negative counts as 0, at most the image side limit.
    static int ClampEdgeWidth(int width);

    // A renderer of this text's font at the resolution: size, letter spacing and (into lineSpacingPx) line
    // spacing in pixels (points x dpi / 72 when the unit is points), cut at 5,000 and truncated. glyphs: the
    // glyph source (null for Qt's fonts; not owned).
    CTextRenderer MakeRenderer(int dpi, int& lineSpacingPx, CTextGlyphSource* glyphs = nullptr) const;

    QString font;             // face name
    int32_t charset = 0;      // from the font list; 0 when read from a document
    bool bold = false;
    bool italic = false;
    bool strike = false;
    bool underline = false;
    bool column = false;      // vertical writing: lines become columns from right to left
    int32_t unit = kUnitPoint;  // of size, charSpacing and lineSpacing
    double size = 10.0;
    double charSpacing = 0.0;
    double lineSpacing = 0.0;
    int32_t align = kAlignTop;  // start, centre or end of the line box
    bool aa = true;           // anti-aliased glyphs and smooth rotation
    uint32_t colour = 0xFF000000u;  // ink
    double angle = 0.0;       // radians, positive turns clockwise on the screen
    uint32_t edgeColour = 0xFFFFFFFFu;   // inner edge
    uint32_t edgeColour2 = 0xFF000000u;  // outer edge, beyond the inner one
    int32_t edgeWidth = 0;    // pixels; 0 = no edge
    int32_t edgeWidth2 = 0;
    QStringList lines;
};

// A copy of the text's face name.
inline QString GetNameCopy(const CTextObject& t) { return t.GetFontFace(); }

// The widest edge margin (the inner and outer edge together) that can show on a canvas of w x h: a ring
// as wide as the canvas's diagonal around ink on the canvas covers all of it, turned or not; never less
// than the two widest edges the text dialog sets. No bound (INT_MAX) for a canvas of no size.
int TextEdgeReach(int canvasWidth, int canvasHeight);

// The text laid out at the resolution into out, anti-aliased, with its edges, vertical writing and rotation;
// the edges are cut to edgeReach together (TextEdgeReach of the canvas the text is shown on). False, out
// unchanged, when an image cannot be allocated.
bool RenderText32(const CTextObject& t, koru::CImage32& out, int dpi, CTextGlyphSource* glyphs = nullptr,
                  int edgeReach = INT_MAX);
// The same into a tiled image, which takes the text's size: the pixels and tiles that a copy of
// RenderText32's image into the freshly cleared image would give (tiles that stay 0 unallocated). A text
// without edges or a turn is recoloured from its page straight into the tiles (over the thread pool for a
// large page); when out already has the page's size its tiles are kept and written over. changed (may be
// null): the union of the tiles whose pixels differ from before, cut to the image (empty when none did);
// the whole image for the other texts, a new size or a failure. False when an image cannot be allocated;
// out is unchanged when the text's own image could not be made.
//
// pages (may be null): kept by the caller between renders of one text into the same out, with nothing else
// writing to out between them. A text without edges or a turn then keeps its black-on-white page there, and
// a later render that keeps the page's size and the layout's fields draws again only the lines that changed
// and recolours only the tiles under them.
struct TTextPageCache;
bool RenderText32Tiles(const CTextObject& t, koru::CImageTile32& out, int dpi, CTextGlyphSource* glyphs = nullptr,
                       TRect* changed = nullptr, TTextPageCache* pages = nullptr, int edgeReach = INT_MAX);

// What RenderText32Tiles keeps between renders of one text into one image: the page of the last render, its
// text and the place of each line drawn (lines past the page's foot are not).
struct TTextPageCache {
    struct TLine {
        QString text;
        int x = 0, y = 0;
        TRect drawn;  // the page pixels the line wrote
        bool operator==(const TLine& o) const { return x == o.x && y == o.y && drawn == o.drawn && text == o.text; }
    };
    koru::CImage32 page;
    CTextObject text;  // its lines aside
    int dpi = 0;
    const CTextGlyphSource* glyphs = nullptr;
    const koru::CImageTile32* target = nullptr;  // null: nothing kept
    std::vector<TLine> lines;

    void Clear()
    {
        target = nullptr;
        lines.clear();
    }
};
// The same as set bits, without edges or rotation. False, out unchanged, when an image cannot be allocated.
bool RenderText1(const CTextObject& t, koru::CImage1& out, int dpi, CTextGlyphSource* glyphs = nullptr);

struct TLayerText {
    CTextObject text;  // its aa is the layer's text anti-aliasing; its colour comes from the layer's
    int tofsx = 0;  // canvas pixels of the text's top-left corner
    int tofsy = 0;

    void Assign(const TLayerText& other)
    {
        text.Assign(other.text);
        tofsx = other.tofsx;
        tofsy = other.tofsy;
    }
    void MoveTextBy(int dx, int dy)
    {
        tofsx += dx;
        tofsy += dy;
    }
    int GetTextOffsetX() const { return tofsx; }
    int GetTextOffsetY() const { return tofsy; }
    void SetTextOffset(int x, int y)
    {
        tofsx = x;
        tofsy = y;
    }
    // The area the rendered image covers.
    TRect GetTextRect(const koru::CImageTile32& image) const
    {
        return TRect(tofsx, tofsy, image.Width(), image.Height());
    }
};
