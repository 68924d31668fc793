#pragma once
// Gradient files: the gradient set "grad.xml" (Root/Gradients/Gradient...) and single-gradient ".kvg"
// files (Root/Gradient), one vocabulary written and parsed with TinyXML.
//
// Readers never fail hard: unknown words and attributes read as their defaults, a number that does not
// parse as the field's missing-value default. Writers go through the save rule (a new file beside the
// target, parsed back, renamed over it) and report failure; the old file is then kept.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/base/gradient.h"

class TiXmlElement;

// One gradient to and from its "Gradient" element ("Prop", "PropSrc", "Controls", "ControlsSrc" and the
// attribute "importFileName"). The reader fills what the element holds into gradient, leaving the rest.
void WriteGradientXml(TiXmlElement* element, const CGradient& gradient);
void ReadGradientXml(const TiXmlElement* element, CGradient& gradient);
// A name and properties to and from a "Prop" or "PropSrc" element.
void WriteGradientPropXml(TiXmlElement* element, const QString& name, const TGradientProp& prop);
void ReadGradientPropXml(const TiXmlElement* element, QString& name, TGradientProp& prop);
// A stop list to and from a "Controls" or "ControlsSrc" element of "Control" children. The reader
// replaces the list (its ends not yet normalized).
void WriteGradientStops(TiXmlElement* element, const std::vector<TGradientStop>& stops);
void ReadGradientStops(const TiXmlElement* element, std::vector<TGradientStop>& stops);

// The file words of the enumerations; unknown words read as the first value.
const char* GradientTypeName(int32_t type);
int32_t GradientTypeFromName(const std::string& word);
const char* GradientSpreadName(int32_t spread);
int32_t GradientSpreadFromName(const std::string& word);
const char* GradientCurveName(int32_t curve);
int32_t GradientCurveFromName(const std::string& word);
const char* GradientStopKindName(int32_t kind);
int32_t GradientStopKindFromName(const std::string& word);

// Writes a ".kvg" of the gradient: a copy that was never committed is committed first, and no import file
// name is written. False when the file cannot be written.
bool ExportGradient(const QString& path, const CGradient& gradient);
// Adds the file's first gradient to the set before index (held to 0..size), committed, with the file's
// name as its import file name. False, nothing added, when the file is missing, does not parse or holds
// no Root/Gradient.
bool ImportGradient(const QString& path, std::vector<CGradient>& set, int index);
// The same from the bytes of a file, given the import file name.
bool ImportGradient(const QByteArray& bytes, const QString& importFileName, std::vector<CGradient>& set,
                    int index);
// Replaces the set by the file's gradients (their saved copies as the file holds them). A missing file
// leaves the set untouched; a file that does not parse or has no Root/Gradients leaves it empty. True
// when the set was read from the file.
bool LoadGradientSet(const QString& path, std::vector<CGradient>& set);
// Writes the whole set, first committing every gradient that was never committed (the set changes).
// False when the file cannot be written.
bool SaveGradientSet(const QString& path, std::vector<CGradient>& set);
inline bool loadGradientSet(const QString& path, std::vector<CGradient>& set) { return LoadGradientSet(path, set); }
inline bool saveGradientSet(const QString& path, std::vector<CGradient>& set) { return SaveGradientSet(path, set); }
