#pragma once
// Where a printed image lands on the paper, the scale text's rule and the print preview's picture.

#include <QString>

#include "core/image/rect.h"

class CDocument;
namespace koru {
class CImage32;
}

enum : int { kPrintFitPaper = 0, kPrintImageResolution = 1 };

inline constexpr int kPrintScaleMin = 1;
inline constexpr int kPrintScaleMax = 1000;
inline constexpr int kPrintPreviewSide = 250;

// The paper in printer device pixels, from 0, 0, and the printer's dots per inch.
struct TPrintPaper {
    int width = 0;
    int height = 0;
    int dpi = 0;
};

// The scale text as a whole percentage within 1..1000; 0 for any other text.
int ParsePrintScale(const QString& text);

// The device-pixel rectangle an imageW x imageH image of documentDpi is drawn into. Fit: the image fitted
// into the paper (GetFitRect), centred. Image resolution: scaled by scalePercent / 100 x paper dpi /
// document dpi, centred; a scale of 0 gives an empty rectangle. Worked in 64 bits, every value held within
// +-2^30 so that sums stay within int.
TRect PrintTargetRect(int mode, const TPrintPaper& paper, int imageW, int imageH, int documentDpi,
                      int scalePercent);

// The 250 x 250 preview: an 8-pixel checkerboard, the paper fitted into it in white, the document placed
// as the print would place it, and the paper's outline. Reductions are flattened from the document at
// their size; enlargements are sampled from page, the document composed at its own size (flattened from
// the document when page is null). False when an image cannot be allocated (out keeps what was drawn).
bool RenderPrintPreview(koru::CImage32& out, int mode, const TPrintPaper& paper, int scalePercent,
                        CDocument* document, const koru::CImage32* page);
