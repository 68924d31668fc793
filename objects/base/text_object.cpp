#include "objects/base/text_object.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "canvas/base/shared_rules.h"
#include "core/blend/blend_context.h"
#include "core/image/pixel_helpers.h"
#include "core/tile/tiled_blit.h"
#include "core/util/numeric.h"
#include "core/util/parallel_for.h"
#include "objects/base/mono_dib_section.h"
#include "objects/base/text_renderer.h"
#include "tools/base/selection.h"

namespace {

// The longest side an image of the text may have: the canvas side limit.
int TextSideLimit()
{
    int w = INT_MAX, h = INT_MAX;
    ClampCanvasSize(w, h);
    return w;
}

int TextClampInt(int64_t v) { return int(std::clamp<int64_t>(v, INT_MIN / 2, INT_MAX / 2)); }

// The measured lines of a text and the size of their block, with the italic extra and the rows a negative
// line spacing overlaps, each side cut at the block limit.
struct TTextBlock {
    std::vector<int> widths;
    int64_t width = 0;
    int64_t height = 0;

    void Measure(CTextRenderer& renderer, const CTextObject& t, int lineSpacing)
    {
        const int n = t.GetLineCount();
        widths.resize(size_t(n));
        int64_t blockW = 0, blockH = 0;
        for (int i = 0; i < n; ++i) {
            TRect b;
            renderer.DrawString(nullptr, t.lines[i], 0, 0, b, false);
            widths[size_t(i)] = b.w;
            blockW = std::max<int64_t>(blockW, b.w);
            blockH += int64_t(b.h) + lineSpacing;
        }
        width = blockW + std::max(0, renderer.ItalicExtra());
        height = blockH;
        if (lineSpacing < 0)
            height += -int64_t(lineSpacing) * n;
        width = std::clamp<int64_t>(width, 0, CTextObject::kMaxBlockSide);
        height = std::max<int64_t>(height, 0);
    }

