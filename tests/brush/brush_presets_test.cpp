/*
 * Compares each built-in brush and eraser with a table of expected settings. A row lists what a
 * preset sets; for the rest, CheckRow falls back on fixed defaults or on a reference brush that
 * has only been reset and given the same kind. This keeps the rows short while the unlisted
 * settings are still checked. The names are the English ones, so the tests need English as the
 * current language. The last test adds the fade settings of the second brush and indices out of
 * range.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <utility>
#include <vector>

#include "brush/base/brush_info.h"
#include "brush/base/brush_presets.h"

namespace {

// One row of the preset tables: -1 (or a null text) where the preset keeps the default.
struct TRow {
    // Passed to BuiltinBrushName, whereas the row's position is what BuiltinBrushPreset and
    // MakeBuiltinBrush take.
    int entry;
    const char* name;
    int kind;
    // Both are compared in every row; the -1 convention does not apply to them.
    double radius, minR;
    // The two go together: CheckRow looks only at pressWidth to decide whether to use both cells
    // or the reference brush.
    int pressWidth, pressTrans;  // -1: default
    double alpha;
    int softEdge;
    const char* texture;
    double effect;
    double blockOpacity;
    // Pairs of option index and value. Options not listed must keep the default of the kind.
    std::vector<std::pair<int, int>> options;
    const char* tip;
};

const std::vector<TRow>& BrushRows()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The row order must match the preset index. In "Flat Brush", {0, 10}, {1, 1}, {3, 0}
    // sets options 0, 1 and 3, while option 2 and those after 3 are expected at the kind's
    // defaults.
    static const std::vector<TRow> rows = {
        {0, "Pen", 0, 15, 0, 1, 0, 1.0, -1, nullptr, -1, -1, {}, nullptr},
        {1, "Pen (Fade In/Out)", 0, 15, 0, 1, 0, 1.0, -1, nullptr, -1, -1, {}, nullptr},
        {2, "Pencil", 0, 10, 0.3, 1, 1, 1.0, -1, nullptr, -1, -1, {}, nullptr},
        {3, "Pencil (Canvas)", 1, 12, 0.1, 1, 1, 0.75, -1, "preset_canvas.kvp", 0.25, -1, {}, nullptr},
        {4, "Pencil (Sketchbook)", 1, 12, 0.1, 1, 1, 0.75, -1, "preset_sketch.kvp", 0.25, -1, {}, nullptr},
        {5, "Eraser", 3, 8.5, 0.6, 1, 1, 1.0, 0, nullptr, -1, -1, {}, nullptr},
        {6, "AirBrush", 1, 50, 0.8, 1, 1, 0.2, -1, nullptr, -1, -1, {}, nullptr},
        {7, "AirBrush", 1, 100, 0.8, 1, 1, 0.2, -1, nullptr, -1, -1, {}, nullptr},
        {8, "Watercolor", 2, 80, 0.5, 1, 1, 0.7, 1, nullptr, -1, -1, {}, nullptr},
        {9, "Watercolor (Bleeding)", 2, 80, 0.5, 1, 1, 0.75, 1, "preset_noise.kvp", 0.25, -1, {}, nullptr},
        {10, "Blur", 7, 80, 0.8, 1, 1, 1.0, -1, nullptr, -1, -1, {}, nullptr},
        {11, "Smudge", 8, 50, 0.6, 1, 0, -1, -1, nullptr, -1, 0.2, {}, nullptr},
        {12, "Mix", 9, 100, 0.7, 1, 1, 0.3, 1, nullptr, -1, -1, {}, nullptr},
        {13, "Mix2", 9, 70, 0.7, 1, 1, 0.2, 0, nullptr, -1, -1, {}, nullptr},
        {14, "Edge Pen", 5, 15, 0.2, 1, 0, 1.0, -1, nullptr, -1, -1, {}, nullptr},
        {15, "Edge Pen2", 6, 15, 0.2, 1, 0, 1.0, -1, nullptr, -1, -1, {}, nullptr},
        {16, "Flat Brush", 12, 80, 0.8, -1, -1, -1, -1, nullptr, -1, -1, {{0, 10}, {1, 1}, {3, 0}},
         "bb_hirafude_rnd.png"},
        {17, "Leaf", 14, 100, 0.8, -1, -1, -1, -1, nullptr, -1, -1, {{1, 30}, {2, 40}}, "bb_leaf.png"},
        {18, "Leaf2", 14, 100, 0.8, -1, -1, -1, -1, nullptr, -1, -1, {{1, 30}, {2, 40}}, "bb_leaf2.png"},
        {19, "Flower", 13, 150, 0.8, -1, -1, -1, -1, nullptr, -1, -1, {{2, 50}, {7, 30}}, "bb_flower.png"},
        {20, "Particle", 13, 150, 0.8, -1, -1, -1, -1, nullptr, -1, -1, {{1, 20}, {2, 100}, {7, 40}},
         "bb_particle.png"},
        {21, "Star", 13, 100, 0.8, -1, -1, -1, -1, nullptr, -1, -1, {{0, 15}, {1, 30}, {2, 70}, {7, 70}},
         "bb_star.png"},
        {22, "Star2", 13, 100, 0.8, -1, -1, -1, -1, nullptr, -1, -1, {{0, 15}, {1, 30}, {2, 70}, {7, 70}},
         "bb_star2.png"},
        {23, "Star3", 13, 100, 0.8, -1, -1, -1, -1, nullptr, -1, -1, {{0, 15}, {1, 30}, {2, 70}, {7, 70}},
         "bb_star3.png"},
        {24, "Stalk", 18, 60, 0.8, -1, -1, -1, -1, nullptr, -1, -1, {}, "bb_stalk.png"},
        {25, "Stalk2", 18, 60, 0.8, -1, -1, -1, -1, nullptr, -1, -1, {}, "bb_stalk2.png"},
        {26, "Stalk3", 18, 60, 0.8, -1, -1, -1, -1, nullptr, -1, -1, {}, "bb_stalk3.png"},
        {27, "Arrow", 18, 30, 0.8, -1, -1, -1, -1, nullptr, -1, -1, {}, "bb_arrow.png"},
        {28, "Raimon", 18, 80, 0.8, -1, -1, -1, -1, nullptr, -1, -1, {}, "bb_ramen.png"},
        {38, "Inkthistle", 11, 80, 0.8, -1, -1, -1, -1, nullptr, -1, -1, {{0, 60}, {4, 0}}, "bb_inkthistle.png"},
        {39, "Inkthistle2", 17, 80, 0.8, -1, -1, -1, -1, nullptr, -1, -1, {}, "bb_inkthistle2.png"},
        {40, "Inkthistle3", 18, 80, 0.8, -1, -1, -1, -1, nullptr, -1, -1, {{0, 0}, {2, 100}},
         "bb_inkthistle3.png"},
    };
    return rows;
}

// CheckRow reads neither the entry nor the tip, so in these rows both are for the reader only.
const std::vector<TRow>& EraserRows()
{
    static const std::vector<TRow> rows = {
        {0, "Eraser (Canvas)", 3, 50, 0.6, 1, 1, 1.0, 1, "preset_canvas.kvp", -1, -1, {}, nullptr},
        {1, "Eraser (Sketchbook)", 3, 50, 0.6, 1, 1, 1.0, 1, "preset_sketch.kvp", -1, -1, {}, nullptr},
    };
    return rows;
}

void CheckRow(const CBrushInfo& b, const TRow& r)
{
    // Adds the row's name to every failure below, since the same checks run for many rows.
    SCOPED_TRACE(r.name);
    // What the reset and the kind initialiser leave.
    CBrushInfo ref;
    ref.SetDefaults();
    // SetKind can change more than the options; some kinds also switch on pressure opacity. That
    // is why unlisted settings are compared with this brush and not with a plain new one.
    ref.SetKind(r.kind);
    EXPECT_EQ(b.name, QString::fromUtf8(r.name));
    EXPECT_EQ(b.kind, r.kind);
    EXPECT_DOUBLE_EQ(b.R, r.radius);
    // The current radius must be set along with the nominal one.
    EXPECT_DOUBLE_EQ(b.curR, r.radius);
    EXPECT_DOUBLE_EQ(b.minR, r.minR);
    const auto& c0 = b.blocks[0];
    if (r.pressWidth >= 0) {
        EXPECT_EQ(c0.uSizeControl.enabled[kInputPressure], r.pressWidth != 0);
        EXPECT_EQ(c0.uOpacityControl.enabled[kInputPressure], r.pressTrans != 0);
    } else {
        EXPECT_EQ(c0.uSizeControl.enabled[kInputPressure], ref.blocks[0].uSizeControl.enabled[kInputPressure]);
        EXPECT_EQ(c0.uOpacityControl.enabled[kInputPressure],
                  ref.blocks[0].uOpacityControl.enabled[kInputPressure]);
    }
    // An unlisted alpha is expected to be exactly 1.0 and is not taken from the reference.
    EXPECT_DOUBLE_EQ(b.alpha, r.alpha >= 0 ? r.alpha : 1.0);
    EXPECT_EQ(b.FirstTip().uSoftEdge, r.softEdge >= 0 ? r.softEdge != 0 : ref.FirstTip().uSoftEdge);
    // Qt treats a null and an empty QString as equal, so either passes when no texture is listed.
    EXPECT_EQ(c0.uTextureFile, r.texture ? QString::fromLatin1(r.texture) : QString());
    EXPECT_DOUBLE_EQ(c0.uTextureEffect, r.effect >= 0 ? r.effect : ref.blocks[0].uTextureEffect);
    EXPECT_DOUBLE_EQ(c0.uOpacity, r.blockOpacity >= 0 ? r.blockOpacity : 1.0);
    // The loop reads both arrays up to this count. A failed ASSERT leaves only CheckRow, and the
    // caller goes on with the next row.
    ASSERT_EQ(b.options.count, ref.options.count);
    for (int i = 0; i < b.options.count; ++i) {
        // Starts from the kind's default and is replaced if the row lists this index.
        int expected = ref.options.value[i];
        for (const auto& o : r.options)
            if (o.first == i)
                expected = o.second;
        EXPECT_EQ(b.options.value[i], expected) << "option " << i;
    }
    // Guards the table itself: a listed index at or past the count would never be met by the loop
    // above and would go unnoticed.
    for (const auto& o : r.options)
        EXPECT_LT(o.first, b.options.count) << "option " << o.first << " missing";
}

TEST(BrushPresets, FactoriesMatchTheBrushListTable)
{
    ASSERT_EQ(int(BrushRows().size()), kBuiltinBrushCount);
    for (int i = 0; i < kBuiltinBrushCount; ++i) {
        const TRow& r = BrushRows()[size_t(i)];
        const TBuiltinPreset* p = BuiltinBrushPreset(i);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->entry, r.entry);
        // A missing picture is a null pointer on both sides, turned into an empty text so that the
        // two can be compared.
        EXPECT_STREQ(p->tipPicture ? p->tipPicture : "", r.tip ? r.tip : "");
        EXPECT_EQ(BuiltinBrushName(r.entry), QString::fromUtf8(r.name));
        // A used brush: the reset comes first.
        CBrushInfo b;
        // Leftovers must not survive the factory. The 0.1 would show in rows that leave alpha at
        // -1, where 1.0 is expected, and the scatter kind would keep its old options if SetKind
        // ran without a reset.
        b.SetKind(kBrushScatter);
        b.alpha = 0.1;
        ASSERT_TRUE(MakeBuiltinBrush(b, i));
        CheckRow(b, r);
        // Entry 1 is the fade pen, the one brush that may carry an enabled pressure preset.
        EXPECT_EQ(b.pressurePreset.enabled, r.entry == 1);
    }
    // The index one past the last must give a null pointer.
    EXPECT_FALSE(BuiltinBrushPreset(kBuiltinBrushCount));
    // Every tip picture is compiled in.
    InitBrushTipResources();
    // Presets without a picture are skipped. The pictures are opened by Qt resource path, which
    // works only once their resources are registered.
    for (int i = 0; i < kBuiltinBrushCount; ++i)
        if (const char* tip = BuiltinBrushPreset(i)->tipPicture) {
            const QImage image(QStringLiteral(":/images_brush/") + QString::fromLatin1(tip));
            EXPECT_FALSE(image.isNull()) << tip;
            // The picture must bring its own alpha channel, not just load.
            EXPECT_TRUE(image.hasAlphaChannel()) << tip;
        }
    // 29 lies in the gap between entries 28 and 38, so the name is empty and not that of a
    // neighbour.
    EXPECT_TRUE(BuiltinBrushName(29).isEmpty());
}

TEST(BrushPresets, ErasersAndTheFadePreset)
{
    for (int i = 0; i < kBuiltinEraserCount; ++i) {
        CBrushInfo b;
        ASSERT_TRUE(MakeBuiltinEraser(b, i));
        CheckRow(b, EraserRows()[size_t(i)]);
    }
    CBrushInfo b;
    // There are two erasers, so index 2 is the first that must be refused.
    EXPECT_FALSE(MakeBuiltinEraser(b, 2));
    ASSERT_TRUE(MakeBuiltinBrush(b, 1));
    // Refers into the brush, so it shows the settings made by the call just above.
    const TPressurePreset& pp = b.pressurePreset;
    EXPECT_TRUE(pp.enabled);
    EXPECT_DOUBLE_EQ(pp.ppStylusMul, 1.0);
    EXPECT_DOUBLE_EQ(pp.ppFingerMul, 1.0);
    EXPECT_DOUBLE_EQ(pp.ppFadeInLen, 0.5);
    EXPECT_DOUBLE_EQ(pp.ppFadeOutLen, 0.5);
    EXPECT_EQ(pp.ppFadeFunc, 1);
    // One sum covers four values; it is 0 when each of them is 0, as none is meant to be negative.
    EXPECT_DOUBLE_EQ(pp.ppInkPoolInLen + pp.ppInkPoolInAdd + pp.ppInkPoolOutLen + pp.ppInkPoolOutAdd, 0.0);
    EXPECT_EQ(pp.ppInkFunc, 1);
    // Block 7 does not exist; the name must land in block 2 instead of being written past the
    // array.
    b.SetBlockTextureFile(7, QStringLiteral("x.kvp"));
    EXPECT_EQ(b.blocks[2].uTextureFile, QStringLiteral("x.kvp"));
}

}  // namespace
