// Parses arbitrary bytes as XML and reads the first "Layer" element (or the root) as the objects of a
// vector layer and as a text, with an empty chunk file, then writes the objects back and reads them again.
// fuzz-link: fileio document objects_base
#include <tinyxml.h>

#include <QTemporaryFile>

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/util/xml_attributes.h"
#include "document/document.h"
#include "document/layer.h"
#include "fileio/object_xml.h"
#include "fileio/pac_chunk.h"
#include "objects/base/material.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryFile* empty = [] {
        auto* f = new QTemporaryFile();
        f->open();
        f->close();
        return f;
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    TiXmlDocument doc;
    if (!ParseXmlText(doc, text))
        return 0;
    const TiXmlElement* root = doc.RootElement();
    const TiXmlElement* layerElement = GetXmlFirstChild(root, "Layer");
    if (!layerElement)
        layerElement = root;

    TDocumentContext context;
    CDocument document(context);
    CLayer layer;
    layer.Create(kLayerVector, 32, 32, &document);
    CPacReader reader;
    reader.Open(empty->fileName());
    ReadObjectsXml(layer, layerElement, &reader, "layer0vector", nullptr);
    CTextObject textObject;
    ReadTextXml(layerElement, textObject);
    TComicPageParams guide;
    ReadComicPageGuideXml(layerElement, guide);

    TiXmlElement out("Layer");
    WriteObjectsXml(layer, &out, nullptr, "layer0vector");
    CLayer again;
    again.Create(kLayerVector, 32, 32, &document);
    ReadObjectsXml(again, &out, nullptr, "layer0vector", nullptr);
    return 0;
}
