/*
 * Measures and draws single lines of text on Qt's fonts, one UTF-16 code unit at a time, each in a
 * cell as high as the font. The renderer's setters only record a font specification; the first
 * measuring or drawing call after a change hands it to the glyph source, which then drops its
 * cached glyphs and builds the font anew. Measuring and painting share one loop, so a box measured
 * first fits what is painted later. Drawing onto an image goes through a scratch image that is
 * kept between calls and then blended or copied to the target.
 */
#include "objects/base/text_renderer.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "core/blend/blend_context.h"

namespace {

// Cell heights are matched from a face's metrics at this em size.
constexpr int kTextProbeEm = 256;
// Layout positions stay well inside int.
constexpr int64_t kTextCoordLimit = int64_t(1) << 30;

// With positions held to plus or minus 2^30, a cell width or height can still be added to one
// without overflowing int.
int ClampTextCoord(int64_t v) { return int(std::clamp(v, -kTextCoordLimit, kTextCoordLimit)); }

// Glyph lookups and outlines are cached per selected font. The cached entries hold indexes into
// m_fonts, so the three containers are only ever emptied together.
class CQtGlyphSource : public CTextGlyphSource {
public:
    // The old state is dropped before the application check. Without a QGuiApplication m_metrics
    // therefore stays empty, heights and advances are 0 and DrawUnit draws nothing, instead of the
    // previous font living on.
    void SelectFont(const TTextFontSpec& spec) override
    {
        m_units.clear();
        m_paths.clear();
        m_fonts.clear();
        m_metrics.reset();
        m_ascent = m_height = 0;
        // QFont and QFontDatabase need the application's platform fonts.
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return;
        m_font = MakeFont(spec);
        m_metrics.emplace(m_font);
        // The face has to be entry 0, because Unit tries m_fonts.front() before any fallback and a
        // TUnit's font index starts at 0.
        m_fonts.push_back(QRawFont::fromFont(m_font));
        m_ascent = m_metrics->ascent();
        m_height = m_metrics->ascent() + m_metrics->descent();
        m_underline = m_font.underline();
        m_strikeOut = m_font.strikeOut();
        m_antialias = spec.antialias;
        const QRawFont& raw = m_fonts.front();
        if (raw.isValid()) {
            // At least one pixel, or the lines of small fonts would vanish. Half the thickness is
            // then taken off to centre the line: position 2 and thickness 3 give a top of 2 - 1 =
            // 1, so rows 1 to 3 below the baseline are filled.
            m_lineThickness = std::max(1, int(std::lround(raw.lineThickness())));
            m_underlineTop = int(std::lround(raw.underlinePosition())) - m_lineThickness / 2;
            // Qt's own strike-out position: a third of the ascent above the baseline.
            m_strikeTop = -int(std::lround(raw.ascent() / 3.0)) - m_lineThickness / 2;
        }
    }

    int CellHeight() override { return m_height; }

    int Advance(char16_t unit) override { return Unit(unit).advance; }

    // A default QRawFont, which is not valid, tells the caller that no font has a glyph for the
    // unit.
    QRawFont UnitFont(char16_t unit) override
    {
        const TUnit& u = Unit(unit);
        return u.glyph != 0 ? m_fonts[size_t(u.font)] : QRawFont();
    }

    // x and y are the top-left corner of the cell; glyphs hang from the baseline m_ascent below
    // it. The alpha of argb is ignored and the ink is opaque. Underline and strike-out span the
    // given advance even when the unit has no glyph.
    void DrawUnit(QPainter& painter, char16_t unit, int x, int y, int advance, uint32_t argb) override
    {
        if (!m_metrics)
            return;
        const TUnit& u = Unit(unit);
        const QColor colour = QColor::fromRgb(argb | 0xFF000000u);
        const int baseline = y + m_ascent;
        if (u.glyph != 0) {
            const QRawFont& raw = m_fonts[size_t(u.font)];
            if (m_antialias) {
                // The outline as it is.
                const quint64 key = (quint64(u.font) << 32) | u.glyph;
                // The key has the font index in its upper 32 bits, since the same glyph number
                // means a different outline in each font.
                auto path = m_paths.find(key);
                if (path == m_paths.end())
                    path = m_paths.insert(key, raw.pathForGlyph(u.glyph));
                painter.fillPath(path->translated(x, baseline), colour);
            } else {
                // The font engine's hinted one-bit glyph: filled without antialiasing, small outlines lose
                // their thin strokes.
                QGlyphRun run;
                run.setRawFont(raw);
                run.setGlyphIndexes({u.glyph});
                run.setPositions({QPointF(0, 0)});
                painter.setPen(colour);
                painter.drawGlyphRun(QPointF(x, baseline), run);
            }
        }
        if (m_underline)
            painter.fillRect(QRect(x, baseline + m_underlineTop, advance, m_lineThickness), colour);
        if (m_strikeOut)
            painter.fillRect(QRect(x, baseline + m_strikeTop, advance, m_lineThickness), colour);
    }

private:
    struct TUnit {
        quint32 glyph = 0;  // 0: no font draws it
        int font = 0;       // index into m_fonts: the face, or the fallback that has the glyph
        int advance = 0;
    };

