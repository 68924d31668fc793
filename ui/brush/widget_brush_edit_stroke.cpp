// The stroke page's controls: construction in layout order, value labels, tip headers and the timer.

#include "ui/brush/widget_brush_edit_stroke.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <cmath>

#include "core/util/display_scale.h"
#include "core/util/progress.h"
#include "ui/brush/brush_edit_pages.h"
#include "ui/brush/widget_brush_input.h"
#include "ui/brush/widget_brush_tip_list.h"
#include "ui/panels/widget_color_bg.h"
#include "ui/panels/widget_image32.h"
#include "ui/panels/widget_layer.h"

namespace {

// Selects how updateValueLabels writes a slider's number; kStrokeFmtPlain has no case of its own
// there and takes the default branch.
enum : int { kStrokeFmtPlain, kStrokeFmtPercent, kStrokeFmtDeg, kStrokeFmtTimes, kStrokeFmtSigned, kStrokeFmtSpacing };

// One slider's setup. initialLabel is only a placeholder until updateValueLabels first runs, so it
// need not match initial: spacing starts at 0 but shows "100 %". moved and released choose which
// drag signals connectControls hooks up. The table is indexed by ESlider, so a new enumerator
// needs its row at the same place; a row too few would still compile and leave a zeroed entry with
// the range 0..0, an empty label and no signals.
struct TStrokeSliderRow {
    int minimum, maximum, initial;
    const char* initialLabel;
    int format;
    bool moved, released;
};

// By WidgetBrushEditStroke::ESlider.
const TStrokeSliderRow kStrokeSliderRows[WidgetBrushEditStroke::kSliderCount] = {
    {0, 5, 0, "0", kStrokeFmtPlain, true, true},                // anti-aliasing softness
    {0, 200, 0, "100 %", kStrokeFmtSpacing, true, true},        // spacing
    {1, 300, 1, "100 %", kStrokeFmtPercent, true, true},        // stroke width
    {0, 100, 0, "100 %", kStrokeFmtPercent, true, true},        // opacity
    {-180, 180, 0, "0", kStrokeFmtDeg, true, true},             // angle
    {0, 100, 0, "100 %", kStrokeFmtPercent, true, true},        // angle jitter
    {1, 500, 100, "100 %", kStrokeFmtPercent, true, true},      // tip scale
    {1, 100, 10, "10", kStrokeFmtPlain, true, true},            // random appearance rate
    {0, 100, 0, "100 %", kStrokeFmtPercent, true, true},        // soft-edge hardness
    {0, 100, 100, "100 %", kStrokeFmtPercent, true, true},      // tip opacity
    {0, 100, 0, "100 %", kStrokeFmtPlain, false, true},         // tip hue jitter
    {0, 100, 0, "100 %", kStrokeFmtPlain, false, true},         // tip brightness jitter
    {0, 100, 0, "100 %", kStrokeFmtPlain, false, true},         // tip opacity jitter
    {0, 100, 0, "100 %", kStrokeFmtPlain, false, true},         // mixing strength
    {0, 100, 0, "100 %", kStrokeFmtPlain, false, true},         // amount of water
    {0, 100, 0, "100 %", kStrokeFmtPlain, false, true},         // colour stretch
    {0, 100, 0, "100 %", kStrokeFmtPlain, false, true},         // stroke hue jitter
    {0, 100, 0, "100 %", kStrokeFmtPlain, false, true},         // stroke brightness jitter
    {0, 100, 0, "100 %", kStrokeFmtPlain, false, true},         // stroke opacity jitter
    {1, 300, 50, "0", kStrokeFmtTimes, true, false},            // scatter strength
    {1, 200, 50, "0", kStrokeFmtPercent, true, false},          // particle size
    {1, 100, 50, "0", kStrokeFmtPlain, true, false},            // particle size jitter
    {0, 200, 100, "0", kStrokeFmtPercent, true, false},         // scatter range
    {100, 1000, 150, "0", kStrokeFmtPercent, true, false},      // stipple density
    {-300, 300, 0, "0 %", kStrokeFmtPercent, true, true},       // offset X
    {-300, 300, 0, "0 %", kStrokeFmtPercent, true, true},       // offset Y
    {0, 100, 100, "100 %", kStrokeFmtPercent, true, true},      // texture influence
    {10, 400, 100, "100 %", kStrokeFmtPercent, true, true},     // texture scale
    {-100, 100, 0, "0", kStrokeFmtSigned, true, true},          // texture brightness
    {-100, 100, 0, "0", kStrokeFmtSigned, true, true},          // texture contrast
};

// The indent is part of the label text and not a layout margin, so indented and plain rows share
// the same column proportions.
const QString kStrokeIndent = QStringLiteral("   ");

// Used for both the tip colour and the stroke colour combo, which keeps an index meaning the same
// entry in both.
QStringList StrokeColourEntries()
{
    return {QStringLiteral("前景色"), QStringLiteral("背景色"), QStringLiteral("指定色"), QStringLiteral("素材色")};
}

}  // namespace