    // The x of line i in a block of width W.
    int Offset(int align, int i) const
    {
        const int W = int(width), wi = widths[size_t(i)];
        if (align == CTextObject::kAlignCenter)
            return W / 2 - wi / 2;
        if (align == CTextObject::kAlignBottom)
            return W - wi;
        return 0;
    }
};

// dst becomes src turned a quarter clockwise: dst(x, y) = src(y, src height - 1 - x).
bool TurnTextQuarter32(const koru::CImage32& src, koru::CImage32& dst)
{
    const int sw = src.Width(), sh = src.Height();
    if (!dst.Resize(sh, sw) || dst.Width() != sh || dst.Height() != sw)
        return false;
    constexpr int kBlock = 64;
    for (int by = 0; by < sw; by += kBlock)
        for (int bx = 0; bx < sh; bx += kBlock) {
            const int ey = std::min(by + kBlock, sw), ex = std::min(bx + kBlock, sh);
            for (int y = by; y < ey; ++y) {
                uint32_t* row = dst.PixelAtUnchecked(0, y);
                for (int x = bx; x < ex; ++x)
                    row[x] = *src.PixelAtUnchecked(y, sh - 1 - x);
            }
        }
    return true;
}

bool TurnTextQuarter1(const koru::CImage1& src, koru::CImage1& dst)
{
    const int sw = src.Width(), sh = src.Height();
    if (!dst.Resize(sh, sw) || dst.Width() != sh || dst.Height() != sw)
        return false;
    dst.Fill(0);
    for (int sy = 0; sy < sh; ++sy) {
        const uint8_t* row = src.RowAddress(sy);
        const int x = sh - 1 - sy;
        for (int sx = 0; sx < sw; ++sx)
            if ((row[sx >> 3] >> (sx & 7)) & 1)
                dst.SetPixelUnchecked(x, sx, 1);
    }
    return true;
}

// The lines drawn black on the white scratch image from (m, m); placed (may be null) receives each drawn
// line's text and place.
bool DrawTextLines32(CTextRenderer& renderer, const CTextObject& t, const TTextBlock& block, int lineSpacing,
                     int m, koru::CImage32& scratch, std::vector<TTextPageCache::TLine>* placed = nullptr)
{
    if (placed)
        placed->clear();
    int64_t y = m;
    for (int i = 0; i < t.GetLineCount(); ++i) {
        if (y >= scratch.Height() && lineSpacing >= 0)
            break;
        TRect b;
        const int x = m + block.Offset(t.align, i);
        if (!renderer.DrawToImage(scratch, t.lines[i], x, TextClampInt(y), b, true))
            return false;
        if (placed)
            placed->push_back({t.lines[i], x, TextClampInt(y), renderer.DrawnRect(b, scratch)});
        y += int64_t(b.h) + lineSpacing;
    }
    return true;
}

// The places DrawTextLines32 would give the lines, without drawing.
void PlaceTextLines32(CTextRenderer& renderer, const CTextObject& t, const TTextBlock& block, int lineSpacing,
                      const koru::CImage32& page, std::vector<TTextPageCache::TLine>& placed)
{
    placed.clear();
    int64_t y = 0;
    for (int i = 0; i < t.GetLineCount(); ++i) {
        if (y >= page.Height() && lineSpacing >= 0)
            break;
        TRect b;
        const int x = block.Offset(t.align, i);
        renderer.DrawString(nullptr, t.lines[i], x, TextClampInt(y), b, false);
        placed.push_back({t.lines[i], x, TextClampInt(y), renderer.DrawnRect(b, page)});
        y += int64_t(b.h) + lineSpacing;
    }
}

// The edges behind the text: out becomes the scratch's size, transparent, with the outer edge (the text's
// coverage grown by both widths), the inner edge (grown by the first) and the text painted over each other.
bool PaintTextEdges(const CTextObject& t, const koru::CImage32& scratch, int e1, int e2, koru::CImage32& out)
{
    const int w = scratch.Width(), h = scratch.Height();
    koru::CImage8 coverage;
    if (!coverage.Resize(w, h) || coverage.Width() != w || coverage.Height() != h)
        return false;
    for (int y = 0; y < h; ++y) {
        const uint32_t* src = scratch.PixelAtUnchecked(0, y);
        uint8_t* dst = coverage.PixelAtUnchecked(0, y);
        for (int x = 0; x < w; ++x)
            dst[x] = uint8_t(255u - koru::GetLuma32(src + x));
    }
    koru::CImageTile8 inner, outer;
    if (e1 > 0 && (!inner.CopyFromImage(coverage) || !ExpandSelectionMask(inner, e1, nullptr)))
        return false;
    if (e2 > 0) {
        // Square grows add up: the outer edge grows the inner one further when there is one.
        if (!(e1 > 0 ? outer.CopyFrom(inner) : outer.CopyFromImage(coverage)) ||
            !ExpandSelectionMask(outer, e2, nullptr))
            return false;
    }
    if (!out.Resize(w, h) || out.Width() != w || out.Height() != h)
        return false;
    out.Fill(0);
    TBlendContext32 ctx = InitBlendParams32(27);
    if (e2 > 0) {
        ctx.colour = t.edgeColour2;
        koru::BltRectTile8ToImage32(&ctx, out, 0, 0, outer, 0, 0, w, h, nullptr);
    }
    if (e1 > 0) {
        ctx.colour = t.edgeColour;
        koru::BltRectTile8ToImage32(&ctx, out, 0, 0, inner, 0, 0, w, h, nullptr);
    }
    ctx.colour = t.colour;
    koru::BltRectImage8ToImage32(&ctx, out, 0, 0, coverage, 0, 0, w, h);
    return true;
}

}  // namespace

void CTextObject::Assign(const CTextObject& other)
{
    SetFontFace(other.font, other.charset);
    bold = other.bold;
    italic = other.italic;
    strike = other.strike;
    underline = other.underline;
    column = other.column;
    unit = other.unit;
    size = other.size;
    charSpacing = other.charSpacing;
    lineSpacing = other.lineSpacing;
    align = other.align;
    aa = other.aa;
    colour = other.colour;
    angle = other.angle;
    edgeColour = other.edgeColour;
    edgeColour2 = other.edgeColour2;
    edgeWidth = other.edgeWidth;
    edgeWidth2 = other.edgeWidth2;
    lines = other.lines;
}