    static QFont MakeFont(const TTextFontSpec& spec)
    {
        // These two sources keep the desktop font's own size and take nothing else from the
        // specification: height, face and italic have no effect here.
        if (spec.source == TTextFontSpec::kSourceGuiFont || spec.source == TTextFontSpec::kSourceSystemFont) {
            QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
            f.setBold(spec.source == TTextFontSpec::kSourceSystemFont);
            return f;
        }
        // No face: the font a painter starts with.
        if (spec.face.isEmpty())
            return QGuiApplication::font();
        QFont f(spec.face);
        f.setBold(spec.bold);
        f.setItalic(spec.italic);
        f.setUnderline(spec.underline);
        f.setStrikeOut(spec.strikeOut);
        // No style hint: a face that is not installed, and the characters a face lacks, take the desktop's
        // own choice for that face, as the text widgets do (a serif hint sent them all to a serif face).
        f.setStyleStrategy(spec.antialias ? QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoSubpixelAntialias)
                                          : QFont::NoAntialias);
        const int height = std::max(1, spec.height);
        // The em size whose cell (ascent + descent) is the height: scaled from the face's metrics at a probe
        // size, then corrected a pixel at a time against the integer metrics.
        f.setPixelSize(kTextProbeEm);
        const QRawFont probe = QRawFont::fromFont(f);
        const double cell = probe.isValid() ? probe.ascent() + probe.descent() : 0.0;
        // With a height of 20 and a probe cell of 300 pixels at em 256, this gives 20 x 256 / 300
        // = 17.07, so em 17. A face without usable metrics starts from the height itself.
        int em = cell > 0.0 ? int(std::lround(height * double(kTextProbeEm) / cell)) : height;
        em = std::clamp(em, 1, 4 * height + 16);
        int lastStep = 0;
        // Rounded metrics may skip the wanted height. For height 20, em 17 may give 19 and em 18
        // give 21: the step turns from +1 to -1 and em goes back to 17. Coming from above, the
        // turn happens at 17 already and it stays. The 16 rounds bound the search for faces whose
        // metrics hardly follow the em size.
        for (int i = 0; i < 16; ++i) {
            f.setPixelSize(em);
            const QFontMetrics fm(f);
            const int h = fm.ascent() + fm.descent();
            if (h == height)
                break;
            const int step = h < height ? 1 : -1;
            // Past the height and back: keep the em size just below it.
            if (lastStep != 0 && step != lastStep) {
                if (step > 0)
                    break;
                em = std::max(1, em - 1);
                f.setPixelSize(em);
                break;
            }
            if (em + step < 1)
                break;
            em += step;
            lastStep = step;
        }
        return f;
    }

    // The font Qt's text layout falls back to for a code unit the face lacks (its glyph in u), or false.
    bool FallbackUnit(char16_t unit, TUnit& u)
    {
        // Laying out the single character makes Qt choose the substitute font. The first run with
        // a real glyph wins, and its font is added to m_fonts only if it is not there yet, so
        // indexes already cached stay valid.
        QTextLayout layout(QString(QChar(unit)), m_font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        for (const QGlyphRun& run : layout.glyphRuns()) {
            const QVector<quint32> glyphs = run.glyphIndexes();
            const QRawFont raw = run.rawFont();
            if (glyphs.isEmpty() || glyphs.front() == 0 || !raw.isValid())
                continue;
            int index = 0;
            while (index < int(m_fonts.size()) && !(m_fonts[size_t(index)] == raw))
                ++index;
            if (index == int(m_fonts.size()))
                m_fonts.push_back(raw);
            u.font = index;
            u.glyph = glyphs.front();
            return true;
        }
        return false;
    }

    // Looks a unit up once per selected font and caches failures too, so a missing glyph does not
    // start a text layout each time. The reference points into the table and should not be kept
    // past the next lookup.
    const TUnit& Unit(char16_t unit)
    {
        auto it = m_units.find(unit);
        if (it != m_units.end())
            return *it;
        TUnit u;
        // Half of a surrogate pair is no character by itself, so no glyph is sought for it; a
        // character outside the basic plane takes up space but draws nothing.
        if (m_metrics && !QChar::isSurrogate(unit)) {
            const QChar ch(unit);
            int n = 1;
            // This reference must not be used after FallbackUnit, which may grow m_fonts and move
            // its elements; the code below indexes the vector again.
            const QRawFont& face = m_fonts.front();
            if (!(face.isValid() && face.glyphIndexesForChars(&ch, 1, &u.glyph, &n) && n == 1 && u.glyph != 0)) {
                u.glyph = 0;
                FallbackUnit(unit, u);
            }
            if (u.glyph != 0) {
                QPointF advance;
                m_fonts[size_t(u.font)].advancesForGlyphIndexes(&u.glyph, &advance, 1);
                // Advances are rounded to whole pixels, which keeps every cell on an integer
                // position.
                u.advance = int(std::lround(advance.x()));
            }
        }
        // A unit without a glyph still moves the pen, by the width the font metrics report for it.
        if (m_metrics && u.glyph == 0)
            u.advance = m_metrics->horizontalAdvance(QChar(unit));
        return *m_units.insert(unit, u);
    }

    QFont m_font;
    std::vector<QRawFont> m_fonts;  // the face first, then the fallbacks met so far
    std::optional<QFontMetrics> m_metrics;
    int m_ascent = 0;
    int m_height = 0;
    bool m_underline = false;
    bool m_strikeOut = false;
    bool m_antialias = false;
    int m_lineThickness = 1;
    int m_underlineTop = 0;  // from the baseline
    int m_strikeTop = 0;
    QHash<char16_t, TUnit> m_units;
    QHash<quint64, QPainterPath> m_paths;
};

}  // namespace

