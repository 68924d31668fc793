// The object parts of a "Layer" element, through the object-part XML.

#include "core/util/xml_attributes.h"
#include "document/layer.h"
#include "objects/base/material.h"
#include "fileio/document_xml.h"
#include "fileio/object_xml.h"

#include <tinyxml.h>

// Connects a layer's vector objects, text and comic page guides to the XML functions that read and
// write them, each function handling one part of a "Layer" element. Object data also goes through
// the binary stream, under a name built from the layer index, such as "layer3vector".
void WriteLayerObjectsXml(TiXmlElement* element, CLayer& layer, int layerIndex, CFileStream& stream, bool& failed)
{
    // Set on failure but not cleared on success, so one flag can collect the result of several
    // layers.
    if (!WriteObjectsXml(layer, element, &stream, "layer" + std::to_string(layerIndex) + "vector"))
        failed = true;
}

void ReadLayerObjectsXml(const TiXmlElement* element, CLayer& layer, CPacReader& reader, const std::string& prefix)
{
    ReadObjectsXml(layer, element, &reader, prefix, nullptr);
}

void WriteLayerTextXml(TiXmlElement* element, const CLayer& layer)
{
    WriteTextXml(element, layer.GetText().text);
}

void ReadLayerTextXml(const TiXmlElement* element, CLayer& layer)
{
    ReadTextXml(element, layer.GetText().text);
}

void ReadLayerPageGuides(const TiXmlElement* element, std::vector<TComicPageParams>& guides)
{
    constexpr size_t kMaxGuides = 1024;
    // Guides are appended, and the limit of 1024 counts those already in the list. A null element
    // adds none.
    for (const TiXmlElement* s = element ? element->FirstChildElement("S") : nullptr; s && guides.size() < kMaxGuides;
         s = s->NextSiblingElement("S")) {
        if (GetXmlAttribute(s, "type") != "comic")
            continue;
        TComicPageParams guide;
        ReadComicPageGuideXml(s, guide);
        guides.push_back(guide);
    }
}