int CTextObject::ClampEdgeWidth(int width) { return std::clamp(width, 0, TextSideLimit()); }

CTextRenderer CTextObject::MakeRenderer(int dpi, int& lineSpacingPx, CTextGlyphSource* glyphs) const
{
    const auto pixels = [&](double v) {
        if (unit == kUnitPoint)
            v = v / 72.0 * dpi;
        return TruncToInt(std::min(v, kMaxLengthPx));
    };
    CTextRenderer renderer(glyphs);
    renderer.SetFace(font, charset);
    renderer.SetBold(bold);
    renderer.SetItalic(italic);
    renderer.SetStrikeOut(strike);
    renderer.SetUnderline(underline);
    renderer.SetAntialias(aa);
    renderer.SetHeight(pixels(size));
    renderer.SetSpacing(pixels(charSpacing));
    lineSpacingPx = pixels(lineSpacing);
    return renderer;
}

namespace {

// What a text's layout fixes before anything is drawn: the renderer, the measured block, the edge widths
// and whether the laid-out page is turned afterwards.
struct TTextLayout32 {
    int lineSpacing = 0;
    CTextRenderer renderer;
    TTextBlock block;
    int width = 0, height = 0;
    int e1 = 0, e2 = 0;
    bool turned = false;

    TTextLayout32(const CTextObject& t, int dpi, CTextGlyphSource* glyphs, int edgeReach)
        : renderer(t.MakeRenderer(dpi, lineSpacing, glyphs))
    {
        renderer.SetColor(0xFF000000u);
        block.Measure(renderer, t, lineSpacing);
        width = int(block.width);
        height = int(std::min<int64_t>(block.height + 3, CTextObject::kMaxBlockSide));
        // Edge widths from files are bounded so that no side of the scratch passes the image side limit, and
        // by what can show on the canvas.
        const int room = std::min((TextSideLimit() - std::max(width, height)) / 2, std::max(edgeReach, 0));
        e1 = std::min(CTextObject::ClampEdgeWidth(t.edgeWidth), room);
        e2 = std::min(CTextObject::ClampEdgeWidth(t.edgeWidth2), room - e1);
        turned = t.column || t.angle != 0.0;
    }

    int Margin() const { return e1 + e2; }
    // Neither edges nor a turn: the page recoloured is the result.
    bool Plain() const { return Margin() == 0 && !turned; }

