/*
 * Builds the status bar's strings from a TStatusInputs snapshot: pointer position, pixel values,
 * tool hint, move offset and drag size. Each function only reads its inputs and keeps no state, so
 * they can be called in any order. Coordinates pass through the small helpers below, which settle
 * rounding and out-of-range values before the text is put together. Within a function, later
 * conditions often overwrite earlier results, so the order of the tests is their priority.
 */
#include "canvas/status_text.h"

#include <cmath>
#include <cstdlib>

#include "core/tile/tiled_average.h"
#include "brush/base/brush_kind.h"
#include "core/util/text_helpers.h"
#include "document/layer.h"
#include "document/layer_mask.h"
#include "i18n/status_texts.h"

namespace {

QString Pair(int x, int y) { return QStringLiteral("( ") + IntToWString(x) + QStringLiteral(", ") + IntToWString(y) + QStringLiteral(" )"); }

// Whole values that fit an int; NaN reads as 0 and values beyond the range saturate.
int ToInt(double v)
{
    // Only NaN differs from itself, and casting it to int would be undefined.
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0)
        return 2147483647;
    // The lower limit is -2147483647, not the smallest int, so std::abs of any result still fits;
    // DragSizeText relies on that.
    if (v <= -2147483647.0)
        return -2147483647;
    return int(v);
}
// Floor keeps pixels left of and above the origin apart from pixel 0: -0.5 gives -1, where a plain
// cast would give 0.
int FloorInt(double v) { return ToInt(std::floor(v)); }
int RoundAway(double v) { return ToInt(std::round(v)); }  // halves away from zero

// Snap ruler kinds.
constexpr int kSnapParallel = 1, kSnapVanishing = 3, kSnapCurve = 6;

}  // namespace

// Brush and dot tools show the unsnapped pixel under the pointer. Fill and selection tools work on
// pixel edges, so they round to the nearest: 10.6 reads 11 there and 10 elsewhere. If both tests
// hold, the second wins.
QString PositionText(const TStatusInputs& in)
{
    int x = FloorInt(in.pointerSnapped.x), y = FloorInt(in.pointerSnapped.y);
    if (in.tool.IsBrushStrokeTool() || in.tool.IsDotTool()) {
        x = FloorInt(in.pointerCanvas.x);
        y = FloorInt(in.pointerCanvas.y);
    }
    if (in.tool.IsFillKind() || in.tool.IsSelectKind()) {
        x = RoundAway(in.pointerSnapped.x);
        y = RoundAway(in.pointerSnapped.y);
    }
    return Pair(x, y);
}

