// Parses arbitrary bytes as XML and reads every element as a brush, as the brush file, the brush list
// and the pen layers do, then writes the brush back and reads that again.
// fuzz-link: fileio brush brush_base
#include <tinyxml.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "brush/base/brush_info.h"
#include "core/util/xml_attributes.h"
#include "fileio/brush_xml.h"

namespace {

void ReadAll(const TiXmlElement* e, int depth)
{
    for (; e && depth < 8; e = e->NextSiblingElement()) {
        CBrushInfo brush;
        ReadBrushXml(e, brush, true, int(depth & 1));
        // One control's tables (every table of a brush is slow for a fuzzer) and the radius through them.
        brush.blocks[0].uSizeControl.BuildTables();
        (void)brush.RadiusAtPressure(0.5);
        (void)brush.FullRadius(2);
        for (TUnifiedBrushParams& b : brush.blocks) {
            b.ReparsePaths();
            (void)b.TextureStrength();
        }
        TiXmlElement out("Brush");
        WriteBrushXml(&out, brush, true, true);
        CBrushInfo again;
        ReadBrushXml(&out, again, true, 1);
        ReadAll(e->FirstChildElement(), depth + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    TiXmlDocument doc;
    if (ParseXmlText(doc, text))
        ReadAll(doc.RootElement(), 0);
    return 0;
}
