#pragma once
// The options record of a composite of a document's layers: the background every target is first filled
// with, and the filters that decide which layers draw and how.

#include <cstdint>

struct TCompositeOptions {
    TCompositeOptions() = default;

    uint32_t background = 0xFFFFFFFFu;  // ARGB
    bool forceBlackOrWhite = false;     // 1- and 8-bit layer colours by luma: opaque black below 128, else white
    bool ignoreHalftone = false;        // 8-bit layers with a halftone type drawn as coverage
    bool excludeText = false;           // text layers and text materials draw nothing
    bool includeDraft = false;          // draft layers and the contents of draft folders draw
    bool screenRendering = false;       // handed inverted to the material renderer as its leave-out flag
    bool applyColorManagement = false;  // the display transform applied to the 32-bit result
    bool forceBlack = false;            // 1- and 8-bit layer colours become opaque black
    int32_t colorTolerance = 1;         // tolerance of op 63 in the colour-difference composers
    int32_t soloFolderId = -1;          // only this folder's contents; -1 the whole document
    bool forTransform = false;          // with a solo folder: pixel layers and folders, drafts included
    bool showActiveOnly = false;        // only the current layer draws, as a plain layer
    bool selectedOnly = false;          // only selected layers and members of selected folders draw
};

// The option sets the composers take (the others at their defaults).
// The merged-pixel lookup of the document: no background, 8-bit layers as coverage.
inline TCompositeOptions MergedPixelCompositeOptions(bool showActiveOnly)
{
    TCompositeOptions o;
    o.background = 0;
    o.ignoreHalftone = true;
    o.showActiveOnly = showActiveOnly;
    return o;
}
// One folder alone (CompositeSingleLayer of a folder).
inline TCompositeOptions FolderCompositeOptions(int folderId)
{
    TCompositeOptions o;
    o.background = 0;
    o.soloFolderId = folderId;
    return o;
}
// The source of a folder transform: pixel layers and folders only, drafts included.
inline TCompositeOptions FolderTransformCompositeOptions(int folderId)
{
    TCompositeOptions o = FolderCompositeOptions(folderId);
    o.forTransform = true;
    return o;
}

// The background of a document's composite: 0 for a transparent background, else its colour.
inline uint32_t DocumentBackground(bool transparentBackground, uint32_t backgroundColour)
{
    return transparentBackground ? 0u : backgroundColour;
}

// background = colour when the document's background is transparent, else the document's colour.
inline void SetCompositeBackground(TCompositeOptions& options, bool transparentBackground, uint32_t backgroundColour,
                                   uint32_t colour)
{
    options.background = transparentBackground ? colour : backgroundColour;
}