std::unique_ptr<CTextGlyphSource> MakeQtGlyphSource() { return std::make_unique<CQtGlyphSource>(); }

// A source passed in is borrowed and has to outlive the renderer; with null the renderer makes a
// Qt source and owns it.
CTextRenderer::CTextRenderer(CTextGlyphSource* glyphs) : m_glyphs(glyphs)
{
    if (!m_glyphs) {
        m_ownGlyphs = MakeQtGlyphSource();
        m_glyphs = m_ownGlyphs.get();
    }
}

CTextRenderer::~CTextRenderer() = default;
CTextRenderer::CTextRenderer(CTextRenderer&&) noexcept = default;
CTextRenderer& CTextRenderer::operator=(CTextRenderer&&) noexcept = default;

// Like the other font setters below, this only marks the font as changed, so a run of setters
// costs one font build at the next use.
void CTextRenderer::SetSource(int source)
{
    m_font.source = source;
    m_fontChanged = true;
}

// The charset is passed on in the specification, but the Qt source above chooses by face name
// alone.
void CTextRenderer::SetFace(const QString& name, int charset)
{
    m_font.face = name;
    m_font.charset = charset;
    m_fontChanged = true;
}

void CTextRenderer::SetBold(bool on)
{
    m_font.bold = on;
    m_fontChanged = true;
}

void CTextRenderer::SetItalic(bool on)
{
    m_font.italic = on;
    m_fontChanged = true;
}

void CTextRenderer::SetUnderline(bool on)
{
    m_font.underline = on;
    m_fontChanged = true;
}

void CTextRenderer::SetStrikeOut(bool on)
{
    m_font.strikeOut = on;
    m_fontChanged = true;
}

void CTextRenderer::SetAntialias(bool on)
{
    m_font.antialias = on;
    m_fontChanged = true;
}

// Height of the whole cell, ascent plus descent, not the em size; the Qt source raises values
// below 1 to 1.
void CTextRenderer::SetHeight(int px)
{
    m_font.height = px;
    m_fontChanged = true;
}

void CTextRenderer::SelectFont()
{
    if (!m_fontChanged)
        return;
    m_glyphs->SelectFont(m_font);
    m_fontChanged = false;
}

QRawFont CTextRenderer::UnitFont(char16_t unit)
{
    SelectFont();
    return m_glyphs->UnitFont(unit);
}

// Sets bounds to the union of the cells, whether or not anything is painted; a null device or draw
// = false only measures. Empty text gives a box one pixel wide and a cell high, so callers still
// get a line height. The painter ends on return, after which the device's pixels can be used
// directly.
void CTextRenderer::DrawString(QPaintDevice* device, const QString& text, int x, int y, TRect& bounds, bool draw)
{
    bounds = TRect();
    SelectFont();
    const int height = m_glyphs->CellHeight();
    if (text.isEmpty()) {
        bounds = TRect(x, y, 1, height);
        return;
    }
    std::optional<QPainter> painter;
    TRect area;
    if (draw && device && device->width() > 0 && device->height() > 0) {
        painter.emplace(device);
        painter->setRenderHint(QPainter::Antialiasing, m_font.antialias);
        painter->setRenderHint(QPainter::TextAntialiasing, m_font.antialias);
        area = TRect(0, 0, device->width(), device->height());
    }
    const bool visibleRows = y < area.Bottom() && y + height > area.y;
    // The pen is 64 bits wide, so a very long line cannot overflow it; only the cell's position is
    // clamped.
    int64_t cx = x;
    for (const QChar ch : text) {
        const char16_t unit = ch.unicode();
        const int advance = m_glyphs->Advance(unit);
        // Positive spacing belongs to the cell, negative spacing only pulls the next one closer.
        // Two units of advance 10 from x = 0 take 0-13 and 13-26 with spacing 3, but 0-10 and 8-18
        // with spacing -2.
        const TRect r(ClampTextCoord(cx), y, advance + (m_spacing >= 0 ? m_spacing : 0), height);
        // Glyphs may overhang their cell (italics) by up to a cell height.
        if (painter && visibleRows && r.x - height < area.Right() && r.x + advance + height > area.x)
            m_glyphs->DrawUnit(*painter, unit, r.x, y, advance, m_colour);
        bounds.Unite(r);
        cx += int64_t(advance) + m_spacing;
    }
}

