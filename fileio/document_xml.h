#pragma once
// The document XML as the packed-file code reaches it, and the object parts of a "Layer" element
// (vector objects, text lines, page guides), which the object-part XML writes and reads.

#include <QString>

#include <string>
#include <vector>

class CFileStream;
class CLayer;
class CPacReader;
class TiXmlElement;
struct TComicPageGuide;
struct TDocumentHeader;
struct TSaveOptions;

// Canvas size, resolution, layer count and page guides of a document XML file; false when it does not
// parse or has no root "Kviapp".
bool ReadDocumentHeader(TDocumentHeader& header, const QString& xmlPath);

// ---- Layer chunks, streamed into an open chunk file ----
// The layer's pixels as chunk "layer" N "img" (tile method from options.useZlib); nothing for a layer
// without pixels, or when options keep its image out. False when a write fails.
bool WriteLayerImageChunk(CFileStream& stream, CLayer& layer, int layerIndex, const TSaveOptions& options);
// The layer's mask as chunk "layer" N "mask" the same way; nothing for a layer without a mask.
bool WriteLayerMaskChunk(CFileStream& stream, CLayer& layer, int layerIndex, const TSaveOptions& options);

// ---- Object parts of a "Layer" element ----
// The objects of a vector (or 3D) layer, their chunks named "layer" N "vector"...; failed is set when a
// chunk cannot be written.
void WriteLayerObjectsXml(TiXmlElement* element, CLayer& layer, int layerIndex, CFileStream& stream, bool& failed);
void ReadLayerObjectsXml(const TiXmlElement* element, CLayer& layer, CPacReader& reader, const std::string& prefix);
// The text object's attributes and "Line" children of a text layer.
void WriteLayerTextXml(TiXmlElement* element, const CLayer& layer);
void ReadLayerTextXml(const TiXmlElement* element, CLayer& layer);
// The comic page guides of the "S" children of type "comic" of a vector layer's element, appended.
void ReadLayerPageGuides(const TiXmlElement* element, std::vector<TComicPageGuide>& guides);
