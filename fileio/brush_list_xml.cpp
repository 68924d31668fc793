/*
 * Stores a whole list of brushes with its groups, active entry and scroll position as one XML
 * file, and loads it again. Each brush element is handled by the brush XML functions; this code
 * adds the frame around them. Brushes refer to groups by position, so the order of the groups has
 * to survive a save, and the references are checked once both lists are loaded. The stored version
 * is handed to each brush on reading, where it decides whether old settings are converted.
 */
#include "fileio/brush_list_xml.h"

#include "core/util/file_system.h"
#include "core/util/text_helpers.h"
#include "core/util/xml_attributes.h"
#include "fileio/brush_xml.h"
#include "fileio/xml_text.h"
#include "fileio/xml_values.h"

#include <tinyxml.h>

namespace {

// The check after writing uses the same 64 MiB limit as the reader, so a list too large to be
// loaded does not replace the old file.
constexpr size_t kMaxListBytes = size_t(64) << 20;
constexpr int kListVersion = 1;

bool BrushListXmlFail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

}  // namespace

bool WriteBrushList(const QString& path, const std::vector<CBrushInfo>& brushes,
                    const std::vector<TBrushGroup>& groups, int activeIndex, int scrollPos)
{
    // Pointers spare a copy of every brush; they point into the caller's vector, which outlives
    // the call.
    std::vector<const CBrushInfo*> entries;
    entries.reserve(brushes.size());
    for (const CBrushInfo& brush : brushes)
        entries.push_back(&brush);
    return WriteBrushList(path, entries, groups, activeIndex, scrollPos);
}

bool WriteBrushList(const QString& path, const std::vector<const CBrushInfo*>& brushes,
                    const std::vector<TBrushGroup>& groups, int activeIndex, int scrollPos)
{
    TiXmlDocument xml;
    xml.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    // LinkEndChild hands the new node to the tree, which deletes it, so nothing is freed here.
    TiXmlElement* root = xml.LinkEndChild(new TiXmlElement("Root"))->ToElement();
    TiXmlElement* list = root->LinkEndChild(new TiXmlElement("Brushes"))->ToElement();
    for (const CBrushInfo* brush : brushes)
        WriteBrushXml(list->LinkEndChild(new TiXmlElement("Brush"))->ToElement(), *brush, true, true);
    TiXmlElement* groupList = root->LinkEndChild(new TiXmlElement("Groups"))->ToElement();
    for (const TBrushGroup& group : groups) {
        TiXmlElement* e = groupList->LinkEndChild(new TiXmlElement("Group"))->ToElement();
        SetXmlAttributeW(e, "name", group.name);
        e->SetAttribute("expand", BoolToString(group.expanded));
    }
    TiXmlElement* active = root->LinkEndChild(new TiXmlElement("Active"))->ToElement();
    active->SetAttribute("index", IntToString(activeIndex));
    active->SetAttribute("scrollPos", IntToString(scrollPos));
    TiXmlElement* version = root->LinkEndChild(new TiXmlElement("Version"))->ToElement();
    version->SetAttribute("ver", IntToString(kListVersion));
    // The document is saved to the new path and parsed back; only a file that still has its root
    // element is accepted.
    return SaveFileReplace(
        path, [&](const QString& newPath) { return SaveXmlFile(xml, newPath); },
        [](const QString& newPath) {
            TiXmlDocument check;
            return ParseXmlFile(check, newPath, kMaxListBytes, "brush list", nullptr) &&
                   GetXmlFirstChild(&check, "Root") != nullptr;
        });
}

bool ReadBrushList(const QString& path, std::vector<CBrushInfo>& brushes, std::vector<TBrushGroup>& groups,
                   int& activeIndex, int& scrollPos, QString* error)
{
    // Reset even when reading fails, whereas scrollPos keeps the caller's value until a usable one
    // is found.
    activeIndex = 0;
    if (!FileExists(path))
        return BrushListXmlFail(error, QStringLiteral("brush list not found"));
    TiXmlDocument xml;
    if (!ParseXmlFile(xml, path, kMaxListBytes, "brush list", error))
        return false;
    const TiXmlElement* root = GetXmlFirstChild(&xml, "Root");
    if (!root)
        return BrushListXmlFail(error, QStringLiteral("brush list has no root"));
    // A missing or non-numeric version counts as 0, so such lists get the conversion of older
    // brushes.
    int version = 0;
    if (!TryParseInt(GetXmlAttribute(GetXmlFirstChild(root, "Version"), "ver"), &version))
        version = 0;
    bool result = false;
    if (const TiXmlElement* list = GetXmlFirstChild(root, "Brushes")) {
        // Cleared only once the element is found: without "Brushes" the caller's brushes stay, and
        // the result is false.
        brushes.clear();
        for (const TiXmlElement* e = list->FirstChildElement("Brush"); e; e = e->NextSiblingElement("Brush")) {
            CBrushInfo brush;
            // A brush that fails to read is still added, with whatever was set before the failure.
            // This keeps the positions of the later brushes, and with them the meaning of the
            // active index.
            if (ReadBrushXml(e, brush, true, version))
                result = true;
            brushes.push_back(std::move(brush));
        }
    }
    if (const TiXmlElement* list = GetXmlFirstChild(root, "Groups")) {
        groups.clear();
        for (const TiXmlElement* e = list->FirstChildElement("Group"); e; e = e->NextSiblingElement("Group")) {
            TBrushGroup group;
            group.expanded = ParseBool(GetXmlAttribute(e, "expand"), false);
            group.name = GetXmlAttributeW(e, "name");
            groups.push_back(group);
        }
    }
    // Has to wait until the groups are loaded. With three groups -1 to 2 are valid, so a brush in
    // group 3 ends up in none.
    for (CBrushInfo& brush : brushes)
        if (brush.group < -1 || brush.group >= int(groups.size()))
            brush.group = -1;
    if (const TiXmlElement* active = GetXmlFirstChild(root, "Active")) {
        const std::string index = GetXmlAttribute(active, "index");
        int value = 0;
        // An absent index means 0. One that is not a number leaves activeIndex at 0 and the scroll
        // position unread.
        if (index.empty() || TryParseInt(index, &value)) {
            activeIndex = value;
            const std::string scroll = GetXmlAttribute(active, "scrollPos");
            int pos = 0;
            if (scroll.empty() || TryParseInt(scroll, &pos))
                scrollPos = pos;
        }
    }
    // Adds a reason only where error is still empty, so a text already there is not overwritten.
    if (!result && error && error->isEmpty())
        *error = QStringLiteral("brush list holds no readable brush");
    return result;
}
