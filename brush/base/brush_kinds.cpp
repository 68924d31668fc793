// The option list of each brush kind and the conversions of older option layouts.

#include "brush/base/brush_info.h"

namespace {

// The offset is stored beside the value and never added to it here. Rotation rows therefore hold
// 0..100 with an offset of -50, and their default of 50 stands for zero.
struct TOptionRow {
    const char* caption;
    int32_t min, max, def, offset;
    bool severalTips;
};

struct TKindOptions {
    int kind;
    int count;
    TOptionRow rows[TBrushOptions::kMaxOptions];
    // Followed one level only: the kind named must have rows of its own, and at least count of
    // them.
    int rowsOf = -1;  // when set, the rows are the first count rows of that kind
};

// Row order is a contract, because values are read elsewhere by bare index and the legacy
// conversions write to fixed slots. A kind without an entry has no options.
const TKindOptions kKindOptions[] = {
    {kBrushWatercolour, 2, {{"混ざりやすさ", 0, 100, 70, 0, false}, {"色補充", 0, 100, 30, 0, false}}},
    {kBrushEraser, 1, {{"貫通消し", 0, 1, 0, 0, false}}},
    {kBrushEdge, 2, {{"ふち幅 (%)", 5, 80, 25, 0, false}, {"色の入れ替え", 0, 1, 0, 0, false}}},
    {kBrushEdge2, 2, {{"ふち幅 (px)", 1, 100, 2, 0, false}, {"色の入れ替え", 0, 1, 0, 0, false}}},
    {kBrushBlur, 1, {{"ぼかし量", 0, 100, 40, 0, false}}},
    {kBrushFinger, 1, {{"柔らかさ", 0, 100, 50, 0, false}}},
    {kBrushBitmap, 9,
     {{"描画間隔", 2, 100, 50, 0, false},
      {"沿って回転", 0, 1, 1, 0, false},
      {"回転角", 0, 100, 50, -50, false},
      {"ランダム回転", 0, 100, 0, 0, false},
      {"前景色の適用", 0, 1, 1, 0, false},
      {"色ジッター", 0, 100, 0, 0, false},
      {"色相ジッター", 0, 100, 0, 0, false},
      {"ランダム回転2", 0, 100, 0, 0, false},
      {"ランダム素材", 0, 1, 0, 0, true}}},
    {kBrushBitmapWc, 8,
     {{"描画間隔", 2, 100, 25, 0, false},
      {"沿って回転", 0, 1, 1, 0, false},
      {"回転角", 0, 100, 50, -50, false},
      {"ランダム回転", 0, 100, 0, 0, false},
      {"混ざりやすさ", 0, 100, 70, 0, false},
      {"色補充", 0, 100, 30, 0, false},
      {"ランダム回転2", 0, 100, 0, 0, false},
      {"ランダム素材", 0, 1, 0, 0, true}}},
    {kBrushScatter, 9,
     {{"散布強さ", 1, 100, 20, 0, false},
      {"粒子サイズ", 5, 100, 30, 0, false},
      {"粒子ランダム", 0, 100, 20, 0, false},
      {"沿って回転", 0, 1, 1, 0, false},
      {"回転角", 0, 100, 50, -50, false},
      {"ランダム回転", 0, 100, 100, 0, false},
      {"前景色の適用", 0, 1, 1, 0, false},
      {"色ジッター", 0, 100, 40, 0, false},
      {"色相ジッター", 0, 100, 0, 0, false}}},
    {kBrushScatterWc, 8,
     {{"散布強さ", 1, 100, 80, 0, false},
      {"粒子サイズ", 5, 100, 50, 0, false},
      {"粒子ランダム", 0, 100, 20, 0, false},
      {"沿って回転", 0, 1, 1, 0, false},
      {"回転角", 0, 100, 50, -50, false},
      {"ランダム回転", 0, 100, 100, 0, false},
      {"混ざりやすさ", 0, 100, 70, 0, false},
      {"色補充", 0, 100, 30, 0, false}}},
    // The scatter mix takes the first six options of the scatter watercolour.
    {kBrushScatterMix, 6, {}, kBrushScatterWc},
    {kBrushPattern, 2, {{"前景色の適用", 0, 1, 0, 0, false}, {"トーン化する", 0, 1, 0, 0, false}}},
    {kBrushRoller, 6,
     {{"前景色の適用", 0, 1, 1, 0, false},
      {"色相", 0, 100, 0, 0, false},
      {"色相ジッター", 0, 100, 0, 0, false},
      {"一巡だけ描画", 0, 1, 0, 0, false},
      {"繰り返し描画", 0, 1, 1, 0, true},
      {"ランダム描画", 0, 1, 0, 0, true}}},
};

const TKindOptions* FindKindOptions(int kind)
{
    for (const TKindOptions& k : kKindOptions)
        if (k.kind == kind)
            return &k;
    return nullptr;
}

}  // namespace

