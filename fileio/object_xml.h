#pragma once
// The object parts of the document XML: the objects of a vector layer as "S" children of its "Layer"
// element (placed-image and text bitmaps as zlib "PAC " chunks named by "bin"), the text attributes and
// "Line" children of a text layer or text object, and the page guide of a comic object.
//
// The readers take the XML as hostile: lists stop at their caps (1,024 objects, 1,024 3D objects),
// bitmap sides must lie in 1..65,536, mesh faces must name vertices read before them, counts of steps and
// divisions are clamped to 1..256, and a number that does not parse leaves its field as it was.

#include <string>

#include "core/util/progress.h"

class CFileStream;
class CLayer;
class CPacReader;
class CTextObject;
class TiXmlElement;
struct TComicPageParams;

// Appends one "S" per object of the layer's list to the layer element. With a chunk writer, each placed
// image and text bitmap is written as the zlib chunk binPrefix + the object's index and named by "bin";
// without one there are neither. False only when a chunk could not be written.
bool WriteObjectsXml(const CLayer& layer, TiXmlElement* layerElement, CFileStream* chunkWriter,
                     const std::string& binPrefix);
// Appends one object per "S" child of the layer element, in document order, to the layer's list; the
// bitmaps come from the chunk reader when one is given (binPrefix + the element's index). The progress
// function, when given, is called after each "S" with its index and the count of "S" elements. True.
bool ReadObjectsXml(CLayer& layer, const TiXmlElement* layerElement, CPacReader* chunkReader,
                    const std::string& binPrefix, TProgressFunc progress);

// The text attributes ("type" "text" first) and one "Line" child per line of text.
void WriteTextXml(TiXmlElement* element, const CTextObject& text);
// Sets the text from the attributes and appends the lines of the "Line" children.
void ReadTextXml(const TiXmlElement* element, CTextObject& text);

// The seven page-guide attributes of a comic object.
void WriteComicPageGuideXml(TiXmlElement* element, const TComicPageParams& guide);
void ReadComicPageGuideXml(const TiXmlElement* element, TComicPageParams& guide);
