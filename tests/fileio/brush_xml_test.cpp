/*
 * Checks how a brush is turned into an XML element and back: which attributes are written, in what
 * order and wording, and how the reader treats absent, odd or unreadable values. The helpers build
 * an element from a brush or a brush from text, and the round trip passes through printed text so
 * that rounding and escaping count. The comparison functions go from brush to block to tip and
 * control, and report each difference with a path of where it was found. Later tests work on
 * hand-written elements and fix the reader's defaults, limits and stopping points.
 */
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <functional>
#include <string>

#include "brush/base/brush_info.h"
#include "core/blend/blend_mode.h"
#include "fileio/brush_keywords.h"
#include "fileio/brush_xml.h"

namespace {

// Keeps a missing attribute apart from one written with empty text; the tables below expect both.
std::string Attr(const TiXmlElement& e, const char* name)
{
    const char* v = e.Attribute(name);
    return v ? v : "<absent>";
}

// The attribute names of an element in their order.
std::string AttrNames(const TiXmlElement& e)
{
    // TinyXML lists attributes in the order they were first set, so the result shows the order in
    // which the writer set them.
    std::string names;
    for (const TiXmlAttribute* a = e.FirstAttribute(); a; a = a->Next())
        names += std::string(names.empty() ? "" : " ") + a->Name();
    return names;
}

// Returns a copy that owns its children. A caller that looks at child elements must keep the
// result in a variable, as the pointers end with it.
TiXmlElement Written(const CBrushInfo& b, bool group = true, bool name = true)
{
    TiXmlElement e("Brush");
    WriteBrushXml(&e, b, group, name);
    return e;
}

// Reads an element given as XML text into a fresh brush.
bool ReadText(const std::string& xml, CBrushInfo& b, int version = 1)
{
    // Text without a root element gives a null pointer here, which the reader answers with false.
    // The document lives only for this call.
    TiXmlDocument doc;
    doc.Parse(xml.c_str());
    return ReadBrushXml(doc.RootElement(), b, true, version);
}

// The result of the read goes to ok when a caller wants it. The brush is returned in both cases,
// so a partly read one can still be compared.
CBrushInfo RoundTrip(const CBrushInfo& b, bool* ok = nullptr)
{
    const TiXmlElement e = Written(b);
    // Through the text, as a file would hold it.
    TiXmlPrinter printer;
    e.Accept(&printer);
    CBrushInfo back;
    const bool result = ReadText(printer.CStr(), back);
    if (ok)
        *ok = result;
    return back;
}

// Expects a, b and where to be in scope at the place of use. It does not stop at a difference, so
// one run reports all members that differ, by name.
#define EXPECT_MEMBER(m) EXPECT_EQ(a.m, b.m) << where << " " #m

// The reader resets a control before reading it; a source that is off is not stored, so its curve
// reads back as the reset left it (the rising line, when `rising`).
void ExpectControlsEqual(const TInputControl& a, const TInputControl& b, const std::string& where,
                         bool rising = false)
{
    for (int i = 0; i < kInputSourceCount; ++i) {
        EXPECT_MEMBER(enabled[i]);
        // For an off source the original's curve is not looked at; only the read brush is checked
        // for the rising line.
        if (rising && !a.enabled[i])
            EXPECT_TRUE(b.curves[i].IsIdentity()) << where << " curve " << i;
        else
            EXPECT_EQ(a.curves[i].Points(), b.curves[i].Points()) << where << " curve " << i;
    }
}

// The members are listed by hand here and in the two functions below, so a new one must be added
// to its list or the round trips will not notice when it gets lost.
void ExpectTipsEqual(const TBrushTip& a, const TBrushTip& b, const std::string& where)
{
    EXPECT_MEMBER(uType);
    EXPECT_MEMBER(uFile);
    EXPECT_MEMBER(path.svg);
    EXPECT_MEMBER(path.parsed);
    EXPECT_MEMBER(path.rule);
    EXPECT_MEMBER(uStrokeColor);
    EXPECT_MEMBER(uColor);
    EXPECT_MEMBER(uMul);
    EXPECT_MEMBER(uWeight);
    EXPECT_MEMBER(uRotAlong);
    EXPECT_MEMBER(uRotDeg);
    EXPECT_MEMBER(uRotRandomPer);
    EXPECT_MEMBER(uSoftEdge);
    EXPECT_MEMBER(uSoftEdgeHardness);
    EXPECT_MEMBER(uColorSpec);
    EXPECT_MEMBER(uColorJitterHue);
    EXPECT_MEMBER(uColorJitterLight);
    EXPECT_MEMBER(uColorJitterSat);
    EXPECT_MEMBER(uColorJitterAlpha);
}

void ExpectBlocksEqual(const TUnifiedBrushParams& a, const TUnifiedBrushParams& b, const std::string& where)
{
    EXPECT_MEMBER(uEnabled);
    EXPECT_MEMBER(uMerge);
    EXPECT_MEMBER(uDraw);
    EXPECT_MEMBER(uStrokeColor);
    EXPECT_MEMBER(uStrokeMix);
    EXPECT_MEMBER(uInterval);
    EXPECT_MEMBER(uOpacity);
    EXPECT_MEMBER(uOpacityByInterval);
    EXPECT_MEMBER(uSizeMul);
    EXPECT_MEMBER(uAA);
    EXPECT_MEMBER(uAASoftness);
    EXPECT_MEMBER(uStrokeColorSpec);
    EXPECT_MEMBER(uPrioritizeAA);
    EXPECT_MEMBER(uOfsXPer);
    EXPECT_MEMBER(uOfsYPer);
    EXPECT_MEMBER(uOfsPressure);
    EXPECT_MEMBER(uWcAround);
    EXPECT_MEMBER(uWcBrush);
    EXPECT_MEMBER(uWcMix);
    EXPECT_MEMBER(uWcWater);
    EXPECT_MEMBER(uWcExt);
    EXPECT_MEMBER(uScatterEnabled);
    EXPECT_MEMBER(uScatterTimes);
    EXPECT_MEMBER(uScatterSizePer);
    EXPECT_MEMBER(uScatterRandomPer);
    EXPECT_MEMBER(uScatterSpread);
    EXPECT_MEMBER(uScatterPoint);
    EXPECT_MEMBER(uScatterPointDensityPer);
    EXPECT_MEMBER(uColorJitterHue);
    EXPECT_MEMBER(uColorJitterLight);
    EXPECT_MEMBER(uColorJitterSat);
    EXPECT_MEMBER(uColorJitterAlpha);
    EXPECT_MEMBER(uTipIndex);
    EXPECT_MEMBER(uTipOrder);
    EXPECT_MEMBER(uTextureFile);
    EXPECT_MEMBER(uTextureOp);
    EXPECT_MEMBER(uTextureEffect);
    EXPECT_MEMBER(uTextureInvert);
    EXPECT_MEMBER(uTextureSizeMul);
    EXPECT_MEMBER(uTextureBrightness);
    EXPECT_MEMBER(uTextureContrast);
    EXPECT_MEMBER(uTextureRandomOfs);
    ExpectControlsEqual(a.uSizeControl, b.uSizeControl, where + " size");
    ExpectControlsEqual(a.uOpacityControl, b.uOpacityControl, where + " opacity");
    // The watercolour controls are stored and reset only for a watercolour stroke. There an off
    // source comes back as the rising line even if its default curve is another, while for other
    // strokes both sides still hold the same defaults.
    const bool wc = a.uStrokeMix == kMixWatercolour;
    ExpectControlsEqual(a.uWcMixControl, b.uWcMixControl, where + " wc mix", wc);
    ExpectControlsEqual(a.uWcWaterControl, b.uWcWaterControl, where + " wc water", wc);
    ExpectControlsEqual(a.uWcExtControl, b.uWcExtControl, where + " wc ext", wc);
    ExpectControlsEqual(a.uTextureEffectControl, b.uTextureEffectControl, where + " texture");
    // Must stop here when the counts differ, because the loop uses the count of a to index the
    // tips of b.
    ASSERT_EQ(a.TipCount(), b.TipCount()) << where;
    for (int i = 0; i < a.TipCount(); ++i)
        ExpectTipsEqual(a.TipAt(i), b.TipAt(i), where + " tip " + std::to_string(i));
}

void ExpectBrushesEqual(const CBrushInfo& a, const CBrushInfo& b, const std::string& where)
{
    EXPECT_MEMBER(kind);
    EXPECT_MEMBER(uDest);
    EXPECT_MEMBER(uOrder);
    EXPECT_MEMBER(uEraser);
    EXPECT_MEMBER(uEraseThrough);
    EXPECT_MEMBER(name);
    EXPECT_MEMBER(group);
    EXPECT_MEMBER(blend);
    EXPECT_MEMBER(curR);
    EXPECT_MEMBER(R);
    EXPECT_MEMBER(minR);
    EXPECT_MEMBER(alpha);
    EXPECT_MEMBER(control);
    EXPECT_MEMBER(correction);
    EXPECT_MEMBER(pressurePreset);
    EXPECT_MEMBER(options.count);
    EXPECT_MEMBER(options.scriptFile);
    // Goes over the full array and not just the options in use, so a reader that changes a value
    // past the count is noticed.
    for (int i = 0; i < TBrushOptions::kMaxOptions; ++i)
        EXPECT_MEMBER(options.value[i]);
    for (int i = 0; i < CBrushInfo::kBlockCount; ++i)
        ExpectBlocksEqual(a.blocks[i], b.blocks[i], where + " block " + std::to_string(i));
}

#undef EXPECT_MEMBER

}  // namespace

