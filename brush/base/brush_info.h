#pragma once
// The complete settings of one brush: kind, size, opacity, blend mode, pressure behaviour, the three
// parameter blocks, the kind's option list and the script file. A plain value type: a copy keeps the
// serial of its source.

#include <QString>

#include <cstdint>

#include "brush/base/brush_kind.h"
#include "brush/base/brush_options.h"
#include "brush/base/pressure_preset.h"
#include "brush/base/unified_params.h"

enum : int { kDestMono = 0, kDestColor = 1, kDestLayer = 2 };
enum : int { kOrderAbove = 0, kOrderBelow = 1 };

class CBrushInfo {
public:
    static constexpr int kBlockCount = 3;

    CBrushInfo();
    CBrushInfo(const CBrushInfo&) = default;
    CBrushInfo& operator=(const CBrushInfo&) = default;
    // A copy allocates every curve of every block afresh; lists move their entries instead.
    CBrushInfo(CBrushInfo&&) = default;
    CBrushInfo& operator=(CBrushInfo&&) = default;
    CBrushInfo& CopyFrom(const CBrushInfo& other) { return *this = other; }

    int32_t kind = kBrushPen;
    int32_t uDest = kDestColor;
    int32_t uOrder = kOrderAbove;
    bool uEraser = false;
    bool uEraseThrough = false;
    TUnifiedBrushParams blocks[kBlockCount];
    int32_t serial = 0;
    bool curveTablesBuilt = false;
    QString name;
    int32_t group = -1;
    int32_t blend = 1;
    double curR = 10.0;       // 0.1..2000
    double R = 10.0;          // 0.1..2000
    double minR = 0.0;        // fraction of the radius, 0..1
    double alpha = 1.0;       // 0..1
    TPressurePreset pressurePreset;
    double control = 1.0;     // pressure exponent
    int32_t correction = -1;  // own stabiliser level; -1 = the paint context's
    TBrushOptions options;

    // ---- Lifecycle ----
    // A new serial, kind 0 without options and the top-level defaults; blocks, header and option
    // strings are left alone.
    void SetDefaults();
    void ResetSettings() { SetDefaults(); }
    // Header to its defaults, every block to its defaults, block 0 enabled only.
    void ResetUnified();
    // The value the serial counter will give next.
    static int32_t PeekSerialCounter();

    // ---- Size and opacity ----
    void SetRadius(double r, bool alsoBase);
    void SetCurrentRadius(double r);
    double GetRadius() const { return curR; }
    void SetMinRadius(double f);
    // Stores r and minR as given; block 0's size and opacity controls take or drop the pressure source.
    void SetSimple(double r, bool pressWidth, bool pressTrans, double minRadius);
    int OpacityLevel16() const { return int(alpha * 65535.0); }
    int OpacityLevel8() const { return int(alpha * 255.0); }
    double RadiusAtPressure(double p) const;
    double RadiusFor(int block, double r, double p, double speed) const;
    double RadiusFor(double r, double p) const { return RadiusFor(0, r, p, 0.5); }
    double FullRadius(int block) const;
    double ApplyControl(double x) const;

    // ---- Kinds and options ----
    // Sets the kind and its option list; nothing for the current kind, for values outside 0..19 and 20.
    void SetKind(int newKind);
    void SetKind20();
    void SetKindPen() { SetKindPlain(kBrushPen); }
    void SetKindAir() { SetKindPlain(kBrushAir); }
    void SetKindDot() { SetKindPlain(kBrushDot); }
    void SetKindMix() { SetKindPlain(kBrushMix); }
    void MakeScript() { SetKindPlain(kBrushScript); }
    void SetKindUnified() { SetKindPlain(kBrushUnified); }
    // Kind 19 with an empty option list unless it is of that kind already.
    void MakeUnified() { SetKindUnified(); }
    void SetKindWatercolour() { SetKind(kBrushWatercolour); }
    void SetKindEraser() { SetKind(kBrushEraser); }
    void SetKindEdge() { SetKind(kBrushEdge); }
    void SetKindEdge2() { SetKind(kBrushEdge2); }
    void SetKindBlur() { SetKind(kBrushBlur); }
    void SetKindFinger() { SetKind(kBrushFinger); }
    void SetKindBitmap() { SetKind(kBrushBitmap); }
    // Kind 11 with its nine default options, unless it is a bitmap brush already.
    void InitBitmapKind() { SetKindBitmap(); }
    void ClampOptions() { options.Clamp(); }
    const TBrushOptions& GetOptions() const { return options; }
    bool UsesScriptBase(int k) const { return k == kBrushScript && options.useBase; }
    bool HasScriptBasePoint(int k) const;
    void ConvertLegacyBitmap();
    void ConvertLegacyBitmapWc();
    void ConvertLegacyScatter();
    void ConvertLegacyScatterWc();