// The order matters. The preview images are sized and filled before build hands their addresses to
// the image widgets, and connectControls needs the controls that build creates. The timer is
// started last, when everything a tick could use exists.
WidgetBrushEditStroke::WidgetBrushEditStroke(QWidget* parent) : QWidget(parent)
{
    // Each point pairs a position along the spacing slider with a spacing value. The first 40 % of
    // the travel covers only 0.01 to 0.1 and the last 20 % covers 1.0 to 3.0, which gives small
    // spacings the finer control. spacingText shows 1.0 as "100 %".
    m_spacingMap.AddPoint(0.0, 0.01);
    m_spacingMap.AddPoint(0.4, 0.1);
    m_spacingMap.AddPoint(0.8, 1.0);
    m_spacingMap.AddPoint(1.0, 3.0);
    const int side = ScaleByDpiCeil(196);
    // Opaque mid grey gives both previews defined contents before any texture has been drawn into
    // them.
    for (koru::CImage32* image : {&m_sourcePreview, &m_processedPreview}) {
        image->Resize(side, side);
        image->Fill(0xFF808080u);
    }
    build();
    connectControls();
    // A coarse timer may fire a few percent early or late, so tick must not count on exact
    // intervals. The id is kept for timerEvent to compare and for the destructor to stop.
    m_timerId = startTimer(kTimerMs, Qt::CoarseTimer);
}

WidgetBrushEditStroke::~WidgetBrushEditStroke() { killTimer(m_timerId); }

