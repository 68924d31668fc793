// The object list's small previews of materials, and the text of a text material rendered into its bitmap.

#include <algorithm>
#include <cstdint>

#include "core/image/line_clipped.h"
#include "core/tile/tiled_blit.h"
#include "core/util/display_scale.h"
#include "objects/base/material.h"

namespace {

// (w, h) fitted into s x s keeping the aspect; at least 1 x 1.
void MatPreviewFit(int w, int h, int s, int& pw, int& ph)
{
    // Sizes of zero or below count as 1, so neither division below can divide by zero.
    w = std::max(w, 1), h = std::max(h, 1);
    if (w >= h) {
        pw = s;
        // The product is taken in 64 bits because s * h can pass the int range. With s = 40, 200 x
        // 50 gives 40 x 10, and 1000 x 10 gives 0 rows, raised to 1.
        ph = std::max(1, int(int64_t(s) * h / w));
    } else {
        ph = s;
        pw = std::max(1, int(int64_t(s) * w / h));
    }
}

// The level of the pyramid between once and twice the preview's size (level 0 for a bitmap at most twice
// the preview), so that a large bitmap is not averaged pixel by pixel.
template <class TPyramid>
int MatPreviewLevel(const TPyramid& pyramid, int pw, int ph)
{
    const int k = pyramid.GetSource() ? pyramid.LevelForSize(pw, ph) : 0;
    // Callers read 0 as the full bitmap, so a level outside 1 to 10 or one the pyramid does not
    // hold falls back to that.
    return k >= 1 && k <= 10 && pyramid.GetLevel(k) ? k : 0;
}

// The 32- or 8-bit tiled image stretched into the whole plain image: area average, nearest for whole
// multiples.
template <class TTiles, class TImage>
void MatPreviewStretch(const TTiles& src, TImage& out)
{
    const int pw = out.Width(), ph = out.Height();
    if (pw <= 0 || ph <= 0 || src.Width() <= 0 || src.Height() <= 0)
        return;
    TTiles scratch;
    if (!scratch.Resize(pw, ph))
        return;
    scratch.StretchFrom(src, 0, 0, pw, ph, 3, nullptr);
    scratch.CopyToImage(out);
}

}  // namespace

void CMaterial::UpdatePreview()
{
    const int s = ScaleByDpiCeil(40.0);
    int pw = s, ph = s;
    switch (m_params.kind) {
    case kKindImage:
    case kKindText:
        MatPreviewFit(GetBitmapWidth(), GetBitmapHeight(), s, pw, ph);
        break;
    case kKindComic:
        // A closed page stands upright and an open one lies flat: s = 50 gives 35 x 50 or 50 x 35.
        pw = m_params.page.open ? s : int(0.7 * s);
        ph = m_params.page.open ? int(0.7 * s) : s;
        break;
    default: {
        const TRect b = GetBounds();
        MatPreviewFit(b.w, b.h, s, pw, ph);
        break;
    }
    }
    // Both images are blanked because DrawPreview draws a bitmap into one of them only: 32-bit
    // into the preview, 8- and 1-bit into the mask. The other keeps this fill.
    if (m_preview.Resize(pw, ph))
        m_preview.Fill(0xFFFFFFFFu);
    if (m_previewMask.Resize(pw, ph))
        m_previewMask.Fill(0);
}

void CMaterial::DrawPreview() { DrawPreview(m_preview, m_previewMask); }