TEST(BrushXml, KindKeywords)
{
    // Indexed by kind number. Four kinds (0, 4, 16 and 20) are written as "pen" and so come back
    // as 0; the others keep their number. The loop below runs to kBrushKindCount, so a new kind
    // needs an entry here.
    const char* const names[] = {"pen",      "air",       "wc",         "erase",  "pen",     "edge",   "edge2",
                                 "blur",     "finger",    "mix",        "program", "bitmap", "bitmapwc", "scatter",
                                 "scatterwc", "scattermix", "pen",      "pattern", "roller", "unified", "pen"};
    for (int k = 0; k < kBrushKindCount; ++k) {
        EXPECT_EQ(BrushKindName(k), names[k]) << k;
        EXPECT_EQ(BrushKindFromName(names[k]), names[k] == std::string("pen") ? 0 : k) << k;
    }
    // Numbers outside the table, below or above, are written as the pen too.
    EXPECT_EQ(BrushKindName(-1), "pen");
    EXPECT_EQ(BrushKindName(99), "pen");
    // Only an exact match counts: a capital or a trailing blank is enough to fall back to 0.
    for (const char* text : {"Pen", "dot", "", "blur ", "Unified"})
        EXPECT_EQ(BrushKindFromName(text), 0) << text;
    EXPECT_EQ(TextureOpToKeyword(2), "mul2");
    EXPECT_EQ(TextureOpToKeyword(3), "");
    EXPECT_EQ(TextureOpFromKeyword("add"), 1);
    EXPECT_EQ(TextureOpFromKeyword("mul"), 0);
}

