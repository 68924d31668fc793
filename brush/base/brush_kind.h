#pragma once
// The brush kinds: the dab routine, the spacing and the settings that apply follow from the kind.

typedef int EBrushKind;

enum : int {
    kBrushPen = 0,
    kBrushAir = 1,
    kBrushWatercolour = 2,
    kBrushEraser = 3,
    kBrushDot = 4,          // square dab of dotSize pixels
    kBrushEdge = 5,         // edge width in percent
    kBrushEdge2 = 6,        // edge width in pixels
    kBrushBlur = 7,
    kBrushFinger = 8,
    kBrushMix = 9,
    kBrushScript = 10,
    kBrushBitmap = 11,
    kBrushBitmapWc = 12,
    kBrushScatter = 13,
    kBrushScatterWc = 14,
    kBrushScatterMix = 15,
    kBrushClone = 16,
    kBrushPattern = 17,
    kBrushRoller = 18,
    kBrushUnified = 19,
    kBrushLiquify = 20,
    kBrushKindCount = 21
};

// Whether the stroke tool may draw with the kind on a target of the bit depth (1, 8, 16, 32 or 64): every
// kind has a merge on that depth. Script brushes pass at every depth (their mode is known only while
// they run).
bool BrushKindAllowsDepth(EBrushKind kind, int depth);