    // page becomes the block plus the margin on every side, white, with the lines drawn black.
    bool DrawPage(const CTextObject& t, koru::CImage32& page, std::vector<TTextPageCache::TLine>* placed = nullptr)
    {
        const int m = Margin();
        const int sw = width + 2 * m, sh = height + 2 * m;
        if (!page.Resize(sw, sh) || page.Width() != std::max(sw, 1) || page.Height() != std::max(sh, 1))
            return false;
        page.Fill(0xFFFFFFFFu);
        return DrawTextLines32(renderer, t, block, lineSpacing, m, page, placed);
    }
};

bool RenderLaidOutText32(TTextLayout32& layout, const CTextObject& t, koru::CImage32& out)
{
    const int m = layout.Margin();
    const bool turned = layout.turned;
    koru::CImage32 scratch, laidOut;
    // Without edges the scratch is recoloured in place; without a turn it is out itself.
    koru::CImage32& page = m > 0 ? scratch : (turned ? laidOut : out);
    if (!layout.DrawPage(t, page))
        return false;

    koru::CImage32& result = turned ? laidOut : out;
    if (m == 0)
        page.BitOpAll(8, t.colour);
    else if (!PaintTextEdges(t, scratch, layout.e1, layout.e2, result))
        return false;
    if (!turned)
        return true;

    koru::CImage32 column;
    const koru::CImage32* current = &laidOut;
    if (t.column) {
        if (!TurnTextQuarter32(laidOut, column))
            return false;
        current = &column;
    }
    if (t.angle == 0.0 || !std::isfinite(t.angle)) {
        if (!out.Resize(current->Width(), current->Height()) || out.Width() != current->Width() ||
            out.Height() != current->Height())
            return false;
        out.CopyImage(0, 0, *current);
        return true;
    }
    double rw = 0.0, rh = 0.0;
    TRect(0, 0, current->Width(), current->Height()).GetRotatedBoundsSize(t.angle, rw, rh);
    // The trigonometry's rounding noise does not add a column.
    int nw = int(std::ceil(rw - 1e-9)), nh = int(std::ceil(rh - 1e-9));
    ClampCanvasSize(nw, nh);
    if (!out.Resize(nw, nh) || out.Width() != nw || out.Height() != nh)
        return false;
    out.Fill(0);
    // The sampler turns by the inverse of its angle: a clockwise turn on the screen is its negative.
    out.DrawRotatedSampled(*current, -t.angle, 1.0, t.aa ? 1 : 0, nullptr, 0, 0, nw, nh, current->Width() / 2.0,
                      current->Height() / 2.0, 0.0, 0.0);
    return true;
}

// One tile of a page recoloured into its tile position: w x h pixels from (x, y) of the page to the tile's
// corner.
struct TTextInkTile {
    const koru::CImage32* page;
    koru::CImageTile32* out;
    int col, row;
    int x, y, w, h;
    uint32_t rgb;
    bool inked;    // a pixel came out other than 0
    bool changed;  // a pixel of the tile (past the page included) differs from before

    void Run();
};

// n pixels of a page row as ink into a tile row (InkFromDarkness32); the OR of what was written. kCompare:
// the OR of the bits that changed goes into diff as well.
template <bool kCompare>
uint32_t InkTextRow(const uint32_t* __restrict src, uint32_t* __restrict dst, int n, uint32_t rgb, uint32_t& diff)
{
    int i = 0;
    uint32_t any = 0, d = 0;
#if defined(__SSE2__)
    // Four pixels at a time: b + g and r in the two 16-bit halves, summed by the multiply-add; the sum (at
    // most 765) over 3 is (sum x 21846) >> 16 exactly, and (255 - mean) << 24 | rgb is top - (mean << 24).
    const __m128i low = _mm_set1_epi32(0x00FF00FF), green = _mm_set1_epi32(0xFF), ones = _mm_set1_epi16(1);
    const __m128i third = _mm_set1_epi32(21846);
    const __m128i top = _mm_set1_epi32(int((rgb & 0x00FFFFFFu) | 0xFF000000u));
    __m128i anyV = _mm_setzero_si128(), diffV = _mm_setzero_si128();
    for (; i + 4 <= n; i += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i halves = _mm_add_epi32(_mm_and_si128(p, low), _mm_and_si128(_mm_srli_epi32(p, 8), green));
        const __m128i mean = _mm_mulhi_epu16(_mm_madd_epi16(halves, ones), third);
        const __m128i v = _mm_sub_epi32(top, _mm_slli_epi32(mean, 24));
        __m128i* out = reinterpret_cast<__m128i*>(dst + i);
        if (kCompare)
            diffV = _mm_or_si128(diffV, _mm_xor_si128(v, _mm_loadu_si128(out)));
        _mm_storeu_si128(out, v);
        anyV = _mm_or_si128(anyV, v);
    }
    alignas(16) uint32_t lanes[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), anyV);
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes + 4), diffV);
    any = lanes[0] | lanes[1] | lanes[2] | lanes[3];
    d = lanes[4] | lanes[5] | lanes[6] | lanes[7];
#endif
    for (; i < n; ++i) {
        const uint32_t v = koru::InkFromDarkness32(src[i], rgb);
        if (kCompare)
            d |= v ^ dst[i];
        dst[i] = v;
        any |= v;
    }
    diff |= d;
    return any;
}