// Each keyword attribute of a block: written word by value, read back; other texts (case included)
// leave the member unchanged.
TEST(BrushXml, BlockKeywordsReadAndWrite)
{
    using Member = int32_t TUnifiedBrushParams::*;
    // The pointer to member lets one loop set and check all of these attributes. Gaps in the
    // values are part of the table: tip index 4 has no word although 5 has one.
    const struct {
        const char* attr;
        Member member;
        std::vector<std::pair<int, std::string>> words;  // value, written text ("<absent>": not written)
        std::function<void(TUnifiedBrushParams&)> prepare;
    } cases[] = {
        {"uMerge", &TUnifiedBrushParams::uMerge,
         {{0, "normal"}, {1, "clipping"}, {2, "mask"}, {3, "stencil"}, {7, ""}}, nullptr},
        {"uDraw", &TUnifiedBrushParams::uDraw, {{0, "normal"}, {1, "roller"}, {5, ""}}, nullptr},
        {"uStrokeColor", &TUnifiedBrushParams::uStrokeColor,
         {{0, "<absent>"}, {1, "bg"}, {2, "spec"}, {3, "mat"}, {4, "<absent>"}}, nullptr},
        {"uStrokeMix", &TUnifiedBrushParams::uStrokeMix, {{0, "<absent>"}, {1, "wc"}, {2, "smudge"}}, nullptr},
        {"uAA", &TUnifiedBrushParams::uAA, {{0, "<absent>"}, {1, "on"}, {2, "off"}}, nullptr},
        {"uTipIndex", &TUnifiedBrushParams::uTipIndex,
         {{0, "repeat"}, {1, "pad"}, {2, "reflect"}, {3, "random"}, {4, ""}, {5, "input"}}, nullptr},
        {"uTipOrder", &TUnifiedBrushParams::uTipOrder, {{0, "ascend"}, {1, "descend"}, {2, ""}}, nullptr},
    };
    for (const auto& c : cases) {
        for (const auto& [value, text] : c.words) {
            TUnifiedBrushParams b;
            b.uEnabled = true;
            b.*c.member = value;
            TiXmlElement e("uStroke");
            WriteUnifiedStrokeXml(&e, b);
            EXPECT_EQ(Attr(e, c.attr), text) << c.attr << " " << value;
            // Text that is empty or absent does not say which value it came from, so only values
            // with a word are read back.
            if (text.empty() || text == "<absent>")
                continue;
            TUnifiedBrushParams back;
            ASSERT_TRUE(ReadUnifiedStrokeXml(&e, back));
            EXPECT_EQ(back.*c.member, value) << c.attr << " " << text;
        }
        // Unknown text, other case, trailing blank: unchanged.
        for (const char* text : {"bogus", "Roller", "Random", "ON", "wc "}) {
            TUnifiedBrushParams b;
            // Not 0, so that a reader which fell back to the default on unknown text would be
            // caught.
            b.*c.member = 1;
            TiXmlElement e("uStroke");
            e.SetAttribute(c.attr, text);
            ReadUnifiedStrokeXml(&e, b);
            EXPECT_EQ(b.*c.member, 1) << c.attr << " " << text;
        }
    }
    TUnifiedBrushParams b;
    // "global" is understood when read although the value 0 is written by leaving the attribute
    // out. Starting from 2 shows that the word itself resets it.
    b.uAA = 2;
    TiXmlElement e("uStroke");
    e.SetAttribute("uAA", "global");
    ReadUnifiedStrokeXml(&e, b);
    EXPECT_EQ(b.uAA, 0);
}

TEST(BrushXml, TopLevelAttributeOrderAndWrittenWhen)
{
    CBrushInfo b;
    b.name = QStringLiteral("Ink");
    // A plain brush writes just these. Values such as blend, group, curR and minR are left out
    // until they are set to something else, as the second half of the test does.
    EXPECT_EQ(AttrNames(Written(b)), "type name R alpha pressWidth pressTrans");
    EXPECT_EQ(Attr(Written(b), "R"), "10");
    EXPECT_EQ(Attr(Written(b), "pressWidth"), "true");

    b.SetKind(kBrushWatercolour);
    b.blend = kBlendMul;
    b.group = 2;
    b.curR = 12.5;
    b.minR = 0.25;
    b.control = 0.5;
    b.correction = 7;
    b.blocks[0].uTextureFile = QStringLiteral("paper.png");
    b.blocks[0].uTextureRandomOfs = true;
    b.blocks[0].uStrokeColor = kColorSpec;
    // The classic form stores the colour as three decimal numbers: 0x12, 0x34 and 0x56 become 18,
    // 52 and 86, of which the green one is checked below.
    b.blocks[0].uStrokeColorSpec = 0xFF123456;
    b.blocks[0].uAA = kAAOff;
    b.pressurePreset.enabled = true;
    const TiXmlElement e = Written(b);
    // The whole order is compared as one string, so moving a single write in the writer fails
    // here.
    EXPECT_EQ(AttrNames(e),
              "type name blend group R curR minR alpha control correction pressWidth pressTrans texFile texOp "
              "texEffect texRandom softEdge drawColor drawColorFixedR drawColorFixedG drawColorFixedB aa option0 "
              "option1 iriNuki pp ppStylusMul ppFingerMul ppFadeInLen ppFadeOutLen ppFadeFunc ppInkPoolInLen "
              "ppInkPoolOutLen ppInkPoolInAdd ppInkPoolOutAdd ppInkFunc");
    EXPECT_EQ(Attr(e, "type"), "wc");
    EXPECT_EQ(Attr(e, "blend"), "mul");
    EXPECT_EQ(Attr(e, "curR"), "12.5");
    EXPECT_EQ(Attr(e, "texOp"), "sub");
    EXPECT_EQ(Attr(e, "texRandom"), "true");
    EXPECT_EQ(Attr(e, "softEdge"), "false");
    EXPECT_EQ(Attr(e, "drawColor"), "spec");
    EXPECT_EQ(Attr(e, "drawColorFixedG"), "52");
    EXPECT_EQ(Attr(e, "option0"), "70");
    EXPECT_EQ(Attr(e, "ppFadeFunc"), "smooth");
    EXPECT_EQ(Attr(e, "ppInkFunc"), "drop");
    // The first 15 characters are enough to show that "name" is gone between type and blend, and
    // "group" between blend and R.
    EXPECT_EQ(AttrNames(Written(b, false, false)).substr(0, 15), "type blend R cu");

    // The pressure preset of a kind without entry and exit has no "iriNuki".
    b.SetKind(kBrushBlur);
    EXPECT_EQ(Attr(Written(b), "iriNuki"), "<absent>");
    EXPECT_EQ(Attr(Written(b), "pp"), "true");
    EXPECT_EQ(Attr(Written(b), "texFile"), "<absent>");  // the blur has no texture
}

TEST(BrushXml, RealsUseSixSignificantDigits)
{
    CBrushInfo b;
    b.R = 1234567;
    b.curR = 1.0 / 3.0;
    b.alpha = 0.0000001;
    const TiXmlElement e = Written(b);
    // Six significant digits round 1234567 to 1.23457e+006. The exponent has three digits, where
    // the form in the C standard would have two (e+06).
    EXPECT_EQ(Attr(e, "R"), "1.23457e+006");
    EXPECT_EQ(Attr(e, "curR"), "0.333333");
    EXPECT_EQ(Attr(e, "alpha"), "1e-007");
}

