/*
 * Maps gradients to and from XML elements and wraps that mapping in file operations for single
 * gradients and whole sets. The property and stop functions work on one element each;
 * WriteGradientXml and ReadGradientXml combine them twice, for the current state and for its saved
 * copy in the "Src" elements. Saving builds a document and passes it through GradSaveDocument,
 * while both imports meet in GradImportParsed. A gradient without a saved copy is committed before
 * it is written, so that the "Src" elements have content.
 */
#include "fileio/gradient_file.h"

#include "core/util/file_system.h"
#include "core/util/xml_attributes.h"
#include "fileio/xml_text.h"
#include "fileio/xml_values.h"

#include <tinyxml.h>

#include <algorithm>

namespace {

// 64 x 2^20 = 67108864 bytes, applied to files and to in-memory imports alike.
constexpr size_t kMaxGradientFileBytes = size_t(64) << 20;

// In these four tables the position of a word is the stored enumeration value, so "radial" is 1.
// Reordering or inserting words changes the meaning of both existing files and values in memory; a
// new word belongs at the end.
const char* const kGradTypeWords[] = {"linear", "radial", "conic"};
const char* const kGradSpreadWords[] = {"pad", "repeat", "reflect"};
const char* const kGradCurveWords[] = {"flat", "linear", "smooth50", "smooth", "cubic", "quint"};
const char* const kGradKindWords[] = {"fore", "bg", "spec"};

// The word for a value, or the word at fallback when the value lies outside the table. The
// fallback itself is not checked and must be a valid index. The sign is tested before the cast,
// since a negative value would turn into a huge size_t.
template <size_t N>
const char* GradWordOf(const char* const (&words)[N], int32_t value, int32_t fallback)
{
    return value >= 0 && size_t(value) < N ? words[value] : words[fallback];
}

// The reverse lookup is an exact, case-sensitive comparison: "Radial" is unknown and gives the
// fallback.
template <size_t N>
int32_t GradValueOf(const char* const (&words)[N], const std::string& word, int32_t fallback)
{
    for (size_t i = 0; i < N; ++i)
        if (word == words[i])
            return int32_t(i);
    return fallback;
}

// LinkEndChild takes ownership of the new element, so the returned pointer is borrowed and lives
// only as long as the document it hangs in. Callers must not delete it.
TiXmlElement* GradAddChild(TiXmlNode* parent, const char* name)
{
    return parent->LinkEndChild(new TiXmlElement(name))->ToElement();
}

// The document of one ".kvg" or of the set, laid out as the TinyXML printer does.
TiXmlElement* GradNewDocument(TiXmlDocument& xml)
{
    // The declaration is linked before Root because TinyXML prints the children in link order and
    // it has to open the file.
    xml.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    return GradAddChild(&xml, "Root");
}

// Writes xml by the save rule; the new file must parse back with Root/<child>.
bool GradSaveDocument(const QString& path, const TiXmlDocument& xml, const char* child)
{
    return SaveFileReplace(
        path, [&](const QString& newPath) { return SaveXmlFile(xml, newPath); },
        [child](const QString& newPath) {
            // Looks for the child as well as for well-formed XML. An empty set still passes,
            // because its "Gradients" element is written without children.
            TiXmlDocument check;
            return ParseXmlFile(check, newPath, kMaxGradientFileBytes, "gradient file", nullptr) &&
                   GetXmlFirstChild(GetXmlFirstChild(&check, "Root"), child) != nullptr;
        });
}

// Inserts the first Root/Gradient of a parsed ".kvg", committed; false when there is none.
bool GradImportParsed(const TiXmlDocument& xml, const QString& importFileName, std::vector<CGradient>& set,
                      int index)
{
    const TiXmlElement* element = GetXmlFirstChild(GetXmlFirstChild(&xml, "Root"), "Gradient");
    if (!element)
        return false;
    // Everything is read into a local gradient first, so the set changes only once the element has
    // been found and read.
    CGradient gradient;
    ReadGradientXml(element, gradient);
    gradient.Commit();
    // Replaces whatever "importFileName" the element carried, which ReadGradientXml has just
    // stored.
    gradient.SetImportFileName(importFileName);
    // With 5 gradients in the set, index 9 inserts at 5, the end, and index -1 inserts at 0.
    const int at = std::clamp(index, 0, int(set.size()));
    set.insert(set.begin() + at, gradient);
    return true;
}

}  // namespace