template <bool kCompare>
uint32_t InkTextRows(const TTextInkTile& job, koru::CImage32& tile, uint32_t& diff)
{
    uint32_t any = 0;
    for (int r = 0; r < job.h; ++r)
        any |= InkTextRow<kCompare>(job.page->PixelAtUnchecked(job.x, job.y + r), tile.PixelAtUnchecked(0, r),
                                    job.w, job.rgb, diff);
    return any;
}

// Whether a page row gives any ink other than 0: a colour, or a pixel short of white.
bool TextRowInks(const uint32_t* src, int n, uint32_t rgb)
{
    uint32_t all = ~0u;
    for (int i = 0; i < n; ++i)
        all &= src[i];
    return (rgb & 0x00FFFFFFu) != 0 || (all | 0xFF000000u) != ~0u;
}

// The pixels of a part tile past the page set to v; whether any was different.
bool ResetPastPage(koru::CImage32& tile, int w, int h, uint32_t v)
{
    constexpr int kSide = koru::CImageTile32::kSide;
    bool changed = false;
    for (int r = 0; r < kSide; ++r) {
        uint32_t* p = tile.PixelAtUnchecked(0, r);
        for (int i = r < h ? w : 0; i < kSide; ++i) {
            changed |= p[i] != v;
            p[i] = v;
        }
    }
    return changed;
}

void InkTextTile(TTextInkTile& job)
{
    constexpr int kSide = koru::CImageTile32::kSide;
    koru::CImageTile32& out = *job.out;
    const bool whole = job.w == kSide && job.h == kSide;
    uint32_t diff = 0;
    if (koru::CImage32* tile = out.GetTile(job.col, job.row)) {
        job.inked = InkTextRows<true>(job, *tile, diff) != 0;
        const bool past = !whole && ResetPastPage(*tile, job.w, job.h, out.UniformValue(job.col, job.row));
        job.changed = diff != 0 || past;
        return;
    }
    // An unallocated tile of 0 stays so unless some ink comes out: the page is read before a tile is made.
    if (out.UniformValue(job.col, job.row) == 0) {
        int r = 0;
        while (r < job.h && !TextRowInks(job.page->PixelAtUnchecked(job.x, job.y + r), job.w, job.rgb))
            ++r;
        if (r == job.h) {
            job.inked = false;
            job.changed = false;
            return;
        }
    }
    // Tasks may create their own tiles; every pixel of a whole tile is written, a part tile keeps its
    // uniform value past the page.
    koru::CImage32* tile = whole ? out.TileAllocUnfilled(job.col, job.row) : out.TileAllocChecked(job.col, job.row);
    job.changed = true;
    job.inked = tile && InkTextRows<false>(job, *tile, diff) != 0;
}

void TTextInkTile::Run() { InkTextTile(*this); }

// Pages of fewer tiles are inked on the calling thread: for them the pool's round trip, and the page's cache
// lines moving to other cores and back for the next render, cost more than the split saves (measured with
// the text dialog's preview of a 70-tile page).
constexpr int kInkTilesInline = 128;

// The page turned into ink of the colour (BitOpAll kind 8) straight into out, which has the page's size,
// tile by tile (on the thread pool from kInkTilesInline tiles), over out's tiles and uniform values as
// they are. A tile whose pixels all come out 0 over a uniform 0 ends unallocated, as a row copy into a
// cleared image would leave it. The union of the tiles whose pixels changed (cut to the page) into changed.
// area (may be null): only the tiles it touches are inked, the others left as they are.
void InkPageIntoTiles(const koru::CImage32& page, uint32_t colour, koru::CImageTile32& out, TRect& changed,
                      const TRect* area = nullptr)
{
    constexpr int kSide = koru::CImageTile32::kSide;
    const int W = page.Width(), H = page.Height();
    int col0 = 0, row0 = 0, col1 = out.TilesX() - 1, row1 = out.TilesY() - 1;
    if (area) {
        const TRect a = TRect::Intersected(*area, TRect(0, 0, W, H));
        if (a.w <= 0 || a.h <= 0) {
            changed = TRect();
            return;
        }
        col0 = a.x / kSide;
        row0 = a.y / kSide;
        col1 = std::min(col1, (a.Right() - 1) / kSide);
        row1 = std::min(row1, (a.Bottom() - 1) / kSide);
    }
    std::vector<TTextInkTile> jobs;
    jobs.reserve(size_t(std::max(0, (col1 - col0 + 1) * (row1 - row0 + 1))));
    for (int row = row0; row <= row1; ++row)
        for (int col = col0; col <= col1; ++col) {
            const int x = col * kSide, y = row * kSide;
            const int w = std::min(kSide, W - x), h = std::min(kSide, H - y);
            jobs.push_back(TTextInkTile{&page, &out, col, row, x, y, w, h, colour, true, true});
        }
    RunJobsClaimed(jobs, kInkTilesInline, 2);
    changed = TRect();
    for (const TTextInkTile& job : jobs) {
        if (!job.inked && out.GetTile(job.col, job.row) && out.UniformValue(job.col, job.row) == 0)
            out.SetTileValue(job.col, job.row, 0);
        if (job.changed)
            changed.Unite(TRect(job.x, job.y, job.w, job.h));
    }
}