TEST(BrushXml, RoundTripOfEveryKind)
{
    for (int k = 0; k <= kBrushUnified; ++k) {
        if (k == kBrushDot || k == kBrushClone)
            continue;  // stored as the pen
        CBrushInfo b;
        // A fresh brush is already a pen, so without this SetKind(0) would be asked for the kind
        // the brush has. The invalid number makes it a change for each k.
        b.kind = -1;
        b.SetKind(k);
        b.name = QString::fromUtf8("Brush \xE2\x98\x85 %1").arg(k);
        // The reals in this test have few digits, so six significant digits hold them in full and
        // they can be compared exactly after the trip through text.
        b.SetRadius(3.25 + k, true);
        b.SetCurrentRadius(7.5);
        b.alpha = 0.625;
        b.control = 1.5;
        b.correction = k;
        b.group = k % 3;
        if (b.BlendSelectable())
            b.blend = kBlendScreen;
        for (int i = 0; i < b.options.count; ++i)
            b.options.value[i] = b.options.max[i] - i % 2;
        // On for even kinds and off for odd ones, so both states of the pressure switch are
        // stored.
        b.blocks[0].uSizeControl.enabled[kInputPressure] = k % 2 == 0;
        // The blur is named on its own because it has no entry and exit, yet it stores a pressure
        // preset.
        if (b.HasEntryExit() || k == kBrushBlur) {
            b.pressurePreset.enabled = true;
            b.pressurePreset.SetFade(0.2, 0.3, 0);
            b.pressurePreset.SetInkPool(0.1, 0.2, 0, 0.3, 0.4, 0, 0);
        }
        if (k == kBrushScript)
            b.options.scriptFile = QStringLiteral("wave.bs");
        // The unified kind is left out here and for the texture, since it keeps these values in
        // its stroke elements. Its tip file is set in its own branch further down.
        if (CBrushInfo::KindUsesBitmapFile(k) && k != kBrushUnified)
            b.FirstTip().uFile = QStringLiteral("leaf.png");
        if (b.UsesTexture() && k != kBrushUnified) {
            b.blocks[0].uTextureFile = QStringLiteral("canvas.png");
            b.blocks[0].uTextureOp = kTextureMul2;
            b.blocks[0].uTextureEffect = 0.75;
        }
        if (b.UsesSoftEdge())
            b.FirstTip().uSoftEdge = k != kBrushWatercolour;
        b.blocks[0].uStrokeColor = (k % 3 == 0) ? kColorTransparent : kColorBack;
        // Gives 1 or 2, the two values that have a word. The value 0 is stored by leaving the
        // attribute out and would prove less.
        b.blocks[0].uAA = 1 + k % 2;
        if (k == kBrushUnified) {
            b.uDest = kDestMono;
            b.uEraser = true;
            b.blocks[0].uOpacity = 0.5;
            b.blocks[0].TipAt(0).uType = kTipBmp;
            b.blocks[0].TipAt(0).uFile = QStringLiteral("leaf.png");
        }
        bool ok = false;
        const CBrushInfo back = RoundTrip(b, &ok);
        EXPECT_TRUE(ok) << k;
        ExpectBrushesEqual(b, back, "kind " + std::to_string(k));
    }
}

