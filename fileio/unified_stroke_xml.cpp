// The "uStroke" element of a unified brush's block, its tips and its input controls.

#include <tinyxml.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "brush/base/unified_params.h"
#include "core/util/text_helpers.h"
#include "core/util/xml_attributes.h"
#include "fileio/brush_keywords.h"
#include "fileio/brush_xml.h"
#include "fileio/xml_values.h"

namespace {


// Written only when the value differs from the one a reader assumes.
void SetIntUnless(TiXmlElement* e, const char* name, int value, int assumed)
{
    // For the colour jitter attributes the reader has no default of its own and keeps the field as
    // it was, so the assumed 0 holds only if the parameters start at 0 before reading.
    if (value != assumed)
        SetXmlInt(e, name, value);
}
void SetRealUnless(TiXmlElement* e, const char* name, double value, double assumed)
{
    // The comparison is exact: a value of 0.0000001 against an assumed 0 is still written.
    if (value != assumed)
        SetXmlReal(e, name, value);
}
void SetBoolIfTrue(TiXmlElement* e, const char* name, bool value)
{
    // False is left out because the matching reads use r.Bool with false for a missing attribute.
    if (value)
        SetXmlBool(e, name, true);
}

// The word of the value, or the empty text.
void SetWord(TiXmlElement* e, const char* name, const TKeywordTable& table, int value)
{
    // Word gives null for a value outside the table, and a null pointer must not reach the text
    // parameter.
    const char* word = table.Word(value);
    SetXmlText(e, name, word ? word : "");
}

// Only when the value has a word.
void SetWordIfAny(TiXmlElement* e, const char* name, const TKeywordTable& table, int value)
{
    if (const char* word = table.Word(value))
        SetXmlText(e, name, word);
}

// Unknown text leaves the value unchanged.
void ReadWord(const CXmlAttrReader& r, const char* name, const TKeywordTable& table, int32_t& value)
{
    // v needs no start value, since it is used only after Find has reported a match.
    int v;
    if (table.Find(r.Text(name), &v))
        value = v;
}

// Only when present and not empty; false for a value that is not a number.
bool ReadIntIfPresent(CXmlAttrReader& r, const char* name, int32_t& value)
{
    // The current value is also passed as the fallback, so a field keeps its setting in older or
    // shorter elements.
    if (r.Has(name))
        value = r.Int(name, value);
    return !r.Failed();
}

// Unlike ReadIntIfPresent, this overwrites the field with the absent value when the attribute is
// missing. The assignment comes before the check, so the field has already been changed when false
// is returned.
bool ReadReal(CXmlAttrReader& r, const char* name, double absent, double& value)
{
    value = r.Real(name, absent);
    return !r.Failed();
}

// The integer form of ReadReal, with the same rule: a missing attribute sets the field to absent
// instead of keeping it.
bool ReadInt(CXmlAttrReader& r, const char* name, int32_t absent, int32_t& value)
{
    value = r.Int(name, absent);
    return !r.Failed();
}

// A real cut toward zero to an integer within the 32-bit range.
int32_t UnifiedStrokeXmlTruncToInt(double v)
{
    // Both 32-bit limits are exact as doubles, and they are tested before the cast because
    // converting an out-of-range double is undefined. So 12.9 gives 12, -12.9 gives -12 and 3e9
    // gives 2147483647.
    constexpr double kMax = double(std::numeric_limits<int32_t>::max());
    constexpr double kMin = double(std::numeric_limits<int32_t>::min());
    return v >= kMax ? std::numeric_limits<int32_t>::max() : v <= kMin ? std::numeric_limits<int32_t>::min()
                                                                       : int32_t(std::trunc(v));
}

// A control with no enabled input gets no element at all; ReadControlChild then leaves the control
// in its reset state. The child can live on the stack because TinyXML's InsertEndChild stores a
// copy.
void WriteControlChild(TiXmlElement* parent, const char* name, const TInputControl& control)
{
    TiXmlElement child(name);
    if (WriteInputControlXml(&child, control))
        parent->InsertEndChild(child);
}

// The control is reset (rising or falling curves), then read from the child when it exists.
bool ReadControlChild(const TiXmlElement* parent, const char* name, TInputControl& control, bool falling)
{
    // The reset has to come first: ReadInputControlXml only switches inputs on, so inputs enabled
    // before the read would otherwise stay on.
    if (falling)
        control.ResetDescending();
    else
        control.Reset();
    const TiXmlElement* child = GetXmlFirstChild(parent, name);
    // A missing child is a success, as the writer leaves it out when no input is enabled.
    return child ? ReadInputControlXml(child, control) : true;
}

// Writes one tip as attributes of e. The type and the colour source decide which further
// attributes appear, and ReadTipXml tests the same conditions, so a condition changed here must be
// changed there too.
void WriteTipXml(TiXmlElement* e, const TBrushTip& tip)
{
    SetWord(e, "uType", kTipTypeKeywords, tip.uType);
    if (tip.uType == kTipBmp)
        SetXmlAttributeW(e, "uFile", tip.uFile);
    if (tip.uType == kTipPath) {
        SetXmlText(e, "uPath", tip.path.svg);
        SetWordIfAny(e, "uPathRule", kPathRuleKeywords, tip.path.rule);
    }
    // The rotation of a circle tip is not stored, and the reader leaves those three fields alone
    // for that type.
    if (tip.uType != kTipCircle) {
        SetXmlBool(e, "uRotAlong", tip.uRotAlong);
        SetXmlReal(e, "uRotDeg", tip.uRotDeg);
        SetXmlReal(e, "uRotRandomPer", tip.uRotRandomPer);
    }
    SetXmlInt(e, "uMul", tip.uMul);
    SetXmlInt(e, "uWeight", tip.uWeight);
    SetXmlBool(e, "uStrokeColor", tip.uStrokeColor);
    SetWordIfAny(e, "uColor", kColorSourceKeywords, tip.uColor);
    // A colour set on a tip with another colour source is dropped on saving.
    if (tip.uColor == kColorSpec)
        SetXmlText(e, "uColorSpec", ColorToHexString(tip.uColorSpec));
    SetIntUnless(e, "uColorJitterHue", tip.uColorJitterHue, 0);
    SetIntUnless(e, "uColorJitterLight", tip.uColorJitterLight, 0);
    SetIntUnless(e, "uColorJitterSat", tip.uColorJitterSat, 0);
    SetIntUnless(e, "uColorJitterAlpha", tip.uColorJitterAlpha, 0);
    SetXmlBool(e, "uSoftEdge", tip.uSoftEdge);
    SetXmlReal(e, "uSoftEdgeHardness", tip.uSoftEdgeHardness);
}

// Reads one tip over the values it already holds. uType and uColor must be read before the tests
// that depend on them; false means a number could not be read, with the earlier attributes already
// applied.
bool ReadTipXml(CXmlAttrReader& r, TBrushTip& tip)
{
    ReadWord(r, "uType", kTipTypeKeywords, tip.uType);
    if (tip.uType == kTipBmp)
        tip.uFile = FileNameFromXml(GetXmlAttributeW(r.Element(), "uFile"));
    if (tip.uType == kTipPath) {
        tip.path.SetPath(r.Text("uPath"));
        ReadWord(r, "uPathRule", kPathRuleKeywords, tip.path.rule);
    }
    if (tip.uType != kTipCircle) {
        tip.uRotAlong = r.Bool("uRotAlong", false);
        if (!ReadReal(r, "uRotDeg", 0.0, tip.uRotDeg) || !ReadReal(r, "uRotRandomPer", 0.0, tip.uRotRandomPer))
            return false;
    }
    if (!ReadIntIfPresent(r, "uMul", tip.uMul) || !ReadIntIfPresent(r, "uWeight", tip.uWeight))
        return false;
    // When present, only the exact text "true" switches this on and other text switches it off;
    // when missing, the tip keeps its value, whereas r.Bool would put in a fixed default.
    if (r.Has("uStrokeColor"))
        tip.uStrokeColor = r.Text("uStrokeColor") == "true";
    ReadWord(r, "uColor", kColorSourceKeywords, tip.uColor);
    if (tip.uColor == kColorSpec)
        tip.uColorSpec = ParseHexColor(r.Text("uColorSpec"));
    if (!ReadIntIfPresent(r, "uColorJitterHue", tip.uColorJitterHue) ||
        !ReadIntIfPresent(r, "uColorJitterLight", tip.uColorJitterLight) ||
        !ReadIntIfPresent(r, "uColorJitterSat", tip.uColorJitterSat) ||
        !ReadIntIfPresent(r, "uColorJitterAlpha", tip.uColorJitterAlpha))
        return false;
    tip.uSoftEdge = r.Bool("uSoftEdge", false);
    // A missing hardness counts as 1.0, so the last field is set even for a tip without a soft
    // edge.
    return ReadReal(r, "uSoftEdgeHardness", 1.0, tip.uSoftEdgeHardness);
}

}  // namespace

