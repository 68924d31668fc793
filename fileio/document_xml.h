#pragma once
// The document XML as the packed-file code reaches it, and the object parts of a "Layer" element
// (vector objects, text lines, page guides), which the object-part XML writes and reads.

#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/tile/tiled_image.h"

class CFileStream;
class CLayer;
class CPacReader;
class TiXmlElement;
struct TComicPageParams;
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

// The same chunk written over several calls, so that a large layer need not be encoded at once: Begin
// prepares the image as the writer does, lists its tiles and writes the chunk's placeholder and the
// payload's head; each Continue writes the records of the next tiles; the chunk's header is patched when
// the last is written. The layer must not change between the calls.
class CLayerChunkWriter {
public:
    // False when a write fails. Nothing to write (no pixels, no mask): true and IsOpen false. With compact the
    // image is first compacted as the writer does (a scan of every tile); without, uniform tiles that are
    // allocated are written as they are.
    bool Begin(CFileStream& stream, CLayer& layer, int layerIndex, bool mask, bool useZlib, bool compact = true);
    // Up to count more tiles; false when a write fails.
    bool Continue(CFileStream& stream, size_t count);
    bool IsOpen() const { return m_open; }
    size_t TileCount() const { return m_tiles.size(); }
    size_t TilesWritten() const { return m_next; }
    void Reset();

private:
    bool Finish(CFileStream& stream);

    bool m_open = false;
    bool m_useZlib = false;
    std::string m_name;
    int64_t m_headerOffset = 0;
    std::vector<TTilePos> m_tiles;
    size_t m_next = 0;
    std::function<bool(CFileStream&, bool, const std::vector<TTilePos>&, size_t, size_t)> m_writePart;
};

// ---- Object parts of a "Layer" element ----
// The objects of a vector (or 3D) layer, their chunks named "layer" N "vector"...; failed is set when a
// chunk cannot be written.
void WriteLayerObjectsXml(TiXmlElement* element, CLayer& layer, int layerIndex, CFileStream& stream, bool& failed);
void ReadLayerObjectsXml(const TiXmlElement* element, CLayer& layer, CPacReader& reader, const std::string& prefix);
// The text object's attributes and "Line" children of a text layer.
void WriteLayerTextXml(TiXmlElement* element, const CLayer& layer);
void ReadLayerTextXml(const TiXmlElement* element, CLayer& layer);
// The comic page guides of the "S" children of type "comic" of a vector layer's element, appended.
void ReadLayerPageGuides(const TiXmlElement* element, std::vector<TComicPageParams>& guides);
