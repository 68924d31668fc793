#pragma once
// The layer compositor: a document's layers composited into a band image.

#include <vector>

#include "render/base/composite_hooks.h"
#include "render/base/composite_options.h"

class CDocument;
class CLayer;

namespace koru {
class CImage32;
class CImage64;
}  // namespace koru

// What a composite walk works out once per call for every layer; the same answers as the document's group
// and folder queries (CDocument::FindGroupBase, IsGroupBase, FindGroupEnd, FindComposeFolder).
struct TCompositeLayerPlan {
    bool skip = false;         // a parent id on the way up names no layer
    bool visible = false;      // own flag and that of every pass-through folder up to the compose folder
    int opacity = 0;           // own opacity times those pass-through folders' opacities
    int composeFolder = -1;    // the nearest enclosing folder that is not pass-through
    bool draft = false;        // the layer or an enclosing folder is a draft (the solo folder excepted)
    bool inSolo = true;        // the solo folder or inside it
    int frame = 0;             // the number of top-level layers below
    int groupBase = -1;        // the group start at or below with the same parent
    bool isBase = false;       // starts a clipping group
    int groupEnd = -1;         // the base of the group this layer is the topmost member of
    // The nearest pass-through folder on the way up to the compose folder that is a group base (layers clip
    // onto it): what the layer draws at class 0 onto its destination it also draws into that folder's group
    // buffer, whose alpha is then the folder's coverage. -1 for none.
    int passThroughBase = -1;
    bool isPassThroughBase = false;  // a pass-through folder that starts a clipping group (not the solo folder)
    std::vector<const CLayer*> maskFolders;  // pass-through ancestors with an enabled mask, nearest first
};
// The plan of every layer, bottom up; soloId is the folder of a folder composite (-1 for none): it joins no
// group, and the folders around it (their visibility, opacity, masks and draft marks) play no part, so a folder
// merged or transformed alone keeps its pixels whatever its surroundings. soloOpaque: the solo folder counts
// as fully opaque (its blend mode still applies).
void PlanCompositeLayers(const CDocument& doc, int soloId, std::vector<TCompositeLayerPlan>& plans,
                         bool soloOpaque = false);

// Installs the compositor's entry points in the hook table of the document model; call once at start-up.
void InstallCompositor();

// Composites band (first canvas row band x the target's height; xOffset added to every canvas column) of the
// document into the targets on job slot jobSlot (-1 serial, which shares slot 0's layer buffers): the
// targets are filled with the options' background, then every shown layer, bottom to top, is blended with
// its blend op and opacity at its offset through its mask. A folder that is not pass-through collects its
// members in its slot buffer and is blended once, after its last member, with its own op, opacity and mask;
// a pass-through folder's members blend straight into the next such folder (or the target) with the
// folder's visibility, opacity and mask folded in. A clipping group is built in its base's group buffer
// (base normal at its opacity, clipped layers alpha-locked, mask layers erasing) and blended once, at its
// topmost member, with the base's op. When the base is a pass-through folder its members still blend onto
// what lies below, and the clipped layers go over that result only where the folder put pixels (its coverage,
// render/pass_through_clip.h); where they draw nothing, nothing changes. In animation mode only the current
// frame (and the base frame when that option is on) draws. The overlay images go on top, then the display
// transform when asked.
//
// Both targets, when given, have one size. Tasks on distinct slots 0..15 may compose bands or tiles of one
// document at once: each writes its own target and its slot's buffers and flags and only reads the rest. A
// slot outside -1..15 leaves the targets filled with the background.
void CompositeLayers(CDocument& document, koru::CImage32* target32, koru::CImage64* target64,
                     const TCompositeOptions& options, int band, int xOffset, int jobSlot);
// The same on job slot -1.
void CompositeLayersSerial(CDocument& document, koru::CImage32* target32, koru::CImage64* target64,
                           const TCompositeOptions& options, int band, int xOffset);
// The document's front record: false without a document or a target.
bool CompositeLayers(const TCompositorFront& front, koru::CImage32* target32, koru::CImage64* target64,
                     const TCompositeOptions& options, int band, int xOffset, int jobSlot);