TEST(BrushXml, RoundTripOfThreeBlockUnifiedBrushWithEditedCurves)
{
    CBrushInfo b;
    b.SetKindUnified();
    b.uDest = kDestColor;
    b.uOrder = kOrderBelow;
    b.uEraser = true;
    b.uEraseThrough = true;
    b.pressurePreset.enabled = true;
    // A block that is off is not written, and the ones after it would then come back one place
    // earlier.
    for (TUnifiedBrushParams& block : b.blocks)
        block.uEnabled = true;

    TUnifiedBrushParams& b0 = b.blocks[0];
    b0.uMerge = kMergeNormal;
    b0.SetInterval(0.05);
    b0.uSizeMul = 1.25;
    b0.uSizeControl.enabled[kInputSpeed] = true;
    // Pressure is on in a fresh block, so this curve is stored without switching it on; speed has
    // to be switched on above for its curve to be kept.
    b0.uSizeControl.curves[kInputPressure].SetPoints({{0, 0}, {0.5, 0.8}, {1, 1}});
    b0.uSizeControl.curves[kInputSpeed].SetPoints({{0, 0.25}, {0.75, 0.5}, {1, 0.125}});
    b0.uOpacityControl.enabled[kInputAltitude] = true;
    b0.uStrokeColor = kColorSpec;
    // The text form holds only red, green and blue, and the reader fills in full alpha. Another
    // alpha than 0xFF would not survive the round trip.
    b0.uStrokeColorSpec = 0xFFA1B2C3;
    b0.uStrokeMix = kMixWatercolour;
    b0.uWcAround = 10;
    b0.uWcBrush = 20;
    b0.uWcMix = 30;
    b0.uWcWater = 40;
    b0.uWcExt = 50;
    b0.uWcMixControl.enabled[kInputPressure] = true;  // its falling default curve
    b0.uWcWaterControl.enabled[kInputAzimuth] = true;
    b0.uWcWaterControl.curves[kInputAzimuth].SetPoints({{0.1, 0.9}, {0.9, 0.1}});
    b0.uWcExtControl.enabled[kInputSpeed] = true;
    // Scatter is set in this block and not in the next, because a roller stroke does not store it.
    b0.uScatterEnabled = true;
    b0.uScatterTimes = 4;
    b0.uScatterSizePer = 25;
    b0.uScatterRandomPer = 75;
    b0.uScatterSpread = 2.5;
    b0.uScatterPoint = true;
    b0.uScatterPointDensityPer = 90;
    b0.uColorJitterHue = 5;
    b0.uColorJitterSat = 7;
    b0.uOfsXPer = -12.5;
    b0.uOfsPressure = true;
    b0.uTipIndex = kTipIndexInput;
    b0.uTipOrder = kTipOrderDescend;
    b0.TipAt(0).uType = kTipPath;
    b0.TipAt(0).path.SetPath(kTipPathHeart);
    b0.TipAt(0).path.rule = kPathRuleNonZero;
    b0.TipAt(0).uRotAlong = false;
    b0.TipAt(0).uRotDeg = 33.5;
    b0.TipAt(0).uRotRandomPer = 12;
    b0.TipAt(0).uColor = kColorSpec;
    b0.TipAt(0).uColorSpec = 0xFF010203;
    b0.TipAt(0).uStrokeColor = false;
    // The three tips of this block are of different types: a path, a bitmap and one left at its
    // default type. Each stores its own set of values.
    b0.AddTip();
    b0.TipAt(1).uType = kTipBmp;
    // A name outside ASCII, to show that names pass through the XML text as UTF-8.
    b0.TipAt(1).uFile = QString::fromUtf8("葉.png");
    b0.TipAt(1).uMul = 40;
    b0.TipAt(1).uWeight = 3;
    b0.TipAt(1).uColorJitterAlpha = 9;
    b0.AddTip();
    b0.TipAt(2).uSoftEdge = true;
    b0.TipAt(2).uSoftEdgeHardness = 3.5;
    b0.TipAt(2).uColor = kColorMaterial;

    TUnifiedBrushParams& b1 = b.blocks[1];
    b1.uMerge = kMergeClipping;
    b1.uDraw = kDrawRoller;
    b1.uOpacity = 0.4;
    b1.uOpacityByInterval = true;
    b1.uOpacityControl.curves[kInputPressure].SetPoints({{0, 0}, {0.5, 0.2}, {1, 1}});
    b1.uSizeControl.enabled[kInputPressure] = false;  // no control written
    b1.uAA = kAAOn;
    b1.uAASoftness = 3;
    b1.uPrioritizeAA = true;
    b1.uStrokeMix = kMixSmudge;
    b1.uTextureFile = QStringLiteral("grain.png");
    b1.uTextureOp = kTextureMul;
    b1.uTextureEffect = 0.3;
    b1.uTextureEffectControl.enabled[kInputPressure] = true;
    b1.uTextureEffectControl.curves[kInputPressure].SetPoints({{0, 0.5}, {1, 0.25}});
    b1.uTextureEffectControl.enabled[kInputSpeed] = true;  // the falling default
    b1.uTextureSizeMul = 2.5;
    // Whole numbers, because the reader cuts brightness and contrast to integers.
    b1.uTextureBrightness = -20;
    b1.uTextureContrast = 15;
    b1.uTextureInvert = true;
    b1.uTextureRandomOfs = true;
    b1.uTipIndex = kTipIndexReflect;

    TUnifiedBrushParams& b2 = b.blocks[2];
    b2.uMerge = kMergeStencil;
    b2.uStrokeColor = kColorMaterial;
    b2.uColorJitterLight = 100;
    b2.uColorJitterAlpha = 60;
    b2.uOfsYPer = 3;
    b2.uTipIndex = kTipIndexRandom;
    b2.TipAt(0).uType = kTipPath;
    // Data that cannot be parsed is still kept as text. After reading, the text must be the same
    // and the parsed flag must be false again.
    b2.TipAt(0).path.SetPath("not a path");

    bool ok = false;
    const CBrushInfo back = RoundTrip(b, &ok);
    EXPECT_TRUE(ok);
    ExpectBrushesEqual(b, back, "unified");
    EXPECT_TRUE(back.blocks[0].TipAt(0).path.parsed);
    EXPECT_FALSE(back.blocks[2].TipAt(0).path.parsed);

    // Kept in a variable, because the element pointers taken below point into it.
    const TiXmlElement e = Written(b);
    const TiXmlElement* stroke = e.FirstChildElement("uStroke");
    ASSERT_NE(stroke, nullptr);
    const TiXmlElement* size = stroke->FirstChildElement("uSizeControl");
    ASSERT_NE(size, nullptr);
    // Points are written as x and y in turn, separated by blanks: (0, 0), (0.5, 0.8), (1, 1). The
    // first input is pressure; speed is on as well and has its own element.
    EXPECT_EQ(Attr(*size->FirstChildElement("uInput"), "uPoints"), "0 0 0.5 0.8 1 1");
    EXPECT_EQ(Attr(*stroke, "uStrokeColorSpec"), "#A1B2C3");
    EXPECT_EQ(Attr(*stroke, "uEnabled"), "true");
    EXPECT_EQ(Attr(*e.FirstChildElement("uUnified"), "uOrder"), "below");
}

TEST(BrushXml, UnifiedBlocksWrittenOnlyWhenEnabledAndReadFromTheFirstThree)
{
    CBrushInfo b;
    b.SetKindUnified();
    // Block 0 is on already and block 1 stays off, so the file gets two strokes and not three with
    // an empty one in the middle.
    b.blocks[2].uEnabled = true;
    b.blocks[2].uOpacity = 0.25;
    const TiXmlElement e = Written(b);
    EXPECT_EQ(AttrNames(e), "type name R alpha");  // no classic attributes
    int strokes = 0;
    for (const TiXmlElement* s = e.FirstChildElement("uStroke"); s; s = s->NextSiblingElement("uStroke"))
        ++strokes;
    EXPECT_EQ(strokes, 2);

    CBrushInfo r;
    // A brush has three blocks, so the fourth stroke finds no place. It is passed over without
    // making the read fail: block 2 ends with 0.3 and not with 0.4.
    const std::string four =
        "<Brush type=\"unified\"><uUnified uDest=\"layer\"/>"
        "<uStroke uEnabled=\"true\" uOpacity=\"0.1\"/><uStroke uEnabled=\"true\" uOpacity=\"0.2\"/>"
        "<uStroke uEnabled=\"true\" uOpacity=\"0.3\"/><uStroke uEnabled=\"true\" uOpacity=\"0.4\"/></Brush>";
    EXPECT_TRUE(ReadText(four, r));
    EXPECT_EQ(r.uDest, kDestLayer);
    EXPECT_EQ(r.blocks[0].uOpacity, 0.1);
    EXPECT_EQ(r.blocks[2].uOpacity, 0.3);
    EXPECT_EQ(r.EnabledBlockCount(), 3);
}

