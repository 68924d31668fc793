/*
 * Converts one brush to and from the attributes and children of an XML element. Reading resets the
 * brush and sets its kind first, because the kind decides which attributes count. Unified brushes
 * keep their blocks in child elements, while the other kinds use flat attributes that land in
 * block 0 and its first tip. Several values are left out on writing when they equal what the
 * reader assumes, so a default changed on one side must be changed on the other. A number that
 * cannot be read ends the reading with false and leaves the brush partly filled.
 */
#include "fileio/brush_xml.h"

#include <tinyxml.h>

#include <string>

#include "brush/base/brush_info.h"
#include "brush/script_globals.h"
#include "core/blend/blend_mode.h"
#include "core/util/text_helpers.h"
#include "core/util/xml_attributes.h"
#include "fileio/brush_keywords.h"
#include "fileio/xml_values.h"

namespace {


// Kinds whose "file" attribute names block 0's first tip image.
bool KindHasTipFile(int kind) { return (kind >= 11 && kind <= 15) || kind == 17 || kind == 18; }
// Kinds whose classic attributes carry a texture.
bool KindHasClassicTexture(int kind) { return (kind >= 0 && kind <= 3) || (kind >= 11 && kind <= 14); }
// Kinds with the classic "softEdge" attribute.
bool KindHasClassicSoftEdge(int kind) { return kind == 2 || kind == 3 || kind == 9 || kind == 17; }

// A radius of 0 becomes 0.1 and 5000 becomes 2000. The comparisons are arranged so that NaN fails
// the first one and also ends as 0.1.
double ClampRadius(double r) { return r > 0.1 ? (r < 2000.0 ? r : 2000.0) : 0.1; }
// Written like ClampRadius, so NaN gives 0.
double Clamp01(double v) { return v > 0.0 ? (v < 1.0 ? v : 1.0) : 0.0; }

void WriteClassic(TiXmlElement* e, const CBrushInfo& brush)
{
    const TUnifiedBrushParams& b0 = brush.blocks[0];
    const TBrushTip& tip0 = brush.FirstTip();
    const int kind = brush.kind;
    SetXmlBool(e, "pressWidth", b0.uSizeControl.enabled[kInputPressure]);
    SetXmlBool(e, "pressTrans", b0.uOpacityControl.enabled[kInputPressure]);
    if (kind == kBrushScript)
        SetXmlAttributeW(e, "file", brush.options.scriptFile);
    else if (KindHasTipFile(kind))
        SetXmlAttributeW(e, "file", tip0.uFile);
    // The other texture attributes have a meaning only together with a file, and the reader
    // ignores them without one.
    if (KindHasClassicTexture(kind) && !b0.uTextureFile.isEmpty()) {
        SetXmlAttributeW(e, "texFile", b0.uTextureFile);
        SetXmlText(e, "texOp", TextureOpToKeyword(b0.uTextureOp));
        SetXmlReal(e, "texEffect", b0.uTextureEffect);
        if (b0.uTextureRandomOfs)
            SetXmlBool(e, "texRandom", true);
    }
    if (KindHasClassicSoftEdge(kind))
        SetXmlBool(e, "softEdge", tip0.uSoftEdge);
    const int source = b0.uStrokeColor;
    // Other sources write no attribute, and the reader then leaves the stroke colour source as the
    // defaults set it.
    if (source == kColorBack || source == kColorSpec || source == kColorTransparent) {
        SetXmlText(e, "drawColor", kDrawColorKeywords.Word(source));
        if (source == kColorSpec) {
            // The colour is split into decimal bytes: 0x336699 gives 51, 102 and 153. The top byte
            // is not stored.
            SetXmlInt(e, "drawColorFixedR", (b0.uStrokeColorSpec >> 16) & 0xFF);
            SetXmlInt(e, "drawColorFixedG", (b0.uStrokeColorSpec >> 8) & 0xFF);
            SetXmlInt(e, "drawColorFixedB", b0.uStrokeColorSpec & 0xFF);
        }
    }
    if (b0.uAA == kAAOn || b0.uAA == kAAOff)
        SetXmlText(e, "aa", kAAKeywords.Word(b0.uAA));
    // Bounded on both sides so that the loop stays inside the value array; a negative count writes
    // no options.
    const int count = std::min<int>(std::max(brush.options.count, 0), TBrushOptions::kMaxOptions);
    for (int i = 0; i < count; ++i)
        SetXmlInt(e, ("option" + std::to_string(i)).c_str(), brush.options.value[i]);
}

void WritePressurePreset(TiXmlElement* e, const CBrushInfo& brush)
{
    const TPressurePreset& pp = brush.pressurePreset;
    if (!pp.enabled)
        return;
    // Written in addition to "pp". On reading it resets the preset, after which the values below
    // replace those of the reset.
    if (brush.HasEntryExit())
        SetXmlBool(e, "iriNuki", true);
    SetXmlBool(e, "pp", true);
    SetXmlReal(e, "ppStylusMul", pp.ppStylusMul);
    SetXmlReal(e, "ppFingerMul", pp.ppFingerMul);
    SetXmlReal(e, "ppFadeInLen", pp.ppFadeInLen);
    SetXmlReal(e, "ppFadeOutLen", pp.ppFadeOutLen);
    SetXmlText(e, "ppFadeFunc", TPressurePreset::FadeFuncName(pp.ppFadeFunc));
    SetXmlReal(e, "ppInkPoolInLen", pp.ppInkPoolInLen);
    SetXmlReal(e, "ppInkPoolOutLen", pp.ppInkPoolOutLen);
    SetXmlReal(e, "ppInkPoolInAdd", pp.ppInkPoolInAdd);
    SetXmlReal(e, "ppInkPoolOutAdd", pp.ppInkPoolOutAdd);
    SetXmlText(e, "ppInkFunc", TPressurePreset::InkFuncName(pp.ppInkFunc));
}

// Each reader below stops at the first numeric attribute that is not a number and returns false; what
// it set before keeps its new value.

bool ReadClassic(CXmlAttrReader& r, CBrushInfo& brush)
{
    const TiXmlElement* e = r.Element();
    TUnifiedBrushParams& b0 = brush.blocks[0];
    TBrushTip& tip0 = brush.FirstTip();
    const int kind = brush.kind;
    bool scriptRead = false;
    if (kind == kBrushScript) {
        brush.options.scriptFile = FileNameFromXml(GetXmlAttributeW(e, "file"));
        // An empty return from ReadScriptParams counts as success. The result is remembered
        // because it decides at the end whether the options may be clamped.
        scriptRead = !brush.options.scriptFile.isEmpty() && ReadScriptParams(brush, false, false).isEmpty();
    } else if (KindHasTipFile(kind)) {
        tip0.uFile = FileNameFromXml(GetXmlAttributeW(e, "file"));
    }
    if (KindHasClassicTexture(kind)) {
        b0.uTextureFile = FileNameFromXml(GetXmlAttributeW(e, "texFile"));
        // Without a texture name the operation, effect and random offset keep their defaults, even
        // if the attributes are present.
        if (!b0.uTextureFile.isEmpty()) {
            b0.uTextureOp = TextureOpFromKeyword(r.Text("texOp"));
            b0.uTextureEffect = r.Real("texEffect", 0.5);
            if (r.Failed())
                return false;
            b0.uTextureRandomOfs = r.Bool("texRandom", false);
        }
    }
    int source;
    // Find sets source only when it returns true, so an absent or unknown word leaves the colour
    // source alone.
    if (kDrawColorKeywords.Find(r.Text("drawColor"), &source)) {
        b0.uStrokeColor = source;
        if (source == kColorSpec) {
            static const char* const kBytes[3] = {"drawColorFixedR", "drawColorFixedG", "drawColorFixedB"};
            for (int i = 0; i < 3; ++i) {
                // Only the low eight bits are used: 300 is read as 44.
                const uint32_t byte = uint32_t(r.Int(kBytes[i], 0)) & 0xFF;
                if (r.Failed())
                    return false;
                // The shifts are 16, 8 and 0 for red, green and blue. Each pass replaces one byte
                // and keeps the rest, including the top byte.
                const int shift = 16 - 8 * i;
                b0.uStrokeColorSpec = (b0.uStrokeColorSpec & ~(0xFFu << shift)) | byte << shift;
            }
        }
    }
    const std::string aa = r.Text("aa");
    // "global", an absent attribute and unknown words all leave the value from the defaults.
    if (aa == "on")
        b0.uAA = kAAOn;
    else if (aa == "off")
        b0.uAA = kAAOff;
    b0.uSizeControl.enabled[kInputPressure] = r.Bool("pressWidth", false);
    b0.uOpacityControl.enabled[kInputPressure] = r.Bool("pressTrans", false);
    // When the attribute is absent, the soft edge is on for the watercolour kind and off for the
    // others.
    if (KindHasClassicSoftEdge(kind))
        tip0.uSoftEdge = r.Bool("softEdge", kind == kBrushWatercolour);
    // Goes through all slots and not just the brush's own count; a missing number is skipped and
    // keeps its value, so gaps do no harm.
    for (int i = 0; i < TBrushOptions::kMaxOptions; ++i) {
        const std::string name = "option" + std::to_string(i);
        if (!r.Has(name.c_str()))
            continue;
        brush.options.value[i] = r.Int(name.c_str(), brush.options.value[i]);
        if (r.Failed())
            return false;
    }
    // A script brush's ranges come from its script: without it the values stay as stored.
    if (kind != kBrushScript || scriptRead)
        brush.ClampOptions();
    return true;
}

bool ReadPressurePreset(CXmlAttrReader& r, CBrushInfo& brush)
{
    TPressurePreset& pp = brush.pressurePreset;
    // This older switch turns the preset on with its reset values. It has to come before "pp",
    // which can overrule it.
    if (brush.HasEntryExit() && r.Text("iriNuki") == "true") {
        pp.enabled = true;
        pp.Reset();
    }
    const std::string on = r.Text("pp");
    // Once "pp" is present it decides alone: any text other than "true" turns the preset off, even
    // after "iriNuki".
    if (!on.empty())
        pp.enabled = on == "true";
    if (!pp.enabled)
        return true;
    // The third column is what an absent attribute yields. These values replace those of Reset, so
    // an element with only "iriNuki" gets them too.
    const struct {
        const char* name;
        double* value;
        double absent;
    } reals[] = {
        {"ppStylusMul", &pp.ppStylusMul, 1.0},      {"ppFingerMul", &pp.ppFingerMul, 1.0},
        {"ppFadeInLen", &pp.ppFadeInLen, 0.5},      {"ppFadeOutLen", &pp.ppFadeOutLen, 0.5},
        {"ppInkPoolInLen", &pp.ppInkPoolInLen, 0.0}, {"ppInkPoolOutLen", &pp.ppInkPoolOutLen, 0.0},
        {"ppInkPoolInAdd", &pp.ppInkPoolInAdd, 0.0}, {"ppInkPoolOutAdd", &pp.ppInkPoolOutAdd, 0.0},
    };
    // The first four rows are read before the fade function and the last four after it, so a bad
    // number among the last leaves the fade settings already applied. Both loops depend on the
    // order of the rows.
    for (int i = 0; i < 4; ++i) {
        *reals[i].value = r.Real(reals[i].name, reals[i].absent);
        if (r.Failed())
            return false;
    }
    pp.ppFadeFunc = TPressurePreset::ParseFadeFunc(r.Text("ppFadeFunc"));
    for (int i = 4; i < 8; ++i) {
        *reals[i].value = r.Real(reals[i].name, reals[i].absent);
        if (r.Failed())
            return false;
    }
    pp.ppInkFunc = TPressurePreset::ParseInkFunc(r.Text("ppInkFunc"));
    return true;
}

bool ReadUnified(const TiXmlElement* e, CBrushInfo& brush)
{
    // The header may be absent, in which case its settings keep their defaults. It holds only
    // words and flags, so no test for a failed number is needed.
    if (const TiXmlElement* header = GetXmlFirstChild(e, "uUnified")) {
        CXmlAttrReader h(header);
        int v;
        if (kDestKeywords.Find(h.Text("uDest"), &v))
            brush.uDest = v;
        if (kOrderKeywords.Find(h.Text("uOrder"), &v))
            brush.uOrder = v;
        brush.uEraser = h.Bool("uEraser", false);
        brush.uEraseThrough = h.Bool("uEraseThrough", false);
    }
    int i = 0;
    // Strokes fill the blocks from 0 in document order, which closes gaps: a brush saved with only
    // block 1 enabled comes back in block 0. Strokes beyond the block count are ignored.
    for (const TiXmlElement* s = GetXmlFirstChild(e, "uStroke"); s && i < CBrushInfo::kBlockCount;
         s = s->NextSiblingElement("uStroke"), ++i)
        if (!ReadUnifiedStrokeXml(s, brush.blocks[i]))
            return false;
    return true;
}

// The brush-wide sizes and levels.
bool ReadSizes(CXmlAttrReader& r, CBrushInfo& brush, bool readGroup)
{
    if (readGroup) {
        brush.group = r.Int("group", -1);
        if (r.Failed())
            return false;
    }
    // An absent radius is read as 0 and so becomes 0.1. It has to be read before curR, which falls
    // back on it.
    brush.R = ClampRadius(r.Real("R", 0.0));
    if (r.Failed())
        return false;
    if (r.Has("curR")) {
        brush.curR = ClampRadius(r.Real("curR", brush.R));
        if (r.Failed())
            return false;
    } else {
        // The writer omits curR when it equals R, and this restores it.
        brush.curR = brush.R;
    }
    if (r.Has("minR")) {
        brush.minR = Clamp01(r.Real("minR", brush.minR));
        if (r.Failed())
            return false;
    }
    if (r.Has("alpha")) {
        brush.alpha = Clamp01(r.Real("alpha", brush.alpha));
        if (r.Failed())
            return false;
    }
    const double control = r.Real("control", 1.0);
    if (r.Failed())
        return false;
    // A value out of range is replaced by 1 and not moved to the nearest limit: 5.0 gives 1.0, not
    // 4.0.
    brush.control = (control < 0.01 || control > 4.0) ? 1.0 : control;
    const int32_t correction = r.Int("correction", -1);
    if (r.Failed())
        return false;
    // Anything below -1 is taken as -1, the value the writer leaves out.
    brush.correction = correction < -1 ? -1 : correction;
    return true;
}

}  // namespace

