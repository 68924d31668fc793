/*
 * Resets a brush's settings, limits its sizes and answers questions that painting and editing code
 * would otherwise work out from raw fields. The constructor runs two resets that share the work:
 * one covers the blocks and their header, the other the serial, kind and top-level values. Most
 * predicates start from the kind, then look at the option list or a block's flags, because the
 * meaning of an option slot depends on the kind. Row and block arguments index the block array
 * unchecked except in the swap, so callers must pass 0..2. Free functions at the end map blend
 * modes to list positions and colours to grey.
 */
#include "brush/base/brush_info.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>

namespace {

// Tells brush records apart within one run; nothing orders other memory by it.
std::atomic<int32_t> g_serialCounter{0};

double ClampRadius(double r)
{
    // NaN becomes the lower bound.
    return r > 0.1 ? (r < 2000.0 ? r : 2000.0) : 0.1;
}

// NaN fails the first comparison and gives 0.
double Clamp01(double v) { return v > 0.0 ? (v < 1.0 ? v : 1.0) : 0.0; }

}  // namespace

CBrushInfo::CBrushInfo()
{
    ResetUnified();
    SetDefaults();
}

// A snapshot only: another thread may take this number before the caller uses it.
int32_t CBrushInfo::PeekSerialCounter() { return g_serialCounter.load(std::memory_order_relaxed); }

void CBrushInfo::SetDefaults()
{
    // fetch_add returns the value before the increment, so the first brush gets 0. Resetting the
    // same brush again gives it a different serial.
    serial = g_serialCounter.fetch_add(1, std::memory_order_relaxed);
    kind = kBrushPen;
    // Only the count is cleared; captions, ranges and values of the earlier kind stay in their
    // slots.
    options.count = 0;
    name = QStringLiteral("NONAME");
    curR = R = 10.0;
    group = -1;
    blend = 1;
    minR = 0.0;
    alpha = 1.0;
    control = 1.0;
    correction = -1;
    curveTablesBuilt = false;
    pressurePreset.enabled = false;
    pressurePreset.Reset();
}

void CBrushInfo::ResetUnified()
{
    uDest = kDestColor;
    uOrder = kOrderAbove;
    uEraser = false;
    uEraseThrough = false;
    for (int i = 0; i < kBlockCount; ++i) {
        blocks[i].SetDefaults();
        // Runs after the block's own reset, so block 0 alone ends up enabled whatever that reset
        // leaves here.
        blocks[i].uEnabled = i == 0;
    }
}

// ---- Size and opacity ----

void CBrushInfo::SetRadius(double r, bool alsoBase)
{
    // The base takes the already limited value: 5000 with alsoBase stores 2000 in both curR and R.
    curR = ClampRadius(r);
    if (alsoBase)
        R = curR;
}

void CBrushInfo::SetCurrentRadius(double r) { curR = ClampRadius(r); }

void CBrushInfo::SetMinRadius(double f) { minR = Clamp01(f); }

// No clamping happens here, so the caller keeps r and minRadius in range. The speed source is not
// touched, so the size may still vary with speed when pressWidth is false.
void CBrushInfo::SetSimple(double r, bool pressWidth, bool pressTrans, double minRadius)
{
    curR = R = r;
    blocks[0].uSizeControl.enabled[kInputPressure] = pressWidth;
    blocks[0].uOpacityControl.enabled[kInputPressure] = pressTrans;
    minR = minRadius;
}

// Interpolates between the minimum radius r * minR and the full r. With r = 10, minR = 0.2 and a
// control result of 0.5 this gives 0.5 * (10 - 2) + 2 = 6. When neither source is enabled, minR
// has no effect.
double CBrushInfo::RadiusFor(int block, double r, double p, double speed) const
{
    const TInputControl& c = blocks[block].uSizeControl;
    if (!c.enabled[kInputPressure] && !c.enabled[kInputSpeed])
        return r;
    const double e = EvaluateControl(c, p, speed);
    return e * (r - r * minR) + r * minR;
}

// Speed is held at 0.5, so a control that also listens to speed is evaluated at that one point.
double CBrushInfo::RadiusAtPressure(double p) const { return RadiusFor(0, curR, p, 0.5); }

double CBrushInfo::FullRadius(int block) const { return RadiusFor(block, curR, 1.0, 0.5); }

double CBrushInfo::ApplyControl(double x) const
{
    // Caught before pow, which returns NaN for a negative base with a fractional exponent. Values
    // above 1 are not limited; with control 2, an x of 0.5 becomes 0.25.
    if (x < 0.0)
        return 0.0;
    if (control == 1.0)
        return x;
    return std::pow(x, control);
}

// ---- Kind tests ----