// Creates the page from top to bottom. Each local helper appends exactly one item to the vertical
// layout, and the number at the end of a line is that item's position counted from 1, so inserting
// a row shifts the numbers after it. The helpers capture by reference and are used only inside
// this function. Widgets get this page as parent at once; the nested row layouts are adopted when
// added.
void WidgetBrushEditStroke::build()
{
    m_layout = new QVBoxLayout();
    QVBoxLayout* v = m_layout;
    // The unit of the gaps between sections: spacing(2) is twice the scaled 14 pixels, 28 at 100 %
    // scaling.
    const int s = ScaleByDpiCeil(14);
    auto label = [this](const QString& text, bool indented) {
        return new QLabel(indented ? kStrokeIndent + text : text, this);
    };
    auto header = [&](const QString& text) {
        QLabel* l = label(text, false);
        v->addWidget(l, 0);
        return l;
    };
    auto spacing = [&](int n) { v->addSpacing(n * s); };
    // Label, control and a blank tail share the width 2:4:1. The tail takes the place of the value
    // label in sliderRow, so combos and sliders line up. The combo is returned so that a caller
    // can fill it or set its popup length in the same statement.
    auto comboRow = [&](const QString& text, bool indented, int id, const QStringList& entries) {
        auto* h = new QHBoxLayout();
        m_combos[id] = new QComboBox(this);
        m_combos[id]->addItems(entries);
        h->addWidget(label(text, indented), 2);
        h->addWidget(m_combos[id], 4);
        h->addStretch(1);
        v->addLayout(h, 0);
        return m_combos[id];
    };
    // Takes range, start value and placeholder text from the table row with the same id, so the id
    // must be an ESlider value.
    auto sliderRow = [&](const QString& text, bool indented, int id) {
        const TStrokeSliderRow& row = kStrokeSliderRows[id];
        auto* h = new QHBoxLayout();
        m_sliders[id] = new QSlider(Qt::Horizontal, this);
        // The range must be set before the value, because setValue clamps to the current range.
        // With QSlider's default 0..99, a start value of 150 for the stipple density would first
        // become 99 and then be raised to 100 by the range 100..1000.
        m_sliders[id]->setRange(row.minimum, row.maximum);
        m_sliders[id]->setValue(row.initial);
        m_values[id] = new QLabel(QString::fromUtf8(row.initialLabel), this);
        h->addWidget(label(text, indented), 2);
        h->addWidget(m_sliders[id], 4);
        h->addWidget(m_values[id], 1);
        v->addLayout(h, 0);
    };
    // The caption goes into the label column and the box itself carries only the common "enable"
    // text; loneBox is the variant for a caption too long for that column.
    auto checkRow = [&](const QString& text, int id) {
        auto* h = new QHBoxLayout();
        m_checks[id] = new QCheckBox(QStringLiteral("有効にする"), this);
        h->addWidget(label(text, true), 2);
        h->addWidget(m_checks[id], 4);
        h->addStretch(1);
        v->addLayout(h, 0);
    };
    auto buttonRow = [&](const QString& text, bool indented, int id, const QString& caption) {
        auto* h = new QHBoxLayout();
        m_buttons[id] = new QPushButton(caption, this);
        h->addWidget(label(text, indented), 2);
        h->addWidget(m_buttons[id], 4);
        h->addStretch(1);
        v->addLayout(h, 0);
    };
    // The swatch pointer is passed by reference so that the member itself is set. 2:1:4 adds up to
    // the same 7 parts as 2:4:1, which keeps the label column as wide as in the other rows.
    auto swatchRow = [&](const QString& text, WidgetColorSelector*& swatch) {
        auto* h = new QHBoxLayout();
        swatch = new WidgetColorSelector(this);
        h->addWidget(label(text, true), 2);
        h->addWidget(swatch, 1);
        h->addStretch(4);
        v->addLayout(h, 0);
    };
    auto loneBox = [&](const QString& text, int id) {
        auto* h = new QHBoxLayout();
        m_checks[id] = new QCheckBox(text, this);
        h->addWidget(m_checks[id], 0);
        v->addLayout(h, 0);
    };
    // The leading stretch stands in for the label column, so the pictures and their captions sit
    // under the controls.
    auto pictureRow = [&](QWidget* w) {
        auto* h = new QHBoxLayout();
        h->addStretch(2);
        h->addWidget(w, 4);
        h->addStretch(1);
        v->addLayout(h, 0);
    };
    // Control 0 is labelled as the pressure influence and control 1 as the speed influence, in
    // that order for each group. The groups share one callback, onInputCurveChanged.
    auto inputs = [&](int id, const QString& pressure, const QString& speed) {
        m_inputs[id] = new WidgetInputControls(this);
        m_inputs[id]->control(0)->checkBox()->setText(pressure);
        m_inputs[id]->control(1)->checkBox()->setText(speed);
        m_inputs[id]->setCallback(onInputCurveChanged);
        v->addWidget(m_inputs[id], 0);
    };

    header(QStringLiteral("複数ストローク合成"));                                                       // 1
    comboRow(QStringLiteral("マージ方式"), true, kComboMerge,
             {QStringLiteral("通常 (ブレンドで合成)"), QStringLiteral("クリッピング (ブレンドで合成)"),
              QStringLiteral("マスク"), QStringLiteral("ステンシル")});                                  // 2
    {
        // The entries come from the layer panel's own function instead of a second list here, so
        // the brush offers the blend modes in the order that function adds them. The width limit
        // stops a long mode name from stretching the page.
        QComboBox* blend = comboRow(QStringLiteral("ブレンド"), true, kComboBlend, {});                 // 3
        blend->setMaxVisibleItems(40);
        blend->setMaximumWidth(ScaleByDpiCeil(250));
        WidgetLayerPanel::addLayerBlend(blend);
    }
    spacing(1);                                                                                         // 4
    comboRow(QStringLiteral("描画方法"), false, kComboMethod, {QStringLiteral("通常"), QStringLiteral("ローラー")});
    spacing(1);                                                                                         // 6
    comboRow(QStringLiteral("アンチエイリアス"), false, kComboAA,
             {QStringLiteral("全体設定に従う"), QStringLiteral("有効"), QStringLiteral("無効")});           // 7
    sliderRow(QStringLiteral("AA柔らかさ"), false, kSliderAASoftness);                                    // 8
    loneBox(QStringLiteral("より不透明な時だけ合成 (AA品質優先)"), kCheckPrioritizeAA);                    // 9
    spacing(1);                                                                                         // 10
    sliderRow(QStringLiteral("描画間隔"), false, kSliderSpacing);                                        // 11
    spacing(2);                                                                                         // 12
    sliderRow(QStringLiteral("ストローク幅"), false, kSliderWidth);                                       // 13
    inputs(kInputWidth, QStringLiteral("ストローク幅 (筆圧影響)"), QStringLiteral("ストローク幅 (速度影響)"));
    spacing(2);                                                                                         // 15
    sliderRow(QStringLiteral("不透明度"), false, kSliderOpacity);                                        // 16
    loneBox(QStringLiteral("不透明度の自動調整 (描画間隔から)"), kCheckOpacityByInterval);                 // 17
    inputs(kInputOpacity, QStringLiteral("不透明度 (筆圧影響)"), QStringLiteral("不透明度 (速度影響)"));   // 18
    spacing(2);                                                                                         // 19
    header(QStringLiteral("先端画像の選択 (複数先端時)"));                                               // 20
    comboRow(QStringLiteral("先端インデックス"), true, kComboTipIndex,
             {QStringLiteral("繰り返す"), QStringLiteral("最後で止める"), QStringLiteral("反射"),
              QStringLiteral("ランダム"), QStringLiteral("シャッフル"), QStringLiteral("コントロール (筆圧,速度)")})
        ->setMaxVisibleItems(40);                                                                       // 21
    comboRow(QStringLiteral("インデックス順"), true, kComboTipOrder,
             {QStringLiteral("昇順 (通常)"), QStringLiteral("降順 (反転)")})
        ->setMaxVisibleItems(40);                                                                       // 22
    spacing(2);                                                                                         // 23
    header(QStringLiteral("先端管理"));                                                                  // 24
    // Starts with one entry, which makes index 0 current, so updateTipHeaders has a valid number
    // to show even before the list is filled from a brush.
    comboRow(QStringLiteral("先端リスト"), true, kComboTipList, {QString()})->setMaxVisibleItems(40);     // 25
    {
        auto* h = new QHBoxLayout();                                                                    // 26
        // The strip takes 5 parts, the control column and the value column together, to leave more
        // room for the tips.
        m_tipStrip = new WidgetBrushTipList(this);
        h->addWidget(label(QString(), true), 2);
        h->addWidget(m_tipStrip, 5);
        v->addLayout(h, 0);
    }
    {
        auto* h = new QHBoxLayout();                                                                    // 27
        h->addStretch(2);
        const QString captions[] = {QStringLiteral("先端の追加"), QStringLiteral("複製"), QStringLiteral("削除")};
        for (int i = 0; i < 3; ++i) {
            // Relies on the ids for add, duplicate and remove being consecutive and in the order
            // of the captions. An id inserted between them would put a button under the wrong id
            // and so on the wrong slot.
            m_buttons[kButtonTipAdd + i] = new QPushButton(captions[i], this);
            h->addWidget(m_buttons[kButtonTipAdd + i], 2);
        }
        v->addLayout(h, 0);
    }
    spacing(2);                                                                                         // 28
    // The pointers of the four tip headers are kept because updateTipHeaders rewrites them with
    // the tip's index; the other section headers stay fixed and need none.
    m_tipHeaders[kHeaderTipImage] = header(QStringLiteral("先端画像"));                                  // 29
    comboRow(QStringLiteral("先端形状"), true, kComboShape,
             {QStringLiteral("円"), QStringLiteral("素材 (ビットマップ)"), QStringLiteral("パス")});         // 30
    {
        auto* h = new QHBoxLayout();                                                                    // 31
        // Built by hand because it differs from comboRow: it spans 5 parts and has no tail.
        m_combos[kComboMaterial] = new QComboBox(this);
        m_combos[kComboMaterial]->setMaxVisibleItems(40);
        // Sizes the combo by a minimum number of characters and not by its longest entry, so a
        // long material name does not widen the whole page.
        m_combos[kComboMaterial]->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        ::fillMaterialCombo(m_combos[kComboMaterial], m_materialFiles);
        h->addWidget(label(QStringLiteral("素材選択"), true), 2);
        h->addWidget(m_combos[kComboMaterial], 5);
        v->addLayout(h, 0);
    }
    buttonRow(QString(), false, kButtonMaterialRefresh, QStringLiteral("素材リスト更新"));                // 32
    buttonRow(QString(), false, kButtonGallery, QStringLiteral("素材をギャラリーから開く"));              // 33
    m_buttons[kButtonGallery]->setEnabled(false);
    buttonRow(QStringLiteral("パス編集"), true, kButtonPath, QStringLiteral("編集する..."));              // 34
    spacing(1);                                                                                         // 35
    m_tipHeaders[kHeaderTipProperties] = header(QStringLiteral("先端プロパティ"));                        // 36
    checkRow(QStringLiteral("沿って回転"), kCheckRotateAlong);                                            // 37
    sliderRow(QStringLiteral("角度"), true, kSliderAngle);                                               // 38
    sliderRow(QStringLiteral("角度 (ジッター)"), true, kSliderAngleJitter);                               // 39
    sliderRow(QStringLiteral("先端倍率"), true, kSliderTipScale);                                        // 40
    sliderRow(QStringLiteral("ランダム出現率"), true, kSliderRandomRate);                                 // 41
    checkRow(QStringLiteral("ソフトエッジ"), kCheckSoftEdge);                                            // 42
    sliderRow(QStringLiteral("ソフトエッジの硬さ"), true, kSliderHardness);                              // 43
    spacing(1);                                                                                         // 44
    m_tipHeaders[kHeaderTipColour] = header(QStringLiteral("先端カラー"));                               // 45
    checkRow(QStringLiteral("ストローク色を継承"), kCheckInherit);                                        // 46
    comboRow(QStringLiteral("先端描画色"), true, kComboTipColour, StrokeColourEntries());                // 47
    swatchRow(QStringLiteral("先端指定色"), m_tipSwatch);                                                // 48
    sliderRow(QStringLiteral("先端不透明度"), true, kSliderTipOpacity);                                   // 49
    spacing(1);                                                                                         // 50
    m_tipHeaders[kHeaderTipJitter] = header(QStringLiteral("先端色ジッター"));                            // 51
    sliderRow(QStringLiteral("ジッター (色相)"), true, kSliderTipHueJitter);                              // 52
    sliderRow(QStringLiteral("ジッター (明るさ)"), true, kSliderTipLightJitter);                          // 53
    sliderRow(QStringLiteral("ジッター (不透明度)"), true, kSliderTipAlphaJitter);                        // 54
    spacing(2);                                                                                         // 55
    header(QStringLiteral("ストローク色"));                                                              // 56
    comboRow(QStringLiteral("描画色"), true, kComboStrokeColour, StrokeColourEntries());                 // 57
    swatchRow(QStringLiteral("指定色"), m_strokeSwatch);                                                 // 58
    comboRow(QStringLiteral("混色"), true, kComboMix,
             {QStringLiteral("なし"), QStringLiteral("あり (混色)"), QStringLiteral("あり (指先/汚し)")});    // 59
    spacing(1);                                                                                         // 60
    header(QStringLiteral("混色 (レイヤー直接描画時)"));                                                 // 61
    sliderRow(QStringLiteral("混色強さ"), true, kSliderMix);                                             // 62
    inputs(kInputMix, QStringLiteral("混色強さ (筆圧影響)"), QStringLiteral("混色強さ (速度影響)"));       // 63
    spacing(1);                                                                                         // 64
    sliderRow(QStringLiteral("水分量"), true, kSliderWater);                                             // 65
    inputs(kInputWater, QStringLiteral("水分量 (筆圧影響)"), QStringLiteral("水分量 (速度影響)"));         // 66
    spacing(1);                                                                                         // 67
    sliderRow(QStringLiteral("色延び"), true, kSliderStretch);                                           // 68
    inputs(kInputStretch, QStringLiteral("色延び (筆圧影響)"), QStringLiteral("色延び (速度影響)"));       // 69
    spacing(1);                                                                                         // 70
    header(QStringLiteral("ストローク色ジッター"));                                                       // 71
    sliderRow(QStringLiteral("ジッター (色相)"), true, kSliderHueJitter);                                 // 72
    sliderRow(QStringLiteral("ジッター (明るさ)"), true, kSliderLightJitter);                             // 73
    sliderRow(QStringLiteral("ジッター (不透明度)"), true, kSliderAlphaJitter);                           // 74
    spacing(1);                                                                                         // 75
    header(QStringLiteral("散布"));                                                                      // 76
    checkRow(QStringLiteral("散布モード"), kCheckScatter);                                               // 77
    sliderRow(QStringLiteral("散布強さ"), true, kSliderScatterTimes);                                    // 78
    sliderRow(QStringLiteral("粒子サイズ"), true, kSliderParticleSize);                                  // 79
    sliderRow(QStringLiteral("粒子サイズ (ジッター)"), true, kSliderParticleJitter);                      // 80
    sliderRow(QStringLiteral("散布範囲"), true, kSliderScatterRange);                                    // 81
    spacing(1);                                                                                         // 82
    header(QStringLiteral("散布点描"));                                                                  // 83
    checkRow(QStringLiteral("散布点描モード"), kCheckStipple);                                           // 84
    sliderRow(QStringLiteral("点描密度"), true, kSliderStippleDensity);                                  // 85
    spacing(1);                                                                                         // 86
    header(QStringLiteral("ストローク　オフセット"));                                                     // 87
    sliderRow(QStringLiteral("オフセット X"), true, kSliderOffsetX);                                     // 88
    sliderRow(QStringLiteral("オフセット Y"), true, kSliderOffsetY);                                     // 89
    checkRow(QStringLiteral("筆圧をオフセットに適用"), kCheckOffsetPressure);                            // 90
    spacing(1);                                                                                         // 91
    header(QStringLiteral("テクスチャ"));                                                                // 92
    comboRow(QStringLiteral("テクスチャ画像"), true, kComboTexture, {})->setMaxVisibleItems(40);          // 93
    // Needs the texture combo, which the line above creates without entries.
    fillTextureCombo();
    buttonRow(QString(), false, kButtonTextureReload, QStringLiteral("テクスチャ画像リスト更新"));         // 94
    pictureRow(new QLabel(QStringLiteral("[元画像]"), this));                                            // 95
    // The widget is given the address of the member image, which the constructor has already sized
    // and filled; new contents go into that image and not into the widget.
    m_sourcePreviewWidget = new WidgetImage32(&m_sourcePreview, this);
    pictureRow(m_sourcePreviewWidget);                                                                  // 96
    pictureRow(new QLabel(QStringLiteral("[加工後画像]"), this));                                        // 97
    m_processedPreviewWidget = new WidgetImage32(&m_processedPreview, this);
    pictureRow(m_processedPreviewWidget);                                                               // 98
    comboRow(QStringLiteral("テクスチャ 演算"), true, kComboTextureOp,
             {QStringLiteral("OP_MUL"), QStringLiteral("OP_SUB"), QStringLiteral("OP_MUL2")})
        ->setMaxVisibleItems(40);                                                                       // 99
    sliderRow(QStringLiteral("テクスチャ 影響"), true, kSliderTextureEffect);                             // 100
    inputs(kInputTexture, QStringLiteral("テクスチャ影響 (筆圧影響)"), QStringLiteral("テクスチャ影響 (速度影響)"));
    sliderRow(QStringLiteral("テクスチャ 倍率"), true, kSliderTextureScale);                              // 102
    sliderRow(QStringLiteral("テクスチャ 明るさ"), true, kSliderTextureBrightness);                       // 103
    sliderRow(QStringLiteral("テクスチャ コントラスト"), true, kSliderTextureContrast);                   // 104
    checkRow(QStringLiteral("濃度反転"), kCheckTextureInvert);                                           // 105
    checkRow(QStringLiteral("座標ジッター"), kCheckTextureJitter);                                       // 106
    buttonRow(QStringLiteral("テクスチャ設定"), true, kButtonTextureReset, QStringLiteral("設定をリセット")); // 107
    // Adds an expanding spacer that takes up spare height, so the rows stay together at the top
    // when the page is taller than its contents.
    v->addStretch(0);                                                                                   // 108
    // Until here the layout has no parent. setLayout makes this widget its owner.
    setLayout(m_layout);
}