void CMaterial::DrawPreview(koru::CImage32& preview, koru::CImage8& previewMask) const
{
    const int pw = preview.Width(), ph = preview.Height();
    if (pw <= 0 || ph <= 0)
        return;
    switch (m_params.kind) {
    case kKindImage:
    case kKindText:
        if (m_depth == 32) {
            const int k = MatPreviewLevel(m_pyramid32, pw, ph);
            MatPreviewStretch(k ? *m_pyramid32.GetLevel(k) : m_bitmap32, preview);
        } else if (m_depth == 8) {
            const int k = MatPreviewLevel(m_pyramid8, pw, ph);
            MatPreviewStretch(k ? *m_pyramid8.GetLevel(k) : m_bitmap8, previewMask);
        } else if (m_depth == 1) {
            const int w = m_bitmap1.Width(), h = m_bitmap1.Height();
            const int mw = previewMask.Width(), mh = previewMask.Height();
            if (w <= 0 || h <= 0 || mw <= 0 || mh <= 0)
                return;
            if (const int k = MatPreviewLevel(m_pyramid1, mw, mh)) {
                MatPreviewStretch(*m_pyramid1.GetLevel(k), previewMask);
                return;
            }
            // Enlarging by whole multiples copies pixels, so edges stay hard: for w = 20 and mw =
            // 40, column 5 reads source column 2. Other ratios sample an area, with steps in 16.16
            // fixed point: w = 100 and mw = 40 give 2.5 * 65536 = 163840.
            const bool nearest = mw % w == 0 && mh % h == 0;
            const int stepX = int((int64_t(w) << 16) / mw), stepY = int((int64_t(h) << 16) / mh);
            for (int y = 0; y < mh; ++y)
                for (int x = 0; x < mw; ++x) {
                    uint8_t v = 0;
                    if (nearest) {
                        m_bitmap1.GetPixel(&v, int(int64_t(x) * w / mw), int(int64_t(y) * h / mh));
                        v = v ? 255 : 0;
                    } else {
                        v = koru::SampleArea1(m_bitmap1, stepX, stepY, x, y);
                    }
                    previewMask.SetPixel(x, y, v);
                }
        }
        break;
    case kKindComic: {
        preview.Fill(0xFFFFFFFFu);
        constexpr uint32_t kBlack = 0xFF000000u;
        auto outline = [&](int x, int y, int w, int h) { DrawRectOutline(preview, x, y, w, h, kBlack, 64); };
        if (m_params.page.open) {
            // Two pages share the width: for pw = 40, a is 20, the left frames start at 3 and 6,
            // the right ones at 23 and 26, and the line at 20 parts them.
            const int a = pw / 2;
            outline(3, 3, a - 6, ph - 6);
            outline(6, 6, a - 12, ph - 12);
            outline(a + 3, 3, a - 6, ph - 6);
            outline(a + 6, 6, a - 12, ph - 12);
            DrawLineClipped(preview, a, 0, a, ph, kBlack, 64);
        } else {
            outline(4, 4, pw - 8, ph - 8);
            outline(8, 8, pw - 16, ph - 16);
        }
        break;
    }
    case kKind3D:
        MatPreviewStretch(m_bitmap32, preview);
        break;
    default: {
        // The bounds grown by an eighth on every side, in doubles (damaged documents reach the int range).
        const TRect b = GetBounds();
        const double gx = b.w / 8, gy = b.h / 8;
        const double bx = double(b.x) - gx, by = double(b.y) - gy;
        const double bw = double(b.w) + 2 * gx, bh = double(b.h) + 2 * gy;
        preview.Fill(0);
        TMaterialRenderParams p;
        p.aaMode = 1;
        p.selectedVertex = -1;
        // For b.x = 100, b.w = 80 and pw = 40 the margin is 10, so bx = 90, bw = 100, sx = 0.4 and
        // ox = -36; the object's left edge lands at 100 * 0.4 - 36 = 4.
        p.transform.sx = pw / bw;
        p.transform.sy = ph / bh;
        p.transform.ox = -bx * p.transform.sx;
        p.transform.oy = -by * p.transform.sy;
        // A local outline leaves the object's cached one, which the layer's rasterizer renders
        // from, at the layer's scale.
        TMaterialOutline outline;
        BuildOutline(outline, p.transform);
        koru::CImageTile32 scratch;
        if (!scratch.Resize(pw, ph))
            return;
        Render(scratch, p, outline, 0, -1);
        koru::CopyTilesToImage32(scratch, preview);
        break;
    }
    }
}

void CMaterial::RasterizeText(CTextGlyphSource* glyphs)
{
    if (m_params.kind != kKindText)
        return;
    // Rendering replaces m_rect by one at (0, 0), so the corner is saved here and put back at the
    // end; the text keeps its place while its size changes.
    const int x = m_rect.x, y = m_rect.y;
    const TMaterialCanvas canvas = GetCanvas();
    const int dpi = canvas.dpi;
    // Antialiasing, an edge or a rotation takes the 32-bit path. Other text fits one bit a pixel,
    // which holds no colour, so only this path passes the colour on.
    if (m_params.aa || m_text.edgeWidth > 0 || m_text.edgeWidth2 > 0 || m_text.angle != 0.0) {
        m_text.colour = m_params.colour;
        m_text.aa = m_params.aa;
        koru::CImage32 image;
        // An image that cannot be had keeps the previous bitmap.
        if (RenderText32(m_text, image, dpi, glyphs, TextEdgeReach(canvas.width, canvas.height))) {
            ClearBitmap();
            if (m_bitmap32.CopyFromImage32(image)) {
                m_depth = 32;
                m_rect = TRect(0, 0, image.Width(), image.Height());
            }
            RefreshBitmap();
        }
    } else {
        koru::CImage1 image;
        if (RenderText1(m_text, image, dpi, glyphs)) {
            ClearBitmap();
            if (m_bitmap1.Resize(image.Width(), image.Height()) && m_bitmap1.CopyImage(0, 0, image)) {
                m_depth = 1;
                m_rect = TRect(0, 0, image.Width(), image.Height());
            }
            RefreshBitmap();
        }
    }
    m_rect.x = x;
    m_rect.y = y;
    // The size is set first: the new bitmap may have another aspect, and UpdatePreview would wipe
    // a preview drawn before it.
    UpdatePreview();
    DrawPreview();
}