QString PixelInfoText(const TStatusInputs& in)
{
    const CLayer* layer = in.layer;
    if (!layer)
        return QString();
    const int x = FloorInt(in.pointerCanvas.x), y = FloorInt(in.pointerCanvas.y), r = in.spoitRadius;
    const auto num = [](int64_t v) { return IntToWString(int32_t(v)); };
    QString text;
    // The star marks values averaged over a radius rather than read from one pixel.
    if (r > 0)
        text += QStringLiteral("* ");
    const uint32_t c = in.pickedColour;
    text += QStringLiteral("RGB [ ") + num((c >> 16) & 0xFF) + QStringLiteral(", ") + num((c >> 8) & 0xFF) +
            QStringLiteral(", ") + num(c & 0xFF) + QStringLiteral(" ]");

    // Layer tiles are addressed from the layer's own corner: canvas x 120 on a layer offset by 100
    // reads its column 20.
    const int lx = x - layer->GetOffsetX(), ly = y - layer->GetOffsetY();
    const QString name = QStringLiteral("   ") + layer->GetNameRef();
    switch (layer->GetKind()) {
    case kLayer64bpp: {
        const uint64_t p = koru::GetTiledPixelAveraged64(layer->GetTiles64(), lx, ly, r);
        // Each channel takes 16 bits, with alpha on top. The text gives the high byte first and
        // then the full value, so 32896 appears as 128 and as 32896.
        const int64_t R = (p >> 32) & 0xFFFF, G = (p >> 16) & 0xFFFF, B = p & 0xFFFF, A = p >> 48;
        text += QStringLiteral(" RGB/A [ ") + num(R >> 8) + QStringLiteral(", ") + num(G >> 8) + QStringLiteral(", ") +
                num(B >> 8) + QStringLiteral(" / ") + num(A >> 8) + QStringLiteral(" ]") + QStringLiteral(" = [ ") +
                num(R) + QStringLiteral(", ") + num(G) + QStringLiteral(", ") + num(B) + QStringLiteral(" / ") +
                num(A) + QStringLiteral(" ]");
        break;
    }
    case kLayer32bpp: {
        const uint32_t p = koru::GetTiledPixelAveraged32(layer->GetTiles32(), lx, ly, r);
        text += name + QStringLiteral(" RGB/A [ ") + num((p >> 16) & 0xFF) + QStringLiteral(", ") +
                num((p >> 8) & 0xFF) + QStringLiteral(", ") + num(p & 0xFF) + QStringLiteral(" / ") + num(p >> 24) +
                QStringLiteral(" ]");
        break;
    }
    case kLayer8bpp: {
        const int v = koru::GetTiledPixelAveraged8(layer->GetTiles8(), lx, ly, r);
        // Integer division drops the fraction: 128 gives 50%, 127 gives 49%.
        text += name + QStringLiteral(" [ ") + num(v) + QStringLiteral(" , ") + num(v * 100 / 255) +
                QStringLiteral("% ]");
        break;
    }
    case kLayer1bpp:
        text += name + (koru::GetTiledPixelAveraged1(layer->GetTiles1(), lx, ly, r) ? QStringLiteral(" [1]")
                                                                                    : QStringLiteral(" [0]"));
        break;
    default:
        break;
    }

    if (const CLayerMask* mask = layer->GetMask()) {
        // The mask has its own offset, so the position is taken from the canvas again and not from
        // lx and ly. A value of 32768 shows as 128 and 50%.
        const int v = koru::GetTiledPixelAveraged16(mask->GetImage(), x - mask->GetOffsetX(), y - mask->GetOffsetY(), r);
        text += QStringLiteral("    Mask: [ ") + num(v >> 8) + QStringLiteral(" , ") + num(int64_t(v) * 100 / 65535) +
                QStringLiteral("% ]");
    }

    text += QStringLiteral("  ") + textStatusW(in.spoitSource == 0 ? 35 : 34);

    if (in.liquifyMap) {
        uint64_t d = 0;
        in.liquifyMap->GetPixel(&d, lx, ly);
        if (d) {
            // Both displacements share one 64-bit value, x in the low half and y in the high half,
            // as signed numbers with 16 fraction bits: 98304 reads 1.5 and -32768 reads -0.5. An
            // all-zero value means no displacement and adds no text.
            const int32_t dx = int32_t(uint32_t(d)), dy = int32_t(uint32_t(d >> 32));
            text += QStringLiteral(" Liq( ") + DoubleToWString(dx / 65536.0, 4) + QStringLiteral(", ") +
                    DoubleToWString(dy / 65536.0, 4) + QStringLiteral(" )");
        }
    }
    return text;
}

// Each matching condition replaces the text set before it, so the last match wins: a locked layer
// hides the tool hints, and an active transform clears everything. Moving a test changes its
// priority.
QString HintText(const TStatusInputs& in)
{
    if (!in.layer)
        return QString();
    const TToolState& t = in.tool;
    QString text;
    if (t.IsBrushTool()) {
        static constexpr int kReadinessText[] = {13, 14, 15, 16, 17, kStatusReasonFolder};
        // A readiness outside 0 to 5 is treated as 0, which keeps the table index in range.
        const int readiness = in.strokeReadiness >= 0 && in.strokeReadiness <= 5 ? in.strokeReadiness : 0;
        text = textStatusW(kReadinessText[readiness]);
        // The edge pen's hints only while the brush can paint: a refusal keeps its reason.
        if (readiness == 0 && (in.brushKind == kBrushEdge || in.brushKind == kBrushEdge2))
            text = textStatusW(in.brushAlpha == 1.0 && !in.brushPressTrans ? 18 : 19);
    }
    if (t.IsSelectKind() && !t.IsSelectPenTool())
        text = textStatusW(20);
    if (in.spaceCtrl || in.spaceCtrlAlt) {
        text = textStatusW(in.spaceCtrl ? 24 : 25);
        // The zoom direction adds to the key hint instead of replacing it; values other than 0 and
        // 1 add nothing.
        if (in.zoomDir == 0)
            text += textStatusW(26);
        else if (in.zoomDir == 1)
            text += textStatusW(27);
    }
    if (t.IsDivTool())
        text = textStatusW(31);
    if (in.snapSetup) {
        if (in.snapKind == kSnapVanishing)
            text = textStatusW(28);
        else if (in.snapKind == kSnapCurve)
            text = in.snapPointCount == 0 ? textStatusW(30) : QString();
        else if (in.snapKind == kSnapParallel)
            text = textStatusW(22);
    } else if (in.snapKind == kSnapCurve && !in.snapVerticesFixed) {
        text = textStatusW(29);
    }
    if (t.IsGradTool() || t.IsMoveTool())
        text = textStatusW(23);
    if (t.IsBrushTool() && in.brushKind == kBrushScript && in.scriptBasePoint)
        text = textStatusW(32);
    if (in.layer->IsLocked() && t.IsLayerEditTool())
        text = textStatusW(21);
    if (in.transformActive)
        text.clear();
    return text;
}

