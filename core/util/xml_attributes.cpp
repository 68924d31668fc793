#include "core/util/xml_attributes.h"

#include <tinyxml.h>

std::string GetXmlAttribute(const TiXmlElement* element, const char* name)
{
    const char* value = element ? element->Attribute(name) : nullptr;
    return value ? std::string(value) : std::string();
}

QString GetXmlAttributeW(const TiXmlElement* element, const char* name)
{
    const char* value = element ? element->Attribute(name) : nullptr;
    return value ? QString::fromUtf8(value) : QString();
}

void SetXmlAttributeW(TiXmlElement* element, const char* name, const QString& value)
{
    if (element)
        element->SetAttribute(name, value.toUtf8().constData());
}

const TiXmlElement* GetXmlFirstChild(const TiXmlNode* node, const char* name)
{
    return node ? node->FirstChildElement(name) : nullptr;
}

TiXmlElement* GetXmlFirstChild(TiXmlNode* node, const char* name)
{
    return node ? node->FirstChildElement(name) : nullptr;
}

const TiXmlElement* GetXmlChild(const TiXmlNode* node, const char* name, int index)
{
    if (index < 0)
        return nullptr;
    const TiXmlElement* child = GetXmlFirstChild(node, name);
    for (int i = 0; child && i < index; ++i)
        child = child->NextSiblingElement(name);
    return child;
}

TiXmlElement* GetXmlChild(TiXmlNode* node, const char* name, int index)
{
    return const_cast<TiXmlElement*>(GetXmlChild(static_cast<const TiXmlNode*>(node), name, index));
}

int CountXmlChildren(const TiXmlNode* node, const char* name)
{
    int count = 0;
    for (const TiXmlElement* child = GetXmlFirstChild(node, name); child;
         child = child->NextSiblingElement(name))
        ++count;
    return count;
}