bool CBrushInfo::KindUsesBitmapFile(int k) { return (k >= 11 && k <= 15) || k == 17 || k == 18 || k == 19; }
// The literals in these tests are kBrush values, so renumbering that enum changes their answers
// without a compile error.
bool CBrushInfo::KindUsesTexture(int k) { return (k >= 0 && k <= 3) || (k >= 11 && k <= 14) || k == 19; }
bool CBrushInfo::KindUsesSoftEdge(int k) { return k == 2 || k == 3 || k == 9 || k == 17 || k == 19; }
bool CBrushInfo::KindHasEntryExit(int k)
{
    return (k >= 0 && k <= 3) || k == 5 || k == 6 || k == 11 || k == 12 || k == 19;
}

bool CBrushInfo::MixesCanvasColour() const { return kind == 2 || kind == 12 || kind == 14 || kind == 19; }

bool CBrushInfo::BlendSelectable() const { return !(kind == 3 || kind == 7 || kind == 8 || kind == 9 || kind == 15); }

bool CBrushInfo::IsEraseThrough() const
{
    // Option 0 is the erase-through switch for this kind only; other kinds keep something else
    // there, hence the kind test first.
    if (kind == kBrushEraser)
        return options.value[0] == 1;
    return kind == kBrushUnified && uEraser && uEraseThrough;
}

bool CBrushInfo::AppliesForeground() const
{
    // The same switch sits at a different index in each kind. The indices follow the row order in
    // kKindOptions and must move with it.
    switch (kind) {
    case kBrushBitmap: return options.value[4] > 0;
    case kBrushScatter: return options.value[6] > 0;
    case kBrushRoller: return options.value[0] > 0;
    default: return false;
    }
}

bool CBrushInfo::IsOpaqueEdge() const
{
    return IsEdgeKind() && alpha == 1.0 && !blocks[0].uOpacityControl.enabled[kInputPressure];
}

bool CBrushInfo::IsSoftDab() const
{
    if (kind == kBrushAir || kind == kBrushWatercolour)
        return true;
    return (kind == kBrushEraser || kind == kBrushUnified) && FirstTip().uSoftEdge;
}

// Differs from IsSoftDab: watercolour needs the soft edge flag here but not there, while blur,
// finger and liquify count here and not there. The block must have at least one tip, since front()
// on an empty list is undefined.
bool CBrushInfo::UsesSoftProfile(int block) const
{
    switch (kind) {
    case kBrushAir:
    case kBrushBlur:
    case kBrushFinger:
    case kBrushLiquify:
        return true;
    case kBrushWatercolour:
    case kBrushEraser:
    case kBrushPattern:
        return blocks[block].tips.front().uSoftEdge;
    case kBrushUnified:
        return blocks[block].tips.front().uSoftEdge && blocks[block].tips.front().softProfile == 0;
    default:
        return false;
    }
}

bool CBrushInfo::UsesScatter(int block) const
{
    if (IsScatterKind())
        return true;
    return kind == kBrushUnified && blocks[block].IsScatterEnabled();
}

// Tests the kind passed in, not the brush's own. Only -1 in both coordinates means unset, so (-1,
// 40) counts as a point.
bool CBrushInfo::HasScriptBasePoint(int k) const
{
    return k == kBrushScript && options.useBase && (options.basePoint[0] != -1 || options.basePoint[1] != -1);
}

// ---- Blocks ----

void CBrushInfo::BuildCurveTables()
{
    // Disabled blocks get tables too, so enabling one later finds them built.
    for (TUnifiedBrushParams& b : blocks)
        for (int i = 0; i < TUnifiedBrushParams::kTableControlCount; ++i)
            b.TableControls(i)->BuildTables();
    curveTablesBuilt = true;
}

void CBrushInfo::ReleaseCurveTables()
{
    // Makes a second release do nothing.
    if (!curveTablesBuilt)
        return;
    for (TUnifiedBrushParams& b : blocks)
        for (int i = 0; i < TUnifiedBrushParams::kTableControlCount; ++i)
            b.TableControls(i)->ReleaseTables();
    curveTablesBuilt = false;
}

void CBrushInfo::SwapBlocks(int a, int b)
{
    // Clamping comes before the comparison: 5 and 7 both become 2 and nothing is swapped, while -1
    // and 5 swap blocks 0 and 2.
    a = std::clamp(a, 0, kBlockCount - 1);
    b = std::clamp(b, 0, kBlockCount - 1);
    if (a == b || !blocks[a].uEnabled || !blocks[b].uEnabled)
        return;
    std::swap(blocks[a], blocks[b]);
}

int CBrushInfo::EnabledBlockCount() const
{
    int n = 0;
    for (const TUnifiedBrushParams& b : blocks)
        n += b.uEnabled ? 1 : 0;
    return n;
}

// ---- Editor predicates ----

const TBrushTip* CBrushInfo::TipOf(int row, int col) const
{
    const std::vector<TBrushTip>& tips = blocks[row].tips;
    // A column outside the list gives null, which the tip predicates turn into false. The pointer
    // is valid only until the tip list changes.
    return (col >= 0 && col < int(tips.size())) ? &tips[size_t(col)] : nullptr;
}

