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
// bitmap, bitmapwc, scatter and scatterwc kinds from their older layout. A missing, empty or non-finite
// value reads as its default. The first numeric value that is not a number ends the reading with false,
// what was read before it keeping its new value; false for a null element too. Tip, texture and script
// names keep only their file-name part (none for ".", ".." or control characters).
bool ReadBrushXml(const TiXmlElement* element, CBrushInfo& brush, bool readGroup, int version);

// One enabled block as a "uStroke" element.
void WriteUnifiedStrokeXml(TiXmlElement* element, const TUnifiedBrushParams& block);
// Stops with false at the first numeric value (of the stroke, a control's points or a tip) that is not a
// number.
bool ReadUnifiedStrokeXml(const TiXmlElement* element, TUnifiedBrushParams& block);
// Appends one "uInput" child per enabled source; true when it appended any.
bool WriteInputControlXml(TiXmlElement* element, const TInputControl& control);
// Enables the sources of the "uInput" children and takes their curves; the control is not reset here.
// Stops with false at a "uPoints" list holding a value that is not a number (its curve is left alone).
bool ReadInputControlXml(const TiXmlElement* element, TInputControl& control);
