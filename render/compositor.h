#pragma once
// The layer compositor: a document's layers composited into a band image.

#include "render/base/composite_hooks.h"
#include "render/base/composite_options.h"

namespace koru {
class CImage32;
class CImage64;
}  // namespace koru

// Installs the compositor's entry points in the hook table of the document model; call once at start-up.
void InstallCompositor();

// Composites band (first canvas row band x the target's height; xOffset added to every canvas column) of the
// document into the 32-bit target on job slot jobSlot (-1 serial): the target is filled with the options'
// background, then every shown layer, bottom to top, is blended with its blend op and opacity at its offset.
// Only the current layer is drawn with the show-active-only option. Folders compose their members directly
// onto the target; hidden folders hide them.
bool CompositeLayers(const TCompositorFront& front, koru::CImage32* target32, koru::CImage64* target64,
                     const TCompositeOptions& options, int band, int xOffset, int jobSlot);
