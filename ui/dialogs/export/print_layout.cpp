/*
 * Computes where an image falls on the paper and paints a small picture of that result.
 * PrintTargetRect works in printer pixels, while RenderPrintPreview repeats the same two modes in
 * preview pixels, measured from the shared centre of paper and picture. The preview paints back to
 * front: checkerboard, paper, document, outline. Scales up to 1 go through DrawReduced, which
 * flattens the document at the target size, and larger ones through DrawMagnified, which repeats
 * pixels of a full-size image. Sizes are worked in double and 64-bit values and are narrowed to
 * int only after being held or clipped.
 */
#include "ui/dialogs/export/print_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/image/image.h"
#include "core/image/line_clipped.h"
#include "document/document.h"

namespace {

constexpr int64_t kPrintCoordLimit = int64_t(1) << 30;
constexpr uint32_t kPreviewCheckLight = 0xFFF0F0F0u;
constexpr uint32_t kPreviewCheckDark = 0xFFE0E0E0u;
constexpr uint32_t kPreviewPaper = 0xFFFFFFFFu;
constexpr uint32_t kPreviewOutline = 0xFF000000u;
constexpr uint8_t kPreviewOutlineOpacity = 128;

int HoldCoord(int64_t v) { return int(std::max(-kPrintCoordLimit, std::min(kPrintCoordLimit, v))); }

// trunc(v) held within the coordinate limit; NaN counts as 0.
int64_t TruncHeld(double v)
{
    // NaN is the one value unequal to itself; it has to be caught here because converting it to an
    // integer is undefined.
    if (!(v == v))
        return 0;
    const double limit = double(kPrintCoordLimit);
    // The clamp comes before the cast, since casting a double outside the integer's range is
    // undefined too.
    return int64_t(std::trunc(std::max(-limit, std::min(limit, v))));
}

// Nearest samples of page scaled by m onto out with page's top left at (left, top).
void DrawMagnified(koru::CImage32& out, const koru::CImage32& page, double m, int64_t left, int64_t top)
{
    const int64_t width = TruncHeld(page.Width() * m);
    const int64_t height = TruncHeld(page.Height() * m);
    // The target is clipped to out, not to the paper, so an image larger than the paper runs on
    // over the checkerboard. left and top may be negative.
    const int x0 = int(std::max<int64_t>(0, left));
    const int x1 = int(std::min<int64_t>(out.Width(), left + width));
    const int y0 = int(std::max<int64_t>(0, top));
    const int y1 = int(std::min<int64_t>(out.Height(), top + height));
    if (x0 >= x1 || y0 >= y1)
        return;
    // The source column depends on x alone, so it is worked out once and reused for every row.
    std::vector<int> columns(size_t(x1 - x0));
    // Samples at pixel centres: with m = 2.5, the target column 4 from the left gives 4.5 / 2.5 =
    // 1.8, source column 1. The min keeps rounding at the right edge from reaching past the last
    // column.
    for (int x = x0; x < x1; ++x)
        columns[size_t(x - x0)] = int(std::min<int64_t>(page.Width() - 1, int64_t((double(x - left) + 0.5) / m)));
    for (int y = y0; y < y1; ++y) {
        const int sy = int(std::min<int64_t>(page.Height() - 1, int64_t((double(y - top) + 0.5) / m)));
        const uint32_t* src = page.RowAddress(sy);
        uint32_t* dst = out.RowAddress(y) + x0;
        for (size_t i = 0; i < columns.size(); ++i)
            dst[i] = src[columns[i]];
    }
}

// The document flattened into w x h and copied with its centre at the preview's centre.
bool DrawReduced(koru::CImage32& out, CDocument& document, int64_t w, int64_t h)
{
    // A document scaled below one pixel leaves nothing to draw, which counts as success and not as
    // a failed allocation.
    if (w < 1 || h < 1)
        return true;
    koru::CImage32 image;
    if (!document.FlattenToImage(image, int(w), int(h)))
        return false;
    // Half the image's own size is taken off the centre: a width of 101 starts at 125 - 50 = 75.
    const int centre = kPrintPreviewSide / 2;
    out.CopyImage(centre - image.Width() / 2, centre - image.Height() / 2, image);
    return true;
}

}  // namespace

int ParsePrintScale(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    // 0 lies below the minimum scale, so it cannot be confused with an accepted value.
    return ok && value >= kPrintScaleMin && value <= kPrintScaleMax ? value : 0;
}

