/*
 * Reads packed documents for purposes other than editing: their header, a title taken from layer
 * names, brush tips and brush textures. Header and title need only the XML part, which is
 * extracted to a temporary file and removed afterwards. Tips and textures need pixels, so they
 * open the whole document in a private context that is dropped once the images are copied out.
 */
#include "fileio/document_resources.h"

#include <tinyxml.h>

#include <memory>

#include "brush/base/brush_info.h"
#include "brush/base/brush_kind.h"
#include "brush/base/tip_image.h"
#include "core/tile/tiled_blit.h"
#include "core/util/file_system.h"
#include "core/util/xml_attributes.h"
#include "document/document.h"
#include "document/layer.h"
#include "fileio/document_xml.h"
#include "fileio/load_options.h"
#include "fileio/packed_document.h"
#include "fileio/xml_text.h"

namespace {


// The document's XML part in the private folder, removed with the holder.
struct TExtractedXml {
    // Stays empty until an extraction fills it in; the destructor then has nothing to remove.
    QString path;
    ~TExtractedXml()
    {
        if (!path.isEmpty())
            RemoveFile(path);
    }
};

// A document of its own on a private set of shared objects, read from path.
struct TPrivateDocument {
    // Must stay declared before the document, which is constructed with it and, as members are
    // destroyed in reverse order, also goes first.
    TDocumentContext context;
    CDocument document{context};
    bool Open(const QString& path)
    {
        TLoadOptions options;
        options.merge = false;
        options.reuseLayers = false;
        options.loadPixels = true;
        options.refreshDerived = true;
        options.visibleOnly = false;
        return document.OpenKVP(path, options, nullptr);
    }
};

}  // namespace

bool ReadPackedDocumentHeader(const QString& path, TDocumentHeader& header)
{
    // Declared before the extraction so that the temporary file is removed on each way out,
    // failures included.
    TExtractedXml xml;
    int64_t binStart = 0, expectedSize = 0;
    if (!ExtractDocumentXml(path, xml.path, binStart, expectedSize))
        return false;
    return ReadDocumentHeader(header, xml.path);
}

QString GetDocumentTitle(const QString& path, const QString& languageMarker, const QString& fallbackMarker)
{
    TExtractedXml xml;
    int64_t binStart = 0, expectedSize = 0;
    if (!ExtractDocumentXml(path, xml.path, binStart, expectedSize))
        return QString();
    TiXmlDocument doc;
    if (!ParseXmlFile(doc, xml.path, size_t(TKvpPackHeader::kMaxXmlPart), "XML part", nullptr))
        return QString();
    QString title, fallback, first;
    bool haveFirst = false;
    const TiXmlElement* root = doc.FirstChildElement("Kviapp");
    const TiXmlElement* layers = root ? root->FirstChildElement("Layers") : nullptr;
    for (const TiXmlElement* e = layers ? layers->FirstChildElement("Layer") : nullptr; e;
         e = e->NextSiblingElement("Layer")) {
        const QString name = GetXmlAttributeW(e, "name");
        if (!haveFirst) {
            first = name;
            haveFirst = true;
        }
        const int at = languageMarker.isEmpty() ? -1 : name.indexOf(languageMarker);
        // Later layers overwrite earlier ones, so the last match wins. With the marker "[en]", a
        // layer named "[en]Harbour" gives "Harbour"; text before the marker is dropped.
        if (at >= 0)
            title = name.mid(at + languageMarker.size());
        const int fallbackAt = fallbackMarker.isEmpty() ? -1 : name.indexOf(fallbackMarker);
        if (fallbackAt >= 0)
            fallback = name.mid(fallbackAt + fallbackMarker.size());
    }
    // Order of preference: language title, fallback title, name of the first layer. A marker with
    // nothing after it leaves its title empty and so falls through to the next choice.
    if (!title.isEmpty())
        return title;
    return fallback.isEmpty() ? first : fallback;
}

bool LoadDocumentAsTipImages(TTipImageSet& set, const QString& path, int brushKind)
{
    std::unique_ptr<TPrivateDocument> doc(new TPrivateDocument);
    if (!doc->Open(path))
        return false;
    // Every brush kind except the roller gets its layers cropped.
    const bool crop = brushKind != kBrushRoller;
    int slot = 0;
    const CSelectableList<CLayer>& layers = doc->document.GetLayers();
    for (int i = 0; i < doc->document.GetLayerCount() && slot < TTipImageSet::kSlotCount; ++i) {
        koru::CImage32 image;
        if (layers.GetAt(i)->CopyToImage32(image, crop))
            set.SetTip(slot++, image, path, i);
    }
    return slot > 0;
}

bool LoadDocumentFirstLayer8(const QString& path, koru::CImage8& image)
{
    std::unique_ptr<TPrivateDocument> doc(new TPrivateDocument);
    if (!doc->Open(path) || doc->document.GetLayerCount() < 1)
        return false;
    const CLayer& layer = *doc->document.GetLayers().GetAt(0);
    if (layer.GetKind() != kLayer8bpp)
        return false;
    const koru::CImageTile8& tiles = layer.GetTiles8();
    // The size is compared as well as the result of Resize, so the copy starts only with an image
    // that matches the tiles exactly.
    if (!image.Resize(tiles.Width(), tiles.Height()) || image.Width() != tiles.Width() ||
        image.Height() != tiles.Height())
        return false;
    return koru::CopyTileImage(image, 0, 0, tiles);
}

bool CBrushInfo::LoadTextureFromFolder(int blockIndex, koru::CImage8* texture, koru::CImage8* prepared,
                                       const QString& folder)
{
    if (blockIndex < 0 || blockIndex >= kBlockCount)
        return false;
    TUnifiedBrushParams& block = blocks[blockIndex];
    const QString& file = block.GetTextureFileName();
    // Other file types take the ordinary texture path; only .kvp documents are handled below. The
    // comparison ignores case.
    if (GetExtension(file).toLower() != QLatin1String(".kvp"))
        return LoadBlockTexture(blockIndex, texture, prepared, folder);
    // Detaches the old images first, so that every failure below leaves the block without a
    // texture instead of with a stale one.
    block.SetTextureImages(nullptr, nullptr);
    if (!UsesTexture() || file.isEmpty() || !texture || !prepared)
        return false;
    if (!LoadDocumentFirstLayer8(folder + file, *texture))
        return false;
    // The block receives the caller's own pointers, and only after the load has succeeded.
    block.SetTextureImages(texture, prepared);
    return true;
}
