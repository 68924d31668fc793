#pragma once
// The composite options a document's own settings give: its background and the option sets of export,
// printing and rasterizing.

#include <cstdint>

#include "render/base/composite_options.h"

class CDocument;

// 0 when the document's background is transparent, else its background colour.
uint32_t DocumentBackground(const CDocument& document);
// background = colour when the document's background is transparent, else the document's background colour.
void SetCompositeBackground(TCompositeOptions& options, const CDocument& document, uint32_t colour);

// The canvas's default for export, print and posting: only the show-active-layer-only flag of the document.
TCompositeOptions CanvasCompositeOptions(const CDocument& document);
// Image export: the canvas default, the display transform, the document's background and the dialog's
// black-or-white choice.
TCompositeOptions ExportCompositeOptions(const CDocument& document, bool forceBlackOrWhite);
// Rasterizing: the canvas default, the document's background and the rasterize choices.
TCompositeOptions RasterizeCompositeOptions(const CDocument& document, bool forceBlackOrWhite, bool excludeText,
                                            bool ignoreHalftone);