// Adds one uInput child per enabled source and returns whether there was one, which
// WriteControlChild uses to drop an empty control. The curve of a disabled source is not stored.
bool WriteInputControlXml(TiXmlElement* element, const TInputControl& control)
{
    bool any = false;
    for (int i = 0; i < kInputSourceCount; ++i) {
        if (!control.enabled[i])
            continue;
        TiXmlElement input("uInput");
        SetXmlText(&input, "uType", InputTypeName(i));
        const CEditCurve& curve = control.curves[i];
        if (!curve.IsIdentity()) {
            std::string points;
            // The points become one flat list, x before y: (0, 0.5) and (1, 1) are written as four
            // numbers in that order.
            for (const CEditCurve::TPoint& p : curve.Points()) {
                // No blank may lead the text: the reader would take an empty piece before it as 0
                // and shift every pair, so that " 0 1" would be read as 0, 0, 1.
                if (!points.empty())
                    points += ' ';
                points += DoubleToString(p.first);
                points += ' ';
                points += DoubleToString(p.second);
            }
            SetXmlText(&input, "uPoints", points);
        }
        element->InsertEndChild(input);
        any = true;
    }
    return any;
}

// Switches on the source of each uInput child and replaces its curve when points are given;
// sources not named are untouched. If a source is named twice, the later points win. On false, the
// inputs handled before the bad one stay changed.
bool ReadInputControlXml(const TiXmlElement* element, TInputControl& control)
{
    for (const TiXmlElement* input = GetXmlFirstChild(element, "uInput"); input;
         input = input->NextSiblingElement("uInput")) {
        const int source = InputTypeFromName(GetXmlAttribute(input, "uType"));
        control.enabled[source] = true;
        const std::string text = GetXmlAttribute(input, "uPoints");
        // Without points the source is on but its curve stays as the caller left it, which after
        // ReadControlChild is the rising or falling one of the reset.
        if (text.empty())
            continue;
        // Pieces between single blanks; an empty piece is 0, an odd last piece is dropped.
        std::vector<double> values;
        bool bad = false;
        size_t start = 0;
        // The bound includes text.size() so that a blank at the end yields one last empty piece.
        // "0 1 " has size 4 and pieces starting at 0, 2 and 4; start then becomes 5 and the loop
        // ends.
        while (start <= text.size()) {
            size_t end = text.find(' ', start);
            if (end == std::string::npos)
                end = text.size();
            const std::string piece = text.substr(start, end - start);
            double v = 0.0;
            // An empty piece skips the parse and keeps v at 0, so two blanks in a row, as in "0
            // 1", give 0, 0, 1.
            if (!piece.empty() && !TryParseDouble(piece, &v)) {
                bad = true;
                break;
            }
            // Infinity and NaN become 0 here so that no such coordinate reaches the curve.
            values.push_back(std::isfinite(v) ? v : 0.0);
            start = end + 1;
        }
        // Leaving before SetPoints keeps the old curve of this source, though its enabled flag is
        // already set.
        if (bad)
            return false;
        std::vector<CEditCurve::TPoint> points;
        // Testing k + 1 keeps the pair inside the list: five values give pairs at k = 0 and k = 2,
        // and the fifth is left over.
        for (size_t k = 0; k + 1 < values.size(); k += 2)
            points.emplace_back(values[k], values[k + 1]);
        control.curves[source].SetPoints(points);  // fewer than two points give the rising line
    }
    return true;
}

