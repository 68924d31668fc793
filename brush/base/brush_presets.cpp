/*
 * Builds the built-in brushes and erasers from constant rows of settings. MakeBuiltinBrush and
 * MakeBuiltinEraser look up a table row, reset the brush with SetDefaults and call the row's
 * factory through a member pointer; the factory hands its settings to Apply, which overwrites only
 * what they specify. Brush names come from a second table that runs parallel to the first. Both
 * are indexed by position, which differs from the brush list's entry number after position 28.
 */
#include "brush/base/brush_presets.h"

#include <QtGlobal>

#include <algorithm>

#include "brush/base/brush_info.h"
#include "i18n/brush_texts.h"

namespace {

// Settings a preset changes; negative values (and a null texture) leave the defaults.
struct TPresetRow {
    int kind;
    double radius;
    double minR;
    // Plain kinds 0-9: SetSimple with the two pressure flags; bitmap kinds: SetRadius and SetMinRadius.
    bool simple;
    bool pressWidth, pressTrans;
    double alpha;
    int softEdge;  // -1 unchanged, 0 hard, 1 soft
    const char* texture;
    double textureEffect;
    double blockOpacity;
    // A full list of four, as in kStar, needs no end mark, since Apply's loop stops at the array's
    // size.
    int options[4][2];  // {index, value}; index -1 ends the list
};

// Variadic because the commas between the pairs would otherwise split the list into several macro
// arguments.
#define OPTS(...) {__VA_ARGS__}
// The -1 has to be written out: omitted elements would be zero, and {0, 0} is a valid pair that
// sets option 0 to 0.
#define NOOPTS {{-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}}

// Apply turns this into SetSimple(15, true, false, 0) and alpha 1.0. PresetPenFade starts from the
// same row, so a change here alters both pens.
const TPresetRow kPen = {kBrushPen, 15, 0, true, true, false, 1.0, -1, nullptr, -1, -1, NOOPTS};
const TPresetRow kPencil = {kBrushPen, 10, 0.3, true, true, true, 1.0, -1, nullptr, -1, -1, NOOPTS};
const TPresetRow kPencilCanvas = {kBrushAir, 12, 0.1, true, true, true, 0.75, -1, "preset_canvas.kvp", 0.25, -1,
                                  NOOPTS};
const TPresetRow kPencilSketch = {kBrushAir, 12, 0.1, true, true, true, 0.75, -1, "preset_sketch.kvp", 0.25, -1,
                                  NOOPTS};
// Soft edge 0 forces a hard tip, unlike the -1 of the rows above, which keeps whatever the brush
// has.
const TPresetRow kEraser = {kBrushEraser, 8.5, 0.6, true, true, true, 1.0, 0, nullptr, -1, -1, NOOPTS};
const TPresetRow kAir50 = {kBrushAir, 50, 0.8, true, true, true, 0.2, -1, nullptr, -1, -1, NOOPTS};
const TPresetRow kAir100 = {kBrushAir, 100, 0.8, true, true, true, 0.2, -1, nullptr, -1, -1, NOOPTS};
const TPresetRow kWatercolor = {kBrushWatercolour, 80, 0.5, true, true, true, 0.7, 1, nullptr, -1, -1, NOOPTS};
const TPresetRow kBleeding = {kBrushWatercolour, 80, 0.5, true, true, true, 0.75, 1, "preset_noise.kvp", 0.25, -1,
                              NOOPTS};
const TPresetRow kBlur = {kBrushBlur, 80, 0.8, true, true, true, 1.0, -1, nullptr, -1, -1, NOOPTS};
const TPresetRow kSmudge = {kBrushFinger, 50, 0.6, true, true, false, -1, -1, nullptr, -1, 0.2, NOOPTS};
const TPresetRow kMix = {kBrushMix, 100, 0.7, true, true, true, 0.3, 1, nullptr, -1, -1, NOOPTS};
const TPresetRow kMix2 = {kBrushMix, 70, 0.7, true, true, true, 0.2, 0, nullptr, -1, -1, NOOPTS};
const TPresetRow kEdge = {kBrushEdge, 15, 0.2, true, true, false, 1.0, -1, nullptr, -1, -1, NOOPTS};
const TPresetRow kEdge2 = {kBrushEdge2, 15, 0.2, true, true, false, 1.0, -1, nullptr, -1, -1, NOOPTS};
const TPresetRow kFlat = {kBrushBitmapWc, 80, 0.8, false, false, false, -1, -1, nullptr, -1, -1,
                          OPTS({0, 10}, {1, 1}, {3, 0}, {-1, 0})};
const TPresetRow kLeaf = {kBrushScatterWc, 100, 0.8, false, false, false, -1, -1, nullptr, -1, -1,
                          OPTS({1, 30}, {2, 40}, {-1, 0}, {-1, 0})};
const TPresetRow kFlower = {kBrushScatter, 150, 0.8, false, false, false, -1, -1, nullptr, -1, -1,
                            OPTS({2, 50}, {7, 30}, {-1, 0}, {-1, 0})};
const TPresetRow kParticle = {kBrushScatter, 150, 0.8, false, false, false, -1, -1, nullptr, -1, -1,
                              OPTS({1, 20}, {2, 100}, {7, 40}, {-1, 0})};
const TPresetRow kStar = {kBrushScatter, 100, 0.8, false, false, false, -1, -1, nullptr, -1, -1,
                          OPTS({0, 15}, {1, 30}, {2, 70}, {7, 70})};
const TPresetRow kStalk = {kBrushRoller, 60, 0.8, false, false, false, -1, -1, nullptr, -1, -1, NOOPTS};
const TPresetRow kArrow = {kBrushRoller, 30, 0.8, false, false, false, -1, -1, nullptr, -1, -1, NOOPTS};
const TPresetRow kRaimon = {kBrushRoller, 80, 0.8, false, false, false, -1, -1, nullptr, -1, -1, NOOPTS};
const TPresetRow kBitmap1 = {kBrushBitmap, 80, 0.8, false, false, false, -1, -1, nullptr, -1, -1,
                             OPTS({0, 60}, {4, 0}, {-1, 0}, {-1, 0})};
const TPresetRow kBitmap2 = {kBrushPattern, 80, 0.8, false, false, false, -1, -1, nullptr, -1, -1, NOOPTS};
// {0, 0} is a real setting, option 0 to value 0; only a negative index ends the list.
const TPresetRow kBitmap3 = {kBrushRoller, 80, 0.8, false, false, false, -1, -1, nullptr, -1, -1,
                             OPTS({0, 0}, {2, 100}, {-1, 0}, {-1, 0})};
// The texture file is set without an effect value, so uTextureEffect stays as it was; the pencil
// rows with the same files set 0.25.
const TPresetRow kEraserCanvas = {kBrushEraser, 50, 0.6, true, true, true, -1, 1, "preset_canvas.kvp", -1, -1,
                                  NOOPTS};
const TPresetRow kEraserSketch = {kBrushEraser, 50, 0.6, true, true, true, -1, 1, "preset_sketch.kvp", -1, -1,
                                  NOOPTS};

#undef OPTS
#undef NOOPTS

// Overlays one row on the brush. Fields marked as unchanged keep their present value, so the
// result depends on what the brush held before. Texture and block values go to block 0 alone.
void Apply(CBrushInfo& b, const TPresetRow& row, const QString& name)
{
    // Set ahead of the options, whose count and limits are read from the brush as it then stands.
    b.SetKind(row.kind);
    if (row.simple) {
        b.SetSimple(row.radius, row.pressWidth, row.pressTrans, row.minR);
    } else {
        b.SetRadius(row.radius, true);
        b.SetMinRadius(row.minR);
    }
    // Zero passes this test and the similar ones below, so a row can set a value to 0.
    if (row.alpha >= 0)
        b.alpha = row.alpha;
    for (const auto& o : row.options) {
        if (o[0] < 0)
            break;
        // An index the brush does not have is dropped, and a value outside the option's limits is
        // moved to the nearer one. The pair {7, 30} of kFlower needs a count of at least 8; with a
        // maximum of 20 it would store 20.
        if (o[0] < b.options.count)
            b.options.value[o[0]] = std::clamp(o[1], b.options.min[o[0]], b.options.max[o[0]]);
    }
    if (row.softEdge >= 0)
        b.FirstTip().uSoftEdge = row.softEdge != 0;
    if (row.texture)
        b.SetBlockTextureFile(0, QString::fromLatin1(row.texture));
    if (row.textureEffect >= 0)
        b.blocks[0].uTextureEffect = row.textureEffect;
    if (row.blockOpacity >= 0)
        b.blocks[0].uOpacity = row.blockOpacity;
    b.name = name;
}

// Brush-list entries with their name texts: B = brush message, E = brush editor, with a literal suffix.
enum : int { kNameMessage, kNameEdit, kNameLiteral };
// One display name in parts. The source picks the text set in which id is looked up; for
// kNameLiteral neither id nor suffixId is read.
struct TNameRow {
    int source;
    int id;
    int suffixId;        // brush-message suffix, -1 none
    const char* suffix;  // literal suffix (or the whole literal name)
};

// Position i here belongs with position i of kBrushNames, so rows are added, moved or removed in
// both. The entry number equals the position up to 28, then jumps: position 29 is entry 38. With
// too few rows the rest would be zero-filled and carry a null factory.
const TBuiltinPreset kBrushes[kBuiltinBrushCount] = {
    {0, &CBrushInfo::PresetPen, nullptr},
    {1, &CBrushInfo::PresetPenFade, nullptr},
    {2, &CBrushInfo::PresetPencil, nullptr},
    {3, &CBrushInfo::PresetPencilCanvas, nullptr},
    {4, &CBrushInfo::PresetPencilSketch, nullptr},
    {5, &CBrushInfo::PresetEraser, nullptr},
    {6, &CBrushInfo::PresetAirBrush50, nullptr},
    {7, &CBrushInfo::PresetAirBrush100, nullptr},
    {8, &CBrushInfo::PresetWatercolor, nullptr},
    {9, &CBrushInfo::PresetWatercolorBleeding, nullptr},
    {10, &CBrushInfo::PresetBlur, nullptr},
    {11, &CBrushInfo::PresetSmudge, nullptr},
    {12, &CBrushInfo::PresetMix, nullptr},
    {13, &CBrushInfo::PresetMix2, nullptr},
    {14, &CBrushInfo::PresetEdgePen, nullptr},
    {15, &CBrushInfo::PresetEdgePen2, nullptr},
    {16, &CBrushInfo::PresetFlatBrush, "bb_hirafude_rnd.png"},
    {17, &CBrushInfo::PresetLeaf, "bb_leaf.png"},
    {18, &CBrushInfo::PresetLeaf2, "bb_leaf2.png"},
    {19, &CBrushInfo::PresetFlower, "bb_flower.png"},
    {20, &CBrushInfo::PresetParticle, "bb_particle.png"},
    {21, &CBrushInfo::PresetStar, "bb_star.png"},
    {22, &CBrushInfo::PresetStar2, "bb_star2.png"},
    {23, &CBrushInfo::PresetStar3, "bb_star3.png"},
    {24, &CBrushInfo::PresetStalk, "bb_stalk.png"},
    {25, &CBrushInfo::PresetStalk2, "bb_stalk2.png"},
    {26, &CBrushInfo::PresetStalk3, "bb_stalk3.png"},
    {27, &CBrushInfo::PresetArrow, "bb_arrow.png"},
    {28, &CBrushInfo::PresetRaimon, "bb_ramen.png"},
    {38, &CBrushInfo::PresetBitmap1, "bb_inkthistle.png"},
    {39, &CBrushInfo::PresetBitmap2, "bb_inkthistle2.png"},
    {40, &CBrushInfo::PresetBitmap3, "bb_inkthistle3.png"},
};

const TNameRow kBrushNames[kBuiltinBrushCount] = {
    {kNameMessage, kBrushMsgPen, -1, nullptr},
    {kNameMessage, kBrushMsgPenFade, -1, nullptr},
    {kNameMessage, kBrushMsgPencil, -1, nullptr},
    {kNameMessage, kBrushMsgPencil, kBrushMsgCanvas, nullptr},
    {kNameMessage, kBrushMsgPencil, kBrushMsgSketchbook, nullptr},
    {kNameMessage, kBrushMsgEraser, -1, nullptr},
    {kNameMessage, kBrushMsgAirBrush, -1, nullptr},
    {kNameMessage, kBrushMsgAirBrush, -1, nullptr},
    {kNameMessage, kBrushMsgWatercolor, -1, nullptr},
    {kNameMessage, kBrushMsgWatercolor, kBrushMsgBleeding, nullptr},
    {kNameMessage, kBrushMsgBlur, -1, nullptr},
    {kNameMessage, kBrushMsgSmudge, -1, nullptr},
    {kNameEdit, kBrushEditMix, -1, nullptr},
    {kNameEdit, kBrushEditMix, -1, "2"},
    {kNameEdit, kBrushEditEdgePen, -1, nullptr},
    {kNameEdit, kBrushEditEdgePen, -1, "2"},
    {kNameMessage, kBrushMsgFlatBrush, -1, nullptr},
    {kNameMessage, kBrushMsgLeaf, -1, nullptr},
    {kNameMessage, kBrushMsgLeaf, -1, "2"},
    {kNameMessage, kBrushMsgFlower, -1, nullptr},
    {kNameMessage, kBrushMsgParticle, -1, nullptr},
    {kNameMessage, kBrushMsgStar, -1, nullptr},
    {kNameMessage, kBrushMsgStar, -1, "2"},
    {kNameMessage, kBrushMsgStar, -1, "3"},
    {kNameMessage, kBrushMsgStalk, -1, nullptr},
    {kNameMessage, kBrushMsgStalk, -1, "2"},
    {kNameMessage, kBrushMsgStalk, -1, "3"},
    {kNameMessage, kBrushMsgArrow, -1, nullptr},
    {kNameMessage, kBrushMsgRaimon, -1, nullptr},
    // Not translated.
    {kNameLiteral, 0, -1, "Inkthistle"},
    {kNameLiteral, 0, -1, "Inkthistle2"},
    {kNameLiteral, 0, -1, "Inkthistle3"},
};

const TBuiltinPreset kErasers[kBuiltinEraserCount] = {
    {0, &CBrushInfo::PresetEraserCanvas, nullptr},
    {1, &CBrushInfo::PresetEraserSketch, nullptr},
};

// Joins the parts without a separator, in the order text, message suffix, literal suffix: if the
// text for kBrushEditMix were "Mix", its row with "2" would give "Mix2".
QString NameOf(const TNameRow& row)
{
    if (row.source == kNameLiteral)
        return QString::fromLatin1(row.suffix);
    QString s = row.source == kNameEdit ? trBrushEdit(row.id) : trBrushMessage(row.id);
    if (row.suffixId >= 0)
        s += trBrushMessage(row.suffixId);
    if (row.suffix)
        s += QString::fromLatin1(row.suffix);
    return s;
}

}  // namespace