TEST(BrushXml, ReaderDefaultsAndClamps)
{
    CBrushInfo b;
    // Absent attributes do not leave the brush as it was. A brush made in code has radius 10, but
    // an element without "R" gives 0.1, the smallest radius, and "curR" follows it.
    EXPECT_TRUE(ReadText("<Brush type=\"pen\"/>", b));
    EXPECT_EQ(b.kind, kBrushPen);
    EXPECT_EQ(b.name, QString());
    EXPECT_EQ(b.R, 0.1);
    EXPECT_EQ(b.curR, 0.1);
    EXPECT_EQ(b.alpha, 1.0);
    EXPECT_EQ(b.blend, kBlendNormal);
    EXPECT_EQ(b.group, -1);
    EXPECT_FALSE(b.pressurePreset.enabled);
    EXPECT_FALSE(b.blocks[0].uSizeControl.enabled[kInputPressure]);  // "pressWidth" absent

    // Two ways of dealing with a value out of range appear here. Radius, alpha, minR and
    // correction go to the nearest limit, so R = 5000 becomes 2000. "control" goes back to 1 from
    // both sides, for 5 as well as for 0.001. A fixed colour keeps only its low byte: 300 is 256 +
    // 44, and 44 is 0x2C. Infinite and undefined numbers are treated like absent ones.
    const struct {
        const char* attrs;
        std::function<bool(const CBrushInfo&)> check;
    } cases[] = {
        {"R=\"5000\"", [](const CBrushInfo& x) { return x.R == 2000 && x.curR == 2000; }},
        {"R=\"50\" curR=\"0.01\"", [](const CBrushInfo& x) { return x.R == 50 && x.curR == 0.1; }},
        {"control=\"5\"", [](const CBrushInfo& x) { return x.control == 1; }},
        {"control=\"0.001\"", [](const CBrushInfo& x) { return x.control == 1; }},
        {"control=\"2\"", [](const CBrushInfo& x) { return x.control == 2; }},
        {"correction=\"-7\"", [](const CBrushInfo& x) { return x.correction == -1; }},
        {"alpha=\"1.5\"", [](const CBrushInfo& x) { return x.alpha == 1; }},
        {"minR=\"-2\"", [](const CBrushInfo& x) { return x.minR == 0; }},
        {"type=\"dot\"", [](const CBrushInfo& x) { return x.kind == kBrushPen; }},
        {"type=\"Pen\" blend=\"multiply\"", [](const CBrushInfo& x) { return x.kind == 0 && x.blend == 1; }},
        {"type=\"erase\"", [](const CBrushInfo& x) { return !x.FirstTip().uSoftEdge; }},
        {"type=\"wc\"", [](const CBrushInfo& x) { return x.FirstTip().uSoftEdge; }},
        {"type=\"bitmap\" texFile=\"t.png\" texOp=\"add\"",
         [](const CBrushInfo& x) { return x.blocks[0].uTextureOp == 1 && x.blocks[0].uTextureEffect == 0.5; }},
        {"type=\"program\" file=\"C:\\scripts\\a.bs\"",
         [](const CBrushInfo& x) { return x.options.scriptFile == QStringLiteral("a.bs"); }},
        {"type=\"program\" option2=\"500\"",  // the script's own range is not known yet
         [](const CBrushInfo& x) { return x.options.value[2] == 500; }},
        {"type=\"program\" file=\"/home/me/b.bs\"",
         [](const CBrushInfo& x) { return x.options.scriptFile == QStringLiteral("b.bs"); }},
        {"drawColor=\"spec\" drawColorFixedR=\"300\"",
         [](const CBrushInfo& x) { return x.blocks[0].uStrokeColorSpec == 0xFF2C0000u; }},
        {"drawColor=\"trans\"", [](const CBrushInfo& x) { return x.blocks[0].uStrokeColor == kColorTransparent; }},
        {"drawColor=\"mat\" aa=\"On\"",
         [](const CBrushInfo& x) { return x.blocks[0].uStrokeColor == 0 && x.blocks[0].uAA == 0; }},
        {"type=\"edge\" option0=\"200\" option1=\"\"",
         [](const CBrushInfo& x) { return x.options.value[0] == 80 && x.options.value[1] == 0; }},
        {"iriNuki=\"true\"",
         [](const CBrushInfo& x) { return x.pressurePreset.enabled && x.pressurePreset.ppFadeInLen == 0.5; }},
        {"iriNuki=\"true\" pp=\"false\"", [](const CBrushInfo& x) { return !x.pressurePreset.enabled; }},
        {"type=\"blur\" iriNuki=\"true\"", [](const CBrushInfo& x) { return !x.pressurePreset.enabled; }},
        {"pp=\"true\" ppFadeFunc=\"Smooth\" ppFadeInLen=\"0.25\"",
         [](const CBrushInfo& x) { return x.pressurePreset.ppFadeFunc == 0 && x.pressurePreset.ppFadeInLen == 0.25; }},
        {"pp=\"TRUE\"", [](const CBrushInfo& x) { return !x.pressurePreset.enabled; }},
        {"R=\"nan\" alpha=\"inf\" control=\"-inf\"",
         [](const CBrushInfo& x) { return x.R == 0.1 && x.alpha == 1 && x.control == 1; }},
    };
    for (const auto& c : cases) {
        // A fresh brush for each row, since values left by an earlier row could make a check pass.
        CBrushInfo x;
        const std::string xml = std::string("<Brush ") + c.attrs + "/>";
        // Only the resulting brush is looked at in this test; what the reader returns is checked
        // in the next one.
        ReadText(xml, x);
        EXPECT_TRUE(c.check(x)) << c.attrs;
    }
}

