#pragma once
// The built-in entries of the default brush and eraser lists: for each the factory of its preset, its name
// from the brush texts and the tip picture it needs. Script presets (brush-list entries 29 to 37) come from
// the sample scripts and the five plain erasers from the eraser list itself; neither is here.

#include <QString>

class CBrushInfo;

// Brush-list entries 0..28 and 38..40, in list order.
constexpr int kBuiltinBrushCount = 32;
// The textured erasers that follow the eraser list's plain ones.
constexpr int kBuiltinEraserCount = 2;

struct TBuiltinPreset {
    int entry;                              // the brush list's entry number (erasers: 0, 1)
    void (CBrushInfo::*factory)(const QString&);
    const char* tipPicture;                 // file under ":/images_brush/", or null
};

// Registers the compiled-in tip pictures (":/images_brush/..."); safe to call more than once.
void InitBrushTipResources();

// Entry i of the table (0 .. count - 1); null outside.
const TBuiltinPreset* BuiltinBrushPreset(int i);
const TBuiltinPreset* BuiltinEraserPreset(int i);
// The display name of a brush-list entry or eraser, joined from the brush texts; empty for other values.
QString BuiltinBrushName(int entry);
QString BuiltinEraserName(int i);
// brush reset by SetDefaults, then the preset's factory with its name. False for i outside the table.
bool MakeBuiltinBrush(CBrushInfo& brush, int i);
bool MakeBuiltinEraser(CBrushInfo& brush, int i);
