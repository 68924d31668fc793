#pragma once
// Brush texts: the names of the built-in and preset brushes, the name suffixes they are joined from, the
// brush-group commands and the brush-file titles (trBrushMessage), and the brush editor's texts, some of
// which name presets (trBrushEdit). An id the language lacks shows English; an id without a text gives an
// empty text.

#include <QString>

enum : int {
    kBrushMsgPen = 0,
    kBrushMsgPencil = 1,
    kBrushMsgAirBrush = 2,
    kBrushMsgEraser = 3,
    kBrushMsgWatercolor = 4,
    kBrushMsgBlur = 5,
    kBrushMsgSmudge = 6,
    kBrushMsgPenFade = 10,
    kBrushMsgSoft = 41,
    kBrushMsgCanvas = 42,
    kBrushMsgSketchbook = 43,
    kBrushMsgBleeding = 44,
    kBrushMsgScriptFirst = 100,  // 100..107: the script presets
    kBrushMsgLeaf = 115,
    kBrushMsgFlower = 116,
    kBrushMsgParticle = 117,
    kBrushMsgFlatBrush = 118,
    kBrushMsgStar = 119,
    kBrushMsgStalk = 120,
    kBrushMsgArrow = 121,
    kBrushMsgRaimon = 122,
};

enum : int {
    kBrushEditEdgePen = 33,
    kBrushEditMix = 48,
};

// The text of the id in the interface language.
QString trBrushMessage(int id);
QString trBrushEdit(int id);