// Shows the order in which the reader works: type, name and options come before the radius, then
// alpha, correction and the pressure preset. Members after the bad value keep what the brush had
// before, so R stays 10 and does not become the 0.1 of an absent attribute. A number must parse as
// a whole: "3x" is refused, and so is "1.5" for an integer.
TEST(BrushXml, ReadingStopsAtTheFirstNumberThatDoesNotParse)
{
    // Each case: the element, then a check of what was read before the bad value and what was not.
    const struct {
        const char* xml;
        std::function<bool(const CBrushInfo&)> check;
    } cases[] = {
        // A bad option stops before "R" is read.
        {"<Brush type=\"edge\" name=\"n\" option0=\"abc\" R=\"12\" alpha=\"0.5\"/>",
         [](const CBrushInfo& b) { return b.name == "n" && b.options.value[0] == 25 && b.R == 10 && b.alpha == 1; }},
        {"<Brush type=\"edge\" option0=\"30\" option3=\"3x\" R=\"12\"/>",
         [](const CBrushInfo& b) { return b.options.value[0] == 30 && b.R == 10; }},
        {"<Brush R=\"12\" alpha=\"x\" correction=\"3\"/>",
         [](const CBrushInfo& b) { return b.R == 12 && b.alpha == 1 && b.correction == -1; }},
        {"<Brush R=\"12\" correction=\"1.5\" pp=\"true\"/>",
         [](const CBrushInfo& b) { return b.R == 12 && b.correction == -1 && !b.pressurePreset.enabled; }},
        {"<Brush pp=\"true\" ppStylusMul=\"2\" ppFadeInLen=\"?\" ppInkPoolInLen=\"3\"/>",
         [](const CBrushInfo& b) {
             // The multiplier stands before the bad length and is read; the ink pool length after
             // it keeps its 0 instead of 3.
             return b.pressurePreset.ppStylusMul == 2 && b.pressurePreset.ppInkPoolInLen == 0;
         }},
        {"<Brush type=\"pen\" drawColor=\"spec\" drawColorFixedR=\"10\" drawColorFixedG=\"g\"/>",
         [](const CBrushInfo& b) { return (b.blocks[0].uStrokeColorSpec & 0x00FF0000u) == 0x000A0000u; }},
        // In a stroke, a control's point list or a tip: the rest of the brush is not read.
        {"<Brush type=\"unified\"><uStroke uEnabled=\"true\" uInterval=\"fast\" uOpacity=\"0.5\"/></Brush>",
         [](const CBrushInfo& b) { return b.blocks[0].uInterval == 0.1 && b.blocks[0].uOpacity == 1; }},
        {"<Brush type=\"unified\"><uStroke uEnabled=\"true\" uOpacity=\"0.5\">"
         "<uSizeControl><uInput uType=\"speed\" uPoints=\"0 0.5 q 1\"/></uSizeControl></uStroke>"
         "<uStroke uEnabled=\"true\"/></Brush>",
         [](const CBrushInfo& b) {
             // The source is switched on before its points are parsed, and the curve is replaced
             // only when the whole list is good. The opacity of 0.5 is not reached, so controls
             // are read before it, and the second stroke is not read either.
             return b.blocks[0].uSizeControl.enabled[kInputSpeed] &&
                    b.blocks[0].uSizeControl.curves[kInputSpeed].IsIdentity() && b.blocks[0].uOpacity == 1 &&
                    !b.blocks[1].uEnabled;
         }},
        {"<Brush type=\"unified\"><uStroke uEnabled=\"true\" uOpacity=\"0.5\"><uTips>"
         "<uTip uType=\"bmp\" uMul=\"40\" uWeight=\"big\" uSoftEdgeHardness=\"0.5\"/><uTip/></uTips></uStroke>"
         "</Brush>",
         [](const CBrushInfo& b) {
             // Tips are read after the stroke's own values, so the opacity is already 0.5. Within
             // the tip uMul is taken, while the weight stays at 10 and the hardness at 1. The
             // second tip is not added.
             return b.blocks[0].uOpacity == 0.5 && b.FirstTip().uMul == 40 && b.FirstTip().uWeight == 10 &&
                    b.FirstTip().uSoftEdgeHardness == 1 && b.blocks[0].TipCount() == 1;
         }},
    };
    for (const auto& c : cases) {
        CBrushInfo b;
        EXPECT_FALSE(ReadText(c.xml, b)) << c.xml;
        EXPECT_TRUE(c.check(b)) << c.xml;
    }

    // A null element is refused and the brush stays the pen it was.
    CBrushInfo n;
    EXPECT_FALSE(ReadBrushXml(nullptr, n, true, 1));
    EXPECT_EQ(n.kind, kBrushPen);
}

// The name is what follows the last slash or backslash, whichever system wrote it. If that is "."
// or "..", or holds a control character such as the tab written as "&#9;", the result is empty.
// The same rule holds for tips, textures and scripts, in the classic form and in strokes.
TEST(BrushXml, NamesKeepOnlyTheirFileNamePart)
{
    const struct {
        const char* xml;
        // Picks the member the row is about. The last row joins the texture and tip names with a
        // bar, to check both in one text.
        std::function<QString(const CBrushInfo&)> name;
        const char* want;
    } cases[] = {
        {"<Brush type=\"bitmap\" file=\"../../etc/tip.png\"/>", [](const CBrushInfo& b) { return b.FirstTip().uFile; },
         "tip.png"},
        {"<Brush type=\"bitmap\" file=\"C:\\tips\\..\\a.png\"/>",
         [](const CBrushInfo& b) { return b.FirstTip().uFile; }, "a.png"},
        {"<Brush type=\"bitmap\" file=\"tips/..\"/>", [](const CBrushInfo& b) { return b.FirstTip().uFile; }, ""},
        {"<Brush type=\"pen\" texFile=\"/abs/paper.png\"/>",
         [](const CBrushInfo& b) { return b.blocks[0].uTextureFile; }, "paper.png"},
        {"<Brush type=\"pen\" texFile=\"a&#9;b.png\"/>", [](const CBrushInfo& b) { return b.blocks[0].uTextureFile; },
         ""},
        {"<Brush type=\"program\" file=\"..\\..\\evil.bs\"/>",
         [](const CBrushInfo& b) { return b.options.scriptFile; }, "evil.bs"},
        {"<Brush type=\"program\" file=\".\"/>", [](const CBrushInfo& b) { return b.options.scriptFile; }, ""},
        {"<Brush type=\"unified\"><uStroke uEnabled=\"true\" uTextureFile=\"x/../t.png\"><uTips>"
         "<uTip uType=\"bmp\" uFile=\"../../s.png\"/></uTips></uStroke></Brush>",
         [](const CBrushInfo& b) { return b.blocks[0].uTextureFile + "|" + b.FirstTip().uFile; }, "t.png|s.png"},
    };
    for (const auto& c : cases) {
        CBrushInfo b;
        // The result is not needed here, as these elements hold no numbers that could stop the
        // reader.
        ReadText(c.xml, b);
        EXPECT_EQ(c.name(b), QString::fromUtf8(c.want)) << c.xml;
    }
}