// Connects user actions only: activated, clicked, sliderMoved and sliderReleased are not emitted
// when code sets an index, a check state or a value. The page can therefore be filled from a brush
// without its handlers running and writing back. Signals such as currentIndexChanged, toggled or
// valueChanged would break that.
void WidgetBrushEditStroke::connectControls()
{
    // Names the int version explicitly, since activated can also be overloaded with a QString
    // version and its plain address would then be ambiguous.
    auto activated = QOverload<int>::of(&QComboBox::activated);
    // These ten share one handler. It receives the chosen entry's index, not the combo's id, so
    // the argument alone does not tell which combo was used. The four combos connected below have
    // handlers of their own.
    for (int id : {kComboMerge, kComboBlend, kComboMethod, kComboAA, kComboTipIndex, kComboTipOrder, kComboTipColour,
                   kComboStrokeColour, kComboMix, kComboTextureOp})
        connect(m_combos[id], activated, this, [this](int i) { onCombo(i); });
    connect(m_combos[kComboTipList], activated, this, [this](int i) { onComboTipList(i); });
    connect(m_combos[kComboShape], activated, this, [this](int i) { onComboTipShape(i); });
    connect(m_combos[kComboMaterial], activated, this, [this](int i) { onComboMaterial(i); });
    connect(m_combos[kComboTexture], activated, this, [this](int i) { onComboTexture(i); });
    // Walks the whole array, so each check id needs a row in build; Qt refuses a connection from a
    // null sender with a warning, and such a box would do nothing.
    for (QCheckBox* c : m_checks)
        connect(c, &QCheckBox::clicked, this, [this](bool on) { onCheck(on); });
    // The two flags are independent. Rows with both report during the drag and again at its end;
    // the jitter and mixing rows with only released wait until the handle is let go; the scatter
    // rows with only moved report during the drag alone.
    for (int i = 0; i < kSliderCount; ++i) {
        if (kStrokeSliderRows[i].moved)
            connect(m_sliders[i], &QSlider::sliderMoved, this, [this](int v) { onSlider(v); });
        if (kStrokeSliderRows[i].released)
            connect(m_sliders[i], &QSlider::sliderReleased, this, [this] { onSliderReleased(); });
    }
    // Pairs a button id with its handler; the handlers take the bool that clicked sends.
    struct TButtonSlot {
        int id;
        void (WidgetBrushEditStroke::*slot)(bool);
    };
    const TButtonSlot buttonSlots[] = {
        {kButtonTipAdd, &WidgetBrushEditStroke::onButtonTipAdd},
        {kButtonTipDuplicate, &WidgetBrushEditStroke::onButtonTipDuplicate},
        {kButtonTipRemove, &WidgetBrushEditStroke::onButtonTipRemove},
        {kButtonMaterialRefresh, &WidgetBrushEditStroke::onButtonMaterial},
        {kButtonPath, &WidgetBrushEditStroke::onButtonPath},
        {kButtonTextureReload, &WidgetBrushEditStroke::onButtonTextureReloadList},
        {kButtonTextureReset, &WidgetBrushEditStroke::onButtonTextureReset},
    };
    for (const TButtonSlot& b : buttonSlots) {
        // A copy is needed because the lambda lives as long as the connection, while the table and
        // the loop reference are gone when this function returns.
        auto slot = b.slot;
        connect(m_buttons[b.id], &QPushButton::clicked, this, [this, slot](bool on) { (this->*slot)(on); });
    }
    // Each swatch has a callback of its own, and that is what tells the tip colour from the stroke
    // colour, since userData is 0 for both.
    m_tipSwatch->callback = onTipColorPicked;
    m_tipSwatch->userData = 0;
    m_strokeSwatch->callback = onStrokeColorPicked;
    m_strokeSwatch->userData = 0;
}