// Outside any namespace, as the resource initialiser must be.
static void InitTipResource() { Q_INIT_RESOURCE(brush_tips); }

void InitBrushTipResources()
{
    // The comma expression runs the registration and yields true as the initial value. A
    // function-local static is initialised once, even if several threads arrive together, so later
    // calls do nothing.
    static const bool once = (InitTipResource(), true);
    (void)once;
}

// Stores just the name; LoadBlockTexture reads the picture. An index out of range is clamped, so
// -1 writes to block 0, whereas LoadBlockTexture rejects it.
void CBrushInfo::SetBlockTextureFile(int block, const QString& fileName)
{
    blocks[std::clamp(block, 0, kBlockCount - 1)].uTextureFile = fileName;
}

// Like the other factories, it overlays a row without calling SetDefaults, so on a used brush the
// settings that the row leaves alone can survive.
void CBrushInfo::PresetPen(const QString& n) { Apply(*this, kPen, n); }
void CBrushInfo::PresetPenFade(const QString& n)
{
    Apply(*this, kPen, n);
    // Reset precedes the assignments, which it could otherwise undo.
    pressurePreset.Reset();
    pressurePreset.enabled = true;
    pressurePreset.ppStylusMul = 1.0;
    pressurePreset.ppFingerMul = 1.0;
    pressurePreset.SetFade(0.5, 0.5, 1);
    pressurePreset.SetInkPool(0, 0, 0, 0, 0, 0, 1);
}
void CBrushInfo::PresetPencil(const QString& n) { Apply(*this, kPencil, n); }
void CBrushInfo::PresetPencilCanvas(const QString& n) { Apply(*this, kPencilCanvas, n); }
void CBrushInfo::PresetPencilSketch(const QString& n) { Apply(*this, kPencilSketch, n); }
void CBrushInfo::PresetEraser(const QString& n) { Apply(*this, kEraser, n); }
void CBrushInfo::PresetAirBrush50(const QString& n) { Apply(*this, kAir50, n); }
void CBrushInfo::PresetAirBrush100(const QString& n) { Apply(*this, kAir100, n); }
void CBrushInfo::PresetWatercolor(const QString& n) { Apply(*this, kWatercolor, n); }
void CBrushInfo::PresetWatercolorBleeding(const QString& n) { Apply(*this, kBleeding, n); }
void CBrushInfo::PresetBlur(const QString& n) { Apply(*this, kBlur, n); }
void CBrushInfo::PresetSmudge(const QString& n) { Apply(*this, kSmudge, n); }
void CBrushInfo::PresetMix(const QString& n) { Apply(*this, kMix, n); }
void CBrushInfo::PresetMix2(const QString& n) { Apply(*this, kMix2, n); }
void CBrushInfo::PresetEdgePen(const QString& n) { Apply(*this, kEdge, n); }
void CBrushInfo::PresetEdgePen2(const QString& n) { Apply(*this, kEdge2, n); }
void CBrushInfo::PresetFlatBrush(const QString& n) { Apply(*this, kFlat, n); }
void CBrushInfo::PresetLeaf(const QString& n) { Apply(*this, kLeaf, n); }
// Shares the row of PresetLeaf: the two differ by name and by the tipPicture in kBrushes, which
// the factory does not pass to Apply. The star and stalk variants work the same way.
void CBrushInfo::PresetLeaf2(const QString& n) { Apply(*this, kLeaf, n); }
void CBrushInfo::PresetFlower(const QString& n) { Apply(*this, kFlower, n); }
void CBrushInfo::PresetParticle(const QString& n) { Apply(*this, kParticle, n); }
void CBrushInfo::PresetStar(const QString& n) { Apply(*this, kStar, n); }
void CBrushInfo::PresetStar2(const QString& n) { Apply(*this, kStar, n); }
void CBrushInfo::PresetStar3(const QString& n) { Apply(*this, kStar, n); }
void CBrushInfo::PresetStalk(const QString& n) { Apply(*this, kStalk, n); }
void CBrushInfo::PresetStalk2(const QString& n) { Apply(*this, kStalk, n); }
void CBrushInfo::PresetStalk3(const QString& n) { Apply(*this, kStalk, n); }
void CBrushInfo::PresetArrow(const QString& n) { Apply(*this, kArrow, n); }
void CBrushInfo::PresetRaimon(const QString& n) { Apply(*this, kRaimon, n); }
void CBrushInfo::PresetBitmap1(const QString& n) { Apply(*this, kBitmap1, n); }
void CBrushInfo::PresetBitmap2(const QString& n) { Apply(*this, kBitmap2, n); }
void CBrushInfo::PresetBitmap3(const QString& n) { Apply(*this, kBitmap3, n); }
void CBrushInfo::PresetEraserCanvas(const QString& n) { Apply(*this, kEraserCanvas, n); }
void CBrushInfo::PresetEraserSketch(const QString& n) { Apply(*this, kEraserSketch, n); }

