#pragma once
// A brush's settings as the attributes and child elements of one XML element ("Brush" in brush files
// and brush lists, "Info" in pen layers).

class TiXmlElement;
class CBrushInfo;
class CXmlAttrReader;
struct TInputControl;
struct TUnifiedBrushParams;

// Sets the element's attributes from the brush and, for the unified kind, appends "uUnified" and one
// "uStroke" per enabled block. The group is written when writeGroup is set and it is not -1.
void WriteBrushXml(TiXmlElement* element, const CBrushInfo& brush, bool writeGroup, bool writeName);
// Fills a freshly constructed brush from the element. Version 0 converts the option values of the
// bitmap, bitmapwc, scatter and scatterwc kinds from their older layout. A missing, empty, non-finite or
// malformed value reads as its default; the result is false when some numeric value was malformed (or
// the element is null), true otherwise.
bool ReadBrushXml(const TiXmlElement* element, CBrushInfo& brush, bool readGroup, int version);

// One enabled block as a "uStroke" element.
void WriteUnifiedStrokeXml(TiXmlElement* element, const TUnifiedBrushParams& block);
// False when some numeric value was malformed.
bool ReadUnifiedStrokeXml(const TiXmlElement* element, TUnifiedBrushParams& block);
// Appends one "uInput" child per enabled source; true when it appended any.
bool WriteInputControlXml(TiXmlElement* element, const TInputControl& control);
// Enables the sources of the "uInput" children and takes their curves; the control is not reset here.
// False when some "uPoints" list held a value that is not a number (its curve is then left alone).
bool ReadInputControlXml(const TiXmlElement* element, TInputControl& control);