// The count covers all blocks and does not ask whether `row` itself is enabled.
bool CBrushInfo::CanMerge(int row) const { return uDest != kDestLayer && EnabledBlockCount() >= 2 && row != 0; }

bool CBrushInfo::CanChooseMerge(int row) const { return blocks[row].uMerge <= 1 && CanMerge(row); }

bool CBrushInfo::HasHardCircleTips(int row) const
{
    // The two facts are gathered separately: one tip without a soft edge and one circle are
    // enough, and they may be different tips. An empty list gives false.
    bool allSoft = true, anyCircle = false;
    for (const TBrushTip& tip : blocks[row].tips) {
        allSoft = allSoft && tip.uSoftEdge;
        anyCircle = anyCircle || tip.uType == kTipCircle;
    }
    return !allSoft && anyCircle;
}

bool CBrushInfo::IsPlainNormal(int row) const { return !blocks[row].uPrioritizeAA && blocks[row].uDraw == kDrawNormal; }
bool CBrushInfo::DrawsNormal(int row) const { return blocks[row].uDraw == kDrawNormal; }
bool CBrushInfo::ScattersNormal(int row) const { return blocks[row].uDraw == kDrawNormal && blocks[row].uScatterEnabled; }
bool CBrushInfo::HasSeveralTips(int row) const { return blocks[row].tips.size() > 1; }

bool CBrushInfo::TipIsBmp(int row, int col) const
{
    const TBrushTip* t = TipOf(row, col);
    return t && t->uType == kTipBmp;
}

bool CBrushInfo::TipIsPath(int row, int col) const
{
    const TBrushTip* t = TipOf(row, col);
    return t && t->uType == kTipPath;
}

bool CBrushInfo::TipIsNotCircle(int row, int col) const
{
    const TBrushTip* t = TipOf(row, col);
    return t && t->uType != kTipCircle;
}

// False also covers a missing tip, so it does not prove that the tip uses the stroke colour.
bool CBrushInfo::TipHasOwnColour(int row, int col) const
{
    const TBrushTip* t = TipOf(row, col);
    return t && !t->uStrokeColor;
}

bool CBrushInfo::TipColourIsFixed(int row, int col) const
{
    const TBrushTip* t = TipOf(row, col);
    return t && t->uColor == kColorSpec;
}

bool CBrushInfo::BlockColourIsFixed(int row) const { return blocks[row].uStrokeColor == kColorSpec; }
bool CBrushInfo::PicksTipsAtRandom(int row) const { return blocks[row].uTipIndex == kTipIndexRandom; }
bool CBrushInfo::IsLayerWatercolour(int row) const
{
    return uDest == kDestLayer && blocks[row].uStrokeMix == kMixWatercolour;
}
bool CBrushInfo::IsLayerWatercolourPlain(int row) const { return IsLayerWatercolour(row) && !blocks[row].uPrioritizeAA; }
bool CBrushInfo::IsBlockUsable(int row) const { return row == 0 || uDest != kDestLayer; }

// ---- Other ----

QString CBrushInfo::ResourceKey() const
{
    return FirstTip().uFile + blocks[0].uTextureFile + options.scriptFile;
}

namespace {

// The blend list without "through", by mode.
constexpr int kBlendList[] = {1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 18, 19, 20, 21, 22};
// Modes 5 and 15 are not in the list, so positions and modes drift apart: mode 4 is at 3, mode 6
// at 4.
constexpr int kBlendListSize = int(sizeof(kBlendList) / sizeof(kBlendList[0]));

}  // namespace

// Mode 6 gives 4, or 5 when "through" occupies the first entry. An unlisted mode such as 5 lands
// on normal, so it does not survive a round trip.
int BlendToListIndex(int mode, bool withThrough)
{
    const int shift = withThrough ? 1 : 0;
    if (withThrough && mode == 0)
        return 0;
    for (int i = 0; i < kBlendListSize; ++i)
        if (kBlendList[i] == mode)
            return i + shift;
    return shift;  // normal
}

// Undoes the shift before the lookup: index 5 with "through" becomes 4 and yields mode 6. Indices
// outside the list give mode 1.
int ListIndexToBlend(int index, bool withThrough)
{
    if (withThrough) {
        if (index == 0)
            return 0;
        --index;
    }
    return (index >= 0 && index < kBlendListSize) ? kBlendList[index] : 1;
}

namespace {
// The top byte is ignored and the division truncates: 0x102030 gives (16 + 32 + 48) / 3 = 32.
int Grey(uint32_t c) { return int(((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF)) / 3; }
}  // namespace

bool IsDarkColor(uint32_t colour) { return Grey(colour) < 128; }
int InvertedGrey(uint32_t colour) { return 255 - Grey(colour); }
int InvertedGrey16(uint32_t colour)
{
    const int g = Grey(colour);
    // Shifting alone would give black 0xFF00, short of the 16-bit maximum, so it is set directly.
    // A grey of 55 gives 200 << 8 = 51200.
    return g == 0 ? 0xFFFF : (255 - g) << 8;
}