// Takes a table position, not an entry number: 29 returns the row of entry 38. The pointer refers
// to a constant table and stays valid for the whole run.
const TBuiltinPreset* BuiltinBrushPreset(int i)
{
    return i >= 0 && i < kBuiltinBrushCount ? &kBrushes[i] : nullptr;
}

const TBuiltinPreset* BuiltinEraserPreset(int i)
{
    return i >= 0 && i < kBuiltinEraserCount ? &kErasers[i] : nullptr;
}

// Takes the entry number, unlike BuiltinBrushPreset, and searches for its position. Entry 38 is
// found at position 29; 29 to 37 match nothing and give an empty string.
QString BuiltinBrushName(int entry)
{
    for (int i = 0; i < kBuiltinBrushCount; ++i)
        if (kBrushes[i].entry == entry)
            return NameOf(kBrushNames[i]);
    return QString();
}

QString BuiltinEraserName(int i)
{
    if (i < 0 || i >= kBuiltinEraserCount)
        return QString();
    // Past the range check i is 0 or 1; a third eraser would get the sketchbook name until this
    // choice is extended.
    return trBrushMessage(kBrushMsgEraser) + trBrushMessage(i == 0 ? kBrushMsgCanvas : kBrushMsgSketchbook);
}

bool MakeBuiltinBrush(CBrushInfo& brush, int i)
{
    // The row is looked up before the brush is touched, so an index out of range leaves the brush
    // as it was.
    const TBuiltinPreset* p = BuiltinBrushPreset(i);
    if (!p)
        return false;
    brush.SetDefaults();
    (brush.*(p->factory))(NameOf(kBrushNames[i]));
    return true;
}

bool MakeBuiltinEraser(CBrushInfo& brush, int i)
{
    // The index picks both the factory here and the name in BuiltinEraserName, so the order of
    // kErasers must agree with that function.
    const TBuiltinPreset* p = BuiltinEraserPreset(i);
    if (!p)
        return false;
    brush.SetDefaults();
    (brush.*(p->factory))(BuiltinEraserName(i));
    return true;
}
