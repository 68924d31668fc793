#pragma once
// Text output one UTF-16 code unit at a time: the font of a text, the rectangle every code unit occupies,
// and its glyphs drawn into a 32-bit or 8-bit image through QPainter.
//
// The renderer measures and draws through a glyph source: the Qt one by default (QFont, QRawFont advances
// and outlines), or one the caller supplies (tests give fixed advances).

#include <QRawFont>
#include <QString>

#include <cstdint>
#include <memory>

#include "core/image/display_image.h"
#include "core/image/image.h"
#include "core/image/rect.h"

class QPainter;
class QPaintDevice;

// The font a renderer asks of its glyph source.
struct TTextFontSpec {
    enum : int { kSourceGuiFont = 0, kSourceSystemFont = 1, kSourceCreated = 2 };

    int source = kSourceCreated;
    QString face = QStringLiteral("MS UI Gothic");
    int charset = 128;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    bool antialias = false;
    int height = 10;  // cell height (ascent + descent) in pixels
};

// Advances, the cell height and the drawing of single code units of one font.
class CTextGlyphSource {
public:
    virtual ~CTextGlyphSource() = default;
    // Makes the font current; the renderer calls it before measuring whenever a field changed.
    virtual void SelectFont(const TTextFontSpec& font) = 0;
    // Ascent + descent of the current font.
    virtual int CellHeight() = 0;
    // The code unit's advance in whole pixels.
    virtual int Advance(char16_t unit) = 0;
    // The font whose glyph draws the code unit: the face, or the fallback for a unit it lacks; invalid when
    // none draws it or the source does not say.
    virtual QRawFont UnitFont(char16_t) { return QRawFont(); }
    // Draws the code unit with its cell's top-left corner at (x, y) in the colour (underline and strike-out
    // included), antialiased or not by the font.
    virtual void DrawUnit(QPainter& painter, char16_t unit, int x, int y, int advance, uint32_t argb) = 0;
};

// The glyph source on Qt's fonts. Without a QGuiApplication there is no font: every measure is 0 and
// nothing is drawn.
std::unique_ptr<CTextGlyphSource> MakeQtGlyphSource();

class CTextRenderer {
public:
    // glyphs: the source to measure and draw with (not owned; must outlive the renderer); null for Qt's.
    explicit CTextRenderer(CTextGlyphSource* glyphs = nullptr);
    ~CTextRenderer();
    CTextRenderer(CTextRenderer&&) noexcept;
    CTextRenderer& operator=(CTextRenderer&&) noexcept;
    CTextRenderer(const CTextRenderer&) = delete;
    CTextRenderer& operator=(const CTextRenderer&) = delete;

    void SetSource(int source);
    void SetFace(const QString& name, int charset);
    void SetBold(bool on);
    void SetItalic(bool on);
    void SetUnderline(bool on);
    void SetStrikeOut(bool on);
    void SetAntialias(bool on);
    void SetColor(uint32_t argb) { m_colour = argb; }
    void SetHeight(int px);
    void SetSpacing(int px) { m_spacing = px; }

    const TTextFontSpec& Font() const { return m_font; }
    uint32_t GetColor() const { return m_colour; }
    int GetHeight() const { return m_font.height; }
    int GetSpacing() const { return m_spacing; }
    bool IsItalic() const { return m_font.italic; }
    // What an italic string's image adds to its measured width: half the font height.
    int ItalicExtra() const { return m_font.italic ? m_font.height / 2 : 0; }

    // Makes the font current on the glyph source (only after a change).
    void SelectFont();
    // The font that draws the code unit in the current font (CTextGlyphSource::UnitFont).
    QRawFont UnitFont(char16_t unit);
    // Lays the string out from (x, y), one code unit after another: each takes its advance plus the spacing
    // (a negative spacing pulls them together, and then does not widen a unit's rectangle); bounds is the
    // union of the units' rectangles, (x, y, 1, height) for an empty string. With draw set and a device,
    // the units are drawn onto it in the colour over a transparent background.
    void DrawString(QPaintDevice* device, const QString& text, int x, int y, TRect& bounds, bool draw);
    // Measures into bounds; with draw set, the string is drawn black on white into a scratch image of the
    // bounds' size (plus the italic extra), turned into the colour by its darkness (alpha 255 - mean of R, G
    // and B) and blended onto target at the bounds' corner (op 27). False when the scratch image cannot be
    // allocated (nothing drawn).
    // clip (may be null): only the part of the blend within it is written.
    bool DrawToImage(koru::CImage32& target, const QString& text, int x, int y, TRect& bounds, bool draw,
                     const TRect* clip = nullptr);
    // The part of target that DrawToImage writes for a string measured to bounds (empty when none).
    TRect DrawnRect(const TRect& bounds, const koru::CImage32& target) const;
    // The string in the colour on opaque white, of the size of its bounds (the font sample of the text dialog).
    bool DrawPreviewImage(koru::CImage32& out, const QString& text);
    // DrawString onto a display image's pixels.
    void DrawOnImage(koru::CImageViewWin32& image, const QString& text, int x, int y, TRect& bounds, bool draw);
    // The name the panels' painters use: the string drawn onto the display image at (x, y).
    void DrawText(koru::CImageViewWin32& image, const QString& text, int x, int y, TRect& bounds)
    {
        DrawOnImage(image, text, x, y, bounds, true);
    }

private:
    std::unique_ptr<CTextGlyphSource> m_ownGlyphs;
    CTextGlyphSource* m_glyphs = nullptr;
    TTextFontSpec m_font;
    bool m_fontChanged = true;
    uint32_t m_colour = 0xFF000000u;
    int m_spacing = 0;
    std::unique_ptr<koru::CImageViewWin32> m_scratch;
};
