// The object parts of the document XML until the object-part XML takes them over: vector objects, text
// lines and page guides are neither written nor read here.

#include "fileio/document_xml.h"

void WriteLayerObjectsXml(TiXmlElement*, CLayer&, int, CFileStream&, bool&) {}
void ReadLayerObjectsXml(const TiXmlElement*, CLayer&, CPacReader&, const std::string&) {}
void WriteLayerTextXml(TiXmlElement*, const CLayer&) {}
void ReadLayerTextXml(const TiXmlElement*, CLayer&) {}
int CountComicPageGuides(const TiXmlElement*)
{
    return 0;
}