    // ---- Kind tests ----
    bool IsScript() const { return kind == kBrushScript; }
    bool IsUnified() const { return kind == kBrushUnified; }
    bool IsKind20() const { return kind == kBrushLiquify; }
    bool IsBitmapKind() const { return kind == kBrushBitmap || kind == kBrushBitmapWc; }
    bool IsEdgeKind() const { return kind == kBrushEdge || kind == kBrushEdge2; }
    bool IsScatterKind() const { return kind >= kBrushScatter && kind <= kBrushScatterMix; }
    bool UsesBitmapFile() const { return KindUsesBitmapFile(kind); }
    bool UsesTexture() const { return KindUsesTexture(kind); }
    bool UsesSoftEdge() const { return KindUsesSoftEdge(kind); }
    bool HasEntryExit() const { return KindHasEntryExit(kind); }
    // The kinds whose files may carry the older pressure-preset flag "iriNuki".
    bool HasPressurePresetLegacyName() const { return KindHasEntryExit(kind); }
    bool HasSoftEdge() const { return KindUsesSoftEdge(kind); }
    bool MixesCanvasColour() const;
    bool BlendSelectable() const;
    // The blend mode can be chosen: not for erase, blur, finger, mix and scattermix.
    bool HasBlendChoice() const { return BlendSelectable(); }
    bool IsEraseThrough() const;
    bool AppliesForeground() const;
    bool IsOpaqueEdge() const;
    bool IsSoftDab() const;
    bool UsesSoftProfile(int block) const;
    bool UsesScatter(int block) const;
    static bool KindUsesBitmapFile(int k);
    static bool KindUsesTexture(int k);
    static bool KindUsesSoftEdge(int k);
    static bool KindHasEntryExit(int k);

    // ---- Blocks ----
    void BuildCurveTables();
    void ReleaseCurveTables();
    // Both clamped to 0..2; nothing when equal or either is disabled.
    void SwapBlocks(int a, int b);
    int EnabledBlockCount() const;
    TUnifiedBrushParams& BlockAt(int i) { return blocks[i]; }
    const TUnifiedBrushParams& BlockAt(int i) const { return blocks[i]; }
    TBrushTip& FirstTip() { return blocks[0].TipForRead(0); }
    const TBrushTip& FirstTip() const { return blocks[0].tips.front(); }

    // ---- Editor predicates on block `row` (tip `col`) ----
    bool CanMerge(int row) const;
    bool CanChooseMerge(int row) const;
    bool HasHardCircleTips(int row) const;
    bool IsPlainNormal(int row) const;
    bool DrawsNormal(int row) const;
    bool ScattersNormal(int row) const;
    bool HasSeveralTips(int row) const;
    bool TipIsBmp(int row, int col) const;
    bool TipIsPath(int row, int col) const;
    bool TipIsNotCircle(int row, int col) const;
    bool TipHasOwnColour(int row, int col) const;
    bool TipColourIsFixed(int row, int col) const;
    bool BlockColourIsFixed(int row) const;
    bool PicksTipsAtRandom(int row) const;
    bool IsLayerWatercolour(int row) const;
    bool IsLayerWatercolourPlain(int row) const;
    bool IsBlockUsable(int row) const;
    bool IsNotLayerNorEraser() const { return uDest != kDestLayer && !uEraser; }
    bool IsNotEraser() const { return !uEraser; }