// Whether out can take a render of w x h over its present tiles: the same size, and every uniform value
// what a clear gives back.
bool CanInkOver(const koru::CImageTile32& out, int w, int h)
{
    if (out.Width() != w || out.Height() != h || !out.UniformValues())
        return false;
    const uint32_t v = out.DefaultValue();
    const uint32_t* uniform = out.UniformValues();
    return std::all_of(uniform, uniform + out.TileCount(), [v](uint32_t u) { return u == v; });
}

}  // namespace

int TextEdgeReach(int canvasWidth, int canvasHeight)
{
    if (canvasWidth <= 0 || canvasHeight <= 0)
        return INT_MAX;
    const int diagonal = int(std::ceil(std::hypot(double(canvasWidth), double(canvasHeight))));
    return std::max(diagonal, 2 * CTextObject::kMaxDialogEdgeWidth);
}

bool RenderText32(const CTextObject& t, koru::CImage32& out, int dpi, CTextGlyphSource* glyphs, int edgeReach)
{
    TTextLayout32 layout(t, dpi, glyphs, edgeReach);
    return RenderLaidOutText32(layout, t, out);
}

namespace {

// Whether two texts lay out alike line for line: every field but the lines and the colour.
bool SameLayoutFields(const CTextObject& a, const CTextObject& b)
{
    return a.font == b.font && a.charset == b.charset && a.bold == b.bold && a.italic == b.italic &&
           a.strike == b.strike && a.underline == b.underline && a.column == b.column && a.unit == b.unit &&
           a.size == b.size && a.charSpacing == b.charSpacing && a.lineSpacing == b.lineSpacing &&
           a.align == b.align && a.aa == b.aa && a.angle == b.angle && a.edgeColour == b.edgeColour &&
           a.edgeColour2 == b.edgeColour2 && a.edgeWidth == b.edgeWidth && a.edgeWidth2 == b.edgeWidth2;
}

// The kept page brought to the text's: the lines whose text or place changed, and every line crossing
// them, drawn again over white within the union of their old and new places, which goes into redrawn
// (empty when no line changed). False when a scratch image cannot be allocated.
bool RedrawChangedLines(TTextLayout32& layout, const CTextObject& t, TTextPageCache& pages, TRect& redrawn)
{
    std::vector<TTextPageCache::TLine> placed;
    PlaceTextLines32(layout.renderer, t, layout.block, layout.lineSpacing, pages.page, placed);
    redrawn = TRect();
    const size_t n = std::max(placed.size(), pages.lines.size());
    for (size_t i = 0; i < n; ++i) {
        const bool now = i < placed.size(), before = i < pages.lines.size();
        if (now && before && placed[i] == pages.lines[i])
            continue;
        if (now)
            redrawn.Unite(placed[i].drawn);
        if (before)
            redrawn.Unite(pages.lines[i].drawn);
    }
    if (redrawn.w > 0 && redrawn.h > 0) {
        pages.page.FillRect(redrawn, 0xFFFFFFFFu);
        for (const TTextPageCache::TLine& line : placed) {
            const TRect crossing = TRect::Intersected(line.drawn, redrawn);
            if (crossing.w <= 0 || crossing.h <= 0)
                continue;
            TRect b;
            if (!layout.renderer.DrawToImage(pages.page, line.text, line.x, line.y, b, true, &redrawn))
                return false;
        }
    }
    pages.lines = std::move(placed);
    return true;
}

}  // namespace