// The box is widened on the right by ItalicExtra, as slanted glyphs lean out of the last cell. The
// sum is made in 64 bits and cut before it becomes an int again.
TRect CTextRenderer::DrawnRect(const TRect& bounds, const koru::CImage32& target) const
{
    // Only the part that lands on the target is drawn.
    const TRect visible = TRect::Intersected(
        TRect(bounds.x, bounds.y, int(std::min<int64_t>(int64_t(bounds.w) + ItalicExtra(), kTextCoordLimit)),
              bounds.h),
        TRect(0, 0, target.Width(), target.Height()));
    return visible.w > 0 && visible.h > 0 ? visible : TRect();
}

// bounds is set in target coordinates even when nothing is drawn. Text wholly outside the target
// or the clip counts as success; false means only that the scratch image could not be made.
bool CTextRenderer::DrawToImage(koru::CImage32& target, const QString& text, int x, int y, TRect& bounds, bool draw,
                                const TRect* clip)
{
    DrawString(nullptr, text, x, y, bounds, false);
    if (!draw)
        return true;
    const TRect visible = DrawnRect(bounds, target);
    if (visible.w <= 0 || visible.h <= 0)
        return true;
    const TRect blended = clip ? TRect::Intersected(visible, *clip) : visible;
    if (blended.w <= 0 || blended.h <= 0)
        return true;
    if (!m_scratch)
        m_scratch = std::make_unique<koru::CImageViewWin32>();
    if (!m_scratch->Resize(visible.w, visible.h) || !m_scratch->PaintImage())
        return false;
    m_scratch->Fill(0xFFFFFFFFu);
    const uint32_t colour = m_colour;
    // DrawString paints with m_colour, so it is black just for this call and restored right after;
    // the real colour comes in through BitOpAll.
    m_colour = 0xFF000000u;
    TRect drawn;
    // Shifts the text into the scratch image: for x = -5 with the visible part starting at 0, it
    // is drawn at -5 and its first five columns are cut. The separate drawn box keeps the caller's
    // bounds intact.
    DrawString(m_scratch->PaintImage(), text, x - visible.x, y - visible.y, drawn, true);
    m_colour = colour;
    m_scratch->BitOpAll(8, colour);
    TBlendContext32 ctx = InitBlendParams32(27);
    // The scratch image holds the whole visible part, so a clip needs an offset into it: visible
    // from x = 10 and clipped from 25, reading starts at column 15.
    if (blended == visible)
        target.Blt(&ctx, visible.x, visible.y, *m_scratch);
    else
        target.BltRect(&ctx, blended.x, blended.y, *m_scratch, blended.x - visible.x, blended.y - visible.y,
                       blended.w, blended.h);
    return true;
}

// Sizes out to the measured text and replaces its content. Unlike DrawToImage, it paints in
// m_colour directly on white and leaves no room for italic overhang. out is untouched if the
// scratch image cannot be made.
bool CTextRenderer::DrawPreviewImage(koru::CImage32& out, const QString& text)
{
    TRect bounds;
    DrawString(nullptr, text, 0, 0, bounds, false);
    if (!m_scratch)
        m_scratch = std::make_unique<koru::CImageViewWin32>();
    if (!m_scratch->Resize(bounds.w, bounds.h) || !m_scratch->PaintImage())
        return false;
    m_scratch->Fill(0xFFFFFFFFu);
    DrawString(m_scratch->PaintImage(), text, 0, 0, bounds, true);
    m_scratch->BitOpAll(1, 0xFF000000u);
    if (!out.Resize(m_scratch->Width(), m_scratch->Height()))
        return false;
    out.CopyImage(0, 0, *m_scratch);
    return true;
}

// Paints straight into the image with m_colour, with no scratch image or blending step; if
// PaintImage gives null, only bounds is set.
void CTextRenderer::DrawOnImage(koru::CImageViewWin32& image, const QString& text, int x, int y, TRect& bounds,
                                bool draw)
{
    DrawString(image.PaintImage(), text, x, y, bounds, draw);
}