    // ---- Presets of the unified kind ----
    void MakeUnifiedColourMix();      // "色混ぜ"
    void MakeUnifiedSMarker();        // "Sマーカー"
    void MakeUnifiedSMarkerMixed();   // "Sマーカー (混色)"
    void MakeUnifiedSmudge();         // "スマッジ/指先"
    void MakeBenchmarkBrush();        // the benchmark dialog's brush

    // ---- Built-in presets (brush_presets.cpp) ----
    // Each runs on a brush that SetDefaults has just reset, sets the kind, sizes, opacity, pressure
    // behaviour, options and texture of its preset and stores the name.
    void PresetPen(const QString& name);
    void PresetPenFade(const QString& name);
    void PresetPencil(const QString& name);
    void PresetPencilCanvas(const QString& name);
    void PresetPencilSketch(const QString& name);
    void PresetEraser(const QString& name);
    void PresetAirBrush50(const QString& name);
    void PresetAirBrush100(const QString& name);
    void PresetWatercolor(const QString& name);
    void PresetWatercolorBleeding(const QString& name);
    void PresetBlur(const QString& name);
    void PresetSmudge(const QString& name);
    void PresetMix(const QString& name);
    void PresetMix2(const QString& name);
    void PresetEdgePen(const QString& name);
    void PresetEdgePen2(const QString& name);
    void PresetFlatBrush(const QString& name);
    void PresetLeaf(const QString& name);
    void PresetLeaf2(const QString& name);
    void PresetFlower(const QString& name);
    void PresetParticle(const QString& name);
    void PresetStar(const QString& name);
    void PresetStar2(const QString& name);
    void PresetStar3(const QString& name);
    void PresetStalk(const QString& name);
    void PresetStalk2(const QString& name);
    void PresetStalk3(const QString& name);
    void PresetArrow(const QString& name);
    void PresetRaimon(const QString& name);
    void PresetBitmap1(const QString& name);
    void PresetBitmap2(const QString& name);
    void PresetBitmap3(const QString& name);
    void PresetEraserCanvas(const QString& name);
    void PresetEraserSketch(const QString& name);
    // Block `block` (clamped to 0..2) takes the texture file name ("uTextureFile").
    void SetBlockTextureFile(int block, const QString& fileName);

    // ---- Other ----
    // Block 0's first tip file, block 0's texture file and the script file, joined.
    QString ResourceKey() const;
    // Reads block `blockIndex`'s texture file from the folder into `texture` and attaches it with
    // `prepared`; without a texture (or on failure) the block is left without one. False when no
    // texture was attached.
    bool LoadBlockTexture(int blockIndex, koru::CImage8* texture, koru::CImage8* prepared, const QString& folder);
    // The same for a picture or a native document (.kvp: its first layer, which must be 8-bit). Defined
    // with the document reader (fileio/document_resources.cpp).
    bool LoadTextureFromFolder(int blockIndex, koru::CImage8* texture, koru::CImage8* prepared,
                               const QString& folder);

private:
    void SetKindPlain(int k);
    void BeginUnifiedPreset();
    const TBrushTip* TipOf(int row, int col) const;
};

// Blend modes and the entries of the blend lists of the brush editor and the layer panel.
int BlendToListIndex(int mode, bool withThrough);
int ListIndexToBlend(int index, bool withThrough);
// The layer panel's names of the two mappings.
inline int BlendComboIndexFromMode(int mode, bool folder) { return BlendToListIndex(mode, folder); }
inline int BlendModeFromComboIndex(int index, bool folder) { return ListIndexToBlend(index, folder); }

// The drawing colour on 1-, 8- and 16-bit layers, from the grey value (B + G + R) / 3.
bool IsDarkColor(uint32_t colour);
int InvertedGrey(uint32_t colour);
int InvertedGrey16(uint32_t colour);

// The names of the unified presets in the editor's list, in the order of the Make functions above.
QString UnifiedPresetName(int index);
constexpr int kUnifiedPresetCount = 4;