void WriteBrushXml(TiXmlElement* e, const CBrushInfo& brush, bool writeGroup, bool writeName)
{
    if (!e)
        return;
    SetXmlText(e, "type", BrushKindName(brush.kind));
    if (writeName)
        SetXmlAttributeW(e, "name", brush.name);
    if (brush.blend != kBlendNormal)
        SetXmlText(e, "blend", BlendModeToName(brush.blend));
    if (writeGroup && brush.group != -1)
        SetXmlInt(e, "group", brush.group);
    SetXmlReal(e, "R", brush.R);
    if (brush.curR != brush.R)
        SetXmlReal(e, "curR", brush.curR);
    if (brush.minR != 0.0)
        SetXmlReal(e, "minR", brush.minR);
    SetXmlReal(e, "alpha", brush.alpha);
    if (brush.control != 1.0)
        SetXmlReal(e, "control", brush.control);
    if (brush.correction != -1)
        SetXmlInt(e, "correction", brush.correction);
    const bool unified = brush.kind == kBrushUnified;
    if (!unified)
        WriteClassic(e, brush);
    WritePressurePreset(e, brush);
    if (!unified)
        return;
    TiXmlElement header("uUnified");
    const char* dest = kDestKeywords.Word(brush.uDest);
    // A destination without a word is written as "layer", so the attribute is always present.
    SetXmlText(&header, "uDest", dest ? dest : "layer");
    if (brush.uOrder == kOrderBelow)
        SetXmlText(&header, "uOrder", "below");
    // The second flag is stored only together with the first: with uEraser off, uEraseThrough is
    // lost and reads back as false.
    if (brush.uEraser) {
        SetXmlBool(&header, "uEraser", true);
        if (brush.uEraseThrough)
            SetXmlBool(&header, "uEraseThrough", true);
    }
    // InsertEndChild stores a copy, so the element may live on the stack, but its attributes must
    // be complete before this call. The same holds for each stroke below.
    e->InsertEndChild(header);
    for (const TUnifiedBrushParams& b : brush.blocks) {
        if (!b.uEnabled)
            continue;
        TiXmlElement stroke("uStroke");
        WriteUnifiedStrokeXml(&stroke, b);
        e->InsertEndChild(stroke);
    }
}