bool RenderText32Tiles(const CTextObject& t, koru::CImageTile32& out, int dpi, CTextGlyphSource* glyphs,
                       TRect* changed, TTextPageCache* pages, int edgeReach)
{
    TTextLayout32 layout(t, dpi, glyphs, edgeReach);
    koru::CImage32 image;
    bool ok = false, whole = true;
    TRect area;
    if (!layout.Plain()) {
        if (pages)
            pages->Clear();
        ok = RenderLaidOutText32(layout, t, image) && out.Resize(image.Width(), image.Height());
        if (ok)
            out.CopyImage(0, 0, image);
    } else {
        const int w = std::max(layout.width, 1), h = std::max(layout.height, 1);
        // A page of the image's size is inked over the tiles there are; any other size starts afresh.
        const bool over = CanInkOver(out, w, h);
        if (pages && over && pages->target == &out && pages->dpi == dpi && pages->glyphs == glyphs &&
            pages->page.Width() == w && pages->page.Height() == h && SameLayoutFields(pages->text, t)) {
            // Only what changed: the lines redrawn, their tiles (all of them for a new colour) inked again.
            TRect redrawn;
            ok = RedrawChangedLines(layout, t, *pages, redrawn);
            if (ok) {
                const TRect all(0, 0, w, h);
                InkPageIntoTiles(pages->page, t.colour, out, area, t.colour == pages->text.colour ? &redrawn : &all);
                pages->text.colour = t.colour;
                whole = false;
            } else {
                pages->Clear();
            }
        } else {
            koru::CImage32& page = pages ? pages->page : image;
            std::vector<TTextPageCache::TLine> placed;
            if (pages)
                pages->Clear();
            if (layout.DrawPage(t, page, pages ? &placed : nullptr)) {
                ok = over || out.Resize(page.Width(), page.Height());
                if (ok)
                    InkPageIntoTiles(page, t.colour, out, area);
                whole = !over;
                if (ok && pages) {
                    pages->text.Assign(t);
                    pages->text.ClearLines();
                    pages->dpi = dpi;
                    pages->glyphs = glyphs;
                    pages->target = &out;
                    pages->lines = std::move(placed);
                }
            }
        }
    }
    if (changed)
        *changed = ok && !whole ? area : TRect(0, 0, out.Width(), out.Height());
    return ok;
}

bool RenderText1(const CTextObject& t, koru::CImage1& out, int dpi, CTextGlyphSource* glyphs)
{
    int ls = 0;
    CTextRenderer renderer = t.MakeRenderer(dpi, ls, glyphs);
    renderer.SetColor(0xFFFFFFFFu);
    TTextBlock block;
    block.Measure(renderer, t, ls);
    const int W = int(block.width);
    const int H = int(std::min<int64_t>(block.height, CTextObject::kMaxBlockSide));
    if (W < 1 || H < 1) {
        // Nothing to lay out: an image without set bits.
        if (!out.Resize(std::max(W, 1), std::max(H, 1)))
            return false;
        out.Fill(0);
        return true;
    }
    CMonoDibSection section;
    if (!section.Create(W, H))
        return false;
    int64_t y = 0;
    for (int i = 0; i < t.GetLineCount(); ++i) {
        if (y >= H && ls >= 0)
            break;
        TRect b;
        renderer.DrawString(section.GetDC(), t.lines[i], block.Offset(t.align, i), TextClampInt(y), b, true);
        y += int64_t(b.h) + ls;
    }
    if (!t.column)
        return section.CopyTo(out);
    koru::CImage1 rows;
    return section.CopyTo(rows) && TurnTextQuarter1(rows, out);
}