TEST(BrushXml, StrokeReaderRules)
{
    const auto read = [](const std::string& xml) {
        TiXmlDocument doc;
        doc.Parse(xml.c_str());
        TUnifiedBrushParams b;
        // The scatter count and the rotation get values no fresh block is expected to have, so the
        // checks below can tell "left alone" from "reset".
        b.uScatterTimes = 3;
        b.TipAt(0).uRotDeg = 5;
        ReadUnifiedStrokeXml(doc.RootElement(), b);
        return b;
    };
    // Odd and short point lists, clamping.
    TUnifiedBrushParams b = read(
        "<uStroke><uOpacityControl><uInput uType=\"azimuth\" uPoints=\"0 0.5 1\"/>"
        "<uInput uType=\"tilt\" uPoints=\"-0.5 1.7 1 0.5\"/></uOpacityControl>"
        "<uSizeControl><uInput uType=\"speed\" uPoints=\"0.25  1 1\"/></uSizeControl></uStroke>");
    EXPECT_TRUE(b.uOpacityControl.enabled[kInputAzimuth]);
    // "0 0.5 1" makes one pair, and the 1 left over is dropped. A single point is no curve, so the
    // reset one stays.
    EXPECT_TRUE(b.uOpacityControl.curves[kInputAzimuth].IsIdentity());  // one point: the rising line
    // A fresh block has pressure on. The element names only speed, so its presence alone switched
    // pressure off.
    EXPECT_FALSE(b.uSizeControl.enabled[kInputPressure]);  // reset before reading
    // The two blanks in "0.25  1 1" enclose an empty piece. The four pieces 0.25, empty, 1 and 1
    // make the points (0.25, 0) and (1, 1).
    EXPECT_EQ(b.uSizeControl.curves[kInputSpeed].Points(),
              (std::vector<CEditCurve::TPoint>{{0.25, 0}, {1, 1}}));  // an empty piece is 0
    // "tilt" counts as pressure, read after the first: its points replace the curve.
    EXPECT_EQ(b.uOpacityControl.curves[kInputPressure].Points(), (std::vector<CEditCurve::TPoint>{{0, 1}, {1, 0.5}}));

    // An enabled identity texture curve is written without points and reads back falling.
    TUnifiedBrushParams t;
    t.uTextureFile = QStringLiteral("t.png");
    // Reset gives the rising line, which the writer treats as not worth storing. For this control
    // the reader takes missing points as the falling line, so the curve comes back turned round.
    t.uTextureEffectControl.Reset();
    t.uTextureEffectControl.enabled[kInputPressure] = true;
    TiXmlElement e("uStroke");
    WriteUnifiedStrokeXml(&e, t);
    const TiXmlElement* control = e.FirstChildElement("uTextureEffectControl");
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(Attr(*control->FirstChildElement("uInput"), "uPoints"), "<absent>");
    TUnifiedBrushParams back;
    ReadUnifiedStrokeXml(&e, back);
    EXPECT_TRUE(back.uTextureEffectControl.enabled[kInputPressure]);
    EXPECT_EQ(back.uTextureEffectControl.curves[kInputPressure].Points(),
              (std::vector<CEditCurve::TPoint>{{0, 1}, {1, 0}}));

    // Roller strokes write no scatter and reading leaves it; circles keep their rotation; brightness cut.
    b = read("<uStroke uDraw=\"roller\" uScatterEnabled=\"true\" uScatterTimes=\"9\" uTextureFile=\"a\" "
             "uTextureBrightness=\"12.9\" uTextureContrast=\"-3.7\"><uTips><uTip uType=\"circle\" uRotDeg=\"40\"/>"
             "<uTip/><uTip uType=\"path\"/></uTips></uStroke>");
    // The text says 9, but the stroke is a roller, so the 3 set before reading is kept.
    EXPECT_EQ(b.uScatterTimes, 3);
    // A circle looks the same at each angle, so the 40 in the text is not taken and the 5 set
    // beforehand stays.
    EXPECT_EQ(b.TipAt(0).uRotDeg, 5);
    // The first element fills the tip the block already has and the other two add one each, which
    // makes three and not four.
    EXPECT_EQ(b.TipCount(), 3);
    // The fraction is dropped toward zero: 12.9 gives 12 and -3.7 gives -3, where rounding down
    // would give -4.
    EXPECT_EQ(b.uTextureBrightness, 12);
    EXPECT_EQ(b.uTextureContrast, -3);
    EXPECT_FALSE(b.TipAt(2).path.parsed);  // absent "uPath": empty data
    EXPECT_EQ(b.TipAt(2).path.svg, "");
    TUnifiedBrushParams roller;
    roller.uEnabled = true;
    roller.uDraw = kDrawRoller;
    roller.uScatterEnabled = true;
    TiXmlElement r("uStroke");
    WriteUnifiedStrokeXml(&r, roller);
    EXPECT_EQ(Attr(r, "uScatterEnabled"), "<absent>");

    // Colour texts.
    b = read("<uStroke uStrokeColor=\"spec\" uStrokeColorSpec=\"x00FF00\"><uTips><uTip uColor=\"spec\" "
             "uColorSpec=\"#12345\"/></uTips></uStroke>");
    // The first character is skipped without being compared with "#". The six digits after it are
    // the colour, and alpha is filled in as 0xFF.
    EXPECT_EQ(b.uStrokeColorSpec, 0xFF00FF00u);
    // Five digits are not a colour, so the result is opaque black and not a partly read value.
    EXPECT_EQ(b.TipAt(0).uColorSpec, 0xFF000000u);

    // A smudge stroke writes no watercolour values and reading leaves them.
    TUnifiedBrushParams smudge;
    smudge.uStrokeMix = kMixSmudge;
    // Differs from the 70 of a fresh block, so the last check can tell whether the value travelled
    // through the element.
    smudge.uWcMix = 5;
    TiXmlElement s("uStroke");
    WriteUnifiedStrokeXml(&s, smudge);
    EXPECT_EQ(Attr(s, "uWcMix"), "<absent>");
    TUnifiedBrushParams sb;
    ReadUnifiedStrokeXml(&s, sb);
    // The element has no such attribute, so the reading block keeps its own 70 and does not take
    // the 5.
    EXPECT_EQ(sb.uWcMix, 70);
}

// Version 0 stored the scatter options in another layout, with seven values where there are now
// nine. The first three stay in place. The values 1, 40 and 0 that stood at 4 to 6 are found at 6
// to 8, and places 3 to 5 hold 0, 50 and 100.
TEST(BrushXml, OlderOptionLayoutsAreConvertedForVersionZero)
{
    CBrushInfo b;
    ReadText("<Brush type=\"scatter\" option0=\"20\" option1=\"30\" option2=\"20\" option3=\"1\" option4=\"1\" "
             "option5=\"40\" option6=\"0\"/>",
             b, 0);
    EXPECT_EQ(std::vector<int>(b.options.value, b.options.value + 9),
              (std::vector<int>{20, 30, 20, 0, 50, 100, 1, 40, 0}));
    // The same options in a version 1 element are taken as they stand, so option 4 stays 1 and
    // does not become 50.
    CBrushInfo kept;
    ReadText("<Brush type=\"scatter\" option3=\"1\" option4=\"1\"/>", kept, 1);
    EXPECT_EQ(kept.options.value[4], 1);
}