// ---- Labels ----

QString WidgetBrushEditStroke::spacingText(int sliderValue) const
{
    // Turns the slider position into a spacing through the curve set up in the constructor. The
    // result is a fraction, where 1.0 means 100 %.
    const double v = m_spacingMap.PosToValue(sliderValue, kSpacingMaximum);
    // From 10 % up, whole percents are enough, and the fraction is cut off, not rounded: 1.256
    // gives 125.6 and shows "125 %".
    if (v >= 0.1)
        return QString::number(int(v * 100.0)) + QStringLiteral(" %");
    // Below 10 % one decimal is kept, also cut off: 0.0137 gives 13.7, truncated to 13, then
    // divided by 10 to show "1.3 %". The 'g' format drops a trailing zero, so 0.01 shows "1 %" and
    // not "1.0 %".
    return QString::number(std::trunc(v * 1000.0) / 10.0, 'g', 6) + QStringLiteral(" %");
}

// Rewrites the value label of each slider from its position, using the format in the table. It
// only reads the sliders and sets label texts, so it triggers none of the handlers connected here
// and can be called at any time after build.
void WidgetBrushEditStroke::updateValueLabels()
{
    // The position: while a drag moves it, sliderMoved comes before the value follows.
    for (int i = 0; i < kSliderCount; ++i) {
        const int n = m_sliders[i]->sliderPosition();
        QString text;
        switch (kStrokeSliderRows[i].format) {
        case kStrokeFmtPercent: text = QString::number(n) + QStringLiteral(" %"); break;
        case kStrokeFmtDeg: text = QString::number(n) + QStringLiteral(" deg"); break;
        case kStrokeFmtTimes: text = QString::number(n) + QStringLiteral(" times"); break;
        // Only positive numbers need a sign added, as negative ones bring their own: 5 shows "+5",
        // 0 shows "0" and -5 shows "-5".
        case kStrokeFmtSigned: text = (n > 0 ? QStringLiteral("+") : QString()) + QString::number(n); break;
        // The raw position means nothing to the user here, so it goes through the spacing curve
        // first.
        case kStrokeFmtSpacing: text = spacingText(n); break;
        default: text = QString::number(n); break;
        }
        m_values[i]->setText(text);
    }
}

// Shows which tip the four tip sections belong to, counted from 0 as in the combo, for example "
// [2]" for the third entry. Must run again whenever the current tip changes. Each text is written
// afresh from its base and not appended to, so repeated calls do not pile up suffixes.
void WidgetBrushEditStroke::updateTipHeaders()
{
    const QString suffix = QStringLiteral(" [") + QString::number(m_combos[kComboTipList]->currentIndex()) +
                           QStringLiteral("]");
    m_tipHeaders[kHeaderTipImage]->setText(QStringLiteral("先端画像") + suffix);
    m_tipHeaders[kHeaderTipProperties]->setText(QStringLiteral("先端プロパティ") + suffix);
    m_tipHeaders[kHeaderTipColour]->setText(QStringLiteral("先端色") + suffix);
    m_tipHeaders[kHeaderTipJitter]->setText(QStringLiteral("先端色ジッター") + suffix);
}

// ---- Timer ----

void WidgetBrushEditStroke::timerEvent(QTimerEvent* event)
{
    // Only this page's own timer drives tick; events of other timers go on to QWidget, which would
    // otherwise not receive them.
    if (event->timerId() == m_timerId)
        tick();
    else
        QWidget::timerEvent(event);
}
