/*
 * Supplies the shared view options with their zoom steps and turns the stored colours, opacities
 * and checker period into blend and drawing parameters. The display helpers only read the options,
 * so they can run for each tile.
 */
#include "canvas/base/view_options.h"

#include "core/image/image.h"
#include "core/util/display_scale.h"
#include "core/util/numeric.h"
#include "render/base/halftone_patterns.h"

CViewOptions::CViewOptions() : m_screentones(new CScreentoneSet())
{
    BuildZoomSteps();
}

// Defined here because the header only forward-declares CTonePattern, and unique_ptr needs the
// complete type to delete it.
CViewOptions::~CViewOptions() = default;

const std::vector<double>& GetDefaultZoomSteps()
{
    // Below 1 each power of two is followed by 1.33 times itself, from 1 up by 1.5 times itself.
    static const std::vector<double> kSteps = {
        0.015625, 0.02078125, 0.03125, 0.0415625, 0.0625, 0.083125, 0.125, 0.16625, 0.25,
        0.3325,   0.5,        0.665,   1.0,       1.5,    2.0,      3.0,   4.0,     6.0,
        8.0,      12.0,       16.0,    24.0,      32.0,   48.0,     64.0,
    };
    return kSteps;
}

void CViewOptions::BuildZoomSteps()
{
    zoomSteps.clear();
    zoomSteps = GetDefaultZoomSteps();
}

void CViewOptions::SetupSelectionTint(TBlendContext32& context, bool highlight, bool editMode) const
{
    if (highlight) {
        context.op = 59;
        context.colour = unselectedTint;
        context.opacity = uint8_t(unselectedTintOpacity);
    }
    // Comes second so that edit mode wins when both flags are set; with neither, the context stays
    // as the caller passed it.
    if (editMode) {
        context.op = 4;
        context.colour = selectedTint;
        context.opacity = uint8_t(selectedTintOpacity);
    }
}

bool TGridSettings::ShowsCmTenths(double scale, int dpi) const
{
    // At 300 dpi a centimetre is about 118 pixels, so tenths show at scale 1 but not at 0.5, where
    // it covers about 59.
    return cmX == 1.0 && cmY == 1.0 && CmToPixels(1.0, dpi) * scale >= 100.0;
}

void CViewOptions::FlattenOnChecker(koru::CImage32& image, const TRect& rect, bool dark, int offsetX,
                                    int offsetY) const
{
    image.FlattenOnCheckerboardRect(rect.x, rect.y, rect.w, rect.h, dark ? darkCheckerColorA : checkerColorA,
                                    dark ? darkCheckerColorB : checkerColorB, ScaleByDpiStep(checkerPeriod),
                                    offsetX, offsetY);
}