void CBrushInfo::SetKind(int newKind)
{
    // Choosing the current kind again leaves its edited option values alone instead of returning
    // them to the defaults.
    if (newKind < 0 || newKind > kBrushUnified || newKind == kind)
        return;
    kind = newKind;
    options.count = 0;
    if (const TKindOptions* k = FindKindOptions(newKind)) {
        // For the scatter mix this reads the scatter watercolour rows but stops after six, so
        // slots 6 and 7 keep what they held.
        const TKindOptions* source = k->rowsOf >= 0 ? FindKindOptions(k->rowsOf) : k;
        options.count = k->count;
        for (int i = 0; i < k->count; ++i) {
            const TOptionRow& r = source->rows[i];
            options.Set(i, r.caption, r.min, r.max, r.def, r.offset, r.severalTips);
        }
    }
    // Covers kinds 12 to 15 and relies on their being consecutive. SetKind does not switch the
    // source off again when a later kind is chosen.
    if (newKind >= kBrushBitmapWc && newKind <= kBrushScatterMix)
        blocks[0].uOpacityControl.enabled[kInputPressure] = true;
}

// Does not consult the option table, so a kind that has rows there would end up with an empty
// list; such kinds go through SetKind.
void CBrushInfo::SetKindPlain(int k)
{
    if (kind == k)
        return;
    kind = k;
    options.count = 0;
}

void CBrushInfo::SetKind20()
{
    if (kind != kBrushLiquify)
        kind = kBrushLiquify;
    // From here on everything runs even when the kind was already set, so each call puts the
    // liquify values back to their defaults.
    options.count = 0;
    options.kind20Values[0] = 0;
    options.kind20Values[1] = 10;
    options.kind20Values[2] = 100;
    options.kind20Values[3] = 1;
    options.kind20Flag = false;
}

// Makes room for the rotation angle at slot 2 and moves the later options up by one. The old
// rotation switch becomes a strength: old values 25, 1, 1, 0, 10, 20 turn into 25, 1, 50, 100, 0,
// 10, 20. Run it once per brush, since a second pass would shift and multiply again.
void CBrushInfo::ConvertLegacyBitmap()
{
    // The copy is needed because each slot is overwritten before its old value has been moved on.
    const TBrushOptions old = options;
    int32_t* v = options.value;
    v[2] = 50;
    v[3] = old.value[2] * 100;
    v[4] = old.value[3];
    v[5] = old.value[4];
    v[6] = old.value[5];
}

// The same shift with one option fewer to move; slots 6 and 7 are left as they are.
void CBrushInfo::ConvertLegacyBitmapWc()
{
    const TBrushOptions old = options;
    int32_t* v = options.value;
    v[2] = 50;
    v[3] = old.value[2] * 100;
    v[4] = old.value[3];
    v[5] = old.value[4];
}

// Two options are inserted here, following the stroke (off) and the angle (50), so later ones move
// up by two. An old switch of 1 in slot 3 becomes 100 in slot 5.
void CBrushInfo::ConvertLegacyScatter()
{
    const TBrushOptions old = options;
    int32_t* v = options.value;
    v[3] = 0;
    v[4] = 50;
    v[5] = old.value[3] * 100;
    v[6] = old.value[4];
    v[7] = old.value[5];
    v[8] = old.value[6];
}

void CBrushInfo::ConvertLegacyScatterWc()
{
    const TBrushOptions old = options;
    int32_t* v = options.value;
    v[3] = 0;
    v[4] = 50;
    v[5] = old.value[3] * 100;
    // The last slot moved, as this kind has eight options where the plain scatter has nine.
    v[6] = old.value[4];
    v[7] = old.value[5];
}