const char* GradientTypeName(int32_t type) { return GradWordOf(kGradTypeWords, type, 0); }
int32_t GradientTypeFromName(const std::string& word) { return GradValueOf(kGradTypeWords, word, 0); }
const char* GradientSpreadName(int32_t spread) { return GradWordOf(kGradSpreadWords, spread, 0); }
int32_t GradientSpreadFromName(const std::string& word) { return GradValueOf(kGradSpreadWords, word, 0); }
// The curve pair falls back to kStopCurveLinear, where the type, spread and kind pairs fall back
// to entry 0.
const char* GradientCurveName(int32_t curve) { return GradWordOf(kGradCurveWords, curve, kStopCurveLinear); }

// The two older words are tested before the table, which does not contain them. Loading and saving
// such a file therefore replaces "cosine" and "power" by the table's words for the same curves.
int32_t GradientCurveFromName(const std::string& word)
{
    // Older words, read but never written.
    if (word == "cosine")
        return kStopCurveSmooth;
    if (word == "power")
        return kStopCurveCubic;
    return GradValueOf(kGradCurveWords, word, kStopCurveLinear);
}

const char* GradientStopKindName(int32_t kind) { return GradWordOf(kGradKindWords, kind, 0); }
int32_t GradientStopKindFromName(const std::string& word) { return GradValueOf(kGradKindWords, word, 0); }

void WriteGradientPropXml(TiXmlElement* element, const QString& name, const TGradientProp& prop)
{
    SetXmlAttributeW(element, "name", name);
    SetXmlText(element, "type", GradientTypeName(prop.type));
    SetXmlText(element, "spread", GradientSpreadName(prop.spread));
    SetXmlInt(element, "hue", prop.hue);
    SetXmlBool(element, "aa", prop.aa);
    SetXmlInt(element, "repeat", prop.repeat);
}

// The name and all five properties are overwritten even when their attributes are absent. Note the
// defaults that are not zero: aa reads as true and repeat as 1.
void ReadGradientPropXml(const TiXmlElement* element, QString& name, TGradientProp& prop)
{
    CXmlAttrReader in(element);
    name = GetXmlAttributeW(element, "name");
    prop.type = GradientTypeFromName(in.Text("type"));
    prop.spread = GradientSpreadFromName(in.Text("spread"));
    prop.hue = in.Int("hue", 0);
    prop.aa = in.Bool("aa", true);
    prop.repeat = in.Int("repeat", 1);
}

void WriteGradientStops(TiXmlElement* element, const std::vector<TGradientStop>& stops)
{
    for (const TGradientStop& s : stops) {
        TiXmlElement* e = GradAddChild(element, "Control");
        SetXmlReal(e, "pos", s.position);
        SetXmlReal(e, "alpha", s.opacity);
        SetXmlText(e, "interp", GradientCurveName(s.curve));
        SetXmlText(e, "colorType", GradientStopKindName(s.kind));
        // Only stops of this kind store a colour. Any other stop loses its colour in the file and
        // reads back as opaque black, 0xFF000000.
        if (s.kind == kStopSpec) {
            SetXmlInt(e, "colorR", int(s.colour >> 16 & 0xFF));
            SetXmlInt(e, "colorG", int(s.colour >> 8 & 0xFF));
            SetXmlInt(e, "colorB", int(s.colour & 0xFF));
        }
    }
}

// A null element yields an empty list rather than the old one. Colour components keep only their
// low 8 bits instead of being limited: a "colorR" of 300 reads as 44. A missing "alpha" reads as
// 0, a fully transparent stop.
void ReadGradientStops(const TiXmlElement* element, std::vector<TGradientStop>& stops)
{
    stops.clear();
    if (!element)
        return;
    for (const TiXmlElement* e = element->FirstChildElement("Control"); e; e = e->NextSiblingElement("Control")) {
        CXmlAttrReader in(e);
        TGradientStop s;
        s.position = in.Real("pos", 0.0);
        s.opacity = in.Real("alpha", 0.0);
        s.curve = GradientCurveFromName(in.Text("interp"));
        s.kind = GradientStopKindFromName(in.Text("colorType"));
        // Always opaque; the opacity comes from "alpha" alone.
        s.colour = 0xFF000000u | uint32_t(in.Int("colorR", 0) & 0xFF) << 16 | uint32_t(in.Int("colorG", 0) & 0xFF) << 8 |
                   uint32_t(in.Int("colorB", 0) & 0xFF);
        stops.push_back(s);
    }
}

// The "importFileName" attribute is left out when empty, while the four child elements are written
// even for empty lists.
void WriteGradientXml(TiXmlElement* element, const CGradient& gradient)
{
    if (!gradient.GetImportFileName().isEmpty())
        SetXmlAttributeW(element, "importFileName", gradient.GetImportFileName());
    WriteGradientPropXml(GradAddChild(element, "Prop"), gradient.name, gradient.prop);
    WriteGradientPropXml(GradAddChild(element, "PropSrc"), gradient.sourceName, gradient.sourceProp);
    WriteGradientStops(GradAddChild(element, "Controls"), gradient.stops);
    WriteGradientStops(GradAddChild(element, "ControlsSrc"), gradient.sourceStops);
}