QString MoveOffsetText(const TStatusInputs& in)
{
    // Separates no move at all, which gives an empty string, from a move of zero, which shows as (
    // 0, 0 ).
    bool any = false;
    int dx = 0, dy = 0;
    if (in.movingSelection) {
        // Adding a half before the floor rounds to the nearest pixel, halves upwards: from 10 to
        // 12.5 gives 3, from 10 to 9.5 gives 0.
        dx = FloorInt(in.pointerCanvas.x + 0.5 - in.pressCanvas.x);
        dy = FloorInt(in.pointerCanvas.y + 0.5 - in.pressCanvas.y);
        any = true;
    }
    if (in.transformActive) {
        dx = ToInt(in.transformOffsetX);
        dy = ToInt(in.transformOffsetY);
        any = true;
    }
    if (in.movingLayers) {
        dx = in.pendingMoveX;
        dy = in.pendingMoveY;
        any = true;
    }
    return any ? QStringLiteral("-> ") + Pair(dx, dy) : QString();
}

QString DragSizeText(const TStatusInputs& in)
{
    const TToolState& t = in.tool;
    const bool constrain = (t.IsFillKind() && in.fillConstrain) || (t.IsSelectKind() && in.selectConstrain);
    const bool centred = (t.IsFillKind() && in.fillFromCentre) || (t.IsSelectKind() && in.selectFromCentre);
    if (constrain || centred) {
        double dx = in.pointerSnapped.x - in.pressSnapped.x, dy = in.pointerSnapped.y - in.pressSnapped.y;
        if (constrain) {
            // The smaller component takes the larger's length; 0 counts as negative.
            if (std::fabs(dx) > std::fabs(dy))
                dy = dy > 0 ? std::fabs(dx) : -std::fabs(dx);
            else
                dx = dx > 0 ? std::fabs(dy) : -std::fabs(dy);
        }
        // The press point is the middle of the shape, so the drag covers half of it: (30, 20)
        // reads 60 by 40.
        if (centred) {
            dx *= 2;
            dy *= 2;
        }
        return QStringLiteral(" ") + Pair(std::abs(ToInt(dx)), std::abs(ToInt(dy)));
    }
    const int x0 = ToInt(in.pressSnapped.x), y0 = ToInt(in.pressSnapped.y);
    const int x1 = ToInt(in.pointerSnapped.x), y1 = ToInt(in.pointerSnapped.y);
    // The size is truncated from the exact difference, not taken from the corners shown: 0.6 to
    // 2.5 gives 1 between corners 0 and 2.
    const int w = std::abs(ToInt(in.pointerSnapped.x - in.pressSnapped.x));
    const int h = std::abs(ToInt(in.pointerSnapped.y - in.pressSnapped.y));
    // A dpi of 0 gives 0 cm instead of a division by zero; 300 pixels at 300 dpi give 2.54 cm.
    const double wc = in.dpi ? w * 2.54 / in.dpi : 0.0, hc = in.dpi ? h * 2.54 / in.dpi : 0.0;
    return QStringLiteral(" ") + Pair(x0, y0) + QStringLiteral(" - ") + Pair(x1, y1) + QStringLiteral(" = ") +
           Pair(w, h) + QStringLiteral(" px = ") + QStringLiteral("( ") + DoubleToWString(wc, 2) +
           QStringLiteral(", ") + DoubleToWString(hc, 2) + QStringLiteral(" ) cm ");
}