bool ReadBrushXml(const TiXmlElement* e, CBrushInfo& brush, bool readGroup, int version)
{
    // Comes before the null test, so the brush holds defaults and nothing of its former state even
    // when there is no element.
    brush.SetDefaults();
    if (!e)
        return false;
    CXmlAttrReader r(e);
    brush.name = GetXmlAttributeW(e, "name");
    brush.blend = BlendModeFromName(r.Text("blend"));
    const std::string type = r.Text("type");
    // Must precede the readers below, which branch on the kind. An unknown or missing type gives
    // kind 0, the pen.
    brush.SetKind(BrushKindFromName(type));
    const bool unified = brush.kind == kBrushUnified;
    if (!unified && !ReadClassic(r, brush))
        return false;
    if (!ReadSizes(r, brush, readGroup) || !ReadPressurePreset(r, brush))
        return false;
    if (unified && !ReadUnified(e, brush))
        return false;

    // Runs last because it works on the settings just read. It goes by the type's text and covers
    // these four types; other kinds are left as read.
    if (version == 0 && !unified) {
        if (type == "bitmap")
            brush.ConvertLegacyBitmap();
        else if (type == "bitmapwc")
            brush.ConvertLegacyBitmapWc();
        else if (type == "scatter")
            brush.ConvertLegacyScatter();
        else if (type == "scatterwc")
            brush.ConvertLegacyScatterWc();
    }
    return true;
}