// Writes the brush into e: plain values as attributes, controls and tips as children. Groups that
// depend on a setting, such as watercolour, scatter and texture, are written only when it is on,
// so their values are not kept otherwise.
void WriteUnifiedStrokeXml(TiXmlElement* e, const TUnifiedBrushParams& b)
{
    SetXmlBool(e, "uEnabled", b.uEnabled);
    SetWord(e, "uMerge", kMergeKeywords, b.uMerge);
    SetWord(e, "uDraw", kDrawKeywords, b.uDraw);
    SetXmlReal(e, "uInterval", b.uInterval);
    SetXmlReal(e, "uSizeMul", b.uSizeMul);
    WriteControlChild(e, "uSizeControl", b.uSizeControl);
    SetXmlReal(e, "uOpacity", b.uOpacity);
    SetXmlBool(e, "uOpacityByInterval", b.uOpacityByInterval);
    WriteControlChild(e, "uOpacityControl", b.uOpacityControl);
    // The global setting is expressed by a missing attribute. ReadWord has no default, so the
    // field must already be kAAGlobal when such an element is read; the same goes for kColorFore
    // and kMixNone below.
    if (b.uAA != kAAGlobal)
        SetWord(e, "uAA", kAAKeywords, b.uAA);
    // Zero and negative values are both left out, so -3 comes back as the reader's 0.
    if (b.uAASoftness > 0)
        SetXmlInt(e, "uAASoftness", b.uAASoftness);
    SetBoolIfTrue(e, "uPrioritizeAA", b.uPrioritizeAA);
    if (b.uStrokeColor != kColorFore)
        SetWordIfAny(e, "uStrokeColor", kColorSourceKeywords, b.uStrokeColor);
    if (b.uStrokeColor == kColorSpec)
        SetXmlText(e, "uStrokeColorSpec", ColorToHexString(b.uStrokeColorSpec));
    if (b.uStrokeMix != kMixNone)
        SetWordIfAny(e, "uStrokeMix", kMixKeywords, b.uStrokeMix);
    if (b.uStrokeMix == kMixWatercolour) {
        SetXmlInt(e, "uWcAround", b.uWcAround);
        SetXmlInt(e, "uWcBrush", b.uWcBrush);
        SetXmlInt(e, "uWcMix", b.uWcMix);
        SetXmlInt(e, "uWcWater", b.uWcWater);
        SetXmlInt(e, "uWcExt", b.uWcExt);
        WriteControlChild(e, "uWcMixControl", b.uWcMixControl);
        WriteControlChild(e, "uWcWaterControl", b.uWcWaterControl);
        WriteControlChild(e, "uWcExtControl", b.uWcExtControl);
    }
    // The method decides here, not the field uScatterEnabled; the reader sets the field first and
    // then asks the same method.
    if (b.IsScatterEnabled()) {
        SetXmlBool(e, "uScatterEnabled", true);
        SetXmlReal(e, "uScatterTimes", b.uScatterTimes);
        SetXmlReal(e, "uScatterSizePer", b.uScatterSizePer);
        SetXmlReal(e, "uScatterRandomPer", b.uScatterRandomPer);
        SetXmlReal(e, "uScatterSpread", b.uScatterSpread);
        SetXmlBool(e, "uScatterPoint", b.uScatterPoint);
        SetXmlReal(e, "uScatterPointDensityPer", b.uScatterPointDensityPer);
    }
    SetIntUnless(e, "uColorJitterHue", b.uColorJitterHue, 0);
    SetIntUnless(e, "uColorJitterLight", b.uColorJitterLight, 0);
    SetIntUnless(e, "uColorJitterSat", b.uColorJitterSat, 0);
    SetIntUnless(e, "uColorJitterAlpha", b.uColorJitterAlpha, 0);
    SetRealUnless(e, "uOfsXPer", b.uOfsXPer, 0);
    SetRealUnless(e, "uOfsYPer", b.uOfsYPer, 0);
    SetBoolIfTrue(e, "uOfsPressure", b.uOfsPressure);
    // Without a texture file none of the texture settings are stored.
    if (!b.uTextureFile.isEmpty()) {
        SetXmlAttributeW(e, "uTextureFile", b.uTextureFile);
        SetXmlInt(e, "uTextureOp", b.uTextureOp);
        SetXmlReal(e, "uTextureEffect", b.uTextureEffect);
        WriteControlChild(e, "uTextureEffectControl", b.uTextureEffectControl);
        // The 1.0 must stay equal to the absent value that ReadUnifiedStrokeXml passes for this
        // attribute.
        SetRealUnless(e, "uTextureSizeMul", b.uTextureSizeMul, 1.0);
        SetIntUnless(e, "uTextureBrightness", b.uTextureBrightness, 0);
        SetIntUnless(e, "uTextureContrast", b.uTextureContrast, 0);
        SetBoolIfTrue(e, "uTextureInvert", b.uTextureInvert);
        SetBoolIfTrue(e, "uTextureRandomOfs", b.uTextureRandomOfs);
    }
    SetWord(e, "uTipIndex", kTipIndexKeywords, b.uTipIndex);
    SetWord(e, "uTipOrder", kTipOrderKeywords, b.uTipOrder);
    // Each tip, and then the list, is filled before it is inserted, since InsertEndChild copies
    // the element and later additions to the local one would be lost. A brush with no tips still
    // gets an empty uTips.
    TiXmlElement tips("uTips");
    for (const TBrushTip& tip : b.tips) {
        TiXmlElement t("uTip");
        WriteTipXml(&t, tip);
        tips.InsertEndChild(t);
    }
    e->InsertEndChild(tips);
}

