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
// document into the targets on job slot jobSlot (-1 serial, which shares slot 0's layer buffers): the
// targets are filled with the options' background, then every shown layer, bottom to top, is blended with
// its blend op and opacity at its offset through its mask. A folder that is not pass-through collects its
// members in its slot buffer and is blended once, after its last member, with its own op, opacity and mask;
// a pass-through folder's members blend straight into the next such folder (or the target) with the
// folder's visibility, opacity and mask folded in. A clipping group is built in its base's clip-base buffer
// (base normal at its opacity, clipped layers alpha-locked, mask layers erasing) and blended once, at its
// topmost member, with the base's op. In animation mode only the current frame (and the base frame when that
// option is on) draws. The overlay images go on top.
bool CompositeLayers(const TCompositorFront& front, koru::CImage32* target32, koru::CImage64* target64,
                     const TCompositeOptions& options, int band, int xOffset, int jobSlot);