TRect PrintTargetRect(int mode, const TPrintPaper& paper, int imageW, int imageH, int documentDpi,
                      int scalePercent)
{
    if (mode == kPrintFitPaper) {
        // Scale and both dpi values play no part in this mode. The halves are truncated
        // separately: paper 100 and fit 51 give x = 50 - 25 = 25.
        const TRect fit = GetFitRect(paper.width, paper.height, imageW, imageH);
        const int64_t x = int64_t(paper.width / 2) - fit.w / 2;
        const int64_t y = int64_t(paper.height / 2) - fit.h / 2;
        return TRect(HoldCoord(x), HoldCoord(y), HoldCoord(fit.w), HoldCoord(fit.h));
    }
    // Printer pixels per image pixel: 50 % on a 600 dpi printer with a 300 dpi document gives 0.5
    // x 2 = 1. The max keeps a document dpi of 0 from dividing by zero.
    const double s = scalePercent / 100.0 * (double(paper.dpi) / double(std::max(1, documentDpi)));
    // x and y turn negative when the scaled image is larger than the paper, so the overhang is
    // shared by both sides.
    const int64_t x = int64_t(paper.width / 2) - TruncHeld(imageW * s * 0.5);
    const int64_t y = int64_t(paper.height / 2) - TruncHeld(imageH * s * 0.5);
    return TRect(HoldCoord(x), HoldCoord(y), HoldCoord(TruncHeld(imageW * s)), HoldCoord(TruncHeld(imageH * s)));
}

bool RenderPrintPreview(koru::CImage32& out, int mode, const TPrintPaper& paper, int scalePercent,
                        CDocument* document, const koru::CImage32* page)
{
    const int side = kPrintPreviewSide;
    const int centre = side / 2;
    // An image already of the right size keeps its buffer, so repeated previews do not allocate it
    // again.
    if ((out.Width() != side || out.Height() != side) && !out.Resize(side, side))
        return false;
    out.FillCheckerboard(kPreviewCheckLight, kPreviewCheckDark, 8);
    const TRect paperBox = GetFitRect(side, side, paper.width, paper.height);
    const int paperX = centre - paperBox.w / 2;
    const int paperY = centre - paperBox.h / 2;
    out.FillRect(paperX, paperY, paperBox.w, paperBox.h, kPreviewPaper);

    // Without a document, or with an empty paper, the picture stops at paper and outline and still
    // returns true.
    bool drawn = true;
    if (document && paper.width > 0 && paper.height > 0) {
        const int canvasW = document->GetWidth();
        const int canvasH = document->GetHeight();
        if (mode == kPrintImageResolution) {
            // Preview pixels per document pixel. A paper 5000 wide shown 200 wide gives 0.04; 600
            // dpi against 300 doubles it, and at 100 % m is 0.08, so a 1000-pixel canvas is drawn
            // 80 wide.
            const double m = double(paperBox.w) / paper.width *
                             (double(paper.dpi) / double(std::max(1, document->GetDpi()))) * (scalePercent / 100.0);
            if (m <= 1.0) {
                drawn = DrawReduced(out, *document, TruncHeld(canvasW * m), TruncHeld(canvasH * m));
            } else {
                koru::CImage32 flattened;
                const koru::CImage32* source = page;
                // page is used only while its size matches the canvas, because the sampling and
                // the centring below both assume canvas dimensions.
                if (!source || source->Width() != canvasW || source->Height() != canvasH) {
                    drawn = document->FlattenToImage(flattened, canvasW, canvasH);
                    source = drawn ? &flattened : nullptr;
                }
                // After a failed flatten source is null: the drawing is skipped, but the outline
                // is still painted before false is returned.
                if (source)
                    DrawMagnified(out, *source, m, centre - TruncHeld(canvasW * m * 0.5),
                                  centre - TruncHeld(canvasH * m * 0.5));
            }
        } else {
            const TRect fit = GetFitRect(paperBox.w, paperBox.h, canvasW, canvasH);
            drawn = DrawReduced(out, *document, fit.w, fit.h);
        }
    }
    // Drawn last so that the paper's edge stays visible where the document covers or overruns it.
    DrawRectOutline(out, paperX, paperY, paperBox.w, paperBox.h, kPreviewOutline, kPreviewOutlineOpacity);
    return drawn;
}