// Stops at the first numeric value that is not a number (false); what was read before stays.
bool ReadUnifiedStrokeXml(const TiXmlElement* e, TUnifiedBrushParams& b)
{
    CXmlAttrReader r(e);
    b.uEnabled = r.Bool("uEnabled", false);
    ReadWord(r, "uMerge", kMergeKeywords, b.uMerge);
    ReadWord(r, "uDraw", kDrawKeywords, b.uDraw);
    // The interval goes through a local so that SetInterval is called only with a value that was
    // read successfully.
    double interval = 0.1;
    if (!ReadReal(r, "uInterval", 0.1, interval))
        return false;
    b.SetInterval(interval);
    // The reads are chained with ||, so the first failure skips those after it and their fields
    // keep their old values.
    if (!ReadReal(r, "uSizeMul", 1.0, b.uSizeMul) || !ReadControlChild(e, "uSizeControl", b.uSizeControl, false) ||
        !ReadReal(r, "uOpacity", 1.0, b.uOpacity))
        return false;
    b.uOpacityByInterval = r.Bool("uOpacityByInterval", false);
    if (!ReadControlChild(e, "uOpacityControl", b.uOpacityControl, false))
        return false;
    ReadWord(r, "uAA", kAAKeywords, b.uAA);
    if (!ReadInt(r, "uAASoftness", 0, b.uAASoftness))
        return false;
    b.uPrioritizeAA = r.Bool("uPrioritizeAA", false);
    ReadWord(r, "uStrokeColor", kColorSourceKeywords, b.uStrokeColor);
    if (b.uStrokeColor == kColorSpec)
        b.uStrokeColorSpec = ParseHexColor(r.Text("uStrokeColorSpec"));
    ReadWord(r, "uStrokeMix", kMixKeywords, b.uStrokeMix);
    if (b.uStrokeMix == kMixWatercolour) {
        // These absent values apply only to a watercolour brush; for other mixes the fields and
        // controls are neither read nor reset.
        if (!ReadInt(r, "uWcAround", 70, b.uWcAround) || !ReadInt(r, "uWcBrush", 30, b.uWcBrush) ||
            !ReadInt(r, "uWcMix", 70, b.uWcMix) || !ReadInt(r, "uWcWater", 70, b.uWcWater) ||
            !ReadInt(r, "uWcExt", 0, b.uWcExt) || !ReadControlChild(e, "uWcMixControl", b.uWcMixControl, false) ||
            !ReadControlChild(e, "uWcWaterControl", b.uWcWaterControl, false) ||
            !ReadControlChild(e, "uWcExtControl", b.uWcExtControl, false))
            return false;
    }
    b.uScatterEnabled = r.Bool("uScatterEnabled", false);
    if (b.IsScatterEnabled()) {
        if (!ReadReal(r, "uScatterTimes", 10.0, b.uScatterTimes) ||
            !ReadReal(r, "uScatterSizePer", 50.0, b.uScatterSizePer) ||
            !ReadReal(r, "uScatterRandomPer", 50.0, b.uScatterRandomPer) ||
            !ReadReal(r, "uScatterSpread", 1.0, b.uScatterSpread))
            return false;
        b.uScatterPoint = r.Bool("uScatterPoint", false);
        if (!ReadReal(r, "uScatterPointDensityPer", 150.0, b.uScatterPointDensityPer))
            return false;
    }
    // A missing jitter value keeps the field, while a missing offset sets it to 0.
    if (!ReadIntIfPresent(r, "uColorJitterHue", b.uColorJitterHue) ||
        !ReadIntIfPresent(r, "uColorJitterLight", b.uColorJitterLight) ||
        !ReadIntIfPresent(r, "uColorJitterSat", b.uColorJitterSat) ||
        !ReadIntIfPresent(r, "uColorJitterAlpha", b.uColorJitterAlpha) ||
        !ReadReal(r, "uOfsXPer", 0.0, b.uOfsXPer) || !ReadReal(r, "uOfsYPer", 0.0, b.uOfsYPer))
        return false;
    b.uOfsPressure = r.Bool("uOfsPressure", false);
    b.uTextureFile = FileNameFromXml(GetXmlAttributeW(e, "uTextureFile"));
    // With no file name the remaining texture fields keep what they held before the read.
    if (!b.uTextureFile.isEmpty()) {
        // Both are written as integers but read as reals, so a value with a fraction is accepted
        // too: "12.7" gives 12.
        double brightness = 0.0, contrast = 0.0;
        if (!ReadInt(r, "uTextureOp", 1, b.uTextureOp) || !ReadReal(r, "uTextureEffect", 0.5, b.uTextureEffect) ||
            !ReadControlChild(e, "uTextureEffectControl", b.uTextureEffectControl, true) ||
            !ReadReal(r, "uTextureSizeMul", 1.0, b.uTextureSizeMul) ||
            !ReadReal(r, "uTextureBrightness", 0.0, brightness))
            return false;
        b.uTextureBrightness = UnifiedStrokeXmlTruncToInt(brightness);
        if (!ReadReal(r, "uTextureContrast", 0.0, contrast))
            return false;
        b.uTextureContrast = UnifiedStrokeXmlTruncToInt(contrast);
        b.uTextureInvert = r.Bool("uTextureInvert", false);
        b.uTextureRandomOfs = r.Bool("uTextureRandomOfs", false);
    }
    ReadWord(r, "uTipIndex", kTipIndexKeywords, b.uTipIndex);
    ReadWord(r, "uTipOrder", kTipOrderKeywords, b.uTipOrder);
    // A missing uTips leaves the brush's tips as they are.
    if (const TiXmlElement* tips = GetXmlFirstChild(e, "uTips")) {
        int n = 0;
        // n follows the order of the uTip elements, so the tip at index 0 in the writer's list is
        // read into index 0 again.
        for (const TiXmlElement* t = tips->FirstChildElement("uTip"); t; t = t->NextSiblingElement("uTip"), ++n) {
            CXmlAttrReader tr(t);
            // One bad tip fails the whole stroke; the tips before it have been read by then and
            // those after it are not.
            if (!ReadTipXml(tr, b.TipForRead(n)))
                return false;
        }
    }
    return true;
}
