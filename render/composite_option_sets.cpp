/*
 * Turns a document's settings into the option values that CompositeLayers reads. The export and
 * rasterize sets both start from the canvas set and then overwrite single fields, so a change to
 * the canvas set reaches both.
 */
#include "render/composite_option_sets.h"

#include "document/document.h"

uint32_t DocumentBackground(const CDocument& document)
{
    return DocumentBackground(document.IsCheckerBg(), document.GetBgColor());
}

void SetCompositeBackground(TCompositeOptions& options, const CDocument& document, uint32_t colour)
{
    SetCompositeBackground(options, document.IsCheckerBg(), document.GetBgColor(), colour);
}

TCompositeOptions CanvasCompositeOptions(const CDocument& document)
{
    TCompositeOptions o;
    o.showActiveOnly = document.IsShowActiveOnly();
    return o;
}

TCompositeOptions ExportCompositeOptions(const CDocument& document, bool forceBlackOrWhite)
{
    TCompositeOptions o = CanvasCompositeOptions(document);
    // Acts on the 32-bit target only; CompositeLayers applies it after the overlays are drawn.
    o.applyColorManagement = true;
    o.forceBlackOrWhite = forceBlackOrWhite;
    o.background = DocumentBackground(document);
    return o;
}

TCompositeOptions RasterizeCompositeOptions(const CDocument& document, bool forceBlackOrWhite, bool excludeText,
                                            bool ignoreHalftone)
{
    // applyColorManagement keeps its default here, unlike in the export set.
    TCompositeOptions o = CanvasCompositeOptions(document);
    o.forceBlackOrWhite = forceBlackOrWhite;
    o.excludeText = excludeText;
    o.ignoreHalftone = ignoreHalftone;
    o.background = DocumentBackground(document);
    return o;
}