// Each child element is optional, and a missing one leaves that part of gradient as the caller
// passed it. The import file name is set in any case once the element is non-null.
void ReadGradientXml(const TiXmlElement* element, CGradient& gradient)
{
    if (!element)
        return;
    gradient.SetImportFileName(GetXmlAttributeW(element, "importFileName"));
    if (const TiXmlElement* e = GetXmlFirstChild(element, "Prop"))
        ReadGradientPropXml(e, gradient.name, gradient.prop);
    if (const TiXmlElement* e = GetXmlFirstChild(element, "PropSrc"))
        ReadGradientPropXml(e, gradient.sourceName, gradient.sourceProp);
    if (const TiXmlElement* e = GetXmlFirstChild(element, "Controls")) {
        ReadGradientStops(e, gradient.stops);
        // ReadGradientStops stores the stops just as the file has them, so each list is normalized
        // right after it is read.
        gradient.NormalizeStops(gradient.stops, false);
    }
    if (const TiXmlElement* e = GetXmlFirstChild(element, "ControlsSrc")) {
        ReadGradientStops(e, gradient.sourceStops);
        gradient.NormalizeStops(gradient.sourceStops, false);
    }
}

bool ExportGradient(const QString& path, const CGradient& gradient)
{
    // Works on a copy because committing and clearing the import file name must not reach the
    // caller's gradient.
    CGradient copy = gradient;
    // A gradient that already has a saved copy is not committed again, so edits made since then
    // stay in "Prop" and "Controls" while the "Src" elements keep the saved state.
    if (!copy.HasSource()) {
        copy.Commit();
        copy.SetHasSource(true);
    }
    copy.SetImportFileName(QString());
    TiXmlDocument xml;
    WriteGradientXml(GradAddChild(GradNewDocument(xml), "Gradient"), copy);
    return GradSaveDocument(path, xml, "Gradient");
}

bool ImportGradient(const QString& path, std::vector<CGradient>& set, int index)
{
    if (!FileExists(path))
        return false;
    TiXmlDocument xml;
    if (!ParseXmlFile(xml, path, kMaxGradientFileBytes, "gradient file", nullptr))
        return false;
    return GradImportParsed(xml, GetFileName(path), set, index);
}

bool ImportGradient(const QByteArray& bytes, const QString& importFileName, std::vector<CGradient>& set,
                    int index)
{
    TiXmlDocument xml;
    // The size is tested first, so an oversized buffer is never handed to the parser.
    if (size_t(bytes.size()) > kMaxGradientFileBytes ||
        !ParseXmlBuffer(xml, bytes.constData(), size_t(bytes.size()), "gradient file", nullptr))
        return false;
    return GradImportParsed(xml, importFileName, set, index);
}

bool LoadGradientSet(const QString& path, std::vector<CGradient>& set)
{
    if (!FileExists(path))
        return false;
    // Cleared only after the file is known to exist but before it is parsed: a missing file keeps
    // the old set, a broken one leaves it empty.
    set.clear();
    TiXmlDocument xml;
    if (!ParseXmlFile(xml, path, kMaxGradientFileBytes, "gradient set", nullptr))
        return false;
    const TiXmlElement* list = GetXmlFirstChild(GetXmlFirstChild(&xml, "Root"), "Gradients");
    if (!list)
        return false;
    for (const TiXmlElement* e = list->FirstChildElement("Gradient"); e; e = e->NextSiblingElement("Gradient")) {
        // Unlike an import, loading does not commit, which would replace the saved state read from
        // the "Src" elements. A file with an empty "Gradients" element gives an empty set and
        // still returns true.
        CGradient gradient;
        ReadGradientXml(e, gradient);
        set.push_back(gradient);
    }
    return true;
}

bool SaveGradientSet(const QString& path, std::vector<CGradient>& set)
{
    TiXmlDocument xml;
    TiXmlElement* list = GradAddChild(GradNewDocument(xml), "Gradients");
    for (CGradient& gradient : set) {
        // These changes are made to the caller's gradients and remain even if the file cannot be
        // written afterwards.
        if (!gradient.HasSource()) {
            gradient.Commit();
            gradient.SetHasSource(true);
        }
        WriteGradientXml(GradAddChild(list, "Gradient"), gradient);
    }
    return GradSaveDocument(path, xml, "Gradients");
}
