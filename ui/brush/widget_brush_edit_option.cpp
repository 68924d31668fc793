/*
 * Maps a built-in brush kind to the captions and tooltips of its option rows. setOptionCaptions
 * treats the two edge kinds itself, because their first caption carries a unit, and looks the
 * others up in a table; the small setters skip missing labels and rows out of range. A kind found
 * in neither place changes nothing.
 */
#include "ui/brush/widget_brush_edit_option.h"

#include <QLabel>

#include <initializer_list>

#include "brush/base/brush_info.h"
#include "brush/base/brush_options.h"
#include "i18n/brush_texts.h"

namespace {

struct TCaptionRow {
    int kind;
    std::initializer_list<int> captions;  // texts of rows 0, 1, 2, ...
    int tipRowA, tipA, tipRowB, tipB;     // row and text of up to two tooltips; -1 none
};

// Tooltips are tied to row numbers, so they must move with their captions: text 56 belongs to
// caption 54, which is row 7 for kBrushBitmap but row 6 for kBrushBitmapWc.
const TCaptionRow kCaptionRows[] = {
    {kBrushEraser, {100}, -1, 0, -1, 0},
    {kBrushBlur, {12}, -1, 0, -1, 0},
    {kBrushFinger, {53}, -1, 0, -1, 0},
    {kBrushWatercolour, {14, 15}, -1, 0, -1, 0},
    {kBrushBitmap, {18, 40, 41, 42, 21, 27, 28, 54, 67}, 3, 55, 7, 56},
    {kBrushBitmapWc, {18, 40, 41, 42, 14, 15, 54, 67}, 3, 55, 6, 56},
    {kBrushScatter, {23, 24, 25, 40, 41, 42, 21, 27, 28}, -1, 0, -1, 0},
    {kBrushScatterWc, {23, 24, 25, 40, 41, 42, 14, 15}, -1, 0, -1, 0},
    {kBrushScatterMix, {23, 24, 25, 40, 41, 42}, -1, 0, -1, 0},
    {kBrushPattern, {21, 37}, -1, 0, -1, 0},
    {kBrushRoller, {21, 47, 28, 44, 45, 46}, 4, 58, 5, 57},
};

void SetCaption(QLabel* const* captions, int row, const QString& text)
{
    if (row < TBrushOptions::kMaxOptions && captions[row])
        captions[row]->setText(text);
}

// Unlike SetCaption this also checks for negative rows, since -1 marks an unused tooltip; the text
// number beside it is then not read.
void SetTip(QLabel* const* captions, int row, int text)
{
    if (row >= 0 && row < TBrushOptions::kMaxOptions && captions[row])
        captions[row]->setToolTip(trBrushEdit(text));
}

}  // namespace

void setOptionCaptions(const CBrushInfo& brush, QLabel* const* captions)
{
    if (!captions)
        return;
    if (brush.kind == kBrushEdge || brush.kind == kBrushEdge2) {
        SetCaption(captions, 0, trBrushEdit(34) + (brush.kind == kBrushEdge ? QStringLiteral(" (%)")
                                                                              : QStringLiteral(" (px)")));
        SetCaption(captions, 1, trBrushEdit(69));
        return;
    }
    for (const TCaptionRow& r : kCaptionRows) {
        if (r.kind != brush.kind)
            continue;
        int row = 0;
        for (int text : r.captions)
            SetCaption(captions, row++, trBrushEdit(text));
        SetTip(captions, r.tipRowA, r.tipA);
        SetTip(captions, r.tipRowB, r.tipB);
        return;
    }
}
